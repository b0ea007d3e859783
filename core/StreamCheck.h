// SPDX-License-Identifier: MIT
#pragma once
// The stream check: tells whether a file's MPEG audio is sound and, where it is not,
// where and how it is damaged. It has its own walk, apart from the report's: it measures
// the stream instead of reproducing a count, so it looks past any distance for the
// stream going on and confirms each place it resumes at by the frames that follow (a
// lone sync in a damaged stretch is not taken for audio). It decodes nothing: it reads
// the headers, the few bytes a CRC covers, the encoder's header frame and the tags, so
// it costs about what the report's walk costs, and it keeps a bounded list of problems
// whatever the file holds.
//
// Never a problem: ID3v2 tags at the start (2.2 to 2.4, padding, footer,
// unsynchronisation, several in a row) and one with a footer at the end; ID3v1 tags
// (also two in a row, as some taggers leave them, and the extended "TAG+" before one),
// APEv2 and Lyrics3 tags at the end in any order; the Xing/Info/LAME and VBRI header
// frames; free format (bitrate index 0); MPEG 2 and 2.5; Layers I and II; constant
// bitrates without an Info frame; a channel mode that switches between stereo and joint
// stereo frame by frame.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FileAccess.h"
#include "FrameHeader.h"
#include "VbrHeader.h"

enum class CheckVerdict {
    Ok,       // nothing found
    Warning,  // plays, but players may get something wrong (its length, its start)
    Damaged,  // audio is missing or broken, or the file is not what it claims
};

// What can be wrong, each with a stable name (ProblemKindName) for scripts, and the
// verdict it gives (VerdictOf).
enum class ProblemKind {
    Truncated,        // "truncated": the last frame is cut short; the file ends inside it
    Gap,              // "gap": bytes that are no audio between two frames, or a frame that
                      // breaks off before the stream goes on (a zeroed block, garbage, a cut)
    StaleVbrHeader,   // "stale-vbr-header": the Xing/Info/VBRI counts disagree with the stream
    StreamChange,     // "stream-change": version, layer, sample rate or mono/stereo change
    JoinedStream,     // "joined-stream": a second encoder's header frame in the middle
    CrcMismatch,      // "crc-mismatch": a frame's CRC does not match the bytes it covers
    Id3v2Size,        // "id3v2-size": the tag's size says the audio starts elsewhere
    Id3v2Cut,         // "id3v2-cut": the file ends inside the ID3v2 tag
    NotMpeg,          // "not-mpeg": no MPEG audio at all
    ReadError,        // "read-error": the file could not be read to its end
    JunkBeforeAudio,  // "junk-before-audio" (warning): bytes before the first frame that
                      // are neither a tag nor audio
    TrailingData,     // "trailing-data" (warning): bytes after the last frame that are no tag
    NoVbrHeader,      // "no-vbr-header" (warning): a varying bitrate and no header giving
                      // the length
};
constexpr std::size_t kProblemKindCount = 13;

const char* ProblemKindName(ProblemKind kind);
CheckVerdict VerdictOf(ProblemKind kind);
const char* CheckVerdictName(CheckVerdict verdict);  // "ok", "warning", "damaged"

struct CheckProblem {
    ProblemKind kind;
    FileOffset offset;  // where it begins, in bytes from the start of the file
    std::string text;   // one English sentence, offsets and counts written out
};

// What the walk found, for a user who wants the numbers behind the verdict.
struct StreamFacts {
    FileOffset fileSize = 0;
    FileOffset audioStart = 0;  // the first frame (the header frame where there is one);
                                // the file's size where there is no audio
    FileOffset audioEnd = 0;    // one past the last whole frame
    std::int64_t frames = 0;    // whole audio frames; header frames are not audio
    double seconds = 0.0;       // what those frames play

    // The first frame's stream.
    MpegVersion version = MPEG_RESERVED;
    std::int32_t layer = 0;
    std::int32_t sampleRate = 0;
    std::int32_t channels = 0;
    bool freeFormat = false;
    std::int32_t lowestBitrate = 0;  // kbit/s over its audio frames; 0 for free format
    std::int32_t highestBitrate = 0;
    std::int64_t crcFramesChecked = 0;  // frames whose CRC the check compared

    VbrHeader vbrHeader;
    FileOffset vbrHeaderOffset = -1;  // -1: none

    std::int64_t id3v2Tags = 0;  // at the start
    std::int64_t id3v1Tags = 0;
    std::int64_t apeTags = 0;
    std::int64_t lyrics3Tags = 0;
    std::int64_t id3v2TagsAtEnd = 0;
};

// The most problems kept of the kinds that can recur along a stream (gap, crc-mismatch,
// stream-change, joined-stream); the others come once a file and are always kept.
constexpr std::size_t kMaxKeptProblems = 100;

struct CheckResult {
    // False when the file could not be opened; `openError` then says why, and nothing
    // else is filled in.
    bool opened = false;
    FileError openError = FileError::None;

    CheckVerdict verdict = CheckVerdict::Ok;                // the worst of every problem found
    std::vector<CheckProblem> problems;                     // those kept, in file order
    std::array<std::int64_t, kProblemKindCount> dropped{};  // found but not kept, by kind
    StreamFacts facts;

    std::int64_t Dropped(ProblemKind kind) const { return dropped[static_cast<std::size_t>(kind)]; }
};

// Opens `path` for reading through `files` and checks it. Never throws, never prints.
[[nodiscard]] CheckResult CheckFile(const std::string& path, AudioFileSystem& files);

// The same through the platform's file system.
[[nodiscard]] CheckResult CheckFile(const std::string& path);

// Checks an open file from its start; `opened` is set. The position is left anywhere.
[[nodiscard]] CheckResult CheckStream(AudioFileHandle& file);
