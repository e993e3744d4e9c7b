#!/usr/bin/env bash
# bench/window_cost.sh [SECONDS] [BUILD_DIR] [BASE_BUILD_DIR]: what the window
# costs, the program's process and its X server together, against the
# yardstick, side by side in one run.
#
# Each case runs for SECONDS (default 10) after a second of warm-up, under
# Xvfb (1920 x 1080), at three sizes: the default window (960 x 720), --scale 4
# (1280 x 960) and --fullscreen (1920 x 1080, the picture 1440 x 1080). Beside
# the program, at the same time and each in an X server of its own, run the
# yardstick (bare_sdl_loop's surface loop at the program's own rate and
# window size: the whole picture converted, stretched and sent every frame)
# and, with BASE_BUILD_DIR, the same program as built there. The cases:
# every program as it starts, cube_keys turning (Right, Down and Page Down
# typed once its window shows) and cube_keys standing still.
#
# Columns: CPU per second of running (all threads, /proc/PID/task/*/schedstat)
# of the program (client) and of its X server (x), of the yardstick and of
# the base; ratio is (client + x) over the yardstick's (client + x), base_ratio
# the same for the base; c_ratio the clients alone; fps the program's
# presents a second (ANAGLYPH_PRESENT_LOG); floor the CPU of a process that
# does nothing but sleep to each of the program's frame times (bare_sdl_loop's
# sleep step, no window), the least that waking at that rate costs here. Every X server's screen is grabbed
# at the end of its case: one that shows nothing fails the script, since a
# loop that draws nothing measures nothing. Noisy while the machine is busy:
# the ratios, taken side by side, hold steadier than the times.
set -euo pipefail
FAIL_NOW=1
. "$(dirname "${BASH_SOURCE[0]}")/../tests/support/script_test.sh"
SECONDS_RUN=${1:-10}
BUILD=$(cd "${2:-$ROOT/build}" && pwd)
BASE=${3:+$(cd "$3" && pwd)}
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
for tool in xdotool import convert; do
  command -v $tool >/dev/null || { echo "bench/window_cost.sh needs $tool" >&2; exit 1; }
done
[ -x "$BUILD/bare_sdl_loop" ] || { echo "no $BUILD/bare_sdl_loop: build with -DANAGLYPH_BENCH=ON" >&2; exit 1; }

RETRACE_NS=14268184 # 1e9 / 70.086
# name, the interval it paces itself by, and what the case does.
CASES=(star_wander:100000000 star_circle:100000000 point_wave:100000000 cube_spin:100000000
  surface_spin:100000000 skull_view:20000000 cube_keys:$RETRACE_NS:turning cube_keys:$RETRACE_NS:still)
SIZES=(default scale4 fullscreen)
CASE_FILTER=${CASE_FILTER:-}  # e.g. CASE_FILTER=cube_keys: only the cases whose name matches
SIZE_FILTER=${SIZE_FILTER:-}

cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d\n", s }'; }

# launch DISPLAY DIR LOG BINARY ARGS...: the program in the background; PID in LAUNCHED.
launch() {
  local display=$1 dir=$2 log=$3
  shift 3
  (cd "$dir" && DISPLAY=$display ANAGLYPH_PRESENT_LOG=$log exec "$@" >/dev/null 2>>"$WORK/programs.err") &
  LAUNCHED=$!
  started $LAUNCHED
}

# await_window DISPLAY NAME: the window's id, once it shows; it gets the keyboard.
await_window() {
  local win= i
  for i in $(seq 300); do
    win=$(DISPLAY=$1 xdotool search --onlyvisible --name "^$2" 2>/dev/null | head -1) || true
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || fail "no window for $2 on $1; the programs said: $(tail -5 "$WORK/programs.err" 2>/dev/null)"
  DISPLAY=$1 xdotool mousemove --window "$win" 20 20
  DISPLAY=$1 xdotool windowfocus "$win" 2>/dev/null || true
  echo "$win"
}

# drawn DISPLAY TAG: appends the screen's mean brightness (0 to 1) to SHOTS;
# fails on a black one.
drawn() {
  DISPLAY=$1 import -window root "$WORK/$2.png"
  local mean
  mean=$(convert "$WORK/$2.png" -format '%[fx:mean]' info:)
  awk -v m="$mean" 'BEGIN { exit !(m > 0) }' || fail "$2 drew nothing beside $label at $size: its screen is black"
  SHOTS+=$(printf ' %.4f' "$mean")
}

presents_per_s() {  # LOG FROM_NS TO_NS
  awk -v from="$2" -v to="$3" '$1 >= from && $1 < to { n++ } END { printf "%.1f", n * 1e9 / (to - from) }' "$1"
}

printf '%-22s %-10s | %8s %8s | %8s %8s | %6s %6s | %8s %8s %6s | %6s | %6s | %s\n' case size client x \
  yard yard_x ratio c_ratio base base_x base_r floor fps "drawn (program yardstick base)"
for entry in "${CASES[@]}"; do
  IFS=: read -r name interval what <<<"$entry"
  label=$name${what:+ $what}
  [ -z "$CASE_FILTER" ] || [[ $label == *$CASE_FILTER* ]] || continue
  [ -x "$BUILD/$name" ] || continue
  dir=$WORK
  [ "$name" = skull_view ] && dir=$ROOT/data # skull.dot is read from there
  for size in "${SIZES[@]}"; do
    [ -z "$SIZE_FILTER" ] || [ "$size" = "$SIZE_FILTER" ] || continue
    case $size in
    default) options=() yard_size=960x720 ;;
    scale4) options=(--scale 4) yard_size=1280x960 ;;
    fullscreen) options=(--fullscreen) yard_size=fullscreen ;;
    esac
    start_xvfb -screen 0 1920x1080x24
    dp=$DISPLAY xp=$XVFB_PID
    start_xvfb -screen 0 1920x1080x24
    dy=$DISPLAY xy=$XVFB_PID
    db= xb=
    if [ -n "$BASE" ]; then
      start_xvfb -screen 0 1920x1080x24
      db=$DISPLAY xb=$XVFB_PID
    fi
    rm -f "$WORK"/*.log
    launch "$dp" "$dir" "$WORK/program.log" "$BUILD/$name" "${options[@]}"
    pid=$LAUNCHED
    DISPLAY=$dy "$BUILD/bare_sdl_loop" "$interval" $((SECONDS_RUN + 3)) "$WORK/yard.log" surface "$yard_size" \
      2>"$WORK/yard.err" &
    yard=$!
    started $yard
    "$BUILD/bare_sdl_loop" "$interval" $((SECONDS_RUN + 3)) "$WORK/floor.log" sleep &
    floor=$!
    started $floor
    base=
    if [ -n "$BASE" ]; then
      launch "$db" "$dir" "$WORK/base.log" "$BASE/$name" "${options[@]}"
      base=$LAUNCHED
    fi
    win=$(await_window "$dp" "$name")
    [ -n "$BASE" ] && bwin=$(await_window "$db" "$name")
    if [ "$what" = turning ]; then
      DISPLAY=$dp xdotool key --window "$win" Right Down Next
      [ -n "$BASE" ] && DISPLAY=$db xdotool key --window "$bwin" Right Down Next
    fi
    sleep 1
    t0=$(date +%s%N)
    unset c0 c1
    declare -A c0=() c1=()
    for p in $pid $xp $yard $xy $base $xb $floor; do c0[$p]=$(cpu_ns $p); done
    sleep "$SECONDS_RUN"
    for p in $pid $xp $yard $xy $base $xb $floor; do c1[$p]=$(cpu_ns $p); done
    t1=$(date +%s%N)
    SHOTS=
    drawn "$dp" program
    drawn "$dy" yardstick
    [ -z "$BASE" ] || drawn "$db" base
    log0=$(head -1 "$WORK/program.log" 2>/dev/null || echo 0)
    # The present log counts from the host's start: the window's start is near the launch.
    fps=$(presents_per_s "$WORK/program.log" $((log0 + 1000000000)) $((log0 + 1000000000 + SECONDS_RUN * 1000000000)))
    ms() { awk -v a="$1" -v b="$2" -v s="$SECONDS_RUN" 'BEGIN { printf "%.2f", (b - a) / 1e6 / s }'; }
    client=$(ms "${c0[$pid]}" "${c1[$pid]}") x=$(ms "${c0[$xp]}" "${c1[$xp]}")
    yc=$(ms "${c0[$yard]}" "${c1[$yard]}") yx=$(ms "${c0[$xy]}" "${c1[$xy]}")
    fc=$(ms "${c0[$floor]}" "${c1[$floor]}")
    bc=- bx=- br=-
    if [ -n "$BASE" ]; then
      bc=$(ms "${c0[$base]}" "${c1[$base]}") bx=$(ms "${c0[$xb]}" "${c1[$xb]}")
      br=$(awk -v a="$bc" -v b="$bx" -v c="$yc" -v d="$yx" 'BEGIN { printf "%.2f", (a + b) / (c + d) }')
    fi
    awk -v l="$label" -v z="$size" -v a="$client" -v b="$x" -v c="$yc" -v d="$yx" -v e="$bc" -v f="$bx" \
      -v g="$br" -v h="$fc" -v fps="$fps" -v s="$SHOTS" 'BEGIN {
        printf "%-22s %-10s | %8.2f %8.2f | %8.2f %8.2f | %6.2f %6.2f | %8s %8s %6s | %6.2f | %6s | %s\n", l, z, a, b, c, d,
          (a + b) / (c + d), a / c, e, f, g, h, fps, s }'
    for p in $pid $base; do kill -TERM "$p" 2>/dev/null || true; done
    for p in $pid $base; do wait "$p" 2>/dev/null || true; done
    wait $yard || { echo "the yardstick failed beside $label:" >&2; cat "$WORK/yard.err" >&2; exit 1; }
    wait $floor || { echo "the floor's sleep loop failed beside $label" >&2; exit 1; }
    for p in $xp $xy $xb; do kill "$p" 2>/dev/null || true; done
    for p in $xp $xy $xb; do wait "$p" 2>/dev/null || true; done
  done
done
