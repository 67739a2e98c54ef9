/*
 * Checks the suite's language, font, help-file and options-dialog helpers against a sandboxed
 * settings store. Texts have two sources, a language file placed under C:\Program and the built-in
 * table in program.defaultStrings, and a number kept in a tag or menu caption leads from a control
 * to its text. The helpers read process-wide settings such as UseDefaultLanguage, LanguageFile and
 * FontName, so a test sets these before the call it checks. Message boxes and font dialogs are
 * answered by a ScriptedResponder, whose answers must be queued before the code that asks. The
 * later fixtures build on the first one by adding a fake opener for help files or a small options
 * dialog.
 */
#include "common/mDefaultStrings.h"
#include "common/mLanguage.h"
#include "common/mOptionsDialog.h"
#include "common/mSettings.h"
#include "testsupport/editor/SuiteSettingsTest.h"
#include "common/tests/printers.h"
#include "platform/ui/controls.h"
#include "platform/ui/listview.h"
#include "platform/ui/menus.h"
#include "platform/ui/screen.h"
#include "platform/ui/testing/scripted_responder.h"
#include "platform/ui/toolbar.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

using orvane::test::SuiteSettingsTest;
using platform::ui::Answer;
using platform::ui::ScriptedResponder;

class LanguageTest : public SuiteSettingsTest {
protected:
    // The base set-up comes first, because ReadCommonSettings fills the global settings from the
    // store that the base class prepares.
    void SetUp() override
    {
        SuiteSettingsTest::SetUp();
        ReadCommonSettings();
        // The built-in side of the lookup. Row 109 holds a backslash and an n as two characters,
        // not a line break, so that unescaping of built-in texts can be seen.
        program.defaultStrings = {
            {104, QStringLiteral("&File")}, {105, QStringLiteral("&Edit")},   {106, QStringLiteral("&View")},
            {107, QStringLiteral("&Tools")}, {108, QStringLiteral("&Help")},  {109, QStringLiteral("Line\\nbreak")},
            {3056, QStringLiteral("File not found.")},
        };
    }
    // Puts the language file C:\Program\<name> in use.
    void useLanguage(const QString& name, const QByteArray& userLanguage)
    {
        // The section header is added here, so callers pass only the id=text rows, each with its
        // own line end. Setting UseDefaultLanguage to 0 is what makes the lookup turn to the file
        // at all.
        LanguageFile = put(QStringLiteral("Program\\") + name, "[UserLanguage]\r\n" + userLanguage);
        UseDefaultLanguage = 0;
    }
};

// One file covers all the lookup cases, each under its own id, so a failing row points at a single
// rule through its trace text.
TEST_F(LanguageTest, TextsComeFromTheLanguageFileOrTheBuiltInTable)
{
    // The longest text that comes back whole. Row 112 has exactly this length, while row 113 has
    // two characters more, 4097 in all, and must lose its final "yz".
    const QByteArray long4095(4095, 'x');
    useLanguage(QStringLiteral("German.lng"), "104=&Datei\r\n"
                                              "105=/e\r\n"
                                              "106=\r\n"
                                              "107= /E \r\n"
                                              "110=Zwei\\nZeilen\\tund\\N\\T\r\n"
                                              "111=C:\\New\r\n"
                                              "112="
                                                  + long4095 + "\r\n113=" + long4095 + "yz\r\n");
    struct Row {
        const char* what;
        int id;
        QString expected;
    };
    // An empty text, or /e in either case with blanks around it, hands the id over to the built-in
    // table. Unescaping ignores case and knows nothing of paths: C:\New holds \N, so it becomes
    // "C:", a line break and "ew". The expected literal for 111 therefore reads as CR, LF, "ew".
    // QString() in the last row compares equal to an empty string too, so that row does not tell
    // null from empty.
    const std::vector<Row> rows = {
        {"present", 104, QStringLiteral("&Datei")},
        {"/e: built in", 105, QStringLiteral("&Edit")},
        {"empty: built in", 106, QStringLiteral("&View")},
        {"/E with blanks: built in", 107, QStringLiteral("&Tools")},
        {"missing: built in", 108, QStringLiteral("&Help")},
        {"\\n and \\t in any case", 110, QStringLiteral("Zwei\r\nZeilen\tund\r\n\t")},
        {"a path breaks after the colon", 111, QStringLiteral("C:\r\new")},
        {"built-in texts are unescaped too", 109, QStringLiteral("Line\r\nbreak")},
        {"4095 characters", 112, QString::fromLatin1(long4095)},
        {"longer texts are cut at 4095", 113, QString::fromLatin1(long4095)},
        {"in neither", 999, QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(GetResourceString(row.id), row.expected);
    }

    // With the built-in language the file is not read.
    UseDefaultLanguage = 1;
    // The file still has 104=&Datei, so getting &File shows that the switch is looked at on each
    // lookup and that no earlier answer is kept.
    EXPECT_EQ(GetResourceString(104), QStringLiteral("&File"));
}

// The placeholders are %s for text and %i for numbers, in either case. The leftmost one is
// replaced and later ones stay, so a text with two places is filled by calling the helper twice.
TEST_F(LanguageTest, InsertTextAndNumberReplaceTheFirstOccurrenceOnly)
{
    EXPECT_EQ(InsertText(QStringLiteral("Copy %s to %s?"), QStringLiteral("a.mnu")),
              QStringLiteral("Copy a.mnu to %s?"));
    // %S stands before %s and wins, so the match goes by position and not by exact case.
    EXPECT_EQ(InsertText(QStringLiteral("Name: %S %s"), QStringLiteral("x")), QStringLiteral("Name: x %s"));
    EXPECT_EQ(InsertText(QStringLiteral("No place"), QStringLiteral("x")), QStringLiteral("No place"));
    // The inserted text is not searched again; a file name that contains %s comes through as it
    // is.
    EXPECT_EQ(InsertText(QStringLiteral("%s"), QStringLiteral("%s%i")), QStringLiteral("%s%i"));
    EXPECT_EQ(InsertNumber(QStringLiteral("%I of %i lines"), -12), QStringLiteral("-12 of %i lines"));
    // A percent sign without its letter is no placeholder, so the text comes back unchanged.
    EXPECT_EQ(InsertNumber(QStringLiteral("100%"), 5), QStringLiteral("100%"));
}

TEST_F(LanguageTest, BuiltInTableRowsAreFoundByTheirNumber)
{
    // Only the first equals sign splits a row, so 120 yields "a=b". The padded 012 and the second
    // 12 come after the first 12 and must not displace it.
    const DefaultStringTable rows = {QStringLiteral("12=Twelve"), QStringLiteral("120=a=b"),
                                     QStringLiteral("no equals"),  QStringLiteral("7="),
                                     QStringLiteral("012=Padded"), QStringLiteral("12=Second"),
                                     QStringLiteral("-3=Minus")};
    EXPECT_EQ(rows.find(12), QStringLiteral("Twelve")); // the first row of an id
    EXPECT_EQ(rows.find(120), QStringLiteral("a=b"));
    // The whole number has to match: 12 and 120 both begin with 1, yet 1 is not found.
    EXPECT_EQ(rows.find(1), QString());
    // A row with nothing after the equals sign gives the same result here as a missing row, since
    // QString() equals an empty string.
    EXPECT_EQ(rows.find(7), QString());
    EXPECT_EQ(rows.find(-3), QStringLiteral("Minus"));
}

// A window as the editors build theirs: design-time ids in captions and tags.
class TestWindow : public QWidget {
public:
    // Gives each kind of control its own id from 200 to 214, so a wrong text shows which control
    // was mixed up. Menus start with the id as their caption, while the other controls carry it in
    // their tag. Some items have no usable id on purpose and must keep what they show.
    TestWindow()
    {
        setObjectName(QStringLiteral("frmTest"));
        platform::ui::setTag(this, 200);
        auto* bar = new QMenuBar(this);
        bar->setObjectName(QStringLiteral("MenuBar"));
        QMenu* file = platform::ui::addMenu(bar, QStringLiteral("mnuFile"), QStringLiteral("201"));
        QMenu* recent = platform::ui::addSubmenu(file, QStringLiteral("mnuFileRecentGroup"), QStringLiteral("202"));
        mnuFileOpen = platform::ui::addMenuItem(file, QStringLiteral("mnuFileOpen"), QStringLiteral("203"));
        mnuFileSep = platform::ui::addMenuItem(file, QStringLiteral("mnuFileSep"), QStringLiteral("-"));
        // This caption is not a number, so it must survive the translation as it stands.
        mnuFileKeep = platform::ui::addMenuItem(file, QStringLiteral("mnuFileKeep"), QStringLiteral("E&xit"));
        mnuFileRecent = platform::ui::addMenuItem(recent, QStringLiteral("mnuFileRecentFiles"), QStringLiteral("204"));
        mnuToolbar = new QMenu(this); // a hidden pop-up menu
        mnuToolbar->setObjectName(QStringLiteral("mnuToolbar"));
        mnuToolbarCustomize = platform::ui::addMenuItem(mnuToolbar, QStringLiteral("mnuToolbarCustomize"), QStringLiteral("205"));
        recentGroup = recent;
        fileMenu = file;

        lblName = control<QLabel>("lblName", 206);
        lblName->setText(QStringLiteral("design"));
        // A tag may hold words instead of an id; the control's own text then stays.
        lblWords = control<QLabel>("lblWords", QStringLiteral("not a number"));
        lblWords->setText(QStringLiteral("kept"));
        chkOption = control<QCheckBox>("chkOption", 207);
        optChoice = control<QRadioButton>("optChoice", 208);
        cmdOK = control<QPushButton>("cmdOK", 209);
        fraGroup = control<QGroupBox>("fraGroup", 210);
        // Tag 0 means no id, so text typed into the box must not be overwritten.
        txtZero = control<QLineEdit>("txtZero", 0);
        txtZero->setText(QStringLiteral("typed"));

        Toolbar1 = new platform::ui::Toolbar(this);
        Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
        // One button has its id as a number and the other as a string; both forms have to lead to
        // a text.
        Toolbar1->add(0, QStringLiteral("a"))->setTag(211);
        Toolbar1->add(0, QStringLiteral("sep"), {}, platform::ui::ButtonStyle::Separator);
        Toolbar1->add(0, QStringLiteral("b"))->setTag(QStringLiteral("212"));

        tbsTabs = new platform::ui::TabStrip(this);
        tbsTabs->setObjectName(QStringLiteral("tbsTabs"));
        tbsTabs->addTab(0, QStringLiteral("one"), QStringLiteral("?"));
        tbsTabs->addTab(0, QStringLiteral("two"), QStringLiteral("?"));
        // Tab tags count from 1 but tabText counts from 0, so id 213 is later checked at
        // tabText(0) and 214 at tabText(1).
        tbsTabs->setTabTag(1, 213);
        tbsTabs->setTabTag(2, 214);
    }

    // Makes a child of the window with a name and a tag. The window is the Qt parent, so it
    // deletes the control, and the control can be found by walking the window's children.
    template <class W>
    W* control(const char* name, const QVariant& tag)
    {
        auto* w = new W(this);
        w->setObjectName(QString::fromLatin1(name));
        platform::ui::setTag(w, tag);
        return w;
    }

    QMenu* fileMenu;
    QMenu* recentGroup;
    QMenu* mnuToolbar;
    QAction* mnuFileOpen;
    QAction* mnuFileSep;
    QAction* mnuFileKeep;
    QAction* mnuFileRecent;
    QAction* mnuToolbarCustomize;
    QLabel* lblName;
    QLabel* lblWords;
    QCheckBox* chkOption;
    QRadioButton* optChoice;
    QPushButton* cmdOK;
    QGroupBox* fraGroup;
    QLineEdit* txtZero;
    platform::ui::Toolbar* Toolbar1;
    platform::ui::TabStrip* tbsTabs;
};

// AlignAbsolute has to be there as well: in a right-to-left widget Qt mirrors a plain AlignRight
// to the left edge.
bool RightAligned(Qt::Alignment a)
{
    return a.testFlag(Qt::AlignRight) && a.testFlag(Qt::AlignAbsolute);
}

TEST_F(LanguageTest, WindowIsTranslatedThroughItsControlsTags)
{
    // The direction is a key in the same section as the texts, so it belongs to the language file
    // and not to the user's settings.
    QByteArray texts = "RightToLeftLanguage=1\r\n";
    for (int id = 200; id <= 214; ++id)
        texts += QByteArray::number(id) + "=T" + QByteArray::number(id) + "\r\n";
    useLanguage(QStringLiteral("Hebrew.lng"), texts);
    // The built-in texts start with E and the file's with T, so each caption tells which source it
    // came from.
    for (int id = 200; id <= 214; ++id)
        program.defaultStrings[id] = QStringLiteral("E%1").arg(id);
    ShowBkColor = 1;
    // The number keeps red in its lowest byte, so 255 is QColor(255, 0, 0).
    BackgroundColor = 255; // red

    TestWindow w;
    program.mainWindow = &w;
    // This must run before the first translation. It moves the ids out of the main window's menu
    // captions into tags; once a caption reads T201 the id could no longer be taken from it. It
    // has no argument and works on program.mainWindow, which is why that is set first.
    StoreMenuCaptionsInTags();
    ApplyLanguageToForm(&w);

    EXPECT_EQ(w.windowTitle(), QStringLiteral("T200"));
    EXPECT_EQ(w.fileMenu->title(), QStringLiteral("T201"));
    EXPECT_EQ(w.recentGroup->title(), QStringLiteral("T202"));
    EXPECT_EQ(w.mnuFileOpen->text(), QStringLiteral("T203"));
    EXPECT_EQ(w.mnuFileRecent->text(), QStringLiteral("T204"));
    EXPECT_EQ(w.mnuToolbarCustomize->text(), QStringLiteral("T205"));
    EXPECT_TRUE(w.mnuFileSep->isSeparator());
    // A separator's caption is no id, so nothing is stored in its tag.
    EXPECT_EQ(platform::ui::tag(w.mnuFileSep), QVariant());
    EXPECT_EQ(w.mnuFileKeep->text(), QStringLiteral("E&xit"));
    EXPECT_EQ(w.lblName->text(), QStringLiteral("T206"));
    EXPECT_EQ(w.lblWords->text(), QStringLiteral("kept"));
    EXPECT_EQ(w.chkOption->text(), QStringLiteral("T207"));
    EXPECT_EQ(w.optChoice->text(), QStringLiteral("T208"));
    EXPECT_EQ(w.cmdOK->text(), QStringLiteral("T209"));
    EXPECT_EQ(w.fraGroup->title(), QStringLiteral("T210"));
    EXPECT_EQ(w.txtZero->text(), QStringLiteral("typed"));
    EXPECT_EQ(w.Toolbar1->button(QStringLiteral("a"))->toolTipText(), QStringLiteral("T211"));
    EXPECT_EQ(w.Toolbar1->button(QStringLiteral("b"))->toolTipText(), QStringLiteral("T212"));
    EXPECT_EQ(w.tbsTabs->tabText(0), QStringLiteral("T213"));
    EXPECT_EQ(w.tbsTabs->tabText(1), QStringLiteral("T214"));

    // Right to left: the window, and right-aligned captions.
    EXPECT_EQ(w.layoutDirection(), Qt::RightToLeft);
    for (QWidget* c : std::initializer_list<QWidget*>{w.lblName, w.chkOption, w.optChoice, w.cmdOK, w.fraGroup}) {
        SCOPED_TRACE(c->objectName().toStdString());
        EXPECT_EQ(c->layoutDirection(), Qt::RightToLeft);
    }
    EXPECT_TRUE(RightAligned(w.lblName->alignment()));
    EXPECT_TRUE(RightAligned(w.fraGroup->alignment()));

    // The background colour goes to labels, boxes and text boxes, not to buttons.
    EXPECT_EQ(w.lblName->palette().color(QPalette::Window), QColor(255, 0, 0));
    // A Qt child widget does not paint its own background by default, so the palette colour alone
    // would not be seen on a label.
    EXPECT_TRUE(w.lblName->autoFillBackground());
    EXPECT_EQ(w.chkOption->palette().color(QPalette::Window), QColor(255, 0, 0));
    // Text boxes paint their field with the Base role, so the colour is looked for there and not
    // in Window.
    EXPECT_EQ(w.txtZero->palette().color(QPalette::Base), QColor(255, 0, 0));
    EXPECT_NE(w.cmdOK->palette().color(QPalette::Window), QColor(255, 0, 0));

    // The ids stay in the tags: back to the built-in language, left to right.
    UseDefaultLanguage = 1;
    // No second StoreMenuCaptionsInTags is needed: the File menu reads T201 by now, but its tag
    // still says 201, which gives E201.
    ApplyLanguageToForm(&w);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("E200"));
    EXPECT_EQ(w.fileMenu->title(), QStringLiteral("E201"));
    EXPECT_EQ(w.mnuFileOpen->text(), QStringLiteral("E203"));
    EXPECT_EQ(w.Toolbar1->button(QStringLiteral("a"))->toolTipText(), QStringLiteral("E211"));
    EXPECT_EQ(w.tbsTabs->tabText(1), QStringLiteral("E214"));
    // The file still asks for right to left, but it is out of use, so the direction and the
    // alignment have to be turned back and not just left alone.
    EXPECT_EQ(w.layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(w.lblName->layoutDirection(), Qt::LeftToRight);
    EXPECT_TRUE(w.lblName->alignment().testFlag(Qt::AlignLeft));
}

TEST_F(LanguageTest, MissingLanguageFileIsToldOnceAndTheBuiltInLanguageStored)
{
    // No such file is created, so the first lookup of the language has to fail.
    LanguageFile = QStringLiteral("C:\\Program\\Missing.lng");
    UseDefaultLanguage = 0;
    program.defaultStrings[200] = QStringLiteral("Main");
    program.title = QStringLiteral("Drusk");
    ScriptedResponder script;
    // A single answer is queued for the two windows that follow.
    script.expectMessage(QStringLiteral("Cannot find language file!"), Answer::OK);

    TestWindow first;
    TestWindow second;
    // The first window raises the message and sets UseDefaultLanguage to 1; the second then takes
    // the built-in path and has nothing to report.
    ApplyLanguageToForm(&first);
    ApplyLanguageToForm(&second);

    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(script.messages().front().text, QStringLiteral("Cannot find language file!"));
    EXPECT_EQ(script.messages().front().icon, platform::ui::MessageIcon::Critical);
    EXPECT_EQ(script.messages().front().title, QStringLiteral("Drusk"));
    EXPECT_EQ(UseDefaultLanguage, 1);
    EXPECT_EQ(second.windowTitle(), QStringLiteral("Main"));
    settingsOnDisk();
    EXPECT_EQ(stored(QStringLiteral("Drusk"), QStringLiteral("UseDefaultLanguage")), QStringLiteral("1"));

    // The next start reads it so, and says nothing.
    ReadCommonSettings();
    EXPECT_EQ(UseDefaultLanguage, 1);
    TestWindow third;
    ApplyLanguageToForm(&third);
    // Still the one message from the first window, though a third window has been translated
    // since.
    EXPECT_EQ(script.messages().size(), 1u);
}

// A desktop open command that writes what it was asked to open.
class HelpFileTest : public LanguageTest {
protected:
    // Puts a fake xdg-open in front of the code under test. PATH is replaced and not extended, so
    // a real opener on the machine cannot be picked up; the script gets by without PATH because it
    // names /bin/sh in full and printf is built into the shell.
    void SetUp() override
    {
        LanguageTest::SetUp();
        m_path = qgetenv("PATH");
        sandbox.writeFile(QStringLiteral("bin/xdg-open"),
                          "#!/bin/sh\nprintf '%s' \"$1\" > \"" + sandbox.path(QStringLiteral("opened")).toLocal8Bit()
                              + "\"\n");
        // A command found through PATH must be executable, and a freshly written file need not be.
        QFile::setPermissions(sandbox.path(QStringLiteral("bin/xdg-open")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", sandbox.path(QStringLiteral("bin")).toLocal8Bit());
    }
    void TearDown() override
    {
        // PATH belongs to the whole process, so leaving it changed would break later tests that
        // start a command.
        qputenv("PATH", m_path);
        LanguageTest::TearDown();
    }
    // Gives the path handed to the fake opener, or a null string if nothing was opened. The record
    // is deleted after reading, so each call tells only of openings since the last one. It is read
    // right after ShowHelpFile, so the command must have finished by the time that returns.
    QString opened()
    {
        QFile f(sandbox.path(QStringLiteral("opened")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QString path = QString::fromLocal8Bit(f.readAll());
        f.close();
        f.remove();
        return path;
    }
    QByteArray m_path;
};

TEST_F(HelpFileTest, HelpFileOfTheLanguageOrTheDefaultOpensOrIsReported)
{
    QWidget window;
    // The help file's name comes from the language file's: German.lng leads to "Readme
    // German.chm", and plain Readme.chm is the default. These are host paths, since that is what
    // the opener receives.
    const QString readme = sandbox.path(QStringLiteral("c/Program/Readme.chm"));
    const QString german = sandbox.path(QStringLiteral("c/Program/Readme German.chm"));
    useLanguage(QStringLiteral("German.lng"), {});

    {
        SCOPED_TRACE("neither file: text 3056 naming the file looked for");
        ScriptedResponder script;
        script.expectMessage(QString(), Answer::OK);
        ShowHelpFile(&window);
        ASSERT_EQ(script.messages().size(), 1u);
        // The language file has no row 3056, so the sentence is the built-in one. The path on the
        // next line is that of the default file, the last one tried, in its drive-letter form.
        EXPECT_EQ(script.messages().front().text, QStringLiteral("File not found.\r\nC:\\Program\\Readme.chm"));
        EXPECT_EQ(script.messages().front().icon, platform::ui::MessageIcon::Critical);
        EXPECT_EQ(opened(), QString());
    }
    sandbox.writeFile(QStringLiteral("c/Program/Readme.chm"), "help");
    ShowHelpFile(&window);
    EXPECT_EQ(opened(), readme) << "the language's own help file is missing";

    // With both files present the language's own one is preferred.
    sandbox.writeFile(QStringLiteral("c/Program/Readme German.chm"), "Hilfe");
    ShowHelpFile(&window);
    EXPECT_EQ(opened(), german);

    // The German file is still there, but with the built-in language in use it must be passed
    // over.
    UseDefaultLanguage = 1;
    ShowHelpFile(&window);
    EXPECT_EQ(opened(), readme);

    {
        SCOPED_TRACE("nothing can open it");
        // Here the help file exists but no opener can be found, so the failure lies in starting
        // the command and still has to be told with the file's name.
        qputenv("PATH", sandbox.path(QStringLiteral("empty")).toLocal8Bit());
        ScriptedResponder script;
        script.expectMessage(QString(), Answer::OK);
        ShowHelpFile(&window);
        ASSERT_EQ(script.messages().size(), 1u);
        EXPECT_TRUE(script.messages().front().text.contains(QStringLiteral("Readme.chm")));
    }
}

class OptionsDialogTest : public LanguageTest {
protected:
    // Builds the parts that the options helpers find by object name. The three pages share the
    // name picOptions and differ only in their index property, which counts from 0 and ties each
    // page to its tab. Apply starts disabled, so that enabling it can be noticed.
    void SetUp() override
    {
        LanguageTest::SetUp();
        program.optionsDialog = &dialog;
        tbsOptions = new platform::ui::TabStrip(&dialog);
        tbsOptions->setObjectName(QStringLiteral("tbsOptions"));
        tbsOptions->move(30, 10);
        for (int i = 0; i < 3; ++i) {
            tbsOptions->addTab(0, QString::number(i), QStringLiteral("Page %1").arg(i));
            auto* page = new QFrame(&dialog);
            page->setObjectName(QStringLiteral("picOptions"));
            page->setProperty("index", i);
            page->setGeometry(38, 40, 200, 100);
            pages << page;
        }
        cmdApply = new QPushButton(&dialog);
        cmdApply->setObjectName(QStringLiteral("cmdApply"));
        cmdApply->setEnabled(false);
    }
    QWidget dialog;
    platform::ui::TabStrip* tbsOptions;
    QList<QFrame*> pages;
    QPushButton* cmdApply;
};

TEST_F(OptionsDialogTest, SelectedTabShowsItsPageAndIsRemembered)
{
    // Tabs count from 1 while pages and SelectedOptionsPage count from 0: tab 2 shows page 1.
    tbsOptions->setSelectedIndex(2);
    ShowSelectedOptionsPage();
    EXPECT_EQ(SelectedOptionsPage, 1);
    EXPECT_EQ(pages[1]->x(), 38);
    EXPECT_TRUE(pages[1]->isEnabled());
    for (int i : {0, 2}) {
        SCOPED_TRACE(i);
        // Pages not chosen stay visible to Qt but are moved far off to the left, about -133333
        // pixels at 15 twips each. They are disabled too, because a disabled widget cannot take
        // the keyboard focus.
        EXPECT_EQ(pages[i]->x(), platform::ui::twipsToPixelsX(-2000000));
        EXPECT_FALSE(pages[i]->isEnabled());
    }
    tbsOptions->setSelectedIndex(1);
    ShowSelectedOptionsPage();
    EXPECT_EQ(SelectedOptionsPage, 0);
    // Page 0 was moved away by the previous call, so this position has to be put back and is not
    // merely left over from the set-up.
    EXPECT_EQ(pages[0]->x(), 38);
    EXPECT_FALSE(pages[1]->isEnabled());
}

TEST_F(OptionsDialogTest, ChosenFontIsTakenIntoMemoryAndEnablesApply)
{
    // Starting values that differ from the later choice, so an unchanged setting cannot pass for a
    // taken one.
    FontName = QStringLiteral("MS Sans Serif");
    FontSize = 10;
    FontStyle = 0;
    FontScript = 1;
    {
        ScriptedResponder script;
        script.expectFont(std::nullopt); // cancelled
        ShowOptionsFontDialog();
        EXPECT_FALSE(cmdApply->isEnabled());
        EXPECT_EQ(FontName, QStringLiteral("MS Sans Serif"));
    }
    platform::ui::FontSpec chosen;
    chosen.name = QStringLiteral("Tahoma");
    // Halves go to the even number, so 12.5 becomes 12, whereas 13.5 would become 14.
    chosen.size = 12.5; // to the even neighbour
    chosen.bold = true;
    chosen.underline = true;
    chosen.charset = 177;
    ScriptedResponder script;
    script.expectFont(chosen);
    ShowOptionsFontDialog();
    EXPECT_TRUE(cmdApply->isEnabled());
    EXPECT_EQ(FontName, QStringLiteral("Tahoma"));
    EXPECT_EQ(FontSize, 12);
    // The style is a sum of bits, here 1 for bold and 8 for underline.
    EXPECT_EQ(FontStyle, 1 + 8);
    EXPECT_EQ(FontScript, 177);

    // The common dialog's rules hold here too: a semi-bold face is not
    // stored as bold, and the size stays within 8 to 72 points.
    chosen.weight = 600;
    // The bold flag is still set from before, so the result of 8 below shows that a weight of 600
    // outweighs it. The size of 96 is brought down to the limit of 72.
    chosen.size = 96;
    script.expectFont(chosen);
    ShowOptionsFontDialog();
    EXPECT_EQ(FontStyle, 8);
    EXPECT_EQ(FontSize, 72);
    // Nothing is written before the options are applied.
    EXPECT_EQ(stored(QStringLiteral("Drusk"), QStringLiteral("FontName")), kMarker);
}

TEST_F(LanguageTest, UserFontGoesToControlsWithOrWithoutItsSizeAndStyle)
{
    FontName = QStringLiteral("Tahoma");
    FontSize = 14;
    // All four style bits at once: bold, italic, strikeout and underline.
    FontStyle = 1 + 2 + 4 + 8;
    QLabel label;
    ApplyFontToControl(&label, true, 8);
    EXPECT_EQ(label.font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(label.font().pointSizeF(), 14);
    EXPECT_TRUE(label.font().bold() && label.font().italic() && label.font().strikeOut() && label.font().underline());
    // The same label is used again, so the call must actively clear the four styles and replace
    // size 14 by the given 8; with true, the 8 was ignored in favour of the user's size.
    ApplyFontToControl(&label, false, 8);
    EXPECT_EQ(label.font().pointSizeF(), 8);
    EXPECT_FALSE(label.font().bold() || label.font().italic() || label.font().strikeOut() || label.font().underline());
}

// Closing needs both the setting and key code 27. Each is tried without the other first, so the
// last call is the only one that may close the window.
TEST_F(LanguageTest, EscClosesTheWindowOnlyWhenAskedTo)
{
    QWidget window;
    window.show();
    CloseOnEsc = 0;
    UnloadOnEscape(&window, 27);
    EXPECT_TRUE(window.isVisible());
    CloseOnEsc = 1;
    UnloadOnEscape(&window, 13);
    EXPECT_TRUE(window.isVisible());
    UnloadOnEscape(&window, 27);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(LanguageTest, ListHelpers)
{
    platform::ui::ListView list;
    list.addColumn(QStringLiteral("Name"));
    list.addColumn(QStringLiteral("Command"));
    list.addColumn(QStringLiteral("Key"));
    list.resize(300, 200);
    list.show();
    const platform::ui::Item row = list.add(0, QStringLiteral("k1"), QStringLiteral("Open"));
    row->setSubItem(1, QStringLiteral("cm_Open"));
    row->setSubItem(2, QStringLiteral("Ctrl + O"));

    // The number counts the sub-items wanted after the row's own text, so 2 gives three lines,
    // each with its line end, the last one included.
    CopyListItemToClipboard(row, 2);
    EXPECT_EQ(platform::ui::clipboardText(), QStringLiteral("Open\r\ncm_Open\r\nCtrl + O\r\n"));
    // Sub-items the list does not have are left out with their line ends.
    CopyListItemToClipboard(row, 5);
    EXPECT_EQ(platform::ui::clipboardText(), QStringLiteral("Open\r\ncm_Open\r\nCtrl + O\r\n"));
    CopyListItemToClipboard(row, 0);
    EXPECT_EQ(platform::ui::clipboardText(), QStringLiteral("Open\r\n"));

    // The width is kept in twips, and 255 / 15 gives the 17 pixels expected once the rows no
    // longer fit.
    ScrollBarWidth = 255;
    TwipsPerPixelX = 15;
    EXPECT_EQ(ScrollBarWidthIfNeeded(&list, 3), 0);
    // Row k1 is already there, so counting from 2 makes 60 rows, far more than a list 200 pixels
    // high can show.
    for (int i = 2; i <= 60; ++i)
        list.add(0, QStringLiteral("k%1").arg(i), QStringLiteral("Row"));
    EXPECT_EQ(ScrollBarWidthIfNeeded(&list, 60), 17);
}

TEST_F(LanguageTest, CenteredWindowKeepsItsSize)
{
    QWidget window;
    window.show();
    window.resize(300, 200);
    const platform::ui::TwipsRect before = platform::ui::geometryTwips(&window);
    CenterForm(&window);
    const platform::ui::TwipsRect after = platform::ui::geometryTwips(&window);
    const QSize screen = platform::ui::screenSizePixels();
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.height, before.height);
    // The tolerance is 15 twips, one pixel at the usual scale, because positions land on whole
    // pixels. A 28800 twips wide screen and a 4500 twips wide window, for example, give a left
    // edge of 12150.
    EXPECT_NEAR(after.left, (platform::ui::pixelsToTwipsX(screen.width()) - before.width) / 2, 15);
    EXPECT_NEAR(after.top, (platform::ui::pixelsToTwipsY(screen.height()) - before.height) / 2, 15);
}

} // namespace
