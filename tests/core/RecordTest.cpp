// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "MpegAudioFile.h"

using namespace fixtures;

namespace {

// Checks the state a record has before any analysis and after Reset, which share this one list, so
// a new field with a default belongs here too. Genre defaults to 255 because 0 is a real genre,
// Blues.
void ExpectDefaults(const CMpegAudioFile& f)
{
    EXPECT_EQ(f.GetFileName(), "");
    EXPECT_EQ(f.m_nValidity, 0);
    EXPECT_EQ(f.GetTitle(), "");
    EXPECT_EQ(f.GetArtist(), "");
    EXPECT_EQ(f.GetAlbum(), "");
    EXPECT_EQ(f.GetComment(), "");
    EXPECT_EQ(f.GetYear(), "");
    EXPECT_EQ(f.m_nTrack, 0);
    EXPECT_EQ(f.m_nGenre, 255);
    EXPECT_EQ(f.m_nFrames, 0u);
    EXPECT_EQ(f.m_nLength, 0);
    EXPECT_EQ(f.m_nVersion, MPEG_RESERVED);
    EXPECT_EQ(f.m_nLayer, 0);
    EXPECT_EQ(f.m_bProtected, 0);
    EXPECT_EQ(f.m_nBitrate, 0);
    EXPECT_EQ(f.m_nSampleRate, 0);
    EXPECT_EQ(f.m_nChannelMode, CHANNEL_STEREO);
    EXPECT_EQ(f.m_nEmphasis, EMPHASIS_NONE);
    EXPECT_EQ(f.m_bCopyright, 0);
    EXPECT_EQ(f.m_bOriginal, 0);
}

// Twenty default frames with an ID3v1 tag behind them; the tag goes last because that format is
// looked for at the end of a file.
Bytes TaggedStream()
{
    Bytes file = MakeFrames({}, 20);
    TagFields tag;
    tag.title = "Title";
    tag.track = 3;
    tag.genre = 17;
    Append(file, MakeId3v1Tag(tag));
    return file;
}

TEST(Record, NewRecordIsEmptyWithNoGenre)
{
    ExpectDefaults(CMpegAudioFile(""));
}

TEST(Record, ResetAfterAnalysisRestoresEveryDefault)
{
    TempDir dir;
    CMpegAudioFile f("");
    ASSERT_TRUE(f.Analyze(dir.Write("a.mp3", TaggedStream())));
    // These two make sure the analysis really changed the record; otherwise the check after Reset
    // would pass on a record that never left its defaults.
    ASSERT_EQ(f.m_nGenre, 17);
    ASSERT_EQ(f.m_nFrames, 20u);
    f.Reset();
    ExpectDefaults(f);
}

TEST(Record, ConstructingWithANameAnalysesAtOnce)
{
    TempDir dir;
    const std::string path = dir.Write("a.mp3", TaggedStream());
    const CMpegAudioFile f(path);
    EXPECT_EQ(f.GetFileName(), path);
    EXPECT_EQ(f.m_nFrames, 20u);
    EXPECT_EQ(f.m_nValidity, VALID_DATA | VALID_TAG);
    EXPECT_EQ(f.GetTitle(), "Title");
}

// The 100-character title and five-digit year exceed the 30 and 4 bytes ID3v1 gives them, so a
// setter that cut to the tag's widths would fail.
TEST(Record, MutatorsStoreWithoutLimit)
{
    CMpegAudioFile f("");
    const std::string longText(100, 'x');
    f.SetTitle(longText);
    f.SetArtist("b");
    f.SetAlbum("c");
    f.SetComment("d");
    f.SetYear("12345");
    EXPECT_EQ(f.GetTitle(), longText);
    EXPECT_EQ(f.GetArtist(), "b");
    EXPECT_EQ(f.GetAlbum(), "c");
    EXPECT_EQ(f.GetComment(), "d");
    EXPECT_EQ(f.GetYear(), "12345");
}

}  // namespace
