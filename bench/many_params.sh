#!/usr/bin/env bash
# Start time against the number of command-line parameters: how long after its start setup.exe
# shows its first window when given 1, 10, 100, 1,000 and 10,000 parameters "a" (the box that lists
# them as unknown; 10,000 two-character parameters nearly fill the system's command line), under
# the same wine64 as the tests. Prints the median per count and its ratio to the time with one
# parameter: flat means that reading the command line costs nothing measurable even when huge.
# The box comes right after the command line is read, before any setup data, so setup.exe runs
# alone in a folder of its own.
#
# Environment: ROUNDS (default 5), SETUP_EXE (default build/win64/startup/setup.exe), WORK (default
# a new temporary folder, removed afterwards).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/wine-env.sh

scripts/install-deps.sh
cmake --build build/win64 --target setup first_page >/dev/null
setup_exe=${SETUP_EXE:-build/win64/startup/setup.exe}
driver=build/win64/bench/first_page.exe

work=${WORK:-$(mktemp -d /tmp/ombrel-many-params.XXXXXX)}
[ -n "${WORK:-}" ] || trap 'stop_wine_env; rm -rf "$work"' EXIT

rm -rf "$work/setup"
mkdir -p "$work/setup"
cp "$setup_exe" "$work/setup/setup.exe"

winpath() { echo "Z:${1//\//\\}"; }
start_wine_env

once() {  # parameter count; prints the seconds
  "$WINE" "$driver" "$(winpath "$(realpath "$work/setup/setup.exe")")" "$(winpath "$(realpath "$work/setup")")" \
    setup "$1" 2>/dev/null | tr -d '\r'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

once 1 >/dev/null
rounds=${ROUNDS:-5}
base=
for count in 1 10 100 1000 10000; do
  times=()
  for _ in $(seq "$rounds"); do times+=("$(once "$count")"); done
  m=$(printf '%s\n' "${times[@]}" | median)
  [ -n "$base" ] || base=$m
  printf '%6d parameters: %6.3f s to the first window (median of %d), ratio to 1 parameter %.2f\n' \
    "$count" "$m" "$rounds" "$(echo "$m / $base" | bc -l)"
done
