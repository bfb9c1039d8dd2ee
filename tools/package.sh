#!/usr/bin/env bash
# Builds the Debian package of the plain build (from `cmake --install`, the
# control file and maintainer script of packaging/, the dependencies
# dpkg-shlibdeps finds) and checks it as a distribution would:
#  - lintian --pedantic shows no error, no warning and no hardening tag;
#  - unpacked into a scratch folder, every program answers --version and
#    --help from there and links nothing outside the package; no developer
#    tool is in it;
#  - the desktop entry and the AppStream metainfo validate, the entry's
#    StartupWMClass is its own id; the manual pages have EXIT STATUS,
#    ENVIRONMENT (every QM_ setting) and FILES and read without warnings;
#  - installed into a clean Debian 12 root with `apt-get install ./PKG.deb`
#    (tools/clean-root.sh): the fonts and xdg-utils come with it, the
#    programs run there, and `apt-get purge` leaves nothing of ours.
# Usage: tools/package.sh [build folder] (default build/); extra cmake
# arguments go in QM_CMAKE_ARGS (e.g. -DQM_BRAND=...). QM_PACKAGE_ROOT=0
# skips the clean root (it needs root and the Debian archive).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
umask 022
bash tools/setup-deps.sh
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
# shellcheck disable=SC2086
cmake -S . -B "$build" -G Ninja -DQM_SANITIZE= ${QM_CMAKE_ARGS:-} >/dev/null
ninja -C "$build" -j2 qm_installables >/dev/null

out=$build/package
rm -rf "$out"
mkdir -p "$out"
stage=$out/stage
DESTDIR=$(realpath "$stage") cmake --install "$build" --prefix /usr --component runtime --strip >/dev/null

templates=$build/packaging/DEBIAN
name=$(sed -n 's/^Package: //p' "$templates/control.in")
version=$(sed -n 's/^Version: //p' "$templates/control.in")
arch=$(dpkg --print-architecture)
# The libraries the programs and the service library need, as dpkg-shlibdeps
# reads them (it wants a debian/control beside it); the private library is
# found in the package itself.
stage_abs=$(realpath "$stage")
mapfile -t elves < <(find "$stage_abs/usr/bin" "$stage_abs/usr/lib" -type f | sort)
mkdir -p "$out/shlibs/debian" "$stage/DEBIAN"
: >"$out/shlibs/debian/control"
# Its notes about the layout of a Debian source tree (which this is not)
# and the private library's name without a version are left out.
depends=$(cd "$out/shlibs" && dpkg-shlibdeps -O -l"$stage_abs/usr/lib/$name" "${elves[@]}" \
  2> >(grep -v "should already be installed\|can't extract name and version" >&2) | sed -n 's/^shlibs:Depends=//p')
[[ -n $depends ]] || { echo "FAIL: dpkg-shlibdeps found no dependencies" >&2; exit 1; }
control=$(<"$templates/control.in")
control=${control//%ARCHITECTURE%/$arch}
control=${control//%INSTALLED_SIZE%/$(du -sk --apparent-size "$stage/usr" | cut -f1)}
control=${control//%DEPENDS%/$depends}
printf '%s\n' "$control" >"$stage/DEBIAN/control"
install -m 0755 "$templates/postrm" "$stage/DEBIAN/postrm"
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"
deb=$out/${name}_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "package:   $deb"
dpkg-deb -f "$deb" Package Version Depends Recommends | sed 's/^/  /'

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Every tag lintian knows, pedantic ones too; errors, warnings and any
# hardening tag fail (lintian refuses some checks as root without --allow-root).
lintian --allow-root --pedantic -I "$deb" >"$out/lintian.txt" 2>&1 || true
sed 's/^/  lintian: /' "$out/lintian.txt"
grep -qE '^[EW]: ' "$out/lintian.txt" && fail "lintian reports errors or warnings"
grep -q 'hardening-' "$out/lintian.txt" && fail "lintian reports a hardening tag"

root=$out/root
dpkg-deb -x "$deb" "$root"
for tool in qm-sign qm-fetch qm-skinsheet qm_skinsheet; do
  [[ -e $root/usr/bin/$tool ]] && fail "the developer tool $tool is in the package"
done
for program in "$root"/usr/bin/*; do
  program_name=$(basename "$program")
  if ! "$program" --version | grep -qx "$program_name [0-9.]*"; then fail "$program_name --version"; fi
  if ! "$program" --help >/dev/null; then fail "$program_name --help"; fi
  # The service library is found inside the unpacked tree, not the build's.
  if ldd "$program" | grep -q "not found\|$build/weblog/"; then fail "$program_name links outside the package"; fi
  [[ -f $root/usr/share/man/man1/$program_name.1.gz ]] || fail "$program_name has no manual page"
done
settings=$("$build/tools/settingsdoc/qm_settings_doc" --markdown | sed -n 's/^| `[a-z_0-9]*` | `\(QM_[A-Z_0-9]*\)`.*/\1/p')
for page in "$root"/usr/share/man/man1/*.1.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null || true)
  [[ -z $warnings ]] || fail "man --warnings $(basename "$page"): $warnings"
  text=$(zcat "$page")
  for section in '.SH "EXIT STATUS"' '.SH ENVIRONMENT' '.SH FILES'; do
    [[ $text == *"$section"* ]] || fail "$(basename "$page") has no $section"
  done
  for key in $settings DO_NOT_TRACK; do
    [[ $text == *"${key//_/\\_}"* || $text == *"$key"* ]] || fail "$(basename "$page") does not name $key"
  done
done
# The desktop entry and the metainfo ship with the windowed program.
desktop=$(find "$root/usr/share/applications" -name '*.desktop' | head -1)
if [[ -n $desktop ]]; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
  id=$(basename "$desktop" .desktop)
  grep -qx "StartupWMClass=$id" "$desktop" || fail "StartupWMClass is not $id"
  [[ $(grep -c '^Name\[' "$desktop") -eq 15 && $(grep -c '^Comment\[' "$desktop") -eq 15 ]] ||
    fail "the desktop entry is not in all sixteen languages"
  metainfo=$root/usr/share/metainfo/$id.metainfo.xml
  [[ -f $metainfo ]] || fail "no metainfo $metainfo"
  appstreamcli validate --no-net --pedantic "$metainfo" | sed 's/^/  appstream: /' ||
    fail "appstreamcli validate $metainfo"
else
  fail "no desktop entry"
fi

if [[ ${QM_PACKAGE_ROOT:-1} != 0 ]]; then
  private=$(sed -n "s|^\trm -rf /var/lib/\(.*\)/registry$|\1|p" "$templates/postrm")
  bash tools/clean-root.sh "$deb" "$private" || fail "the package in a clean Debian 12 root"
fi

echo "programs:  $(ls "$root/usr/bin" | xargs)"
echo "pages:     $(ls "$root/usr/share/man/man1" | xargs)"
echo "desktop:   $desktop"
if ((failures > 0)); then
  echo "package check: $failures failure(s)" >&2
  exit 1
fi
echo "package check: passed"
