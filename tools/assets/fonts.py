"""The three bitmap fonts: light glyphs with a dark outline, "!" to "~" in one row.

Row 0 marks the first column of every glyph in magenta; the background (the pixel at (0, 4))
is the colour key. Glyphs are drawn from DejaVu Sans Bold, supersampled and thresholded so the
strokes stay crisp at 1x, stretched to fill the picture's width exactly.
"""

from PIL import Image, ImageDraw, ImageFont

import palette

MARKER = (255, 0, 255)
SUPER = 4
FIRST, LAST = 33, 126
DEJAVU_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def _ink(char, font, rows, stretch):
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
    return [[small.getpixel((x, y)) > 100 for x in range(width)] for y in range(rows)]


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


def _layout(height, target_width):
    rows = height - 3  # row 0 holds the markers; one row of outline above and below the ink
    font = _font_for(rows)
    chars = [chr(c) for c in range(FIRST, LAST + 1)]
    best = None
    stretch = 0.6
    # The pictures are wide for their height: the letters widen to fill them rather than
    # standing apart.
    while stretch < 2.5:
        inks = [_ink(c, font, rows, stretch) for c in chars]
        natural = sum(len(ink[0]) + 4 for ink in inks)
        if natural > target_width:
            break
        best = inks
        stretch += 0.02
    if best is None:
        raise ValueError("the glyphs do not fit the picture")
    return best


def make_font(height, width):
    inks = _layout(height, width)
    widths = [len(ink[0]) + 4 for ink in inks]
    spare = width - sum(widths)
    for k in range(spare):  # the last pixels widen the gaps evenly across the row
        widths[(k * len(widths)) // spare] += 1

    picture = Image.new("RGB", (width, height), palette.KEY)
    px = picture.load()
    x0 = 0
    for ink, cell in zip(inks, widths):
        px[x0, 0] = MARKER
        ink_w = len(ink[0])
        for y in range(len(ink)):
            for x in range(ink_w):
                if not ink[y][x]:
                    continue
                for dy in (-1, 0, 1):
                    for dx in (-1, 0, 1):
                        ox, oy = x0 + 2 + x + dx, 2 + y + dy
                        if px[ox, oy] == palette.KEY:
                            px[ox, oy] = palette.OUTLINE
        for y in range(len(ink)):
            shade = palette.INK if y < len(ink) * 3 // 5 else palette.FOAM_SHADE
            for x in range(ink_w):
                if ink[y][x]:
                    px[x0 + 2 + x, 2 + y] = shade
        x0 += cell
    assert x0 == width
    return picture


FONTS = {2: (17, 1150), 3: (31, 2974), 4: (13, 1140)}
