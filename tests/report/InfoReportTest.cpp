// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <sstream>

#include "Fixtures.h"
#include "InfoReport.h"

namespace {

// What an analysis leaves for a tagged file of 1000 frames of MPEG 1 Layer III at
// 128 kbit/s and 44100 Hz, joint stereo, original (26 s). The other cases change it.
CMpegAudioFile TaggedThousandFrames()
{
    CMpegAudioFile f("");
    f.m_strFileName = "C:\\Music\\song.mp3";
    f.m_nValidity = VALID_DATA | VALID_TAG;
    f.m_nFrames = 1000;
    f.m_nLength = 26;
    f.m_nVersion = MPEG_1;
    f.m_nLayer = 3;
    f.m_nBitrate = 128;
    f.m_nSampleRate = 44100;
    f.m_nChannelMode = CHANNEL_JOINT_STEREO;
    f.m_bOriginal = 1;
    return f;
}

// Spells the whole layout out as literals, so a change of a label, a space or a line end in the
// report module fails the test. Every parameter is a string, so two arguments swapped by mistake
// still compile; keep them in the order of the printed lines.
std::string Report(const std::string& file, const std::string& validity, const std::string& frames,
                   const std::string& length, const std::string& type, const std::string& crc,
                   const std::string& bitrate, const std::string& rate, const std::string& mode,
                   const std::string& emphasis, const std::string& copyrighted,
                   const std::string& original)
{
    // Neighbouring literals without a + are joined by the compiler before the additions run, which
    // is why a line end and the next label need no operator between them.
    return "File: " + file + "\r\n"
           "Validity: " + validity + "\r\n"
           "\r\n"
           "--- MP3 Frame information ---\r\n"
           "# of frames: " + frames + "\r\n"
           "Length: " + length + " seconds\r\n"
           "MPEG Type: " + type + "\r\n"
           "CRC: " + crc + "\r\n"
           "Bitrate: " + bitrate + " kbps\r\n"
           "Sample Rate: " + rate + "\r\n"
           "Channel Mode: " + mode + "\r\n"
           "Emphasis: " + emphasis + "\r\n"
           "Copyrighted: " + copyrighted + "\r\n"
           "Original: " + original + "\r\n";
}

// The path is kept apart from the record's own file name because the two may differ, and the
// report picks between them by `opened`.
struct ReportCase {
    const char* name;
    CMpegAudioFile record;
    bool opened;
    std::string path;
    std::string expected;
};

std::vector<ReportCase> ReportCases()
{
    std::vector<ReportCase> cases;

    // Each validity phrase ends in a space, the last one too, so the expected line has a trailing
    // space.
    cases.push_back(
        {"tagged, 1000 frames of MPEG 1 Layer III", TaggedThousandFrames(), true,
         "C:\\Music\\song.mp3",
         Report("C:\\Music\\song.mp3", "Data is okay. ID3v1 tag is okay. ", "1000", "0:26",
                "MPEG 1 Layer 3", "No", "128", "44100", "Joint Stereo", "N/A", "No", "Yes")});

    // With no validity bit set, the validity text is empty but its label stays. The untouched
    // record prints as "N/A Layer 0" and "Stereo".
    CMpegAudioFile empty("");
    empty.m_strFileName = "/tmp/empty";
    cases.push_back({"neither frames nor tag", empty, true, "/tmp/empty",
                     Report("/tmp/empty", "", "0", "0:00", "N/A Layer 0", "No", "0", "0", "Stereo",
                            "N/A", "No", "No")});

    CMpegAudioFile tagOnly = empty;
    tagOnly.m_nValidity = VALID_TAG;
    cases.push_back({"tag without frames", tagOnly, true, "/tmp/empty",
                     Report("/tmp/empty", "ID3v1 tag is okay. ", "0", "0:00", "N/A Layer 0", "No",
                            "0", "0", "Stereo", "N/A", "No", "No")});

    // The other names, flags set, and values no header gives (nothing is written).
    CMpegAudioFile odd = TaggedThousandFrames();
    odd.m_nValidity = VALID_DATA;
    // The largest unsigned 32-bit count; printed as a signed number it would come out as -1.
    odd.m_nFrames = 4294967295u;
    // Minutes are not carried into hours: 3725 = 62 * 60 + 5 gives "62:05".
    odd.m_nLength = 3725;
    odd.m_nVersion = MPEG_25;
    odd.m_nLayer = 1;
    odd.m_bProtected = 1;
    odd.m_nBitrate = -1;
    odd.m_nChannelMode = CHANNEL_SINGLE;
    odd.m_nEmphasis = EMPHASIS_RESERVED;
    // Any nonzero flag counts as set, so 7 prints "Yes" just as 1 does.
    odd.m_bCopyright = 7;
    // The path passed is "x", yet the expected text names the record's file: once a file was
    // opened, the report takes the name from the record.
    cases.push_back(
        {"other names and odd values", odd, true, "x",
         Report("C:\\Music\\song.mp3", "Data is okay. ", "4294967295", "62:05", "MPEG 2.5 Layer 1",
                "Yes", "-1", "44100", "Single Channel", "N/A", "Yes", "Yes")});

    // Values without a name print as empty text while the text around them stays, hence the
    // leading space in " Layer 3".
    CMpegAudioFile outOfRange = TaggedThousandFrames();
    outOfRange.m_nVersion = static_cast<MpegVersion>(4);
    outOfRange.m_nChannelMode = static_cast<ChannelMode>(-1);
    outOfRange.m_nEmphasis = static_cast<Emphasis>(9);
    outOfRange.m_nLength = -61;
    cases.push_back({"names outside 0-3", outOfRange, true, "x",
                     Report("C:\\Music\\song.mp3", "Data is okay. ID3v1 tag is okay. ", "1000",
                            "-1:-1", " Layer 3", "No", "128", "44100", "", "", "No", "Yes")});

    CMpegAudioFile mpeg2 = TaggedThousandFrames();
    mpeg2.m_nVersion = MPEG_2;
    mpeg2.m_nChannelMode = CHANNEL_DUAL;
    mpeg2.m_nEmphasis = EMPHASIS_50_15;
    mpeg2.m_nLength = 205;
    cases.push_back(
        {"MPEG 2, dual channel, 50/15", mpeg2, true, "x",
         Report("C:\\Music\\song.mp3", "Data is okay. ID3v1 tag is okay. ", "1000", "3:25",
                "MPEG 2 Layer 3", "No", "128", "44100", "Dual Channel", "50/15 ms", "No", "Yes")});

    CMpegAudioFile ccitt = TaggedThousandFrames();
    ccitt.m_nEmphasis = EMPHASIS_CCITT;
    ccitt.m_nChannelMode = CHANNEL_STEREO;
    ccitt.m_nLength = 59;
    cases.push_back(
        {"CCITT emphasis", ccitt, true, "x",
         Report("C:\\Music\\song.mp3", "Data is okay. ID3v1 tag is okay. ", "1000", "0:59",
                "MPEG 1 Layer 3", "No", "128", "44100", "Stereo", "CCIT J.17", "No", "Yes")});

    // A failed open gives this one line alone, with no frame section, and an empty path still gets
    // its quotes.
    cases.push_back({"cannot open", CMpegAudioFile(""), false, "D:\\no such file.mp3",
                     "Error reading MP3 information from file 'D:\\no such file.mp3'.\r\n"});
    cases.push_back({"cannot open, empty path", CMpegAudioFile(""), false, "",
                     "Error reading MP3 information from file ''.\r\n"});
    // The path is shown exactly as passed, even where the record holds another.
    cases.push_back({"cannot open, path as passed", TaggedThousandFrames(), false, " a\tb '",
                     "Error reading MP3 information from file ' a\tb ''.\r\n"});
    return cases;
}

TEST(InfoReport, WholeTextForEachCase)
{
    // The loop keeps the returned vector alive until it ends, so the references into it stay
    // valid.
    for (const ReportCase& c : ReportCases()) {
        SCOPED_TRACE(c.name);
        const std::string report = BuildInfoReport(c.record, c.opened, c.path);
        EXPECT_EQ(report, c.expected);
        // A std::string does not end at a NUL, so one carried into the report is looked for by
        // itself.
        EXPECT_EQ(report.find('\0'), std::string::npos);
    }
}

TEST(InfoReport, ReportOfARealAnalysisNamesTheFileAsAnalysed)
{
    fixtures::TempDir dir;
    // Default frames are 417 bytes each (144 * 128000 / 44100, cut), so 1000 of them last about
    // 26.06 s and must show as "0:26".
    fixtures::Bytes bytes = fixtures::MakeFrames({}, 1000);
    // The tag goes on after the last frame because an ID3v1 tag is the final 128 bytes of a file.
    fixtures::Append(bytes, fixtures::MakeId3v1Tag({}));
    const std::string path = dir.Write("song.mp3", bytes);

    CMpegAudioFile f("");
    const bool opened = f.Analyze(path);
    // As an opened file is named from its record, this match also shows that Analyze stored the
    // path there unchanged.
    EXPECT_EQ(BuildInfoReport(f, opened, path),
              Report(path, "Data is okay. ID3v1 tag is okay. ", "1000", "0:26", "MPEG 1 Layer 3",
                     "No", "128", "44100", "Joint Stereo", "N/A", "No", "Yes"));
}

TEST(InfoReport, MinutesAndSecondsTruncateTowardZero)
{
    // Quotient and remainder both take the sign of the seconds: -125 / 60 is -2 and -125 % 60 is
    // -5, giving "-2:-5". Seconds are padded with a zero to two characters, so 7 becomes "07"
    // while "-5" already fills them. The smallest value is written as a subtraction because
    // 2147483648 does not fit an int.
    const struct {
        std::int32_t seconds;
        const char* text;
    } cases[] = {
        {0, "0:00"},
        {59, "0:59"},
        {60, "1:00"},
        {205, "3:25"},
        {3725, "62:05"},
        {-5, "0:-5"},
        {-61, "-1:-1"},
        {-125, "-2:-5"},
        {2147483647, "35791394:07"},
        {-2147483647 - 1, "-35791394:-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(FormatMinutesSeconds(c.seconds), c.text);
    }
}

TEST(InfoReport, StreamInsertionsWriteTheDisplayNames)
{
    std::ostringstream out;
    // The bars make an empty name visible: a value outside the enumeration leaves two bars side by
    // side, or nothing after the last bar for the final 255.
    out << MPEG_RESERVED << '|' << MPEG_25 << '|' << MPEG_2 << '|' << MPEG_1 << '|'
        << static_cast<MpegVersion>(-1) << '|' << CHANNEL_STEREO << '|' << CHANNEL_JOINT_STEREO
        << '|' << CHANNEL_DUAL << '|' << CHANNEL_SINGLE << '|' << static_cast<ChannelMode>(4) << '|'
        << EMPHASIS_NONE << '|' << EMPHASIS_50_15 << '|' << EMPHASIS_RESERVED << '|'
        << EMPHASIS_CCITT << '|' << static_cast<Emphasis>(255);
    EXPECT_EQ(out.str(),
              "N/A|MPEG 2.5|MPEG 2|MPEG 1||Stereo|Joint Stereo|Dual Channel|"
              "Single Channel||N/A|50/15 ms|N/A|CCIT J.17|");
}

}  // namespace
