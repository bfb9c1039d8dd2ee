#!/usr/bin/env bash
# Leaving the windowed installer while what it talks to hangs, timed under a
# private X server with a window manager (openbox):
#  1. the configuration service and the collector never answer: Yes on the
#     close question hides the window and the box at once, and the process
#     is gone within 3 s;
#  2. the same with the window manager's close (Alt+F4);
#  3. the same with SIGTERM: exit code 143 within 2 s;
#  4. a finished install while the collector never answers (some thirty
#     events queued behind a hit that hangs): the close button hides the
#     window at once and the process is gone within 3 s.
# Usage: closehang.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=${1:?build folder}
source_dir=${2:?source folder}
source "$source_dir/tools/xsession.sh"
source "$source_dir/tools/private-world.sh"

scratch=$(mktemp -d)
chmod 700 "$scratch"
services=
installer=
cleanup() {
  [[ -n $services ]] && kill -TERM "$services" 2>/dev/null && wait "$services" 2>/dev/null
  [[ -n $installer ]] && kill -KILL "$installer" 2>/dev/null
  local exe root
  root=$(realpath "$scratch")
  for exe in /proc/[0-9]*/exe; do
    [[ $(readlink "$exe" 2>/dev/null) == "$root"/* ]] && kill -KILL "${exe//[!0-9]/}" 2>/dev/null
  done
  xsession_stop
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
now_ms() { date +%s%3N; }

bash "$source_dir/tools/testproduct/sign-test-product.sh" "$build" "$scratch/product" >/dev/null || fail "signing"
setup=$scratch/product/brevio_setup.exe
xsession_start || fail "no X server"

# start_services [--stall PATH]...: the local services, some paths hanging.
start_services() {
  [[ -n $services ]] && kill -TERM "$services" 2>/dev/null && wait "$services" 2>/dev/null
  rm -f "$scratch/address"
  "$build/tools/localservices/qm-local-services" --setup "$setup" --md5 "$(md5sum "$setup" | cut -d' ' -f1)" \
    --ready "$scratch/address" "$@" >/dev/null 2>&1 &
  services=$!
  local _
  for _ in $(seq 1 200); do
    [[ -s $scratch/address ]] && return 0
    sleep 0.05
  done
  fail "the local services did not start"
}

# start_installer RUN: qm-downloader in a fresh private world ($installer).
start_installer() {
  local run=$scratch/$1 base
  base=$(cat "$scratch/address")
  private_world "$run"
  run_dir=$run
  env -u DO_NOT_TRACK "${PRIVATE_WORLD[@]}" XDG_RUNTIME_DIR="$scratch" LC_ALL=en_US.UTF-8 \
    QM_SERVICE_LIST_URL="$base/downloads/service/softwarelog.txt" QM_SERVICE_FALLBACK_URL="$base/svc" \
    QM_LOCATION_URL="$base/csv" QM_COLLECT_URL="$base/collect" QM_ALERT_URL="$base/alert" \
    QM_ANALYTICS_PROPERTY_ID=UA-000000-1 QM_SIGNATURE_TRUST_STORE="$scratch/product/ca.pem" \
    QM_TEST_SETUP_PASS_MS=100 QM_URL_OPENER=/bin/true \
    "$build/src/app/qm-downloader" &
  installer=$!
}

visible() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }

# gone_within TITLE MS: true once no visible window has that title, within MS.
gone_within() {
  local title=$1 limit=$2 start
  start=$(now_ms)
  while visible "$title"; do
    (($(now_ms) - start > limit)) && return 1
    sleep 0.02
  done
  return 0
}

# ended_within MS: the installer's exit status once it has ended within MS
# (in $status); false when it still runs.
ended_within() {
  local limit=$1 start
  start=$(now_ms)
  while kill -0 "$installer" 2>/dev/null; do
    (($(now_ms) - start > limit)) && return 1
    sleep 0.02
  done
  wait "$installer"
  status=$?
  installer=
  return 0
}

title="Brevio Video Editor"
report=()

# --- 1 to 3: while the configuration query hangs ---------------------------
start_services --stall /svc/QueryDownloader --stall /collect
for way in yes altf4 sigterm; do
  start_installer "hang-$way"
  wid=$(xsession_window "$title" 30) || fail "$way: no window"
  sleep 1.5 # the configuration query is under way (and hangs)
  case $way in
  yes)
    xsession_click "$wid" 630 15 # the close button asks first
    box=$(xsession_window "MSGUIDemo" 10) || fail "$way: no close question"
    sleep 0.3
    xdotool mousemove --window "$box" 275 156 click 1
    t0=$(now_ms)
    gone_within MSGUIDemo 500 || fail "$way: the box stayed on screen"
    ;;
  altf4)
    xdotool windowfocus --sync "$wid" key --clearmodifiers alt+F4
    t0=$(now_ms)
    ;;
  sigterm)
    kill -TERM "$installer"
    t0=$(now_ms)
    ;;
  esac
  gone_within "$title" 500 || fail "$way: the window stayed on screen"
  hidden=$(($(now_ms) - t0))
  limit=3000
  [[ $way == sigterm ]] && limit=2000
  ended_within $limit || fail "$way: the installer was still running after $limit ms"
  took=$(($(now_ms) - t0))
  want=0
  [[ $way == sigterm ]] && want=143
  [[ $status == "$want" ]] || fail "$way: exit code $status, not $want"
  report+=("$way during a hanging start-up: hidden after ${hidden} ms, gone after ${took} ms (exit $status)")
done

# --- 4: a finished install while the collector hangs -------------------------
start_services --stall /collect
start_installer finished
wid=$(xsession_window "$title" 30) || fail "finished: no window"
log=
for _ in $(seq 1 300); do
  log=$(ls -t "$run_dir"/tmp/*/*.log 2>/dev/null | grep -v _Setup_ | head -1)
  [[ -n $log ]] && grep -qF " Request For Product Config -- " "$log" && break
  sleep 0.1
done
[[ -n $log ]] || fail "finished: no start-up"
xsession_click "$wid" 331 238 # Install
xsession_wait_for "$log" " Install Totally Take " 120 || fail "finished: the install did not finish"
sleep 0.5
xsession_click "$wid" 630 15 # the close button: after the road it quits at once
t0=$(now_ms)
gone_within "$title" 500 || fail "finished: the window stayed on screen"
hidden=$(($(now_ms) - t0))
ended_within 3000 || fail "finished: the installer was still running after 3 s"
took=$(($(now_ms) - t0))
[[ $status == 0 ]] || fail "finished: exit code $status"
report+=("close after the install with a hanging collector: hidden after ${hidden} ms, gone after ${took} ms")

printf 'PASS: %s\n' "${report[@]}"
