#pragma once
// A file system that passes every call to another one and notes where each read began
// and how many bytes it asked for. The frame search asks for 4 bytes at a time, so the
// reads of 4 bytes are its header reads; the tag reads ask for 128, the ID3v2 probe 10.

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FileAccess.h"

namespace hostile {

struct RecordedRead {
    FileOffset position;
    std::size_t size;
};

class RecordedHandle final : public AudioFileHandle {
public:
    RecordedHandle(std::unique_ptr<AudioFileHandle> inner, std::vector<RecordedRead>& reads)
        : m_inner(std::move(inner)), m_reads(reads) {}

    bool SeekRelative(FileOffset distance) override { return m_inner->SeekRelative(distance); }
    bool SeekFromEnd(FileOffset distance) override { return m_inner->SeekFromEnd(distance); }
    bool Read(void* buffer, std::size_t size, std::size_t& bytesRead) override
    {
        m_reads.push_back({m_inner->Position(), size});
        return m_inner->Read(buffer, size, bytesRead);
    }
    bool Write(const void* buffer, std::size_t size, std::size_t& bytesWritten) override
    {
        return m_inner->Write(buffer, size, bytesWritten);
    }
    bool SetEndOfFile() override { return m_inner->SetEndOfFile(); }
    FileOffset Position() const override { return m_inner->Position(); }
    bool Close() override { return m_inner->Close(); }

private:
    std::unique_ptr<AudioFileHandle> m_inner;
    std::vector<RecordedRead>& m_reads;
};

class ReadRecordingFileSystem final : public AudioFileSystem {
public:
    explicit ReadRecordingFileSystem(AudioFileSystem& inner) : m_inner(inner) {}

    std::vector<RecordedRead> reads;

    std::unique_ptr<AudioFileHandle> OpenForAnalysis(const std::string& path) override
    {
        return Wrap(m_inner.OpenForAnalysis(path));
    }
    std::unique_ptr<AudioFileHandle> OpenForTagWriting(const std::string& path) override
    {
        return Wrap(m_inner.OpenForTagWriting(path));
    }

    // Where each header read began, in order.
    std::vector<FileOffset> HeaderReadPositions() const
    {
        std::vector<FileOffset> positions;
        for (const RecordedRead& r : reads) {
            if (r.size == 4)
                positions.push_back(r.position);
        }
        return positions;
    }

private:
    std::unique_ptr<AudioFileHandle> Wrap(std::unique_ptr<AudioFileHandle> handle)
    {
        if (!handle)
            return nullptr;
        return std::make_unique<RecordedHandle>(std::move(handle), reads);
    }

    AudioFileSystem& m_inner;
};

// The bound the walk keeps: every header read starts further on than the one before
// (no position is examined twice), and there are at most n + 1 of them in a file of
// n bytes (each position once, and one read that meets the end).
inline bool KeepsWorkBound(const std::vector<FileOffset>& headerReads, std::size_t fileSize)
{
    if (headerReads.size() > fileSize + 1)
        return false;
    for (std::size_t i = 1; i < headerReads.size(); ++i) {
        if (headerReads[i] <= headerReads[i - 1])
            return false;
    }
    return true;
}

}  // namespace hostile
