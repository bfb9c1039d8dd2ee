#!/usr/bin/env python3
"""Runs clang-tidy with the root .clang-tidy over every translation unit of
the project in a build tree's compile_commands.json (generated sources and
the system's are left out) and fails when it reports anything. Each finding
is printed once, however many translation units include its header.

A translation unit that came out clean is remembered in a cache outside the
checkout ($QM_TIDY_CACHE, default ~/.cache/qm-tidy), keyed on clang-tidy's
version, the .clang-tidy file, the unit's compile flags and its preprocessed
text with comments (so a changed header or a removed NOLINT is a new key).
Only units without a clean entry are analysed; findings are never cached.

Usage: tools/check-tidy.py BUILD_TREE
"""
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import time

TIDY = "clang-tidy-14"
FOLDERS = ("src", "platform", "weblog", "uikit", "tools", "tests", "bench", "fuzz")
FINDING = re.compile(r"^[^ ].*:[0-9]+:[0-9]+: (warning|error): ")
ANSI = re.compile(r"\x1b\[[0-9;]*m")
NOISE = re.compile(r"^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|"
                   r"^Use -header-filter|^Error while processing ")


def project_units(root, tree):
    with open(os.path.join(tree, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    units = {}
    for e in entries:
        path = os.path.normpath(os.path.join(e["directory"], e["file"]))
        rel = os.path.relpath(path, root)
        if rel.split(os.sep, 1)[0] in FOLDERS:
            units[rel] = e
    return [units[k] | {"rel": k} for k in sorted(units)]


def preprocess_argv(entry):
    argv = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    out, skip = [], False
    for a in argv:
        if skip:
            skip = False
            continue
        if a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a in ("-c", "-MD", "-MMD") or a.startswith("-Werror"):
            continue
        out.append(a)
    return out + ["-E", "-C", "-P", "-o", "-"]


def unit_key(entry, root, salt):
    run = subprocess.run(preprocess_argv(entry), cwd=entry["directory"], capture_output=True)
    if run.returncode != 0:
        return None  # analysed anyway; clang-tidy reports what is wrong
    h = hashlib.sha256(salt)
    h.update(entry["rel"].encode())
    argv = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    h.update(" ".join(argv[1:]).replace(root, "@ROOT@").encode())
    # __FILE__ and include paths name the checkout; a clone elsewhere is the same unit.
    h.update(run.stdout.replace(root.encode(), b"@ROOT@"))
    return h.hexdigest()


def tidy(entry, tree):
    run = subprocess.run([TIDY, "-p", tree, "-quiet", entry["file"]], cwd=entry["directory"],
                         capture_output=True, text=True)
    return run.returncode, ANSI.sub("", run.stdout), run.stderr


def findings(out):
    """The unit's findings as (first line, whole block): a finding line with
    its notes and source excerpts, up to the next finding."""
    found, block = [], None
    for line in out.splitlines():
        if FINDING.match(line):
            block = [line]
            found.append(block)
        elif block is not None:
            block.append(line)
    return [(b[0], "\n".join(b)) for b in found]


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    root = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))
    tree = os.path.realpath(sys.argv[1])
    if not os.path.isfile(os.path.join(tree, "compile_commands.json")):
        print(f"tidy: {tree}/compile_commands.json is missing (tools/build.sh plain writes it)", file=sys.stderr)
        return 2
    cache = os.environ.get("QM_TIDY_CACHE") or os.path.expanduser("~/.cache/qm-tidy")
    os.makedirs(cache, exist_ok=True)
    version = subprocess.run([TIDY, "--version"], capture_output=True, text=True).stdout
    with open(os.path.join(root, ".clang-tidy"), "rb") as f:
        salt = version.encode() + f.read()

    start = time.monotonic()
    units = project_units(root, tree)
    jobs = max(1, min(2, os.cpu_count() or 1))
    seen, report, problems, failed = set(), [], [], 0
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        keys = list(pool.map(lambda e: unit_key(e, root, salt), units))
        todo = [(e, k) for e, k in zip(units, keys) if k is None or not os.path.exists(os.path.join(cache, k))]
        # Each unit's result is taken as it comes: a run cut short keeps what it learnt.
        running = {pool.submit(tidy, e, tree): (e, k) for e, k in todo}
        for done in concurrent.futures.as_completed(running):
            entry, key = running[done]
            code, out, err = done.result()
            found = findings(out)
            for head, block in found:
                if head not in seen:
                    seen.add(head)
                    report.append(block)
            problems += [f"{entry['rel']}: {line}" for line in err.splitlines() if not NOISE.match(line)]
            if code != 0:
                failed += 1
                if not found:
                    problems.append(f"{entry['rel']}: clang-tidy exit {code}")
            elif not found and key is not None:
                open(os.path.join(cache, key), "w").close()

    seconds = round(time.monotonic() - start)
    for r in report:
        print(r)
    for p in problems:
        print(p, file=sys.stderr)
    if report or failed:
        print(f"tidy: {len(report)} finding(s) in {seconds} s", file=sys.stderr)
        return 1
    print(f"tidy: no findings in the {len(units)} translation units of {tree} "
          f"({len(todo)} analysed, {len(units) - len(todo)} unchanged since a clean run; {seconds} s)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
