// SPDX-License-Identifier: MIT
#pragma once
// The code page tag text is read and written in when the user names none: the one a
// Windows installation of the user's language would use. On Windows that is the system's
// ANSI code page; elsewhere the Windows code page of the language of the locale.

#include <string>
#include <string_view>

#include "CodePage.h"

namespace codepage {

// The page of the language of a locale name as the C library spells it,
// language[_territory][.codeset][@modifier] ("ru_RU.UTF-8", "pt_BR", "sr_RS@latin"):
//   ru uk bg be sr -> 1251      pl cs sk hu ro hr sl -> 1250     el -> 1253
//   tr az -> 1254               he -> 1255                       ar fa -> 1256
//   lt lv et -> 1257            vi -> 1258                       th -> 874
// and 1252 for every other language, "C", "POSIX", "C.UTF-8" and the empty name.
// Serbian written in Latin letters ("sr_RS@latin", "sr@latin") takes 1250, as Windows'
// own Serbian (Latin) does: in 1251 its letters š ž č ć đ have no bytes.
Page PageOfLocale(std::string_view localeName);

// The locale that decides the character type, read from the environment the way the C
// library's setlocale(LC_CTYPE, "") reads it: LC_ALL, else LC_CTYPE, else LANG, each only
// when set and not empty; "" when none is. It only reads the environment (no setlocale):
// safe on any thread, and the process's locale is left as it is.
std::string CtypeLocaleName();

// The page of a program that is told none, and where it comes from, in words for its
// help and manual ("the locale ru_RU.UTF-8", "the system's ANSI code page"): on Windows
// the system's ANSI code page (Windows-1252 where that is none of the supported ones),
// elsewhere the page of the language of CtypeLocaleName(). Both programs start from it.
struct PageChoice {
    Page page = Page::Windows1252;
    std::string source;
};
PageChoice DefaultPageChoice();

#ifdef _WIN32
// The system's ANSI code page (GetACP) as a page. Where it is none of the supported ones
// (a double-byte Asian page, UTF-8), `page` is Windows-1252 and `supported` is false;
// `number` names what the system uses, for a message.
struct AnsiCodePage {
    unsigned number = 0;
    Page page = Page::Windows1252;
    bool supported = false;
};
AnsiCodePage SystemAnsiCodePage();
#endif

}  // namespace codepage
