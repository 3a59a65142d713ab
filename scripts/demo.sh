#!/usr/bin/env bash
# The main job: installs what is missing, builds, compiles the bundled example setup with the
# setup compiler and starts the real setup.exe on it under Wine (its own prefix and display).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
source scripts/wine-env.sh
# The shipped 32-bit setup.exe and uninstaller, which users get, run as on 64-bit Windows: into the
# 32-bit program folder, registered below WOW6432Node. A machine whose kernel starts no 32-bit
# program cannot run them; there the x86_64 build of the same sources stands in.
if host_runs_32bit_programs; then
  arch=win32
  program_files="Program Files (x86)"
  software='HKLM\Software\WOW6432Node'
  echo "== the shipped 32-bit setup.exe and uninstaller (build/win32)"
else
  arch=win64
  program_files="Program Files"
  software='HKLM\Software'
  echo "== this machine starts no 32-bit programs: the x86_64 build (build/win64) stands in for the shipped one"
fi
scripts/build.sh release "$arch"

out=out/demo
rm -rf "$out"
ombrel=build/release/compiler/ombrel
"$ombrel" build examples/demo/setup.toml -o "$out" --setup-exe "build/$arch/startup/setup.exe" \
  --uninstaller "build/$arch/uninstaller/uninst.exe"
"$ombrel" verify "$out"

start_wine_env
shots=out/screenshots
mkdir -p "$shots"
# A new Wine prefix knows the text file type but has no ".txt" entry pointing to it, which every
# Windows has: without it the readme could not be opened.
"$WINE" reg add 'HKCR\.txt' /ve /d txtfile /f >/dev/null 2>&1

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
  # A Unix exit status keeps only the low byte of the Windows exit code (1620 shows as 84).
  echo "setup.exe ended with exit code $rc (low byte); screenshots: $shot $*"
}

echo "== setup.exe on the example setup, Enter pressed on every page and box"
# Welcome, licence (Ja), information, directory, group, ready (Installieren); then the example's
# program, which greets in a box (or, where no 32-bit program can start, Setup's box saying so), the
# information after the installation, and Beenden on the finished page, which opens the readme.
run_setup "$out" "$shots/demo-welcome.png" "$shots/demo-license.png" "$shots/demo-info.png" \
  "$shots/demo-directory.png" "$shots/demo-group.png" "$shots/demo-ready.png" "$shots/demo-run-entry.png" \
  "$shots/demo-info-after.png" "$shots/demo-finished.png" "$shots/demo-readme.png"

app="$WINEPREFIX/drive_c/$program_files/Hello"
# The Windows name of a path on the prefix's drive C:.
winpath() { local rel=${1#"$WINEPREFIX/drive_c/"}; echo "C:\\${rel//\//\\}"; }
echo
echo "== what the installation put on the system"
echo "-- files in C:\\$program_files\\Hello (time, size, name)"
(cd "$app" && find . -type f -printf '%TY-%Tm-%Td %TH:%TM  %8s  %P\n' | sort -k4)
echo "-- directories"
(cd "$app" && find . -mindepth 1 -type d -printf '%P\n' | sort)
echo "-- hello.ini"
tr -d '\r' <"$app/hello.ini"
echo "-- registry"
"$WINE" reg query 'HKCU\Software\Ombrel\Hello' 2>/dev/null | tr -d '\r' | sed '/^$/d'
"$WINE" reg query "$software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Hello 1.2_ob1" 2>/dev/null |
  tr -d '\r' | sed '/^$/d'
echo "-- uninstall log: $(stat -c %s "$app/unins000.dat") bytes, $(od -An -tu4 -j8 -N4 "$app/unins000.dat" | tr -d ' ') changes recorded"
# The group is made in the Programs folder of all users or of the current user, depending on the
# Windows version and rights: look for it rather than assume one.
group=$(find "$WINEPREFIX/drive_c" -type d -path '*/Start Menu/Programs/Hello' -print -quit)
[ -n "$group" ] || { echo "no Start menu group Hello found" >&2; exit 1; }
echo "-- Start menu group $(winpath "$group") (link, target)"
for link in "$group"/*.lnk; do
  # Wine writes the target into the link as ANSI text (link info) and as UTF-16 (string data).
  target=$({ strings -n 6 "$link"; strings -n 6 -el "$link"; } | grep -m1 -E '^[A-Za-z]:\\' || true)
  echo "$(basename "$link")  ->  ${target:-?}"
done

echo
echo "== the uninstaller, started by its UninstallString as the Windows software list does"
key="$software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Hello 1.2_ob1"
uninstall=$("$WINE" reg query "$key" /v UninstallString | tr -d '\r' | sed -n 's/^ *UninstallString *REG_SZ *//p')
echo "UninstallString: $uninstall"
temp=$(realpath "$("$WINE" winepath -u "$("$WINE" cmd /c echo %TEMP% | tr -d '\r')" | tr -d '\r')")
# The program path is quoted in the string for its spaces.
"$WINE" "${uninstall//\"/}" &
sleep 6
import -window root "$shots/demo-uninstall-question.png" 2>/dev/null || true
# No is the question's default button, so Enter would keep everything. Wine labels the buttons in
# its own language (Yes/No under the C locale, Ja/Nein in German), so their access keys differ:
# Shift+Tab moves to the first button, Space presses it.
xdotool key --clearmodifiers shift+Tab space
# The final box follows the removal of the application folder: wait (at most 30 s) for that.
for _ in $(seq 60); do [ -e "$app" ] || break; sleep 0.5; done
sleep 2
import -window root "$shots/demo-uninstall-done.png" 2>/dev/null || true
xdotool key --clearmodifiers Return
# The started program ended as soon as its copy in the temporary folder ran; the copy deletes
# itself when it ends: wait (at most 30 s) until it has gone.
for _ in $(seq 60); do compgen -G "$temp/*.tmp" >/dev/null || break; sleep 0.5; done
echo "screenshots: $shots/demo-uninstall-question.png $shots/demo-uninstall-done.png"

echo
echo "== what the uninstallation left"
# "gone" when the test command fails.
state() { if "$@" >/dev/null 2>&1; then echo "STILL THERE"; else echo gone; fi; }
echo "C:\\$program_files\\Hello: $(state test -e "$app")"
echo "$(winpath "$group"): $(state test -e "$group")"
echo "$key: $(state "$WINE" reg query "$key")"
echo "HKCU\\Software\\Ombrel\\Hello: $(state "$WINE" reg query 'HKCU\Software\Ombrel\Hello')"
echo "$(winpath "$temp"): $([ -z "$(ls -A "$temp")" ] && echo empty || echo "NOT EMPTY")"
find "$temp" "$app" -mindepth 1 -printf '  left behind: %p\n' 2>/dev/null || true

echo
echo "== setup.exe on a damaged copy of the example (one byte of the header block flipped)"
damaged=$OB_RUN_DIR/damaged
mkdir -p "$damaged"
cp "$out/setup.exe" "$out/SETUP.0" "$damaged/"
printf '\xff' | dd of="$damaged/SETUP.0" bs=1 seek=30 conv=notrunc status=none
run_setup "$damaged" "$shots/demo-damaged.png"
stop_wine_env

cat <<'TEXT'

What the engine does: setup.exe reads and checks the setup data, leads the user through the wizard
and installs the example for real: its files out of the disk slice, the directories, the program
icons in the Start menu, the INI file and the registry values; it registers the example for
removal under the Uninstall key and saves the uninstall log beside it. Any failure or Cancel would
have undone every one of those changes. The uninstaller, started as Windows starts it, hands over
to a copy of itself, asks once, replays the log and leaves nothing behind. A damaged or
incompatible SETUP.0 is reported in a message box, as the last run shows. Unattended runs
(/QUIET, /PASSIVE, /LOG=) and one-file setups (ombrel build --exe) are described in the README.
TEXT
