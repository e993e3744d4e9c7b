#!/usr/bin/env bash
# Remakes the README's gallery: for every program docs/gallery/NAME.gif, the
# anaglyph as drawn, and NAME_wiggle.gif, the two eyes' pictures in turn for
# those without glasses; one seamless loop each, recorded on virtual time with
# keys scripted where the scene needs them. A program this build lacks is
# skipped.
#   tools/make_gallery.sh [NAME...]   (BUILD=dir: the build tree, default build/; JOBS=n: compile jobs)
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${BUILD:-$ROOT/build}
OUT=$ROOT/docs/gallery
record=$BUILD/anaglyph_record

. "$ROOT/tools/deps.sh"
ensure_packages "${BUILD_PACKAGES[@]}"
[ -f "$BUILD/CMakeCache.txt" ] || cmake -S "$ROOT" -B "$BUILD" -DANAGLYPH_TESTS=OFF -DANAGLYPH_BENCH=OFF >/dev/null
cmake --build "$BUILD" --target anaglyph_record -j "${JOBS:-$(nproc 2>/dev/null || echo 2)}" >/dev/null

# NAME VIEW: the recorder's options. Every picture is 320 x 240 (--scale 1),
# the 4:3 screen at the stored width, and each run is a whole period of its
# scene, so that the loop joins up where it starts again: frame N + 1 would
# show what the first frame shows. The 10-frames-a-second runs also last a
# whole number of the wiggle's 250 ms cycles, so its rhythm goes on through
# the join; the two fast scenes' wiggles run two whole turns for that.
options_for() {
  case $1 in
    # Right, Down, Page Down: one degree a frame about each axis from frame 4
    # on; frames 4..363 are the 360 frames of one whole turn (5.14 seconds).
    # Two turns are 41.09 wiggle cycles: one eye's step 23 ms longer at the join.
    cube_keys)
      if [ "$2" = wiggle ]; then echo "--frames 723 --from 4 --keys 1:Right,2:Down,3:PageDown"
      else echo "--frames 363 --from 4 --keys 1:Right,2:Down,3:PageDown"; fi ;;
    # One degree a frame about all three axes: 360 frames are one whole turn.
    cube_spin) echo "--frames 360" ;;
    # The outline as it starts, centred: the stream does not change its shape,
    # so any whole number of frames loops (the wandering path takes 500 frames,
    # too long for the gallery). From frame 64 on, every star has been renewed.
    star_wander) echo "--frames 113 --from 64" ;;
    # The centre goes once round its ellipse in 200 frames.
    star_circle) echo "--frames 263 --from 64" ;;
    # The floor's heave repeats every 100 frames (its swell every 50).
    point_wave) echo "--frames 100" ;;
    # X and Y stop those turns (at frames 1 and 2), so the skull turns about
    # its upright axis alone and shows its face, profiles and back; frames
    # 3..182 are one whole turn at two degrees a frame (3.6 seconds). Two
    # turns are 28.8 wiggle cycles; from frame 14 the odd 200 ms fall as two
    # steps of about 100 ms at the join.
    skull_view)
      if [ "$2" = wiggle ]; then echo "--frames 373 --from 14 --keys 1:x,2:y"
      else echo "--frames 182 --from 3 --keys 1:x,2:y"; fi ;;
    # One degree a frame about all three axes, like the cube.
    surface_spin) echo "--frames 360" ;;
    *) return 1 ;;
  esac
}
ALL=(cube_keys cube_spin star_wander star_circle point_wave skull_view surface_spin)

# NAME: the gallery's line on what the pictures show.
caption_for() {
  case $1 in
    cube_keys) echo "The wireframe cube after Right, Down and Page Down: one degree a frame about each axis, 70 frames a second, one whole turn. Where the red and the blue view cross, their colours add." ;;
    cube_spin) echo "The cube turning by itself, one degree a frame about all three axes, ten frames a second: one whole turn, 36 seconds." ;;
    star_wander) echo "1000 stars streaming out of a rectangular outline, the walls of a tunnel; Space would set the outline wandering round an ellipse." ;;
    star_circle) echo "1300 stars streaming from a centre that travels once around an ellipse in 200 frames, 20 seconds." ;;
    point_wave) echo "1000 points flowing toward you over a sine-wave floor: one whole heave, 10 seconds." ;;
    skull_view) echo "The 700 points of data/skull.dot, a skull, after X and Y stopped two of its three turns: one whole turn about its upright axis, two degrees a frame, 50 frames a second." ;;
    surface_spin) echo "A surface of revolution of 100 points turning by itself, one degree a frame about all three axes: one whole turn, 36 seconds." ;;
  esac
}

# record NAME DIR OPTIONS VIEW FILE: one picture, into place only when whole.
# Prints the recorder's report; fails with it.
record() {
  local name=$1 dir=$2 opts=$3 view=$4 file=$5
  # shellcheck disable=SC2086  # the options are words
  local report
  if ! report=$(cd "$dir" && "$record" "$name" $opts --scale 1 --view "$view" --gif "$file.new" 2>&1); then
    rm -f "$file.new"
    echo "$report"
    return 1
  fi
  mv "$file.new" "$file"
  echo "$report"
}

mkdir -p "$OUT"
names=("$@")
[ ${#names[@]} -gt 0 ] || names=("${ALL[@]}")
for name in "${names[@]}"; do
  if ! options_for "$name" anaglyph >/dev/null; then
    echo "make_gallery: no such program: $name" >&2
    exit 2
  fi
  dir=$ROOT
  if [ "$name" = skull_view ]; then
    dir=$ROOT/data  # it reads skull.dot from the current directory
    if [ ! -f "$dir/skull.dot" ]; then
      echo "$name: skipped, no data/skull.dot"
      continue
    fi
  fi
  # The anaglyph as drawn, and the wiggle for those without glasses.
  for view in anaglyph wiggle; do
    file=$OUT/$name.gif
    [ "$view" = wiggle ] && file=$OUT/${name}_wiggle.gif
    if ! report=$(record "$name" "$dir" "$(options_for "$name" "$view")" "$view" "$file"); then
      case $report in
        *"unknown program"*) echo "$name: skipped, not in this build"; break ;;
        *) echo "make_gallery: $name --view $view failed: $report" >&2; exit 1 ;;
      esac
    fi
    echo "$(basename "$file"): $(stat -c %s "$file") bytes ($report)"
  done
done
total=0
for f in "$OUT"/*.gif; do [ -e "$f" ] && total=$((total + $(stat -c %s "$f"))); done
echo "docs/gallery: $total bytes in all"
# Pages load every picture of the gallery at once.
if [ "$total" -ge 8000000 ]; then
  echo "make_gallery: the pictures reach 8 MB; shorten the longest runs above" >&2
  exit 1
fi

# The README's gallery lists the pictures there are, between its two markers.
table=$(
  echo "| Red/blue glasses | No glasses: the wiggle | What it shows |"
  echo "|---|---|---|"
  for name in "${ALL[@]}"; do
    [ -f "$OUT/$name.gif" ] && [ -f "$OUT/${name}_wiggle.gif" ] || continue
    echo "| <img src=\"docs/gallery/$name.gif\" width=\"320\" alt=\"$name\"> |" \
      "<img src=\"docs/gallery/${name}_wiggle.gif\" width=\"320\" alt=\"$name, wiggle\"> |" \
      "**\`$name\`**: $(caption_for "$name") |"
  done
)
readme=$ROOT/README.md
if grep -q '^<!-- gallery start' "$readme" && grep -q '^<!-- gallery end' "$readme"; then
  TABLE=$table awk '
    /^<!-- gallery start/ { print; print ENVIRON["TABLE"]; skip = 1; next }
    /^<!-- gallery end/ { skip = 0 }
    !skip { print }' "$readme" >"$readme.new"
  mv "$readme.new" "$readme"
  echo "README.md: gallery updated"
fi
