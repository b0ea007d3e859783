// SPDX-License-Identifier: MIT
#include "CheckCommand.h"

#include <cstdio>
#include <string>

#include "Messages.h"
#include "Output.h"
#include "ShowFiles.h"
#include "StreamCheck.h"
#include "Terminal.h"

namespace {

using Json = nlohmann::ordered_json;

// A line holds the first few problems in full; the rest are counted, and --json lists
// every one the check kept.
constexpr std::size_t kProblemsOnALine = 3;

// Sums, over the problem kinds, the counts of those the check found but did not keep in
// `problems`.
std::int64_t DroppedTotal(const CheckResult& result)
{
    std::int64_t total = 0;
    for (const std::int64_t n : result.dropped)
        total += n;
    return total;
}

// "song.mp3: ok", "song.mp3: damaged: <the first problem>; <the second>; and 12 more".
std::string CheckLine(const std::string& path, const CheckResult& result)
{
    std::string line = path + ": " + CheckVerdictName(result.verdict);
    const std::size_t shown = std::min(result.problems.size(), kProblemsOnALine);
    for (std::size_t i = 0; i < shown; ++i)
        line += (i == 0 ? ": " : "; ") + result.problems[i].text;
    // Counts the kept problems that did not fit on the line plus those never kept: with 5 kept and
    // 7 dropped, 3 are shown and the line ends "; and 9 more problems". `shown` is at most the
    // size, so the unsigned subtraction cannot wrap.
    const std::int64_t more =
        static_cast<std::int64_t>(result.problems.size() - shown) + DroppedTotal(result);
    if (more > 0)
        line += "; and " + std::to_string(more) + " more problem" + (more == 1 ? "" : "s");
    return line;
}

// A file that could not be opened gets its path and "opened": false but no "check" object, so a
// reader has to look at "opened" first.
Json CheckJson(const std::string& path, const CheckResult& result)
{
    Json line = PathJson(path);
    line["opened"] = result.opened;
    if (!result.opened)
        return line;
    Json problems = Json::array();
    for (const CheckProblem& problem : result.problems) {
        problems.push_back(Json{{"kind", ProblemKindName(problem.kind)},
                                {"offset", problem.offset},
                                {"text", problem.text}});
    }
    Json dropped = Json::object();
    // `dropped` is indexed by the numeric value of ProblemKind, which the cast relies on. Kinds
    // with a count of zero are left out, so "more_problems" is an empty object when nothing was
    // dropped.
    for (std::size_t k = 0; k < kProblemKindCount; ++k) {
        if (result.dropped[k] != 0)
            dropped[ProblemKindName(static_cast<ProblemKind>(k))] = result.dropped[k];
    }
    line["check"] = Json{{"verdict", CheckVerdictName(result.verdict)},
                         {"problems", problems},
                         {"more_problems", dropped},
                         {"frames", result.facts.frames},
                         {"seconds", result.facts.seconds}};
    return line;
}

// Larger is worse; whatever is neither Ok nor Warning counts as 2.
int VerdictNumber(CheckVerdict verdict)
{
    return verdict == CheckVerdict::Ok ? 0 : verdict == CheckVerdict::Warning ? 1 : 2;
}

// The file's JSON line, as the output takes it.
std::string JsonOutput(const std::string& path, const CheckResult& result, bool outTerminal)
{
    // The indent of -1 keeps the object on one line. With the replace handler, bytes that are not
    // valid UTF-8 become replacement characters; the default handler would throw.
    const std::string text =
        CheckJson(path, result).dump(-1, ' ', false, Json::error_handler_t::replace);
    return (outTerminal ? EscapeJsonForTerminal(text) : text) + "\n";
}

// What one file shows. Runs on a worker thread, with the worker's file system.
FileShown CheckOne(const std::string& path, const Options& options, bool outTerminal,
                   NativeFileSystem& files)
{
    FileShown shown;
    const CheckResult result = CheckFile(path, files);
    if (!result.opened) {
        shown.failed = true;
        shown.error =
            RefusalLine(RefusalOf(path, result.openError, "cannot be opened for reading"));
        if (options.json)
            shown.out = JsonOutput(path, result, outTerminal);
        return shown;
    }
    // Set before the `badOnly` return, so a sound file that prints nothing still hands back its
    // verdict, frames and seconds.
    shown.verdict = VerdictNumber(result.verdict);
    shown.frames = static_cast<std::uint64_t>(result.facts.frames);
    shown.seconds = result.facts.seconds;
    if (options.badOnly && result.verdict == CheckVerdict::Ok)
        return shown;
    if (options.json) {
        shown.out = JsonOutput(path, result, outTerminal);
    } else {
        // The newline is added after the escaping, so it stays a real line end.
        const std::string line = CheckLine(path, result);
        shown.out = (outTerminal ? EscapeForTerminal(line) : line) + "\n";
    }
    return shown;
}

}  // namespace

ExitCode RunCheck(const Options& options, const std::vector<FoundFile>& files,
                  const RunTotals& walked)
{
    const bool outTerminal = IsTerminal(stdout);
    bool outputFailed = false;
    // Starts from the walk's counts; ShowInOrder gets the same object again as the place for its
    // results, which the exit code below reads.
    RunTotals totals = walked;
    totals.checking = true;
    const bool good = ShowInOrder(
        files, options.workers, "",
        [&options, outTerminal](const std::string& path, NativeFileSystem& fileSystem) {
            return CheckOne(path, options, outTerminal, fileSystem);
        },
        [&outputFailed] {
            outputFailed = !CheckOutput();
            return !outputFailed;
        },
        kProgram, totals, &totals);
    // Damage is tested first, so it decides the exit code even when the output failed or another
    // file could not be opened.
    if (totals.damaged > 0)
        return ExitCode::Damaged;
    if (outputFailed)
        return ExitCode::Failure;
    return good && walked.unreadable == 0 ? ExitCode::Success : ExitCode::Failure;
}
