// SPDX-License-Identifier: MIT
// The real program, started on a virtual X display: its window must appear, and be a
// window of its own to a window manager. Skipped where the virtual display or the X
// tools are not installed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Fixtures.h"
#include "Programs.h"

namespace {

// Starts the program, waits for a top-level window titled "Quorvane" (at most about ten
// seconds), then ends the program it started. Exit status 0 when the window was seen.
// In a sanitizer build, strict string checks are switched off for the program: the X
// keyboard library (libxkbcommon-x11) hands strndup a bounded buffer without a
// terminator, which those checks take for an overflow.
constexpr const char* kScript = R"(unset QT_QPA_PLATFORM
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
"$1" & pid=$!
seen=1
for i in $(seq 100); do
  if xwininfo -root -tree | grep -q '"Quorvane"'; then seen=0; break; fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit "$seen"
)";

TEST(ProgramSmokeTest, ShowsItsWindowOnAVirtualDisplay)
{
    if (!fixtures::HasTool("xvfb-run") || !fixtures::HasTool("xwininfo"))
        GTEST_SKIP() << "xvfb-run or xwininfo is not installed";
    fixtures::TempDir dir;
    const std::string text(kScript);
    const std::string script = dir.Write("smoke.sh", fixtures::Bytes(text.begin(), text.end()));
    const std::string log = dir.File("smoke.log");
    const int status = fixtures::RunOnVirtualDisplay(
        "sh '" + script + "' '" + QUORVANE_PROGRAM + "' >>'" + log + "' 2>&1", log,
        dir.File("started"));
    const fixtures::Bytes output = fixtures::ReadFile(log);
    EXPECT_EQ(status, 0) << std::string(output.begin(), output.end());
}

// Starts the program and prints what the X server holds about its window: the kind of
// window and the state a window manager reads, and whom it belongs to.
constexpr const char* kWindowPropertiesScript = R"(unset QT_QPA_PLATFORM
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
"$1" & pid=$!
window=
for i in $(seq 100); do
  window=$(xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) "Quorvane".*/\1/p' | head -n 1)
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
status=1
if [ -n "$window" ]; then
  sleep 0.5
  xprop -id "$window" _NET_WM_WINDOW_TYPE _NET_WM_STATE WM_TRANSIENT_FOR && status=0
else
  echo "no window titled Quorvane"
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit "$status"
)";

// A window manager and a task bar take the main dialog for a window of its own: a normal
// window, in no modal state, belonging to no other window.
TEST(ProgramSmokeTest, ItsWindowIsAnOrdinaryTopLevelWindowToTheWindowManager)
{
    if (!fixtures::HasTool("xvfb-run") || !fixtures::HasTool("xwininfo")
        || !fixtures::HasTool("xprop"))
        GTEST_SKIP() << "xvfb-run, xwininfo or xprop is not installed";
    fixtures::TempDir dir;
    const std::string text(kWindowPropertiesScript);
    const std::string script =
        dir.Write("properties.sh", fixtures::Bytes(text.begin(), text.end()));
    const std::string log = dir.File("properties.log");
    const int status = fixtures::RunOnVirtualDisplay(
        "sh '" + script + "' '" + QUORVANE_PROGRAM + "' >'" + log + "' 2>/dev/null", "/dev/null",
        dir.File("started"));
    const fixtures::Bytes bytes = fixtures::ReadFile(log);
    const std::string properties(bytes.begin(), bytes.end());
    ASSERT_EQ(status, 0) << properties;
    EXPECT_NE(properties.find("_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_NORMAL"),
              std::string::npos)
        << properties;
    EXPECT_EQ(properties.find("_NET_WM_STATE_MODAL"), std::string::npos) << properties;
    EXPECT_NE(properties.find("WM_TRANSIENT_FOR:  not found."), std::string::npos) << properties;
}

}  // namespace
