// What the Win32 file system does in Windows' own way: sharing by the open's share mode,
// which binds every program; device and pipe names refused by the handle's type; paths
// as bytes of the ANSI code page. The rules both platforms share, large files among
// them, are tested for every file system together.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "Fixtures.h"
#include "NativeFileSystem.h"

using namespace fixtures;

namespace {

enum class Open { Analysis, TagWriting };

std::unique_ptr<AudioFileHandle> OpenAs(NativeFileSystem& files, Open mode, const std::string& path)
{
    return mode == Open::Analysis ? files.OpenForAnalysis(path) : files.OpenForTagWriting(path);
}

// A handle opened by the test itself, as another program would hold the file.
class ForeignHandle {
public:
    ForeignHandle(const std::string& path, DWORD access, DWORD share,
                  DWORD disposition = OPEN_EXISTING)
        : m_handle(::CreateFileA(path.c_str(), access, share, nullptr, disposition,
                                 FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ForeignHandle(const ForeignHandle&) = delete;
    ForeignHandle& operator=(const ForeignHandle&) = delete;
    ~ForeignHandle()
    {
        if (IsOpen())
            ::CloseHandle(m_handle);
    }

    bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_handle; }

private:
    HANDLE m_handle;
};

// The server end of a named pipe, so that a client open of its name reaches a pipe.
class PipeServer {
public:
    explicit PipeServer(const std::string& name)
        : m_handle(::CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT,
                                      PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr))
    {
    }
    PipeServer(const PipeServer&) = delete;
    PipeServer& operator=(const PipeServer&) = delete;
    ~PipeServer()
    {
        if (IsOpen())
            ::CloseHandle(m_handle);
    }

    bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

std::string UniquePipeName()
{
    return "\\\\.\\pipe\\quorvane-test-" + std::to_string(::GetCurrentProcessId());
}

const char* Name(Open mode)
{
    return mode == Open::Analysis ? "analysis" : "tag writing";
}

TEST(Win32FileSystem, WindowsShareModeDecidesWhoMayOpenAlongside)
{
    struct Case {
        Open first;
        Open second;
        bool secondOpens;
    };
    constexpr Case kCases[] = {
        {Open::Analysis, Open::Analysis, true},     // both share reading
        {Open::Analysis, Open::TagWriting, false},  // the reader shares no writing
        {Open::TagWriting, Open::Analysis, false},  // the writer shares nothing
        {Open::TagWriting, Open::TagWriting, false},
    };
    TempDir dir;
    const std::string path = dir.Write("a.mp3", MakeFrames({}, 3));
    NativeFileSystem files;
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(Name(c.first)) + " then " + Name(c.second));
        auto first = OpenAs(files, c.first, path);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(OpenAs(files, c.second, path) != nullptr, c.secondOpens);
        ASSERT_TRUE(first->Close());
        EXPECT_NE(OpenAs(files, c.second, path), nullptr) << "the closed handle still holds";
    }
}

// Unlike the advisory locks of the POSIX file system, the share mode binds programs that
// never heard of this one.
TEST(Win32FileSystem, WindowsShareModeBindsOtherProgramsToo)
{
    struct Case {
        const char* what;
        DWORD access;
        DWORD share;
        bool analysisOpens;
        bool tagWritingOpens;
    };
    constexpr Case kCases[] = {
        {"a reader sharing everything", GENERIC_READ,
         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true, false},
        {"a writer sharing everything", GENERIC_READ | GENERIC_WRITE,
         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false, false},
        {"a reader sharing nothing", GENERIC_READ, 0, false, false},
    };
    TempDir dir;
    const std::string path = dir.Write("a.mp3", MakeFrames({}, 3));
    NativeFileSystem files;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        ForeignHandle other(path, c.access, c.share);
        ASSERT_TRUE(other.IsOpen());
        EXPECT_EQ(files.OpenForAnalysis(path) != nullptr, c.analysisOpens);
        EXPECT_EQ(files.OpenForTagWriting(path) != nullptr, c.tagWritingOpens);
    }
}

TEST(Win32FileSystem, WindowsDevicesPipesAndDirectoriesAreRefusedByBothOpens)
{
    TempDir dir;
    const std::string pipe = UniquePipeName();
    const std::vector<std::string> paths = {"CON", "NUL", pipe, dir.Path(), dir.Path() + "\\"};
    NativeFileSystem files;
    for (const std::string& path : paths) {
        for (const Open mode : {Open::Analysis, Open::TagWriting}) {
            SCOPED_TRACE(path + ", " + Name(mode));
            PipeServer server(pipe);  // a fresh instance for each client that connects
            ASSERT_TRUE(server.IsOpen());
            EXPECT_EQ(OpenAs(files, mode, path), nullptr);
        }
    }
}

// A named pipe is refused by its name, before any open: opening it would connect to the
// server and take its only instance, which a client after us would then find busy.
TEST(Win32FileSystem, WindowsANamedPipeIsNotConnectedTo)
{
    const std::string pipe = UniquePipeName() + "-single";
    const HANDLE server = ::CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_DUPLEX,
                                             PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    NativeFileSystem files;
    for (const Open mode : {Open::Analysis, Open::TagWriting}) {
        SCOPED_TRACE(Name(mode));
        EXPECT_EQ(OpenAs(files, mode, pipe), nullptr);
        EXPECT_EQ(files.LastError(), FileError::NotRegular);
    }
    EXPECT_EQ(files.OpenExistingForTagWriting(pipe), nullptr);
    ForeignHandle client(pipe, GENERIC_READ, FILE_SHARE_READ);
    EXPECT_TRUE(client.IsOpen()) << "the pipe's one instance was taken";
    ::CloseHandle(server);
}

// The refusals above must come from the handle's type, not from CreateFileA failing on
// these names: Windows itself opens every one of them.
TEST(Win32FileSystem, WindowsOpensTheRefusedDevicesAndPipes)
{
    const std::string pipe = UniquePipeName();
    PipeServer server(pipe);
    ASSERT_TRUE(server.IsOpen());
    for (const std::string& path : {std::string("NUL"), pipe}) {
        SCOPED_TRACE(path);
        ForeignHandle handle(path, GENERIC_READ, FILE_SHARE_READ);
        ASSERT_TRUE(handle.IsOpen());
        EXPECT_NE(::GetFileType(handle.Get()), static_cast<DWORD>(FILE_TYPE_DISK));
    }
}

// CreateFileA reads the path in the ANSI code page, so a name is the bytes the dialog
// and the tag fields use, and the file system stores that name in Unicode.
TEST(Win32FileSystem, WindowsPathsAreAnsiCodePageBytes)
{
    TempDir dir;
    const std::string path = dir.Path() + "\\caf\xE9 \xA9.mp3";  // "café ©.mp3" in 1252
    NativeFileSystem files;
    {
        auto writer = files.OpenForTagWriting(path);
        ASSERT_NE(writer, nullptr);
        std::size_t written = 0;
        ASSERT_TRUE(writer->Write("TAG", 3, written));
    }

    const int length = ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    ASSERT_GT(length, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), length);
    EXPECT_NE(::GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES);

    auto reader = files.OpenForAnalysis(path);
    ASSERT_NE(reader, nullptr);
    char bytes[8] = {};
    std::size_t read = 0;
    ASSERT_TRUE(reader->Read(bytes, sizeof bytes, read));
    EXPECT_EQ(std::string(bytes, read), "TAG");
}

}  // namespace
