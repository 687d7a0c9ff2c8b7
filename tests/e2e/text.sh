#!/usr/bin/env bash
# Text on screen: under Wine a test program presents, through the graphics front and the GDI
# back buffer in a real window, a generated picture and the line "テキスト表示の確認" drawn once
# from GDI glyphs and once from a font atlas. A screenshot must equal the same frame composed
# natively everywhere outside the GDI line (the atlas line included, pixel for pixel), and the
# GDI line must be there: changed pixels inside its box, from its start to near its measured
# end, and none outside it. Then the present of a 1280 x 720 frame is timed.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/engine_e2e.bash"
show="$bin/textshow.exe"
font=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
for f in "$show" "$ENGINE_HOST_BUILD/bin/fontatlas" "$ENGINE_HOST_BUILD/bin/textframe" "$font"; do
  [ -e "$f" ] || { echo "text: $f is missing"; exit 1; }
done
pid=""
# The program is asked to quit through the scratch folder before that folder goes.
quit_show() {
  touch "$work/quit.txt"
  if [ -n "$pid" ]; then sleep 1; kill "$pid" 2>/dev/null; fi
}
trap 'quit_show; cleanup' EXIT
. "$(dirname "${BASH_SOURCE[0]}")/lib/poll.bash"

"$ENGINE_HOST_BUILD/bin/fontatlas" "$font" "$work/msg24.atlas" --cell 24 --advances || { echo "text: fontatlas failed"; exit 1; }
"$ENGINE_HOST_BUILD/bin/textframe" "$work/msg24.atlas" "$work/native.rgb" >/dev/null || { echo "text: textframe failed"; exit 1; }

wine_run "$show" show "$(winpath "$work/msg24.atlas")" "$(winpath "$work")" &
pid=$!
for _ in $(seq 1 200); do [ -f "$work/ready.txt" ] && break; sleep 0.1; done
[ -f "$work/ready.txt" ] || { echo "text: the program did not show its frame"; exit 1; }
gdi_end=$(awk '{print $2}' "$work/ready.txt")
echo "ready: $(cat "$work/ready.txt")"
cat > "$work/compare.py" <<'PY'
import sys
native = open(sys.argv[1], 'rb').read()
shot = open(sys.argv[2], 'rb').read()
gdi_end = int(sys.argv[3])
W, H = 640, 360
if len(native) != W * H * 3 or len(shot) != W * H * 3:
    print("FAIL: frame sizes", len(native), len(shot)); sys.exit(1)
# The GDI line lies in its 600 x 48 box at (20, 60); everything else must match exactly.
gx0, gy0, gx1, gy1 = 20, 60, 620, 108
bad = 0
box = [W, H, -1, -1]
inside = 0
for y in range(H):
    for x in range(W):
        i = (y * W + x) * 3
        same = native[i:i + 3] == shot[i:i + 3]
        in_gdi = gx0 <= x < gx1 and gy0 <= y < gy1
        if in_gdi:
            if not same:
                inside += 1
                box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
        elif not same:
            bad += 1
ok = True
if bad:
    print("FAIL: %d pixels outside the GDI line differ from the native frame" % bad); ok = False
else:
    print("ok: picture and atlas line equal the native composition")
# The line starts at x = 20 + 4 (plus a glyph's left bearing) and ends near 20 + its end x.
if inside < 500 or box[0] > 20 + 4 + 6 or box[2] < 20 + gdi_end - 30 or box[2] > 20 + gdi_end + 2:
    print("FAIL: GDI line: %d changed pixels, box %s, end %d" % (inside, box, gdi_end)); ok = False
else:
    print("ok: GDI line present: %d pixels in x %d..%d, y %d..%d (end %d)" % (inside, box[0], box[2], box[1], box[3], 20 + gdi_end))
sys.exit(0 if ok else 1)
PY
# The window shows the frame once it has painted it: poll the screen until it matches.
shot_matches() {
  import -window root "$work/shot.png" &&
    convert "$work/shot.png" -crop 640x360+0+0 +repage -depth 8 "rgb:$work/shot.rgb" &&
    python3 "$work/compare.py" "$work/native.rgb" "$work/shot.rgb" "$gdi_end" > "$work/compare.log"
}
poll 15 shot_matches || fails=$((fails + 1))
cat "$work/compare.log"
touch "$work/quit.txt"
wait "$pid" 2>/dev/null
pid=""

wine_run "$show" bench "$(winpath "$work")"
if [ -f "$work/bench.txt" ]; then
  echo "present of a 1280x720 frame: $(cat "$work/bench.txt")"
else
  fail "the present benchmark wrote nothing"
fi
[ "$fails" -eq 0 ] && echo "text: all passed" || echo "text: $fails failure(s)"
[ "$fails" -eq 0 ]
