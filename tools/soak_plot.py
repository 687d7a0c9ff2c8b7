#!/usr/bin/env python3
"""Plots and sums up a soak run (tools/soak.sh): memory and handles against time, as SVG and
as an ImageMagick drawing (OUT.mvg beside OUT_SVG, which `convert OUT.mvg OUT.png` renders).

    soak_plot.py SOAK_CSV LOOPS_CSV OUT_SVG OUT_SUMMARY RESULT

The verdict compares the samples after the first loop with themselves, by their highest
values, as memory in use swings between the screens: the level is the highest value in the
first third of them, the growth how far the highest value in the last third lies above it, and
the slope a least-squares line through all of them. A series grows when its growth is above
5 % of its level (memory) or above 5 handles, and its slope points the same way.
"""
import csv
import os
import sys

SERIES = [
    # column, label, scale, unit, colour, panel
    ("private_bytes", "private bytes (probe)", 1 / 1048576, "MiB", "#1f77b4", 0),
    ("rss_anon_kb", "anonymous resident (/proc)", 1 / 1024, "MiB", "#d62728", 0),
    ("vm_data_kb", "private data size (/proc)", 1 / 1024, "MiB", "#2ca02c", 0),
    ("handles", "open handles (probe)", 1, "", "#9467bd", 1),
    # Only in the run of 2026-12-19, whose probe read Wine's handle table size: that size, and
    # the open handles counted by the later probe beside it for the second half of the run.
    ("handle_table", "handle table size (first probe)", 1, "", "#8c564b", 1),
    ("handles_counted", "open handles (later probe)", 1, "", "#ff7f0e", 1),
]


def read(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def num(row, col):
    try:
        return float(row[col])
    except (KeyError, TypeError, ValueError):
        return None


def slope(xs, ys):
    n = len(xs)
    if n < 2:
        return 0.0
    mx, my = sum(xs) / n, sum(ys) / n
    sxx = sum((x - mx) ** 2 for x in xs)
    return 0.0 if sxx == 0 else sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sxx


def analyse(rows, col, scale):
    pts = [(num(r, "elapsed_s") / 60, num(r, col) * scale, int(r["loop"])) for r in rows
           if num(r, col) is not None and num(r, "elapsed_s") is not None]
    if not pts or all(p[1] == 0 for p in pts):
        return None
    after = [p for p in pts if p[2] >= 2]
    if len(after) < 3:
        return {"points": pts, "enough": False}
    third = max(1, len(after) // 3)
    level = max(p[1] for p in after[:third])
    tail = after[-third:]
    top = max(p[1] for p in tail)
    s = slope([p[0] for p in after], [p[1] for p in after]) * 60  # per hour
    first = pts[0][1]
    return {"points": pts, "enough": True, "first": first, "level": level, "top": top,
            "last": pts[-1][1], "growth": top - level, "slope": s}


def figure(rows, loops, stats):
    """The plot as drawing primitives, written out as SVG and as ImageMagick's MVG."""
    W, H, L, R, T, gap = 900, 620, 80, 30, 40, 60
    ph = (H - T - 50 - gap) // 2
    minutes = [num(r, "elapsed_s") / 60 for r in rows if num(r, "elapsed_s") is not None]
    xmax = max(minutes + [1.0])
    prims = [("text", L, 22, "Soak run: %d samples over %.0f minutes, %d loops" % (len(rows), xmax, len(loops)),
              "start", "#000", 15)]
    for panel in (0, 1):
        top = T + panel * (ph + gap)
        series = [(s, stats[s[0]]) for s in SERIES if s[5] == panel and stats.get(s[0])]
        vals = [p[1] for _, st in series for p in st["points"]]
        if not vals:
            continue
        lo, hi = min(vals), max(vals)
        pad = max((hi - lo) * 0.15, abs(hi) * 0.02, 1.0)
        lo, hi = max(0.0, lo - pad), hi + pad

        def X(m):
            return L + (W - L - R) * m / xmax

        def Y(v):
            return top + ph - ph * (v - lo) / (hi - lo)

        for i in range(6):
            v = lo + (hi - lo) * i / 5
            prims.append(("line", L, Y(v), W - R, Y(v), "#eeeeee", False))
            prims.append(("text", L - 6, Y(v) + 4, "%.1f" % v, "end", "#000", 12))
        step = max(1, int(xmax) // 12)
        for i in range(0, int(xmax) + 1, step):
            prims.append(("text", X(i), top + ph + 16, "%d" % i, "middle", "#000", 12))
        for lp in loops:
            m = num(lp, "start_s") / 60
            prims.append(("line", X(m), top, X(m), top + ph, "#bbbbbb", True))
        prims.append(("rect", L, top, W - L - R, ph, "#888888"))
        unit = series[0][0][3]
        prims.append(("text", L, top - 6, unit or "count", "start", "#000", 12))
        for n, ((col, label, _, _, colour, _), st) in enumerate(series):
            prims.append(("poly", [(X(p[0]), Y(p[1])) for p in st["points"]], colour))
            prims.append(("text", L + 10 + 260 * n, top + 16, label, "start", colour, 12))
    prims.append(("text", (L + W - R) // 2, H - 12, "minutes (dashed lines: start of each loop)", "middle", "#000", 12))
    return W, H, prims


def write_svg(path, W, H, prims):
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" font-family="sans-serif">' % (W, H),
           '<rect width="100%" height="100%" fill="white"/>']
    for p in prims:
        if p[0] == "text":
            _, x, y, text, anchor, colour, size = p
            out.append('<text x="%.1f" y="%.1f" text-anchor="%s" fill="%s" font-size="%d">%s</text>'
                       % (x, y, anchor, colour, size, text))
        elif p[0] == "line":
            dash = ' stroke-dasharray="3,3"' if p[6] else ""
            out.append('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="%s"%s/>' % (p[1:6] + (dash,)))
        elif p[0] == "rect":
            out.append('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="none" stroke="%s"/>' % p[1:])
        elif p[0] == "poly":
            pts = " ".join("%.1f,%.1f" % q for q in p[1])
            out.append('<polyline fill="none" stroke="%s" stroke-width="1.8" points="%s"/>' % (p[2], pts))
    out.append("</svg>")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def write_mvg(path, W, H, prims, font):
    out = ["viewbox 0 0 %d %d" % (W, H), "fill white", "rectangle 0,0 %d,%d" % (W, H)]
    if font:
        out.append("font '%s'" % font)
    gravity = {"start": "", "middle": 0.5, "end": 1.0}
    for p in prims:
        if p[0] == "text":
            _, x, y, text, anchor, colour, size = p
            # MVG has no text anchor: shift by an estimate of the text's width.
            shift = gravity[anchor] * len(text) * size * 0.55 if anchor != "start" else 0
            out += ["stroke none", "fill '%s'" % colour, "font-size %d" % size,
                    "text %.1f,%.1f '%s'" % (x - shift, y, text.replace("'", ""))]
        elif p[0] == "line":
            out += ["fill none", "stroke '%s'" % p[5], "stroke-width 1",
                    "stroke-dasharray %s" % ("3 3" if p[6] else "none"),
                    "line %.1f,%.1f %.1f,%.1f" % p[1:5], "stroke-dasharray none"]
        elif p[0] == "rect":
            out += ["fill none", "stroke '%s'" % p[5], "stroke-width 1",
                    "rectangle %.1f,%.1f %.1f,%.1f" % (p[1], p[2], p[1] + p[3], p[2] + p[4])]
        elif p[0] == "poly" and len(p[1]) >= 2:
            out += ["fill none", "stroke '%s'" % p[2], "stroke-width 1.8",
                    "polyline " + " ".join("%.1f,%.1f" % q for q in p[1])]
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def main():
    if len(sys.argv) != 6:
        sys.stderr.write(__doc__)
        return 2
    rows, loops = read(sys.argv[1]), read(sys.argv[2])
    stats = {s[0]: analyse(rows, s[0], s[2]) for s in SERIES}
    W, H, prims = figure(rows, loops, stats)
    write_svg(sys.argv[3], W, H, prims)
    # The same plot for ImageMagick to make a PNG of (it has no SVG renderer of its own here).
    fonts = [f for f in ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",) if os.path.exists(f)]
    write_mvg(os.path.splitext(sys.argv[3])[0] + ".mvg", W, H, prims, fonts[0] if fonts else "")
    lines = ["soak: %d samples, %d loops, run %s" % (len(rows), len(loops),
                                                     "completed" if sys.argv[5] == "0" else "FAILED")]
    grows = False
    for col, label, _, unit, _, _ in SERIES:
        st = stats[col]
        if rows and col not in rows[0]:
            continue
        if st is None:
            lines.append("%s: not reported" % label)
            continue
        if not st["enough"]:
            lines.append("%s: too few samples after the first loop" % label)
            continue
        limit = 5.0 if col.startswith("handles") else 0.05 * st["level"]
        g = st["growth"] > limit and st["slope"] > 0
        grows = grows or g
        lines.append("%s: start %.1f, highest in the first third after the first loop %.1f, in the last third %.1f, end %.1f %s; "
                     "slope after the first loop %+.2f %s/hour: %s"
                     % (label, st["first"], st["level"], st["top"], st["last"], unit, st["slope"], unit,
                        "GROWS" if g else "no growth"))
    lines.append("verdict: %s" % ("growth after the first loop" if grows else "no growth after the first loop"))
    with open(sys.argv[4], "w") as f:
        f.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
