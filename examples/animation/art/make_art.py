#!/usr/bin/env python3
"""Draws the example's flat-coloured sprites with dark outlines and writes them as PNG files.

Run from anywhere: python3 examples/animation/art/make_art.py (writes into examples/animation/content/...).
PNG files through png_writer.py: change a colour or a shape here and run it again, then pack the content.
"""
import os
import runpy
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from art_shapes import ellipse, outlined  # noqa: E402
from png_writer import write_pixels  # noqa: E402

CREATURE = os.path.join(HERE, "..", "content", "Creature")

OUTLINE = (40, 30, 50, 255)


def shape(inside, fill, outline=4, extra=None):
    """The creature parts' pixel functions: outlined in this file's OUTLINE colour."""
    return outlined(inside, fill, OUTLINE, outline, extra)


def main():
    os.makedirs(CREATURE, exist_ok=True)
    # Body: 160 x 90 pixels (1.6 x 0.9 world units), facing left, with an eye and a gill line.
    body_in = ellipse(80, 45, 79, 44)
    eye_white, eye_dot = ellipse(36, 36, 11, 11), ellipse(33, 36, 5, 5)

    def body_marks(x, y):
        if eye_dot(x, y):
            return OUTLINE
        if eye_white(x, y):
            return (250, 250, 245, 255)
        if 58 <= x <= 62 and 25 <= y <= 65:
            return (200, 90, 20, 255)
        if y > 62:
            return (255, 215, 150, 255)  # pale belly
        return None
    write_pixels(os.path.join(CREATURE, "Body.png"), 160, 90, shape(body_in, (245, 140, 40, 255), extra=body_marks))

    # Tail: 70 x 80, a fan whose narrow end (left) joins the body.
    def tail_in(x, y):
        half = 8 + (x / 69.0) * 32
        return 0 <= x < 70 and abs(y + 0.5 - 40) <= half and not (x > 50 and abs(y + 0.5 - 40) < (x - 50) * 0.9)
    write_pixels(os.path.join(CREATURE, "Tail.png"), 70, 80, shape(tail_in, (220, 90, 30, 255)))

    # Fin: 60 x 36, a dorsal fin rising from its bottom edge.
    def fin_in(x, y):
        top = 36 - 34 * (1 - abs((x + 0.5 - 24) / 30.0) ** 1.5) if 0 <= x < 60 else 99
        return 0 <= y < 36 and y >= top and 0 <= x < 60
    write_pixels(os.path.join(CREATURE, "Fin.png"), 60, 36, shape(fin_in, (90, 170, 230, 255)))


if __name__ == "__main__":
    main()
    # The figure's and the dragon's sheets.
    runpy.run_path(os.path.join(HERE, "make_figure_art.py"), run_name="__main__")
