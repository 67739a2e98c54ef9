/*
 * Drives cCommonDialog with a scripted responder that supplies the user's answers and keeps the
 * file requests it receives. The responder is not handed to the dialog; having one in scope is
 * enough. A test queues an answer, calls a Show method, then checks both what was asked and what
 * the dialog holds afterwards. Answers must be queued before the call that uses them. One dialog
 * object serves a whole test, so its folders and last results carry over from call to call.
 */
#include "common/cCommonDialog.h"
#include "testsupport/editor/HostFixture.h"
#include "common/tests/printers.h"
#include "platform/core/registry.h"
#include "platform/ui/screen.h"
#include "platform/ui/testing/scripted_responder.h"

#include <QFont>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

namespace reg = platform::registry;
using orvane::test::HostFixture;
using platform::ui::Answer;
using platform::ui::FontSpec;
using platform::ui::ScriptedResponder;

// Keeps the colour and font requests, which the script does not.
class RecordingResponder : public ScriptedResponder {
public:
    platform::ui::ColorResult color(const platform::ui::ColorRequest& request) override
    {
        // Copied before the base class answers, so a test can check the initial colour the dialog
        // asked with.
        colors.push_back(request);
        return ScriptedResponder::color(request);
    }
    platform::ui::FontResult font(const platform::ui::FontRequest& request) override
    {
        fonts.push_back(request);
        return ScriptedResponder::font(request);
    }
    std::vector<platform::ui::ColorRequest> colors;
    std::vector<platform::ui::FontRequest> fonts;
};

class CommonDialogTest : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        // Setup gives opening and saving the same first folder and fills the filter table; without
        // it the filter sent is empty.
        dialog.Setup(QStringLiteral("C:\\Start\\"));
    }
    cCommonDialog dialog;
};

TEST_F(CommonDialogTest, TheFifteenFilters)
{
    // Starts with a bar so that it can be appended to a description and pattern as a second pair.
    const QString all = QStringLiteral("|All Files (*.*)|*.*");
    // The position in this list is the filter number given to the Show methods: 4 is the main menu
    // file, 14 the button bar.
    const QStringList expected = {
        QStringLiteral("All Files (*.*)|*.*"),
        QStringLiteral("Wincmd.ini (*.ini)|*.ini") + all,
        QStringLiteral("Wcx_ftp.ini (*.ini)|*.ini") + all,
        QStringLiteral("TC Internal Command File (*.inc)|*.inc") + all,
        QStringLiteral("TC Main Menu File (*.mnu)|*.mnu") + all,
        QStringLiteral("Language File (*.lng)|*.lng") + all,
        QStringLiteral("Configuration Data File(*.vorq)|*.vorq") + all,
        QStringLiteral("Default Hotkeys Data File(*.hky)|*.hky") + all,
        QStringLiteral("Picture File (*.ico;*.bmp)|*.ico;*.bmp") + all,
        QStringLiteral("All Files (*.*)|*.*|Programs (*.EXE;*.COM;*.BAT;*.PIF)|*.EXE;*.COM;*.BAT;*.PIF"),
        QStringLiteral("Icon Files (*.exe;*.dll;*.ico;*.icl)|*.exe;*.dll;*.ico;*.icl") + all,
        QStringLiteral("Text File (*.txt)|*.txt"),
        QStringLiteral("HTML File (*.htm;*.html)|*.htm;*.html"),
        QStringLiteral("Icon Library (*.icl;*.dll;*.exe)|*.icl;*.dll;*.exe"),
        QStringLiteral("Button Bar (*.bar)|*.bar"),
    };
    ScriptedResponder script;
    for (int i = 0; i < 15; ++i) {
        // An answer of nullopt is a cancel. It is enough here, because only the requests are
        // examined.
        script.expectOpen(std::nullopt);
        dialog.ShowOpenDialog(nullptr, {}, {}, i, {}, true);
        script.expectSave(std::nullopt);
        dialog.ShowSaveDialog(nullptr, {}, {}, i, {});
    }
    // Fifteen rounds with one open and one save each. A wrong count stops the test before the
    // indexing below can run past the end.
    ASSERT_EQ(script.files().size(), 30u);
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        // Requests alternate, so filter i has its open at 2i and its save at 2i + 1; for i = 4
        // these are 8 and 9.
        for (const auto& request : {script.files()[2 * i], script.files()[2 * i + 1]}) {
            EXPECT_EQ(request.filter, expected[i]);
            // The first pair is preselected; Qt's dialog shows exactly these pairs.
            EXPECT_EQ(request.filterIndex, 1);
            // Each pair has one bar inside and one before the next pair. Three bars give 3 / 2 + 1
            // = 2 pairs, and one bar gives 1.
            EXPECT_EQ(platform::ui::qtFilters(request.filter).size(), expected[i].count(QLatin1Char('|')) / 2 + 1);
        }
    }
    // Before Setup there is no table.
    cCommonDialog fresh;
    script.expectOpen(std::nullopt);
    fresh.ShowOpenDialog(nullptr, {}, {}, 1, {}, true);
    // The responder still holds the 30 earlier requests, so the newest one is at the back.
    EXPECT_EQ(script.files().back().filter, QString());
}

TEST_F(CommonDialogTest, ExtensionIsAddedOnlyToANewFile)
{
    // This file has no extension, so choosing it shows that an existing name is kept as it is.
    const QString existing = put(QStringLiteral("Bars\\old"), "");
    // Exists only with its extension. Choosing "TOOLS" therefore names no existing file, and
    // ".bar" is added.
    put(QStringLiteral("Bars\\Tools.bar"), "");
    struct Row {
        QString chosen;
        bool mustExist;
        QString extension;
        QString expected;
    };
    // The extension is added only if one was given, the file need not exist, the chosen name is
    // not an existing file, and it does not already end in that extension in either case. A
    // different ending is kept and not replaced: "mine.txt" becomes "mine.txt.bar".
    const std::vector<Row> rows = {
        {QStringLiteral("C:\\Bars\\mine"), false, QStringLiteral("bar"), QStringLiteral("C:\\Bars\\mine.bar")},
        {QStringLiteral("C:\\Bars\\mine.BAR"), false, QStringLiteral("bar"), QStringLiteral("C:\\Bars\\mine.BAR")},
        {QStringLiteral("C:\\Bars\\mine.txt"), false, QStringLiteral("bar"), QStringLiteral("C:\\Bars\\mine.txt.bar")},
        {existing, false, QStringLiteral("bar"), existing},
        {QStringLiteral("C:\\BARS\\TOOLS"), false, QStringLiteral("bar"), QStringLiteral("C:\\BARS\\TOOLS.bar")},
        {QStringLiteral("C:\\Bars\\mine"), true, QStringLiteral("bar"), QStringLiteral("C:\\Bars\\mine")},
        {QStringLiteral("C:\\Bars\\mine"), false, QString(), QStringLiteral("C:\\Bars\\mine")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.chosen.toStdString());
        ScriptedResponder script;
        script.expectOpen(row.chosen);
        dialog.ShowOpenDialog(nullptr, {}, QStringLiteral("x"), 14, {}, row.mustExist, row.extension);
        EXPECT_TRUE(dialog.Success);
        EXPECT_EQ(dialog.FileName, row.expected);
        ASSERT_EQ(script.files().size(), 1u);
        EXPECT_EQ(script.files()[0].fileMustExist, row.mustExist);
    }
}

TEST_F(CommonDialogTest, SaveWithAnExtensionAsksAboutTheFinalName)
{
    const QString existing = put(QStringLiteral("Menus\\x.mnu"), "MENUITEM SEPARATOR\r\n");
    // A row without a question expects none to be asked.
    struct Row {
        const char* what;
        QString chosen;
        std::optional<Answer> question; // the overwrite question and its answer
        QString expected;               // empty: cancelled
    };
    // In the last two rows the chosen "x" does not exist but "x.mnu" does, so the question comes
    // only after the extension is added. Yes accepts the file, and No ends like a cancel.
    const std::vector<Row> rows = {
        {"appended", QStringLiteral("C:\\Menus\\new"), std::nullopt, QStringLiteral("C:\\Menus\\new.mnu")},
        {"its own, any case", QStringLiteral("C:\\Menus\\new.MNU"), std::nullopt, QStringLiteral("C:\\Menus\\new.MNU")},
        {"another extension", QStringLiteral("C:\\Menus\\new.txt"), std::nullopt, QStringLiteral("C:\\Menus\\new.txt.mnu")},
        {"becomes an existing file, Yes", QStringLiteral("C:\\Menus\\x"), Answer::Yes, existing},
        {"becomes an existing file, No", QStringLiteral("C:\\Menus\\x"), Answer::No, QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScriptedResponder script;
        script.expectSave(row.chosen);
        if (row.question)
            script.expectMessage(QStringLiteral("x.mnu already exists"), *row.question);
        dialog.ShowSaveDialog(nullptr, {}, QStringLiteral("old.mnu"), 4, {}, QStringLiteral("mnu"));
        // Shows that the queued question was really asked; an unused answer would still be
        // pending.
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(dialog.Success, !row.expected.isEmpty());
        // A refused row has no expected name, so only Success is checked for it.
        if (dialog.Success) {
            EXPECT_EQ(dialog.FileName, row.expected);
        }
        ASSERT_EQ(script.files().size(), 1u);
        // The dialog's own question would name the name before the extension.
        EXPECT_FALSE(script.files()[0].overwritePrompt);
        EXPECT_EQ(script.files()[0].defaultExtension, QStringLiteral("mnu"));
    }
}

TEST_F(CommonDialogTest, OpenAndSaveKeepTheirOwnFolders)
{
    ScriptedResponder script;
    // The five answers are used in this order, one for each of the five calls below.
    script.expectOpen(QStringLiteral("C:\\A\\x.ini"))
        .expectSave(QStringLiteral("C:\\B\\y.txt"))
        .expectOpen(std::nullopt)
        .expectOpen(QStringLiteral("C:\\Given\\z.ini"))
        .expectSave(std::nullopt);
    dialog.ShowOpenDialog(nullptr, {}, {}, 0, {}, false);
    dialog.ShowSaveDialog(nullptr, {}, {}, 0, {});
    EXPECT_EQ(dialog.FileName, QStringLiteral("C:\\B\\y.txt"));
    // A cancel keeps the last result but says so.
    dialog.ShowOpenDialog(nullptr, {}, {}, 0, {}, false);
    EXPECT_FALSE(dialog.Success);
    EXPECT_EQ(dialog.FileName, QStringLiteral("C:\\B\\y.txt"));
    // The folder given here applies to this open and must leave the folder remembered for saving
    // alone.
    dialog.ShowOpenDialog(nullptr, QStringLiteral("C:\\Given\\"), {}, 0, QStringLiteral("Pick one"), false);
    dialog.ShowSaveDialog(nullptr, {}, {}, 0, {});

    ASSERT_EQ(script.files().size(), 5u);
    const auto& f = script.files();
    EXPECT_EQ(f[0].initialFolder, QStringLiteral("C:\\Start\\"));
    EXPECT_EQ(f[1].initialFolder, QStringLiteral("C:\\Start\\")); // the open did not move the save folder
    EXPECT_EQ(f[2].initialFolder, QStringLiteral("C:\\A\\"));     // nor the save the open folder
    // A folder passed by the caller wins over the remembered "C:\A\".
    EXPECT_EQ(f[3].initialFolder, QStringLiteral("C:\\Given\\"));
    // Taken from the file saved in the second call; the two opens since then have not changed it.
    EXPECT_EQ(f[4].initialFolder, QStringLiteral("C:\\B\\"));
    // An empty title is replaced by "Open" or "Save", depending on the method.
    EXPECT_EQ(f[0].title, QStringLiteral("Open"));
    EXPECT_EQ(f[1].title, QStringLiteral("Save"));
    EXPECT_EQ(f[3].title, QStringLiteral("Pick one"));
    EXPECT_EQ(f[0].kind, platform::ui::FileRequest::Open);
    EXPECT_EQ(f[1].kind, platform::ui::FileRequest::Save);
    // With no extension to add, the chosen name is already final, so the file dialog's own
    // overwrite question is used.
    EXPECT_TRUE(f[1].overwritePrompt);
    EXPECT_FALSE(f[1].fileMustExist);
}

TEST_F(CommonDialogTest, Colours)
{
    const QString colors = QStringLiteral("HKEY_CURRENT_USER\\Control Panel\\Colors");
    // The registry keeps a colour as text, with red, green and blue as decimal numbers. The first
    // row expects QColor(10, 20, 30) from it.
    ASSERT_TRUE(reg::setValue(colors, QStringLiteral("Window"), {reg::ValueType::String, QStringLiteral("10 20 30"), 0, {}}));
    // These values name a system colour instead of holding its red, green and blue parts, so they
    // must be resolved before the dialog can show them.
    const qint32 window = platform::ui::systemColorValue(platform::ui::Window);
    const qint32 text = platform::ui::systemColorValue(platform::ui::WindowText);
    const qint32 rgb = 0x332211; // red 0x11, green 0x22, blue 0x33

    struct Row {
        const char* name;
        qint32 initial;
        QString regName;
        QColor expectedInitial;
    };
    // The registry is consulted only for a system colour that comes with a name. If nothing is
    // stored under that name, colorFromValue resolves it. The last row passes the stored name
    // "Window" with a plain colour and must still get the plain colour.
    const std::vector<Row> rows = {
        {"system colour stored by the user", window, QStringLiteral("Window"), QColor(10, 20, 30)},
        {"system colour not stored", text, QStringLiteral("WindowText"), platform::ui::colorFromValue(text)},
        {"system colour without a name", window, QString(), platform::ui::colorFromValue(window)},
        {"a plain colour is not looked up", rgb, QStringLiteral("Window"), QColor(0x11, 0x22, 0x33)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingResponder script;
        script.expectColor(QColor(1, 2, 3));
        dialog.ShowColorDialog(nullptr, row.initial, row.regName);
        ASSERT_EQ(script.colors.size(), 1u);
        EXPECT_EQ(script.colors[0].initial, row.expectedInitial);
        EXPECT_TRUE(dialog.Success);
        // The same for every row, because the result comes from the answer and not from the
        // initial colour. It is decimal text with red in the lowest byte.
        EXPECT_EQ(dialog.Color, QStringLiteral("197121")); // 1 + 256 * 2 + 65536 * 3
    }
    ScriptedResponder cancel;
    cancel.expectColor(std::nullopt);
    dialog.ShowColorDialog(nullptr, rgb, {});
    EXPECT_FALSE(dialog.Success);
    // A cancel clears Success but leaves the colour picked in the last row.
    EXPECT_EQ(dialog.Color, QStringLiteral("197121"));
}

TEST_F(CommonDialogTest, Fonts)
{
    // A weight of 0 leaves the decision to the bold flag alone.
    auto face = [](double size, bool bold, int weight = 0) {
        FontSpec f;
        f.name = QStringLiteral("DejaVu Sans");
        f.size = size;
        f.bold = bold;
        f.weight = weight;
        f.charset = 204;
        return f;
    };
    FontSpec decorated = face(12, false);
    decorated.italic = decorated.strikeout = decorated.underline = true;
    struct Row {
        const char* name;
        FontSpec chosen;
        // A sum of bits: 1 is bold, 8 is underline, and 2 and 4 cover italic and strikeout.
        int expectedStyle;
        int expectedSize;
    };
    // The bold bit needs more than the flag: weights 600 and 900 give style 0 although bold is
    // set, while 700 or no weight gives 1. Sizes become whole numbers, with halves going to the
    // even neighbour, so 10.5 gives 10 and 11.5 gives 12. They are then kept within 8 to 72.
    const std::vector<Row> rows = {
        {"bold", face(10, true), 1, 10},
        {"weight 600", face(10, true, 600), 0, 10},
        {"weight 900", face(10, true, 900), 0, 10},
        {"weight 600 as Qt's dialog gives it",
         platform::ui::fromQFont(QFont(QStringLiteral("DejaVu Sans"), 10, QFont::DemiBold), 204), 0, 10},
        {"weight 700 as Qt's dialog gives it",
         platform::ui::fromQFont(QFont(QStringLiteral("DejaVu Sans"), 10, QFont::Bold), 204), 1, 10},
        {"italic, strikeout, underline", decorated, 2 + 4 + 8, 12},
        {"half a point to the even size (down)", face(10.5, false), 0, 10},
        {"half a point to the even size (up)", face(11.5, false), 0, 12},
        {"below the range", face(4, false), 0, 8},
        {"above the range", face(96, false), 0, 72},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // These fields are both the initial font and the place for the result, so each row has to
        // set them again after the previous answer overwrote them.
        dialog.FontName = QStringLiteral("A face name longer than thirty-one characters");
        dialog.FontSize = 9;
        dialog.FontStyle = 1 + 8;
        dialog.FontScript = 204;
        RecordingResponder script;
        script.expectFont(row.chosen);
        dialog.ShowFontDialog(nullptr);
        ASSERT_EQ(script.fonts.size(), 1u);
        const FontSpec& initial = script.fonts[0].initial;
        // The name is cut to its first 31 characters, which end at the hyphen.
        EXPECT_EQ(initial.name, QStringLiteral("A face name longer than thirty-"));
        EXPECT_EQ(initial.size, 9);
        // The style 1 + 8 must arrive as bold and underline, with the other two flags off.
        EXPECT_TRUE(initial.bold);
        EXPECT_TRUE(initial.underline);
        EXPECT_FALSE(initial.italic);
        EXPECT_FALSE(initial.strikeout);
        EXPECT_EQ(initial.charset, 204);

        EXPECT_TRUE(dialog.Success);
        EXPECT_EQ(dialog.FontName, QStringLiteral("DejaVu Sans"));
        EXPECT_EQ(dialog.FontStyle, row.expectedStyle);
        EXPECT_EQ(dialog.FontSize, row.expectedSize);
        EXPECT_EQ(dialog.FontScript, 204);
    }
    ScriptedResponder cancel;
    cancel.expectFont(std::nullopt);
    // The last row left size 72 and style 0. Setting other values first shows that the cancel
    // below keeps what the caller had put there.
    dialog.FontSize = 9;
    dialog.FontStyle = 1 + 8;
    dialog.ShowFontDialog(nullptr);
    EXPECT_FALSE(dialog.Success);
    EXPECT_EQ(dialog.FontSize, 9);
    EXPECT_EQ(dialog.FontStyle, 1 + 8);
}

} // namespace
