#!/usr/bin/env bash
# The main job: installs what it needs, builds, and runs the installer's
# unattended front end. Until the bundled local services exist, every
# service address points at a closed port on 127.0.0.1 (unless the caller set
# it), so nothing leaves the machine and the configuration falls back to the
# built-in labels after three traced attempts; and the front end stops after
# its start-up (--startup-only), because the built-in download addresses are
# not local.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/build.sh plain qm-downloader-cli
local_base=http://127.0.0.1:9
export QM_SERVICE_LIST_URL=${QM_SERVICE_LIST_URL:-$local_base/downloads/service/softwarelog.txt}
export QM_SERVICE_FALLBACK_URL=${QM_SERVICE_FALLBACK_URL:-$local_base/service}
export QM_LOCATION_URL=${QM_LOCATION_URL:-$local_base/csv}
export QM_COLLECT_URL=${QM_COLLECT_URL:-$local_base/collect}
build/src/app/qm-downloader-cli --startup-only "$@"
