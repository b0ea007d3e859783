// SPDX-License-Identifier: MIT
// quorvane-cli: shows the frames and the ID3v1 tag of MPEG audio files, and changes or
// removes the tag. It shares the analysis and the report with the dialog program.

#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "CheckCommand.h"
#include "DefaultCodePage.h"
#include "EditCommand.h"
#include "ExitCode.h"
#include "FileSizeLimit.h"
#include "FileWalk.h"
#include "Messages.h"
#include "Options.h"
#include "Output.h"
#include "ShowCommand.h"
#include "Terminal.h"
#include "UndoCommand.h"
#ifdef _WIN32
#include "WindowsCommandLine.h"
#else
#include <sys/resource.h>
#endif

namespace {

// The folder walk holds a descriptor for each folder it is inside, and folders nest deeper
// than the usual soft limit of 1024 open files: the limit is raised to what the system
// permits this process.
void AllowAsManyOpenFilesAsPermitted()
{
#ifndef _WIN32
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        static_cast<void>(::setrlimit(RLIMIT_NOFILE, &limit));  // the old limit still works
    }
#endif
}

constexpr const char* kDescription =
    "Shows the MPEG audio frames and the ID3v1 tag of each FILE, "
    "or changes or removes the tag.";

constexpr const char* kFooter =
    "Without options each FILE is shown. The field options change only the "
    "fields given and keep every other byte of the tag the file holds when it "
    "is written; a file without a tag gets one. A FILE "
    "that does not exist is refused, and nothing is written while any value or "
    "FILE is wrong.\n\n"
    "On a terminal, control characters in names and tags are shown escaped "
    "(\\n, \\t, \\r, \\xHH); into a pipe or a file they stay as they are. In "
    "--json, a path that is not valid UTF-8 shows U+FFFD in \"path\" and comes "
    "whole, as hexadecimal bytes, in \"path_bytes\"."
#ifdef _WIN32
    " On Windows all output is UTF-8 into a pipe or a file, and text on a "
    "console; file names are opened by their Unicode names, so every name "
    "opens whatever the system's code page, and only one that holds a lone "
    "surrogate, which has no UTF-8 form, comes in \"path_bytes\" (as the "
    "bytes WTF-8 gives it)."
#endif
    "\n\n"
    "Exit status: 0 success, 1 a file could not be read or written or the "
    "output could not be written, 2 a wrong command line or value, 3 --check found a file "
    "damaged (whether or not another could not be read).";

// Prints CLI11's message (or the help) and gives the status that goes with it.
ExitCode UsageExit(const CLI::App& app, const CLI::Error& error)
{
    return app.exit(error) == 0 ? ExitCode::Success : ExitCode::Usage;
}

// The first option given that only an edit takes, or null.
const char* EditOnlyOptionGiven(const Options& options)
{
    return options.allowNonAudio   ? "--allow-non-audio"
        : options.dryRun           ? "--dry-run"
        : !options.undoLog.empty() ? "--undo-log"
        : options.keepTime         ? "--keep-mtime"
                                   : nullptr;
}

ExitCode ListGenres()
{
    std::cout << GenreList();
    return ExitCode::Success;
}

// What the walk met, besides the files.
struct WalkResult {
    bool complete = true;     // every folder was read whole
    std::size_t skipped = 0;  // entries left out on purpose, each named on standard error
};

// The files of the arguments, folders walked; what could not be read or was left out is
// said on standard error, and counted. A folder in which nothing was found is named, with
// how to widen the search.
WalkResult FindArgumentFiles(const Options& options, Command command, std::vector<FoundFile>& found,
                             RunTotals& totals)
{
    WalkOptions walk;
    walk.allFiles = options.allFiles;
    // For the progress line only.
    walk.sizes = (command == Command::Show || command == Command::Check) && IsTerminal(stderr);
    walk.forWriting = command == Command::Edit;
    WalkResult result;
    WalkListener listener;
    listener.problem = [&](const std::string& path, const std::string& cause) {
        PrintRefusal("'" + path + "': cannot be read: " + cause);
        ++totals.unreadable;
    };
    listener.skipped = [&](const std::string& path, const std::string& reason) {
        PrintRefusal("'" + path + "': skipped: " + reason);
        ++result.skipped;
    };
    listener.empty = [&](const std::string& folder) {
        PrintRefusal("'" + folder + "': no audio file found"
                     + (options.allFiles ? std::string()
                                         : " (it takes *.mp3, *.mp2, *.mp1 and *.mpa; "
                                           "--all-files takes every file)"));
    };
    result.complete = FindFiles(options.arguments, walk, found, listener);
    return result;
}

ExitCode Run(int argc, char** argv)
{
    CLI::App app{kDescription, kProgram};
    const codepage::PageChoice defaultPage = codepage::DefaultPageChoice();
    app.footer(std::string("Tag text is read and written in code page ")
               + std::to_string(codepage::Number(defaultPage.page)) + " (" + defaultPage.source
               + "; on Linux the code page of the locale's language, on Windows the system's); "
                 "--codepage chooses another.\n\n"
               + kFooter);
    Options options;
    DefineOptions(app, options);
    app.set_version_flag("--version", std::string(kProgram) + " " + QUORVANE_VERSION);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return UsageExit(app, error);
    }

    options.page = defaultPage.page;
    if (options.codepageOption->count() > 0
        && !codepage::FromNumber(options.codepageNumber, options.page))
        return UsageExit(app,
                         CLI::ValidationError("--codepage",
                                              std::to_string(options.codepageNumber)
                                                  + " is none of " + codepage::SupportedNumbers()));
    Command command = Command::Show;
    if (const auto conflict = ChooseCommand(options, command))
        return UsageExit(app, CLI::ExcludesError(conflict->first, conflict->second));
    const char* editOption = EditOnlyOptionGiven(options);
    if (editOption != nullptr && command != Command::Edit)
        return UsageExit(app,
                         CLI::ValidationError(editOption, "goes with a field option or --remove"));
    if (options.badOnly && command != Command::Check)
        return UsageExit(app, CLI::ValidationError("--bad-only", "goes with --check"));
    if (command == Command::ListGenres)
        return ListGenres();
    if (command != Command::Undo && options.arguments.empty())
        return UsageExit(app, CLI::RequiredError("FILE"));
    if (command == Command::Undo)
        return RunUndo(options);

    if (command == Command::Edit)
        KeepWritingWhenOutputFails();
    std::vector<FoundFile> found;
    RunTotals totals;
    const WalkResult walked = FindArgumentFiles(options, command, found, totals);
    if (command == Command::Show)
        return RunShow(options, found, totals);
    if (command == Command::Check)
        return RunCheck(options, found, totals);
    return RunEdit(options, found, walked.complete, walked.skipped);
}

// A file-size limit then fails a write, whose undo runs, instead of ending the program
// with part of a tag in the file; a deep folder does not run out of descriptors; and
// output that could not be written is a failure.
int RunAndCheckOutput(int argc, char** argv)
{
    IgnoreFileSizeLimitSignal();
    AllowAsManyOpenFilesAsPermitted();
    ExitCode status = Run(argc, argv);
    if (status == ExitCode::Success && !CheckOutput())
        status = ExitCode::Failure;
    return static_cast<int>(status);
}

}  // namespace

#ifdef _WIN32
// Windows starts the program with its UTF-16 command line (linked with -municode).
int wmain(int argc, wchar_t** argv)
{
    return RunWithUtf8Arguments(argc, argv, RunAndCheckOutput);
}
#else
int main(int argc, char** argv)
{
    return RunAndCheckOutput(argc, argv);
}
#endif
