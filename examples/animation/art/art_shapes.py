"""Flat-colour shapes with dark outlines as pixel functions, for the example art scripts (see png_writer.py)."""

CLEAR = (0, 0, 0, 0)


def outlined(inside, fill, outline_color, outline, extra=None):
    """A pixel function: fill where inside(x, y) holds, outline_color within `outline` pixels of its edge, and
    extra(x, y)'s colour instead of fill wherever it gives one."""
    def pixel(x, y):
        if not inside(x, y):
            return CLEAR
        for dx, dy in ((outline, 0), (-outline, 0), (0, outline), (0, -outline)):
            if not inside(x + dx, y + dy):
                return outline_color
        if extra:
            c = extra(x, y)
            if c:
                return c
        return fill
    return pixel


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2 <= 1
