#!/usr/bin/env bash
# Runs the session list's on-screen test (SessionListOnScreen in ApplicationTests) on one real
# GNOME Shell (X11, under Xvfb), whose compositor draws the screen the test reads back.
#   list-on-gnome-shell.sh APPLICATION_TESTS [GTEST_FILTER]
set -euo pipefail
tests=$1
filter=${2:-SessionListOnScreen.*}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tikora-gnome-list.XXXXXX")
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch"/{home,config,data,cache,runtime}
chmod 700 "$scratch/runtime"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
    XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime"
unset XDG_STATE_HOME

fail() {
    echo "FAILED: $*" >&2
    echo "--- shell log (end)" >&2; tail -40 "$scratch/shell.log" >&2 || true
    exit 1
}
wait_until() { # seconds command...
    local limit=$1; shift
    for ((i = 0; i < limit * 10; i++)); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    return 1
}

for tool in gnome-shell Xvfb gdbus xdotool; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps --tests --install)"
done

# GNOME Shell does not start without logind: a mock of it on a system bus of our own.
dbus-daemon --session --nofork --address="unix:path=$scratch/system_bus" 2>/dev/null &
pids+=($!)
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$scratch/system_bus"
wait_until 10 test -S "$scratch/system_bus" || fail "no system bus"
/usr/bin/python3 -m dbusmock --system --template logind >/dev/null 2>&1 &
pids+=($!)

# A session bus of our own that starts nothing.
dbus-daemon --session --nofork --address="unix:path=$scratch/session_bus" 2>/dev/null &
pids+=($!)
export DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/session_bus"
wait_until 10 test -S "$scratch/session_bus" || fail "no session bus"

# Xvfb picks a free display itself: other tests run theirs meanwhile.
Xvfb -displayfd 3 -screen 0 1024x600x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
pids+=($!)
wait_until 20 test -s "$scratch/display" || fail "Xvfb did not start"
export DISPLAY=":$(cat "$scratch/display")" NO_AT_BRIDGE=1 GSETTINGS_BACKEND=keyfile
wait_until 20 xdpyinfo || fail "Xvfb does not answer"

gnome-shell --x11 --replace >"$scratch/shell.log" 2>&1 &
pids+=($!)
has_owner() {
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner "$1" | grep -q true
}
wait_until 90 has_owner org.gnome.Shell || fail "GNOME Shell did not come up"
sleep 2
xdotool key Escape # leave the overview the shell starts in
xdotool mousemove 1000 580 # the pointer off the list: no hover differs between frames

QT_QPA_PLATFORM=xcb TIKORA_COMPOSITED_SCREEN=1 "$tests" --gtest_filter="$filter" \
    || fail "the list's frames did not all reach the screen"
