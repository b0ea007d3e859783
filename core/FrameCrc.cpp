// SPDX-License-Identifier: MIT
#include "FrameCrc.h"

#include <array>

#include "FrameHeader.h"

namespace frame_crc {
namespace {

constexpr std::uint16_t kPolynomial = 0x8005;

// The register after eight more bits, for every value of the byte shifted in against its
// top eight bits.
constexpr std::array<std::uint16_t, 256> MakeByteTable()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000u) != 0 ? (crc << 1) ^ kPolynomial : crc << 1;
        table[i] = static_cast<std::uint16_t>(crc);
    }
    return table;
}
constexpr std::array<std::uint16_t, 256> kByteTable = MakeByteTable();

// The allocation of Layer II: how many subbands a frame has (sblimit) and the width in
// bits of each one's allocation, as ISO/IEC 11172-3 Tables B.2a to B.2d (MPEG 1) and
// ISO/IEC 13818-3 Table B.1 (MPEG 2, and 2.5 after it) give them.
struct AllocationTable {
    int subbands;
    unsigned char bits[30];
};
// clang-format off
//                                   subband 0         5        10        15        20        25     29
constexpr AllocationTable kTableB2a = {27, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2}};
constexpr AllocationTable kTableB2b = {30, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2}};
constexpr AllocationTable kTableB2c = { 8, {4, 4, 3, 3, 3, 3, 3, 3}};
constexpr AllocationTable kTableB2d = {12, {4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}};
constexpr AllocationTable kTableB1  = {30, {4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}};
// clang-format on

// The MPEG 1 table by sample rate and bitrate per channel (ISO/IEC 11172-3, Annex B):
// up to 48 kbit/s a channel the short tables (B.2d at 32 kHz, else B.2c), up to 80 the
// 27 subbands of B.2a, above that B.2a at 48 kHz and the 30 of B.2b at 44.1 and 32.
// Null for free format, whose bitrate the header does not give.
const AllocationTable* Layer2Table(std::uint32_t header)
{
    using namespace frame_header;
    const MpegVersion version = DecodeVersion(header);
    if (version != MPEG_1)
        return &kTableB1;
    const std::int32_t bitrate = LookUpBitrate(version, 2, BitrateIndex(header));
    if (bitrate <= 0)
        return nullptr;
    const std::int32_t channels = DecodeChannelMode(header) == CHANNEL_SINGLE ? 1 : 2;
    const std::int32_t perChannel = bitrate / channels;
    const std::int32_t sampleRate = LookUpSampleRate(version, SampleRateIndex(header));
    if (perChannel <= 48)
        return sampleRate == 32000 ? &kTableB2d : &kTableB2c;
    if (perChannel <= 80 || sampleRate == 48000)
        return &kTableB2a;
    return &kTableB2b;
}

// Bits of `bytes`, most significant first; reading past `size` bytes fails.
class BitReader {
public:
    BitReader(const unsigned char* bytes, std::size_t size)
        : m_bytes(bytes),
          m_bits(size * 8)
    {
    }

    bool Read(int width, unsigned& value)
    {
        if (m_at + static_cast<std::size_t>(width) > m_bits)
            return false;
        value = 0;
        for (int i = 0; i < width; ++i, ++m_at)
            value = value << 1 | ((m_bytes[m_at / 8] >> (7 - m_at % 8)) & 1u);
        return true;
    }

    bool Skip(int width)
    {
        m_at += static_cast<std::size_t>(width);
        return m_at <= m_bits;
    }

    std::size_t Position() const { return m_at; }

private:
    const unsigned char* m_bytes;
    std::size_t m_bits;
    std::size_t m_at = 0;
};

int ChannelsOf(std::uint32_t header)
{
    return frame_header::DecodeChannelMode(header) == CHANNEL_SINGLE ? 1 : 2;
}

// The first subband that carries one allocation for both channels: the bound of joint
// stereo, else past the last subband.
int BoundOf(std::uint32_t header, int subbands)
{
    if (frame_header::DecodeChannelMode(header) != CHANNEL_JOINT_STEREO)
        return subbands;
    const int bound = 4 * (static_cast<int>((header >> 4) & 0x3u) + 1);
    return bound < subbands ? bound : subbands;
}

std::size_t Layer3Bits(std::uint32_t header)
{
    const bool mono = ChannelsOf(header) == 1;
    if (frame_header::DecodeVersion(header) == MPEG_1)
        return mono ? 17 * 8 : 32 * 8;
    return mono ? 9 * 8 : 17 * 8;
}

std::size_t Layer1Bits(std::uint32_t header)
{
    constexpr int kSubbands = 32;
    const int bound = BoundOf(header, kSubbands);
    return static_cast<std::size_t>(4 * (bound * ChannelsOf(header) + (kSubbands - bound)));
}

std::size_t Layer2Bits(std::uint32_t header, const unsigned char* afterCrc, std::size_t available)
{
    const AllocationTable* table = Layer2Table(header);
    if (table == nullptr)
        return 0;
    const int channels = ChannelsOf(header);
    const int bound = BoundOf(header, table->subbands);
    bool allocated[2][30] = {};
    BitReader bits(afterCrc, available);
    for (int sb = 0; sb < table->subbands; ++sb) {
        const int shared = sb < bound ? channels : 1;
        for (int ch = 0; ch < shared; ++ch) {
            unsigned value = 0;
            if (!bits.Read(table->bits[sb], value))
                return 0;
            allocated[ch][sb] = value != 0;
        }
        if (shared < channels)
            allocated[1][sb] = allocated[0][sb];
    }
    for (int sb = 0; sb < table->subbands; ++sb) {
        for (int ch = 0; ch < channels; ++ch) {
            if (allocated[ch][sb] && !bits.Skip(2))
                return 0;
        }
    }
    return bits.Position();
}

}  // namespace

std::uint16_t Crc16(std::uint16_t crc, const unsigned char* bytes, std::size_t bits)
{
    const std::size_t whole = bits / 8;
    for (std::size_t i = 0; i < whole; ++i)
        crc = static_cast<std::uint16_t>((crc << 8) ^ kByteTable[((crc >> 8) ^ bytes[i]) & 0xFFu]);
    for (std::size_t i = 0; i < bits % 8; ++i) {
        const unsigned in = (bytes[whole] >> (7 - i)) & 1u;
        const unsigned top = (crc >> 15) & 1u;
        crc = static_cast<std::uint16_t>(crc << 1);
        if ((top ^ in) != 0)
            crc ^= kPolynomial;
    }
    return crc;
}

std::size_t CoveredBits(std::uint32_t header, const unsigned char* afterCrc, std::size_t available)
{
    switch (frame_header::DecodeLayer(header)) {
    case 1:
        return Layer1Bits(header);
    case 2:
        return Layer2Bits(header, afterCrc, available);
    case 3:
        return Layer3Bits(header);
    default:
        return 0;  // the reserved layer has no layout
    }
}

CrcResult CheckFrame(std::uint32_t header, const unsigned char* frame, std::size_t available)
{
    constexpr std::size_t kCrcEnd = 6;  // four header bytes, then the CRC word
    CrcResult result;
    if (available < kCrcEnd)
        return result;
    const std::size_t covered = CoveredBits(header, frame + kCrcEnd, available - kCrcEnd);
    if (covered == 0 || kCrcEnd + (covered + 7) / 8 > available)
        return result;
    result.stored = static_cast<std::uint16_t>(frame[4] << 8 | frame[5]);
    result.computed = Crc16(Crc16(0xFFFF, frame + 2, 16), frame + kCrcEnd, covered);
    result.check = result.stored == result.computed ? CrcCheck::Match : CrcCheck::Mismatch;
    return result;
}

}  // namespace frame_crc
