// SPDX-License-Identifier: MIT
#include "CheckWording.h"

#include <cstdio>

namespace check_wording {
namespace {

// Gives every position in these sentences one form, "byte " and the grouped number, so 4118530
// reads "byte 4,118,530". Change it here and every sentence that names a position changes with it.
std::string At(FileOffset offset)
{
    return "byte " + Number(offset);
}

std::string Hex16(std::uint16_t value)
{
    // "0x", four digits and the terminating zero need 7 of the 8 bytes; a 16-bit value never takes
    // more than four hex digits.
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
    return text;
}

// The leading space is part of the result, so an empty `what` leaves no stray space or empty
// brackets in the sentence around it.
std::string InParentheses(const std::string& what)
{
    return what.empty() ? std::string() : " (" + what + ")";
}

const char* LayerName(std::int32_t layer)
{
    static const char* const kNames[4] = {"Layer ?", "Layer I", "Layer II", "Layer III"};
    // Any layer outside 1 to 3 is sent to entry 0, so an unexpected value prints "Layer ?" and
    // never indexes past the table.
    return kNames[layer >= 1 && layer <= 3 ? layer : 0];
}

const char* VersionName(MpegVersion version)
{
    switch (version) {
    case MPEG_1:
        return "MPEG 1";
    case MPEG_2:
        return "MPEG 2";
    case MPEG_25:
        return "MPEG 2.5";
    // The reserved version leaves the switch and shares the fallback below with any value that is
    // not in the enum.
    case MPEG_RESERVED:
        break;
    }
    return "MPEG ?";
}

// "where an ID3v1 tag begins at byte 4,118,747", or that the file ends.
std::string WhereTheAudioEnds(const char* tagName, FileOffset tagStart)
{
    // A null name means there is no tag, and `tagStart` is then ignored.
    if (tagName == nullptr)
        return "the file ends inside it";
    return std::string("the audio ends inside it, where ") + tagName + " begins at " + At(tagStart);
}

// The result carries its own comma and space, because callers put it in the middle of a sentence,
// right after "the file holds no MPEG audio: ".
std::string Behind(bool behindTag)
{
    return behindTag ? "behind its ID3v2 tag, " : "";
}

}  // namespace

// Writes the digits of the magnitude first and puts the sign back last, so that the sign never
// counts as a digit when the commas are placed: -1234 becomes "1,234" and then "-1,234".
std::string Number(std::int64_t n)
{
    const bool negative = n < 0;
    // Unsigned, so that the most negative number has a magnitude too.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    const std::string digits = std::to_string(magnitude);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three. The 7 digits of
        // 4118530 get one at i = 1 (6 left) and at i = 4 (3 left), and i > 0 keeps 118530 from
        // starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

// Only exactly 1 takes the singular; 0 gives "0 bytes".
std::string Bytes(std::int64_t n)
{
    return Number(n) + (n == 1 ? " byte" : " bytes");
}

// Unknown versions and layers still give a complete text, such as "MPEG ? Layer ?, 44,100 Hz,
// mono", since both name lookups have a fallback.
std::string StreamName(MpegVersion version, std::int32_t layer, std::int32_t sampleRate, bool mono)
{
    return std::string(VersionName(version)) + " " + LayerName(layer) + ", " + Number(sampleRate)
        + " Hz, " + (mono ? "mono" : "stereo");
}

std::string Truncated(FileOffset frame, std::int64_t have, std::int64_t length, const char* tagName,
                      FileOffset tagStart)
{
    // The unit stands only after the second number, hence Number for `have` and Bytes for
    // `length`: "is 217 of 417 bytes".
    return "the last frame at " + At(frame) + " is " + Number(have) + " of " + Bytes(length) + "; "
        + WhereTheAudioEnds(tagName, tagStart);
}

std::string TruncatedHeader(FileOffset frame, std::int64_t have, const char* tagName,
                            FileOffset tagStart)
{
    return "the last frame at " + At(frame) + " has only " + Number(have)
        + " of its 4 header bytes; " + WhereTheAudioEnds(tagName, tagStart);
}

// `at` and `next` are the two ends of the stretch and `bytes` its length. All three are printed as
// passed, so the caller has to keep them consistent.
std::string Gap(FileOffset at, std::int64_t bytes, const std::string& what, FileOffset next)
{
    return Bytes(bytes) + " at " + At(at) + " between two frames are not audio"
        + InParentheses(what) + "; the stream is found again at " + At(next);
}

std::string CutFrame(FileOffset frame, std::int64_t have, std::int64_t length, FileOffset next)
{
    return "the frame at " + At(frame) + " breaks off after " + Number(have) + " of its "
        + Bytes(length) + "; the stream is found again at " + At(next);
}

std::string StaleVbrHeader(const char* header, FileOffset at, std::int64_t saysFrames,
                           std::int64_t saysBytes, std::int64_t frames, std::int64_t bytes)
{
    std::string says;
    std::string found;
    // Zero counts as a given value and is printed; only a negative count is left out. At least one
    // of the two counts must be given, or the sentence has nothing to compare.
    if (saysFrames >= 0) {
        says = Number(saysFrames) + " frames";
        found = Number(frames) + " frames";
    }
    if (saysBytes >= 0) {
        // " and " is added only when the frame count came first. With 100 frames and 5000 bytes
        // `says` becomes "100 frames and 5,000 bytes"; without a frame count it is just "5,000
        // bytes". `found` is built under the same conditions, so both halves list the same
        // quantities in the same order.
        says += (says.empty() ? "" : " and ") + Bytes(saysBytes);
        found += (found.empty() ? "" : " and ") + Bytes(bytes);
    }
    return std::string("the ") + header + " header at " + At(at) + " says the stream has " + says
        + ", but it has " + found + ", so players show the wrong length";
}

// Prints `from` and `to` without comparing them; deciding that the stream really changed is up to
// the caller.
std::string StreamChange(FileOffset at, const std::string& from, const std::string& to)
{
    return "at " + At(at) + " the stream changes from " + from + " to " + to
        + ": two files joined together?";
}

std::string JoinedStream(FileOffset at, const char* header)
{
    return std::string("the frame at ") + At(at) + " is another " + header
        + " header frame, the start of a second encoding: two files joined together?";
}

std::string CrcMismatch(FileOffset frame, std::int32_t layer, std::uint16_t stored,
                        std::uint16_t computed)
{
    const char* covered = layer == 3 ? "side information" : "bit allocation";
    return "the frame at " + At(frame) + " fails its CRC check (it says " + Hex16(stored)
        + ", its bytes give " + Hex16(computed) + "): its header or " + covered + " is damaged";
}

std::string JunkBeforeAudio(FileOffset at, std::int64_t bytes, const std::string& what,
                            FileOffset audio)
{
    return Bytes(bytes) + " at " + At(at) + " before the first frame at " + At(audio)
        + " are not audio" + InParentheses(what);
}

// `says` lies before the real start here, and `framesEnd` is given as the evidence that the tag
// reaches further than its size field claims.
std::string Id3v2SizeBeforeAudio(FileOffset tag, FileOffset says, FileOffset audio,
                                 FileOffset framesEnd)
{
    return "the ID3v2 tag at " + At(tag) + " says the audio starts at " + At(says)
        + ", but the tag's frames run on to " + At(framesEnd) + " and the audio starts at "
        + At(audio);
}

// The opposite case to Id3v2SizeBeforeAudio: `says` lies beyond `audio`, so a player that jumps
// there misses sound.
std::string Id3v2SizeInsideAudio(FileOffset tag, FileOffset says, FileOffset audio)
{
    return "the ID3v2 tag at " + At(tag) + " says the audio starts at " + At(says)
        + ", but it starts at " + At(audio) + ": players that trust the tag skip the first frames";
}

std::string Id3v2SizeUnreadable(FileOffset tag, FileOffset audio)
{
    return "the ID3v2 tag at " + At(tag)
        + " has a size field that is no valid number (a byte above 0x7F), so it does not say "
          "where the audio starts; the audio starts at "
        + At(audio);
}

// `says` is a length here, although its type is FileOffset, and so goes through Bytes; in the
// other two functions with that parameter it is a position and goes through At.
std::string Id3v2Cut(FileOffset tag, FileOffset says, FileOffset fileSize)
{
    return "the ID3v2 tag at " + At(tag) + " says it is " + Bytes(says)
        + " long, but the file ends at " + At(fileSize) + ", inside it";
}

std::string TrailingData(FileOffset at, std::int64_t bytes, const std::string& what,
                         const char* tagName)
{
    // The null test has to come before the conversion, since a std::string must not be built from
    // a null pointer.
    const std::string before =
        tagName == nullptr ? std::string("the end of the file") : std::string(tagName);
    return Bytes(bytes) + " at " + At(at) + " between the last frame and " + before
        + " are not audio" + InParentheses(what);
}

std::string NotMpeg(const std::string& what, bool behindTag)
{
    return "the file holds no MPEG audio: " + Behind(behindTag) + "it is " + what;
}

std::string NotMpegEmpty()
{
    return "the file is empty";
}

std::string NotMpegOnlyTags()
{
    return "the file holds no MPEG audio, only tags";
}

std::string NotMpegZeros(std::int64_t bytes, bool behindTag)
{
    return "the file holds no MPEG audio: " + Behind(behindTag) + "all its " + Bytes(bytes)
        + " are zeros";
}

std::string NotMpegNothingFound(std::int64_t bytes, bool behindTag)
{
    return "the file holds no MPEG audio: " + Behind(behindTag) + "nowhere in its " + Bytes(bytes)
        + " does one frame follow another";
}

// Both bitrates are in kbit/s, the unit the sentence prints, so 128 and 320 give "varies from 128
// to 320 kbit/s".
std::string NoVbrHeader(std::int32_t lowest, std::int32_t highest)
{
    return "the bitrate varies from " + Number(lowest) + " to " + Number(highest)
        + " kbit/s, but no Xing or VBRI header gives the length: players estimate it from the "
          "first frames and may show it wrong";
}

std::string ReadError(FileOffset at)
{
    return "the file could not be read at " + At(at) + "; the rest of it was not checked";
}

}  // namespace check_wording
