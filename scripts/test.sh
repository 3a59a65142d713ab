#!/usr/bin/env bash
# Installs what is missing, builds every configuration, and runs all tests:
# native unit tests (AddressSanitizer, UBSan), bounded fuzzing, then the Windows and end-to-end
# tests under wine64 in a fresh prefix with its own Xvfb display.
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

echo "== Windows tests under wine64"
source scripts/wine-env.sh
start_wine_env
mount_small_disk
# A test that fails here runs once more on its own: under Wine and Xvfb a rare timing fault
# (a window or a folder of another process not yet gone) fails a sound test now and then. A test
# that fails twice fails the run; the first failure's output stays above for a look. The second
# try gets a fresh prefix and display, as the first did: a prefix that a whole run has used still
# holds what earlier tests left behind (programs of Wine's that they started, their windows).
if ! ctest --test-dir build/win64 --output-on-failure --timeout 600; then
  echo "== Windows tests that failed, once more"
  stop_wine_env
  start_wine_env
  mount_small_disk
  ctest --test-dir build/win64 --output-on-failure --timeout 600 --rerun-failed || status=1
fi
stop_wine_env

cd "$root"
exit $status
