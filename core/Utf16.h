// SPDX-License-Identifier: MIT
#pragma once
// UTF-16, the text of Windows' names, command line and controls, and the UTF-8 the rest
// of the program holds. A Windows name may hold a surrogate without its partner, which
// UTF-16 strings allow and UTF-8 forbids; such a surrogate is held in the three bytes
// UTF-8 would give it if it could (the form called WTF-8), so that every UTF-16 string
// goes to bytes and back unchanged and no two names share one spelling. Plain C++: the
// Windows build's file layer, dialogs and command line all convert here.

#include <string>
#include <string_view>

namespace utf16 {

// `text` as UTF-8; a lone surrogate in its three-byte form (U+D800 as ED A0 80).
std::string ToUtf8(std::u16string_view text);

// The way back, into `text` (replacing what it held): every sequence ToUtf8 can make,
// and nothing else. False, leaving `text` unspecified, for bytes that are no UTF-8, and
// for a surrogate pair spelled as two three-byte forms (the pair has its four-byte form;
// ToUtf8 never makes that spelling).
[[nodiscard]] bool FromUtf8(std::string_view utf8, std::u16string& text);

#ifdef _WIN32
// The same for the wchar_t strings of the Windows API, which are UTF-16 there.
std::string ToUtf8(std::wstring_view text);
[[nodiscard]] bool FromUtf8(std::string_view utf8, std::wstring& text);
#endif

}  // namespace utf16
