"""Small drawing helpers for pixel art: patterns of characters, supersampled shapes."""

from PIL import Image, ImageDraw


def pattern(rows):
    """A list of strings ('#' set) as a list of rows of booleans."""
    return [[c != "." for c in row] for row in rows]


def stamp(image, x, y, mask, colour, flip=False):
    px = image.load()
    h = len(mask)
    w = len(mask[0])
    for my in range(h):
        for mx in range(w):
            sx, sy = (w - 1 - mx, h - 1 - my) if flip else (mx, my)
            if mask[sy][sx]:
                tx, ty = x + mx, y + my
                if 0 <= tx < image.width and 0 <= ty < image.height:
                    px[tx, ty] = colour


def shape(width, height, draw, threshold=128, scale=8):
    """Draws with draw(ImageDraw, scale) at scale times the size and thresholds it down."""
    big = Image.new("L", (width * scale, height * scale), 0)
    draw(ImageDraw.Draw(big), scale)
    small = big.resize((width, height), Image.BOX)
    return [[small.getpixel((x, y)) >= threshold for x in range(width)] for y in range(height)]


def text_mask(text, font, width, height, threshold=110, scale=4):
    """A text centred in a box, supersampled and thresholded; font is an ImageFont of scale
    times the size, made smaller until the text fits the box."""
    from PIL import ImageFont

    probe = ImageDraw.Draw(Image.new("L", (1, 1)))
    while font.size > scale * 6:
        box = probe.textbbox((0, 0), text, font=font)
        if box[2] - box[0] <= (width - 2) * scale and box[3] - box[1] <= (height - 2) * scale:
            break
        font = ImageFont.truetype(font.path, font.size - scale)

    def draw(d, s):
        box = d.textbbox((0, 0), text, font=font)
        tw, th = box[2] - box[0], box[3] - box[1]
        d.text(((width * s - tw) / 2 - box[0], (height * s - th) / 2 - box[1]), text, font=font, fill=255)

    return shape(width, height, draw, threshold, scale)


def outline(mask):
    """The pixels next to a mask (8 neighbours) that the mask itself leaves free."""
    h, w = len(mask), len(mask[0])
    out = [[False] * w for _ in range(h)]
    for y in range(h):
        for x in range(w):
            if mask[y][x]:
                continue
            out[y][x] = any(
                0 <= y + dy < h and 0 <= x + dx < w and mask[y + dy][x + dx]
                for dy in (-1, 0, 1) for dx in (-1, 0, 1))
    return out
