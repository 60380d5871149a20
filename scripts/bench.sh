#!/usr/bin/env bash
# Benchmarks: the refresh of n computers against the doubles (with its
# complexity fit), then the refresh through the real exe under Wine next to
# the fastest fill of the same list control; the exe's size and start-up next
# to a bare window with a tray icon; the send to 50 and to 2,000 ticked computers
# against the doubles and through the real exe under Wine, next to the slowest single
# call; the refresh from a directory next to a bare program's paged search of
# it; and the WS-Discovery of 50 computers on a namespace LAN.
set -uo pipefail
cd "$(dirname "$0")/.."
if [ -z "${PELLWYN_ISOLATED:-}" ]; then
    scripts/setup.sh --all || exit 1
    scripts/build.sh bench windows || exit 1
    # The rest runs in a network namespace of its own with nothing but the
    # loopback; the discovery benchmark makes its private LAN inside it.
    isolate=(unshare --net)
    [ "$(id -u)" -eq 0 ] || isolate=(sudo --preserve-env unshare --net)
    exec "${isolate[@]}" env PELLWYN_ISOLATED=1 bash -c 'ip link set lo up && exec "$0"' "$PWD/scripts/bench.sh"
fi
# Every row runs whatever an earlier one came to; the script fails at the end
# if any row failed or was over its limit.
failed=()
row() {
    local title=$1
    shift
    echo "== $title"
    "$@" || failed+=("$title")
}
row "refresh against the doubles" build/bench/bench/refresh_bench
row "refresh through pellwyn.exe under Wine" /usr/bin/python3 bench/wine_refresh.py
row "size and start-up of pellwyn.exe against a bare window under Wine" /usr/bin/python3 bench/wine_startup.py
row "send to 50 and to 2,000 ticked computers against the doubles" build/bench/bench/send_bench
row "send to 50 and to 2,000 ticked computers through pellwyn.exe under Wine" /usr/bin/python3 bench/wine_send.py
row "refresh from the directory (slapd on the loopback) through pellwyn.exe under Wine" /usr/bin/python3 bench/wine_directory.py
row "WS-Discovery of 50 computers on a private namespace LAN, under Wine" /usr/bin/python3 bench/wine_discovery.py
if [ ${#failed[@]} -gt 0 ]; then
    printf 'failed or over its limit: %s\n' "${failed[@]}"
    exit 1
fi
