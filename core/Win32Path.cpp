// SPDX-License-Identifier: MIT
#include "Win32Path.h"

#include <cwctype>
#include <string_view>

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

}  // namespace

Kind Prepare(const std::string& path, std::wstring& wide)
{
    std::wstring given;
    if (path.empty() || path.find('\0') != std::string::npos || !utf16::FromUtf8(path, given))
        return Kind::NotAName;
    std::wstring full;
    if (!FullPath(given, full))
        return Kind::NotAName;
    const Kind kind = KindOf(full);
    if (kind == Kind::File)
        wide = WithLongPathPrefix(full);
    return kind;
}

}  // namespace win32path
