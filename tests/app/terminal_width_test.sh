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

# The progress line, with its bar or (narrow) without: what it says in the
# three languages while it chooses a server, downloads and installs.
progress_pattern='^\[[#-]+\] |^(Downloading|Wird heruntergeladen|ダウンロード中|Choosing|Schnellster|最速|Installing|Installation läuft|インストールしています)'
export LC_ALL=C.UTF-8
# check NAME COLUMNS SCREEN: the screen's rows as the program wrote them
# (wrapped rows joined): at most one progress line, and that one narrower than
# the terminal. Messages and the result line are plain lines the terminal may
# wrap; only the last progress line stays above them, once.
check() {
  local rows widest
  rows=$(grep -E "$progress_pattern" <<<"$3" || true)
  (($(grep -c . <<<"$rows") <= 1)) || fail "$1: more than one progress line:"$'\n'"$3"
  widest=$(wc -L <<<"$rows")
  ((widest < $2)) || fail "$1: a progress line of $widest columns in $2:"$'\n'"$3"
}

# start NAME LANGUAGE COLUMNS: one installer in a tmux session of its own.
start() {
  local name=$1 language=$2 columns=$3 world=$work/world-$1 command
  private_world "$world"
  command="env ${PRIVATE_WORLD[*]} XDG_RUNTIME_DIR=$world DO_NOT_TRACK=1 LC_ALL=C.UTF-8 \
QM_SERVICE_LIST_URL=$base/downloads/service/softwarelog.txt QM_SERVICE_FALLBACK_URL=$base/svc \
QM_LOCATION_URL=$base/csv QM_COLLECT_URL=$base/collect QM_ALERT_URL=$base/alert \
QM_SIGNATURE_TRUST_STORE=$work/product/ca.pem QM_TEST_SETUP_PASS_MS=300 QM_TEST_SPEED_TEST_STEP_MS=300 \
QM_URL_OPENER=/bin/true $build/src/app/qm-downloader-cli --yes --language $language; echo EXIT=\$?; sleep 120"
  tmux -L "$socket" -f /dev/null new-session -d -s "$name" -x "$columns" -y 12 "$command" || fail "tmux"
  width[$name]=$columns
}

# The runs go side by side (each waits on its throttled connections, not on
# the processor), every screen read in turn until each has ended.
declare -A width seen done_at quiet
names=()
for columns in 40 80 200; do
  for language in en de ja; do
    names+=("$language-$columns")
    start "$language-$columns" "$language" "$columns"
  done
done
names+=(narrowed)
start narrowed en 200
narrow_to=40
for pass in $(seq 1 1200); do
  pending=0
  for name in "${names[@]}"; do
    [[ -n ${done_at[$name]:-} ]] && continue
    pending=1
    screen=$(tmux -L "$socket" capture-pane -p -t "$name")
    joined=$(tmux -L "$socket" capture-pane -p -J -t "$name")
    if [[ $name == narrowed && -z ${quiet[$name]:-} && $screen == *Downloading* ]]; then
      # A line written just before the resize but taken in by the terminal
      # after it is laid out on the new width with the cursor on its last row,
      # where no program can know it is: the installer holds still while the
      # terminal takes in what it wrote and narrows.
      shell=$(tmux -L "$socket" list-panes -t "$name" -F '#{pane_pid}')
      installer=$(pgrep -P "$shell" | head -1)
      [[ -n $installer ]] || fail "narrowed: no installer process under the pane's shell"
      kill -STOP "$installer"
      sleep 0.3
      tmux -L "$socket" resize-window -t "$name" -x "$narrow_to"
      kill -CONT "$installer"
      width[$name]=$narrow_to
      # The terminal re-wraps the old line at once; the next redraw (the
      # engine reports about every half second) fits it again.
      quiet[$name]=$((pass + 15))
      continue
    fi
    ((pass > ${quiet[$name]:-0})) && check "$name" "${width[$name]}" "$joined"
    # What the line said on the way, for the report.
    now=$(grep -E "$progress_pattern" <<<"$joined" | head -1 || true)
    [[ -n $now && ${seen[$name]:-} != *"$now"* ]] && seen[$name]+="$now"$'\n'
    if [[ $screen == *EXIT=* ]]; then
      [[ $screen == *EXIT=0* ]] || fail "$name did not install:"$'\n'"$screen"
      done_at[$name]=$pass
      echo "--- $name (${width[$name]} columns${quiet[$name]:+, narrowed from 200 while downloading}); lines on the way:"
      grep -E '^(\[|Choosing|Schnellster|最速)' <<<"${seen[$name]}" |
        awk '{k=$0; sub(/[0-9]+%.*/, "", k); if (!(k in s)) {s[k]=1; print "    " $0}}' | head -6
      echo "  last screen:"
      sed -e '/^$/d' -e 's/^/    /' <<<"$screen"
      tmux -L "$socket" kill-session -t "$name"
    fi
  done
  ((pending)) || break
  sleep 0.1
done
for name in "${names[@]}"; do [[ -n ${done_at[$name]:-} ]] || fail "$name did not end in time"; done
echo "terminal width test: passed"
