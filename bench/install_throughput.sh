#!/usr/bin/env bash
# Installs one payload of real files (about 150 MB, gathered as the compiler benchmark does) with
# the real setup.exe under Wine, driving the wizard as a user would, and in the same run times a
# bare loop of the same arch and build flags that inflates the same streams out of the same slices
# into the same kind of folder: the physical limit of this format here. Prints the ratio of the
# installation's time to the limit's (goal <= 1.25), then the peak working set of setup.exe while
# it installs one file of 10 MB and one of 1 GB (goal: the same within a few MB: no buffer grows
# with a file's size), with those installations' times against the bare loop's on the same file.
#
# Environment: ARCH (i686, the default: the shipped setup.exe, uninstaller and bench programs of
# build/win32; x86_64: those of build/win64, the tests' debug build), PAYLOAD_MB (default 150),
# ROUNDS (default 3; the best time of each side counts), SKIP_MEMORY=1 leaves the memory figures
# out, WORK (default a new temporary folder, removed afterwards).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/payload.sh
source scripts/wine-env.sh

scripts/install-deps.sh
scripts/build.sh release >/dev/null
source bench/arch.sh
cmake --build "$build" --target setup uninstaller install_bench inflate_limit >/dev/null
ombrel=build/release/compiler/ombrel
setup_exe=$build/startup/setup.exe
bench_exe=$build/bench/install_bench.exe
limit_exe=$build/bench/inflate_limit.exe

work=${WORK:-$(mktemp -d /tmp/ombrel-install-bench.XXXXXX)}
[ -n "${WORK:-}" ] || trap 'stop_wine_env; rm -rf "$work"' EXIT

# A setup that installs everything below the payload folder into C:\ombrel-bench\App without
# asking for a directory or a group.
compile() {  # <payload folder> <output folder> <compression level>
  cat > "$work/bench.toml" <<TOML
[setup]
app_title = "Bench"
default_app_dir = "C:\\\\ombrel-bench\\\\App"
allow = ["fixed_path"]
no_dir_page = true
no_group_page = true
no_dir_exists_warning = true
[output]
compression_level = $3
[[files]]
source = "$(realpath --relative-to="$work" "$1")/**"
dest_dir = "{app}"
TOML
  rm -rf "$2"
  "$ombrel" build "$work/bench.toml" -o "$2" --uninstaller "$build/uninstaller/uninst.exe" >/dev/null
}

winpath() { echo "Z:${1//\//\\}"; }
target=""  # C:\ombrel-bench in the prefix

# Runs a Windows program into an empty C:\ombrel-bench; prints its figures. A run that fails or
# prints none stops the benchmark with the program's messages, so that it cannot count as fast.
measure() {  # <program> <arguments...>
  local out code=0
  rm -rf "$target"
  out=$("$WINE" "$@" 2>"$work/stderr" | tr -d '\r') || code=$?
  [ "$code" = 0 ] && [ -n "$out" ] && { echo "$out"; return; }
  echo "$(basename "$1") failed (exit code $code):" >&2
  grep -v '^wine: ' "$work/stderr" >&2 || true
  return 1
}

# Runs setup.exe on the setup folder; prints "<seconds> <peak working set>".
install_once() { measure "$bench_exe" "$(winpath "$(realpath "$setup_exe")")" "$(winpath "$1")"; }

# Runs the bare loop on the setup folder; prints its seconds.
limit_once() { measure "$limit_exe" "$(winpath "$1")" 'C:\ombrel-bench\App'; }

best() { sort -g | head -1; }

gather_payload "$work/payload" "${PAYLOAD_MB:-150}"
compile "$work/payload" "$work/setup" 9
start_wine_env
target="$WINEPREFIX/drive_c/ombrel-bench"

rounds=${ROUNDS:-3}
installs=() limits=()
for _ in $(seq "$rounds"); do
  limits+=("$(limit_once "$work/setup")")
  line=$(install_once "$work/setup")
  installs+=("${line%% *}")
done
limit_s=$(printf '%s\n' "${limits[@]}" | best)
install_s=$(printf '%s\n' "${installs[@]}" | best)
echo "ARCH=$arch: $setup_exe and the bare loop $limit_exe"
printf 'bare inflate loop: %6.2f s (best of %d: %s)\n' "$limit_s" "$rounds" "${limits[*]}"
printf 'setup.exe:         %6.2f s (best of %d: %s)\n' "$install_s" "$rounds" "${installs[*]}"
awk -v a="$install_s" -v b="$limit_s" 'BEGIN { printf "installation time / limit: %.3f (goal <= 1.25)\n", a / b }'

if [ "${SKIP_MEMORY:-0}" != 1 ]; then
  for mb in 10 1000; do
    rm -rf "$work/big" && mkdir -p "$work/big"
    # One file of that size: random bytes, so that the compressed stream is as long as the file.
    head -c "$((mb * 1000 * 1000))" /dev/urandom > "$work/big/daten.bin"
    compile "$work/big" "$work/big-setup" 1
    limit=$(limit_once "$work/big-setup")
    line=$(install_once "$work/big-setup")
    read -r seconds peak <<<"$line"
    printf 'peak working set of setup.exe, %4d MB payload: %6.1f MB (%.2f s; bare loop %.2f s, ratio %.3f)\n' "$mb" \
      "$(awk -v p="$peak" 'BEGIN { print p / 1048576 }')" "$seconds" "$limit" \
      "$(awk -v a="$seconds" -v b="$limit" 'BEGIN { print a / b }')"
  done
fi
