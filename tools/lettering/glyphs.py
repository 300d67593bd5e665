"""Outline glyphs of the panel's condensed capitals.

Each glyph is built from stroke skeletons and rounded rings, merged into one
non-overlapping outline (so even-odd and non-zero fills agree), and written
as SVG path data. Coordinates: cap height 1, y down, x from the glyph's left.
"""

from shapely.geometry import LineString, box
from shapely.geometry.polygon import orient
from shapely.ops import unary_union
from shapely import affinity

FLAT = 2
MITRE = 2


def stroke(points, w):
    return LineString(points).buffer(w / 2, cap_style=FLAT, join_style=MITRE, mitre_limit=4.0)


def rounded_box(x0, y0, x1, y1, r, corners=(True, True, True, True)):
    """corners: top-left, top-right, bottom-right, bottom-left."""
    r = max(min(r, (x1 - x0) / 2 - 1e-6, (y1 - y0) / 2 - 1e-6), 1e-6)
    shape = box(x0 + r, y0 + r, x1 - r, y1 - r).buffer(r, resolution=16)
    squares = [box(x0, y0, x0 + r, y0 + r), box(x1 - r, y0, x1, y0 + r),
               box(x1 - r, y1 - r, x1, y1), box(x0, y1 - r, x0 + r, y1)]
    return unary_union([shape] + [s for s, rounded in zip(squares, corners) if not rounded])


def ring(x0, y0, x1, y1, w, r, corners=(True, True, True, True)):
    return rounded_box(x0, y0, x1, y1, r, corners).difference(
        rounded_box(x0 + w, y0 + w, x1 - w, y1 - w, max(r - w, 0.02), corners))


class Face:
    """A weight and width of the condensed capitals."""

    def __init__(self, width, weight, radius, xheight=0.62):
        self.W = width
        self.w = weight
        self.r = radius
        self.x = xheight

    def glyph(self, ch):
        W, w, r = self.W, self.w, self.r
        h = w / 2
        clip = box(-1, 0, 2, 1)
        if ch == 'E':
            return unary_union([box(0, 0, w, 1), box(0, 0, W, w), box(0, 1 - w, W, 1),
                                box(0, 0.5 - h, 0.86 * W, 0.5 + h)]), W
        if ch == 'F':
            return unary_union([box(0, 0, w, 1), box(0, 0, W, w), box(0, 0.5 - h, 0.84 * W, 0.5 + h)]), W
        if ch == 'L':
            return unary_union([box(0, 0, w, 1), box(0, 1 - w, 0.92 * W, 1)]), 0.92 * W
        if ch == 'T':
            return unary_union([box(0, 0, W, w), box(W / 2 - h, 0, W / 2 + h, 1)]), W
        if ch == 'I':
            return box(0, 0, w, 1), w
        if ch == 'O':
            return ring(0, 0, W, 1, w, r), W
        if ch == '0':
            return ring(0, 0, 0.92 * W, 1, w, r), 0.92 * W
        if ch == 'D':
            return ring(0, 0, W, 1, w, r, (False, True, True, False)), W
        if ch == 'C':
            return ring(0, 0, W, 1, w, r).difference(box(W - w - 0.01, 0.36, W + 0.01, 0.64)), W
        if ch == 'Q':
            tail = stroke([(0.55 * W, 0.72), (W + 0.02, 1.06)], w)
            return unary_union([ring(0, 0, W, 1, w, r), tail]).intersection(box(-1, 0, W + 0.01, 1.0)), W
        if ch == 'U':
            return ring(0, -0.5, W, 1, w, r, (False, False, True, True)).intersection(clip), W
        if ch == 'N':
            return unary_union([box(0, 0, w, 1), box(W - w, 0, W, 1),
                                stroke([(h, -0.05), (W - h, 1.05)], 1.08 * w)]).intersection(box(0, 0, W, 1)), W
        if ch == 'M':
            M = 1.2 * W
            return unary_union([box(0, 0, w, 1), box(M - w, 0, M, 1),
                                stroke([(h, -0.02), (M / 2, 0.62), (M - h, -0.02)], 0.95 * w)]).intersection(box(0, 0, M, 1)), M
        if ch == 'R':
            bowl = ring(0, 0, W, 0.54 + h, w, r, (False, True, True, False))
            leg = stroke([(0.42 * W, 0.5), (W - 0.55 * h, 1.05)], 1.05 * w)
            return unary_union([box(0, 0, w, 1), bowl, leg]).intersection(box(0, 0, W, 1)), W
        if ch == 'B':
            upper = ring(0, 0, 0.94 * W, 0.5 + h, w, 0.8 * r, (False, True, True, False))
            lower = ring(0, 0.5 - h, W, 1, w, r, (False, True, True, False))
            return unary_union([upper, lower]), W
        if ch == 'A':
            return self.apex(), W
        if ch == 'V':
            return affinity.scale(self.apex(bar=False), 1, -1, origin=(W / 2, 0.5)), W
        if ch == 'Y':
            arms = stroke([(0.55 * h, -0.05), (W / 2, 0.52), (W - 0.55 * h, -0.05)], 1.04 * w)
            return unary_union([arms, box(W / 2 - h, 0.45, W / 2 + h, 1)]).intersection(box(0, 0, W, 1)), W
        if ch == 'K':
            arms = unary_union([stroke([(W - 0.6 * h, -0.05), (0.6 * w, 0.6)], 1.04 * w),
                                stroke([(0.38 * W, 0.44), (W - 0.6 * h, 1.05)], 1.08 * w)])
            return unary_union([box(0, 0, w, 1), arms]).intersection(box(0, 0, W, 1)), W
        if ch == '1':
            return unary_union([box(0.45 * W, 0, 0.45 * W + w, 1),
                                stroke([(0.45 * W + h, 0.02), (0.1 * W, 0.24)], 0.9 * w)]).intersection(box(0, 0, W, 1)), 0.75 * W
        if ch == '4':
            return unary_union([box(0.68 * W - w, 0, 0.68 * W, 1), box(0, 0.7 - h, 0.9 * W, 0.7 + h),
                                stroke([(0.68 * W - h, 0.0), (h, 0.7)], w)]).intersection(box(0, 0, W, 1)), 0.9 * W
        if ch == '.':
            return box(0, 1 - 1.1 * w, 1.1 * w, 1), 1.1 * w
        if ch == 'v':
            top = 1 - self.x
            return stroke([(0.55 * h, top - 0.05), (0.45 * W, 1.05), (0.9 * W - 0.55 * h, top - 0.05)], 1.04 * w).intersection(box(0, top, 0.9 * W, 1)), 0.9 * W
        if ch == 'y':
            top = 1 - self.x
            left = stroke([(0.55 * h, top - 0.05), (0.47 * W, 0.98)], w)
            right = stroke([(W - 0.55 * h, top - 0.05), (0.22 * W, 1.3)], 1.04 * w)
            return unary_union([left, right]).intersection(box(0, top, W, 1.28)), W
        raise KeyError(ch)

    def apex(self, bar=True):
        W, w, h = self.W, self.w, self.w / 2
        legs = stroke([(0.55 * h, 1.05), (W / 2, -0.12), (W - 0.55 * h, 1.05)], 1.04 * w)
        parts = [legs]
        if bar:
            parts.append(box(0.15 * W, 0.66 - h, 0.85 * W, 0.66 + h))
        return unary_union(parts).intersection(box(0, 0, W, 1))


def layout(face, text, x, y, height, tracking, space=0.32):
    """Glyph outlines of text with its top left at (x, y), cap height `height`."""
    shapes = []
    pen = 0.0
    for ch in text:
        if ch == ' ':
            pen += space
            continue
        outline, advance = face.glyph(ch)
        shapes.append(affinity.affine_transform(outline, [height, 0, 0, height, x + pen * height, y]))
        pen += advance + tracking
    return shapes, x + (pen - tracking) * height


def svg_path(shape, digits=2):
    polygons = [shape] if shape.geom_type == 'Polygon' else list(shape.geoms)
    out = []
    for polygon in polygons:
        polygon = orient(polygon.simplify(0.004, preserve_topology=True), 1.0)
        for r in [polygon.exterior] + list(polygon.interiors):
            coords = list(r.coords)[:-1]
            pts = ' '.join('%s,%s' % (fmt(px, digits), fmt(py, digits)) for px, py in coords)
            out.append('M' + pts.replace(' ', 'L', 1) + 'Z')
    return ''.join(out)


def fmt(v, digits):
    s = ('%.' + str(digits) + 'f') % v
    s = s.rstrip('0').rstrip('.') if '.' in s else s
    return '0' if s == '-0' else s
