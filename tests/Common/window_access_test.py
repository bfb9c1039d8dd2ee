#!/usr/bin/python3
"""The installer's windows as a screen reader reads them, in English and in
Arabic: the real main window and message boxes (common_access_probe) under
openbox, read through AT-SPI. For each page and each message box kind the
road raises: roles, names (from the language file), states, where controls
are (inside the window), values, descriptions and the focus.

  xvfb-run -a dbus-run-session -- /usr/bin/python3 window_access_test.py PROBE SKIN_DIR

Every wait is bounded; the whole run ends within LIMIT seconds.
"""
import os
import queue
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_support as A  # noqa: E402
from atspi_support import S  # noqa: E402

LIMIT = 120
PRODUCT = "Brevio Video Editor"
run = A.Run(LIMIT)
probe_path, skin_dir = sys.argv[1], sys.argv[2]
APP = os.path.basename(probe_path)

# Kinds the checks and the road raise: their description, yes button, and
# whether No shows. (The proxy's box, 13, names the proxy in its text; the
# probe opens boxes without one, and the headless box tests cover it.)
BOXES = {2: ("CancelDesText", "YesText", True), 3: ("AppExistDesText", "OkButtonText", False),
         4: ("PathErrorDesText", "OkButtonText", False), 6: ("InstallRunTimeOutDesText", "ConfirmText", False),
         7: ("MD5FailDesText", "ConfirmText", False), 8: ("UrlFailDexText", "ConfirmText", False),
         9: ("InternetFailDesText", "ConfirmText", False), 10: ("InternetTimeoutDesText", "ConfirmText", False),
         11: ("NoEnoughSpaceDesText", "OkButtonText", False), 14: ("DownloadBusyDesText", "OkButtonText", False), 15: ("SetupStillRunningDesText", "OkButtonText", False)}


class Probe:
    def __init__(self, env):
        self.process = subprocess.Popen([probe_path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                        env=env)
        self.lines = queue.Queue()
        threading.Thread(target=lambda: [self.lines.put(l.strip()) for l in self.process.stdout],
                         daemon=True).start()

    def expect(self, line, seconds=10):
        end = min(seconds, run.left())
        while end > 0:
            try:
                if self.lines.get(timeout=min(end, 0.5)) == line:
                    return True
            except queue.Empty:
                pass
            end -= 0.5
        return False

    def send(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()


def xid(title):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title], capture_output=True,
                         text=True)
    ids = out.stdout.split()
    return ids[0] if ids else None


def table(frame, rows, where):
    """rows: (role, name, must have, must not have)."""
    box = A.extents(frame)
    snap = A.Snapshot(frame)
    for role, name, must, mustnot in rows:
        what = "%s: %s '%s'" % (where, S.Role(role), name)
        node = snap.by(role, name)
        if not run.check(node is not None, what + " found once"):
            continue
        st = A.states(node)
        run.check(must <= st, what + " has " + str(sorted(str(s) for s in must - st) or "its states"))
        run.check(not (mustnot & st), what + " lacks " + str(sorted(str(s) for s in mustnot & st) or "the others"))
        if S.STATE_SHOWING in st:
            run.check(A.inside(A.extents(node), box), what + " lies inside the window %s in %s" %
                      (A.extents(node), box))


ON = {S.STATE_VISIBLE, S.STATE_SHOWING, S.STATE_ENABLED, S.STATE_SENSITIVE}
STOP = ON | {S.STATE_FOCUSABLE}
AWAY = {S.STATE_SHOWING, S.STATE_FOCUSABLE}


def main_window(lang, T, frame, probe):
    where = lang + " welcome"
    table(frame, [
        (S.ROLE_PUSH_BUTTON, T["install_btn"], STOP | {S.STATE_FOCUSED}, set()),
        (S.ROLE_CHECK_BOX, T["license_link"], STOP | {S.STATE_CHECKED}, set()),
        (S.ROLE_LINK, T["license_link_words"], STOP, set()),
        (S.ROLE_LINK, T["install_setting"], STOP, set()),
        (S.ROLE_PUSH_BUTTON, T["access_minimise"], STOP, set()),
        (S.ROLE_PUSH_BUTTON, T["install_closebtn"], STOP, set()),
        # The folded panel: in the tree, not on screen, no Tab stop.
        (S.ROLE_COMBO_BOX, A.as_label(T["select_language_text"]), {S.STATE_VISIBLE}, AWAY),
        (S.ROLE_ENTRY, A.as_label(T["install_path_text"]), {S.STATE_VISIBLE}, AWAY),
        (S.ROLE_PUSH_BUTTON, T["browser_btn"], {S.STATE_VISIBLE}, AWAY),
        (S.ROLE_CHECK_BOX, T["agree_improvement"], {S.STATE_VISIBLE, S.STATE_CHECKED}, AWAY),
    ], where)
    snap = A.Snapshot(frame)
    # A hidden page's controls are not in the visible tree at all.
    run.check(snap.by(S.ROLE_PUSH_BUTTON, T["install_minbtn"]) is None, where + ": the install page's Hide is hidden")
    install = snap.by(S.ROLE_PUSH_BUTTON, T["install_btn"])
    run.check(install is not None and snap.focused() == install, where + ": the focus is on Install alone")
    box = snap.by(S.ROLE_CHECK_BOX, T["license_link"])
    if box is not None:
        names = [n.name for n in A.labelled_by(box)]
        run.check(names == [T["license_link"]], where + ": the licence box is labelled by its text %s" % names)
    link = snap.by(S.ROLE_LINK, T["license_link_words"])
    if link is not None:
        run.check(A.actions(link) == ["jump"], where + ": the licence link jumps")

    # The panel opens from its link.
    setting = snap.by(S.ROLE_LINK, T["install_setting"])
    run.check(setting is not None and A.act(setting, "jump"), where + ": the settings link jumps")
    where = lang + " open panel"
    combo_name = A.as_label(T["select_language_text"])

    def panel_shows():
        c = A.by(frame, S.ROLE_COMBO_BOX, combo_name)
        return c is not None and S.STATE_SHOWING in A.states(c)

    run.check(run.wait(panel_shows, 10), where + ": the settings show")
    table(frame, [
        (S.ROLE_COMBO_BOX, combo_name, STOP | {S.STATE_EXPANDABLE}, {S.STATE_EXPANDED}),
        (S.ROLE_ENTRY, A.as_label(T["install_path_text"]), STOP | {S.STATE_EDITABLE}, set()),
        (S.ROLE_PUSH_BUTTON, T["browser_btn"], STOP, set()),
        (S.ROLE_CHECK_BOX, T["agree_improvement"], STOP | {S.STATE_CHECKED}, set()),
    ], where)
    entry = A.by(frame, S.ROLE_ENTRY, A.as_label(T["install_path_text"]))
    if entry is not None:
        run.check(entry.queryText().getText(0, -1) == "/opt/Brevio", where + ": the folder field reads its folder")

    # The list opens from the keyboard, over the window.
    where = lang + " open list"
    combo = A.by(frame, S.ROLE_COMBO_BOX, combo_name)
    wid = xid(PRODUCT)
    if combo is not None and wid is not None:
        subprocess.run(["xdotool", "windowactivate", "--sync", wid], capture_output=True, timeout=10)
        run.check(combo.queryComponent().grabFocus(), where + ": the list takes the focus")
        run.wait(lambda: S.STATE_FOCUSED in A.states(combo), 5)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "space"], timeout=10)
        run.check(run.wait(lambda: S.STATE_EXPANDED in A.states(combo), 5), where + ": the list is expanded")
        items = [n for n in combo if n is not None]
        run.check(len(items) == 16, where + ": sixteen items (%d)" % len(items))
        showing = [n for n in items if S.STATE_SHOWING in A.states(n)]
        run.check(len(showing) >= 10, where + ": %d items show" % len(showing))
        box = A.extents(frame)
        run.check(all(A.inside(A.extents(n), box) for n in showing), where + ": the items lie inside the window")
        tops = sorted(A.extents(n)[1] for n in showing)
        run.check(all(b - a >= 28 for a, b in zip(tops, tops[1:])), where + ": the items lie one below the other")
        selected = [n for n in items if S.STATE_SELECTED in A.states(n)]
        run.check(len(selected) == 1 and S.STATE_FOCUSED in A.states(selected[0]) and selected[0] in showing,
                  where + ": the chosen item is selected, shows and has the keyboard")
        subprocess.run(["xdotool", "key", "--clearmodifiers", "Escape"], timeout=10)
        run.check(run.wait(lambda: S.STATE_EXPANDED not in A.states(combo), 5), where + ": Escape closes it")
        run.check(run.wait(lambda: not any(S.STATE_SHOWING in A.states(n) for n in items), 5),
                  where + ": closed, no item shows")
    else:
        run.check(False, where + ": no list or no window to type into")

    # The install page: the focus on Hide, the bar's value, the dots.
    probe.send("install")
    where = lang + " install page"
    hide = lambda: A.by(frame, S.ROLE_PUSH_BUTTON, T["install_minbtn"])  # noqa: E731
    run.check(run.wait(lambda: hide() is not None and S.STATE_FOCUSED in A.states(hide()), 10),
              where + ": the focus is on Hide")
    label = A.shown(T["install_label"].replace("%0.f", "37").replace("%%", "%"))
    bar = A.by(frame, S.ROLE_PROGRESS_BAR)
    if run.check(bar is not None, where + ": one progress bar"):
        value = bar.queryValue()
        run.check((value.minimumValue, value.maximumValue) == (0, 100), where + ": the bar runs 0..100")
        run.check(run.wait(lambda: bar.queryValue().currentValue == 37, 5),
                  where + ": the bar's value is 37 (%s)" % bar.queryValue().currentValue)
        run.check(bar.name == label, where + ": the bar is named by its label: %r" % bar.name)
        run.check(S.STATE_SHOWING in A.states(bar), where + ": the bar shows")
    dots = [A.by(frame, S.ROLE_RADIO_BUTTON, T["access_slide"].replace("%d", str(k), 1).replace("%d", "3", 1))
            for k in (1, 2, 3)]
    run.check(all(d is not None for d in dots), where + ": the dots are named Slide 1, 2, 3 of 3")
    run.check(A.by(frame, S.ROLE_PUSH_BUTTON, T["install_btn"]) is None, where + ": the welcome page is hidden")

    # The finish page: Start has the focus and says the install succeeded.
    probe.send("finish")
    where = lang + " finish page"
    start = lambda: A.by(frame, S.ROLE_PUSH_BUTTON, T["start_app"])  # noqa: E731
    run.check(run.wait(lambda: start() is not None and S.STATE_FOCUSED in A.states(start()), 10),
              where + ": the focus is on Start")
    if start() is not None:
        run.check(start().description == T["finish_label"], where + ": Start says %r" % start().description)
        run.check(A.inside(A.extents(start()), A.extents(frame)), where + ": Start lies inside the window")

    # The retry page: Try again has the focus and says what failed; the
    # advice's link is a link in the Tab order.
    probe.send("retry")
    where = lang + " retry page"
    retry = lambda: A.by(frame, S.ROLE_PUSH_BUTTON, T["retry_btn"])  # noqa: E731
    run.check(run.wait(lambda: retry() is not None and S.STATE_FOCUSED in A.states(retry()), 10),
              where + ": the focus is on Try again")
    if retry() is not None:
        run.check(retry().description == T["text_fail_retry"], where + ": Try again says %r" % retry().description)
    table(frame, [(S.ROLE_LINK, T["text_fail_advice_words"], STOP, set())], where)


def message_boxes(lang, T, probe):
    for kind, (description, yes, no_shows) in BOXES.items():
        where = "%s box %d" % (lang, kind)
        probe.send("box %d" % kind)
        alert = A.find_frame(run, APP, PRODUCT, S.ROLE_ALERT, 10)
        if not run.check(alert is not None, where + ": an alert named like the program"):
            continue
        run.check(alert.description == T[description], where + ": its description is its text: %r" %
                  alert.description)
        run.check(xid("MSGUIDemo") is not None, where + ": the window keeps its title")
        yes_button = A.by(alert, S.ROLE_PUSH_BUTTON, T[yes])
        run.check(yes_button is not None and run.wait(lambda: S.STATE_FOCUSED in A.states(yes_button), 5),
                  where + ": the default button '%s' has the focus" % T[yes])
        box = A.extents(alert)
        table(alert, [(S.ROLE_PUSH_BUTTON, T["install_closebtn"], STOP, set())], where)
        no_button = A.by(alert, S.ROLE_PUSH_BUTTON, T["NoText"])
        no_shows_now = no_button is not None and S.STATE_SHOWING in A.states(no_button)
        run.check(no_shows_now == no_shows, where + ": No shows only for the question")
        if yes_button is not None:
            run.check(A.inside(A.extents(yes_button), box), where + ": the button lies inside the box")
        # The question's Yes would end the program: No for it, else the default.
        press = no_button if kind == 2 else yes_button
        run.check(press is not None and A.act(press, "press"), where + ": pressed")
        run.check(probe.expect("done box %d" % kind, 10), where + ": closed")


def one_language(lang, locale, file_name):
    T = A.language_items(skin_dir, file_name)
    raw = dict(T)
    T = {k: A.shown(v) for k, v in raw.items()}
    T["license_link_words"] = A.link_words(raw["license_link"])
    T["text_fail_advice_words"] = A.link_words(raw["text_fail_advice"])
    T["install_label"] = raw["install_label"]
    world = tempfile.mkdtemp(prefix="qm-access-")
    env = dict(os.environ, LC_ALL=locale, GSETTINGS_BACKEND="memory", **A.private_world(world))
    env.pop("NO_AT_BRIDGE", None)
    probe = Probe(env)
    try:
        if not run.check(probe.expect("ready", 30), lang + ": the probe shows its window"):
            return
        frame = A.find_frame(run, APP, PRODUCT)
        if not run.check(frame is not None, lang + ": the main window is on the accessibility bus"):
            return
        main_window(lang, T, frame, probe)
        print("     %s: the main window read after %.1f s" % (lang, LIMIT - run.left()), flush=True)
        message_boxes(lang, T, probe)
        print("     %s: the boxes read after %.1f s" % (lang, LIMIT - run.left()), flush=True)
        probe.send("quit")
        try:
            code = probe.process.wait(timeout=min(20, run.left()))
        except subprocess.TimeoutExpired:
            code = None
        run.check(code == 0, lang + ": the probe ended cleanly (%s)" % code)
    finally:
        A.stop(probe.process)
        subprocess.run(["rm", "-rf", world])


wm = A.start_openbox(run)
try:
    one_language("English", "en_US.UTF-8", "language_english.xml")
    one_language("Arabic", "ar_SA.UTF-8", "language_arabic.xml")
finally:
    A.stop(wm)
if run.failures:
    print("%d failed" % len(run.failures))
    sys.exit(1)
sys.exit(0)
