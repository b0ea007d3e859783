// SPDX-License-Identifier: MIT
#include "Preview.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "Genres.h"
#include "Output.h"
#include "Terminal.h"

namespace {

using Json = nlohmann::ordered_json;

// PreviewJson uses these values as indexes into kChangeNames, so both must keep the same order.
enum class Change { Write, Add, Remove, None };

struct FieldChange {
    TagField field;
    TagValues before;
    TagValues after;
};

// Decides what the write would do and leaves the resulting tag in `after`. For Remove and None by
// --remove, `after` is just a copy of the old tag and says nothing about the outcome.
Change ChangeOf(const PreviewOf& p, TagBytes& after)
{
    // The edit is laid over the old bytes, so fields outside p.edit.fields start from what the tag
    // held.
    after = p.before;
    if (p.edit.remove)
        return p.hadTag ? Change::Remove : Change::None;
    WriteFields(after, p.edit.values, p.edit.fields);
    // Tested before the comparison: a file without a tag gains one even if the new bytes equal the
    // empty tag in p.before.
    if (!p.hadTag)
        return Change::Add;
    // The whole tag's bytes decide here, not the decoded values that ChangedFields compares.
    return after == p.before ? Change::None : Change::Write;
}

// The fields whose values differ between the two tags, in the table's order.
std::vector<TagField> ChangedFields(const TagValues& before, const TagValues& after)
{
    std::vector<TagField> changed;
    for (const TagFieldLayout& layout : kTagFields) {
        const TagField f = layout.field;
        // Each field is compared, not just those in the edit, so a change that WriteFields causes
        // in another field is shown too.
        const bool differs = layout.kind == FieldKind::Text ? before.Text(f) != after.Text(f)
            : layout.kind == FieldKind::Track               ? before.track != after.track
                                                            : before.genre != after.genre;
        if (differs)
            changed.push_back(f);
    }
    return changed;
}

std::string GenreWords(std::int32_t genre)
{
    if (const char* name = GenreName(genre))
        return name;
    // An unnamed number other than GENRE_NONE prints as digits. If it read "none" as well, a
    // change between the two would show as "none → none".
    return genre == GENRE_NONE ? "none" : std::to_string(genre);
}

std::string ValueText(const TagValues& values, TagField field, codepage::Page page)
{
    switch (LayoutOf(field).kind) {
    case FieldKind::Track:
        return values.track == 0 ? "none" : std::to_string(values.track);
    case FieldKind::Genre:
        return GenreWords(values.genre);
    case FieldKind::Text:
        break;
    }
    // The quotes make an empty text visible as "" and keep a text that reads none apart from the
    // word for an unset track or genre.
    return "\"" + codepage::ToUtf8(page, values.Text(field)) + "\"";
}

// The values the tag holds; an empty one where the file has none.
TagValues ValuesOf(const PreviewOf& p)
{
    return ReadFields(p.hadTag ? p.before : EmptyTag());
}

}  // namespace

std::string PreviewText(const PreviewOf& p, bool forTerminal)
{
    TagBytes after{};
    const Change change = ChangeOf(p, after);
    std::string words;
    if (change == Change::Remove) {
        words = "the tag would be removed";
    } else if (change == Change::None) {
        // Without a tag, ChangeOf returns None only for --remove, since other edits give Add; the
        // longer wording is for that case.
        words = p.hadTag || !p.edit.remove ? "no change" : "no change (it has no tag)";
    } else {
        const TagValues before = ValuesOf(p);
        const TagValues written = ReadFields(after);
        std::string fields;
        for (const TagField field : ChangedFields(before, written)) {
            fields += (fields.empty() ? "" : "; ") + std::string(LayoutOf(field).name) + " "
                + ValueText(before, field, p.page) + " \u2192 " + ValueText(written, field, p.page);
        }
        // The list is empty when the edit's values match an empty tag's, and the line then says
        // just that a tag would be added.
        if (change == Change::Add)
            words = "a tag would be added" + (fields.empty() ? "" : ": " + fields);
        else
            words = fields.empty() ? "no change" : fields;
    }
    // The path is escaped together with the words, since a file name can hold control characters
    // too. The newline is added afterwards so that it still ends the line.
    const std::string line = p.path + ": " + words;
    return (forTerminal ? EscapeForTerminal(line) : line) + "\n";
}

std::string PreviewJson(const PreviewOf& p, bool forTerminal)
{
    TagBytes after{};
    const Change change = ChangeOf(p, after);
    constexpr const char* kChangeNames[] = {"write", "add", "remove", "none"};
    Json preview{{"change", kChangeNames[static_cast<int>(change)]}};
    // Made an object from the start: a default Json would print as null, whereas remove and none
    // must still give "fields":{}.
    Json fields = Json::object();
    if (change == Change::Write || change == Change::Add) {
        const TagValues before = ValuesOf(p);
        const TagValues written = ReadFields(after);
        for (const TagField field : ChangedFields(before, written)) {
            fields[LayoutOf(field).name] = Json{{"old", FieldJson(before, field, p.page)},
                                                {"new", FieldJson(written, field, p.page)}};
        }
    }
    preview["fields"] = fields;
    Json line = PathJson(p.path);
    line["dry_run"] = preview;
    // Without the replace handler, dump throws on a path that is not UTF-8. PathJson has already
    // added the exact bytes in hex for that case.
    const std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace);
    return (forTerminal ? EscapeJsonForTerminal(text) : text) + "\n";
}
