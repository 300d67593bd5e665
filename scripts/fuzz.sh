#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs each for the given number of seconds, starting from the seed corpora.
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
kelvane_install_build_packages clang libclang-rt-14-dev

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(StateChunkFuzzer PresetFileFuzzer NumberParsingFuzzer ValueEntryFuzzer)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVANE_FUZZ=ON \
    -DKELVANE_BUILD_TESTS=OFF -DKELVANE_BUILD_BENCHMARKS=OFF
cmake --build build-fuzz --target "${targets[@]}"

status=0
for target in "${targets[@]}"; do
    work=build-fuzz/corpus/$target
    crashes=build-fuzz/crashes/$target
    mkdir -p "$work" "$crashes"
    echo "== $target for $seconds s"
    if ! build-fuzz/fuzz/$target "$work" "fuzz/corpus/$target" -max_total_time="$seconds" -rss_limit_mb=4096 -detect_leaks=0 -timeout=25 \
            -artifact_prefix="$crashes/" -print_final_stats=1 > "build-fuzz/$target.log" 2>&1; then
        echo "$target found a problem: see build-fuzz/$target.log and $crashes"
        status=1
    fi
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb|cov:" "build-fuzz/$target.log" | tail -3
done
exit $status
