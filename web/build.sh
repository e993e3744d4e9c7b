#!/usr/bin/env bash
# web/build.sh: builds the web page into build/web/ with Debian's emscripten,
# offline: no SDL2, libpng or other ports, only the programs and the page.
# The build tree is build-web/.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Debian's emscripten finds its JavaScript modules through NODE_PATH.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
[ "$jobs" -gt 6 ] && jobs=6
emcmake cmake -S "$ROOT" -B "$ROOT/build-web" -DCMAKE_BUILD_TYPE=Release \
  -DANAGLYPH_WINDOW=OFF -DANAGLYPH_TESTS=OFF -DANAGLYPH_BENCH=OFF \
  -DANAGLYPH_WEB_DIR="$ROOT/build/web" >/dev/null
cmake --build "$ROOT/build-web" -j "$jobs"
