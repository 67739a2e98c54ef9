/*
 * Feeds small command files to the control's reader and compares the rows, the category list and
 * the category menu it fills. The parse helper writes the command file and reads it without
 * user-command files, while rows and categories turn the control's state into plain values that
 * can be compared whole. Many tests read several times with one control, so they also rely on each
 * read replacing the rows of the one before.
 */
#include <QStringList>

#include <gtest/gtest.h>

#include "commandlist/tests/ControlFixture.h"

namespace {

using orvane::test::ControlFixture;

// The entry fields these tests compare; the defaulted comparison covers all five, so a difference
// in one makes the whole row unequal.
struct Row {
    QString name, code, description, button;
    int status;
    friend bool operator==(const Row&, const Row&) = default;
};

// Lets a failed comparison print the fields in readable form, with bars that make empty ones
// visible.
std::ostream& operator<<(std::ostream& os, const Row& r)
{
    return os << "{" << r.name.toStdString() << "|" << r.code.toStdString() << "|"
              << r.description.toStdString() << "|" << r.button.toStdString() << "|" << r.status << "}";
}

class Reader : public ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        make();
    }
    std::vector<Row> rows() const
    {
        std::vector<Row> out;
        // Entries count from 1 up to and including CommandCount().
        for (int i = 1; i <= control->CommandCount(); ++i) {
            const CommandEntry e = control->Entry(i);
            out.push_back({e.Name, e.Code, e.Description, e.Button, e.Status});
        }
        return out;
    }
    QStringList categories() const
    {
        QStringList out;
        // Each category becomes "text=tag". The tag is the number of the header row that opens the
        // category, and 0 for the one that shows all.
        for (int i = 1; i <= control->ListView2->count(); ++i)
            out << control->ListView2->item(i)->text() + "=" + control->ListView2->item(i)->tag().toString();
        return out;
    }
    void parse(const QByteArray& inc, bool extended = false, const QString& translation = {})
    {
        // With extended left false the two user-command paths add no rows, not even their headers,
        // so the rows come from the command file alone.
        control->ParseCommandList(put("cmds.inc", inc), "C:\\none\\Usercmd.ini", "C:\\none\\menu.ini",
                                  translation, extended);
    }
};

TEST_F(Reader, CommandLinesHeadersAndCategories)
{
    // A line is a command when its name starts with cm_ in either case or its number is negative;
    // "Go back=-5" is one, with the name cut at the blank, while "other=12" becomes a header that
    // keeps its whole line as description. Blank lines and lines that start with a semicolon give
    // no row. In "cm_Odd;note=5" the equals sign comes after the semicolon, so there is no code:
    // the name runs up to the equals sign and the description starts after the semicolon.
    struct Case {
        const char* line;
        std::vector<Row> rows;
    } cases[] = {
        {"cm_Copy=3101;Copy files", {{"cm_Copy", "3101", "Copy files", "", StatusUnused}}},
        {"  CM_UPPER = 5 ; Upper  ", {{"CM_UPPER", "5", "Upper", "", StatusUnused}}},
        {";", {}},
        {"   ; a comment", {}},
        {"   ", {}},
        {"Go back=-5;Back one step", {{"Go", "-5", "Back one step", "", StatusUnused}}},
        {"----------", {{"", "", "----------", "", StatusHeader}}},
        {"cm_Alone", {{"cm_Alone", "", "", "", StatusUnused}}},
        {"cm_Odd;note=5", {{"cm_Odd;note", "", "note=5", "", StatusUnused}}},
        {"word;x=7", {{"", "", "word;x=7", "", StatusHeader}}},
        {"other=12;twelve", {{"", "", "other=12;twelve", "", StatusHeader}}},
        {"[_____File_____]=0", {{"", "", "[_____File_____]=0", "", StatusHeader}}},
    };
    for (const Case& c : cases) {
        parse(QByteArray(c.line) + "\r\n");
        EXPECT_EQ(rows(), c.rows) << c.line;
    }

    // The tags are row numbers: the command is row 2 and the dashes are row 3, a header without a
    // category. Underscores at the ends and blanks before them are dropped, but the one inside
    // My_Cat stays. Row 4 has nothing between its underscores and row 6 has no closing bracket;
    // both still make a category, with an empty name.
    parse("[_____File_____]=0\r\ncm_A=1;a\r\n-----\r\n[______]=0\r\n[__My_Cat  __]=0\r\n[__Open=0\r\n");
    EXPECT_EQ(categories(), (QStringList{"All=0", "File=1", "=4", "My_Cat=5", "=6"}));
    EXPECT_TRUE(control->ListLoaded());
}

TEST_F(Reader, AnyLineEndReadsTheSameRows)
{
    // The bar stands for a line end and is replaced by each kind in turn. The empty line and the
    // comment give no row, which leaves four.
    const QByteArray text = "[_____File_____]=0|cm_A=1;a|cm_B=2;b||; note|Go x=-3;c";
    parse(QByteArray(text).replace('|', "\r\n"));
    const std::vector<Row> crlf = rows();
    // Without this check, three readings that all came out empty would compare as equal.
    ASSERT_EQ(crlf.size(), 4u);
    parse(QByteArray(text).replace('|', "\n"));
    EXPECT_EQ(rows(), crlf);
    parse(QByteArray(text).replace('|', "\r"));
    EXPECT_EQ(rows(), crlf);
}

TEST_F(Reader, MoreThanAThousandRowsAreKept)
{
    QByteArray text;
    // Each row carries its own number in its name, so a lost or shifted row shows up when row 1000
    // and the last row are asked for by position.
    for (int i = 1; i <= 2345; ++i)
        text += "cm_C" + QByteArray::number(i) + "=" + QByteArray::number(i) + ";c\r\n";
    parse(text);
    ASSERT_EQ(control->CommandCount(), 2345);
    EXPECT_EQ(control->CommandText(1000), "cm_C1000");
    EXPECT_EQ(control->CommandText(2345), "cm_C2345");
    EXPECT_EQ(control->ListView1->count(), 2345);
}

TEST_F(Reader, UserCommandFilesAddTheirSectionsUnderAHeader)
{
    // The sections cover the ways a description is found: menu goes before cmd, a cmd alone is
    // used without its quotes, and a menu without a cmd gives an empty description. A section
    // whose name does not start with em_ is listed as well.
    const QString usercmd = put("u\\Usercmd.ini", "[em_menu]\r\ncmd=notepad.exe\r\nmenu=Notes\r\nbutton=notepad.exe,1\r\n"
                                                  "[em_cmdonly]\r\ncmd=\"calc.exe\"\r\n"
                                                  "[em_nocmd]\r\nmenu=Menu only\r\nbutton=x.ico\r\n"
                                                  "[plain]\r\ncmd=cm_Copy\r\n");
    // The second user-command file does not exist, yet its header is expected as row 7, named
    // after the file in the path.
    control->ParseCommandList(put("cmds.inc", "cm_A=1;a\r\n"), usercmd, "C:\\none\\WCMD_X.ini", {}, true);
    EXPECT_EQ(rows(), (std::vector<Row>{
                          {"cm_A", "1", "a", "", StatusUnused},
                          {"", "", "[____Usercmd.ini____]", "", StatusHeader},
                          {"em_menu", "", "Notes", "notepad.exe,1", StatusNone},
                          {"em_cmdonly", "", "calc.exe", "", StatusNone},
                          {"em_nocmd", "", "", "x.ico", StatusNone},
                          {"plain", "", "cm_Copy", "", StatusNone},
                          {"", "", "[____WCMD_X.ini____]", "", StatusHeader},
                      }));
    EXPECT_EQ(categories(), (QStringList{"All=0", "Usercmd.ini=2", "WCMD_X.ini=7"}));

    // Without the command file and both user-command files: the two headers.
    control->ParseCommandList({}, "C:\\none\\Usercmd.ini", "C:\\none\\WCMD_ENG.ini", {}, true);
    EXPECT_EQ(rows(), (std::vector<Row>{{"", "", "[____Usercmd.ini____]", "", StatusHeader},
                                        {"", "", "[____WCMD_ENG.ini____]", "", StatusHeader}}));
    EXPECT_TRUE(control->ListLoaded());
    // Without extended commands: neither.
    control->ParseCommandList({}, "C:\\none\\Usercmd.ini", "C:\\none\\WCMD_ENG.ini", {}, false);
    EXPECT_EQ(control->CommandCount(), 0);
    EXPECT_EQ(categories(), QStringList{"All=0"});
}

TEST_F(Reader, TranslationsRenameCommandsCategoriesAndAll)
{
    // The lines are applied in file order and each sees the result of those before: File becomes
    // Datei, ignoring case, and the next line makes that Dateien. Number keys must match as
    // written, so 0301 leaves command 301 alone. Two quotes give an empty text, while a single
    // quote changes nothing. A line is split at its first equals sign, so View becomes
    // "Sicht=Ansicht".
    const QString translation = put("t.inc", "all = \"Alle\" \r\n"
                                             "300= \"Kommentare\"\r\n"
                                             "0301=Nicht gefunden\r\n"
                                             "302=\"\"\r\n"
                                             "303=\"\r\n"
                                             "FILE=Datei\r\n"
                                             "Datei=Dateien\r\n"
                                             "no equals sign\r\n"
                                             "Nothing=Nichts\r\n"
                                             "View=Sicht=Ansicht\r\n");
    parse("[_____File_____]=0\r\ncm_A=300;Comments\r\ncm_B=301;Brief\r\ncm_C=302;Full\r\ncm_D=303;Tree\r\n"
          "[__View__]=0\r\n",
          false, translation);
    EXPECT_EQ(categories(), (QStringList{"Alle=0", "Dateien=1", "Sicht=Ansicht=6"}));
    // A header's description is translated inside its brackets, with its underscores kept.
    EXPECT_EQ(control->Entry(1).Description, "[_____Dateien_____]=0");
    EXPECT_EQ(control->Entry(2).Description, "Kommentare");
    EXPECT_EQ(control->Entry(3).Description, "Brief");
    EXPECT_EQ(control->Entry(4).Description, "");
    EXPECT_EQ(control->Entry(5).Description, "Tree");
    EXPECT_EQ(control->Entry(6).Description, "[__Sicht=Ansicht__]=0");
    // The menu shows the translated captions.
    EXPECT_EQ(control->mnuCategoryItems->item(2)->text(), "Dateien");
    EXPECT_EQ(control->mnuCategoryItems->item(3)->text(), "Sicht=Ansicht");
}

TEST_F(Reader, TranslationWithoutMarkIsUtf8WhenTheHostLanguageSaysSo)
{
    put("TC\\Language\\U8.LNG", "[Language]\r\ncodepage=65001\r\n");
    // The file has no byte-order mark. The literal is split after \x9c because the letters "be"
    // would otherwise be taken as further hex digits of the escape.
    const QString translation = put("t.inc", "all=\xc3\x9c" "bersicht\r\n");
    const auto useLanguage = [&](const char* file) {
        // Rewrites the host's settings file, so the next read finds another language file named
        // there.
        put("TC\\wincmd.ini", QByteArray("[Configuration]\r\nLanguageIni=") + file + "\r\n");
    };
    useLanguage("U8.LNG");
    parse("cm_A=1;a\r\n", false, translation);
    EXPECT_EQ(control->ListView2->item(1)->text(), QString::fromUtf8("\xc3\x9c" "bersicht"));
    // The language file is asked again at each read.
    useLanguage("WCMD_ENG.LNG");
    parse("cm_A=1;a\r\n", false, translation);
    // The same two bytes, C3 9C, now read as two characters instead of one.
    EXPECT_EQ(control->ListView2->item(1)->text(), QStringLiteral(u"\u00c3\u0153bersicht")) << "windows-1252";
}

} // namespace
