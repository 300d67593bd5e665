#!/usr/bin/env bash
# Installs the factory presets into the machine-wide factory folder Kelvane
# reads. Without write access there, they go into the user's own preset folder
# instead, where existing presets of the same name are kept.
set -euo pipefail
cd "$(dirname "$0")/.."

factory="/opt/Quendra/Kelvane/Factory Presets"
user="$HOME/.config/Quendra/Kelvane/Presets"
presets=(resources/presets/*.kelvanepreset)

if mkdir -p "$factory" 2>/dev/null && [ -w "$factory" ]; then
    cp "${presets[@]}" "$factory/"
    echo "Installed ${#presets[@]} factory presets into $factory"
    exit 0
fi

mkdir -p "$user"
installed=0
for preset in "${presets[@]}"; do
    target="$user/$(basename "$preset")"
    if [ -e "$target" ]; then
        echo "Kept your existing $target"
    else
        cp "$preset" "$target"
        installed=$((installed + 1))
    fi
done
echo "No write access to $factory: installed $installed factory presets into your user preset folder $user instead"
