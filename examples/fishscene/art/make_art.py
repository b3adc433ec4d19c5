#!/usr/bin/env python3
"""Draws the fish scene's pictures and writes them as PNG files into examples/fishscene/content/.

Run from anywhere: python3 examples/fishscene/art/make_art.py, then pack the content. The creatures are the
animation example's fish, drawn by that example's own art script into content/Creature/; the sea, the sand,
the gun, the shot, the lightning strip and the model eel's skin (its glTF file is written by make_model.py)
are drawn here.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.join(HERE, "..", "content")
ANIMATION_ART = os.path.join(HERE, "..", "..", "animation", "art")

sys.path.insert(0, ANIMATION_ART)
from png_writer import write_pixels  # noqa: E402  (the examples' one PNG writer)
from script_loader import load_script  # noqa: E402

CLEAR = (0, 0, 0, 0)


def save(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a), y counting down from the top row."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    write_pixels(path, width, height, pixel)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


def sea(x, y, width=240, height=400):
    """A background segment: deep blue below, lighter above, slanted light rays and kelp; seamless left-right."""
    t = y / (height - 1)
    c = mix((40, 120, 175), (8, 40, 80), t)
    ray = math.sin(2 * math.pi * (x + 0.45 * y) / width * 2)
    if ray > 0.85 and t < 0.75:
        c = mix(c, (110, 190, 220), (ray - 0.85) / 0.15 * 0.35 * (1 - t))
    for kx, sway in ((50, 0.0), (170, 1.7)):
        top = height * 0.55
        centre = kx + 6 * math.sin(y / 18.0 + sway)
        if y > top and abs(x - centre) < 4 + (y - top) / 60:
            c = mix(c, (20, 90, 60), 0.85)
    for bx, by, r in ((30, 80, 4), (120, 150, 3), (200, 60, 5), (90, 260, 3)):
        d = math.hypot(x - bx, y - by)
        if r - 1.2 < d < r:
            c = mix(c, (200, 235, 250), 0.7)
    return c + (255,)


def sand(x, y, size=64):
    ripple = math.sin(x / 3.0 + math.sin(y / 7.0) * 2)
    c = mix((205, 180, 120), (150, 120, 75), 0.5 + 0.5 * ripple)
    if (x * 7 + y * 13) % 29 == 0:
        c = (110, 90, 60)
    return c + (255,)


def bolt(x, y):
    """32 x 80: five frames of 16 rows stacked, a zig-zag white core in a blue glow, shifted frame to frame."""
    frame, row = y // 16, y % 16
    centre = 8 + 4 * math.sin(x * 0.9 + frame * 1.7)
    d = abs(row - centre)
    a = 255 if d < 1 else int(255 * (4 - d) / 3) if d < 4 else 0
    core = d < 1.2
    return (255 if core else 90, 255 if core else 170, 255, a)


def glow(x, y, size=32, rgb=(200, 230, 255)):
    d = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) / (size / 2)
    return rgb + (int(255 * (1 - d) ** 1.5) if d < 1 else 0,)


def turret(x, y):
    """100 x 60: the gun's dome on its base plate."""
    dome = ((x + 0.5 - 50) / 48) ** 2 + ((y + 0.5 - 46) / 40) ** 2 <= 1 and y < 46
    plate = 44 <= y < 60 and 2 <= x < 98
    if not (dome or plate):
        return CLEAR
    edge = y < 3 or (plate and (y >= 57 or x < 5 or x >= 95))
    if edge:
        return (30, 35, 50, 255)
    return (90, 100, 125, 255) if plate else mix((170, 185, 210), (110, 125, 155), y / 46) + (255,)


def barrel(x, y):
    """20 x 70: the barrel, its muzzle at the top."""
    if x < 2 or x >= 18:
        return (30, 35, 50, 255)
    return (230, 190, 60, 255) if y < 10 else (140, 150, 175, 255)


def cog(x, y, size=40):
    """A gear with eight teeth, so its turning shows."""
    dx, dy = x + 0.5 - size / 2, y + 0.5 - size / 2
    r, angle = math.hypot(dx, dy), math.atan2(dy, dx)
    outer = 17 if math.cos(angle * 8) > 0 else 13
    if r > outer:
        return CLEAR
    if r < 4:
        return (30, 35, 50, 255)
    return (230, 170, 40, 255) if r < outer - 2 else (120, 80, 20, 255)


def shot(x, y):
    """24 x 24: a white-hot core in a yellow glow."""
    d = math.hypot(x - 11.5, y - 11.5)
    if d <= 5:
        return (255, 255, 235, 255)
    return (255, 225, 80, 255) if d <= 8 else glow(x, y, 24, (255, 220, 90))


def eel(x, y, width=128, height=32):
    """128 x 32, the model eel's skin: nose at the left, the top row along its back. A dark green back with a
    red-orange fin edge, bright green flanks with dark spots, a pale yellow belly, an eye and a gill line."""
    t = (y + 0.5) / height
    if t < 0.12:
        c = (235, 90, 40)
    elif t < 0.4:
        c = mix((30, 110, 50), (70, 190, 80), (t - 0.12) / 0.28)
    elif t < 0.7:
        c = (80, 205, 90)
    else:
        c = mix((200, 220, 110), (245, 240, 170), (t - 0.7) / 0.3)
    if 0.3 < t < 0.7 and x > 24 and ((x * 5 + y * 3) % 23 < 3):
        c = mix(c, (20, 70, 35), 0.8)
    if 20 <= x <= 21 and 0.25 < t < 0.8:
        c = (20, 60, 30)
    d = math.hypot(x + 0.5 - 9, y + 0.5 - 11)
    if d < 4:
        c = (15, 15, 20) if d < 2.2 else (250, 250, 240)
    return c + (255,)


def draw_creature():
    """The animation example's fish, written into this example's Creature folder."""
    art = load_script(os.path.join(ANIMATION_ART, "make_art.py"), "animation_art")
    art.CREATURE = os.path.join(CONTENT, "Creature")
    art.main()


def main():
    draw_creature()
    save(os.path.join(CONTENT, "Sea", "Water.png"), 240, 400, sea)
    save(os.path.join(CONTENT, "Sea", "Sand.png"), 64, 64, sand)
    save(os.path.join(CONTENT, "Sea", "Turret.png"), 100, 60, turret)
    save(os.path.join(CONTENT, "Sea", "Barrel.png"), 20, 70, barrel)
    save(os.path.join(CONTENT, "Sea", "Cog.png"), 40, 40, cog)
    save(os.path.join(CONTENT, "Sea", "Shot.png"), 24, 24, shot)
    save(os.path.join(CONTENT, "Eel", "EelSkin.png"), 128, 32, eel)
    save(os.path.join(CONTENT, "Fx", "Lightning", "Bolt.png"), 32, 80, bolt)
    save(os.path.join(CONTENT, "Fx", "Lightning", "Glow.png"), 32, 32, glow)


if __name__ == "__main__":
    main()
