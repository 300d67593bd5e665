#!/usr/bin/env bash
# Builds Kelvane, installs Kelvane.vst3 into ~/.vst3 and the factory presets,
# and renders the built-in demo through the installed plug-in.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

kelvane_install_build_packages

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVANE_BUILD_TESTS=OFF -DKELVANE_BUILD_BENCHMARKS=OFF
cmake --build build --target Kelvane_VST3 kelvane-render

bundle=build/Kelvane_artefacts/Release/VST3/Kelvane.vst3
target="$HOME/.vst3/Kelvane.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$target"
cp -R "$bundle" "$target"
echo "Installed $target"
scripts/install-presets.sh

mkdir -p renders
build/tools/render/kelvane-render --plugin "$target" --demo \
    --dry-out renders/demo-dry.wav --out renders/demo-kelvane.wav
echo "Listen: $(pwd)/renders/demo-dry.wav (dry) and $(pwd)/renders/demo-kelvane.wav (through Kelvane)"
