#!/usr/bin/env bash
# The run paths of the programs, built and installed: no empty or relative
# entry, so that nothing is ever loaded from the current folder.
#  1. the check refuses programs made with such entries;
#  2. every program and library of the build tree passes, and one started
#     from a folder holding a planted libcurl.so.4 and libqmweblog.so does
#     not load them;
#  3. the same for an install (DESTDIR) of the runtime component.
# Usage: runpath.sh BUILD_DIR SOURCE_DIR BAD_PROGRAM...
set -uo pipefail
build=${1:?build folder}
source_dir=${2:?source folder}
shift 2
check=$source_dir/tools/check-runpath.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for bad in "$@"; do
  bash "$check" "$bad" 2>/dev/null && fail "the check let $(basename "$bad") through"
done

# Every ELF file of the build tree but the refused ones above.
elf_files() {
  local f
  find "$1" -type f \( -perm -u+x -o -name '*.so*' \) -print0 | while IFS= read -r -d '' f; do
    [[ $(head -c 4 "$f" | od -An -c | tr -d ' ') == 177ELF ]] || continue
    for bad in "${bad_programs[@]}"; do [[ $f -ef $bad ]] && continue 2; done
    printf '%s\0' "$f"
  done
}
bad_programs=("$@")
mapfile -d '' built < <(elf_files "$build")
((${#built[@]} > 10)) || fail "only ${#built[@]} programs in the build tree"
bash "$check" "${built[@]}" || fail "the build tree"

# A folder where someone planted libraries of the names the programs load.
planted=$scratch/planted
mkdir -p "$planted"
for lib in libcurl.so.4 libzip.so.4 libqmweblog.so libtinyxml2.so.9; do echo "not a library" >"$planted/$lib"; done
# started: the program runs from the planted folder and answers --version.
started() { (cd "$planted" && "$1" --version) >/dev/null 2>&1; }
started "$build/src/app/qm-downloader-cli" || fail "the built terminal installer loaded a planted library"

DESTDIR=$scratch/root cmake --install "$build" --component runtime >/dev/null || fail "install"
bash "$check" --tree "$scratch/root" || fail "the installed tree"
cli=$(find "$scratch/root" -name qm-downloader-cli -type f | head -1)
[[ -n $cli ]] || fail "no installed terminal installer"
started "$cli" || fail "the installed terminal installer loaded a planted library"
echo "PASS: the run paths of ${#built[@]} built files and of the install, and $# bad ones refused"
