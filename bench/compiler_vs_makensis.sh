#!/usr/bin/env bash
# Compiles one payload of real files (at least 100 MB, gathered from /usr/share/doc and /usr/lib)
# with `ombrel build` at its default and at its maximum compression level and with makensis
# (SetCompressor zlib), in one run, and prints the time and size ratios. Goals: the default level
# at most 0.2 of makensis's time and at most 0.99 of its size; the maximum level at most 0.96 of
# its size within 3 times its time. It also prints the size NSIS reaches with
# `SetCompressor /SOLID lzma` (no goal: where the zlib format leaves a setup).
#
# Environment: OMBREL (default build/release/compiler/ombrel, built with the release preset when
# missing), PAYLOAD_MB (default 120), WORK (default a new temporary folder, removed afterwards).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/payload.sh

ombrel=$(release_ombrel)
command -v makensis >/dev/null || { echo "makensis is missing (Debian package nsis)"; exit 1; }

payload_mb=${PAYLOAD_MB:-120}
work=${WORK:-$(mktemp -d /tmp/ombrel-bench.XXXXXX)}
[ -n "${WORK:-}" ] || trap 'rm -rf "$work"' EXIT
gather_payload "$work/payload" "$payload_mb"

# The other side writes no uninstaller either: both compile the payload alone.
for level in default max; do
  cat > "$work/bench-$level.toml" <<TOML
[setup]
app_title = "Bench"
default_app_dir = "{pf}\\\\Bench"
with_uninstall = false
$([ "$level" = max ] && printf '[output]\ncompression_level = 13\n')
[[files]]
source = "payload/**"
dest_dir = "{app}"
TOML
done

nsis_script "$work/payload" "$work/nsis/setup.exe" '$PROGRAMFILES\Bench' > "$work/bench.nsi"
sed 's/^SetCompressor zlib$/SetCompressor \/SOLID lzma/; s|nsis/setup.exe|nsis/setup-lzma.exe|' "$work/bench.nsi" > "$work/bench-lzma.nsi"
mkdir -p "$work/nsis"

now() { date +%s%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b - a) / 1e9 }'; }

start=$(now)
"$ombrel" build "$work/bench-default.toml" -o "$work/ombrel" --quiet
ombrel_s=$(seconds "$start" "$(now)")

start=$(now)
makensis -V1 "$work/bench.nsi" >/dev/null
nsis_s=$(seconds "$start" "$(now)")

start=$(now)
"$ombrel" build "$work/bench-max.toml" -o "$work/ombrel-max" --quiet
max_s=$(seconds "$start" "$(now)")

makensis -V1 "$work/bench-lzma.nsi" >/dev/null

for out in ombrel ombrel-max; do
  "$ombrel" verify "$work/$out" >/dev/null || { echo "ombrel verify of $out failed"; exit 1; }
done

ombrel_bytes=$(cat "$work"/ombrel/SETUP.* | wc -c)
max_bytes=$(cat "$work"/ombrel-max/SETUP.* | wc -c)
nsis_bytes=$(stat -c %s "$work/nsis/setup.exe")
lzma_bytes=$(stat -c %s "$work/nsis/setup-lzma.exe")
printf 'ombrel build:            %6.2f s, %d bytes (SETUP.0 and slices)\n' "$ombrel_s" "$ombrel_bytes"
printf 'ombrel build, level 13:  %6.2f s, %d bytes\n' "$max_s" "$max_bytes"
printf 'makensis (zlib):         %6.2f s, %d bytes (setup.exe)\n' "$nsis_s" "$nsis_bytes"
printf 'makensis (/SOLID lzma):            %d bytes (no goal)\n' "$lzma_bytes"
awk -v t1="$ombrel_s" -v t2="$nsis_s" -v tm="$max_s" -v s1="$ombrel_bytes" -v s2="$nsis_bytes" -v sm="$max_bytes" \
    -v sl="$lzma_bytes" 'BEGIN {
  printf "default level: time ratio %.3f (goal <= 0.2), size ratio %.4f (goal <= 0.99)\n", t1 / t2, s1 / s2
  printf "level 13:      time ratio %.3f (goal <= 3),   size ratio %.4f (goal <= 0.96)\n", tm / t2, sm / s2
  printf "NSIS /SOLID lzma against its zlib: size ratio %.4f\n", sl / s2 }'
