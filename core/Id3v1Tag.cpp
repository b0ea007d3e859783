// The ID3v1 tag: the last 128 bytes of a file, when they begin with "TAG".
//
//   offset  length  field
//        0       3  "TAG"
//        3      30  title
//       33      30  artist
//       63      30  album
//       93       4  year
//       97      30  comment (ID3v1.0: byte 125 is not zero)
//       97      28  comment (ID3v1.1: byte 125 is zero ...)
//      126       1  track   (... and this byte is the track number)
//      127       1  genre index
//
// Text fields end at their first zero byte or at their full length; nothing is trimmed.

#include "MpegAudioFile.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "NativeFileSystem.h"

namespace {

constexpr std::size_t kTagSize = 128;
using TagBytes = std::array<unsigned char, kTagSize>;

struct TagField {
    std::size_t offset;
    std::size_t length;
};
constexpr TagField kTitle{3, 30};
constexpr TagField kArtist{33, 30};
constexpr TagField kAlbum{63, 30};
constexpr TagField kYear{93, 4};
constexpr TagField kComment{97, 30};
constexpr TagField kShortComment{97, 28};
constexpr std::size_t kVersion11Marker = 125;
constexpr std::size_t kTrack = 126;
constexpr std::size_t kGenre = 127;

bool StartsWithTag(const TagBytes& tag)
{
    return tag[0] == 'T' && tag[1] == 'A' && tag[2] == 'G';
}

std::string ReadField(const TagBytes& tag, TagField field)
{
    const auto* begin = reinterpret_cast<const char*>(tag.data() + field.offset);
    const auto* end = std::find(begin, begin + field.length, '\0');
    return std::string(begin, end);
}

// The field's place is cleared, then holds the first min(length, place) bytes.
void WriteField(TagBytes& tag, TagField field, const std::string& value)
{
    std::fill_n(tag.data() + field.offset, field.length, 0);
    std::memcpy(tag.data() + field.offset, value.data(), std::min(value.size(), field.length));
}

// Reads the last 128 bytes. False when the file is shorter, the read fails or comes
// up short; the position is then wherever the attempt left it.
bool ReadLast128Bytes(AudioFileHandle& file, TagBytes& tag)
{
    std::size_t got = 0;
    return file.SeekFromEnd(-static_cast<FileOffset>(kTagSize))
        && file.Read(tag.data(), tag.size(), got) && got == tag.size();
}

// What a writer finds at the end of the file.
enum class OldTag { Found, None, Unreadable };

// Looks for a tag in the last 128 bytes. A file shorter than a tag, a short read or other
// first bytes than "TAG" mean there is none, and the new one is appended; a read that
// fails is an I/O error, and a writer that went on would append a second tag behind a
// first one it could not see.
OldTag ReadOldTag(AudioFileHandle& file, TagBytes& tag)
{
    if (!file.SeekFromEnd(-static_cast<FileOffset>(kTagSize)))
        return OldTag::None;  // shorter than a tag
    std::size_t got = 0;
    if (!file.Read(tag.data(), tag.size(), got))
        return OldTag::Unreadable;
    return got == tag.size() && StartsWithTag(tag) ? OldTag::Found : OldTag::None;
}

// An empty tag: no text, no track, no genre.
TagBytes FreshTag()
{
    TagBytes tag{};
    tag[0] = 'T';
    tag[1] = 'A';
    tag[2] = 'G';
    tag[kGenre] = static_cast<unsigned char>(GENRE_NONE);
    return tag;
}

// The track a tag holds: byte 126 in the ID3v1.1 form (byte 125 zero), else none.
std::int32_t TrackOf(const TagBytes& tag)
{
    return tag[kVersion11Marker] == 0 ? tag[kTrack] : 0;
}

// Writes the record's `fields` into the tag bytes; the others stay as they are.
void FillTag(const CMpegAudioFile& record, TagBytes& tag, std::uint32_t fields)
{
    if ((fields & FIELD_TITLE) != 0)
        WriteField(tag, kTitle, record.m_strTitle);
    if ((fields & FIELD_ARTIST) != 0)
        WriteField(tag, kArtist, record.m_strArtist);
    if ((fields & FIELD_ALBUM) != 0)
        WriteField(tag, kAlbum, record.m_strAlbum);
    if ((fields & FIELD_YEAR) != 0)
        WriteField(tag, kYear, record.m_strYear);
    const bool trackGiven = (fields & FIELD_TRACK) != 0;
    const std::int32_t track = trackGiven ? record.m_nTrack : TrackOf(tag);
    if ((fields & FIELD_COMMENT) != 0) {
        // ID3v1.1: the comment gives up its last two bytes to a zero and the track.
        WriteField(tag, track != 0 ? kShortComment : kComment, record.m_strComment);
    }
    if (trackGiven && track != 0) {
        tag[kVersion11Marker] = 0;
        tag[kTrack] = static_cast<unsigned char>(std::clamp(track, 0, 255));
    } else if (trackGiven && tag[kVersion11Marker] == 0) {
        tag[kTrack] = 0;  // an ID3v1.1 tag without a track; ID3v1.0 holds comment bytes there
    }
    if ((fields & FIELD_GENRE) != 0)
        tag[kGenre] = static_cast<unsigned char>(record.m_nGenre & 0xFF);
}

}  // namespace

void CMpegAudioFile::ReadTag(AudioFileHandle& file)
{
    TagBytes tag{};
    if (!ReadLast128Bytes(file, tag) || !StartsWithTag(tag))
        return;  // no tag: the fields keep their reset values

    m_strTitle = ReadField(tag, kTitle);
    m_strArtist = ReadField(tag, kArtist);
    m_strAlbum = ReadField(tag, kAlbum);
    m_strYear = ReadField(tag, kYear);
    if (tag[kVersion11Marker] != 0) {
        m_strComment = ReadField(tag, kComment);
    } else {
        m_strComment = ReadField(tag, kShortComment);
        m_nTrack = tag[kTrack];
    }
    m_nGenre = tag[kGenre];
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
                              const TagWriteOptions& options)
{
    if (fileName == "")
        fileName = m_strFileName;
    const std::unique_ptr<AudioFileHandle> file = options.createMissing
        ? files.OpenForTagWriting(fileName)
        : files.OpenExistingForTagWriting(fileName);
    if (!file)
        return false;

    // Find where the tag goes: over the existing one, else at the end. The old bytes
    // are kept so that a write failing part way can put them back, and so that the
    // fields not written keep them.
    TagBytes oldTag{};
    const OldTag found = ReadOldTag(*file, oldTag);
    if (found == OldTag::Unreadable)
        return false;
    const bool replacing = found == OldTag::Found;
    if (!(replacing ? file->SeekFromEnd(-static_cast<FileOffset>(kTagSize)) : file->SeekFromEnd(0)))
        return false;
    const FileOffset tagStart = file->Position();

    if (remove) {
        // Without a tag this truncates at the end, which changes nothing.
        const bool cut = file->SetEndOfFile();
        return file->Close() && cut;
    }

    TagBytes tag = replacing ? oldTag : FreshTag();
    FillTag(*this, tag, options.fields);

    std::size_t written = 0;
    if (file->Write(tag.data(), tag.size(), written) && written == tag.size())
        return file->Close();

    // Undo a partial write: cut an append back to the old end, or put the old tag back.
    // The save has failed whatever the undo achieves; it is as much as can be done.
    std::size_t restored = 0;
    if (file->SeekRelative(tagStart - file->Position())) {
        if (replacing)
            static_cast<void>(file->Write(oldTag.data(), oldTag.size(), restored));
        else
            static_cast<void>(file->SetEndOfFile());
    }
    static_cast<void>(file->Close());
    return false;
}
