#!/usr/bin/env bash
# The mouse reaches every language: the real qm-downloader under Xvfb with
# openbox against the local services, its settings panel open, and each of
# the sixteen languages picked from the open list with a click where a
# screen reader says the item is (window_languages_test.py). With the panel
# open the list opens upwards over the window's caption, where a press used
# to start a window move instead. The collector then has one language event
# for each choice, in order.
# Run on a session bus of its own: dbus-run-session -- bash window_languages_test.sh BUILD SOURCE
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
  kill_started_programs ${installer:-}
  xsession_stop
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

bash "$source_dir/tools/testproduct/sign-test-product.sh" "$build" "$scratch/product" >/dev/null || fail "signing"
xsession_start || fail "no X server"
start_services "$scratch/product/brevio_setup.exe"
unset NO_AT_BRIDGE
run_installer languages
wid=$(xsession_window "Brevio Video Editor" 30) || fail "no window"
find_log || fail "no log"
xsession_wait_for "$log" " Request For Product Config -- " 30 || fail "no start-up"
/usr/bin/python3 "$source_dir/tests/Common/window_languages_test.py" "$build/skin_package" "$wid" ||
  fail "a language could not be picked"
# The window manager's close (openbox's Alt+F4) leaves at once.
xdotool windowactivate --sync "$wid" key alt+F4 2>/dev/null
wait_exit "$installer" 100 || fail "the installer did not end"
collector_events >"$scratch/events.txt"
grep '^DownloaderInfo00 / LanguageSetting / ' "$scratch/events.txt" | sed 's/.*ChangeLanguageTo//' >"$scratch/languages.txt"
want="English Japanese Chinese Spanish German French Russian Portuguese Arabic Italiano ChineseTrad Korean Nederlands Indonesian Turkish Hindi English"
# The start-up's English, then every pick in order.
got=$(tr '\n' ' ' <"$scratch/languages.txt" | sed 's/ $//')
[[ $got == "English $want" || $got == "$want" ]] || fail "the collector saw the languages: $got"
echo "PASS: every language picked with the mouse from the open list"
