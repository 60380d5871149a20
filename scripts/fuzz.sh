#!/usr/bin/env bash
# Builds the fuzz targets (clang's libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs them side by side, each for
# FUZZ_SECONDS (30) from its seed corpus in tests/fuzz/corpus/NAME. Fails on
# any crash, leak or report; the input that caused it is kept in
# build/fuzz/artifacts/. With --build-only it builds and runs nothing.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-30}"
cmake --preset fuzz >/dev/null || exit 1
cmake --build --preset fuzz || exit 1
[ "${1:-}" != "--build-only" ] || exit 0

mkdir -p build/fuzz/artifacts
names=()
for source in tests/fuzz/fuzz_*.cpp; do
    name=$(basename "$source" .cpp)
    name=${name#fuzz_}
    names+=("$name")
    seeds=tests/fuzz/corpus/$name
    work=build/fuzz/corpus/$name        # what the run finds stays out of the repository
    mkdir -p "$seeds" "$work"
    dict=()
    case $name in probe_matches|metadata) dict=(-dict=tests/fuzz/wsdiscovery.dict) ;; esac
    (
        build/fuzz/tests/fuzz/fuzz_"$name" -max_total_time="$seconds" -print_final_stats=1 "${dict[@]}" \
            -artifact_prefix=build/fuzz/artifacts/"$name"- "$work" "$seeds" >build/fuzz/"$name".log 2>&1
        echo $? >build/fuzz/"$name".status
    ) &
done
wait

status=0
for name in "${names[@]}"; do
    log=build/fuzz/$name.log
    echo "== fuzz $name for ${seconds} s"
    if [ "$(cat build/fuzz/"$name".status)" -eq 0 ]; then
        grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec|stat::new_units_added|stat::peak_rss_mb)' "$log" |
            sed "s/^/$name: /"
        tail -n 20 "$log" | grep -E '^#[0-9]+.*DONE' | sed "s/^/$name: /"
    else
        status=1
        echo "fuzz $name FAILED:"
        grep -v -E '^#[0-9]+\s+(NEW|REDUCE|pulse|INITED)' "$log" | tail -n 60
    fi
done
exit $status
