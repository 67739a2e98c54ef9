// Text typed into a field and a menu of the window: a key that the field
// keeps acts on the text; a key a menu item holds runs the item, after a
// field whose text counts only at Enter has taken the typed text as Enter
// does. No shortcut empties a field. The same tests run once more on an X
// server, where the desktop's text fields take keys (Ctrl+U, Ctrl+K) that
// the offscreen platform leaves to the shortcuts.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/menus.h"
#include "platform/ui/typing.h"
#include "testsupport/xserver.h"

using namespace platform::ui;

namespace {

// The kinds of field a window holds.
enum class Field {
    InPlace,   // an in-place editor: its text is stored at Enter, and it closes
    InputBox,  // an editable combo box whose text is set at Enter
    Line,      // a line box whose text is the stored value as it changes
    TextBox,   // a multi-line box, likewise
};

// A main window with an Edit menu and one field of a kind. Each command
// notes its name and the value stored at the moment it runs.
struct TypingWindow {
    QMainWindow main;
    QWidget* field = nullptr;
    QString stored = QStringLiteral("Old");
    QStringList ran;
    int enters = 0;
    // An item a stored change enables.
    QAction* enabledByChange = nullptr;

    void store(const QString& text)
    {
        stored = text;
        if (enabledByChange)
            enabledByChange->setEnabled(true);
    }

    explicit TypingWindow(Field kind)
    {
        QMenu* edit = addMenu(main.menuBar(), "mnuEdit", "&Edit");
        const struct {
            const char* name;
            QKeySequence key;
        } items[] = {
            {"MoveUp", QKeySequence(Qt::CTRL | Qt::Key_U)},    {"MoveDown", QKeySequence(Qt::CTRL | Qt::Key_Y)},
            {"HelpBreak", QKeySequence(Qt::CTRL | Qt::Key_K)}, {"ValueZero", QKeySequence(Qt::CTRL | Qt::Key_D)},
            {"Repeat", QKeySequence(Qt::CTRL | Qt::Key_E)},    {"Save", QKeySequence(Qt::CTRL | Qt::Key_S)},
            {"FindNext", QKeySequence(Qt::Key_F3)},            {"Delete", QKeySequence(Qt::Key_Delete)},
            {"Paste", QKeySequence(Qt::CTRL | Qt::Key_V)},     {"Undo", QKeySequence(Qt::CTRL | Qt::Key_Z)},
        };
        for (const auto& item : items) {
            QAction* action = addMenuItem(edit, item.name, item.name, item.key);
            QObject::connect(action, &QAction::triggered, &main,
                             [this, name = QString(item.name)] { ran << name + ": " + stored; });
        }
        auto* client = new QWidget(&main);
        auto* layout = new QVBoxLayout(client);
        switch (kind) {
        case Field::InPlace: {
            auto* line = new QLineEdit(client);
            whenTypingEnds(line, [this, line] {
                ++enters;
                store(line->text());
                line->hide();
            });
            field = line;
            break;
        }
        case Field::InputBox: {
            auto* combo = new QComboBox(client);
            combo->setEditable(true);
            combo->addItems({"First", "Second"});
            whenTypingEnds(combo, [this, combo] {
                ++enters;
                store(combo->currentText());
            });
            field = combo;
            break;
        }
        case Field::Line: {
            auto* line = new QLineEdit(client);
            QObject::connect(line, &QLineEdit::textChanged, &main, [this](const QString& text) { store(text); });
            field = line;
            break;
        }
        case Field::TextBox: {
            auto* box = new QPlainTextEdit(client);
            QObject::connect(box, &QPlainTextEdit::textChanged, &main, [this, box] { store(box->toPlainText()); });
            field = box;
            break;
        }
        }
        layout->addWidget(field);
        main.setCentralWidget(client);
        main.resize(400, 300);
        main.show();
        main.activateWindow();
    }

    QString text() const
    {
        if (auto* line = qobject_cast<QLineEdit*>(field))
            return line->text();
        if (auto* combo = qobject_cast<QComboBox*>(field))
            return combo->currentText();
        return static_cast<QPlainTextEdit*>(field)->toPlainText();
    }

    // Fills the field as the program does, then the user types "Typed" in
    // place of the text and goes back to its start.
    void type()
    {
        if (auto* line = qobject_cast<QLineEdit*>(field))
            line->setText("Old");
        else if (auto* combo = qobject_cast<QComboBox*>(field))
            combo->setEditText("Old");
        else
            static_cast<QPlainTextEdit*>(field)->setPlainText("Old");
        stored = "Old";
        field->show();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, "Typed");
        QTest::keyClick(field, Qt::Key_Home);
        ran.clear();
        enters = 0;
    }
};

struct Key {
    const char* what;
    int key;
    Qt::KeyboardModifiers mods;
    // The command that runs; none: the field keeps the key.
    const char* command;
};

const Key kKeys[] = {
    {"Ctrl+U (X: the field's delete-line)", Qt::Key_U, Qt::ControlModifier, "MoveUp"},
    {"Ctrl+Y (offscreen: the field's redo)", Qt::Key_Y, Qt::ControlModifier, "MoveDown"},
    {"Ctrl+K (X: the field's delete-to-end)", Qt::Key_K, Qt::ControlModifier, "HelpBreak"},
    {"Ctrl+D (X: the field's delete)", Qt::Key_D, Qt::ControlModifier, "ValueZero"},
    {"Ctrl+E (X: the field's end of line)", Qt::Key_E, Qt::ControlModifier, "Repeat"},
    {"Ctrl+S (no key of the field)", Qt::Key_S, Qt::ControlModifier, "Save"},
    {"F3", Qt::Key_F3, Qt::NoModifier, "FindNext"},
    {"Delete deletes a character", Qt::Key_Delete, Qt::NoModifier, nullptr},
    {"Ctrl+V pastes", Qt::Key_V, Qt::ControlModifier, nullptr},
    {"Ctrl+Z undoes in the field", Qt::Key_Z, Qt::ControlModifier, nullptr},
    {"Ctrl+Q, held by no command", Qt::Key_Q, Qt::ControlModifier, nullptr},
};

class TypedFieldKeys : public ::testing::TestWithParam<Field> {};

TEST_P(TypedFieldKeys, AMenuShortcutRunsWithTheTypedTextTakenAndNeverEmptiesTheField)
{
    const Field kind = GetParam();
    const bool takenAtEnter = kind == Field::InPlace || kind == Field::InputBox;
    TypingWindow w(kind);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.main));
    QApplication::clipboard()->setText("Clip");
    for (const Key& k : kKeys) {
        SCOPED_TRACE(k.what);
        w.type();
        ASSERT_EQ(w.text(), "Typed");
        ASSERT_TRUE(w.field->hasFocus());
        QTest::keyClick(w.field, Qt::Key(k.key), k.mods);
        QApplication::processEvents();
        if (k.command) {
            // The command finds the typed text stored, taken once.
            EXPECT_EQ(w.ran, QStringList{QString(k.command) + ": Typed"});
            EXPECT_EQ(w.enters, takenAtEnter ? 1 : 0);
            if (kind != Field::InPlace) {
                EXPECT_EQ(w.text(), "Typed");
            }
            continue;
        }
        EXPECT_TRUE(w.ran.isEmpty()) << w.ran.join(", ").toStdString();
        EXPECT_EQ(w.enters, 0);
        EXPECT_TRUE(w.field->isVisible());
        if (k.key == Qt::Key_Delete)
            EXPECT_EQ(w.text(), "yped");
        else if (k.key == Qt::Key_V)
            EXPECT_EQ(w.text(), "ClipTyped");
        else if (k.key == Qt::Key_Z)
            EXPECT_NE(w.text(), "Typed");
        else
            EXPECT_EQ(w.text(), "Typed");
    }
}

// A command chosen in the menu while the field has the focus takes the
// typed text first; a field the program filled and the user left as it was
// holds nothing typed, and nothing is taken from it.
TEST_P(TypedFieldKeys, AMenuCommandTakesTypedTextOnlyOnce)
{
    const Field kind = GetParam();
    const bool takenAtEnter = kind == Field::InPlace || kind == Field::InputBox;
    TypingWindow w(kind);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.main));
    w.type();
    findMenuItem(&w.main, "Save")->trigger();
    EXPECT_EQ(w.ran, QStringList{"Save: Typed"});
    findMenuItem(&w.main, "Repeat")->trigger();
    EXPECT_EQ(w.ran, QStringList({"Save: Typed", "Repeat: Typed"}));
    EXPECT_EQ(w.enters, takenAtEnter ? 1 : 0);

    if (!takenAtEnter)
        return;
    w.type();
    if (auto* line = qobject_cast<QLineEdit*>(w.field))
        line->setText("Filled");
    else
        static_cast<QComboBox*>(w.field)->setEditText("Filled");
    findMenuItem(&w.main, "Save")->trigger();
    EXPECT_EQ(w.ran, QStringList{"Save: Old"});
    EXPECT_EQ(w.enters, 0);
}

// The key of an item that is disabled until there is a change (Save) ends
// typing that only Enter takes, and the item runs once the typed text has
// enabled it. An item the typed text leaves disabled runs not; with nothing
// typed, nothing is taken.
TEST_P(TypedFieldKeys, TheKeyOfAnItemTheTypedTextEnablesRunsIt)
{
    const Field kind = GetParam();
    const bool takenAtEnter = kind == Field::InPlace || kind == Field::InputBox;
    TypingWindow w(kind);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.main));
    QAction* save = findMenuItem(&w.main, "Save");
    w.enabledByChange = save;
    save->setEnabled(false);
    w.type();
    EXPECT_EQ(save->isEnabled(), !takenAtEnter);
    QTest::keyClick(w.field, Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(w.ran, QStringList{"Save: Typed"});
    EXPECT_EQ(w.enters, takenAtEnter ? 1 : 0);

    findMenuItem(&w.main, "FindNext")->setEnabled(false);
    w.type();
    QTest::keyClick(w.field, Qt::Key_F3);
    QApplication::processEvents();
    EXPECT_TRUE(w.ran.isEmpty()) << w.ran.join(", ").toStdString();
    EXPECT_EQ(w.enters, takenAtEnter ? 1 : 0);
    EXPECT_EQ(w.stored, "Typed");
    if (!takenAtEnter)
        return;
    w.type();
    QLineEdit* line = qobject_cast<QLineEdit*>(w.field);
    (line ? line : static_cast<QComboBox*>(w.field)->lineEdit())->setModified(false);
    QTest::keyClick(w.field, Qt::Key_F3);
    QApplication::processEvents();
    EXPECT_EQ(w.enters, 0);
    EXPECT_EQ(w.stored, "Old");
    EXPECT_TRUE(w.field->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Fields, TypedFieldKeys,
                         ::testing::Values(Field::InPlace, Field::InputBox, Field::Line, Field::TextBox),
                         [](const ::testing::TestParamInfo<Field>& info) {
                             switch (info.param) {
                             case Field::InPlace: return "InPlaceEditor";
                             case Field::InputBox: return "InputBox";
                             case Field::Line: return "LineBox";
                             case Field::TextBox: return "TextBox";
                             }
                             return "";
                         });

TEST(TypedFieldKeysOnX, TheSameKeysOnAnXServer)
{
    if (orvane::test::runningOnX())
        GTEST_SKIP() << "this run is the one on X";
    if (!orvane::test::XServer::installed())
        GTEST_SKIP() << orvane::test::XServer::notInstalled;
    const orvane::test::TestsOnX run = orvane::test::runTestsOnX("Fields/TypedFieldKeys.*");
    EXPECT_TRUE(run.passed) << run.output.toStdString();
    EXPECT_EQ(run.count, 12);
}

} // namespace
