// SPDX-License-Identifier: MIT
#pragma once
// The command line: its options, and the one command they ask for.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "CodePage.h"
#include "TagFields.h"

// What a run does. Each is a function of its own (main.cpp), chosen once from the
// parsed options.
enum class Command {
    Show,        // the report and tag of each file, as text or JSON
    Edit,        // change the fields given, or remove the tag (or show what that would do)
    Undo,        // put back what the runs an undo log recorded changed
    Check,       // tell which files are damaged, where and how
    ListGenres,  // the genre names with their numbers
};

struct Options {
    std::vector<std::string> arguments;  // files and folders as given
    bool json = false;
    bool remove = false;
    bool listGenres = false;
    bool allFiles = false;
    bool allowNonAudio = false;  // write into a named file that holds no MPEG audio
    bool dryRun = false;         // show what an edit would change, and write nothing
    bool check = false;          // check the files' streams
    bool badOnly = false;        // in a check, show only the files that are not ok
    bool keepTime = false;       // set each file's modification time back after the write
    std::string undoLog;         // the log an edit records its writes in ("" for none)
    std::string undo;            // the log whose writes to undo ("" for none)
    int codepageNumber = 0;      // as given with --codepage
    CLI::Option* codepageOption = nullptr;
    codepage::Page page = codepage::Page::Windows1252;  // of the tags' text
    std::size_t workers = 0;                            // set to the default by DefineOptions

    // The field options as given: the text (UTF-8), the track and genre as typed.
    std::string given[kTagFieldCount];
    CLI::Option* option[kTagFieldCount] = {};

    bool Given(TagField field) const { return option[IndexOf(field)]->count() > 0; }
    // The first field option given ("--title"), or "" when none is.
    std::string FirstFieldOption() const;
};

// The option that sets a field: "--title".
std::string FieldOption(TagField field);

void DefineOptions(CLI::App& app, Options& options);

// Two options that ask for different commands.
using OptionPair = std::pair<std::string, std::string>;

// The command the options ask for, or the first pair that asks for two of them.
// (Checked here rather than by CLI11, whose help would list every pair.)
std::optional<OptionPair> ChooseCommand(const Options& options, Command& command);
