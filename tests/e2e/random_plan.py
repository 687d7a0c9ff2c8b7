#!/usr/bin/env python3
"""A seeded list of random inputs for the game window, one action a line, for the random-input
run and the soak. The same seed gives the same list on every machine (Python's Mersenne
Twister with an integer seed), so a failing run is replayed from its seed alone.

    random_plan.py SEED STEPS CONFIG_TXT

CONFIG_TXT is the game's configuration source: its screen size and every button rectangle of
every screen ("@OFFSET button K = X Y W H ..." in its "[screen]" section), whose insides the
clicks and drags favour, each screen as often as any other however many buttons it has, so that
the run leaves the title by its few entries and reaches the screens behind them.

Actions (client pixels of the logical screen):
    key NAME MS          press a key and hold it MS milliseconds
    click X Y BUTTON     press and release mouse button 1 (left) or 3 (right) at (X, Y)
    wheel up|down N X Y  N wheel steps with the pointer at (X, Y)
    drag X Y X2 Y2 N     press at (X, Y), move in N steps to (X2, Y2), release
    move X Y MS          move the pointer there and rest MS milliseconds
Only keys that the game reads and that neither Wine nor a window manager takes are used: no
letters (a letter answers a message box), no Alt, F1 or F10.
"""
import random
import re
import sys

# The keys with their weights; Return, Escape, the function keys of the system menu and the
# arrows are the ones the screens act on most.
KEYS = [
    ("Return", 8), ("KP_Enter", 1), ("Escape", 5), ("space", 3), ("BackSpace", 1),
    ("Up", 2), ("Down", 2), ("Left", 2), ("Right", 2),
    ("KP_8", 1), ("KP_2", 1), ("KP_4", 1), ("KP_6", 1),
    ("Prior", 2), ("Next", 2),
    ("F2", 1), ("F3", 2), ("F4", 2), ("F5", 2), ("F6", 2), ("F7", 2), ("F8", 2), ("F9", 1),
    ("F11", 1), ("F12", 1), ("grave", 1), ("Pause", 1), ("Shift_L", 1), ("Shift_R", 1),
]

BUTTON = re.compile(r"^@\d+\s+button\s+\d+\s*=\s*(-?\d+)\s+(-?\d+)\s+(\d+)\s+(\d+)")


def read_config(path):
    """The screen size and the button rectangles, a list for each screen that has any."""
    width, height, screens, section = 800, 600, {}, ""
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line.startswith("["):
                section = line
                continue
            m = re.match(r"^screenWidth\s*=\s*(\d+)", line)
            if m:
                width = int(m.group(1))
            m = re.match(r"^screenHeight\s*=\s*(\d+)", line)
            if m:
                height = int(m.group(1))
            m = BUTTON.match(line)
            if m:
                x, y, w, h = (int(v) for v in m.groups())
                if w > 0 and h > 0:
                    screens.setdefault(section, []).append((x, y, w, h))
    return width, height, [screens[k] for k in sorted(screens)]


def choose(rng, table):
    total = sum(w for _, w in table)
    r = rng.uniform(0, total)
    for item, w in table:
        r -= w
        if r <= 0:
            return item
    return table[-1][0]


def plan(seed, steps, width, height, screens):
    rng = random.Random(seed)

    def clamp(x, y):
        return min(max(x, 0), width - 1), min(max(y, 0), height - 1)

    def anywhere():
        return rng.randrange(width), rng.randrange(height)

    def on_button():
        if not screens:
            return anywhere()
        x, y, w, h = rng.choice(rng.choice(screens))
        return clamp(x + rng.randrange(w), y + rng.randrange(h))

    kinds = [("button", 34), ("click", 12), ("right", 5), ("key", 30), ("ctrl", 2),
             ("wheel", 7), ("drag", 5), ("edge", 3), ("move", 2)]
    out = []
    for _ in range(steps):
        kind = choose(rng, kinds)
        if kind == "button":
            out.append("click %d %d 1" % on_button())
        elif kind == "click":
            out.append("click %d %d 1" % anywhere())
        elif kind == "right":
            out.append("click %d %d 3" % anywhere())
        elif kind == "key":
            out.append("key %s %d" % (choose(rng, KEYS), rng.choice([60, 120, 200])))
        elif kind == "ctrl":
            # Held Control skips the text; long enough to run through several pages.
            out.append("key Control_L %d" % rng.choice([500, 1000, 2000]))
        elif kind == "wheel":
            x, y = anywhere()
            out.append("wheel %s %d %d %d" % (rng.choice(["up", "up", "down"]), rng.randint(1, 4), x, y))
        elif kind == "drag":
            x, y = on_button()
            x2, y2 = clamp(x + rng.randint(-300, 300), y + rng.randint(-40, 40))
            out.append("drag %d %d %d %d %d" % (x, y, x2, y2, rng.randint(2, 8)))
        elif kind == "edge":
            # The system menu's tab lies along an edge: rest there, then click inside the menu.
            x, y = rng.choice([(width - 2, rng.randrange(height)), (rng.randrange(width), 1)])
            out.append("move %d %d %d" % (x, y, 600))
            out.append("click %d %d 1" % on_button())
        else:
            x, y = anywhere()
            out.append("move %d %d %d" % (x, y, rng.choice([100, 400])))
    return out


def main():
    if len(sys.argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    seed, steps = int(sys.argv[1]), int(sys.argv[2])
    width, height, screens = read_config(sys.argv[3])
    for line in plan(seed, steps, width, height, screens):
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
