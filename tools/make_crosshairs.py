#!/usr/bin/env python3
"""Writes the crosshair pictures of the held items into data/textures: the normal cross, the hit
marker and the scope's view. Run from the repository root."""
import math
import struct
import zlib


def png(path, size, pixel):
    """An RGBA picture of size x size whose pixel (x, y) is pixel(x, y) -> (r, g, b, a)."""
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(size)) for y in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows, 9)))
        f.write(chunk(b"IEND", b""))


CLEAR = (0, 0, 0, 0)


def cross(x, y, size=32):
    c = size // 2
    gap, arm = 3, 10
    on_h = abs(y - c) <= 0 and gap <= abs(x - c) <= arm
    on_v = abs(x - c) <= 0 and gap <= abs(y - c) <= arm
    return (255, 255, 255, 230) if on_h or on_v else CLEAR


def hit(x, y, size=32):
    c = size / 2 - 0.5
    dx, dy = x - c, y - c
    on = abs(abs(dx) - abs(dy)) < 1.6 and 5 <= abs(dx) <= 13
    return (255, 60, 60, 250) if on else CLEAR


def scope(x, y, size=128):
    c = size / 2 - 0.5
    r = math.hypot(x - c, y - c)
    if r > size / 2 - 2:
        return (0, 0, 0, 255)  # outside the lens
    if abs(x - c) < 0.6 or abs(y - c) < 0.6:
        return (0, 0, 0, 220)
    return CLEAR


if __name__ == "__main__":
    png("data/textures/crosshair.png", 32, cross)
    png("data/textures/crosshair_hit.png", 32, hit)
    png("data/textures/scope.png", 128, scope)
