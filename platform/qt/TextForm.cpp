#include "TextForm.h"

#include <QFile>

#include "Cp1252.h"

QString BytesToText(const std::string& bytes, TextForm form)
{
    if (form == TextForm::FileName)
        return QFile::decodeName(QByteArray::fromStdString(bytes));
    return QString::fromStdString(cp1252::ToUtf8(bytes));
}

std::string TextToBytes(const QString& text, TextForm form)
{
    if (form == TextForm::FileName)
        return QFile::encodeName(text).toStdString();
    std::string bytes;
    for (const char32_t c : text.toUcs4()) {
        unsigned char byte = 0;
        bytes += cp1252::FromCodePoint(c, byte) ? static_cast<char>(byte) : '?';
    }
    return bytes;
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

bool FitsCodePage(const QString& text)
{
    for (const char32_t c : text.toUcs4()) {
        unsigned char byte = 0;
        if (!cp1252::FromCodePoint(c, byte))
            return false;
    }
    return true;
}

QValidator::State CodePageValidator::validate(QString& input, int& /*pos*/) const
{
    return FitsCodePage(input) ? Acceptable : Invalid;
}
