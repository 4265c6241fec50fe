"""Writing pictures the way the game reads them: GIFs with an exact palette, masks below cells."""

from PIL import Image


def save_gif(image, path):
    """Saves an RGB picture as a GIF whose palette holds exactly its colours (at most 256)."""
    rgb = image.convert("RGB")
    colours = sorted(set(rgb.getdata()))
    if len(colours) > 256:
        raise ValueError(f"{path}: {len(colours)} colours, a GIF holds 256")
    index = {c: i for i, c in enumerate(colours)}
    out = Image.new("P", rgb.size)
    out.putpalette([v for c in colours for v in c] + [0] * (3 * (256 - len(colours))))
    out.putdata([index[c] for c in rgb.getdata()])
    out.save(path, "GIF", optimize=False)


def with_masks(cells, alphas, columns, cell_w, cell_h, rows=None):
    """A sheet of cells, each row of cells followed by its row of grey masks (red = alpha).

    cells and alphas are lists of rows, each a list of RGB and L images (None leaves it empty).
    """
    rows = rows if rows is not None else len(cells)
    sheet = Image.new("RGB", (columns * cell_w, 2 * rows * cell_h), (0, 0, 0))
    for r in range(rows):
        for c in range(columns):
            cell = cells[r][c] if c < len(cells[r]) else None
            alpha = alphas[r][c] if c < len(alphas[r]) else None
            if cell is not None:
                sheet.paste(cell, (c * cell_w, 2 * r * cell_h))
            if alpha is not None:
                sheet.paste(Image.merge("RGB", (alpha, alpha, alpha)), (c * cell_w, (2 * r + 1) * cell_h))
    return sheet


def quantise_alpha(alpha, levels=(0, 64, 128, 192, 255)):
    """Keeps a mask to a few grey levels so sheets stay within a GIF's palette."""
    return alpha.point(lambda v: min(levels, key=lambda l: abs(l - v)))
