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
    leave_overview || fail "session $1: the shell's overview does not go away"
    xdotool mousemove 1900 1060

    status=0
    TIKORA_DESKTOP_SESSION=1 "$tests" --gtest_filter='DropDownListsProcessTest.*' 2>&1 \
        | tee "$scratch/tests.log" || status=$?
    ((status == 0)) || fail "session $1: a drop-down list did not reach the screen"
    check_all_passed "$scratch/tests.log" "session $1: "
}

for ((session = 1; session <= sessions; session++)); do
    # Each session in a subshell of its own: its shell, buses, X server and profile end with it.
    (one_session "$session") || exit 1
    echo "session $session: every list reached the screen"
done
echo "the lists reached the screen in all $sessions sessions"
