// SPDX-License-Identifier: MIT
#pragma once
// The CRC-16 that protects an MPEG audio frame whose protection bit is cleared. The two
// CRC bytes follow the four header bytes, most significant first, and cover the header's
// last two bytes and then the first bits behind the CRC word:
//
//   Layer III  the side information: 17 bytes (MPEG 1 mono) or 32, 9 or 17 for MPEG 2
//              and 2.5
//   Layer II   the bit allocation of each subband, then two bits of scale-factor
//              selection for each subband and channel with an allocation; how many
//              subbands there are and how wide each allocation is depends on the table
//              the bitrate and sample rate select
//   Layer I    four bits of allocation for each of the 32 subbands and channels
//
// In joint stereo, the subbands from the bound (4, 8, 12 or 16, from the mode extension)
// on carry one allocation for both channels. Polynomial x^16 + x^15 + x^2 + 1 (0x8005),
// the register starting at 0xFFFF, most significant bit first, nothing inverted.

#include <cstddef>
#include <cstdint>

namespace frame_crc {

// The most bytes of a frame, from its first header byte, the check reads: header, CRC
// word, and at most 39 bytes of Layer II allocation and selection.
constexpr std::size_t kMaxCheckedBytes = 48;

// The CRC register after `bits` more bits of `bytes`, most significant bit first.
std::uint16_t Crc16(std::uint16_t crc, const unsigned char* bytes, std::size_t bits);

// How many bits behind the CRC word the check covers, read from the header and, for
// Layers I and II, from the allocation in `afterCrc` (`available` bytes of it). 0 where
// it cannot be told: free-format Layer II, whose table depends on a bitrate the header
// does not give, or fewer bytes than the allocation needs.
std::size_t CoveredBits(std::uint32_t header, const unsigned char* afterCrc, std::size_t available);

enum class CrcCheck { Match, Mismatch, Unchecked };

struct CrcResult {
    CrcCheck check = CrcCheck::Unchecked;
    std::uint16_t stored = 0;    // the frame's CRC word
    std::uint16_t computed = 0;  // what its bytes give
};

// Checks the protected frame that starts at `frame` with header `header`, of which
// `available` bytes are there (at most the frame's length: what lies behind the frame
// is not its own). Unchecked where the bits it covers cannot be told or are not all there.
CrcResult CheckFrame(std::uint32_t header, const unsigned char* frame, std::size_t available);

}  // namespace frame_crc
