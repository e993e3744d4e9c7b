#!/usr/bin/env bash
# fuzz/run.sh [SECONDS]: builds the fuzz target with clang into build-fuzz/ and
# runs it for SECONDS (default 25) on a corpus seeded with the committed point
# file, files around the 4200-byte boundary, keys and a division fault (see
# make_seeds.cpp). Fails on any finding.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-25}
tree=$ROOT/build-fuzz
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
[ "$jobs" -gt 6 ] && jobs=6
cmake -S "$ROOT/fuzz" -B "$tree" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$tree" -j "$jobs" --target skull_file_fuzz make_seeds >/dev/null

seeds=$tree/seeds
corpus=$tree/corpus
mkdir -p "$seeds" "$corpus"
cp "$ROOT/data/skull.dot" "$seeds/skull.dot"
"$tree/make_seeds" "$seeds"

cd "$tree"
./skull_file_fuzz -max_total_time="$seconds" -max_len=6000 -timeout=10 -print_final_stats=1 \
  "$corpus" "$seeds" 2>&1 | tee "$tree/last-run.log" | grep -E "^(#[0-9]+.*DONE|stat::number_of_executed_units|skull_file_fuzz:|==[0-9]+==ERROR|SUMMARY)" || true
test "${PIPESTATUS[0]}" -eq 0
