# Functions to run and drive a real window on a private X server: Xvfb with
# the openbox window manager, xdotool for the pointer and keyboard, and
# ImageMagick's import for screenshots. Sourced by tools/demo.sh and the
# window click-through test; every wait is bounded.

# xsession_start: starts Xvfb on the first free display from :150 (away from
# the displays xvfb-run -a takes) and openbox on it; exports DISPLAY.
# xsession_stop ends both.
xsession_start() {
  local n
  for n in $(seq 150 190); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    XSESSION_XVFB=$!
    export DISPLAY=":$n"
    local _
    for _ in $(seq 1 100); do
      xdotool getdisplaygeometry >/dev/null 2>&1 && break
      kill -0 "$XSESSION_XVFB" 2>/dev/null || break
      sleep 0.05
    done
    # Our own server, not one that another test started on the same number.
    if kill -0 "$XSESSION_XVFB" 2>/dev/null && xdotool getdisplaygeometry >/dev/null 2>&1; then
      openbox --sm-disable >/dev/null 2>&1 &
      XSESSION_WM=$!
      sleep 0.5
      return 0
    fi
    # Ours did not answer (or lost the number to another): it goes.
    kill "$XSESSION_XVFB" 2>/dev/null && wait "$XSESSION_XVFB" 2>/dev/null
    XSESSION_XVFB=
  done
  echo "xsession: no X server could be started" >&2
  return 1
}

xsession_stop() {
  [[ -n ${XSESSION_WM:-} ]] && kill "$XSESSION_WM" 2>/dev/null && wait "$XSESSION_WM" 2>/dev/null
  [[ -n ${XSESSION_XVFB:-} ]] && kill "$XSESSION_XVFB" 2>/dev/null && wait "$XSESSION_XVFB" 2>/dev/null
  XSESSION_WM= XSESSION_XVFB=
  return 0
}

# xsession_window TITLE [SECONDS]: the id of the visible window of that exact
# title, once it is mapped; fails after the limit (default 20 s).
xsession_window() {
  local title=$1 limit=${2:-20} id _
  for _ in $(seq 1 $((limit * 20))); do
    id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -1)
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}

# xsession_click WINDOW X Y: a left click at a point of the window.
xsession_click() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep 0.3
}

# xsession_shot WINDOW FILE: the window as it is on the screen.
xsession_shot() {
  import -window "$1" "$2" 2>/dev/null
}

# xsession_wait_for FILE TEXT [SECONDS]: waits until the file holds the text.
xsession_wait_for() {
  local file=$1 text=$2 limit=${3:-60} _
  for _ in $(seq 1 $((limit * 10))); do
    grep -qF -- "$text" "$file" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
