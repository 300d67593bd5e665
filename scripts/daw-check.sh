#!/usr/bin/env bash
# Checks Kelvane in real hosts, as installed by scripts/install.sh:
# - Ardour 7 (Debian's): its VST3 scanner indexes Kelvane.vst3; then, for the VST3
#   and the LV2, a headless session on Ardour's Dummy backend plays a known impulse
#   through Kelvane and exports it (the echo must be at the delay and level the
#   defaults give), sets Mix to fully wet, saves, is reopened, gives the value back
#   and exports again (the dry impulse gone, the echoes louder);
# - jalv: loads Kelvane.lv2 as a JACK client of JACK's dummy driver and runs audio
#   through it for a few seconds, without errors.
# Ardour runs with a home folder of its own holding copies of the installed
# bundles, so every run starts as on a fresh machine. Every host process has a
# time limit; a failing step prints the host's own log.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

started=$SECONDS
bash scripts/install.sh
echo
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf 'Debian packages for the hosts ... '
kelvane_install_packages ardour jalv jackd2 > "$work/packages.log" 2>&1 || { echo FAILED; cat "$work/packages.log"; exit 1; }
echo done

home="$work/home"
mkdir -p "$home/.vst3" "$home/.lv2" "$home/.config/ardour7/scripts"
cp -R "$HOME/.vst3/Kelvane.vst3" "$home/.vst3/"
cp -R "$HOME/.lv2/Kelvane.lv2" "$home/.lv2/"
cp tools/daw/kelvane_impulse.lua "$home/.config/ardour7/scripts/"

fail() {
    echo "FAILED: $1"
    if [ -n "${2:-}" ]; then
        echo "--- $2"
        tail -n 40 "$2"
        echo "---"
    fi
    exit 1
}

# host NAME SECONDS COMMAND...: runs a host process under the check's home folder,
# its output in $work/NAME.log.
host() {
    local name=$1 limit=$2
    shift 2
    HOME="$home" timeout -k 10 "$limit" "$@" > "$work/$name.log" 2>&1 || fail "$name exited with status $?" "$work/$name.log"
}

# Ardour lists a VST3 module only after its plug-in manager has met the module
# (as new) and the scanner has indexed it since, as on a user's first start and
# scan; the scanner runs as the plug-in manager runs it.
echo 'print ("Ardour started")' > "$work/start.lua"
host ardour-start 60 ardour7-lua "$work/start.lua"
host vst3-scan 60 env LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f -v "$home/.vst3/Kelvane.vst3"
info=$(grep -o '<VST3Info [^>]*>' "$work/vst3-scan.log" || true)
echo "Ardour's VST3 scanner: ${info:-nothing found}"
for expected in 'name="Kelvane"' 'vendor="Quendra Audio"' 'category="Fx|Delay"' 'version="1.0.4"' \
                'n_inputs="2"' 'n_outputs="2"' 'n_aux_inputs="2"' 'n_midi_inputs="0"'; do
    grep -qF "$expected" <<<"$info" || fail "the scanner did not report $expected" "$work/vst3-scan.log"
done

# ardour_step FORMAT STEP: one step of tools/daw/ardour-session.lua, its log in
# $work/ardour-FORMAT-STEP.log; fails unless the step ran to its end. Ardour's
# headless session tool at times corrupts its heap and aborts (glibc's "corrupted
# size vs. prev_size", "munmap_chunk(): invalid pointer"), in about one process of
# four that exports, just as often with a session holding no Kelvane at all; a
# step that aborts so is run again, up to three times, and the aborts are counted.
ardour_aborts=0
ardour_step() {
    local log="$work/ardour-$1-$2.log" attempt status
    for attempt in 1 2 3; do
        status=0
        [ "$2" = create ] && rm -rf "$work/session-$1"
        HOME="$home" KELVANE_SESSION_DIR="$work/session-$1" KELVANE_EXPORT_DIR="$work/exports-$1" KELVANE_FORMAT="$1" \
            KELVANE_STEP="$2" timeout -k 10 180 ardour7-lua tools/daw/ardour-session.lua > "$log" 2>&1 || status=$?
        grep -q KELVANE-ARDOUR-OK "$log" && return 0
        [ "$status" -eq 134 ] && grep -qE 'corrupted size|munmap_chunk|double free|free\(\): invalid' "$log" || return 1
        ardour_aborts=$((ardour_aborts + 1))
        cp "$log" "$log.abort$attempt"
    done
    return 1
}

# The defaults: Mix 0.5 (equal power, so dry and wet at 0.707), Feedback 0.4, and a
# synced dotted eighth, 375 ms at Ardour's default tempo of 120 BPM.
for format in VST3 LV2; do
    mkdir -p "$work/exports-$format"
    # Ardour at times takes a freshly scanned VST3 module for one changed since it
    # last looked and leaves it out until a rescan, as it asks a user to rescan.
    for attempt in 1 2 3 4; do
        ardour_step "$format" create && break
        grep -q 'is not among the' "$work/ardour-$format-create.log" \
            || fail "the $format session could not be created" "$work/ardour-$format-create.log"
        host vst3-rescan 60 env LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f "$home/.vst3/Kelvane.vst3"
    done
    grep -q KELVANE-ARDOUR-OK "$work/ardour-$format-create.log" \
        || fail "Ardour did not list Kelvane ($format) after $attempt scans" "$work/ardour-$format-create.log"
    for step in default set-mix restored; do
        ardour_step "$format" "$step" || fail "the $format session's step '$step' failed" "$work/ardour-$format-$step.log"
    done
    grep -hE '^(engine|listed|inserted|mix)' "$work"/ardour-"$format"-{create,set-mix,restored}.log | sed "s/^/  $format: /"

    exports="$work/exports-$format"
    python3 tools/daw/check-audio.py echo "$exports/default.wav" 0.5 0.4 375 > "$work/$format-default.txt" \
        || fail "the $format session's export does not hold the echo of the impulse" "$work/$format-default.txt"

    if [ "$format" = VST3 ]; then
        mix=$(sed -n 's/^mix read back:[[:space:]]*//p' "$work/ardour-$format-restored.log")
    else
        # An LV2 parameter reaches Ardour only as a property the plug-in sends on
        # change; the reopened session holds it in the plug-in state Ardour restored.
        mix=$(python3 tools/daw/check-audio.py lv2-state "$(find "$work/session-$format/plugins" -name state.ttl | sort | tail -n 1)" mix)
    fi
    awk -v m="$mix" 'BEGIN { exit !(m == 1) }' || fail "the reopened $format session gives Mix back as '$mix', not 1"
    python3 tools/daw/check-audio.py echo "$exports/restored.wav" 1 0.4 375 > "$work/$format-restored.txt" \
        || fail "the reopened $format session's export is not fully wet" "$work/$format-restored.txt"
    echo "Ardour, $format: the impulse's echo at 375 ms and level; Mix 1 saved, read back ($mix) and heard after reopening (session attempt $attempt)."
done

echo "Ardour's session tool aborted with a corrupted heap in $ardour_aborts steps, which ran again."
bash tools/daw/jalv-check.sh "$home/.lv2"

echo "All host checks passed in $((SECONDS - started)) s (including the install)."
