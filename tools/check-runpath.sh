#!/usr/bin/env bash
# Fails when an ELF program or library carries an empty or relative entry in
# its RUNPATH or RPATH: the dynamic loader then looks in the current folder
# (or one below it), so a libcurl.so.4 planted there would be loaded into the
# installer. Absolute entries and "$ORIGIN" ones pass.
# Usage: check-runpath.sh FILE...        checks those files
#        check-runpath.sh --tree DIR...  checks every ELF file below the folders
#        check-runpath.sh --link FILE    as the build's check after linking: a
#                                        failing file is removed, so that the
#                                        next build links it again
set -euo pipefail

files=()
remove_failing=false
if [[ ${1:-} == --link ]]; then
  remove_failing=true
  shift
  files=("$@")
elif [[ ${1:-} == --tree ]]; then
  shift
  for dir in "$@"; do
    while IFS= read -r -d '' f; do
      [[ $(head -c 4 "$f" 2>/dev/null | od -An -c | tr -d ' ') == 177ELF ]] && files+=("$f")
    done < <(find "$dir" -type f \( -perm -u+x -o -name '*.so*' \) -print0)
  done
else
  files=("$@")
fi

status=0
for f in "${files[@]}"; do
  # Lines such as: 0x1d (RUNPATH)  Library runpath: [/a:/b]
  while IFS= read -r path; do
    IFS=: read -r -a entries <<<"$path"
    # A trailing ":" leaves no element behind in read -a: count the colons.
    colons=${path//[^:]/}
    if ((${#colons} + 1 != ${#entries[@]})) || [[ -z $path ]]; then
      echo "$f: empty entry in its run path [$path]" >&2
      status=1
      continue
    fi
    for entry in "${entries[@]}"; do
      if [[ -z $entry ]]; then
        echo "$f: empty entry in its run path [$path]" >&2
        status=1
      elif [[ $entry != /* && $entry != '$ORIGIN'* && $entry != '${ORIGIN}'* ]]; then
        echo "$f: relative entry \"$entry\" in its run path [$path]" >&2
        status=1
      fi
    done
  done < <(readelf -d "$f" 2>/dev/null | sed -nE 's/.*\((RUNPATH|RPATH)\).*\[(.*)\]$/\2/p')
done
if ((status != 0)) && $remove_failing; then rm -f -- "${files[@]}"; fi
exit $status
