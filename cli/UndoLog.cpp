// SPDX-License-Identifier: MIT
#include "UndoLog.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#include "Utf16.h"
#include "Win32Path.h"
#include "WindowsApi.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Writes and reads a text log of tag changes: a fixed first line, then one checksummed record a
// line. Open must succeed before Append; Append writes a record under the mutex, gives it the next
// number and returns true only when SyncUpTo has seen that number become durable. The first failed
// write or sync is kept in m_failed and m_failure, and every later Append returns it. ReadUndoLog
// takes the lines apart again with ParseRecord and keeps the readable changes and the complaints
// in separate lists.
constexpr const char* kFirstLine = "quorvane-undo 1";

// CRC-32 with the reflected polynomial 0xEDB88320, as zlib computes it.
constexpr std::array<std::uint32_t, 256> MakeCrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        // Eight steps, one for each bit of the index, so that Crc32 can take a whole byte with one
        // lookup.
        for (int k = 0; k < 8; ++k)
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

std::uint32_t Crc32(const std::string& text)
{
    // The register starts as all ones and is inverted at the end, as the standard CRC-32 requires;
    // "123456789" gives cbf43926.
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char ch : text)
        c = kCrcTable[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

constexpr char kHex[] = "0123456789abcdef";

// Bytes as two lowercase digits each, so 0x2F becomes "2f". A path written this way holds no space
// or line break, which is what lets a record be split at spaces and the log at line ends.
template <class Bytes>
std::string Hex(const Bytes& bytes)
{
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const auto b : bytes) {
        // A plain char may be negative, and shifting it would give an index outside the digits.
        const auto u = static_cast<unsigned char>(b);
        hex += kHex[u >> 4];
        hex += kHex[u & 0xF];
    }
    return hex;
}

// Takes only the lowercase digits that Hex writes; -1 stands for anything else.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool FromHex(const std::string& hex, std::string& bytes)
{
    // Two digits make a byte, so an odd count is refused. Empty text passes and gives no bytes,
    // which is why ParseRecord tests the path for emptiness itself.
    if (hex.size() % 2 != 0)
        return false;
    bytes.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexDigit(hex[i]);
        const int low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes += static_cast<char>(high << 4 | low);
    }
    return true;
}

bool TagFromHex(const std::string& hex, bool& present, TagBytes& tag)
{
    // A lone "-" stands for no tag; `tag` then keeps what it held, and only `present` tells the
    // two cases apart.
    present = hex != "-";
    if (!present)
        return true;
    std::string bytes;
    if (!FromHex(hex, bytes) || bytes.size() != tag.size())
        return false;
    for (std::size_t i = 0; i < tag.size(); ++i)
        tag[i] = static_cast<unsigned char>(bytes[i]);
    return true;
}

std::string CheckOf(const std::string& rest)
{
    // Eight digits and the closing null. Leading zeros are kept, so a check is eight characters
    // wide whatever its value.
    char check[9];
    std::snprintf(check, sizeof check, "%08x", static_cast<unsigned>(Crc32(rest)));
    return check;
}

// One record line back into a change; false, with what is wrong, when it is damaged.
bool ParseRecord(const std::string& line, TagChange& change, std::string& wrong)
{
    std::istringstream fields(line);
    std::string check, path, size, before, after, extra;
    // The second read must fail: a sixth field makes the record as damaged as a missing one.
    if (!(fields >> check >> path >> size >> before >> after) || (fields >> extra)) {
        wrong = "it does not have its five fields";
        return false;
    }
    // The check covers everything after the first space, the same text UndoRecordLine computed it
    // from, so it is compared before any field is decoded.
    if (check != CheckOf(line.substr(check.size() + 1))) {
        wrong = "its check does not match";
        return false;
    }
    bool wrote = false;
    const char* end = size.data() + size.size();
    if (!FromHex(path, change.path) || change.path.empty()
        || std::from_chars(size.data(), end, change.sizeBefore).ptr != end
        || !TagFromHex(before, change.hadTag, change.before)
        || !TagFromHex(after, wrote, change.written)) {
        wrong = "a field cannot be read";
        return false;
    }
    // No tag after the write means that the write removed it.
    change.removed = !wrote;
    return true;
}

#ifdef _WIN32
// The handle is kept as an int. Windows handles carry only 32 significant bits, and widening
// through intptr_t extends the sign, which restores the value.
HANDLE HandleOf(int fd)
{
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd));
}

// Must be called straight after the call that failed, since another system call may replace the
// last error.
std::string LastErrorText()
{
    return std::system_category().message(static_cast<int>(::GetLastError()));
}
#else
std::string ErrnoText()
{
    return std::generic_category().message(errno);
}

// A new file's name is durable once its folder is.
void SyncFolderOf(const std::string& path)
{
    // "logs/a.log" gives "logs", "/a.log" gives "/" and "a.log" gives ".".
    const std::string::size_type slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "."
        : slash == 0                                      ? "/"
                                                          : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        // A failed folder sync is not reported: the log's own bytes are synced by then, and Open
        // still succeeds.
        static_cast<void>(::fsync(fd));
        ::close(fd);
    }
}
#endif

// The log opened for reading, by its UTF-16 name on Windows as every file is there;
// null with errno set when it cannot be.
std::FILE* OpenForReading(const std::string& path)
{
#ifdef _WIN32
    std::wstring wide;
    if (win32path::Prepare(path, wide) != win32path::Kind::File) {
        // Nothing was opened here, so errno is set by hand for ReadUndoLog to turn into a cause.
        errno = ENOENT;
        return nullptr;
    }
    return ::_wfopen(wide.c_str(), L"rb");
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

// Its first `limit` bytes (all of it without one); false when it cannot be read.
bool ReadStart(const std::string& path, std::string& text, std::size_t limit = 0)
{
    std::FILE* in = OpenForReading(path);
    if (in == nullptr)
        return false;
    char chunk[65536];
    std::size_t n;
    // Reading goes by whole chunks, so the text can pass the limit and is trimmed after the loop.
    while ((limit == 0 || text.size() < limit) && (n = std::fread(chunk, 1, sizeof chunk, in)) > 0)
        text.append(chunk, n);
    // Asked before the close, after which the stream may no longer be used.
    const bool good = std::ferror(in) == 0;
    std::fclose(in);
    if (limit != 0 && text.size() > limit)
        text.resize(limit);
    return good;
}

// Whether an existing log begins as a log does.
bool StartsAsLog(const std::string& path)
{
    // With its line end: a record appended to a first line without one would join it,
    // and the log could no longer be read.
    std::string start;
    const std::string first = std::string(kFirstLine) + "\n";
    return ReadStart(path, start, first.size()) && start == first;
}

}  // namespace

// A full name keeps a record usable from another working folder. Where the name cannot be made
// absolute, it comes back as it was given.
std::string AbsoluteName(const std::string& path)
{
#ifdef _WIN32
    // As Windows makes it absolute (GetFullPathNameW), back in UTF-8, and without the
    // prefix that long names get for the wide functions: the file layer adds it again.
    std::wstring wide;
    if (win32path::Prepare(path, wide) != win32path::Kind::File)
        return path;
    std::wstring_view name = wide;
    // The longer prefix has to be tested first because it begins with the shorter one; a network
    // name also needs its two leading backslashes back.
    if (name.rfind(L"\\\\?\\UNC\\", 0) == 0)
        return "\\\\" + utf16::ToUtf8(name.substr(8));
    if (name.rfind(L"\\\\?\\", 0) == 0)
        name.remove_prefix(4);
    return utf16::ToUtf8(name);
#else
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
#endif
}

std::string UndoRecordLine(const TagChange& change)
{
    // The order is path, size before, tag before, tag after, and ParseRecord reads it in the same
    // order. For "a.mp3" of 5000 bytes without a tag, the text begins "612e6d7033 5000 - ". The
    // line end is left to Append.
    const std::string rest = Hex(change.path) + " " + std::to_string(change.sizeBefore) + " "
        + (change.hadTag ? Hex(change.before) : "-") + " "
        + (change.removed ? "-" : Hex(change.written));
    return CheckOf(rest) + " " + rest;
}

UndoLog::~UndoLog()
{
#ifdef _WIN32
    if (m_fd != -1)
        ::CloseHandle(HandleOf(m_fd));
#else
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

bool UndoLog::Open(const std::string& path, std::string& cause)
{
#ifdef _WIN32
    std::wstring wide;
    if (win32path::Prepare(path, wide) != win32path::Kind::File) {
        cause = "not the name of a file";
        return false;
    }
    // Sharing for reading lets StartsAsLog open the same file again while this handle is held, but
    // keeps a second writer out.
    const HANDLE file = ::CreateFileW(wide.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        cause = LastErrorText();
        return false;
    }
    m_fd = static_cast<int>(reinterpret_cast<std::intptr_t>(file));
    LARGE_INTEGER size{};
    const bool fresh = ::GetFileSizeEx(file, &size) && size.QuadPart == 0;
#else
    // Private to its owner: it holds the names of the user's files.
    m_fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) {
        cause = ErrnoText();
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        cause = "not a regular file";
        return false;
    }
    const bool fresh = st.st_size == 0;
#endif
    // An existing log is continued, never emptied: it only has to begin with the right line, and
    // new records go to its end.
    if (!fresh) {
        if (StartsAsLog(path))
            return true;
        cause = "it is no undo log of this program (its first line is not \""
            + std::string(kFirstLine) + "\")";
        return false;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    const std::string first = std::string(kFirstLine) + "\n";
#ifdef _WIN32
    DWORD written = 0;
    if (!::WriteFile(HandleOf(m_fd), first.data(), static_cast<DWORD>(first.size()), &written,
                     nullptr)
        || written != first.size() || !::FlushFileBuffers(HandleOf(m_fd))) {
        cause = LastErrorText();
        return false;
    }
#else
    // The first line is made durable before Open returns, so no record can be on disk ahead of it.
    if (::write(m_fd, first.data(), first.size()) != static_cast<ssize_t>(first.size())
        || ::fdatasync(m_fd) != 0) {
        cause = ErrnoText();
        return false;
    }
    SyncFolderOf(path);
#endif
    return true;
}

bool UndoLog::Append(const TagChange& change, std::string& cause)
{
    const std::string line = UndoRecordLine(change) + "\n";
    std::unique_lock<std::mutex> lock(m_mutex);
    // A failed write may have left part of a line, and another record would be joined to it, so
    // nothing more is written.
    if (m_failed) {
        cause = m_failure;
        return false;
    }
    // One append writes the whole line, so no two records mix.
#ifdef _WIN32
    DWORD written = 0;
    const bool whole =
        ::WriteFile(HandleOf(m_fd), line.data(), static_cast<DWORD>(line.size()), &written, nullptr)
        && written == line.size();
    if (!whole) {
        m_failed = true;
        m_failure = LastErrorText();
    }
#else
    ssize_t n;
    // A write that was interrupted and returned -1 wrote nothing, so repeating it cannot store the
    // record twice.
    do {
        n = ::write(m_fd, line.data(), line.size());
    } while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(line.size())) {
        m_failed = true;
        m_failure = n < 0 ? ErrnoText() : "the disk took only part of a record";
    }
#endif
    if (m_failed) {
        cause = m_failure;
        return false;
    }
    // The number is given under the lock that covered the write, so numbers follow the order of
    // records in the file.
    return SyncUpTo(++m_appended, lock, cause);
}

// Group commit: one sync makes every record appended before it durable, so records that
// several workers append together wait for one sync instead of one each.
bool UndoLog::SyncUpTo(std::uint64_t record, std::unique_lock<std::mutex>& lock, std::string& cause)
{
    // Suppose record 1 is being synced while records 2 and 3 are appended. Their workers wait;
    // when the sync ends, one of them syncs up to 3, and the other finds m_durable at 3 and
    // returns without a sync of its own.
    while (m_durable < record && !m_failed) {
        if (m_syncing) {
            // The wait gives up the lock, and the loop tests everything again afterwards, since
            // the finished sync may not have covered this record.
            m_synced.wait(lock);
            continue;
        }
        m_syncing = true;
        // Taken before the lock is released: a record appended during the sync may miss it and
        // must not be counted as durable.
        const std::uint64_t covered = m_appended;
        // Others can append while the disk works, and m_syncing keeps them from starting a second
        // sync.
        lock.unlock();
#ifdef _WIN32
        const bool ok = ::FlushFileBuffers(HandleOf(m_fd)) != FALSE;
        const std::string failure = ok ? "" : LastErrorText();
#else
        int result;
        do {
            result = ::fdatasync(m_fd);
        } while (result != 0 && errno == EINTR);
        const bool ok = result == 0;
        const std::string failure = ok ? "" : ErrnoText();
#endif
        lock.lock();
        m_syncing = false;
        if (ok) {
            m_durable = covered;
        } else {
            m_failed = true;
            m_failure = failure;
        }
        // Wakes all waiters on failure too; each then leaves the loop through m_failed.
        m_synced.notify_all();
    }
    if (m_failed) {
        cause = m_failure;
        return false;
    }
    return true;
}

bool ReadUndoLog(const std::string& path, UndoLogContents& contents, std::string& cause)
{
    // Cleared so that an old error is not reported as the cause when the read fails without
    // setting one.
    errno = 0;
    std::string all;
    if (!ReadStart(path, all)) {
        cause = errno != 0 ? std::generic_category().message(errno) : "it cannot be read";
        return false;
    }
    const std::string::size_type firstEnd = all.find('\n');
    // Without any line end the whole text is compared, so a log of just its first line reads as
    // one with no records.
    if (all.substr(0, firstEnd) != kFirstLine) {
        const bool other = all.rfind("quorvane-undo ", 0) == 0;
        cause = other
            ? "it is of a version this program does not read (\"" + all.substr(0, firstEnd) + "\")"
            : "it is no undo log of this program";
        return false;
    }
    std::size_t number = 0;
    for (std::string::size_type at = firstEnd == std::string::npos ? all.size() : firstEnd + 1;
         at < all.size();) {
        ++number;
        const std::string::size_type end = all.find('\n', at);
        const std::string line =
            all.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? all.size() : end + 1;
        TagChange change;
        std::string wrong;
        // A last line without its end counts as cut short even if its fields would parse.
        if (end == std::string::npos)
            wrong = "it is cut short (the run that wrote it was stopped)";
        else if (ParseRecord(line, change, wrong))
            contents.changes.push_back(change);
        // A damaged record does not stop the reading or make the result false; the caller has to
        // look at `damaged`. Numbers start at 1 after the first line, and `changes` stays oldest
        // first, which RunUndo relies on when it walks backwards.
        if (!wrong.empty())
            contents.damaged.push_back("record " + std::to_string(number) + ": " + wrong);
    }
    return true;
}
