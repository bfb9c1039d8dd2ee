#!/usr/bin/env bash
# The terminal installer's progress line on a real terminal (tmux) of 40, 80
# and 200 columns, in English, German and Japanese, while the download runs
# through a proxy that holds every connection to 50 KiB/s: every screen read
# during the run has at most one progress row and no wrapped row. One more
# run starts at 200 columns and is narrowed to 40 while it downloads
# (SIGWINCH): after the next redraw the screen holds one fitted line again.
# The last screen of every run is printed.
# Usage: terminal_width_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(realpath "${1:?build folder}")
source_dir=${2:?source folder}
source "$source_dir/tools/private-world.sh"
source "$source_dir/bench/lib.sh"
make_workdir qm-terminal-width
socket=qm-terminal-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null; bench_cleanup' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

bash "$source_dir/tools/testproduct/sign-test-product.sh" "$build" "$work/product" >/dev/null || fail "signing"
setup=$work/product/brevio_setup.exe
[[ -f $setup ]] || setup=$(ls "$work"/product/brevio_setup*.exe | head -1)
proxy_port=$(free_port)
"$build/tools/localservices/qm-local-services" --setup "$setup" --md5 "$(md5sum "$setup" | cut -d' ' -f1)" \
  --ready "$work/address" --download-base "http://127.0.0.1:$proxy_port" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 200); do [[ -s $work/address ]] && break; sleep 0.05; done
base=$(cat "$work/address") || fail "no local services"
"$build/bench/qm-throttle-proxy" "$proxy_port" "${base##*:}" 51200 >/dev/null 2>&1 &
pids+=($!)
wait_port "$proxy_port"

progress_rows() { grep -cE '^\[[#-]+\] |^(Downloading|Wird heruntergeladen|ダウンロード中|Choosing|Schnellster|最速) ' <<<"$1"; }

# run NAME LANGUAGE COLUMNS [NARROW_TO]
run() {
  local name=$1 language=$2 columns=$3 narrow=${4:-} world=$work/world-$1 screen joined i resized=0 quiet_until=0
  private_world "$world"
  local command
  command="env ${PRIVATE_WORLD[*]} XDG_RUNTIME_DIR=$world DO_NOT_TRACK=1 LC_ALL=C.UTF-8 \
QM_SERVICE_LIST_URL=$base/downloads/service/softwarelog.txt QM_SERVICE_FALLBACK_URL=$base/svc \
QM_LOCATION_URL=$base/csv QM_COLLECT_URL=$base/collect QM_ALERT_URL=$base/alert \
QM_SIGNATURE_TRUST_STORE=$work/product/ca.pem QM_TEST_SETUP_PASS_MS=300 QM_TEST_SPEED_TEST_STEP_MS=300 \
QM_URL_OPENER=/bin/true $build/src/app/qm-downloader-cli --yes --language $language; echo EXIT=\$?; sleep 60"
  tmux -L "$socket" -f /dev/null new-session -d -s "$name" -x "$columns" -y 12 "$command" || fail "tmux"
  for i in $(seq 1 600); do
    screen=$(tmux -L "$socket" capture-pane -p -t "$name")
    joined=$(tmux -L "$socket" capture-pane -p -J -t "$name")
    if [[ -n $narrow && $resized == 0 && $screen == *Downloading* ]]; then
      tmux -L "$socket" resize-window -t "$name" -x "$narrow"
      resized=1
      columns=$narrow
      # The terminal re-wraps the old line at once; the next redraw (the
      # engine reports about every half second) fits it again.
      quiet_until=$((i + 10))
      continue
    fi
    if ((i > quiet_until)); then
      (($(progress_rows "$screen") <= 1)) || fail "$name: a stale progress line:"$'\n'"$screen"
      [[ $(wc -l <<<"$screen") == $(wc -l <<<"$joined") ]] || fail "$name: a wrapped line:"$'\n'"$screen"
    fi
    [[ $screen == *EXIT=* ]] && break
    sleep 0.1
  done
  [[ $screen == *EXIT=0* ]] || fail "$name did not install:"$'\n'"$screen"
  echo "--- $name ($language, $columns columns${narrow:+, narrowed from 200}):"
  sed -e '/^$/d' <<<"$screen"
  tmux -L "$socket" kill-session -t "$name"
}

for columns in 40 80 200; do
  for language in en de ja; do
    run "$language-$columns" "$language" "$columns"
  done
done
run narrowed en 200 40
echo "terminal width test: passed"
