#pragma once

#include <QByteArray>
#include <QStringList>

#include "platform/ini/profile.h"
#include "platform/ui/testing/scripted_responder.h"
#include "tamrel/cScriptParser.h"
#include "tamrel/tests/TamrelTest.h"
#include "testsupport/editor/HostFixture.h"

#include <vector>

namespace tamrel::test {

// Tamrel with a sandbox copy of the example host in C:\TC (its wincmd.ini and
// wcx_ftp.ini the files in use, C:\TC the host folder) and the script's waits,
// closes and starts recorded instead of done.
class ScriptTest : public TamrelTest {
protected:
    void SetUp() override
    {
        TamrelTest::SetUp();
        program.title = QStringLiteral("Tamrel");
        orvane::test::copyExampleHost(sandbox, QStringLiteral("c/TC"));
        WincmdIni = QStringLiteral("C:\\TC\\wincmd.ini");
        WcxftpIni = QStringLiteral("C:\\TC\\wcx_ftp.ini");
        CommanderPath = QStringLiteral("C:\\TC\\");
        CurrentCommanderPath = QStringLiteral("C:\\TC");
        wincmdBefore = wincmd();
        wcxftpBefore = wcxftp();
        m_saved = SetScriptHostActions({[this](double ms) { waits.push_back(ms); },
                                        [this](double) {
                                            closes.push_back(closeResult);
                                            return closeResult;
                                        },
                                        [this](const QStringList& arguments, double) {
                                            starts.push_back(arguments);
                                            return StartCommanderResult::Started;
                                        }});
    }
    void TearDown() override
    {
        SetScriptHostActions(m_saved);
        TamrelTest::TearDown();
    }

    // Writes the script as C:\Scripts\test.quib (lines joined by CR LF) and runs it.
    bool run(const QStringList& lines, const QString& name = {}, const QString& keep = {})
    {
        scriptPath = put(QStringLiteral("Scripts\\test.quib"), lines.join(QStringLiteral("\r\n")).toUtf8());
        cScriptParser parser;
        parser.RunScript(scriptPath, name, keep);
        return parser.ScriptExecuted;
    }
    QByteArray onDisk(const QString& relative)
    {
        EXPECT_TRUE(platform::profile::flushAll().has_value());
        return sandbox.readFile(relative);
    }
    QByteArray wincmd() { return onDisk(QStringLiteral("c/TC/wincmd.ini")); }
    QByteArray wcxftp() { return onDisk(QStringLiteral("c/TC/wcx_ftp.ini")); }

    // The script-error message for a line.
    QString scriptError(int line, const QString& text) const
    {
        return QStringLiteral("There is an error in file \"%1\"\n\nLine: %2 --> %3").arg(scriptPath).arg(line).arg(text);
    }

    QByteArray wincmdBefore, wcxftpBefore;
    QString scriptPath;
    std::vector<double> waits;
    std::vector<QStringList> starts;
    std::vector<CloseCommanderResult> closes;
    CloseCommanderResult closeResult = CloseCommanderResult::Closed;

private:
    ScriptHostActions m_saved;
};

} // namespace tamrel::test
