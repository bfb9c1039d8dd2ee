# Runs the real windowed installer against the local services on 127.0.0.1,
# for the click-through tests: the services serving a setup, the installer
# in a private world, its log, its end, the events the collector received.
# Sourced after tools/xsession.sh and tools/private-world.sh, with $build
# and $scratch set; every wait is bounded.

services=

# start_services SETUP: the local services serving that setup.
start_services() {
  local setup=$1 _
  [[ -n $services ]] && kill -TERM "$services" 2>/dev/null && wait "$services" 2>/dev/null
  rm -f "$scratch/address"
  "$build/tools/localservices/qm-local-services" --setup "$setup" --md5 "$(md5sum "$setup" | cut -d' ' -f1)" \
    --ready "$scratch/address" >"$scratch/services.report" 2>&1 &
  services=$!
  for _ in $(seq 1 200); do
    [[ -s $scratch/address ]] && return 0
    sleep 0.05
  done
  fail "the local services did not start"
}

# stop_services: ends them (their report is then complete).
stop_services() {
  [[ -n $services ]] && kill -TERM "$services" 2>/dev/null && wait "$services" 2>/dev/null
  services=
}

# start_installer RUN [ARGS]: starts qm-downloader in a fresh private world
# against the local services; its pid in $started. LOCALE (default
# en_US.UTF-8) is its language; INSTALLER_ENV adds variables (a list).
start_installer() {
  local run=$scratch/$1 base
  base=$(cat "$scratch/address")
  private_world "$run"
  env -u DO_NOT_TRACK "${PRIVATE_WORLD[@]}" XDG_RUNTIME_DIR="$scratch" LC_ALL=${LOCALE:-en_US.UTF-8} \
    QM_SERVICE_LIST_URL="$base/downloads/service/softwarelog.txt" QM_SERVICE_FALLBACK_URL="$base/svc" \
    QM_LOCATION_URL="$base/csv" QM_COLLECT_URL="$base/collect" QM_ALERT_URL="$base/alert" \
    QM_ANALYTICS_PROPERTY_ID=UA-000000-1 QM_SIGNATURE_TRUST_STORE="$scratch/product/ca.pem" \
    QM_TEST_SETUP_PASS_MS=${PASS_MS:-100} QM_URL_OPENER=/bin/true ${INSTALLER_ENV:-} \
    "$build/src/app/qm-downloader" "${@:2}" &
  started=$!
}

# run_installer RUN [ARGS]: the installer a step drives ($installer, $run_dir).
run_installer() {
  start_installer "$@"
  installer=$started
  run_dir=$scratch/$1
}

# The log of the current run, once it exists.
find_log() {
  local _
  for _ in $(seq 1 100); do
    log=$(ls -t "$run_dir"/tmp/*/*.log 2>/dev/null | grep -v _Setup_ | head -1)
    [[ -n $log ]] && return 0
    sleep 0.1
  done
  return 1
}

wait_exit() {
  local pid=$1 _
  for _ in $(seq 1 ${2:-200}); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; return $?; }
    sleep 0.1
  done
  return 124
}

# The collector's events as the services report them when they stop.
collector_events() {
  stop_services
  sed -n 's/^ *[0-9]*\. //p' "$scratch/services.report"
}

# kill_started_programs: the installers given as arguments, and the setups and
# products they started (programs inside the scratch folder).
kill_started_programs() {
  local pid exe root
  for pid in "$@"; do kill -TERM "$pid" 2>/dev/null; done
  root=$(realpath "$scratch")
  for exe in /proc/[0-9]*/exe; do
    [[ $(readlink "$exe" 2>/dev/null) == "$root"/* ]] && kill -KILL "${exe//[!0-9]/}" 2>/dev/null
  done
  return 0
}
