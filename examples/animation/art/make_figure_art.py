#!/usr/bin/env python3
"""Draws the figure's and the dragon's sprite sheets (flat colours, dark outlines) as PNG files.

Run from anywhere: python3 examples/animation/art/make_figure_art.py (writes content/Figure/Figure.png and
content/Dragon/Dragon.png). Each sheet is one row of 32 x 32 cells; the cells' names and places are in the
.sprites.json next to each sheet, so a new cell needs an entry there too. PNG files through png_writer.py.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from art_shapes import ellipse, outlined  # noqa: E402
from png_writer import write_pixels  # noqa: E402

CONTENT = os.path.join(HERE, "..", "content")
CELL = 32
OUTLINE = (30, 24, 40, 255)


def shape(inside, fill, outline=2):
    """A cell's pixel function: fill where inside(x, y) holds, outlined within `outline` pixels of the edge."""
    return outlined(inside, fill, OUTLINE, outline)


def box(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def union(*parts):
    return lambda x, y: any(p(x, y) for p in parts)


def triangle(ax, ay, bx, by, cx, cy):
    def inside(x, y):
        px, py = x + 0.5, y + 0.5
        d1 = (px - bx) * (ay - by) - (ax - bx) * (py - by)
        d2 = (px - cx) * (by - cy) - (bx - cx) * (py - cy)
        d3 = (px - ax) * (cy - ay) - (cx - ax) * (py - ay)
        return not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0))
    return inside


def sheet(path, cells):
    """cells: pixel functions of one cell each, laid out left to right."""
    def pixel(x, y):
        return cells[x // CELL](x % CELL, y)
    write_pixels(path, CELL * len(cells), CELL, pixel)


def main():
    skin = (250, 205, 160, 255)
    figure = [
        shape(box(4, 2, 28, 30), (60, 110, 200, 255)),                      # body: a blue tunic
        shape(ellipse(16, 16, 14, 14), skin),                              # head
        shape(box(10, 1, 22, 31), skin),                                   # arm
        shape(union(ellipse(16, 20, 15, 11), triangle(1, 20, 8, 2, 14, 18), triangle(12, 18, 18, 1, 22, 18),
                    triangle(18, 18, 26, 2, 31, 20)), (140, 80, 30, 255)),  # hair1: brown spikes
        shape(union(ellipse(16, 9, 15, 8), box(1, 9, 8, 31), box(24, 9, 31, 31)), (250, 210, 40, 255)),  # hair2: long, yellow
        shape(union(triangle(16, 0, 11, 8, 21, 8), box(11, 8, 21, 24), box(4, 22, 28, 26), box(13, 26, 19, 32)),
              (200, 205, 215, 255)),                                       # weapon1: a sword
        shape(union(box(13, 6, 19, 32), ellipse(16, 7, 14, 7)), (220, 60, 50, 255)),  # weapon2: a red axe
        shape(triangle(16, 1, 1, 31, 31, 31), (150, 60, 190, 255)),         # cloak1: purple
        shape(union(box(3, 2, 29, 24), triangle(3, 24, 16, 31, 29, 24)), (50, 160, 90, 255)),  # cloak2: green
    ]
    os.makedirs(os.path.join(CONTENT, "Figure"), exist_ok=True)
    sheet(os.path.join(CONTENT, "Figure", "Figure.png"), figure)
    dragon = [
        shape(ellipse(16, 16, 15, 10), (60, 170, 80, 255)),                 # body
        shape(union(ellipse(14, 18, 12, 10), triangle(20, 10, 31, 14, 22, 22)), (80, 190, 100, 255)),  # head
        shape(triangle(1, 30, 31, 30, 8, 2), (240, 150, 40, 255)),          # wing
        shape(triangle(1, 10, 1, 22, 31, 16), (60, 150, 70, 255)),           # tail
        shape(box(1, 6, 31, 26), (40, 50, 70, 255)),                        # the gun-information plate
        shape(box(8, 1, 24, 31), (200, 40, 60, 255)),                       # a cloak piece
    ]
    os.makedirs(os.path.join(CONTENT, "Dragon"), exist_ok=True)
    sheet(os.path.join(CONTENT, "Dragon", "Dragon.png"), dragon)


if __name__ == "__main__":
    main()
