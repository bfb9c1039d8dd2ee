#!/usr/bin/env bash
# The verification benchmark: what the install road does to a downloaded
# setup file (MD5 check with its marker file, then the embedded-signature
# check) against md5sum on the same signed 200 MiB setup, both reading from
# the page cache. Prints every run, the medians and their ratio.
#
# Usage: bench/verify.sh [BUILD_DIR] [RUNS]   (default: build, 5 runs each)
# Uses ~210 MB of disk in a scratch folder removed at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
mkdir -p "$build" && build=$(cd "$build" && pwd)
runs=${2:-5}
[[ -f $build/build.ninja ]] || cmake -S "$root" -B "$build" -G Ninja >/dev/null
ninja -C "$build" -j2 qm-runstat qm-verify-bench qm-sign brevio_setup brevio_setup_fail brevio_setup_hang >/dev/null
runstat=$build/bench/qm-runstat
verify=$build/bench/qm-verify-bench

source "$root/bench/lib.sh"
make_workdir qm-verify-bench

# The test product padded to 200 MiB with random bytes, then signed, so the
# signature covers all of it.
bash "$root/tools/testproduct/sign-test-product.sh" "$build" "$work/pki" >/dev/null
cp "$build/tools/testproduct/brevio_setup" "$work/padded"
head -c $((200 * 1024 * 1024 - $(stat -c %s "$work/padded"))) /dev/urandom >>"$work/padded"
"$build/tools/qm-sign/qm-sign" sign "$work/padded" --key "$work/pki/signer.key" --cert "$work/pki/signer.pem" \
  --out "$work/setup.exe" >/dev/null
rm -f "$work/padded"
setup=$work/setup.exe
md5=$(md5sum "$setup" | cut -d' ' -f1)
export QM_SIGNATURE_TRUST_STORE=$work/pki/ca.pem
echo "# $(stat -c %s "$setup") bytes, signed; $runs runs each, alternating, file in the page cache"
"$verify" "$setup" "$md5" >/dev/null || { echo "the verification does not pass" >&2; exit 1; }

# wall NAME COMMAND...: one timed run; appends the wall seconds to NAME.walls.
wall() {
  local name=$1; shift
  "$runstat" "$@" >/dev/null 2>"$work/$name.raw" || true
  local line; line=$(grep '^wall=' "$work/$name.raw" | tail -n 1)
  [[ $line == *" exit=0"* ]] || { echo "$name failed: $line" >&2; exit 1; }
  sed -n 's/^wall=\([0-9.]*\).*/\1/p' <<<"$line" >>"$work/$name.walls"
  printf '%-10s %s\n' "$name" "$line"
}
median() { sort -n "$work/$1.walls" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for _ in $(seq 1 "$runs"); do
  wall md5sum md5sum "$setup"
  wall verify "$verify" "$setup" "$md5"
done
m=$(median md5sum)
v=$(median verify)
r=$(awk -v a="$v" -v b="$m" 'BEGIN { printf "%.2f", a / b }')
echo "MEDIAN wall md5sum = $m s, MD5 + signature check = $v s"
echo "RATIO verification/md5sum = $r (goal <= 1.2: $(awk -v r="$r" 'BEGIN { print (r <= 1.2) ? "met" : "NOT met" }'))"
