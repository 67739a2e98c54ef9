#pragma once

#include "testsupport/editor/HostFixture.h"
#include "platform/ini/profile.h"
#include "tamrel/shared/mWcxFtpIni.h"
#include "wendry/cDefaultStrings.h"
#include "wendry/cSectionsData.h"

#include <QStringList>

namespace orvane::test {

// A settings file in one of the forms users have it: lines joined by the
// form's line end, encoded.
struct HostFileForm {
    const char* name;
    const char* eol;
    QByteArray (*encode)(const QString& text);
    bool lastLineEnds = true;

    QByteArray bytes(const QStringList& lines) const
    {
        return encode(lines.join(QLatin1String(eol)) + QLatin1String(lastLineEnds ? eol : ""));
    }
};

inline QByteArray Utf16WithMark(const QString& text)
{
    QByteArray bytes("\xFF\xFE");
    for (const QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

inline QByteArray Utf8WithMark(const QString& text)
{
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

// Wendry in the sandbox: the example host in C:\TC\, Wendry's section and
// title, the texts its messages use, and a pair of host files of the test's
// own under C:\H\ (put with putHost).
class WendryTest : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        program.section = QStringLiteral("Wendry");
        program.title = QStringLiteral("Orvane TC Wendry");
        program.defaultStrings.insert(3021, QStringLiteral("Cannot find this file"));
        program.defaultStrings.insert(3045, QStringLiteral("Cannot find Total Commander settings file [Wcx_ftp.ini]"));
        const wendry::cDefaultStrings own;
        for (const int id : {3952, 3953, 3954, 3955})
            program.defaultStrings.insert(id, own.GetDefaultString(id));
        tamrel::WcxftpIni.clear();
        tamrel::UserDefinedWcxftp = kMarker;
    }

    // Writes the two host files; earlier writes reach the disk first.
    void putHost(const QByteArray& wincmdText, const QByteArray& wcxftpText = {})
    {
        EXPECT_TRUE(platform::profile::flushAll().has_value());
        put(QStringLiteral("H\\wincmd.ini"), wincmdText);
        put(QStringLiteral("H\\wcx_ftp.ini"), wcxftpText);
    }
    QByteArray hostFile(const char* name)
    {
        EXPECT_TRUE(platform::profile::flushAll().has_value());
        return sandbox.readFile(QStringLiteral("c/H/") + QLatin1String(name));
    }
    // The section's lines as the file holds them, joined by "\n"; empty for
    // a missing or empty section.
    static QString lines(const QString& section, const QString& file)
    {
        return platform::profile::readSection(section, 0x7FFFFFFF, file).split(QChar(0), Qt::SkipEmptyParts)
            .join(QLatin1Char('\n'));
    }

    const QString wincmd = QStringLiteral("C:\\H\\wincmd.ini");
    const QString wcxftp = QStringLiteral("C:\\H\\wcx_ftp.ini");
    wendry::cSectionsData sections;
};

} // namespace orvane::test
