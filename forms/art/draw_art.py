#!/usr/bin/env python3
# Rerun by hand from this folder after changing a picture: python3 draw_art.py
"""Draws the pictures of setup.exe and writes them beside this script.

Everything is pixel art in the 16 standard VGA colours: the drive and folder pictures of the
directory controls (two looks), the wizard picture, the disk picture of the new-disk prompt and
the program icon. Files are written byte by byte as uncompressed 4-bit BMP and ICO files.
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# The 16 colours in the order of the system's standard palette, with one letter each for the
# pictures drawn as text.
PALETTE = [
    ("K", (0x00, 0x00, 0x00)),  # black
    ("r", (0x80, 0x00, 0x00)),  # maroon
    ("g", (0x00, 0x80, 0x00)),  # green
    ("o", (0x80, 0x80, 0x00)),  # olive
    ("n", (0x00, 0x00, 0x80)),  # navy
    ("p", (0x80, 0x00, 0x80)),  # purple
    ("t", (0x00, 0x80, 0x80)),  # teal
    ("d", (0x80, 0x80, 0x80)),  # dark grey
    ("s", (0xC0, 0xC0, 0xC0)),  # silver
    ("R", (0xFF, 0x00, 0x00)),  # red
    ("G", (0x00, 0xFF, 0x00)),  # lime
    ("Y", (0xFF, 0xFF, 0x00)),  # yellow
    ("B", (0x00, 0x00, 0xFF)),  # blue
    ("M", (0xFF, 0x00, 0xFF)),  # magenta
    ("C", (0x00, 0xFF, 0xFF)),  # aqua
    ("W", (0xFF, 0xFF, 0xFF)),  # white
]
INDEX = {letter: i for i, (letter, _) in enumerate(PALETTE)}
K, r, g, o, n, p, t, d, s, R, G, Y, B, M, C, W = range(16)


class Picture:
    """A grid of palette indices, row 0 at the top."""

    def __init__(self, width, height, colour=K):
        self.width = width
        self.height = height
        self.pixels = [[colour] * width for _ in range(height)]

    @classmethod
    def from_text(cls, rows, background):
        """Builds a picture from rows of colour letters; "." is the background colour."""
        picture = cls(len(rows[0]), len(rows), background)
        for y, row in enumerate(rows):
            assert len(row) == picture.width, f"row {y} is {len(row)} wide: {row}"
            for x, letter in enumerate(row):
                picture.pixels[y][x] = background if letter == "." else INDEX[letter]
        return picture

    def get(self, x, y):
        return self.pixels[y][x]

    def set(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        """Fills the rectangle from (x0,y0) up to and including (x1,y1)."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, colour)

    def frame(self, x0, y0, x1, y1, colour):
        self.hline(x0, x1, y0, colour)
        self.hline(x0, x1, y1, colour)
        self.vline(x0, y0, y1, colour)
        self.vline(x1, y0, y1, colour)

    def hline(self, x0, x1, y, colour):
        for x in range(x0, x1 + 1):
            self.set(x, y, colour)

    def vline(self, x, y0, y1, colour):
        for y in range(y0, y1 + 1):
            self.set(x, y, colour)

    def line(self, x0, y0, x1, y1, colour):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.set(x0, y0, colour)
            if (x0, y0) == (x1, y1):
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def polygon(self, points, colour):
        """Fills a polygon: every pixel whose centre lies inside, plus its outline."""
        for y in range(self.height):
            cy = y + 0.5
            crossings = []
            for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
                if (ay <= cy < by) or (by <= cy < ay):
                    crossings.append(ax + (cy - ay) * (bx - ax) / (by - ay))
            crossings.sort()
            for left, right in zip(crossings[::2], crossings[1::2]):
                for x in range(int(left + 0.5), int(right + 0.5)):
                    self.set(x, y, colour)
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            self.line(ax, ay, bx, by, colour)

    def ellipse(self, cx, cy, rx, ry, colour):
        """Fills the ellipse around the pixel centre (cx, cy); half-pixel centres are allowed."""
        for y in range(self.height):
            for x in range(self.width):
                if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0:
                    self.set(x, y, colour)


# Ordered dithering: a 4x4 threshold matrix spreads two neighbouring colours evenly.
BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def dither(x, y, shades, amount):
    """The colour at amount (0..1) along the chain of shades, dithered at pixel (x, y)."""
    position = min(max(amount, 0.0), 1.0) * (len(shades) - 1)
    lower = min(int(position), len(shades) - 2)
    fraction = position - lower
    return shades[lower + 1] if fraction > (BAYER[y % 4][x % 4] + 0.5) / 16 else shades[lower]


# ---------------------------------------------------------------------------------------------
# File formats

def palette_bytes():
    return b"".join(bytes((b_, g_, r_, 0)) for _, (r_, g_, b_) in PALETTE)


def info_header(width, height, bits, image_size, compression=0):
    """BITMAPINFOHEADER: 16 colours used for 4-bit pictures; compression 0 (none) or 2 (RLE4)."""
    colours_used = 16 if bits == 4 else 0
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, image_size, 0, 0,
                       colours_used, colours_used)


def pixel_rows_4bit(picture):
    """The pixels as 4-bit rows, bottom row first, each padded to a multiple of 4 bytes."""
    stride = ((picture.width * 4 + 31) // 32) * 4
    data = bytearray()
    for y in reversed(range(picture.height)):
        row = bytearray(stride)
        for x in range(picture.width):
            row[x // 2] |= picture.get(x, y) << (4 if x % 2 == 0 else 0)
        data += row
    return bytes(data)


def mask_rows(picture, transparent):
    """The 1-bit AND mask of an icon image: 1 where the picture is transparent."""
    stride = ((picture.width + 31) // 32) * 4
    data = bytearray()
    for y in reversed(range(picture.height)):
        row = bytearray(stride)
        for x in range(picture.width):
            if picture.get(x, y) == transparent:
                row[x // 8] |= 0x80 >> (x % 8)
        data += row
    return bytes(data)


def rle4_row(pixels):
    """One row run-length encoded: a run where two alternating colours repeat at least six
    pixels, the pixels as they are (in pieces of up to 255, padded to whole words) elsewhere."""
    out = bytearray()
    literal = []

    def flush():
        for start in range(0, len(literal), 255):
            piece = literal[start:start + 255]
            if len(piece) < 3:  # too short to store as it is: as runs of one or two
                for j in range(0, len(piece), 2):
                    pair = piece[j:j + 2] + [0]
                    out.extend((min(len(piece) - j, 2), (pair[0] << 4) | pair[1]))
                continue
            packed = bytearray((piece[j] << 4) | (piece[j + 1] if j + 1 < len(piece) else 0)
                               for j in range(0, len(piece), 2))
            out.extend((0, len(piece)))
            out.extend(packed + bytes(len(packed) % 2))
        literal.clear()

    x = 0
    while x < len(pixels):
        run = 1
        while x + run < len(pixels) and run < 255 and (run < 2 or pixels[x + run] == pixels[x + run - 2]):
            run += 1
        if run >= 6 or (run >= 2 and x + run == len(pixels) and not literal):
            flush()
            second = pixels[x + 1] if run > 1 else 0
            out.extend((run, (pixels[x] << 4) | second))
            x += run
        else:
            literal.append(pixels[x])
            x += 1
    flush()
    return out


def pixel_rows_rle4(picture):
    """The pixels run-length encoded, bottom row first, each row ended, the last by the end mark."""
    data = bytearray()
    for y in reversed(range(picture.height)):
        data += rle4_row([picture.get(x, y) for x in range(picture.width)]) + b"\0\0"
    data[-2:] = b"\0\1"
    return bytes(data)


def write_bmp(name, picture, run_length=False):
    """A 16-colour bitmap file; run-length encoded where long runs make that pay."""
    pixels = pixel_rows_rle4(picture) if run_length else pixel_rows_4bit(picture)
    offset = 14 + 40 + 64
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(header + info_header(picture.width, picture.height, 4, len(pixels), 2 if run_length else 0)
                  + palette_bytes() + pixels)


def write_ico(name, images, transparent):
    """An icon file with 4-bit images; the transparent colour goes into the AND mask."""
    bodies = []
    for picture in images:
        masked = Picture(picture.width, picture.height)
        for y in range(picture.height):
            for x in range(picture.width):
                colour = picture.get(x, y)
                masked.set(x, y, K if colour == transparent else colour)
        xor, mask = pixel_rows_4bit(masked), mask_rows(picture, transparent)
        # The header's height counts the colour image and the mask together.
        bodies.append(info_header(picture.width, picture.height * 2, 4, len(xor) + len(mask))
                      + palette_bytes() + xor + mask)
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for picture, body in zip(images, bodies):
        out += struct.pack("<BBBBHHII", picture.width % 256, picture.height % 256, 16, 0, 1, 4,
                           len(body), offset)
        offset += len(body)
    for body in bodies:
        out += body
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(out)


# ---------------------------------------------------------------------------------------------
# Drive and folder pictures of the directory controls. The controls take the colour of the
# bottom-left pixel as transparent, so every picture keeps that pixel in a key colour that
# appears nowhere else in it.

CONTROL_KEY = M

# The older look: flat, outlined, few colours.
CONTROLS_OLD = {
    "nfc_floppy": [
        "................",
        "................",
        ".KKKKKKKKKKKKKK.",
        ".KWWWWWWWWWWWWK.",
        ".KWKKKKKKKKKKWK.",
        ".KWWWWWKKWWWWWK.",
        ".KWWWWWKKWWWWWK.",
        ".KWWWWWWWWWWWWK.",
        ".KKKKKKKKKKKKKK.",
        "................",
        "................",
    ],
    "nfc_hard": [
        "................",
        "................",
        ".KKKKKKKKKKKKKK.",
        ".KWWWWWWWWWWWWK.",
        ".KWWWWWWWWWWWWK.",
        ".KWddddddWWWKWK.",
        ".KWWWWWWWWWWWWK.",
        ".KWWWWWWWWWWWWK.",
        ".KKKKKKKKKKKKKK.",
        "................",
        "................",
    ],
    "nfc_network": [
        "................",
        ".KKKKKKKKKKKKKK.",
        ".KWWWWWWWWWWWWK.",
        ".KWWWWWWWWWWWWK.",
        ".KWddddddWWWKWK.",
        ".KWWWWWWWWWWWWK.",
        ".KKKKKKKKKKKKKK.",
        ".......KK.......",
        ".......KK.......",
        "KKKKKKKKKKKKKKKK",
        "................",
    ],
    "nfc_cdrom": [
        "................",
        ".KKKKKKKKKKKKKK.",
        ".KWWWWWWWWWWWWK.",
        ".KWKKKKKKKKKKWK.",
        ".KWWWWWWWKKKKKK.",
        ".KWWWWWWKWWWWWK.",
        ".KKKKKKKWWWWWWWK",
        ".......KWWWWWWWK",
        ".......KWWWKWWWK",
        ".......KWWWWWWWK",
        ".......KWWWWWWWK",
        "........KWWWWWK.",
        ".........KKKKK..",
    ],
    "nfc_ram": [
        "................",
        "................",
        "..d.d.d.d.d.d...",
        ".KKKKKKKKKKKKK..",
        ".KKKKKKKKKKKKK..",
        ".KWKKKKKKKKKKK..",
        ".KKKKKKKKKKKKK..",
        ".KKKKKKKKKKKKK..",
        "..d.d.d.d.d.d...",
        "................",
        "................",
    ],
    "nfc_closedfolder": [
        "................",
        "..KKKKK.........",
        ".KYYYYYK........",
        ".KKKKKKKKKKKKK..",
        ".KYYYYYYYYYYYK..",
        ".KYYYYYYYYYYYK..",
        ".KYYYYYYYYYYYK..",
        ".KYYYYYYYYYYYK..",
        ".KYYYYYYYYYYYK..",
        ".KKKKKKKKKKKKK..",
        "................",
    ],
    "nfc_openfolder": [
        "................",
        "..KKKKK.........",
        ".KYYYYYK........",
        ".KYYYYYYKKKKKK..",
        ".KYYYYYYYYYYYK..",
        ".KYYYKKKKKKKKKKK",
        ".KYYKYYYYYYYYYK.",
        ".KYKYYYYYYYYYK..",
        ".KKYYYYYYYYYK...",
        ".KKKKKKKKKKKK...",
        "................",
    ],
    "nfc_currentfolder": [
        "................",
        "..KKKKK.........",
        ".KYYYYYKKKKKKK..",
        ".KYYYYYKWWWWWK..",
        ".KYYYYYKWKKKWK..",
        ".KYYYKKKKKKKKKKK",
        ".KYYKYYYYYYYYYK.",
        ".KYKYYYYYYYYYK..",
        ".KKYYYYYYYYYK...",
        ".KKKKKKKKKKKK...",
        "................",
    ],
}

# The newer look: lit from the top left, with bevels and colour.
CONTROLS_NEW = {
    "nfc_floppy95": [
        "................",
        "....KKKKKKKKKKKK",
        "...KWWWWWWWWWWKK",
        "..KWssssssssWKdK",
        ".KKKKKKKKKKKKddK",
        ".KWsssssssssKddK",
        ".KWKKKKKKKKsKddK",
        ".KWssssssssdKdK.",
        ".KsdddddddddKK..",
        ".KKKKKKKKKKKK...",
        "................",
    ],
    "nfc_hard95": [
        "................",
        "....KKKKKKKKKKKK",
        "...KWWWWWWWWWWKK",
        "..KWssssssssWKdK",
        ".KKKKKKKKKKKKddK",
        ".KWsssssssssKddK",
        ".KWsssssssssKddK",
        ".KWddddddsGsKdK.",
        ".KsdddddddddKK..",
        ".KKKKKKKKKKKK...",
        "................",
    ],
    "nfc_network95": [
        "....KKKKKKKKKKKK",
        "...KWWWWWWWWWWKK",
        "..KWssssssssWKdK",
        ".KKKKKKKKKKKKddK",
        ".KWsssssssssKddK",
        ".KWsssssssssKddK",
        ".KWddddddsGsKdK.",
        ".KsdddddddddKK..",
        ".KKKKKKKKKKKK...",
        "......KdK.......",
        "......KdK.......",
        "KKKKKKKdKKKKKKKK",
        "tttttttttttttttt",
        "................",
    ],
    "nfc_cdrom95": [
        "................",
        "....KKKKKKKKKKKK",
        "...KWWWWWWWWWWKK",
        "..KWssssssssWKdK",
        ".KKKKKKKKKKKKddK",
        ".KWssssssKKKKKdK",
        ".KWKKKKKKWWCCsKK",
        ".KWssssKWWWCCssK",
        ".KsddddKWWdddCsK",
        ".KKKKKKKCWdKdWsK",
        ".......KCsdddWdK",
        ".......KssCCWddK",
        "........KsdCWdK.",
        ".........KKKKK..",
    ],
    "nfc_ram95": [
        "................",
        "................",
        "KKKKKKKKKKKKKKKK",
        "KGgggggggggggggK",
        "KgKKKgKKKgKKKggK",
        "KgKdKgKdKgKdKggK",
        "KgKKKgKKKgKKKggK",
        "KggggggggggggggK",
        "KYKYKYKYKYKYKYgK",
        "KKKKKKKKKKKKKKKK",
        "................",
    ],
    "nfc_closedfolder95": [
        "................",
        "..KKKKK.........",
        ".KWYYYYK........",
        ".KWYYYYYKKKKKKK.",
        ".KWWWWWWWWWWWYKd",
        ".KWYYYYYYYYYYoKd",
        ".KWYYYYYYYYYYoKd",
        ".KWYYYYYYYYYYoKd",
        ".KWYYYYYYYYYYoKd",
        ".KYoooooooooooKd",
        ".KKKKKKKKKKKKKKd",
        "..dddddddddddddd",
        "................",
    ],
    "nfc_openfolder95": [
        "................",
        "..KKKKK.........",
        ".KWYYYYK........",
        ".KWYYYYYKKKKKK..",
        ".KWYYYYYYYYYYoK.",
        ".KWYYKKKKKKKKKKK",
        ".KWYKWYYYYYYYYYK",
        ".KWKWYYYYYYYYYKd",
        ".KYKYYYYYYYYYoKd",
        ".KKYYYYYYYYYoKdd",
        ".KKKKKKKKKKKKKd.",
        "..ddddddddddddd.",
        "................",
    ],
    "nfc_currentfolder95": [
        "................",
        "..KKKKK.........",
        ".KWYYYYKKKKKKKK.",
        ".KWYYYYKWWWWWWK.",
        ".KWYYYYKWddddWK.",
        ".KWYYKKKKKKKKKKK",
        ".KWYKWYYYYYYYYYK",
        ".KWKWYYYYYYYYYKd",
        ".KYKYYYYYYYYYoKd",
        ".KKYYYYYYYYYoKdd",
        ".KKKKKKKKKKKKKd.",
        "..ddddddddddddd.",
        "................",
    ],
}


def control_pictures():
    pictures = {}
    for name, rows in {**CONTROLS_OLD, **CONTROLS_NEW}.items():
        picture = Picture.from_text(rows, CONTROL_KEY)
        assert picture.width == 16 and 11 <= picture.height <= 15, name
        assert picture.get(0, picture.height - 1) == CONTROL_KEY, name
        assert not any("M" in row for row in rows), f"{name} uses its key colour"
        pictures[name] = picture
    return pictures


# ---------------------------------------------------------------------------------------------
# The wizard picture: a computer on a desk receiving a new program from its box and disk.

def bevel(picture, x0, y0, x1, y1, face, light, shadow, outline=K):
    """An outlined raised box: light top and left inner edges, shadow bottom and right."""
    picture.rect(x0, y0, x1, y1, face)
    picture.hline(x0 + 1, x1 - 1, y0 + 1, light)
    picture.vline(x0 + 1, y0 + 1, y1 - 1, light)
    picture.hline(x0 + 1, x1 - 1, y1 - 1, shadow)
    picture.vline(x1 - 1, y0 + 1, y1 - 1, shadow)
    picture.frame(x0, y0, x1, y1, outline)


def sunken(picture, x0, y0, x1, y1, face):
    picture.rect(x0, y0, x1, y1, face)
    picture.hline(x0, x1, y0, d)
    picture.vline(x0, y0, y1, d)
    picture.hline(x0, x1, y1, W)
    picture.vline(x1, y0, y1, W)


def draw_monitor(pic, x0, y0):
    """A monitor 62 x 64 whose screen shows a small setup window with a progress bar."""
    bevel(pic, x0, y0, x0 + 61, y0 + 52, s, W, d)
    sunken(pic, x0 + 5, y0 + 5, x0 + 56, y0 + 44, t)
    pic.rect(x0 + 6, y0 + 6, x0 + 55, y0 + 43, t)
    # the window on the screen
    wx, wy = x0 + 12, y0 + 13
    bevel(pic, wx, wy, wx + 39, wy + 24, s, W, d)
    pic.rect(wx + 2, wy + 2, wx + 37, wy + 6, n)
    pic.hline(wx + 4, wx + 16, wy + 4, W)
    pic.hline(wx + 5, wx + 30, wy + 10, K)
    pic.hline(wx + 5, wx + 24, wy + 12, K)
    sunken(pic, wx + 4, wy + 16, wx + 35, wy + 20, W)
    pic.rect(wx + 5, wy + 17, wx + 22, wy + 19, n)
    # power light and the foot
    pic.rect(x0 + 52, y0 + 47, x0 + 54, y0 + 48, G)
    pic.rect(x0 + 24, y0 + 53, x0 + 37, y0 + 57, d)
    pic.vline(x0 + 24, y0 + 53, y0 + 57, K)
    pic.vline(x0 + 37, y0 + 53, y0 + 57, K)
    bevel(pic, x0 + 14, y0 + 58, x0 + 47, y0 + 63, s, W, d)


def draw_case(pic, x0, y0):
    """A desktop computer case 76 x 20 with a disk slot and a light."""
    bevel(pic, x0, y0, x0 + 75, y0 + 19, s, W, d)
    sunken(pic, x0 + 46, y0 + 6, x0 + 68, y0 + 9, K)
    pic.rect(x0 + 64, y0 + 13, x0 + 66, y0 + 14, Y)
    sunken(pic, x0 + 6, y0 + 6, x0 + 20, y0 + 13, s)


def draw_package(pic, x0, y0):
    """A software box in perspective, 32 x 38: red front, dark side, light top."""
    depth = 6
    w, h = 26, 32
    front = [(x0, y0 + depth), (x0 + w, y0 + depth), (x0 + w, y0 + depth + h), (x0, y0 + depth + h)]
    top = [(x0, y0 + depth), (x0 + depth, y0), (x0 + w + depth, y0), (x0 + w, y0 + depth)]
    side = [(x0 + w, y0 + depth), (x0 + w + depth, y0), (x0 + w + depth, y0 + h), (x0 + w, y0 + depth + h)]
    bottom = y0 + depth + h
    pic.polygon([(x0 + w, bottom), (x0 + w + depth, y0 + h), (x0 + w + depth + 7, y0 + h),
                 (x0 + w + 7, bottom)], r)
    pic.polygon(front, R)
    pic.polygon(top, Y)
    pic.polygon(side, r)
    for shape in (front, top, side):
        for a, b in zip(shape, shape[1:] + shape[:1]):
            pic.line(*a, *b, K)
    # the label: a sun over a green hill, and two lines of writing below it
    lx0, ly0, lx1, ly1 = x0 + 4, y0 + depth + 5, x0 + w - 4, y0 + depth + 20
    cx = (lx0 + lx1) / 2
    for y in range(ly0, ly1 + 1):
        for x in range(lx0, lx1 + 1):
            if ((x - cx) / 12) ** 2 + ((y - ly1 - 6) / 9) ** 2 <= 1.0:
                colour = g
            elif (x - cx) ** 2 + (y - ly0 - 7) ** 2 <= 16:
                colour = Y
            else:
                colour = n
            pic.set(x, y, colour)
    pic.frame(lx0 - 1, ly0 - 1, lx1 + 1, ly1 + 1, W)
    pic.hline(lx0, lx1, ly1 + 4, W)
    pic.hline(lx0 + 3, lx1 - 3, ly1 + 6, W)


def draw_disk(pic, x0, y0, size=18):
    """A 3.5-inch disk seen from the front, size x size."""
    x1, y1 = x0 + size - 1, y0 + size - 1
    pic.polygon([(x1, y1), (x1 + 5, y1 - 3), (x1 + 5, y0 + 3), (x1, y0 + 8)], r)
    pic.rect(x0, y0, x1, y1, K)
    pic.rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, n)
    pic.rect(x0 + 4, y0, x1 - 4, y0 + size // 3, s)
    pic.rect(x0 + size // 2, y0 + 1, x0 + size // 2 + 2, y0 + size // 3 - 1, d)
    pic.rect(x0 + 3, y0 + size // 2, x1 - 3, y1, W)
    pic.hline(x0 + 5, x1 - 5, y0 + size // 2 + 3, d)
    pic.hline(x0 + 5, x1 - 5, y0 + size // 2 + 5, d)


STARS = [(7, 5), (23, 12), (40, 4), (58, 9), (82, 6), (70, 20), (12, 24), (33, 28), (86, 30),
         (3, 40), (50, 22), (77, 40)]
SPARKLES = [(16, 9), (66, 6), (46, 16), (81, 24)]


def wizard_picture():
    pic = Picture(90, 160)
    sky = [K, n, B]
    for y in range(118):
        for x in range(90):
            pic.set(x, y, dither(x, y, sky, y / 110))
    for x, y in STARS:
        pic.set(x, y, W)
    for x, y in SPARKLES:
        pic.set(x, y, W)
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            pic.set(x + dx, y + dy, s)
    # the desk
    for y in range(118, 160):
        for x in range(90):
            pic.set(x, y, dither(x, y, [o, o, r], (y - 118) / 42))
    pic.hline(0, 89, 118, Y)
    draw_monitor(pic, 14, 36)
    draw_case(pic, 7, 100)
    draw_package(pic, 6, 116)
    draw_disk(pic, 50, 134)
    return pic


# ---------------------------------------------------------------------------------------------
# The disk picture of the new-disk prompt: pure blue is its transparent background, so the disk
# itself uses no pure blue.

def disk_picture():
    pic = Picture(48, 48, B)
    x0, y0, x1, y1 = 5, 4, 42, 43
    corner = 4  # the cut top-right corner of the casing
    body = [(x0, y0), (x1 - corner, y0), (x1, y0 + corner), (x1, y1), (x0, y1)]
    pic.polygon(body, n)
    pic.hline(x0 + 1, x1 - corner - 1, y0 + 1, t)
    pic.vline(x0 + 1, y0 + 1, y1 - 1, t)
    pic.hline(x0 + 1, x1 - 1, y1 - 1, K)
    pic.vline(x1 - 1, y0 + corner + 1, y1 - 1, K)
    for a, b in zip(body, body[1:] + body[:1]):
        pic.line(*a, *b, K)
    # the metal shutter with its window onto the disk
    bevel(pic, 14, y0, 33, 19, s, W, d)
    pic.rect(27, 7, 30, 16, K)
    pic.vline(27, 7, 16, d)
    pic.hline(14, 33, y0, K)
    # the label
    bevel(pic, 10, 24, 37, y1, W, W, s)
    pic.hline(11, 36, 25, R)
    for y in (30, 34, 38):
        pic.hline(14, 33, y, d)
    pic.hline(10, 37, y1, K)
    # the write-protect window
    pic.rect(7, 37, 8, 40, K)
    pic.rect(7, 39, 8, 40, s)
    return pic


# ---------------------------------------------------------------------------------------------
# The program icon: an arrow going down into an open box. Magenta marks the transparent pixels.

ICON_KEY = M


ICON_32 = [
    "............KKKKKKKK............",
    "............KGGGgggK............",
    "............KGGGgggK............",
    "............KGGGgggK............",
    "............KGGGgggK............",
    "............KGGGgggK............",
    "............KGGGgggK............",
    "............KGGGgggK............",
    ".....KKKKKKKKGGGgggKKKKKKKK.....",
    "......KGGGGGGGGGgggggggggKKKK...",
    ".......KGGGGGGGGggggggggKYYYK...",
    "........KGGGGGGGgggggggKYYYYYK..",
    ".........KGGGGGGggggggKWYYYYYK..",
    "..........KGGGGGgggggKYWYYYYYK..",
    "...........KGGGGggggKYYYWYYYYYK.",
    "........KKKKKGGGgggKKKKKKKKKKKK.",
    ".......KKoooKGGgggKoooooooooKKK.",
    ".....KKooooooKGggKooooooooKKooK.",
    "...KKKKKKKKKKKKgKKKKKKKKoKKoooK.",
    "..KKKKKKKKKKKKKKKKKKKKKKKoooooK.",
    ".KKKKKKKKKKKKKKKKKKKKKKoooooooK.",
    ".KWWWWWWWWWWWWWWWWWWWWKoooooooK.",
    ".KYYYYYYYYYYYYYYYYYYYYKoooooooK.",
    ".KYYYYYYYYYYYYYYYYYYYYKoooooooK.",
    ".KYYYYYYYYYYYYYYYYYYYYKoooooooK.",
    ".KYYYYYYYYYYYYYYYYYYYYKoooooooK.",
    ".KYYYYYYYYYYYYYYYYYYYYKoooooooK.",
    ".KYYYYYYYYYYYYYYYYYYYYKoooooKK..",
    ".KYYYYYYYYYYYYYYYYYYYYKoooKK....",
    ".KYYYYYYYYYYYYYYYYYYYYKoKK......",
    ".KYYYYYYYYYYYYYYYYYYYYKK........",
    ".KKKKKKKKKKKKKKKKKKKKKK.........",
]

ICON_16 = [
    "......KKKK......",
    "......KGgK......",
    "......KGgK......",
    "......KGgK......",
    "......KGgK......",
    "...KKKKGgKKKK...",
    "....KGGGgggK.KK.",
    ".....KGGggK.KYYK",
    "...KKKKGgKKKKKKK",
    "..KooooKKooooKoK",
    ".KKKKKKKKKKKKooK",
    "KKKKKKKKKKKKoooK",
    "KWWWWWWWWWWKoooK",
    "KYYYYYYYYYYKooK.",
    "KYYYYYYYYYYKoK..",
    "KKKKKKKKKKKKK...",
]


def main():
    for name, picture in control_pictures().items():
        write_bmp(name + ".bmp", picture)
    write_bmp("wizardimage.bmp", wizard_picture(), run_length=True)
    write_bmp("diskimage.bmp", disk_picture(), run_length=True)
    write_ico("setup.ico", [Picture.from_text(ICON_32, ICON_KEY), Picture.from_text(ICON_16, ICON_KEY)],
              ICON_KEY)


if __name__ == "__main__":
    main()
