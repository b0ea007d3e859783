// SPDX-License-Identifier: MIT
#include "CodePage.h"

#include "CodePageTables.h"
#include "Utf8.h"

namespace codepage {
namespace {

using detail::kFirstHighByte;
using detail::TableOf;

// The bytes of `codePoint`, without appending them: one, or (a decomposed Windows-1258
// letter) two; 0 when the page cannot hold it.
std::size_t BytesOf(Page page, char32_t codePoint, unsigned char (&bytes)[2])
{
    if (FromCodePoint(page, codePoint, bytes[0]))
        return 1;
    detail::Decomposition decomposition;
    if (page == Page::Windows1258
        && detail::FindWindows1258Decomposition(codePoint, decomposition)) {
        // Both are in the page: the table's static_assert says so.
        if (FromCodePoint(page, decomposition.base, bytes[0])
            && FromCodePoint(page, decomposition.mark, bytes[1]))
            return 2;
    }
    return 0;
}

// Walks `utf8` character by character, handing each character's bytes to `take`; false
// at the first sequence that is not UTF-8 or character the page cannot hold, said in
// `refusal`.
template <typename Take>
bool EachCharacterBytes(Page page, std::string_view utf8, Refusal& refusal, Take take)
{
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        const std::size_t length = utf8::SequenceAt(utf8, i, c);
        if (length == 0) {
            refusal = {Refusal::Reason::NotUtf8, i, 0};
            return false;
        }
        unsigned char bytes[2] = {0, 0};
        const std::size_t count = BytesOf(page, c, bytes);
        if (count == 0) {
            refusal = {Refusal::Reason::NotInPage, i, c};
            return false;
        }
        take(bytes, count);
        i += length;
    }
    return true;
}

}  // namespace

bool FromNumber(int number, Page& page)
{
    for (const Page supported : kSupportedPages) {
        if (Number(supported) == number) {
            page = supported;
            return true;
        }
    }
    return false;
}

std::string SupportedNumbers()
{
    std::string numbers;
    for (const Page page : kSupportedPages)
        numbers += (numbers.empty() ? "" : ", ") + std::to_string(Number(page));
    return numbers;
}

char32_t ToCodePoint(Page page, unsigned char byte)
{
    if (byte < kFirstHighByte)
        return byte;
    return TableOf(page).characters[byte - kFirstHighByte];
}

bool FromCodePoint(Page page, char32_t codePoint, unsigned char& byte)
{
    if (codePoint < kFirstHighByte) {
        byte = static_cast<unsigned char>(codePoint);
        return true;
    }
    return detail::FindHighByte(TableOf(page).byCodePoint, codePoint, byte);
}

bool AppendBytes(Page page, char32_t codePoint, std::string& bytes)
{
    unsigned char made[2] = {0, 0};
    const std::size_t count = BytesOf(page, codePoint, made);
    bytes.append(reinterpret_cast<const char*>(made), count);
    return count != 0;
}

std::string ToUtf8(Page page, std::string_view bytes)
{
    std::string utf8;
    ToUtf8(page, bytes, utf8);
    return utf8;
}

void ToUtf8(Page page, std::string_view bytes, std::string& utf8)
{
    const detail::PageTable& table = TableOf(page);
    utf8.clear();
    // At most three bytes of UTF-8 each: every character of the tables is below U+10000.
    utf8.reserve(3 * bytes.size());
    for (const char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        if (byte < kFirstHighByte)
            utf8 += b;
        else
            utf8::Append(table.characters[byte - kFirstHighByte], utf8);
    }
}

bool FromUtf8(Page page, std::string_view utf8, std::string& bytes)
{
    Refusal refusal;
    return FromUtf8(page, utf8, bytes, refusal);
}

bool FromUtf8(Page page, std::string_view utf8, std::string& bytes, Refusal& refusal)
{
    bytes.clear();
    // Never more bytes than UTF-8 takes: every character above ASCII takes two or more
    // in UTF-8 and at most two here.
    bytes.reserve(utf8.size());
    return EachCharacterBytes(page, utf8, refusal,
                              [&bytes](const unsigned char* made, std::size_t count) {
                                  bytes.append(reinterpret_cast<const char*>(made), count);
                              });
}

bool EncodedLength(Page page, std::string_view utf8, std::size_t& length)
{
    std::size_t counted = 0;
    Refusal refusal;
    const bool held = EachCharacterBytes(
        page, utf8, refusal,
        [&counted](const unsigned char*, std::size_t count) { counted += count; });
    if (held)
        length = counted;
    return held;
}

}  // namespace codepage
