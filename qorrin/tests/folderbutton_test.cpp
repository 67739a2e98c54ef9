/*
 * Drives the folder-browse handler against a real line edit, with a scripted responder answering
 * the folder dialog. Each test fills the field, queues a pick or a cancel, then calls the handler.
 * The checks cover the request the dialog received, the text left in the field, and the focus and
 * caret.
 */
#include "platform/ui/testing/scripted_responder.h"
#include "qorrin/mFolderButton.h"
#include "qorrin/tests/QorrinTest.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using platform::ui::ScriptedResponder;

// The property pane's start-path field beside another field that holds the
// focus before the button is pressed.
class FolderButton : public qorrin::test::QorrinTest {
protected:
    void SetUp() override
    {
        QorrinTest::SetUp();
        auto* layout = new QVBoxLayout(&pane);
        txtStartPath = new QLineEdit(&pane);
        other = new QLineEdit(&pane);
        layout->addWidget(txtStartPath);
        layout->addWidget(other);
        pane.show();
        pane.activateWindow();
        // QApplication::focusWidget() reports a widget only in the active window, so the focus
        // checks depend on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&pane));
        // Focus starts elsewhere, so the later check passes only if the handler moves it.
        other->setFocus();
    }
    void expectFieldFocusedWithCaretAtEnd()
    {
        EXPECT_EQ(QApplication::focusWidget(), txtStartPath);
        EXPECT_EQ(txtStartPath->cursorPosition(), txtStartPath->text().size());
    }
    QWidget pane;
    QLineEdit* txtStartPath = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(FolderButton, StartsAtTheFieldsFolderAndStoresAPickUnderTheHost)
{
    txtStartPath->setText("%Commander_Path%\\Plugins");
    txtStartPath->setCursorPosition(0);
    ScriptedResponder script;
    // The lower-case "c:\tc" still has to match the host folder C:\TC and come back as
    // %Commander_Path%.
    script.expectFolder(QString("c:\\tc\\Plugins\\wfx"));
    // The field has text, so the command's folder C:\Tools must not be used.
    qorrin::tlbBrowseForFolder_ButtonClick(txtStartPath, "C:\\Tools\\run.exe", &pane);
    ASSERT_EQ(script.folders().size(), 1u);
    EXPECT_EQ(script.folders()[0].initialFolder, "C:\\TC\\Plugins"); // expanded
    EXPECT_EQ(script.folders()[0].title, "C:\\TC\\Plugins");
    EXPECT_EQ(txtStartPath->text(), "%Commander_Path%\\Plugins\\wfx");
    expectFieldFocusedWithCaretAtEnd();
}

TEST_F(FolderButton, AnEmptyFieldStartsAtTheCommandsFolder)
{
    ScriptedResponder script;
    script.expectFolder(QString("D:\\Other"));
    qorrin::tlbBrowseForFolder_ButtonClick(txtStartPath, "%windir%\\notepad.exe", &pane);
    ASSERT_EQ(script.folders().size(), 1u);
    EXPECT_EQ(script.folders()[0].initialFolder, "C:\\Windows\\");
    EXPECT_EQ(script.folders()[0].title, "C:\\Windows\\");
    EXPECT_EQ(txtStartPath->text(), "D:\\Other"); // outside the host folder: as chosen
    expectFieldFocusedWithCaretAtEnd();

    // A command without any folder opens the browser on its name.
    txtStartPath->clear();
    // The responder keeps earlier requests, so this second one is found at index 1.
    script.expectFolder(std::nullopt);
    qorrin::tlbBrowseForFolder_ButtonClick(txtStartPath, "notepad", &pane);
    EXPECT_EQ(script.folders()[1].initialFolder, "notepad");
}

TEST_F(FolderButton, CancelChangesNothingButTheFocus)
{
    txtStartPath->setText("C:\\Start");
    // Cancelling sets no new text, so the caret must be moved explicitly, here from 2 to 8.
    txtStartPath->setCursorPosition(2);
    ScriptedResponder script;
    script.expectFolder(std::nullopt);
    qorrin::tlbBrowseForFolder_ButtonClick(txtStartPath, {}, &pane);
    EXPECT_EQ(txtStartPath->text(), "C:\\Start");
    expectFieldFocusedWithCaretAtEnd();
}

} // namespace
