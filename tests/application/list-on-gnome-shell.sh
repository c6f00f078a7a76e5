#!/usr/bin/env bash
# Runs the session list's on-screen test (SessionListOnScreen in ApplicationTests) on one real
# GNOME Shell (X11, under Xvfb), whose compositor draws the screen the test reads back.
#   list-on-gnome-shell.sh APPLICATION_TESTS [GTEST_FILTER]
set -euo pipefail
tests=$1
filter=${2:-SessionListOnScreen.*}

source "$(dirname "$0")/gnome-shell-session.sh" list xdotool

start_gnome_shell
wait_until 90 has_owner org.gnome.Shell || fail "GNOME Shell did not come up"
overview_active() {
    gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive | grep -q true
}
# The shell starts in its overview, which would cover the window: once it is up (a loaded
# machine takes its time), it is left, and the test waits until it is gone.
wait_until 60 overview_active || true
for ((i = 0; i < 60; i++)); do
    overview_active || break
    xdotool key Escape
    sleep 0.5
done
overview_active && fail "the shell's overview does not go away"
xdotool mousemove 1000 580 # the pointer off the list: no hover differs between frames

QT_QPA_PLATFORM=xcb TIKORA_COMPOSITED_SCREEN=1 "$tests" --gtest_filter="$filter" \
    || fail "the list's frames did not all reach the screen"
