// SPDX-License-Identifier: MIT
#pragma once
// The frame walk written the plain way, one position at a time over the bytes in
// memory, as the oracle the analysis must agree with: the analysis reads through a file
// interface, searches a chunk at a time and buffers, this does none of that.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FrameHeader.h"
#include "MpegAudioFile.h"

namespace reference {

struct Walk {
    std::uint32_t frames = 0;
    MpegVersion version = MPEG_RESERVED;
    std::int32_t layer = 0;
    std::int32_t isProtected = 0;
    std::int32_t bitrate = 0;
    std::int32_t sampleRate = 0;
    ChannelMode channelMode = CHANNEL_STEREO;
    Emphasis emphasis = EMPHASIS_NONE;
    std::int32_t copyright = 0;
    std::int32_t original = 0;
    std::int32_t length = 0;
};

class Walker {
public:
    explicit Walker(const std::vector<unsigned char>& bytes)
        : m_bytes(bytes)
    {
    }

    Walk Run()
    {
        using namespace frame_header;
        Walk w;
        std::int64_t bitrateSum = 0;
        double duration = 0.0;
        std::uint32_t header = 0;
        m_position = AudioStart();
        bool found = Find(header, 0);
        while (found) {
            if (w.frames == 0) {
                w.version = DecodeVersion(header);
                w.layer = DecodeLayer(header);
                w.isProtected = DecodeProtected(header);
            }
            std::int32_t bitrate = 0;
            if (w.layer > 0) {
                bitrate = LookUpBitrate(w.version, w.layer, BitrateIndex(header));
                if (bitrate > 0)
                    bitrateSum += bitrate;
            }
            if (const std::int32_t rate = LookUpSampleRate(w.version, SampleRateIndex(header)))
                w.sampleRate = rate;
            if (w.sampleRate == 0)
                break;
            w.channelMode = DecodeChannelMode(header);
            w.copyright = CopyrightBit(header);
            w.original = OriginalBit(header);
            w.emphasis = DecodeEmphasis(header);
            const std::int32_t length =
                FrameLength(w.version, w.layer, bitrate, w.sampleRate, PaddingBit(header));
            ++w.frames;
            if (bitrate != 0)
                duration += FrameDuration(length, bitrate);
            found = Find(header, length - 4);
        }
        if (w.frames > 0) {
            w.bitrate = static_cast<std::int32_t>(bitrateSum / w.frames);
            w.length = duration >= 2147483647.0 ? 2147483647
                : duration <= -2147483648.0     ? -2147483647 - 1
                                                : static_cast<std::int32_t>(duration);
        }
        return w;
    }

private:
    // Behind the leading ID3v2 tags, each directly behind the one before ("ID3",
    // versions below FF, flags, a 28-bit size in 7-bit bytes, a footer when flag 0x10 is
    // set), else 0.
    std::uint64_t AudioStart() const
    {
        const auto& b = m_bytes;
        std::uint64_t at = 0;
        while (at + 10 <= b.size()) {
            const unsigned char* h = b.data() + at;
            if (h[0] != 'I' || h[1] != 'D' || h[2] != '3' || h[3] == 0xFF || h[4] == 0xFF
                || h[6] >= 0x80 || h[7] >= 0x80 || h[8] >= 0x80 || h[9] >= 0x80)
                break;
            const std::uint64_t size = std::uint64_t{h[6]} << 21 | std::uint64_t{h[7]} << 14
                | std::uint64_t{h[8]} << 7 | h[9];
            at += 10 + size + ((h[5] & 0x10) != 0 ? 10 : 0);
        }
        return at;
    }

    // The start and at most 10000 positions after it, one at a time.
    bool Find(std::uint32_t& header, std::int32_t skip)
    {
        header = 0;
        if (skip > 0)
            m_position += static_cast<std::uint64_t>(skip);
        for (int attempts = 0;; ++attempts) {
            if (m_position + 4 > m_bytes.size())
                return false;
            const unsigned char* p = m_bytes.data() + m_position;
            header = std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16
                | std::uint32_t{p[2]} << 8 | p[3];
            m_position += 4;
            if (frame_header::HasFrameSync(header))
                return true;
            if (attempts + 1 > 10000)
                return false;
            m_position -= 3;
        }
    }

    const std::vector<unsigned char>& m_bytes;
    std::uint64_t m_position = 0;
};

inline bool Agrees(const CMpegAudioFile& file, const Walk& w)
{
    return file.m_nFrames == w.frames && file.m_nVersion == w.version && file.m_nLayer == w.layer
        && file.m_bProtected == w.isProtected && file.m_nBitrate == w.bitrate
        && file.m_nSampleRate == w.sampleRate && file.m_nChannelMode == w.channelMode
        && file.m_nEmphasis == w.emphasis && file.m_bCopyright == w.copyright
        && file.m_bOriginal == w.original && file.m_nLength == w.length;
}

}  // namespace reference
