#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

kelvane_install_build_packages "${KELVANE_TEST_PACKAGES[@]}"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVANE_BUILD_TESTS=ON -DKELVANE_BUILD_BENCHMARKS=ON
cmake --build build

cd build
xvfb-run -a -s "-screen 0 1600x1200x24" ctest --output-on-failure --parallel 2 --timeout 900
