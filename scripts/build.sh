#!/usr/bin/env bash
# Configures and builds the given presets (default: all that the tests need).
set -euo pipefail
cd "$(dirname "$0")/.."
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(native fuzz win64 win32)
for preset in "${presets[@]}"; do
  echo "== build $preset"
  [ -f "build/$preset/CMakeCache.txt" ] || cmake --preset "$preset" >/dev/null
  cmake --build "build/$preset" -- -k 0 | grep -vE '^\[[0-9]+/[0-9]+\] ' || true
  cmake --build "build/$preset" >/dev/null   # fails the script when anything did not build
done
