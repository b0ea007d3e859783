// SPDX-License-Identifier: MIT
#include "RepeatingFileSystem.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace fixtures {
namespace {

// What a View shows at most: about what a buffered file shows, so that the walk over
// it goes as over a file on disk.
constexpr std::size_t kShownStretch = 256 * 1024;

class RepeatingFile final : public AudioFileHandle {
public:
    RepeatingFile(const Bytes& units, std::size_t unitSize, FileOffset size)
        : m_units(units),
          m_unitSize(static_cast<FileOffset>(unitSize)),
          m_size(size)
    {
    }

    bool SeekRelative(FileOffset distance) override
    {
        if (distance < 0 && -distance > m_position)
            return false;
        MoveTo(m_position + distance);
        return true;
    }

    bool SeekFromEnd(FileOffset distance) override
    {
        if (m_size + distance < 0)
            return false;
        MoveTo(m_size + distance);
        return true;
    }

    bool Read(void* buffer, std::size_t size, std::size_t& got) override
    {
        auto* out = static_cast<unsigned char*>(buffer);
        const auto wanted = static_cast<FileOffset>(size);
        if (wanted <= m_unitSize && wanted <= m_size - m_position) {
            // The walk's header reads: one copy.
            std::memcpy(out, m_units.data() + m_inUnit, size);
            got = size;
            MoveTo(m_position + wanted);
            return true;
        }
        got = 0;
        while (got < size && m_position < m_size) {
            const auto n = static_cast<std::size_t>(std::min<FileOffset>(
                {static_cast<FileOffset>(size - got), m_size - m_position, m_unitSize}));
            std::memcpy(out + got, m_units.data() + m_inUnit, n);
            got += n;
            MoveTo(m_position + static_cast<FileOffset>(n));
        }
        return true;
    }

    // The stretch from the position's place in its unit on, up to the end of the file;
    // a look past the stretch is read into the scratch as by default.
    bool View(std::size_t size, unsigned char* scratch, const unsigned char*& bytes,
              std::size_t& shown) override
    {
        const std::size_t stretch = m_units.size() - static_cast<std::size_t>(m_inUnit);
        if (size > stretch)
            return AudioFileHandle::View(size, scratch, bytes, shown);
        const FileOffset left = std::max<FileOffset>(0, m_size - m_position);
        shown =
            static_cast<std::size_t>(std::min<FileOffset>(left, static_cast<FileOffset>(stretch)));
        bytes = m_units.data() + m_inUnit;
        return true;
    }

    bool Write(const void*, std::size_t, std::size_t& written) override
    {
        written = 0;
        return false;
    }
    bool SetEndOfFile() override { return false; }
    bool Sync() override { return true; }
    FileOffset Position() const override { return m_position; }
    bool Close() override { return true; }

private:
    // The walk's reads and seeks move by less than a unit nearly always: no division
    // then (a View's whole stretch at most one per View).
    void MoveTo(FileOffset position)
    {
        FileOffset inUnit = m_inUnit + (position - m_position);
        if (inUnit < 0 || inUnit >= m_unitSize)
            inUnit = position % m_unitSize;
        m_position = position;
        m_inUnit = inUnit;
    }

    const Bytes& m_units;
    FileOffset m_unitSize;
    FileOffset m_size;
    FileOffset m_position = 0;
    FileOffset m_inUnit = 0;
};

}  // namespace

RepeatingFileSystem::RepeatingFileSystem(Bytes unit, FileOffset size)
    : m_units(unit),
      m_unitSize(unit.size()),
      m_size(size)
{
    while (!unit.empty() && m_units.size() < m_unitSize + kShownStretch)
        Append(m_units, unit);
}

std::unique_ptr<AudioFileHandle> RepeatingFileSystem::OpenForAnalysis(const std::string&)
{
    return std::make_unique<RepeatingFile>(m_units, m_unitSize, m_size);
}

std::unique_ptr<AudioFileHandle> RepeatingFileSystem::OpenForTagWriting(const std::string&)
{
    return nullptr;
}

}  // namespace fixtures
