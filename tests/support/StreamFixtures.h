// SPDX-License-Identifier: MIT
#pragma once
// Test files for the stream check, made from bytes like the frames in Fixtures.h: the
// header frames encoders put first (Xing/Info with LAME's extension, VBRI), frames that
// carry a CRC, free-format and variable-bitrate runs, and the tags taggers add (ID3v2 of
// every version, APEv2, Lyrics3). The CRC here is worked out bit by bit from the
// standards' description, and the bits it covers from this file's own copy of the
// allocation tables, independently of the core's table-driven code.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Fixtures.h"
#include "StreamCheck.h"

namespace fixtures {

// The parts one after another.
Bytes Concat(std::initializer_list<Bytes> parts);

// The CRC-16 of MPEG audio over `bits` bits of `bytes`, most significant bit first:
// polynomial x^16 + x^15 + x^2 + 1, register starting at `crc` (0xFFFF for a frame).
std::uint16_t BitwiseCrc16(const Bytes& bytes, std::size_t firstBit, std::size_t bits,
                           std::uint16_t crc = 0xFFFF);

// The CRC a frame should carry, from its header and the bits after its CRC word that
// the check covers (Layer III: the side information; Layers I and II: the allocation,
// and for Layer II the scale-factor selection), counted from the frame's own bits.
std::uint16_t ExpectedFrameCrc(const Bytes& frame);

// A frame with the protection bit cleared (whatever `f.crc` says), its side information
// or allocation made from `seed`, the rest zero, and the right CRC in bytes 4 and 5.
Bytes MakeProtectedFrame(FrameFields f, std::uint32_t seed);

// `count` protected frames made from seeds 1, 2, ...
Bytes MakeProtectedFrames(const FrameFields& f, int count);

// A Xing/Info header frame ("Xing" or "Info") of the standard length for `f`: zero side
// information, the tag at its end, then the fields whose values are given (-1 leaves a
// field and its flag out), a TOC and a quality, and LAME's extension with `encoder`
// (empty: none). With `afterCrc` the tag sits two bytes further when `f.crc` is set
// (some encoders do this; LAME does not).
struct InfoFrameFields {
    std::string tag = "Xing";
    std::int64_t frames = -1;
    std::int64_t bytes = -1;
    std::string encoder = "LAME3.100";
    bool afterCrc = false;
};
Bytes MakeInfoFrame(const FrameFields& f, const InfoFrameFields& info);

// A Fraunhofer VBRI header frame: zero side information, "VBRI" 32 bytes behind the
// header with the byte and frame counts.
Bytes MakeVbriFrame(const FrameFields& f, std::uint32_t frames, std::uint32_t bytes);

// Frames whose bitrate index runs through `indexes` in turn, `count` in all.
Bytes MakeFramesOfBitrates(FrameFields f, const std::vector<int>& indexes, int count);

// Free-format frames (bitrate index 0) of `length` bytes, every third one padded: one
// byte longer (four for Layer I) and its padding bit set.
Bytes MakeFreeFormatFrames(FrameFields f, int length, int count);

// A text frame of an ID3v2.`major` tag (2: three-letter name and size; 3: four letters,
// plain size; 4: syncsafe size), ISO-8859-1 text.
Bytes MakeId3v2TextFrame(int major, const std::string& id, const std::string& text);

// An ID3v2.`major` tag around `body` with `flags`; the body is unsynchronised where flag
// 0x80 is set, and a footer ("3DI") follows where 0x10 is.
Bytes MakeId3v2TagOf(int major, const Bytes& body, unsigned char flags = 0);

// An APEv2 tag (version 2000, or 1000 for APEv1, which has no header) of text items,
// with or without its header.
Bytes MakeApeTag(const std::vector<std::pair<std::string, std::string>>& items,
                 bool withHeader = true, int version = 2000);

// "LYRICSBEGIN", the lyrics, "LYRICSEND".
Bytes MakeLyrics3v1Tag(const std::string& lyrics);

// "LYRICSBEGIN", fields of three-letter names with five-digit sizes, the six-digit size
// of all that, "LYRICS200".
Bytes MakeLyrics3v2Tag(const std::vector<std::pair<std::string, std::string>>& fields);

// The check of a file that holds `bytes`.
CheckResult CheckBytes(const Bytes& bytes);

// Whether two checks found the same: verdict, problems and the stream's facts.
bool SameCheck(const CheckResult& a, const CheckResult& b);

// The problems found, a line each: "kind @offset: text", for a failure's message.
std::string ProblemLines(const CheckResult& result);

}  // namespace fixtures
