#!/usr/bin/env bash
# Builds everything with sanitizers and runs tests under them.
#   bash scripts/sanitize.sh address   AddressSanitizer + UndefinedBehaviorSanitizer, the whole suite
#   bash scripts/sanitize.sh thread    ThreadSanitizer, the concurrency test
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
kelvane_install_build_packages "${KELVANE_TEST_PACKAGES[@]}"

mode=${1:-address}
case "$mode" in
    address) sanitizers=address,undefined ;;
    thread) sanitizers=thread ;;
    *) echo "usage: sanitize.sh address|thread" >&2; exit 2 ;;
esac

dir=build-$mode
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVANE_SANITIZE="$sanitizers" \
    -DKELVANE_BUILD_TESTS=ON -DKELVANE_BUILD_BENCHMARKS=OFF
cmake --build "$dir" --target kelvane-tests kelvane-input-tests

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

cd "$dir"
if [ "$mode" = thread ]; then
    xvfb-run -a -s "-screen 0 1600x1200x24" tests/kelvane-tests --gtest_filter='Concurrency.*'
else
    xvfb-run -a -s "-screen 0 1600x1200x24" ctest --output-on-failure --parallel 2 --timeout 1800
fi
