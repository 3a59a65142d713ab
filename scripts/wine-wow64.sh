#!/usr/bin/env bash
# Builds, once per machine, a Wine that runs 32-bit Windows programs in its new WoW64 mode (32-bit
# Windows code inside the 64-bit Unix process), for the shipped i686 programs: these machines cannot
# start 32-bit ELF programs, so Debian's 32-bit Wine cannot run here. WoW64 still needs the CPU's
# 32-bit compatibility mode, which not every virtual machine of this kind offers; the script checks
# that first and fails at once where it is missing. The tests do not use this Wine yet.
#
# Built from the Debian source package of the installed release's Wine, so that it matches the
# libraries and fonts installed with it, in the source tree as Debian builds it (the repacked source
# makes its icons and fonts only in maintainer mode, which works only there). Only the modules that
# our programs, the tests and a prefix's start-up need are built: the closure of their imports.
#
# Installed into a cache folder per machine and reused while the recipe (below) is unchanged.
# Progress goes to standard error; the last line of standard output is the path of the Wine loader.
#   OB_WINE_CACHE   the cache folder (default /var/cache/ombrel, or ~/.cache/ombrel when that is
#                   not writable)
#   OB_WINE_JOBS    parallel compile jobs (default: the number of cores)
set -euo pipefail

version=8.0~repack-4
upstream=${version%%~*}

# Where a module is loaded by name rather than imported, it is named here: the programs that start a
# prefix and serve its session, the drivers and system programs that those start, and the DLLs that
# our programs and tests load themselves. The rest follows from the import lists.
root_modules=(
  dlls/ntdll dlls/wow64 dlls/wow64cpu dlls/wow64win dlls/kernel32 dlls/kernelbase dlls/win32u
  dlls/user32 dlls/gdi32 dlls/winex11.drv dlls/winecrt0 dlls/msvcrt dlls/ucrtbase dlls/apisetschema
  dlls/mountmgr.sys dlls/ntoskrnl.exe dlls/nsiproxy.sys dlls/winebus.sys dlls/hidclass.sys
  dlls/advapi32 dlls/sechost dlls/shell32 dlls/shlwapi dlls/shcore dlls/ole32 dlls/oleaut32
  dlls/combase dlls/rpcrt4 dlls/comctl32 dlls/comdlg32 dlls/mpr dlls/version dlls/imm32
  dlls/uxtheme dlls/setupapi dlls/usp10 dlls/msimg32 dlls/dwmapi dlls/cryptbase dlls/ntmarta
  dlls/profapi dlls/userenv dlls/xmllite dlls/windowscodecs dlls/winmm dlls/newdev dlls/ws2_32
  dlls/iphlpapi dlls/wintrust dlls/crypt32 dlls/rsaenh dlls/bcrypt dlls/cfgmgr32 dlls/actxprxy
  dlls/propsys dlls/sxs dlls/apphelp dlls/msctf dlls/oleacc dlls/netapi32 dlls/winspool.drv
  dlls/psapi dlls/dbghelp dlls/atl100 dlls/tzres dlls/stdole2.tlb dlls/stdole32.tlb
  programs/wineboot programs/services programs/explorer programs/rpcss programs/plugplay
  programs/winedevice programs/svchost programs/conhost programs/cmd programs/reg programs/start
  programs/rundll32 programs/regsvr32 programs/winepath programs/notepad programs/winver
  programs/taskkill programs/tasklist programs/winedbg
)

configure_flags=(
  --enable-archs=i386,x86_64 --disable-tests --disable-win16 --enable-maintainer-mode
  --with-mingw
  --without-alsa --without-capi --without-cups --without-dbus --without-gphoto --without-gstreamer
  --without-gssapi --without-gnutls --without-krb5 --without-ldap --without-netapi
  --without-opencl --without-oss --without-pcap --without-pulse --without-sane --without-sdl
  --without-udev --without-unwind --without-usb --without-v4l2 --without-osmesa --without-opengl
  --without-vulkan --without-xxf86vm --without-inotify
  # No debug information; -O1 compiles markedly faster than -O2 and runs the tests as fast. Its
  # warnings differ from those of Debian's -O2, and maintainer mode makes every warning an error.
  "CFLAGS=-O1 -Wno-error" "CROSSCFLAGS=-O1 -Wno-error"
)

# What building needs beside the project's own packages (install-deps.sh installs both).
build_packages=(
  dpkg-dev flex bison gettext autoconf automake icoutils librsvg2-bin imagemagick fontforge-nox
  khronos-api libxml-libxml-perl libvulkan-dev unicode-data libgl-dev libgettextpo-dev
  libz-mingw-w64-dev
  libx11-dev libxext-dev libxrender-dev libxrandr-dev libxi-dev libxcursor-dev libxfixes-dev
  libxinerama-dev libxcomposite-dev libxkbfile-dev libfreetype-dev libfontconfig-dev
  gcc-mingw-w64-i686 gcc-mingw-w64-x86-64
)

log() { echo "wine-wow64: $*" >&2; }

cache=${OB_WINE_CACHE:-/var/cache/ombrel}
if ! mkdir -p "$cache" 2>/dev/null || [ ! -w "$cache" ]; then cache=${XDG_CACHE_HOME:-$HOME/.cache}/ombrel; fi
# What decides the build: a new version, module list, configure flag or build step (count it up in
# build_steps) builds anew; a change of comments or messages does not.
build_steps=1
recipe=$(echo "$version $build_steps ${root_modules[*]} ${configure_flags[*]}" | sha256sum | cut -c1-12)
dest=$cache/wine-$upstream-wow64
loader=$dest/bin/wine
stamp=$dest/.built-$recipe

# WoW64 runs the 32-bit code in the CPU's 32-bit compatibility mode, which some virtual machines
# do not offer: a far return into the 32-bit code segment (selector 0x23) faults there. No Wine
# can run a 32-bit program on such a machine, so it is told at once rather than after the build.
probe_32bit_code() {
  local dir
  dir=$(mktemp -d)
  cat >"$dir/probe.c" <<'C'
#include <stdio.h>
static unsigned char stack32[4096] __attribute__((aligned(16)));
unsigned long saved_rsp;
int result;
int main(void) {
  /* Into the 32-bit code segment with a stack below 4 GB, set a value, and back to 64-bit mode.
     A 64-bit process starts with a null %ds, which 32-bit code cannot address memory through:
     it gets the data segment of %ss first, as Wine gives its 32-bit code. */
  __asm__ volatile("movq %%rsp, saved_rsp(%%rip)\n\tmovq %0, %%rsp\n\t"
                   "movl %%ss, %%eax\n\tmovl %%eax, %%ds\n\tmovl %%eax, %%es\n\t"
                   "pushq $0x23\n\tleaq 1f(%%rip), %%rax\n\tpushq %%rax\n\tlretq\n"
                   ".code32\n1:\n\tmovl $42, result\n\tpushl $0x33\n\tpushl $2f\n\tlret\n"
                   ".code64\n2:\n\tmovq saved_rsp(%%rip), %%rsp\n\t"
                   : : "r"(stack32 + sizeof stack32) : "rax", "memory");
  return result == 42 ? 0 : 1;
}
C
  local ok=0
  # Run by a shell of its own, whose word about the crash goes with its standard error.
  gcc -O1 -no-pie -o "$dir/probe" "$dir/probe.c" && bash -c '"$1"; exit $?' - "$dir/probe" 2>/dev/null || ok=1
  rm -rf "$dir"
  return $ok
}
if ! probe_32bit_code; then
  log "this machine cannot run 32-bit x86 code: a far return into the 32-bit code segment faults,"
  log "so no Wine can run 32-bit programs here"
  exit 1
fi

if [ -x "$loader" ] && [ -f "$stamp" ]; then
  echo "$loader"
  exit 0
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# Debian's source packages come through a deb-src entry beside the release's own.
if ! apt-cache showsrc "wine=$version" >/dev/null 2>&1; then
  $sudo tee /etc/apt/sources.list.d/ombrel-wine-src.sources >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  $sudo apt-get update -qq
fi
"$(dirname "$0")/install-deps.sh" "${build_packages[@]}" >&2

work=$cache/wine-$upstream-build
rm -rf "$work"
mkdir -p "$work"
buildlog=$work/build.log
log "building Wine $version with WoW64 in $work (log: $buildlog)"
started=$SECONDS
fail() { log "$1 failed; the end of $buildlog:"; tail -40 "$buildlog" >&2; exit 1; }

cd "$work"
apt-get source --download-only "wine=$version" >>"$buildlog" 2>&1 || fail "downloading the source"
# dpkg-source applies Debian's patches; without them make_opengl tries to download its registry.
dpkg-source -x "wine_$version.dsc" src >>"$buildlog" 2>&1 || fail "unpacking the source"
cd src

# The files Debian's rules generate before configuring (override_dh_auto_configure). The Unicode
# and locale tables take minutes of one core: they are made while the rest is generated and the
# modules are chosen.
./tools/make_unicode >"$work/unicode.log" 2>&1 &
unicode=$!
{
  ./debian/scripts/generate server/trace.generated make_requests
  ./debian/scripts/generate server/request.generated make_requests
  ./tools/make_requests
  (cd dlls/opengl32 && ./make_opengl)
  (cd dlls/winevulkan && ./make_vulkan -x /usr/share/vulkan/registry/vk.xml)
  ln -sf /usr/share/misc/config.sub tools
  ln -sf /usr/share/misc/config.guess tools
  grep -E '^\s+ln -sf \.\./\.\./' debian/rules | sed 's/^\s*//' | sh
  autoreconf -fi
} >>"$buildlog" 2>&1 || fail "generating files"
log "generated files after $((SECONDS - started)) s"

# The closure of the root modules over IMPORTS and DELAYIMPORTS; an import names a DLL's folder,
# its IMPORTLIB, or one of the bundled libraries (X_PE_LIBS: libs/x).
declare -A importlib_dir=() wanted=()
for mf in dlls/*/Makefile.in libs/*/Makefile.in; do
  dir=${mf%/Makefile.in}
  il=$(sed -n 's/^IMPORTLIB *= *//p' "$mf")
  importlib_dir[${dir##*/}]=$dir
  [ -n "$il" ] && importlib_dir[$il]=$dir
done
imports_of() {
  # The import lists of one module, continuation lines joined.
  awk '/\\$/ { sub(/\\$/, ""); line = line $0; next } { print line $0; line = "" }' "$1/Makefile.in" |
    sed -n 's/^\(IMPORTS\|DELAYIMPORTS\) *= *//p' | tr ' ' '\n' |
    sed -n 's/^\$(\([A-Z0-9]*\)_PE_LIBS)$/\L\1/p; /^[a-z0-9_.-]\+$/p'
}
queue=()
for pattern in "${root_modules[@]}"; do
  for dir in $pattern; do [ -f "$dir/Makefile.in" ] && queue+=("$dir"); done
done
while [ ${#queue[@]} -gt 0 ]; do
  dir=${queue[0]}
  queue=("${queue[@]:1}")
  [ -n "${wanted[$dir]:-}" ] && continue
  wanted[$dir]=1
  for name in $(imports_of "$dir"); do
    [ -n "${importlib_dir[$name]:-}" ] && queue+=("${importlib_dir[$name]}")
  done
done
disabled=()
for mf in dlls/*/Makefile.in programs/*/Makefile.in libs/*/Makefile.in; do
  dir=${mf%/Makefile.in}
  case $dir in libs/wine) continue ;; esac
  [ -n "${wanted[$dir]:-}" ] || disabled+=("--disable-${dir##*/}")
done
log "building ${#wanted[@]} modules, leaving out ${#disabled[@]}"

# configure's last step reads the Unicode tables.
wait "$unicode" || { cat "$work/unicode.log" >>"$buildlog"; fail "making the Unicode tables"; }
./configure --prefix="$dest" "${configure_flags[@]}" "${disabled[@]}" >>"$buildlog" 2>&1 ||
  fail "configure"
log "configured after $((SECONDS - started)) s"
# Without a delay-load linker flag (mingw-w64's GCC has none) the import libraries are made by
# winebuild itself, one assembler run for every export: about 30 s a library, most of the build.
# mingw-w64's dlltool makes the same libraries, delay-load ones included, in under a second.
sed -i 's/ --without-dlltool//' Makefile
jobs=${OB_WINE_JOBS:-$(nproc)}
# A generated header can be missed by a parallel make the first time; a second make finds it.
make -j"$jobs" >>"$buildlog" 2>&1 || make -j"$jobs" >>"$buildlog" 2>&1 || fail "make"
log "built after $((SECONDS - started)) s"
rm -rf "$dest"
make install-lib >>"$buildlog" 2>&1 || fail "make install-lib"   # what runs; no headers or import libraries
# With mingw-w64's zlib installed, the modules that use zlib (user32 among them) import its
# zlib1.dll, as in Debian's packages. Like those, this build ships it beside them, marked as a
# built-in DLL (the mark after the DOS header), where Wine's loader looks for built-in modules.
for arch in i386:i686 x86_64:x86_64; do
  zlib=/usr/${arch#*:}-w64-mingw32/lib/zlib1.dll
  {
    head -c 64 "$zlib"
    printf 'Wine builtin DLL'
    head -c 16 /dev/zero
    tail -c +97 "$zlib"
  } >"$dest/lib/${arch%:*}-windows/zlib1.dll"
done
touch "$stamp"
cd /
rm -rf "$work"
log "installed in $dest after $((SECONDS - started)) s"
echo "$loader"
