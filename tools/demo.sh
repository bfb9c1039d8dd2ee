#!/usr/bin/env bash
# The main job: installs what it needs, builds, and runs the whole install
# road on this machine. qm-local-services plays every service the installer
# talks to on 127.0.0.1 (the maker's service, location, analytics collector,
# alert service and the download mirror with HTTP ranges); the setup is the
# signed test product, padded before signing so that the download takes many
# 1 MiB segments. Everything the run writes (temporary folder, registry
# store, install folder, settings) lives in build/demo/, which is made afresh
# on every run.
#
# By default it runs the windowed installer, qm-downloader. With a display
# ($DISPLAY) you click through it yourself. Without one it starts a private
# X server with a window manager, clicks through the window as a user would
# (settings, licence, Install, Start) and saves a screenshot of every page it
# passes in build/demo/screens/.
#
# tools/demo.sh --cli [ARGS] runs the unattended terminal installer,
# qm-downloader-cli, instead; ARGS go to it (e.g. --language de).
# QM_BRAND=NAME runs another brand of brands/ the same way, built in
# build-brand-NAME/.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=window
if [[ ${1:-} == --cli ]]; then
  mode=cli
  shift
fi

brand=${QM_BRAND:-brevio}
build=$PWD/build
if [[ $brand != brevio ]]; then
  build=$PWD/build-brand-$brand
  export QM_BUILD_DIR=$build QM_CMAKE_ARGS="-DQM_BRAND=$brand"
fi
# What the run needs to know of the brand: the setup's file name (from its
# download address), the product's main program and its name (the window's
# title).
brand_value() { sed -n "s/^$1 *= *//p" "brands/$brand/brand.conf" | tail -1; }
setup_name=$(basename "$(brand_value download_url)")
main_program=$(brand_value process_name)
product_name=$(brand_value product_name)
bash tools/build.sh plain qm-downloader qm-downloader-cli qm-local-services qm-sign \
  brevio_setup brevio_setup_fail brevio_setup_hang
scratch=$build/demo
source tools/private-world.sh
private_world "$scratch"
mkdir -p "$scratch/www"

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
demo_env=(env -u DO_NOT_TRACK "${PRIVATE_WORLD[@]}"
  QM_SERVICE_LIST_URL="$base/downloads/service/softwarelog.txt"
  QM_SERVICE_FALLBACK_URL="$base/svc"
  QM_LOCATION_URL="$base/csv"
  QM_COLLECT_URL="$base/collect"
  QM_ALERT_URL="$base/alert"
  QM_ANALYTICS_PROPERTY_ID=UA-000000-1
  QM_SIGNATURE_TRUST_STORE="$scratch/product/ca.pem")
run_cli() {
  "${demo_env[@]}" "$build/src/app/qm-downloader-cli" --yes --install-folder "$scratch/opt" "$@"
}

# The window's run: clicked through by the user on their display, or by
# drive_window on a private one.
run_window() {
  local own_x= pid status=0
  if ! { [[ -n ${DISPLAY:-} ]] && xdotool getdisplaygeometry >/dev/null 2>&1; }; then
    source tools/xsession.sh
    xsession_start || return 1
    own_x=1
    trap 'stop_services; xsession_stop' EXIT
  fi
  "${demo_env[@]}" "$build/src/app/qm-downloader" &
  pid=$!
  if [[ -z $own_x ]]; then
    echo "The installer's window is open on $DISPLAY: click through it (it installs into $scratch/opt)."
    wait "$pid" || status=$?
  else
    drive_window "$pid" || status=$?
    wait "$pid" || status=$?
  fi
  [[ -n $own_x ]] && xsession_stop
  return "$status"
}

# Clicks through the window as a user would. The points are those of the
# 650 x 360 layout (InstallMainWnd.xml), relative to the window, and follow
# the window's zoom (the desktop's font scale, GDK_DPI_SCALE or Xft.dpi).
drive_window() {
  local pid=$1 wid shots=$scratch/screens log width
  mkdir -p "$shots"
  wid=$(xsession_window "$product_name" 30) || { echo "the installer's window did not appear" >&2; return 1; }
  sleep 1
  width=$(xdotool getwindowgeometry --shell "$wid" | sed -n 's/^WIDTH=//p')
  click() { xsession_click "$wid" $(($1 * ${width:-650} / 650)) $(($2 * ${width:-650} / 650)); }
  xsession_shot "$wid" "$shots/1-welcome.png"
  click 578 329 # "Install Setting"
  xsession_shot "$wid" "$shots/2-settings.png"
  click 265 489 # the install folder field
  xdotool key ctrl+a
  xdotool type --delay 2 "$scratch/opt"
  click 259 330 # the licence link
  xsession_shot "$wid" "$shots/3-licence.png"
  click 259 330 # folds the panel
  click 331 238 # Install
  log=$(ls -t "$scratch"/tmp/*/*.log 2>/dev/null | grep -v _Setup_ | head -1)
  # The install page during the speed test: the download and the setup that
  # follow it take well under a second on loopback, too fast to be caught.
  xsession_wait_for "$log" " GetSize: TestSpeedService" 60 || true
  sleep 1
  xsession_shot "$wid" "$shots/4-installing.png"
  if ! xsession_wait_for "$log" " Install Totally Take " 300; then
    xsession_shot "$wid" "$shots/5-failed.png"
    echo "the install did not finish; see $shots/5-failed.png" >&2
    kill -TERM "$pid" 2>/dev/null
    return 1
  fi
  sleep 1
  xsession_shot "$wid" "$shots/5-finish.png"
  click 330 241 # Start
  # The transition window shows while the product starts.
  local card
  if card=$(xsession_window "$product_name" 5); then
    sleep 0.5
    xsession_shot "$card" "$shots/6-starting.png"
  fi
  local _
  for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "screens:   $(ls "$shots" | tr '\n' ' ')in $shots/"
  if kill -0 "$pid" 2>/dev/null; then
    echo "the installer did not leave within 30 s of Start" >&2
    kill -TERM "$pid" 2>/dev/null
    return 1
  fi
}

set +e
if [[ $mode == cli ]]; then
  run_cli "$@"
  status=$?
else
  run_window
  status=$?
fi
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
