// The real program, started on a virtual X display: its window must appear. Skipped
// where the virtual display or the window lister is not installed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Fixtures.h"

namespace {

bool Installed(const std::string& tool)
{
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Starts the program, waits for a top-level window titled "Quorvane" (at most about ten
// seconds), then ends the program it started. Exit status 0 when the window was seen.
constexpr const char* kScript = R"(unset QT_QPA_PLATFORM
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
    if (!Installed("xvfb-run") || !Installed("xwininfo"))
        GTEST_SKIP() << "xvfb-run or xwininfo is not installed";
    fixtures::TempDir dir;
    const std::string script =
        dir.Write("smoke.sh", fixtures::Bytes(kScript, kScript + std::char_traits<char>::length(kScript)));
    const std::string command = "xvfb-run -a sh '" + script + "' '" QUORVANE_PROGRAM "' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace
