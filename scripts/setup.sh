#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when all are present.
set -euo pipefail
packages=(
  cmake ninja-build g++ clang make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libboost-dev libcminpack-dev libalglib-dev libexpat1-dev
  libcairo2-dev libfontconfig-dev libfreetype-dev fonts-dejavu-core
  poppler-utils libclang-rt-14-dev fonts-dejavu-extra
  # The Win32 conformance checks' oracle: the same checks built for Windows and run under Wine in a virtual X server.
  wine64 g++-mingw-w64-x86-64 xvfb xauth
  # A locale with a decimal comma: the tests show that numbers do not depend on the C library's locale.
  locales
  # The Windows build: the posix-threads compilers (std::mutex), windres, and dpkg-dev for `apt-get source`.
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 dpkg-dev
  # The Windows stage compares the demo's pictures with a python3 script (standard library only).
  python3
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' || $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
