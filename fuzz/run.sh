#!/usr/bin/env bash
# Builds the fuzz targets with clang (build-fuzz/) and runs each for a
# bounded time. Usage: fuzz/run.sh [SECONDS_PER_TARGET]   (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQM_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build-fuzz -j2 fuzz_taskinfo fuzz_headertext
for target in taskinfo headertext; do
  corpus=build-fuzz/corpus-$target
  mkdir -p "$corpus"
  echo "== fuzz_$target for ${seconds}s"
  build-fuzz/fuzz/fuzz_$target -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 \
    "$corpus" "fuzz/corpus/$target"
done
