#!/usr/bin/env python3
"""Draws Velmar's artwork from geometry, with nothing but the standard library.

    python3 resources/make_artwork.py      # rewrites Logo256x256.png and VelmarLogo.png here,
                                           # and the desktop icon's SVG in packaging/

Shapes are strokes (capsules along polylines) and rounded rectangles, rasterised from their
signed distance with one pixel of anti-aliasing, then composited in painting order.
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
PACKAGING = os.path.join(os.path.dirname(HERE), "packaging")


class Canvas:
    """A float RGBA canvas with premultiplied colour, so shapes compose over transparency."""

    def __init__(self, width, height, background=None):
        self.width, self.height = width, height
        if background is None:
            self.pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]
        else:
            self.pixels = [list(background(x, y)) + [1.0] for y in range(height) for x in range(width)]

    def paint(self, shape, colour, opacity=1.0):
        """Composites a shape (coverage per pixel) over the canvas in one colour."""
        x0, y0, x1, y1 = shape.bounds()
        for y in range(max(0, int(y0)), min(self.height, int(math.ceil(y1)) + 1)):
            for x in range(max(0, int(x0)), min(self.width, int(math.ceil(x1)) + 1)):
                a = shape.coverage(x + 0.5, y + 0.5) * opacity
                if a <= 0.0:
                    continue
                rgb = colour(x, y) if callable(colour) else colour
                p = self.pixels[y * self.width + x]
                for i in range(3):
                    p[i] = p[i] * (1.0 - a) + rgb[i] / 255.0 * a
                p[3] = p[3] * (1.0 - a) + a

    def write_png(self, path, with_alpha):
        rows = bytearray()
        for y in range(self.height):
            rows.append(0)  # no filter
            for x in range(self.width):
                r, g, b, a = self.pixels[y * self.width + x]
                if with_alpha:
                    unpremultiply = 1.0 / a if a > 0.0 else 0.0
                    rows += bytes(to_byte(c * unpremultiply) for c in (r, g, b)) + bytes([to_byte(a)])
                else:
                    rows += bytes(to_byte(c) for c in (r, g, b))

        colour_type = 6 if with_alpha else 2
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, colour_type, 0, 0, 0)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            for tag, data in ((b"IHDR", header), (b"IDAT", zlib.compress(bytes(rows), 9)), (b"IEND", b"")):
                f.write(struct.pack(">I", len(data)) + tag + data)
                f.write(struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))


def to_byte(value):
    return max(0, min(255, int(round(value * 255.0))))


def coverage_from_distance(d):
    """Signed distance in pixels (negative inside) to coverage, with a one-pixel soft edge."""
    return max(0.0, min(1.0, 0.5 - d))


class Stroke:
    """Round-capped, round-joined polylines of one width."""

    def __init__(self, polylines, radius):
        self.segments = [(a, b) for line in polylines for a, b in zip(line, line[1:])]
        self.radius = radius

    def bounds(self):
        xs = [p[0] for s in self.segments for p in s]
        ys = [p[1] for s in self.segments for p in s]
        r = self.radius + 1
        return min(xs) - r, min(ys) - r, max(xs) + r, max(ys) + r

    def coverage(self, x, y):
        nearest = min(distance_to_segment(x, y, a, b) for a, b in self.segments)
        return coverage_from_distance(nearest - self.radius)


class RoundedRect:
    def __init__(self, x, y, w, h, corner):
        self.cx, self.cy = x + w / 2.0, y + h / 2.0
        self.hw, self.hh = w / 2.0, h / 2.0
        self.corner = corner

    def bounds(self):
        return self.cx - self.hw - 1, self.cy - self.hh - 1, self.cx + self.hw + 1, self.cy + self.hh + 1

    def coverage(self, x, y):
        qx = abs(x - self.cx) - self.hw + self.corner
        qy = abs(y - self.cy) - self.hh + self.corner
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        inside = min(max(qx, qy), 0.0)
        return coverage_from_distance(outside + inside - self.corner)


def distance_to_segment(x, y, a, b):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0.0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy))


def arc(cx, cy, radius, start_degrees, end_degrees, steps=12):
    return [(cx + radius * math.cos(math.radians(start_degrees + (end_degrees - start_degrees) * i / steps)),
             cy + radius * math.sin(math.radians(start_degrees + (end_degrees - start_degrees) * i / steps)))
            for i in range(steps + 1)]


def wordmark(left, top, height):
    """Polylines of the letters V E L M A R, each starting at its own left edge."""
    h = float(height)
    bowl = h / 4.0
    letters = [
        (22, lambda x: [[(x, top), (x + 11, top + h), (x + 22, top)]]),
        (17, lambda x: [[(x + 17, top), (x, top), (x, top + h), (x + 17, top + h)],
                        [(x, top + h / 2), (x + 13, top + h / 2)]]),
        (16, lambda x: [[(x, top), (x, top + h), (x + 16, top + h)]]),
        (25, lambda x: [[(x, top + h), (x, top), (x + 12.5, top + h * 0.62), (x + 25, top), (x + 25, top + h)]]),
        (22, lambda x: [[(x, top + h), (x + 11, top), (x + 22, top + h)],
                        [(x + 5, top + h * 0.64), (x + 17, top + h * 0.64)]]),
        (20, lambda x: [[(x, top + h), (x, top), (x + 20 - bowl, top)]
                        + arc(x + 20 - bowl, top + bowl, bowl, -90, 90)
                        + [(x, top + h / 2)],
                        [(x + 9, top + h / 2), (x + 20, top + h)]]),
    ]
    gap = 5
    polylines = []
    x = left
    for width, draw in letters:
        polylines += draw(x)
        x += width + gap
    return polylines


def swell(x, start, end):
    """0 at both ends, 1 in the middle: the envelope of the little waves under the name."""
    return math.sin(math.pi * (x - start) / (end - start)) ** 2


def draw_logo(path):
    """166 x 73 RGBA: the name over a swelling wave, on transparency."""
    canvas = Canvas(166, 73)
    navy = (28, 52, 120)
    teal = (18, 138, 150)

    canvas.paint(Stroke(wordmark(left=9, top=8, height=34), radius=3.2), navy)

    start, end = 10.0, 156.0
    wave = [(x, 58.0 + 8.0 * swell(x, start, end) * math.sin(2.0 * math.pi * (x - start) / 14.0))
            for x in [start + i * 0.5 for i in range(int((end - start) * 2) + 1)]]
    canvas.paint(Stroke([wave], radius=1.4), teal)
    canvas.write_png(path, with_alpha=True)


# The icon's geometry, shared by the 256 x 256 PNG and the scalable SVG so the two stay alike.
ICON_TILE = (4, 4, 248, 248, 40)  # x, y, width, height, corner radius
ICON_TOP, ICON_BOTTOM = (22, 34, 82), (12, 112, 128)  # the tile's vertical gradient
ICON_SHADE_CENTRE, ICON_SHADE_RADIUS, ICON_SHADE_DEPTH = (128, 100), 180.0, 0.25  # darkening away from it
ICON_BAR_COLOUR, ICON_BAR_RADIUS = (110, 214, 226), 3.0
ICON_V = [(72, 62), (128, 198), (184, 62)]
ICON_V_OUTLINE, ICON_V_OUTLINE_RADIUS, ICON_V_OUTLINE_OPACITY = (14, 40, 72), 21.0, 0.85
ICON_V_COLOUR, ICON_V_RADIUS = (250, 250, 250), 14.0


def icon_bars():
    """A row of 21 level bars, each a vertical segment centred on y = 128."""
    bars = []
    count = 21
    for i in range(count):
        x = 30 + i * 196.0 / (count - 1)
        level = 0.25 + 0.75 * swell(i + 0.5, 0, count) * (0.6 + 0.4 * abs(math.sin(i * 1.7)))
        bars.append([(x, 128 - 70 * level), (x, 128 + 70 * level)])
    return bars


def draw_icon(path):
    """256 x 256 RGB: a white V over a row of level bars on a rounded blue-to-teal tile."""
    def field(x, y):
        t = y / 255.0
        distance = math.hypot(x - ICON_SHADE_CENTRE[0], y - ICON_SHADE_CENTRE[1])
        shade = 1.0 - ICON_SHADE_DEPTH * distance / ICON_SHADE_RADIUS
        return tuple(shade * (top + (bottom - top) * t) for top, bottom in zip(ICON_TOP, ICON_BOTTOM))

    # RGB has no transparency, so the corners outside the tile get a dark neutral.
    canvas = Canvas(256, 256, background=lambda x, y: (16 / 255.0, 20 / 255.0, 36 / 255.0))
    canvas.paint(RoundedRect(*ICON_TILE), field)
    canvas.paint(Stroke(icon_bars(), radius=ICON_BAR_RADIUS), ICON_BAR_COLOUR)
    canvas.paint(Stroke([ICON_V], radius=ICON_V_OUTLINE_RADIUS), ICON_V_OUTLINE, opacity=ICON_V_OUTLINE_OPACITY)
    canvas.paint(Stroke([ICON_V], radius=ICON_V_RADIUS), ICON_V_COLOUR)
    canvas.write_png(path, with_alpha=False)


def draw_icon_svg(path):
    """The same icon as scalable vector graphics, transparent around the tile."""
    def hex_colour(rgb):
        return "#%02x%02x%02x" % rgb

    def points(line):
        return " ".join("%g,%g" % (round(x, 3), round(y, 3)) for x, y in line)

    x, y, w, h, corner = ICON_TILE
    bars = "\n".join('    <line x1="%g" y1="%g" x2="%g" y2="%g"/>' % tuple(round(v, 3) for v in (a + b))
                     for a, b in icon_bars())
    svg = f"""<?xml version="1.0" encoding="UTF-8"?>
<!-- Velmar's application icon; written by resources/make_artwork.py, which also draws the PNG. -->
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
  <defs>
    <linearGradient id="tile" x1="0" y1="0" x2="0" y2="255" gradientUnits="userSpaceOnUse">
      <stop offset="0" stop-color="{hex_colour(ICON_TOP)}"/>
      <stop offset="1" stop-color="{hex_colour(ICON_BOTTOM)}"/>
    </linearGradient>
    <radialGradient id="shade" cx="{ICON_SHADE_CENTRE[0]}" cy="{ICON_SHADE_CENTRE[1]}" r="{ICON_SHADE_RADIUS:g}" gradientUnits="userSpaceOnUse" spreadMethod="pad">
      <stop offset="0" stop-color="#000000" stop-opacity="0"/>
      <stop offset="1" stop-color="#000000" stop-opacity="{ICON_SHADE_DEPTH:g}"/>
    </radialGradient>
  </defs>
  <rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{corner}" fill="url(#tile)"/>
  <rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{corner}" fill="url(#shade)"/>
  <g stroke="{hex_colour(ICON_BAR_COLOUR)}" stroke-width="{2 * ICON_BAR_RADIUS:g}" stroke-linecap="round">
{bars}
  </g>
  <g fill="none" stroke-linecap="round" stroke-linejoin="round">
    <polyline points="{points(ICON_V)}" stroke="{hex_colour(ICON_V_OUTLINE)}" stroke-opacity="{ICON_V_OUTLINE_OPACITY:g}" stroke-width="{2 * ICON_V_OUTLINE_RADIUS:g}"/>
    <polyline points="{points(ICON_V)}" stroke="{hex_colour(ICON_V_COLOUR)}" stroke-width="{2 * ICON_V_RADIUS:g}"/>
  </g>
</svg>
"""
    with open(path, "w", encoding="utf-8") as f:
        f.write(svg)


if __name__ == "__main__":
    draw_logo(os.path.join(HERE, "VelmarLogo.png"))
    draw_icon(os.path.join(HERE, "Logo256x256.png"))
    draw_icon_svg(os.path.join(PACKAGING, "com.skelwick.velmar.svg"))
