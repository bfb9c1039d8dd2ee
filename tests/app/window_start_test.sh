#!/usr/bin/env bash
# The windowed installer started as a desktop launcher may start it, with
# arguments it does not take (a file, an unknown option): it notes them on
# standard error and opens its window all the same. The window carries the
# desktop entry's id as its WM_CLASS, so docks match it to its entry; on
# Wayland (a headless weston) its app id is the same id.
# Usage: window_start_test.sh BUILD_DIR SOURCE_DIR APP_ID WINDOW_TITLE
set -uo pipefail
build=${1:?build folder}
source_dir=${2:?source folder}
app_id=${3:?desktop entry id}
title=${4:?window title}
source "$source_dir/tools/xsession.sh"
source "$source_dir/tools/private-world.sh"

scratch=$(mktemp -d)
installer=
cleanup() {
  [[ -n $installer ]] && kill -KILL "$installer" 2>/dev/null
  xsession_stop
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  cat "$scratch/stderr.txt" >&2 2>/dev/null
  exit 1
}

xsession_start || fail "no X server"
private_world "$scratch/world"
# Every service is a closed port on the loopback and nothing is reported.
dead=http://127.0.0.1:9
env "${PRIVATE_WORLD[@]}" XDG_RUNTIME_DIR="$scratch/world" DO_NOT_TRACK=1 LC_ALL=C.UTF-8 \
  QM_SERVICE_LIST_URL="$dead/list" QM_SERVICE_FALLBACK_URL="$dead/svc" QM_LOCATION_URL="$dead/csv" \
  QM_COLLECT_URL="$dead/collect" QM_ALERT_URL="$dead/alert" QM_URL_OPENER=/bin/true \
  "$build/src/app/qm-downloader" "$scratch/a file.txt" --bogus=1 -x >/dev/null 2>"$scratch/stderr.txt" &
installer=$!

window=$(xsession_window "$title" 30) || fail "no window titled '$title'"
grep -qxF "qm-downloader: ignored the command line: \"$scratch/a file.txt\" \"--bogus=1\" \"-x\"" \
  "$scratch/stderr.txt" || fail "the ignored arguments are not noted"
class=$(xprop -id "$window" WM_CLASS) || fail "xprop"
[[ $class == "WM_CLASS(STRING) = \"$app_id\", \"$app_id\"" ]] || fail "WM_CLASS is $class, not $app_id"

# It is an ordinary run: SIGTERM closes it as its close button would.
kill -TERM "$installer"
for _ in $(seq 1 200); do kill -0 "$installer" 2>/dev/null || break; sleep 0.05; done
kill -0 "$installer" 2>/dev/null && fail "still running 10 s after SIGTERM"
wait "$installer"
code=$?
installer=
((code == 143)) || fail "exit code $code after SIGTERM"

# Wayland: the app id the window's toplevel announces, as the protocol log
# of the program's own connection shows it.
if command -v weston >/dev/null; then
  wl=$scratch/wayland
  mkdir -m 700 "$wl"
  XDG_RUNTIME_DIR=$wl weston --backend=headless-backend.so --socket=qm-wayland --idle-time=0 >"$wl/weston.log" 2>&1 &
  weston_pid=$!
  for _ in $(seq 1 100); do [[ -S $wl/qm-wayland ]] && break; sleep 0.05; done
  [[ -S $wl/qm-wayland ]] || fail "weston did not start: $(cat "$wl/weston.log")"
  private_world "$scratch/world2"
  env "${PRIVATE_WORLD[@]}" XDG_RUNTIME_DIR="$wl" WAYLAND_DISPLAY=qm-wayland GDK_BACKEND=wayland WAYLAND_DEBUG=client \
    DO_NOT_TRACK=1 LC_ALL=C.UTF-8 QM_SERVICE_LIST_URL="$dead/list" QM_SERVICE_FALLBACK_URL="$dead/svc" \
    QM_LOCATION_URL="$dead/csv" QM_COLLECT_URL="$dead/collect" QM_ALERT_URL="$dead/alert" QM_URL_OPENER=/bin/true \
    "$build/src/app/qm-downloader" --stray >/dev/null 2>"$scratch/wayland.txt" &
  installer=$!
  for _ in $(seq 1 200); do grep -q 'set_app_id(' "$scratch/wayland.txt" && break; sleep 0.05; done
  kill -TERM "$installer" 2>/dev/null
  wait "$installer" 2>/dev/null
  installer=
  kill "$weston_pid" 2>/dev/null
  wait "$weston_pid" 2>/dev/null
  ids=$(grep -o 'set_app_id("[^"]*")' "$scratch/wayland.txt" | sort -u)
  [[ $ids == "set_app_id(\"$app_id\")" ]] || fail "the Wayland app id is ${ids:-not set}, not $app_id"
  echo "Wayland app id $app_id"
fi
echo "window opened with stray arguments; WM_CLASS $app_id"
