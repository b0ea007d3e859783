// SPDX-License-Identifier: MIT
#include "HostileSupport.h"

#include <filesystem>
#include <system_error>

#include "InfoReport.h"
#include "MpegAudioFile.h"

namespace hostile {
namespace fs = std::filesystem;

namespace {

// Computes what the tests compare against: a directory's state before and after an operation, a
// file's bytes after a save, and the text of a report. One set of tag fields feeds both the record
// that is saved and the tag bytes expected from it, so the two cannot drift apart. The predicted
// file is the old bytes less any tag at their end, plus that tag; both kinds of report go through
// BuildInfoReport.
char KindOf(fs::file_type type)
{
    switch (type) {
    case fs::file_type::regular:
        return 'f';
    case fs::file_type::directory:
        return 'd';
    case fs::file_type::symlink:
        return 'l';
    case fs::file_type::fifo:
        return 'p';
    default:
        return '?';
    }
}

// The values follow the member order of TagFields. The nonzero track matters: MakeId3v1Tag then
// keeps the comment to 28 bytes and puts the track in byte 126.
fixtures::TagFields SavedFields()
{
    return {"Saved title", "Saved artist", "Saved album", "2001", "Saved comment", 3, 17};
}

}  // namespace

Snapshot TakeSnapshot(const std::string& dir)
{
    Snapshot snapshot;
    std::error_code error;
    // A directory that cannot be listed yields an end iterator, and so an empty snapshot instead
    // of an exception.
    for (auto it = fs::recursive_directory_iterator(dir, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const std::string path = it->path().string();
        Entry entry{KindOf(it->symlink_status().type()), {}};
        // Only regular files are read; opening a FIFO for reading would block until a writer came.
        if (entry.kind == 'f') {
            entry.content = fixtures::ReadFile(path);
        } else if (entry.kind == 'l') {
            const std::string target = fs::read_symlink(it->path(), error).string();
            entry.content.assign(target.begin(), target.end());
        }
        snapshot[path] = entry;
    }
    return snapshot;
}

CMpegAudioFile RecordToSave()
{
    CMpegAudioFile file;
    file.SetTitle(SavedFields().title);
    file.SetArtist(SavedFields().artist);
    file.SetAlbum(SavedFields().album);
    file.SetYear(SavedFields().year);
    file.SetComment(SavedFields().comment);
    file.m_nTrack = SavedFields().track;
    file.m_nGenre = SavedFields().genre;
    return file;
}

Bytes SavedTag()
{
    return fixtures::MakeId3v1Tag(SavedFields());
}

bool HasTag(const Bytes& bytes)
{
    const std::size_t n = bytes.size();
    // The size test must come first: n is unsigned, so n - 128 would wrap for a shorter file.
    return n >= 128 && bytes[n - 128] == 'T' && bytes[n - 127] == 'A' && bytes[n - 126] == 'G';
}

Bytes AfterSave(const Bytes& before)
{
    Bytes after = before;
    if (HasTag(after))
        after.resize(after.size() - 128);
    fixtures::Append(after, SavedTag());
    return after;
}

// The report of a file of `frames` default frames (MPEG 1 Layer III, 128 kbit/s,
// 44100 Hz, joint stereo, original; 417 bytes, 0.0260625 s each), built by the report
// module from the record such a file gives.
std::string ExpectedReport(const std::string& path, std::uint32_t frames, bool tag)
{
    CMpegAudioFile record("");
    record.m_strFileName = path;
    record.m_nValidity = (frames > 0 ? VALID_DATA : 0) | (tag ? VALID_TAG : 0);
    if (frames > 0) {
        double seconds = 0.0;
        for (std::uint32_t i = 0; i < frames; ++i)
            seconds += 417 * 8.0 / 128000;
        record.m_nFrames = frames;
        // The cast drops the fraction: 1000 frames sum to about 26.06 s, which gives 26.
        record.m_nLength = static_cast<std::int32_t>(seconds);
        record.m_nVersion = MPEG_1;
        record.m_nLayer = 3;
        record.m_nBitrate = 128;
        record.m_nSampleRate = 44100;
        record.m_nChannelMode = CHANNEL_JOINT_STEREO;
        record.m_bOriginal = 1;
    }
    return BuildInfoReport(record, true, path);
}

std::string ErrorReport(const std::string& path)
{
    return BuildInfoReport(CMpegAudioFile(""), false, path);
}

}  // namespace hostile
