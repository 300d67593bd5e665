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
scan() {
    LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f -v "$bundle" 2>&1
}

work=$(mktemp -d)
jack=
trap 'if [ -n "$jack" ]; then kill $jack 2>/dev/null || true; fi; rm -rf "$work"' EXIT

# One headless session on JACK's dummy driver; prints what the session script printed.
run_session() {
    local folder
    folder=$(mktemp -d -p "$work")
    jackd -d dummy -r 48000 -p 1024 > "$folder/jackd.log" 2>&1 &
    jack=$!
    sleep 2
    KELVANE_SESSION_DIR="$folder/session" timeout 180 ardour7-lua tools/daw/ardour-session.lua 2>&1 || true
    kill $jack 2>/dev/null || true
    wait $jack 2>/dev/null || true
    jack=
}

info=$(scan | grep -o '<VST3Info [^>]*>' || true)
echo "Ardour's VST3 scanner: ${info:-nothing found}"
for expected in 'name="Kelvane"' 'vendor="Quendra Audio"' 'category="Fx|Delay"' 'version="1.0.4"' \
                'n_inputs="2"' 'n_outputs="2"' 'n_aux_inputs="2"' 'n_midi_inputs="0"'; do
    grep -qF "$expected" <<<"$info" || { echo "FAILED: the scanner did not report $expected"; exit 1; }
done

# A session that finds the module changed since Ardour last looked marks it
# "updated" and leaves it out, as Ardour's plug-in manager asks a user to rescan
# after an update; after that rescan the next session lists it. Ardour's JACK
# client also at times falls out of step with a fresh server (the server logs
# garbled requests and closes it; seen without Kelvane in the session too), so
# a session gets a few attempts, each with a server of its own.
passed() {
    grep -q KELVANE-ARDOUR-OK <<<"$1" && grep -q 'ran for 3 s; engine running: true' <<<"$1"
}
for attempt in 1 2 3 4 5 6; do
    output=$(run_session)
    passed "$output" && break
    scan > /dev/null
done
grep -E '^(engine|listed|inserted|ran)' <<<"$output" || true
if ! passed "$output"; then
    echo "FAILED: the Ardour session did not run Kelvane"
    echo "$output" | tail -20
    exit 1
fi
echo "Ardour scans, lists, instantiates and runs Kelvane (session attempt $attempt)."
