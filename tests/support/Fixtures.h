// SPDX-License-Identifier: MIT
#pragma once
// Test files made from bytes: frame headers from their fields, frames of the right
// length, ID3v1 and ID3v2 tags, and a temporary directory that cleans up after itself.
// The frame length here is worked out the way the standards state it (samples per
// frame ÷ 8 × bitrate ÷ sample rate, in slots), independently of the core's formula.

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<unsigned char>;

enum class Version { Mpeg25 = 0, Reserved = 1, Mpeg2 = 2, Mpeg1 = 3 };  // header codes

struct FrameFields {
    Version version = Version::Mpeg1;
    int layer = 3;            // 1, 2, 3, or 0 for the reserved layer code
    bool crc = false;         // protection bit cleared
    int bitrateIndex = 9;     // 128 kbit/s for MPEG 1 Layer III
    int sampleRateIndex = 0;  // 44100 Hz for MPEG 1
    bool padding = false;
    int channelMode = 1;  // joint stereo
    int modeExtension = 2;
    bool copyright = false;
    bool original = true;
    int emphasis = 0;
};

// The four header bytes in file order. MakeFrameHeader({}) is FF FB 90 64.
Bytes MakeFrameHeader(const FrameFields& f);

// Bitrate in kbit/s and sample rate in Hz as the standards' tables give them
// (0 for free format, bitrate index 15 or a missing rate).
int StandardBitrate(const FrameFields& f);
int StandardSampleRate(const FrameFields& f);

// Bytes from this header to the next, for a frame with a real bitrate and rate.
int StandardFrameLength(const FrameFields& f);

// A header followed by zero bytes up to the standard frame length; the header alone
// where the tables give no bitrate or sample rate.
Bytes MakeFrame(const FrameFields& f);

// `count` frames of the same fields.
Bytes MakeFrames(const FrameFields& f, int count);

struct TagFields {
    std::string title, artist, album, year, comment;
    int track = 0;  // 0 writes the ID3v1.0 form
    int genre = 255;
};

// 128 bytes: "TAG", the fields cut to their places, ID3v1.1 when track is not 0.
Bytes MakeId3v1Tag(const TagFields& t);

// A leading ID3v2.3 tag whose body is `body` (synch-safe size), with a footer when asked.
Bytes MakeId3v2Tag(const Bytes& body, bool footer = false);

void Append(Bytes& to, const Bytes& more);
Bytes Zeros(std::size_t n);

// A fresh directory under the system's temporary directory, removed with all it holds.
// Paths here are as the program holds them: bytes on POSIX, UTF-8 on Windows (a lone
// surrogate in its three-byte form), where the files are made by their UTF-16 names.
class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

    // Writes `bytes` to `name` in this directory, making the folders it is in, and
    // returns the path.
    std::string Write(const std::string& name, const Bytes& bytes) const;
    // Makes `name` in this directory a symbolic link to `target` (as given: relative to
    // the link's folder, or absolute) and returns the link's path.
    std::string Link(const std::string& target, const std::string& name) const;
    // Makes the folder `name` in this directory, and the folders it is in ('/' between
    // them), however long its path; returns the path.
    std::string MakeFolder(const std::string& name) const;

private:
    std::string m_path;
};

Bytes ReadFile(const std::string& path);
bool FileExists(const std::string& path);

}  // namespace fixtures
