#!/usr/bin/env bash
# The real qm-downloader installed and started from the keyboard alone
# (xdotool keys, the pointer never used), under Xvfb with openbox against the
# local services: Tab to the settings and open them with Space, choose German
# in the list (Space, arrows, Enter), type a folder, open the licence from its
# link with Enter and scroll it with Page Down and End, clear and tick the
# licence box with Space, Install with Enter, and on the finish page (the
# focus is on Start) Start with Enter. The product runs from the typed
# folder; the collector has the choices' events.
# With QM_A11Y_SHOTS=DIR it keeps screenshots of the focus on Install, on the
# licence box and on the licence link.
# Usage: keyboard_clickthrough.sh BUILD_DIR SOURCE_DIR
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
  [[ -n ${log:-} && -f $log ]] && tail -20 "$log" >&2
  exit 1
}
keys() {
  xdotool key --clearmodifiers --delay 60 "$@"
  sleep 0.3
}
shot() {
  [[ -n ${QM_A11Y_SHOTS:-} ]] || return 0
  mkdir -p "$QM_A11Y_SHOTS"
  xsession_shot "$wid" "$QM_A11Y_SHOTS/$1.png"
}

bash "$source_dir/tools/testproduct/sign-test-product.sh" "$build" "$scratch/product" >/dev/null || fail "signing"
xsession_start || fail "no X server"
start_services "$scratch/product/brevio_setup.exe"
run_installer keys
wid=$(xsession_window "Brevio Video Editor" 30) || fail "no window"
find_log || fail "no log"
xsession_wait_for "$log" " Request For Product Config -- " 30 || fail "no start-up"
xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || fail "the window cannot take the keyboard"
sleep 0.3
shot focus-install

# Settings: Install -> licence box -> licence link -> settings; Space opens them.
keys Tab
shot focus-checkbox
keys Tab
shot focus-link
keys Tab space
# Language: the list, opened with Space, German four down, Enter.
keys Tab space Down Down Down Down Return
# Folder: the field, its text replaced.
keys Tab ctrl+a
folder=$run_dir/opt/Keys
xdotool type --delay 20 "$folder"
sleep 0.3
# Licence: back to its link, Enter shows the licence; its text scrolls.
keys shift+Tab shift+Tab shift+Tab Return Tab Tab
xsession_shot "$wid" "$scratch/licence-top.png"
keys Page_Down Page_Down End
xsession_shot "$wid" "$scratch/licence-end.png"
[[ $(md5sum <"$scratch/licence-top.png") != $(md5sum <"$scratch/licence-end.png") ]] ||
  fail "the licence did not scroll from the keyboard"
# The licence box: back to it, cleared and ticked with Space; then Install.
keys shift+Tab shift+Tab shift+Tab space space shift+Tab Return
xsession_wait_for "$log" " Install Totally Take " 120 || fail "the install did not finish"
sleep 0.5
# The finish page has the focus on Start.
xdotool windowactivate --sync "$wid" >/dev/null 2>&1
sleep 0.3
keys Return
wait_exit "$installer" 300 || fail "the installer did not end with 0 after Start"
product=
for _ in $(seq 1 50); do
  product=$(find "$folder" -name BrevioVideoEditor.ran 2>/dev/null | head -1)
  [[ -n $product ]] && break
  sleep 0.1
done
[[ -n $product ]] || fail "the product did not start from the typed folder $folder"
collector_events >"$scratch/events.txt"
for event in "DownloaderInfo00 / DownloadSetting / " "DownloaderInfo00 / LanguageSetting / ChangeLanguageToGerman" \
  "Other / SetPath / " "DownloaderInfo00 / DisagreeTermsService / " "DownloaderInfo / AgreeProxy / " \
  "DownloaderInfo00 / ClickInstall001 / " "Other / SetLanguage / German" "Download / 7.ProgramLaunch / "; do
  grep -qxF "$event" "$scratch/events.txt" || fail "the collector has no \"$event\""
done
echo "PASS: installed and started from the keyboard alone ($(wc -l <"$scratch/events.txt") events)"
