#!/usr/bin/env python3
"""Tells the screens of a run apart by small grey thumbnails (raw 8-bit, all of one size).

    screen_kinds.py STORE THUMB [OTHER_THUMB]

STORE holds the thumbnails seen so far as NAME.raw (a test puts its known screens there first,
for instance title.raw). Prints "seen NAME" when THUMB is within a mean difference of 10 grey
levels of one of them, else keeps it as screen-N.raw and prints "new screen-N". With a second
thumbnail of the same window taken a moment apart, a screen that changes more than a blinking
icon or a pulsing choice would between the two (a fade, a slide) is only "moving".
"""
import os
import sys

LIMIT = 10.0


def main():
    store, thumb = sys.argv[1], sys.argv[2]
    data = open(thumb, "rb").read()
    if not data:
        print("none")
        return 0
    if len(sys.argv) > 3:
        later = open(sys.argv[3], "rb").read()
        if len(later) != len(data) or sum(abs(a - b) for a, b in zip(data, later)) / len(data) > LIMIT / 4:
            print("moving")
            return 0
    best, best_name = None, None
    names = sorted(n for n in os.listdir(store) if n.endswith(".raw"))
    for n in names:
        ref = open(os.path.join(store, n), "rb").read()
        if len(ref) != len(data):
            continue
        d = sum(abs(a - b) for a, b in zip(ref, data)) / len(data)
        if best is None or d < best:
            best, best_name = d, n[:-4]
    if best is not None and best <= LIMIT:
        print("seen", best_name)
        return 0
    k = 1 + sum(1 for n in names if n.startswith("screen-"))
    name = "screen-%d" % k
    with open(os.path.join(store, name + ".raw"), "wb") as f:
        f.write(data)
    print("new", name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
