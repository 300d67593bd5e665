#!/usr/bin/env bash
# Checks Kelvane in real hosts:
# - Ardour 7 (Debian's): its VST3 scanner indexes Kelvane.vst3; then, for the VST3
#   and the LV2, a headless session on Ardour's Dummy backend plays a known impulse
#   through Kelvane and exports it (the echo must be at the delay and level the
#   defaults give), sets Mix to fully wet, saves, is reopened, gives the value back
#   and exports again (the dry impulse gone, the echoes louder), then automates
#   Feedback to 0, saves, is reopened and exports once more (no second echo);
# - jalv: loads Kelvane.lv2 as a JACK client of JACK's dummy driver and runs audio
#   through it for a few seconds, without errors.
# Ardour runs with a home folder of its own holding copies of the bundles, so
# every run starts as on a fresh machine. Every host process has a time limit; a
# failing step prints the host's own log.
#
#   daw-check.sh                        installs Kelvane (scripts/install.sh) and the
#                                       hosts, then checks the installed plug-ins
#   daw-check.sh VST3_BUNDLE LV2_BUNDLE checks these bundles as they are, in the
#                                       hosts installed; exits with 77 (skipped)
#                                       when a host is missing (the test suite's entry)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

started=$SECONDS
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ $# -eq 2 ]; then
    vst3=$(realpath "$1")
    lv2=$(realpath "$2")
    for tool in ardour7-lua jalv jackd; do
        if ! command -v "$tool" > /dev/null; then
            echo "SKIPPED: $tool is not installed (Debian packages ardour, jalv, jackd2); the host check did not run."
            exit 77
        fi
    done
elif [ $# -eq 0 ]; then
    bash scripts/install.sh
    echo
    vst3="$HOME/.vst3/Kelvane.vst3"
    lv2="$HOME/.lv2/Kelvane.lv2"
    printf 'Debian packages for the hosts ... '
    kelvane_install_packages ardour jalv jackd2 > "$work/packages.log" 2>&1 || { echo FAILED; cat "$work/packages.log"; exit 1; }
    echo done
else
    echo "usage: daw-check.sh [VST3_BUNDLE LV2_BUNDLE]" >&2
    exit 2
fi

home="$work/home"
mkdir -p "$home/.vst3" "$home/.lv2" "$home/.config/ardour7/scripts"
cp -R "$vst3" "$home/.vst3/Kelvane.vst3"
cp -R "$lv2" "$home/.lv2/Kelvane.lv2"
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
# headless session tool at times corrupts its heap, in about one process of four
# that exports, just as often with a session holding no Kelvane at all: it aborts
# (glibc's "corrupted size vs. prev_size", "munmap_chunk(): invalid pointer"), or,
# in an export, dies of a segmentation fault in free() as the export's format is
# destroyed. A step that ends so is run again, up to three times, and the crashes
# are counted.
ardour_aborts=0
ardour_step() {
    local log="$work/ardour-$1-$2.log" attempt status
    for attempt in 1 2 3; do
        status=0
        [ "$2" = create ] && rm -rf "$work/session-$1"
        # The shell's own report of an abort goes to the log too, and glibc's
        # report of the heap goes there rather than to a terminal the run may have.
        { LIBC_FATAL_STDERR_=1 HOME="$home" KELVANE_SESSION_DIR="$work/session-$1" KELVANE_EXPORT_DIR="$work/exports-$1" KELVANE_FORMAT="$1" \
            KELVANE_STEP="$2" timeout -k 10 180 ardour7-lua tools/daw/ardour-session.lua > "$log" 2>&1; } 2>> "$log" || status=$?
        grep -q KELVANE-ARDOUR-OK "$log" && return 0
        case "$status:$2" in
            134:*) grep -qE 'corrupted size|munmap_chunk|double free|free\(\): invalid' "$log" || return 1 ;;
            139:create | 139:set-mix | 139:automate) return 1 ;;
            139:*) ;;
            *) return 1 ;;
        esac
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
    for step in default set-mix restored automate automated; do
        ardour_step "$format" "$step" || fail "the $format session's step '$step' failed" "$work/ardour-$format-$step.log"
    done
    grep -hE '^(engine|listed|inserted|mix|feedback)' "$work"/ardour-"$format"-{create,set-mix,restored,automate}.log | sed "s/^/  $format: /"

    exports="$work/exports-$format"
    python3 tools/daw/check-audio.py echo "$exports/default.wav" 0.5 0.4 375 > "$work/$format-default.txt" \
        || fail "the $format session's export does not hold the echo of the impulse" "$work/$format-default.txt"

    mix=$(sed -n 's/^mix read back:[[:space:]]*//p' "$work/ardour-$format-restored.log")
    awk -v m="$mix" 'BEGIN { exit !(m == 1) }' || fail "the reopened $format session gives Mix back as '$mix', not 1"
    if [ "$format" = LV2 ]; then
        # Ardour keeps the port's value; the plug-in's own state, saved beside it, must agree.
        state=$(find "$work/session-$format/plugins" -name state.ttl | sort | tail -n 1)
        saved=$(python3 tools/daw/check-audio.py lv2-state "$state" mix)
        awk -v m="$saved" 'BEGIN { exit !(m == 1) }' || fail "the LV2 plug-in's saved state holds Mix as '$saved', not 1"
    fi
    python3 tools/daw/check-audio.py echo "$exports/restored.wav" 1 0.4 375 > "$work/$format-restored.txt" \
        || fail "the reopened $format session's export is not fully wet" "$work/$format-restored.txt"
    python3 tools/daw/check-audio.py echo "$exports/automated.wav" 1 0 375 > "$work/$format-automated.txt" \
        || fail "the $format session's Feedback automation is not heard" "$work/$format-automated.txt"
    echo "Ardour, $format: the impulse's echo at 375 ms and level; Mix 1 saved, read back ($mix) and heard after reopening; Feedback automated to 0 heard (session attempt $attempt)."
done

[ "$ardour_aborts" -eq 1 ] && steps="1 step, which" || steps="$ardour_aborts steps, which"
echo "Ardour's session tool crashed with a corrupted heap in $steps ran again."
bash tools/daw/jalv-check.sh "$home/.lv2"

echo "All host checks passed in $((SECONDS - started)) s$([ $# -eq 0 ] && echo " (including the install)")."
