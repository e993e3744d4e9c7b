#!/usr/bin/env bash
# Remakes the README's gallery, docs/gallery/NAME.gif: a few looping seconds of
# every program, recorded on virtual time with keys scripted where the scene
# needs them. A program this build lacks is skipped.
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

# NAME: the recorder's options. Every picture is 640 x 480 (--scale 2), the
# 4:3 screen at twice its width. cube_keys and skull_view run one whole turn,
# so that their loops join up; the 10-frames-a-second scenes get 5 seconds.
options_for() {
  case $1 in
    # Right, Down, Page Down: one degree a frame about each axis from frame 4
    # on; frames 4..363 are the 360 frames of one whole turn (about 5 seconds).
    cube_keys) echo "--frames 363 --from 4 --keys 1:Right,2:Down,3:PageDown" ;;
    cube_spin) echo "--frames 50" ;;
    # Space at frame 100 starts the wandering with the outline a fifth of the
    # way round its ellipse, left of the centre; three seconds later, once the
    # stars stream from the outline's new place, 5 seconds of it.
    star_wander) echo "--frames 179 --from 130 --keys 100:Space" ;;
    star_circle) echo "--frames 50" ;;
    point_wave) echo "--frames 50" ;;
    # X and Y stop those turns (at frames 1 and 2), so the skull turns about
    # its upright axis alone and shows its face, profiles and back; frames
    # 3..182 are one whole turn at two degrees a frame (3.6 seconds).
    skull_view) echo "--frames 182 --from 3 --keys 1:x,2:y" ;;
    surface_spin) echo "--frames 50" ;;
    *) return 1 ;;
  esac
}
ALL=(cube_keys cube_spin star_wander star_circle point_wave skull_view surface_spin)

# NAME: the gallery's line on what the picture shows.
caption_for() {
  case $1 in
    cube_keys) echo "The wireframe cube after Right, Down and Page Down: one degree a frame about each axis, 70 frames a second, one whole turn. Where the red and the blue view cross, their colours add." ;;
    cube_spin) echo "The cube turning by itself, one degree a frame about all three axes, ten frames a second." ;;
    star_wander) echo "1000 stars streaming out of a rectangular outline that wanders around an ellipse, three seconds after Space set it going." ;;
    star_circle) echo "1300 stars streaming from a centre that travels around an ellipse once every 200 frames." ;;
    point_wave) echo "1000 points flowing toward you over a heaving sine-wave floor." ;;
    skull_view) echo "The 700 points of data/skull.dot, a skull, after X and Y stopped two of its three turns: one whole turn about its upright axis, two degrees a frame, 50 frames a second." ;;
    surface_spin) echo "A surface of revolution of 100 points turning by itself, one degree a frame about all three axes, ten frames a second." ;;
  esac
}

mkdir -p "$OUT"
names=("$@")
[ ${#names[@]} -gt 0 ] || names=("${ALL[@]}")
for name in "${names[@]}"; do
  if ! opts=$(options_for "$name"); then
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
  # shellcheck disable=SC2086  # the options are words
  if ! report=$(cd "$dir" && "$record" "$name" $opts --scale 2 --gif "$OUT/$name.gif.new" 2>&1); then
    rm -f "$OUT/$name.gif.new"
    case $report in
      *"unknown program"*) echo "$name: skipped, not in this build" ;;
      *) echo "make_gallery: $name failed: $report" >&2; exit 1 ;;
    esac
    continue
  fi
  mv "$OUT/$name.gif.new" "$OUT/$name.gif"
  echo "$name: $(stat -c %s "$OUT/$name.gif") bytes ($report)"
done
total=0
for f in "$OUT"/*.gif; do [ -e "$f" ] && total=$((total + $(stat -c %s "$f"))); done
echo "docs/gallery: $total bytes in all"
# Pages load every picture of the gallery at once.
[ "$total" -le 6000000 ] || echo "make_gallery: the pictures pass 6 MB; shorten the longest runs above" >&2

# The README's gallery lists the pictures there are, between its two markers.
table=$(
  echo "| Picture | What it shows |"
  echo "|---|---|"
  for name in "${ALL[@]}"; do
    [ -f "$OUT/$name.gif" ] || continue
    echo "| <img src=\"docs/gallery/$name.gif\" width=\"480\" alt=\"$name\"> | **\`$name\`**: $(caption_for "$name") |"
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
