#!/usr/bin/python3
"""Reads the probe's window through AT-SPI as a screen reader would.

Run under a display and a session bus of its own:
  xvfb-run -a dbus-run-session -- /usr/bin/python3 access_test.py <uikit_access_probe>
Every wait is bounded; the whole run ends within LIMIT seconds.
"""
import atexit
import queue
import subprocess
import sys
import threading
import time

import pyatspi
from gi.repository import GLib

LIMIT = 100
START = time.monotonic()
FAILURES = []


def left():
    return max(0.1, LIMIT - (time.monotonic() - START))


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        FAILURES.append(what)


probe = subprocess.Popen([sys.argv[1]], stdout=subprocess.PIPE, text=True)
lines = queue.Queue()
threading.Thread(target=lambda: [lines.put(l.strip()) for l in probe.stdout], daemon=True).start()
# Whatever goes wrong here (an exception from the bus), the probe goes too.
atexit.register(lambda: probe.poll() is None and probe.kill())


def expect(line, seconds=10):
    """Waits for the probe to print `line`; the lines before it are dropped."""
    end = time.monotonic() + min(seconds, left())
    while time.monotonic() < end:
        try:
            got = lines.get(timeout=max(0.05, end - time.monotonic()))
        except queue.Empty:
            break
        if got == line:
            return True
    return False


def finish(code):
    if probe.poll() is None:
        probe.kill()
        probe.wait(timeout=10)
    sys.exit(code)


if not expect("ready", 30):
    print("FAIL the probe never showed its window")
    finish(1)

# The application appears on the desktop once its bridge has registered.
frame = None
for _ in range(100):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None or app.name != "uikit_access_probe":
            continue
        for child in app:
            if child is not None and child.getRole() == pyatspi.ROLE_FRAME and child.name == "Access probe":
                frame = child
    if frame is not None or left() < LIMIT / 2:
        break
    time.sleep(0.1)
if frame is None:
    print("FAIL no frame 'Access probe' on the accessibility bus")
    finish(1)

# Every object under the frame, depth first (bounded: the layout is small).
found = []
todo = [frame]
while todo and len(found) < 500:
    node = todo.pop()
    found.append(node)
    todo.extend(reversed([c for c in node if c is not None]))


def by(role, name):
    hits = [n for n in found if n.getRole() == role and n.name == name]
    return hits[0] if len(hits) == 1 else None


S = pyatspi
SHOWN = {S.STATE_VISIBLE, S.STATE_SHOWING}
ON = SHOWN | {S.STATE_ENABLED, S.STATE_SENSITIVE}
# The items of a closed list are in the tree but not on screen.
CLOSED = {S.STATE_VISIBLE, S.STATE_ENABLED, S.STATE_SENSITIVE}
# role, name, states it must have, states it must not have, its actions
TABLE = [
    (S.ROLE_PUSH_BUTTON, "Close", ON | {S.STATE_FOCUSABLE}, set(), ["press"]),
    (S.ROLE_PUSH_BUTTON, "Install now", ON | {S.STATE_FOCUSABLE}, {S.STATE_FOCUSED}, ["press"]),
    (S.ROLE_PUSH_BUTTON, "Later", SHOWN, {S.STATE_ENABLED, S.STATE_SENSITIVE, S.STATE_FOCUSABLE}, ["press"]),
    (S.ROLE_CHECK_BOX, "I agree", ON | {S.STATE_CHECKABLE, S.STATE_CHECKED}, set(), ["toggle"]),
    (S.ROLE_CHECK_BOX, "Desktop shortcut", ON | {S.STATE_CHECKABLE}, {S.STATE_CHECKED}, ["toggle"]),
    (S.ROLE_RADIO_BUTTON, "Full", ON | {S.STATE_CHECKED}, set(), ["toggle"]),
    (S.ROLE_RADIO_BUTTON, "Small", ON, {S.STATE_CHECKED}, ["toggle"]),
    (S.ROLE_COMBO_BOX, "English", ON | {S.STATE_FOCUSABLE, S.STATE_EXPANDABLE}, {S.STATE_EXPANDED}, []),
    (S.ROLE_LIST_ITEM, "English", CLOSED | {S.STATE_SELECTABLE, S.STATE_SELECTED}, {S.STATE_SHOWING}, ["select"]),
    (S.ROLE_LIST_ITEM, "Deutsch", CLOSED | {S.STATE_SELECTABLE}, {S.STATE_SELECTED, S.STATE_SHOWING}, ["select"]),
    (S.ROLE_LIST_ITEM, "Japanese", CLOSED | {S.STATE_SELECTABLE}, {S.STATE_SELECTED, S.STATE_SHOWING}, ["select"]),
    (S.ROLE_ENTRY, "Install folder", ON | {S.STATE_EDITABLE, S.STATE_FOCUSABLE}, set(), []),
    (S.ROLE_PASSWORD_TEXT, "Licence key", ON | {S.STATE_EDITABLE}, set(), []),
    (S.ROLE_PROGRESS_BAR, "Progress", SHOWN, set(), []),
    (S.ROLE_LABEL, "Setup", SHOWN, set(), []),
]
for role, name, must, mustnot, actions in TABLE:
    what = "%s '%s'" % (pyatspi.Role(role), name)
    node = by(role, name)
    check(node is not None, what + " found once")
    if node is None:
        continue
    states = set(node.getState().getStates())
    check(must <= states, what + " has " + str(sorted(str(s) for s in must - states) or "its states"))
    check(not (mustnot & states), what + " lacks " + str(sorted(str(s) for s in mustnot & states) or "others"))
    got = []
    if actions:
        action = node.queryAction()
        got = [action.getName(i) for i in range(action.nActions)]
    check(got == actions, what + " offers %s (got %s)" % (actions, got))

# An edit shows its content as text; a password only as dots.
path = by(S.ROLE_ENTRY, "Install folder")
key = by(S.ROLE_PASSWORD_TEXT, "Licence key")
if path is not None and key is not None:
    check(path.queryText().getText(0, -1) == "/opt/Brevio", "the folder field reads its text")
    check(key.queryText().getText(0, -1) == "\u25cf" * 3, "the key field reads dots, not the key")


def act(role, name, action):
    node = by(role, name)
    return node is not None and node.queryAction().doAction(action)


# Actions do what a click does: the probe prints the notification.
check(act(S.ROLE_PUSH_BUTTON, "Install now", 0), "press 'Install now' accepted")
check(expect("notify click install_btn"), "press 'Install now' clicked it")
check(act(S.ROLE_CHECK_BOX, "I agree", 0), "toggle 'I agree' accepted")
check(expect("notify selectchanged agree_check"), "toggle 'I agree' changed it")
check(S.STATE_CHECKED not in by(S.ROLE_CHECK_BOX, "I agree").getState().getStates(), "'I agree' now unchecked")
check(act(S.ROLE_RADIO_BUTTON, "Small", 0), "toggle 'Small' accepted")
check(expect("notify selectchanged opt_small"), "toggle 'Small' selected it")
check(S.STATE_CHECKED not in by(S.ROLE_RADIO_BUTTON, "Full").getState().getStates(), "'Full' now unchecked")
check(act(S.ROLE_LIST_ITEM, "Deutsch", 0), "select 'Deutsch' accepted")
check(expect("notify itemselect lang_combo"), "select 'Deutsch' chose it")
check(by(S.ROLE_COMBO_BOX, "Deutsch") is not None, "the list is now named 'Deutsch'")
# A disabled button refuses, as it refuses a click. The bridge answers a
# reader before it acts, so the proof is the next notification: the press
# after it, not the disabled one.
act(S.ROLE_PUSH_BUTTON, "Later", 0)
act(S.ROLE_PUSH_BUTTON, "Install now", 0)
try:
    after = lines.get(timeout=min(10, left()))
except queue.Empty:
    after = None
check(after == "notify click install_btn", "press 'Later' (disabled) did nothing (next: %s)" % after)

# Focus moves and text changes are announced.
heard = []


def on_event(event):
    if event.type.startswith("object:text-changed:insert") and event.source.name == "Install folder":
        heard.append("text")
    if event.type.startswith("object:state-changed:focused") and event.detail1 == 1 \
            and event.source.name == "Install folder":
        heard.append("focus")
    if "text" in heard and "focus" in heard:
        pyatspi.Registry.stop()


pyatspi.Registry.registerEventListener(on_event, "object:text-changed:insert", "object:state-changed:focused")
check(act(S.ROLE_PUSH_BUTTON, "Default path", 0), "press 'Default path' accepted")
GLib.timeout_add(int(min(15, left()) * 1000), lambda: pyatspi.Registry.stop())
pyatspi.Registry.start()
pyatspi.Registry.deregisterEventListener(on_event, "object:text-changed:insert", "object:state-changed:focused")
check("text" in heard, "the new folder text was announced")
check("focus" in heard, "the focus on the folder field was announced")
if path is not None:
    check(path.queryText().getText(0, -1) == "/srv/brevio", "the folder field reads its new text")
    check(S.STATE_FOCUSED in path.getState().getStates(), "the folder field is focused")

check(act(S.ROLE_PUSH_BUTTON, "Quit", 0), "press 'Quit' accepted")
try:
    code = probe.wait(timeout=min(20, left()))
except subprocess.TimeoutExpired:
    code = None
check(code == 0, "the probe ended cleanly (exit %s)" % code)
if FAILURES:
    print("%d failed" % len(FAILURES))
    finish(1)
finish(0)
