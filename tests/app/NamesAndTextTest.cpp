// SPDX-License-Identifier: MIT
// Names and text as users of every language meet them, on both window systems: every
// file name opens, saves and removes, however it reaches the dialog; the tag's text reads
// and writes in the code page in use; and the fields take only what the tag can hold.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogHarness.h"
#include "Fixtures.h"
#include "Resource.h"
#include "TagFields.h"
#include "WinApp.h"

using namespace apptest;
using codepage::Page;
using fixtures::Bytes;
using fixtures::TagFields;

namespace {

const Bytes& Audio()
{
    static const Bytes audio = AudioFile(12);
    return audio;
}

// The title of the tag at the end of `file`, up to its first zero.
std::string TitleIn(const Bytes& file)
{
    if (file.size() < kTagSize)
        return "<no tag>";
    const auto start = file.end() - static_cast<std::ptrdiff_t>(kTagSize - 3);
    std::string title(start, start + 30);
    return title.substr(0, title.find('\0'));
}

class NamesAndTextTest : public ::testing::Test {
protected:
    FakePrompts prompts;
    PromptsScope scope{prompts};
    fixtures::TempDir dir;

    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const MessageRecord& m : prompts.messages)
            texts.push_back(m.text);
        return texts;
    }
};

// ---- Every name ---------------------------------------------------------------------------

struct NameCase {
    const char* what;
    std::string path;
};

// Names in other scripts than the system's code page holds, and a path past MAX_PATH (260
// characters), which Windows opens only in the long form the file layer gives it.
std::vector<NameCase> Names(const fixtures::TempDir& dir)
{
    const std::string segment(60, 'x');
    const std::string deep =
        dir.MakeFolder(segment + "1/" + segment + "2/" + segment + "3/" + segment + "4");
    std::vector<NameCase> names = {
        {"Cyrillic", dir.File("Кириллица.mp3")},
        {"CJK", dir.File("日本語.mp3")},
        {"accents", dir.File("Café Ünïcode.mp3")},
        {"an emoji", dir.File("emoji 🎵.mp3")},
        {"a path longer than 260 characters", deep + "/Кириллица длинного пути.mp3"},
    };
    EXPECT_GT(names.back().path.size(), 260u);
    return names;
}

enum class Way { Typed, Chosen, Dropped };

struct WayCase {
    const char* what;
    Way way;
};
const WayCase kWays[] = {
    {"typed", Way::Typed}, {"chosen in the file dialog", Way::Chosen}, {"dropped", Way::Dropped}};

void OpenAs(MainDialog& main, FakePrompts& prompts, Way way, const std::string& path)
{
    switch (way) {
    case Way::Typed:
        main.Retype(IDC_FILE_PATH, path);
        break;
    case Way::Chosen:
        prompts.chosenFiles.push_back(path);
        main.Click(IDC_BROWSE);
        break;
    case Way::Dropped:
        main.Drop({path});
        break;
    }
}

TEST_F(NamesAndTextTest, EveryNameOpensSavesAndRemovesHoweverItIsGiven)
{
    TagFields tag;
    tag.title = "Named";
    const Bytes tagged = AudioFile(12, &tag);
    for (const NameCase& name : Names(dir)) {
        for (const WayCase& way : kWays) {
            SCOPED_TRACE(std::string(name.what) + ", " + way.what);
            const std::string& path = name.path;
            ASSERT_EQ(path.rfind(dir.Path() + "/", 0), 0u);
            ASSERT_EQ(dir.Write(path.substr(dir.Path().size() + 1), tagged), path);
            MainDialog main;

            OpenAs(main, prompts, way.way, path);

            EXPECT_EQ(main.Text(IDC_FILE_PATH), path);
            EXPECT_EQ(main.Text(IDC_TITLE), "Named");
            EXPECT_EQ(main.InfoText(), ReportFor(path));

            main.Retype(IDC_TITLE, "Saved \xE2\x82\xAC");  // "Saved €"
            main.Click(IDC_SAVE_TAG);
            EXPECT_EQ(TitleIn(fixtures::ReadFile(path)), "Saved \x80");
            EXPECT_EQ(main.Text(IDC_TITLE), "Saved \xE2\x82\xAC");

            main.Click(IDC_REMOVE_TAG);  // the question answered OK
            EXPECT_EQ(fixtures::ReadFile(path), AudioFile(12));
            EXPECT_EQ(main.Text(IDC_TITLE), "");
            EXPECT_EQ(Messages(),
                      std::vector<std::string>{
                          "Are you sure you want to permanently delete the ID3v1??"});
            prompts.messages.clear();
        }
    }
}

// ---- The code page of the tag ---------------------------------------------------------------

struct PageCase {
    Page page;
    const char* typed;    // UTF-8, as a user of the page's language types it
    const char* bytes;    // what the tag holds then
    const char* shown;    // how the dialog shows those bytes when it reads them again
    const char* foreign;  // a character the page cannot hold, refused as typed
};

// clang-format off
const PageCase kPages[] = {
    {Page::Windows1252, "Café €", "Caf\xE9 \x80", "Café €", "Ж"},
    {Page::Windows1251, "Привет, Ђ", "\xCF\xF0\xE8\xE2\xE5\xF2, \x80", "Привет, Ђ", "é"},
    {Page::Windows1250, "Łódź €", "\xA3\xF3\x64\x9F \x80", "Łódź €", "Ж"},
    {Page::Windows1253, "Ελλάδα", "\xC5\xEB\xEB\xDC\xE4\xE1", "Ελλάδα", "Ж"},
    {Page::Windows1254, "İstanbul ğ", "\xDDstanbul \xF0", "İstanbul ğ", "Ж"},
    {Page::Windows1255, "\u05E9\u05DC\u05D5\u05DD \u20AA", "\xF9\xEC\xE5\xED \xA4",
     "\u05E9\u05DC\u05D5\u05DD \u20AA", "Ж"},
    {Page::Windows1256, "\u0633\u0644\u0627\u0645", "\xD3\xE1\xC7\xE3",
     "\u0633\u0644\u0627\u0645", "Ж"},
    {Page::Windows1257, "Ąžuolas", "\xC0\xFEuolas", "Ąžuolas", "Ж"},
    {Page::Windows874, "ภาษาไทย", "\xC0\xD2\xC9\xD2\xE4\xB7\xC2", "ภาษาไทย", "Ж"},
    // Typed composed, written as the letter and its tone mark, read as the two.
    {Page::Windows1258, "Việt Nam", "Vi\xEA\xF2t Nam", "Vi\u00EA\u0323t Nam", "Ж"},
};
// clang-format on

TEST_F(NamesAndTextTest, TagTextIsWrittenAndReadInTheCodePageInUse)
{
    for (const PageCase& c : kPages) {
        SCOPED_TRACE(codepage::Number(c.page));
        const std::string path =
            dir.Write("page" + std::to_string(codepage::Number(c.page)) + ".mp3", Audio());
        MainDialog main(c.page);
        main.Retype(IDC_FILE_PATH, path);

        main.Retype(IDC_TITLE, std::string(c.typed) + c.foreign);
        EXPECT_EQ(main.Text(IDC_TITLE), c.typed);
        main.Click(IDC_SAVE_TAG);
        const Bytes saved = fixtures::ReadFile(path);
        EXPECT_EQ(TitleIn(saved), c.bytes);

        // Read again: the bytes as the page's text; saved unchanged, the same bytes.
        main.Retype(IDC_FILE_PATH, path);
        EXPECT_EQ(main.Text(IDC_TITLE), c.shown);
        main.Click(IDC_SAVE_TAG);
        EXPECT_EQ(fixtures::ReadFile(path), saved);
        EXPECT_TRUE(prompts.messages.empty());
    }
}

// Every byte value (1 to 255) of every page, in the tag's text fields, reads as text and
// saves back unchanged: no byte of a page is without its character, and the edits give
// back the text they were given. One byte a field: Wine's edit control (Wine 8) faults
// on some Arabic text with Latin letters and a combining mark in one line, which a test
// of single characters stays clear of; the pages' tables are checked whole in the core.
TEST_F(NamesAndTextTest, EveryByteOfEveryPageIsSavedBackUnchanged)
{
    for (const Page page : codepage::kSupportedPages) {
        SCOPED_TRACE(codepage::Number(page));
        MainDialog main(page);
        for (int first = 1; first <= 255; first += static_cast<int>(kTextFieldCount)) {
            std::string bytes[kTextFieldCount];
            for (std::size_t i = 0; i < kTextFieldCount; ++i)
                bytes[i] = std::string(1,
                                       static_cast<char>(first + static_cast<int>(i) <= 255
                                                             ? first + static_cast<int>(i)
                                                             : 'a'));
            TagFields tag;
            tag.title = bytes[0];
            tag.artist = bytes[1];
            tag.album = bytes[2];
            tag.year = bytes[3];
            tag.comment = bytes[4];
            const std::string path =
                dir.Write("bytes" + std::to_string(first) + ".mp3", AudioFile(5, &tag));
            const Bytes before = fixtures::ReadFile(path);
            // Set as the program sets it, which analyses it as typing does.
            main.dlg.SetDlgItemText(IDC_FILE_PATH, path);
            main.Click(IDC_SAVE_TAG);
            EXPECT_EQ(fixtures::ReadFile(path), before) << "from byte " << first;
        }
    }
    EXPECT_TRUE(prompts.messages.empty());
}

// ---- What each field takes ------------------------------------------------------------------

TEST_F(NamesAndTextTest, EachFieldStopsAtItsWidthInBytesOfThePage)
{
    const std::string fortyTwo = "The quick brown fox jumps over the lazy do";
    ASSERT_EQ(fortyTwo.size(), 42u);
    struct Case {
        const char* what;
        Page page;
        int id;
        std::string typed;
        std::string kept;
    };
    const std::string viet = "ệ";  // two bytes in 1258: e with circumflex, then the dot
    std::string fifteen;
    for (int i = 0; i < 15; ++i)
        fifteen += viet;
    const Case cases[] = {
        {"42 characters into the title", Page::Windows1252, IDC_TITLE, fortyTwo,
         fortyTwo.substr(0, 30)},
        {"into the artist", Page::Windows1252, IDC_ARTIST, fortyTwo, fortyTwo.substr(0, 30)},
        {"into the album", Page::Windows1251, IDC_ALBUM, fortyTwo, fortyTwo.substr(0, 30)},
        {"a year of six letters", Page::Windows1252, IDC_YEAR, "abcdef", "abcd"},
        {"the comment, no track", Page::Windows1252, IDC_COMMENT, fortyTwo, fortyTwo.substr(0, 30)},
        {"two-byte letters", Page::Windows1258, IDC_TITLE, fifteen + viet + "e", fifteen},
        {"Cyrillic, a byte each", Page::Windows1251, IDC_TITLE,
         "Съешь же ещё этих мягких французских булок", "Съешь же ещё этих мягких франц"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainDialog main(c.page);
        main.TypeInto(c.id, c.typed);
        EXPECT_EQ(main.Text(c.id), c.kept);
    }
}

// The comment holds 28 bytes beside a track number and 30 without; its width follows the
// track box as the user types. A comment of 30 that the file holds is shown whole even
// beside a track typed now, Save refuses it with a message that says so, and shortened
// it saves.
TEST_F(NamesAndTextTest, TheCommentsWidthFollowsTheTrackBox)
{
    const std::string thirty = "Thirty bytes of a comment, yes";
    ASSERT_EQ(thirty.size(), 30u);
    TagFields tag;
    tag.comment = thirty;
    const std::string path = dir.Write("comment.mp3", AudioFile(8, &tag));
    const Bytes before = fixtures::ReadFile(path);
    MainDialog main;
    main.Retype(IDC_FILE_PATH, path);
    ASSERT_EQ(main.Text(IDC_COMMENT), thirty);

    main.Retype(IDC_TRACK, "5");
    EXPECT_EQ(main.Text(IDC_COMMENT), thirty);  // shown whole
    main.TypeInto(IDC_COMMENT, "!");
    EXPECT_EQ(main.Text(IDC_COMMENT), thirty);  // no room for more

    main.Click(IDC_SAVE_TAG);
    EXPECT_EQ(
        Messages(),
        std::vector<std::string>{"The comment cannot be saved: it takes 30 bytes in code page 1252,"
                                 " and the tag holds 28 beside a track number."});
    EXPECT_EQ(fixtures::ReadFile(path), before);
    EXPECT_EQ(main.Text(IDC_COMMENT), thirty);
    EXPECT_EQ(main.Text(IDC_TRACK), "5");
    EXPECT_EQ(main.FocusedId(), IDC_COMMENT);

    // Cut back by two, it fits beside the track; then the track box holds no number any
    // more and the comment may grow again.
    prompts.messages.clear();
    main.Press(IDC_COMMENT, Key::End);
    main.Press(IDC_COMMENT, Key::Backspace);
    main.Press(IDC_COMMENT, Key::Backspace);
    main.TypeInto(IDC_COMMENT, "x");
    EXPECT_EQ(main.Text(IDC_COMMENT), thirty.substr(0, 28));
    main.Click(IDC_SAVE_TAG);
    EXPECT_TRUE(prompts.messages.empty());
    TagFields saved = tag;
    saved.comment = thirty.substr(0, 28);
    saved.track = 5;
    EXPECT_EQ(fixtures::ReadFile(path), AudioFile(8, &saved));

    main.Retype(IDC_TRACK, "");
    main.TypeInto(IDC_COMMENT, "es");
    EXPECT_EQ(main.Text(IDC_COMMENT), thirty);
}

// Pasted text that fits goes in; text the page cannot hold does not, whole, as typed
// characters the page cannot hold do not.
TEST_F(NamesAndTextTest, APasteTheTagCannotHoldIsRefusedWhole)
{
    MainDialog main;
    main.TypeInto(IDC_TITLE, "Ab");
    main.Paste(IDC_TITLE, "Привет");
    EXPECT_EQ(main.Text(IDC_TITLE), "Ab");
    main.Paste(IDC_TITLE, "Café");
    EXPECT_EQ(main.Text(IDC_TITLE), "AbCafé");
    main.Paste(IDC_TITLE, std::string(25, 'x'));  // 31 bytes in all
    EXPECT_EQ(main.Text(IDC_TITLE), "AbCafé");
    main.Paste(IDC_YEAR, "19");
    main.Paste(IDC_YEAR, "998");
    EXPECT_EQ(main.Text(IDC_YEAR), "19");
}

// Text the page cannot hold that reaches a field all the same (the program's own, here)
// is never saved changed or in silence: Save names the field and why, writes nothing,
// and the fields keep what they hold; closing asks first.
TEST_F(NamesAndTextTest, SaveRefusesTextThePageCannotHoldNamingTheField)
{
    TagFields tag;
    tag.title = "On disk";
    const std::string path = dir.Write("refused.mp3", AudioFile(8, &tag));
    const Bytes before = fixtures::ReadFile(path);
    MainDialog main;
    main.Retype(IDC_FILE_PATH, path);
    main.Retype(IDC_ARTIST, "Typed");
    main.dlg.SetDlgItemText(IDC_TITLE, "Привет");

    main.Click(IDC_SAVE_TAG);

    EXPECT_EQ(Messages(),
              std::vector<std::string>{
                  "The title cannot be saved: \"Привет\" holds characters that code"
                  " page 1252 cannot hold, such as \"П\" (quorvane --codepage chooses"
                  " another)."});
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].type, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(fixtures::ReadFile(path), before);
    EXPECT_EQ(main.Text(IDC_TITLE), "Привет");
    EXPECT_EQ(main.Text(IDC_ARTIST), "Typed");
    EXPECT_EQ(main.FocusedId(), IDC_TITLE);

    // Closing with such a field is closing with an edit: Yes tries the save, which
    // refuses again, and the dialog stays.
    prompts.messages.clear();
    prompts.answers = {IDYES};
    main.Click(IDOK);
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[0].type, MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_TRUE(main.dlg.IsWindowVisible());
    EXPECT_EQ(fixtures::ReadFile(path), before);
}

}  // namespace
