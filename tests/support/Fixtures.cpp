// SPDX-License-Identifier: MIT
#include "Fixtures.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>

#ifdef _WIN32
#include "WindowsApi.h"

#include "Utf16.h"
#endif

namespace fixtures {
namespace {

// A path as the program holds it, as the file system library takes it: on Windows UTF-8
// (a lone surrogate in its three-byte form) to the UTF-16 of the system's names, which
// the library would otherwise read a byte a character; elsewhere the bytes themselves.
// On Windows a full path past MAX_PATH (260), or with a name that ends in a dot or a
// space (which Windows cuts otherwise), gets the "\\?\" prefix, which the library does not
// add itself, its '/' turned into the '\' that such a path must use.
std::filesystem::path NativePath(const std::string& path)
{
#ifdef _WIN32
    std::wstring wide;
    if (!utf16::FromUtf8(path, wide))
        throw std::runtime_error("a path that is no UTF-8: " + path);
    constexpr std::size_t kMaxPath = 260;
    const bool absolute = wide.size() > 2 && wide[1] == L':';
    bool cutNames = false;
    for (std::size_t start = 0, end = 0; start < wide.size(); start = end + 1) {
        end = std::min(wide.find_first_of(L"/\\", start), wide.size());
        const std::wstring_view name = std::wstring_view(wide).substr(start, end - start);
        cutNames = cutNames
            || (name != L"." && name != L".." && !name.empty()
                && (name.back() == L'.' || name.back() == L' '));
    }
    if (absolute && (wide.size() >= kMaxPath || cutNames)) {
        for (wchar_t& c : wide)
            c = c == L'/' ? L'\\' : c;
        wide = L"\\\\?\\" + wide;
    }
    return std::filesystem::path(wide);
#else
    return std::filesystem::path(path);
#endif
}

#ifdef _WIN32
// Removes `folder` (in the long form, "\\?\" and the full path) and all it holds, links
// as links, through the wide functions: the library's remove_all cannot list a folder
// whose path is past MAX_PATH (MinGW's opendir lists the current folder in its place).
void RemoveTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW data;
    const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring path = folder + L"\\" + name;
            ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            const bool folderLike = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            const bool link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
            if (folderLike && !link)
                RemoveTree(path);
            else if (folderLike)
                ::RemoveDirectoryW(path.c_str());
            else
                ::DeleteFileW(path.c_str());
        } while (::FindNextFileW(search, &data));
        ::FindClose(search);
    }
    ::RemoveDirectoryW(folder.c_str());
}
#endif

std::string ProgramPath(const std::filesystem::path& path)
{
#ifdef _WIN32
    return utf16::ToUtf8(std::wstring_view(path.native()));
#else
    return path.native();
#endif
}

int BitrateTable(bool mpeg1, int layer, int index)
{
    // clang-format off
    static const int kMpeg1[3][16] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    };
    static const int kLsf[2][16] = {
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    };
    // clang-format on
    if (layer < 1 || layer > 3)
        return 0;
    return mpeg1 ? kMpeg1[layer - 1][index] : kLsf[layer == 1 ? 0 : 1][index];
}

}  // namespace

Bytes MakeFrameHeader(const FrameFields& f)
{
    static const int kLayerCode[4] = {0, 3, 2, 1};  // layer 0..3 -> header code
    const std::uint32_t word = 0xFFE00000u | static_cast<std::uint32_t>(f.version) << 19
        | static_cast<std::uint32_t>(kLayerCode[f.layer & 3]) << 17 | (f.crc ? 0u : 1u) << 16
        | static_cast<std::uint32_t>(f.bitrateIndex & 0xF) << 12
        | static_cast<std::uint32_t>(f.sampleRateIndex & 3) << 10 | (f.padding ? 1u : 0u) << 9
        | static_cast<std::uint32_t>(f.channelMode & 3) << 6
        | static_cast<std::uint32_t>(f.modeExtension & 3) << 4 | (f.copyright ? 1u : 0u) << 3
        | (f.original ? 1u : 0u) << 2 | static_cast<std::uint32_t>(f.emphasis & 3);
    return {static_cast<unsigned char>(word >> 24), static_cast<unsigned char>(word >> 16),
            static_cast<unsigned char>(word >> 8), static_cast<unsigned char>(word)};
}

int StandardBitrate(const FrameFields& f)
{
    return BitrateTable(f.version == Version::Mpeg1, f.layer, f.bitrateIndex);
}

int StandardSampleRate(const FrameFields& f)
{
    static const int kBase[3] = {44100, 48000, 32000};
    if (f.sampleRateIndex > 2 || f.version == Version::Reserved)
        return 0;
    const int divisor = f.version == Version::Mpeg1 ? 1 : f.version == Version::Mpeg2 ? 2 : 4;
    return kBase[f.sampleRateIndex] / divisor;
}

int StandardFrameLength(const FrameFields& f)
{
    const bool mpeg1 = f.version == Version::Mpeg1;
    const int samples = f.layer == 1 ? 384 : (f.layer == 3 && !mpeg1) ? 576 : 1152;
    const int slotBytes = f.layer == 1 ? 4 : 1;
    const long bitsPerSecond = 1000L * StandardBitrate(f);
    const long slots = samples / 8 * bitsPerSecond / StandardSampleRate(f) / slotBytes;
    return static_cast<int>((slots + (f.padding ? 1 : 0)) * slotBytes);
}

Bytes MakeFrame(const FrameFields& f)
{
    Bytes frame = MakeFrameHeader(f);
    if (StandardBitrate(f) > 0 && StandardSampleRate(f) > 0)
        frame.resize(static_cast<std::size_t>(StandardFrameLength(f)), 0);
    return frame;
}

Bytes MakeFrames(const FrameFields& f, int count)
{
    const Bytes one = MakeFrame(f);
    Bytes all;
    all.reserve(one.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        Append(all, one);
    return all;
}

Bytes MakeId3v1Tag(const TagFields& t)
{
    Bytes tag(128, 0);
    tag[0] = 'T';
    tag[1] = 'A';
    tag[2] = 'G';
    auto put = [&tag](std::size_t offset, std::size_t length, const std::string& s) {
        std::copy_n(s.begin(), std::min(length, s.size()), tag.begin() + offset);
    };
    put(3, 30, t.title);
    put(33, 30, t.artist);
    put(63, 30, t.album);
    put(93, 4, t.year);
    put(97, t.track != 0 ? 28 : 30, t.comment);
    if (t.track != 0)
        tag[126] = static_cast<unsigned char>(t.track);
    tag[127] = static_cast<unsigned char>(t.genre);
    return tag;
}

Bytes MakeId3v2Tag(const Bytes& body, bool footer)
{
    const auto size = static_cast<std::uint32_t>(body.size());
    const unsigned char header[10] = {'I',
                                      'D',
                                      '3',
                                      3,
                                      0,
                                      static_cast<unsigned char>(footer ? 0x10 : 0),
                                      static_cast<unsigned char>((size >> 21) & 0x7F),
                                      static_cast<unsigned char>((size >> 14) & 0x7F),
                                      static_cast<unsigned char>((size >> 7) & 0x7F),
                                      static_cast<unsigned char>(size & 0x7F)};
    // Sized once and filled in place: growing the vector by inserts here made GCC 12's
    // -Warray-bounds see a copy past the header at -O3 that no run makes.
    Bytes tag(sizeof header + body.size() + (footer ? sizeof header : 0));
    std::copy(std::begin(header), std::end(header), tag.begin());
    std::copy(body.begin(), body.end(), tag.begin() + sizeof header);
    if (footer) {
        // The footer repeats the header with its identifier reversed.
        const auto foot = tag.end() - sizeof header;
        std::copy(std::begin(header), std::end(header), foot);
        foot[0] = '3';
        foot[1] = 'D';
        foot[2] = 'I';
    }
    return tag;
}

void Append(Bytes& to, const Bytes& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

Bytes Zeros(std::size_t n)
{
    return Bytes(n, 0);
}

TempDir::TempDir()
{
    // A name no other test run uses: the time, a count, and a check that it is new
    // (create_directory says false for a name that exists).
    static unsigned counter = 0;
    const auto base = std::filesystem::temp_directory_path();
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const auto path =
            base / ("quorvane-test-" + std::to_string(stamp) + "-" + std::to_string(++counter));
        std::error_code error;
        if (std::filesystem::create_directory(path, error)) {
            m_path = ProgramPath(path);
            return;
        }
        if (error)
            break;
    }
    throw std::runtime_error("cannot make a temporary directory");
}

TempDir::~TempDir()
{
#ifdef _WIN32
    std::wstring wide;
    if (utf16::FromUtf8(m_path, wide))
        RemoveTree(L"\\\\?\\" + wide);
#else
    std::error_code ignored;
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_path, ignored);
#endif
}

std::string TempDir::Write(const std::string& name, const Bytes& bytes) const
{
    const std::string path = File(name);
    std::error_code error;
    std::filesystem::create_directories(NativePath(path).parent_path(), error);
    std::ofstream out(NativePath(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
    return path;
}

std::string TempDir::MakeFolder(const std::string& name) const
{
    const std::string path = File(name);
    std::error_code error;
    std::filesystem::create_directories(NativePath(path), error);
    if (error)
        throw std::runtime_error("cannot make the folder " + path + ": " + error.message());
    return path;
}

std::string TempDir::Link(const std::string& target, const std::string& name) const
{
    const std::string path = File(name);
    std::filesystem::create_symlink(target, NativePath(path));
    return path;
}

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(NativePath(path), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(NativePath(path), ignored));
}

}  // namespace fixtures
