#!/usr/bin/env bash
# Restarting Windows for real: in a prefix of its own (the restart ends the session of the prefix
# it runs in), a replacement is scheduled and RestartWindows called; the restart must carry out
# the replacement, and no restart-failed box may appear (the probe would wait for its OK).
set -euo pipefail
probe=$1
wine=/usr/lib/wine/wine64
work=$(mktemp -d /tmp/ombrel-restart.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
trap '/usr/lib/wine/wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

"$wine" wineboot -i >/dev/null 2>&1
drive_c=$WINEPREFIX/drive_c
echo replacement >"$drive_c/new.txt"
echo original >"$drive_c/target.txt"
cp "$probe" "$drive_c/probe.exe"

timeout 60 "$wine" 'C:\probe.exe' 'C:\new.txt' 'C:\target.txt'
timeout 60 /usr/lib/wine/wineserver -w

content=$(cat "$drive_c/target.txt")
[ "$content" = replacement ] || { echo "target.txt holds '$content' after the restart"; exit 1; }
[ ! -e "$drive_c/new.txt" ] || { echo "new.txt is still there after the restart"; exit 1; }
echo "the restart carried out the scheduled replacement"
