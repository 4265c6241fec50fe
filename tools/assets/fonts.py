"""The three bitmap fonts: light glyphs with a dark outline, "!" to "~" in one row.

Row 0 marks the first column of every glyph in magenta; the background (the pixel at (0, 4))
is the colour key. Glyphs are drawn from DejaVu Sans Bold, supersampled and thresholded so the
strokes stay crisp at 1x; the main font is drawn a tenth narrower, so that the widest dates and
scores of the hall of fame and the name entry fit their columns.
"""

from PIL import Image, ImageDraw, ImageFont

import palette
import tinyfont

MARKER = (255, 0, 255)
SUPER = 4
FIRST, LAST = 33, 126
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


# The three glyphs no text of the game can hold (the on-screen keyboard has no key for them)
# take up the width the pictures have beyond what the letters need, so the letters keep their
# natural shapes and spacing.
PADDED = "`|~"


def _pixel_ink(char):
    """A glyph of the 5 by 7 pixel font with its empty columns trimmed: at the smallest size
    hand-set pixels read better than any outline font."""
    rows = [[c != "." for c in row] for row in tinyfont.G[char]]
    used = [x for x in range(len(rows[0])) if any(row[x] for row in rows)] or [0]
    return [row[used[0]:used[-1] + 1] for row in rows]


def make_font(height, width, ink_rows, stretch=1.0):
    """A glyph's cell is its outline, its ink and its outline again: drawn with spacing -1 two
    letters share one column of outline, so the ink of neighbours stays apart. With ink_rows
    None the glyphs are those of the pixel font, descenders included."""
    body_rows = ink_rows
    if ink_rows is None:
        ink_rows, body_rows = tinyfont.ROWS, tinyfont.BODY_ROWS
        inks = [_pixel_ink(chr(c)) for c in range(FIRST, LAST + 1)]
    else:
        font = _font_for(ink_rows)
        inks = [_ink(chr(c), font, ink_rows, stretch) for c in range(FIRST, LAST + 1)]
    widths = [len(ink[0]) + 2 for ink in inks]
    widths[0] += 1  # a column of background before "!", where the colour key is read
    padded = [ord(c) - FIRST for c in PADDED]
    spare = width - sum(widths)
    if spare < 0:
        raise ValueError("the glyphs do not fit the picture")
    for k, i in enumerate(padded):
        widths[i] += spare // len(padded) + (1 if k < spare % len(padded) else 0)

    top = 1 + (height - 1 - ink_rows) // 2
    picture = Image.new("RGB", (width, height), palette.KEY)
    px = picture.load()
    x0 = 0
    for index, (ink, cell) in enumerate(zip(inks, widths)):
        px[x0, 0] = MARKER
        left = x0 + 1 + (1 if index == 0 else 0)
        ink_w = len(ink[0])
        for y in range(ink_rows):
            for x in range(ink_w):
                if not ink[y][x]:
                    continue
                for dy in (-1, 0, 1):
                    for dx in (-1, 0, 1):
                        ox, oy = left + x + dx, top + y + dy
                        if oy >= 1 and px[ox, oy] == palette.KEY:
                            px[ox, oy] = palette.OUTLINE
        for y in range(ink_rows):
            shade = palette.INK if y < body_rows * 3 // 5 else palette.FOAM_SHADE
            for x in range(ink_w):
                if ink[y][x]:
                    px[left + x, top + y] = shade
        x0 += cell
    assert x0 == width
    assert px[0, 4] == palette.KEY
    return picture


FONTS = {2: (17, 1150, 11, 0.9), 3: (31, 2974, 22), 4: (13, 1140, None)}
