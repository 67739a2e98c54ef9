#include "common/mSettingsFileCheck.h"
#include "common/tests/printers.h"
#include "platform/core/paths.h"
#include "testsupport/editor/HostFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using orvane::test::HostFixture;

class SettingsFileCheckTest : public HostFixture {};

TEST_F(SettingsFileCheckTest, OnlyAReadableFileWithAHostSectionOrNothingIsASettingsFile)
{
    const QString notOfKind = QStringLiteral("%s lacks the host's sections");
    const QString pipe = QStringLiteral("C:\\pipe.ini");
    ASSERT_EQ(mkfifo(QFile::encodeName(sandbox.path(QStringLiteral("c/pipe.ini"))).constData(), 0600), 0);
    struct Row {
        const char* name;
        QByteArray bytes; // none: the file is not written
        QString path;
        bool settingsFile;
        bool ftpFile;
        QString reason; // a piece of the failure's text
    };
    const std::vector<Row> rows = {
        {"empty", "", "C:\\empty.ini", true, true, {}},
        {"only a byte-order mark", "\xEF\xBB\xBF", "C:\\bom.ini", true, true, {}},
        {"a host section, any case and blanks", "; x\r\n[ layout ]\r\nA=1\r\n", "C:\\wincmd.ini", true, true, {}},
        {"a section the caller adds", "[Shortcuts]\r\nF2=cm_x\r\n", "C:\\keys.ini", true, true, {}},
        {"a button bar", "[Buttonbar]\r\nButtoncount=1\r\nbutton1=x.exe\r\n", "C:\\some.bar", false, true,
         "C:\\some.bar lacks the host's sections"},
        {"no sections at all", "just text\r\n", "C:\\text.ini", false, true, "C:\\text.ini lacks"},
        {"missing", {}, "C:\\gone.ini", false, false, "gone.ini"},
        {"a pipe", {}, pipe, false, false, "pipe.ini"},
    };
    QStringList sections = HostSettingsSections();
    sections << QStringLiteral("Shortcuts");
    for (const Row& row : rows) {
        if (!row.bytes.isNull())
            put(row.path.mid(3), row.bytes);
        const platform::Result<> settings = CheckSettingsFileKind(row.path, sections, notOfKind);
        EXPECT_EQ(settings.has_value(), row.settingsFile) << row.name;
        if (!settings)
            EXPECT_TRUE(settings.error().contains(row.reason)) << row.name << ": " << settings.error().toStdString();
        EXPECT_EQ(CheckFtpSettingsFileKind(row.path).has_value(), row.ftpFile) << row.name;
    }
    EXPECT_TRUE(CheckFtpSettingsFileKind(QString()));
}

} // namespace
