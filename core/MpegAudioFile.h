// SPDX-License-Identifier: MIT
#pragma once
// The record of one audio file: what an analysis found in its MPEG audio frames and its
// ID3v1 tag, and the object through which a tag is written or removed.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "FileAccess.h"
#include "FrameHeader.h"
#include "Genres.h"
#include "Id3v1Tag.h"
#include "TagFields.h"

constexpr std::int32_t VALID_TAG = 1;   // an ID3v1 tag was found
constexpr std::int32_t VALID_DATA = 2;  // at least one frame was counted

// What a write found and is about to do, or did, for a caller that reports or logs it.
struct TagWriteReport {
    FileError refusal = FileError::None;  // why the write refused, where the file system
                                          // did not say (the identity, below)
    FileOffset sizeBefore = 0;            // the file's size when it was opened
    bool hadTag = false;
    TagBytes before{};      // the tag it found, when it had one
    bool removing = false;  // the tag is cut off
    TagBytes written{};     // else the tag written
    bool timeKept = true;   // the modification time was set back, where that was asked
};

// How a write treats the file. The dialog's save takes the defaults: a missing file is
// created and every field is written, so the old tag's bytes do not matter.
struct TagWriteOptions {
    bool createMissing = true;         // false: only a file that exists at the open
    std::uint32_t fields = FIELD_ALL;  // the fields written
    // Only the file of this identity: where the name leads to another one by now (swapped
    // since the caller checked it), the write is refused as Changed and writes nothing.
    const FileIdentity* expected = nullptr;
    // Sets the file's modification time back to what it was after the write.
    bool keepModificationTime = false;
    // Called under the write's lock once it knows what it will write or cut, before the
    // first byte changes: false writes nothing, and the write fails. An undo log makes
    // its record durable here.
    std::function<bool(const TagWriteReport&)> beforeWrite;
};

// What a walk adds up beyond what the record holds: the frames counted in 64 bits and the
// play length before it is cut to whole seconds, for a caller that adds many files up.
struct StreamTotals {
    std::int64_t frames = 0;
    double seconds = 0.0;
};

class CMpegAudioFile {
public:
    explicit CMpegAudioFile(std::string fileName = "");
    virtual ~CMpegAudioFile() = default;

    void Reset();

    // Opens the file, walks its frames, reads its tag. True when the file could be
    // opened, whether or not anything was found in it; false leaves the record reset.
    [[nodiscard]] bool Analyze(std::string fileName);
    [[nodiscard]] bool Analyze(std::string fileName, AudioFileSystem& files);
    [[nodiscard]] bool Analyze(std::string fileName, AudioFileSystem& files, StreamTotals& totals);

    // Writes the record's tag fields as the file's ID3v1 tag (replacing one that is
    // there, else appending), or with `remove` cuts the tag off. An empty name means
    // the file last analysed. On failure the file is left as it was; that includes a
    // failed read of the old tag's place, after which nothing is written.
    //
    // With `options.fields` only those fields' bytes change: the others keep what the
    // file holds at the moment of the write, read under the write's exclusive open, so
    // two edits of different fields never undo each other. A comment takes 28 bytes
    // where the track (given, or else the file's) is not 0, else 30. A removal from a
    // file without a tag does not touch the file. Success is reported only once what was
    // written or cut is on the disk (Sync); a sync that fails fails the write, which
    // then puts the file back as for any other failure.
    [[nodiscard]] bool WriteTag(std::string fileName, bool remove);
    [[nodiscard]] bool WriteTag(std::string fileName, bool remove, AudioFileSystem& files);
    [[nodiscard]] bool WriteTag(std::string fileName, bool remove, AudioFileSystem& files,
                                const TagWriteOptions& options, TagWriteReport* report = nullptr);

    // Searches from the current position (after skipping `skip` bytes when positive)
    // for the frame sync, trying at most the start and the 10000 positions after it.
    // On success `header` holds the word and the position is just past it.
    [[nodiscard]] static bool FindFrameHeader(AudioFileHandle& file, std::uint32_t& header,
                                              std::int32_t skip);

    // Reverses `length` bytes in place: the four bytes of a header as read become the
    // word with the first file byte most significant.
    static void SwapBytes(void* buffer, std::int32_t length);

    std::string GetFileName() const { return m_strFileName; }
    std::string GetTitle() const { return m_strTitle; }
    std::string GetArtist() const { return m_strArtist; }
    std::string GetAlbum() const { return m_strAlbum; }
    std::string GetComment() const { return m_strComment; }
    std::string GetYear() const { return m_strYear; }

    void SetTitle(std::string s) { m_strTitle = std::move(s); }
    void SetArtist(std::string s) { m_strArtist = std::move(s); }
    void SetAlbum(std::string s) { m_strAlbum = std::move(s); }
    void SetComment(std::string s) { m_strComment = std::move(s); }
    void SetYear(std::string s) { m_strYear = std::move(s); }

    // The seven tag fields at once, for code that loops over the field table.
    TagValues GetTagValues() const;
    void SetTagValues(const TagValues& values);

    std::string m_strFileName;
    std::int32_t m_nValidity;
    std::string m_strArtist;
    std::string m_strTitle;
    std::string m_strAlbum;
    std::string m_strComment;
    std::string m_strYear;
    std::int32_t m_nTrack;
    std::int32_t m_nGenre;
    std::uint32_t m_nFrames;
    std::int32_t m_nLength;
    MpegVersion m_nVersion;
    std::int32_t m_nLayer;
    std::int32_t m_bProtected;
    std::int32_t m_nBitrate;
    std::int32_t m_nSampleRate;
    ChannelMode m_nChannelMode;
    Emphasis m_nEmphasis;
    std::int32_t m_bCopyright;
    std::int32_t m_bOriginal;

private:
    StreamTotals ScanFrames(AudioFileHandle& file);
    void ReadTag(AudioFileHandle& file);
};
