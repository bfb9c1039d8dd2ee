#!/usr/bin/env bash
# Configures and builds one build tree. Usage: tools/build.sh [plain|address|thread]
# Trees: build/ (plain), build-asan/ (ASan+UBSan), build-tsan/ (TSan).
set -euo pipefail
cd "$(dirname "$0")/.."

kind=${1:-plain}
case "$kind" in
  plain)   dir=build;      sanitize="" ;;
  address) dir=build-asan; sanitize=address ;;
  thread)  dir=build-tsan; sanitize=thread ;;
  *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac

bash tools/setup-deps.sh
cmake -S . -B "$dir" -G Ninja -DQM_SANITIZE="$sanitize" >/dev/null
ninja -C "$dir" -j2 "${@:2}"
echo "$dir"
