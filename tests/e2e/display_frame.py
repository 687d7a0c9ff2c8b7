#!/usr/bin/env python3
"""Checks that a screenshot shows the probe's frame of four coloured quadrants (red, green /
blue, white) exactly inside an expected rectangle.

    display_frame.py SHOT.png X Y W H [SCREEN_W SCREEN_H]

Exit status 0 when the frame's outer edges match the rectangle exactly, each quadrant is a
solid block of its quarter (inner edges within 2 pixels, as stretching rounds), and no frame
colour lies outside the rectangle."""
import subprocess
import sys


def read_ppm(path):
    data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True, stdout=subprocess.PIPE).stdout
    # Header: P6 <w> <h> <max> then one whitespace byte.
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    pos += 1
    assert fields[0] == b"P6", fields
    return int(fields[1]), int(fields[2]), data[pos:]


COLOURS = {"red": (255, 0, 0), "green": (0, 255, 0), "blue": (0, 0, 255), "white": (255, 255, 255)}


def main():
    shot = sys.argv[1]
    x, y, w, h = (int(v) for v in sys.argv[2:6])
    iw, ih, px = read_ppm(shot)
    if len(sys.argv) >= 8:
        sw, sh = int(sys.argv[6]), int(sys.argv[7])
        if (iw, ih) != (sw, sh):
            print(f"screen is {iw}x{ih}, expected {sw}x{sh}")
            return 1
    boxes = {k: [iw, ih, -1, -1, 0] for k in COLOURS}
    lookup = {v: k for k, v in COLOURS.items()}
    for row in range(ih):
        line = px[row * iw * 3:(row + 1) * iw * 3]
        for col in range(iw):
            c = lookup.get((line[col * 3], line[col * 3 + 1], line[col * 3 + 2]))
            if c is None:
                continue
            inside = x <= col < x + w and y <= row < y + h
            if not inside and c != "white":
                print(f"{c} pixel outside the frame at ({col}, {row})")
                return 1
            if not inside:
                continue  # white may be part of other windows' decoration
            b = boxes[c]
            b[0], b[1], b[2], b[3], b[4] = min(b[0], col), min(b[1], row), max(b[2], col), max(b[3], row), b[4] + 1
    ok = True
    mx, my = x + w // 2, y + h // 2
    want = {"red": (x, y, mx, my), "green": (mx, y, x + w, my), "blue": (x, my, mx, y + h), "white": (mx, my, x + w, y + h)}
    for k, (l, t, r, b) in want.items():
        bl, bt, br, bb, n = boxes[k]
        br, bb = br + 1, bb + 1
        if n == 0:
            print(f"{k}: not found")
            ok = False
            continue
        outer = {"red": (bl == l and bt == t), "green": (br == r and bt == t),
                 "blue": (bl == l and bb == b), "white": (br == r and bb == b)}[k]
        near = all(abs(p - q) <= 2 for p, q in ((bl, l), (bt, t), (br, r), (bb, b)))
        solid = n == (br - bl) * (bb - bt)
        print(f"{k}: ({bl}, {bt})-({br}, {bb}) {n} px; expected ({l}, {t})-({r}, {b})"
              f"{'' if outer and near and solid else '  <-- wrong'}")
        ok = ok and outer and near and solid
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
