#!/usr/bin/env bash
# The main job: installs what it needs, builds, and runs the installer's
# unattended front end.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/build.sh plain qm-downloader-cli
build/src/app/qm-downloader-cli "$@"
