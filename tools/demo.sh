#!/usr/bin/env bash
# The main job: installs what it needs, builds, and runs the installer's
# unattended front end.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=$(bash tools/build.sh plain qm-downloader-cli | tail -n 1)
"$dir/src/app/qm-downloader-cli" "$@"
