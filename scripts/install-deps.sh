#!/usr/bin/env bash
# Installs every Debian package that building, testing and the demo need, or the packages named
# as arguments, when missing. Idempotent; needs root (or sudo) and Debian's package archive.
set -euo pipefail

default_packages=(
  cmake ninja-build g++ make pkg-config
  clang-14 libclang-rt-14-dev
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
  mingw-w64-i686-dev mingw-w64-x86-64-dev
  googletest libgtest-dev libtomlplusplus-dev
  wine64 wine32:i386 fonts-wine xvfb xauth imagemagick xdotool
  osslsigncode openssl
  nsis
  dpkg-dev file unzip
)
packages=("$@")
[ ${#packages[@]} -gt 0 ] || packages=("${default_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Wine's 32-bit half, which runs the shipped 32-bit programs, comes from the i386 architecture.
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
