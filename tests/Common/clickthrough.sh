#!/usr/bin/env bash
# The windowed installer under a private X server with a window manager,
# clicked through with xdotool against the local services on 127.0.0.1:
#  1. a second start while the first runs raises the first and leaves;
#  2. Install, then Start: the product is installed and started, and the
#     collector receives exactly the funnel in fixtures/funnel.txt;
#  3. a setup whose signature does not verify, then Try again: the failure
#     events carry "First", the second run's carry "Retry";
#  4. a setup that does not end in time, then Try again while it still runs:
#     refused with the message that the last attempt's setup still runs.
# Usage: clickthrough.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=${1:?build folder}
source_dir=${2:?source folder}
source "$source_dir/tools/xsession.sh"
source "$source_dir/tools/private-world.sh"
source "$source_dir/tests/Common/installer_run.sh"

scratch=$(mktemp -d)
chmod 700 "$scratch"
cleanup() {
  stop_services
  # Only the installers this script started: other tests run their own.
  kill_started_programs ${first:-} ${second:-} ${installer:-}
  xsession_stop
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [[ -n ${log:-} && -f $log ]] && tail -20 "$log" >&2
  exit 1
}
# The current run's setup file sits beside its log, which is named after it.
setup_file() { echo "${log%.log}"; }
# setup_files_gone: waits (up to 20 s) until the setup file and its task-info
# file are gone.
setup_files_gone() {
  local setup _
  setup=$(setup_file)
  for _ in $(seq 1 200); do
    [[ ! -e $setup && ! -e $setup.xml ]] && return 0
    sleep 0.1
  done
  return 1
}

bash "$source_dir/tools/testproduct/sign-test-product.sh" "$build" "$scratch/product" >/dev/null || fail "signing"
# A second CA the installer does not trust: its setups fail the check.
bash "$source_dir/tools/testproduct/sign-test-product.sh" "$build" "$scratch/other" >/dev/null || fail "signing"
xsession_start || fail "no X server"

# --- 1 and 2: a second start, then the whole road --------------------------
start_services "$scratch/product/brevio_setup.exe"
run_installer good
first=$installer
wid=$(xsession_window "Brevio Video Editor" 30) || fail "no window"
find_log || fail "no log"
xsession_wait_for "$log" " Request For Product Config -- " 30 || fail "no start-up"
xdotool windowminimize "$wid"
sleep 0.5
start_installer second
second=$started
wait_exit "$second" 100 || fail "a second start did not leave with 0 ($?)"
sleep 0.5
[[ $(xdotool getactivewindow 2>/dev/null) == "$wid" ]] || fail "the second start did not raise the first window"
kill -0 "$first" 2>/dev/null || fail "the first installer ended"

xsession_click "$wid" 331 238 # Install
xsession_wait_for "$log" " Install Totally Take " 120 || fail "the install did not finish"
sleep 0.5
xsession_click "$wid" 330 241 # Start
wait_exit "$first" 300 || fail "the installer did not end with 0 after Start"
started=
for _ in $(seq 1 50); do
  started=$(find "$run_dir/opt" -name BrevioVideoEditor.ran 2>/dev/null | head -1)
  [[ -n $started ]] && break
  sleep 0.1
done
[[ -n $started ]] || fail "the product did not start"
collector_events >"$scratch/funnel.txt"
python3 - "$source_dir/tests/Common/fixtures/funnel.txt" "$scratch/funnel.txt" <<'PY' || fail "the funnel differs"
import sys
want = [l.rstrip("\n") for l in open(sys.argv[1]) if l.strip() and not l.startswith("#")]
got = [l.rstrip("\n") for l in open(sys.argv[2])]
# The reporter's sender sends its launch event once it has identified the
# machine, whenever that is: it must come once, anywhere after the start.
launch = "DownloaderInfo00 / launchDownloader001 / "
if got.count(launch) != 1 or got.index(launch) < 1:
    print(f"{launch!r} came {got.count(launch)} times")
    sys.exit(1)
want = [w for w in want if w != launch]
got = [g for g in got if g != launch]
def same(w, g):
    return g.startswith(w[:-1]) if w.endswith("*") else w == g
ok = len(want) == len(got) and all(same(w, g) for w, g in zip(want, got))
if not ok:
    for i in range(max(len(want), len(got))):
        w = want[i] if i < len(want) else "-"
        g = got[i] if i < len(got) else "-"
        print(("   " if same(w, g) else "!! ") + f"{w!r:60} {g!r}")
sys.exit(0 if ok else 1)
PY

# --- 3: a signature that does not verify, then Try again ---------------------
start_services "$scratch/other/brevio_setup.exe"
run_installer retry
wid=$(xsession_window "Brevio Video Editor" 30) || fail "no window"
find_log || fail "no log"
xsession_wait_for "$log" " Request For Product Config -- " 30 || fail "no start-up"
for attempt in 1 2; do
  [[ $attempt == 1 ]] && xsession_click "$wid" 331 238 # Install
  [[ $attempt == 2 ]] && xsession_click "$wid" 330 241 # Try again
  box=$(xsession_window "MSGUIDemo" 120) || fail "no message box after attempt $attempt"
  [[ $attempt == 2 || -e $(setup_file) ]] || fail "no setup file at $(setup_file)"
  sleep 0.5
  xsession_click "$box" 275 156 # Confirm
  # The box's Confirm throws the download away, so that Try again starts
  # from zero.
  if [[ $attempt == 1 ]]; then
    setup_files_gone || fail "the failed download was kept"
  fi
done
sleep 0.5
xsession_click "$wid" 630 15 # the close button: after the road it quits at once
wait_exit "$installer" 200 || fail "the installer did not end"
collector_events >"$scratch/retry.txt"
grep -qx "Download / 8-1.ClickTryAgain / First" "$scratch/retry.txt" || fail "no Try again event"
[[ $(grep -c "^Download / 8.DownFail / First$" "$scratch/retry.txt") == 1 ]] || fail "first failure not First"
[[ $(grep -c "^Download / 8.DownFail / Retry$" "$scratch/retry.txt") == 1 ]] || fail "second failure not Retry"
# --- 4: a setup still running from a timed-out run ---------------------------
start_services "$scratch/product/brevio_setup_hang.exe"
PASS_MS=10 QM_TESTPRODUCT_HANG_MS=30000 run_installer hang
wid=$(xsession_window "Brevio Video Editor" 30) || fail "no window"
find_log || fail "no log"
xsession_wait_for "$log" " Request For Product Config -- " 30 || fail "no start-up"
xsession_click "$wid" 331 238 # Install
box=$(xsession_window "MSGUIDemo" 120) || fail "no time-out message"
[[ -e $(setup_file) ]] || fail "no setup file at $(setup_file)"
sleep 0.5
xsession_click "$box" 275 156 # Confirm
setup_files_gone || fail "the timed-out download was kept"
xsession_click "$wid" 330 241 # Try again
box=$(xsession_window "MSGUIDemo" 20) || fail "Try again was not refused"
# Refused before anything was fetched again.
[[ ! -e $(setup_file) ]] || fail "Try again downloaded the setup while the last one ran"
xsession_click "$box" 275 156 # OK
sleep 0.5
xsession_click "$wid" 630 15 # close
wait_exit "$installer" 200 || fail "the installer did not end"

echo "PASS: second start, funnel ($(wc -l <"$scratch/funnel.txt") events), failure and Try again, Try again refused"

