#!/usr/bin/env bash
# Runs the on-screen tests (SessionListOnScreen, TaskListGrowsOnScreen, RulesEditorClicksOnScreen
# and AboutWindowOnScreen in ApplicationTests) on one real GNOME Shell (X11, under Xvfb), whose
# compositor draws the screen the test reads back; LIST_TESTS, a gtest filter, picks some of them.
#   list-on-gnome-shell.sh APPLICATION_TESTS [SCALE]
# At SCALE 2 the application draws at twice its size, on a screen large enough for its window.
# With TIKORA_SCREEN_DUMPS set to a folder, a load that fails leaves there the window as it painted
# itself and as the screen showed it.
set -euo pipefail
tests=$1
scale=${2:-1}
case $scale in
1) export SHELL_SCREEN=1920x1080 ;;
2) export SHELL_SCREEN=2560x1440 ;;
*) echo "scale 1 or 2, not $scale" >&2; exit 2 ;;
esac

source "$(dirname "$0")/gnome-shell-session.sh" list xdotool gsettings

# No notification banners: the shell's own (the screen lock it cannot offer) would cover the
# window's top, on a busy machine for as long as the test runs.
gsettings set org.gnome.desktop.notifications show-banners false
start_gnome_shell
wait_until 90 has_owner org.gnome.Shell || fail "GNOME Shell did not come up"
leave_overview || fail "the shell's overview does not go away"
# The pointer in the screen's corner, off the window: no hover differs between frames.
xdotool mousemove "$((${SHELL_SCREEN%x*} - 2))" "$((${SHELL_SCREEN#*x} - 2))"

on_screen='SessionListOnScreen.*:TaskListGrowsOnScreen.*:RulesEditorClicksOnScreen.*:AboutWindowOnScreen.*'
status=0
QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale TIKORA_COMPOSITED_SCREEN=1 \
    "$tests" --gtest_filter="${LIST_TESTS:-$on_screen}" 2>&1 \
    | tee "$scratch/tests.log" || status=$?
((status == 0)) || fail "the window's frames did not all reach the screen"
check_all_passed "$scratch/tests.log"
echo "$passed tests passed on GNOME Shell"
