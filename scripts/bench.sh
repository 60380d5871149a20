#!/usr/bin/env bash
# Benchmarks: the refresh of n computers against the doubles (with its
# complexity fit), then the refresh through the real exe under Wine next to
# the fastest fill of the same list control, then the exe's size and start-up
# next to a bare window with a tray icon.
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
