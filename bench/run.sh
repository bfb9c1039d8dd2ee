#!/usr/bin/env bash
# The engine benchmark: qm-fetch against its peers (aria2c with 10
# connections, curl with one) on the same nginx on 127.0.0.1, writing to the
# same disk, and the MD5 check against md5sum. Prints every measurement and
# the ratios the goals are stated in, all from this one run.
#
# Usage: bench/run.sh [BUILD_DIR]     (default: build, configured if missing)
# Needs: nginx-light, aria2, curl (tools/setup-deps.sh). Uses ~1.2 GB of disk.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[[ -f $build/build.ninja ]] || cmake -S "$root" -B "$build" -G Ninja >/dev/null
ninja -C "$build" -j2 qm-fetch qm-runstat qm-throttle-proxy qm-md5-bench >/dev/null
fetch=$build/tools/qm-fetch/qm-fetch
runstat=$build/bench/qm-runstat
proxy=$build/bench/qm-throttle-proxy
md5bench=$build/bench/qm-md5-bench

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

aria() { # aria2c URL
  echo aria2c -q -x10 -s10 -k1M --file-allocation=none --allow-overwrite=true --auto-file-renaming=false \
    -d "$work/out" -o f.bin "$1"
}

echo
echo "# 1 GiB, unthrottled (best of 2 runs each)"
url=http://127.0.0.1:$port/1g.bin
best() { # NAME: keeps the faster of NAME.a / NAME.b as NAME
  local a b; a=$(field "$1.a" wall); b=$(field "$1.b" wall)
  if awk -v a="$a" -v b="$b" 'BEGIN { exit !(a <= b) }'; then cp "$work/$1.a.stat" "$work/$1.stat"; else cp "$work/$1.b.stat" "$work/$1.stat"; fi
}
for run in a b; do
  measure "curl.$run" curl -s -o "$work/out/f.bin" "$url"
  # shellcheck disable=SC2046
  measure "aria2c.$run" $(aria "$url")
  measure "qm-fetch.$run" "$fetch" "$url" "$work/out/f.bin"
done
cmp -s "$work/out/f.bin" "$work/www/1g.bin" && echo "qm-fetch output identical to the source" || echo "qm-fetch output DIFFERS"
best curl; best aria2c; best qm-fetch
w=$(ratio "$(field qm-fetch wall)" "$(field aria2c wall)")
c=$(ratio "$(field qm-fetch cpu)" "$(field aria2c cpu)")
rss=$(awk -v k="$(field qm-fetch maxrss_kib)" 'BEGIN { printf "%.1f", k / 1024 }')
echo "RATIO wall qm-fetch/aria2c = $w (goal <= 0.5: $(verdict "$w" "<=" 0.5))"
echo "RATIO cpu  qm-fetch/aria2c = $c (goal <= 1.0: $(verdict "$c" "<=" 1.0))"
echo "PEAK RSS qm-fetch = $rss MiB (goal <= 32: $(verdict "$rss" "<=" 32))"
echo "throughput MB/s: qm-fetch $(ratio 1073.741824 "$(field qm-fetch wall)")  aria2c $(ratio 1073.741824 "$(field aria2c wall)")  curl $(ratio 1073.741824 "$(field curl wall)")"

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
