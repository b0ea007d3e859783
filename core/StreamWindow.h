// SPDX-License-Identifier: MIT
#pragma once
// The file as the stream check sees it: the bytes at any offset, through the handle's
// View, so that a buffered file shows them straight out of its buffer (one call through
// the file interface per buffer's worth, no copy) and a handle that holds nothing reads
// them into the window's own scratch space. The handle's position stays where the bytes
// shown begin and moves only when bytes outside them are asked for. The first I/O error
// is kept: every look after it fails too, so that all who read through the window see
// the file end there.

#include <cstddef>
#include <memory>

#include "FileAccess.h"

class StreamWindow {
public:
    // The most bytes one look asks to see at once.
    static constexpr std::size_t kMaxLook = 32 * 1024;

    explicit StreamWindow(AudioFileHandle& file)
        : m_file(file),
          m_scratch(new unsigned char[kMaxLook])
    {
    }

    // The file's size; the position goes back to the start. False on an I/O error.
    [[nodiscard]] bool MeasureSize(FileOffset& size)
    {
        size = 0;
        if (!m_file.SeekFromEnd(0))
            return Fail(0);
        size = m_file.Position();
        m_start = 0;
        m_loaded = false;
        return m_file.SeekRelative(-size) || Fail(0);
    }

    // Points `bytes` at the bytes from `offset` on: `shown` of them, at least `look` (up
    // to kMaxLook) or all the file has left there, 0 at or past its end. False on an I/O
    // error. The bytes stay valid until the next Look that needs others.
    [[nodiscard]] bool Look(FileOffset offset, std::size_t look, const unsigned char*& bytes,
                            std::size_t& shown)
    {
        if (Failed())
            return false;
        if (look > kMaxLook)
            look = kMaxLook;
        if (!Holds(offset, look) && !Load(offset, look))
            return Fail(offset);
        const auto skip = static_cast<std::size_t>(offset - m_start);
        shown = skip < m_shown ? m_shown - skip : 0;
        bytes = shown > 0 ? m_bytes + skip : m_bytes;
        return true;
    }

    bool Failed() const { return m_failedAt >= 0; }
    FileOffset FailedAt() const { return m_failedAt; }  // where the first I/O error was met

private:
    bool Fail(FileOffset at)
    {
        m_failedAt = at;
        return false;
    }

    // Asked for at least this many bytes at a time, so that a handle that holds nothing
    // is not read a frame at a time.
    static constexpr std::size_t kMinLoad = 4096;

    bool Holds(FileOffset offset, std::size_t look) const
    {
        if (!m_loaded || offset < m_start)
            return false;
        const auto skip = static_cast<std::size_t>(offset - m_start);
        return m_reachesEnd || (skip <= m_shown && look <= m_shown - skip);
    }

    bool Load(FileOffset offset, std::size_t look)
    {
        m_loaded = false;
        if (!m_file.SeekRelative(offset - m_start))
            return false;
        m_start = offset;
        const std::size_t ask = look > kMinLoad ? look : kMinLoad;
        const unsigned char* bytes = nullptr;
        std::size_t shown = 0;
        if (!m_file.View(ask, m_scratch.get(), bytes, shown))
            return false;
        m_bytes = bytes;
        m_shown = shown;
        m_reachesEnd = shown < ask;  // the file ends among these bytes
        m_loaded = true;
        return true;
    }

    AudioFileHandle& m_file;
    std::unique_ptr<unsigned char[]> m_scratch;
    bool m_loaded = false;  // whether the fields below describe what the handle showed
    const unsigned char* m_bytes = nullptr;  // null where nothing was shown
    FileOffset m_start = 0;                  // the handle's position, where m_bytes[0] lies
    std::size_t m_shown = 0;
    bool m_reachesEnd = false;
    FileOffset m_failedAt = -1;
};
