#!/usr/bin/env bash
# Builds everything and runs every test: the unit tests natively and under
# AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz targets, and the
# system tests of the real pellwyn.exe under Wine on virtual displays, inside
# a network namespace that has nothing but the loopback.
#
# The four builds run at once. Then the system tests run in the foreground in
# side-by-side workers (SYSTEM_WORKERS, by default half as many again as the
# cores and at least four: they mostly wait on Wine), while the other stages run beside
# them at low priority; their output follows, and the time of each stage.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --all || exit 1

logs=build/logs
mkdir -p "$logs"
rm -f "$logs"/*.status
begun=$SECONDS

# stage NAME COMMAND...: runs COMMAND in the background, its output to
# build/logs/NAME.log, and leaves its exit code and seconds in NAME.status.
stage() {
    local name=$1
    shift
    (
        start=$SECONDS
        "$@" >"$logs/$name.log" 2>&1
        echo "$? $((SECONDS - start))" >"$logs/$name.status"
    ) &
}

# report NAME TITLE: prints a finished stage's output; false if it failed.
report() {
    local code seconds
    read -r code seconds <"$logs/$1.status"
    echo "== $2 (${seconds} s)"
    cat "$logs/$1.log"
    [ "$code" -eq 0 ] || echo "== $2 FAILED (exit $code)"
    [ "$code" -eq 0 ]
}

status=0
builds_begun=$SECONDS
for preset in tests windows asan; do
    stage "build-$preset" scripts/build.sh "$preset"
done
stage build-fuzz scripts/fuzz.sh --build-only
wait
# A build's output only when it failed.
for preset in tests windows asan fuzz; do
    read -r code _ <"$logs/build-$preset.status"
    [ "$code" -eq 0 ] || { report "build-$preset" "build $preset"; status=1; }
done
[ $status -eq 0 ] || exit 1
echo "== builds ($((SECONDS - builds_begun)) s)"

stage unit nice -n 10 ctest --preset tests -j "$(nproc)"
stage asan nice -n 10 ctest --preset asan -j "$(nproc)"
stage fuzz nice -n 10 scripts/fuzz.sh

cores=$(nproc)
workers=${SYSTEM_WORKERS:-$(( cores * 3 / 2 > 4 ? cores * 3 / 2 : 4 ))}
system_begun=$SECONDS
echo "== system tests (pellwyn.exe under Wine, $workers workers, in a loopback-only network namespace)"
isolate=(unshare --net)
[ "$(id -u)" -eq 0 ] || isolate=(sudo --preserve-env unshare --net)
"${isolate[@]}" sh -c 'ip link set lo up && exec /usr/bin/python3 -m pytest tests/system -v \
    -p no:cacheprovider --tx "$0*popen//python=tests/system/worker-python" --dist loadgroup \
    --durations=10' "$workers" || status=1
system_seconds=$((SECONDS - system_begun))
echo "screenshots: build/system/screenshots/"

wait
report unit "unit tests" || status=1
report asan "unit tests under AddressSanitizer and UndefinedBehaviorSanitizer" || status=1
report fuzz "fuzz targets" || status=1

echo "== stage times: builds $((system_begun - builds_begun)) s, then at once: system tests ${system_seconds} s, $(
    for s in unit asan fuzz; do read -r _ t <"$logs/$s.status"; printf '%s %s s, ' "$s" "$t"; done
)all $((SECONDS - begun)) s"
exit $status
