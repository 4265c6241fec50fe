"""The card sheet: 13 columns of 37 by 54 cells; rows spades, clubs, hearts, diamonds (two to
ace), the joker and the back, each row followed by its mask row. Outside the rounded corners
lies a key colour that no card face uses."""

import math

from PIL import Image, ImageFont

import palette
from gifio import with_masks
from pixelart import outline, pattern, shape, stamp, text_mask

W, H = 37, 54
SERIF_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf"
BORDER = (92, 88, 96)

PIPS7 = [
    pattern(["...#...", "..###..", ".#####.", "#######", "#######", ".#.#.#.", "..###.."]),  # spade
    pattern(["..###..", "..###..", "##.#.##", "#######", "##.#.##", "...#...", "..###.."]),  # club
    pattern([".##.##.", "#######", "#######", "#######", ".#####.", "..###..", "...#..."]),  # heart
    pattern(["...#...", "..###..", ".#####.", "#######", ".#####.", "..###..", "...#..."]),  # diamond
]
PIPS5 = [
    pattern(["..#..", ".###.", "#####", "#####", ".#.#."]),
    pattern([".###.", ".###.", "#####", "#####", "..#.."]),
    pattern([".#.#.", "#####", "#####", ".###.", "..#.."]),
    pattern(["..#..", ".###.", "#####", ".###.", "..#.."]),
]
GLYPHS = {
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "3": ["####.", "....#", "....#", ".###.", "....#", "....#", "####."],
    "4": ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    "5": ["#####", "#....", "####.", "....#", "....#", "#...#", ".###."],
    "6": ["..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."],
    "7": ["#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."],
    "8": [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."],
    "9": [".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."],
    "1": [".#.", "##.", ".#.", ".#.", ".#.", ".#.", "###"],
    "0": [".##.", "#..#", "#..#", "#..#", "#..#", "#..#", ".##."],
    "J": ["..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."],
    "Q": [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "A": ["..#..", ".#.#.", "#...#", "#...#", "#####", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
}
RANKS = ["2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"]

# Centres of the pips for the ranks 2 to 10 (those below the middle are drawn upside down).
PIP_PLACES = {
    2: [(18, 13), (18, 40)],
    3: [(18, 13), (18, 27), (18, 40)],
    4: [(14, 13), (23, 13), (14, 40), (23, 40)],
    5: [(14, 13), (23, 13), (18, 27), (14, 40), (23, 40)],
    6: [(14, 13), (23, 13), (14, 27), (23, 27), (14, 40), (23, 40)],
    7: [(14, 13), (23, 13), (18, 20), (14, 27), (23, 27), (14, 40), (23, 40)],
    # From eight on the pips are the small ones, so three columns fit.
    8: [(13, 11), (23, 11), (18, 18), (13, 27), (23, 27), (18, 36), (13, 43), (23, 43)],
    9: [(13, 11), (23, 11), (13, 21), (23, 21), (18, 27), (13, 33), (23, 33), (13, 43), (23, 43)],
    10: [(13, 11), (23, 11), (18, 16), (13, 21), (23, 21), (13, 33), (23, 33), (18, 38), (13, 43),
         (23, 43)],
}


def suit_colour(suit):
    return palette.RED if suit in (2, 3) else palette.BLACK


def corner_alpha(x, y):
    """The rounded corner of a cell: 0 outside, 128 on the edge, 255 inside."""
    cx = min(x, W - 1 - x)
    cy = min(y, H - 1 - y)
    d = cx + cy
    if cx > 2 or cy > 2:
        return 255
    return 0 if d < 2 else 128 if d == 2 else 255


def blank_card(fill):
    card = Image.new("RGB", (W, H), palette.CARD_KEY)
    px = card.load()
    for y in range(H):
        for x in range(W):
            a = corner_alpha(x, y)
            if a == 0:
                continue
            edge = a == 128 or x in (0, W - 1) or y in (0, H - 1)
            px[x, y] = BORDER if edge else fill
    return card


def card_mask():
    mask = Image.new("L", (W, H))
    mask.putdata([corner_alpha(x, y) for y in range(H) for x in range(W)])
    return mask


def draw_rank(card, x, y, rank, colour, flip=False):
    """The rank in the corner: one or two narrow glyphs."""
    glyphs = [GLYPHS[c] for c in rank]
    width = sum(len(g[0]) for g in glyphs) + len(glyphs) - 1
    cx = x
    for g in glyphs:
        m = pattern(g)
        gx = (x + width - (cx - x) - len(g[0])) if flip else cx
        stamp(card, gx, y, m, colour, flip)
        cx += len(g[0]) + 1


def draw_index(card, rank, suit):
    colour = suit_colour(suit)
    draw_rank(card, 2, 3, rank, colour)
    stamp(card, 2, 11, PIPS5[suit], colour)
    width = 9 if rank == "10" else 5
    draw_rank(card, W - 3 - width, H - 10, rank, colour, flip=True)
    stamp(card, W - 7, H - 16, PIPS5[suit], colour, flip=True)


def big_pip(suit, size):
    def draw(d, s):
        n = size * s
        if suit == 3:
            d.polygon([(n / 2, 0), (n * 0.92, n / 2), (n / 2, n), (n * 0.08, n / 2)], fill=255)
            return
        if suit == 2:
            r = n * 0.27
            d.ellipse([n * 0.02, n * 0.05, n * 0.02 + 2 * r, n * 0.05 + 2 * r], fill=255)
            d.ellipse([n * 0.98 - 2 * r, n * 0.05, n * 0.98, n * 0.05 + 2 * r], fill=255)
            d.polygon([(n * 0.04, n * 0.42), (n * 0.96, n * 0.42), (n / 2, n * 0.98)], fill=255)
            return
        if suit == 0:
            r = n * 0.25
            d.polygon([(n / 2, 0), (n * 0.96, n * 0.55), (n * 0.04, n * 0.55)], fill=255)
            d.ellipse([n * 0.02, n * 0.35, n * 0.02 + 2 * r, n * 0.35 + 2 * r], fill=255)
            d.ellipse([n * 0.98 - 2 * r, n * 0.35, n * 0.98, n * 0.35 + 2 * r], fill=255)
        else:
            r = n * 0.22
            for cx, cy in ((0.5, 0.24), (0.24, 0.56), (0.76, 0.56)):
                d.ellipse([cx * n - r, cy * n - r, cx * n + r, cy * n + r], fill=255)
        d.polygon([(n / 2, n * 0.55), (n * 0.7, n), (n * 0.3, n)], fill=255)

    return shape(size, size, draw)


def number_face(rank_index, suit):
    card = blank_card(palette.PAPER)
    colour = suit_colour(suit)
    rank = RANKS[rank_index]
    draw_index(card, rank, suit)
    if rank == "A":
        pip = big_pip(suit, 17)
        stamp(card, (W - 17) // 2, (H - 17) // 2, pip, colour)
        return card
    small = rank_index + 2 >= 8
    pip, half = (PIPS5[suit], 2) if small else (PIPS7[suit], 3)
    for cx, cy in PIP_PLACES[rank_index + 2]:
        stamp(card, cx - half, cy - half, pip, colour, flip=cy > 27)
    return card


CROWN = pattern(["#.#.#", "#####", "#####"])
CAP = pattern(["..###", ".####", "#####"])


def court_face(rank_index, suit):
    """Jack, queen and king: a framed panel with a large letter, a crown or a cap, and a pip."""
    card = blank_card(palette.PAPER)
    colour = suit_colour(suit)
    rank = RANKS[rank_index]
    draw_index(card, rank, suit)
    tint = (250, 214, 214) if colour == palette.RED else (214, 220, 236)
    px = card.load()
    for y in range(9, 46):
        for x in range(9, 28):
            frame = x in (9, 27) or y in (9, 45)
            px[x, y] = palette.AMBER_DARK if frame else tint
    font = ImageFont.truetype(SERIF_BOLD, 16 * 4)
    letter = text_mask(rank, font, 15, 17)
    stamp(card, 11, 19, outline(letter), palette.FOAM)
    stamp(card, 11, 19, letter, colour)
    stamp(card, 16, 13, CAP if rank == "J" else CROWN, palette.AMBER_DARK)
    stamp(card, 15, 37, PIPS7[suit], colour)
    return card


def joker_face():
    """A grinning jester: a three-pointed hat with bells over a round face and a ruff."""
    card = blank_card(palette.PAPER)
    purple, green, gold, skin = (120, 40, 160), (40, 140, 60), (230, 170, 20), (250, 206, 160)
    y = 4
    for letter in "JOKER":
        stamp(card, 2, y, pattern(GLYPHS[letter]), purple)
        y += 9

    def hat_point(tip, base_left, base_right):
        return lambda d, s: d.polygon([(tip[0] * s, tip[1] * s), (base_right * s, 22 * s),
                                       (base_left * s, 22 * s)], fill=255)

    parts = [
        (shape(W, H, hat_point((9, 7), 12, 20)), purple),
        (shape(W, H, hat_point((33, 7), 24, 32)), purple),
        (shape(W, H, hat_point((21, 3), 16, 27)), green),
    ]
    face = shape(W, H, lambda d, s: d.ellipse([13 * s, 19 * s, 30 * s, 37 * s], fill=255))
    ruff = shape(W, H, lambda d, s: d.polygon(
        [(x * s, (36 if i % 2 == 0 else 42) * s) for i, x in enumerate(range(11, 34, 2))] +
        [(33 * s, 36 * s), (11 * s, 36 * s)], fill=255))
    for mask, colour in parts:
        stamp(card, 0, 0, outline(mask), palette.OUTLINE)
        stamp(card, 0, 0, mask, colour)
    stamp(card, 0, 0, outline(ruff), palette.OUTLINE)
    stamp(card, 0, 0, ruff, green)
    stamp(card, 0, 0, outline(face), palette.OUTLINE)
    stamp(card, 0, 0, face, skin)
    for bx, by in ((8, 6), (20, 2), (32, 6)):
        stamp(card, bx, by, pattern([".#.", "###", ".#."]), gold)
    px = card.load()
    for x, y in ((18, 26), (25, 26), (18, 25), (25, 25)):
        px[x, y] = palette.OUTLINE
    for x in range(18, 26):
        px[x, 31] = palette.RED
    px[17, 30] = px[26, 30] = palette.RED
    for x in range(19, 25):
        px[x, 32] = palette.RED
    star = shape(9, 9, lambda d, s: d.polygon(
        [(4.5 * s + 4.5 * s * (1 if k % 2 == 0 else 0.45) * math.sin(k * math.pi / 5),
          4.5 * s - 4.5 * s * (1 if k % 2 == 0 else 0.45) * math.cos(k * math.pi / 5))
         for k in range(10)], fill=255))
    stamp(card, 17, 43, outline(star), palette.OUTLINE)
    stamp(card, 17, 43, star, gold)
    return card


def back_face():
    card = blank_card((120, 26, 30))
    px = card.load()
    for y in range(3, H - 3):
        for x in range(3, W - 3):
            on_lattice = (x + y) % 6 == 0 or (x - y) % 6 == 0
            px[x, y] = palette.AMBER if on_lattice else (120, 26, 30)
    for y in range(2, H - 2):
        for x in range(2, W - 2):
            if x in (2, W - 3) or y in (2, H - 3):
                px[x, y] = palette.AMBER_LIGHT
    # A foaming mug in the middle.
    mug = pattern([
        ".#######..",
        "#########.",
        "##########",
        ".#######.#",
        ".#######.#",
        ".#######.#",
        ".#######.#",
        ".#######..",
        ".#######..",
        "..#####...",
    ])
    for yy in range(12, 26):
        for xx in range(12, 26):
            px[xx, yy] = (120, 26, 30)
    stamp(card, 14, 14, mug, palette.AMBER)
    stamp(card, 14, 14, pattern([".#######..", "#########.", "##########"]), palette.FOAM)
    return card


def make_sheet():
    cells, alphas = [], []
    mask = card_mask()
    for suit in range(4):
        row = [court_face(r, suit) if 9 <= r <= 11 else number_face(r, suit) for r in range(13)]
        cells.append(row)
        alphas.append([mask] * 13)
    cells.append([joker_face()])
    alphas.append([mask])
    cells.append([back_face()])
    alphas.append([mask])
    sheet = with_masks(cells, alphas, 13, W, H)
    px = sheet.load()
    px[0, 0] = palette.CARD_KEY
    # The empty cells of the joker and back rows hold the key colour too.
    for r in (8, 10):
        for y in range(r * H, (r + 1) * H):
            for x in range(W, 13 * W):
                px[x, y] = palette.CARD_KEY
    return sheet
