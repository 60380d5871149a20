#!/usr/bin/env bash
# Builds pellwyn.exe and starts it under Wine. Without a display it starts a
# virtual one and says how to look at it.
#
#   scripts/run.sh          the real program (under Wine the neighbourhood is empty)
#   scripts/run.sh --demo   a simulation: a made-up neighbourhood, and messages
#                           recorded to a file instead of sent
#   scripts/run.sh --discover
#                           the real program, allowed to look for the computers
#                           of a workgroup by WS-Discovery: it multicasts probes
#                           on this machine's networks. Without it the prefix's
#                           WSDiscovery setting is 0 and nothing is probed.
set -euo pipefail
cd "$(dirname "$0")/.."
demo=false
discover=false
[ "${1:-}" = "--demo" ] && demo=true
[ "${1:-}" = "--discover" ] && discover=true
scripts/setup.sh
scripts/build.sh windows
exe=build/windows/pellwyn.exe

export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:-$PWD/build/run/prefix}"
export LC_ALL=ru_RU.UTF-8

if [ -z "${DISPLAY:-}" ]; then
    for n in $(seq 50 99); do
        [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
    done
    Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    export DISPLAY="$display"
    sleep 1
    echo "run: started a virtual display $DISPLAY; to see it:"
    echo "     DISPLAY=$DISPLAY import -window root shot.png"
fi

if [ ! -d "$WINEPREFIX" ]; then
    echo "run: creating the Wine prefix $WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    wineboot -i >/dev/null 2>&1
    # A virtual desktop with a taskbar and a notification area.
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d pellwyn /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v pellwyn /d 1000x740 /f >/dev/null 2>&1
fi

discovery_key='HKCU\Software\pellwyn\Discovery'
if $discover; then
    echo "run: WS-Discovery allowed: probes go out on this machine's networks"
    wine reg delete "$discovery_key" /v WSDiscovery /f >/dev/null 2>&1 || true
else
    wine reg add "$discovery_key" /v WSDiscovery /t REG_DWORD /d 0 /f >/dev/null 2>&1
fi

if $demo; then
    folder=build/demo
    rm -rf "$folder" && mkdir -p "$folder"
    cp "$exe" build/windows/tests/system/mpr.dll build/windows/tests/system/netapi32.dll \
        build/windows/tests/system/wtsapi32.dll "$folder/"
    # The neighbourhood, in the 8-bit code page: TAB-separated records.
    printf 'open\t0\n' > "$folder/mpr-fixture.txt"
    for name in БУХГАЛТЕРИЯ СКЛАД ДИРЕКТОР RECEPTION SERVER-01 НЕДОСТУПЕН WIN10-КАССА WIN11-ЗАЛ; do
        printf 'r\t2\t1\t2\t2\t\\N\t\\\\%s\t\\N\tMicrosoft Windows Network\n' "$name"
    done | iconv -f UTF-8 -t CP1251 >> "$folder/mpr-fixture.txt"
    # The two Windows 10 and 11 computers have no messenger: their active
    # sessions get the message through the terminal services.
    printf 'НЕДОСТУПЕН\t2273\nWIN10-КАССА\t2273\nWIN11-ЗАЛ\t2273\n' > "$folder/netapi32-fixture.txt"
    printf 'server\tWIN10-КАССА\nsession\tWIN10-КАССА\t0\t4\nsession\tWIN10-КАССА\t1\t0\n' \
        > "$folder/wtsapi32-fixture.txt"
    printf 'server\tWIN11-ЗАЛ\nsession\tWIN11-ЗАЛ\t0\t4\nsession\tWIN11-ЗАЛ\t2\t0\n' \
        >> "$folder/wtsapi32-fixture.txt"
    export WINEDLLOVERRIDES="mpr,netapi32,wtsapi32=n,b"
    exe="$folder/pellwyn.exe"
    echo "run: SIMULATION - no network is used."
    echo "     neighbourhood: $folder/mpr-fixture.txt (НЕДОСТУПЕН always fails)"
    echo "     messages are recorded, not sent, in: $folder/netapi32-log.txt"
    echo "     WIN10-КАССА and WIN11-ЗАЛ have no messenger; their sessions' messages"
    echo "     are recorded in: $folder/wtsapi32-log.txt"
fi

echo "run: starting $exe (DISPLAY=$DISPLAY)"
exec wine "$exe"
