// SPDX-License-Identifier: MIT
#include "UndoCommand.h"

#include <iostream>
#include <string>

#include "Messages.h"
#include "NativeFileSystem.h"
#include "TagRestore.h"
#include "UndoLog.h"

namespace {

std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

}  // namespace

// Newest first: where a run wrote one file twice, or two runs wrote it, each record puts
// back what the one before it found, so the file ends as the first run found it. A file
// whose end holds anything else than the record's write left is not touched.
ExitCode RunUndo(const Options& options)
{
    UndoLogContents log;
    std::string cause;
    if (!ReadUndoLog(options.undo, log, cause)) {
        PrintRefusal(Quoted(options.undo) + ": cannot be read as an undo log: " + cause);
        return ExitCode::Failure;
    }
    bool good = log.damaged.empty();
    for (const std::string& damaged : log.damaged)
        PrintRefusal(Quoted(options.undo) + ": " + damaged + "; skipped");

    NativeFileSystem files;
    for (auto change = log.changes.rbegin(); change != log.changes.rend(); ++change) {
        const RestoreResult result = RestoreTagEnd(files, *change);
        switch (result.outcome) {
        case RestoreOutcome::Restored:
        case RestoreOutcome::AlreadyAsBefore:
            break;
        case RestoreOutcome::Changed:
            good = false;
            PrintRefusal(Quoted(change->path) + ": left alone: " + result.why);
            break;
        case RestoreOutcome::Failed:
            good = false;
            PrintRefusal(RefusalOf(change->path, files.LastError(), "could not be put back"));
            break;
        }
    }
    return good ? ExitCode::Success : ExitCode::Failure;
}
