#!/usr/bin/env bash
# term_e2e.sh CASE BUILD_DIR [SECONDS]: the programs in a terminal, in tmux at a
# fixed size with truecolour and no display. Each case has a tmux server of
# its own. SECONDS (default 2) is how soon a scene must show. Cases:
#   scenes    all seven programs: red and blue cells, the red view right of the
#             blue; Escape (any key for star_circle, point_wave) ends with 0
#             and the banner
#   keys      cube_keys stands still until Right, then turns
#   break     Ctrl+C, in all seven: 255, no banner
#   signals   SIGTERM and SIGHUP: 255; SIGSEGV: the signal's own death
#   error     skull_view without its point file: 2, the report on the screen
#   resize    the picture follows the terminal's size: 4:3, centred, all of it drawn anew
#   views     Ctrl+F6 shows the next view (red-cyan: cyan for blue), Ctrl+Shift+F6
#             the one before; the program never sees them
# After every way out, the terminal's settings (stty -g) and modes (alternate
# screen, cursor, keypad) are what they were before the program.
set -euo pipefail
CASE=$1
BUILD=$(cd "$2" && pwd)
LIMIT=${3:-2}
SOURCE=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
WORK=$(mktemp -d)
SOCKET=
COLUMNS_=160
ROWS_=50
BANNER="Written in a fit of 3D experimentation in 1993."
unset DISPLAY
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

cleanup() {
  local socket
  for socket in "$WORK"/*.sock; do tmux -S "$socket" kill-server 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL ($CASE): $*" >&2
  if [ -e "$WORK/pane.txt" ]; then echo "--- the pane" >&2; head -60 "$WORK/pane.txt" >&2; fi
  for f in "$WORK"/*/err; do [ -s "$f" ] && { echo "--- $f" >&2; head -20 "$f" >&2; }; done
  exit 1
}

tm() { tmux -S "$SOCKET" "$@"; }

# The program's command, started plainly: with no display it takes the
# terminal. ARGS, when set, follow it.
ARGS=
command_for() {
  echo "$BUILD/$1 $ARGS"
}

# start NAME TAG [DIR]: a fresh pane running NAME in DIR (default data/, where
# skull_view finds its point file), with the settings read before and after.
start() {
  local name=$1 tag=$2 dir=${3:-$SOURCE/data}
  RUN=$WORK/$tag
  mkdir -p "$RUN"
  cat >"$RUN/pane.sh" <<SCRIPT
cd "$dir"
while [ ! -e "$RUN/go" ]; do sleep 0.02; done
stty -g >"$RUN/before"
sh -c 'echo \$\$ >"$RUN/pid"; exec "\$@"' sh $(command_for "$name") 2> >(tee "$RUN/err" >&2)
echo \$? >"$RUN/rc"
stty -g >"$RUN/after"
exec sleep 600
SCRIPT
  # A server of its own each time: one told to end may still hold its socket.
  if [ -n "$SOCKET" ]; then tm kill-server 2>/dev/null || true; fi
  SOCKET=$WORK/$tag.sock
  env -u WAYLAND_DISPLAY ${DISPLAY:+DISPLAY=$DISPLAY} COLORTERM=truecolor \
    tmux -S "$SOCKET" -f /dev/null new-session -d -x "$COLUMNS_" -y "$ROWS_" "bash $RUN/pane.sh"
  tm set -g escape-time 10
  tm set -g remain-on-exit on
  MODES_BEFORE=$(modes)
  touch "$RUN/go"
  wait_for "$RUN/pid" 5 || fail "$name did not start"
  PID=$(cat "$RUN/pid")
}

modes() { tm display -p '#{alternate_on} #{cursor_flag} #{keypad_cursor_flag} #{keypad_flag} #{insert_flag} #{wrap_flag}'; }

# wait_for FILE SECONDS: until FILE exists and is not empty.
wait_for() {
  local i
  for i in $(seq $(($2 * 50))); do
    [ -s "$1" ] && return 0
    sleep 0.02
  done
  return 1
}

capture() { tm capture-pane -p -e -N >"$WORK/pane.txt"; }

# scene_shows: true once the pane shows red and blue, the red view right.
scene_shows() {
  capture
  "$BUILD/pane_check" scene "$WORK/pane.txt" "$COLUMNS_" "$ROWS_" >"$WORK/scene.txt"
}

# expect_scene NAME: within LIMIT seconds of the start.
expect_scene() {
  local start=$(date +%s%N) now
  while ! scene_shows; do
    now=$(date +%s%N)
    [ $(((now - start) / 1000000)) -lt $((LIMIT * 1000)) ] || fail "$1: no red and blue scene within $LIMIT s: $(cat "$WORK/scene.txt")"
    kill -0 "$PID" 2>/dev/null || fail "$1 ended before its scene showed"
    sleep 0.1
  done
}

# ended CODE [banner|nobanner|TEXT]: the program ended with CODE and gave the terminal back.
ended() {
  local code=$1 want=${2:-}
  wait_for "$RUN/after" 10 || fail "the program did not end"
  [ "$(cat "$RUN/rc")" = "$code" ] || fail "exit code $(cat "$RUN/rc"), not $code"
  cmp -s "$RUN/before" "$RUN/after" || fail "stty -g before: $(cat "$RUN/before"), after: $(cat "$RUN/after")"
  local after
  after=$(modes)
  [ "$after" = "$MODES_BEFORE" ] || fail "modes before: $MODES_BEFORE, after: $after"
  tm capture-pane -p >"$WORK/pane.txt"
  case $want in
    banner) grep -qF "$BANNER" "$WORK/pane.txt" || fail "no banner after exit code $code" ;;
    nobanner) ! grep -qF "$BANNER" "$WORK/pane.txt" || fail "a banner after exit code $code" ;;
    '') ;;
    *) grep -qF "$want" "$WORK/pane.txt" || fail "'$want' not on the screen" ;;
  esac
  return 0
}

case $CASE in
  scenes)
    for name in cube_keys cube_spin star_wander star_circle point_wave skull_view surface_spin; do
      start "$name" "$name"
      expect_scene "$name"
      echo "$name: $(cat "$WORK/scene.txt")"
      case $name in
        star_circle | point_wave) tm send-keys q ;;
        *) tm send-keys Escape ;;
      esac
      ended 0 banner
    done
    ;;
  keys)
    start cube_keys keys
    expect_scene cube_keys
    capture
    cp "$WORK/pane.txt" "$WORK/still1.txt"
    sleep 0.5
    capture
    cmp -s "$WORK/still1.txt" "$WORK/pane.txt" || fail "cube_keys turned before a key"
    tm send-keys Right
    sleep 0.5
    capture
    cp "$WORK/pane.txt" "$WORK/turning1.txt"
    sleep 0.3
    capture
    ! cmp -s "$WORK/still1.txt" "$WORK/turning1.txt" || fail "cube_keys did not turn after Right"
    ! cmp -s "$WORK/turning1.txt" "$WORK/pane.txt" || fail "cube_keys stopped turning after Right"
    tm send-keys Escape
    ended 0 banner
    ;;
  break)
    for name in cube_keys cube_spin star_wander star_circle point_wave skull_view surface_spin; do
      start "$name" "break_$name"
      expect_scene "$name"
      tm send-keys C-c
      ended 255 nobanner
    done
    ;;
  signals)
    for signal in TERM HUP; do
      start cube_spin "sig$signal"
      expect_scene cube_spin
      kill -s "$signal" "$PID"
      ended 255 nobanner
    done
    start cube_spin sigSEGV
    expect_scene cube_spin
    kill -s SEGV "$PID"
    ended $((128 + $(kill -l SEGV))) nobanner
    ;;
  error)
    mkdir -p "$WORK/empty"
    start skull_view error "$WORK/empty"
    ended 2 "Runtime error 002 at "
    grep -q "Runtime error 002 at " "$RUN/err" || fail "the report did not go to standard error"
    grep -qxF "skull.dot was not found in $(cd "$WORK/empty" && pwd -P)." "$RUN/err" ||
      fail "no line on the point file after the report: $(cat "$RUN/err")"
    ;;
  resize)
    start cube_spin resize
    expect_scene cube_spin
    tm capture-pane -p -e -N >"$WORK/pane.txt"
    extent=$("$BUILD/pane_check" extent "$WORK/pane.txt" "$COLUMNS_" "$ROWS_")
    [ "$extent" = "13 0 50" ] || fail "the picture starts at column, row and spans rows $extent, not 13 0 50"
    COLUMNS_=100
    ROWS_=40
    tm resize-window -x "$COLUMNS_" -y "$ROWS_"
    tm send-keys -R  # the pane's screen cleared behind the program's back: only a redraw fills it
    for i in $(seq 50); do
      tm capture-pane -p -e -N >"$WORK/pane.txt"
      extent=$("$BUILD/pane_check" extent "$WORK/pane.txt" "$COLUMNS_" "$ROWS_")
      [ "$extent" = "0 1 38" ] && break
      sleep 0.1
    done
    [ "$extent" = "0 1 38" ] || fail "after the resize the picture starts at column, row and spans rows $extent, not 0 1 38"
    expect_scene cube_spin
    tm send-keys Escape
    ended 0 banner
    ;;
  views)
    start cube_spin views
    expect_scene cube_spin
    colours() {
      capture
      "$BUILD/pane_check" colours "$WORK/pane.txt" "$COLUMNS_" "$ROWS_"
    }
    # until CONDITION-ON-COUNTS: waits up to 3 s for the pane's colours.
    until_colours() {
      local i counts
      for i in $(seq 30); do
        counts=$(colours)
        read -r _ red _ blue _ cyan _ grey <<<"$counts"
        eval "$1" && return 0
        sleep 0.1
      done
      fail "the pane's colours ($counts) never met: $1"
    }
    tm send-keys C-F6
    until_colours '[ "$blue" -eq 0 ] && [ "$cyan" -gt 0 ] && [ "$red" -gt 0 ]'
    tm send-keys C-S-F6
    until_colours '[ "$blue" -gt 0 ] && [ "$cyan" -eq 0 ]'
    tm send-keys C-S-F6  # back past the anaglyph: the wiggle's grey pictures
    until_colours '[ "$blue" -eq 0 ] && [ "$red" -eq 0 ] && [ "$grey" -gt 0 ]'
    tm send-keys Escape
    ended 0 banner
    # Asked for on the command line, with a display there too.
    ARGS="--host terminal --view red-cyan"
    DISPLAY=:999 start cube_spin views_option
    until_colours '[ "$blue" -eq 0 ] && [ "$cyan" -gt 0 ] && [ "$red" -gt 0 ]'
    tm send-keys Escape
    ended 0 banner
    ;;
  *)
    echo "unknown case $CASE" >&2
    exit 2
    ;;
esac
echo "ok ($CASE)"
