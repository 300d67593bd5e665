#!/usr/bin/env bash
# Builds Kelvane, installs Kelvane.vst3 into ~/.vst3, Kelvane.lv2 into ~/.lv2 and
# the factory presets, and renders the built-in demo through both installed plug-ins.
# One line per step on the terminal; what the package manager and the build print
# goes to build/install.log.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

mkdir -p build
log="$(pwd)/build/install.log"
: > "$log"

# step TEXT COMMAND...: runs the command with its output in the log, says how it went.
step() {
    local text=$1
    shift
    printf '%s ... ' "$text"
    if "$@" >> "$log" 2>&1; then
        echo "done"
    else
        echo "FAILED"
        echo "The last lines of $log:"
        tail -n 25 "$log" | sed 's/^/  /'
        exit 1
    fi
}

# install_bundle BUILT TARGET: replaces TARGET with a copy of BUILT.
install_bundle() {
    mkdir -p "$(dirname "$2")"
    rm -rf "$2"
    cp -R "$1" "$2"
}

echo "Installing Kelvane (the package manager's and the build's output go to $log)"
step "Debian packages for the build" kelvane_install_build_packages
step "Configuring the build in build/" \
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVANE_BUILD_TESTS=OFF -DKELVANE_BUILD_BENCHMARKS=OFF
step "Building Kelvane.vst3, Kelvane.lv2 and kelvane-render" \
    cmake --build build --target Kelvane_VST3 Kelvane_LV2 kelvane-render

artefacts=build/Kelvane_artefacts/Release
vst3="$HOME/.vst3/Kelvane.vst3"
lv2="$HOME/.lv2/Kelvane.lv2"
step "Installing $vst3" install_bundle "$artefacts/VST3/Kelvane.vst3" "$vst3"
step "Installing $lv2" install_bundle "$artefacts/LV2/Kelvane.lv2" "$lv2"
presets=$(scripts/install-presets.sh 2>&1) || { echo "Installing the factory presets FAILED: $presets"; exit 1; }
echo "Installing the factory presets ... done"

mkdir -p renders
step "Rendering the built-in demo through $vst3" \
    build/tools/render/kelvane-render --plugin "$vst3" --demo \
    --dry-out renders/demo-dry.wav --out renders/demo-kelvane.wav
step "Rendering the built-in demo through $lv2" \
    build/tools/render/kelvane-render --plugin "$lv2" --demo --out renders/demo-kelvane-lv2.wav

cat <<EOF

Installed:
  VST3 plug-in    $vst3
  LV2 plug-in     $lv2
  Presets         $(tail -n 1 <<<"$presets")
  Demo, dry       $(pwd)/renders/demo-dry.wav
  Demo, Kelvane   $(pwd)/renders/demo-kelvane.wav (VST3), $(pwd)/renders/demo-kelvane-lv2.wav (LV2)
  Log             $log
EOF
