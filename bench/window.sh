#!/usr/bin/env bash
# The main window never waits (bench/window/WindowBench.cpp): under a private
# X server with openbox, against the local services on 127.0.0.1.
#   probe        a 10 ms timer on the GUI thread while the road downloads the
#                24 MiB signed test setup at full loopback speed, then again
#                through qm-throttle-proxy (each connection held to 1 MiB/s)
#   first-paint  first frame when the maker's service never answers
#   close        close click to hidden when the collector never answers
# Usage: bench/window.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
source bench/lib.sh
source tools/xsession.sh
source tools/private-world.sh
make_workdir qm-window-bench
ninja -C "$build" -j2 qm-window-bench qm-local-services qm-sign qm-throttle-proxy brevio_setup >/dev/null

bash tools/testproduct/sign-test-product.sh "$build" "$work/product" >/dev/null
setup=$work/www/brevio_video_editor_setup.exe
mkdir -p "$work/www"
cp "$build/tools/testproduct/brevio_setup" "$work/padded"
truncate -s 24M "$work/padded"
"$build/tools/qm-sign/qm-sign" sign "$work/padded" --key "$work/product/signer.key" \
  --cert "$work/product/signer.pem" --out "$setup" >/dev/null
# start_services NAME [ARGS]: local services, their base address in $base.
start_services() {
  rm -f "$work/address-$1"
  "$build/tools/localservices/qm-local-services" --setup "$setup" --md5 "$(md5sum "$setup" | cut -d' ' -f1)" \
    --ready "$work/address-$1" "${@:2}" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 1 200); do [[ -s $work/address-$1 ]] && break; sleep 0.05; done
  base=$(cat "$work/address-$1")
}
# The same services, but the download goes through the throttling proxy.
proxy_port=$(free_port)
start_services slow --download-base "http://127.0.0.1:$proxy_port"
slow=$base
"$build/bench/qm-throttle-proxy" "$proxy_port" "${slow##*:}" 1048576 >/dev/null 2>&1 &
pids+=($!)
wait_port "$proxy_port"
start_services fast

# A server that takes connections and never answers.
silent_port=$(free_port)
python3 -c "
import socket, time
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(('127.0.0.1', $silent_port)); s.listen(128); held = []
while True: held.append(s.accept())
" &
pids+=($!)
wait_port "$silent_port"
silent=http://127.0.0.1:$silent_port

trap 'xsession_stop; bench_cleanup' EXIT
xsession_start

# run MODE SERVICE COLLECTOR: one mode in a fresh private world.
run() {
  local run=$work/run-$1
  private_world "$run"
  env -u DO_NOT_TRACK "${PRIVATE_WORLD[@]}" XDG_RUNTIME_DIR="$run" LC_ALL=C.UTF-8 \
    QM_SERVICE_LIST_URL="$2/downloads/service/softwarelog.txt" QM_SERVICE_FALLBACK_URL="$2/svc" \
    QM_LOCATION_URL="$2/csv" QM_COLLECT_URL="$3/collect" QM_ALERT_URL="$base/alert" \
    QM_ANALYTICS_PROPERTY_ID=UA-000000-1 QM_SIGNATURE_TRUST_STORE="$work/product/ca.pem" \
    QM_TEST_SETUP_PASS_MS=100 QM_URL_OPENER=/bin/true GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 \
    "$build/bench/window/qm-window-bench" "$1"
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
run probe "$base" "$base"
echo "(through the throttling proxy, 1 MiB/s per connection:)"
run probe "$slow" "$slow"
run transitions "$base" "$base"
run first-paint "$silent" "$base"
run close "$base" "$silent"
