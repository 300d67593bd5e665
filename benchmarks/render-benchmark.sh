#!/usr/bin/env bash
# Renders a 10-minute stereo file with kelvane-render and prints how many times
# faster than real time it ran and its peak memory (resident set), for a plain
# float WAV render and for one that resamples and writes FLAC. Run it with the
# machine otherwise quiet; it prints the load with the figures.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
kelvane_install_packages time

tool="${1:-build}/tools/render/kelvane-render"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Ten minutes of the demo's locked loop: never silent, so nothing is skipped.
"$tool" --demo --at 2 lock=on --tail 593 --quiet --out "$work/long.wav" >/dev/null

measure() {
    local name="$1"
    shift
    /usr/bin/time -f '%e %M' -o "$work/time.txt" "$tool" --in "$work/long.wav" --quiet "$@" >/dev/null
    read -r seconds kilobytes <"$work/time.txt"
    awk -v name="$name" -v s="$seconds" -v kb="$kilobytes" \
        'BEGIN { printf "%-32s %6.1f s  %6.1f x real time  peak memory %5.1f MB\n", name, s, 600 / s, kb / 1024 }'
}

echo "10-minute stereo file, 48 kHz; load: $(uptime | sed 's/.*load average: //')"
measure "float WAV, 48 kHz" --tail 0 --out "$work/out.wav"
measure "24-bit FLAC, resampled to 44.1k" --tail 0 --rate 44100 --out "$work/out.flac"
