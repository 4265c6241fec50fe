"""The full-screen pictures: the game table, the intro with its title animation and the
maker's logo, the main menu, the backdrop of the menu-style screens with its titles, and the
rules."""

import math
import random

from PIL import Image, ImageDraw, ImageFont

import cards
import palette
import tinyfont
from pixelart import outline, shape, stamp, text_mask

SANS_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
SERIF_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf"


def wood(size, seed, base=palette.WOOD, grain=palette.WOOD_GRAIN, light=palette.WOOD_LIGHT):
    """Planks running across, with grain and the odd knot."""
    w, h = size
    img = Image.new("RGB", size, base)
    d = ImageDraw.Draw(img)
    rng = random.Random(seed)
    for y in range(0, h, 12):
        d.line([0, y, w, y], fill=palette.WOOD_DARK)
        for k in range(3):
            gy = y + 3 + 3 * k
            phase = rng.uniform(0, 6.28)
            pts = [(x, gy + round(math.sin(x / 23 + phase))) for x in range(0, w + 8, 8)]
            d.line(pts, fill=grain)
        if rng.random() < 0.5:
            kx = rng.randrange(10, max(11, w - 10))
            d.ellipse([kx - 3, y + 4, kx + 3, y + 8], outline=grain)
        d.line([0, y + 1, w, y + 1], fill=light)
    return img


def felt(size, seed):
    w, h = size
    img = Image.new("RGB", size, palette.FELT)
    px = img.load()
    rng = random.Random(seed)
    for y in range(h):
        for x in range(w):
            r = rng.random()
            if r < 0.06:
                px[x, y] = palette.FELT_DARK
            elif r < 0.09:
                px[x, y] = palette.FELT_LIGHT
    return img


def recess(img, box, fill):
    d = ImageDraw.Draw(img)
    d.rectangle(box, fill=fill)
    d.line([box[0], box[1], box[2], box[1]], fill=palette.OUTLINE)
    d.line([box[0], box[1], box[0], box[3]], fill=palette.OUTLINE)
    d.line([box[0], box[3], box[2], box[3]], fill=palette.WOOD_LIGHT)
    d.line([box[2], box[1], box[2], box[3]], fill=palette.WOOD_LIGHT)


def headline(img, x, y, w, h, text, size, colour, font=SANS_BOLD, edge=palette.OUTLINE):
    mask = text_mask(text, ImageFont.truetype(font, size * 4), w, h)
    stamp(img, x, y, outline(mask), edge)
    stamp(img, x, y, mask, colour)


# --- The game table.

def combination_icon(img, cx, cy, kind):
    """Three tiny cards: of one suit, a run, or of one value."""
    labels = {"suit": ["", "", ""], "run": ["4", "5", "6"], "value": ["7", "7", "7"]}[kind]
    for i in range(3):
        x, y = cx - 10 + 6 * i, cy - 6 + (i % 2)
        ImageDraw.Draw(img).rectangle([x, y, x + 7, y + 10], fill=palette.PAPER, outline=palette.OUTLINE)
        if kind == "suit":
            stamp(img, x + 2, y + 3, cards.PIPS5[2][1:4], palette.RED)
        else:
            stamp(img, x + 1, y + 2, [row[:5] for row in [[c != "." for c in r] for r in
                                                          tinyfont.G[labels[i]]]], palette.BLACK)


def game_table():
    img = wood((320, 240), 610)
    field = felt((312, 146), 611)
    img.paste(field, (4, 35))
    d = ImageDraw.Draw(img)
    d.rectangle([3, 34, 316, 181], outline=palette.OUTLINE)
    d.rectangle([4, 35, 315, 180], outline=palette.FELT_LIGHT)
    # The top bar: a recess for the mug and the time, one for the three buttons.
    recess(img, (2, 2, 72, 31), palette.WOOD_DARK)
    recess(img, (251, 3, 316, 31), palette.WOOD_DARK)
    # The deck and the open card lie in slots cut into the bottom rail.
    for x in (124, 162):
        recess(img, (x, 183, x + 38, 238), palette.FELT_DARK)
    recess(img, (2, 186, 120, 238), palette.WOOD_DARK)
    for cx, kind in ((20, "suit"), (60, "run"), (100, "value")):
        combination_icon(img, cx, 230, kind)
    recess(img, (201, 196, 316, 238), palette.WOOD_DARK)
    for y, caption in ((204, "Hi-Score"), (217, "Score"), (230, "QuickHand")):
        tinyfont.draw(img, 205, y - 3, caption, palette.AMBER_LIGHT, palette.OUTLINE)
    return img


# --- The intro: the pub, the sign the title foams up on, and the maker's logo.

TITLE_AT = (93, 69)
TITLE_SIZE = (143, 84)


def sign_board():
    w, h = TITLE_SIZE
    board = wood((w, h), 202, base=palette.WOOD_DARK, grain=palette.OUTLINE, light=palette.WOOD)
    d = ImageDraw.Draw(board)
    d.rectangle([0, 0, w - 1, h - 1], outline=palette.OUTLINE)
    d.rectangle([2, 2, w - 3, h - 3], outline=palette.AMBER_DARK)
    return board


def title_frames():
    w, h = TITLE_SIZE
    word = text_mask("Frothex", ImageFont.truetype(SERIF_BOLD, 34 * 4), w - 10, 50)
    rows = [y for y in range(len(word)) if any(word[y])]
    top, bottom = rows[0], rows[-1]
    strip = Image.new("RGB", (6 * w, h))
    rng = random.Random(2020)
    bubbles = [(rng.uniform(6, w - 16), rng.uniform(0, 1), rng.uniform(2, 4)) for _ in range(22)]
    for f in range(6):
        frame = sign_board()
        level = bottom - (bottom - top + 1) * (f + 1) / 6  # the beer rises through the letters
        glass = [[word[y][x] and y < level for x in range(len(word[0]))] for y in range(len(word))]
        beer = [[word[y][x] and y >= level for x in range(len(word[0]))] for y in range(len(word))]
        stamp(frame, 5, 22, outline(word), palette.OUTLINE)
        stamp(frame, 5, 22, glass, (92, 66, 44))
        stamp(frame, 5, 22, beer, palette.AMBER)
        d = ImageDraw.Draw(frame)
        foam_y = 22 + level
        for bx, phase, r in bubbles:
            if f == 5:
                by = 22 + top - 2 - 3 * math.sin(bx / 9 + phase * 6)
            else:
                by = foam_y - 1 - phase * 3
            d.ellipse([bx - r, by - r, bx + r, by + r], fill=palette.FOAM, outline=palette.FOAM_DEEP)
        if f == 5:
            headline(frame, 10, 64, w - 20, 16, "a pub card game", 11, palette.FOAM)
        strip.paste(frame, (f * w, 0))
    return strip


def intro_background():
    img = wood((320, 240), 201, base=(70, 40, 20))
    d = ImageDraw.Draw(img)
    # Warm light falls from two lamps.
    glow = Image.new("L", (320, 240), 0)
    gd = ImageDraw.Draw(glow)
    for cx in (60, 260):
        for r in range(70, 0, -10):
            gd.ellipse([cx - r, 20 - r // 2, cx + r, 20 + r], fill=(70 - r) * 2)
    img = Image.composite(Image.new("RGB", (320, 240), palette.AMBER_DARK), img, glow.point(lambda v: v // 3))
    img = img.quantize(24, dither=Image.Dither.NONE).convert("RGB")
    d = ImageDraw.Draw(img)
    for cx in (60, 260):
        d.line([cx, 0, cx, 10], fill=palette.OUTLINE)
        d.pieslice([cx - 14, 6, cx + 14, 26], 180, 360, fill=palette.FELT_DARK, outline=palette.OUTLINE)
        d.ellipse([cx - 4, 14, cx + 4, 20], fill=palette.AMBER_LIGHT)
    # A shelf of bottles on either side of the sign.
    rng = random.Random(204)
    for x0, x1 in ((8, 84), (246, 314)):
        d.rectangle([x0, 96, x1, 100], fill=palette.WOOD_LIGHT, outline=palette.OUTLINE)
        x = x0 + 3
        while x < x1 - 8:
            colour = rng.choice([(40, 100, 50), (110, 50, 20), (60, 60, 110), palette.AMBER_DARK])
            hgt = rng.randrange(18, 28)
            d.rectangle([x, 96 - hgt + 8, x + 6, 95], fill=colour, outline=palette.OUTLINE)
            d.rectangle([x + 2, 96 - hgt, x + 4, 96 - hgt + 8], fill=colour, outline=palette.OUTLINE)
            x += 10
    img.paste(sign_board(), TITLE_AT)
    d.line([TITLE_AT[0] + 20, TITLE_AT[1], 120, 40], fill=palette.OUTLINE)
    d.line([TITLE_AT[0] + TITLE_SIZE[0] - 20, TITLE_AT[1], 200, 40], fill=palette.OUTLINE)
    # The bar counter with a few mugs on it.
    counter = wood((320, 52), 205, base=palette.WOOD_LIGHT)
    img.paste(counter, (0, 188))
    d.rectangle([0, 186, 319, 190], fill=palette.WOOD_DARK, outline=palette.OUTLINE)
    for mx in (30, 110, 250):
        d.rectangle([mx, 166, mx + 14, 186], fill=palette.AMBER, outline=palette.OUTLINE)
        d.rectangle([mx + 14, 170, mx + 19, 181], outline=palette.OUTLINE, width=2)
        d.ellipse([mx - 2, 161, mx + 16, 170], fill=palette.FOAM, outline=palette.FOAM_DEEP)
    return img


def logo():
    img = Image.new("RGB", (76, 90), (0, 0, 0))
    d = ImageDraw.Draw(img)
    d.ellipse([12, 4, 64, 56], fill=palette.AMBER, outline=palette.AMBER_LIGHT, width=3)
    d.ellipse([24, 16, 52, 44], fill=(0, 0, 0))
    d.polygon([(44, 40), (58, 56), (66, 52), (52, 36)], fill=palette.AMBER_LIGHT)
    for x in (18, 30, 42, 54):
        d.ellipse([x - 6, 0, x + 6, 12], fill=palette.FOAM)
    headline(img, 2, 62, 72, 20, "qorvel", 15, palette.FOAM, edge=(0, 0, 0))
    tinyfont.draw(img, 8, 80, "games", palette.AMBER_DARK)  # the g's tail on the picture
    return img


# --- The main menu and the furniture of the menu-style screens.

MENU_ROWS = [("Play", 52), ("Hall of Fame", 69), ("Help", 86), ("Options", 103), ("Tournament", 120),
             ("Exit", 154)]


def plaque(img, box, text, font_size=12):
    d = ImageDraw.Draw(img)
    d.rounded_rectangle(box, radius=3, fill=palette.WOOD_LIGHT, outline=palette.OUTLINE)
    d.line([box[0] + 3, box[1] + 1, box[2] - 3, box[1] + 1], fill=palette.AMBER_LIGHT)
    headline(img, box[0] + 1, box[1] + 1, box[2] - box[0] - 1, box[3] - box[1] - 1, text, font_size,
             palette.FOAM)


def main_menu():
    img = wood((320, 240), 301)
    board = felt((190, 150), 302)
    img.paste(board, (65, 45))
    d = ImageDraw.Draw(img)
    d.rectangle([64, 44, 255, 195], outline=palette.OUTLINE)
    d.rectangle([62, 42, 257, 197], outline=palette.AMBER_DARK)
    headline(img, 70, 4, 180, 36, "Frothex", 30, palette.AMBER, font=SERIF_BOLD)
    for label, top in MENU_ROWS:
        plaque(img, (73, top, 247, top + 16), label)
    d.rectangle([0, 216, 319, 239], fill=palette.WOOD_DARK)
    tinyfont.draw(img, 8, 224, "Three open cards of a suit, a run or a value", palette.FOAM_SHADE,
                  palette.OUTLINE)
    return img


def backdrop():
    img = wood((320, 240), 303)
    img.paste(felt((312, 160), 304), (4, 76))
    d = ImageDraw.Draw(img)
    d.rectangle([3, 75, 316, 236], outline=palette.OUTLINE)
    plaque(img, (3, 6, 52, 28), "Menu", 12)
    plaque(img, (267, 6, 316, 28), "Play", 12)
    recess(img, (103, 46, 220, 77), palette.WOOD_DARK)
    return img


def title_strip():
    strip = Image.new("RGB", (342, 28), palette.WOOD_DARK)
    for i, title in enumerate(["Hall of Fame", "Options", "Help"]):
        frame = Image.new("RGB", (114, 28), palette.WOOD_DARK)
        d = ImageDraw.Draw(frame)
        d.rectangle([0, 0, 113, 27], outline=palette.AMBER_DARK)
        headline(frame, 2, 3, 110, 22, title, 15, palette.AMBER, font=SERIF_BOLD)
        strip.paste(frame, (114 * i, 0))
    return strip


RULES = [
    "Tap three open cards that make a combination:",
    "  same suit 500     run of three 1000     run in one suit 1500",
    "  same value 2000     two jokers with any card 2500",
    "Points are multiplied by the level. A joker and two cards",
    "make a combination when the two share a suit or a value,",
    "or lie one or two values apart. Runs wrap only as K-A-2",
    "and A-2-3; with a joker only A-2 and A-3: K, 2 and a joker",
    "make no run. Covered cards open when the cards on them go.",
    "QuickHand: a bonus of 1000 after each combination, falling",
    "by 100 every half second. Tap the deck for a new open card;",
    "it fills a hole. Level times: 240, 200, 160, 120, 80, then 40 s.",
    "Clear the field: 10000 x level, 10 points per tenth of a",
    "second left, 1000 per card in the deck. Game over: time is",
    "up, or the deck is empty and no combination is left but a",
    "joker with a pair or a run, which the game does not look for.",
]


def rules():
    img = Image.new("RGB", (320, 164), palette.PICTURE_KEY)
    # Drawn at (0, 75) into the felt, whose frame runs round x 3..316 and y 75..236: the lines
    # keep about five pixels off it on every side.
    y = 6
    for line in RULES:
        tinyfont.draw(img, 10, y, line, palette.FOAM, palette.OUTLINE)
        y += 10
    return img
