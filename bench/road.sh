#!/usr/bin/env bash
# What the install road spends of its own, beside the speed test's designed
# waits, the download and the setup program's run: tools/demo.sh measures
# it from the log's millisecond timestamps on each run (whole road against
# qm-local-services on 127.0.0.1); this runs the demo RUNS times and prints
# the medians, with and without the check of the setup file (MD5 and
# signature of the demo's 24 MiB setup), which grows with the file.
#
# Usage: bench/road.sh [RUNS]   (default 5; about 8 s per run)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
source "$root/bench/lib.sh"
make_workdir qm-road-bench

for i in $(seq 1 "$runs"); do
  bash "$root/tools/demo.sh" --cli >"$work/demo.out" 2>&1 || { tail -30 "$work/demo.out" >&2; exit 1; }
  line=$(grep '^road: ' "$work/demo.out")
  echo "run $i: ${line#road:      }"
  own=$(sed -n 's/^road: *\([0-9-]*\) ms of its own (of which \([0-9]*\) ms checking.*/\1 \2/p' <<<"$line")
  echo "${own% *}" >>"$work/own"
  echo "${own#* }" >>"$work/check"
  echo $((${own% *} - ${own#* })) >>"$work/rest"
done
median() { sort -n "$work/$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
o=$(median own); c=$(median check); r=$(median rest)
echo "MEDIAN road's own = $o ms: checking the setup $c ms, everything else $r ms"
echo "GOAL road's own < 50 ms: $(awk -v o="$o" 'BEGIN { print (o < 50) ? "met" : "NOT met" }')" \
  "(without the file check: $(awk -v r="$r" 'BEGIN { print (r < 50) ? "met" : "NOT met" }'))"
