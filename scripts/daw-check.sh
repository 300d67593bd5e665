#!/usr/bin/env bash
# Checks Kelvane in a real DAW: installs Debian's Ardour, lets Ardour's VST3
# scanner index the installed Kelvane.vst3, then runs a headless Ardour session
# (JACK's dummy driver as the audio engine) that inserts Kelvane on a track and rolls.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

bash scripts/install.sh
kelvane_install_packages ardour jackd2

bundle="$HOME/.vst3/Kelvane.vst3"
scan=$(LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f -v "$bundle" 2>&1)
info=$(grep -o '<VST3Info [^>]*>' <<<"$scan" || true)
echo "Ardour's VST3 scanner: ${info:-nothing found}"
for expected in 'name="Kelvane"' 'vendor="Quendra Audio"' 'category="Fx|Delay"' 'version="1.0.4"' \
                'n_inputs="2"' 'n_outputs="2"' 'n_aux_inputs="2"' 'n_midi_inputs="0"'; do
    grep -qF "$expected" <<<"$info" || { echo "FAILED: the scanner did not report $expected"; exit 1; }
done

session=$(mktemp -d)
jackd -d dummy -r 48000 -p 1024 > "$session/jackd.log" 2>&1 &
jack=$!
trap 'kill $jack 2>/dev/null || true; rm -rf "$session"' EXIT
sleep 2

output=$(KELVANE_SESSION_DIR="$session/session" timeout 180 ardour7-lua tools/daw/ardour-session.lua 2>&1 || true)
grep -E '^(engine|listed|inserted|ran)' <<<"$output" || true
if ! grep -q KELVANE-ARDOUR-OK <<<"$output"; then
    echo "FAILED: the Ardour session did not run Kelvane"
    echo "$output" | tail -20
    exit 1
fi
echo "Ardour scans, lists, instantiates and runs Kelvane."
