// SPDX-License-Identifier: MIT
// Reading, writing and removing the ID3v1 tag at the end of a file. The tag's layout is
// the field table's (TagFields.h).

#include "Id3v1Tag.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "MpegAudioFile.h"
#include "NativeFileSystem.h"

namespace {

std::string ReadText(const TagBytes& tag, TagField field)
{
    const auto* begin = reinterpret_cast<const char*>(tag.data() + LayoutOf(field).offset);
    const auto* end = std::find(begin, begin + WidthIn(tag, field), '\0');
    return std::string(begin, end);
}

// The field's place is cleared, then holds the first min(length, place) bytes.
void WriteText(TagBytes& tag, TagField field, std::int32_t track, const std::string& value)
{
    const std::size_t width = TextWidth(field, track);
    unsigned char* const place = tag.data() + LayoutOf(field).offset;
    std::fill_n(place, width, 0);
    std::memcpy(place, value.data(), std::min(value.size(), width));
}

// Reads the last 128 bytes. False when the file is shorter, the read fails or comes
// up short; the position is then wherever the attempt left it.
bool ReadLast128Bytes(AudioFileHandle& file, TagBytes& tag)
{
    std::size_t got = 0;
    return file.SeekFromEnd(-static_cast<FileOffset>(kTagSize))
        && file.Read(tag.data(), tag.size(), got) && got == tag.size();
}

// The record's member that holds each text field, in the field table's order.
constexpr std::string CMpegAudioFile::*kTextMembers[] = {
    &CMpegAudioFile::m_strTitle, &CMpegAudioFile::m_strArtist,  &CMpegAudioFile::m_strAlbum,
    &CMpegAudioFile::m_strYear,  &CMpegAudioFile::m_strComment,
};
static_assert(std::size(kTextMembers) == kTextFieldCount);

}  // namespace

EndTag ReadEndTag(AudioFileHandle& file, TagBytes& tag)
{
    if (!file.SeekFromEnd(-static_cast<FileOffset>(kTagSize)))
        return EndTag::None;  // shorter than a tag
    std::size_t got = 0;
    if (!file.Read(tag.data(), tag.size(), got))
        return EndTag::Unreadable;
    return got == tag.size() && HoldsTag(tag) ? EndTag::Found : EndTag::None;
}

bool HoldsTag(const TagBytes& tag)
{
    return tag[0] == 'T' && tag[1] == 'A' && tag[2] == 'G';
}

std::size_t WidthIn(const TagBytes& tag, TagField field)
{
    // The comment's width follows the form: 28 bytes whenever byte 125 is zero, even
    // where the track byte beside it is zero too.
    const bool id3v11 = tag[kId3v11Marker] == 0;
    return TextWidth(field, id3v11 ? 1 : 0);
}

std::int32_t TrackOf(const TagBytes& tag)
{
    return tag[kId3v11Marker] == 0 ? tag[LayoutOf(TagField::Track).offset] : 0;
}

TagValues ReadFields(const TagBytes& tag)
{
    TagValues values;
    for (const TagField field : kTextFields)
        values.Text(field) = ReadText(tag, field);
    values.track = TrackOf(tag);
    values.genre = tag[LayoutOf(TagField::Genre).offset];
    return values;
}

TagBytes EmptyTag()
{
    TagBytes tag{};
    tag[0] = 'T';
    tag[1] = 'A';
    tag[2] = 'G';
    tag[LayoutOf(TagField::Genre).offset] = static_cast<unsigned char>(GENRE_NONE);
    return tag;
}

void WriteFields(TagBytes& tag, const TagValues& values, std::uint32_t fields)
{
    const bool trackGiven = (fields & FIELD_TRACK) != 0;
    const std::int32_t track = trackGiven ? values.track : TrackOf(tag);
    for (const TagField field : kTextFields) {
        if ((fields & FieldBit(field)) != 0)
            WriteText(tag, field, track, values.Text(field));
    }
    const std::size_t trackByte = LayoutOf(TagField::Track).offset;
    if (trackGiven && track != 0) {
        tag[kId3v11Marker] = 0;
        tag[trackByte] = static_cast<unsigned char>(StoredTrack(track));
    } else if (trackGiven && tag[kId3v11Marker] == 0) {
        tag[trackByte] = 0;  // an ID3v1.1 tag without a track; ID3v1.0 holds comment bytes there
    }
    if ((fields & FIELD_GENRE) != 0)
        tag[LayoutOf(TagField::Genre).offset] = static_cast<unsigned char>(values.genre & 0xFF);
}

TagValues CMpegAudioFile::GetTagValues() const
{
    TagValues values;
    for (std::size_t i = 0; i < kTextFieldCount; ++i)
        values.Text(kTextFields[i]) = this->*kTextMembers[i];
    values.track = m_nTrack;
    values.genre = m_nGenre;
    return values;
}

void CMpegAudioFile::SetTagValues(const TagValues& values)
{
    for (std::size_t i = 0; i < kTextFieldCount; ++i)
        this->*kTextMembers[i] = values.Text(kTextFields[i]);
    m_nTrack = values.track;
    m_nGenre = values.genre;
}

void CMpegAudioFile::ReadTag(AudioFileHandle& file)
{
    TagBytes tag{};
    if (!ReadLast128Bytes(file, tag) || !HoldsTag(tag))
        return;  // no tag: the fields keep their reset values
    SetTagValues(ReadFields(tag));
    m_nValidity |= VALID_TAG;
}

bool CMpegAudioFile::WriteTag(std::string fileName, bool remove)
{
    NativeFileSystem files;
    return WriteTag(std::move(fileName), remove, files);
}

bool CMpegAudioFile::WriteTag(std::string fileName, bool remove, AudioFileSystem& files)
{
    return WriteTag(std::move(fileName), remove, files, TagWriteOptions{});
}

bool CMpegAudioFile::WriteTag(std::string fileName, bool remove, AudioFileSystem& files,
                              const TagWriteOptions& options, TagWriteReport* report)
{
    TagWriteReport noted;
    TagWriteReport& r = report != nullptr ? *report : noted;
    r = TagWriteReport{};
    if (fileName == "")
        fileName = m_strFileName;
    const std::unique_ptr<AudioFileHandle> file = options.createMissing
        ? files.OpenForTagWriting(fileName)
        : files.OpenExistingForTagWriting(fileName);
    if (!file)
        return false;
    FileIdentity identity;
    if (options.expected != nullptr
        && (!file->Identify(identity) || identity != *options.expected)) {
        r.refusal = FileError::Changed;
        static_cast<void>(file->Close());  // nothing was written to it
        return false;
    }

    // Find where the tag goes: over the existing one, else at the end. The old bytes
    // are kept so that a write failing part way can put them back, and so that the
    // fields not written keep them.
    TagBytes oldTag{};
    const EndTag found = ReadEndTag(*file, oldTag);
    if (found == EndTag::Unreadable)
        return false;
    const bool replacing = found == EndTag::Found;
    if (!file->SeekFromEnd(0))
        return false;
    r.sizeBefore = file->Position();
    r.hadTag = replacing;
    if (replacing)
        r.before = oldTag;
    if (replacing && !file->SeekFromEnd(-static_cast<FileOffset>(kTagSize)))
        return false;
    const FileOffset tagStart = file->Position();
    if (remove && !replacing)
        return file->Close();  // nothing to remove: the file is not touched

    r.removing = remove;
    TagBytes tag = replacing ? oldTag : EmptyTag();
    if (!remove) {
        WriteFields(tag, GetTagValues(), options.fields);
        r.written = tag;
    }
    FileTime modified;
    const bool keepTime = options.keepModificationTime && file->GetModificationTime(modified);
    r.timeKept = !options.keepModificationTime || keepTime;
    if (options.beforeWrite && !options.beforeWrite(r)) {
        static_cast<void>(file->Close());  // nothing was written to it
        return false;
    }

    std::size_t written = 0;
    const bool changed = remove
        ? file->SetEndOfFile()
        : file->Write(tag.data(), tag.size(), written) && written == tag.size();
    if (changed) {
        if (keepTime && !file->SetModificationTime(modified))
            r.timeKept = false;  // the tag is written all the same
        if (file->Sync())
            return file->Close();
    }

    // Undo: cut an append back to the old end, put the old tag back over a partial write
    // or behind a cut, and try to make that durable. The write has failed whatever the
    // undo achieves; it is as much as can be done.
    std::size_t restored = 0;
    if (file->SeekRelative(tagStart - file->Position())) {
        if (replacing)
            static_cast<void>(file->Write(oldTag.data(), oldTag.size(), restored));
        else
            static_cast<void>(file->SetEndOfFile());
        if (keepTime)
            static_cast<void>(file->SetModificationTime(modified));
        static_cast<void>(file->Sync());
    }
    static_cast<void>(file->Close());
    return false;
}
