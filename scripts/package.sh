#!/usr/bin/env bash
# Builds the release packages into out/packages, or into the folder given: from the release
# build, a Debian package and a .tar.gz for Linux (ombrel with the shipped 32-bit setup.exe and
# uninstaller of the win32 build); from the win32 build, a .zip for Windows.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-out/packages}")

scripts/build.sh win32 release
mkdir -p "$out"
for preset in release win32; do
  echo "== package $preset"
  cpack --config "build/$preset/CPackConfig.cmake" -B "$out" >/dev/null
done
rm -rf "$out/_CPack_Packages"
ls -l "$out"
