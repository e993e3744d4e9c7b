#!/usr/bin/env bash
# bench/window_pacing.sh [SECONDS] [BUILD_DIR]: the window's pacing and CPU cost.
#
# Under Xvfb, each program that is built runs for SECONDS (default 10) after a
# second of warm-up, with ANAGLYPH_PRESENT_LOG recording its presents; beside
# it, at the same time and each in an X server of its own, bench's
# bare_sdl_loop presents at the program's target rate in a window of the same
# size, once through the SDL renderer ("bare") and once blitting into the
# window's own pixels ("blit"). For each it prints the CPU used per second of
# running (all threads, from /proc/PID/stat) and the median and
# 99th-percentile interval between presents; ratio is the program's CPU over
# the bare loop's, err% the program's median off its target.
# window_probe (built with the tests) stands in for a retrace-paced program.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
SECONDS_RUN=${1:-10}
BUILD=$(cd "${2:-$ROOT/build}" && pwd)
WORK=$(mktemp -d)
PIDS=()
cleanup() {
  local pid
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
export MESA_SHADER_CACHE_DIR=$WORK/mesa-cache
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
[ -x "$BUILD/bare_sdl_loop" ] || { echo "no $BUILD/bare_sdl_loop: build with -DANAGLYPH_BENCH=ON" >&2; exit 1; }

RETRACE_NS=14268184  # 1e9 / 70.086
# name and target frame interval: DelayMs(100), DelayMs(20) or the retrace.
PROGRAMS=(star_wander:100000000 star_circle:100000000 cube_spin:100000000 point_wave:100000000
  surface_spin:100000000 skull_view:20000000 cube_keys:$RETRACE_NS window_probe:$RETRACE_NS)

start_x() {  # start_x TAG: a fresh X server, its display in DISP
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/$1.display" >/dev/null 2>&1 &
  PIDS+=($!)
  local i
  for i in $(seq 100); do
    [ -s "$WORK/$1.display" ] && break
    sleep 0.1
  done
  DISP=":$(head -1 "$WORK/$1.display")"
}

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }

# stats FILE FROM_NS: median and 99th percentile of the intervals, in ms.
stats() {
  awk -v from="$2" 'NR > 1 && $1 >= from { print ($1 - prev) / 1e6 } { prev = $1 }' "$1" | sort -n |
    awk '{ v[NR] = $1 } END { if (NR == 0) { print "- -"; exit }
         m = v[int((NR + 1) / 2)]; p = v[int(NR * 0.99 + 0.999)]; if (p == "") p = v[NR];
         printf "%.3f %.3f %d\n", m, p, NR }'
}

hz=$(getconf CLK_TCK)
printf '%-13s %9s | %8s %8s %6s %8s | %9s %9s %7s | %9s %9s | %9s %9s\n' program target_ms cpu_ms/s \
  bare_ms/s ratio blit_ms/s median_ms p99_ms err% bare_med bare_p99 blit_med blit_p99
for entry in "${PROGRAMS[@]}"; do
  name=${entry%%:*}
  interval=${entry##*:}
  [ -x "$BUILD/$name" ] || continue
  dir=$WORK
  [ "$name" = skull_view ] && [ -d "$ROOT/data" ] && dir=$ROOT/data  # skull.dot is read from there
  start_x "$name-a"
  da=$DISP
  start_x "$name-b"
  db=$DISP
  start_x "$name-c"
  dc=$DISP
  rm -f "$WORK/$name.log" "$WORK/$name.bare"
  (cd "$dir" && DISPLAY=$da ANAGLYPH_PRESENT_LOG=$WORK/$name.log exec "$BUILD/$name" >/dev/null 2>"$WORK/$name.err") &
  pid=$!
  PIDS+=($pid)
  DISPLAY=$db "$BUILD/bare_sdl_loop" "$interval" $((SECONDS_RUN + 2)) "$WORK/$name.bare" 2>/dev/null &
  bare=$!
  PIDS+=($bare)
  DISPLAY=$dc "$BUILD/bare_sdl_loop" "$interval" $((SECONDS_RUN + 2)) "$WORK/$name.blit" surface 2>/dev/null &
  blit=$!
  PIDS+=($blit)
  sleep 1
  a0=$(cpu_ticks $pid)
  b0=$(cpu_ticks $bare)
  c0=$(cpu_ticks $blit)
  sleep "$SECONDS_RUN"
  a1=$(cpu_ticks $pid)
  b1=$(cpu_ticks $bare)
  c1=$(cpu_ticks $blit)
  kill -TERM $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  wait $bare 2>/dev/null || true
  wait $blit 2>/dev/null || true
  read -r med p99 _ < <(stats "$WORK/$name.log" 1000000000)
  read -r bmed bp99 _ < <(stats "$WORK/$name.bare" 1000000000)
  read -r cmed cp99 _ < <(stats "$WORK/$name.blit" 1000000000)
  awk -v n="$name" -v t="$interval" -v a=$((a1 - a0)) -v b=$((b1 - b0)) -v c=$((c1 - c0)) -v hz="$hz" \
    -v s="$SECONDS_RUN" -v m="$med" -v p="$p99" -v bm="$bmed" -v bp="$bp99" -v cm="$cmed" -v cp="$cp99" 'BEGIN {
      ca = a * 1000 / hz / s; cb = b * 1000 / hz / s; cc = c * 1000 / hz / s;
      printf "%-13s %9.3f | %8.1f %8.1f %6.2f %8.1f | %9s %9s %+7.2f | %9s %9s | %9s %9s\n", n, t / 1e6, ca, cb,
        (cb > 0 ? ca / cb : 0), cc, m, p, (m - t / 1e6) * 100 / (t / 1e6), bm, bp, cm, cp }'
done
