/*
 * Checks how cHotkeyTexts turns the host's key names into display texts, gathers the hotkeys and
 * aliases of commands, and appends them to menu captions. A small catalogue in memory stands
 * between the two halves: ReadCurrentShortcuts fills the HotkeyFields of its rows from the data
 * file and the host settings, and GetHotkeyString builds a caption from those fields, so reading
 * has to come first. Separators, source bits, language and ini path are globals, which the fixture
 * sets before each test. A new language counts only after UpdateLocalizedConstants has run, which
 * useLanguage sees to.
 */
#include "common/globals.h"
#include "common/mSettings.h"
#include "drusk/mHotkeyTexts.h"
#include "drusk/mProgramSettings.h"
#include "drusk/tests/DruskTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace drusk;

// A few commands, found as the catalogue finds them: by name (any case), by
// decimal code, or by a command line's first word.
class FakeCatalogue : public HotkeyCatalogue {
public:
    struct Row {
        QString name;
        QString code;
        HotkeyFields fields;
    };
    std::vector<Row> rows = {{QStringLiteral("cm_Copy"), QStringLiteral("3101"), {}},
                             {QStringLiteral("cm_X"), QStringLiteral("300"), {}},
                             {QStringLiteral("cm_List"), QStringLiteral("904"), {}}};

    // Only the text before the first blank is compared, so "cm_Copy x" finds cm_Copy. An empty
    // name matches nothing, since no row has an empty name or code; -1 stands for no match.
    int FindCommand(const QString& strName) const override
    {
        const QString word = strName.section(QLatin1Char(' '), 0, 0);
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].name.compare(word, Qt::CaseInsensitive) == 0 || rows[i].code == word)
                return static_cast<int>(i);
        return -1;
    }
    // Compares codes only and exactly. This is why a data-file line whose key is a name such as
    // cm_X finds no row.
    int FindCommandByCode(const QString& strCode) const override
    {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].code == strCode)
                return static_cast<int>(i);
        return -1;
    }
    // Accepts the -1 of a failed search and answers it with nullptr. The pointer leads into rows,
    // so it holds only as long as that vector is not resized.
    HotkeyFields* Hotkeys(int i) override { return i >= 0 && i < int(rows.size()) ? &rows[i].fields : nullptr; }
    const HotkeyFields* Hotkeys(int i) const override
    {
        return i >= 0 && i < int(rows.size()) ? &rows[i].fields : nullptr;
    }
};

class HotkeyTexts : public drusk::test::DruskTest {
protected:
    void SetUp() override
    {
        DruskTest::SetUp();
        // The global path is kept here and put back in TearDown, since the test points it at an
        // empty ini file of its own.
        m_wincmd = WincmdIni;
        WincmdIni = put(QStringLiteral("TC\\wincmd.ini"), {});
        // The sum of all source bits: 1 for the default hotkeys, 2 for both shortcut sections, 4
        // for the aliases.
        AutoAppendHotkeys = 7;
        ModifiersSeparator = QStringLiteral(" + ");
        MultiHotkeySeparator = QStringLiteral(" = ");
        texts.UpdateLocalizedConstants();
    }
    void TearDown() override
    {
        WincmdIni = m_wincmd;
        DruskTest::TearDown();
    }
    void putHostSettings(const QByteArray& text) { put(QStringLiteral("TC\\wincmd.ini"), text); }
    void putDefaults(const QByteArray& text) { put(QStringLiteral("Program\\Data Files\\tc default hotkeys.hky"), text); }
    // A language file of the fixture's language, in use.
    void useLanguage(const QByteArray& userLanguage)
    {
        // put() returns the path of the file it wrote, which becomes the language file. The switch
        // away from the default language and the update below are both needed before the texts
        // change.
        LanguageFile = put(QStringLiteral("Program\\Language\\Test.lng"), "[UserLanguage]\r\n" + userLanguage);
        UseDefaultLanguage = 0;
        texts.UpdateLocalizedConstants();
    }

    cHotkeyTexts texts;
    FakeCatalogue catalogue;

private:
    QString m_wincmd;
};

TEST_F(HotkeyTexts, HostKeysBecomeDisplayTexts)
{
    struct Case {
        const char* key;
        bool win;
        const char* english;
        const char* language;
    };
    // The order of modifier letters does not matter: SC and CS both give Ctrl before Shift. In
    // "C++" the first plus ends the modifiers and the second is the key, shown as Num +; a plus
    // inside a longer key name, as in OEM_+, is left alone.
    const Case cases[] = {
        {"C+F5", false, "Ctrl + F5", "Strg + F5"},
        {"SC+F5", false, "Ctrl + Shift + F5", "Strg + Umschalt + F5"},
        {"CS+F5", false, "Ctrl + Shift + F5", "Strg + Umschalt + F5"},
        {"C++", false, "Ctrl + Num +", "Strg + Ziffer +"},
        {"+", false, "Num +", "Ziffer +"},
        {"A+OEM_+", false, "Alt + OEM_+", "Alt + OEM_+"},
        {"A+F1", true, "Alt + Win + F1", "Alt + Win + F1"},
        {"F3", false, "F3", "F3"},
        {"F3", true, "Win + F3", "Win + F3"},
        {"C+PgUp", false, "Ctrl + PgUp", "Strg + BildAuf"},
        // The language names only the first two gray keys: the others stay English.
        {"S+Del", false, "Shift + Del", "Umschalt + Entf"},
        {"C+Up", false, "Ctrl + Up", "Strg + Up"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cHotkeyTexts::TranslateGrayKeys(texts.HostKeyToDisplayText(QString::fromLatin1(c.key), c.win)),
                  QString::fromLatin1(c.english))
            << c.key;

    // 404, 406 and 411 carry the words for Ctrl, Shift and Num, with blanks around them dropped.
    // 430 lists key names by position: Del takes the second, PgUp the fifth. Alt, Win and Up have
    // no entry and keep their English text.
    useLanguage("404=Strg\r\n406= Umschalt \r\n411=Ziffer\r\n430=Einfg|Entf|Pos1|Ende|BildAuf\r\n");
    for (const Case& c : cases)
        EXPECT_EQ(cHotkeyTexts::TranslateGrayKeys(texts.HostKeyToDisplayText(QString::fromLatin1(c.key), c.win)),
                  QString::fromLatin1(c.language))
            << c.key;
}

TEST_F(HotkeyTexts, CaptionsCollectTheThreeSourcesInOrder)
{
    putDefaults("[TC Default Hotkeys]\r\n3101=F5\r\ncm_X=Ctrl + Q\r\n300=Ctrl + PgUp = Shift + Num +\r\n");
    // Commands are given by name, decimal code or hexadecimal code: $12C is 300, so C+F9 and A+F9
    // both end at cm_X, joined in file order. The unknown command of C+F8 is passed over, and the
    // blanks around the alias copy2 are trimmed.
    putHostSettings("[Shortcuts]\r\nCS+F5=cm_Copy\r\nC+F9=$12C\r\nA+F9=300\r\nC+F8=nothing_here\r\n"
                    "[ShortcutsWin]\r\nF5=cm_copy\r\n"
                    "[Alias]\r\ncp=cm_Copy\r\n copy2 =cm_COPY\r\n");
    texts.ReadCurrentShortcuts(catalogue);

    EXPECT_EQ(catalogue.rows[0].fields.DefaultHotkeys, QStringLiteral("F5"));
    EXPECT_EQ(catalogue.rows[0].fields.ShortcutsHotkeys, QStringLiteral("Ctrl + Shift + F5"));
    EXPECT_EQ(catalogue.rows[0].fields.ShortcutsWinHotkeys, QStringLiteral("Win + F5"));
    EXPECT_EQ(catalogue.rows[0].fields.AliasNames, QStringLiteral("cp = copy2"));
    // A data-file key that is a name finds no row; "$12C" and 300 both find code 300.
    EXPECT_EQ(catalogue.rows[1].fields.DefaultHotkeys, QStringLiteral("Ctrl + PgUp = Shift + Num +"));
    EXPECT_EQ(catalogue.rows[1].fields.ShortcutsHotkeys, QStringLiteral("Ctrl + F9 = Alt + F9"));

    struct Case {
        const char* what;
        int bits;
        const char* modifiers;
        const char* joiner;
        const char* caption;
        const char* command;
        const char* expected;
    };
    // Sources come in the order defaults, shortcuts, Win shortcuts, aliases, and without any text
    // the caption gets no tab part at all. With the semicolon joiner the default hotkeys' own " =
    // " is changed too, while "Ctrl + F9 = Alt + F9" keeps the joiner in force when the shortcuts
    // were read.
    const Case cases[] = {
        {"every source", 7, " + ", " = ", "&Copy", "cm_Copy", "&Copy\\tF5 = Ctrl + Shift + F5 = Win + F5 = cp = copy2"},
        {"an old text is replaced", 7, " + ", " = ", "&Copy\\tOld", "cm_Copy",
         "&Copy\\tF5 = Ctrl + Shift + F5 = Win + F5 = cp = copy2"},
        {"\\T in capitals cuts too", 1, " + ", " = ", "&Copy\\TOld", "cm_Copy", "&Copy\\tF5"},
        {"defaults only", 1, " + ", " = ", "&Copy", "cm_Copy", "&Copy\\tF5"},
        {"shortcuts only", 2, " + ", " = ", "&Copy", "cm_Copy", "&Copy\\tCtrl + Shift + F5 = Win + F5"},
        {"aliases only", 4, " + ", " = ", "&Copy", "cm_Copy", "&Copy\\tcp = copy2"},
        {"no bits", 0, " + ", " = ", "&Copy\\tOld", "cm_Copy", "&Copy"},
        {"no texts", 7, " + ", " = ", "&List", "cm_List", "&List"},
        {"a command the catalogue lacks", 7, " + ", " = ", "&Gone\\tF1", "cm_Gone", "&Gone"},
        {"empty modifier separator", 1, "", " = ", "X", "300", "X\\tCtrlPgUp = ShiftNum +"},
        {"a semicolon joiner", 7, " + ", " ; ", "X", "cm_X", "X\\tCtrl + PgUp ; Shift + Num + ; Ctrl + F9 = Alt + F9"},
    };
    for (const Case& c : cases) {
        // The globals change from row to row without another ReadCurrentShortcuts, so the rows
        // show what GetHotkeyString itself takes from them.
        AutoAppendHotkeys = c.bits;
        ModifiersSeparator = QString::fromLatin1(c.modifiers);
        MultiHotkeySeparator = QString::fromLatin1(c.joiner);
        EXPECT_EQ(texts.GetHotkeyString(catalogue, QString::fromLatin1(c.caption), QString::fromLatin1(c.command)),
                  QString::fromLatin1(c.expected))
            << c.what;
    }
}

TEST_F(HotkeyTexts, TheCaptionSpeaksTheLanguage)
{
    putDefaults("[TC Default Hotkeys]\r\n3101=Ctrl + Shift + PgDn\r\n");
    putHostSettings("[Shortcuts]\r\nC+Del=cm_Copy\r\n");
    // With six names in the list PgDn has a translation as well. The data file's English text and
    // the host's short key form both end up in the language.
    useLanguage("404=Strg\r\n406=Umschalt\r\n430=Einfg|Entf|Pos1|Ende|BildAuf|BildAb\r\n");
    texts.ReadCurrentShortcuts(catalogue);
    EXPECT_EQ(texts.GetHotkeyString(catalogue, QStringLiteral("&Kopieren"), QStringLiteral("cm_Copy")),
              QStringLiteral("&Kopieren\\tStrg + Umschalt + BildAb = Strg + Entf"));
}

TEST_F(HotkeyTexts, WithoutTheDataFileNoDefaultHotkeysShow)
{
    putHostSettings("[Shortcuts]\r\nCS+F5=cm_Copy\r\n");
    // No data file was put in place. The defaults then stay empty, and the caption starts with the
    // shortcut, without a joiner in front of it.
    texts.ReadCurrentShortcuts(catalogue);
    EXPECT_TRUE(catalogue.rows[0].fields.DefaultHotkeys.isEmpty());
    EXPECT_EQ(texts.GetHotkeyString(catalogue, QStringLiteral("&Copy"), QStringLiteral("cm_Copy")),
              QStringLiteral("&Copy\\tCtrl + Shift + F5"));
}

} // namespace
