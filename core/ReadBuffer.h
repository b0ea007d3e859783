#pragma once
// The read buffer behind the platform files. The frame walk looks at the headers where
// they lie in it (View), a buffer's worth per call; a read of a few bytes, such as the
// tag's, is a copy, not a system call. The platform brings only the load: a read of up
// to a buffer's worth at an absolute offset, which may come back short, and gives 0
// bytes at or past the end.
//
// What a caller sees is exactly what reading the file directly would give: short reads
// near the end, 0 bytes at or past it. Writes and truncations must Drop() the buffer.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

#include "FileAccess.h"

class ReadBuffer {
public:
    // Large enough that a load costs the system little beyond the copy (a 60-minute file
    // takes about 220 of them, and the copy ran about 5 % faster than in 64 KiB loads),
    // small enough to stay in a core's second-level cache, where the walk then finds the
    // headers.
    static constexpr std::size_t kSize = 256 * 1024;

    // Copies up to `size` bytes at `position` into `out`, advancing `position` and
    // loading through `load(offset, into, capacity, got)` (false on an I/O error) as
    // often as needed. False only when a load fails.
    template <class Load>
    bool Read(FileOffset& position, void* out, std::size_t size, std::size_t& bytesRead,
              Load&& load)
    {
        if (size != 0 && size <= AvailableAt(position)) {
            // The frame walk's usual read: a few bytes the buffer already holds.
            std::memcpy(out, DataAt(position), size);
            position += static_cast<FileOffset>(size);
            bytesRead = size;
            return true;
        }
        bytesRead = 0;
        auto* to = static_cast<unsigned char*>(out);
        while (bytesRead < size) {
            if (!Holds(position) && !ReachesPast(position) && !Fill(position, load))
                return false;
            const std::size_t available = AvailableAt(position);
            if (available == 0)
                break;  // at or past the end of the file
            const std::size_t n = std::min(available, size - bytesRead);
            std::memcpy(to + bytesRead, DataAt(position), n);
            bytesRead += n;
            position += static_cast<FileOffset>(n);
        }
        return true;
    }

    // The most View shows for certain: a load starts a little behind the position.
    static constexpr std::size_t kMaxView = kSize - 3;

    // Points `bytes` at the buffered bytes from `position` on, without copying them or
    // moving the position: `shown` of them, at least `size` (up to kMaxView) or all the
    // file has left, 0 at or past its end. Loads first when the buffer holds fewer and
    // the file may have more. False only when a load fails.
    template <class Load>
    bool View(FileOffset position, std::size_t size, const unsigned char*& bytes,
              std::size_t& shown, Load&& load)
    {
        shown = 0;
        if (AvailableAt(position) < size && !ReachesPast(position) && !Fill(position, load))
            return false;
        shown = AvailableAt(position);
        bytes = shown > 0 ? DataAt(position) : nullptr;
        return true;
    }

    void Drop()
    {
        m_length = 0;
        m_reachesEnd = false;
    }

private:
    // How far behind the position a load starts: a header read that straddles the
    // buffer's end is followed by the search's step back of three bytes, which then
    // stays in the buffer instead of costing a second load.
    static constexpr FileOffset kLookBehind = 3;
    static_assert(kMaxView == kSize - kLookBehind, "a load shows kMaxView bytes from its position");

    bool Holds(FileOffset position) const
    {
        return position >= m_start && position < m_start + static_cast<FileOffset>(m_length);
    }

    std::size_t AvailableAt(FileOffset position) const
    {
        return Holds(position) ? m_length - static_cast<std::size_t>(position - m_start) : 0;
    }

    const unsigned char* DataAt(FileOffset position) const
    {
        return m_block->bytes + (position - m_start);
    }

    // The last load came back short: the buffer runs to the end of the file, so any
    // position from its start on is either in it or at or past the end, and needs no new
    // load to tell which.
    bool ReachesPast(FileOffset position) const { return m_reachesEnd && position >= m_start; }

    template <class Load>
    bool Fill(FileOffset position, Load& load)
    {
        Drop();
        if (!m_block)
            m_block.reset(new Block);  // left uninitialised: only loaded bytes are shown
        const FileOffset start = std::max<FileOffset>(0, position - kLookBehind);
        // A load may come back short in the middle of a file (a signal, some network and
        // FUSE file systems); only a load of 0 bytes marks the end.
        std::size_t filled = 0;
        while (filled < kSize) {
            std::size_t got = 0;
            if (!load(start + static_cast<FileOffset>(filled), m_block->bytes + filled,
                      kSize - filled, got))
                return false;
            if (got == 0)
                break;
            filled += got;
        }
        m_start = start;
        m_length = filled;
        m_reachesEnd = filled < kSize;
        return true;
    }

    // The buffer starts on a page, as cat's does. The system's copy into a buffer that
    // starts 8 or 16 bytes past a cache line, where the heap may well place one, was
    // measured four times slower on the machines we build on; on a page it runs at full
    // speed wherever in the file a load starts.
    struct alignas(4096) Block {
        unsigned char bytes[kSize];
    };

    std::unique_ptr<Block> m_block;
    FileOffset m_start = 0;
    std::size_t m_length = 0;
    bool m_reachesEnd = false;
};

// What the POSIX and the Win32 file handles share: the position, which the handle keeps
// and hands to the system with each transfer (so a seek served by the buffer costs
// nothing), and the read buffer in front of the system's reads. A platform adds the
// opens' other operations and ReadAt.
class BufferedFileHandle : public AudioFileHandle {
public:
    bool SeekRelative(FileOffset distance) final
    {
        if (distance < 0 && -distance > m_position)
            return false;
        m_position += distance;
        return true;
    }

    bool Read(void* buffer, std::size_t size, std::size_t& bytesRead) final
    {
        return m_buffer.Read(m_position, buffer, size, bytesRead, Load{*this});
    }

    // The walk's headers straight out of the buffer: no copy, and one call through the
    // interface per buffer's worth instead of one per header.
    bool View(std::size_t size, unsigned char* scratch, const unsigned char*& bytes,
              std::size_t& shown) final
    {
        if (size > ReadBuffer::kMaxView)
            return AudioFileHandle::View(size, scratch, bytes, shown);
        return m_buffer.View(m_position, size, bytes, shown, Load{*this});
    }

    FileOffset Position() const final { return m_position; }

protected:
    // Reads up to `capacity` bytes at `offset`: possibly fewer, 0 at or past the end.
    // False on an I/O error.
    virtual bool ReadAt(FileOffset offset, unsigned char* into, std::size_t capacity,
                        std::size_t& got) = 0;

    FileOffset m_position = 0;
    ReadBuffer m_buffer;

private:
    // The buffer's load: the platform's read at an absolute offset.
    struct Load {
        BufferedFileHandle& handle;
        bool operator()(FileOffset offset, unsigned char* into, std::size_t capacity,
                        std::size_t& got) const
        {
            return handle.ReadAt(offset, into, capacity, got);
        }
    };
};
