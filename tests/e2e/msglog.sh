#!/usr/bin/env bash
# The message log in the real engine.exe under Wine: a small game folder of its own (the demo's
# pictures, a script assembled here, a configuration written by cfgwrite) whose opening script
# shows three texts and then opens the log with the mode call. The log must slide up with the
# two earlier texts in the configured log colour (the third is still the text on screen and is
# not listed), Escape must close it again, and the program must end with 0 after the close.
set -u
. "$(dirname "$0")/lib/engine_e2e.bash"
tools="$ENGINE_HOST_BUILD/bin"
demo="$ENGINE_HOST_BUILD/demo/base"
for f in "$bin/engine.exe" "$bin/closewin.exe" "$tools/cfgwrite" "$tools/sasm" "$demo/graphic.dat"; do
  [ -f "$f" ] || { echo "msglog: $f is missing"; exit 1; }
done
main=""
cleanup_extra() { [ -n "$main" ] && kill "$main" 2>/dev/null; }

w=800 h=600
game="$work/game"
mkdir -p "$game/base"
cp "$bin/engine.exe" "$game/"
cp "$demo/graphic.dat" "$game/base/"
cat > "$work/00_log.s" <<'SRC'
    push4 0, "graphic.dat", 50, 0      ; the demo's background into layer 0
    push2 1, 0
    gLoad
    msg "The first text of the log.@N@P"
    msg "And the second one.@N@P"
    msg "The text still on the screen.@N@P"
    push1 10                           ; the message log over the game
    modeCall
stay:
    wait 1
    jmp stay
SRC
"$tools/sasm" pack "$game/base/script.dat" "$work/00_log.s" || { echo "msglog: sasm failed"; exit 1; }
cat > "$work/config.txt" <<CFG
[system]
windowTitle = E2E Log
myGamesFolder = E2ELog
frameSleepMs = 10
workMemoryMB = 16
confirmQuit = 0
screenWidth = $w
screenHeight = $h
soundEngineKind = 1
systemSound = -1 -1 -1 -1 -1
systemFontSource = -1 -1 -1
textFont = -1

[game]
# The log's text colour (yellow) and no voice channel.
@5636 u8 = 255 255 0
@5652 i32 = -1
CFG
"$tools/cfgwrite" "$work/config.txt" "$game/base/config.dat" || { echo "msglog: cfgwrite failed"; exit 1; }

# Rows of the page area (x 60 to 760) that hold log-coloured pixels, grouped into bands: one
# band per listed text line; prints "pixels bands".
yellow_bands() {
  convert "$1" -crop ${w}x${h}+0+0 +repage -depth 8 "rgb:$work/shot.rgb" 2>/dev/null || { echo "0 0"; return; }
  python3 - "$work/shot.rgb" $w $h <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
W, H = int(sys.argv[2]), int(sys.argv[3])
if len(data) != W * H * 3:
    print(0, 0)
    sys.exit()
pixels, rows = 0, []
for y in range(40, H - 40):
    n = 0
    for x in range(60, W - 40):
        r, g, b = data[(y * W + x) * 3:(y * W + x) * 3 + 3]
        if r > 200 and g > 200 and b < 90:
            n += 1
    pixels += n
    rows.append(n > 0)
bands, inside = 0, False
for on in rows:
    if on and not inside:
        bands += 1
    inside = on
print(pixels, bands)
PY
}

wine_run "$game/engine.exe" >"$work/engine.log" 2>&1 &
main=$!
pids+=("$main")
win=$(wait_window '^E2E Log \(64-bit\)$' 20) || { fail "the game window did not appear"; exit 1; }

open_pixels=0 open_bands=0
for _ in $(seq 1 40); do
  sleep 0.5
  import -window "$win" "$work/open.png" 2>/dev/null || continue
  read -r open_pixels open_bands <<<"$(yellow_bands "$work/open.png")"
  [ "$open_pixels" -gt 40 ] && break
done
if [ "$open_pixels" -gt 40 ]; then
  pass "the log opened with text in its colour ($open_pixels pixels)"
  sleep 0.5   # the slide has ended
  import -window "$win" "$work/open.png" 2>/dev/null
  read -r open_pixels open_bands <<<"$(yellow_bands "$work/open.png")"
  [ "$open_bands" = 2 ] && pass "it lists the two earlier texts, not the one on screen" \
    || fail "the log shows $open_bands text lines, not 2"
else
  fail "no log text appeared"
fi

xdotool windowfocus "$win" 2>/dev/null
sleep 0.2
xdotool keydown Escape; sleep 0.15; xdotool keyup Escape
closed_pixels=-1
for _ in $(seq 1 20); do
  sleep 0.3
  import -window "$win" "$work/closed.png" 2>/dev/null || continue
  read -r closed_pixels _ <<<"$(yellow_bands "$work/closed.png")"
  [ "$closed_pixels" = 0 ] && break
done
[ "$closed_pixels" = 0 ] && pass "Escape closed the log" || fail "the log is still shown ($closed_pixels pixels)"
if [ "$fails" -ne 0 ]; then
  mkdir -p "$ENGINE_WIN_BUILD/e2e-msglog" && cp "$work"/*.png "$work/engine.log" "$ENGINE_WIN_BUILD/e2e-msglog/" 2>/dev/null
fi

wine_run "$bin/closewin.exe" QEV_ADV_TWL "E2E Log (64-bit)" || fail "closewin found no window"
wait_exit "$main" 20
[ "$code" = 0 ] && pass "the game ended with 0 after the close" || fail "the game did not end with 0 ($code)"
main=""
[ "$fails" -eq 0 ] && echo "msglog: all passed"
exit $fails
