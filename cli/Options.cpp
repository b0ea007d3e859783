// SPDX-License-Identifier: MIT
#include "Options.h"

#include "ParallelRun.h"

namespace {

// The help of each field's option; the widths come from the field table.
std::string FieldHelp(TagField field)
{
    const TagFieldLayout& layout = LayoutOf(field);
    const std::string what = std::string("Set the ") + layout.name;
    switch (layout.kind) {
    case FieldKind::Track:
        return what + " number (1-" + std::to_string(kTrackMax) + "; 0 for none)";
    case FieldKind::Genre:
        return what + " by name or number, or none";
    case FieldKind::Text:
        break;
    }
    const std::string width = std::to_string(layout.width);
    // Track 1 stands for any track that is set. A text field whose width then differs from the
    // table's gets both numbers in its help; in ID3v1.1 the comment drops from 30 characters to 28
    // this way.
    if (TextWidth(field, 1) != layout.width)
        return what + " (" + std::to_string(TextWidth(field, 1)) + " characters with a track, else "
            + width + ")";
    return what + " (" + width + " characters)";
}

// The placeholder shown after the option in the help. Text leaves the switch and takes the final
// return, so every path returns a value.
const char* FieldValueName(TagField field)
{
    switch (LayoutOf(field).kind) {
    case FieldKind::Track:
        return "NUMBER";
    case FieldKind::Genre:
        return "NAME|INDEX|none";
    case FieldKind::Text:
        break;
    }
    return "TEXT";
}

}  // namespace

// DefineOptions registers the options under this spelling and ChooseCommand reports conflicts with
// it, so a message names an option just as it is typed.
std::string FieldOption(TagField field)
{
    return std::string("--") + LayoutOf(field).name;
}

// Call this only after DefineOptions and parsing: Given dereferences the `option` pointers, which
// are null until DefineOptions fills them.
std::string Options::FirstFieldOption() const
{
    // With several field options given, the one earliest in kTagFields is returned, whatever their
    // order on the command line.
    for (const TagFieldLayout& layout : kTagFields) {
        if (Given(layout.field))
            return FieldOption(layout.field);
    }
    return "";
}

// CLI11 keeps references to the members bound here and writes through them while parsing, so
// `options` must stay alive and in place until parsing is done.
void DefineOptions(CLI::App& app, Options& options)
{
    // Set before parsing, so the processor count stands unless --jobs overwrites it. The range
    // below tests typed values: 0 and 1025 are refused, 1 and 1024 pass.
    options.workers = DefaultWorkerCount();
    app.add_option("FILE", options.arguments, "MPEG audio files, or folders to walk")
        ->type_name("");
    app.add_flag("--json", options.json, "Print one JSON object per file, one per line");
    app.add_flag("--all-files", options.allFiles,
                 "In folders, take every regular file (else *.mp3, *.mp2, *.mp1, *.mpa)");
    app.add_option("-j,--jobs", options.workers,
                   "Analyse N files at once (default: one a processor)")
        ->type_name("N")
        ->check(CLI::Range(1, 1024));
    for (const TagFieldLayout& layout : kTagFields) {
        // One index serves both arrays: given[i] receives the text and option[i] the handle. The
        // handle is needed because an empty given[i] cannot tell an option given an empty value
        // from one not given.
        const std::size_t i = IndexOf(layout.field);
        options.option[i] =
            app.add_option(FieldOption(layout.field), options.given[i], FieldHelp(layout.field))
                ->type_name(FieldValueName(layout.field));
    }
    app.add_flag("--remove", options.remove, "Remove the ID3v1 tag");
    app.add_flag("--allow-non-audio", options.allowNonAudio,
                 "Write even into a FILE named here that holds no MPEG audio (files in folders "
                 "that hold none are always skipped)");
    app.add_flag("--dry-run", options.dryRun,
                 "With a field option or --remove: check everything, show what would change in "
                 "each file, and write nothing");
    app.add_option("--undo-log", options.undoLog,
                   "Before each file is written, record what it held in this log (made if "
                   "missing, else added to), so that --undo can put it back")
        ->type_name("LOG");
    app.add_option("--undo", options.undo,
                   "Put back every file the runs recorded in this log changed, newest first, "
                   "where it still holds what they wrote")
        ->type_name("LOG");
    app.add_flag("--keep-mtime", options.keepTime,
                 "Set each written file's modification time back to what it was; tools that "
                 "compare size and time (rsync's quick check, some players' library scans) "
                 "will then not see the change");
    app.add_flag("--list-genres", options.listGenres, "Print the genre names with their numbers");
    app.add_flag("--check", options.check,
                 "Check each file's MPEG audio stream: ok, warning (it plays, but players may get "
                 "something wrong) or damaged, with each problem and its byte offset");
    app.add_flag("--bad-only", options.badOnly,
                 "With --check, show only the files that are not ok");
    // Parsing fills codepageNumber alone and leaves `page` at Windows1252. The kept handle tells
    // whether a number was given at all.
    options.codepageOption =
        app.add_option("--codepage", options.codepageNumber,
                       "Read and write tag text in this Windows code page: one of "
                           + codepage::SupportedNumbers())
            ->type_name("N");
}

// Takes the commands in a fixed order: genre list, check, undo, then edit or show. `command` is
// written only when nullopt is returned; after a conflict it still holds what the caller put
// there.
std::optional<OptionPair> ChooseCommand(const Options& options, Command& command)
{
    // Empty means that no field option was given, which is what each test of `field` below relies
    // on.
    const std::string field = options.FirstFieldOption();
    if (options.listGenres) {
        // The first option that matches is the one named: --list-genres with both --json and
        // --remove returns the pair --list-genres, --json.
        const std::string other = options.json ? "--json"
            : options.remove                   ? "--remove"
            : !field.empty()                   ? field
            : !options.arguments.empty()       ? "FILE"
                                               : "";
        if (!other.empty())
            return OptionPair{"--list-genres", other};
        command = Command::ListGenres;
        return std::nullopt;
    }
    if (options.check) {
        // --json and FILE are not in this chain, so both can go with --check; the options that
        // write, undo or preview cannot.
        const std::string other = options.remove ? "--remove"
            : !field.empty()                     ? field
            : !options.undo.empty()              ? "--undo"
            : options.dryRun                     ? "--dry-run"
            : !options.undoLog.empty()           ? "--undo-log"
                                                 : "";
        if (!other.empty())
            return OptionPair{"--check", other};
        command = Command::Check;
        return std::nullopt;
    }
    if (!options.undo.empty()) {
        // FILE is refused here because the log decides which files are put back.
        const std::string other = options.remove ? "--remove"
            : !field.empty()                     ? field
            : options.json                       ? "--json"
            : options.dryRun                     ? "--dry-run"
            : !options.undoLog.empty()           ? "--undo-log"
            : !options.arguments.empty()         ? "FILE"
                                                 : "";
        if (!other.empty())
            return OptionPair{"--undo", other};
        command = Command::Undo;
        return std::nullopt;
    }
    if (options.remove && !field.empty())
        return OptionPair{"--remove", field};
    const bool editing = options.remove || !field.empty();
    // An edit may print JSON only as a dry run: --json --title X returns the pair --json, --title,
    // while adding --dry-run lets it through to Command::Edit.
    if (options.json && editing && !options.dryRun)
        return OptionPair{"--json", options.remove ? "--remove" : field};
    // A dry run writes nothing, so there would be no write for the log to record.
    if (options.dryRun && !options.undoLog.empty())
        return OptionPair{"--dry-run", "--undo-log"};
    // With neither --remove nor a field option the run only shows, which makes Show the command
    // when no options are given.
    command = editing ? Command::Edit : Command::Show;
    return std::nullopt;
}
