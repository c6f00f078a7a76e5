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
# The pointer in the screen's corner, off the window: no hover differs between frames.
xdotool mousemove "$((${SHELL_SCREEN%x*} - 2))" "$((${SHELL_SCREEN#*x} - 2))"

on_screen='SessionListOnScreen.*:TaskListGrowsOnScreen.*:RulesEditorClicksOnScreen.*:AboutWindowOnScreen.*'
status=0
QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale TIKORA_COMPOSITED_SCREEN=1 \
    "$tests" --gtest_filter="${LIST_TESTS:-$on_screen}" 2>&1 \
    | tee "$scratch/tests.log" || status=$?
((status == 0)) || fail "the window's frames did not all reach the screen"
# A filter that matches nothing, or a case that skips, passes in the program's eyes: the cases it
# says it ran must be there and have passed.
ran=$(sed -nE 's/^\[==========\] ([0-9]+) tests? from .* ran\..*/\1/p' "$scratch/tests.log")
passed=$(sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?\..*/\1/p' "$scratch/tests.log")
((${ran:-0} > 0)) || fail "the filter ran no test"
((${passed:-0} == ran)) || fail "$ran tests ran, ${passed:-0} passed (skipped?)"
echo "$passed tests passed on GNOME Shell"
