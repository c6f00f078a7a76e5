#!/usr/bin/env bash
# Launches Tikora again and again on one real GNOME Shell (X11, under Xvfb) with the AppIndicator
# extension, and checks each time that the extension set the tray item up: the watcher lists the
# item, the extension reads the item's menu (it does so only for an item it shows), and the
# shell's log has no complaint about the item. Launches alternate between 1x and 2x.
#   tray-on-gnome-shell.sh TIKORA [LAUNCHES]
set -euo pipefail
app=$1
launches=${2:-20}

source "$(dirname "$0")/gnome-shell-session.sh" tray dbus-monitor gsettings
[[ -d /usr/share/gnome-shell/extensions/ubuntu-appindicators@ubuntu.com ]] \
    || fail "the AppIndicator extension is missing (scripts/deps --tests --install)"

gsettings set org.gnome.shell enabled-extensions "['ubuntu-appindicators@ubuntu.com']"
start_gnome_shell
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
    # A quit is part of each launch: a crash or a sanitizer's report on the way out fails it.
    kill -TERM "$pid"
    status=0
    wait "$pid" || status=$?
    ((status == 0)) || { tail -40 "$log" >&2; fail "launch $launch (${scale}x): Tikora ended with status $status at its quit"; }
    wait_until 30 sh -c "! { $(declare -f registered_items); registered_items | grep -Eq '$listed'; }" \
        || fail "launch $launch: the item stayed listed after the quit"
    echo "launch $launch (${scale}x): the item came up"
done
echo "all $launches launches showed the item"
