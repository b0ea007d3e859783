#pragma once
// A file system that passes every call to another one and notes every read: where it
// began, what it asked for and what it got. Two reads of an analysis are not part of
// the frame search: the look for an ID3v2 tag (the first read, 10 bytes at the start)
// and the tag read that follows a seek from the end. Every other read is the search's,
// whether it reads one header's four bytes or a stretch of positions at once.

#include <algorithm>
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
    std::size_t got;
    bool ofTag;  // follows a seek from the end, or looks for the ID3v2 tag
};

constexpr std::size_t kId3v2ProbeSize = 10;

class RecordedHandle final : public AudioFileHandle {
public:
    RecordedHandle(std::unique_ptr<AudioFileHandle> inner, std::vector<RecordedRead>& reads)
        : m_inner(std::move(inner)), m_reads(reads) {}

    bool SeekRelative(FileOffset distance) override { return m_inner->SeekRelative(distance); }
    bool SeekFromEnd(FileOffset distance) override
    {
        m_afterSeekFromEnd = true;
        return m_inner->SeekFromEnd(distance);
    }
    bool Read(void* buffer, std::size_t size, std::size_t& bytesRead) override
    {
        const FileOffset position = m_inner->Position();
        const bool probe = m_firstRead && position == 0 && size == kId3v2ProbeSize;
        const bool ok = m_inner->Read(buffer, size, bytesRead);
        m_reads.push_back({position, size, bytesRead, m_afterSeekFromEnd || probe});
        m_firstRead = false;
        return ok;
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
    bool m_firstRead = true;
    bool m_afterSeekFromEnd = false;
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

    // The frame search's reads, in order.
    std::vector<RecordedRead> SearchReads() const
    {
        std::vector<RecordedRead> search;
        for (const RecordedRead& r : reads) {
            if (!r.ofTag)
                search.push_back(r);
        }
        return search;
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

// One past the last position a read of the search examined: the positions of a read
// are tried in order, each with its four bytes, up to and including the first that
// holds a frame sync. A read of fewer than four bytes has met the end and examines none.
inline FileOffset ExaminedEnd(const RecordedRead& read, const std::vector<unsigned char>& file)
{
    if (read.got < 4)
        return read.position;
    const FileOffset end = read.position + static_cast<FileOffset>(read.got) - 3;
    for (FileOffset at = read.position; at < end; ++at) {
        const auto i = static_cast<std::size_t>(at);
        if (file[i] == 0xFF && (file[i + 1] & 0xE0) == 0xE0)
            return at + 1;
    }
    return end;
}

// The bound the walk keeps: each read of the search starts behind every position the
// one before examined, so no position is examined twice, whether a read covers one
// position (four bytes) or many; in a file of n bytes that makes at most n + 1 reads
// (each position once, and one that meets the end).
inline bool KeepsWorkBound(const std::vector<RecordedRead>& searchReads,
                           const std::vector<unsigned char>& file)
{
    if (searchReads.size() > file.size() + 1)
        return false;
    for (std::size_t i = 1; i < searchReads.size(); ++i) {
        const FileOffset previous = searchReads[i - 1].position;
        const FileOffset next = searchReads[i].position;
        if (next <= previous || next < ExaminedEnd(searchReads[i - 1], file))
            return false;
    }
    return true;
}

// One past the last byte the search read.
inline FileOffset SearchReadEnd(const std::vector<RecordedRead>& searchReads)
{
    FileOffset end = 0;
    for (const RecordedRead& r : searchReads)
        end = std::max(end, r.position + static_cast<FileOffset>(r.got));
    return end;
}

}  // namespace hostile
