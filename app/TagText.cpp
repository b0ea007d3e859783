// SPDX-License-Identifier: MIT
#include "TagText.h"

#include <utility>

#include "Utf8.h"

namespace {

// Characters of UTF-8 text, and bytes that are no UTF-8 each as one.
std::size_t CharacterCount(const std::string& utf8)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < utf8.size(); ++count) {
        char32_t c = 0;
        const std::size_t length = utf8::SequenceAt(utf8, i, c);
        // A zero length marks a byte that starts no sequence; stepping over it by one keeps the
        // loop moving to the end.
        i += length > 0 ? length : 1;
    }
    return count;
}

// Whether `after` is `before` cut back: fewer bytes in the page where it holds both,
// fewer characters where it does not.
bool IsShorter(codepage::Page page, const std::string& before, const std::string& after)
{
    std::size_t beforeBytes = 0;
    std::size_t afterBytes = 0;
    if (codepage::EncodedLength(page, before, beforeBytes)
        && codepage::EncodedLength(page, after, afterBytes))
        return afterBytes < beforeBytes;
    // Reached when the page lacks a character of either text. Replacing "П" with "a" saves a UTF-8
    // byte but leaves one character, so it does not count as shorter.
    return CharacterCount(after) < CharacterCount(before);
}

std::string FieldName(TagField field)
{
    return LayoutOf(field).name;
}

constexpr std::int32_t kTrackDigits = 3;  // 255, the largest a tag holds

// The value of a track box's text of digits only, within what the tag holds; "" is 0.
bool TrackNumberOf(const std::string& text, std::int32_t& value)
{
    // Limiting the length first keeps the sum below 1000, so it cannot overflow; "0012" is refused
    // although its value is 12.
    if (text.size() > static_cast<std::size_t>(kTrackDigits))
        return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    // "256" passes the digit checks and fails here with value already set, so callers must go by
    // the result.
    return value <= kTrackMax;
}

}  // namespace

TextFit FitOf(codepage::Page page, TagField field, std::int32_t track, const std::string& utf8)
{
    TextFit fit;
    fit.capacity = TextWidth(field, track);
    codepage::Refusal refusal;
    std::string bytes;
    // The capacity is set before this, so it is valid for every verdict, while bytes stays 0 when
    // the encoding fails.
    if (!codepage::FromUtf8(page, utf8, bytes, refusal)) {
        fit.verdict = TextFit::Verdict::NotInPage;
        fit.character = refusal.character;
        return fit;
    }
    fit.bytes = bytes.size();
    // Filling the field exactly still fits: a title of 30 bytes passes, one of 31 does not.
    fit.verdict = fit.bytes <= fit.capacity ? TextFit::Verdict::Fits : TextFit::Verdict::TooLong;
    return fit;
}

std::string NotSavedMessage(codepage::Page page, TagField field, const std::string& utf8,
                            const TextFit& fit)
{
    const std::string start = "The " + FieldName(field) + " cannot be saved: ";
    const std::string number = std::to_string(codepage::Number(page));
    switch (fit.verdict) {
    case TextFit::Verdict::NotInPage: {
        std::string such;
        if (fit.character != 0)
            utf8::Append(fit.character, such);
        return start + "\"" + utf8 + "\" holds characters that code page " + number + " cannot hold"
            + (such.empty() ? std::string() : ", such as \"" + such + "\"")
            + " (quorvane --codepage chooses another).";
    }
    case TextFit::Verdict::TooLong: {
        // The comment's capacity differs from its full width only when a track takes part of it:
        // 28 against 30.
        const bool beside = field == TagField::Comment && fit.capacity != LayoutOf(field).width;
        return start + "it takes " + std::to_string(fit.bytes) + " bytes in code page " + number
            + ", and the tag holds " + std::to_string(fit.capacity)
            + (beside ? " beside a track number." : ".");
    }
    case TextFit::Verdict::Fits:
        break;
    }
    return std::string();
}

std::int32_t TrackShown(const std::string& text)
{
    std::int32_t value = 0;
    // A refused text can leave a partial value behind, 12 for "12a", so the result decides.
    return TrackNumberOf(text, value) ? value : 0;
}

CTagTextFilter::CTagTextFilter(codepage::Page page, TagField field,
                               std::function<std::int32_t()> track)
    : m_page(page),
      m_field(field),
      m_track(std::move(track))
{
}

bool CTagTextFilter::Takes(const std::string& before, const std::string& after) const
{
    // Asked anew at each change; without a callback the comment gets its full width.
    const std::int32_t track = m_track ? m_track() : 0;
    // With a track set, cutting a 30-byte comment to 29 is still too long for 28 but passes as
    // shorter; swapping one letter for another is refused.
    return FitOf(m_page, m_field, track, after).verdict == TextFit::Verdict::Fits
        || IsShorter(m_page, before, after);
}

bool CTrackFilter::Takes(const std::string& before, const std::string& after) const
{
    std::int32_t value = 0;
    // From "3000", deleting a digit to leave 300 passes as shorter though it exceeds 255.
    return TrackNumberOf(after, value) || CharacterCount(after) < CharacterCount(before);
}
