#!/usr/bin/env bash
# Reliability soak for the engine, with qm-fetch against nginx on 127.0.0.1:
#  1. ROUNDS times (default 20): start a download, SIGKILL it at a random
#     moment, check that every byte the task-info file claims is in the file
#     (qm-claim-check), restart it from its task-info file, let it finish,
#     and compare the result with the source byte for byte.
#  2. A full disk (a file-size limit): the download ends with the designed
#     failure and a clear log line; a run without the limit then finishes
#     from the task-info file and is byte-identical, so the file told the truth.
# Usage: bench/soak.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
rounds=${2:-20}
[[ -f $build/build.ninja ]] || cmake -S "$root" -B "$build" -G Ninja >/dev/null
ninja -C "$build" -j2 qm-fetch qm-throttle-proxy qm-claim-check >/dev/null
fetch=$build/tools/qm-fetch/qm-fetch
proxy=$build/bench/qm-throttle-proxy
claimcheck=$build/bench/qm-claim-check

source "$root/bench/lib.sh"
make_workdir qm-soak

mkdir -p "$work/www" "$work/nginx" "$work/out"
head -c $((96 * 1024 * 1024 + 12345)) /dev/urandom >"$work/www/src.bin"
start_nginx
# 2 MiB/s per connection (about 20 MiB/s in all) so every kill lands mid-way.
pport=$(free_port)
"$proxy" "$pport" "$port" $((2 * 1024 * 1024)) &
pids+=($!)
wait_port "$pport"
url=http://127.0.0.1:$pport/src.bin
out=$work/out/setup.exe

failures=0
midway=0
resumed=0
claims_ok=0
for round in $(seq 1 "$rounds"); do
  rm -f "$out" "$out.xml" "$out.log" "$out.validator"
  # Kill moments spread over the first four seconds of the download.
  delay=$(awk -v r="$RANDOM" 'BEGIN { printf "%.3f", 0.05 + (r % 4000) / 1000 }')
  "$fetch" "$url" "$out" >/dev/null 2>&1 &
  pid=$!
  sleep "$delay"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if [[ -f $out.xml ]] && grep -q '<TaskStatus>[023]</TaskStatus>' "$out.xml"; then midway=$((midway + 1)); fi
  claims="no task-info file yet"
  if [[ -f $out.xml ]]; then
    if claims=$("$claimcheck" "$out.xml" "$out" "$work/www/src.bin"); then
      claims_ok=$((claims_ok + 1))
    else
      failures=$((failures + 1))
    fi
    claims=$(tail -n 1 <<<"$claims")
  else
    claims_ok=$((claims_ok + 1))
  fi
  if "$fetch" "$url" "$out" >/dev/null 2>&1 && cmp -s "$out" "$work/www/src.bin"; then
    if grep -q ' Load tasks from file success!' "$out.log"; then resumed=$((resumed + 1)); fi
    echo "round $round: killed after ${delay}s ($claims), resumed, identical"
  else
    echo "round $round: killed after ${delay}s ($claims), resumed, NOT identical"
    failures=$((failures + 1))
  fi
done
echo "SOAK: $rounds rounds, $midway killed with segments unfinished in the task-info file," \
  "$claims_ok with every claimed byte in the file, $resumed restarted from the task-info file, $failures failures"

echo "# full disk: a 10 MiB file-size limit"
rm -f "$out" "$out.xml" "$out.log" "$out.validator"
set +e
(ulimit -f 10240; QM_TEST_NO_PROGRESS_MS=3000 exec "$fetch" "$url" "$out" >/dev/null 2>&1)
rc=$?
set -e
echo "qm-fetch under the limit exited with $rc (6 = no room)"
grep -m1 -o 'Setup file write failed: .*' "$out.log" || echo "no write-failure line in the log"
if "$fetch" "$url" "$out" >/dev/null 2>&1 && cmp -s "$out" "$work/www/src.bin"; then
  echo "FULL DISK: resumed without the limit, identical"
else
  echo "FULL DISK: resumed without the limit, NOT identical"
  failures=$((failures + 1))
fi
exit $((failures > 0))
