"""The animated pieces of the game screen and its small pictures: the froth around a selected
card, the mug that drains as the level's time runs, the cheering figures, the buttons and the
banner panel, and the small marks of the other screens."""

import math
import random

from PIL import Image, ImageDraw

import palette
from gifio import quantise_alpha, with_masks
from pixelart import outline, pattern, shape, stamp


def _layer(size):
    return Image.new("RGB", size, (0, 0, 0)), Image.new("L", size, 0)


# --- Froth highlight: six 51 by 69 frames; the card sits at (7, 14) inside each.

def froth_frames():
    w, h = 51, 69
    card = (7, 14, 44, 68)
    rng = random.Random(1002)
    # Bubbles along the card's sides and a crown above it, each growing as the froth rises.
    bubbles = []
    for i in range(26):
        t = i / 26
        # Just outside the card's edge, so the froth frames its corner index without hiding it.
        if t < 0.25:
            x, y = card[0] - 2 + rng.uniform(-1, 1), card[1] + (card[3] - card[1]) * (1 - t / 0.25) * 0.9
        elif t < 0.75:
            x, y = card[0] + (card[2] - card[0]) * (t - 0.25) / 0.5, card[1] - 3 + rng.uniform(-1, 1)
        else:
            x, y = card[2] + 1 + rng.uniform(-1, 1), card[1] + (card[3] - card[1]) * ((t - 0.75) / 0.25) * 0.9
        bubbles.append((x, y, rng.uniform(2.0, 3.6), rng.uniform(0, 1)))
    crown = [(card[0] + 3 + rng.uniform(0, 30), card[1] - rng.uniform(2, 9), rng.uniform(1.6, 3.4),
              rng.uniform(0, 1)) for _ in range(14)]
    cells, alphas = [], []
    for f in range(6):
        rise = f / 5
        colour, alpha = _layer((w, h))
        dc, da = ImageDraw.Draw(colour), ImageDraw.Draw(alpha)
        # A warm glow just inside the card's edge marks the selection.
        da.rectangle([card[0], card[1], card[2] - 1, card[3] - 1], outline=150, width=2)
        dc.rectangle([card[0], card[1], card[2] - 1, card[3] - 1], outline=palette.AMBER_LIGHT, width=2)
        for x, y, r, phase in bubbles + [c for c in crown if c[3] <= rise + 0.2]:
            rr = r * (0.6 + 0.5 * rise) + 0.4 * math.sin((phase + f / 6) * 2 * math.pi)
            yy = y - rise * 5 * (1 if y < card[1] + 2 else 0.3)
            da.ellipse([x - rr - 1, yy - rr - 1, x + rr + 1, yy + rr + 1], fill=255)
            dc.ellipse([x - rr - 1, yy - rr - 1, x + rr + 1, yy + rr + 1], fill=palette.FOAM_DEEP)
            dc.ellipse([x - rr, yy - rr, x + rr, yy + rr], fill=palette.FOAM)
            dc.point((x - rr / 2, yy - rr / 2), fill=palette.WHITE)
        # The card itself stays in view: no froth over its face beyond its rim.
        da.rectangle([card[0] + 3, card[1] + 3, card[2] - 4, card[3] - 4], fill=0)
        cells.append(colour)
        alphas.append(quantise_alpha(alpha))
    return with_masks([cells], [alphas], 6, w, h)


# --- The mug: thirteen 20 by 25 frames from full to empty.

def mug_frames():
    w, h = 20, 25
    cells, alphas = [], []
    body = (2, 3, 14, 23)
    for f in range(13):
        colour, alpha = _layer((w, h))
        dc, da = ImageDraw.Draw(colour), ImageDraw.Draw(alpha)
        inside = (body[0] + 1, body[1] + 1, body[2] - 1, body[3] - 1)
        da.rectangle(body, fill=255)
        da.rectangle([14, 7, 18, 18], outline=255, width=2)
        dc.rectangle([14, 7, 18, 18], outline=palette.GLASS, width=2)
        dc.rectangle(body, fill=palette.GLASS)
        da.rectangle(inside, fill=110)  # empty glass lets the table show through
        dc.rectangle(inside, fill=(190, 214, 220))
        level = inside[1] + round((inside[3] - inside[1] + 1) * f / 12)
        if level <= inside[3]:
            da.rectangle([inside[0], level, inside[2], inside[3]], fill=255)
            dc.rectangle([inside[0], level, inside[2], inside[3]], fill=palette.AMBER)
            dc.line([inside[0] + 2, level + 1, inside[0] + 2, inside[3] - 1], fill=palette.AMBER_LIGHT)
            foam = max(1, 3 - f // 5)
            top = max(body[1] - 1, level - foam)
            da.rectangle([inside[0] - 1, top, inside[2] + 1, level], fill=255)
            dc.rectangle([inside[0] - 1, top, inside[2] + 1, level], fill=palette.FOAM)
            if f < 4:  # froth spilling over the rim of a full mug
                da.ellipse([1, 0, 6, 5], fill=255)
                dc.ellipse([1, 0, 6, 5], fill=palette.FOAM)
                da.ellipse([8, 0, 13, 4], fill=255)
                dc.ellipse([8, 0, 13, 4], fill=palette.FOAM)
        dc.rectangle(body, outline=palette.OUTLINE)
        dc.line([body[0] + 1, body[3], body[2] - 1, body[3]], fill=(120, 140, 150))
        cells.append(colour)
        alphas.append(quantise_alpha(alpha, (0, 110, 255)))
    return with_masks([cells], [alphas], 13, w, h)


# --- Cheering figures: seven 83 by 61 frames, frame 0 at rest.

def cheer_frames():
    w, h = 83, 61
    raise_by = [0.0, 0.3, 0.65, 1.0, 1.0, 0.6, 0.25]
    people = [  # centre x, shirt, skin, hair, height
        (16, (180, 40, 40), (240, 196, 150), (90, 50, 20), 0),
        (41, (40, 80, 170), (200, 150, 110), (30, 24, 20), -3),
        (66, (40, 130, 70), (245, 210, 170), (200, 150, 40), 1),
    ]
    cells, alphas = [], []
    for f, up in enumerate(raise_by):
        colour, alpha = _layer((w, h))
        dc, da = ImageDraw.Draw(colour), ImageDraw.Draw(alpha)

        def both(method, box, fill, a=255, **kw):
            getattr(dc, method)(box, fill=fill, **kw)
            getattr(da, method)(box, fill=a, **kw)

        for i, (cx, shirt, skin, hair, dy) in enumerate(people):
            head_y = 24 + dy - (2 if up > 0.9 else 0)
            both("polygon", [(cx - 10, 61), (cx + 10, 61), (cx + 7, head_y + 10), (cx - 7, head_y + 10)], shirt)
            both("ellipse", [cx - 7, head_y - 7, cx + 7, head_y + 7], palette.OUTLINE)
            both("ellipse", [cx - 6, head_y - 6, cx + 6, head_y + 6], skin)
            both("chord", [cx - 6, head_y - 7, cx + 6, head_y + 3], hair, start=180, end=360)
            dc.point([(cx - 2, head_y), (cx + 2, head_y)], fill=palette.OUTLINE)
            if up > 0.5:  # a cheering open mouth
                dc.ellipse([cx - 2, head_y + 2, cx + 2, head_y + 5], fill=(120, 20, 20))
            else:
                dc.line([cx - 2, head_y + 3, cx + 2, head_y + 3], fill=(120, 20, 20))
            side = 1 if i != 2 else -1
            shoulder = (cx + 6 * side, head_y + 13)
            hand = (cx + (12 - 4 * up) * side, head_y + 18 - up * 30)
            dc.line([shoulder, hand], fill=shirt, width=4)
            da.line([shoulder, hand], fill=255, width=4)
            mx, my = hand[0] - 4, hand[1] - 9
            both("rectangle", [mx, my, mx + 8, my + 10], palette.OUTLINE)
            both("rectangle", [mx + 1, my + 2, mx + 7, my + 9], palette.AMBER)
            both("rectangle", [mx, my - 1, mx + 8, my + 2], palette.FOAM)
            if f == 4:  # froth flying off the raised mugs
                for k in range(3):
                    both("ellipse", [mx - 2 + 5 * k, my - 7 - 2 * (k % 2), mx + 1 + 5 * k, my - 4 - 2 * (k % 2)],
                         palette.FOAM)
        cells.append(colour)
        alphas.append(alpha.point(lambda v: 255 if v > 127 else 0))
    return with_masks([cells], [alphas], 7, w, h)


# --- Buttons and panels of the game screen, on a key colour.

def _button_cell(w, h, symbol):
    cell = Image.new("RGB", (w, h), palette.PICTURE_KEY)
    d = ImageDraw.Draw(cell)
    d.rounded_rectangle([0, 1, w - 1, h - 2], radius=4, fill=palette.WOOD_DARK, outline=palette.OUTLINE)
    d.rounded_rectangle([1, 2, w - 2, h - 4], radius=3, fill=palette.WOOD)
    symbol(d)
    return cell


def pause_buttons():
    pause = _button_cell(18, 22, lambda d: (d.rectangle([5, 6, 7, 15], fill=palette.FOAM),
                                            d.rectangle([10, 6, 12, 15], fill=palette.FOAM)))
    resume = _button_cell(18, 22, lambda d: d.polygon([(6, 5), (13, 10), (6, 16)], fill=palette.AMBER_LIGHT))
    sheet = Image.new("RGB", (36, 22), palette.PICTURE_KEY)
    sheet.paste(pause, (0, 0))
    sheet.paste(resume, (18, 0))
    return sheet


def sound_buttons():
    def speaker(d, crossed):
        d.rectangle([3, 8, 5, 12], fill=palette.FOAM)
        d.polygon([(5, 8), (9, 4), (9, 16), (5, 12)], fill=palette.FOAM)
        if crossed:
            d.line([10, 7, 13, 13], fill=palette.RED, width=2)
            d.line([10, 13, 13, 7], fill=palette.RED, width=2)
        else:
            d.arc([7, 6, 12, 14], 300, 60, fill=palette.AMBER_LIGHT)
            d.arc([7, 4, 14, 16], 300, 60, fill=palette.AMBER_LIGHT)
    sheet = Image.new("RGB", (32, 20), palette.PICTURE_KEY)
    sheet.paste(_button_cell(16, 20, lambda d: speaker(d, False)), (0, 0))
    sheet.paste(_button_cell(16, 20, lambda d: speaker(d, True)), (16, 0))
    return sheet


def quit_button():
    cell = _button_cell(13, 20, lambda d: (d.line([3, 6, 9, 13], fill=palette.FOAM, width=2),
                                           d.line([3, 13, 9, 6], fill=palette.FOAM, width=2)))
    return cell


def banner_panel():
    w, h = 187, 53
    panel = Image.new("RGB", (w, h), palette.OUTLINE)
    d = ImageDraw.Draw(panel)
    d.rectangle([1, 1, w - 2, h - 2], fill=palette.WOOD_LIGHT)
    d.rectangle([3, 3, w - 4, h - 4], fill=palette.WOOD_DARK)
    for y in range(5, h - 5, 4):  # grain of the plank
        d.line([5, y, w - 6, y + (1 if y % 8 else 0)], fill=palette.WOOD_GRAIN)
    rng = random.Random(661)
    for x in range(0, w, 6):  # froth running over the top
        r = rng.uniform(2, 4)
        d.ellipse([x, -r, x + 2 * r, r + 1], fill=palette.FOAM)
        if rng.random() < 0.3:
            d.ellipse([x + 1, r, x + 4, r + 5 + rng.uniform(0, 4)], fill=palette.FOAM)
    return panel


def arrows():
    up = pattern(["....#....", "...###...", "..#####..", ".#######.", "#########", "...###...",
                  "...###...", "...###..."])
    sheet = Image.new("RGB", (22, 11), palette.PICTURE_KEY)
    for c, flip in ((0, False), (1, True)):
        cell = Image.new("RGB", (11, 11), palette.PICTURE_KEY)
        ImageDraw.Draw(cell).rounded_rectangle([0, 0, 10, 10], radius=2, fill=palette.WOOD, outline=palette.OUTLINE)
        stamp(cell, 1, 1 if not flip else 2, up, palette.FOAM, flip)
        sheet.paste(cell, (11 * c, 0))
    return sheet


def back_arrow():
    cell = Image.new("RGB", (15, 15), palette.PICTURE_KEY)
    d = ImageDraw.Draw(cell)
    d.ellipse([0, 0, 14, 14], fill=palette.WOOD, outline=palette.OUTLINE)
    d.polygon([(3, 7), (7, 3), (7, 11)], fill=palette.FOAM)
    d.rectangle([7, 6, 11, 8], fill=palette.FOAM)
    return cell


def check_box():
    sheet = Image.new("RGB", (22, 11), palette.PICTURE_KEY)
    for c in range(2):
        cell = Image.new("RGB", (11, 11), palette.PICTURE_KEY)
        d = ImageDraw.Draw(cell)
        d.rectangle([0, 0, 10, 10], fill=palette.PAPER, outline=palette.OUTLINE)
        d.rectangle([1, 1, 9, 9], outline=palette.FOAM_DEEP)
        if c:
            d.line([2, 5, 4, 8], fill=palette.RED, width=2)
            d.line([4, 8, 9, 2], fill=palette.RED, width=2)
        sheet.paste(cell, (11 * c, 0))
    return sheet


def slider_knob():
    knob = Image.new("RGB", (7, 10), palette.OUTLINE)
    d = ImageDraw.Draw(knob)
    d.rectangle([1, 1, 5, 8], fill=palette.AMBER)
    d.line([2, 2, 2, 7], fill=palette.AMBER_LIGHT)
    d.line([4, 2, 4, 7], fill=palette.AMBER_DARK)
    return knob


def slider_track():
    track = Image.new("RGB", (48, 4), palette.OUTLINE)
    ImageDraw.Draw(track).line([1, 1, 46, 1], fill=palette.WOOD_LIGHT)
    ImageDraw.Draw(track).line([1, 2, 46, 2], fill=palette.WOOD_DARK)
    return track


def window_icon(size=64):
    """The mug and the card of the window's icon, drawn for a square of size pixels (64 is the
    window's own)."""
    def s(v):
        return round(v * size / 64)

    def width(v):
        return max(1, s(v))

    icon = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    d = ImageDraw.Draw(icon)
    d.rounded_rectangle([s(20), s(6), s(48), s(40)], radius=s(3), fill=(250, 246, 236, 255),
                        outline=(34, 20, 10, 255), width=width(2))
    d.polygon([(s(34), s(14)), (s(40), s(22)), (s(34), s(30)), (s(28), s(22))], fill=(200, 24, 36, 255))
    d.rectangle([s(8), s(24), s(40), s(60)], fill=(232, 163, 23, 255), outline=(34, 20, 10, 255),
                width=width(2))
    d.rectangle([s(40), s(30), s(52), s(52)], outline=(34, 20, 10, 255), width=width(4))
    for x in (6, 16, 26, 34):
        d.ellipse([s(x), s(16), s(x + 12), s(30)], fill=(255, 250, 232, 255), outline=(200, 188, 150, 255))
    d.line([s(14), s(34), s(14), s(54)], fill=(250, 200, 80, 255), width=width(3))
    return icon


HICOLOR_SIZES = (16, 24, 32, 48, 64, 128, 256)


def hicolor_icons():
    """The icon for the desktop's menus, by size: drawn large and scaled down smoothly (with the
    colours weighted by their opacity), but for 64, which is the window's icon itself."""
    large = window_icon(256)
    icons = {}
    for n in HICOLOR_SIZES:
        if n == 64:
            icons[n] = window_icon()
        elif n == 256:
            icons[n] = large
        else:
            icons[n] = large.convert("RGBa").resize((n, n), Image.LANCZOS).convert("RGBA")
    return icons
