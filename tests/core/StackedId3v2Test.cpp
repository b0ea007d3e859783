// SPDX-License-Identifier: MIT
// ID3v2 tags in a row at the start of a file, as a tagger leaves them when it writes a
// new tag in front of the one that was there: the walk skips every tag that directly
// follows another, so the frame search starts behind the last one.

#include <gtest/gtest.h>

#include "Fixtures.h"
#include "MemoryFileSystem.h"
#include "MpegAudioFile.h"
#include "NativeFileSystem.h"
#include "RecordingFileSystem.h"
#include "StreamFixtures.h"

using namespace fixtures;

namespace {

// A tag whose text would be taken for audio: a UTF-16 byte-order mark (FF FE passes the
// sync test) and, where `long` is set, a text frame longer than the 10000 positions a
// search tries.
Bytes TagWithSyncs(int major, bool longText)
{
    Bytes body = MakeId3v2TextFrame(major, major == 2 ? "TT2" : "TIT2", "title");
    body.push_back(0xFF);
    body.push_back(0xFE);
    if (longText)
        Append(body,
               MakeId3v2TextFrame(major, major == 2 ? "COM" : "COMM", std::string(12000, 'x')));
    Append(body, Bytes{0xFF, 0xFB, 0x90, 0x64});  // a header inside the tag
    Append(body, Zeros(64));                      // padding
    return MakeId3v2TagOf(major, body);
}

struct StackCase {
    const char* what;
    Bytes leading;
};

std::vector<StackCase> StackCases()
{
    return {
        {"2.3 then 2.4", Concat({TagWithSyncs(3, false), TagWithSyncs(4, true)})},
        {"2.4 with a footer then 2.3",
         Concat(
             {MakeId3v2TagOf(4, MakeId3v2TextFrame(4, "TIT2", "a"), 0x10), TagWithSyncs(3, true)})},
        {"three: 2.2, 2.3, 2.4",
         Concat({TagWithSyncs(2, false), TagWithSyncs(3, false), TagWithSyncs(4, true)})},
        {"an empty tag then a full one", Concat({MakeId3v2TagOf(3, {}), TagWithSyncs(3, true)})},
    };
}

}  // namespace

TEST(StackedId3v2, EveryTagThatFollowsAnotherIsSkipped)
{
    FrameFields mono;
    mono.channelMode = 3;
    const Bytes frames = MakeFrames(mono, 40);
    for (const StackCase& c : StackCases()) {
        SCOPED_TRACE(c.what);
        MemoryFileSystem memory;
        TagFields tag;
        tag.title = "t";
        memory.files["a.mp3"] = Concat({c.leading, frames, MakeId3v1Tag(tag)});
        CMpegAudioFile record("");
        ASSERT_TRUE(record.Analyze("a.mp3", memory));
        EXPECT_EQ(record.m_nFrames, 40u);
        EXPECT_EQ(record.m_nChannelMode, CHANNEL_SINGLE);
        EXPECT_EQ(record.m_nBitrate, 128);
        EXPECT_EQ(record.m_nValidity, VALID_DATA | VALID_TAG);
    }
}

TEST(StackedId3v2, TheLooksForTagsAreNoSearchAndNoPositionIsExaminedTwice)
{
    const Bytes bytes = Concat({StackCases()[2].leading, MakeFrames({}, 12)});
    MemoryFileSystem memory;
    memory.files["a.mp3"] = bytes;
    RecordingFileSystem recorded(memory);
    recorded.keepReads = true;
    CMpegAudioFile record("");
    ASSERT_TRUE(record.Analyze("a.mp3", recorded));
    EXPECT_EQ(record.m_nFrames, 12u);
    // Three tags found and the look behind the third: four reads of 10 bytes that are
    // not the search's.
    int looks = 0;
    for (const RecordedRead& read : recorded.reads)
        looks += read.ofTag && read.size == 10 ? 1 : 0;
    EXPECT_EQ(looks, 4);
    EXPECT_TRUE(KeepsWorkBound(recorded.SearchReads(), bytes));
}

TEST(StackedId3v2, TheSearchLimitCountsFromTheLastTag)
{
    const Bytes tags =
        Concat({MakeId3v2TagOf(3, Zeros(300)), MakeId3v2TagOf(4, Zeros(30000), 0x10)});
    for (const std::size_t gap : {std::size_t{10000}, std::size_t{10001}}) {
        SCOPED_TRACE(gap);
        MemoryFileSystem memory;
        memory.files["a.mp3"] = Concat({tags, Zeros(gap), MakeFrames({}, 4)});
        CMpegAudioFile record("");
        ASSERT_TRUE(record.Analyze("a.mp3", memory));
        EXPECT_EQ(record.m_nFrames, gap == 10000 ? 4u : 0u);
    }
}

TEST(StackedId3v2, ASecondTagPastTheEndLeavesNoFrames)
{
    Bytes second = {'I', 'D', '3', 4, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F};
    MemoryFileSystem memory;
    memory.files["a.mp3"] = Concat({MakeId3v2TagOf(3, Zeros(20)), second, MakeFrames({}, 3)});
    CMpegAudioFile record("");
    ASSERT_TRUE(record.Analyze("a.mp3", memory));
    EXPECT_EQ(record.m_nFrames, 0u);
}

TEST(StackedId3v2, TheFileSystemOnDiskGivesTheSameResult)
{
    const Bytes bytes = Concat({StackCases()[0].leading, MakeFrames({}, 25)});
    TempDir dir;
    const std::string path = dir.Write("a.mp3", bytes);
    CMpegAudioFile onDisk("");
    ASSERT_TRUE(onDisk.Analyze(path));
    EXPECT_EQ(onDisk.m_nFrames, 25u);
}
