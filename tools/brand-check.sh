#!/usr/bin/env bash
# Builds another brand of brands/ the way docs/MAKING-A-BRAND.md says, runs
# its command-line installer end to end against the local services
# (tools/demo.sh), builds and checks its Debian package (tools/package.sh),
# and then looks for the first brand: no name, folder or address of it may
# appear in the brand's programs, its package, the installer's log or what
# the installer printed.
# Usage: tools/brand-check.sh [brand] (default: example)
set -euo pipefail
cd "$(dirname "$0")/.."
brand=${1:-example}
[[ $brand != brevio ]] || { echo "brand-check: give another brand than the first" >&2; exit 2; }
build=$PWD/build-brand-$brand

# The first brand's words: its names, folder and the host names of its
# addresses, from its own brand file (case does not matter).
first=brands/brevio/brand.conf
words=()
for key in product_short_name maker_name private_folder; do
  words+=("$(sed -n "s/^$key *= *//p" "$first")")
done
words+=("$(sed -n 's/^process_name *= *//p' "$first" | sed 's/\.exe$//')")
while read -r host; do words+=("$host"); done < <(sed -n 's#^[a-z_]*_url *= *[a-z]*://\([^/]*\).*#\1#p' "$first" | sort -u)
pattern=$(printf '%s\n' "${words[@]}" | sed 's/[.]/\\./g' | paste -sd'|')
echo "first brand: $pattern"

status=0
set +e
mkdir -p "$build"
QM_BRAND=$brand bash tools/demo.sh --cli 2>&1 | tee "$build/brand-check.out"
demo=${PIPESTATUS[0]}
set -e
if [[ $demo -ne 0 ]]; then
  echo "FAIL: the $brand installer ended with $demo" >&2
  status=1
fi
QM_CMAKE_ARGS="-DQM_BRAND=$brand" bash tools/package.sh "$build" || status=1

log=$(find "$build/demo/tmp" -name '*.exe.log' -type f | head -1)
[[ -n $log ]] || { echo "FAIL: no installer log" >&2; status=1; }
# The demo's own summary names files of the scratch folder; the installer's
# part is what the program printed, its log, its installed product and package.
looked=("$build/package/root" "$build/package/"*.deb ${log:+"$log"} "$build/demo/opt")
hits=$(grep -railE "$pattern" "${looked[@]}" 2>/dev/null || true)
names=$(find "${looked[@]}" 2>/dev/null | grep -iE "$pattern" || true)
# What the installer printed: the demo's output before its summary, less the build's lines.
printed=$(sed -n '/^== Summary ==/q;p' "$build/brand-check.out" | grep -vE '^\[[0-9]+/[0-9]+\] |^ninja: ' |
  grep -iE "$pattern" || true)
control=$(dpkg-deb -I "$build"/package/*.deb | grep -iE "$pattern" || true)
if [[ -n $hits$names$printed$control ]]; then
  echo "FAIL: the first brand appears in the $brand build:" >&2
  for f in $hits; do
    echo "  in $f: $(grep -aioE ".{0,30}($pattern).{0,30}" "$f" | head -3 | tr '\n' ' ')" >&2
  done
  [[ -z $names ]] || echo "  file names: $names" >&2
  [[ -z $printed ]] || echo "  printed: $printed" >&2
  [[ -z $control ]] || echo "  package control: $control" >&2
  status=1
fi
if ((status == 0)); then
  echo "brand check: $brand installs end to end; no trace of the first brand in its programs, log or package"
fi
exit $status
