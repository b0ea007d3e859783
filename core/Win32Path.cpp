// SPDX-License-Identifier: MIT
#include "Win32Path.h"

#include <cwctype>
#include <string_view>
#include <vector>

#include "WindowsApi.h"

#include "Utf16.h"

namespace win32path {
namespace {

constexpr std::wstring_view kDeviceNamespace = L"\\\\.\\";
constexpr std::wstring_view kVerbatim = L"\\\\?\\";
constexpr std::wstring_view kVerbatimUnc = L"\\\\?\\UNC\\";
constexpr std::wstring_view kUnc = L"\\\\";

bool StartsWith(std::wstring_view text, std::wstring_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::towlower(text[i]) != std::towlower(prefix[i]))
            return false;
    }
    return true;
}

// "C:" at the start of `rest`.
bool StartsWithDrive(std::wstring_view rest)
{
    return rest.size() >= 2 && rest[1] == L':'
        && ((rest[0] >= L'A' && rest[0] <= L'Z') || (rest[0] >= L'a' && rest[0] <= L'z'));
}

// The share of a UNC path without its leading "\\" ("server\share\..."): pipes and
// mailslots are reached as the shares "pipe" and "mailslot" of a server.
bool IsPipeOrMailslotShare(std::wstring_view serverAndShare)
{
    const std::size_t slash = serverAndShare.find(L'\\');
    if (slash == std::wstring_view::npos)
        return false;
    const std::wstring_view share = serverAndShare.substr(slash + 1);
    const std::wstring_view name = share.substr(0, share.find(L'\\'));
    return (StartsWith(name, L"pipe") && name.size() == 4)
        || (StartsWith(name, L"mailslot") && name.size() == 8);
}

// What a full path names by its form.
Kind KindOf(std::wstring_view full)
{
    if (StartsWith(full, kDeviceNamespace))
        return Kind::Device;
    if (StartsWith(full, kVerbatimUnc))
        return IsPipeOrMailslotShare(full.substr(kVerbatimUnc.size())) ? Kind::Device : Kind::File;
    if (StartsWith(full, kVerbatim)) {
        // Past the prefix nothing is normalised any more: "\\?\NUL" and "\\?\pipe\x" are
        // the device and the pipe themselves.
        const std::wstring_view rest = full.substr(kVerbatim.size());
        return StartsWithDrive(rest) || StartsWith(rest, L"Volume{") ? Kind::File : Kind::Device;
    }
    if (StartsWith(full, kUnc))
        return IsPipeOrMailslotShare(full.substr(kUnc.size())) ? Kind::Device : Kind::File;
    return Kind::File;
}

// GetFullPathNameW, into a buffer as long as the path needs; false where it fails.
bool FullPath(const std::wstring& path, std::wstring& full)
{
    DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    for (int attempt = 0; attempt < 3 && size > 0; ++attempt) {
        full.assign(size, L'\0');
        const DWORD length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
        if (length == 0)
            return false;
        if (length < size) {
            full.resize(length);
            return true;
        }
        size = length;  // the current folder changed between the calls
    }
    return false;
}

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// Whether a name in `path` ends in '.' or ' ' ("." and ".." aside). Without the "\\?\"
// prefix Windows cuts a dot off the end of every name of a path, and dots and spaces off
// the end of its last (GetFullPathNameW does, and so does every function it serves), so
// "R.E.M.\01.mp3" would name "R.E.M\01.mp3": another folder, or none. Yet NTFS, shares
// and other systems' disks hold such names.
bool HasNameEndingInDotOrSpace(std::wstring_view path)
{
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        const std::wstring_view name = path.substr(start, end - start);
        if (!name.empty() && name != L"." && name != L".."
            && (name.back() == L'.' || name.back() == L' '))
            return true;
        start = end + 1;
    }
    return false;
}

// The length of the root of an absolute path, without a separator behind it: "C:" of
// "C:\...", "\\server\share" of a UNC path; 0 for every other form.
std::size_t RootLength(std::wstring_view path)
{
    if (StartsWithDrive(path))
        return path.size() > 2 && IsSeparator(path[2]) ? 2 : 0;
    if (path.size() < 3 || !IsSeparator(path[0]) || !IsSeparator(path[1]) || IsSeparator(path[2]))
        return 0;
    std::size_t end = 2;
    for (int part = 0; part < 2; ++part) {  // the server, then the share
        const std::size_t start = end + (part == 0 ? 0 : 1);
        end = start;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        if (end == start)
            return 0;
    }
    return end;
}

// GetCurrentDirectoryW, into a buffer as long as the folder needs; false where it fails.
bool CurrentFolder(std::wstring& folder)
{
    DWORD size = ::GetCurrentDirectoryW(0, nullptr);
    for (int attempt = 0; attempt < 3 && size > 0; ++attempt) {
        folder.assign(size, L'\0');
        const DWORD length = ::GetCurrentDirectoryW(size, folder.data());
        if (length == 0)
            return false;
        if (length < size) {
            folder.resize(length);
            return true;
        }
        size = length;
    }
    return false;
}

// `path` made absolute and normalised as GetFullPathNameW makes it (the current folder,
// '/' as '\', "." and ".." resolved, separators run together), but with every name
// whole. False for "C:name", which is relative to a drive's own current folder, and
// where the current folder cannot be had.
bool FullPathKeepingNames(const std::wstring& path, std::wstring& full)
{
    std::wstring absolute = path;
    if (RootLength(path) == 0) {
        std::wstring current;
        if (StartsWithDrive(path) || !CurrentFolder(current) || RootLength(current) == 0)
            return false;
        absolute = IsSeparator(path[0]) ? current.substr(0, RootLength(current)) + path
                                        : current + L"\\" + path;
    }
    const std::size_t root = RootLength(absolute);
    full = absolute.substr(0, root);
    for (wchar_t& c : full)
        c = c == L'/' ? L'\\' : c;
    std::vector<std::size_t> ends;  // the length of `full` before each name kept
    for (std::size_t start = root; start < absolute.size();) {
        std::size_t end = start;
        while (end < absolute.size() && !IsSeparator(absolute[end]))
            ++end;
        const std::wstring_view name = std::wstring_view(absolute).substr(start, end - start);
        if (name == L"..") {
            if (!ends.empty()) {
                full.resize(ends.back());
                ends.pop_back();
            }
        } else if (!name.empty() && name != L".") {
            ends.push_back(full.size());
            full += L'\\';
            full += name;
        }
        start = end + 1;
    }
    if (ends.empty() || IsSeparator(absolute.back()))
        full += L'\\';
    return true;
}

// The form the wide functions take a long path in: past MAX_PATH only with the
// "\\?\" prefix ("\\?\UNC\" for a UNC path), which turns normalising off; the path
// is normalised already.
std::wstring WithLongPathPrefix(const std::wstring& full)
{
    if (full.size() < MAX_PATH || StartsWith(full, kVerbatim))
        return full;
    if (StartsWith(full, kUnc))
        return std::wstring(kVerbatimUnc) + full.substr(kUnc.size());
    return std::wstring(kVerbatim) + full;
}

// The form that the wide functions take as it is, whatever its length and names.
std::wstring Verbatim(const std::wstring& full)
{
    if (StartsWith(full, kUnc))
        return std::wstring(kVerbatimUnc) + full.substr(kUnc.size());
    return std::wstring(kVerbatim) + full;
}

}  // namespace

Kind Prepare(const std::string& path, std::wstring& wide)
{
    std::wstring given;
    if (path.empty() || path.find('\0') != std::string::npos || !utf16::FromUtf8(path, given))
        return Kind::NotAName;
    std::wstring full;
    // A name that Windows would cut keeps its dots and spaces through a normalisation of
    // our own and the "\\?\" form, which no function cuts.
    const bool keepNames = !StartsWith(given, kVerbatim) && !StartsWith(given, kDeviceNamespace)
        && HasNameEndingInDotOrSpace(given) && FullPathKeepingNames(given, full);
    if (!keepNames && !FullPath(given, full))
        return Kind::NotAName;
    const Kind kind = KindOf(full);
    if (kind == Kind::File)
        wide = keepNames ? Verbatim(full) : WithLongPathPrefix(full);
    return kind;
}

}  // namespace win32path
