#pragma once
// One file of any size whose bytes repeat a short unit, made on the fly as they are
// read: a walk over gigabytes (a 64-bit sum, a count past 32 bits) costs no memory.
// Every path names it; it can be analysed but not written.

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
    Bytes m_twoUnits;  // the unit twice, so that any read shorter than it is one copy
    std::size_t m_unitSize;
    FileOffset m_size;
};

}  // namespace fixtures
