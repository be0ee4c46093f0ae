#!/usr/bin/env python3
"""Renders the program's icons and bitmaps into png/, from the tables beside this script.

The pictures come from the Noto Color Emoji font (Debian package fonts-noto-color-emoji), drawn
with Pillow (python3-pil); the picture placement and play/stop button images are drawn here with
plain shapes. See README.md for what each output is and LICENSE.md for the font's licence.

    /usr/bin/python3 resources/artwork/render_artwork.py [--font PATH] [--out DIR]

The output is deterministic, so a re-run on an unchanged table leaves git with nothing to commit.
"""

import argparse
import csv
import math
import pathlib
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont

HERE = pathlib.Path(__file__).resolve().parent
DEFAULT_FONT = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"
FONT_SIZE = 109  # the colour bitmap font carries strikes of this size only
WORK = 128  # every picture is composed on a square canvas of this size, then scaled

# The icon lists are built from four strips per size, in this order: (small bitmap, large bitmap).
ICON_STRIPS = [(120, 119), (271, 277), (122, 121), (272, 278)]
SMALL, LARGE = 16, 32
LOWEST_ICON_COUNT = 119  # indexes 0..117 for categories and cards, 118 for custom forms

TOOLBAR_BITMAP, TOOLBAR_IMAGES = 100, 18
BUTTON_BITMAPS = {"normal": 124, "disabled": 285, "low-colour": 287}
BUTTON_SIZE = 17


def read_table(name):
    with open(HERE / name, newline="", encoding="utf-8") as table:
        return list(csv.DictReader(table, delimiter="\t"))


class GlyphRenderer:
    """Draws emoji from the colour font and squares them onto the work canvas."""

    def __init__(self, font_path):
        self.font = ImageFont.truetype(font_path, FONT_SIZE)
        self.missing = self._draw(chr(0x10FFFD)).tobytes()  # what a glyph the font lacks looks like

    def _draw(self, text):
        _, _, right, bottom = self.font.getbbox(text)
        canvas = Image.new("RGBA", (right + 1, bottom + 1), (0, 0, 0, 0))
        ImageDraw.Draw(canvas).text((0, 0), text, font=self.font, embedded_color=True)
        return canvas

    def picture(self, codepoints):
        """The picture of a table row: one glyph, or several joined by '+' drawn as a group."""
        parts = [part.strip() for part in codepoints.split("+")]
        if len(parts) == 1:
            return self.square(parts[0])
        if len(parts) != 3:
            sys.exit(f"render_artwork: a group is three glyphs, not {codepoints!r}")
        # Two side by side at the back, the third smaller in front of them: a family.
        back_left, back_right, front = (self.square(part) for part in parts)
        group = placed(back_left, 0.58, 0.0, 0.12)
        group.alpha_composite(placed(back_right, 0.58, 0.42, 0.12))
        group.alpha_composite(placed(front, 0.46, 0.27, 0.54))
        return group

    def square(self, codepoints):
        """The glyph cropped to its ink, centred on a transparent WORK x WORK canvas."""
        text = "".join(chr(int(code, 16)) for code in codepoints.split())
        drawn = self._draw(text)
        box = drawn.getchannel("A").getbbox()
        if box is None or drawn.tobytes() == self.missing:
            sys.exit(f"render_artwork: the font has no glyph for {codepoints}")
        return squared(drawn)


def squared(drawn):
    """The picture cropped to its ink and centred on a transparent WORK x WORK canvas."""
    ink = drawn.crop(drawn.getchannel("A").getbbox())
    side = max(ink.size)
    square = Image.new("RGBA", (side, side), (0, 0, 0, 0))
    square.paste(ink, ((side - ink.width) // 2, (side - ink.height) // 2))
    return square.resize((WORK, WORK), Image.LANCZOS)


def scaled(picture, size):
    """Scaled with a Lanczos filter (Pillow works on premultiplied alpha, so edges keep their
    colour); at the smallest sizes a light unsharp mask brings back the outlines. Sizes above
    WORK are scaled up from the font's strike and come out softer."""
    small = picture.resize((size, size), Image.LANCZOS)
    if size <= SMALL:
        small = small.filter(ImageFilter.UnsharpMask(radius=0.6, percent=60, threshold=2))
    return small


def outlined(picture):
    """A 1-pixel grey contour around a pale picture, so that it stands out on white."""
    halo = picture.getchannel("A").filter(ImageFilter.MaxFilter(3)).point(lambda alpha: alpha * 3 // 4)
    contour = Image.new("RGBA", picture.size, (96, 96, 96, 0))
    contour.putalpha(halo)
    contour.alpha_composite(picture)
    return contour


def finished(picture, size, finish):
    small = scaled(picture, size)
    if finish == "outline":
        return outlined(small)
    if finish != "-":
        sys.exit(f"render_artwork: unknown finish {finish!r}")
    return small


def placed(picture, scale, left, top):
    canvas = Image.new("RGBA", (WORK, WORK), (0, 0, 0, 0))
    side = round(WORK * scale)
    canvas.alpha_composite(picture.resize((side, side), Image.LANCZOS), (round(left * WORK), round(top * WORK)))
    return canvas


def plus_badge():
    """A green disc with a white plus in the lower right corner: 'new'."""
    badge = Image.new("RGBA", (WORK, WORK), (0, 0, 0, 0))
    draw = ImageDraw.Draw(badge)
    left = top = WORK * 0.46
    draw.ellipse((left, top, WORK - 1, WORK - 1), fill=(30, 140, 40, 255), outline=(255, 255, 255, 255), width=6)
    middle, arm, half = (left + WORK) / 2, WORK * 0.17, WORK * 0.055
    draw.rectangle((middle - arm, middle - half, middle + arm, middle + half), fill="white")
    draw.rectangle((middle - half, middle - arm, middle + half, middle + arm), fill="white")
    return badge


def opened(lock):
    """The open padlock with its shackle lifted off the body and swung aside: drawn as it is, the
    gap in the shackle is lost at 16 pixels and the open lock looks like the closed one."""
    pixels = lock.load()

    def golden(x, y):
        red, _, blue, alpha = pixels[x, y]
        return alpha > 200 and red > 200 and blue < 120

    body_top = next(y for y in range(lock.height) if any(golden(x, y) for x in range(lock.width)))
    shackle = lock.crop((0, 0, lock.width, body_top))
    shackle = shackle.rotate(20, resample=Image.BICUBIC, center=(shackle.width * 0.3, shackle.height))
    body = lock.crop((0, body_top, lock.width, lock.height))
    lift = WORK // 12
    canvas = Image.new("RGBA", (lock.width, lock.height + lift), (0, 0, 0, 0))
    canvas.alpha_composite(shackle, (0, 0))
    canvas.alpha_composite(body, (0, body_top + lift))
    return squared(canvas)


def with_overlay(renderer, base, overlay):
    if overlay == "-":
        return base
    if overlay == "plus":
        picture = placed(base, 0.86, 0, 0)
        picture.alpha_composite(plus_badge())
        return picture
    if overlay == "pair":  # two sheets, one behind the other: 'copy'
        picture = placed(base, 0.74, 0, 0)
        picture.alpha_composite(placed(base, 0.74, 0.26, 0.26))
        return picture
    if overlay == "opened":
        return opened(base)
    if overlay == "lock":
        picture = placed(base, 0.92, 0, 0)
        picture.alpha_composite(placed(renderer.square("1F512"), 0.56, 0.44, 0.44))
        return picture
    sys.exit(f"render_artwork: unknown overlay {overlay!r}")


def strip(pictures, size, finishes=None):
    finishes = finishes or ["-"] * len(pictures)
    out = Image.new("RGBA", (size * len(pictures), size), (0, 0, 0, 0))
    for position, (picture, finish) in enumerate(zip(pictures, finishes)):
        out.alpha_composite(finished(picture, size, finish), (position * size, 0))
    return out


def save(image, path):
    path.parent.mkdir(parents=True, exist_ok=True)
    image.save(path, optimize=True)


def render_icon_lists(renderer, out):
    rows = read_table("icons.tsv")
    indexes = [int(row["index"]) for row in rows]
    if indexes != list(range(len(rows))) or len(rows) < LOWEST_ICON_COUNT:
        sys.exit(f"render_artwork: icons.tsv must list indexes 0..n-1 with n >= {LOWEST_ICON_COUNT}")
    pictures = [renderer.picture(row["codepoints"]) for row in rows]
    finishes = [row["finish"] for row in rows]
    per_strip = math.ceil(len(pictures) / len(ICON_STRIPS))
    for number, (small_id, large_id) in enumerate(ICON_STRIPS):
        part = slice(number * per_strip, (number + 1) * per_strip)
        save(strip(pictures[part], SMALL, finishes[part]), out / "bitmaps" / f"{small_id}.png")
        save(strip(pictures[part], LARGE, finishes[part]), out / "bitmaps" / f"{large_id}.png")


def render_toolbar(renderer, out):
    rows = read_table("toolbar.tsv")
    if [int(row["index"]) for row in rows] != list(range(TOOLBAR_IMAGES)):
        sys.exit(f"render_artwork: toolbar.tsv must list images 0..{TOOLBAR_IMAGES - 1}")
    pictures = [with_overlay(renderer, renderer.picture(row["codepoints"]), row["overlay"]) for row in rows]
    finishes = [row["finish"] for row in rows]
    save(strip(pictures, SMALL, finishes), out / "bitmaps" / f"{TOOLBAR_BITMAP}.png")
    # The same images at twice the size, for displays scaled to 200%.
    save(strip(pictures, 2 * SMALL, finishes), out / "bitmaps" / f"{TOOLBAR_BITMAP}@2x.png")


def render_icons(renderer, out):
    for row in read_table("status.tsv"):
        picture = with_overlay(renderer, renderer.picture(row["codepoints"]), row["overlay"])
        for size in (int(text) for text in row["sizes"].split()):
            save(finished(picture, size, row["finish"]), out / "icons" / row["id"] / f"{size}.png")


# Button images: a page frame with the picture (a small landscape) at one of nine places, the page
# tiled with pictures, a play triangle and a stop square. Coordinates are in pixels of the 17 x 17
# image; the colour schemes below give the normal, greyed and 16-colour variants.
BUTTON_SCHEMES = {
    "normal": {"frame": (64, 64, 64), "page": (255, 255, 255), "sky": (40, 120, 230), "land": (40, 160, 60),
               "play": (20, 150, 40), "stop": (40, 40, 40), "alpha": True},
    "disabled": {"frame": (128, 128, 128), "page": (236, 236, 236), "sky": (178, 178, 178),
                 "land": (160, 160, 160), "play": (160, 160, 160), "stop": (150, 150, 150), "alpha": True},
    # Colours of the 16-colour palette only, on opaque white, which the list makes transparent.
    "low-colour": {"frame": (0, 0, 0), "page": (255, 255, 255), "sky": (0, 0, 255), "land": (0, 128, 0),
                   "play": (0, 128, 0), "stop": (0, 0, 0), "alpha": False},
}
PICTURE = 5  # side of the picture inside the page frame
PLACES = [(3, 3), (6, 3), (9, 3), (3, 6), (6, 6), (9, 6), (3, 9), (6, 9), (9, 9)]


def draw_page(draw, scheme, unit):
    draw.rectangle((1 * unit, 1 * unit, 16 * unit - 1, 16 * unit - 1), fill=scheme["frame"])
    draw.rectangle((2 * unit, 2 * unit, 15 * unit - 1, 15 * unit - 1), fill=scheme["page"])


def draw_picture(draw, scheme, unit, left, top, side):
    sky = max(1, side * 3 // 5)
    draw.rectangle((left * unit, top * unit, (left + side) * unit - 1, (top + sky) * unit - 1), fill=scheme["sky"])
    draw.rectangle((left * unit, (top + sky) * unit, (left + side) * unit - 1, (top + side) * unit - 1),
                   fill=scheme["land"])


def button_image(number, scheme, unit):
    """Image number 0..11 of the button strip, drawn at unit pixels per image pixel."""
    background = (0, 0, 0, 0) if scheme["alpha"] else (255, 255, 255, 255)
    image = Image.new("RGBA", (BUTTON_SIZE * unit, BUTTON_SIZE * unit), background)
    draw = ImageDraw.Draw(image)
    if number < 9:
        draw_page(draw, scheme, unit)
        draw_picture(draw, scheme, unit, *PLACES[number], PICTURE)
    elif number == 9:
        draw_page(draw, scheme, unit)
        for left in (3, 7, 11):
            for top in (3, 7, 11):
                draw_picture(draw, scheme, unit, left, top, 3)
    elif number == 10:
        draw.polygon([(5 * unit, 3 * unit), (5 * unit, 14 * unit), (13.5 * unit, 8.5 * unit)], fill=scheme["play"])
    else:
        draw.rectangle((4 * unit, 4 * unit, 13 * unit - 1, 13 * unit - 1), fill=scheme["stop"])
    if unit > 1:
        image = image.resize((BUTTON_SIZE, BUTTON_SIZE), Image.LANCZOS)
    return image


def render_buttons(out):
    for name, bitmap in BUTTON_BITMAPS.items():
        scheme = BUTTON_SCHEMES[name]
        unit = 8 if scheme["alpha"] else 1  # supersampled where smooth edges can be shown
        images = [button_image(number, scheme, unit) for number in range(12)]
        out_strip = Image.new("RGBA", (BUTTON_SIZE * len(images), BUTTON_SIZE), (0, 0, 0, 0))
        for position, image in enumerate(images):
            out_strip.paste(image, (position * BUTTON_SIZE, 0))
        if not scheme["alpha"]:
            out_strip = out_strip.convert("RGB")
        save(out_strip, out / "bitmaps" / f"{bitmap}.png")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--font", default=DEFAULT_FONT, help="path of NotoColorEmoji.ttf")
    parser.add_argument("--out", default=str(HERE / "png"), help="output folder")
    args = parser.parse_args()
    renderer = GlyphRenderer(args.font)
    out = pathlib.Path(args.out)
    render_icon_lists(renderer, out)
    render_toolbar(renderer, out)
    render_icons(renderer, out)
    render_buttons(out)


if __name__ == "__main__":
    main()
