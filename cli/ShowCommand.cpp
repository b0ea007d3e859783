// SPDX-License-Identifier: MIT
#include "ShowCommand.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "InfoReport.h"
#include "Messages.h"
#include "MpegAudioFile.h"
#include "Output.h"
#include "ShowFiles.h"
#include "Terminal.h"

namespace {

// Where the shown bytes go: a terminal gets control characters escaped.
struct Streams {
    bool outTerminal = false;
    bool errTerminal = false;
    codepage::Page page = codepage::Page::Windows1252;  // of the tags' text
};

// The report of one file as shown on a stream: a terminal gets the path's control
// characters escaped (the report names the file by the record's name when it opened).
std::string ReportShown(const CMpegAudioFile& record, bool opened, const std::string& path,
                        bool terminal)
{
    if (!terminal)
        return WithPlatformLineEnds(BuildInfoReport(record, opened, path));
    CMpegAudioFile shown = record;
    shown.m_strFileName = EscapeForTerminal(record.m_strFileName);
    return WithPlatformLineEnds(BuildInfoReport(shown, opened, EscapeForTerminal(path)));
}

// What one file shows: its report and tag, or its JSON line, and the report's error line
// when it cannot be opened. Runs on a worker thread: everything here is its own.
FileShown ShowFile(const std::string& path, bool json, Streams streams, NativeFileSystem& files)
{
    FileShown shown;
    CMpegAudioFile record("");
    StreamTotals totals;
    const bool opened = record.Analyze(path, files, totals);
    if (!opened) {
        shown.error = ReportShown(record, opened, path, streams.errTerminal);
        shown.failed = true;
    }
    if (json) {
        const std::string line = JsonLine(record, opened, path, streams.page);
        shown.out = (streams.outTerminal ? EscapeJsonForTerminal(line) : line) + '\n';
    } else if (opened) {
        shown.out = ReportShown(record, opened, path, streams.outTerminal)
            + TagSection(record, streams.page, streams.outTerminal);
    }
    shown.frames = static_cast<std::uint64_t>(totals.frames);
    shown.seconds = totals.seconds;
    return shown;
}

}  // namespace

ExitCode RunShow(const Options& options, const std::vector<FoundFile>& files,
                 const RunTotals& walked)
{
    const Streams streams{IsTerminal(stdout), IsTerminal(stderr), options.page};
    const bool json = options.json;
    bool outputFailed = false;
    const bool good = ShowInOrder(
        files, options.workers, json ? "" : "\n",
        [json, streams](const std::string& path, NativeFileSystem& files) {
            return ShowFile(path, json, streams, files);
        },
        [&outputFailed] {
            outputFailed = !CheckOutput();
            return !outputFailed;
        },
        kProgram, walked);
    if (outputFailed)
        return ExitCode::Failure;
    return good && walked.unreadable == 0 ? ExitCode::Success : ExitCode::Failure;
}
