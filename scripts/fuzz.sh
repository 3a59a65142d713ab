#!/usr/bin/env bash
# Runs each libFuzzer target for a bounded time from its seed corpus; fails on any crash.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
status=0
for target in build/fuzz/tests/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus=$(mktemp -d)
  cp -r "tests/fuzz/corpus/${name#fuzz_}/." "$corpus/" 2>/dev/null || true
  if "$target" -max_total_time="$seconds" -print_final_stats=0 "$corpus" >"$corpus.log" 2>&1; then
    echo "$name: no crash in ${seconds}s ($(grep -c . <(ls "$corpus")) inputs in corpus)"
  else
    echo "$name: FAILED"; tail -40 "$corpus.log"; status=1
  fi
  rm -rf "$corpus" "$corpus.log"
done
exit $status
