// SPDX-License-Identifier: MIT
#pragma once
// What the first bytes of a file that holds no MPEG audio say it is: the files a music
// library mixes in under an audio file's name (other audio formats, pictures, a web page
// saved in place of a download), so that a check can name them.

#include <cstddef>

struct FileSignature {
    std::size_t offset;  // where the bytes begin
    const char* bytes;
    std::size_t length;
    const char* what;    // "a FLAC file"
    bool holdsNoFrames;  // a format whose bytes are never MPEG frames as they stand (a
                         // RIFF/WAVE file may hold MPEG audio; FLAC never does)
};

// The most bytes of a file's start any signature looks at.
constexpr std::size_t kSignatureReach = 16;

// The signature the `shown` bytes begin with, or null. Letters are compared without
// regard to case.
const FileSignature* FindFileSignature(const unsigned char* bytes, std::size_t shown);
