// SPDX-License-Identifier: MIT
#pragma once
// The sentences the stream check gives for each kind of problem, in words a user
// understands: offsets are byte positions from the start of the file, numbers carry
// thousands separators ("byte 4,118,530"). One function per sentence, so that each
// kind's wording is written once.

#include <cstdint>
#include <string>

#include "FileAccess.h"
#include "FrameHeader.h"

namespace check_wording {

// 4118530 -> "4,118,530".
std::string Number(std::int64_t n);

// "1 byte", "217 bytes".
std::string Bytes(std::int64_t n);

// A stream's fixed parameters: "MPEG 1 Layer III, 44,100 Hz, stereo".
std::string StreamName(MpegVersion version, std::int32_t layer, std::int32_t sampleRate, bool mono);

// `tagName` (EndTagName) is null where the file simply ends.
std::string Truncated(FileOffset frame, std::int64_t have, std::int64_t length, const char* tagName,
                      FileOffset tagStart);
std::string TruncatedHeader(FileOffset frame, std::int64_t have, const char* tagName,
                            FileOffset tagStart);

// `what` describes the bytes ("all zeros"; empty: nothing to say).
std::string Gap(FileOffset at, std::int64_t bytes, const std::string& what, FileOffset next);
std::string CutFrame(FileOffset frame, std::int64_t have, std::int64_t length, FileOffset next);

// `header` is "Xing", "Info" or "VBRI"; a count of -1 is one the header does not give.
std::string StaleVbrHeader(const char* header, FileOffset at, std::int64_t saysFrames,
                           std::int64_t saysBytes, std::int64_t frames, std::int64_t bytes);

std::string StreamChange(FileOffset at, const std::string& from, const std::string& to);
std::string JoinedStream(FileOffset at, const char* header);

std::string CrcMismatch(FileOffset frame, std::int32_t layer, std::uint16_t stored,
                        std::uint16_t computed);

std::string JunkBeforeAudio(FileOffset at, std::int64_t bytes, const std::string& what,
                            FileOffset audio);

// The three ways a tag's size field can be wrong about where the audio starts.
std::string Id3v2SizeBeforeAudio(FileOffset tag, FileOffset says, FileOffset audio,
                                 FileOffset framesEnd);
std::string Id3v2SizeInsideAudio(FileOffset tag, FileOffset says, FileOffset audio);
std::string Id3v2SizeUnreadable(FileOffset tag, FileOffset audio);

std::string Id3v2Cut(FileOffset tag, FileOffset says, FileOffset fileSize);

// `tagName` is what follows the data (EndTagName), null where the file ends.
std::string TrailingData(FileOffset at, std::int64_t bytes, const std::string& what,
                         const char* tagName);

// `what` says what the file is instead ("a FLAC file"); `behindTag` that it comes after
// ID3v2 tags.
std::string NotMpeg(const std::string& what, bool behindTag);
std::string NotMpegEmpty();
std::string NotMpegOnlyTags();
std::string NotMpegZeros(std::int64_t bytes, bool behindTag);
std::string NotMpegNothingFound(std::int64_t bytes, bool behindTag);

std::string NoVbrHeader(std::int32_t lowest, std::int32_t highest);

std::string ReadError(FileOffset at);

}  // namespace check_wording
