#!/usr/bin/env bash
# Installs one payload of real files (about 150 MB, gathered as the compiler benchmark does) with
# our one-file setup program (`ombrel build --exe`, `/QUIET /DIR=...`) and with an NSIS installer
# (makensis, SetCompressor zlib, `/S /D=...`), all silent under the same Wine in the same prefix,
# none writing an uninstaller or icons. ARCH chooses the programs:
# - i686 (the default, what users get): the shipped setup.exe (build/win32) against NSIS's
#   x86-unicode stub, both 32-bit programs in the 64-bit prefix, measured by the i686 build of
#   the measuring program;
# - x86_64: setup.exe built for x86_64 with the flags of the shipped program (optimised for size;
#   in build/bench-win64) and the tests' build/win64 (unoptimised, with debug information) against
#   NSIS's amd64-unicode stub.
# One warm-up run of each, then ROUNDS rounds, each in a rotated order; the installed folder is
# removed (and the disk synced) before every run, and after every run it must hold every payload
# file with the payload's total size (the first counted run of each is compared byte by byte), so
# that a run that did nothing cannot look fast. Prints the median time of each and the ratio to
# NSIS's (goal: ours <= 0.9), the peak working set of each installer (goal: ours no more than
# NSIS's) and how many processes it ran, the wineserver's processor time per run (where Wine
# spends the file calls), the size of the installers and of the bare setup programs (our shipped
# i686 setup.exe against NSIS's zlib x86-unicode stub, our x86_64 one against the amd64-unicode
# stub).
#
# Environment: ARCH (i686 or x86_64, default i686), PAYLOAD_MB (default 150), ROUNDS (default 5),
# WORK (default a new temporary folder, removed afterwards).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/payload.sh
source scripts/wine-env.sh

command -v makensis >/dev/null || { echo "makensis is missing (Debian package nsis)"; exit 1; }
stubs=/usr/share/nsis/Stubs

# Builds under the tree's build locks, so that a developer's build of the same folder waits.
locked_build() {  # <build folder name> <targets...>
  local name=$1; shift
  flock "/tmp/ob-$name.lock" cmake --build "build/$name" --target "$@" >/dev/null
}
arch=${ARCH:-i686}
ombrel=build/release/compiler/ombrel
[ -f build/release/CMakeCache.txt ] || cmake --preset release >/dev/null
locked_build release ombrel
case $arch in
  i686)
    [ -f build/win32/CMakeCache.txt ] || cmake --preset win32 >/dev/null
    locked_build win32 setup run_measure
    # The i686 measurer, as a 32-bit installer's user would have it. Under Wine the x86_64 one
    # reads a 32-bit process's working set alike (the server takes it from the Unix process).
    measure_exe=build/win32/bench/run_measure.exe
    declare -A setup_exe=([ours]=build/win32/startup/setup.exe)
    sides=(nsis ours)
    nsis_target=x86-unicode
    declare -A label=([nsis]="NSIS x86-unicode (/S)" [ours]="ours, shipped i686 (build/win32)")
    ;;
  x86_64)
    for preset in win64 win32; do
      [ -f "build/$preset/CMakeCache.txt" ] || cmake --preset "$preset" >/dev/null
    done
    [ -f build/bench-win64/CMakeCache.txt ] ||
      cmake -S . -B build/bench-win64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake \
        -DCMAKE_BUILD_TYPE=Release -DOB_TESTS=OFF >/dev/null
    locked_build win64 setup run_measure
    locked_build win32 setup
    locked_build bench-win64 setup
    measure_exe=build/win64/bench/run_measure.exe
    declare -A setup_exe=([ours]=build/bench-win64/startup/setup.exe [ours-test]=build/win64/startup/setup.exe)
    sides=(nsis ours ours-test)
    nsis_target=amd64-unicode
    declare -A label=([nsis]="NSIS amd64-unicode (/S)" [ours]="ours, size-optimised x86_64" \
                      [ours-test]="ours, build/win64 (debug)")
    ;;
  *) echo "ARCH must be i686 or x86_64" >&2; exit 2 ;;
esac
x86_64_setup=build/bench-win64/startup/setup.exe

work=${WORK:-$(mktemp -d /tmp/ombrel-vs-nsis.XXXXXX)}
clean_up() { stop_wine_env; [ -n "${WORK:-}" ] || rm -rf "$work"; }
trap clean_up EXIT

gather_payload "$work/payload" "${PAYLOAD_MB:-150}"
payload_files=$(find "$work/payload" -type f | wc -l)
payload_bytes=$(find "$work/payload" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')

cat > "$work/bench.toml" <<TOML
[setup]
app_title = "Bench"
default_app_dir = "C:\\\\ombrel-bench\\\\Default"
with_uninstall = false
allow = ["fixed_path"]  # the benchmark installs into a folder of its own on purpose
[[files]]
source = "payload/**"
dest_dir = "{app}"
TOML
for side in "${sides[@]:1}"; do
  mkdir -p "$work/$side"
  "$ombrel" build "$work/bench.toml" -o "$work/$side" --exe BenchSetup.exe --setup-exe "${setup_exe[$side]}" >/dev/null
done

nsis_script "$work/payload" "$work/nsis/BenchSetup.exe" 'C:\ombrel-bench\Default' \
  'Unicode true' "Target $nsis_target" > "$work/bench.nsi"
mkdir -p "$work/nsis"
makensis -V1 "$work/bench.nsi" >/dev/null

start_wine_env
trap clean_up EXIT  # in place of the one start_wine_env sets
target="$WINEPREFIX/drive_c/ombrel-bench"
winpath() { echo "Z:${1//\//\\}"; }
wineserver_pid=$(for pid in $(pgrep wineserver); do
  # A wineserver of another prefix may end meanwhile: its vanished environment is no error.
  if { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then echo "$pid"; fi
done | head -1)
[ -n "$wineserver_pid" ] || { echo "the prefix's wineserver was not found" >&2; exit 1; }
wineserver_ticks() { awk '{ print $14 + $15 }' "/proc/$wineserver_pid/stat"; }

# Checks the installed folder against the payload: every file with the payload's total size, and
# with `compare`, every byte.
check_installed() {  # <folder> [compare]
  local files bytes
  files=$(find "$1" -type f 2>/dev/null | wc -l)
  bytes=$(find "$1" -type f -printf '%s\n' 2>/dev/null | awk '{ s += $1 } END { print s + 0 }')
  if [ "$files" != "$payload_files" ] || [ "$bytes" != "$payload_bytes" ]; then
    echo "$1 holds $files files, $bytes bytes; the payload is $payload_files files, $payload_bytes bytes" >&2
    return 1
  fi
  if [ "${2:-}" = compare ]; then diff -rq "$work/payload" "$1" >&2; fi
}

# Runs one installer silently into C:\ombrel-bench\<side>; prints the measurer's line
# ("<seconds> <exit code> <processes> <peak working set> <largest peak of a child>") and the
# wineserver's processor time meanwhile in 1/100 s.
install_once() {  # <side> [compare]
  local side=$1 folder="C:\\ombrel-bench\\$1" installer line code before
  installer=$(winpath "$work/$side/BenchSetup.exe")
  rm -rf "$target"
  sync
  before=$(wineserver_ticks)
  if [ "$side" = nsis ]; then
    line=$("$WINE" "$measure_exe" "$installer" /S "/D=$folder" 2>"$work/stderr" | tr -d '\r')
  else
    line=$("$WINE" "$measure_exe" "$installer" /QUIET "/DIR=$folder" 2>"$work/stderr" | tr -d '\r')
  fi
  read -r _ code _ <<<"$line"
  if [ "$code" != 0 ]; then
    echo "$side: installer exit code ${code:-none} ($line)" >&2
    cat "$work/stderr" >&2
    return 1
  fi
  check_installed "$target/$side" "${2:-}"
  echo "$line $(($(wineserver_ticks) - before))"
}

for side in "${sides[@]}"; do install_once "$side" >/dev/null; done
rounds=${ROUNDS:-5}
declare -A lines
for round in $(seq "$rounds"); do
  compare=""
  [ "$round" = 1 ] && compare=compare
  for i in "${!sides[@]}"; do
    side=${sides[$(((i + round) % ${#sides[@]}))]}
    lines[$side]+="$(install_once "$side" $compare)"$'\n'
  done
done
rm -rf "$target"

column() { printf '%s' "${lines[$1]}" | awk -v c="$2" 'NF { print $c }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
maximum() { sort -g | tail -1; }
mb() { awk -v b="$1" 'BEGIN { printf "%.1f MB", b / 1e6 }'; }
size() { stat -c %s "$1"; }

nsis_s=$(column nsis 1 | median)
echo "ARCH=$arch: $rounds rounds: median time (all runs in order)"
for side in "${sides[@]}"; do
  seconds=$(column "$side" 1 | median)
  printf '%-34s %6.2f s (%s)' "${label[$side]}:" "$seconds" "$(column "$side" 1 | tr '\n' ' ' | sed 's/ $//')"
  [ "$side" = nsis ] && echo || awk -v a="$seconds" -v b="$nsis_s" 'BEGIN { printf "; / NSIS: %.3f (goal <= 0.9)\n", a / b }'
done
for side in "${sides[@]}"; do
  printf '%-34s peak working set %s, %s process(es) (largest child %s), wineserver %.2f s a run\n' "${label[$side]}:" \
    "$(mb "$(column "$side" 4 | maximum)")" "$(column "$side" 3 | maximum)" "$(mb "$(column "$side" 5 | maximum)")" \
    "$(column "$side" 6 | median | awk '{ print $1 / 100 }')"
done
for side in "${sides[@]}"; do
  printf '%-34s installer %s\n' "${label[$side]}:" "$(mb "$(size "$work/$side/BenchSetup.exe")")"
done
printf 'bare setup program, i686: ours %d bytes (build/win32, shipped), NSIS zlib-x86-unicode stub %d bytes\n' \
  "$(size build/win32/startup/setup.exe)" "$(size $stubs/zlib-x86-unicode)"
if [ -f "$x86_64_setup" ]; then
  printf 'bare setup program, x86_64: ours %d bytes (build/bench-win64), NSIS zlib-amd64-unicode stub %d bytes\n' \
    "$(size "$x86_64_setup")" "$(size $stubs/zlib-amd64-unicode)"
fi
