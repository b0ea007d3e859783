// SPDX-License-Identifier: MIT
#pragma once
// One file of any size whose bytes repeat a short unit, made on the fly as they are
// read: a walk over gigabytes (a 64-bit sum, a count past 32 bits) costs no memory.
// Every path names it; it can be analysed but not written. Like a buffered file it shows
// a long stretch at once (View), so the walk counts its frames in its fast loop instead
// of one call through the interface per header.

#include <memory>
#include <string>

#include "FileAccess.h"
#include "Fixtures.h"

namespace fixtures {

class RepeatingFileSystem final : public AudioFileSystem {
public:
    RepeatingFileSystem(Bytes unit, FileOffset size);

    std::unique_ptr<AudioFileHandle> OpenForAnalysis(const std::string& path) override;
    std::unique_ptr<AudioFileHandle> OpenForTagWriting(const std::string& path) override;

private:
    // Whole units, made once: a stretch of 256 KiB or more follows any place in the
    // first unit, so a read shorter than a unit is one copy and a View shows that much.
    Bytes m_units;
    std::size_t m_unitSize;
    FileOffset m_size;
};

}  // namespace fixtures
