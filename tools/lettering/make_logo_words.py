"""Writes the two inline drawings the carved logo fits beside its emblem:
the word "By" and the maker's word mark (source/look/LogoWordsSvg.h), in
banner coordinates, one white path per glyph, without a view box.

    /usr/bin/python3 tools/lettering/make_logo_words.py      (needs python3-shapely)
"""

from glyphs import layout, svg_path
from make_letterings import NS, logo_face, maker_word_mark, write


def words_svg(shapes):
    paths = ''.join('<path fill="#ffffff" d="%s"/>' % svg_path(s) for s in shapes)
    return '<svg xmlns="%s">%s</svg>' % (NS, paths)


def main():
    by, by_right = layout(logo_face, 'By', 92.8, 19.4, 8.2, 0.1)
    mark, _ = maker_word_mark(by_right + 3.2, 19.4, 8.2)
    header = ['#pragma once', '',
              '// The word "By" and the maker\'s word mark that the carved logo sets',
              '// beside its emblem: white glyph outlines in banner coordinates. Written',
              '// by tools/lettering/make_logo_words.py; edit the glyphs there.',
              '', 'namespace kelvane::logo_words', '{',
              'inline constexpr const char* bySvg = R"svg(%s)svg";' % words_svg(by),
              'inline constexpr const char* wordMarkSvg = R"svg(%s)svg";' % words_svg(mark),
              '} // namespace kelvane::logo_words', '']
    write('source/look/LogoWordsSvg.h', '\n'.join(header))


if __name__ == '__main__':
    main()
