# Sourced by the benchmarks that run setup.exe: ARCH (i686, the shipped programs, or x86_64) gives
# the build folder `build` of the Windows programs, configured if it is not yet.
arch=${ARCH:-i686}
case $arch in
  i686) build=build/win32 ;;
  x86_64) build=build/win64 ;;
  *) echo "ARCH must be i686 or x86_64" >&2; exit 2 ;;
esac
[ -f "$build/CMakeCache.txt" ] || cmake --preset "${build#build/}" >/dev/null
