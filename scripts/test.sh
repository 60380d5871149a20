#!/usr/bin/env bash
# Builds everything and runs every test: the unit tests natively and under
# AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz targets, then the
# system tests of the real pellwyn.exe under Wine on a virtual display, inside
# a network namespace of their own that has nothing but the loopback.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --all || exit 1
scripts/build.sh || exit 1
scripts/build.sh asan || exit 1

status=0
echo "== unit tests"
ctest --preset tests || status=1

echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ctest --preset asan || status=1

echo "== fuzz targets"
scripts/fuzz.sh || status=1

echo "== system tests (pellwyn.exe under Wine, in a loopback-only network namespace)"
isolate=(unshare --net)
[ "$(id -u)" -eq 0 ] || isolate=(sudo --preserve-env unshare --net)
"${isolate[@]}" sh -c 'ip link set lo up && exec /usr/bin/python3 -m pytest tests/system -v -p no:cacheprovider' ||
    status=1

echo "screenshots: build/system/screenshots/"
exit $status
