// SPDX-License-Identifier: MIT
#include "FileSignatures.h"

namespace {

// clang-format off
constexpr FileSignature kSignatures[] = {
    {0, "fLaC",                             4, "a FLAC file",                        true},
    {0, "OggS",                             4, "an Ogg file (Vorbis, Opus or FLAC)", true},
    {4, "ftyp",                             4, "an MP4 or M4A file",                 true},
    {0, "MAC ",                             4, "a Monkey's Audio file",              true},
    {0, "wvpk",                             4, "a WavPack file",                     true},
    {0, "\x30\x26\xB2\x75\x8E\x66\xCF\x11", 8, "a Windows Media (ASF) file",         true},
    {0, "\x1A\x45\xDF\xA3",                 4, "a Matroska or WebM file",            true},
    {0, "FORM",                             4, "an AIFF file",                       true},
    {8, "WAVE",                             4, "a RIFF/WAVE file",                   false},
    {0, "RIFF",                             4, "a RIFF file",                        false},
    {0, "\xFF\xD8\xFF",                     3, "a JPEG image",                       false},
    {0, "\x89PNG\r\n\x1A\n",                8, "a PNG image",                        false},
    {0, "GIF8",                             4, "a GIF image",                        false},
    {0, "%PDF",                             4, "a PDF document",                     false},
    {0, "PK\x03\x04",                       4, "a ZIP archive",                      false},
    {0, "MThd",                             4, "a MIDI file",                        false},
    {0, "#EXTM3U",                          7, "a playlist",                         false},
    {0, "<!DOCTYPE",                        9, "a web page",                         false},
    {0, "<html",                            5, "a web page",                         false},
};
// clang-format on

bool SameLetters(const unsigned char* bytes, const char* text, std::size_t length)
{
    // Only A to Z are folded, whatever the locale. The text is cast to unsigned char below because
    // a plain char may be signed, and a signature byte such as 0xFF would then widen to a
    // different number than the file's byte.
    auto lower = [](unsigned c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    for (std::size_t i = 0; i < length; ++i) {
        if (lower(bytes[i]) != lower(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

}  // namespace

// The first match in table order wins, so a narrower signature must stand before a wider one: WAVE
// at offset 8 comes before RIFF, or a WAVE file would be named a plain RIFF file. The result
// points into the constant table and is not the caller's to free.
const FileSignature* FindFileSignature(const unsigned char* bytes, std::size_t shown)
{
    for (const FileSignature& s : kSignatures) {
        // The length test must come first, as it keeps the comparison within the shown bytes: ftyp
        // at offset 4 needs 8 of them.
        if (s.offset + s.length <= shown && SameLetters(bytes + s.offset, s.bytes, s.length))
            return &s;
    }
    // Also the answer when too few bytes are shown; with three, only the JPEG entry can match.
    return nullptr;
}
