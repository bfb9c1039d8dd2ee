#!/usr/bin/env bash
# Counts the instructions a bench program executes from its start to its first
# painted frame, per thread, under callgrind. Unlike wall-clock figures these do
# not move with the machine's load, so they compare start-up changes on a busy
# machine. Usage (from the checkout, after building the bench):
#   bash bench/uikit/count_startup.sh [build/bench/uikit/uikit_bench_gtk_real] [top-N functions]
# Needs valgrind and xvfb-run (tools/setup-deps.sh installs both). Callgrind numbers
# threads as they come; one number may cover threads that ran one after another.
set -euo pipefail
bin=${1:-build/bench/uikit/uikit_bench_gtk_real}
top=${2:-0}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
GSETTINGS_BACKEND=memory xvfb-run -a valgrind --tool=callgrind --separate-threads=yes \
  --callgrind-out-file="$out/cg" "$bin" --child gtk 0 first >/dev/null 2>"$out/log" ||
  { cat "$out/log" >&2; exit 1; }
total=0
for f in "$out"/cg-*; do
  n=$(sed -n 's/^totals: \([0-9]*\).*/\1/p' "$f")
  thread=${f##*-}
  awk -v t="$thread" -v n="$n" 'BEGIN { printf "thread %s  %8.1f M instructions\n", t, n / 1e6 }'
  total=$((total + n))
  if [ "$top" -gt 0 ]; then
    callgrind_annotate --inclusive=yes "$f" 2>/dev/null | sed -n '/^Ir/,$p' | sed -n "3,$((top + 2))p"
  fi
done
awk -v n="$total" 'BEGIN { printf "all       %8.1f M instructions to the first painted frame\n", n / 1e6 }'
