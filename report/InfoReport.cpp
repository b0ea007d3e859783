// SPDX-License-Identifier: MIT
#include "InfoReport.h"

#include <cstdio>
#include <locale>
#include <sstream>

namespace {

// Renders an analysed audio file as CR LF text for display. BuildInfoReport either stops after one
// error line or streams the fields in a fixed order. Coded values pass through the stream
// operators into WriteName, which looks them up in four-entry tables, while flags and the length
// go through small formatters. No state is kept between calls.
constexpr const char* kLineEnd = "\r\n";

constexpr const char* kVersionNames[4] = {"N/A", "MPEG 2.5", "MPEG 2", "MPEG 1"};
constexpr const char* kChannelModeNames[4] = {"Stereo", "Joint Stereo", "Dual Channel",
                                              "Single Channel"};
// Code 2 is reserved and shown like "no emphasis".
constexpr const char* kEmphasisNames[4] = {"N/A", "50/15 ms", "N/A", "CCIT J.17"};

// The array reference fixes the length at four, so a table of another size won't compile against
// the 0 to 3 check.
std::ostream& WriteName(std::ostream& out, const char* const (&names)[4], std::int32_t value)
{
    if (value >= 0 && value <= 3)
        out << names[value];
    return out;
}

const char* YesNo(std::int32_t flag)
{
    return flag != 0 ? "Yes" : "No";
}

}  // namespace

// MpegVersion converts implicitly to an integer, so without this overload a stream would print 3
// instead of "MPEG 1".
std::ostream& operator<<(std::ostream& out, MpegVersion version)
{
    return WriteName(out, kVersionNames, version);
}

std::ostream& operator<<(std::ostream& out, ChannelMode mode)
{
    return WriteName(out, kChannelModeNames, mode);
}

std::ostream& operator<<(std::ostream& out, Emphasis emphasis)
{
    return WriteName(out, kEmphasisNames, emphasis);
}

std::string FormatMinutesSeconds(std::int32_t seconds)
{
    // Room for "-35791394:-07" and the terminating zero.
    char text[32];
    // Minutes never roll over into hours: 3725 gives 62 and 5, hence "62:05".
    std::snprintf(text, sizeof text, "%d:%02d", static_cast<int>(seconds / 60),
                  static_cast<int>(seconds % 60));
    return text;
}

std::string BuildInfoReport(const CMpegAudioFile& file, bool opened, const std::string& path)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());  // plain digits, whatever the program's locale
    // Returns before any field of file is read; the name comes from path instead.
    if (!opened) {
        out << "Error reading MP3 information from file '" << path << "'." << kLineEnd;
        return out.str();
    }

    out << "File: " << file.GetFileName() << kLineEnd;
    out << "Validity: ";
    // The two bits are tested independently, so both sentences, one or neither may follow the
    // label.
    if (file.m_nValidity & VALID_DATA)
        out << "Data is okay. ";
    if (file.m_nValidity & VALID_TAG)
        out << "ID3v1 tag is okay. ";
    out << kLineEnd;
    out << kLineEnd;
    out << "--- MP3 Frame information ---" << kLineEnd;
    out << "# of frames: " << file.m_nFrames << kLineEnd;
    out << "Length: " << FormatMinutesSeconds(file.m_nLength) << " seconds" << kLineEnd;
    out << "MPEG Type: " << file.m_nVersion << " Layer " << file.m_nLayer << kLineEnd;
    out << "CRC: " << YesNo(file.m_bProtected) << kLineEnd;
    out << "Bitrate: " << file.m_nBitrate << " kbps" << kLineEnd;
    out << "Sample Rate: " << file.m_nSampleRate << kLineEnd;
    out << "Channel Mode: " << file.m_nChannelMode << kLineEnd;
    out << "Emphasis: " << file.m_nEmphasis << kLineEnd;
    out << "Copyrighted: " << YesNo(file.m_bCopyright) << kLineEnd;
    out << "Original: " << YesNo(file.m_bOriginal) << kLineEnd;
    return out.str();
}
