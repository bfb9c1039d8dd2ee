#!/usr/bin/env bash
# The engine benchmark: qm-fetch against its peers (a bare ranged reader
# with ten threads as this machine's limit, aria2c with 10 connections,
# curl with one) on the same nginx on 127.0.0.1, writing to the
# same disk, and the MD5 check against md5sum. Prints every measurement and
# the ratios the goals are stated in, all from this one run.
#
# Usage: bench/run.sh [BUILD_DIR]     (default: build, configured if missing)
# Needs: nginx-light, aria2, curl (tools/setup-deps.sh). Uses ~1.2 GB of disk.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[[ -f $build/build.ninja ]] || cmake -S "$root" -B "$build" -G Ninja >/dev/null
ninja -C "$build" -j2 qm-fetch qm-runstat qm-throttle-proxy qm-md5-bench qm-bare-reader >/dev/null
fetch=$build/tools/qm-fetch/qm-fetch
runstat=$build/bench/qm-runstat
proxy=$build/bench/qm-throttle-proxy
md5bench=$build/bench/qm-md5-bench
bare=$build/bench/qm-bare-reader

source "$root/bench/lib.sh"
make_workdir qm-bench

mkdir -p "$work/www" "$work/out" "$work/nginx"
echo "# preparing files in $work"
head -c $((1024 * 1024 * 1024)) /dev/urandom >"$work/www/1g.bin"
head -c $((64 * 1024 * 1024)) "$work/www/1g.bin" >"$work/www/64m.bin"
head -c $((8 * 1024 * 1024)) "$work/www/1g.bin" >"$work/www/8m.bin"

start_nginx

# measure NAME COMMAND...: runs it under qm-runstat, keeps the stat line in
# $work/NAME.stat and echoes it.
measure() {
  local name=$1; shift
  rm -rf "$work/out" && mkdir -p "$work/out"
  "$runstat" "$@" >/dev/null 2>"$work/$name.raw" || true
  grep '^wall=' "$work/$name.raw" | tail -n 1 >"$work/$name.stat"
  printf '%-22s %s\n' "$name" "$(cat "$work/$name.stat")"
}
# field NAME KEY: one value of a stat line.
field() { sed -n "s/.*\b$2=\([0-9.]*\).*/\1/p" "$work/$1.stat"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "inf"; else printf "%.2f", a / b }'; }
verdict() { awk -v v="$1" -v op="$2" -v g="$3" 'BEGIN { ok = (op == "<=") ? v <= g : v >= g; print ok ? "met" : "NOT met" }'; }

best() { # NAME: keeps the faster of NAME.a / NAME.b as NAME
  local a b; a=$(field "$1.a" wall); b=$(field "$1.b" wall)
  if awk -v a="$a" -v b="$b" 'BEGIN { exit !(a <= b) }'; then cp "$work/$1.a.stat" "$work/$1.stat"; else cp "$work/$1.b.stat" "$work/$1.stat"; fi
}

aria() { # aria2c URL
  echo aria2c -q -x10 -s10 -k1M --file-allocation=none --allow-overwrite=true --auto-file-renaming=false \
    -d "$work/out" -o f.bin "$1"
}

echo
runs=${QM_BENCH_RUNS:-3}
echo "# 1 GiB, unthrottled (median of $runs runs each, the tools taking turns)"
url=http://127.0.0.1:$port/1g.bin
size=$(stat -c %s "$work/www/1g.bin")
# median NAME KEY: the median of KEY over NAME.1 .. NAME.$runs.
median() {
  for i in $(seq 1 "$runs"); do field "$1.$i" "$2"; done | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
same=yes
for i in $(seq 1 "$runs"); do
  measure "bare.$i" "$bare" "$url" "$work/out/f.bin" "$size"
  cmp -s "$work/out/f.bin" "$work/www/1g.bin" || same=no
  measure "qm-fetch.$i" "$fetch" "$url" "$work/out/f.bin"
  cmp -s "$work/out/f.bin" "$work/www/1g.bin" || same=no
  # shellcheck disable=SC2046
  measure "aria2c.$i" $(aria "$url")
  measure "curl.$i" curl -s -o "$work/out/f.bin" "$url"
done
echo "outputs of the bare reader and qm-fetch identical to the source: $same"
printf '%-10s %9s %9s %9s %8s\n' "median" "wall s" "cpu s" "RSS MiB" "MB/s"
for t in bare qm-fetch aria2c curl; do
  printf '%-10s %9s %9s %9.1f %8s\n' "$t" "$(median "$t" wall)" "$(median "$t" cpu)" \
    "$(awk -v k="$(median "$t" maxrss_kib)" 'BEGIN { print k / 1024 }')" "$(ratio 1073.741824 "$(median "$t" wall)")"
done
wb=$(ratio "$(median qm-fetch wall)" "$(median bare wall)")
wa=$(ratio "$(median qm-fetch wall)" "$(median aria2c wall)")
c=$(ratio "$(median qm-fetch cpu)" "$(median aria2c cpu)")
rss=$(awk -v k="$(median qm-fetch maxrss_kib)" 'BEGIN { printf "%.1f", k / 1024 }')
echo "RATIO wall qm-fetch/bare reader = $wb (goal <= 1.3: $(verdict "$wb" "<=" 1.3))"
echo "RATIO wall qm-fetch/aria2c      = $wa"
echo "RATIO cpu  qm-fetch/aria2c      = $c (goal <= 0.7: $(verdict "$c" "<=" 0.7))"
echo "PEAK RSS qm-fetch = $rss MiB (goal <= 32: $(verdict "$rss" "<=" 32))"

echo
echo "# 64 MiB through the throttling proxy, 8 MiB/s per connection"
pport=$(free_port)
"$proxy" "$pport" "$port" $((8 * 1024 * 1024)) &
pids+=($!)
wait_port "$pport"
url=http://127.0.0.1:$pport/64m.bin
measure curl64 curl -s -o "$work/out/f.bin" "$url"
# shellcheck disable=SC2046
measure aria2c64 $(aria "$url")
measure qm-fetch64 "$fetch" "$url" "$work/out/f.bin"
cmp -s "$work/out/f.bin" "$work/www/64m.bin" && echo "qm-fetch output identical to the source" || echo "qm-fetch output DIFFERS"
t=$(ratio "$(field curl64 wall)" "$(field qm-fetch64 wall)")
a=$(ratio "$(field aria2c64 wall)" "$(field qm-fetch64 wall)")
echo "RATIO throughput qm-fetch/curl   = $t (goal >= 7: $(verdict "$t" ">=" 7))"
echo "RATIO throughput qm-fetch/aria2c = $a (goal >= 1: $(verdict "$a" ">=" 1))"

echo
echo "# 8 MiB held to about 1 MB/s in total (10 connections x 100 KiB/s)"
sport=$(free_port)
"$proxy" "$sport" "$port" 102400 &
pids+=($!)
wait_port "$sport"
measure qm-fetch-slow "$fetch" "http://127.0.0.1:$sport/8m.bin" "$work/out/f.bin"
cpu=$(awk -v c="$(field qm-fetch-slow cpu)" -v w="$(field qm-fetch-slow wall)" 'BEGIN { printf "%.2f", 100 * c / w }')
echo "CPU of one core while held to ~1 MB/s = $cpu % (goal <= 3: $(verdict "$cpu" "<=" 3))"

echo
echo "# MD5 of 1 GiB (file in the page cache; best of 2 runs each)"
cat "$work/www/1g.bin" >/dev/null
head -c 1024 "$work/www/1g.bin" >"$work/small.bin"
for run in a b; do
  measure "md5sum.$run" md5sum "$work/www/1g.bin"
  measure "md5check.$run" "$md5bench" "$work/www/1g.bin"
done
best md5sum; best md5check
measure md5check-small "$md5bench" "$work/small.bin"
m=$(ratio "$(field md5sum wall)" "$(field md5check wall)")
g=$(awk -v a="$(field md5check maxrss_kib)" -v b="$(field md5check-small maxrss_kib)" 'BEGIN { printf "%.1f", (a - b) / 1024 }')
echo "RATIO throughput checkMD5/md5sum = $m (goal >= 0.95: $(verdict "$m" ">=" 0.95))"
echo "RSS growth 1 GiB vs 1 KiB file = $g MiB (goal < 8: $(verdict "$g" "<=" 8))"
