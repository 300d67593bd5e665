"""Writes the panel's lettering: the four inline SVG texts of the section
titles and the maker's word mark (source/look/LetteringSvg.h) and the logo
banner drawing (resources/Logo_banner.svg).

    python3 tools/lettering/make_letterings.py      (needs python3-shapely)
"""

import os
from shapely.geometry import Polygon
from shapely.ops import unary_union
from glyphs import Face, layout, svg_path

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
NS = 'http://www.w3.org/2000/svg'

title_face = Face(width=0.5, weight=0.094, radius=0.2)
mark_face = Face(width=0.46, weight=0.1, radius=0.18)
logo_face = Face(width=0.5, weight=0.135, radius=0.2)
small_face = Face(width=0.55, weight=0.15, radius=0.22)

MAKER = 'QUENDRA AUDIO'


def maker_word_mark(x, top, height):
    """The maker's name and a trademark sign, the sign as one glyph."""
    shapes, right = layout(mark_face, MAKER, x, top, height, 0.17, space=0.36)
    sign, right = layout(small_face, 'TM', right + 0.12 * height, top, 0.34 * height, 0.12)
    return shapes + [unary_union(sign)], right


def lettering_svg(shapes):
    paths = ''.join('<path fill="#ffffff" d="%s"/>' % svg_path(s) for s in shapes)
    return '<svg xmlns="%s" viewBox="0 0 200 60">%s</svg>' % (NS, paths)


def letterings():
    delay, _ = layout(title_face, 'DELAY', 10.0, 7.9, 10.6, 0.24)
    lock, _ = layout(title_face, 'LOCK', 10.0, 20.6, 10.7, 0.24)
    filt, _ = layout(title_face, 'FILTER', 10.0, 35.2, 10.7, 0.24)
    mark, _ = maker_word_mark(106.7, 12.8, 11.9)
    return [lettering_svg(s) for s in (delay, lock, filt, mark)]


# Where the amber gem sits in the banner: the amber picture is drawn into
# this rectangle, so the accent shape has the same silhouette.
GEM_AREA = (34.978241, 6.557507, 21.392616, 22.422955)


def gem_outline():
    x, y, w, h = GEM_AREA
    u = lambda fx, fy: (x + fx * w, y + fy * h)
    return Polygon([u(0.06, 0.0), u(0.94, 0.0), u(1.0, 0.08), u(0.5, 1.0), u(0.0, 0.08)])


def banner_svg():
    top, height = 9.6, 18.0
    left, _ = layout(logo_face, 'KEL', 0, top, height, 0.1)
    width = max(s.bounds[2] for s in left)
    shift = GEM_AREA[0] - 1.2 - width
    left, _ = layout(logo_face, 'KEL', shift, top, height, 0.1)
    right, emblem_right = layout(logo_face, 'ANE', GEM_AREA[0] + GEM_AREA[2] + 1.2, top, height, 0.1)
    version, _ = layout(small_face, 'v1.0.4', shift + 0.4, 30.6, 4.2, 0.16)
    by, by_right = layout(logo_face, 'By', emblem_right + 4.0, 19.4, 8.2, 0.1)
    mark, mark_right = maker_word_mark(by_right + 3.2, 19.4, 8.2)
    assert max(s.bounds[2] for s in mark) < 199.5, mark_right

    def paths(shapes, cls):
        return ''.join('\n\t<path class="%s" d="%s"/>' % (cls, svg_path(s)) for s in shapes)

    return ('<?xml version="1.0" encoding="utf-8"?>\n'
            '<svg version="1.1" xmlns="%s" x="0px" y="0px" viewBox="0 0 200 38" xml:space="preserve">\n'
            '<style type="text/css">\n\t.st1{fill:#1E1F21;}\n\t.st2{fill:#E9A13B;}\n</style>'
            '%s%s%s%s%s%s\n</svg>\n') % (NS, paths(left, 'st1'), paths([gem_outline()], 'st2'),
                                           paths(right, 'st1'), paths(version, 'st1'),
                                           paths(by, 'st1'), paths(mark, 'st1'))


def write(path, text):
    with open(os.path.join(ROOT, path), 'w', newline='\n') as f:
        f.write(text)


def main():
    texts = letterings()
    header = ['#pragma once', '',
              '// Outlines of the section titles and the maker\'s word mark, one white',
              '// path per glyph in a 0 0 200 60 view box. Written by',
              '// tools/lettering/make_letterings.py; edit the glyphs there.',
              '', 'namespace kelvane::lettering', '{',
              'inline constexpr const char* svgTexts[] {']
    for t in texts:
        header.append('    R"svg(%s)svg",' % t)
    header += ['};', '} // namespace kelvane::lettering', '']
    write('source/look/LetteringSvg.h', '\n'.join(header))
    write('resources/Logo_banner.svg', banner_svg())


if __name__ == '__main__':
    main()
