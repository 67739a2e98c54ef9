#include "qorrin/mCommandLine.h"
#include "qorrin/tests/QorrinTest.h"

#include <gtest/gtest.h>

namespace {

class QorrinCommandLine : public qorrin::test::QorrinTest {};

TEST_F(QorrinCommandLine, SwitchesAsOneTable)
{
    put(QStringLiteral("TC\\wincmd.ini"), "[user]\r\n");
    struct Case {
        QStringList arguments;
        int mode;
        bool visible;
        QString file;
    };
    const QString ini = QStringLiteral("C:\\TC\\wincmd.ini");
    const Case cases[] = {
        {{"/s", "/i=C:\\TC\\wincmd.ini"}, 1, true, ini},
        {{"/i=C:\\TC\\wincmd.ini", "/s"}, 1, true, ini},
        // Only the file: the stored mode decides.
        {{"/i=C:\\TC\\wincmd.ini"}, 0, true, ini},
        {{"/S"}, 1, true, {}},
        {{"/start"}, 0, true, {}},
        {{"/sox"}, 1, false, {}},
        {{"/d", "/e"}, 3, true, {}},
        {{"/do", "/e"}, 3, true, {}},
        {{"/e", "/DO"}, 2, false, {}},
        {{"/eo"}, 3, false, {}},
        // Elements that are not switches are ignored.
        {{"e", "C:\\x.ini", "/x"}, 0, true, {}},
        {{}, 0, true, {}},
        // The rest of an "i=" element is the path, slashes and blanks included.
        {{"/i=C:\\My Files/a.ini "}, 0, true, QStringLiteral("C:\\My Files/a.ini")},
        // Switches joined in one argument, as button bars pass them.
        {{"/s/i=C:\\TC\\wincmd.ini"}, 1, true, ini},
        {{"/I=C:\\TC\\wincmd.ini/DO"}, 2, false, ini},
        {{"/d/e"}, 3, true, {}},
        {{"/eo/sox"}, 1, false, {}},
        {{"/i=C:\\TC\\wincmd.ini/start"}, 0, true, QStringLiteral("C:\\TC\\wincmd.ini/start")},
        // Stored forms are expanded.
        {{"/i=%Commander_Path%\\wincmd.ini"}, 0, true, ini},
        // A missing file is still the choice; the first activation looks further.
        {{"/i=C:\\none.ini", "/d"}, 2, true, QStringLiteral("C:\\none.ini")},
    };
    qputenv("Commander_Path", "C:\\TC");
    for (const Case& c : cases) {
        const qorrin::CommandLineChoice choice = qorrin::ParseCommandLine(c.arguments);
        EXPECT_EQ(choice.Mode, c.mode) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(choice.ModeSwitchVisible, c.visible) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(choice.HostSettingsFile, c.file) << c.arguments.join(' ').toStdString();
    }
}

TEST_F(QorrinCommandLine, HostFormPathsComeInWindowsForm)
{
    const QString host = sandbox.path(QStringLiteral("c/TC/wincmd.ini"));
    const qorrin::CommandLineChoice choice = qorrin::ParseCommandLine({QStringLiteral("/i=") + host});
    EXPECT_EQ(choice.HostSettingsFile, QStringLiteral("C:\\TC\\wincmd.ini"));

    // A host-form path runs to the end of its argument, "/s" and "/d" in it too.
    const QString odd = sandbox.path(QStringLiteral("c/TC/s/d"));
    const qorrin::CommandLineChoice joined = qorrin::ParseCommandLine({QStringLiteral("/e/i=") + odd});
    EXPECT_EQ(joined.Mode, 3);
    EXPECT_EQ(joined.HostSettingsFile, QStringLiteral("C:\\TC\\s\\d"));
}

} // namespace
