#!/usr/bin/env bash
# Installs one payload of real files (about 150 MB, gathered as the compiler benchmark does) with
# our one-file setup program (`ombrel build --exe`, `/QUIET /DIR=...`) and with an NSIS installer
# (makensis, SetCompressor zlib, Target amd64-unicode, `/S /D=...`), all silent under wine64 in the
# same prefix, none writing an uninstaller or icons. Ours is measured twice: with setup.exe built
# for x86_64 with the flags of the shipped program (optimised for size; in build/bench-win64) and
# with the tests' build/win64 (unoptimised, with debug information). One warm-up run of each, then
# ROUNDS rounds, each in a rotated order; the installed folder is removed (and the disk synced)
# before every run, and after every run it must hold every payload file with the payload's total
# size (the first counted run of each is compared byte by byte), so that a run that did nothing
# cannot look fast. Prints the median time of each and the ratio to NSIS's (goal: ours <= 0.9),
# the peak working set of each installer (goal: ours no more than NSIS's) and how many processes
# it ran, the wineserver's processor time per run (where Wine spends the file calls), the size of
# the installers and of the bare setup programs (our shipped i686 setup.exe against NSIS's zlib
# x86-unicode stub, our x86_64 one against the amd64-unicode stub).
#
# Environment: PAYLOAD_MB (default 150), ROUNDS (default 5), WORK (default a new temporary folder,
# removed afterwards).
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
for preset in release win64 win32; do
  [ -f "build/$preset/CMakeCache.txt" ] || cmake --preset "$preset" >/dev/null
done
[ -f build/bench-win64/CMakeCache.txt ] ||
  cmake -S . -B build/bench-win64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DOB_TESTS=OFF >/dev/null
locked_build release ombrel
locked_build win64 setup run_measure
locked_build win32 setup
locked_build bench-win64 setup
ombrel=build/release/compiler/ombrel
measure_exe=build/win64/bench/run_measure.exe
declare -A setup_exe=([ours]=build/bench-win64/startup/setup.exe [ours-test]=build/win64/startup/setup.exe)
sides=(nsis ours ours-test)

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
for side in ours ours-test; do
  mkdir -p "$work/$side"
  "$ombrel" build "$work/bench.toml" -o "$work/$side" --exe BenchSetup.exe --setup-exe "${setup_exe[$side]}" >/dev/null
done

nsis_script "$work/payload" "$work/nsis/BenchSetup.exe" 'C:\ombrel-bench\Default' \
  'Unicode true' 'Target amd64-unicode' > "$work/bench.nsi"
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
    line=$("$WINE" "$measure_exe" "$installer" /S "/D=$folder" 2>/dev/null | tr -d '\r')
  else
    line=$("$WINE" "$measure_exe" "$installer" /QUIET "/DIR=$folder" 2>/dev/null | tr -d '\r')
  fi
  read -r _ code _ <<<"$line"
  [ "$code" = 0 ] || { echo "$side: installer exit code ${code:-none} ($line)" >&2; return 1; }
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

declare -A label=([nsis]="NSIS (/S)" [ours]="ours, size-optimised x86_64" [ours-test]="ours, build/win64 (debug)")
nsis_s=$(column nsis 1 | median)
echo "$rounds rounds: median time (all runs in order)"
for side in "${sides[@]}"; do
  seconds=$(column "$side" 1 | median)
  printf '%-30s %6.2f s (%s)' "${label[$side]}:" "$seconds" "$(column "$side" 1 | tr '\n' ' ' | sed 's/ $//')"
  [ "$side" = nsis ] && echo || awk -v a="$seconds" -v b="$nsis_s" 'BEGIN { printf "; / NSIS: %.3f (goal <= 0.9)\n", a / b }'
done
for side in "${sides[@]}"; do
  printf '%-30s peak working set %s, %s process(es) (largest child %s), wineserver %.2f s a run\n' "${label[$side]}:" \
    "$(mb "$(column "$side" 4 | maximum)")" "$(column "$side" 3 | maximum)" "$(mb "$(column "$side" 5 | maximum)")" \
    "$(column "$side" 6 | median | awk '{ print $1 / 100 }')"
done
for side in "${sides[@]}"; do
  printf '%-30s installer %s\n' "${label[$side]}:" "$(mb "$(size "$work/$side/BenchSetup.exe")")"
done
printf 'bare setup program, i686: ours %d bytes (build/win32, shipped), NSIS zlib-x86-unicode stub %d bytes\n' \
  "$(size build/win32/startup/setup.exe)" "$(size $stubs/zlib-x86-unicode)"
printf 'bare setup program, x86_64: ours %d bytes (build/bench-win64), NSIS zlib-amd64-unicode stub %d bytes\n' \
  "$(size "${setup_exe[ours]}")" "$(size $stubs/zlib-amd64-unicode)"
