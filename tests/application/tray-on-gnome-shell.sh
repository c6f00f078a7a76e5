#!/usr/bin/env bash
# Launches Tikora again and again on one real GNOME Shell (X11, under Xvfb) with the AppIndicator
# extension, and checks each time that the extension set the tray item up: the watcher lists the
# item, the extension reads the item's menu (it does so only for an item it shows), and the
# shell's log has no complaint about the item. Launches alternate between 1x and 2x.
#   tray-on-gnome-shell.sh TIKORA [LAUNCHES]
set -euo pipefail
app=$1
launches=${2:-20}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tikora-gnome-tray.XXXXXX")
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

# GNOME Shell does not start without logind: a mock of it on a system bus of our own.
dbus-daemon --session --nofork --address="unix:path=$scratch/system_bus" 2>/dev/null &
pids+=($!)
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$scratch/system_bus"
wait_until 10 test -S "$scratch/system_bus" || fail "no system bus"
/usr/bin/python3 -m dbusmock --system --template logind >/dev/null 2>&1 &
pids+=($!)

# A session bus of our own that starts nothing, and lets dbus-monitor watch the calls.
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

for tool in gnome-shell Xvfb dbus-monitor gdbus gsettings; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps --tests --install)"
done
[[ -d /usr/share/gnome-shell/extensions/ubuntu-appindicators@ubuntu.com ]] \
    || fail "the AppIndicator extension is missing (scripts/deps --tests --install)"

# Xvfb picks a free display itself: other tests run theirs meanwhile.
Xvfb -displayfd 3 -screen 0 1024x600x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
pids+=($!)
wait_until 20 test -s "$scratch/display" || fail "Xvfb did not start"
export DISPLAY=":$(cat "$scratch/display")" NO_AT_BRIDGE=1 GSETTINGS_BACKEND=keyfile
wait_until 20 xdpyinfo || fail "Xvfb does not answer"

gsettings set org.gnome.shell enabled-extensions "['ubuntu-appindicators@ubuntu.com']"
gnome-shell --x11 --replace >"$scratch/shell.log" 2>&1 &
pids+=($!)
has_owner() {
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner "$1" | grep -q true
}
wait_until 90 has_owner org.kde.StatusNotifierWatcher || fail "the AppIndicator watcher did not come up"

dbus-monitor --address "$DBUS_SESSION_BUS_ADDRESS" \
    "type='method_call',interface='com.canonical.dbusmenu'" >"$scratch/menu-calls.log" 2>&1 &
pids+=($!)

# Past the first run, and no offer of a menu entry: nothing but the item comes up.
mkdir -p "$XDG_CONFIG_HOME/com.tikora.macos"
cat >"$XDG_CONFIG_HOME/com.tikora.macos/com.tikora.macos.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
<key>Prefs.defaultsInited</key><true/>
<key>WDDesktopEntryOfferSuppressed</key><true/>
</dict></plist>
PLIST

registered_items() {
    gdbus call --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher \
        --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher \
        RegisteredStatusNotifierItems
}
menu_read_by_shell() { # unique name of the item's owner
    grep -q "destination=$1 .*path=/MenuBar; interface=com.canonical.dbusmenu; member=GetLayout" \
        "$scratch/menu-calls.log"
}

for ((launch = 1; launch <= launches; launch++)); do
    scale=$((launch % 2 + 1))
    log="$scratch/app-$launch.log"
    shell_lines=$(wc -l <"$scratch/shell.log")
    QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale QT_LOGGING_RULES="tikora.*=true" "$app" >"$log" 2>&1 &
    pid=$!
    service="org.kde.StatusNotifierItem-$pid-1"
    wait_until 120 grep -q "tikora.app: launched" "$log" || { cat "$log" >&2; fail "launch $launch: no launch"; }
    wait_until 60 has_owner "$service" || fail "launch $launch: the item's name $service is not on the bus"
    owner=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.GetNameOwner "$service" | grep -o "':[^']*'" | tr -d "'")
    # The watcher names the item by its name or by its connection's unique name.
    listed="$service|$owner@"
    wait_until 60 sh -c "$(declare -f registered_items); registered_items | grep -Eq '$listed'" \
        || fail "launch $launch (${scale}x): the watcher does not list $service ($owner)"
    wait_until 60 menu_read_by_shell "$owner" \
        || fail "launch $launch (${scale}x): the extension never set the item up (its menu was not read)"
    complaints=$(tail -n +"$((shell_lines + 1))" "$scratch/shell.log" \
        | grep -iE "appindicator|StatusNotifierItem|tikora|$service|$owner" \
        | grep -iE "warn|error|critical|impossible|failed|invalid" || true)
    [[ -z "$complaints" ]] || fail "launch $launch (${scale}x): the shell complained: $complaints"
    kill -TERM "$pid"
    wait "$pid" || true
    wait_until 30 sh -c "! { $(declare -f registered_items); registered_items | grep -Eq '$listed'; }" \
        || fail "launch $launch: the item stayed listed after the quit"
    echo "launch $launch (${scale}x): the item came up"
done
echo "all $launches launches showed the item"
