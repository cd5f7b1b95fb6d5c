#!/usr/bin/env python3
"""Paints the menu's pictures into data/textures/ui: the survivor preset's portrait
(icons/survivor.png) and the Wastefield level's card (levels/wastefield.png). Each is a small scene
of shapes, sampled four times a pixel for soft edges. Run from the repository root."""
import math
import os
import random
import struct
import zlib


def png(path, width, height, pixel):
    """An RGBA picture whose pixel (x, y), y down, is the mean of pixel() at four points inside it."""
    offsets = ((0.25, 0.25), (0.75, 0.25), (0.25, 0.75), (0.75, 0.75))

    def sample(x, y):
        parts = [pixel((x + dx) / width, (y + dy) / height) for dx, dy in offsets]
        return bytes(max(0, min(255, round(sum(p[i] for p in parts) / 4))) for i in range(4))

    rows = b"".join(b"\x00" + b"".join(sample(x, y) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows, 9)))
        f.write(chunk(b"IEND", b""))


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def over(base, color, alpha):
    return mix(base, color, alpha)


def ellipse(u, v, cx, cy, rx, ry):
    return ((u - cx) / rx) ** 2 + ((v - cy) / ry) ** 2 <= 1


# ---- the survivor: a hooded figure with goggles against a dusk glow, lit from the left

def survivor(u, v):
    glow = math.hypot(u - 0.42, v - 0.40)
    c = mix((224, 137, 43), (38, 24, 18), glow * 1.7)
    # dust streaks across the glow
    c = over(c, (255, 200, 140), 0.08 * (1 + math.sin(v * 40 + u * 9)) * max(0, 0.6 - glow))
    body = (22, 24, 28)
    rim = (255, 170, 80)
    shoulders = ellipse(u, v, 0.5, 1.02, 0.46, 0.34)
    neck = abs(u - 0.5) < 0.09 and 0.55 < v < 0.75
    hood = ellipse(u, v, 0.5, 0.43, 0.215, 0.25)
    if shoulders or neck or hood:
        c = body
        # the light from the left catches the left edges
        edge = (ellipse(u + 0.02, v, 0.5, 1.02, 0.46, 0.34) is False and shoulders) or \
               (ellipse(u + 0.018, v, 0.5, 0.43, 0.215, 0.25) is False and hood)
        if edge:
            c = rim
        # the strap across the chest
        if shoulders and abs((v - 0.78) - (u - 0.3) * 0.9) < 0.025 and v > 0.72:
            c = (70, 52, 38)
    face = ellipse(u, v, 0.5, 0.47, 0.13, 0.16)
    if face:
        c = (44, 40, 38)
        if abs(v - 0.43) < 0.035 and abs(u - 0.5) < 0.13:  # the goggles' band
            c = (30, 30, 32)
            for gx in (0.445, 0.555):
                if ellipse(u, v, gx, 0.43, 0.045, 0.032):
                    c = mix((255, 214, 150), (224, 137, 43), math.hypot(u - gx + 0.015, v - 0.42) * 25)
        if v > 0.5:  # the scarf over mouth and nose
            c = (92, 66, 44) if int((u + v) * 60) % 3 else (80, 56, 38)
    # a dark frame that fades in at the corners
    vign = max(0, math.hypot(u - 0.5, v - 0.5) - 0.45) * 2.5
    c = mix(c, (10, 10, 12), vign)
    return (*c, 255)


# ---- the Wastefield: a dry plain under a low sun, a ruined block and a broken tower on it

RNG = random.Random(7)
GRASS = [(RNG.random(), RNG.random() * 0.2 + 0.8, RNG.random() * 0.05 + 0.02) for _ in range(260)]


def hills(u, base, amp, seed):
    return base - amp * (0.55 * math.sin(u * 7 + seed) + 0.3 * math.sin(u * 17 + seed * 2) + 0.15 * math.sin(u * 41))


def wastefield(u, v):
    horizon = 0.62
    # sky: deep blue high, dusty orange at the horizon
    c = mix((34, 40, 74), (236, 150, 80), (v / horizon) ** 1.6)
    sun = math.hypot((u - 0.72) * 1.78, v - 0.50)
    c = over(c, (255, 236, 190), max(0, 1 - sun / 0.075))
    c = over(c, (255, 190, 120), max(0, 0.5 - sun) * 0.8)
    # far hills, then near hills
    if v > hills(u, 0.58, 0.03, 1.0):
        c = mix((120, 82, 96), (150, 100, 90), (v - 0.5) * 4)
    if v > hills(u, 0.64, 0.025, 4.0):
        c = (96, 66, 62)
    # the plain
    if v > horizon + 0.02 * math.sin(u * 3):
        t = (v - horizon) / (1 - horizon)
        c = mix((170, 118, 70), (96, 64, 40), t)
        c = over(c, (60, 40, 26), 0.25 * (1 + math.sin(u * 90 + v * 30)) * t)
    # the ruined block: a wall with window holes and a broken top edge
    wall_top = 0.42 + 0.05 * abs(math.sin(u * 38)) + (0.06 if u > 0.3 else 0)
    if 0.12 < u < 0.36 and wall_top < v < 0.70:
        c = (46, 34, 36)
        if any(abs(u - wx) < 0.018 for wx in (0.17, 0.23, 0.29)) and 0.52 < v < 0.59:
            c = mix((236, 150, 80), (200, 120, 70), v)
    # the broken tower
    if 0.80 < u < 0.86 and 0.30 + 0.03 * (u > 0.83) < v < 0.70:
        c = (40, 30, 32)
    # tufts of dry grass in front
    for gx, gy, gh in GRASS:
        if gy - gh < v < gy and abs(u - gx) < 0.004 * (gy - v) / gh + 0.0015:
            c = mix((60, 44, 28), (120, 90, 50), (gy - v) / gh)
    vign = max(0, math.hypot((u - 0.5) * 1.2, v - 0.5) - 0.42) * 1.8
    c = mix(c, (12, 10, 14), vign)
    return (*c, 255)


if __name__ == "__main__":
    png("data/textures/ui/icons/survivor.png", 128, 128, survivor)
    png("data/textures/ui/levels/wastefield.png", 448, 252, wastefield)
