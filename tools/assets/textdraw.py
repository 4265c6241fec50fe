"""Draws text with a generated bitmap font exactly as the game does, for pictures that carry
text (the menu, the rules, the captions) and for the contact sheet."""

from PIL import Image

import palette

MARKER = (255, 0, 255)


class BitmapFont:
    def __init__(self, picture):
        self.picture = picture
        px = picture.load()
        self.starts = [x for x in range(picture.width) if px[x, 0] == MARKER]
        assert len(self.starts) == 189, len(self.starts)
        self.starts.append(picture.width)
        self.height = picture.height

    def glyph(self, char):
        code = ord(char)
        if 33 <= code <= 126:
            i = code - 33
        elif 0xA1 <= code <= 0xFF:
            i = 94 + code - 0xA1
        else:
            i = ord("?") - 33
        return self.starts[i], self.starts[i + 1]

    def advance(self, char):
        if char in " \u00a0":
            return self.height // 3
        a, b = self.glyph(char)
        return b - a

    def measure(self, text, spacing=-1):
        return sum(self.advance(c) + spacing for c in text)

    def draw(self, target, x, y, text, spacing=-1, recolour=None):
        """Draws text with its top-left corner at (x, y); recolour maps ink colours."""
        src = self.picture.load()
        dst = target.load()
        for c in text:
            if c not in " \u00a0":
                a, b = self.glyph(c)
                for gy in range(self.height):
                    for gx in range(a, b):
                        colour = src[gx, gy]
                        if colour in (palette.KEY, MARKER):
                            continue
                        if recolour:
                            colour = recolour.get(colour, colour)
                        tx, ty = x + gx - a, y + gy
                        if 0 <= tx < target.width and 0 <= ty < target.height:
                            dst[tx, ty] = colour
            x += self.advance(c) + spacing
        return x
