#!/bin/sh
# SPDX-License-Identifier: MIT
# The real quorvane.exe under Wine on a virtual X display (Xvfb), in a Wine desktop of
# its own that draws on X (the test prefix's default is the null display driver): its
# window must appear, close with its close box, and the program then end. A helper
# started in that desktop starts the program, finds the window by its title and closes it.
#   WineSmoke.sh WINE quorvane.exe quorvane_find_window.exe
set -u
wine=$1 program=$2 finder=$3
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run is not installed"
  exit 0
fi
export WINEDEBUG=-all
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-smoke.XXXXXX")
trap 'rm -rf "$work"' EXIT
desktop="/desktop=quorvane-smoke-$$,640x480,x11"
cat >"$work/smoke.sh" <<SCRIPT
"$wine" explorer $desktop "$finder" "$program" Quorvane >"$work/finder.log" 2>&1 </dev/null
SCRIPT
# xvfb-run -a can lose the race for a display number to another server starting at the
# same moment; a second start settles that.
for attempt in 1 2; do
  xvfb-run -a sh "$work/smoke.sh" >"$work/xvfb.log" 2>&1 </dev/null
  grep -q ended "$work/finder.log" 2>/dev/null && break
done
cat "$work/finder.log" "$work/xvfb.log" 2>/dev/null
grep -q ended "$work/finder.log"
