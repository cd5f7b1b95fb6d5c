#!/usr/bin/env python3
"""Writes the default game's small sound clips (16-bit mono WAV, 22050 Hz) into this folder.

The clips are synthesised so that the repository needs no recorded assets: tones, chirps and
shaped noise. Run it again after changing a recipe; the output is deterministic.
"""
import math
import os
import random
import struct
import wave

RATE = 22050
HERE = os.path.dirname(os.path.abspath(__file__))


def envelope(i, n, attack=0.005, release=0.6):
    t = i / RATE
    a = min(1.0, t / attack) if attack > 0 else 1.0
    r = max(0.0, 1.0 - i / n) ** (1.0 / release)
    return a * r


def tone(seconds, freq, end_freq=None, noise=0.0, volume=0.7, release=0.6, seed=1):
    rng = random.Random(seed)
    n = int(seconds * RATE)
    out, phase = [], 0.0
    for i in range(n):
        f = freq if end_freq is None else freq + (end_freq - freq) * i / n
        phase += 2 * math.pi * f / RATE
        s = (1 - noise) * math.sin(phase) + noise * rng.uniform(-1, 1)
        out.append(s * volume * envelope(i, n, release=release))
    return out


def loop_tone(seconds, freq, volume=0.5):
    # Whole periods only, so that the clip loops without a click.
    periods = max(1, round(seconds * freq))
    n = int(round(periods * RATE / freq))
    return [volume * (0.6 * math.sin(2 * math.pi * freq * i / RATE) +
                      0.4 * math.sin(2 * math.pi * 2 * freq * i / RATE)) for i in range(n)]


CLIPS = {
    "step": lambda: tone(0.12, 90, 60, noise=0.6, volume=0.5, release=0.3, seed=2),
    "shot": lambda: tone(0.35, 220, 40, noise=0.8, volume=0.9, release=0.25, seed=3),
    "dry_fire": lambda: tone(0.05, 1800, 1200, noise=0.3, volume=0.4, release=0.2, seed=4),
    "reload": lambda: tone(0.25, 600, 300, noise=0.5, volume=0.5, seed=5),
    "reload_done": lambda: tone(0.1, 900, 1300, noise=0.2, volume=0.5, seed=6),
    "hit": lambda: tone(0.15, 160, 80, noise=0.7, volume=0.7, release=0.3, seed=7),
    "pain": lambda: tone(0.4, 420, 250, noise=0.15, volume=0.6, seed=8),
    "pickup": lambda: tone(0.18, 660, 990, volume=0.5, seed=9),
    "throw": lambda: tone(0.2, 300, 900, noise=0.6, volume=0.4, seed=10),
    "explosion": lambda: tone(1.0, 70, 25, noise=0.9, volume=0.95, release=0.5, seed=11),
    "bounce": lambda: tone(0.08, 250, 180, noise=0.4, volume=0.5, release=0.3, seed=12),
    "door": lambda: tone(0.6, 140, 110, noise=0.35, volume=0.5, release=1.2, seed=13),
    "click": lambda: tone(0.03, 2000, None, volume=0.4, release=0.2, seed=14),
    "engine": lambda: loop_tone(0.5, 55),
}


def write(name, samples):
    with wave.open(os.path.join(HERE, name + ".wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 32767)) for s in samples))


if __name__ == "__main__":
    for name, make in CLIPS.items():
        write(name, make())
