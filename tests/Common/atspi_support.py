"""What the window tests read through AT-SPI share: bounded waits, the tree
of a frame, states and extents, the texts of the language files, openbox on
the display, and a record of what passed and failed.

Used by Debian's /usr/bin/python3 (pyatspi) on a session bus of the test's
own; every wait is bounded by the caller's limit.
"""
import os
import re
import subprocess
import time
import xml.etree.ElementTree as ElementTree

import pyatspi

S = pyatspi


class Run:
    """The failures so far and the time left of the whole run."""

    def __init__(self, limit):
        self.limit = limit
        self.start = time.monotonic()
        self.failures = []

    def left(self):
        return max(0.1, self.limit - (time.monotonic() - self.start))

    def check(self, ok, what):
        print(("ok   " if ok else "FAIL ") + what, flush=True)
        if not ok:
            self.failures.append(what)
        return ok

    def wait(self, condition, seconds=10, step=0.05):
        """Polls until condition() is true; its last value."""
        end = time.monotonic() + min(seconds, self.left())
        value = None
        while time.monotonic() < end:
            try:
                value = condition()
            except Exception:  # a node gone meanwhile: try again
                value = None
            if value:
                return value
            time.sleep(step)
        return value


def start_openbox(run):
    """openbox on this display, once it manages windows; its process."""
    wm = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def managing():
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True)
        return "window id" in out.stdout

    run.wait(managing, 10)
    return wm


def stop(process):
    if process is not None and process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait(timeout=5)


# --- the tree -----------------------------------------------------------------

def frames(app_name, role=None):
    desktop = pyatspi.Registry.getDesktop(0)
    out = []
    for app in desktop:
        if app is None or app.name != app_name:
            continue
        for child in app:
            if child is not None and (role is None or child.getRole() == role):
                out.append(child)
    return out


def find_frame(run, app_name, name, role=S.ROLE_FRAME, seconds=20):
    def look():
        for f in frames(app_name, role):
            if f.name == name and S.STATE_SHOWING in states(f):
                return f
        return None

    return run.wait(look, seconds, 0.1)


class Snapshot:
    """The tree below a frame as it is now, read once: every node with its
    role, name and states. Subtrees that are not visible (hidden pages) are
    not read; their nodes are not in it."""

    def __init__(self, root, limit=2000):
        self.nodes = []
        todo = [root]
        while todo and len(self.nodes) < limit:
            node = todo.pop()
            st = set(node.getState().getStates())
            self.nodes.append((node, node.getRole(), node.name, st))
            if node is root or S.STATE_VISIBLE in st:
                todo.extend(reversed([c for c in node if c is not None]))

    def all(self, role=None, name=None):
        return [n for n, r, nm, st in self.nodes if (role is None or r == role) and (name is None or nm == name)]

    def by(self, role, name=None):
        hits = self.all(role, name)
        return hits[0] if len(hits) == 1 else None

    def focused(self):
        hits = [n for n, r, nm, st in self.nodes if S.STATE_FOCUSED in st]
        return hits[0] if len(hits) == 1 else None


def walk(root, limit=2000):
    return [n for n, _, _, _ in Snapshot(root, limit).nodes]


def states(node):
    return set(node.getState().getStates())


def by(root, role, name=None):
    """The one visible node of that role (and name) below root, or None."""
    return Snapshot(root).by(role, name)


def focused(root):
    return Snapshot(root).focused()


def extents(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (e.x, e.y, e.width, e.height)


def inside(inner, outer):
    x, y, w, h = inner
    ox, oy, ow, oh = outer
    return w > 0 and h > 0 and x >= ox and y >= oy and x + w <= ox + ow and y + h <= oy + oh


def actions(node):
    a = node.queryAction()
    return [a.getName(i) for i in range(a.nActions)]


def act(node, name):
    a = node.queryAction()
    for i in range(a.nActions):
        if a.getName(i) == name:
            return a.doAction(i)
    return False


def labelled_by(node):
    for relation in node.getRelationSet():
        if relation.getRelationType() == S.RELATION_LABELLED_BY:
            return [relation.getTarget(i) for i in range(relation.getNTargets())]
    return []


# --- texts --------------------------------------------------------------------

def shown(markup):
    """A language text as the window shows it: the markup's words."""
    text = re.sub(r"\{[np]\}", "\n", markup)
    text = re.sub(r"\{/?[a-z](?: [^}]*)?\}", "", text)
    return text.strip(" \t\r\n")


def link_words(markup, index=0):
    links = re.findall(r"\{a(?: [^}]*)?\}(.*?)\{/a\}", markup)
    return shown(links[index]) if index < len(links) else None


def as_label(text):
    """A label's text naming a field: without its trailing colon."""
    text = text.strip()
    while text.endswith(":") or text.endswith("\uff1a"):
        text = text[:-1].strip()
    return text


def language_items(skin_dir, file_name):
    """Every item of a language file: name -> raw text (markup kept)."""
    root = ElementTree.parse(os.path.join(skin_dir, "language", file_name)).getroot()
    return {label.get("name"): label.get("text") for label in root.iter("Label")}


def private_world(folder):
    """The environment of a program that must leave nothing behind and see
    nothing of this machine's user (as tools/private-world.sh makes it)."""
    for sub in ("tmp", "cache", "state", "config", "registry", "opt"):
        os.makedirs(os.path.join(folder, sub), exist_ok=True)
    settings = os.path.join(folder, "settings.conf")
    open(settings, "w").close()
    return {"TMPDIR": os.path.join(folder, "tmp"), "XDG_CACHE_HOME": os.path.join(folder, "cache"),
            "XDG_STATE_HOME": os.path.join(folder, "state"), "XDG_CONFIG_HOME": os.path.join(folder, "config"),
            "QM_SETTINGS_FILE": settings, "QM_REGISTRY_DIR": os.path.join(folder, "registry"),
            "QM_PROGRAMS_DIR": os.path.join(folder, "opt")}
