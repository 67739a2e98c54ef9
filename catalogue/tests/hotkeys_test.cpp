/*
 * Checks the conversions between three forms of a hotkey: the internal one with English names,
 * such as "Ctrl + Shift + F5", the host's short "CS+F5", and the text for display. Order and
 * separators of the display come from the TestOwner's settings, the translated words from the
 * program's strings, so a test sets these first and then converts. The last part covers which
 * separators and undefined texts are accepted from the settings.
 */
#include "catalogue/HotkeySettings.h"
#include "catalogue/cIncFile.h"
#include "catalogue/tests/TestOwner.h"
#include "testsupport/editor/TestProgram.h"
#include "common/tests/printers.h"

#include <gtest/gtest.h>

namespace {

using orvane::test::TestOwner;
using orvane::test::TestProgram;

// The program's built-in English texts of the catalogue.
const QMap<int, QString> kEnglish = {
    {404, "Ctrl"}, {405, "Alt"}, {406, "Shift"}, {416, "Win"}, {411, "Num"}, {430, EnglishGrayKeyList},
};

// A test language whose gray-key names all differ from the English ones;
// its PgUp and PgDn hold its own Up and Down.
const QMap<int, QString> kTestLanguage = {
    {404, " Strg "},
    {405, "Alt"},
    {406, "Umschalt"},
    {416, "Windows"},
    {411, "Zehner"},
    {430, "Einfg|Entf|Pos1|Ende|BildHoch|BildRunter|Leer|Rueck|Tabulator|Eingabe|Escape|Links|Rechts|Hoch|Runter"},
};

class HotkeyTest : public ::testing::Test {
protected:
    void useTexts(const QMap<int, QString>& texts)
    {
        // The map replaces all earlier texts instead of adding to them. The catalogue keeps its
        // own copy of the words, so a change takes effect only with the update that follows.
        program.defaultStrings = texts;
        file.UpdateLocalizedConstants();
    }
    void SetUp() override { useTexts(kEnglish); }

    QString hostToInternal(const QString& hostKey, bool win)
    {
        // The host form has no letter for Win, so that modifier travels beside the text as a flag.
        return cIncFileTestPeer::HostKeyToHotkey(file, hostKey, win);
    }
    QString internalToHost(const QString& hotkey) { return cIncFileTestPeer::HotkeyToHostKey(file, hotkey); }

    TestProgram program;
    TestOwner owner;
    cIncFile file{owner};
};

TEST_F(HotkeyTest, HostKeyToHotkey)
{
    struct Row {
        const char* host;
        bool win;
        const char* internal;
    };
    // "S++" splits at the first "+": Shift, then the key "+", which gets the word Num. In "OEM_+"
    // the "+" is part of the key, and "xC+F2" shows that an unknown modifier letter is ignored.
    // "CS" and "SC" give the same text, as the result has a fixed order.
    const std::vector<Row> rows = {
        {"CS+F5", false, "Ctrl + Shift + F5"},   {"SC+F5", false, "Ctrl + Shift + F5"},
        {"cas+x", false, "Ctrl + Alt + Shift + x"}, {"F5", false, "F5"},
        {"F5", true, "Win + F5"},                {"A+F1", true, "Alt + Win + F1"},
        {"S++", false, "Shift + Num +"},         {"+", false, "Num +"},
        {"S+-", false, "Shift + Num -"},         {"C+OEM_+", false, "Ctrl + OEM_+"},
        {"OEM_+", false, "OEM_+"},               {"xC+F2", false, "Ctrl + F2"},
        {"/", true, "Win + Num /"},              {"oem_+", false, "OEM_+"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(hostToInternal(row.host, row.win), row.internal) << row.host << (row.win ? " (Win)" : "");
}

TEST_F(HotkeyTest, HotkeyToHostKey)
{
    // Modifiers come out in the order C, A, S whatever their order in the input. Win is dropped,
    // so "Win + F5" gives the same "F5" as the bare key would, and the caller must keep that flag.
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"Ctrl + Shift + F5", "CS+F5"}, {"Shift + Ctrl + F5", "CS+F5"}, {"Ctrl + Alt + Shift + Win + F5", "CAS+F5"},
        {"Win + F5", "F5"},             {"Shift + Num +", "S++"},       {"Num /", "/"},
        {"Alt + OEM_+", "A+OEM_+"},     {"ctrl + a", "C+a"},
    };
    for (const auto& [internal, host] : rows)
        EXPECT_EQ(internalToHost(internal), host) << internal;
}

TEST_F(HotkeyTest, CreateHotkey)
{
    EXPECT_EQ(file.CreateHotkey("F5", 1, 0, 1, 0), "Ctrl + Shift + F5");
    EXPECT_EQ(file.CreateHotkey("+", 1, 0, 0, 0), "Ctrl + Num +");
    EXPECT_EQ(file.CreateHotkey("A", 0, 1, 0, 1), "Alt + Win + A");
    // A modifier is set by a 1; the 2 here leaves Ctrl out.
    EXPECT_EQ(file.CreateHotkey("F5", 2, 0, 0, 0), "F5");
    EXPECT_EQ(file.CreateHotkey("/", 1, 1, 1, 1), "Ctrl + Alt + Shift + Win + Num /");
}

// Every key of the program's default key list with every modifier
// combination survives the way to the host's form and back.
TEST_F(HotkeyTest, HostFormRoundTrip)
{
    const QStringList keys = {
        "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "A", "B", "C", "D", "E",
        "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y",
        "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "Ins", "Del", "Home", "End", "PgUp", "PgDn",
        "Space", "Back", "Tab", "+", "-", "*", "/", "Enter", "Esc", "Left", "Right", "Up", "Down", "Pause",
        "OEM_,", "OEM_.", "OEM_+", "OEM_-", "OEM_<\\>", "OEM_US`~", "OEM_US[{", "OEM_US]}", "OEM_US\\|",
        "OEM_US;:", "OEM_US'\"", "OEM_US/?", "OEM_FR!",
    };
    for (const QString& key : keys)
        for (int mask = 0; mask < 16; ++mask) {
            // Bits 1, 2, 4 and 8 of the mask are Ctrl, Alt, Shift and Win. The bool turns 8 into
            // 1, the value that sets a modifier. Mask 13 with F5 gives "Ctrl + Shift + Win + F5",
            // then "CS+F5", and the flag brings Win back.
            const bool win = mask & 8;
            const QString internal = file.CreateHotkey(key, mask & 1, (mask >> 1) & 1, (mask >> 2) & 1, win);
            const QString host = internalToHost(internal);
            EXPECT_EQ(hostToInternal(host, win), internal) << internal.toStdString() << " via " << host.toStdString();
        }
}

TEST_F(HotkeyTest, ReverseHotkey)
{
    struct Row {
        const char* stored;
        const char* sequence;
        int reverse;
        const char* modifiersSeparator;
        const char* display;
    };
    // In the sequence 0 is Ctrl, 1 Alt, 2 Shift and 3 Win. A modifier it does not list is left out
    // of the display, and one listed twice is shown twice. Reverse values 1 and 2 both put the key
    // first. With "1|0" and reverse 1, "Ctrl + F5 = Alt + F3" is split at the separator and each
    // part is turned by itself.
    const std::vector<Row> rows = {
        {"Ctrl + Shift + F5", "0|1|2|3", 0, " + ", "Ctrl + Shift + F5"},
        {"Ctrl + Shift + F5", "2|0|1|3", 0, " + ", "Shift + Ctrl + F5"},
        {"Ctrl + Alt + F5", "0|2", 0, " + ", "Ctrl + F5"},
        {"Ctrl + F5", "0|0", 0, " + ", "Ctrl + Ctrl + F5"},
        {"Ctrl + Shift + F5", "0|1|2|3", 1, " + ", "F5 + Ctrl + Shift"},
        {"F5", "0|1|2|3", 1, " + ", "F5"},
        {"Ctrl + Shift + F5", "0|1|2|3", 0, "+", "Ctrl+Shift+F5"},
        {"Ctrl + Shift + F5", "0|1|2|3", 2, "-", "F5-Ctrl-Shift"},
        {"Ctrl + Shift + F5", "0|1|2|3", 0, "", "CtrlShiftF5"},
        {"Ctrl + F5 = Alt + F3", "1|0", 1, " + ", "F5 + Ctrl = F3 + Alt"},
        {"Ctrl + F5 = Alt + F3", "0|1|2|3", 0, " + ", "Ctrl + F5 = Alt + F3"},
        {"---", "2|0", 1, "+", "---"},
        {"Ctrl + Win + Num +", "3|x|0|9", 0, " + ", "Win + Ctrl + Num +"}, // unknown entries add nothing
    };
    for (const Row& row : rows) {
        owner.settings.ModifiersKeySequence = row.sequence;
        owner.settings.ReverseOrderHotkey = row.reverse;
        owner.settings.ModifiersSeparator = row.modifiersSeparator;
        EXPECT_EQ(file.ReverseHotkey(row.stored), row.display) << row.stored << " / " << row.sequence;
    }

    // The undefined text in another case is still undefined; several values
    // split at the separator in any case.
    owner.settings = CatalogueDisplaySettings();
    owner.settings.UndefinedHotkey = "none";
    owner.settings.MultiHotkeySeparator = " or ";
    EXPECT_EQ(file.ReverseHotkey("NONE"), "NONE");
    owner.settings.ReverseOrderHotkey = 1;
    EXPECT_EQ(file.ReverseHotkey("Ctrl + F5 OR Alt + F3 or F2"), "F5 + Ctrl or F3 + Alt or F2");
}

TEST_F(HotkeyTest, LocalizedWordsAndGrayKeys)
{
    useTexts(kTestLanguage);
    EXPECT_EQ(file.mstrCtrlWord, "Strg"); // trimmed
    // "Alt" inside "Umschalt" is no Alt of the hotkey.
    EXPECT_EQ(file.ReverseHotkey("Ctrl + Shift + Win + F5"), "Strg + Umschalt + Windows + F5");

    // PgUp before Up: never "Pg" with the translated Up.
    EXPECT_EQ(file.TranslateGrayKeys("PgUp"), "BildHoch");
    EXPECT_EQ(file.TranslateGrayKeys("Ctrl + Up"), "Ctrl + Hoch");
    EXPECT_EQ(file.TranslateGrayKeys("ctrl + pgdn"), "ctrl + BildRunter");
    // In a field, a gray key left of one translated earlier in list order stays.
    EXPECT_EQ(file.TranslateGrayKeys("Up = Ctrl + PgUp"), "Up = Ctrl + BildHoch");
    // Ins stands before Del in the key list, so it is replaced first, and the search for Del goes
    // on to its right, where there is none.
    EXPECT_EQ(file.TranslateGrayKeys("Del = Ins"), "Del = Einfg");
    EXPECT_EQ(file.TranslateGrayKeys("Ins = Del"), "Einfg = Entf");

    EXPECT_EQ(file.UntranslateGrayKeys("Ctrl + BildHoch"), "Ctrl + PgUp");
    EXPECT_EQ(file.UntranslateGrayKeys("Alt + hoch"), "Alt + Up");
    // The modifier words, Num and the gray keys are all translated here. The "+" after Num is a
    // key and stays.
    EXPECT_EQ(cIncFileTestPeer::LocalizeHotkeyText(file, "Ctrl + Shift + Num + = Alt + PgUp"),
              "Strg + Umschalt + Zehner + = Alt + BildHoch");

    // Hotkeys made from the key box are stored with English names.
    file.ReadTotalcmdInc(QString()); // an empty catalogue...
    file.ReadExtendedCommand("C:\\none.ini"); // ...with one row
    file.SetCommandUserHotkey(0, file.CreateHotkey("BildHoch", 1, 0, 0, 0));
    EXPECT_EQ(file.GetCommandUserHotkey(0), "Ctrl + PgUp");
}

TEST_F(HotkeyTest, GrayKeysWithTheBuiltInTexts)
{
    EXPECT_EQ(file.TranslateGrayKeys("ctrl + pgup"), "ctrl + PgUp"); // the list's spelling
    EXPECT_EQ(file.UntranslateGrayKeys("alt + down"), "alt + Down");
    EXPECT_EQ(cIncFileTestPeer::LocalizeHotkeyText(file, "Ctrl + Num *"), "Ctrl + Num *");
}

TEST_F(HotkeyTest, GrayKeyListsOfAnotherLength)
{
    // Positions the shorter list lacks keep their English names.
    useTexts({{430, "Einfg|Entf"}});
    // The lists are matched by position: Einfg and Entf cover Ins and Del, and Home is third.
    EXPECT_EQ(file.TranslateGrayKeys("Ins = Del = Home"), "Einfg = Entf = Home");
    EXPECT_EQ(file.UntranslateGrayKeys("Einfg = Entf = Home"), "Ins = Del = Home");

    useTexts({{430, EnglishGrayKeyList + "|Extra|Mehr"}});
    // The two names past the end of the English list have no partner and stay as they are.
    EXPECT_EQ(file.UntranslateGrayKeys("Extra + Mehr"), "Extra + Mehr");

    useTexts({{430, "Einfg||Pos1"}}); // an empty name names no key
    // The empty second name still takes its place, so Pos1 is matched with Home and not with Del.
    EXPECT_EQ(file.TranslateGrayKeys("Del + Home"), "Del + Pos1");
    EXPECT_EQ(file.UntranslateGrayKeys("Del + Pos1"), "Del + Home");
}

TEST(HotkeySettingsTest, MultiHotkeySeparator)
{
    // An accepted value is trimmed and gets one blank on each side. The name or sign of a key or
    // modifier also occurs within hotkeys and gives " = " instead, as does a blank value. "Alt +"
    // is refused too, but "or Alt" is not.
    const std::vector<std::pair<QString, QString>> rows = {
        {"=", " = "},   {"  |  ", " | "}, {"or", " or "}, {"==", " == "}, {"", " = "},   {"   ", " = "},
        {"+", " = "},   {"ctrl", " = "},  {"ALT", " = "}, {"Shift", " = "}, {"win", " = "}, {"num", " = "},
        {"-", " = "},   {"*", " = "},     {"/", " = "},   {"f5", " = "},  {"x", " = "},  {"7", " = "},
        {"pgup", " = "}, {"Oem_+", " = "}, {"pause", " = "}, {"Alt +", " = "}, {"or Alt", " or Alt "},
    };
    for (const auto& [value, padded] : rows)
        EXPECT_EQ(PaddedMultiHotkeySeparator(value), padded) << value.toStdString();

    EXPECT_EQ(UndefinedHotkeyFromSetting("  none "), "none");
    EXPECT_EQ(UndefinedHotkeyFromSetting(" "), "---");
}

// What a refused separator would break: the one hotkey stays one.
TEST_F(HotkeyTest, RefusedSeparatorKeepsHotkeysWhole)
{
    owner.settings.MultiHotkeySeparator = PaddedMultiHotkeySeparator("+");
    owner.settings.ReverseOrderHotkey = 1;
    // "+" is replaced by " = ", so the text is one hotkey and its key moves to the front. Split at
    // " + " it would be three values, Ctrl, Alt and F5, each turned alone.
    EXPECT_EQ(file.ReverseHotkey("Ctrl + Alt + F5"), "F5 + Ctrl + Alt");
}

} // namespace
