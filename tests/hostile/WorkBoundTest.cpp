// SPDX-License-Identifier: MIT
// The walk examines each byte position at most once, so a file of n bytes costs at
// most n + 1 header reads (each position, and one read that meets the end) and the
// analysis always ends. Checked through a file system that notes every read, over the
// in-memory files and the real ones.

#include <gtest/gtest.h>

#include <string>

#include "Fixtures.h"
#include "MemoryFileSystem.h"
#include "MpegAudioFile.h"
#include "NativeFileSystem.h"
#include "RecordingFileSystem.h"

namespace hostile {
namespace {

using fixtures::Bytes;
using fixtures::FrameFields;
using fixtures::RecordedRead;
using fixtures::RecordingFileSystem;

constexpr std::size_t kSyncFileSize = 4096;

Bytes EveryByteASync()
{
    return Bytes(kSyncFileSize, 0xFF);
}

// A measurable first header (free format, so the next search starts right behind it),
// then FF bytes: every following position carries the sync, and each header (bitrate
// index 15, no sample rate) steps on by its four bytes.
Bytes MeasuredHeaderThenEveryByteASync()
{
    FrameFields freeFormat;
    freeFormat.bitrateIndex = 0;
    Bytes bytes = fixtures::MakeFrameHeader(freeFormat);
    fixtures::Append(bytes, Bytes(kSyncFileSize - 4, 0xFF));
    return bytes;
}

// Frames with `gap` bytes without a sync between each two.
Bytes FramesApart(std::size_t gap, int frames)
{
    const Bytes frame = fixtures::MakeFrame(FrameFields{});
    Bytes bytes = frame;
    for (int i = 1; i < frames; ++i) {
        fixtures::Append(bytes, fixtures::Zeros(gap));
        fixtures::Append(bytes, frame);
    }
    return bytes;
}

struct BoundCase {
    const char* name;
    Bytes bytes;
    std::uint32_t frames;
};

const BoundCase kCases[] = {
    // FF FF FF FF has no sample rate, so the walk ends at its first header.
    {"a sync at every byte", EveryByteASync(), 0},
    {"a measured header, then a sync at every byte", MeasuredHeaderThenEveryByteASync(),
     kSyncFileSize / 4},
    {"frames 10000 bytes apart", FramesApart(10000, 4), 4},
    {"frames 10001 bytes apart", FramesApart(10001, 4), 1},
    {"no sync at all", fixtures::Zeros(30000), 0},
};

void CheckBound(AudioFileSystem& files, const std::string& path, const BoundCase& c)
{
    RecordingFileSystem recorded(files);
    recorded.keepReads = true;
    CMpegAudioFile file;
    ASSERT_TRUE(file.Analyze(path, recorded));
    EXPECT_EQ(c.frames, file.m_nFrames);
    const std::vector<RecordedRead> reads = recorded.SearchReads();
    // A decorator that saw none of the search's reads would pass the bound unseen.
    ASSERT_FALSE(reads.empty()) << "the search's reads did not pass through the recorder";
    EXPECT_LE(reads.size(), c.bytes.size() + 1);
    EXPECT_TRUE(fixtures::KeepsWorkBound(reads, c.bytes)) << "a position was examined twice";
}

TEST(WorkBound, EachPositionAtMostOnceInMemory)
{
    for (const BoundCase& c : kCases) {
        SCOPED_TRACE(c.name);
        fixtures::MemoryFileSystem files;
        files.files["file.mp3"] = c.bytes;
        CheckBound(files, "file.mp3", c);
    }
}

TEST(WorkBound, EachPositionAtMostOnceOnDisk)
{
    const fixtures::TempDir dir;
    for (const BoundCase& c : kCases) {
        SCOPED_TRACE(c.name);
        NativeFileSystem files;
        CheckBound(files, dir.Write("file.mp3", c.bytes), c);
    }
}

// A search that finds nothing ends having examined its start and the 10000 positions
// after it: the last of them, 10000, needs the bytes up to 10003, and nothing further
// is read.
TEST(WorkBound, FruitlessSearchReadsTenThousandAndOnePositions)
{
    fixtures::MemoryFileSystem files;
    files.files["file.mp3"] = fixtures::Zeros(20000);
    RecordingFileSystem recorded(files);
    recorded.keepReads = true;
    CMpegAudioFile file;
    ASSERT_TRUE(file.Analyze("file.mp3", recorded));
    EXPECT_EQ(10004, fixtures::SearchReadEnd(recorded.SearchReads()));
}

}  // namespace
}  // namespace hostile
