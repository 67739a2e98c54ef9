#include "qorrin/tests/QorrinTest.h"

#include "common/globals.h"
#include "platform/core/fileio.h"
#include "platform/ui/testing/scripted_responder.h"
#include "qorrin/mExtendedCommands.h"

#include <gtest/gtest.h>

namespace qorrin::test {
namespace {

using platform::ui::Answer;
using platform::ui::ScriptedResponder;

const QString kTitle = QStringLiteral("Orvane TC Lumbrel");

class ExtendedCommandsTest : public QorrinTest {
protected:
    QByteArray disk(const QString& name) { return sandbox.readFile(QStringLiteral("c/TC/") + name); }
    ExtendedCommand command(const QString& name)
    {
        ExtendedCommand c;
        c.Name = name;
        for (QString* f : {&c.Cmd, &c.Param, &c.Path, &c.Iconic, &c.Menu, &c.Button})
            *f = DataNotFoundString;
        return c;
    }
};

TEST_F(ExtendedCommandsTest, NamingRules)
{
    const std::pair<const char*, const char*> names[] = {
        {"my tool", "em_my_tool"}, {"EM_Tool", "EM_Tool"}, {"em tool", "em_em_tool"}, {"em_x", "em_x"}};
    for (const auto& [in, out] : names)
        EXPECT_EQ(MakeExtendedCommandName(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;

    auto item = [](const char* key, const char* caption, bool isCommand = true) {
        return NamedItem{QString::fromLatin1(key), QString::fromLatin1(caption), isCommand};
    };
    const QString a = QStringLiteral("em_a");
    // Usercmd.ini's and the companion's commands share one walk.
    EXPECT_EQ(MakeUniqueCommandName(a, {}, {item("k1", "em_a"), item("k2", "em_a_(2)")}, 3), QStringLiteral("em_a_(3)"));
    EXPECT_EQ(MakeUniqueCommandName(a, {}, {item("k1", "EM_A_(2)")}, 3), a);
    EXPECT_EQ(MakeUniqueCommandName(a, QStringLiteral("K1"), {item("k1", "EM_A")}, 3), a);
    EXPECT_EQ(MakeUniqueCommandName(a, {}, {item("Usercmd.ini", "em_a", false)}, 3), a);
    EXPECT_EQ(MakeUniqueCommandName(a, {}, {item("k1", "em_a")}, 1), a);
}

TEST_F(ExtendedCommandsTest, NewFileLayout)
{
    ExtendedCommandFile file;
    file.ReadLines({QStringLiteral("; top"), QStringLiteral("[em_old]"), QStringLiteral("cmd=x"),
                    QStringLiteral("   ; indented between")});
    ExtendedCommand a = command(QStringLiteral("em_a"));
    a.Button = QStringLiteral("a.ico,2");
    a.Cmd = QStringLiteral(" lead.exe");
    a.Param = QString();
    a.Menu = QStringLiteral("\"tip\"");
    a.Iconic = QStringLiteral("-1");
    ExtendedCommand b = command(QStringLiteral("em_b"));
    b.Param = QString();
    // em_old is gone from the tree: its section goes with it.
    EXPECT_EQ(file.Compose({a, b}),
              QStringLiteral("; top\r\n   ; indented between\r\n"
                             "[em_a]\r\ncmd=\" lead.exe\"\r\niconic=-1\r\nmenu=\"\"tip\"\"\r\nbutton=a.ico,2\r\n\r\n\r\n"
                             "[em_b]\r\n\r\n\r\n"));
}

TEST_F(ExtendedCommandsTest, WhatTheEditorDidNotChangeIsKept)
{
    const QString path = put(QStringLiteral("TC\\Usercmd.ini"),
                             "[Configuration]\r\nSetting=1\r\n\r\n"
                             "[em_keep]\r\nParam = /s\r\nCMD=\"keep.exe\"\r\nhotkey=F5\r\n\r\n"
                             "; about em_edit\r\n"
                             "[em_edit]\r\ncmd=old.exe\r\nplugin=yes\r\nmenu=tip\r\n"
                             "[em_gone]\r\ncmd=gone.exe\r\n"
                             "[EM_KEEP]\r\ncmd=second.exe\r\n");
    ExtendedCommandFile file;
    file.Read(path);
    std::vector<ExtendedCommand> commands = file.Commands();
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].Cmd, QStringLiteral("keep.exe"));
    EXPECT_EQ(commands[0].Param, QStringLiteral("/s"));
    commands[1].Cmd = QStringLiteral("new.exe");
    commands.erase(commands.begin() + 2);
    ExtendedCommand added = command(QStringLiteral("em_new"));
    added.Cmd = QStringLiteral("n.exe");
    commands.push_back(added);

    ASSERT_TRUE(WriteExtendedCommands(path, file, commands, kTitle));
    EXPECT_EQ(disk(QStringLiteral("Usercmd.ini")),
              QByteArray("; about em_edit\r\n"
                         "[em_keep]\r\nParam = /s\r\nCMD=\"keep.exe\"\r\nhotkey=F5\r\n\r\n\r\n"
                         "[em_edit]\r\ncmd=new.exe\r\nmenu=tip\r\nplugin=yes\r\n\r\n\r\n"
                         "[em_new]\r\ncmd=n.exe\r\n\r\n\r\n"
                         "[Configuration]\r\nSetting=1\r\n\r\n\r\n"
                         "[EM_KEEP]\r\ncmd=second.exe\r\n\r\n\r\n"));
}

TEST_F(ExtendedCommandsTest, MarkedFilesKeepTheirEncoding)
{
    const QString u8 = put(QStringLiteral("TC\\u8.ini"), "\xEF\xBB\xBF[em_\xC3\xA9]\r\ncmd=\xE2\x82\xAC.exe\r\n");
    QByteArray u16("\xFF\xFE", 2);
    for (char ch : QByteArray("[em_a]\r\ncmd=x\r\n"))
        u16 += QByteArray(1, ch) + QByteArray(1, '\0');
    const QString w = put(QStringLiteral("TC\\u16.ini"), u16);
    for (const QString& path : {u8, w}) {
        ExtendedCommandFile file;
        file.Read(path);
        std::vector<ExtendedCommand> commands = file.Commands();
        ASSERT_EQ(commands.size(), 1u) << path.toStdString();
        commands[0].Menu = QStringLiteral("\u0416");
        ASSERT_TRUE(WriteExtendedCommands(path, file, commands, kTitle));
        ExtendedCommandFile back;
        back.Read(path);
        EXPECT_EQ(back.Encoding, file.Encoding) << path.toStdString();
        ASSERT_EQ(back.Commands().size(), 1u);
        EXPECT_EQ(back.Commands()[0].Menu, QStringLiteral("\u0416"));
        EXPECT_EQ(back.Commands()[0].Name, file.Commands()[0].Name);
    }
    EXPECT_TRUE(disk(QStringLiteral("u8.ini")).startsWith("\xEF\xBB\xBF[em_\xC3\xA9]\r\ncmd=\xE2\x82\xAC.exe\r\nmenu=\xD0\x96\r\n"));
    EXPECT_TRUE(disk(QStringLiteral("u16.ini")).startsWith(QByteArray("\xFF\xFE[\0e\0m\0", 8)));
}

TEST_F(ExtendedCommandsTest, AnsiLossIsAskedAboutFirst)
{
    const QByteArray old("[em_a]\r\ncmd=x\r\n");
    const QString path = put(QStringLiteral("TC\\Usercmd.ini"), old);
    ExtendedCommandFile file;
    file.Read(path);
    std::vector<ExtendedCommand> commands = file.Commands();
    commands[0].Menu = QStringLiteral("\u0416");
    {
        ScriptedResponder script;
        script.expectMessage(QStringLiteral("U+0416"), Answer::Cancel);
        EXPECT_FALSE(WriteExtendedCommands(path, file, commands, kTitle));
    }
    EXPECT_EQ(disk(QStringLiteral("Usercmd.ini")), old);
    {
        ScriptedResponder script;
        script.expectMessage(QStringLiteral("U+0416"), Answer::OK);
        EXPECT_TRUE(WriteExtendedCommands(path, file, commands, kTitle));
    }
    EXPECT_EQ(disk(QStringLiteral("Usercmd.ini")), QByteArray("[em_a]\r\ncmd=x\r\nmenu=?\r\n\r\n\r\n"));
}

TEST_F(ExtendedCommandsTest, FailedWriteKeepsTheOldFileAndIsReported)
{
    const QByteArray old("[em_a]\r\ncmd=x\r\n");
    const QString path = put(QStringLiteral("TC\\Usercmd.ini"), old);
    ExtendedCommandFile file;
    file.Read(path);
    std::vector<ExtendedCommand> commands = file.Commands();
    commands[0].Cmd = QStringLiteral("y");
    ScriptedResponder script;
    script.expectMessage(QStringLiteral("I/O error!\r\n"), Answer::OK);
    platform::failNextAtomicWriteAt(platform::WriteStep::Write);
    EXPECT_FALSE(WriteExtendedCommands(path, file, commands, kTitle));
    EXPECT_EQ(disk(QStringLiteral("Usercmd.ini")), old);
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_TRUE(script.messages()[0].text.endsWith(path));
    EXPECT_EQ(script.messages()[0].title, kTitle);
}

} // namespace
} // namespace qorrin::test
