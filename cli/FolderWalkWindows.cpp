// SPDX-License-Identifier: MIT
// The folder walk on Windows, on the wide ("W") functions of the Win32 API. Names go
// between the program's UTF-8 and the system's UTF-16 through the core's Utf16.h and
// Win32Path.h, the very conversion the file layer opens by, so every name the walk lists
// is a name that opens, past MAX_PATH too. (std::filesystem of MinGW reads a std::string
// a byte a character, refuses a name with a lone surrogate by throwing, and lists the
// current folder in place of one whose path is past MAX_PATH: its opendir makes the path
// absolute into a buffer of MAX_PATH.)
//
// A folder the walk is already inside is known by its identity, since a junction, or a
// Unix folder link under Wine, shows itself as a plain folder; a symbolic link is a
// reparse point of the symbolic-link kind.

#include "FolderWalk.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "WindowsApi.h"

#include "Utf16.h"
#include "Win32Path.h"

namespace {

// Owns a handle of CreateFileW or FindFirstFileExW; closes it on every path.
class OpenHandle {
public:
    OpenHandle(HANDLE handle, bool search)
        : m_handle(handle),
          m_search(search)
    {
    }
    OpenHandle(const OpenHandle&) = delete;
    OpenHandle& operator=(const OpenHandle&) = delete;
    ~OpenHandle()
    {
        if (IsOpen())
            m_search ? ::FindClose(m_handle) : ::CloseHandle(m_handle);
    }

    bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_handle; }

private:
    HANDLE m_handle;
    bool m_search;
};

// The system's text of an error, in UTF-8 (FormatMessageW: in the user's language), as
// one line without the full stop it ends with.
std::string MessageOf(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = length > 0 ? utf16::ToUtf8(std::wstring_view(text, length))
                                     : "error " + std::to_string(error);
    ::LocalFree(text);
    while (!message.empty()
           && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message;
}

// The file or folder a name leads to, opened for no access at all (no share mode of
// another program stands in the way), through links; only a name of the file system: a
// device or a pipe can act on being opened.
std::unique_ptr<OpenHandle> OpenTarget(const std::string& path, DWORD& error)
{
    std::wstring wide;
    if (win32path::Prepare(path, wide) != win32path::Kind::File) {
        error = ERROR_INVALID_NAME;
        return nullptr;
    }
    auto opened = std::make_unique<OpenHandle>(
        ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr),
        false);
    if (opened->IsOpen())
        return opened;
    error = ::GetLastError();
    return nullptr;
}

// The path the system gives the file of `handle`, links resolved, without the "\\?\"
// prefix it comes with; "" where it cannot be had.
std::wstring FinalPathOf(HANDLE handle)
{
    std::wstring final(MAX_PATH, L'\0');
    DWORD length =
        ::GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()), 0);
    if (length >= final.size()) {
        final.assign(length + 1, L'\0');
        length =
            ::GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()), 0);
    }
    if (length == 0 || length >= final.size())
        return std::wstring();
    final.resize(length);
    if (final.rfind(L"\\\\?\\UNC\\", 0) == 0)
        return L"\\\\" + final.substr(8);
    if (final.rfind(L"\\\\?\\", 0) == 0)
        return final.substr(4);
    return final;
}

// Whether the final path `inner` lies in the folder of final path `outer` or below it.
bool LiesWithin(const std::wstring& inner, std::wstring outer)
{
    if (inner.empty() || outer.empty())
        return false;
    if (outer.back() != L'\\')
        outer += L'\\';
    return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0;
}

// What the name leads to, through links: its attributes, size, identity and final path,
// all from one open, so that a link turned meanwhile cannot give them of two files.
struct Target {
    DWORD attributes = 0;
    std::uint64_t size = 0;
    FileIdentity identity;
    std::wstring finalPath;
};

bool TargetOf(const std::string& path, Target& target, DWORD& error)
{
    const std::unique_ptr<OpenHandle> opened = OpenTarget(path, error);
    if (opened == nullptr)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(opened->Get(), &info)) {
        error = ::GetLastError();
        return false;
    }
    target.attributes = info.dwFileAttributes;
    target.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    target.identity.device = info.dwVolumeSerialNumber;
    target.identity.file = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    target.finalPath = FinalPathOf(opened->Get());
    return true;
}

// One entry of a folder, as the listing gives it.
struct Listed {
    std::string name;  // the sort key
    std::string path;  // in the folder as the user named it
    DWORD attributes = 0;
    bool link = false;  // a symbolic link
    // A junction or another reparse point that names a folder elsewhere (a symbolic
    // link is one too): any user may make one, to any folder.
    bool surrogate = false;
    std::uint64_t size = 0;
};

// The entries of `folder`, without "." and ".."; false, with the system's error, when it
// cannot be listed (whatever was listed before the error is kept).
bool ListFolder(const std::string& folder, std::vector<Listed>& entries, DWORD& error)
{
    // The pattern made ready whole: the folder's own length may be just short of what
    // needs the long form while the pattern's is not.
    std::wstring pattern;
    if (win32path::Prepare(JoinPath(folder, "*"), pattern) != win32path::Kind::File) {
        error = ERROR_INVALID_NAME;
        return false;
    }
    WIN32_FIND_DATAW data;
    OpenHandle search(::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr, 0),
                      true);
    if (!search.IsOpen()) {
        error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND;  // a folder with nothing in it at all
    }
    do {
        const std::wstring_view own(data.cFileName);
        if (own == L"." || own == L"..")
            continue;
        Listed entry;
        entry.name = utf16::ToUtf8(own);
        entry.path = JoinPath(folder, entry.name);
        entry.attributes = data.dwFileAttributes;
        const bool reparse = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        entry.link = reparse && data.dwReserved0 == IO_REPARSE_TAG_SYMLINK;
        entry.surrogate = reparse && IsReparseTagNameSurrogate(data.dwReserved0);
        entry.size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
        entries.push_back(entry);
    } while (::FindNextFileW(search.Get(), &data));
    error = ::GetLastError();
    return error == ERROR_NO_MORE_FILES;
}

class Walk {
public:
    Walk(const WalkOptions& options, std::vector<FoundFile>& found, const WalkListener& listener)
        : m_options(options),
          m_found(found),
          m_listener(listener)
    {
    }

    bool Complete() const { return m_complete; }

    void Folder(const std::string& folder)
    {
        Target target;
        DWORD error = 0;
        if (!TargetOf(folder, target, error))
            return Problem(folder, error);
        if (IsAncestor(target.identity))
            return;
        std::vector<Listed> entries;
        const bool listed = ListFolder(folder, entries, error);
        std::sort(entries.begin(), entries.end(),
                  [](const Listed& a, const Listed& b) { return a.name < b.name; });
        if (!listed)
            Problem(folder, error);
        m_ancestors.push_back(target.identity);
        for (const Listed& entry : entries)
            Entry(entry, target.finalPath);
        m_ancestors.pop_back();
    }

private:
    bool IsAncestor(const FileIdentity& folder) const
    {
        return std::find(m_ancestors.begin(), m_ancestors.end(), folder) != m_ancestors.end();
    }

    void Entry(const Listed& entry, const std::wstring& folderFinalPath)
    {
        const bool directory = (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (!entry.link && directory) {
            // A junction leads anywhere, as a link to a folder does, which a walk that
            // writes never follows out of the folder it was given.
            if (entry.surrogate && m_options.forWriting) {
                if (m_listener.skipped)
                    m_listener.skipped(entry.path, "a junction to a folder elsewhere");
                return;
            }
            return Folder(entry.path);
        }
        if (!m_options.allFiles && !IsMpegAudioName(entry.name))
            return;
        // A link counts as what it leads to.
        Target target;
        target.attributes = entry.attributes;
        target.size = entry.size;
        DWORD error = 0;
        if (entry.link && !TargetOf(entry.path, target, error)) {
            // A link whose target is gone leads to no file, as on POSIX.
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                || error == ERROR_CANT_RESOLVE_FILENAME)
                return;
            return Problem(entry.path, error);
        }
        if ((target.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
            return;
        if (entry.link && m_options.forWriting && !LiesWithin(target.finalPath, folderFinalPath)) {
            if (m_listener.skipped)
                m_listener.skipped(entry.path, "a link to a file outside the folder it is in");
            return;
        }
        FoundFile file{entry.path, m_options.sizes ? target.size : 0, false};
        if (m_options.forWriting && entry.link) {
            file.identity = target.identity;  // of the file whose place was checked
            file.identified = true;
        } else if (m_options.forWriting) {
            file.identified = IdentityOf(file.path, file.identity);
        }
        m_found.push_back(file);
    }

    void Problem(const std::string& path, DWORD error)
    {
        m_complete = false;
        if (m_listener.problem)
            m_listener.problem(path, MessageOf(error));
    }

    const WalkOptions& m_options;
    std::vector<FoundFile>& m_found;
    const WalkListener& m_listener;
    std::vector<FileIdentity> m_ancestors;  // the folders from the argument down to this one
    bool m_complete = true;
};

}  // namespace

bool IsFolder(const std::string& argument)
{
    std::wstring wide;
    if (win32path::Prepare(argument, wide) != win32path::Kind::File)
        return false;
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::uint64_t SizeOf(const std::string& path)
{
    Target target;
    DWORD error = 0;
    return TargetOf(path, target, error) ? target.size : 0;
}

bool IdentityOf(const std::string& path, FileIdentity& identity)
{
    // Only a plain file by its name: opening a device or a pipe can act on it.
    std::wstring wide;
    if (win32path::Prepare(path, wide) != win32path::Kind::File)
        return false;
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES
        || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
        return false;
    Target target;
    DWORD error = 0;
    if (!TargetOf(path, target, error))
        return false;
    identity = target.identity;
    return true;
}

bool WalkFolder(const std::string& folder, const WalkOptions& options,
                std::vector<FoundFile>& found, const WalkListener& listener)
{
    Walk walk(options, found, listener);
    walk.Folder(folder);
    return walk.Complete();
}
