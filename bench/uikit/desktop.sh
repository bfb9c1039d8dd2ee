#!/usr/bin/env bash
# The start-up figures as a desktop gives them: the real main window's bench
# (uikit_bench_gtk_real) on a private Xvfb with the openbox window manager,
# which is how a user's session maps a window.
# Usage: bench/uikit/desktop.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
runs=${2:-3}
source tools/xsession.sh
ninja -C "$build" -j2 uikit_bench_gtk_real >/dev/null
trap xsession_stop EXIT
xsession_start
for _ in $(seq 1 "$runs"); do
  "$build/bench/uikit/uikit_bench_gtk_real" 2>/dev/null | grep "REAL MAIN"
done
