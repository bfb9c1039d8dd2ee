#!/usr/bin/env bash
# Fails when a folder includes a header of a folder it must not depend on.
# Dependencies point one way: the windows -> the installer's subsystems ->
# platform; the service library -> platform; the kit and the platform layer
# know nothing of the installer. Each row names a source folder and the
# folders whose headers it may include ("a/b.h" is folder "a"); a header
# without a folder ("Local.h") is the folder's own. Tests, benchmarks and fuzz
# targets may include anything.
set -euo pipefail
cd "$(dirname "$0")/.."

rules=(
  "platform:         brand platform"
  "uikit:            uikit"
  "weblog:           weblog platform"
  "src/events:       events"
  "src/log:          log platform"
  "src/config:       brand config log platform weblog"
  "src/system:       brand system config events log platform"
  "src/language:     language platform uikit"
  "src/engine:       engine events log platform"
  "src/telemetry:    telemetry events engine log platform system weblog"
  "src/install:      brand install config engine events language log platform system telemetry"
  "src/app:          Common brand config engine events install language log platform system telemetry uikit"
  "src/Common:       brand config engine events install language log platform system telemetry uikit"
  "tools/localservices: brand platform"
  "tools/skinsheet:  brand language uikit platform"
  "tools/skinart:    uikit platform"
  "tools/qm-fetch:   engine events log platform"
  "tools/qm-sign:    platform system"
  "tools/testproduct: platform"
)

status=0
for rule in "${rules[@]}"; do
  folder=${rule%%:*}
  allowed=" $(echo "${rule#*:}" | xargs) "
  [[ -d $folder ]] || continue
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    header=$(sed -E 's/^[^"]*"([^"]+)".*/\1/' <<<"${rest#*:}")
    [[ $header == */* ]] || continue
    top=${header%%/*}
    if [[ $allowed != *" $top "* ]]; then
      echo "$file:$line: $folder may not include \"$header\" (allowed: $(echo $allowed))" >&2
      status=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$folder" --include='*.h' --include='*.cpp' --include='*.in' || true)
done
if ((status == 0)); then echo "include rules: every folder includes only what it may"; fi
exit $status
