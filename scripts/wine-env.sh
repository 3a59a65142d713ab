# Sourced by the scripts: a fresh Wine prefix and an Xvfb display for one run, and their removal.
# After start_wine_env: WINEPREFIX, DISPLAY, WINEDEBUG and WINE are exported.

WINE=/usr/lib/wine/wine64
export WINE

# Whether this machine's kernel starts 32-bit x86 programs, as Wine's 32-bit half is one: not
# every virtual machine of this kind does. A 32-bit program of three instructions answers 42.
host_runs_32bit_programs() {
  local dir answer=0
  dir=$(mktemp -d)
  printf '.globl _start\n_start:\n movl $1, %%eax\n movl $42, %%ebx\n int $0x80\n' >"$dir/probe.s"
  if as --32 -o "$dir/probe.o" "$dir/probe.s" && ld -m elf_i386 -o "$dir/probe" "$dir/probe.o"; then
    # Run by a shell of its own, whose word about a refused start goes with its standard error.
    bash -c '"$1"' - "$dir/probe" 2>/dev/null || answer=$?
  fi
  rm -rf "$dir"
  [ "$answer" -eq 42 ]
}

start_wine_env() {
  OB_RUN_DIR=$(mktemp -d /tmp/ombrel-run.XXXXXX)
  export WINEPREFIX="$OB_RUN_DIR/prefix"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="   # no Mono or Gecko installer prompts

  # Xvfb takes the first free display itself and writes its number once it serves it, so that runs
  # started at the same moment never share one.
  local display=""
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$OB_RUN_DIR/display" >"$OB_RUN_DIR/xvfb.log" 2>&1 &
  OB_XVFB_PID=$!
  for _ in $(seq 100); do
    display=$(cat "$OB_RUN_DIR/display" 2>/dev/null)
    [ -n "$display" ] && break
    sleep 0.1
  done
  export DISPLAY=":$display"

  "$WINE" wineboot -i >/dev/null 2>&1
  # Wine's virtual desktop draws window captions as Windows does; screenshots rely on it.
  "$WINE" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  "$WINE" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
  # The desktop that wineboot started is not virtual; it only becomes so after a restart.
  /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  /usr/lib/wine/wineserver -w >/dev/null 2>&1 || true
  # A wineserver that outlives each program: otherwise it ends a few seconds after the last one and
  # every program started after that pays about 3 s to start it again with the prefix's services.
  # OB_WINESERVER_PERSISTENT=0 keeps the old behaviour, to compare.
  if [ "${OB_WINESERVER_PERSISTENT:-1}" != 0 ]; then
    /usr/lib/wine/wineserver -p
    # The session's services and desktop start with the first program and stay with the server:
    # start them here, away from the output pipes of ctest, which would otherwise wait on them.
    "$WINE" cmd /c exit >/dev/null 2>&1 </dev/null || true
  fi
  trap stop_wine_env EXIT
}

# A small file system of the run's own for the tests that fill a disk: a 2 MiB tmpfs in the run's
# directory, its Unix path exported as OB_SMALL_DISK. Mounting needs root or password-less sudo;
# without either this fails loudly, since those tests fail without it.
mount_small_disk() {
  local dir="$OB_RUN_DIR/small-disk" sudo=""
  if [ "$(id -u)" != 0 ]; then
    if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
      sudo="sudo -n"
    else
      echo "mount_small_disk: mounting a tmpfs for the disk-full tests needs root or sudo" >&2
      return 1
    fi
  fi
  mkdir -p "$dir"
  if ! $sudo mount -t tmpfs -o size=2m,mode=0777 tmpfs "$dir"; then
    echo "mount_small_disk: could not mount a tmpfs at $dir" >&2
    return 1
  fi
  OB_SMALL_DISK_SUDO=$sudo
  export OB_SMALL_DISK="$dir"
}

stop_wine_env() {
  # Ends the programs of this prefix and its (persistent) wineserver.
  [ -n "${WINEPREFIX:-}" ] && /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  [ -n "${WINEPREFIX:-}" ] && /usr/lib/wine/wineserver -w >/dev/null 2>&1 || true
  # Unmounted before the run's directory goes, so that nothing is removed through the mount.
  if [ -n "${OB_SMALL_DISK:-}" ]; then
    ${OB_SMALL_DISK_SUDO:-} umount "$OB_SMALL_DISK" || ${OB_SMALL_DISK_SUDO:-} umount -l "$OB_SMALL_DISK" || true
    unset OB_SMALL_DISK
  fi
  [ -n "${OB_XVFB_PID:-}" ] && kill "$OB_XVFB_PID" >/dev/null 2>&1 || true
  wait "${OB_XVFB_PID:-}" 2>/dev/null || true
  [ -n "${OB_RUN_DIR:-}" ] && rm -rf "$OB_RUN_DIR"
  OB_XVFB_PID=""
  OB_RUN_DIR=""
}
