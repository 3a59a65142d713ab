#!/usr/bin/env bash
# The main job: installs what is missing, builds, compiles the bundled example setup with the
# setup compiler and starts the real setup.exe on it under Wine (its own prefix and display).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh release win64 win32

out=out/demo
rm -rf "$out"
ombrel=build/release/compiler/ombrel
"$ombrel" build examples/demo/setup.toml -o "$out"
"$ombrel" verify "$out"
# This machine runs only 64-bit Windows programs; the shipped 32-bit setup.exe is built from the
# same sources and placed beside it for distribution.
cp build/win64/startup/setup.exe "$out/setup.exe"
cp build/win32/startup/setup.exe "$out/setup-win32.exe"

source scripts/wine-env.sh
start_wine_env
shots=out/screenshots
mkdir -p "$shots"

# Runs setup.exe from a folder, takes a screenshot after a moment, then for each further
# screenshot name presses Enter (the wizard's default button, or OK in a box) and takes it; prints
# how the program ended.
run_setup() {
  local dir=$1 shot=$2
  shift 2
  (cd "$dir" && "$WINE" setup.exe) &
  local pid=$!
  sleep 6
  import -window root "$shot" 2>/dev/null || true
  for next in "$@"; do
    kill -0 "$pid" 2>/dev/null || break
    xdotool key --clearmodifiers Return 2>/dev/null || true
    sleep 2
    import -window root "$next" 2>/dev/null || true
  done
  # Whatever still waits (a message box) is answered with Enter.
  kill -0 "$pid" 2>/dev/null && xdotool key --clearmodifiers Return 2>/dev/null || true
  local rc=0
  timeout 20 tail --pid="$pid" -f /dev/null || /usr/lib/wine/wineserver -k
  wait "$pid" || rc=$?
  echo "setup.exe ended with exit code $rc; screenshots: $shot $*"
}

echo "== setup.exe on the example setup, Enter pressed on every wizard page"
run_setup "$out" "$shots/demo-welcome.png" "$shots/demo-license.png" "$shots/demo-info.png" \
  "$shots/demo-directory.png" "$shots/demo-group.png" "$shots/demo-ready.png" "$shots/demo-after-ready.png"

echo "== setup.exe on a damaged copy of the example (one byte of the header block flipped)"
damaged=$OB_RUN_DIR/damaged
mkdir -p "$damaged"
cp "$out/setup.exe" "$out/SETUP.0" "$damaged/"
printf '\xff' | dd of="$damaged/SETUP.0" bs=1 seek=30 conv=notrunc status=none
run_setup "$damaged" "$shots/demo-damaged.png"
stop_wine_env

cat <<'TEXT'

What the engine does so far: setup.exe reads and checks the setup data (signature, checksummed
compressed blocks, every record), refuses unsuitable Windows versions, reads its command line
("/SL", "/DIR=", "/GROUP="), determines every directory value and creates its private temporary
directory. The full-screen main window and the wizard run: welcome, licence, information,
destination directory (with its checks), program group, ready page. The first run above pressed
Enter on every page. The installation phases are being built: confirming the ready page says that
this version cannot install files yet and ends without changing anything. A damaged or
incompatible SETUP.0 is reported in a message box, as the second run shows.
TEXT
