#!/usr/bin/env bash
# clang-tidy with the root .clang-tidy over every translation unit of a build
# tree; fails on any finding. Clean units are remembered outside the checkout
# (see tools/check-tidy.py), so a second run analyses only what changed.
# Usage: tools/check-tidy.sh [build tree, default the plain one]
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/build-dirs.sh
exec python3 tools/check-tidy.py "${1:-$(build_dir plain)}"
