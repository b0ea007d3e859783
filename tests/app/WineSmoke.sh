#!/bin/sh
# The real quorvane.exe under Wine on a virtual X display (Xvfb), in a Wine desktop of
# its own that draws on X (the test prefix's default is the null display driver): its
# window must appear. A second program in the same desktop looks for it by its title.
#   WineSmoke.sh WINE quorvane.exe quorvane_find_window.exe
set -u
wine=$1 program=$2 finder=$3
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run is not installed"
  exit 0
fi
export WINEDEBUG=-all
desktop="/desktop=quorvane-smoke-$$,640x480,x11"
cat >"${TMPDIR:-/tmp}/quorvane-smoke-$$.sh" <<SCRIPT
"$wine" explorer $desktop "$program" & pid=\$!
"$wine" explorer $desktop "$finder" Quorvane
kill \$pid 2>/dev/null
wait \$pid 2>/dev/null
SCRIPT
# xvfb-run -a can lose the race for a display number to another server starting at the
# same moment; a second start settles that.
for attempt in 1 2; do
  output=$(xvfb-run -a sh "${TMPDIR:-/tmp}/quorvane-smoke-$$.sh" 2>&1)
  case $output in *found*) break ;; esac
done
rm -f "${TMPDIR:-/tmp}/quorvane-smoke-$$.sh"
echo "$output"
case $output in *found*) exit 0 ;; *) exit 1 ;; esac
