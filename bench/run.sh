#!/usr/bin/env bash
# The engine benchmark. Every figure comes from this one run, on one nginx on
# 127.0.0.1, the output written to the same disk:
#
#  1. 1 GiB unthrottled, QM_BENCH_RUNS rounds (default 7), the tools taking
#     turns, medians reported. Each measured run follows an unmeasured run
#     of the same tool: on a virtual machine, memory that another tool has
#     just given back (its deleted 1 GiB file) can cost the next one far
#     more than its own does (seen: the bare reader after curl 1.1 s, after
#     itself 0.4 s).
#       bare     qm-bare-reader: ten threads, one contiguous tenth each, one
#                ranged GET per thread, 4 MiB writes, one writer in the kernel
#                at a time, no task-info file, no syncs. This machine's limit
#                for the job: the yardstick.
#       qm-fetch the engine (segments, task-info file, resume).
#       aria2c   -x10 -s10 -k1M (10 connections).
#       curl     one stream.
#     Goals: wall qm-fetch <= 1.2 x bare; CPU (user+sys) qm-fetch <= 0.7 x
#     aria2c; peak RSS qm-fetch <= 32 MiB.
#  2. 64 MiB through qm-throttle-proxy, each connection held to 8 MiB/s for
#     its whole life (3 rounds each, medians). Goal: qm-fetch's throughput
#     >= aria2c's (and >= 7 x curl's single stream).
#  3. 8 MiB held to about 1 MB/s (10 connections x 100 KiB/s). Goal: CPU
#     <= 3 % of one core.
#  4. The MD5 check against md5sum on 1 GiB in the page cache.
#
# CPU time and peak RSS are less disturbed by other work on the machine than
# wall time; every line carries the load average (1, 5, 15 min) at its end,
# so a figure taken on a busy machine shows it. For wall-time goals, run on a
# quiet machine (load well below the number of cores).
#
# Usage: bench/run.sh [BUILD_DIR]      (default: build, configured if missing)
# Environment: QM_BENCH_RUNS (rounds of part 1, default 7; odd is best)
#              QM_BENCH_DIR  (scratch folder, default $TMPDIR or /tmp; needs
#                             about 3 GB on a disk, not tmpfs)
# Needs: nginx-light, aria2, curl (tools/setup-deps.sh installs them).
# Exit status: 0 when every goal is met, 1 when one is not, 2 when the bench
# could not run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${QM_BENCH_RUNS:-7}

for tool in nginx aria2c curl cmake ninja; do
  command -v "$tool" >/dev/null || [[ -x /usr/sbin/$tool ]] || {
    echo "bench/run.sh: $tool is missing (tools/setup-deps.sh installs it)" >&2
    exit 2
  }
done
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "bench/run.sh: QM_BENCH_RUNS must be a positive number" >&2; exit 2; }
[[ -f $build/build.ninja ]] || cmake -S "$root" -B "$build" -G Ninja >/dev/null
ninja -C "$build" -j2 qm-fetch qm-runstat qm-throttle-proxy qm-md5-bench qm-bare-reader >/dev/null
fetch=$build/tools/qm-fetch/qm-fetch
runstat=$build/bench/qm-runstat
proxy=$build/bench/qm-throttle-proxy
md5bench=$build/bench/qm-md5-bench
bare=$build/bench/qm-bare-reader

source "$root/bench/lib.sh"
TMPDIR=${QM_BENCH_DIR:-${TMPDIR:-/tmp}} make_workdir qm-bench
avail_kib=$(df --output=avail -k "$work" | tail -n 1)
if ((avail_kib < 3 * 1024 * 1024)); then
  echo "bench/run.sh: $work has $((avail_kib / 1024)) MiB free, needs about 3 GB" >&2
  exit 2
fi

load() { cut -d' ' -f1-3 /proc/loadavg; }
echo "# engine benchmark, $(date -u +%Y-%m-%dT%H:%M:%SZ), $(nproc) CPUs, $(uname -r)"
echo "# scratch folder $work on $(df --output=fstype "$work" | tail -n 1), load average now $(load)"
echo "# git $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)$(git -C "$root" diff --quiet 2>/dev/null || echo ' (with local changes)')"

mkdir -p "$work/www" "$work/out" "$work/nginx"
echo "# preparing files"
head -c $((1024 * 1024 * 1024)) /dev/urandom >"$work/www/1g.bin"
head -c $((64 * 1024 * 1024)) "$work/www/1g.bin" >"$work/www/64m.bin"
head -c $((8 * 1024 * 1024)) "$work/www/1g.bin" >"$work/www/8m.bin"
cat "$work/www/1g.bin" >/dev/null  # the source in the page cache for every tool alike

start_nginx

failed_runs=0
last_load=$(load)
# warm COMMAND...: one unmeasured run in an empty output folder.
warm() {
  rm -rf "$work/out" && mkdir -p "$work/out"
  sync -f "$work"
  "$@" >/dev/null 2>&1 || true
}
# measure NAME COMMAND...: runs it under qm-runstat in an empty output
# folder, after the previous run's writes reached the disk; keeps the stat
# line in $work/NAME.stat and prints it with the load average.
measure() {
  local name=$1; shift
  rm -rf "$work/out" && mkdir -p "$work/out"
  sync -f "$work"
  "$runstat" "$@" >/dev/null 2>"$work/$name.raw" || true
  grep '^wall=' "$work/$name.raw" | tail -n 1 >"$work/$name.stat"
  if ! grep -q 'exit=0' "$work/$name.stat"; then
    failed_runs=$((failed_runs + 1))
    echo "  $name FAILED: $(tail -n 3 "$work/$name.raw" | tr '\n' ' ')"
  fi
  last_load=$(load)
  printf '  %-16s %s  load %s\n' "$name" "$(cat "$work/$name.stat")" "$last_load"
}
# field NAME KEY: one value of a stat line.
field() { sed -n "s/.*\b$2=\([0-9.]*\).*/\1/p" "$work/$1.stat"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "inf"; else printf "%.2f", a / b }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
# median NAME KEY COUNT: the median of KEY over NAME.1 .. NAME.COUNT.
median() {
  for i in $(seq 1 "$3"); do field "$1.$i" "$2"; done | sort -g |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
same() { # FILE SOURCE NAME: a run whose output differs counts as failed
  if ! cmp -s "$1" "$2"; then
    failed_runs=$((failed_runs + 1))
    echo "  $3: output DIFFERS from the source"
  fi
}
aria() { # aria2c URL
  echo aria2c -q -x10 -s10 -k1M --file-allocation=none --allow-overwrite=true --auto-file-renaming=false \
    -d "$work/out" -o f.bin "$1"
}

goals=()
# goal TEXT VALUE OP LIMIT: records a goal line for the summary, with the
# load average after the last run it rests on.
goal() {
  local verdict
  verdict=$(awk -v v="$2" -v op="$3" -v g="$4" 'BEGIN { ok = (op == "<=") ? v <= g : v >= g; print ok ? "met" : "NOT met" }')
  goals+=("$(printf '%-48s %8s  (goal %s %s)  %-7s  load %s' "$1" "$2" "$3" "$4" "$verdict" "$last_load")")
}

echo
echo "# 1. 1 GiB unthrottled: $runs rounds, the tools taking turns"
url=http://127.0.0.1:$port/1g.bin
size=$(stat -c %s "$work/www/1g.bin")
for i in $(seq 1 "$runs"); do
  warm "$bare" "$url" "$work/out/f.bin" "$size"
  measure "bare.$i" "$bare" "$url" "$work/out/f.bin" "$size"
  same "$work/out/f.bin" "$work/www/1g.bin" "bare.$i"
  warm "$fetch" "$url" "$work/out/f.bin"
  measure "qm-fetch.$i" "$fetch" "$url" "$work/out/f.bin"
  same "$work/out/f.bin" "$work/www/1g.bin" "qm-fetch.$i"
  # shellcheck disable=SC2046
  warm $(aria "$url")
  # shellcheck disable=SC2046
  measure "aria2c.$i" $(aria "$url")
  warm curl -s -o "$work/out/f.bin" "$url"
  measure "curl.$i" curl -s -o "$work/out/f.bin" "$url"
done
printf '  %-10s %9s %9s %9s %8s\n' "median" "wall s" "cpu s" "RSS MiB" "MB/s"
for t in bare qm-fetch aria2c curl; do
  printf '  %-10s %9s %9s %9s %8s\n' "$t" "$(median "$t" wall "$runs")" "$(median "$t" cpu "$runs")" \
    "$(mib "$(median "$t" maxrss_kib "$runs")")" "$(ratio 1073.741824 "$(median "$t" wall "$runs")")"
done
goal "wall qm-fetch / bare reader (1 GiB)" "$(ratio "$(median qm-fetch wall "$runs")" "$(median bare wall "$runs")")" "<=" 1.2
goal "cpu qm-fetch / aria2c (1 GiB)" "$(ratio "$(median qm-fetch cpu "$runs")" "$(median aria2c cpu "$runs")")" "<=" 0.7
goal "peak RSS qm-fetch, MiB (1 GiB)" "$(mib "$(median qm-fetch maxrss_kib "$runs")")" "<=" 32
echo "  for comparison: cpu qm-fetch / bare reader = $(ratio "$(median qm-fetch cpu "$runs")" "$(median bare cpu "$runs")")," \
  "wall qm-fetch / aria2c = $(ratio "$(median qm-fetch wall "$runs")" "$(median aria2c wall "$runs")")"

echo
echo "# 2. 64 MiB through the throttling proxy, 8 MiB/s per connection: 3 rounds"
pport=$(free_port)
"$proxy" "$pport" "$port" $((8 * 1024 * 1024)) &
pids+=($!)
wait_port "$pport"
url=http://127.0.0.1:$pport/64m.bin
measure curl64 curl -s -o "$work/out/f.bin" "$url"
for i in 1 2 3; do
  # shellcheck disable=SC2046
  measure "aria2c64.$i" $(aria "$url")
  measure "qm-fetch64.$i" "$fetch" "$url" "$work/out/f.bin"
  same "$work/out/f.bin" "$work/www/64m.bin" "qm-fetch64.$i"
done
goal "throughput qm-fetch / aria2c (64 MiB, 8 MiB/s)" "$(ratio "$(median aria2c64 wall 3)" "$(median qm-fetch64 wall 3)")" ">=" 1
goal "throughput qm-fetch / curl (64 MiB, 8 MiB/s)" "$(ratio "$(field curl64 wall)" "$(median qm-fetch64 wall 3)")" ">=" 7

echo
echo "# 3. 8 MiB held to about 1 MB/s in total (10 connections x 100 KiB/s)"
sport=$(free_port)
"$proxy" "$sport" "$port" 102400 &
pids+=($!)
wait_port "$sport"
measure qm-fetch-slow "$fetch" "http://127.0.0.1:$sport/8m.bin" "$work/out/f.bin"
same "$work/out/f.bin" "$work/www/8m.bin" qm-fetch-slow
goal "CPU of one core at ~1 MB/s, %" \
  "$(awk -v c="$(field qm-fetch-slow cpu)" -v w="$(field qm-fetch-slow wall)" 'BEGIN { printf "%.2f", 100 * c / w }')" "<=" 3

echo
echo "# 4. MD5 of 1 GiB (file in the page cache; best of 2 runs each)"
head -c 1024 "$work/www/1g.bin" >"$work/small.bin"
best() { # NAME: keeps the faster of NAME.a / NAME.b as NAME
  local a b; a=$(field "$1.a" wall); b=$(field "$1.b" wall)
  if awk -v a="$a" -v b="$b" 'BEGIN { exit !(a <= b) }'; then cp "$work/$1.a.stat" "$work/$1.stat"; else cp "$work/$1.b.stat" "$work/$1.stat"; fi
}
for run in a b; do
  measure "md5sum.$run" md5sum "$work/www/1g.bin"
  measure "md5check.$run" "$md5bench" "$work/www/1g.bin"
done
best md5sum; best md5check
measure md5check-small "$md5bench" "$work/small.bin"
goal "throughput checkMD5 / md5sum" "$(ratio "$(field md5sum wall)" "$(field md5check wall)")" ">=" 0.95
goal "RSS growth checkMD5, 1 GiB vs 1 KiB file, MiB" \
  "$(awk -v a="$(field md5check maxrss_kib)" -v b="$(field md5check-small maxrss_kib)" 'BEGIN { printf "%.1f", (a - b) / 1024 }')" "<=" 8

echo
echo "# summary (failed runs: $failed_runs)"
status=0
for line in "${goals[@]}"; do
  echo "  $line"
  [[ $line == *"NOT met"* ]] && status=1
done
((failed_runs == 0)) || status=1
exit $status
