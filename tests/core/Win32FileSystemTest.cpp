// SPDX-License-Identifier: MIT
// What the Win32 file system does in Windows' own way: sharing by the open's share mode,
// which binds every program; device and pipe names refused by name and by the handle's
// type; paths in UTF-8 opened by their UTF-16 names, whatever the ANSI code page, long
// ones too. The rules both platforms share, large files among them, are tested for every
// file system together.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "WindowsApi.h"

#include "Fixtures.h"
#include "NativeFileSystem.h"
#include "Utf16.h"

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
    // Devices by their reserved names, in a folder too; pipes in every spelling, the long
    // form's own among them, which Windows normalises no further; the folder itself.
    std::string forward = pipe;
    for (char& c : forward)
        c = c == '\\' ? '/' : c;
    const std::string verbatimPipe = "\\\\?\\pipe\\" + pipe.substr(pipe.rfind('\\') + 1);
    const std::vector<std::string> paths = {
        "CON", "NUL",   dir.Path() + "\\NUL", "\\\\?\\NUL", "\\\\.\\NUL",
        pipe,  forward, verbatimPipe,         dir.Path(),   dir.Path() + "\\"};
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
    const std::string verbatim = "\\\\?\\pipe\\" + pipe.substr(pipe.rfind('\\') + 1);
    for (const std::string& name : {pipe, verbatim}) {
        for (const Open mode : {Open::Analysis, Open::TagWriting}) {
            SCOPED_TRACE(name + ", " + Name(mode));
            EXPECT_EQ(OpenAs(files, mode, name), nullptr);
            EXPECT_EQ(files.LastError(), FileError::NotRegular);
        }
        EXPECT_EQ(files.OpenExistingForTagWriting(name), nullptr);
    }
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

// The test's own UTF-16 calls, as another program makes and reads a file.
std::wstring Wide(const std::string& utf8)
{
    std::wstring wide;
    EXPECT_TRUE(utf16::FromUtf8(utf8, wide)) << utf8;
    return wide;
}

// False where the system cannot make a file of that name.
bool WriteByWideName(const std::wstring& path, const std::string& bytes)
{
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool wrote =
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)
        && written == bytes.size();
    ::CloseHandle(file);
    return wrote;
}

std::string ReadByWideName(const std::wstring& path)
{
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<cannot open>";
    std::string bytes(1024, '\0');
    DWORD read = 0;
    ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    ::CloseHandle(file);
    bytes.resize(read);
    return bytes;
}

std::string ReadAll(AudioFileHandle& handle)
{
    char bytes[64] = {};
    std::size_t read = 0;
    EXPECT_TRUE(handle.Read(bytes, sizeof bytes, read));
    return std::string(bytes, read);
}

// Folders of 60 characters each, made through the long form ("\\?\"), until the path of
// `leaf` in them is longer than `length`: the file's full path, in UTF-8.
std::string DeepPath(const TempDir& dir, std::size_t length, const std::string& leaf)
{
    std::string path = dir.Path();
    for (int i = 0; path.size() + leaf.size() + 1 <= length; ++i) {
        path += "\\" + std::string(59, 'd') + std::to_string(i % 10);
        EXPECT_TRUE(::CreateDirectoryW((L"\\\\?\\" + Wide(path)).c_str(), nullptr)) << path;
    }
    return path + "\\" + leaf;
}

// Every name Windows can hold opens by its UTF-8, whatever the ANSI code page (1252 here):
// Cyrillic, CJK, accents, an emoji (a surrogate pair), and a lone surrogate, which only
// the three-byte form of UTF-8 holds; past MAX_PATH too, and as '/' writes it.
TEST(Win32FileSystem, WindowsOpensEveryNameByItsUtf8)
{
    TempDir dir;
    struct Case {
        const char* what;
        std::string path;         // as the program holds it
        std::wstring systemName;  // as the test makes it: long paths in the long form
        // NTFS holds a lone surrogate in a name; Wine, whose names are a Unix system's
        // UTF-8, cannot make such a file at all.
        bool systemMayRefuse = false;
    };
    std::vector<Case> cases;
    for (const auto& [what, name] : std::vector<std::pair<const char*, std::string>>{
             {"Cyrillic",
              "\xD0\x9A\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0.mp3"},
             {"CJK", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.mp3"},
             {"accents",
              "Caf\xC3\xA9 \xC3\x9Cn\xC3\xAF"
              "code.mp3"},
             {"an emoji", "emoji \xF0\x9F\x8E\xB5.mp3"},
             {"a lone surrogate", "\xED\xA0\x80 lone.mp3"},
         }) {
        const std::string path = dir.Path() + "\\" + name;
        cases.push_back({what, path, Wide(path), path.find("\xED\xA0\x80") != std::string::npos});
    }
    const std::string deep =
        DeepPath(dir, 300, "\xD0\x94\xD0\xBB\xD0\xB8\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB9.mp3");
    cases.push_back({"a path of 300 characters", deep, L"\\\\?\\" + Wide(deep)});
    std::string slashed = deep;
    for (char& c : slashed)
        c = c == '\\' ? '/' : c;
    cases.push_back({"the same with '/'", slashed, L"\\\\?\\" + Wide(deep)});

    NativeFileSystem files;
    std::string unmade;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!WriteByWideName(c.systemName, "TAG")) {
            EXPECT_TRUE(c.systemMayRefuse) << "the test could not make the file";
            unmade += std::string(" ") + c.what + ";";
            continue;
        }
        auto reader = files.OpenForAnalysis(c.path);
        ASSERT_NE(reader, nullptr) << static_cast<int>(files.LastError());
        EXPECT_EQ(ReadAll(*reader), "TAG");
        ASSERT_TRUE(reader->Close());

        for (const bool existing : {false, true}) {
            auto writer = existing ? files.OpenExistingForTagWriting(c.path)
                                   : files.OpenForTagWriting(c.path);
            ASSERT_NE(writer, nullptr);
            ASSERT_TRUE(writer->SeekFromEnd(0));
            std::size_t written = 0;
            ASSERT_TRUE(writer->Write("+", 1, written));
            ASSERT_TRUE(writer->Close());
        }
        EXPECT_EQ(ReadByWideName(c.systemName), "TAG++");
    }
    if (!unmade.empty())
        std::printf("names this system cannot make, not checked:%s\n", unmade.c_str());
}

// A tag written to a name that does not exist yet makes the file of that very name: the
// name reaches CreateFileW whole.
TEST(Win32FileSystem, WindowsMakesAMissingFileUnderItsOwnName)
{
    TempDir dir;
    const std::string name =
        "\xD0\x9D\xD0\xBE\xD0\xB2\xD1\x8B\xD0\xB9 \xF0\x9F\x8E\xB5.mp3";  // "Новый 🎵"
    const std::string path = dir.Path() + "\\" + name;
    NativeFileSystem files;
    {
        auto writer = files.OpenForTagWriting(path);
        ASSERT_NE(writer, nullptr);
        std::size_t written = 0;
        ASSERT_TRUE(writer->Write("TAG", 3, written));
    }
    EXPECT_EQ(ReadByWideName(Wide(path)), "TAG");
}

// Bytes that are no UTF-8 name no file: a name in the ANSI code page's bytes is not taken
// for the name whose characters those bytes stand for, and a name is not cut at a zero.
TEST(Win32FileSystem, WindowsBytesThatAreNoUtf8NameNoFile)
{
    TempDir dir;
    WriteByWideName(Wide(dir.Path() + "\\caf\xC3\xA9.mp3"), "TAG");
    WriteByWideName(Wide(dir.Path() + "\\a.mp3"), "TAG");
    const std::vector<std::string> names = {
        dir.Path() + "\\caf\xE9.mp3",                         // "café" in Windows-1252
        dir.Path() + "\\a.mp3" + std::string(1, '\0') + "x",  // "a.mp3", then more
        "",
    };
    NativeFileSystem files;
    for (const std::string& path : names) {
        SCOPED_TRACE(path);
        EXPECT_EQ(files.OpenForAnalysis(path), nullptr);
        EXPECT_EQ(files.LastError(), FileError::NotFound);
        EXPECT_EQ(files.OpenForTagWriting(path), nullptr);
        EXPECT_EQ(files.OpenExistingForTagWriting(path), nullptr);
    }
    EXPECT_EQ(ReadByWideName(Wide(dir.Path() + "\\caf\xC3\xA9.mp3")), "TAG");
}

}  // namespace
