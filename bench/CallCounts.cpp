#include "CallCounts.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace bench {
namespace {

class CountingHandle final : public AudioFileHandle {
public:
    CountingHandle(std::unique_ptr<AudioFileHandle> inner, InterfaceCalls& calls)
        : m_inner(std::move(inner)), m_calls(calls) {}

    bool SeekRelative(FileOffset distance) override
    {
        ++m_calls.seeks;
        return m_inner->SeekRelative(distance);
    }
    bool SeekFromEnd(FileOffset distance) override
    {
        ++m_calls.seeks;
        return m_inner->SeekFromEnd(distance);
    }
    bool Read(void* buffer, std::size_t size, std::size_t& bytesRead) override
    {
        ++m_calls.reads;
        const bool ok = m_inner->Read(buffer, size, bytesRead);
        m_calls.bytesRead += static_cast<std::int64_t>(bytesRead);
        return ok;
    }
    bool View(std::size_t size, unsigned char* scratch, const unsigned char*& bytes,
              std::size_t& shown) override
    {
        ++m_calls.views;
        return m_inner->View(size, scratch, bytes, shown);
    }
    bool Write(const void* buffer, std::size_t size, std::size_t& bytesWritten) override
    {
        return m_inner->Write(buffer, size, bytesWritten);
    }
    bool SetEndOfFile() override { return m_inner->SetEndOfFile(); }
    FileOffset Position() const override { return m_inner->Position(); }
    bool Close() override
    {
        ++m_calls.closes;
        return m_inner->Close();
    }

private:
    std::unique_ptr<AudioFileHandle> m_inner;
    InterfaceCalls& m_calls;
};

// The number after "syscr:" in the text of /proc/self/io.
std::int64_t ParseSyscr(const char* text)
{
    const char* field = std::strstr(text, "syscr:");
    if (field == nullptr)
        return -1;
    return std::strtoll(field + std::strlen("syscr:"), nullptr, 10);
}

}  // namespace

std::unique_ptr<AudioFileHandle> CountingFileSystem::OpenForAnalysis(const std::string& path)
{
    ++calls.opens;
    return Wrap(m_inner.OpenForAnalysis(path));
}

std::unique_ptr<AudioFileHandle> CountingFileSystem::OpenForTagWriting(const std::string& path)
{
    ++calls.opens;
    return Wrap(m_inner.OpenForTagWriting(path));
}

std::unique_ptr<AudioFileHandle> CountingFileSystem::Wrap(std::unique_ptr<AudioFileHandle> handle)
{
    if (!handle)
        return nullptr;
    return std::make_unique<CountingHandle>(std::move(handle), calls);
}

std::int64_t ProcessReadSyscalls()
{
    const int fd = ::open("/proc/self/io", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[512] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    return n > 0 ? ParseSyscr(text) : -1;
}

std::int64_t PeakResidentKiB()
{
    struct rusage usage {};
    if (::getrusage(RUSAGE_SELF, &usage) != 0)
        return -1;
    return usage.ru_maxrss;  // KiB on Linux
}

}  // namespace bench
