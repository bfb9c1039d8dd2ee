#!/usr/bin/env bash
# Builds the Debian package of the plain build and checks it as a user's
# machine would meet it: lintian without errors, the package unpacked into a
# scratch root with every program answering --version and --help from there,
# the desktop entry valid, the manual pages free of warnings.
# Usage: tools/package.sh [build folder] (default build/); extra cmake
# arguments go in QM_CMAKE_ARGS (e.g. -DQM_BRAND=...).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bash tools/setup-deps.sh
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
# shellcheck disable=SC2086
cmake -S . -B "$build" -G Ninja -DQM_SANITIZE= ${QM_CMAKE_ARGS:-} >/dev/null
ninja -C "$build" -j2 qm_installables
rm -rf "$build/package"
(cd "$build" && cpack >/dev/null)
deb=$(ls "$build"/package/*.deb)
echo "package:   $deb"
dpkg-deb -f "$deb" Package Version Depends | sed 's/^/  /'

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# lintian refuses to run some checks as root without this; errors fail.
if ! lintian --allow-root --fail-on error "$deb" >"$build/package/lintian.txt" 2>&1; then
  fail "lintian reports errors"
fi
sed 's/^/  lintian: /' "$build/package/lintian.txt"

root=$build/package/root
rm -rf "$root"
dpkg-deb -x "$deb" "$root"
for program in "$root"/usr/bin/*; do
  name=$(basename "$program")
  if ! "$program" --version | grep -qx "$name [0-9.]*"; then fail "$name --version"; fi
  if ! "$program" --help >/dev/null; then fail "$name --help"; fi
  # The service library is found inside the unpacked tree, not the build's.
  if ldd "$program" | grep -q "not found\|$build/weblog/"; then fail "$name links outside the package"; fi
  [[ -f $root/usr/share/man/man1/$name.1.gz ]] || fail "$name has no manual page"
done
for page in "$root"/usr/share/man/man1/*.1.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null || true)
  [[ -z $warnings ]] || fail "man --warnings $(basename "$page"): $warnings"
  [[ $(zcat "$page") == *'.SS "Exit status:"'* ]] || fail "$(basename "$page") lists no exit status"
done
# The desktop entry ships with the windowed program; the build's copy is
# checked either way.
desktop=$(find "$root/usr/share/applications" -name '*.desktop' 2>/dev/null | head -1 || true)
desktop=${desktop:-$(ls "$build"/packaging/*.desktop)}
desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"

echo "programs:  $(ls "$root/usr/bin" | xargs)"
echo "pages:     $(ls "$root/usr/share/man/man1" | xargs)"
echo "desktop:   $desktop"
if ((failures > 0)); then
  echo "package check: $failures failure(s)" >&2
  exit 1
fi
echo "package check: passed"
