/*
 * Tests the progress window and the about dialog on top of the shared settings fixture. The
 * progress tests link a program that records each request to hide or show its controls, then
 * start, step and finish the window that ProgressWindow() returns. The about tests prepare the
 * settings path, the registry and the default strings before they construct frmAbout, and then
 * compare its labels, buttons and layout. Finishing a progress window leaves its deletion pending
 * until deferred deletions are delivered, and some of the tests depend on that.
 */
#include "common/frmAbout.h"
#include "common/frmProgress.h"
#include "common/mAppVersion.h"
#include "common/mSettings.h"
#include "testsupport/editor/SuiteSettingsTest.h"
#include "common/tests/printers.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/ui/controls.h"
#include "platform/ui/testing/scripted_responder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

namespace reg = platform::registry;
using orvane::test::SuiteSettingsTest;
using orvane::test::TestProgram;
using platform::ui::Answer;
using platform::ui::ScriptedResponder;

// A main window with big controls that the progress window hides and shows.
class ProgramWithControls : public TestProgram {
public:
    void ShowControls(bool blnVisible) override
    {
        calls.push_back(blnVisible);
        // Filled in step with calls, so equal positions describe the same request. The pointer
        // turns null when its window is deleted, and false is recorded then.
        progressVisibleAtCall.push_back(g_window && g_window->isVisible());
        tree->setVisible(blnVisible);
    }
    std::vector<bool> calls;
    std::vector<bool> progressVisibleAtCall;
    // Owned by the main window of the fixture; it has to be set before the first ShowControls
    // call, which uses it unchecked.
    QWidget* tree = nullptr;
    // Static, so its value carries over from one test to the next; each test that relies on it
    // sets it after loading its window.
    static inline QPointer<QWidget> g_window;
};

class ProgressTest : public SuiteSettingsTest {
protected:
    void SetUp() override
    {
        SuiteSettingsTest::SetUp();
        main = std::make_unique<QWidget>();
        // main owns this widget, so it goes when TearDown resets main.
        withControls.tree = new QWidget(main.get());
        withControls.mainWindow = main.get();
        main->show();
    }
    void TearDown() override
    {
        // Takes the tree and any progress window still parented to it along; deletions already
        // posted for other objects are delivered next.
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SuiteSettingsTest::TearDown();
    }
    // Made after the fixture's own program, so that it is the linked one.
    ProgramWithControls withControls;
    ScriptedResponder guard;
    std::unique_ptr<QWidget> main;
};

TEST_F(ProgressTest, MaximumGrowsByAHundredWhenPassed)
{
    // A maximum below 1 is raised to 1, so 0 and -5 behave alike. Reaching the maximum changes
    // nothing, but passing it adds 100: from 10, step 11 gives 110 and step 111 gives 210.
    struct Row {
        int max;
        int increases;
        int expectedMax;
    };
    for (const Row& row : std::vector<Row>{{0, 0, 1}, {0, 1, 1}, {0, 2, 101}, {-5, 2, 101}, {10, 10, 10},
                                           {10, 11, 110}, {10, 111, 210}}) {
        SCOPED_TRACE(testing::Message() << "max " << row.max << ", " << row.increases << " steps");
        frmProgress& progress = ProgressWindow();
        progress.Start(QStringLiteral("Reading"), row.max);
        for (int i = 0; i < row.increases; ++i)
            progress.Increase();
        EXPECT_EQ(progress.MaxValue(), row.expectedMax);
        EXPECT_EQ(progress.ProgressBar1->maximum(), row.expectedMax);
        EXPECT_EQ(progress.ProgressBar1->value(), row.increases);
        EXPECT_EQ(progress.ProgressBar1->minimum(), 0);
        // Finish unloads the window, so the next row gets a fresh one and no maximum or value
        // carries over.
        progress.Finish();
    }
}

TEST_F(ProgressTest, HidesTheMainWindowsControlsWhileItRuns)
{
    // Cleared so that nothing left by an earlier test is taken for this test's window.
    ProgramWithControls::g_window = nullptr;
    // A QPointer, so that the test can see below when the window is really deleted.
    QPointer<frmProgress> progress = &ProgressWindow();
    ProgramWithControls::g_window = progress.data();
    EXPECT_EQ(progress->parentWidget(), main.get());
    EXPECT_EQ(progress->objectName(), QStringLiteral("frmProgress"));
    EXPECT_EQ(progress->findChild<platform::ui::ProgressBar*>(QStringLiteral("ProgressBar1")), progress->ProgressBar1);

    progress->Start(QStringLiteral("Checking mnemonics"), 5);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->windowTitle(), QStringLiteral("Checking mnemonics"));
    EXPECT_FALSE(withControls.tree->isVisible());
    // An ASSERT, because the next line dereferences the cursor.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // The controls go only once the window is up.
    EXPECT_EQ(withControls.calls, std::vector<bool>{false});
    EXPECT_EQ(withControls.progressVisibleAtCall, std::vector<bool>{true});

    progress->setMaxValue(50);
    EXPECT_EQ(progress->MaxValue(), 50);

    progress->Finish();
    // One hide and one show: changing the maximum in between made no further request.
    EXPECT_EQ(withControls.calls, (std::vector<bool>{false, true}));
    EXPECT_TRUE(withControls.tree->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Unloaded: the next use loads a fresh window.
    EXPECT_NE(&ProgressWindow(), progress.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(progress.isNull());
    // The comparison above loaded a second window, and this unloads it again although it was never
    // started.
    ProgressWindow().Finish();
}

TEST_F(ProgressTest, WithADelayShowsOnlyForWorkThatLastsLonger)
{
    // Work that ends within the delay: the hourglass only.
    QPointer<frmProgress> progress = &ProgressWindow();
    ProgramWithControls::g_window = progress.data();
    // The third argument is the delay in milliseconds; a minute cannot run out during the test.
    progress->Start(QStringLiteral("Reading"), 3, 60000);
    progress->Increase();
    EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(progress->ProgressBar1->value(), 1);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    progress->Finish();
    // The window never appeared, so Finish must not ask for the controls to be shown either.
    EXPECT_TRUE(withControls.calls.empty());
    EXPECT_TRUE(withControls.tree->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Longer work: the first step past the delay shows it, then the controls go.
    progress = &ProgressWindow();
    ProgramWithControls::g_window = progress.data();
    progress->Start(QStringLiteral("Saving"), 1, 5);
    EXPECT_FALSE(progress->isVisible());
    // Sleeps past the delay of 5 without handling events, so the window can appear only through
    // the Increase calls that follow.
    QTest::qSleep(20);
    progress->Increase();
    // The first step reaches the maximum of 1 and the second passes it, which gives 101. The
    // second step must not hide the controls again.
    progress->Increase();
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->windowTitle(), QStringLiteral("Saving"));
    EXPECT_EQ(progress->ProgressBar1->value(), 2);
    EXPECT_EQ(progress->MaxValue(), 101);
    EXPECT_EQ(withControls.calls, std::vector<bool>{false});
    EXPECT_EQ(withControls.progressVisibleAtCall, std::vector<bool>{true});
    EXPECT_FALSE(withControls.tree->isVisible());
    progress->Finish();
    EXPECT_EQ(withControls.calls, (std::vector<bool>{false, true}));
    EXPECT_TRUE(withControls.tree->isVisible());
    // The pointer is static and would otherwise carry over into later tests.
    ProgramWithControls::g_window = nullptr;
}

class AboutTest : public SuiteSettingsTest {
protected:
    void SetUp() override
    {
        SuiteSettingsTest::SetUp();
        m_savedLanguage = UseDefaultLanguage;
        // The labels are compared with the default strings set below, so the language must not
        // depend on what ran before; TearDown restores the old value.
        UseDefaultLanguage = 1;
        program.title = QStringLiteral("Drusk");
        program.defaultStrings = {{1501, QStringLiteral("About")},
                                  {1502, QStringLiteral("Programmed by:")},
                                  {1503, QStringLiteral("Version:")},
                                  {1504, QStringLiteral("This program is registered to:")},
                                  {1505, QStringLiteral("For the latest information on this program please visit "
                                                        "the program home page.")},
                                  {1506, QStringLiteral("Web site:")},
                                  {1507, QStringLiteral("e-mail:")},
                                  {1508, QStringLiteral("Visit now")},
                                  {1008, QStringLiteral("OK")}};
    }
    void TearDown() override
    {
        UseDefaultLanguage = m_savedLanguage;
        SuiteSettingsTest::TearDown();
    }
    // Nothing may wait on a real dialog: what a test does not expect fails it.
    ScriptedResponder guard;

private:
    int m_savedLanguage = 0;
};

TEST_F(AboutTest, SettingsFileButtonOnlyForAnotherFile)
{
    struct Row {
        QString file;
        bool shown;
    };
    // The default file is in the suite's config folder; the program's
    // folder is just another place.
    const QString config = platform::suiteConfigFolder();
    // The rows append bare file names, so the folder has to end in a backslash.
    ASSERT_TRUE(config.endsWith(QLatin1Char('\\'))) << config.toStdString();
    // The whole path counts, without regard to case: the same name in another folder shows the
    // button, and so does another name in the config folder.
    const std::vector<Row> rows = {
        {config + QStringLiteral("orvane tc editors.ini"), false},
        {config + QStringLiteral("ORVANE TC EDITORS.INI"), false},
        {config.toUpper() + QStringLiteral("orvane tc editors.ini"), false},
        {config + QStringLiteral("other.ini"), true},
        {ProgramFolder + QStringLiteral("orvane tc editors.ini"), true},
        {QStringLiteral("C:\\Settings\\orvane tc editors.ini"), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file.toStdString());
        // Set before the dialog is built, since the state of the button is read straight after
        // construction.
        SuiteSettingsFile = row.file;
        frmAbout about;
        // The dialog is never shown, so isVisible would be false for every row; isHidden tells
        // whether the button itself was hidden.
        EXPECT_EQ(!about.cmdIniFile->isHidden(), row.shown);
        if (!row.shown)
            continue;
        // A responder for each row, so that messages() holds the box of this row alone.
        ScriptedResponder script;
        script.expectMessage(QStringLiteral("INI-File:\r\n") + row.file, Answer::OK);
        QTest::mouseClick(about.cmdIniFile, Qt::LeftButton);
        ASSERT_EQ(script.messages().size(), 1u);
        EXPECT_EQ(script.messages()[0].text, QStringLiteral("INI-File:\r\n") + row.file);
        EXPECT_EQ(script.messages()[0].icon, platform::ui::MessageIcon::Information);
        EXPECT_EQ(script.messages()[0].title, QStringLiteral("Drusk"));
    }
}

TEST_F(AboutTest, IsAFixedDialog)
{
    frmAbout about;
    about.show();
    EXPECT_FALSE(about.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(about.windowFlags() & Qt::CustomizeWindowHint);
    // Equal minimum and maximum sizes keep the user from resizing the dialog.
    EXPECT_EQ(about.minimumSize(), about.maximumSize());
    EXPECT_EQ(about.size(), about.minimumSize());
}

TEST_F(AboutTest, ShowsTheProgramAndItsOwner)
{
    const QString windows = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
    const QString windowsNT = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion");
    struct Row {
        // An empty optional means that the value is not written at all, while QString() writes an
        // empty one.
        std::optional<QString> first, second;
        QString expected;
    };
    // The first key wins over the second, and "You" stands in when neither value exists. An empty
    // first value still counts as present, so the last row gives an empty name and not "Bob".
    const std::vector<Row> rows = {
        {{}, {}, QStringLiteral("You")},
        {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Ann")},
        {{}, QStringLiteral("Bob"), QStringLiteral("Bob")},
        {QString(), QStringLiteral("Bob"), QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected.toStdString());
        // The previous row's keys, if any.
        (void)reg::deleteKey(windows);
        (void)reg::deleteKey(windowsNT);
        if (row.first) {
            ASSERT_TRUE(reg::setValue(windows, QStringLiteral("RegisteredOwner"), {reg::ValueType::String, *row.first, 0, {}}));
        }
        if (row.second) {
            ASSERT_TRUE(
                reg::setValue(windowsNT, QStringLiteral("RegisteredOwner"), {reg::ValueType::String, *row.second, 0, {}}));
        }
        frmAbout about;
        EXPECT_EQ(about.lblUserName->text(), row.expected);
    }

    frmAbout about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Drusk"));
    EXPECT_EQ(about.lblVersionNo->text(), GetAppVersion());
    EXPECT_EQ(about.lblProgrammedBy->text(), QStringLiteral("Programmed by:"));
    // This caption has no entry in the default strings above.
    EXPECT_EQ(about.cmdIniFile->text(), QStringLiteral("INI-File?"));
    EXPECT_FALSE(about.lblAuthorName->text().isEmpty());
    EXPECT_TRUE(about.txtMailAddress->text().contains(QLatin1Char('@')));
    EXPECT_TRUE(about.txtMailAddress->isReadOnly());
    for (const char* name : {"lblProgrammedBy", "lblAuthorName", "lblVersion", "lblVersionNo", "lblRegisteredTo",
                             "lblUserName", "Label4", "lblWebAddress", "lblURL", "lblEmail", "txtMailAddress"}) {
        SCOPED_TRACE(name);
        auto* control = about.findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr);
        // Each control must be a direct child of the frame, because its position is relative to
        // its parent.
        EXPECT_EQ(control->parentWidget(), about.Frame1);
    }
    // The layout: buttons under the frame, the window around both.
    EXPECT_EQ(about.Frame1->pos(), QPoint(7, 7));
    EXPECT_EQ(about.cmdOK->y(), about.Frame1->y() + about.Frame1->height() + 6);
    EXPECT_EQ(about.cmdIniFile->y(), about.cmdOK->y());
    EXPECT_EQ(about.cmdIniFile->x(), about.Frame1->x());
    EXPECT_EQ(about.cmdOK->geometry().right(), about.Frame1->geometry().right());
    EXPECT_EQ(about.width(), about.Frame1->x() + about.Frame1->width() + 7);
    EXPECT_EQ(about.height(), about.cmdOK->y() + about.cmdOK->height() + 7);

    // The address is selected whole when the box takes the focus.
    about.show();
    // Keyboard focus takes effect in the active window, so the dialog is activated first, and
    // processEvents then delivers the events that may still be queued.
    about.activateWindow();
    about.txtMailAddress->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(about.txtMailAddress->selectedText(), about.txtMailAddress->text());

    // OK, Enter and Esc close it.
    QTest::mouseClick(about.cmdOK, Qt::LeftButton);
    EXPECT_EQ(about.result(), QDialog::Accepted);
    EXPECT_FALSE(about.isVisible());
    // Each key gets a new dialog, because the one before is closed by then.
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        frmAbout again;
        again.show();
        QTest::keyClick(&again, Qt::Key(key));
        EXPECT_FALSE(again.isVisible()) << key;
    }
}

} // namespace
