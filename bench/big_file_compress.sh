#!/usr/bin/env bash
# Compiles a setup of one large file (default 200 MB of real files of this machine joined into
# one) with `ombrel build` on one thread and on every core, in one run, and prints both times and
# the speed-up; and the size of its compressed data (in pieces, default level) against one
# unbroken stream of the same file from zlib at its level 9.
#
# Environment: OMBREL (default build/release/compiler/ombrel, built with the release preset when
# missing), PAYLOAD_MB (default 200), WORK (default a new temporary folder, removed afterwards).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/payload.sh

ombrel=$(release_ombrel)

payload_mb=${PAYLOAD_MB:-200}
work=${WORK:-$(mktemp -d /tmp/ombrel-big.XXXXXX)}
[ -n "${WORK:-}" ] || trap 'rm -rf "$work"' EXIT
# A WORK folder that already holds the file is used again.
if [ ! -s "$work/big.bin" ]; then
  gather_payload "$work/payload" "$payload_mb"
  # head ends the pipe early on purpose once it has the size.
  (set +o pipefail; find "$work/payload" -type f -print0 | sort -z | xargs -0 cat 2>/dev/null |
    head -c $((payload_mb * 1000 * 1000)) > "$work/big.bin")
  rm -rf "$work/payload"
fi

cat > "$work/big.toml" <<TOML
[setup]
app_title = "Big"
default_app_dir = "{pf}\\\\Big"
with_uninstall = false
[[files]]
source = "big.bin"
dest_dir = "{app}"
TOML

now() { date +%s%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b - a) / 1e9 }'; }
cores=$(nproc)

start=$(now)
"$ombrel" build "$work/big.toml" -o "$work/one" -j 1 --quiet
one_s=$(seconds "$start" "$(now)")
start=$(now)
"$ombrel" build "$work/big.toml" -o "$work/all" --quiet
all_s=$(seconds "$start" "$(now)")

"$ombrel" verify "$work/all" --quiet || { echo "ombrel verify failed"; exit 1; }
cmp -s "$work/one/SETUP.0" "$work/all/SETUP.0" && cmp -s "$work/one/SETUP.1" "$work/all/SETUP.1" ||
  { echo "the outputs of one thread and of $cores differ"; exit 1; }

plain=$(stat -c %s "$work/big.bin")
packed=$("$ombrel" list "$work/all" --json | python3 -c 'import json, sys; print(json.load(sys.stdin)["files"][0]["packed_size"])')
single=$(python3 -c 'import sys, zlib; print(len(zlib.compress(open(sys.argv[1], "rb").read(), 9)))' "$work/big.bin")

printf 'one file of %d bytes, the default compression level\n' "$plain"
printf 'ombrel build -j 1:     %7.2f s\n' "$one_s"
printf 'ombrel build (%d cores): %7.2f s\n' "$cores" "$all_s"
awk -v a="$one_s" -v b="$all_s" -v p="$packed" -v s="$single" 'BEGIN {
  printf "speed-up: %.2f\n", a / b
  printf "compressed: %d bytes in pieces, %d bytes as one stream of zlib -9: %+d bytes (%+.3f%%)\n", p, s, p - s, (p - s) * 100 / s }'
