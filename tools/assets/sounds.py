"""The sound effects, synthesised: every one a mono RIFF wave at the rate and sample size the
game's sound table gives it."""

import math
import random
import struct
import wave

TAU = 2 * math.pi


def write_wave(path, rate, bits, samples):
    """samples are floats in -1 .. 1."""
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(bits // 8)
        w.setframerate(rate)
        if bits == 8:
            data = bytes(max(0, min(255, int(round(128 + 127 * s)))) for s in samples)
        else:
            data = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(32767 * s))))) for s in samples)
        w.writeframes(data)


def envelope(t, attack, decay):
    if t < attack:
        return t / attack
    return math.exp(-(t - attack) / decay)


def tone(rate, freq, length, attack=0.005, decay=0.15, harmonics=(1.0,), vibrato=0.0):
    out = []
    for i in range(int(rate * length)):
        t = i / rate
        f = freq * (1 + vibrato * math.sin(TAU * 5 * t))
        v = sum(a * math.sin(TAU * f * (k + 1) * t) for k, a in enumerate(harmonics))
        out.append(v * envelope(t, attack, decay))
    return out


def mix(*tracks, gain=1.0):
    n = max(len(t) for t in tracks)
    out = [0.0] * n
    for track in tracks:
        for i, v in enumerate(track):
            out[i] += v
    peak = max(1e-9, max(abs(v) for v in out))
    return [gain * v / peak for v in out]


def at(rate, start, samples, total):
    pad = [0.0] * int(rate * start)
    track = pad + samples
    return (track + [0.0] * max(0, total - len(track)))[:total]


def noise(rate, length, decay, seed, lowpass=0.5):
    rng = random.Random(seed)
    out, prev = [], 0.0
    for i in range(int(rate * length)):
        prev = prev * lowpass + rng.uniform(-1, 1) * (1 - lowpass)
        out.append(prev * math.exp(-i / rate / decay))
    return out


def fade_out(samples, rate, length=0.01):
    n = min(len(samples), int(rate * length))
    for i in range(n):
        samples[-1 - i] *= i / n
    return samples


def button_click():  # 101, 8000 Hz, 16-bit: a wooden tap
    rate = 8000
    body = tone(rate, 900, 0.06, 0.001, 0.012, (1.0, 0.4, 0.2))
    return rate, 16, fade_out(mix(body, noise(rate, 0.06, 0.006, 101, 0.3), gain=0.8), rate)


def key_click():  # 102, 8000 Hz: a light tick
    rate = 8000
    return rate, 8, fade_out(mix(tone(rate, 2400, 0.03, 0.0005, 0.006), noise(rate, 0.03, 0.003, 102), gain=0.7), rate)


def toggle_click():  # 103, 8000 Hz: two quick clicks, low then high
    rate = 8000
    total = int(rate * 0.08)
    a = tone(rate, 700, 0.04, 0.001, 0.01, (1.0, 0.5))
    b = tone(rate, 1100, 0.04, 0.001, 0.01, (1.0, 0.5))
    return rate, 8, fade_out(mix(at(rate, 0, a, total), at(rate, 0.035, b, total), gain=0.8), rate)


def intro_jingle():  # 104, 8000 Hz, under 2.4 s: a bottle opened, then a bright arpeggio
    rate = 8000
    total = int(rate * 2.2)
    fizz = noise(rate, 0.5, 0.15, 104, 0.1)
    notes = [(0.25, 523.3), (0.4, 659.3), (0.55, 784.0), (0.7, 1046.5)]
    parts = [at(rate, 0, fizz, total)]
    for start, f in notes:
        parts.append(at(rate, start, tone(rate, f, 1.4, 0.004, 0.35, (1.0, 0.5, 0.25)), total))
    chord = [at(rate, 0.85, tone(rate, f, 1.3, 0.01, 0.5, (1.0, 0.3)), total) for f in (523.3, 659.3, 784.0)]
    return rate, 8, fade_out(mix(*parts, *chord, gain=0.85), rate, 0.2)


def menu_tune():  # 105, 11025 Hz: a gentle waltz that loops without a seam
    rate = 11025
    beat = 0.4
    bars = [(130.8, [261.6, 329.6, 392.0]), (174.6, [261.6, 349.2, 440.0]), (196.0, [246.9, 293.7, 392.0]),
            (130.8, [261.6, 329.6, 392.0]), (220.0, [261.6, 329.6, 440.0]), (174.6, [261.6, 349.2, 440.0]),
            (196.0, [293.7, 349.2, 392.0]), (130.8, [261.6, 329.6, 392.0])]
    melody = [659.3, 587.3, 523.3, 698.5, 659.3, 587.3, 587.3, 523.3, 493.9, 523.3, 587.3, 659.3,
              659.3, 587.3, 523.3, 698.5, 659.3, 587.3, 587.3, 659.3, 587.3, 523.3, 493.9, 523.3]
    total = int(rate * beat * 3 * len(bars))
    parts = []
    for b, (bass, chord) in enumerate(bars):
        start = b * 3 * beat
        parts.append(at(rate, start, tone(rate, bass, beat * 0.95, 0.01, 0.25, (1.0, 0.3)), total))
        for k in (1, 2):
            for f in chord:
                parts.append(at(rate, start + k * beat, [0.35 * v for v in
                                                          tone(rate, f, beat * 0.8, 0.01, 0.12, (1.0, 0.2))], total))
        for k in range(3):
            f = melody[b * 3 + k]
            parts.append(at(rate, start + k * beat, [0.6 * v for v in
                                                      tone(rate, f, beat * 0.9, 0.02, 0.3, (1.0, 0.35, 0.1), 0.004)],
                            total))
    # Every note dies away inside the loop, so the end meets the beginning in silence.
    return rate, 8, fade_out(mix(*parts, gain=0.6), rate, 0.05)


def level_jingle():  # 107, 11025 Hz, under 1.5 s: a rising fanfare
    rate = 11025
    total = int(rate * 1.3)
    notes = [(0.0, 392.0), (0.12, 523.3), (0.24, 659.3), (0.36, 784.0)]
    parts = [at(rate, s, tone(rate, f, 0.5, 0.005, 0.12, (1.0, 0.6, 0.3)), total) for s, f in notes]
    parts += [at(rate, 0.5, tone(rate, f, 0.8, 0.01, 0.3, (1.0, 0.5, 0.2)), total) for f in (523.3, 659.3, 784.0, 1046.5)]
    return rate, 8, fade_out(mix(*parts, gain=0.85), rate, 0.1)


def game_over_jingle():  # 108, 11025 Hz, under 2.5 s: a sinking "wah wah wah wahhh"
    rate = 11025
    total = int(rate * 2.3)
    notes = [(0.0, 392.0, 0.35), (0.4, 370.0, 0.35), (0.8, 349.2, 0.35), (1.2, 329.6, 1.0)]
    parts = [at(rate, s, tone(rate, f, d, 0.03, d * 0.7, (1.0, 0.7, 0.4, 0.2), 0.01 if d > 0.5 else 0.0), total)
             for s, f, d in notes]
    return rate, 8, fade_out(mix(*parts, gain=0.8), rate, 0.15)


def cheer():  # 109, 11025 Hz: a little crowd shouting hooray
    rate = 11025
    length = 1.2
    total = int(rate * length)
    crowd = noise(rate, length, 0.6, 109, 0.7)
    swell = [v * math.sin(math.pi * min(1.0, i / total * 1.4)) for i, v in enumerate(crowd)]
    voices = []
    rng = random.Random(1090)
    for k in range(5):
        f0 = rng.uniform(220, 420)
        start = rng.uniform(0.0, 0.25)
        voice = []
        for i in range(int(rate * 0.7)):
            t = i / rate
            f = f0 * (1 + 0.25 * t)
            voice.append(0.5 * math.sin(TAU * f * t + 2 * math.sin(TAU * 6 * t)) * envelope(t, 0.05, 0.3))
        voices.append(at(rate, start, voice, total))
    return rate, 8, fade_out(mix(swell, *voices, gain=0.8), rate, 0.1)


def deck_flick():  # 110, 8000 Hz: a card slid off the deck
    rate = 8000
    flick = noise(rate, 0.09, 0.02, 110, 0.2)
    snap = tone(rate, 1600, 0.05, 0.001, 0.008)
    return rate, 8, fade_out(mix(flick, snap, gain=0.8), rate)


def refusal():  # 111, 44100 Hz: two low buzzes
    rate = 44100
    total = int(rate * 0.3)
    buzz = [0.8 * (1 if math.sin(TAU * 150 * i / rate) > 0 else -1) * envelope(i / rate, 0.005, 0.08)
            for i in range(int(rate * 0.11))]
    return rate, 8, fade_out(mix(at(rate, 0, buzz, total), at(rate, 0.15, buzz, total), gain=0.6), rate)


def selection():  # 112, 11025 Hz: a bubble popping in the froth
    rate = 11025
    out = []
    for i in range(int(rate * 0.12)):
        t = i / rate
        f = 500 + 2500 * t / 0.12
        out.append(math.sin(TAU * f * t) * envelope(t, 0.003, 0.035))
    return rate, 8, fade_out(mix(out, gain=0.8), rate)


SOUNDS = {
    101: button_click, 102: key_click, 103: toggle_click, 104: intro_jingle, 105: menu_tune,
    107: level_jingle, 108: game_over_jingle, 109: cheer, 110: deck_flick, 111: refusal, 112: selection,
}
