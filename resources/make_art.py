#!/usr/bin/env python3
"""Makes the program's art: the seven 24-bit panel bitmaps, the six skins again at 1.5 times for
144 dpi (BtC144.bmp and so on), and the two icon files.

Pure Python 3 with the standard library, so it runs anywhere; the build never runs it, the made
files are committed beside it. Run it from anywhere: it writes next to itself.
"""

import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

BLACK = (0, 0, 0)        # the outline of every cold image
HOT = (0, 255, 128)      # the same outline in the hot images
SWITCH_DISC = (192, 192, 192)

# The background's quiet tone: nearly all of the pattern (94%) lies within two levels of it, so a
# patch of it (the corners of a button, which moves with the window's width) vanishes into the
# pattern wherever it lands.
QUIET = 214
PATTERN = 30


# --- Files ---------------------------------------------------------------------------------

def write_bmp24(name, width, height, pixel):
    """A bottom-up 24-bit BMP; pixel(x, y) gives (r, g, b) with y counted from the top."""
    stride = (width * 3 + 3) & ~3
    rows = bytearray()
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        rows += row + bytes(stride - len(row))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", 14 + len(header) + len(rows), 0, 0,
                              14 + len(header))
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(file_header + header + rows)


def icon_image(size, bits, pixels):
    """One icon image: header, palette, XOR bits and AND mask. `pixels` holds rows of
    (r, g, b) or None (transparent); its colours, at most 2**bits, become the palette."""
    colours = sorted({p for row in pixels for p in row if p is not None})
    assert len(colours) <= 1 << bits, f"{size}x{size} uses {len(colours)} colours"
    # Transparent pixels are black in the XOR image: the mask cuts them out, black adds nothing.
    palette = [BLACK] + [c for c in colours if c != BLACK]
    palette += [BLACK] * ((1 << bits) - len(palette))
    index = {c: i for i, c in enumerate(palette) if i == 0 or c != BLACK}

    xor_stride = ((size * bits + 31) // 32) * 4
    and_stride = ((size + 31) // 32) * 4
    xor = bytearray()
    mask = bytearray()
    for row in reversed(pixels):
        packed = 0
        for p in row:
            packed = (packed << bits) | (0 if p is None else index[p])
        line = packed.to_bytes(size * bits // 8, "big")
        xor += line + bytes(xor_stride - len(line))
        holes = 0
        for p in row:
            holes = (holes << 1) | (p is None)
        line = holes.to_bytes(size // 8, "big")
        mask += line + bytes(and_stride - len(line))

    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0, len(xor) + len(mask),
                         0, 0, 0, 0)
    quads = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    return header + quads + bytes(xor) + bytes(mask)


def write_ico(name, images):
    """`images`: (size, bits, pixels) in the order the icon group lists them."""
    blobs = [icon_image(size, bits, pixels) for size, bits, pixels in images]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for (size, bits, _), blob in zip(images, blobs):
        colour_count = 1 << bits if bits < 8 else 0
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, colour_count, 0, 1, bits,
                                 len(blob), offset)
        offset += len(blob)
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(directory + b"".join(blobs))


# --- Drawing helpers ---------------------------------------------------------------------------

def mix(a, b, t):
    """a blended toward b by t (0 to 1)."""
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def grey(level):
    level = max(0, min(255, round(level)))
    return (level, level, level)


SAMPLES = 6  # per pixel and axis: enough for smooth edges at these sizes


def coverage(inside, x, y):
    """The share of pixel (x, y) for which inside(px, py) holds, sampled on a regular grid."""
    hits = 0
    for i in range(SAMPLES):
        for j in range(SAMPLES):
            hits += inside(x + (i + 0.5) / SAMPLES, y + (j + 0.5) / SAMPLES)
    return hits / (SAMPLES * SAMPLES)


def noise(x, y, salt):
    """A fixed pseudo-random value in [0, 1) for a cell, the same on every run and platform."""
    h = (x * 374761393 + y * 668265263 + salt * 2246822519) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65536.0


# --- The background ----------------------------------------------------------------------------

def background(x, y):
    """A fine linen: faint horizontal and vertical threads with a little grain, tiling every 30
    pixels both ways. Light enough for black text, quiet enough not to compete with it."""
    x %= PATTERN
    y %= PATTERN
    weft = round(noise(0, y, 1) * 6 - 3)   # one shade per row
    warp = round(noise(x, 0, 2) * 6 - 3)   # one shade per column
    grain = round(noise(x, y, 3) * 2 - 1)
    return grey(QUIET + (weft + warp) / 2 + grain)


# --- Buttons ---------------------------------------------------------------------------------

def pill(width, height, inset):
    """inside(px, py) for a pill filling width x height, shrunk by `inset` on every side."""
    radius = height / 2 - inset
    left, right = height / 2, width - height / 2

    def inside(px, py):
        cx = min(max(px, left), right)
        return (px - cx) ** 2 + (py - height / 2) ** 2 <= radius * radius
    return inside


def button(width, height, outline, scale=1):
    """A grey pill with a one-pixel outline and a gentle vertical shading, light at the top.
    Outside the outline the pattern's quiet tone, so the pill sits on the background seamlessly
    wherever the window's width puts it. `scale` thickens the outline with the size."""
    outer, inner = pill(width, height, 0), pill(width, height, 1.2 * scale)
    corner = grey(QUIET)

    def face(y):
        t = min(max((y - 0.5) / (height - 2), 0), 1)  # 0 at the first face row, 1 at the last
        if y == 1:
            return grey(250)  # a thin lit edge under the top outline
        return grey(244 - 42 * t ** 1.3)

    def pixel(x, y):
        a, b = coverage(outer, x, y), coverage(inner, x, y)
        colour = mix(corner, outline, a)  # outline over the background
        return mix(colour, face(y), b / a) if a else colour
    return pixel


# --- The mode switch -----------------------------------------------------------------------------

SWITCH = 24
SWITCH_PLACE = (25, 15)  # where the panel draws it, at 96 dpi


def scaled(pixels, scale):
    """A 96-dpi size at `scale`, rounded half away from zero as the program's MulDiv does."""
    return int(pixels * scale + 0.5)


def switch(outline, scale=1):
    """A grey disc in a round outline, crossed by a tapering bar in the outline colour whose
    narrow end points up and left. The switch stands at a fixed place, so outside its circle it
    carries the background pattern exactly as it falls there; mirrored or turned for the other two
    modes it shows the same greys in another order, which the eye cannot tell apart."""
    size = scaled(SWITCH, scale)
    place = (scaled(SWITCH_PLACE[0], scale), scaled(SWITCH_PLACE[1], scale))
    centre = size / 2
    ring_outer, ring_inner = 11.6 * scale, 10.0 * scale
    reach = 9.2 * scale  # the bar's ends, measured from the centre along the diagonal
    diagonal = 1 / math.sqrt(2)

    def in_circle(px, py):
        return (px - centre) ** 2 + (py - centre) ** 2 <= ring_outer ** 2

    def in_outline(px, py):
        d2 = (px - centre) ** 2 + (py - centre) ** 2
        if d2 > ring_outer ** 2:
            return False
        if d2 >= ring_inner ** 2:
            return True
        along = ((px - centre) + (py - centre)) * diagonal  # -reach at the narrow end
        across = abs((px - centre) - (py - centre)) * diagonal
        t = (along + reach) / (2 * reach)
        return 0 <= t <= 1 and across <= (0.45 + 2.6 * t) * scale

    def pixel(x, y):
        ground = background(place[0] + x, place[1] + y)
        a, b = coverage(in_circle, x, y), coverage(in_outline, x, y)
        colour = mix(ground, SWITCH_DISC, a)
        return mix(colour, outline, b / a) if a else colour
    return pixel


# --- Icons ---------------------------------------------------------------------------------------

INK = (38, 48, 72)            # outlines of the sheets
PAPER = (255, 255, 255)
BACK_PAPER = (214, 224, 238)  # the sheet behind, a cooler tone
TEXT = (150, 158, 172)        # lines of text on the sheets
SHADOW = (128, 134, 146)
RED_BAND = (226, 64, 32)      # the program's icon marks the difference in red
GREEN_BAND = (0, 176, 96)     # the About variant in the green of a lit button

# Per size, laid out by hand so that every edge falls on a pixel: the sheet behind and the one in
# front as (left, top, right, bottom), the dog-ear, the spacing of the text lines, and the rows of
# the marked line.
LAYOUTS = {
    16: dict(back=(1, 0, 9, 11), front=(5, 4, 14, 15), fold=3, step=2, band=(9, 9)),
    32: dict(back=(2, 1, 19, 22), front=(10, 7, 28, 29), fold=5, step=3, band=(17, 19)),
    48: dict(back=(3, 2, 29, 34), front=(16, 11, 43, 45), fold=8, step=4, band=(26, 29)),
}


def emblem(size, band, rich):
    """Two overlapping document sheets with one line marked on both as the difference. `rich`
    adds the shading of the 256-colour images; without it the image keeps to a few colours."""
    layout = LAYOUTS[size]
    pixels = [[None] * size for _ in range(size)]
    fold = layout["fold"]
    first_band, last_band = layout["band"]

    def sheet(left, top, right, bottom, paper):
        corner = right - fold  # the dog-ear's diagonal runs from (corner, top) to (right, top+fold)
        for y in range(top, bottom + 1):
            for x in range(left, right + 1):
                cut = x - corner - (y - top)  # > 0 beyond the diagonal, 0 on it
                if cut > 0:
                    continue
                if cut == 0 or x in (left, right) or y in (top, bottom):
                    pixels[y][x] = INK
                elif rich:
                    pixels[y][x] = mix(paper, SHADOW, 0.2 * (y - top) / (bottom - top))
                else:
                    pixels[y][x] = paper
        for j in range(1, fold):  # the turned-down flap under the diagonal
            for x in range(corner + 1, corner + j):
                pixels[top + j][x] = mix(paper, SHADOW, 0.4) if rich else TEXT
            pixels[top + j][corner] = INK
        for x in range(corner, right + 1):
            pixels[top + fold][x] = INK
        for y in range(top + fold + 2, bottom - 1):
            if first_band <= y <= last_band:
                edge = rich and last_band > first_band and y in (first_band, last_band)
                for x in range(left + 1, right):
                    pixels[y][x] = mix(band, PAPER, 0.45) if edge else band
            elif (y - top - fold - 2) % layout["step"] == 0 and abs(y - first_band) > 1 \
                    and abs(y - last_band) > 1:
                for x in range(left + 2 + size // 32, right - 1 - size // 32):
                    pixels[y][x] = TEXT

    def drop_shadow(left, top, right, bottom):
        for y in range(top + 2, bottom + 2):
            pixels[y][right + 1] = SHADOW
        for x in range(left + 2, right + 2):
            pixels[bottom + 1][x] = SHADOW

    sheet(*layout["back"], BACK_PAPER)
    if rich:
        drop_shadow(*layout["front"])
    sheet(*layout["front"], PAPER)
    return pixels


# --- Everything ----------------------------------------------------------------------------------

def main():
    write_bmp24("Back.bmp", PATTERN, PATTERN, background)
    for scale, size_suffix in ((1, ""), (1.5, "144")):
        small = (scaled(54, scale), scaled(18, scale))
        big = (scaled(100, scale), scaled(24, scale))
        knob = scaled(SWITCH, scale)
        for suffix, outline in (("C", BLACK), ("H", HOT)):
            write_bmp24(f"Bt{suffix}{size_suffix}.bmp", *small, button(*small, outline, scale))
            write_bmp24(f"BB{suffix}{size_suffix}.bmp", *big, button(*big, outline, scale))
            write_bmp24(f"Sw{suffix}{size_suffix}.bmp", knob, knob, switch(outline, scale))
    write_ico("pairmark.ico", [(32, 4, emblem(32, RED_BAND, False)),
                               (48, 8, emblem(48, RED_BAND, True)),
                               (16, 4, emblem(16, RED_BAND, False)),
                               (32, 8, emblem(32, RED_BAND, True))])
    write_ico("pairmark-about.ico", [(32, 4, emblem(32, GREEN_BAND, False)),
                                     (16, 4, emblem(16, GREEN_BAND, False))])


if __name__ == "__main__":
    main()
