// SPDX-License-Identifier: MIT
#pragma once
// Decoding of the 32-bit MPEG audio frame header, taken big-endian from the file:
//
//   AAAAAAAA AAABBCCD EEEEFFGH IIJJKLMM
//
//   A  frame sync (11 bits, all set)      G  padding bit
//   B  version code                       H  private bit (ignored)
//   C  layer code                         I  channel mode
//   D  protection bit (0 = CRC follows)   J  mode extension (ignored)
//   E  bitrate index                      K  copyright
//   F  sample-rate index                  L  original
//                                         M  emphasis
//
// All lengths use 32-bit signed arithmetic that truncates toward zero, so the odd
// header values (free format, bitrate index 15) give the small or negative lengths the
// scan is built to step over.

#include <cstdint>
#include <limits>

enum MpegVersion : std::int32_t {
    MPEG_RESERVED = 0,
    MPEG_25 = 1,
    MPEG_2 = 2,
    MPEG_1 = 3,
};

enum ChannelMode : std::int32_t {
    CHANNEL_STEREO = 0,
    CHANNEL_JOINT_STEREO = 1,
    CHANNEL_DUAL = 2,
    CHANNEL_SINGLE = 3,
};

enum Emphasis : std::int32_t {
    EMPHASIS_NONE = 0,
    EMPHASIS_50_15 = 1,
    EMPHASIS_RESERVED = 2,
    EMPHASIS_CCITT = 3,
};

namespace frame_header {

// AAAAAAAA AAA..... ........ ........
constexpr bool HasFrameSync(std::uint32_t word)
{
    return (word & 0xFFE00000u) == 0xFFE00000u;
}

// ........ ...BB... ........ ........  (00 2.5, 01 reserved, 10 MPEG 2, 11 MPEG 1)
constexpr MpegVersion DecodeVersion(std::uint32_t word)
{
    constexpr MpegVersion byCode[4] = {MPEG_25, MPEG_RESERVED, MPEG_2, MPEG_1};
    return byCode[(word >> 19) & 0x3u];
}

// ........ .....CC. ........ ........  (00 reserved, 01 Layer III, 10 II, 11 I)
constexpr std::int32_t DecodeLayer(std::uint32_t word)
{
    constexpr std::int32_t byCode[4] = {0, 3, 2, 1};
    return byCode[(word >> 17) & 0x3u];
}

// ........ .......D ........ ........
// A *cleared* protection bit means a CRC follows the header, so "protected" is its
// inverse.
constexpr std::int32_t DecodeProtected(std::uint32_t word)
{
    return ((word >> 16) & 0x1u) == 0 ? 1 : 0;
}

// ........ ........ EEEE.... ........
constexpr int BitrateIndex(std::uint32_t word)
{
    return static_cast<int>((word >> 12) & 0xFu);
}

// ........ ........ ....FF.. ........
constexpr int SampleRateIndex(std::uint32_t word)
{
    return static_cast<int>((word >> 10) & 0x3u);
}

// ........ ........ ......G. ........
constexpr std::int32_t PaddingBit(std::uint32_t word)
{
    return static_cast<std::int32_t>((word >> 9) & 0x1u);
}

// ........ ........ ........ II......
constexpr ChannelMode DecodeChannelMode(std::uint32_t word)
{
    return static_cast<ChannelMode>((word >> 6) & 0x3u);
}

// ........ ........ ........ ....K...
constexpr std::int32_t CopyrightBit(std::uint32_t word)
{
    return static_cast<std::int32_t>((word >> 3) & 0x1u);
}

// ........ ........ ........ .....L..
constexpr std::int32_t OriginalBit(std::uint32_t word)
{
    return static_cast<std::int32_t>((word >> 2) & 0x1u);
}

// ........ ........ ........ ......MM
constexpr Emphasis DecodeEmphasis(std::uint32_t word)
{
    return static_cast<Emphasis>(word & 0x3u);
}

// Bitrates in kbit/s by bitrate index. Index 0 is free format, index 15 is not allowed
// ("bad"); both are kept as the values the scan works with.
using BitrateRow = std::int32_t[16];

//                                  free                                                     bad
// clang-format off
constexpr BitrateRow kMpeg1Layer1 = {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, -1};
constexpr BitrateRow kMpeg1Layer2 = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, -1};
constexpr BitrateRow kMpeg1Layer3 = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, -1};
constexpr BitrateRow kLsfLayer1   = {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, -1};
constexpr BitrateRow kLsfLayer2   = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, -1};
constexpr BitrateRow kLsfLayer3   = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, -1};
// clang-format on
static_assert(sizeof(kMpeg1Layer1) / sizeof(kMpeg1Layer1[0]) == 16);

// Every version but MPEG 1 (MPEG 2, 2.5 and the reserved code) uses the low-sampling-
// frequency rows. `layer` is 1, 2 or 3; layer 0 has no table and gets 0.
constexpr std::int32_t LookUpBitrate(MpegVersion version, std::int32_t layer, int index)
{
    constexpr const BitrateRow* kMpeg1[3] = {&kMpeg1Layer1, &kMpeg1Layer2, &kMpeg1Layer3};
    constexpr const BitrateRow* kLsf[3] = {&kLsfLayer1, &kLsfLayer2, &kLsfLayer3};
    if (layer < 1 || layer > 3 || index < 0 || index > 15)
        return 0;
    const BitrateRow* const* rows = version == MPEG_1 ? kMpeg1 : kLsf;
    return (*rows[layer - 1])[index];
}

// Sample rates in Hz by version and sample-rate index; index 3 and the reserved
// version have none.
struct SampleRateRow {
    MpegVersion version;
    std::int32_t hz[3];
};
// clang-format off
constexpr SampleRateRow kSampleRates[] = {
    {MPEG_1,  {44100, 48000, 32000}},
    {MPEG_2,  {22050, 24000, 16000}},
    {MPEG_25, {11025, 12000, 8000}},
};
// clang-format on
static_assert(sizeof(kSampleRates) / sizeof(kSampleRates[0]) == 3);

// 0 when the table has no entry (no real sample rate is 0).
constexpr std::int32_t LookUpSampleRate(MpegVersion version, int index)
{
    if (index < 0 || index > 2)
        return 0;
    for (const SampleRateRow& row : kSampleRates) {
        if (row.version == version)
            return row.hz[index];
    }
    return 0;
}

// The samples of one frame:
//   Layer I: 384.
//   Layer II, MPEG 1 Layer III and the reserved layer 0: 1152.
//   Layer III of MPEG 2 and 2.5: 576, half the MPEG 1 figure.
constexpr std::int32_t SamplesPerFrame(MpegVersion version, std::int32_t layer)
{
    if (layer == 1)
        return 384;
    if (layer == 3 && (version == MPEG_2 || version == MPEG_25))
        return 576;
    return 1152;
}

// The bytes a frame is counted in, and so of its padding: 4-byte slots in Layer I.
constexpr std::int32_t SlotBytes(std::int32_t layer)
{
    return layer == 1 ? 4 : 1;
}

// Bytes from the start of this header to the start of the next: SamplesPerFrame / 8
// bytes for each kbit/s over the sample rate, in whole slots, then the padding slot.
// `sampleRate` is never 0 here: the scan stops before it would divide by a missing rate.
constexpr std::int32_t FrameLength(MpegVersion version, std::int32_t layer, std::int32_t bitrate,
                                   std::int32_t sampleRate, std::int32_t padding)
{
    if (layer == 1)
        return ((12000 * bitrate) / sampleRate + padding) * 4;
    if (layer == 3 && (version == MPEG_2 || version == MPEG_25))
        return (72000 * bitrate) / sampleRate + padding;
    return (144000 * bitrate) / sampleRate + padding;
}

// Seconds of sound in one frame; only meaningful for a bitrate other than 0.
constexpr double FrameDuration(std::int32_t length, std::int32_t bitrate)
{
    return length * 8.0 / static_cast<double>(bitrate * 1000);
}

// The play length in whole seconds of a sum of frame durations, truncated toward zero.
// A sum beyond the 32-bit range (at most 0.145 s a frame, so only a stream of some 15
// billion frames gets there) is held at its limit: converting a double outside an
// integer's range is undefined.
constexpr std::int32_t WholeSeconds(double seconds)
{
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    if (seconds >= kMax)
        return std::numeric_limits<std::int32_t>::max();
    if (seconds <= kMin)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(seconds);
}

}  // namespace frame_header
