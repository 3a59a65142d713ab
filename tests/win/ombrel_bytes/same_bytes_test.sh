#!/usr/bin/env bash
# The Linux and the Windows ombrel build the bundled example into the same bytes: one encoder,
# built from the same sources for both, must not let the host change a setup. Both take the same
# uninstaller; the Windows one runs under the Wine of the test run (its prefix and server).
set -euo pipefail
wine=$1 linux_ombrel=$2 windows_ombrel=$3 uninstaller=$4 source_dir=$5
work=$(mktemp -d /tmp/ombrel-same-bytes.XXXXXX)
trap 'rm -rf "$work"' EXIT
winpath() { echo "Z:${1//\//\\}"; }

"$linux_ombrel" build "$source_dir/examples/demo/setup.toml" -o "$work/linux" --uninstaller "$uninstaller" --quiet
WINEDEBUG=-all timeout 300 "$wine" "$windows_ombrel" build "$(winpath "$source_dir/examples/demo/setup.toml")" \
  -o "$(winpath "$work/windows")" --uninstaller "$(winpath "$uninstaller")" --quiet

status=0
for file in "$work"/linux/SETUP.*; do
  name=$(basename "$file")
  if cmp -s "$file" "$work/windows/$name"; then
    echo "$name: the same $(stat -c %s "$file") bytes"
  else
    echo "$name differs: $(cmp "$file" "$work/windows/$name" 2>&1 | head -1)"
    status=1
  fi
done
[ "$(ls "$work/windows" | grep -c '^SETUP\.')" = "$(ls "$work/linux" | grep -c '^SETUP\.')" ] ||
  { echo "the two builds made different numbers of SETUP files"; status=1; }
exit $status
