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
sleep 2
xdotool key Escape # leave the overview the shell starts in
xdotool mousemove 1000 580 # the pointer off the list: no hover differs between frames

QT_QPA_PLATFORM=xcb TIKORA_COMPOSITED_SCREEN=1 "$tests" --gtest_filter="$filter" \
    || fail "the list's frames did not all reach the screen"
