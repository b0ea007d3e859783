// quorvane-cli: shows the frames and the ID3v1 tag of MPEG audio files, and changes or
// removes the tag. It shares the analysis and the report with the dialog program.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "Cp1252.h"
#include "ExitCode.h"
#include "FileSizeLimit.h"
#include "FileWalk.h"
#include "InfoReport.h"
#include "MpegAudioFile.h"
#include "NativeFileSystem.h"
#include "Output.h"
#include "ParallelRun.h"
#include "ShowFiles.h"
#include "TagEdit.h"
#include "Terminal.h"
#ifdef _WIN32
#include "WindowsCommandLine.h"
#endif

namespace {

constexpr const char* kProgram = "quorvane-cli";

// The options that take tag text, with the field each one fills.
struct TextOption {
    const char* flag;
    const char* help;
    std::optional<std::string> TagEdit::*field;
};
constexpr TextOption kTextOptions[] = {
    {"--title", "Set the title (30 characters)", &TagEdit::title},
    {"--artist", "Set the artist (30 characters)", &TagEdit::artist},
    {"--album", "Set the album (30 characters)", &TagEdit::album},
    {"--year", "Set the year (4 characters)", &TagEdit::year},
    {"--comment", "Set the comment (28 characters with a track, else 30)", &TagEdit::comment},
};
constexpr std::size_t kTextOptionCount = std::size(kTextOptions);

struct Arguments {
    std::vector<std::string> files;
    bool json = false;
    bool remove = false;
    bool listGenres = false;
    bool allFiles = false;
    std::size_t workers = DefaultWorkerCount();
    std::string text[kTextOptionCount];
    CLI::Option* textGiven[kTextOptionCount] = {};
    std::string track, genre;
    CLI::Option* trackGiven = nullptr;
    CLI::Option* genreGiven = nullptr;

    // The first field option given, or "" when none is.
    std::string FirstFieldOption() const
    {
        for (std::size_t i = 0; i < kTextOptionCount; ++i) {
            if (*textGiven[i])
                return kTextOptions[i].flag;
        }
        return *trackGiven ? "--track" : *genreGiven ? "--genre" : "";
    }
};

// Each command does one thing: show (as text or JSON), change fields, remove the tag, or
// list the genres. The first pair of options that asks for two of them, or nullopt.
// (Checked here rather than by CLI11, whose help would list every pair.)
using OptionPair = std::pair<std::string, std::string>;
std::optional<OptionPair> ConflictingOptions(const Arguments& args)
{
    const std::string field = args.FirstFieldOption();
    if (args.listGenres) {
        const std::string other = args.json ? "--json"
            : args.remove                   ? "--remove"
            : !field.empty()                ? field
            : !args.files.empty()           ? "FILE"
                                            : "";
        if (!other.empty())
            return OptionPair{"--list-genres", other};
    }
    if (args.remove && !field.empty())
        return OptionPair{"--remove", field};
    if (args.json && (args.remove || !field.empty()))
        return OptionPair{"--json", args.remove ? "--remove" : field};
    return std::nullopt;
}

void DefineOptions(CLI::App& app, Arguments& args)
{
    app.add_option("FILE", args.files, "MPEG audio files, or folders to walk")->type_name("");
    app.add_flag("--json", args.json, "Print one JSON object per file, one per line");
    app.add_flag("--all-files", args.allFiles,
                 "In folders, take every regular file (else *.mp3, *.mp2, *.mp1, *.mpa)");
    app.add_option("-j,--jobs", args.workers, "Analyse N files at once (default: one a processor)")
        ->type_name("N")
        ->check(CLI::Range(1, 1024));
    for (std::size_t i = 0; i < kTextOptionCount; ++i) {
        args.textGiven[i] = app.add_option(kTextOptions[i].flag, args.text[i], kTextOptions[i].help)
                                ->type_name("TEXT");
    }
    args.trackGiven =
        app.add_option("--track", args.track, "Set the track number (1-255; 0 for none)")
            ->type_name("NUMBER");
    args.genreGiven =
        app.add_option("--genre", args.genre, "Set the genre by name or number, or none")
            ->type_name("NAME|INDEX|none");
    app.add_flag("--remove", args.remove, "Remove the ID3v1 tag");
    app.add_flag("--list-genres", args.listGenres, "Print the genre names with their numbers");
    app.set_version_flag("--version", std::string(kProgram) + " " + QUORVANE_VERSION);
}

// Prints CLI11's message (or the help) and gives the status that goes with it.
ExitCode UsageExit(const CLI::App& app, const CLI::Error& error)
{
    return app.exit(error) == 0 ? ExitCode::Success : ExitCode::Usage;
}

// Messages quote paths and values as given; on a terminal their control characters
// are escaped.
std::string ForStandardError(const std::string& text)
{
    return IsTerminal(stderr) ? EscapeForTerminal(text) : text;
}

void PrintRefusal(const std::string& message)
{
    std::cerr << kProgram << ": " << ForStandardError(message) << '\n';
}

void PrintWarning(const std::string& message)
{
    std::cerr << kProgram << ": warning: " << ForStandardError(message) << '\n';
}

// Output that did not reach its file is a failure, not a silent success: a script would
// take a cut report or a half-written JSON line for the whole.
bool CheckOutput()
{
    std::string cause;
    if (StandardOutputWritten(cause))
        return true;
    PrintRefusal("the output could not be written" + (cause.empty() ? "" : ": " + cause));
    return false;
}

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

// Where the shown bytes go: a terminal gets control characters escaped.
struct Streams {
    bool outTerminal = false;
    bool errTerminal = false;
};

// What one file shows: its report and tag, or its JSON line, and the report's error line
// when it cannot be opened. Runs on a worker thread: everything here is its own.
FileShown ShowFile(const std::string& path, bool json, Streams streams)
{
    FileShown shown;
    CMpegAudioFile record("");
    const bool opened = record.Analyze(path);
    if (!opened) {
        shown.error = ReportShown(record, opened, path, streams.errTerminal);
        shown.failed = true;
    }
    if (json) {
        const std::string line = JsonLine(record, opened, path);
        shown.out = (streams.outTerminal ? EscapeJsonForTerminal(line) : line) + '\n';
    } else if (opened) {
        shown.out = ReportShown(record, opened, path, streams.outTerminal)
            + TagSection(record, streams.outTerminal);
    }
    shown.frames = record.m_nFrames;
    shown.seconds = static_cast<std::uint64_t>(std::max<std::int32_t>(record.m_nLength, 0));
    return shown;
}

ExitCode ShowFiles(const std::vector<FoundFile>& files, bool json, std::size_t workers,
                   const RunTotals& walked)
{
    const Streams streams{IsTerminal(stdout), IsTerminal(stderr)};
    bool outputFailed = false;
    const bool good = ShowInOrder(
        files, workers, json ? "" : "\n",
        [json, streams](const std::string& path) { return ShowFile(path, json, streams); },
        [&outputFailed] {
            outputFailed = !CheckOutput();
            return !outputFailed;
        },
        kProgram, walked);
    if (outputFailed)
        return ExitCode::Failure;
    return good && walked.unreadable == 0 ? ExitCode::Success : ExitCode::Failure;
}

// Turns the field options into tag bytes; false after printing every bad value.
bool BuildEdit(const Arguments& args, TagEdit& edit)
{
    bool good = true;
    for (std::size_t i = 0; i < kTextOptionCount; ++i) {
        if (!*args.textGiven[i])
            continue;
        std::string bytes;
        if (TagBytesFromUtf8(args.text[i], bytes)) {
            edit.*kTextOptions[i].field = bytes;
        } else {
            PrintRefusal(std::string(kTextOptions[i].flag) + ": \"" + args.text[i]
                         + "\" holds characters an ID3v1 tag cannot hold"
                           " (it takes Windows-1252 text)");
            good = false;
        }
    }
    std::int32_t number = 0;
    if (*args.trackGiven) {
        if (ParseTrack(args.track, number)) {
            edit.track = number;
        } else {
            PrintRefusal("--track: \"" + args.track + "\" is not a whole number");
            good = false;
        }
    }
    if (*args.genreGiven) {
        if (ParseGenre(args.genre, number)) {
            edit.genre = number;
        } else {
            PrintRefusal("--genre: unknown genre \"" + args.genre
                         + "\"; --list-genres shows the names and numbers");
            good = false;
        }
    }
    return good;
}

// What went wrong with `path`, by the cause the file system gave: a missing path and one
// that is no regular file are named as such, anything else is `failure`, followed by the
// cause where the system named one.
std::string RefusalOf(const std::string& path, FileError cause, const std::string& failure)
{
    const std::string quoted = "'" + path + "': ";
    if (cause == FileError::NotFound || cause == FileError::NotRegular)
        return quoted + CauseText(cause);
    const char* words = CauseText(cause);
    return quoted + failure + (words != nullptr ? std::string(": ") + words : "");
}

// Checks a path to be written and reads its current tag into `record`. Unlike the
// dialog, a path that does not exist is refused: a mistyped name must not become a file.
bool ReadFileToEdit(const std::string& path, CMpegAudioFile& record)
{
    NativeFileSystem files;
    if (record.Analyze(path, files))
        return true;
    PrintRefusal(RefusalOf(path, files.LastError(), "cannot be opened for reading"));
    return false;
}

// Writes the given fields, or removes the tag. The file must exist at this moment (a
// name removed since the check is not made again), and the fields not given keep the
// bytes the file holds now, read under the write's exclusive lock: an edit made by
// another command meanwhile stays.
bool WriteEdit(const std::string& path, CMpegAudioFile& record, const TagEdit& edit, bool remove)
{
    NativeFileSystem files;
    TagWriteOptions options;
    options.createMissing = false;
    options.fields = FieldsOf(edit);
    if (record.WriteTag(path, remove, files, options))
        return true;
    PrintRefusal(
        RefusalOf(path, files.LastError(),
                  std::string("the tag could not be ") + (remove ? "removed" : "written")));
    return false;
}

void WarnAboutCuts(const std::string& path, const CMpegAudioFile& record)
{
    for (const FieldCut& cut : FieldsToCut(record)) {
        PrintWarning("'" + path + "': the " + cut.field + " is cut to " + std::to_string(cut.place)
                     + " characters: \"" + cp1252::ToUtf8(cut.kept) + "\"");
    }
}

// `filesComplete` is false when a folder could not be walked whole: then nothing is written.
ExitCode EditFiles(const Arguments& args, bool filesComplete)
{
    TagEdit edit;
    bool good = BuildEdit(args, edit);
    const ExitCode refusal = good ? ExitCode::Failure : ExitCode::Usage;
    std::vector<CMpegAudioFile> records(args.files.size(), CMpegAudioFile(""));
    for (std::size_t i = 0; i < args.files.size(); ++i)
        good = ReadFileToEdit(args.files[i], records[i]) && good;
    if (!good || !filesComplete) {
        PrintRefusal("nothing was written");
        return refusal;
    }

    if (edit.track && StoredTrack(*edit.track) != *edit.track) {
        PrintWarning("track " + std::to_string(*edit.track) + " is stored as "
                     + std::to_string(StoredTrack(*edit.track)) + " (a tag holds 0 to 255)");
    }
    ExitCode status = ExitCode::Success;
    for (std::size_t i = 0; i < args.files.size(); ++i) {
        const std::string& path = args.files[i];
        CMpegAudioFile& record = records[i];
        ApplyEdit(edit, record);
        if (!args.remove)
            WarnAboutCuts(path, record);
        if (!WriteEdit(path, record, edit, args.remove))
            status = ExitCode::Failure;
    }
    return status;
}

ExitCode Run(int argc, char** argv)
{
    CLI::App app{
        "Shows the MPEG audio frames and the ID3v1 tag of each FILE, "
        "or changes or removes the tag.",
        kProgram};
    app.footer(
        "Without options each FILE is shown. The field options change only the "
        "fields given and keep every other byte of the tag the file holds when it "
        "is written; a file without a tag gets one. Tag text is Windows-1252. A FILE "
        "that does not exist is refused, and nothing is written while any value or "
        "FILE is wrong.\n\n"
        "On a terminal, control characters in names and tags are shown escaped "
        "(\\n, \\t, \\r, \\xHH); into a pipe or a file they stay as they are. In "
        "--json, a path that is not valid UTF-8 shows U+FFFD in \"path\" and comes "
        "whole, as hexadecimal bytes, in \"path_bytes\".\n\n"
        "Exit status: 0 success, 1 a file could not be read or written or the "
        "output could not be written, 2 a wrong command line or value.");
    Arguments args;
    DefineOptions(app, args);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return UsageExit(app, error);
    }

    if (const auto conflict = ConflictingOptions(args))
        return UsageExit(app, CLI::ExcludesError(conflict->first, conflict->second));
    if (args.listGenres) {
        std::cout << GenreList();
        return ExitCode::Success;
    }
    if (args.files.empty())
        return UsageExit(app, CLI::RequiredError("FILE"));
#ifdef _WIN32
    // Windows opens files by their ANSI code-page names; a name the code page cannot
    // hold is refused before any file is read or written.
    const std::vector<std::string> unopenable = ConvertPathsToAnsiCodePage(args.files);
    for (const std::string& path : unopenable)
        PrintRefusal(AnsiCodePageRefusal(path));
    if (!unopenable.empty()) {
        PrintRefusal("nothing was read or written");
        return ExitCode::Failure;
    }
#endif

    const bool editing = args.remove || !args.FirstFieldOption().empty();
    WalkOptions walk;
    walk.allFiles = args.allFiles;
    walk.sizes = !editing && IsTerminal(stderr);  // for the progress line only
    std::vector<FoundFile> found;
    RunTotals totals;
    const bool complete =
        FindFiles(args.files, walk, found, [&](const std::string& path, const std::string& cause) {
            PrintRefusal("'" + path + "': cannot be read: " + cause);
            ++totals.unreadable;
        });
    if (!editing)
        return ShowFiles(found, args.json, args.workers, totals);
    args.files.clear();
    for (const FoundFile& file : found)
        args.files.push_back(file.path);
    return EditFiles(args, complete);
}

// A file-size limit then fails a write, whose undo runs, instead of ending the program
// with part of a tag in the file; and output that could not be written is a failure.
int RunAndCheckOutput(int argc, char** argv)
{
    IgnoreFileSizeLimitSignal();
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
