#include "HostileSupport.h"

#include <filesystem>
#include <system_error>

namespace hostile {
namespace fs = std::filesystem;

namespace {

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

fixtures::TagFields SavedFields()
{
    return {"Saved title", "Saved artist", "Saved album", "2001", "Saved comment", 3, 17};
}

}  // namespace

Snapshot TakeSnapshot(const std::string& dir)
{
    Snapshot snapshot;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(dir, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const std::string path = it->path().string();
        Entry entry{KindOf(it->symlink_status().type()), {}};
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

std::string ExpectedReport(const std::string& path, std::uint32_t frames, bool tag)
{
    // Each default frame is 417 bytes at 128 kbit/s: 0.0260625 s.
    double seconds = 0.0;
    for (std::uint32_t i = 0; i < frames; ++i)
        seconds += 417 * 8.0 / 128000;
    const int whole = static_cast<int>(seconds);
    const std::string mmss = std::to_string(whole / 60) + ":" + (whole % 60 < 10 ? "0" : "")
        + std::to_string(whole % 60);
    const bool data = frames > 0;

    std::string r;
    r += "File: " + path + "\r\n";
    r += std::string("Validity: ") + (data ? "Data is okay. " : "")
        + (tag ? "ID3v1 tag is okay. " : "") + "\r\n";
    r += "\r\n";
    r += "--- MP3 Frame information ---\r\n";
    r += "# of frames: " + std::to_string(frames) + "\r\n";
    r += "Length: " + mmss + " seconds\r\n";
    r += std::string("MPEG Type: ") + (data ? "MPEG 1 Layer 3" : "N/A Layer 0") + "\r\n";
    r += "CRC: No\r\n";
    r += std::string("Bitrate: ") + (data ? "128" : "0") + " kbps\r\n";
    r += std::string("Sample Rate: ") + (data ? "44100" : "0") + "\r\n";
    r += std::string("Channel Mode: ") + (data ? "Joint Stereo" : "Stereo") + "\r\n";
    r += "Emphasis: N/A\r\n";
    r += "Copyrighted: No\r\n";
    r += std::string("Original: ") + (data ? "Yes" : "No") + "\r\n";
    return r;
}

std::string ErrorReport(const std::string& path)
{
    return "Error reading MP3 information from file '" + path + "'.\r\n";
}

}  // namespace hostile
