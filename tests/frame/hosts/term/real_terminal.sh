#!/usr/bin/env bash
# real_terminal.sh CASE BUILD_DIR: cube_keys standing still (or point_wave)
# in a real terminal emulator under Xvfb, as its users see it. CASE:
#   kitty        a 1000 x 760 px window: kitty's graphics
#   kitty-pair   the same with --view parallel: the pair at eye distance, its
#                halves' centres at most 6.5 cm apart at 96 pixels an inch
#   xterm        xterm -ti vt340 at 160 x 50 cells: sixels
#   xterm-large  the same at 200 x 60 cells, a window past xterm's largest
#                sixel image (1000 x 1000 px): a picture within it, and where
#                it was drawn (an image reaching the last row would scroll it)
#   xterm-wave   point_wave there, a while: no point left behind, none moved
#                (a sixel image that reaches the last row scrolls the screen)
#   mlterm       mlterm at 160 x 50 cells: sixels
#   screen       GNU screen in xterm, COLORTERM=truecolor from outside: the
#                picture in the colours screen shows; after Escape, the banner
#                from the top-left corner, the picture gone
#   urxvt        urxvt: half blocks in 256 colours, no kitty question
#                (urxvt would print it), and Shift+F6 steps back a view
# The bytes the program writes (through script(1)) must hold the way of
# drawing expected; a grab of the terminal's window must show the recorder's
# frame (tests/frame/hosts/term/shot_check.cpp). SIGTERM then ends it with
# 255 (screen: Escape, with 0). Every process the test started is ended, pass
# or fail.
# A tool missing: run alone, skipped (exit 77) with a line saying so; inside
# ./test, which installed them all, a failure (have_tool).
set -euo pipefail
CASE=$1
BUILD=$(cd "$2" && pwd)
PATIENCE=30
FAIL_NOW=1 FAIL_TAG=$CASE
. "$(dirname "${BASH_SOURCE[0]}")/../../../support/script_test.sh"
TERM_PID=
fail_context() {
  # REAL_TERMINAL_SHOTS, when set, is a folder that keeps the last grab.
  if [ -n "${REAL_TERMINAL_SHOTS:-}" ] && [ -e "$WORK/grab.png" ]; then cp "$WORK/grab.png" "$REAL_TERMINAL_SHOTS/$CASE.png"; fi
}
# The program itself, should its terminal have let it go.
at_end 'if [ -s "$WORK/pid" ]; then started_tree "$(cat "$WORK/pid")"; fi'

case $CASE in
  kitty | kitty-pair) terminal=kitty ;;
  xterm | xterm-large | xterm-wave) terminal=xterm ;;
  mlterm) terminal=mlterm ;;
  screen) terminal=xterm ;;
  urxvt) terminal=urxvt ;;
  *) fail "unknown case" ;;
esac
tools=("$terminal" Xvfb import xdotool script)
[ "$CASE" = screen ] && tools+=(screen)
for tool in "${tools[@]}"; do have_tool "$tool" "the $CASE test did not run" || exit 77; done
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export LANG=C.UTF-8
unset LC_ALL LC_CTYPE

# Wide enough for xterm at 200 x 60 cells.
start_xvfb -screen 0 1600x1024x24

view=anaglyph program=cube_keys
[ "$CASE" = kitty-pair ] && view=parallel
if [ "$CASE" = xterm-wave ]; then
  # Every frame of far longer than the test runs.
  program=point_wave
  "$BUILD/anaglyph_record" point_wave --frames 300 --raw "$WORK/frames.raw" >/dev/null 2>&1 || fail "no recorder frames"
else
  "$BUILD/anaglyph_record" cube_keys --frames 5 --view "$view" --png "$WORK/frame.png" >/dev/null 2>&1 ||
    fail "no recorder frame"
fi

# The program without the display, so it takes the terminal; every byte it
# writes kept by script; its exit code and the present log beside.
cat >"$WORK/run.sh" <<SCRIPT
echo \$\$ >"$WORK/pid"
ANAGLYPH_PRESENT_LOG="$WORK/present.log" exec env -u DISPLAY "$BUILD/$program" --view $view
SCRIPT
command="script -q -e -c 'sh $WORK/run.sh' $WORK/out; echo \$? >$WORK/rc; exec sleep 600"
# Black behind the text, so the window's own background is not taken for the picture.
xterm=(xterm -fa Monospace -fs 8 -bg black -fg white -b 0)
columns=160 rows=50
[ "$CASE" = xterm-large ] && columns=200 rows=60
sixels='\eP[0-9;]*q"'
case $CASE in
  kitty | kitty-pair)
    kitty --config NONE -o font_size=8 -o initial_window_width=1000 -o initial_window_height=760 \
      -o remember_window_size=no -o background=black sh -c "$command" >"$WORK/terminal.log" 2>&1 &
    mode='\e_Ga=T'
    ;;
  xterm | xterm-large | xterm-wave)
    "${xterm[@]}" -geometry ${columns}x$rows -ti vt340 -e sh -c "$command" >"$WORK/terminal.log" 2>&1 &
    mode=$sixels
    ;;
  mlterm)
    mlterm -g ${columns}x$rows -w 10 -b black -f white -O none -e sh -c "$command" >"$WORK/terminal.log" 2>&1 &
    mode=$sixels
    ;;
  screen)
    # A socket folder and settings of its own: no start-up message, no status line.
    mkdir -m 700 "$WORK/screens"
    echo "startup_message off" >"$WORK/screenrc"
    # xterm passes no COLORTERM on; a kitty around screen would.
    SCREENDIR=$WORK/screens "${xterm[@]}" -geometry 160x50 -tn xterm-256color -e env COLORTERM=truecolor \
      screen -c "$WORK/screenrc" -S anaglyph sh -c "$command" >"$WORK/terminal.log" 2>&1 &
    mode='\e\[[0-9;]*38;5;'
    ;;
  urxvt)
    urxvt -geometry 160x50 -fn "xft:Monospace:size=8" -bg black -fg white +sb -e sh -c "$command" \
      >"$WORK/terminal.log" 2>&1 &
    mode='\e\[[0-9;]*38;5;'
    ;;
esac
TERM_PID=$!
started "$TERM_PID"
started_tree "$TERM_PID"

seen=
wait_for() {  # wait_for WHAT CONDITION; at the end, what the condition last put in $seen
  local i
  for i in $(seq $((PATIENCE * 20))); do
    eval "$2" && return 0
    kill -0 "$TERM_PID" 2>/dev/null || fail "the terminal ended: $(head -5 "$WORK/terminal.log")"
    sleep 0.05
  done
  fail "$1${seen:+ (last: $seen)}"
}
wait_for "$program did not start" '[ -s "$WORK/pid" ]'
wait_for "no picture written" '[ -s "$WORK/present.log" ]'
# The wave for three seconds or so: thirty pictures.
[ "$CASE" = xterm-wave ] && wait_for "point_wave drew fewer than 30 pictures" '[ "$(wc -l <"$WORK/present.log")" -ge 30 ]'
# Everything below the terminal now, for the end: should the terminal die
# first, they would be lost from its tree.
started_tree "$TERM_PID"
window=$(xdotool search --sync --onlyvisible --pid "$TERM_PID" 2>/dev/null | head -1 || true)
[ -n "$window" ] || window=root

# Half blocks: pixels a cell wide, two frame pixels and more at 160 columns.
at=()
case $CASE in screen | urxvt) at=(--coarse 3) ;; esac
# Sixels: where the picture should be, the cell the program moved to before
# its first image, in the window's pixels (cells of a whole number of pixels
# inside an even border), and its size.
if [ "$mode" = "$sixels" ]; then
  eval "$(xdotool getwindowgeometry --shell "$window")"
  cell_w=$((WIDTH / columns)) cell_h=$((HEIGHT / rows))
  border_x=$(((WIDTH - columns * cell_w) / 2)) border_y=$(((HEIGHT - rows * cell_h) / 2))
  place=$(LC_ALL=C grep -aoP '\e\[[0-9]+;[0-9]+H(?=\eP)' "$WORK/out" | head -1 | tr -dc '0-9;')
  [ -n "$place" ] || fail "no image placed at a cell"
  row=${place%;*} column=${place#*;}
  left=$((border_x + (column - 1) * cell_w)) top=$((border_y + (row - 1) * cell_h))
  read -r width height < <(LC_ALL=C grep -aoP '\eP[0-9;]*q"1;1;\K[0-9]+;[0-9]+' "$WORK/out" | head -1 | tr ';' ' ')
  at=(--at "$left" "$top" $((cell_h / 3)))
  [ "$CASE" = xterm-wave ] && at=(--ever "$WORK/frames.raw" "$left" "$top" "$width" "$height")
fi
# The picture is drawn once the terminal has taken it: until a grab agrees
# with the frame.
check() {
  import -silent -window "$window" "$WORK/grab.png" 2>"$WORK/import.log" || { seen=$(head -1 "$WORK/import.log"); return 1; }
  if [ "$CASE" = xterm-wave ]; then
    seen=$("$BUILD/shot_check" "$WORK/grab.png" "${at[@]}")
  else
    seen=$("$BUILD/shot_check" "$WORK/grab.png" "$WORK/frame.png" "${at[@]}")
  fi
}
wait_for "the terminal's picture is not the recorder's frame" check
echo "$CASE: $seen"
if [ -n "${REAL_TERMINAL_SHOTS:-}" ]; then cp "$WORK/grab.png" "$REAL_TERMINAL_SHOTS/$CASE.png"; fi

case $CASE in
  kitty-pair)
    # The halves' centres are half the pair apart: 640 frame pixels at the grab's scale.
    scale=$(sed -n 's/^scale \([0-9.]*\) x.*/\1/p' <<<"$seen")
    awk -v s="$scale" 'BEGIN { exit !(320 * s <= 65 / 25.4 * 96) }' ||
      fail "the halves' centres $(awk -v s="$scale" 'BEGIN { print 320 * s }') px apart, more than 6.5 cm at 96 px an inch"
    ;;
  xterm | xterm-large | xterm-wave | mlterm)
    # The image no wider or taller than xterm shows, and off the last row.
    [ "$width" -le 1000 ] && [ "$height" -le 1000 ] || fail "a sixel image of $width x $height px"
    [ $(((row - 1) * cell_h + height)) -le $(((rows - 1) * cell_h)) ] || fail "the image reaches the last row"
    ;;
  urxvt)
    ! LC_ALL=C grep -qaF $'\e_G' "$WORK/out" || fail "kitty's question was asked of urxvt"
    # urxvt numbers its shifted function keys its own way (Shift+F6 is its
    # F16): Shift+F6 must still step back a view, from the first to the last.
    xdotool key --window "$window" shift+F6
    wait_for "Shift+F6 did not step back to the last view" \
      'seen=$(xdotool getwindowname "$window" 2>/dev/null); [ "$seen" = "cube_keys (rows)" ]'
    ;;
esac

if [ "$CASE" = screen ]; then
  # Escape typed into screen's window: a normal end, then the banner.
  SCREENDIR=$WORK/screens screen -S anaglyph -X stuff $'\e'
  wait_for "cube_keys did not end after Escape" '[ -s "$WORK/rc" ]'
  [ "$(cat "$WORK/rc")" = 0 ] || fail "exit code $(cat "$WORK/rc"), not 0"
  # What screen shows now, as text: the banner from its first row and
  # column, and nothing after it. (Its copy keeps a character's low byte
  # alone: ▄ ▀ █ as 84, 80, 88 hex.)
  wait_for "screen did not copy its window" \
    'SCREENDIR=$WORK/screens screen -S anaglyph -X hardcopy "$WORK/hardcopy" && [ -s "$WORK/hardcopy" ]'
  LC_ALL=C tr '\204\200\210' '_"#' <"$WORK/hardcopy" >"$WORK/shown"
  [ "$(head -1 "$WORK/shown")" = "_____________________" ] || fail "the screen's first row: '$(head -1 "$WORK/shown")'"
  sed -n 2p "$WORK/shown" | grep -q '^"    #   #"#   #    "   Written in a fit' ||
    fail "the screen's second row: '$(sed -n 2p "$WORK/shown")'"
  ! sed -n '8,$p' "$WORK/shown" | grep -q '[^ ]' || fail "more than the banner on the screen: $(sed -n '8,$p' "$WORK/shown")"
else
  kill -TERM "$(cat "$WORK/pid")"
  wait_for "$program did not end after SIGTERM" '[ -s "$WORK/rc" ]'
  [ "$(cat "$WORK/rc")" = 255 ] || fail "exit code $(cat "$WORK/rc"), not 255"
fi
LC_ALL=C grep -qaP "$mode" "$WORK/out" || fail "no ${mode} in what the program wrote"
echo "ok ($CASE: $(LC_ALL=C grep -caP "$mode" "$WORK/out") lines with the expected sequence)"
