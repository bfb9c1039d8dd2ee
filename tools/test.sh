#!/usr/bin/env bash
# The test command: installs what it needs, builds, runs every test.
# Usage: tools/test.sh [plain|address|thread] [extra ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/build-dirs.sh
kind=${1:-plain}

bash tools/setup-deps.sh
# Dependency direction between folders and the source format, before anything is built.
bash tools/check-includes.sh
bash tools/check-format.sh
bash tools/build.sh "$kind"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
export GSETTINGS_BACKEND=memory

ctest --test-dir "$(build_dir "$kind")" --output-on-failure -j2 "${@:2}"
