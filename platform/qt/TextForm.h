// SPDX-License-Identifier: MIT
#pragma once
// Where the program's bytes meet the text of Qt's controls (private to the layer).
//   Text:     UTF-8.
//   FileName: the bytes a file is named by. Qt 6 reads file names as UTF-8 and gives a
//             byte that is none U+FFFD, which names no file; here each such byte is
//             the lone surrogate U+DC80 to U+DCFF of its value instead (as Python's
//             "surrogateescape" does), which no UTF-8 text can hold, so every name
//             read from the system or the command line shows as text (a byte that is
//             no UTF-8 as the font's stand-in glyph) and goes back to the same bytes.
// Multi-line controls show CR LF line ends as lines and give them back as CR LF.

#include <string>

#include <QString>
#include <QValidator>

#include "EditFilter.h"
#include "Resources.h"

QString BytesToText(const std::string& bytes, TextForm form);
std::string TextToBytes(const QString& text, TextForm form);

QString CrLfToLines(const QString& text);
QString LinesToCrLf(const QString& text);

// A file name Qt gives as text (its file dialog's choice), which lost the bytes that are
// no UTF-8 to U+FFFD: the name on disk whose text that is, each folder of the path
// looked up in its parent where the text alone does not name it; the text's own UTF-8
// where no single name on disk matches.
std::string FileNameOnDisk(const QString& path);

// The edit's filter (EditFilter.h) as Qt asks it: a change it refuses is rejected, and
// QLineEdit then signals inputRejected. Qt asks about every text, the program's own and
// the edit's text as it stands too, without saying whose: the validator keeps the text it
// last took, which is what a change of the user's starts from, and takes what the
// program sets while ProgramSets runs.
class EditFilterValidator final : public QValidator {
public:
    EditFilterValidator(const CEditFilter* filter, TextForm form, QObject* parent);
    State validate(QString& input, int& pos) const override;

    // Runs `set`, which sets the edit's text as the program does, taking that text.
    template <typename Set>
    void ProgramSets(Set set)
    {
        m_bProgramSetting = true;
        set();
        m_bProgramSetting = false;
    }
    // The edit's text when the filter comes.
    void SetByProgram(const QString& text);

private:
    const CEditFilter* m_pFilter;
    TextForm m_form;
    bool m_bProgramSetting = false;
    mutable QString m_accepted;
};
