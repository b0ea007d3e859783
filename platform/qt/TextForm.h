#pragma once
// Where the program's bytes meet the text of Qt's controls (private to the layer).
//   Ansi:     Windows-1252 through core/'s table: every byte value has its character,
//             so text read from a tag goes back to the same bytes.
//   FileName: the local 8-bit file-name encoding, so every path can be shown and opened.
// Multi-line controls show CR LF line ends as lines and give them back as CR LF.

#include <string>

#include <QString>
#include <QValidator>

#include "Resources.h"

QString BytesToText(const std::string& bytes, TextForm form);

// A character the code page cannot hold becomes '?', as in the window system's
// conversion to an ANSI code page; the edits' validator keeps such characters out.
std::string TextToBytes(const QString& text, TextForm form);

QString CrLfToLines(const QString& text);
QString LinesToCrLf(const QString& text);

// True when every character of `text` has a byte in Windows-1252.
bool FitsCodePage(const QString& text);

// Accepts only text that Windows-1252 can hold, like an edit of an ANSI program.
class CodePageValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};
