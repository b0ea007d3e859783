// SPDX-License-Identifier: MIT
#pragma once
// Four-byte numbers as the formats store them: MPEG headers and the Xing and VBRI
// fields with the first byte most significant, APE tags with the first byte least.
// Inline, so that the frame walk's reads cost a load and a byte swap, not a call.

#include <cstdint>

constexpr std::uint32_t BigEndian32(const unsigned char* b)
{
    return static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16
        | static_cast<std::uint32_t>(b[2]) << 8 | static_cast<std::uint32_t>(b[3]);
}

constexpr std::uint32_t LittleEndian32(const unsigned char* b)
{
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8
        | static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}
