#include "EditCommand.h"

#include <iostream>
#include <string>

#include "Cp1252.h"
#include "Id3v1Tag.h"
#include "Messages.h"
#include "MpegAudioFile.h"
#include "NativeFileSystem.h"
#include "TagEdit.h"

namespace {

// What the check of one file found, and what its write is to do.
struct EditPlan {
    std::string path;
    TagBytes before{};  // the tag the check read, or an empty one where there was none
    bool hadTag = false;
    std::vector<FieldCut> cuts;  // the fields the write cuts to their places
};

// Turns the field options into tag bytes; false after printing every bad value.
bool BuildEdit(const Options& options, TagEdit& edit)
{
    edit.remove = options.remove;
    bool good = true;
    for (const TagFieldLayout& layout : kTagFields) {
        if (!options.Given(layout.field))
            continue;
        const std::string& given = options.given[IndexOf(layout.field)];
        const std::string option = FieldOption(layout.field);
        bool parsed = false;
        switch (layout.kind) {
        case FieldKind::Text:
            parsed = TagBytesFromUtf8(given, edit.values.Text(layout.field));
            if (!parsed) {
                PrintRefusal(option + ": \"" + given
                             + "\" holds characters an ID3v1 tag cannot hold"
                               " (it takes Windows-1252 text)");
            }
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

// Checks a path to be written and reads the tag it holds. Unlike the dialog, a path that
// does not exist is refused: a mistyped name must not become a file.
bool PlanEdit(const std::string& path, const TagEdit& edit, EditPlan& plan)
{
    NativeFileSystem files;
    const std::unique_ptr<AudioFileHandle> file = files.OpenForAnalysis(path);
    if (!file) {
        PrintRefusal(RefusalOf(path, files.LastError(), "cannot be opened for reading"));
        return false;
    }
    plan.path = path;
    const EndTag end = ReadEndTag(*file, plan.before);
    // Closing a file opened for reading changes nothing that was read.
    static_cast<void>(file->Close());
    if (end == EndTag::Unreadable) {
        PrintRefusal(RefusalOf(path, files.LastError(), "cannot be read"));
        return false;
    }
    plan.hadTag = end == EndTag::Found;
    if (!plan.hadTag)
        plan.before = EmptyTag();
    plan.cuts = CutsOf(edit, plan.before);
    return true;
}

void WarnAboutCuts(const EditPlan& plan)
{
    for (const FieldCut& cut : plan.cuts) {
        PrintWarning("'" + plan.path + "': the " + LayoutOf(cut.field).name + " is cut to "
                     + std::to_string(cut.width) + " characters: \"" + cp1252::ToUtf8(cut.kept)
                     + "\"");
    }
}

// Writes the given fields, or removes the tag. The file must exist at this moment (a
// name removed since the check is not made again), and the fields not given keep the
// bytes the file holds now, read under the write's exclusive lock: an edit made by
// another command meanwhile stays.
bool WriteEdit(const EditPlan& plan, const TagEdit& edit)
{
    NativeFileSystem files;
    CMpegAudioFile record("");
    record.SetTagValues(edit.values);
    TagWriteOptions options;
    options.createMissing = false;
    options.fields = edit.fields;
    if (record.WriteTag(plan.path, edit.remove, files, options))
        return true;
    PrintRefusal(
        RefusalOf(plan.path, files.LastError(),
                  std::string("the tag could not be ") + (edit.remove ? "removed" : "written")));
    return false;
}

}  // namespace

ExitCode RunEdit(const Options& options, const std::vector<FoundFile>& files, bool walkComplete)
{
    TagEdit edit;
    bool good = BuildEdit(options, edit);
    const ExitCode refusal = good ? ExitCode::Failure : ExitCode::Usage;
    std::vector<EditPlan> plans(files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
        good = PlanEdit(files[i].path, edit, plans[i]) && good;
    if (!good || !walkComplete) {
        PrintRefusal("nothing was written");
        return refusal;
    }

    const std::int32_t track = edit.values.track;
    if ((edit.fields & FIELD_TRACK) != 0 && StoredTrack(track) != track) {
        PrintWarning("track " + std::to_string(track) + " is stored as "
                     + std::to_string(StoredTrack(track)) + " (a tag holds 0 to "
                     + std::to_string(kTrackMax) + ")");
    }
    ExitCode status = ExitCode::Success;
    for (const EditPlan& plan : plans) {
        WarnAboutCuts(plan);
        if (!WriteEdit(plan, edit))
            status = ExitCode::Failure;
    }
    return status;
}
