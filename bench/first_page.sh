#!/usr/bin/env bash
# Time to the first page: how long after its start setup.exe shows the wizard's welcome page,
# against how long a bare Windows program of the same arch takes to show its one window, under
# the same Wine (one prefix, one Xvfb display, the wineserver kept alive as in the tests). The two
# programs are started in turn, ROUNDS times each after one unmeasured start of both; prints the
# median of each, their difference (goal for setup.exe: under 0.3 s) and their ratio.
#
# setup.exe runs on the bundled example (examples/demo, compiled by ombrel), from a folder of its
# own. Environment: ARCH (i686, the default: the shipped build/win32 with its uninstaller, bare
# window and driver; x86_64: build/win64, the build the tests run), SETUP_EXE (default the arch's
# startup/setup.exe; build/bench-win64/startup/setup.exe has the shipped flags for x86_64),
# ROUNDS (default 11), WORK (default a new temporary folder, removed afterwards).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/wine-env.sh

scripts/install-deps.sh
scripts/build.sh release >/dev/null
source bench/arch.sh
cmake --build "$build" --target setup uninstaller first_page bare_window >/dev/null
setup_exe=${SETUP_EXE:-$build/startup/setup.exe}
driver=$build/bench/first_page.exe
bare_exe=$build/bench/bare_window.exe

work=${WORK:-$(mktemp -d /tmp/ombrel-first-page.XXXXXX)}
[ -n "${WORK:-}" ] || trap 'stop_wine_env; rm -rf "$work"' EXIT

rm -rf "$work/setup"
build/release/compiler/ombrel build examples/demo/setup.toml -o "$work/setup" \
  --uninstaller "$build/uninstaller/uninst.exe" >/dev/null
cp "$setup_exe" "$work/setup/setup.exe"

winpath() { echo "Z:${1//\//\\}"; }
start_wine_env

once() {  # setup|bare; prints the seconds
  local program=$bare_exe folder=$build/bench
  if [ "$1" = setup ]; then program=$work/setup/setup.exe folder=$work/setup; fi
  "$WINE" "$driver" "$(winpath "$(realpath "$program")")" "$(winpath "$(realpath "$folder")")" "$1" 2>/dev/null | tr -d '\r'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

once bare >/dev/null
once setup >/dev/null
rounds=${ROUNDS:-11}
bares=() setups=()
for _ in $(seq "$rounds"); do
  bares+=("$(once bare)")
  setups+=("$(once setup)")
done
bare_s=$(printf '%s\n' "${bares[@]}" | median)
setup_s=$(printf '%s\n' "${setups[@]}" | median)
echo "ARCH=$arch: setup.exe $setup_exe, bare window $bare_exe"
printf 'bare window:        %6.3f s (median of %d: %s)\n' "$bare_s" "$rounds" "${bares[*]}"
printf 'setup.exe welcome:  %6.3f s (median of %d: %s)\n' "$setup_s" "$rounds" "${setups[*]}"
printf 'setup.exe after the bare window: %.3f s (goal: under 0.3 s)\n' "$(echo "$setup_s - $bare_s" | bc -l)"
printf 'ratio setup.exe / bare window: %.2f\n' "$(echo "$setup_s / $bare_s" | bc -l)"
