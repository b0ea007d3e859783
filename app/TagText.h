// SPDX-License-Identifier: MIT
#pragma once
// Tag text in the dialog. Its edits hold Unicode text; the tag holds bytes of one code
// page, in fields of fixed width. What a field can hold is decided here, once, from the
// field table (TagFields.h: title, artist and album 30 bytes, year 4, the comment 28
// beside a track and 30 without) and the code page in use: for what the keyboard may
// put into an edit and for what Save takes, on every window system alike.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "CodePage.h"
#include "EditFilter.h"
#include "TagFields.h"

// Whether `utf8` fits text field `field` of a tag whose track is `track`, in `page`.
struct TextFit {
    enum class Verdict { Fits, NotInPage, TooLong };
    Verdict verdict = Verdict::Fits;
    std::size_t bytes = 0;     // what the text takes in the page (NotInPage: unknown)
    std::size_t capacity = 0;  // what the field holds
    char32_t character = 0;    // NotInPage: the first character the page lacks
};
TextFit FitOf(codepage::Page page, TagField field, std::int32_t track, const std::string& utf8);

// What Save says of a field that does not fit, naming the field and the page:
// "The title cannot be saved: "Привет" holds characters that code page 1252 cannot hold,
// such as "П" (quorvane --codepage chooses another)." Empty for text that fits.
std::string NotSavedMessage(codepage::Page page, TagField field, const std::string& utf8,
                            const TextFit& fit);

// The number a track box shows, for the comment's width: 0 (no track) for anything that
// is not a number of digits.
std::int32_t TrackShown(const std::string& text);

// What the keyboard may do to a text field's edit: any change that leaves text the field
// can hold; and a change that only makes the text shorter (fewer bytes, or fewer
// characters where the page cannot hold it all), so that text that does not fit (a
// comment of 30 bytes once a track is typed beside it) can always be cut back.
class CTagTextFilter final : public CEditFilter {
public:
    // `track` gives the number the track box shows at the moment of each change: the
    // comment's width follows it as the user types.
    CTagTextFilter(codepage::Page page, TagField field, std::function<std::int32_t()> track);
    bool Takes(const std::string& before, const std::string& after) const override;

private:
    codepage::Page m_page;
    TagField m_field;
    std::function<std::int32_t()> m_track;
};

// The track box: digits only, a number the tag's byte holds (0 to 255), or nothing while
// one is typed; and, as above, any change that makes text that is none shorter.
class CTrackFilter final : public CEditFilter {
public:
    bool Takes(const std::string& before, const std::string& after) const override;
};
