#!/usr/bin/env bash
# Rebuilds hello64.exe, the 64-bit twin of the example program, for the version reader's tests.
set -euo pipefail
cd "$(dirname "$0")"
src=../../examples/demo/src
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
x86_64-w64-mingw32-windres "$src/hello.rc" -O coff -o "$tmp/hello.res"
x86_64-w64-mingw32-gcc -Os -s -nostdlib -mwindows -e Start -Wl,--no-insert-timestamp \
  "$src/hello.c" "$tmp/hello.res" -o hello64.exe -luser32 -lkernel32
