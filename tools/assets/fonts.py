"""The three bitmap fonts: light glyphs with a dark outline, "!" to "~" and then the printable
characters of ISO 8859-1 from U+00A1 to U+00FF, in one row.

Row 0 marks the first column of every glyph in magenta; the background (the pixel at (0, 4))
is the colour key. Glyphs are drawn from DejaVu Sans Bold, supersampled and thresholded so the
strokes stay crisp at 1x; the main font is drawn a tenth narrower, so that the widest dates and
scores of the hall of fame and the name entry fit their columns.
"""

import unicodedata

from PIL import Image, ImageDraw, ImageFont

import palette
import tinyfont

MARKER = (255, 0, 255)
SUPER = 4
# The characters that have a glyph, in the picture's order; a space and a no-break space have none.
CHARS = [chr(c) for c in range(33, 127)] + [chr(c) for c in range(0xA1, 0x100)]
DEJAVU_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def _ink(char, font, rows, stretch, threshold=150):
    """The glyph's ink as a list of rows of booleans, rows high."""
    size = rows * SUPER
    canvas = Image.new("L", (size * 3, size), 0)
    ascent, _ = font.getmetrics()
    ImageDraw.Draw(canvas).text((size // 2, 0), char, font=font, fill=255)
    box = canvas.getbbox()
    left, right = (box[0], box[2]) if box else (0, SUPER)
    glyph = canvas.crop((left, 0, right, size))
    width = max(1, round((right - left) * stretch / SUPER))
    small = glyph.resize((width, rows), Image.BOX)
    return [[small.getpixel((x, y)) > threshold for x in range(width)] for y in range(rows)]


def _font_for(rows):
    """The largest DejaVu size whose ascent and descent fit the given rows."""
    size = rows * SUPER * 2
    while size > SUPER:
        font = ImageFont.truetype(DEJAVU_BOLD, size)
        ascent, descent = font.getmetrics()
        if ascent + descent <= rows * SUPER:
            return font
        size -= 1
    raise ValueError("no font size fits")


# Accents set by hand over a letter drawn from the outline font: at the main font's size the
# outline font's accents fall below the threshold or run into the capitals. Each is two rows,
# its columns spread over the letter's width.
def _accent_rows(mark, width):
    mid = (width - 1) // 2
    rows = [[False] * width for _ in range(2)]

    def put(x, y):
        rows[y][max(0, min(width - 1, x))] = True

    if mark == "0300":  # grave
        put(mid - 1, 0), put(mid, 1)
    elif mark == "0301":  # acute
        put(mid + 1, 0), put(mid, 1)
    elif mark == "0302":  # circumflex
        put(mid, 0), put(mid - 1, 1), put(mid + 1, 1)
    elif mark == "0303":  # tilde
        for x in (mid - 1, mid + 2):
            put(x, 0)
        for x in (mid - 2, mid, mid + 1):
            put(x, 1)
    elif mark == "0308":  # diaeresis
        put(mid - 1, 1), put(mid + 1 + (width + 1) % 2, 1)
    elif mark == "030A":  # ring
        for x in (mid, mid + 1):
            put(x, 0), put(x, 1)
    else:
        return None
    return rows


def _composed_ink(char, font, rows, stretch):
    """An accented letter as its base letter from the outline font under a hand-set accent, one
    empty row between them; None for a character without such an accent. The ink has one row
    more above the font's rows, where capitals' accents reach."""
    parts = unicodedata.decomposition(char).split()
    if len(parts) != 2 or parts[0].startswith("<"):
        return None
    letter = chr(int(parts[0], 16))
    # The dot of the i gives way to the accent.
    base = _ink("\u0131" if letter == "i" else letter, font, rows, stretch)
    width = len(base[0])
    accent = _accent_rows(parts[1], width)
    if accent is None:
        return None
    ink = [[False] * width] + base
    first = next(y for y, row in enumerate(ink) if any(row))
    for dy in range(2):
        ink[first - 3 + dy] = [a or b for a, b in zip(ink[first - 3 + dy], accent[dy])]
    return ink


def _slashed_ink(char, font, rows, stretch):
    """An o with its stroke drawn through it, bottom left to top right."""
    base = _ink("o" if char == "\u00f8" else "O", font, rows, stretch)
    inked = [y for y, row in enumerate(base) if any(row)]
    top, bottom, width = inked[0], inked[-1], len(base[0])
    for y in range(top, bottom + 1):
        base[y][round((bottom - y) * (width - 1) / (bottom - top))] = True
    return [[False] * width] + base


# The outline font's tilde thins out to a dash at the main font's size.
_MAIN_TILDE = [".##..#", "#..##."]


def _main_ink(char, font, rows, stretch):
    if char == "~":
        ink = [[False] * len(_MAIN_TILDE[0]) for _ in range(rows + 1)]
        middle = (rows + 1) // 2
        for dy, line in enumerate(_MAIN_TILDE):
            ink[middle + dy - 1] = [c == "#" for c in line]
        return ink
    if char in "\u00d8\u00f8":
        return _slashed_ink(char, font, rows, stretch)
    composed = _composed_ink(char, font, rows, stretch)
    return composed or [[False] * len(_ink(char, font, rows, stretch)[0])] + _ink(
        char, font, rows, stretch)


def _pixel_ink(char):
    """A glyph of the 5 by 7 pixel font with its empty columns trimmed, and one row above the
    font's rows for the accents: at the smallest size hand-set pixels read better than any
    outline font."""
    glyph = tinyfont.TALL.get(char) or ["." * len(tinyfont.G[char][0])] + tinyfont.G[char]
    rows = [[c != "." for c in row] for row in glyph]
    used = [x for x in range(len(rows[0])) if any(row[x] for row in rows)] or [0]
    return [row[used[0]:used[-1] + 1] for row in rows]


def make_font(height, ink_rows, stretch=1.0, set_accents=False):
    """A glyph's cell is its outline, its ink and its outline again: drawn with spacing -1 two
    letters share one column of outline, so the ink of neighbours stays apart. With ink_rows
    None the glyphs are those of the pixel font, descenders included. With set_accents the
    accents are set by hand over the outline font's letters, one row above its rows."""
    body_rows = ink_rows
    above = 0
    if ink_rows is None:
        ink_rows, body_rows = tinyfont.ROWS, tinyfont.BODY_ROWS
        inks = [_pixel_ink(c) for c in CHARS]
        above = 1
    else:
        font = _font_for(ink_rows)
        if set_accents:
            inks = [_main_ink(c, font, ink_rows, stretch) for c in CHARS]
            above = 1
        else:
            inks = [_ink(c, font, ink_rows, stretch) for c in CHARS]
    widths = [len(ink[0]) + 2 for ink in inks]
    widths[0] += 1  # a column of background before "!", where the colour key is read
    width = sum(widths)

    top = 1 + (height - 1 - ink_rows) // 2
    picture = Image.new("RGB", (width, height), palette.KEY)
    px = picture.load()
    x0 = 0
    for index, (ink, cell) in enumerate(zip(inks, widths)):
        px[x0, 0] = MARKER
        left = x0 + 1 + (1 if index == 0 else 0)
        ink_w = len(ink[0])
        for y in range(ink_rows + above):
            for x in range(ink_w):
                if not ink[y][x]:
                    continue
                for dy in (-1, 0, 1):
                    for dx in (-1, 0, 1):
                        ox, oy = left + x + dx, top - above + y + dy
                        # Row 0 holds the markers; an accent's outline may reach it beside them.
                        if (oy >= 1 or ox != x0) and px[ox, oy] == palette.KEY:
                            px[ox, oy] = palette.OUTLINE
        for y in range(ink_rows + above):
            shade = palette.INK if y - above < body_rows * 3 // 5 else palette.FOAM_SHADE
            for x in range(ink_w):
                if ink[y][x]:
                    px[left + x, top - above + y] = shade
        x0 += cell
    assert x0 == width
    assert px[0, 4] == palette.KEY
    return picture


FONTS = {2: (17, 11, 0.9, True), 3: (31, 22), 4: (13, None)}
