// SPDX-License-Identifier: MIT
#include "TextForm.h"

#include <dirent.h>

#include <QLineEdit>
#include <QStringList>

#include "Utf8.h"

namespace {

// The stand-ins of bytes that are no UTF-8: U+DC80 to U+DCFF, lone low surrogates, which
// no UTF-8 text holds.
constexpr char16_t kFirstStandIn = 0xDC80;
constexpr char16_t kLastStandIn = 0xDCFF;

void AppendCodePoint(char32_t c, QString& text)
{
    const char32_t units[] = {c};
    text += QString::fromUcs4(units, 1);
}

QString FileNameToText(const std::string& bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c = 0;
        const std::size_t length = utf8::SequenceAt(bytes, i, c);
        if (length == 0) {
            text += QChar(static_cast<char16_t>(0xDC00 | static_cast<unsigned char>(bytes[i])));
            ++i;
            continue;
        }
        AppendCodePoint(c, text);
        i += length;
    }
    return text;
}

std::string TextToFileName(const QString& text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            utf8::Append(QChar::surrogateToUcs4(unit, text[++i].unicode()), bytes);
        } else if (unit >= kFirstStandIn && unit <= kLastStandIn) {
            bytes += static_cast<char>(unit & 0xFF);
        } else {
            // Any other character; a surrogate without its partner, which only pasted
            // text can bring, in the three bytes UTF-8 would give it.
            utf8::Append(unit, bytes);
        }
    }
    return bytes;
}

// The names in the folder `folder` (bytes) that Qt shows as `shown`.
std::vector<std::string> NamesShownAs(const std::string& folder, const QString& shown)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.empty() ? "/" : folder.c_str());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) == shown)
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

}  // namespace

QString BytesToText(const std::string& bytes, TextForm form)
{
    if (form == TextForm::FileName)
        return FileNameToText(bytes);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string TextToBytes(const QString& text, TextForm form)
{
    if (form == TextForm::FileName)
        return TextToFileName(text);
    return text.toStdString();
}

QString CrLfToLines(const QString& text)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return lines;
}

QString LinesToCrLf(const QString& text)
{
    QString crlf = text;
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return crlf;
}

std::string FileNameOnDisk(const QString& path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return TextToFileName(path);
    std::string found;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        std::string name = TextToFileName(part);
        if (part.contains(QChar::ReplacementCharacter)) {
            const std::vector<std::string> names = NamesShownAs(found, part);
            if (names.size() == 1)
                name = names.front();
        }
        found += "/" + name;
    }
    if (found.empty() || path.endsWith(QLatin1Char('/')))
        found += "/";
    return found;
}

EditFilterValidator::EditFilterValidator(const CEditFilter* filter, TextForm form, QObject* parent)
    : QValidator(parent),
      m_pFilter(filter),
      m_form(form)
{
}

void EditFilterValidator::SetByProgram(const QString& text)
{
    m_accepted = text;
}

QValidator::State EditFilterValidator::validate(QString& input, int& /*pos*/) const
{
    // Qt asks about text the program sets too, and about the text as it stands: those are
    // taken as they are.
    if (m_bProgramSetting || input == m_accepted
        || m_pFilter->Takes(TextToBytes(m_accepted, m_form), TextToBytes(input, m_form))) {
        m_accepted = input;
        return Acceptable;
    }
    return Invalid;
}
