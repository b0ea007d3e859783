// SPDX-License-Identifier: MIT
#include "WindowsCommandLine.h"

#include <algorithm>
#include <cstddef>
#include <iostream>
#include <streambuf>
#include <string_view>

#include "WindowsApi.h"

#include "Utf16.h"

namespace {

constexpr char32_t kMaxCodePoint = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kFirstLowSurrogate = 0xDC00;
constexpr char32_t kFirstSupplementary = 0x10000;

// Decodes the UTF-8 sequence at `i` (a surrogate in its three-byte form too) and
// advances `i` past it; false, `i` unchanged, when no well-formed sequence starts there.
bool NextCodePoint(std::string_view s, std::size_t& i, char32_t& c)
{
    constexpr char32_t kSmallest[] = {0, 0x80, 0x800, kFirstSupplementary};
    const auto lead = static_cast<unsigned char>(s[i]);
    int extra = 0;
    if (lead < 0x80) {
        c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        c = lead & 0x1F;
        extra = 1;
    } else if ((lead & 0xF0) == 0xE0) {
        c = lead & 0x0F;
        extra = 2;
    } else if ((lead & 0xF8) == 0xF0) {
        c = lead & 0x07;
        extra = 3;
    } else {
        return false;
    }
    if (s.size() - i <= static_cast<std::size_t>(extra))
        return false;
    for (int k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(s[i + k]);
        if ((next & 0xC0) != 0x80)
            return false;
        c = (c << 6) | (next & 0x3F);
    }
    if (c < kSmallest[extra] || c > kMaxCodePoint)
        return false;
    i += extra + 1;
    return true;
}

void AppendUtf16(char32_t c, std::wstring& out)
{
    if (c < kFirstSupplementary) {
        out += static_cast<wchar_t>(c);
    } else {
        out += static_cast<wchar_t>(kFirstSurrogate + ((c - kFirstSupplementary) >> 10));
        out += static_cast<wchar_t>(kFirstLowSurrogate + ((c - kFirstSupplementary) & 0x3FF));
    }
}

void AppendAnsiCodePage(std::string_view bytes, std::wstring& out)
{
    if (bytes.empty())
        return;
    const int length = static_cast<int>(bytes.size());
    const int size = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
    if (size <= 0)
        return;
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(size));
    ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, out.data() + at, size);
}

bool StartsUtf8(std::string_view bytes, std::size_t i)
{
    char32_t c = 0;
    return NextCodePoint(bytes, i, c);
}

// What the console shows for the program's bytes: UTF-8 sequences as their characters,
// runs of other bytes as the ANSI code page's (a double-byte code page's pairs whole).
std::wstring ConsoleText(std::string_view bytes)
{
    std::wstring text;
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c = 0;
        if (NextCodePoint(bytes, i, c)) {
            AppendUtf16(c, text);
            continue;
        }
        std::size_t end = i;
        while (end < bytes.size() && !StartsUtf8(bytes, end)) {
            const bool pair =
                ::IsDBCSLeadByte(static_cast<BYTE>(bytes[end])) && end + 1 < bytes.size();
            end += pair ? 2 : 1;
        }
        AppendAnsiCodePage(bytes.substr(i, end - i), text);
        i = end;
    }
    return text;
}

// A stream buffer that shows what it is given on a console as UTF-16, a line at a time
// (a line end is ASCII, so it never splits a character) and whatever is left on a flush.
class ConsoleBuffer final : public std::streambuf {
public:
    explicit ConsoleBuffer(HANDLE console)
        : m_console(console)
    {
    }

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return sync() == 0 ? traits_type::not_eof(c) : traits_type::eof();
        const char byte = traits_type::to_char_type(c);
        return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
    }

    std::streamsize xsputn(const char* bytes, std::streamsize count) override
    {
        m_pending.append(bytes, static_cast<std::size_t>(count));
        const std::size_t lineEnd = m_pending.rfind('\n');
        if (lineEnd != std::string::npos && !WritePending(lineEnd + 1))
            return 0;
        return count;
    }

    int sync() override { return WritePending(m_pending.size()) ? 0 : -1; }

private:
    // Writes the first `count` pending bytes; false when the console takes them not all.
    bool WritePending(std::size_t count)
    {
        const std::wstring text = ConsoleText(std::string_view(m_pending).substr(0, count));
        m_pending.erase(0, count);
        constexpr std::size_t kChunk = 8192;  // older consoles refuse very long writes
        for (std::size_t done = 0; done < text.size();) {
            const auto chunk = static_cast<DWORD>(std::min(kChunk, text.size() - done));
            DWORD written = 0;
            if (!::WriteConsoleW(m_console, text.data() + done, chunk, &written, nullptr)
                || written == 0)
                return false;
            done += written;
        }
        return true;
    }

    HANDLE m_console;
    std::string m_pending;
};

// While it lives, `stream` writes through a ConsoleBuffer when `which` standard handle
// is a console; otherwise it is left alone.
class ConsoleStream {
public:
    ConsoleStream(std::ostream& stream, DWORD which)
        : m_stream(stream),
          m_buffer(::GetStdHandle(which))
    {
        DWORD mode = 0;
        if (::GetConsoleMode(::GetStdHandle(which), &mode)) {
            m_stream.flush();
            m_previous = m_stream.rdbuf(&m_buffer);
        }
    }
    ConsoleStream(const ConsoleStream&) = delete;
    ConsoleStream& operator=(const ConsoleStream&) = delete;
    ~ConsoleStream()
    {
        if (m_previous != nullptr) {
            m_stream.flush();
            m_stream.rdbuf(m_previous);
        }
    }

private:
    std::ostream& m_stream;
    ConsoleBuffer m_buffer;
    std::streambuf* m_previous = nullptr;
};

}  // namespace

int RunWithUtf8Arguments(int argc, wchar_t** wideArgv, int (*run)(int argc, char** argv))
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(utf16::ToUtf8(std::wstring_view(wideArgv[i])));
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const ConsoleStream out(std::cout, STD_OUTPUT_HANDLE);
    const ConsoleStream err(std::cerr, STD_ERROR_HANDLE);
    return run(argc, argv.data());
}
