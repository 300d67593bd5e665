#!/usr/bin/env bash
# jalv-check.sh FOLDER: loads Kelvane.lv2 from FOLDER in jalv (Debian's jalv) as a
# client of its own JACK server on JACK's dummy driver, connects it, runs three
# seconds of audio through it, sets Mix by its port's symbol, lists the controls
# and closes it; fails when jalv reports an error, leaves JACK early, does not
# show the 24 parameters' ports and the new Mix, or does not close cleanly. Every
# process has a time limit.
set -euo pipefail
folder=$(realpath "$1")
work=$(mktemp -d)
jack=
jalv=
cleanup() {
    exec 3>&- 2>/dev/null || true
    for pid in $jalv $jack; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $1"
    echo "--- $2"
    tail -n 40 "$2"
    echo "---"
    exit 1
}

export JACK_DEFAULT_SERVER="kelvane-check-$$"
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 > "$work/jackd.log" 2>&1 &
jack=$!
for _ in $(seq 50); do timeout 5 jack_lsp > /dev/null 2>&1 && break; sleep 0.2; done
timeout 5 jack_lsp > /dev/null 2>&1 || fail "JACK's dummy server did not start" "$work/jackd.log"

# jalv reads commands from its input and closes when the input ends.
mkfifo "$work/commands"
HOME="$work" LV2_PATH="$folder:/usr/lib/lv2" timeout -k 5 40 \
    jalv -n kelvane https://quendra.audio/plugins/kelvane < "$work/commands" > "$work/jalv.log" 2>&1 &
jalv=$!
exec 3> "$work/commands"
for _ in $(seq 100); do timeout 5 jack_lsp 2>/dev/null | grep -q '^kelvane:audio_out_2$' && break; sleep 0.2; done
for connection in "system:capture_1 kelvane:audio_in_1" "system:capture_2 kelvane:audio_in_2" \
                  "kelvane:audio_out_1 system:playback_1" "kelvane:audio_out_2 system:playback_2"; do
    timeout 5 jack_connect $connection 2>> "$work/jalv.log" || fail "jalv's Kelvane could not be connected ($connection)" "$work/jalv.log"
done
sleep 3
timeout 5 jack_lsp -c 2>/dev/null | grep -q '^kelvane:audio_out_1$' || fail "jalv's Kelvane left JACK" "$work/jalv.log"
printf 'mix = 0.25\ncontrols\n' >&3
sleep 1
exec 3>&-
status=0
wait "$jalv" || status=$?
jalv=
if [ "$status" -ne 0 ] || grep -qiE 'error|fail|abort|segmentation' "$work/jalv.log" || ! grep -q 'Exiting' "$work/jalv.log"; then
    fail "jalv exited with status $status or reported a problem" "$work/jalv.log"
fi
# jalv lists each control as "SYMBOL = VALUE", once as it starts and again when asked.
[ "$(grep -oE '^[A-Za-z]+ = ' "$work/jalv.log" | sort -u | wc -l)" -eq 24 ] \
    || fail "jalv does not list the 24 parameters' control ports" "$work/jalv.log"
grep -qx 'mix = 0.250000' "$work/jalv.log" || fail "jalv did not set Mix by its port" "$work/jalv.log"
echo "jalv: Kelvane.lv2 loaded, connected to JACK's dummy driver, ran 3 s of audio, listed the 24 parameters' ports, set Mix and closed cleanly."
