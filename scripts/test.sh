#!/usr/bin/env bash
# Installs what is missing, builds every configuration, and runs all tests:
# native unit tests (AddressSanitizer, UBSan), bounded fuzzing, then the Windows and end-to-end
# tests under Wine, each build's in a fresh prefix with its own Xvfb display: the x86_64 build's,
# and the shipped 32-bit build's.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/install-deps.sh
scripts/build.sh native fuzz win64 win32

status=0
echo "== native tests"
ctest --test-dir build/native --output-on-failure -j2 || status=1

echo "== packages"
scripts/test-package.sh || status=1

echo "== fuzzing"
scripts/fuzz.sh "${OB_FUZZ_SECONDS:-30}" || status=1

source scripts/wine-env.sh
# Runs the Windows and end-to-end tests of one build in a fresh prefix with its own display.
# A test that fails here runs once more on its own: under Wine and Xvfb a rare timing fault
# (a window or a folder of another process not yet gone) fails a sound test now and then. A test
# that fails twice fails the run; the first failure's output stays above for a look. The second
# try gets a fresh prefix and display, as the first did: a prefix that a whole run has used still
# holds what earlier tests left behind (programs of Wine's that they started, their windows).
run_windows_tests() {
  local build=$1 result=0
  start_wine_env
  mount_small_disk || result=1
  if ! ctest --test-dir "$build" --output-on-failure --timeout 600; then
    echo "== $build: the tests that failed, once more"
    stop_wine_env
    start_wine_env
    mount_small_disk || result=1
    ctest --test-dir "$build" --output-on-failure --timeout 600 --rerun-failed || result=1
  fi
  stop_wine_env
  return $result
}

# The x86_64 build's tests, and the shipped 32-bit build's as a 32-bit program runs on 64-bit
# Windows (Wine's 32-bit half in the same kind of 64-bit prefix). With cores to spare the two run at
# once, each in its own prefix and display, their output shown when both have ended.
builds=(build/win64)
if host_runs_32bit_programs; then
  builds+=(build/win32)
else
  echo "== NOT RUN: the Windows tests of the shipped 32-bit build (build/win32). This machine's kernel"
  echo "   starts no 32-bit x86 program, so no Wine runs 32-bit programs here."
fi
if [ "$(nproc)" -ge 4 ] && [ ${#builds[@]} -gt 1 ]; then
  logs=$(mktemp -d)
  pids=()
  for build in "${builds[@]}"; do
    run_windows_tests "$build" >"$logs/${build#build/}.log" 2>&1 &
    pids+=($!)
  done
  for i in "${!builds[@]}"; do
    result=0
    wait "${pids[$i]}" || result=1
    echo "== Windows tests of ${builds[$i]} under Wine"
    cat "$logs/${builds[$i]#build/}.log"
    [ $result -eq 0 ] || status=1
  done
  rm -rf "$logs"
else
  for build in "${builds[@]}"; do
    echo "== Windows tests of $build under Wine"
    run_windows_tests "$build" || status=1
  done
fi

cd "$root"
exit $status
