#!/usr/bin/env bash
# Configures and builds one build tree. Usage: tools/build.sh [plain|address|thread] [ninja targets]
# Trees: build/ (plain), build-asan/ (ASan+UBSan), build-tsan/ (TSan); QM_BUILD_DIR names
# another, QM_CMAKE_ARGS adds configure arguments (e.g. -DQM_BRAND=example).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/build-dirs.sh
kind=${1:-plain}
dir=${QM_BUILD_DIR:-$(build_dir "$kind")}
sanitize=$(build_sanitizer "$kind")

bash tools/setup-deps.sh
# Compiler cache keyed on paths relative to the checkout, so a fresh clone in
# another folder reuses what an earlier build compiled.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
# shellcheck disable=SC2086
cmake -S . -B "$dir" -G Ninja -DQM_SANITIZE="$sanitize" ${QM_CMAKE_ARGS:-} >/dev/null
ninja -C "$dir" -j2 "${@:2}"
