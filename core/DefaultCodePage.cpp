// SPDX-License-Identifier: MIT
#include "DefaultCodePage.h"

#include <cstdlib>

#ifdef _WIN32
#include "WindowsApi.h"
#endif

namespace codepage {
namespace {

// The ANSI code page Windows gives each language (ISO 639-1 code).
struct LanguagePage {
    // Matched against the whole language part of a locale name, ignoring ASCII case, so a
    // three-letter code such as "srp" does not match "sr".
    std::string_view language;
    Page page;
};
// clang-format off
constexpr LanguagePage kLanguagePages[] = {
    {"ru", Page::Windows1251}, {"uk", Page::Windows1251}, {"bg", Page::Windows1251},
    {"be", Page::Windows1251}, {"sr", Page::Windows1251},
    {"pl", Page::Windows1250}, {"cs", Page::Windows1250}, {"sk", Page::Windows1250},
    {"hu", Page::Windows1250}, {"ro", Page::Windows1250}, {"hr", Page::Windows1250},
    {"sl", Page::Windows1250},
    {"el", Page::Windows1253},
    {"tr", Page::Windows1254}, {"az", Page::Windows1254},
    {"he", Page::Windows1255},
    {"ar", Page::Windows1256}, {"fa", Page::Windows1256},
    {"lt", Page::Windows1257}, {"lv", Page::Windows1257}, {"et", Page::Windows1257},
    {"vi", Page::Windows1258},
    {"th", Page::Windows874},
};
// clang-format on

// A language written in another script than the one its page is for, named by the
// locale's modifier.
struct ScriptPage {
    std::string_view language;
    std::string_view modifier;
    Page page;
};
// These rows are tried before kLanguagePages, which would otherwise answer for the language alone:
// "sr_RS@latin" gives 1250 here, while "sr_RS" has no modifier and falls through to 1251.
constexpr ScriptPage kScriptPages[] = {
    {"sr", "latin", Page::Windows1250},
};

// Folds only A to Z, by hand, so the result does not depend on the C locale in force; other bytes
// must be equal. The size test comes first and keeps b[i] in range.
bool SameLetters(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// "sr_RS.UTF-8@latin": language "sr", modifier "latin".
struct LocaleParts {
    // Both parts are views into the name given to PartsOf and are valid only as long as its
    // characters are.
    std::string_view language;
    std::string_view modifier;
};

LocaleParts PartsOf(std::string_view name)
{
    LocaleParts parts;
    // With none of the separators the search gives npos and substr takes the whole name, so "C"
    // stays "C".
    parts.language = name.substr(0, name.find_first_of("_.@"));
    const std::size_t at = name.find('@');
    if (at != std::string_view::npos) {
        const std::string_view modifier = name.substr(at + 1);
        parts.modifier = modifier.substr(0, modifier.find('.'));
    }
    return parts;
}

// The variable's value when it is set and not empty.
bool NonEmptyVariable(const char* name, std::string& value)
{
    const char* const found = std::getenv(name);
    if (found == nullptr || *found == '\0')
        return false;
    // Copied at once, because a later change to the environment may invalidate the pointer from
    // getenv.
    value = found;
    return true;
}

}  // namespace

Page PageOfLocale(std::string_view localeName)
{
    const LocaleParts parts = PartsOf(localeName);
    for (const ScriptPage& row : kScriptPages) {
        if (SameLetters(parts.language, row.language) && SameLetters(parts.modifier, row.modifier))
            return row.page;
    }
    for (const LanguagePage& row : kLanguagePages) {
        if (SameLetters(parts.language, row.language))
            return row.page;
    }
    // Every other language, and "C" and "POSIX", which name none.
    return Page::Windows1252;
}

// LC_ALL overrides LC_CTYPE, which overrides LANG, so the order of the list matters. A variable
// set to nothing counts as unset, and the result is empty when all three are.
std::string CtypeLocaleName()
{
    std::string name;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        if (NonEmptyVariable(variable, name))
            return name;
    }
    return name;
}

// `source` tells in words where the page came from, including the cases where a fallback was used.
// On Windows the locale variables are not consulted.
PageChoice DefaultPageChoice()
{
    PageChoice chosen;
#ifdef _WIN32
    const AnsiCodePage ansi = SystemAnsiCodePage();
    chosen.page = ansi.page;
    chosen.source = ansi.supported
        ? "the system's ANSI code page"
        : "the system's ANSI code page " + std::to_string(ansi.number) + " has no table here";
#else
    const std::string locale = CtypeLocaleName();
    chosen.page = PageOfLocale(locale);
    chosen.source = locale.empty() ? "no locale is set" : "the locale " + locale;
#endif
    return chosen;
}

#ifdef _WIN32
AnsiCodePage SystemAnsiCodePage()
{
    AnsiCodePage ansi;
    ansi.number = ::GetACP();
    // The range test runs first so that the cast to int cannot change the number. A number such as
    // 65001 passes it but matches no supported page; FromNumber then leaves `page` at its initial
    // value, and `number` still holds what the system reported.
    ansi.supported = ansi.number <= 0xFFFF && FromNumber(static_cast<int>(ansi.number), ansi.page);
    return ansi;
}
#endif

}  // namespace codepage
