// SPDX-License-Identifier: MIT
// Real encoder output, counted by other tools: lame and twolame make the files, mp3info
// and ffprobe count their frames. mp3info walks Layer III exactly as we do (the encoder's
// info frame included, where the encoder could fit one); ffprobe does not count that info
// frame, and may drop one more of an MPEG 2 or 2.5 file for the encoder delay. Skipped where the tools are missing.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Fixtures.h"
#include "MpegAudioFile.h"
#include "Programs.h"

using namespace fixtures;

namespace {

// Encodes a three-second tone with lame or twolame, analyses the result with CMpegAudioFile and
// compares what it finds with the options given to the encoder and with the counts other programs
// print. The fixture makes the tone first; the test bodies then build shell commands around it,
// and the text those commands print comes back through popen. A pipe that cannot be opened gives
// an empty string, which std::atol turns into 0, so a missing count shows up as a mismatch.
std::string Output(const std::string& command)
{
    std::string out;
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe)
        return out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr)
        out += buffer;
    return out;
}

long FfprobeFrames(const std::string& path)
{
    // csv=p=0 drops the section name, so the output starts with the number itself, and std::atol
    // stops at the line break after it.
    return std::atol(Output("ffprobe -v error -count_frames -select_streams a:0 "
                            "-show_entries stream=nb_read_frames -of csv=p=0 '"
                            + path + "'")
                         .c_str());
}

class EncodedFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tools are looked for before any is run. A skip or a failed assertion here also keeps
        // the test body from running, so the tests can take the tone for granted.
        for (const char* tool : {"ffmpeg", "ffprobe", "lame", "twolame", "mp3info"})
            if (!HasTool(tool))
                GTEST_SKIP() << tool << " is not installed";
        m_tone = m_dir.File("tone.wav");
        ASSERT_TRUE(
            RunQuietly("ffmpeg -v error -y -f lavfi -i sine=frequency=440:duration=3:"
                       "sample_rate=44100 -ac 2 '"
                       + m_tone + "'"));
    }

    // Tone comes back already quoted for the shell, while File gives the bare path that Analyze
    // needs; commands put the quotes around that one themselves.
    std::string Tone() const { return "'" + m_tone + "'"; }
    std::string File(const std::string& name) const { return m_dir.File(name); }

private:
    TempDir m_dir;
    std::string m_tone;
};

struct EncoderCase {
    const char* name;
    const char* lameOptions;
    MpegVersion version;
    int sampleRate;
    ChannelMode mode;
    int bitrate;  // 0: variable, not checked
};

TEST_F(EncodedFiles, LayerThreeFramesAreCountedLikeMp3info)
{
    const EncoderCase cases[] = {
        {"MPEG 1 CBR stereo", "-b 128 -m s", MPEG_1, 44100, CHANNEL_STEREO, 128},
        {"MPEG 1 CBR joint stereo", "-b 320 -m j", MPEG_1, 44100, CHANNEL_JOINT_STEREO, 320},
        {"MPEG 1 VBR", "-V 2", MPEG_1, 44100, CHANNEL_JOINT_STEREO, 0},
        {"MPEG 1 at 32 kHz, mono", "--resample 32 -b 64 -m m", MPEG_1, 32000, CHANNEL_SINGLE, 64},
        {"MPEG 2 dual channel", "--resample 22.05 -b 64 -m d", MPEG_2, 22050, CHANNEL_DUAL, 64},
        {"MPEG 2 VBR", "--resample 16 -V 5", MPEG_2, 16000, CHANNEL_JOINT_STEREO, 0},
        {"MPEG 2.5 mono", "--resample 8 -b 16 -m m", MPEG_25, 8000, CHANNEL_SINGLE, 16},
        {"MPEG 2.5 at 11 kHz", "--resample 11.025 -b 32", MPEG_25, 11025, CHANNEL_JOINT_STEREO, 32},
    };
    for (const EncoderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case encodes over the same out.mp3, so the analysis and both counts must finish
        // before the next pass.
        const std::string path = File("out.mp3");
        ASSERT_TRUE(RunQuietly(std::string("lame --quiet ") + c.lameOptions + " " + Tone() + " '"
                               + path + "'"));

        CMpegAudioFile record("");
        ASSERT_TRUE(record.Analyze(path));
        EXPECT_EQ(record.m_nValidity, VALID_DATA);
        EXPECT_EQ(record.m_nVersion, c.version);
        EXPECT_EQ(record.m_nLayer, 3);
        EXPECT_EQ(record.m_nSampleRate, c.sampleRate);
        EXPECT_EQ(record.m_nChannelMode, c.mode);
        if (c.bitrate != 0) {
            EXPECT_EQ(record.m_nBitrate, c.bitrate);
        }
        EXPECT_EQ(record.m_nLength, 3);

        const long mp3info = std::atol(Output("mp3info -F -p '%u' '" + path + "'").c_str());
        EXPECT_EQ(static_cast<long>(record.m_nFrames), mp3info);
        const long ffprobe = FfprobeFrames(path);
        // The casts keep the subtraction signed, so an ffprobe count above ours gives a negative
        // difference and fails the first check. With 115 from ffprobe, an MPEG 1 file may have 115
        // or 116 frames here, an MPEG 2 or 2.5 file up to 117.
        EXPECT_GE(static_cast<long>(record.m_nFrames) - ffprobe, 0);
        EXPECT_LE(static_cast<long>(record.m_nFrames) - ffprobe, c.version == MPEG_1 ? 1 : 2);
    }
}

TEST_F(EncodedFiles, LayerTwoFramesAreCountedLikeFfprobe)
{
    const std::string path = File("out.mp2");
    ASSERT_TRUE(RunQuietly("twolame --quiet -b 192 " + Tone() + " '" + path + "'"));

    CMpegAudioFile record("");
    ASSERT_TRUE(record.Analyze(path));
    EXPECT_EQ(record.m_nVersion, MPEG_1);
    EXPECT_EQ(record.m_nLayer, 2);
    EXPECT_EQ(record.m_nBitrate, 192);
    EXPECT_EQ(static_cast<long>(record.m_nFrames), FfprobeFrames(path));
}

TEST_F(EncodedFiles, TheEncodersTagsAreReadAndTheFramesStillCounted)
{
    // The last piece ends in a space because the quoted tone path is appended straight after it.
    const std::string tags =
        "--tt 'A Tone' --ta 'Signal' --tl 'Tests' --ty 2026 "
        "--tc 'made by lame' --tn 5 --tg Rock ";
    const std::string v1 = File("v1.mp3");
    const std::string both = File("both.mp3");
    ASSERT_TRUE(RunQuietly("lame --quiet -b 128 --id3v1-only " + tags + Tone() + " '" + v1 + "'"));
    ASSERT_TRUE(RunQuietly("lame --quiet -b 128 --add-id3v2 " + tags + Tone() + " '" + both + "'"));

    CMpegAudioFile plain("");
    ASSERT_TRUE(plain.Analyze(v1));
    // The frame count of v1 is the yardstick for both files. In the second, an ID3v2 tag stands
    // before the audio, and its bytes must not add frames or hide any.
    for (const std::string& path : {v1, both}) {
        SCOPED_TRACE(path);
        CMpegAudioFile record("");
        ASSERT_TRUE(record.Analyze(path));
        EXPECT_EQ(record.m_nValidity, VALID_TAG | VALID_DATA);
        EXPECT_EQ(record.m_strTitle, "A Tone");
        EXPECT_EQ(record.m_strArtist, "Signal");
        EXPECT_EQ(record.m_strAlbum, "Tests");
        EXPECT_EQ(record.m_strYear, "2026");
        EXPECT_EQ(record.m_strComment, "made by lame");
        EXPECT_EQ(record.m_nTrack, 5);
        // Rock is number 17 in the ID3v1 genre list.
        EXPECT_EQ(record.m_nGenre, 17);
        EXPECT_EQ(record.m_nFrames, plain.m_nFrames);
        EXPECT_EQ(record.m_nBitrate, 128);
    }
}

}  // namespace
