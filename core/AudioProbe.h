// SPDX-License-Identifier: MIT
#pragma once
// Whether a file holds MPEG audio, told from its first bytes alone: a writer must not put
// a tag on a file that holds none (a cover picture, a cue sheet), and must not read a
// whole library to tell.
//
// The frame walk takes anything with the 11-bit sync for a header; a JPEG's FF E0 passes
// that, so "the walk counted a frame" says little. The probe asks more: past the ID3v2
// tags at the start, among the first 10001 positions as the walk searches them, a header
// that can begin a stream (a known version, a layer, a bitrate index other than 15 and a
// sample rate), confirmed by the next header where its length says it lies, of the same
// version, layer and sample rate, or by the end of the file (or of the audio before an
// ID3v1 tag) right there. A free-format header is confirmed by the next sync of the same
// kind within the bytes read.

#include "FileAccess.h"
#include "Id3v1Tag.h"

enum class ProbeResult {
    Audio,
    NoAudio,
    Unreadable,  // an I/O error: nobody can tell
};

// Reads at most kProbeSize bytes from the start, and as much again behind ID3v2 tags that
// are longer. The position is left anywhere.
constexpr std::size_t kProbeSize = 64 * 1024;
ProbeResult ProbeForMpegAudio(AudioFileHandle& file);

// The same, giving too what the probe reads first, the tag at the end (ReadEndTag): its
// bytes in `tag` where `end` says it was found. `end` is Unreadable where the probe is.
ProbeResult ProbeForMpegAudio(AudioFileHandle& file, EndTag& end, TagBytes& tag);
