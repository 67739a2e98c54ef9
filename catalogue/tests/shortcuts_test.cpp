/*
 * Checks how hotkeys and aliases get from the default-hotkeys file and the host's ini file into
 * the catalogue, and how SaveHotkeys merges them back. Most tests write a host file, call
 * ReadCurrentShortcuts, edit rows, save, and compare the bytes on disk. Reading comes first
 * because a save compares three states: the file as read, the file as it is now, and the
 * catalogue. The later tests pin down that lines the user did not edit stay as they are, whatever
 * their encoding, their line ends or the changes another program made meanwhile.
 */
#include "catalogue/tests/CatalogueFixture.h"
#include "common/tests/printers.h"
#include "platform/core/codec.h"
#include "platform/core/registry.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

using orvane::test::CatalogueFixture;

// The three hotkey fields and the flag of a row, as one text.
QString Fields(const CommandRecord& r)
{
    return r.DefaultHotkeys + QLatin1Char('|') + r.UserHotkeys + QLatin1Char('|') + r.Aliases
         + (r.HasHotkey ? QStringLiteral("|has") : QString());
}

// Rows of the example catalogue are found by command name. Tests on the small catalogue use
// indexes instead: 0 is the category Cat, 1 cm_Foo with code 123, 2 cm_Bar with code 2001 and 4
// em_tool, which has no code.
class ShortcutTest : public CatalogueFixture {
protected:
    void loadExample() { load("C:\\TC\\TOTALCMD.INC", {"C:\\TC\\usercmd.ini"}); }
    QString fieldsOf(const QString& command) { return Fields(record(file.FindCommand(command))); }
};

TEST_F(ShortcutTest, DefaultHotkeysFile)
{
    loadExample();
    // No setting, no file at the default place: nothing changes.
    file.ReadDefaultShortcuts();
    EXPECT_EQ(fieldsOf("cm_SrcTree"), "---|---|---");

    // The default place.
    put("Program\\Data Files\\tc default hotkeys.hky", "[TC Default Hotkeys]\r\ncm_SrcTree=Ctrl + F8\r\n");
    file.ReadDefaultShortcuts();
    EXPECT_EQ(fieldsOf("cm_SrcTree"), "Ctrl + F8|---|---|has");

    // A file the setting names through "kelvaro:\"; a command on two lines
    // keeps the later one; values stay as written, quotes removed.
    putSettings("[Fennox]\r\nDefaultHotKeysDataFile=kelvaro:\\Data\\my.hky\r\n");
    // "kelvaro:\" stands for the program folder here. A line may name its command by name, by
    // decimal code or by "$" and hexadecimal digits: $12D is 301, the code of cm_SrcShort, so F3
    // replaces the value two lines above it. Only the first "=" divides a line, which lets the
    // value for 300 hold two hotkeys. An unknown command and a line without "=" are passed over.
    put("Program\\Data\\my.hky", "[TC Default Hotkeys]\r\n"
                                 "cm_SrcTree=Ctrl + F9\r\n"
                                 "300 = Alt + F1 = ctrl + shift + F1\r\n"
                                 "cm_Unknown=F9\r\n"
                                 "cm_SrcShort=\"Ctrl + F1\"\r\n"
                                 "$12D=F3\r\n"
                                 "no line\r\n");
    file.ReadDefaultShortcuts();
    // A second read replaces the earlier default: Ctrl + F8 is gone, not joined by Ctrl + F9.
    EXPECT_EQ(fieldsOf("cm_SrcTree"), "Ctrl + F9|---|---|has");
    EXPECT_EQ(fieldsOf("cm_SrcComments"), "Alt + F1 = ctrl + shift + F1|---|---|has");
    EXPECT_EQ(fieldsOf("cm_SrcShort"), "F3|---|---|has");
    EXPECT_EQ(fieldsOf("cm_SrcLong"), "---|---|---");
}

TEST_F(ShortcutTest, ExampleHostShortcuts)
{
    loadExample();
    file.ReadCurrentShortcuts();
    // By name, decimal and "$" code; Win from [ShortcutsWin], after the
    // hotkeys of [Shortcuts].
    EXPECT_EQ(fieldsOf("cm_SrcTree"), "---|Ctrl + D|---|has");
    EXPECT_EQ(fieldsOf("cm_SrcThumbs"), "---|Ctrl + Shift + F1|---|has");
    EXPECT_EQ(fieldsOf("cm_SearchFor"), "---|Alt + F7 = Win + F|find|has");
    EXPECT_EQ(fieldsOf("cm_CompareDirs"), "---|Ctrl + Alt + C|cmp|has");
    EXPECT_EQ(fieldsOf("em_notes"), "---|Alt + Shift + N|notes|has");
    EXPECT_EQ(fieldsOf("em_console"), "---|Ctrl + Win + E|---|has");
    EXPECT_EQ(fieldsOf("cm_MultiRenameFiles"), "---|F2|---|has");
    EXPECT_EQ(fieldsOf("cm_SrcLong"), "---|---|---");
    // The line list holds [ShortcutsWin]: the program takes its save mode from it.
    ASSERT_EQ(Profile->SectionKeysNameAndValueCount, 1);
    // This is the line behind the Win + F of cm_SearchFor. The key is stored without a Win
    // modifier, since the section itself implies it.
    EXPECT_EQ(Profile->SectionKeysNameAndValueList(0), "F=cm_SearchFor");
}

TEST_F(ShortcutTest, FirstLineOfAKeyCountsAndEmptyCommandsAreNoError)
{
    loadSmall();
    // Keys are compared without regard to case, and the first line of a key decides. "c+f5" and
    // "FOO" therefore give cm_Bar nothing, and neither does the second C+X: the unknown command
    // before it already holds that key. F5 in [ShortcutsWin] is a different hotkey, Win + F5.
    put("TC\\wincmd.ini", "[Shortcuts]\r\nC+F5=cm_Foo\r\nc+f5=cm_Bar\r\nC+INS=\r\nA+F5=cm_Foo\r\n"
                          "C+X=cm_Unknown\r\nC+X=cm_Bar\r\nC+K=Cat\r\n"
                          "[ShortcutsWin]\r\nF5=cm_Foo\r\n"
                          "[Alias]\r\nfoo=cm_Foo\r\nFOO=cm_Bar\r\n");
    file.ReadCurrentShortcuts();
    EXPECT_EQ(Fields(record(1)), "---|Ctrl + F5 = Alt + F5 = Win + F5|foo|has");
    EXPECT_EQ(Fields(record(2)), "---|---|---");
    // A category caption names no command.
    EXPECT_EQ(Fields(record(0)), "||");
}

TEST_F(ShortcutTest, AlternateUserIniHoldsTheAliases)
{
    loadSmall();
    const QByteArray host = "[Configuration]\r\nAlternateUserIni=user.ini\r\n[Shortcuts]\r\nF5=cm_Foo\r\n"
                            "[Alias]\r\nhere=cm_Foo\r\n";
    // With user.ini named in [Configuration], the aliases come from its [Alias] section and "here"
    // in the host file counts for nothing. F5 is still read from the host file.
    put("TC\\wincmd.ini", host);
    put("TC\\user.ini", "[Alias]\r\nthere=cm_Foo\r\n");
    file.ReadCurrentShortcuts();
    EXPECT_EQ(Fields(record(1)), "---|F5|there|has");

    file.AppendAliasHotkey("more", 1);
    ASSERT_TRUE(file.SaveHotkeys(WincmdIni, 1).has_value());
    // The new alias goes to the file the aliases were read from. The host file must keep its
    // bytes, including the alias that is not used.
    EXPECT_EQ(onDisk("TC\\user.ini"), "[Alias]\r\nthere=cm_Foo\r\nmore=cm_Foo\r\n");
    EXPECT_EQ(onDisk("TC\\wincmd.ini"), host);
}

// The host file the save tables start from.
const QByteArray kEmptySections =
    "[Configuration]\r\nx=1\r\n[Shortcuts]\r\n[ShortcutsWin]\r\n[Alias]\r\n[Left]\r\npath=C:\\\r\n";

// Builds the file of kEmptySections with the three section bodies filled in; three empty arguments
// give exactly that file. A body has to end its own lines with CR LF, or the next section header
// would join its last line.
QByteArray SectionsFile(const QByteArray& shortcuts, const QByteArray& win, const QByteArray& alias)
{
    return "[Configuration]\r\nx=1\r\n[Shortcuts]\r\n" + shortcuts + "[ShortcutsWin]\r\n" + win + "[Alias]\r\n"
         + alias + "[Left]\r\npath=C:\\\r\n";
}

TEST_F(ShortcutTest, SaveModes)
{
    struct Row {
        const char* what;
        // 1 writes command names, 2 decimal codes and 3 "$" with hexadecimal digits; other numbers
        // act like 1.
        int mode;
        const char* aliasSetting; // AlwaysSaveAliasAsText; null: not set
        const char* shortcuts;
        const char* win;
        const char* alias;
    };
    // Code 123 is written as $7B and 2001 as $7D1. em_tool has no code and keeps its name in each
    // mode. The alias setting affects [Alias] alone: in mode 2 the shortcuts stay codes while the
    // alias line reads foo=cm_Foo.
    const std::vector<Row> rows = {
        {"names", 1, nullptr, "C+F5=cm_Foo\r\nS+Winamp=cm_Bar\r\nA+T=em_tool\r\n", "C+F5=cm_Foo\r\n",
         "foo=cm_Foo\r\ntool=em_tool\r\nt2=em_tool\r\n"},
        {"codes", 2, nullptr, "C+F5=123\r\nS+Winamp=2001\r\nA+T=em_tool\r\n", "C+F5=123\r\n",
         "foo=123\r\ntool=em_tool\r\nt2=em_tool\r\n"},
        {"hexadecimal codes", 3, nullptr, "C+F5=$7B\r\nS+Winamp=$7D1\r\nA+T=em_tool\r\n", "C+F5=$7B\r\n",
         "foo=$7B\r\ntool=em_tool\r\nt2=em_tool\r\n"},
        {"any other mode names", 7, nullptr, "C+F5=cm_Foo\r\nS+Winamp=cm_Bar\r\nA+T=em_tool\r\n",
         "C+F5=cm_Foo\r\n", "foo=cm_Foo\r\ntool=em_tool\r\nt2=em_tool\r\n"},
        {"aliases as text", 2, "1", "C+F5=123\r\nS+Winamp=2001\r\nA+T=em_tool\r\n", "C+F5=123\r\n",
         "foo=cm_Foo\r\ntool=em_tool\r\nt2=em_tool\r\n"},
        {"a bad setting counts as 0", 3, "yes", "C+F5=$7B\r\nS+Winamp=$7D1\r\nA+T=em_tool\r\n", "C+F5=$7B\r\n",
         "foo=$7B\r\ntool=em_tool\r\nt2=em_tool\r\n"},
    };
    loadSmall();
    // The two values end up in two sections. "Ctrl + Win + F5" is written to [ShortcutsWin] as
    // C+F5, without its Win, so the same key text can stand in both sections without a clash.
    file.SetCommandUserHotkey(1, "Ctrl + F5 = Ctrl + Win + F5");
    file.SetCommandAliasHotkey(1, "foo");
    // A key name holding "win" is no Win modifier.
    file.SetCommandUserHotkey(2, "Shift + Winamp");
    file.SetCommandUserHotkey(4, "Alt + T");
    file.SetCommandAliasHotkey(4, "tool = t2");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A case without the setting writes an empty settings file, so that the value of an
        // earlier case does not carry over.
        putSettings(row.aliasSetting ? QByteArray("[Fennox]\r\nAlwaysSaveAliasAsText=") + row.aliasSetting + "\r\n"
                                     : QByteArray());
        // Each case starts from empty sections. Lines left by the previous mode would already name
        // the right commands and be kept in their old form.
        put("TC\\wincmd.ini", kEmptySections);
        ASSERT_TRUE(file.SaveHotkeys(WincmdIni, row.mode).has_value());
        EXPECT_EQ(onDisk("TC\\wincmd.ini"), SectionsFile(row.shortcuts, row.win, row.alias));
    }

    // Nothing to write: the sections stay empty, and absent ones absent.
    for (int i = 0; i <= file.LinesCount(); ++i) {
        // "---" is the text for no value, so after this loop the catalogue has no user hotkey or
        // alias to save.
        file.SetCommandUserHotkey(i, "---");
        file.SetCommandAliasHotkey(i, "---");
    }
    // The lines name a command the catalogue knows but no longer binds, so the save removes them
    // and leaves the section headers.
    put("TC\\wincmd.ini", SectionsFile("F1=cm_Foo\r\n", "F1=cm_Foo\r\n", "x=cm_Foo\r\n"));
    ASSERT_TRUE(file.SaveHotkeys(WincmdIni, 1).has_value());
    EXPECT_EQ(onDisk("TC\\wincmd.ini"), kEmptySections);
    put("TC\\wincmd.ini", "[Left]\r\npath=C:\\\r\n");
    ASSERT_TRUE(file.SaveHotkeys(WincmdIni, 1).has_value());
    EXPECT_EQ(onDisk("TC\\wincmd.ini"), "[Left]\r\npath=C:\\\r\n");
}

TEST_F(ShortcutTest, TwoRowsOfOneHotkeyLeaveTheLaterInPlace)
{
    loadSmall();
    // Rows 1 and 2 both claim Ctrl + F5, but the file gets one C+F5 line. It stands where row 1
    // would have put it, ahead of A+F5, and names the command of row 2.
    file.SetCommandUserHotkey(1, "Ctrl + F5 = Alt + F5");
    file.SetCommandUserHotkey(2, "Ctrl + F5");
    put("TC\\wincmd.ini", kEmptySections);
    ASSERT_TRUE(file.SaveHotkeys(WincmdIni, 1).has_value());
    EXPECT_EQ(onDisk("TC\\wincmd.ini"), SectionsFile("C+F5=cm_Bar\r\nA+F5=cm_Foo\r\n", "", ""));
}

TEST_F(ShortcutTest, LinesTheCatalogueDoesNotTakeUpSurvive)
{
    const QByteArray shortcuts = "C+F5=cm_Foo\r\n"
                                 "C+U=cm_Unknown\r\n"  // no such command
                                 "C+O=em_other\r\n"    // a user command of another file
                                 "C+P=cd ..\r\n"       // a command with parameters
                                 "C+K=Cat\r\n"         // a category caption
                                 ";note\r\n"           // a comment
                                 "C+INS=\r\n"          // an empty command
                                 "c+f5=cm_Bar\r\n"     // shadowed by the first C+F5
                                 "A+T=\"cm_Gone\"\r\n" // loses to the catalogue's A+T
                                 "C+X=cm_Unknown\r\n"
                                 "C+X=cm_Bar\r\n"; // shadowed by an unknown command
    struct Row {
        const char* what;
        // Whether cm_Foo gives up its hotkey before the save. That removes the line C+F5=cm_Foo,
        // which until then shadowed c+f5=cm_Bar.
        bool deleteFoo;
        const char* expected;
    };
    // C+X=cm_Bar stays in both cases, because the unknown command ahead of it still holds the key.
    // Only a shadowed line whose first line goes is dropped with it.
    const std::vector<Row> rows = {
        // The catalogue's A+T takes the unknown command's key in its place.
        {"kept where they stand", false,
         "C+F5=cm_Foo\r\nC+U=cm_Unknown\r\nC+O=em_other\r\nC+P=cd ..\r\nC+K=Cat\r\n;note\r\n"
         "C+INS=\r\nc+f5=cm_Bar\r\nA+T=em_tool\r\nC+X=cm_Unknown\r\nC+X=cm_Bar\r\n"},
        // Without the first C+F5 the shadowed one goes too, rather than
        // becoming the binding the host uses.
        {"a shadowed line goes with its key", true,
         "C+U=cm_Unknown\r\nC+O=em_other\r\nC+P=cd ..\r\nC+K=Cat\r\n;note\r\n"
         "C+INS=\r\nA+T=em_tool\r\nC+X=cm_Unknown\r\nC+X=cm_Bar\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Loads the catalogue anew, so that the hotkeys of the previous case do not count in this
        // one.
        loadSmall();
        put("TC\\wincmd.ini", SectionsFile(shortcuts, "", "x=em_other\r\nfoo=cm_Foo\r\n"));
        file.ReadCurrentShortcuts();
        EXPECT_EQ(file.GetCommandUserHotkey(1), "Ctrl + F5");
        file.SetCommandUserHotkey(4, "Alt + T");
        if (row.deleteFoo)
            file.DeleteUserHotkey(1);
        ASSERT_TRUE(file.SaveHotkeys(WincmdIni, 1).has_value());
        // The alias of em_other, a command this catalogue does not know, survives in the same way
        // as the shortcut lines.
        EXPECT_EQ(onDisk("TC\\wincmd.ini"), SectionsFile(row.expected, "", "x=em_other\r\nfoo=cm_Foo\r\n"));
    }
}

TEST_F(ShortcutTest, LongSectionIsReadAndSavedWhole)
{
    putSettings("[Common]\r\nINISectionBufferSize=64\r\n");
    // The profile is created again after the setting is written, so that it works with the small
    // buffer size.
    CreateProfile(program.section);
    loadSmall();
    // Each "C+1=cm_Unknown" line takes 16 bytes with its line end, so the nine lines fill 144
    // bytes and the one that matters begins well past the 64 set above.
    QByteArray shortcuts;
    for (int i = 1; i <= 9; ++i)
        shortcuts += QByteArray("C+") + QByteArray::number(i) + "=cm_Unknown\r\n";
    shortcuts += "C+Y=$7B\r\n";
    put("TC\\wincmd.ini", SectionsFile(shortcuts, "", ""));
    file.ReadCurrentShortcuts();
    EXPECT_EQ(file.GetCommandUserHotkey(1), "Ctrl + Y"); // from beyond the buffer

    file.AppendUserHotkey("Alt + Y", 1);
    ASSERT_TRUE(file.SaveHotkeys(WincmdIni, 3).has_value());
    // The whole section has to come back. A save based on a shortened read would lose the lines
    // beyond the buffer, and the new binding would not land behind the old last line.
    EXPECT_EQ(onDisk("TC\\wincmd.ini"), SectionsFile(shortcuts + "A+Y=$7B\r\n", "", ""));
}

TEST_F(ShortcutTest, SectionsInOneModeAndCatalogueOrderStayByteIdentical)
{
    struct Row {
        int mode;
        QByteArray text;
    };
    // LF line ends, blanks around "=", a comment after the sections.
    const std::vector<Row> rows = {
        {1, "[Shortcuts]\nC+F5 = cm_Foo\nA+T=em_tool\n[ShortcutsWin]\nC+F5=cm_Foo\n[Alias]\nfoo=cm_Foo\n; end\n"},
        {2, "[Alias]\nfoo=123\n[Shortcuts]\nC+F5=123\nS+F1=2001\nA+T=em_tool\n"},
        {3, "[ShortcutsWin]\r\nC+F5=$7B\r\n[Shortcuts]\r\nS+F1=$7D1\r\n[Alias]\r\nfoo=$7B\r\nbar=$7d1\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        loadSmall();
        put("TC\\wincmd.ini", row.text);
        file.ReadCurrentShortcuts();
        ASSERT_TRUE(file.SaveHotkeys(WincmdIni, row.mode).has_value());
        // Lower-case "$" digits name the command as well: the line stays.
        EXPECT_EQ(onDisk("TC\\wincmd.ini"), row.text);
    }
}

TEST_F(ShortcutTest, FailedWriteIsReturned)
{
    loadSmall();
    put("TC\\wincmd.ini", kEmptySections);
    file.SetCommandUserHotkey(1, "Ctrl + F5");
    // The file is ANSI (code page 1252), which holds no Greek letters.
    file.SetCommandAliasHotkey(1, QStringLiteral("\u03A9mega"));
    // The alias begins with a Greek capital omega, which code page 1252 cannot encode. The save
    // has to report this with a message instead of writing a substitute character.
    const auto result = file.SaveHotkeys(WincmdIni, 1);
    EXPECT_FALSE(result.has_value());
    EXPECT_FALSE(result.error().isEmpty());
    // Ctrl + F5 is on disk although the save failed. The sections are not written as one unit, so
    // a caller that gets an error cannot assume that the file is unchanged.
    EXPECT_EQ(onDisk("TC\\wincmd.ini"), SectionsFile("C+F5=cm_Foo\r\n", "", ""));
}


namespace saves {

// One host file in the forms real ones come in.
struct Form {
    // Labels the form in the trace of a failing check; it has no effect on the bytes.
    const char* what;
    int codePage;    // the system's ANSI code page
    const char* bom; // the file's byte-order mark
    // Takes precedence over utf8 in Encode. With both flags false the text is encoded in codePage.
    bool utf16;
    bool utf8;       // UTF-8 text (without a mark read as ANSI)
    const char* lineEnd;
    QString alias;   // an alias already in the file
    // Has to be encodable in this form. A file without a mark is treated as ANSI, so its added
    // alias must fit the code page, while the marked Unicode forms can take a Chinese character.
    QString added;   // an alias the edit adds
};

// Turns lines into the exact bytes of a file in the given form, so the same function produces both
// the input and the expected result.
QByteArray Encode(const Form& form, const QStringList& lines)
{
    // The last line gets a line end too, which join alone would not add.
    const QString text = lines.join(QString::fromLatin1(form.lineEnd)) + QString::fromLatin1(form.lineEnd);
    // The mark is copied as a C string up to its terminating zero, so an empty string adds
    // nothing. The UTF-16 branch then copies the units in the machine's byte order, two bytes
    // each; this agrees with the mark FF FE on a little-endian machine.
    QByteArray bytes = form.bom;
    if (form.utf16)
        bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    else if (form.utf8)
        bytes += text.toUtf8();
    else
        bytes += *platform::Codec::forCodePage(form.codePage)->encode(text, nullptr);
    return bytes;
}

// A [Shortcuts] section with bindings the user switched off in every comment
// form, commands by name, code and "$" code, an oddly spelled key and an
// unknown command.
QStringList HostLines(const Form& form)
{
    // The edits of the test find their lines by exact text, such as "C+F5=cm_Foo" or "A+F5=2001",
    // so a line changed here has to be changed there as well.
    return {"; the user's notes",
            "[Configuration]",
            "x=1",
            "[Shortcuts]",
            "C+F5=cm_Foo",
            ";; A+F6=cm_Foo",
            ";;F10=cm_Bar",
            "; C+F7 = cm_Bar",
            ";S+F1=cm_Foo",
            "A+F5=2001",
            "sc+f2 = $7b",
            "C+U=cm_Unknown",
            "",
            "[ShortcutsWin]",
            "F5=em_tool",
            "[Alias]",
            form.alias + "=cm_Foo",
            "; end of the aliases",
            "[Left]",
            "path=C:\\"};
}

// Sets the ANSI code page that files without a mark are read and written in. A failed ASSERT in
// here ends this helper only, not the calling test.
void SetCodePage(int codePage)
{
    // The registry value is text, so 1251 is stored as the string "1251". The profile cache is
    // dropped afterwards, as it could still hold content decoded under the previous code page.
    platform::registry::Value acp;
    acp.text = QString::number(codePage);
    ASSERT_TRUE(platform::registry::setValue(
                    QStringLiteral("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage"),
                    QStringLiteral("ACP"), acp)
                    .has_value());
    (void)platform::profile::clearCache();
}

} // namespace saves

TEST_F(ShortcutTest, SaveWritesOnlyTheEditedLinesInEveryFileForm)
{
    using saves::Form;
    const QString cyrillic = QStringLiteral("\u0451\u0436");
    // The Cyrillic alias under code page 1252 without a mark is the delicate case: its UTF-8 bytes
    // are read as unrelated ANSI characters and must still be written back unchanged.
    const std::vector<Form> forms = {
        {"ANSI, CR LF", 1252, "", false, false, "\r\n", QStringLiteral("gr\u00f6\u00dfe"), QStringLiteral("neu")},
        {"ANSI, LF", 1252, "", false, false, "\n", QStringLiteral("gr\u00f6\u00dfe"), QStringLiteral("neu")},
        {"cp1251", 1251, "", false, false, "\r\n", cyrillic, QStringLiteral("\u043d\u043e\u0432")},
        {"UTF-8 with mark", 1252, "\xEF\xBB\xBF", false, true, "\r\n", cyrillic, QStringLiteral("\u65b0")},
        // Read as ANSI: the alias's bytes come back as they were.
        {"UTF-8 without mark", 1252, "", false, true, "\n", cyrillic, QStringLiteral("neu")},
        {"UTF-16 LE with mark", 1252, "\xFF\xFE", true, false, "\r\n", cyrillic, QStringLiteral("\u65b0")},
    };
    // apply edits the catalogue and expect makes the matching change to the list of lines. Both
    // have to describe the same edit, since the bytes on disk are compared with the edited lines.
    struct Edit {
        const char* what;
        std::function<void(cIncFile&, const Form&)> apply;
        std::function<void(QStringList&, const Form&)> expect;
    };
    // Moving a hotkey from one command to another changes the command on the existing line and
    // keeps its position. A deleted binding takes its whole line with it.
    const std::vector<Edit> edits = {
        {"nothing", [](cIncFile&, const Form&) {}, [](QStringList&, const Form&) {}},
        {"change",
         [](cIncFile& f, const Form&) {
             // cm_Foo keeps its second hotkey, Ctrl + Shift + f2, so only the C+F5 line is
             // affected.
             f.RemoveUserHotkey("Ctrl + F5", 1);
             f.AppendUserHotkey("Ctrl + F5", 2);
         },
         [](QStringList& lines, const Form&) { lines.replace(lines.indexOf("C+F5=cm_Foo"), "C+F5=cm_Bar"); }},
        {"add", [](cIncFile& f, const Form& form) { f.AppendAliasHotkey(form.added, 1); },
         [](QStringList& lines, const Form& form) {
             // A new alias goes directly behind the last alias line, ahead of the comment that
             // closes the section.
             lines.insert(lines.indexOf(form.alias + "=cm_Foo") + 1, form.added + "=cm_Foo");
         }},
        {"delete", [](cIncFile& f, const Form&) { f.RemoveUserHotkey("Alt + F5", 2); },
         [](QStringList& lines, const Form&) { lines.removeOne("A+F5=2001"); }},
    };
    for (const Form& form : forms)
        for (const Edit& edit : edits) {
            SCOPED_TRACE(std::string(form.what) + ", " + edit.what);
            // The code page has to be set before the file is written and read, because decoding
            // depends on it.
            saves::SetCodePage(form.codePage);
            loadSmall();
            QStringList lines = saves::HostLines(form);
            put("TC\\wincmd.ini", saves::Encode(form, lines));
            file.ReadCurrentShortcuts();
            // A switched-off binding is no hotkey of its command.
            ASSERT_EQ(file.GetCommandUserHotkey(1), "Ctrl + F5 = Ctrl + Shift + f2");
            ASSERT_EQ(file.GetCommandUserHotkey(2), "Alt + F5");
            edit.apply(file, form);
            // Mode 1 writes names, yet "A+F5=2001" and "sc+f2 = $7b" are expected back as they
            // were. An existing line that already names the right command is not rewritten in the
            // form of the mode.
            const auto saved = file.SaveHotkeys(WincmdIni, 1);
            ASSERT_TRUE(saved.has_value()) << saved.error().toStdString();
            // The label decides the expected outcome here, so renaming the case "nothing" would
            // break this check.
            EXPECT_EQ(*saved, std::string(edit.what) == "nothing" ? SectionWriteOutcome::Unchanged
                                                                 : SectionWriteOutcome::Written);
            edit.expect(lines, form);
            EXPECT_EQ(onDisk("TC\\wincmd.ini"), saves::Encode(form, lines));
        }
    // Puts back code page 1252, which other tests in this program count on.
    saves::SetCodePage(1252);
}

TEST_F(ShortcutTest, CommentedBindingsStayCommentsAfterEveryEdit)
{
    // Four spellings of a switched-off binding: one or two semicolons, each with and without a
    // blank after them. F10 and S+F1 would belong to cm_Foo if the comment sign were overlooked.
    const QByteArray comments = ";; A+F6=cm_Foo\r\n;;F10=cm_Foo\r\n; C+F7=cm_Bar\r\n;S+F1=cm_Foo\r\n";
    loadSmall();
    put("TC\\wincmd.ini", SectionsFile("C+F5=cm_Foo\r\n" + comments, ";F5=cm_Bar\r\n", ";; foo=cm_Foo\r\n"));
    file.ReadCurrentShortcuts();
    EXPECT_EQ(file.GetCommandUserHotkey(1), "Ctrl + F5");
    EXPECT_EQ(file.GetCommandUserHotkey(2), "---");
    EXPECT_EQ(file.GetCommandAliasHotkey(1), "---");
    // Every binding of the sections gone, and the very keys the comments
    // hold bound anew: the comments stay as they are.
    file.DeleteAllUserHotkey();
    // A+F6, F5 in the Win section and foo now exist both as comments and as real bindings. The new
    // lines have to go behind the comments instead of replacing them or being taken for already
    // present.
    file.AppendUserHotkey("Alt + F6", 2);
    file.AppendUserHotkey("Win + F5", 1);
    file.AppendAliasHotkey("foo", 2);
    ASSERT_TRUE(file.SaveHotkeys(WincmdIni, 1).has_value());
    EXPECT_EQ(onDisk("TC\\wincmd.ini"), SectionsFile(comments + "A+F6=cm_Bar\r\n", ";F5=cm_Bar\r\nF5=cm_Foo\r\n",
                                                     ";; foo=cm_Foo\r\nfoo=cm_Bar\r\n"));
}

TEST_F(ShortcutTest, AnotherProgramsChangeSinceTheRead)
{
    // The state all cases are read from. The edits below then move C+F5 from cm_Foo to cm_Bar and
    // give cm_Foo the new key F9.
    const QByteArray read = SectionsFile("C+F5=cm_Foo\r\nC+U=cm_Unknown\r\nA+F5=cm_Bar\r\n", "", "");
    // Another program has changed the very line the user edits, which is the one situation that
    // calls for a question.
    const QByteArray sameKey = SectionsFile("C+F5=cm_Theirs\r\nC+U=cm_Unknown\r\nA+F5=cm_Bar\r\n", "", "");
    struct Row {
        const char* what;
        QByteArray theirs; // the file when Fennox saves
        // Returned by the callback when it is asked. The first case sets Cancel although no
        // question is expected, so an unwanted question would also show in the outcome.
        ClashAnswer answer;
        bool asked;
        SectionWriteOutcome outcome;
        QByteArray expected;
    };
    // Changes to other lines are merged without a question: C+U=cm_Other and the alias x stay.
    // After KeepTheirs just the disputed line is left alone, and F9 is still added. Cancel writes
    // nothing at all, not even F9.
    const std::vector<Row> rows = {
        {"another key", SectionsFile("C+F5=cm_Foo\r\nC+U=cm_Other\r\nA+F5=cm_Bar\r\n", "", "x=1\r\n"),
         ClashAnswer::Cancel, false, SectionWriteOutcome::Written,
         SectionsFile("C+F5=cm_Bar\r\nC+U=cm_Other\r\nA+F5=cm_Bar\r\nF9=cm_Foo\r\n", "", "x=1\r\n")},
        {"the same key, overwrite", sameKey, ClashAnswer::Overwrite, true, SectionWriteOutcome::Written,
         SectionsFile("C+F5=cm_Bar\r\nC+U=cm_Unknown\r\nA+F5=cm_Bar\r\nF9=cm_Foo\r\n", "", "")},
        {"the same key, keep theirs", sameKey, ClashAnswer::KeepTheirs, true, SectionWriteOutcome::Written,
         SectionsFile("C+F5=cm_Theirs\r\nC+U=cm_Unknown\r\nA+F5=cm_Bar\r\nF9=cm_Foo\r\n", "", "")},
        {"the same key, cancel", sameKey, ClashAnswer::Cancel, true, SectionWriteOutcome::Cancelled, sameKey},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        loadSmall();
        put("TC\\wincmd.ini", read);
        file.ReadCurrentShortcuts();
        file.RemoveUserHotkey("Ctrl + F5", 1);
        file.AppendUserHotkey("Ctrl + F5", 2);
        file.AppendUserHotkey("F9", 1);
        // Replaces the file after the catalogue has read it and before the save, which stands for
        // the other program's write.
        put("TC\\wincmd.ini", row.theirs);
        std::vector<SectionClash> asked;
        // Records what the save reports and returns the answer of the case. The copy is needed
        // because the entries are checked after the call.
        const auto saved = file.SaveHotkeys(WincmdIni, 1, [&](const SectionClash& clash) {
            asked.push_back(clash);
            return row.answer;
        });
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(*saved, row.outcome);
        ASSERT_EQ(asked.size(), row.asked ? 1u : 0u);
        if (row.asked) {
            // One clash covers one file and lists the disputed keys. Theirs is the command now on
            // disk and Ours the one the save would write, both as they stand after the "=".
            EXPECT_EQ(asked[0].File, WincmdIni);
            ASSERT_EQ(asked[0].Entries.size(), 1u);
            EXPECT_EQ(asked[0].Entries[0].Name, "C+F5");
            EXPECT_EQ(asked[0].Entries[0].Theirs, "cm_Theirs");
            EXPECT_EQ(asked[0].Entries[0].Ours, "cm_Bar");
        }
        EXPECT_EQ(onDisk("TC\\wincmd.ini"), row.expected);
        // A cancelled save has written nothing, so there is no new state to accept.
        if (row.outcome != SectionWriteOutcome::Written)
            continue;
        // The next save compares with what was saved: the change the user
        // kept stays theirs, and nothing is written again.
        file.AcceptSavedHotkeys();
        // Overwrite is the answer that would expose a repeated clash: after KeepTheirs it would
        // put cm_Bar over cm_Theirs, and both the outcome and the bytes would differ.
        const auto again = file.SaveHotkeys(WincmdIni, 1, [](const SectionClash&) { return ClashAnswer::Overwrite; });
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(*again, SectionWriteOutcome::Unchanged);
        EXPECT_EQ(onDisk("TC\\wincmd.ini"), row.expected);
    }
}

} // namespace
