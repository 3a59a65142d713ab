#!/usr/bin/env bash
# Checks the release packages as an author gets them. Makes them (scripts/package.sh), unpacks
# the Debian package into a fresh root and the .tar.gz into another, and with each installed
# ombrel alone, far from the source tree and its builds, builds and verifies the example that the
# package carries; then checks that the .zip holds the same shipped programs beside ombrel.exe.
set -euo pipefail
cd "$(dirname "$0")/.."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "test-package: $*" >&2; exit 1; }

scripts/package.sh "$work/packages" >/dev/null
version=$(sed -n 's/^set(OB_VERSION "\{0,1\}\([^")]*\)"\{0,1\})$/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no set(OB_VERSION ...) in CMakeLists.txt"
# The version's numbers as a version resource holds them: 1.11g is 1.11.0.0.
numbers=${version%%[!0-9.]*}
while [ "$(tr -cd . <<<"$numbers" | wc -c)" -lt 3 ]; do numbers+=.0; done

deb=$work/packages/ombrel_${version}_$(dpkg --print-architecture).deb
tgz=$work/packages/ombrel-$version-linux-$(uname -m).tar.gz
zip=$work/packages/ombrel-$version-win32.zip
for package in "$deb" "$tgz" "$zip"; do
  [ -f "$package" ] || fail "missing $(basename "$package"); made: $(ls "$work/packages")"
done
[ "$(dpkg-deb -f "$deb" Package Version)" = "Package: ombrel
Version: $version" ] || fail "the Debian package's control: $(dpkg-deb -f "$deb")"

dpkg -x "$deb" "$work/deb-root"
mkdir "$work/tgz-root" && tar -xzf "$tgz" -C "$work/tgz-root"
# An author's copy of the example, built with the installed ombrel in a folder of its own.
check_installed() {  # the installed tree: its bin/ombrel and share/
  local tree=$1 author
  author=$(mktemp -d "$work/author.XXXX")
  local ombrel=$tree/bin/ombrel shared=$tree/share/ombrel
  [ "$("$ombrel" --version)" = "ombrel $version" ] || fail "$ombrel --version: $("$ombrel" --version)"
  cp -r "$tree/share/doc/ombrel/examples/demo" "$author/"
  gzip -t "$tree/share/man/man1/ombrel.1.gz" || fail "$tree: no sound manual page"
  (cd "$author" && env -i PATH=/usr/bin:/bin "$ombrel" build demo/setup.toml -o out >build.log 2>&1) ||
    fail "$ombrel build failed: $(cat "$author/build.log")"
  grep -qx "uninstaller: $shared/uninst.exe" "$author/build.log" || fail "not the installed uninstaller: $(cat "$author/build.log")"
  grep -qx "setup.exe: $shared/setup.exe" "$author/build.log" || fail "not the installed setup.exe: $(cat "$author/build.log")"
  cmp -s "$author/out/setup.exe" "$shared/setup.exe" || fail "out/setup.exe is not $shared/setup.exe"
  (cd "$author" && "$ombrel" verify out >verify.log 2>&1) || fail "$ombrel verify failed: $(cat "$author/verify.log")"
  "$ombrel" list "$author/out" >"$author/list.log"
  grep -qx "    version $numbers" "$author/list.log" || fail "the uninstaller does not carry version $numbers"
}
check_installed "$work/deb-root/usr"
check_installed "$work/tgz-root/ombrel-$version-linux-$(uname -m)"

# The Windows package: ombrel.exe with the same shipped programs beside it.
unzip -q "$zip" -d "$work/zip"
windows=$work/zip/ombrel-$version-win32
for program in setup.exe uninst.exe; do
  cmp -s "$windows/$program" "$work/deb-root/usr/share/ombrel/$program" || fail "the .zip's $program differs from the Debian package's"
done
[ -f "$windows/ombrel.exe" ] && [ -f "$windows/examples/README.md" ] || fail "the .zip lacks ombrel.exe or the reference"
ls -l "$work/packages" | awk 'NR > 1 { print "test-package: " $5 " bytes  " $9 }'
echo "test-package: the packages install and build the example"
