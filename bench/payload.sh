# Sourced by the benchmarks: gather_payload <folder> <megabytes> copies real files of this machine
# (from /usr/share/doc and /usr/lib/x86_64-linux-gnu) into the folder until the size is reached.
# Plain file names only (every tool must take every name), sorted so that the same machine gives
# the same payload, and each content once (a tool that stores identical files once would measure
# the payload, not itself). Prints the count and size.
# Prints the path of the optimised ombrel: $OMBREL, else the release build's, built when missing.
release_ombrel() {
  local ombrel=${OMBREL:-build/release/compiler/ombrel}
  if [ ! -x "$ombrel" ]; then
    cmake --preset release >/dev/null
    cmake --build build/release --target ombrel >/dev/null
  fi
  echo "$ombrel"
}

gather_payload() {
  local folder=$1 limit=$(($2 * 1000 * 1000)) total=0 count=0 file sum size rel
  local -A seen
  mkdir -p "$folder"
  while IFS= read -r -d '' file; do
    sum=$(md5sum <"$file" | cut -d' ' -f1)
    [ -n "${seen[$sum]:-}" ] && continue
    seen[$sum]=1
    size=$(stat -c %s "$file")
    rel=${file#/}
    mkdir -p "$folder/$(dirname "$rel")"
    cp "$file" "$folder/$rel"
    total=$((total + size))
    count=$((count + 1))
    [ "$total" -ge "$limit" ] && break
  done < <(find /usr/share/doc /usr/lib/x86_64-linux-gnu -type f -size -64M -readable \
             -regex '[A-Za-z0-9/._+-]*' -not -path '*/.*' -print0 2>/dev/null | sort -z)
  echo "payload: $count files, $((total / 1000000)) MB"
}

# Prints the NSIS script of the benchmarks: everything below the payload folder installed into the
# install folder, compressed with zlib, no uninstaller; lines given after the folders come first
# (such as a Target).
nsis_script() {  # <payload folder> <output program> <install folder> [first lines...]
  [ $# -gt 3 ] && printf '%s\n' "${@:4}"
  cat <<NSI
SetCompressor zlib
Name "Bench"
OutFile "$2"
InstallDir "$3"
RequestExecutionLevel user
Section
  SetOutPath \$INSTDIR
  File /r "$1/*"
SectionEnd
NSI
}
