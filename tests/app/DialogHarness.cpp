#include "DialogHarness.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include "InfoReport.h"
#include "MpegAudioFile.h"
#include "Resource.h"
#include "WinApp.h"

namespace apptest {

int FakePrompts::MessageBox(HWND /*parent*/, const std::string& text,
                            const std::string& caption, UINT type)
{
    messages.push_back({text, caption, type});
    if (answers.empty())
        return IDOK;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

bool FakePrompts::ChooseFile(HWND /*parent*/, const FileDialogRequest& request,
                             std::string& path)
{
    fileRequests.push_back(request);
    if (chosenFiles.empty())
        return false;
    path = chosenFiles.front();
    chosenFiles.pop_front();
    return true;
}

std::unique_ptr<AudioFileHandle> CountingFileSystem::OpenForAnalysis(const std::string& path)
{
    ++analyses[path];
    return m_real.OpenForAnalysis(path);
}

std::unique_ptr<AudioFileHandle> CountingFileSystem::OpenForTagWriting(const std::string& path)
{
    return m_real.OpenForTagWriting(path);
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

MainDialog::MainDialog()
{
    dlg.Create();
}

MainDialog::~MainDialog() = default;

QLineEdit* MainDialog::Edit(int id) const
{
    return qobject_cast<QLineEdit*>(AfxGetWidget(dlg.GetDlgItem(id)));
}

QPlainTextEdit* MainDialog::Info() const
{
    return qobject_cast<QPlainTextEdit*>(AfxGetWidget(dlg.GetDlgItem(IDC_INFO)));
}

QComboBox* MainDialog::Genre() const
{
    return qobject_cast<QComboBox*>(AfxGetWidget(dlg.GetDlgItem(IDC_GENRE)));
}

QPushButton* MainDialog::Button(int id) const
{
    return qobject_cast<QPushButton*>(AfxGetWidget(dlg.GetDlgItem(id)));
}

std::string MainDialog::InfoText() const
{
    QString text = Info()->toPlainText();
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text.toStdString();
}

std::string MainDialog::Text(int id) const
{
    return Edit(id)->text().toStdString();
}

void MainDialog::Retype(int id, const std::string& text)
{
    QLineEdit* edit = Edit(id);
    edit->selectAll();
    if (text.empty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        TypeInto(id, text);
}

void MainDialog::TypeInto(int id, const std::string& text)
{
    // One key press per character, each a change of its own. Qt Test names keys for
    // ASCII only; other characters come as the text of a key without a name.
    for (const QChar c : QString::fromStdString(text)) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(Edit(id), c.toLatin1());
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(Edit(id), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(Edit(id), &release);
    }
}

void MainDialog::Click(int id)
{
    QTest::mouseClick(Button(id), Qt::LeftButton);
}

std::vector<std::string> MainDialog::Snapshot() const
{
    std::vector<std::string> values;
    for (const int id : {IDC_FILE_PATH, IDC_TITLE, IDC_ARTIST, IDC_ALBUM, IDC_TRACK, IDC_YEAR,
                         IDC_COMMENT})
        values.push_back(Text(id));
    values.push_back(InfoText());
    values.push_back(std::to_string(Genre()->currentIndex()));
    return values;
}

}  // namespace apptest
