// SPDX-License-Identifier: MIT
#include "EditCommand.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <numeric>
#include <string>

#include "AudioProbe.h"
#include "CodePage.h"
#include "Id3v1Tag.h"
#include "Messages.h"
#include "MpegAudioFile.h"
#include "NativeFileSystem.h"
#include "ParallelRun.h"
#include "Preview.h"
#include "TagEdit.h"
#include "Terminal.h"
#include "UndoLog.h"
#include "Utf8.h"

namespace {

// What the check of one file found.
struct FileCheck {
    enum class Outcome { Planned, Skipped, Refused };
    Outcome outcome = Outcome::Refused;
    std::string message;  // the refusal, or why the file is skipped
    bool identified = false;
    FileIdentity identity;
    TagBytes before{};  // the tag the file holds, or an empty one where it has none
    bool hadTag = false;
    std::vector<FieldCut> cuts;
    std::string preview;  // for a dry run, what the write would change
};

// What the write phase needs of a file the check passed: nothing the write does not read
// again under its lock but the identity, which makes sure it writes the file checked.
struct PlannedWrite {
    std::size_t file = 0;  // its index among the files to write
    bool identified = false;
    FileIdentity identity;
    std::vector<FieldCut> cuts;  // as the check foresaw them
};

struct WriteResult {
    bool written = false;
    std::string messages;  // lines for standard error
};

struct EditTotals {
    std::size_t files = 0;
    std::size_t written = 0;
    std::size_t skipped = 0;
    std::size_t failed = 0;
};

// Why text cannot go into a tag of `page`.
std::string RefusalWords(codepage::Page page, const codepage::Refusal& refusal)
{
    if (refusal.reason == codepage::Refusal::Reason::NotUtf8)
        return "is not UTF-8 text";
    std::string character;
    utf8::Append(refusal.character, character);
    return "holds characters code page " + std::to_string(codepage::Number(page))
        + " cannot hold, such as \"" + character + "\" (--codepage chooses another)";
}

// Turns the field options into tag bytes; false after printing every bad value.
bool BuildEdit(const Options& options, TagEdit& edit)
{
    edit.remove = options.remove;
    bool good = true;
    codepage::Refusal refusal;
    for (const TagFieldLayout& layout : kTagFields) {
        if (!options.Given(layout.field))
            continue;
        const std::string& given = options.given[IndexOf(layout.field)];
        const std::string option = FieldOption(layout.field);
        bool parsed = false;
        switch (layout.kind) {
        case FieldKind::Text:
            parsed = TagBytesFromUtf8(options.page, given, edit.values.Text(layout.field), refusal);
            if (!parsed)
                PrintRefusal(option + ": \"" + given + "\" " + RefusalWords(options.page, refusal));
            break;
        case FieldKind::Track:
            parsed = ParseTrack(given, edit.values.track);
            if (!parsed)
                PrintRefusal(option + ": \"" + given + "\" is not a whole number");
            break;
        case FieldKind::Genre:
            parsed = ParseGenre(given, edit.values.genre);
            if (!parsed) {
                PrintRefusal(option + ": unknown genre \"" + given
                             + "\"; --list-genres shows the names and numbers");
            }
            break;
        }
        if (parsed)
            edit.fields |= FieldBit(layout.field);
        good = good && parsed;
    }
    return good;
}

std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

// Whether a file that cannot be opened for writing can be read and holds no MPEG audio.
bool HoldsNoAudio(const std::string& path, NativeFileSystem& files)
{
    const std::unique_ptr<AudioFileHandle> file = files.OpenForAnalysis(path);
    return file && ProbeForMpegAudio(*file) == ProbeResult::NoAudio;
}

// Checks one file the way its write will meet it: opened for writing, as the write opens
// it (so a read-only file, a read-only disk, a lock or a missing name is found now, before
// anything is written), its start probed for MPEG audio, its tag read. Unlike the dialog,
// a path that does not exist is refused: a mistyped name must not become a file. Runs on a
// worker, with the worker's file system.
FileCheck CheckFile(const FoundFile& found, const TagEdit& edit, const Options& options,
                    NativeFileSystem& files)
{
    FileCheck check;
    const std::unique_ptr<AudioFileHandle> file = files.OpenExistingForTagWriting(found.path);
    if (!file) {
        check.message = RefusalOf(found.path, files.LastError(), "cannot be opened for writing");
        if (!found.named && HoldsNoAudio(found.path, files)) {
            // A file of a folder that would be skipped anyway (a read-only cover) does not
            // stop the edit of the others.
            check.outcome = FileCheck::Outcome::Skipped;
            check.message = Quoted(found.path) + ": skipped: holds no MPEG audio";
        }
        return check;
    }
    check.identified = file->Identify(check.identity);
    if (found.identified && (!check.identified || check.identity != found.identity)) {
        static_cast<void>(file->Close());  // nothing was written through it
        check.message = RefusalOf(found.path, FileError::Changed, "cannot be opened for writing");
        return check;
    }
    EndTag end = EndTag::Unreadable;
    const ProbeResult probe = ProbeForMpegAudio(*file, end, check.before);
    // Nothing was written through it: closing changes nothing that was read.
    static_cast<void>(file->Close());
    if (end == EndTag::Unreadable) {
        check.message = RefusalOf(found.path, files.LastError(), "cannot be read");
        return check;
    }
    if (probe == ProbeResult::NoAudio && !(found.named && options.allowNonAudio)) {
        // In a folder, such a file (a cover, a playlist) was never meant; named, the user
        // may have meant it, and says so with the option.
        check.outcome = found.named ? FileCheck::Outcome::Refused : FileCheck::Outcome::Skipped;
        check.message = found.named ? Quoted(found.path)
                + ": holds no MPEG audio (--allow-non-audio writes to it all the same)"
                                    : Quoted(found.path) + ": skipped: holds no MPEG audio";
        return check;
    }
    check.hadTag = end == EndTag::Found;
    if (!check.hadTag)
        check.before = EmptyTag();
    check.cuts = CutsOf(edit, check.before);
    check.outcome = FileCheck::Outcome::Planned;
    if (options.dryRun) {
        const PreviewOf preview{found.path, edit, options.page, check.hadTag, check.before};
        const bool terminal = IsTerminal(stdout);
        check.preview =
            options.json ? PreviewJson(preview, terminal) : PreviewText(preview, terminal);
    }
    return check;
}

std::string CutWarnings(const std::string& path, const std::vector<FieldCut>& cuts,
                        codepage::Page page)
{
    std::string lines;
    for (const FieldCut& cut : cuts) {
        lines += WarningLine(Quoted(path) + ": the " + LayoutOf(cut.field).name + " is cut to "
                             + std::to_string(cut.width) + " characters: \""
                             + codepage::ToUtf8(page, cut.kept) + "\"");
    }
    return lines;
}

bool SameCuts(const std::vector<FieldCut>& a, const std::vector<FieldCut>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].field != b[i].field || a[i].width != b[i].width || a[i].kept != b[i].kept)
            return false;
    }
    return true;
}

// How the write phase writes: the undo log to record each write in (or none), and
// whether the files keep their modification times.
struct WriteSetup {
    const TagEdit& edit;
    UndoLog* log = nullptr;
    bool keepTime = false;
    std::atomic<bool>& logFailed;  // once the log fails, no file is written without it
    codepage::Page page;           // of the tags' text, for the warnings
};

// Writes the given fields, or removes the tag. The file must exist at this moment (a
// name removed since the check is not made again) and be the file checked, and the
// fields not given keep the bytes the file holds now, read under the write's exclusive
// lock: an edit made by another command meanwhile stays. Runs on a worker.
WriteResult WriteFile(const std::string& path, const PlannedWrite& plan, const WriteSetup& setup,
                      NativeFileSystem& files)
{
    const TagEdit& edit = setup.edit;
    WriteResult result;
    if (setup.logFailed) {
        result.messages =
            RefusalLine(Quoted(path) + ": not written: the undo log could not be written");
        return result;
    }
    CMpegAudioFile record("");
    record.SetTagValues(edit.values);
    TagWriteOptions options;
    options.createMissing = false;
    options.fields = edit.fields;
    options.expected = plan.identified ? &plan.identity : nullptr;
    options.keepModificationTime = setup.keepTime;
    std::string logFailure;
    if (setup.log != nullptr) {
        options.beforeWrite = [&](const TagWriteReport& about) {
            const TagChange change{AbsoluteName(path), about.sizeBefore, about.hadTag,
                                   about.before,       about.removing,   about.written};
            if (setup.log->Append(change, logFailure))
                return true;
            setup.logFailed = true;
            return false;
        };
    }
    TagWriteReport report;
    result.written = record.WriteTag(path, edit.remove, files, options, &report);
    if (!result.written) {
        if (!logFailure.empty()) {
            result.messages = RefusalLine(
                Quoted(path) + ": not written: the undo log could not be written: " + logFailure);
            return result;
        }
        const FileError cause =
            report.refusal != FileError::None ? report.refusal : files.LastError();
        result.messages = RefusalLine(RefusalOf(
            path, cause,
            std::string("the tag could not be ") + (edit.remove ? "removed" : "written")));
        return result;
    }
    if (!report.timeKept)
        result.messages += WarningLine(Quoted(path) + ": its modification time could not be kept");
    // The tag changed since the check (another program wrote it meanwhile): where that
    // made the write cut other fields than foreseen, the warning says what it did.
    const std::vector<FieldCut> cuts = CutsOf(edit, report.hadTag ? report.before : EmptyTag());
    if (!SameCuts(cuts, plan.cuts))
        result.messages += CutWarnings(path, cuts, setup.page);
    return result;
}

// For each file, the index of the first of `files` that is the same file: its own where
// it is the first or its identity is unknown. Found by sorting the indexes by identity, in
// two arrays of a number per file: a tree of the identities held a node per file, whose
// memory, freed, stayed with the process for the rest of a large library's edit.
std::vector<std::size_t> FirstOfEachFile(const std::vector<FoundFile>& files)
{
    std::vector<std::size_t> byIdentity;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].identified)
            byIdentity.push_back(i);
    }
    // Stable: of the names of one file, the first stays first.
    std::stable_sort(byIdentity.begin(), byIdentity.end(), [&](std::size_t a, std::size_t b) {
        return files[a].identity < files[b].identity;
    });
    std::vector<std::size_t> first(files.size());
    std::iota(first.begin(), first.end(), std::size_t{0});
    for (std::size_t k = 1; k < byIdentity.size(); ++k) {
        if (files[byIdentity[k]].identity == files[byIdentity[k - 1]].identity)
            first[byIdentity[k]] = first[byIdentity[k - 1]];
    }
    return first;
}

// The closing lines of an edit of several files, for a person at a terminal.
std::string SummaryOf(const EditTotals& totals, double seconds)
{
    char time[32];
    std::snprintf(time, sizeof time, "%.2f s", seconds);
    return std::string(kProgram) + ": " + std::to_string(totals.files) + " files, "
        + std::to_string(totals.written) + " written, " + std::to_string(totals.skipped)
        + " skipped, " + std::to_string(totals.failed) + " failed, " + time + "\n";
}

// Each file once, by its identity: a file reached by several names (hard links, two
// links, a folder named twice) is written through the first; the others are named.
std::vector<const FoundFile*> EachFileOnce(const std::vector<FoundFile>& files, EditTotals& totals)
{
    std::vector<const FoundFile*> unique;
    const std::vector<std::size_t> first = FirstOfEachFile(files);
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (first[i] == i) {
            unique.push_back(&files[i]);
            continue;
        }
        ++totals.skipped;
        PrintRefusal(Quoted(files[i].path) + ": skipped: the same file as "
                     + Quoted(files[first[i]].path));
    }
    return unique;
}

// The check, file by file on the workers; what it says (refusals, skips, cut warnings,
// a dry run's preview) is printed in the files' order. The number of files refused.
std::size_t CheckEveryFile(const std::vector<const FoundFile*>& unique, const TagEdit& edit,
                           const Options& options, EditTotals& totals,
                           std::vector<PlannedWrite>& plans)
{
    std::size_t refused = 0;
    plans.reserve(unique.size());  // grown a file at a time, it would hold half as much again
    OrderedRun<FileCheck, NativeFileSystem>(unique.size(), options.workers)
        .Run(
            [&](std::size_t i, NativeFileSystem& fileSystem) {
                return CheckFile(*unique[i], edit, options, fileSystem);
            },
            [&](std::size_t i, const FileCheck& check) {
                if (check.outcome == FileCheck::Outcome::Refused) {
                    ++refused;
                    std::cerr << RefusalLine(check.message);
                    return;
                }
                if (check.outcome == FileCheck::Outcome::Skipped) {
                    ++totals.skipped;
                    std::cerr << RefusalLine(check.message);
                    return;
                }
                std::cerr << CutWarnings(unique[i]->path, check.cuts, options.page);
                std::cout << check.preview;
                plans.push_back({i, check.identified, check.identity, check.cuts});
            },
            [] {});
    return refused;
}

// The writes, on the workers too; what they say comes in the files' order.
void WriteEveryFile(const std::vector<const FoundFile*>& unique,
                    const std::vector<PlannedWrite>& plans, const WriteSetup& setup,
                    std::size_t workers, EditTotals& totals)
{
    OrderedRun<WriteResult, NativeFileSystem>(plans.size(), workers)
        .Run(
            [&](std::size_t i, NativeFileSystem& fileSystem) {
                return WriteFile(unique[plans[i].file]->path, plans[i], setup, fileSystem);
            },
            [&](std::size_t, const WriteResult& result) {
                std::cerr << result.messages;
                ++(result.written ? totals.written : totals.failed);
            },
            [] {});
}

void WarnAboutTheTrack(const TagEdit& edit)
{
    const std::int32_t track = edit.values.track;
    if ((edit.fields & FIELD_TRACK) != 0 && StoredTrack(track) != track) {
        PrintWarning("track " + std::to_string(track) + " is stored as "
                     + std::to_string(StoredTrack(track)) + " (a tag holds 0 to "
                     + std::to_string(kTrackMax) + ")");
    }
}

}  // namespace

// A message so dropped makes the edit end with status 1: RunEdit checks standard error last.
void KeepWritingWhenOutputFails()
{
#ifndef _WIN32
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

ExitCode RunEdit(const Options& options, const std::vector<FoundFile>& files, bool walkComplete,
                 std::size_t walkSkipped)
{
    const auto start = std::chrono::steady_clock::now();
    TagEdit edit;
    const bool valuesGood = BuildEdit(options, edit);
    EditTotals totals;
    totals.files = files.size() + walkSkipped;
    totals.skipped = walkSkipped;
    const std::vector<const FoundFile*> unique = EachFileOnce(files, totals);
    std::vector<PlannedWrite> plans;
    const std::size_t refused = CheckEveryFile(unique, edit, options, totals, plans);
    if (!valuesGood || refused > 0 || !walkComplete) {
        PrintRefusal("nothing was written");
        return valuesGood ? ExitCode::Failure : ExitCode::Usage;
    }
    WarnAboutTheTrack(edit);
    if (options.dryRun)
        return CheckOutput() && std::cerr.flush() ? ExitCode::Success : ExitCode::Failure;

    UndoLog log;
    std::string cause;
    if (!options.undoLog.empty() && !log.Open(options.undoLog, cause)) {
        PrintRefusal(Quoted(options.undoLog) + ": the undo log cannot be written: " + cause);
        PrintRefusal("nothing was written");
        return ExitCode::Failure;
    }
    std::atomic<bool> logFailed{false};
    const WriteSetup setup{edit, options.undoLog.empty() ? nullptr : &log, options.keepTime,
                           logFailed, options.page};
    WriteEveryFile(unique, plans, setup, options.workers, totals);

    if (IsTerminal(stderr) && totals.files > 1) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::cerr << SummaryOf(totals, seconds);
    }
    const bool messagesShown = static_cast<bool>(std::cerr.flush());
    return totals.failed == 0 && messagesShown ? ExitCode::Success : ExitCode::Failure;
}
