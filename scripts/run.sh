#!/usr/bin/env bash
# Builds pellwyn.exe and starts it under Wine. Without a display it starts a
# virtual one and says how to look at it.
#
#   scripts/run.sh          the real program (under Wine the neighbourhood is empty)
#   scripts/run.sh --demo   a simulation: no browse list (as on current Windows),
#                           the computers from a directory server of its own
#                           on the loopback, and messages recorded to a file
#                           instead of sent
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
    cp "$exe" "$folder/"
    # The doubles lie where the program looks for Windows' own DLLs, the
    # prefix's 32-bit system folder; only this start's override loads them.
    system32="$WINEPREFIX/drive_c/windows/syswow64"
    [ -d "$system32" ] || system32="$WINEPREFIX/drive_c/windows/system32"
    for dll in mpr netapi32 wtsapi32; do
        cp "build/windows/tests/system/$dll.dll" "$system32/$dll.dll.new"
        mv -f "$system32/$dll.dll.new" "$system32/$dll.dll"
    done
    # The browse list fails at once, as where no computer keeps one.
    printf 'open\t1222\n' > "$folder/mpr-fixture.txt"
    # The two Windows 10 and 11 computers have no messenger: their active
    # sessions get the message through the terminal services.
    printf 'НЕДОСТУПЕН\t2273\nWIN10-КАССА\t2273\nWIN11-ЗАЛ\t2273\n' > "$folder/netapi32-fixture.txt"
    printf 'server\tWIN10-КАССА\nsession\tWIN10-КАССА\t0\t4\nsession\tWIN10-КАССА\t1\t0\n' \
        > "$folder/wtsapi32-fixture.txt"
    printf 'server\tWIN11-ЗАЛ\nsession\tWIN11-ЗАЛ\t0\t4\nsession\tWIN11-ЗАЛ\t2\t0\n' \
        >> "$folder/wtsapi32-fixture.txt"
    # The directory: computers of a domain, one of them a disabled account.
    read -r slapd_pid slapd_port < <(/usr/bin/python3 tests/system/slapd.py "$PWD/$folder/slapd" \
        БУХГАЛТЕРИЯ СКЛАД ДИРЕКТОР RECEPTION SERVER-01 НЕДОСТУПЕН WIN10-КАССА WIN11-ЗАЛ \
        '!СПИСАН-01')
    trap 'kill "$slapd_pid" 2>/dev/null; wine reg delete "HKCU\\Software\\pellwyn\\Directory" /f >/dev/null 2>&1' EXIT
    wine reg add 'HKCU\Software\pellwyn\Directory' /v Server /t REG_SZ \
        /d "127.0.0.1:$slapd_port" /f >/dev/null 2>&1
    export WINEDLLOVERRIDES="mpr,netapi32,wtsapi32=n,b"
    exe="$folder/pellwyn.exe"
    echo "run: SIMULATION - nothing leaves this machine."
    echo "     directory: slapd (PID $slapd_pid) at ldap://127.0.0.1:$slapd_port/, data in $folder/slapd/data.ldif"
    echo "     (СПИСАН-01 is disabled and not listed; НЕДОСТУПЕН always fails)"
    echo "     messages are recorded, not sent, in: $folder/netapi32-log.txt"
    echo "     WIN10-КАССА and WIN11-ЗАЛ have no messenger; their sessions' messages"
    echo "     are recorded in: $folder/wtsapi32-log.txt"
    echo "run: starting $exe (DISPLAY=$DISPLAY)"
    wine "$exe"
    exit
fi

echo "run: starting $exe (DISPLAY=$DISPLAY)"
exec wine "$exe"
