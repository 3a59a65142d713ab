#!/usr/bin/env bash
# Rebuilds ../app/hello.exe (32-bit) from hello.c and hello.rc with the mingw-w64 toolchain.
# The result is committed, so that compiling the example needs no Windows toolchain.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
i686-w64-mingw32-windres hello.rc -O coff -o "$tmp/hello.res"
i686-w64-mingw32-gcc -Os -s -nostdlib -mwindows -e _Start@0 -Wl,--no-insert-timestamp \
  hello.c "$tmp/hello.res" -o ../app/hello.exe -luser32 -lkernel32
