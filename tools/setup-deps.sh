#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need.
# Idempotent: packages already present are skipped, so running it again costs a second.
set -euo pipefail

packages=(
  # build
  cmake ninja-build pkg-config g++ clang ccache libclang-rt-14-dev
  # the source format and static checks
  clang-format clang-tidy
  # libraries
  libgtk-3-dev libcairo2-dev libpango1.0-dev libzip-dev libtinyxml2-dev
  libeasyloggingpp-dev libcurl4-openssl-dev libssl-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # command lines (header-only), manual pages from --help, package, desktop-file and
  # AppStream checks, the clean Debian root the package is installed into
  libcli11-dev help2man man-db dpkg-dev lintian desktop-file-utils file appstream debootstrap
  # test peers and display; a proxy with Basic, Digest and NTLM (its helpers come with
  # it); a terminal to read the progress line from; WM_CLASS (xprop)
  nginx-light aria2 curl xvfb xauth xdotool openssl squid tmux x11-utils
  # a headless Wayland compositor: the window's app id there
  weston
  # window manager, compositor and screen reader bus for the window tests; screenshots
  openbox xcompmgr at-spi2-core python3-pyatspi dbus imagemagick x11-apps
  # instruction counts of the start-up (bench/uikit/count_startup.sh)
  valgrind
  # fonts for all sixteen interface languages
  fonts-noto-core fonts-noto-cjk fonts-dejavu-core fonts-liberation2
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
$sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
# nginx-light's and squid's packages start system servers (ports 80 and 3128);
# the tests start their own.
if command -v systemctl >/dev/null 2>&1; then
  $sudo systemctl disable --now nginx >/dev/null 2>&1 || true
  $sudo systemctl disable --now squid >/dev/null 2>&1 || true
fi
