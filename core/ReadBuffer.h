// SPDX-License-Identifier: MIT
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
#include <utility>

#include "FileAccess.h"

class ReadBuffer {
public:
    // The buffer starts on a page, as cat's does (Block, below). The system's copy into a
    // buffer that starts 8 or 16 bytes past a cache line, where the heap may well place
    // one, was measured four times slower on the machines we build on; on a page it runs
    // at full speed wherever in the file a load starts.
    // Large enough that a load costs the system little beyond the copy (a 60-minute file
    // takes about 220 of them, and the copy ran about 5 % faster than in 64 KiB loads),
    // small enough to stay in a core's second-level cache, where the walk then finds the
    // headers.
    static constexpr std::size_t kSize = 256 * 1024;

    struct alignas(4096) Block {
        unsigned char bytes[kSize];
    };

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
        if (size >= kDirectReadSize && !Holds(position))
            return ReadDirectly(position, to, size, bytesRead, load);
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

    // A read this large that the buffer does not hold goes straight into the caller's
    // memory: it gains nothing from the buffer, and a caller that asks for the first
    // 64 KiB of a file (the probe for audio) should read no more.
    static constexpr std::size_t kDirectReadSize = 16 * 1024;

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

    // The memory, lent and handed back: a file system keeps one for the handles it opens
    // one after another (ReadBufferSpare).
    void Lend(std::unique_ptr<Block> block) { m_block = std::move(block); }
    std::unique_ptr<Block> Return()
    {
        Drop();
        return std::move(m_block);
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

    template <class Load>
    bool ReadDirectly(FileOffset& position, unsigned char* to, std::size_t size,
                      std::size_t& bytesRead, Load& load)
    {
        // As a load, it may come back short in the middle of a file; only 0 bytes mark
        // the end.
        while (bytesRead < size) {
            std::size_t got = 0;
            if (!load(position, to + bytesRead, size - bytesRead, got))
                return false;
            if (got == 0)
                break;
            bytesRead += got;
            position += static_cast<FileOffset>(got);
        }
        return true;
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

    std::unique_ptr<Block> m_block;
    FileOffset m_start = 0;
    std::size_t m_length = 0;
    bool m_reachesEnd = false;
};

// The buffer a file system keeps between the handles it opens. A fresh 256 KiB buffer per
// file costs a mapping of memory, its first-touch page faults and an unmapping, which in
// a process with threads interrupts every core; a worker that opens a library's files one
// after another needs one buffer for all of them. Used by one thread at a time, as a file
// system and its handles are.
class ReadBufferSpare {
public:
    std::unique_ptr<ReadBuffer::Block> Take() { return std::move(m_block); }
    void Give(std::unique_ptr<ReadBuffer::Block> block)
    {
        if (!m_block)
            m_block = std::move(block);
    }

private:
    std::unique_ptr<ReadBuffer::Block> m_block;
};

// What the POSIX and the Win32 file handles share: the position, which the handle keeps
// and hands to the system with each transfer (so a seek served by the buffer costs
// nothing), and the read buffer in front of the system's reads. A platform adds the
// opens' other operations and ReadAt.
class BufferedFileHandle : public AudioFileHandle {
public:
    // `spare` lends its buffer while the handle lives.
    explicit BufferedFileHandle(std::shared_ptr<ReadBufferSpare> spare)
        : m_spare(std::move(spare))
    {
        if (m_spare)
            m_buffer.Lend(m_spare->Take());
    }
    BufferedFileHandle(const BufferedFileHandle&) = delete;
    BufferedFileHandle& operator=(const BufferedFileHandle&) = delete;
    ~BufferedFileHandle() override
    {
        if (m_spare)
            m_spare->Give(m_buffer.Return());
    }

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
    std::shared_ptr<ReadBufferSpare> m_spare;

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
