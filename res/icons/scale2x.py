#!/usr/bin/env python3
"""Draws an XPM icon at twice its size with the Scale2x rule: every pixel becomes four, and
where two neighbours of a pixel agree along a diagonal the corner between them takes their
colour, so edges stay sharp without a blur and without new colours.

    scale2x.py <source.xpm> <name of the new image> > <target.xpm>
"""
import re
import sys


def read(path):
    text = open(path).read()
    comments = [c.strip() for c in re.findall(r"/\*(.*?)\*/", text, re.S)]
    comment = next(c for c in comments if c != "XPM")
    strings = re.findall(r'"((?:[^"\\]|\\.)*)"', text)
    width, height, count, _ = (int(v) for v in strings[0].split())
    return comment, strings[1:1 + count], strings[1 + count:1 + count + height], width, height


def scale2x(rows, width, height):
    def at(x, y):
        return rows[min(max(y, 0), height - 1)][min(max(x, 0), width - 1)]

    out = [[" "] * (2 * width) for _ in range(2 * height)]
    for y in range(height):
        for x in range(width):
            b, d, e, f, h = at(x, y - 1), at(x - 1, y), at(x, y), at(x + 1, y), at(x, y + 1)
            corners = [e, e, e, e]
            if b != h and d != f:
                corners = [d if d == b else e, f if b == f else e,
                           d if d == h else e, f if h == f else e]
            out[2 * y][2 * x], out[2 * y][2 * x + 1] = corners[0], corners[1]
            out[2 * y + 1][2 * x], out[2 * y + 1][2 * x + 1] = corners[2], corners[3]
    return ["".join(row) for row in out]


def main():
    comment, colours, rows, width, height = read(sys.argv[1])
    name = sys.argv[2]
    big = scale2x(rows, width, height)
    print("/* XPM */")
    print(f"/* {comment} Twice the size, drawn by res/icons/scale2x.py. */")
    print(f"static const char* const {name}[] = {{")
    print(f'    "{2 * width} {2 * height} {len(colours)} 1",')
    for line in colours:
        print(f'    "{line}",')
    print(",\n".join(f'    "{row}"' for row in big))
    print("};")


main()
