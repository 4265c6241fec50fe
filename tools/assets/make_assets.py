#!/usr/bin/python3
"""Makes every picture, font, sound, the tune, the icon and the string table of Frothex under
resources/, and the icons of the desktop's menus under desktop/icons/, byte for byte the same on
every run. Run it with Debian's own python3, which is the one python3-pil installs for:

    /usr/bin/python3 tools/assets/make_assets.py [--contact-sheet FILE]

With --contact-sheet it also writes one PNG showing every picture at twice its size."""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

try:
    from PIL import Image
except ImportError:
    sys.exit("make_assets: Pillow is missing; install it with: apt-get install python3-pil")
if not os.path.exists("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"):
    sys.exit("make_assets: the DejaVu fonts are missing; install them with: "
             "apt-get install fonts-dejavu-core")

import cards  # noqa: E402
import fonts  # noqa: E402
import pieces  # noqa: E402
import screens  # noqa: E402
import sounds  # noqa: E402
import tune  # noqa: E402
from gifio import save_gif  # noqa: E402

PICTURES = {
    2: lambda: fonts.make_font(*fonts.FONTS[2]),
    3: lambda: fonts.make_font(*fonts.FONTS[3]),
    4: lambda: fonts.make_font(*fonts.FONTS[4]),
    6: pieces.arrows,
    7: pieces.back_arrow,
    8: pieces.check_box,
    201: screens.intro_background,
    202: screens.title_frames,
    204: screens.logo,
    301: screens.main_menu,
    302: screens.backdrop,
    303: screens.title_strip,
    610: screens.game_table,
    651: pieces.pause_buttons,
    652: pieces.sound_buttons,
    660: pieces.mug_frames,
    661: pieces.banner_panel,
    662: pieces.cheer_frames,
    663: pieces.quit_button,
    701: screens.rules,
    801: pieces.slider_knob,
    802: pieces.slider_track,
    1001: cards.make_sheet,
    1002: pieces.froth_frames,
}

STRINGS = {10: "Software\\qorvel\\Frothex", 13: "localhost"}


def contact_sheet(pictures, path):
    """Every picture at 2x on the felt, the widest strips on rows of their own."""
    scale, gap, width = 2, 8, 1800
    placed, x, y, row_h = [], gap, gap, 0
    for pid, img in sorted(pictures.items()):
        w, h = img.width * scale, img.height * scale + 14
        if x + w > width and x > gap:
            x, y, row_h = gap, y + row_h + gap, 0
        placed.append((pid, img, x, y))
        x, row_h = x + w + gap, max(row_h, h)
    sheet = Image.new("RGB", (width, y + row_h + gap), (31, 92, 58))
    for pid, img, px, py in placed:
        big = img.convert("RGB").resize((img.width * scale, img.height * scale), Image.NEAREST)
        sheet.paste(big, (px, py + 14))
        screens.tinyfont.draw(sheet, px, py + 2, f"GIF {pid}  {img.width}x{img.height}", (255, 250, 232),
                              (34, 20, 10))
    sheet.save(path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(HERE, "..", "..", "resources"))
    parser.add_argument("--icons-out", default=os.path.join(HERE, "..", "..", "desktop", "icons"))
    parser.add_argument("--contact-sheet")
    args = parser.parse_args()
    out = os.path.abspath(args.out)
    for folder in ("GIF", "WAVE", "PTMOD", "ICON"):
        os.makedirs(os.path.join(out, folder), exist_ok=True)

    pictures = {}
    for pid, make in PICTURES.items():
        pictures[pid] = make()
        save_gif(pictures[pid], os.path.join(out, "GIF", f"{pid}.gif"))
    for sid, make in sounds.SOUNDS.items():
        rate, bits, samples = make()
        sounds.write_wave(os.path.join(out, "WAVE", f"{sid}.wav"), rate, bits, samples)
    with open(os.path.join(out, "PTMOD", "106.mod"), "wb") as f:
        f.write(tune.module())
    pieces.window_icon().save(os.path.join(out, "ICON", "1.png"), optimize=False)
    for n, icon in pieces.hicolor_icons().items():
        folder = os.path.join(os.path.abspath(args.icons_out), "hicolor", f"{n}x{n}", "apps")
        os.makedirs(folder, exist_ok=True)
        icon.save(os.path.join(folder, "com.qorvel.frothex.png"), optimize=False)
    with open(os.path.join(out, "strings.tsv"), "w", encoding="utf-8", newline="\n") as f:
        for sid, text in sorted(STRINGS.items()):
            f.write(f"{sid}\t{text}\n")
    if args.contact_sheet:
        contact_sheet(pictures, args.contact_sheet)


if __name__ == "__main__":
    main()
