#!/usr/bin/env bash
# Builds pellwyn.exe and starts it under Wine. Without a display it starts a
# virtual one and says how to look at it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh windows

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

echo "run: starting pellwyn.exe (DISPLAY=$DISPLAY)"
exec wine build/windows/pellwyn.exe
