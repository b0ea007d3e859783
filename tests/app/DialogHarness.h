#pragma once
// What the dialog tests share: prompts that record what they were asked and answer from
// a script, a file system that counts analyses, and a running main dialog with its
// controls found by their IDC_ identifiers.

#include <deque>
#include <map>
#include <string>
#include <vector>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "FileAccess.h"
#include "Fixtures.h"
#include "PosixFileSystem.h"
#include "Prompts.h"
#include "QtHost.h"
#include "TagToolDlg.h"

namespace apptest {

struct MessageRecord {
    std::string text;
    std::string caption;
    UINT type;
};

class FakePrompts final : public CPrompts {
public:
    std::vector<MessageRecord> messages;
    std::deque<int> answers;  // message-box answers in order; IDOK when none is left

    std::vector<FileDialogRequest> fileRequests;
    std::deque<std::string> chosenFiles;  // file-dialog answers; cancel when none is left

    int MessageBox(HWND parent, const std::string& text, const std::string& caption,
                   UINT type) override;
    bool ChooseFile(HWND parent, const FileDialogRequest& request,
                    std::string& path) override;
};

// The real files, with the analyses counted per path.
class CountingFileSystem final : public AudioFileSystem {
public:
    std::map<std::string, int> analyses;

    std::unique_ptr<AudioFileHandle> OpenForAnalysis(const std::string& path) override;
    std::unique_ptr<AudioFileHandle> OpenForTagWriting(const std::string& path) override;

private:
    PosixFileSystem m_real;
};

// Installs the fake prompts on the application object for its lifetime.
class PromptsScope {
public:
    explicit PromptsScope(CPrompts& prompts);
    PromptsScope(const PromptsScope&) = delete;
    PromptsScope& operator=(const PromptsScope&) = delete;
    ~PromptsScope();
};

// The report line of a path that does not open.
std::string ErrorLine(const std::string& path);

// The report the dialog shows for `path`, made by the same builder from a fresh analysis.
std::string ReportFor(const std::string& path);

// `count` MPEG 1 Layer III frames, then `tag` when given.
fixtures::Bytes AudioFile(int frames, const fixtures::TagFields* tag = nullptr);

// The main dialog, running modeless, with its controls.
class MainDialog {
public:
    MainDialog();
    ~MainDialog();
    MainDialog(const MainDialog&) = delete;
    MainDialog& operator=(const MainDialog&) = delete;

    CTagToolDlg dlg;

    QLineEdit* Edit(int id) const;
    QPlainTextEdit* Info() const;
    QComboBox* Genre() const;
    QPushButton* Button(int id) const;

    // The info box's text with its lines joined by CR LF, as the report writes them.
    std::string InfoText() const;
    std::string Text(int id) const;  // an edit's text as UTF-8

    // Replaces the text of an edit the way a person does: select all, then type.
    void Retype(int id, const std::string& text);
    void TypeInto(int id, const std::string& text);
    void Click(int id);

    // The text of every edit and the genre selection, to see that nothing changed.
    std::vector<std::string> Snapshot() const;
};

}  // namespace apptest
