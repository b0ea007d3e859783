// SPDX-License-Identifier: MIT
#include "RecordingFileSystem.h"

#include <algorithm>
#include <utility>

namespace fixtures {
namespace {

// A call that can be made to fail takes the same path everywhere: its counter goes up, Fails
// compares the new number with the one planned failure, and the inner file system does the work
// unless the call is to fail. Open wraps what the inner system opens in a RecordingHandle, which
// refers back to the RecordingFileSystem, so all handles share its counters and its plan, and it
// must outlive them. Fails and Note together settle whose error LastError gives. The free
// functions at the end judge recorded reads against the file's bytes.
constexpr std::size_t kId3v2ProbeSize = 10;

class RecordingHandle final : public AudioFileHandle {
public:
    RecordingHandle(std::unique_ptr<AudioFileHandle> inner, RecordingFileSystem& fs)
        : m_inner(std::move(inner)),
          m_fs(fs)
    {
    }
    RecordingHandle(const RecordingHandle&) = delete;
    RecordingHandle& operator=(const RecordingHandle&) = delete;
    // A handle let go without Close() is closed by its destructor: that counts as well.
    ~RecordingHandle() override
    {
        // Only the count goes up here: callOrder gets no entry and no failure can be injected, but
        // the numbers of later closes still move up by one.
        if (!m_closed)
            ++m_fs.calls.closes;
    }

    bool SeekRelative(FileOffset distance) override
    {
        // A look for an ID3v2 tag that found one skips it (forward); the next 10-byte
        // read then looks for a tag that directly follows.
        m_lookForTagNext = m_lastReadLookedForTag && distance >= 0;
        m_lastReadLookedForTag = false;
        // The counter is raised before the comparison, so a refused call is counted as well.
        if (m_fs.Fails(FileCall::Seek, ++m_fs.calls.seeks))
            return false;
        return Noted(m_inner->SeekRelative(distance));
    }

    bool SeekFromEnd(FileOffset distance) override
    {
        // Nothing sets this back, so every later read through this handle is recorded as a tag
        // read, wherever it starts.
        m_afterSeekFromEnd = true;
        m_lookForTagNext = m_lastReadLookedForTag = false;
        if (m_fs.Fails(FileCall::Seek, ++m_fs.calls.seeks))
            return false;
        return Noted(m_inner->SeekFromEnd(distance));
    }

    bool Read(void* buffer, std::size_t size, std::size_t& bytesRead) override
    {
        // Taken before the inner read moves it, so the record holds where the read began.
        const FileOffset position = m_inner->Position();
        // A 10-byte read at 0 is a probe; a forward seek over the tag it found arms
        // m_lookForTagNext, and a 10-byte read right behind that is a probe again. A read of
        // another size ends the chain.
        const bool probe =
            size == kId3v2ProbeSize && ((m_firstRead && position == 0) || m_lookForTagNext);
        m_firstRead = false;
        m_lookForTagNext = false;
        m_lastReadLookedForTag = probe;
        bool ok = false;
        // A read made to fail does not reach the inner handle, so the position stays where it was.
        if (m_fs.Fails(FileCall::Read, ++m_fs.calls.reads))
            bytesRead = 0;
        else
            ok = Noted(m_inner->Read(buffer, size, bytesRead));
        m_fs.calls.bytesRead += static_cast<std::int64_t>(bytesRead);
        if (m_fs.keepReads)
            m_fs.reads.push_back({position, size, bytesRead, m_afterSeekFromEnd || probe});
        return ok;
    }

    bool View(std::size_t size, unsigned char* scratch, const unsigned char*& bytes,
              std::size_t& shown) override
    {
        if (!m_fs.passViews)
            return AudioFileHandle::View(size, scratch, bytes, shown);
        // A passed view breaks the chain of tag looks: a 10-byte read after it is not taken for
        // one.
        m_lookForTagNext = m_lastReadLookedForTag = false;
        ++m_fs.calls.views;
        return Noted(m_inner->View(size, scratch, bytes, shown));
    }

    bool Write(const void* buffer, std::size_t size, std::size_t& bytesWritten) override
    {
        m_fs.callOrder.push_back(FileCall::Write);
        // With writeKeeps 30, a failing write of 100 bytes hands on 30. The inner result is
        // dropped without Note, so the planned cause stays the one LastError() gives.
        if (!m_fs.Fails(FileCall::Write, ++m_fs.calls.writes))
            return Noted(m_inner->Write(buffer, size, bytesWritten));
        // The disk takes the first bytes, then is full.
        static_cast<void>(m_inner->Write(buffer, std::min(size, m_fs.WriteKeeps()), bytesWritten));
        return false;
    }

    bool SetEndOfFile() override
    {
        m_fs.callOrder.push_back(FileCall::SetEnd);
        if (m_fs.Fails(FileCall::SetEnd, ++m_fs.calls.truncations))
            return false;
        return Noted(m_inner->SetEndOfFile());
    }

    bool Sync() override
    {
        m_fs.callOrder.push_back(FileCall::Sync);
        if (m_fs.Fails(FileCall::Sync, ++m_fs.calls.syncs))
            return false;
        return Noted(m_inner->Sync());
    }

    bool GetModificationTime(FileTime& time) const override
    {
        return m_inner->GetModificationTime(time);
    }

    bool SetModificationTime(const FileTime& time) override
    {
        return m_inner->SetModificationTime(time);
    }

    bool Identify(FileIdentity& identity) const override { return m_inner->Identify(identity); }

    FileOffset Position() const override { return m_inner->Position(); }

    bool Close() override
    {
        // A repeated close is passed on but neither counted nor listed, and the destructor then
        // adds nothing either.
        if (m_closed)
            return m_inner->Close();
        m_closed = true;
        m_fs.callOrder.push_back(FileCall::Close);
        const bool fails = m_fs.Fails(FileCall::Close, ++m_fs.calls.closes);
        const bool ok = m_inner->Close();  // a failed close still lets the file go
        // When the failure is injected, Noted is not reached, so an inner close that fails too
        // cannot replace the planned cause.
        return !fails && Noted(ok);
    }

private:
    bool Noted(bool ok)
    {
        m_fs.Note(ok);
        return ok;
    }

    std::unique_ptr<AudioFileHandle> m_inner;
    RecordingFileSystem& m_fs;
    bool m_firstRead = true;
    bool m_lookForTagNext = false;
    bool m_lastReadLookedForTag = false;
    bool m_afterSeekFromEnd = false;
    bool m_closed = false;
};

}  // namespace

void RecordingFileSystem::FailCall(FileCall call, std::int64_t number, FileError cause,
                                   std::size_t writeKeeps)
{
    // Replaces an earlier plan, so one failure at most is pending. The counters run on, so the
    // number counts from their start and not from this call.
    m_failure = Failure{call, number, cause, writeKeeps};
}

bool RecordingFileSystem::Fails(FileCall call, std::int64_t number)
{
    const bool fails =
        m_failure.number != 0 && m_failure.call == call && m_failure.number == number;
    // Stays set through later successes, until Note sees a failure of the inner file system.
    if (fails)
        m_lastFailureInjected = true;
    return fails;
}

void RecordingFileSystem::Note(bool ok)
{
    if (!ok)
        m_lastFailureInjected = false;
}

FileError RecordingFileSystem::LastError() const
{
    return m_lastFailureInjected ? m_failure.cause : m_inner.LastError();
}

// The three public opens differ only in the member function they pass. The call through the
// pointer is virtual, so it reaches the inner system's own override.
std::unique_ptr<AudioFileHandle> RecordingFileSystem::Open(
    std::unique_ptr<AudioFileHandle> (AudioFileSystem::*open)(const std::string&),
    const std::string& path)
{
    openedPaths.push_back(path);
    if (Fails(FileCall::Open, ++calls.opens))
        return nullptr;
    std::unique_ptr<AudioFileHandle> handle = (m_inner.*open)(path);
    Note(handle != nullptr);
    if (!handle)
        return nullptr;
    return std::make_unique<RecordingHandle>(std::move(handle), *this);
}

std::unique_ptr<AudioFileHandle> RecordingFileSystem::OpenForAnalysis(const std::string& path)
{
    return Open(&AudioFileSystem::OpenForAnalysis, path);
}

std::unique_ptr<AudioFileHandle> RecordingFileSystem::OpenForTagWriting(const std::string& path)
{
    return Open(&AudioFileSystem::OpenForTagWriting, path);
}

std::unique_ptr<AudioFileHandle> RecordingFileSystem::OpenExistingForTagWriting(
    const std::string& path)
{
    return Open(&AudioFileSystem::OpenExistingForTagWriting, path);
}

std::vector<RecordedRead> RecordingFileSystem::SearchReads() const
{
    std::vector<RecordedRead> search;
    for (const RecordedRead& r : reads) {
        if (!r.ofTag)
            search.push_back(r);
    }
    return search;
}

// A read of 10 bytes at 100 can test positions 100 to 106, so without a sync the result is 107;
// with a sync at 102 it is 103. The read must lie within the file, since its bytes are looked up
// there.
FileOffset ExaminedEnd(const RecordedRead& read, const std::vector<unsigned char>& file)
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

bool KeepsWorkBound(const std::vector<RecordedRead>& searchReads,
                    const std::vector<unsigned char>& file)
{
    if (searchReads.size() > file.size() + 1)
        return false;
    for (std::size_t i = 1; i < searchReads.size(); ++i) {
        const FileOffset previous = searchReads[i - 1].position;
        const FileOffset next = searchReads[i].position;
        // Starting exactly at the examined end is allowed. The first test also catches a repeated
        // read of fewer than four bytes, whose examined end is its own position.
        if (next <= previous || next < ExaminedEnd(searchReads[i - 1], file))
            return false;
    }
    return true;
}

// Takes the largest end rather than the last read's, and gives 0 when there were no reads.
FileOffset SearchReadEnd(const std::vector<RecordedRead>& searchReads)
{
    FileOffset end = 0;
    for (const RecordedRead& r : searchReads)
        end = std::max(end, r.position + static_cast<FileOffset>(r.got));
    return end;
}

}  // namespace fixtures
