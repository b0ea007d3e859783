// SPDX-License-Identifier: MIT
// The code page a program starts with: the Windows code page of the language of the
// locale (the language decides, and a Serbian Latin locale), read from the environment
// as the C library reads it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "DefaultCodePage.h"

namespace {

using codepage::Page;

TEST(DefaultCodePage, TheLanguageOfTheLocaleDecides)
{
    const struct {
        const char* locale;
        Page page;
    } cases[] = {
        {"ru_RU.UTF-8", Page::Windows1251},
        {"uk_UA.UTF-8", Page::Windows1251},
        {"bg_BG.CP1251", Page::Windows1251},
        {"be_BY", Page::Windows1251},
        {"sr_RS", Page::Windows1251},
        {"sr_ME.UTF-8", Page::Windows1251},
        {"pl_PL.UTF-8", Page::Windows1250},
        {"cs_CZ", Page::Windows1250},
        {"sk_SK", Page::Windows1250},
        {"hu_HU.ISO-8859-2", Page::Windows1250},
        {"ro_RO", Page::Windows1250},
        {"hr_HR", Page::Windows1250},
        {"sl_SI", Page::Windows1250},
        {"el_GR.UTF-8", Page::Windows1253},
        {"tr_TR.UTF-8", Page::Windows1254},
        {"az_AZ", Page::Windows1254},
        {"he_IL.UTF-8", Page::Windows1255},
        {"ar_EG.UTF-8", Page::Windows1256},
        {"fa_IR", Page::Windows1256},
        {"lt_LT", Page::Windows1257},
        {"lv_LV.UTF-8", Page::Windows1257},
        {"et_EE", Page::Windows1257},
        {"vi_VN", Page::Windows1258},
        {"th_TH.UTF-8", Page::Windows874},
        // The language alone, and whatever its case.
        {"ru", Page::Windows1251},
        {"TH_th", Page::Windows874},
        // Serbian in Latin letters, with and without a territory or codeset.
        {"sr_RS@latin", Page::Windows1250},
        {"sr@latin", Page::Windows1250},
        {"sr_RS.UTF-8@latin", Page::Windows1250},
        {"sr_RS@Latin", Page::Windows1250},
        {"sr_RS@cyrillic", Page::Windows1251},
        // Every other language, and the names that name none.
        {"en_US.UTF-8", Page::Windows1252},
        {"pt_BR", Page::Windows1252},
        {"de_DE@euro", Page::Windows1252},
        {"ja_JP.UTF-8", Page::Windows1252},
        {"C", Page::Windows1252},
        {"POSIX", Page::Windows1252},
        {"C.UTF-8", Page::Windows1252},
        {"", Page::Windows1252},
        // Longer language codes that begin like one of the list are other languages.
        {"ber_DZ", Page::Windows1252},
        {"csb_PL", Page::Windows1252},
        {"bem_ZM", Page::Windows1252},
        {"the_NP", Page::Windows1252},
        // Only the language decides: a modifier of another language changes nothing.
        {"ru_RU@latin", Page::Windows1251},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(codepage::PageOfLocale(c.locale), c.page);
    }
}

#ifndef _WIN32
// Sets the three variables for one test and puts back what they were.
class LocaleVariables {
public:
    LocaleVariables()
    {
        for (std::size_t i = 0; i < 3; ++i) {
            if (const char* value = std::getenv(kNames[i]))
                m_saved[i] = value;
        }
    }
    ~LocaleVariables()
    {
        for (std::size_t i = 0; i < 3; ++i)
            Set(kNames[i], m_saved[i] ? m_saved[i]->c_str() : nullptr);
    }
    LocaleVariables(const LocaleVariables&) = delete;
    LocaleVariables& operator=(const LocaleVariables&) = delete;

    static void Set(const char* name, const char* value)
    {
        if (value == nullptr)
            ::unsetenv(name);
        else
            ::setenv(name, value, 1);
    }

private:
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_CTYPE", "LANG"};
    std::optional<std::string> m_saved[3];
};

TEST(DefaultCodePage, ReadsLcAllThenLcCtypeThenLang)
{
    const struct {
        const char* lcAll;  // nullptr: not set
        const char* lcCtype;
        const char* lang;
        const char* expected;
    } cases[] = {
        {"ru_RU.UTF-8", "el_GR.UTF-8", "tr_TR.UTF-8", "ru_RU.UTF-8"},
        {nullptr, "el_GR.UTF-8", "tr_TR.UTF-8", "el_GR.UTF-8"},
        {nullptr, nullptr, "tr_TR.UTF-8", "tr_TR.UTF-8"},
        // Set but empty counts as not set.
        {"", "", "pl_PL", "pl_PL"},
        {"", "vi_VN", "", "vi_VN"},
        {nullptr, nullptr, nullptr, ""},
        {"", "", "", ""},
    };
    const LocaleVariables restore;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        LocaleVariables::Set("LC_ALL", c.lcAll);
        LocaleVariables::Set("LC_CTYPE", c.lcCtype);
        LocaleVariables::Set("LANG", c.lang);
        EXPECT_EQ(codepage::CtypeLocaleName(), c.expected);
    }
}
#endif

}  // namespace
