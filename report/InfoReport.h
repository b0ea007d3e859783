// SPDX-License-Identifier: MIT
#pragma once
// The plain-text report shown after every analysis: fourteen CR LF lines describing
// the frames and the tag, or a single error line when the file could not be opened.

#include <cstdint>
#include <ostream>
#include <string>

#include "MpegAudioFile.h"

std::string BuildInfoReport(const CMpegAudioFile& file, bool opened, const std::string& path);

// "%d:%02d" of the quotient and remainder by 60, both truncated toward zero.
std::string FormatMinutesSeconds(std::int32_t seconds);

// The display names; a value outside 0-3 writes nothing.
std::ostream& operator<<(std::ostream& out, MpegVersion version);
std::ostream& operator<<(std::ostream& out, ChannelMode mode);
std::ostream& operator<<(std::ostream& out, Emphasis emphasis);
