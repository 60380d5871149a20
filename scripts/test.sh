#!/usr/bin/env bash
# Builds everything and runs every test: the unit tests natively, then the
# system tests of the real pellwyn.exe under Wine on a virtual display.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh || exit 1
scripts/build.sh || exit 1

status=0
echo "== unit tests"
ctest --preset tests || status=1

echo "== system tests (pellwyn.exe under Wine)"
/usr/bin/python3 -m pytest tests/system -v -p no:cacheprovider || status=1

echo "screenshots: build/system/screenshots/"
exit $status
