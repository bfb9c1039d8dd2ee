#!/usr/bin/env bash
# Runs clang-tidy with the root .clang-tidy over every translation unit of the
# project in a build tree's compile_commands.json (the tree's generated sources
# and the system's are left out) and fails when it reports anything: each
# finding is printed once, however many translation units include its header.
# Usage: tools/check-tidy.sh [build tree, default the plain one]
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/build-dirs.sh

dir=${1:-$(build_dir plain)}
if [[ ! -f $dir/compile_commands.json ]]; then
  echo "tidy: $dir/compile_commands.json is missing (tools/build.sh plain writes it)" >&2
  exit 2
fi
# The database names sources by absolute path; only the project's own folders count.
root=$(printf '%s' "$PWD" | sed 's/[][\\.*^$+?(){}|]/\\&/g')
folders='(src|platform|weblog|uikit|tools|tests|bench|fuzz)'
units=$(grep -oE '"file": "[^"]*"' "$dir/compile_commands.json" | sort -u | grep -cE "\"$root/$folders/" || true)

out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
start=$(date +%s)
status=0
run-clang-tidy-14 -clang-tidy-binary clang-tidy-14 -p "$dir" -j 2 -quiet \
  "^$root/$folders/" >"$out" 2>"$err" || status=$?

# Findings are blocks: a "file:line:col: warning|error: … [check]" line and its
# notes and source excerpts, up to the next finding or the next file's command.
# A header's finding comes once per translation unit that includes it: its
# first line is the key.
finding='^[^ ].*:[0-9]+:[0-9]+: (warning|error): '
report=$(sed 's/\x1b\[[0-9;]*m//g' "$out" | awk -v finding="$finding" '
  function flush() { if (block != "" && !(head in seen)) { seen[head] = 1; printf "%s", block } block = "" }
  /^clang-tidy-14 / { flush(); next }
  $0 ~ finding { flush(); head = $0 }
  { if (block != "" || $0 ~ finding) block = block $0 "\n" }
  END { flush() }')
count=$(grep -cE "$finding" <<<"$report" || true)
problems=$(grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^Error while processing ' "$err" || true)
seconds=$(($(date +%s) - start))

if [[ -n $report ]]; then printf '%s\n' "$report"; fi
if [[ -n $problems ]]; then printf '%s\n' "$problems" >&2; fi
if ((count > 0 || status != 0)); then
  echo "tidy: $count finding(s) in ${seconds} s (run-clang-tidy exit $status)" >&2
  exit 1
fi
echo "tidy: no findings in the $units translation units of $dir (${seconds} s)"
