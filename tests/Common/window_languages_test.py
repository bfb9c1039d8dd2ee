#!/usr/bin/python3
"""Picks each of the sixteen languages with the mouse from the open list of
the real installer's settings panel: the list's items are where AT-SPI says
(their extents), a click at an item's middle chooses it, and the window then
speaks that language. Items the list has scrolled away are brought in with
the wheel.

  window_languages_test.py SKIN_DIR WINDOW_ID   (on the installer's display and session bus)
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_support as A  # noqa: E402
from atspi_support import S  # noqa: E402

PRODUCT = "Brevio Video Editor"
FILES = ["english", "japanese", "chinese", "spanish", "german", "french", "russian", "portuguese", "arabic",
         "italiano", "chinesetrad", "korean", "nederland", "indonesian", "turkish", "hindi"]
run = A.Run(90)
skin_dir, wid = sys.argv[1], sys.argv[2]
texts = [{k: A.shown(v) for k, v in A.language_items(skin_dir, "language_%s.xml" % f).items()} for f in FILES]


def frame_of_installer():
    for app in pyatspi_desktop():
        for child in app or []:
            if child is not None and child.getRole() == S.ROLE_FRAME and child.name == PRODUCT:
                return child
    return None


def pyatspi_desktop():
    import pyatspi
    return [a for a in pyatspi.Registry.getDesktop(0) if a is not None]


def click(x, y, button="1"):
    # Not --sync: it waits for ever when the pointer is already there.
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "sleep", "0.05", "click", button], timeout=10)


def wheel(x, y, down):
    click(x, y, "5" if down else "4")


def middle(node):
    x, y, w, h = A.extents(node)
    return x + w // 2, y + h // 2


frame = run.wait(frame_of_installer, 30, 0.2)
if not run.check(frame is not None, "the installer's window is on the accessibility bus"):
    sys.exit(1)
subprocess.run(["xdotool", "windowactivate", "--sync", wid], capture_output=True, timeout=10)
setting = A.by(frame, S.ROLE_LINK, texts[0]["install_setting"]) or A.by(frame, S.ROLE_PUSH_BUTTON,
                                                                       texts[0]["install_setting"])
if not run.check(setting is not None, "the settings link"):
    sys.exit(1)
click(*middle(setting))
combo = run.wait(lambda: A.by(frame, S.ROLE_COMBO_BOX), 10)
run.check(run.wait(lambda: combo is not None and S.STATE_SHOWING in A.states(combo), 10), "the panel opens")
caption_bottom = A.extents(frame)[1] + 310
in_caption = 0
for step in list(range(1, 16)) + [0]:
    want = texts[step]
    if combo is None:
        break
    click(*middle(combo))
    if not run.check(run.wait(lambda: S.STATE_EXPANDED in A.states(combo), 5), "the list opens for item %d" % step):
        continue
    item = [n for n in combo if n is not None][step]
    for _ in range(20):
        if S.STATE_SHOWING in A.states(item):
            break
        # Scroll with the wheel over the list until the item shows.
        showing = [n for n in combo if n is not None and S.STATE_SHOWING in A.states(n)]
        if not showing:
            break
        first_shown = [n.getIndexInParent() for n in showing][0]
        wheel(*middle(showing[len(showing) // 2]), down=step > first_shown)
        time.sleep(0.05)
    if not run.check(S.STATE_SHOWING in A.states(item), "item %d shows in the open list" % step):
        continue
    x, y = middle(item)
    in_caption += y < caption_bottom
    click(x, y)
    # The window now speaks the language, and the list says so.
    install_name = want["install_btn"]
    ok = run.wait(lambda: A.by(frame, S.ROLE_PUSH_BUTTON, install_name) is not None, 5)
    run.check(bool(ok), "a click at (%d, %d) on item %d chose %s" % (x, y, step, FILES[step]))
    run.check(combo.queryText().getText(0, -1) == A.shown(item.name), "the list shows %s" % item.name)
    run.check(S.STATE_EXPANDED not in A.states(combo), "the list closed")
    combo = A.by(frame, S.ROLE_COMBO_BOX) or combo
run.check(in_caption >= 7, "%d picks were over the window's caption" % in_caption)
if run.failures:
    print("%d failed" % len(run.failures))
    sys.exit(1)
