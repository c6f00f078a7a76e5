#!/usr/bin/env bash
# Runs DropDownListsProcessTest (in ApplicationTests) in SESSIONS new GNOME Shell sessions (X11,
# under Xvfb, each started afresh with the AppIndicator extension): the launched Tikora's drop-down
# lists, opened by clicks, must reach the screen the shell's compositor draws. A session that
# keeps them off the screen does so at every try, and only some sessions do: hence several new
# sessions rather than more tries in one.
#   dropdowns-on-gnome-shell.sh APPLICATION_TESTS [SESSIONS]
# With TIKORA_SCREEN_DUMPS set to a folder, a list that does not reach the screen leaves there the
# list as its window holds it and as the screen showed it.
set -euo pipefail
tests=$1
sessions=${2:-4}

one_session() { # number
    export SHELL_SCREEN=1920x1080
    source "$(dirname "$0")/gnome-shell-session.sh" dropdowns xdotool gsettings
    [[ -d /usr/share/gnome-shell/extensions/ubuntu-appindicators@ubuntu.com ]] \
        || fail "the AppIndicator extension is missing (scripts/deps --tests --install)"
    # No notification banners: the shell's own would cover the top of the screen.
    gsettings set org.gnome.desktop.notifications show-banners false
    gsettings set org.gnome.shell enabled-extensions "['ubuntu-appindicators@ubuntu.com']"
    start_gnome_shell
    wait_until 90 has_owner org.kde.StatusNotifierWatcher \
        || fail "session $1: the AppIndicator watcher did not come up"
    overview_active() {
        gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
            --method org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive | grep -q true
    }
    # The shell starts in its overview, which would cover the windows: once it is up, it is left.
    wait_until 60 overview_active || true
    for ((i = 0; i < 60; i++)); do
        overview_active || break
        xdotool key Escape
        sleep 0.5
    done
    overview_active && fail "session $1: the shell's overview does not go away"
    xdotool mousemove 1900 1060

    status=0
    TIKORA_DESKTOP_SESSION=1 "$tests" --gtest_filter='DropDownListsProcessTest.*' 2>&1 \
        | tee "$scratch/tests.log" || status=$?
    ((status == 0)) || fail "session $1: a drop-down list did not reach the screen"
    # A case that skips, or a filter that matches nothing, passes in the program's eyes.
    ran=$(sed -nE 's/^\[==========\] ([0-9]+) tests? from .* ran\..*/\1/p' "$scratch/tests.log")
    passed=$(sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?\..*/\1/p' "$scratch/tests.log")
    ((${ran:-0} > 0)) || fail "session $1: the filter ran no test"
    ((${passed:-0} == ran)) || fail "session $1: $ran tests ran, ${passed:-0} passed (skipped?)"
}

for ((session = 1; session <= sessions; session++)); do
    # Each session in a subshell of its own: its shell, buses, X server and profile end with it.
    (one_session "$session") || exit 1
    echo "session $session: every list reached the screen"
done
echo "the lists reached the screen in all $sessions sessions"
