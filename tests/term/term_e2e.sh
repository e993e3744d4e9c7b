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
#   plain     no picture where TERM is dumb or unset: one line, exit 1, no
#             escape sequence; a locale that is not UTF-8: a picture with no
#             byte beyond ASCII
#   halves    a cell with one lit half draws it as the glyph's ink over the dark
#             half (cube_spin, star_circle, skull_view)
#   views     Ctrl+F6 shows the next view (red-cyan: cyan for blue), Ctrl+Shift+F6
#             the one before; the program never sees them; --view; the wiggle
#             turns on a still frame too
# After every way out, the terminal's settings (stty -g) and modes (alternate
# screen, cursor, keypad) are what they were before the program.
# Only the scenes' SECONDS is a time the programs must keep; every other wait
# is for a condition, with a deadline (PATIENCE) far beyond what a loaded
# machine needs.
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
PATIENCE=30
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
# VARIABLES, when set, are NAME=VALUE words for its environment.
VARIABLES=
command_for() {
  echo "${VARIABLES:+env $VARIABLES }$BUILD/$1 $ARGS"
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
  # OUTPUT, when set, is a file that gets every byte written to the pane.
  if [ -n "${OUTPUT:-}" ]; then tm pipe-pane -o "cat >>'$OUTPUT'"; fi
  touch "$RUN/go"
  wait_for "$RUN/pid" $PATIENCE || fail "$name did not start"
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

# expect_scene NAME [SECONDS]: within SECONDS (default PATIENCE) of the start.
expect_scene() {
  local limit=${2:-$PATIENCE} start=$(date +%s%N) now
  while ! scene_shows; do
    now=$(date +%s%N)
    [ $(((now - start) / 1000000)) -lt $((limit * 1000)) ] || fail "$1: no red and blue scene within $limit s: $(cat "$WORK/scene.txt")"
    kill -0 "$PID" 2>/dev/null || fail "$1 ended before its scene showed"
    sleep 0.1
  done
}

# until_true WHAT CONDITION: until CONDITION (a command) holds; else fails
# saying WHAT, and what the condition last put in $seen.
until_true() {
  local i
  seen=
  for i in $(seq $((PATIENCE * 10))); do
    eval "$2" && return 0
    sleep 0.1
  done
  fail "$1${seen:+ (seen: $seen)}"
}

# until_pane WHAT CONDITION: the same, on a fresh capture of the pane each time.
until_pane() { until_true "$1" "capture && { $2; }"; }

# extent_is "COLUMN ROW ROWS": where the picture is in the pane.
extent_is() {
  seen=$("$BUILD/pane_check" extent "$WORK/pane.txt" "$COLUMNS_" "$ROWS_")
  [ "$seen" = "$1" ]
}

# expect_still: until two captures a tenth of a second apart agree, so the
# picture is whole (not caught half drawn); it stays in $WORK/still.txt.
expect_still() {
  capture
  cp "$WORK/pane.txt" "$WORK/still.txt"
  until_pane "the picture never held still" 'cmp -s "$WORK/still.txt" "$WORK/pane.txt" || { cp "$WORK/pane.txt" "$WORK/still.txt"; false; }'
}

# ended CODE [banner|nobanner|TEXT]: the program ended with CODE and gave the terminal back.
ended() {
  local code=$1 want=${2:-}
  wait_for "$RUN/after" $PATIENCE || fail "the program did not end"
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
      expect_scene "$name" "$LIMIT"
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
    expect_still
    sleep 0.5  # what a key would have shown by now (ten frames or more)
    capture
    cmp -s "$WORK/still.txt" "$WORK/pane.txt" || fail "cube_keys turned before a key"
    tm send-keys Right
    until_pane "cube_keys did not turn after Right" '! cmp -s "$WORK/still.txt" "$WORK/pane.txt"'
    cp "$WORK/pane.txt" "$WORK/turning.txt"
    until_pane "cube_keys stopped turning after Right" '! cmp -s "$WORK/turning.txt" "$WORK/pane.txt"'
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
    until_pane "the picture does not start at column 13, row 0 and span 50 rows" 'extent_is "13 0 50"'
    # The pane's screen cleared behind the program's back, before the resize:
    # only the whole picture drawn anew after it fills the pane again.
    tm send-keys -R
    COLUMNS_=100
    ROWS_=40
    tm resize-window -x "$COLUMNS_" -y "$ROWS_"
    until_pane "after the resize the picture does not start at column 0, row 1 and span 38 rows" 'extent_is "0 1 38"'
    expect_scene cube_spin
    tm send-keys Escape
    ended 0 banner
    ;;
  plain)
    for variables in "TERM=dumb" "-u TERM"; do
      rc=0
      script -q -e -c "env -u DISPLAY $variables $BUILD/cube_spin" "$WORK/typescript" </dev/null >/dev/null 2>&1 || rc=$?
      [ "$rc" = 1 ] || fail "$variables: exit code $rc, not 1"
      sed '/^Script started/d; /^Script done/d; /^$/d' "$WORK/typescript" >"$WORK/said"
      [ "$(wc -l <"$WORK/said")" = 1 ] || fail "$variables: not one line: $(cat "$WORK/said")"
      grep -q "cannot show the picture" "$WORK/said" || fail "$variables: $(cat "$WORK/said")"
      ! grep -q $'\x1b' "$WORK/said" || fail "$variables: an escape sequence written"
    done
    VARIABLES="LC_ALL=C"
    OUTPUT=$WORK/c_locale.out
    start cube_spin c_locale
    expect_scene cube_spin
    tm send-keys Escape
    ended 0 banner
    # The picture's bytes: from the alternate screen on to its end.
    perl -0777 -ne 'print $1 if /\e\[\?1049h(.*)\e\[\?1049l/s' "$OUTPUT" >"$WORK/picture"
    [ -s "$WORK/picture" ] || fail "no picture written in the C locale"
    ! LC_ALL=C grep -q $'[\x80-\xff]' "$WORK/picture" || fail "bytes beyond ASCII in the picture in the C locale"
    ;;
  halves)
    for name in cube_spin star_circle skull_view; do
      start "$name" "halves_$name"
      expect_scene "$name"
      read -r one dark < <("$BUILD/pane_check" halves "$WORK/pane.txt" "$COLUMNS_" "$ROWS_")
      echo "$name: $one cells with one lit half, $dark of them drawn dark ink on lit"
      [ "$one" -gt 0 ] || fail "$name: no cell with one lit half"
      [ "$dark" -eq 0 ] || fail "$name: $dark cells draw dark ink over a lit background"
      tm send-keys C-c
      ended 255 nobanner
    done
    ;;
  views)
    start cube_spin views
    expect_scene cube_spin
    # until_colours CONDITION-ON-COUNTS: until the pane's colours meet it.
    count_colours() {
      seen=$("$BUILD/pane_check" colours "$WORK/pane.txt" "$COLUMNS_" "$ROWS_")
      read -r _ red _ blue _ cyan _ grey <<<"$seen"
    }
    until_colours() { until_pane "the pane's colours never met: $1" "count_colours && $1"; }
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
    # On a frame that holds still the wiggle's eyes still take turns, eight
    # pictures a second where the anaglyph would need none after the first.
    ARGS="--view wiggle"
    VARIABLES="ANAGLYPH_PRESENT_LOG=$WORK/wiggle.log"
    start cube_keys views_wiggle
    until_true "the wiggle did not turn to the other eye on a still frame" \
      'seen="$(cat "$WORK/wiggle.log" 2>/dev/null | wc -l) pictures"; [ "${seen% *}" -ge 4 ]'
    tm send-keys Escape
    ended 0 banner
    ;;
  *)
    echo "unknown case $CASE" >&2
    exit 2
    ;;
esac
echo "ok ($CASE)"
