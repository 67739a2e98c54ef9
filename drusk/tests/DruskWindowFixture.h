#pragma once

#include <QFile>
#include <QStringList>

#include "drusk/DruskProgram.h"
#include "drusk/frmMain.h"
#include "drusk/mMenuFile.h"
#include "platform/core/paths.h"
#include "platform/ui/testing/scripted_responder.h"
#include "testsupport/editor/HostFixture.h"
#include "testsupport/editor/ProgramRun.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace drusk::test {

// Drusk started in-process on the example host (C:\TC\, found through the
// suite settings' TCInstallDir and UserDefinedWincmd), its window not
// maximised. start() runs the program as main() does; the window closes at
// the end of the test, its questions answered by `script`.
class DruskWindowTest : public orvane::test::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        putSettings(commonSettings() + "[Drusk]\r\nMainWindowMaxmized=0\r\n");
    }
    void TearDown() override
    {
        stop();
        HostFixture::TearDown();
    }

    static QByteArray commonSettings()
    {
        return "[Common]\r\nTCInstallDir=C:\\TC\\\r\nUserDefinedWincmd=C:\\TC\\wincmd.ini\r\n";
    }

    // Starts Drusk with this command line (as main() joins it).
    frmMain& start(const QString& commandLine = QString())
    {
        program = std::make_unique<Program>(commandLine);
        run = std::make_unique<orvane::test::ProgramRun>(*program);
        return *program->Window();
    }
    // Closes the window (a changed document asks; `script` answers) and ends the program.
    void stop()
    {
        run.reset();
        program.reset();
    }
    frmMain& window() const { return *program->Window(); }

    // The first item with this caption (a separator by "-", in tree order of addition).
    platform::ui::Node find(const QString& text) const
    {
        for (const platform::ui::Node& node : window().TreeView1->nodes())
            if ((node->tag().toString() == TagSeparator ? QStringLiteral("-") : node->text()) == text)
                return node;
        return {};
    }
    // Selects that item and clicks it, as the user does.
    void click(const QString& text)
    {
        const platform::ui::Node node = find(text);
        ASSERT_TRUE(node) << text.toStdString();
        window().TreeView1->setSelectedItem(node);
        emit window().TreeView1->nodeClick(node);
    }

    // A file's bytes by its Windows path (letter case resolved as the programs do).
    QByteArray bytesOf(const QString& windowsPath) const
    {
        const auto host = platform::resolveHostPath(windowsPath);
        if (!host)
            return {};
        QFile file(*host);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The tree as "tag:text" lines, two blanks per level.
    QStringList treeLines() const
    {
        QStringList out;
        std::function<void(const platform::ui::Node&, int)> walk = [&](const platform::ui::Node& node, int depth) {
            out << QString(depth * 2, QLatin1Char(' ')) + node->tag().toString() + QLatin1Char(':') + node->text();
            for (const auto& child : node->childNodes())
                walk(child, depth + 1);
        };
        const platform::ui::Node& root = window().Document->mtvRootNode;
        if (root && root->isValid())
            for (const auto& child : root->childNodes())
                walk(child, 0);
        return out;
    }

    platform::ui::ScriptedResponder script;
    std::unique_ptr<Program> program;
    std::unique_ptr<orvane::test::ProgramRun> run;
};

} // namespace drusk::test
