# One real GNOME Shell (X11, under Xvfb) for a test of its own, sourced by the scripts that run
# Tikora on it. Gives a scratch home, a logind mock on a system bus of its own (the shell does
# not start without logind), a session bus of its own that starts nothing and lets dbus-monitor
# watch the calls, and Xvfb; everything started is stopped when the script exits.
#   source gnome-shell-session.sh NAME TOOL...   (the tools the test needs besides these)
#   ... set up the shell's settings, then: start_gnome_shell
# The screen is 1024x600 unless SHELL_SCREEN gives another size (WIDTHxHEIGHT).
# Defines scratch, pids, fail, wait_until, has_owner, leave_overview and check_all_passed; the
# shell logs to $scratch/shell.log.

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tikora-gnome-$1.XXXXXX")
shift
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
has_owner() {
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner "$1" | grep -q true
}

for tool in gnome-shell Xvfb xdpyinfo dbus-daemon gdbus "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps --tests --install)"
done

dbus-daemon --session --nofork --address="unix:path=$scratch/system_bus" 2>/dev/null &
pids+=($!)
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$scratch/system_bus"
wait_until 10 test -S "$scratch/system_bus" || fail "no system bus"
/usr/bin/python3 -m dbusmock --system --template logind >/dev/null 2>&1 &
pids+=($!)

cat >"$scratch/session.conf" <<CONF
<busconfig>
  <type>session</type>
  <listen>unix:path=$scratch/session_bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
CONF
dbus-daemon --config-file="$scratch/session.conf" --nofork 2>/dev/null &
pids+=($!)
export DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/session_bus"
wait_until 10 test -S "$scratch/session_bus" || fail "no session bus"

# Xvfb picks a free display itself: other tests run theirs meanwhile.
Xvfb -displayfd 3 -screen 0 "${SHELL_SCREEN:-1024x600}x24" -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
pids+=($!)
wait_until 20 test -s "$scratch/display" || fail "Xvfb did not start"
export DISPLAY=":$(cat "$scratch/display")" NO_AT_BRIDGE=1 GSETTINGS_BACKEND=keyfile
wait_until 20 xdpyinfo || fail "Xvfb does not answer"

start_gnome_shell() {
    gnome-shell --x11 --replace >"$scratch/shell.log" 2>&1 &
    pids+=($!)
}

overview_active() {
    gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive | grep -q true
}
# The shell starts in its overview, which would cover the windows: once it is up (a loaded
# machine takes its time), it is left by Escape until it is gone. False when it stays.
leave_overview() {
    wait_until 60 overview_active || true
    for ((i = 0; i < 60; i++)); do
        overview_active || break
        xdotool key Escape
        sleep 0.5
    done
    ! overview_active
}

# A filter that matches nothing, or a case that skips, passes in the test program's eyes: the
# cases its log says it ran must be there and have passed. Sets ran and passed; PREFIX starts the
# failure's message.
check_all_passed() { # log [prefix]
    ran=$(sed -nE 's/^\[==========\] ([0-9]+) tests? from .* ran\..*/\1/p' "$1")
    passed=$(sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?\..*/\1/p' "$1")
    ((${ran:-0} > 0)) || fail "${2:-}the filter ran no test"
    ((${passed:-0} == ran)) || fail "${2:-}$ran tests ran, ${passed:-0} passed (skipped?)"
}
