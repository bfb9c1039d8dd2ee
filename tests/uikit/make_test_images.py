#!/usr/bin/env python3
"""Writes the small images of the kit's test skin (run once; the PNGs are committed).

Each state of a strip has its own flat colour so tests can tell from one pixel
which state was painted."""
import struct
import zlib
from pathlib import Path

OUT = Path(__file__).resolve().parent / "skin"


def png(path, width, height, pixel, colour_type=6):
    """colour_type 6 is RGBA; 2 is RGB, for pixels of three values."""
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)


def bmp24(path, width, height, pixel):
    stride = (width * 3 + 3) & ~3
    body = b""
    for y in range(height - 1, -1, -1):
        row = b"".join(bytes(reversed(pixel(x, y))) for x in range(width))
        body += row + b"\x00" * (stride - len(row))
    header = b"BM" + struct.pack("<IHHI", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    path.write_bytes(header + info + body)


STATES = [(220, 40, 40), (40, 180, 40), (40, 40, 220), (128, 128, 128)]
png(OUT / "skin/btn4.png", 160, 20, lambda x, y: STATES[x // 40] + (255,))
png(OUT / "skin/btn_start_now.png", 400, 30, lambda x, y: STATES[x // 100] + (255,))
png(OUT / "skin/close4.png", 80, 20, lambda x, y: STATES[x // 20] + (255,))
png(OUT / "skin/check_off.png", 20, 20, lambda x, y: (250, 250, 250, 255) if 2 <= x < 18 and 2 <= y < 18 else (90, 90, 90, 255))
png(OUT / "skin/check_on.png", 20, 20, lambda x, y: (30, 140, 60, 255))
png(OUT / "skin/dot_off.png", 6, 6, lambda x, y: (200, 200, 200, 255))
png(OUT / "skin/dot_on.png", 6, 6, lambda x, y: (255, 140, 0, 255))
png(OUT / "skin/bg.png", 400, 60, lambda x, y: (235 - y, 240 - y // 2, 250, 255))
png(OUT / "skin/progress_bk.png", 150, 6, lambda x, y: (225, 225, 225, 255))
png(OUT / "skin/progress.png", 150, 6,
    lambda x, y: (0, 0, 0, 255) if x in (0, 149) or y in (0, 5) else (20, 170, 90, 255))
# Without alpha, as most of the product's skin: red, green, blue and the magenta mask colour.
png(OUT / "skin/opaque.png", 4, 2, lambda x, y: [(200, 10, 20), (30, 190, 40), (50, 60, 180), (255, 0, 255)][x], 2)
png(OUT / "skin/combo.png", 300, 28, lambda x, y: (120, 120, 120, 255) if x in (0, 299) or y in (0, 27) else (255, 255, 255, 255))
png(OUT / "skin/combo_hot.png", 300, 28, lambda x, y: (60, 120, 220, 255) if x in (0, 299) or y in (0, 27) else (255, 255, 255, 255))


def scroll(x, y):
    # 9x9 cells every 11 pixels; the gaps are the magenta mask colour.
    col, row = x // 11, y // 11
    if x % 11 >= 9 or y % 11 >= 9:
        return (255, 0, 255)
    shade = 200 - col * 40
    return (shade, shade, 255 if row % 5 == 2 else shade)


bmp24(OUT / "scrollbar.bmp", 42, 108, scroll)
