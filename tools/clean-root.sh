#!/usr/bin/env bash
# The package as a user's clean Debian 12 machine meets it: a minimal root
# made by debootstrap, `apt-get install /tmp/PKG.deb` there (recommended
# packages included, as apt installs them by default), the programs run as
# root, then `apt-get purge`: nothing of ours may be left.
#
# The root is made once and kept as a tarball in /var/cache/qm-clean-root/
# (QM_CLEAN_ROOT_CACHE), outside the clone, so a fresh clone's CI reuses it;
# the packages apt fetches are kept there too. Every run unpacks a fresh copy.
# Needs root (debootstrap, chroot, mount) and Debian's archive.
# Usage: tools/clean-root.sh PACKAGE.deb PRIVATE_FOLDER
set -euo pipefail
deb=$(realpath "${1:?package}")
private=${2:?private folder of the brand}
package=$(dpkg-deb -f "$deb" Package)
suite=bookworm
mirror=${QM_DEBIAN_MIRROR:-http://deb.debian.org/debian}
cache=${QM_CLEAN_ROOT_CACHE:-/var/cache/qm-clean-root}
if [[ $(id -u) -ne 0 ]]; then
  echo "clean root: needs root (debootstrap, chroot)" >&2
  exit 1
fi
mkdir -p "$cache/debootstrap" "$cache/archives/partial"
base=$cache/$suite-minbase.tar
if [[ ! -f $base ]]; then
  started=$(date +%s)
  made=$(mktemp -d /var/tmp/qm-debootstrap-XXXXXX)
  if ! debootstrap --variant=minbase --cache-dir="$cache/debootstrap" "$suite" "$made" "$mirror" \
    >"$cache/debootstrap.log" 2>&1; then
    tail -20 "$cache/debootstrap.log" >&2
    rm -rf "$made"
    exit 1
  fi
  tar --numeric-owner -C "$made" -cf "$base.part" . && mv "$base.part" "$base"
  rm -rf "$made"
  echo "clean root: debootstrap took $(($(date +%s) - started)) s (kept in $base)"
fi

started=$(date +%s)
work=$(mktemp -d /var/tmp/qm-clean-root-XXXXXX)
root=$work/root
mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}"; done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$root"
tar --numeric-owner -C "$root" -xf "$base"
mount -t proc proc "$root/proc" && mounted+=("$root/proc")
mount --bind "$cache/archives" "$root/var/cache/apt/archives" && mounted+=("$root/var/cache/apt/archives")
cp /etc/resolv.conf "$root/etc/resolv.conf"
# The root's own apt settings, as a fresh machine has them, but: the
# snapshot dates of this machine's mirror (a snapshot's Release file is past
# its Valid-Until date), the fetched packages kept for the next run, and no
# download sandbox user (the kept folder is this machine's, not the root's).
printf 'Acquire::Check-Valid-Until "false";\nAPT::Keep-Downloaded-Packages "true";\nAPT::Sandbox::User "root";\n' \
  >"$root/etc/apt/apt.conf.d/99qm-clean-root"
in_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}
files() {
  chroot "$root" /usr/bin/find / -xdev \( -path /proc -o -path /var/cache/apt -o -path /var/lib/apt/lists \) -prune \
    -o -print | sort
}
failures=0
fail() { echo "FAIL: clean root: $*" >&2; failures=$((failures + 1)); }

# apt fetches as its own user, into the kept archive folder too.
in_root chown _apt:root /var/cache/apt/archives/partial
in_root apt-get -qq update
files >"$work/before.txt"
cp "$deb" "$root/tmp/$package.deb"
in_root apt-get install -y -q "/tmp/$package.deb" >"$work/install.log" 2>&1 || {
  tail -20 "$work/install.log" >&2
  exit 1
}
echo "clean root: apt-get install ./$(basename "$deb") set up $(grep -c '^Setting up' "$work/install.log") packages"
for wanted in fonts-noto-core fonts-noto-cjk xdg-utils; do
  in_root dpkg-query -W -f='${Status}\n' "$wanted" 2>/dev/null | grep -qx 'install ok installed' ||
    fail "$wanted did not come with the package"
done
# Fonts for the scripts that were boxes in a clean root.
if [[ -x $root/usr/bin/fc-list ]]; then
  for lang in ja hi ar ko zh-cn; do
    [[ -n $(in_root fc-list ":lang=$lang" family) ]] || fail "no font for $lang"
  done
fi
for program in qm-downloader qm-downloader-cli; do
  in_root "$program" --version >/dev/null || fail "$program --version"
done
# A run as root, every service a closed port on the loopback: it keeps the
# machine's registry store below /var/lib, which purge must remove.
dead=http://127.0.0.1:9
in_root env QM_SERVICE_LIST_URL=$dead/list QM_SERVICE_FALLBACK_URL=$dead/svc QM_LOCATION_URL=$dead/csv \
  QM_COLLECT_URL=$dead/collect QM_ALERT_URL=$dead/alert qm-downloader-cli --startup-only --yes \
  >"$work/run.log" 2>&1 || fail "qm-downloader-cli --startup-only: $(cat "$work/run.log")"
[[ -d $root/var/lib/$private ]] || fail "the run wrote nothing below /var/lib/$private"

in_root apt-get purge -y -q "$package" >"$work/purge.log" 2>&1 || fail "apt-get purge: $(tail -5 "$work/purge.log")"
in_root apt-get autoremove --purge -y -q >>"$work/purge.log" 2>&1 || fail "apt-get autoremove"
rm -f "$root/tmp/$package.deb"
files >"$work/after.txt"
left=$(comm -13 "$work/before.txt" "$work/after.txt")
# What a run wrote into the home of the user who ran it (here root's
# ~/.cache/PRIVATE_FOLDER: its temporary folder and log) is that user's, and purge
# leaves homes alone, as everywhere in Debian.
home=$(grep -E "^/root/\.(cache|config|local)/$private(/|$)" <<<"$left" || true)
[[ -z $home ]] || echo "clean root: left in root's home, as Debian leaves homes: $(grep -c . <<<"$home") files below /root/.cache/$private"
ours=$(grep -E "$package|/$private(/|$)|qm-downloader" <<<"$left" | grep -vE '^/root/' || true)
[[ -z $ours ]] || fail "purge left: $(xargs <<<"$ours")"
while read -r path; do
  path=${path#./}
  [[ -n $path && ! -d $root/$path && -e $root/$path ]] && fail "purge left /$path"
done < <(dpkg-deb -c "$deb" | awk '{print $6}')
[[ -e $root/var/lib/$private ]] && fail "purge left /var/lib/$private"
echo "clean root: install, run and purge took $(($(date +%s) - started)) s"
((failures == 0)) && echo "clean root: passed"
((failures == 0))
