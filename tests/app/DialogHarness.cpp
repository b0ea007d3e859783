// SPDX-License-Identifier: MIT
#include "DialogHarness.h"

#include <gtest/gtest.h>

#include "InfoReport.h"
#include "MpegAudioFile.h"
#include "Resource.h"
#include "WinApp.h"

namespace apptest {

int FakePrompts::MessageBox(HWND /*parent*/, const std::string& text, const std::string& caption,
                            UINT type)
{
    messages.push_back({text, caption, type});
    if (answers.empty())
        return IDOK;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

bool FakePrompts::ChooseFile(HWND /*parent*/, const FileDialogRequest& request, std::string& path)
{
    fileRequests.push_back(request);
    if (chosenFiles.empty())
        return false;
    path = chosenFiles.front();
    chosenFiles.pop_front();
    return true;
}

PromptsScope::PromptsScope(CPrompts& prompts)
{
    AfxGetApp()->SetPrompts(&prompts);
}

PromptsScope::~PromptsScope()
{
    AfxGetApp()->SetPrompts(nullptr);
}

std::string ErrorLine(const std::string& path)
{
    return "Error reading MP3 information from file '" + path + "'.\r\n";
}

std::string ReportFor(const std::string& path)
{
    CMpegAudioFile file("");
    const bool opened = file.Analyze(path);
    return BuildInfoReport(file, opened, path);
}

fixtures::Bytes AudioFile(int frames, const fixtures::TagFields* tag)
{
    fixtures::Bytes bytes = fixtures::MakeFrames({}, frames);
    if (tag != nullptr)
        fixtures::Append(bytes, fixtures::MakeId3v1Tag(*tag));
    return bytes;
}

MainDialog::MainDialog(codepage::Page page)
{
    dlg.UseCodePage(page);
    // Under Wine a window needs a display driver: the null one (HKCU\Software\Wine\Drivers,
    // Graphics = null, read when the wineserver starts) or an X display.
    if (!dlg.Create())
        ADD_FAILURE() << "the window system made no dialog (no display driver?)";
}

MainDialog::~MainDialog() = default;

std::vector<std::string> MainDialog::Snapshot() const
{
    std::vector<std::string> values;
    for (const int id :
         {IDC_FILE_PATH, IDC_TITLE, IDC_ARTIST, IDC_ALBUM, IDC_TRACK, IDC_YEAR, IDC_COMMENT})
        values.push_back(Text(id));
    values.push_back(InfoText());
    values.push_back(std::to_string(GenreIndex()));
    return values;
}

void ModalWatcher::Look()
{
    HWND window = ActiveModalDialog();
    if (window == nullptr)
        return;
    if (window != m_last) {
        m_last = window;
        m_ticksOpen = 0;
        Seen s;
        s.caption = WindowCaption(window);
        s.labels = StaticTexts(window);
        ClientSize(window, s.width, s.height);
        s.frame = FrameOf(window);
        s.area = WorkAreaOf(window);
        seen.push_back(s);
        m_answer(window);
        return;
    }
    // Still open long after its answer: end it, so that the test fails instead of
    // waiting for ever in the dialog's modal loop.
    if (++m_ticksOpen < kTicksToClose)
        return;
    ADD_FAILURE() << "the modal dialog \"" << WindowCaption(window)
                  << "\" stayed open after its answer";
    EndModalDialog(window, IDABORT);
    m_ticksOpen = 0;
}

void ClickOk(HWND window)
{
    ClickButton(window, IDOK);
}

const char* NameOf(Unwritable how)
{
    switch (how) {
    case Unwritable::Immutable:
        return "an immutable file";
    case Unwritable::ReadOnlyMount:
        return "a file on a read-only file system";
    case Unwritable::ReadOnlyAttribute:
        return "a file with the read-only attribute";
    case Unwritable::InUse:
    default:
        return "a file another program is reading";
    }
}

UnwritableFile::UnwritableFile(const fixtures::TempDir& dir, const fixtures::Bytes& bytes,
                               Unwritable how)
{
    Make(dir, bytes, how);
    if (m_whyNot.empty() && fixtures::ReadFile(m_path) != bytes)
        m_whyNot = "the file does not hold what was written";
    if (!m_whyNot.empty())
        m_path = dir.File("not-made.mp3");
}

UnwritableFile::~UnwritableFile()
{
    if (m_undo)
        m_undo();
}

}  // namespace apptest
