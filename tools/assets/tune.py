"""The game music: a four-channel ProTracker module ("M.K.") of our own, a cheerful pub polka
in C major. Bass and chords go oom-pah, a lead sings the tune, the drums keep the beat. The song
runs about eighty seconds and goes on from its restart position, past the intro."""

import math
import random
import struct

# Amiga periods of the notes C to B in tracker octaves 1 to 3.
PERIODS = [
    [856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453],
    [428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226],
    [214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113],
]
NAMES = {"C": 0, "C#": 1, "D": 2, "D#": 3, "E": 4, "F": 5, "F#": 6, "G": 7, "G#": 8, "A": 9,
         "A#": 10, "B": 11}

BASS, CHORD, LEAD, KICK, SNARE, HAT = 1, 2, 3, 4, 5, 6
# A sample's pitch: its cycle length sets which real octave tracker octave 1 sounds in.
REAL_OCTAVE_OF_TRACKER_1 = {BASS: 2, CHORD: 3, LEAD: 4}


def period(note, instrument):
    """note like "E5": a real pitch, placed in the instrument's tracker octaves."""
    name, octave = note[:-1], int(note[-1])
    tracker = octave - REAL_OCTAVE_OF_TRACKER_1[instrument] + 1
    if not 1 <= tracker <= 3:
        raise ValueError(f"{note} is out of range for instrument {instrument}")
    return PERIODS[tracker - 1][NAMES[name]]


# --- Samples (signed 8-bit).

def _cycle(length, f):
    return [max(-127, min(127, int(round(127 * f(i / length))))) for i in range(length)]


def samples():
    bass = _cycle(64, lambda t: 0.85 * (2 * abs(2 * t - 1) - 1) + 0.15 * math.sin(2 * math.pi * 2 * t))
    chord = _cycle(32, lambda t: 0.55 * (1 if t < 0.5 else -1) + 0.35 * math.sin(2 * math.pi * 3 * t))
    lead = _cycle(16, lambda t: 0.7 * (1 if t < 0.3 else -1) + 0.3 * math.sin(2 * math.pi * t))
    rate = 8287  # the playback rate of a note at period 428
    kick = [int(120 * math.sin(2 * math.pi * (60 * i / rate + 900 * (1 - math.exp(-i / 300)) / rate * 0.9))
                * math.exp(-i / 1400)) for i in range(2400)]
    rng = random.Random(106)
    snare = [int(max(-127, min(127, (rng.uniform(-100, 100) + 40 * math.sin(2 * math.pi * 190 * i / rate))
                           * math.exp(-i / 900)))) for i in range(2600)]
    hat, prev = [], 0.0
    for i in range(500):
        raw = rng.uniform(-1, 1)
        hat.append(int(110 * (raw - prev) / 2 * math.exp(-i / 120)))
        prev = raw
    return [  # name, data, volume, looping
        ("bass", bass * 2, 50, True),
        ("chord", chord * 4, 30, True),
        ("lead", lead * 8, 42, True),
        ("kick", kick, 60, False),
        ("snare", snare, 40, False),
        ("hat", hat, 26, False),
    ]


# --- The song.

CHORDS = {"C": ("C", 0x47, "G"), "F": ("F", 0x47, "C"), "G": ("G", 0x47, "D"),
          "Am": ("A", 0x37, "E"), "Dm": ("D", 0x37, "A")}
BASS_OCTAVE = {"C": 2, "D": 2, "E": 2, "F": 2, "G": 2, "A": 2, "B": 2}

# Every pattern is four bars of sixteen rows; a melody bar is eight tokens of two rows each:
# a note, "-" to hold it, or "." to stop.
PATTERNS = [
    ("intro", ["C", "F", "G", "C"], None),
    ("verse", ["C", "F", "G", "C"], [
        "E5 - D5 C5 E5 - G5 -", "A5 - G5 F5 A5 - C6 -", "B5 - A5 G5 D5 - G5 -", "C6 - - - G5 - E5 -"]),
    ("answer", ["C", "Am", "F", "G"], [
        "G5 - E5 - C5 - E5 G5", "A5 - - E5 C5 - E5 -", "F5 - A5 - C6 - A5 -", "G5 - - - D5 - B4 -"]),
    ("bridge", ["F", "C", "G", "C"], [
        "A4 - C5 - F5 - E5 D5", "E5 - - - C5 - - -", "D5 - E5 - F5 - D5 -", "C5 - - - - - . ."]),
    ("turn", ["Am", "F", "C", "G"], [
        "C5 - E5 - A5 - G5 -", "F5 - E5 - D5 - C5 -", "E5 - G5 - C6 - G5 -", "D5 - E5 - F5 - G5 -"]),
    ("finale", ["C", "F", "G", "C"], [
        "G5 - E5 - G5 - C6 -", "A5 - F5 - A5 - C6 -", "B5 - G5 - D6 - B5 -", "C6 - - - - - . ."]),
]
ORDER = [0, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5]
RESTART = 1


def _cell(instrument=0, note_period=0, effect=0, param=0):
    return bytes([(instrument & 0xF0) | (note_period >> 8), note_period & 0xFF,
                  ((instrument & 0x0F) << 4) | effect, param])


EMPTY = _cell()


def _pattern(chords, melody, first):
    rows = [[EMPTY] * 4 for _ in range(64)]
    for bar, chord in enumerate(chords):
        root, arpeggio, fifth = CHORDS[chord]
        base = bar * 16
        rows[base][0] = _cell(BASS, period(root + str(BASS_OCTAVE[root]), BASS), 0xC, 48)
        rows[base + 8][0] = _cell(BASS, period(fifth + str(BASS_OCTAVE[fifth]), BASS), 0xC, 40)
        for r in (1, 2, 3, 9, 10, 11):
            rows[base + r][0] = _cell(0, 0, 0xA, 0x02)  # the bass fades between beats
        for pah in (4, 12):
            rows[base + pah][1] = _cell(CHORD, period(root + "4", CHORD), 0x0, arpeggio)
            rows[base + pah + 1][1] = _cell(0, 0, 0x0, arpeggio)
            rows[base + pah + 2][1] = _cell(0, 0, 0x0, arpeggio)
            rows[base + pah + 3][1] = _cell(0, 0, 0xC, 0)
        for r, sample in ((0, KICK), (4, SNARE), (8, KICK), (12, SNARE)):
            rows[base + r][3] = _cell(sample, 428)
        for r in (2, 6, 10, 14):
            rows[base + r][3] = _cell(HAT, 428)
        if bar == 3 and melody is None:
            rows[base + 14][3] = _cell(SNARE, 428)
        if melody is not None:
            tokens = melody[bar].split()
            assert len(tokens) == 8, melody[bar]
            for k, token in enumerate(tokens):
                row = base + 2 * k
                if token == "-":
                    rows[row][2] = _cell(0, 0, 0xA, 0x01)
                elif token == ".":
                    rows[row][2] = _cell(0, 0, 0xC, 0)
                else:
                    rows[row][2] = _cell(LEAD, period(token, LEAD), 0xC, 44)
    if first:
        rows[0][2] = bytes(rows[0][2][:2]) + bytes([rows[0][2][2] & 0xF0 | 0xF, 6])  # speed 6
    return b"".join(b"".join(row) for row in rows)


def module():
    smp = samples()
    header = b"Frothex Polka".ljust(20, b"\0")
    for i in range(31):
        if i < len(smp):
            name, data, volume, loop = smp[i]
            words = len(data) // 2
            header += name.encode().ljust(22, b"\0")
            header += struct.pack(">HBBHH", words, 0, volume, 0 if loop else 0, words if loop else 1)
        else:
            header += b"\0" * 22 + struct.pack(">HBBHH", 0, 0, 0, 0, 1)
    header += bytes([len(ORDER), RESTART]) + bytes(ORDER + [0] * (128 - len(ORDER))) + b"M.K."
    patterns = b"".join(_pattern(chords, melody, i == 0) for i, (_, chords, melody) in enumerate(PATTERNS))
    data = b"".join(bytes((v + 256) % 256 for v in s[1][: len(s[1]) // 2 * 2]) for s in smp)
    return header + patterns + data
