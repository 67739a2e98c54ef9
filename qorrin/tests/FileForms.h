#pragma once

#include "platform/core/codec.h"
#include "platform/core/registry.h"

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

#include <gtest/gtest.h>

namespace qorrin::test {

// The forms users' files come in: a text written by a test (lines joined
// by "\n") turned into the bytes of one form.
struct FileForm {
    const char* name;
    const char* lineEnd;
    enum Coding { Ansi, Utf8, Utf8Mark, Utf16Mark } coding;
    int codePage; // the system's ANSI code page while the form is tried
    const char* nonAscii; // a text of the form's character set
};

inline const FileForm kFileForms[] = {
    {"windows-1252, CR LF", "\r\n", FileForm::Ansi, 1252, "caf\u00e9"},
    {"windows-1252, LF", "\n", FileForm::Ansi, 1252, "na\u00efve"},
    {"UTF-16 LE with mark, CR LF", "\r\n", FileForm::Utf16Mark, 1252, "\u65e5\u672c"},
    {"UTF-8 with mark, LF", "\n", FileForm::Utf8Mark, 1252, "\u0416\u0443\u043a"},
    {"UTF-8 without mark, CR LF", "\r\n", FileForm::Utf8, 1252, "\u00fcber"},
    {"windows-1251, CR LF", "\r\n", FileForm::Ansi, 1251, "\u0416\u0443\u043a"},
};

inline QByteArray Encode(const FileForm& form, QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1String(form.lineEnd));
    switch (form.coding) {
    case FileForm::Utf16Mark: {
        QStringEncoder encoder(QStringEncoder::Utf16LE);
        return QByteArray("\xFF\xFE", 2) + QByteArray(encoder.encode(text));
    }
    case FileForm::Utf8Mark:
        return "\xEF\xBB\xBF" + text.toUtf8();
    case FileForm::Utf8:
        return text.toUtf8();
    case FileForm::Ansi:
        break;
    }
    const auto encoded = platform::Codec::forCodePage(form.codePage)->encode(text, nullptr);
    EXPECT_TRUE(encoded.has_value());
    return encoded.value_or(QByteArray());
}

// Sets the system's ANSI code page for the form, and 1252 again at the end.
class CodePageScope {
public:
    explicit CodePageScope(int codePage) { set(codePage); }
    ~CodePageScope() { set(1252); }

private:
    static void set(int codePage)
    {
        platform::registry::Value acp;
        acp.text = QString::number(codePage);
        EXPECT_TRUE(platform::registry::setValue(
                        QStringLiteral("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage"),
                        QStringLiteral("ACP"), acp)
                        .has_value());
    }
};

} // namespace qorrin::test
