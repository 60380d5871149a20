#!/usr/bin/env bash
# Benchmarks: the refresh of n computers against the doubles (with its
# complexity fit), then the refresh through the real exe under Wine next to
# the fastest fill of the same list control; the exe's size and start-up next
# to a bare window with a tray icon; the send to 50 ticked computers against
# the doubles and through the real exe under Wine, next to the slowest single
# call; the refresh from a directory next to a bare program's paged search of
# it; and the WS-Discovery of 50 computers on a namespace LAN.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh bench windows
echo "== refresh against the doubles"
build/bench/bench/refresh_bench
echo "== refresh through pellwyn.exe under Wine"
/usr/bin/python3 bench/wine_refresh.py
echo "== size and start-up of pellwyn.exe against a bare window under Wine"
/usr/bin/python3 bench/wine_startup.py
echo "== send to 50 ticked computers against the doubles"
build/bench/bench/send_bench
echo "== send to 50 ticked computers through pellwyn.exe under Wine"
/usr/bin/python3 bench/wine_send.py
echo "== refresh from the directory (slapd on the loopback) through pellwyn.exe under Wine"
/usr/bin/python3 bench/wine_directory.py
echo "== WS-Discovery of 50 computers on a private namespace LAN, under Wine"
/usr/bin/python3 bench/wine_discovery.py
