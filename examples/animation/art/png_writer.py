"""Writes 8-bit RGBA PNG files with nothing but zlib and struct, for the example art scripts.

Import it from a script in this folder (`from png_writer import write_png`); a script run from
elsewhere adds this folder to sys.path first.
"""
import struct
import zlib


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, width, height, rgba_rows):
    """rgba_rows: `height` rows from the top, each bytes/bytearray of width * 4 RGBA bytes."""
    rows = list(rgba_rows)
    if len(rows) != height:
        raise ValueError(f"{path}: {len(rows)} rows given for a height of {height}")
    for y, row in enumerate(rows):
        if len(row) != width * 4:
            raise ValueError(f"{path}: row {y} has {len(row)} bytes, not {width * 4} (width {width} x RGBA)")
    raw = b"".join(b"\0" + bytes(row) for row in rows)
    png = b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += _chunk(b"IDAT", zlib.compress(raw, 9)) + _chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def pixel_rows(width, height, pixel):
    """The rows write_png takes, from pixel(x, y) -> (r, g, b, a) with y counting down from the top row."""
    return [b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height)]


def write_pixels(path, width, height, pixel):
    """write_png for art drawn as a pixel(x, y) function."""
    write_png(path, width, height, pixel_rows(width, height, pixel))
