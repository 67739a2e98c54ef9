#pragma once

#include "catalogue/HotkeySettings.h"
#include "catalogue/cIncFile.h"
#include "catalogue/tests/TestOwner.h"
#include "common/cProfile.h"
#include "common/frmProgress.h"
#include "common/mSettings.h"
#include "testsupport/editor/HostFixture.h"
#include "platform/ini/profile.h"

namespace orvane::test {

// The example host in C:\TC\ with its settings file in use, the program
// "Fennox" with its English texts, and a catalogue with a test owner.
class CatalogueFixture : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        program.section = program.title = QStringLiteral("Fennox");
        CreateProfile(program.section);
        program.defaultStrings.insert(3250, QStringLiteral("Reading... Please wait."));
        program.defaultStrings.insert(3251, QStringLiteral("Saving... Please wait."));
        const std::pair<int, QString> english[] = {{404, "Ctrl"}, {405, "Alt"}, {406, "Shift"},
                                                   {416, "Win"},  {411, "Num"}, {430, EnglishGrayKeyList}};
        for (const auto& [id, text] : english)
            program.defaultStrings.insert(id, text);
        WincmdIni = QStringLiteral("C:\\TC\\wincmd.ini");
        file.UpdateLocalizedConstants();
    }
    void TearDown() override
    {
        UnloadProgressWindow();
        HostFixture::TearDown();
    }

    // The load road's reading steps.
    void load(const QString& commands, const QStringList& userCommandFiles)
    {
        file.ReadTotalcmdInc(commands);
        file.RemoveCommandsWithParameters();
        for (const QString& userCommands : userCommandFiles)
            file.ReadExtendedCommand(userCommands);
        file.CreateCategoryList();
    }

    // A small catalogue: 0 category "Cat", 1 cm_Foo (123), 2 cm_Bar (2001),
    // 3 the category of tools.ini, 4 em_tool.
    void loadSmall()
    {
        load(put("TC\\small.inc", "[_____Cat_____]=0\r\ncm_Foo=123;Foo\r\ncm_Bar=2001;Bar\r\n"
                                  "[_____Params_____]=0\r\ncd ..=-2;up\r\n"),
             {put("TC\\tools.ini", "[em_tool]\r\ncmd=notepad.exe\r\n")});
    }

    // The file under C:\ as the disk holds it, pending writes included.
    QByteArray onDisk(const QString& name)
    {
        EXPECT_TRUE(platform::profile::flushAll().has_value());
        return sandbox.readFile(QStringLiteral("c/") + QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')));
    }

    const CommandRecord& record(int index) const { return cIncFileTestPeer::Record(file, index); }

    TestOwner owner;
    cIncFile file{owner};
};

} // namespace orvane::test
