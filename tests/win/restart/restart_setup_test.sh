#!/usr/bin/env bash
# Setup's exit code when it restarts Windows: in a prefix of its own (the restart ends the session
# of the prefix it runs in), a quiet setup with /FORCERESTART that always needs a restart is started
# by the probe, which must see 1641; Setup's log must say that it started the restart.
set -euo pipefail
probe=$1
setup=$2
wine=/usr/lib/wine/wine64
work=$(mktemp -d /tmp/ombrel-restart-setup.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
trap '/usr/lib/wine/wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

"$wine" wineboot -i >/dev/null 2>&1
drive_c=$WINEPREFIX/drive_c
cp "$probe" "$drive_c/probe.exe"
cp "$setup" "$drive_c/setup.exe"

timeout 120 "$wine" 'C:\probe.exe' 'C:\setup.exe' 'C:\setup.log'
timeout 60 /usr/lib/wine/wineserver -w

log=$(iconv -f CP1252 -t UTF-8 "$drive_c/setup.log")
grep -q 'Der Computer wird neu gestartet.' <<<"$log" || { echo "the log names no restart:"; echo "$log"; exit 1; }
grep -q 'Rückgabewert: 1641' <<<"$log" || { echo "the log names another exit code:"; echo "$log"; exit 1; }
[ -d "$drive_c/Neustart" ] || { echo "nothing was installed"; exit 1; }
echo "the quiet setup restarted Windows and ended with 1641"
