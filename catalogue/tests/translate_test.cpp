/*
 * Checks how a translation file changes command rows and category captions that are already
 * loaded. The tests put their files in place, load a command list, apply the translation and then
 * compare the rows, the lookups and the category list. The translation works on the rows in
 * memory, so the load has to come first, and a new load is what brings the untranslated texts
 * back.
 */
#include "catalogue/tests/CatalogueFixture.h"
#include "common/mTextLines.h"
#include "common/tests/printers.h"

#include <QStringDecoder>

#include <gtest/gtest.h>

namespace {

using orvane::test::CatalogueFixture;

class TranslateTest : public CatalogueFixture {
protected:
    QStringList categories() const
    {
        QStringList entries;
        // CategoryListCount() is the index of the last entry, hence the <=. An entry reads
        // "index;name", such as "5;Fichier".
        for (int i = 0; i <= file.CategoryListCount(); ++i)
            entries << file.GetCategoryIndex(i) + QLatin1Char(';') + file.GetCategoryName(i);
        return entries;
    }
};

TEST_F(TranslateTest, LinesOfTheTranslationFile)
{
    // Two categories are called File and two commands have the code 300, which shows which of two
    // equal ones a translation line reaches. The closing [__Last__] line is in neither the
    // expected rows nor the expected categories.
    load(put("TC\\t.inc", "[__File__]=0\r\ncm_A=300;a\r\ncm_B=301;b\r\ncm_C=302;c\r\ncm_A2=300;same code\r\n"
                          "[__File__]=0\r\ncm_D=303;d\r\n[__A;B__]=0\r\ncm_E=304;e\r\n[__Last__]=0\r\n"),
         {});
    // The value begins right after the first equals sign: 302 keeps its leading blank and the
    // second sign, and loses the blank at the line's end. Lines that match nothing are passed
    // over.
    put("TC\\Language\\T.INC", "300=Foo text\r\n"
                               "301=\"Quoted text\"\r\n"
                               "  302 = Foo text = more \r\n"
                               "ALL=Everything\r\n"
                               "file=Datei\r\n"
                               "File=\"Fichier\"\r\n" // the second line of one caption: the next category
                               "A;B=X\r\n"
                               "no equals sign\r\n"
                               "nothing=x\r\n"
                               "999=x\r\n"
                               "\r\n");
    file.TranslateTotalcmdIncFile("C:\\TC\\Language\\T.INC");

    struct Row {
        int row;
        const char* name;
        const char* description;
    };
    // Code 300 stands in rows 1 and 4, but only row 1 takes the new text. A header's new caption
    // shows in its name, while its description stays the line as loaded.
    const std::vector<Row> rows = {
        {0, "Datei", "[__File__]=0"}, {1, "cm_A", "Foo text"},   {2, "cm_B", "Quoted text"},
        {3, "cm_C", " Foo text = more"}, {4, "cm_A2", "same code"}, {5, "Fichier", "[__File__]=0"},
        {6, "cm_D", "d"},             {7, "A;B", "[__A;B__]=0"}, {8, "cm_E", "e"},
    };
    ASSERT_EQ(file.LinesCount(), 8);
    for (const Row& row : rows) {
        EXPECT_EQ(file.GetCommandName(row.row), row.name) << row.row;
        EXPECT_EQ(file.GetCommandDefaultDescription(row.row), row.description) << row.row;
    }
    // The All entry belongs to no row, so its index is empty; the others carry the row of their
    // header.
    EXPECT_EQ(categories(), QStringList({";Everything", "0;Datei", "5;Fichier", "7;A;B"}));
    // The lookups see the new captions; a new category list keeps the All caption.
    EXPECT_EQ(file.FindCommand("Fichier"), 5);
    EXPECT_EQ(file.FindCommand("File"), -1);
    file.CreateCategoryList();
    EXPECT_EQ(categories().first(), ";Everything");

    // A missing file changes nothing.
    file.TranslateTotalcmdIncFile("C:\\TC\\Language\\NONE.INC");
    EXPECT_EQ(file.GetCommandDefaultDescription(1), "Foo text");
}

TEST_F(TranslateTest, ExampleGermanFileInAnsiAndInUtf8)
{
    // The UTF-8 copy has no mark: only the language's code page 65001 tells it.
    QByteArray ansi = sandbox.readFile("c/TC/Language/WCMD_DEU.INC");
    put("TC\\Language\\WCMD_UTF.INC", QStringDecoder(QStringDecoder::Latin1)(ansi).operator QString().toUtf8());
    put("TC\\Language\\WCMD_UTF.LNG", "[Language]\r\ncodepage=65001\r\n");

    struct Row {
        const char* what;
        const char* file;
        const char* languageIni;
    };
    for (const Row& row : {Row{"ANSI", "WCMD_DEU.INC", "WCMD_DEU.LNG"}, Row{"UTF-8", "WCMD_UTF.INC", "WCMD_UTF.LNG"}}) {
        SCOPED_TRACE(row.what);
        // The flag is asked for after this write, since it depends on the language file named
        // here.
        ASSERT_TRUE(Profile->WriteValue("Configuration", "LanguageIni", row.languageIni, WincmdIni).has_value());
        owner.hostLanguageUtf8 = IsHostLanguageUtf8();
        EXPECT_EQ(owner.hostLanguageUtf8, QByteArray(row.what) == "UTF-8");
        // Loading again in each pass keeps the second one from succeeding on texts left by the
        // first.
        load("C:\\TC\\TOTALCMD.INC", {"C:\\TC\\usercmd.ini"});
        file.TranslateTotalcmdIncFile(QStringLiteral("C:\\TC\\Language\\") + row.file);

        EXPECT_EQ(file.GetCommandDefaultDescription(file.FindCommand("cm_SetAttrib")), "Dateiattribute \u00e4ndern");
        EXPECT_EQ(file.GetCommandDefaultDescription(file.FindCommand("cm_Exit")), "Programm schlie\u00dfen");
        EXPECT_EQ(file.GetCommandDefaultDescription(file.FindCommand("cm_SelectAll")), "Alle Dateien ausw\u00e4hlen");
        EXPECT_EQ(file.GetCommandDefaultDescription(file.FindCommand("cm_SrcThumbs")), "Source panel: thumbnails");
        EXPECT_EQ(categories(), QStringList({";Alle", "3;Datei", "12;Ansicht", "21;Auswahl", "27;Befehle",
                                             "34;Netzwerk", "39;Einstellungen", "44;Hilfe", "49;usercmd.ini"}));
    }
    // Read without the language's flag, the UTF-8 bytes are ANSI characters.
    owner.hostLanguageUtf8 = false;
    load("C:\\TC\\TOTALCMD.INC", {});
    file.TranslateTotalcmdIncFile("C:\\TC\\Language\\WCMD_UTF.INC");
    // The letter U+00E4 is the two bytes C3 A4 in UTF-8; taken one by one they become the
    // characters U+00C3 and U+00A4.
    EXPECT_EQ(file.GetCommandDefaultDescription(file.FindCommand("cm_SetAttrib")), "Dateiattribute \u00c3\u00a4ndern");
}

} // namespace
