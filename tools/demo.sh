#!/usr/bin/env bash
# The main job: installs what it needs, builds, and runs the whole install
# road on this machine. qm-local-services plays every service the installer
# talks to on 127.0.0.1 (the maker's service, location, analytics collector,
# alert service and the download mirror with HTTP ranges); the setup is the
# signed test product, padded before signing so that the download takes many
# 1 MiB segments. Everything the run writes (temporary folder, registry
# store, install folder, settings) lives in build/demo/, which is made afresh
# on every run. Extra arguments go to qm-downloader-cli (e.g. --language de).
# QM_BRAND=NAME runs another brand of brands/ the same way, built in
# build-brand-NAME/.
set -euo pipefail
cd "$(dirname "$0")/.."

brand=${QM_BRAND:-brevio}
build=$PWD/build
if [[ $brand != brevio ]]; then
  build=$PWD/build-brand-$brand
  export QM_BUILD_DIR=$build QM_CMAKE_ARGS="-DQM_BRAND=$brand"
fi
# What the run needs to know of the brand: the setup's file name (from its
# download address) and the product's main program.
brand_value() { sed -n "s/^$1 *= *//p" "brands/$brand/brand.conf" | tail -1; }
setup_name=$(basename "$(brand_value download_url)")
main_program=$(brand_value process_name)
bash tools/build.sh plain qm-downloader-cli qm-local-services qm-sign \
  brevio_setup brevio_setup_fail brevio_setup_hang
scratch=$build/demo
rm -rf "$scratch"
mkdir -p "$scratch"/{tmp,cache,state,config,registry,www,opt}
chmod 700 "$scratch"/{tmp,cache,state,config}
: >"$scratch/settings.conf"

# The signed test product: a throwaway CA and signer, then the setup padded
# to 24 MiB (the loader ignores what follows the program) and signed again,
# so its signature and digest cover the padding.
QM_MAKER_NAME=$(brand_value maker_name) bash tools/testproduct/sign-test-product.sh "$build" "$scratch/product" >/dev/null
setup=$scratch/www/$setup_name
cp "$build/tools/testproduct/brevio_setup" "$scratch/www/padded"
truncate -s 24M "$scratch/www/padded"
"$build/tools/qm-sign/qm-sign" sign "$scratch/www/padded" --key "$scratch/product/signer.key" \
  --cert "$scratch/product/signer.pem" --out "$setup" >/dev/null
rm -f "$scratch/www/padded" "$scratch/product/signer.key"
md5=$(md5sum "$setup" | cut -d' ' -f1)

"$build/tools/localservices/qm-local-services" --setup "$setup" --md5 "$md5" \
  --ready "$scratch/services.address" >"$scratch/services.report" 2>&1 &
services=$!
stop_services() {
  if [[ -n ${services:-} ]]; then
    kill -TERM "$services" 2>/dev/null || true
    wait "$services" 2>/dev/null || true
    services=
  fi
}
trap stop_services EXIT
for _ in $(seq 1 200); do
  [[ -s $scratch/services.address ]] && break
  kill -0 "$services" 2>/dev/null || { cat "$scratch/services.report" >&2; exit 1; }
  sleep 0.05
done
base=$(cat "$scratch/services.address")
[[ $base == http://127.0.0.1:* ]] || { echo "the local services did not start" >&2; exit 1; }

# Every address is the local one; nothing the run reads or writes is outside
# the scratch folder.
run_cli() {
  env -u DO_NOT_TRACK TMPDIR="$scratch/tmp" XDG_CACHE_HOME="$scratch/cache" XDG_STATE_HOME="$scratch/state" \
    XDG_CONFIG_HOME="$scratch/config" QM_SETTINGS_FILE="$scratch/settings.conf" \
    QM_REGISTRY_DIR="$scratch/registry" \
    QM_SERVICE_LIST_URL="$base/downloads/service/softwarelog.txt" \
    QM_SERVICE_FALLBACK_URL="$base/svc" \
    QM_LOCATION_URL="$base/csv" \
    QM_COLLECT_URL="$base/collect" \
    QM_ALERT_URL="$base/alert" \
    QM_ANALYTICS_PROPERTY_ID=UA-000000-1 \
    QM_SIGNATURE_TRUST_STORE="$scratch/product/ca.pem" \
    "$build/src/app/qm-downloader-cli" --yes --install-folder "$scratch/opt" "$@"
}
set +e
run_cli "$@"
status=$?
set -e
stop_services

case $status in
  0) meaning="installed" ;;
  1) meaning="download failed" ;;
  2) meaning="usage" ;;
  3) meaning="signature not valid" ;;
  4) meaning="set-up timed out or could not start" ;;
  *) meaning="download folder or other failure" ;;
esac
# The terminal stays quiet; the log and the downloaded setup are in the
# scratch temporary folder, side by side.
log=$(find "$scratch/tmp" -name '*.exe.log' -type f 2>/dev/null | head -1)
# --help or --startup-only end before the road.
if [[ $status -eq 0 ]] && ! grep -q -F " Install Totally Take " "$log" 2>/dev/null; then
  meaning="the install road did not run"
fi
bytes=0
[[ -n $log && -f ${log%.log} ]] && bytes=$(stat -c %s "${log%.log}")
# The download's own time: from the end of the source choice to the end of
# the download, by the log's millisecond timestamps.
log_ms() {
  grep -F -- "$1" "$log" 2>/dev/null | tail -1 | sed -n 's/^[0-9-]* \([0-9]*\):\([0-9]*\):\([0-9]*\),\([0-9]*\)--.*/\1 \2 \3 \4/p' |
    awk '{ print ((($1 * 60) + $2) * 60 + $3) * 1000 + $4 }'
}
t1=$(log_ms " Speed-Test Totally Take ")
t2=$(log_ms " Download Totally Takes about ")
# What the road spends of its own: the whole road less the speed test's
# designed waits (four one-second sleeps per tested address), the download
# and the setup program's run.
road_start=$(log_ms " isForbidCDN: ")
road_end=$(log_ms " Install Totally Take ")
setup_start=$(log_ms " [Start Install CmdLine]: ")
setup_end=$(log_ms " Cmd Finished, nWaitSeconds: ")
verified=$(log_ms " VerifyEmbeddedSignature result is ")
tested=$(grep -c -F " UrlDownloaded " "$log" 2>/dev/null || true)
requests=$(sed -n 's/^ *[0-9]*\. DownloaderInfo \/ TotalRequestTimes \/ //p' "$scratch/services.report" | tail -1)
product=$(find "$scratch/opt" -name "$main_program" -type f 2>/dev/null | head -1)

echo
echo "== Summary =="
echo "outcome:   exit code $status ($meaning)"
if [[ -n $t1 && -n $t2 && ${bytes:-0} -gt 0 ]]; then
  ms=$(((t2 - t1 + 86400000) % 86400000))
  rate=$(awk -v b="$bytes" -v t="$ms" 'BEGIN { printf "%.1f", (t > 0 ? b / 1048576 / (t / 1000) : 0) }')
  echo "download:  $bytes bytes of $(stat -c %s "$setup") in $ms ms ($rate MiB/s), ${requests:-?} ranged requests (1 MiB segments)"
else
  echo "download:  ${bytes:-0} bytes of $(stat -c %s "$setup")"
fi
if [[ -n $product ]]; then
  echo "product:   $(dirname "$product")/ (main program $(basename "$product") is there)"
else
  echo "product:   not installed (nothing under $scratch/opt)"
fi
if [[ -n $road_start && -n $road_end && -n $t1 && -n $t2 && -n $setup_start && -n $setup_end && -n $verified ]]; then
  span() { echo $((($2 - $1 + 86400000) % 86400000)); }
  own=$(($(span "$road_start" "$road_end") - ${tested:-0} * 4000 - $(span "$t1" "$t2") - $(span "$setup_start" "$setup_end")))
  echo "road:      $own ms of its own (of which $(span "$t2" "$verified") ms checking the setup's MD5 and signature)," \
    "beside ${tested:-0} x 4 s of speed-test waits, the download and $(span "$setup_start" "$setup_end") ms of setup"
fi
echo "log:       ${log:-none}"
echo "services:  what qm-local-services saw (speed test and download):"
cat "$scratch/services.report"
exit "$status"
