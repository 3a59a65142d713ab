#!/usr/bin/env bash
# Compiles one payload of real files (at least 100 MB, gathered from /usr/share/doc and /usr/lib)
# with `ombrel build` and with makensis (SetCompressor zlib), in one run, and prints the time
# ratio and both output sizes. Goal: ombrel at most half of makensis's time at the same or a
# smaller size.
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

cat > "$work/bench.toml" <<TOML
[setup]
app_title = "Bench"
default_app_dir = "{pf}\\\\Bench"
# The other side writes no uninstaller either: both compile the payload alone.
with_uninstall = false
[[files]]
source = "payload/**"
dest_dir = "{app}"
TOML

nsis_script "$work/payload" "$work/nsis/setup.exe" '$PROGRAMFILES\Bench' > "$work/bench.nsi"
mkdir -p "$work/nsis"

now() { date +%s%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b - a) / 1e9 }'; }

start=$(now)
"$ombrel" build "$work/bench.toml" -o "$work/ombrel" --quiet
ombrel_s=$(seconds "$start" "$(now)")

start=$(now)
makensis -V1 "$work/bench.nsi" >/dev/null
nsis_s=$(seconds "$start" "$(now)")

"$ombrel" verify "$work/ombrel" >/dev/null || { echo "ombrel verify failed"; exit 1; }

ombrel_bytes=$(cat "$work"/ombrel/SETUP.* | wc -c)
nsis_bytes=$(stat -c %s "$work/nsis/setup.exe")
printf 'ombrel build: %6.2f s, %d bytes (SETUP.0 and slices)\n' "$ombrel_s" "$ombrel_bytes"
printf 'makensis:     %6.2f s, %d bytes (setup.exe)\n' "$nsis_s" "$nsis_bytes"
awk -v t1="$ombrel_s" -v t2="$nsis_s" -v s1="$ombrel_bytes" -v s2="$nsis_bytes" 'BEGIN {
  printf "time ratio ombrel/makensis: %.3f (goal <= 0.5); size ratio: %.4f (goal <= 1)\n", t1 / t2, s1 / s2 }'
