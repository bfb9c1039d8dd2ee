#!/usr/bin/env bash
# Configures and builds one build tree. Usage: tools/build.sh [plain|address|thread] [ninja targets]
# Trees: build/ (plain), build-asan/ (ASan+UBSan), build-tsan/ (TSan).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/build-dirs.sh
kind=${1:-plain}
dir=$(build_dir "$kind")
sanitize=$(build_sanitizer "$kind")

bash tools/setup-deps.sh
# Compiler cache keyed on paths relative to the checkout, so a fresh clone in
# another folder reuses what an earlier build compiled.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
cmake -S . -B "$dir" -G Ninja -DQM_SANITIZE="$sanitize" >/dev/null
ninja -C "$dir" -j2 "${@:2}"
