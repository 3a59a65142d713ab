#!/usr/bin/env bash
# The Linux and the Windows ombrel build the same bytes: the bundled example (its own level), and
# the project's sources at the highest level, whose optimal parser works in floating point. One
# encoder, built from the same sources for both, must not let the host change a setup. Both take
# the same uninstaller; the Windows one runs under the Wine of the test run (its prefix and server).
set -euo pipefail
wine=$1 linux_ombrel=$2 windows_ombrel=$3 uninstaller=$4 source_dir=$5
work=$(mktemp -d /tmp/ombrel-same-bytes.XXXXXX)
trap 'rm -rf "$work"' EXIT
winpath() { echo "Z:${1//\//\\}"; }

# Text and code of many sizes, those of 8 to 128 KiB among them (the optimal parser's share).
for folder in compiler third_party/zlib third_party/libdeflate/lib third_party/zopfli/src/zopfli; do
  mkdir -p "$work/sources/payload/$folder"
  cp "$source_dir/$folder"/*.[ch]* "$work/sources/payload/$folder/"
done
cat > "$work/sources/setup.toml" <<'TOML'
[setup]
app_title = "Sources"
default_app_dir = "{pf}\\Sources"
with_uninstall = false
[output]
compression_level = 13
[[files]]
source = "payload/**"
dest_dir = "{app}"
TOML

status=0
for manifest in "$source_dir/examples/demo/setup.toml" "$work/sources/setup.toml"; do
  out=$work/$(basename "$(dirname "$manifest")")
  "$linux_ombrel" build "$manifest" -o "$out/linux" --uninstaller "$uninstaller" --quiet
  WINEDEBUG=-all timeout 300 "$wine" "$windows_ombrel" build "$(winpath "$manifest")" \
    -o "$(winpath "$out/windows")" --uninstaller "$(winpath "$uninstaller")" --quiet
  for file in "$out"/linux/SETUP.*; do
    name=$(basename "$out")/$(basename "$file")
    if cmp -s "$file" "$out/windows/${file##*/}"; then
      echo "$name: the same $(stat -c %s "$file") bytes"
    else
      echo "$name differs: $(cmp "$file" "$out/windows/${file##*/}" 2>&1 | head -1)"
      status=1
    fi
  done
  [ "$(ls "$out/windows" | grep -c '^SETUP\.')" = "$(ls "$out/linux" | grep -c '^SETUP\.')" ] ||
    { echo "$(basename "$out"): the two builds made different numbers of SETUP files"; status=1; }
done
exit $status
