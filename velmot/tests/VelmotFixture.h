#pragma once

#include <QFile>
#include <QHash>
#include <QStringList>

#include "common/globals.h"
#include "platform/core/paths.h"
#include "platform/ini/profile.h"
#include "platform/ui/testing/scripted_responder.h"
#include "testsupport/editor/FakeHost.h"
#include "testsupport/editor/HostFixture.h"
#include "testsupport/editor/ProgramRun.h"
#include "velmot/VelmotProgram.h"
#include "velmot/frmMain.h"
#include "velmot/mProgramSettings.h"

#include <memory>

namespace velmot::test {

// Velmot started in-process on the example host (C:\TC\, found through the
// suite settings' TCInstallDir and UserDefinedWincmd), its window not
// maximised, the suite's toolbar icon library in use. start() runs the
// program as main() does; the window closes at the end of the test, its
// questions answered by `script`.
class VelmotWindowTest : public orvane::test::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        program.section = QStringLiteral("Velmot");
        putSettings(commonSettings() + "[Velmot]\r\nMainWindowMaxmized=0\r\n");
    }
    void TearDown() override
    {
        stop();
        HostFixture::TearDown();
    }
    static QByteArray commonSettings()
    {
        return "[Common]\r\nTCInstallDir=C:\\TC\\\r\nUserDefinedWincmd=C:\\TC\\wincmd.ini\r\nTCRestartDelay=20\r\n"
               "ToolbarIconLib=" + QByteArray(ORVANE_TOOLBAR_ICON_LIBRARY_WINDOWS) + "\r\n";
    }
    frmMain& start(const QString& commandLine = QString())
    {
        velmotProgram = std::make_unique<Program>(commandLine);
        run = std::make_unique<orvane::test::ProgramRun>(*velmotProgram);
        return *velmotProgram->Window();
    }
    void stop()
    {
        run.reset();
        velmotProgram.reset();
    }
    frmMain& window() const { return *velmotProgram->Window(); }
    QByteArray bytesOf(const QString& windowsPath) const
    {
        EXPECT_TRUE(platform::profile::flushAll().has_value());
        const auto host = platform::resolveHostPath(windowsPath);
        if (!host)
            return {};
        QFile file(*host);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A bar file as the host reads it: "Buttoncount=N", then for each
    // position its keys in the order button, cmd, param, path, iconic, menu,
    // each with its value as the file holds it (the first copy of a key
    // wins), CR LF after each. For saves whose lines keep their places.
    QByteArray barAsHostReads(const QString& windowsPath) const
    {
        EXPECT_TRUE(platform::profile::flushAll().has_value());
        QHash<QString, QString> values;
        for (const QString& line : platform::profile::readSectionLines(QStringLiteral("Buttonbar"), windowsPath)) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            if (equals > 0 && !values.contains(line.left(equals).trimmed().toLower()))
                values.insert(line.left(equals).trimmed().toLower(), line.mid(equals + 1));
        }
        const QString count = values.value(QStringLiteral("buttoncount"));
        QString out = QStringLiteral("Buttoncount=") + count + QStringLiteral("\r\n");
        for (int n = 1; n <= count.toInt(); ++n)
            for (const char* field : {"button", "cmd", "param", "path", "iconic", "menu"}) {
                const QString key = QLatin1String(field) + QString::number(n);
                if (values.contains(key))
                    out += key + QLatin1Char('=') + values.value(key) + QStringLiteral("\r\n");
            }
        return out.toLocal8Bit();
    }
    // The children of a node as "tag:text".
    static QStringList children(const platform::ui::Node& node)
    {
        QStringList out;
        for (const platform::ui::Node& child : node->childNodes())
            out << child->tag().toString() + QLatin1Char(':') + child->text().trimmed();
        return out;
    }
    // A change of the bar that holds the first item, as an edit makes it.
    void changeMainBar()
    {
        frmMain& w = window();
        w.mtvSelectedNode = w.mtvRootNode->child();
        w.mnuEditAddseparator_Click();
    }

    // The item of the bar captioned `text`; a failure where there is none.
    platform::ui::Node named(const platform::ui::Node& bar, const QString& text) const
    {
        for (const platform::ui::Node& child : bar->childNodes())
            if (child->text().trimmed() == text)
                return child;
        ADD_FAILURE() << "no item " << text.toStdString();
        return {};
    }
    // The item selected as a click on it selects it.
    void select(const platform::ui::Node& node)
    {
        window().mtvSelectedNode = node;
        window().TreeView1->setSelectedItem(node);
        window().TreeView1_NodeClick(node);
    }
    // The captions of the bar's items.
    static QStringList texts(const platform::ui::Node& bar)
    {
        QStringList out;
        if (bar)
            for (const platform::ui::Node& child : bar->childNodes())
                out << child->text().trimmed();
        return out;
    }

    platform::ui::ScriptedResponder script;
    std::unique_ptr<Program> velmotProgram;
    std::unique_ptr<orvane::test::ProgramRun> run;
};

} // namespace velmot::test
