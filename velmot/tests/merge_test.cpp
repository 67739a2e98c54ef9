// A bar and its sub-bars are one document, each button known as the button
// as read it is through every edit and move: the other program's version is
// merged button by button across the bar files, through the real window,
// each case followed by a second save.
#include "velmot/tests/VelmotFixture.h"

#include "drusk/shared/frmMoveTo.h"
#include "platform/core/fileio.h"
#include "platform/ui/controls.h"
#include "testsupport/editor/WatchingResponder.h"
#include "testsupport/lockholder.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using platform::ui::Answer;
using platform::ui::Node;
using velmot::frmMain;
using velmot::test::VelmotWindowTest;

// A button as a bar file holds it. A pasted one has every key of the
// clipboard's text, empty ones too.
struct Button {
    QString Icon, Cmd, Menu;
    bool Pasted = false;
    Button icon(const char* to) const { return {QString::fromLatin1(to), Cmd, Menu, Pasted}; }
    Button named(const char* to) const { return {Icon, Cmd, QString::fromLatin1(to), Pasted}; }
    Button pasted() const { return {Icon, Cmd, Menu, true}; }
};
const Button A{"a.ico", "cm_A", "A"};
const Button X{"x.ico", "cm_X", "X"};
const Button B{"b.ico", "cm_B", "B"};
const Button E{"e.ico", "cm_E", "E"};
const Button Y{"y.ico", "cm_Y", "Y"};
const Button Z{"z.ico", "cm_Z", "Z"};
const Button Sub{"s.ico", "C:\\Bars\\sub.bar", "Sub"};

QByteArray BarFile(const std::vector<Button>& buttons)
{
    QByteArray out = "[Buttonbar]\r\nButtoncount=" + QByteArray::number(qsizetype(buttons.size())) + "\r\n";
    int n = 0;
    for (const Button& b : buttons) {
        const QByteArray number = QByteArray::number(++n);
        out += "button" + number + "=" + b.Icon.toLatin1() + "\r\ncmd" + number + "=" + b.Cmd.toLatin1() + "\r\n";
        if (b.Pasted)
            out += "param" + number + "=\r\npath" + number + "=\r\niconic" + number + "=\r\n";
        out += "menu" + number + "=" + b.Menu.toLatin1() + "\r\n";
    }
    return out;
}

std::string BarText(const std::vector<Button>& buttons)
{
    return BarFile(buttons).toStdString();
}

class VelmotOneDocument : public VelmotWindowTest {
protected:
    const QString mainFile = QStringLiteral("C:\\Bars\\main.bar");
    const QString subFile = QStringLiteral("C:\\Bars\\sub.bar");

    frmMain& open(const std::vector<Button>& main, const std::vector<Button>& sub = {Y, Z})
    {
        put("Bars\\main.bar", BarFile(main));
        put("Bars\\sub.bar", BarFile(sub));
        putSettings(commonSettings() + "[Velmot]\r\nMainWindowMaxmized=0\r\nShowFileIcon=0\r\n");
        frmMain& w = start(mainFile);
        if (const Node s = subBar()) {
            s->setExpanded(true);
            w.TreeView1_Expand(s);
        }
        return w;
    }
    // Another program writes a bar file.
    void theirs(const QString& file, const std::vector<Button>& buttons)
    {
        ASSERT_TRUE(platform::profile::flushAll().has_value());
        put(file == mainFile ? "Bars\\main.bar" : "Bars\\sub.bar", BarFile(buttons));
    }
    std::string disk(const QString& file) const { return bytesOf(file).toStdString(); }
    Node subBar() const
    {
        for (const Node& child : window().mtvRootNode->childNodes())
            if (child->tag().toString() == velmot::TagSubBar)
                return child;
        return {};
    }
    Node named(const Node& bar, const QString& text) const
    {
        for (const Node& child : bar->childNodes())
            if (child->text().trimmed() == text)
                return child;
        ADD_FAILURE() << "no item " << text.toStdString();
        return {};
    }
    void select(const Node& node)
    {
        window().mtvSelectedNode = node;
        window().TreeView1->setSelectedItem(node);
        window().TreeView1_NodeClick(node);
    }
    static QStringList texts(const Node& bar)
    {
        QStringList out;
        if (bar)
            for (const Node& child : bar->childNodes())
                out << child->text().trimmed();
        return out;
    }
    // Move To of the selected item into the bar captioned `to`.
    void moveTo(const QString& to)
    {
        script.expectDialog(QStringLiteral("frmMoveTo"), [to](QDialog& dialog) {
            auto& frm = static_cast<drusk::frmMoveTo&>(dialog);
            for (const Node& n : frm.TreeView1->nodes())
                if (n->text() == to)
                    frm.TreeView1_NodeClick(n);
            frm.cmdOK_Click();
        });
        window().mnuEditMoveTo_Click();
        EXPECT_EQ(script.pending(), 0);
    }
    // Closes the window without its question about unsaved changes.
    void close()
    {
        window().SetDocumentChanged(false);
        stop();
    }
};

// Two equal buttons: the user deletes one, the other program changes the
// other's icon. One button stays, with the new icon, nothing asked (before,
// the merge took our deletion for one of its own guesses and asked).
TEST_F(VelmotOneDocument, TwoEqualButtonsOneDeletedTheOtherChangedThere)
{
    for (const int deleted : {1, 2}) {
        SCOPED_TRACE(deleted);
        frmMain& w = open({A, E, E, Sub, B});
        select(w.mtvRootNode->childNodes().at(std::size_t(deleted)));
        w.DeleteSelectedItem();
        // The other program changes the icon of the one the user kept.
        std::vector<Button> there{A, E, E, Sub, B};
        there[std::size_t(deleted == 1 ? 2 : 1)] = E.icon("e2.ico");
        theirs(mainFile, there);
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(mainFile), BarText({A, E.icon("e2.ico"), Sub, B}));
        EXPECT_EQ(texts(w.mtvRootNode), (QStringList{"A", "E", "Sub", "B"}));
        EXPECT_EQ(w.Bars.Record(w.mtvRootNode->childNodes().at(1))->Button, QStringLiteral("e2.ico"));
        // A second save starts from the file.
        select(w.mtvRootNode->child());
        w.DeleteSelectedItem();
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(mainFile), BarText({E.icon("e2.ico"), Sub, B}));
        close();
    }
}

// A button the user moves into the sub-bar (each way the window moves one)
// while the other program changes it in the main bar: no question, the
// button once, in the sub-bar where the user put it, with the other
// program's change. The sub-bar stays open and the button selected.
TEST_F(VelmotOneDocument, AButtonMovedIntoTheSubBarKeepsTheOtherProgramsChange)
{
    struct Row {
        const char* how;
        std::function<void()> move;
        std::vector<Button> sub; // after the merge, X renamed
    };
    const Row rows[] = {
        {"Move To",
         [this] {
             select(named(window().mtvRootNode, "X"));
             moveTo(QStringLiteral("Sub"));
         },
         {X.named("X2"), Y, Z}},
        {"drag and drop",
         [this] {
             window().RecreateNodeAt(named(subBar(), "Z"), named(window().mtvRootNode, "X"),
                                       frmMain::Place::Before);
         },
         {Y, X.named("X2"), Z}},
        {"cut and paste",
         [this] {
             select(named(window().mtvRootNode, "X"));
             window().mnuEditCut_Click();
             select(named(subBar(), "Y"));
             window().mnuEditPaste_Click();
         },
         {Y, X.named("X2"), Z}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.how);
        frmMain& w = open({A, X, Sub, B});
        row.move();
        select(named(subBar(), "X"));
        // The other program renames X where it was and changes A's icon.
        theirs(mainFile, {A.icon("a2.ico"), X.named("X2"), Sub, B});
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(mainFile), BarText({A.icon("a2.ico"), Sub, B}));
        EXPECT_EQ(disk(subFile), BarText(row.sub));
        EXPECT_FALSE(w.mblnChanged);
        // The main bar was read again: the sub-bar is open again, the button selected.
        ASSERT_TRUE(subBar());
        EXPECT_TRUE(subBar()->expanded());
        ASSERT_TRUE(w.mtvSelectedNode && w.mtvSelectedNode->isValid());
        EXPECT_EQ(w.mtvSelectedNode->text().trimmed(), QStringLiteral("X2"));
        EXPECT_EQ(w.mtvSelectedNode->parent(), subBar());
        EXPECT_EQ(w.TreeView1->selectedItem(), w.mtvSelectedNode);
        // A second save: Z up one.
        select(named(subBar(), "Z"));
        w.MoveItem(false);
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        std::vector<Button> second = row.sub;
        const auto z = std::find_if(second.begin(), second.end(), [](const Button& b) { return b.Menu == "Z"; });
        std::iter_swap(z, z - 1);
        EXPECT_EQ(disk(subFile), BarText(second));
        EXPECT_EQ(disk(mainFile), BarText({A.icon("a2.ico"), Sub, B}));
        close();
    }
}

// The same for a button moved out of the sub-bar and one moved up: the
// other program's change of it stays on it, where the user put it.
TEST_F(VelmotOneDocument, AButtonMovedOutOrUpKeepsTheOtherProgramsChange)
{
    struct Row {
        const char* how;
        std::function<void()> move;
        const char* bar;       // the file the other program changes
        std::vector<Button> theirs;
        std::vector<Button> main, sub;
    };
    const Row rows[] = {
        {"Move To out of the sub-bar",
         [this] {
             select(named(subBar(), "Y"));
             moveTo(window().mtvRootNode->text());
         },
         "sub", {Y.icon("y2.ico"), Z}, {Y.icon("y2.ico"), A, X, Sub, B}, {Z}},
        {"Move Up",
         [this] {
             select(named(window().mtvRootNode, "X"));
             window().MoveItem(false);
         },
         "main", {A, X.named("X2"), Sub, B}, {X.named("X2"), A, Sub, B}, {Y, Z}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.how);
        frmMain& w = open({A, X, Sub, B});
        row.move();
        theirs(QLatin1String(row.bar) == QLatin1String("sub") ? subFile : mainFile, row.theirs);
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(mainFile), BarText(row.main));
        EXPECT_EQ(disk(subFile), BarText(row.sub));
        // A second save: B deleted.
        select(named(w.mtvRootNode, "B"));
        w.DeleteSelectedItem();
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        std::vector<Button> second = row.main;
        second.pop_back();
        EXPECT_EQ(disk(mainFile), BarText(second));
        EXPECT_EQ(disk(subFile), BarText(row.sub));
        close();
    }
}

// Both moved X first into the sub-bar: once, nothing asked. A copy pasted
// there is a new button: the other program's deletion of X takes X, not it.
TEST_F(VelmotOneDocument, BothMovedItOrACopyIsNew)
{
    {
        frmMain& w = open({A, X, Sub, B});
        select(named(w.mtvRootNode, "X"));
        moveTo(QStringLiteral("Sub"));
        theirs(mainFile, {A, Sub, B});
        theirs(subFile, {X, Y, Z});
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(mainFile), BarText({A, Sub, B}));
        EXPECT_EQ(disk(subFile), BarText({X, Y, Z}));
        EXPECT_EQ(texts(subBar()), (QStringList{"X", "Y", "Z"}));
        select(named(subBar(), "Y"));
        w.DeleteSelectedItem();
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(subFile), BarText({X, Z}));
        close();
    }
    {
        frmMain& w = open({A, X, Sub, B});
        select(named(w.mtvRootNode, "X"));
        w.mnuEditCopy_Click();
        select(named(subBar(), "Y"));
        w.mnuEditPaste_Click();
        theirs(mainFile, {A, Sub, B});
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(mainFile), BarText({A, Sub, B}));
        EXPECT_EQ(disk(subFile), BarText({Y, X.pasted(), Z}));
        EXPECT_EQ(texts(w.mtvRootNode), (QStringList{"A", "Sub", "B"}));
        select(named(w.mtvRootNode, "A"));
        w.MoveItem(true);
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(mainFile), BarText({Sub, A, B}));
        EXPECT_EQ(disk(subFile), BarText({Y, X.pasted(), Z}));
        close();
    }
}

// The user moved X into the sub-bar, the other program deleted it: one
// question that says where the user put it; Yes keeps it there, No takes it
// out, Cancel writes no file (the appearance key the user changed neither)
// and the tree keeps the user's edits on their own buttons.
TEST_F(VelmotOneDocument, MovedAgainstDeletedIsAsked)
{
    struct Row {
        Answer answer;
        std::vector<Button> sub;
        QStringList tree;
    };
    const Row rows[] = {
        {Answer::Yes, {X, Y, Z}, {"X", "Y", "Z"}},
        {Answer::No, {Y, Z}, {"Y", "Z"}},
        {Answer::Cancel, {Y, Z}, {"X", "Y", "Z"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.answer));
        frmMain& w = open({A, X, Sub, B});
        const std::string ini = disk(QStringLiteral("C:\\TC\\wincmd.ini"));
        w.chkXP->setCheckState(w.chkXP->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        select(named(w.mtvRootNode, "X"));
        moveTo(QStringLiteral("Sub"));
        theirs(mainFile, {A, Sub, B.icon("b2.ico")});
        script.expectMessage(QStringLiteral("[Buttonbar] X: mine moved into sub.bar, place 1, the other program's deleted"),
                             row.answer);
        EXPECT_EQ(w.mnuFileSave_Click(), row.answer != Answer::Cancel);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(mainFile), BarText({A, Sub, B.icon("b2.ico")}));
        EXPECT_EQ(disk(subFile), BarText(row.sub));
        EXPECT_EQ(texts(subBar()), row.tree);
        if (row.answer == Answer::Cancel) {
            EXPECT_EQ(disk(QStringLiteral("C:\\TC\\wincmd.ini")), ini);
            EXPECT_TRUE(w.mblnChanged);
            EXPECT_EQ(texts(w.mtvRootNode), (QStringList{"A", "Sub", "B"}));
            EXPECT_EQ(w.Bars.Record(named(w.mtvRootNode, "B"))->Button, QStringLiteral("b.ico"));
            // Saved again, Yes: as above.
            script.expectMessage(QStringLiteral("X: mine moved into sub.bar, place 1"), Answer::Yes);
            EXPECT_TRUE(w.mnuFileSave_Click());
            EXPECT_EQ(disk(subFile), BarText({X, Y, Z}));
        } else {
            EXPECT_NE(disk(QStringLiteral("C:\\TC\\wincmd.ini")), ini);
            EXPECT_FALSE(w.mblnChanged);
            // The tree is the files: B with the other program's icon.
            EXPECT_EQ(w.Bars.Record(named(w.mtvRootNode, "B"))->Button, QStringLiteral("b2.ico"));
        }
        EXPECT_EQ(script.pending(), 0);
        // A second save asks nothing and undoes nothing.
        select(named(w.mtvRootNode, "A"));
        w.DeleteSelectedItem();
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(mainFile), BarText({Sub, B.icon("b2.ico")}));
        EXPECT_EQ(disk(subFile), BarText(row.answer == Answer::No ? row.sub : std::vector<Button>{X, Y, Z}));
        close();
    }
}

// A save of both bars and the settings file with two questions: the other
// program deleted the sub-bar's file and set the appearance key the user
// changed. Both are asked before any file is written, with every file's
// lock let go; Cancel at either writes no file, and the window keeps the
// user's edits for the next save, which asks again.
TEST_F(VelmotOneDocument, EveryQuestionBeforeAnyWriteAndCancelAtEachWritesNothing)
{
    const QString ini = QStringLiteral("C:\\TC\\wincmd.ini");
    const QString hosts[] = {sandbox.path(QStringLiteral("c/Bars/main.bar")), sandbox.path(QStringLiteral("c/Bars/sub.bar")),
                             sandbox.path(QStringLiteral("c/TC/wincmd.ini"))};
    platform::setLockWaitMilliseconds(500);
    struct Row {
        const char* what;
        std::vector<Answer> answers; // at the deleted sub-bar, at the key both changed
    };
    const Row rows[] = {
        {"cancel at the deleted sub-bar", {Answer::Cancel}},
        {"cancel at the key both changed", {Answer::OK, Answer::Cancel}},
        {"both answered", {Answer::OK, Answer::Yes}},
    };
    const QByteArray settings = bytesOf(ini);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        put("TC\\wincmd.ini", settings);
        frmMain& w = open({A, X, Sub, B});
        select(named(w.mtvRootNode, "A"));
        w.DeleteSelectedItem();
        select(named(subBar(), "Y"));
        w.DeleteSelectedItem();
        w.chkFlatIcons->setCheckState(Qt::Unchecked);
        ASSERT_TRUE(platform::profile::flushAll().has_value());
        QByteArray theirs = bytesOf(ini);
        ASSERT_TRUE(theirs.contains("FlatIcons=1\r\n"));
        theirs.replace("FlatIcons=1\r\n", "FlatIcons=2\r\n");
        put("TC\\wincmd.ini", theirs);
        ASSERT_TRUE(QFile::remove(hosts[1]));
        const std::string mainBefore = disk(mainFile);
        // At each question: nothing written yet, and another program of ours can take every file.
        int asked = 0;
        orvane::test::WatchingResponder watch([&] {
            ++asked;
            EXPECT_EQ(disk(mainFile), mainBefore);
            EXPECT_FALSE(QFile::exists(hosts[1]));
            EXPECT_EQ(bytesOf(ini), theirs);
            for (const QString& host : hosts) {
                orvane::test::LockHolder other(host);
                EXPECT_TRUE(other.holds()) << host.toStdString();
            }
        });
        auto expect = [&](const std::vector<Answer>& answers) {
            const QString questions[] = {QStringLiteral("C:\\Bars\\sub.bar"), QStringLiteral("FlatIcons")};
            for (std::size_t i = 0; i < answers.size(); ++i)
                watch.expectMessage(questions[i], answers[i]);
        };
        expect(row.answers);
        platform::ui::setResponder(&watch);
        const bool saved = w.mnuFileSave_Click();
        EXPECT_EQ(watch.pending(), 0);
        EXPECT_EQ(asked, int(row.answers.size()));
        EXPECT_EQ(saved, row.answers.back() != Answer::Cancel);
        if (!saved) {
            EXPECT_EQ(disk(mainFile), mainBefore);
            EXPECT_FALSE(QFile::exists(hosts[1]));
            EXPECT_EQ(bytesOf(ini), theirs);
            EXPECT_TRUE(w.mblnChanged);
            // Saved again: asked again, then all written.
            expect({Answer::OK, Answer::Yes});
            EXPECT_TRUE(w.mnuFileSave_Click());
            EXPECT_EQ(watch.pending(), 0);
        }
        platform::ui::setResponder(&script);
        EXPECT_EQ(disk(mainFile), BarText({X, Sub, B}));
        EXPECT_EQ(disk(subFile), BarText({Z}));
        EXPECT_TRUE(bytesOf(ini).contains("FlatIcons=0\r\n"));
        EXPECT_FALSE(w.mblnChanged);
        // A second save asks nothing.
        select(named(w.mtvRootNode, "B"));
        w.DeleteSelectedItem();
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(mainFile), BarText({X, Sub}));
        EXPECT_EQ(disk(subFile), BarText({Z}));
        close();
    }
    platform::setLockWaitMilliseconds(-1);
}

// A save of the two bars and the settings file (the user moved X into the
// sub-bar and switched an appearance key) that fails while writing: the
// message names the files written and those not written; the window keeps
// the changes of those not written marked (and only them), and the next
// save writes them. A write refused before any file is written writes none.
TEST_F(VelmotOneDocument, AFailureWhileWritingNamesWhatWasWritten)
{
    const QString ini = QStringLiteral("C:\\TC\\wincmd.ini");
    struct Row {
        const char* what;
        const char* fault;    // fails at its write to disk
        const char* readOnly; // refused when its change is made
        QStringList written, notWritten;
    };
    const Row rows[] = {
        {"the sub-bar fails", "c/Bars/sub.bar", nullptr, {mainFile}, {subFile, ini}},
        {"the settings file fails", "c/TC/wincmd.ini", nullptr, {mainFile, subFile}, {ini}},
        {"the sub-bar refused", nullptr, "c/Bars/sub.bar", {}, {mainFile, subFile, ini}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        frmMain& w = open({A, X, Sub, B});
        const std::string settings = disk(ini);
        w.chkXP->setCheckState(w.chkXP->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        select(named(w.mtvRootNode, "X"));
        moveTo(QStringLiteral("Sub"));
        const QByteArray readOnly = row.readOnly ? sandbox.path(QString::fromLatin1(row.readOnly)).toLocal8Bit() : QByteArray();
        if (row.fault)
            platform::failNextAtomicWriteOf(sandbox.path(QString::fromLatin1(row.fault)), platform::WriteStep::Rename);
        if (row.readOnly)
            ASSERT_EQ(::chmod(readOnly.constData(), 0444), 0);
        script.expectMessage(QStringLiteral("were not written and are as they were: ") + row.notWritten.join(", ") + ".",
                             Answer::OK);
        EXPECT_FALSE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        if (row.readOnly)
            ASSERT_EQ(::chmod(readOnly.constData(), 0644), 0);
        ASSERT_FALSE(script.messages().empty());
        const QString message = script.messages().back().text;
        EXPECT_EQ(message.contains("These files were written: " + row.written.join(", ") + "."), !row.written.isEmpty())
            << message.toStdString();
        const bool mainWritten = row.written.contains(mainFile);
        const bool subWritten = row.written.contains(subFile);
        EXPECT_EQ(disk(mainFile), BarText(mainWritten ? std::vector<Button>{A, Sub, B} : std::vector<Button>{A, X, Sub, B}));
        EXPECT_EQ(disk(subFile), BarText(subWritten ? std::vector<Button>{X, Y, Z} : std::vector<Button>{Y, Z}));
        EXPECT_EQ(disk(ini) == settings, !row.written.contains(ini));
        // The window: what was not written is still changed, the rest saved.
        EXPECT_TRUE(w.mblnChanged);
        QStringList changed = w.ChangedFilesList().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        changed.sort(Qt::CaseInsensitive);
        QStringList expected = row.notWritten;
        expected.sort(Qt::CaseInsensitive);
        EXPECT_EQ(changed, expected);
        EXPECT_EQ(texts(w.mtvRootNode), (QStringList{"A", "Sub", "B"}));
        EXPECT_EQ(texts(subBar()), (QStringList{"X", "Y", "Z"}));
        // The next save writes the rest.
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(mainFile), BarText({A, Sub, B}));
        EXPECT_EQ(disk(subFile), BarText({X, Y, Z}));
        EXPECT_NE(disk(ini), settings);
        EXPECT_FALSE(w.mblnChanged);
        close();
    }
}

// A cut kept across a save, a merged save or an Open is pasted as a new
// button: the entry it was cut from is no longer in the file as written (it
// is another button's place now), so the other program's deletion or change
// of that other button stays on it, with no question.
TEST_F(VelmotOneDocument, ACutKeptAcrossASaveOrAnOpenIsPastedAsANewButton)
{
    const QString otherFile = QStringLiteral("C:\\Bars\\other.bar");
    struct Between {
        const char* what;
        std::function<void()> step;
        bool opened;
        Button b; // B as the file holds it after the step
    };
    const Between betweens[] = {
        {"a save", [this] { EXPECT_TRUE(window().mnuFileSave_Click()); }, false, B},
        {"a merged save",
         [this] {
             theirs(mainFile, {A, X, E, Sub, B.icon("b2.ico")});
             EXPECT_TRUE(window().mnuFileSave_Click());
         },
         false, B.icon("b2.ico")},
        {"an Open",
         [&] {
             put("Bars\\other.bar", BarFile({A, E, Sub, B}));
             window().SetDocumentChanged(false);
             window().LoadBarFile(otherFile, false);
         },
         true, B},
    };
    struct Theirs {
        const char* what;
        std::function<Button(const Button&)> e; // what becomes of E
        bool gone;
    };
    const Theirs edits[] = {
        {"E deleted", [](const Button& e) { return e; }, true},
        {"E's icon changed", [](const Button& e) { return e.icon("e2.ico"); }, false},
    };
    for (const Between& between : betweens)
        for (const Theirs& edit : edits) {
            SCOPED_TRACE(std::string(between.what) + ", " + edit.what);
            frmMain& w = open({A, X, E, Sub, B});
            select(named(w.mtvRootNode, "X"));
            w.mnuEditCut_Click();
            between.step();
            EXPECT_EQ(script.pending(), 0);
            const QString file = between.opened ? otherFile : mainFile;
            EXPECT_EQ(disk(file), BarText({A, E, Sub, between.b}));
            select(named(w.mtvRootNode, "A"));
            w.mnuEditPaste_Click();
            EXPECT_EQ(texts(w.mtvRootNode), (QStringList{"A", "X", "E", "Sub", "B"}));
            // A new button of the clipboard's text after an Open: the
            // document it was cut from is gone.
            const Button x = between.opened ? X.pasted() : X;
            std::vector<Button> there{A, Sub, between.b};
            if (!edit.gone)
                there.insert(there.begin() + 1, edit.e(E));
            ASSERT_TRUE(platform::profile::flushAll().has_value());
            put(between.opened ? "Bars\\other.bar" : "Bars\\main.bar", BarFile(there));
            EXPECT_TRUE(w.mnuFileSave_Click());
            EXPECT_EQ(script.pending(), 0);
            there.insert(there.begin() + 1, x);
            EXPECT_EQ(disk(file), BarText(there));
            // A second save asks nothing.
            select(named(w.mtvRootNode, "A"));
            w.DeleteSelectedItem();
            EXPECT_TRUE(w.mnuFileSave_Click());
            EXPECT_EQ(script.pending(), 0);
            there.erase(there.begin());
            EXPECT_EQ(disk(file), BarText(there));
            close();
        }
}

// A cut kept across a save that wrote nothing (Cancel at its question, a
// write that failed) is still the button: its paste is a move, and the
// other program's change of it is merged onto it with no question.
TEST_F(VelmotOneDocument, ACutKeptAcrossASaveThatWroteNothingIsStillTheButton)
{
    struct Row {
        const char* what;
        bool theirsFirst; // the other program's change before the save, else after it
        std::function<void()> save;
    };
    const Row rows[] = {
        {"Cancel at the question", true,
         [this] {
             script.expectMessage(QStringLiteral("X: mine deleted"), Answer::Cancel);
             EXPECT_FALSE(window().mnuFileSave_Click());
         }},
        {"a failed write", false,
         [this] {
             platform::failNextAtomicWriteOf(sandbox.path(QStringLiteral("c/Bars/main.bar")), platform::WriteStep::Rename);
             script.expectMessage(QStringLiteral("main.bar"), Answer::OK);
             EXPECT_FALSE(window().mnuFileSave_Click());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        frmMain& w = open({A, X, E, Sub, B});
        select(named(w.mtvRootNode, "X"));
        w.mnuEditCut_Click();
        // The other program changes X (a change against the cut's deletion).
        if (row.theirsFirst)
            theirs(mainFile, {A, X.icon("x2.ico"), E, Sub, B});
        row.save();
        EXPECT_EQ(script.pending(), 0);
        if (!row.theirsFirst)
            theirs(mainFile, {A, X.icon("x2.ico"), E, Sub, B});
        EXPECT_EQ(disk(mainFile), BarText({A, X.icon("x2.ico"), E, Sub, B}));
        select(named(w.mtvRootNode, "B"));
        w.mnuEditPaste_Click();
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(mainFile), BarText({A, E, Sub, B, X.icon("x2.ico")}));
        // A second save asks nothing.
        select(named(w.mtvRootNode, "A"));
        w.DeleteSelectedItem();
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(mainFile), BarText({E, Sub, B, X.icon("x2.ico")}));
        close();
    }
}

// A cut and paste within a bar is a move of the button as it was (its
// absent keys stay absent), as Move Down is: the other program's new
// parameter of it is merged with no question.
TEST_F(VelmotOneDocument, ACutAndPasteMoveKeepsTheButtonAsItWas)
{
    struct Row {
        const char* how;
        std::function<void()> move;
    };
    const Row rows[] = {
        {"Move Down",
         [this] {
             select(named(window().mtvRootNode, "X"));
             window().MoveItem(true);
             window().MoveItem(true);
         }},
        {"cut and paste",
         [this] {
             select(named(window().mtvRootNode, "X"));
             window().mnuEditCut_Click();
             select(named(window().mtvRootNode, "B"));
             window().mnuEditPaste_Click();
         }},
    };
    auto withParam = [](QByteArray bytes, int position) {
        const QByteArray at = "cmd" + QByteArray::number(position) + "=cm_X\r\n";
        return bytes.replace(at, at + "param" + QByteArray::number(position) + "=/k dir\r\n").toStdString();
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.how);
        frmMain& w = open({A, X, Sub, B});
        row.move();
        EXPECT_EQ(texts(w.mtvRootNode), (QStringList{"A", "Sub", "B", "X"}));
        ASSERT_TRUE(platform::profile::flushAll().has_value());
        put("Bars\\main.bar", QByteArray::fromStdString(withParam(BarFile({A, X, Sub, B}), 2)));
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(mainFile), withParam(BarFile({A, Sub, B, X}), 4));
        // A second save asks nothing.
        select(named(w.mtvRootNode, "A"));
        w.DeleteSelectedItem();
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(mainFile), withParam(BarFile({Sub, B, X}), 3));
        close();
    }
}

// A cut and paste of a sub-bar's button brings the sub-bar back as the
// user left it (an unsaved deletion in it included), not read again from
// its file; the other program's change in it is merged.
TEST_F(VelmotOneDocument, ACutSubBarComesBackWithTheUsersEdits)
{
    frmMain& w = open({A, X, Sub, B});
    select(named(subBar(), "Y"));
    w.DeleteSelectedItem();
    select(named(w.mtvRootNode, "Sub"));
    w.mnuEditCut_Click();
    EXPECT_FALSE(subBar());
    select(named(w.mtvRootNode, "B"));
    w.mnuEditPaste_Click();
    ASSERT_TRUE(subBar());
    EXPECT_EQ(texts(w.mtvRootNode), (QStringList{"A", "X", "B", "Sub"}));
    EXPECT_EQ(texts(subBar()), (QStringList{"Z"}));
    theirs(subFile, {Y, Z.icon("z2.ico")});
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(disk(mainFile), BarText({A, X, B, Sub}));
    EXPECT_EQ(disk(subFile), BarText({Z.icon("z2.ico")}));
    // A second save asks nothing.
    select(named(subBar(), "Z"));
    w.mnuEditAddseparator_Click();
    select(named(w.mtvRootNode, "A"));
    w.DeleteSelectedItem();
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(disk(mainFile), BarText({X, B, Sub}));
    EXPECT_EQ(disk(subFile), "[Buttonbar]\r\nButtoncount=2\r\nbutton1=z2.ico\r\ncmd1=cm_Z\r\nmenu1=Z\r\n"
                             "button2=\r\niconic2=0\r\n");
    close();
}

// A button moved out of the sub-bar before the sub-bar is cut and pasted is
// still the sub-bar's button as read: the other program's deletion of it is
// asked about (before, its bar's new key made it a new button, written with
// no question).
TEST_F(VelmotOneDocument, AButtonMovedOutOfACutSubBarIsStillItsButton)
{
    struct Row {
        Answer answer;
        std::vector<Button> main;
    };
    const Row rows[] = {
        {Answer::Yes, {A, Y, X, B, Sub}},
        {Answer::No, {A, X, B, Sub}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.answer));
        frmMain& w = open({A, X, Sub, B});
        w.RecreateNodeAt(named(w.mtvRootNode, "X"), named(subBar(), "Y"), frmMain::Place::Before);
        select(named(w.mtvRootNode, "Sub"));
        w.mnuEditCut_Click();
        select(named(w.mtvRootNode, "B"));
        w.mnuEditPaste_Click();
        ASSERT_TRUE(subBar());
        EXPECT_EQ(texts(w.mtvRootNode), (QStringList{"A", "Y", "X", "B", "Sub"}));
        theirs(subFile, {Z});
        script.expectMessage(QStringLiteral("Y: mine moved into main.bar"), row.answer);
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(mainFile), BarText(row.main));
        EXPECT_EQ(disk(subFile), BarText({Z}));
        // A second save asks nothing.
        select(named(w.mtvRootNode, "A"));
        w.DeleteSelectedItem();
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(mainFile), BarText(std::vector<Button>(row.main.begin() + 1, row.main.end())));
        EXPECT_EQ(disk(subFile), BarText({Z}));
        close();
    }
}

// An empty sub-bar within a sub-bar, cut and pasted, stays that bar with
// its baseline (before, it came back as a plain button and its file left
// the document): the other program's new button in it stays.
TEST_F(VelmotOneDocument, AnEmptySubBarCutAndPastedStaysItsBar)
{
    const Button Sub2{"s2.ico", "C:\\Bars\\sub2.bar", "Sub2"};
    const QString sub2File = QStringLiteral("C:\\Bars\\sub2.bar");
    put(QStringLiteral("Bars\\sub2.bar"), BarFile({}));
    frmMain& w = open({A, X, Sub, B}, {Y, Sub2, Z});
    select(named(subBar(), "Sub2"));
    w.mnuEditCut_Click();
    select(named(subBar(), "Z"));
    w.mnuEditPaste_Click();
    const Node pasted = named(subBar(), "Sub2");
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->tag().toString(), velmot::TagSubBar);
    ASSERT_TRUE(platform::profile::flushAll().has_value());
    put(QStringLiteral("Bars\\sub2.bar"), BarFile({E}));
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(disk(subFile), BarText({Y, Z, Sub2}));
    EXPECT_EQ(disk(sub2File), BarText({E}));
    // A second save: Y deleted.
    select(named(subBar(), "Y"));
    w.DeleteSelectedItem();
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(disk(subFile), BarText({Z, Sub2}));
    EXPECT_EQ(disk(sub2File), BarText({E}));
    EXPECT_EQ(named(subBar(), "Sub2")->tag().toString(), velmot::TagSubBar);
    close();
}

// The other program moves X into the sub-bar, empty as read, while the user
// changes X's tooltip where it stands: the empty bar is in the document too,
// so X is moved, not deleted (before, asked "the other program's deleted",
// and Yes left X in both bars); once, in the sub-bar, with the user's change.
TEST_F(VelmotOneDocument, AButtonTheOtherProgramMovedIntoAnEmptySubBarIsMoved)
{
    frmMain& w = open({A, X, Sub, B}, {});
    select(named(w.mtvRootNode, "X"));
    w.txtToolTip->setText(QStringLiteral("X2"));
    theirs(mainFile, {A, Sub, B});
    theirs(subFile, {X});
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(disk(mainFile), BarText({A, Sub, B}));
    EXPECT_EQ(disk(subFile), BarText({X.named("X2")}));
    EXPECT_EQ(texts(subBar()), QStringList{"X2"});
    // A second save: A deleted.
    select(named(w.mtvRootNode, "A"));
    w.DeleteSelectedItem();
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(disk(mainFile), BarText({Sub, B}));
    EXPECT_EQ(disk(subFile), BarText({X.named("X2")}));
    close();
}

// A save fails part way while the user holds a cut button: the bar it was
// cut from is written, the other is not. Where the other program moved the
// button into the bar not written, the paste is that button (before, it
// was a new one: asked as "mine deleted", and No doubled it); where the
// other program left it alone, the paste is a new button, asked nothing.
TEST_F(VelmotOneDocument, ACutPastedAfterAFailedSaveIsNeitherAskedNorDoubled)
{
    struct Row {
        const char* what;
        bool theirsMoves; // X into the sub-bar
        std::vector<Button> main, sub; // after the save again
    };
    const Row rows[] = {
        {"the other program moved it", true, {A.named("A2"), Sub, B}, {X, Y, Z.named("Z2")}},
        {"the other program left it", false, {A.named("A2"), Sub, B, X}, {Y, Z.named("Z2")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        frmMain& w = open({A, X, Sub, B});
        select(named(w.mtvRootNode, "X"));
        w.mnuEditCut_Click();
        select(named(w.mtvRootNode, "A"));
        w.txtToolTip->setText(QStringLiteral("A2"));
        select(named(subBar(), "Z"));
        w.txtToolTip->setText(QStringLiteral("Z2"));
        if (row.theirsMoves) {
            theirs(mainFile, {A, Sub, B});
            theirs(subFile, {X, Y, Z});
            script.expectMessage(QStringLiteral("X: mine deleted"), Answer::Yes);
        }
        platform::failNextAtomicWriteOf(sandbox.path(QStringLiteral("c/Bars/sub.bar")), platform::WriteStep::Rename);
        script.expectMessage(QStringLiteral("These files were written: C:\\Bars\\main.bar."), Answer::OK);
        EXPECT_FALSE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(mainFile), BarText({A.named("A2"), Sub, B}));
        select(named(w.mtvRootNode, "B"));
        w.mnuEditPaste_Click();
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(mainFile), BarText(row.main));
        EXPECT_EQ(disk(subFile), BarText(row.sub));
        // A second save asks nothing.
        select(named(w.mtvRootNode, "A2"));
        w.DeleteSelectedItem();
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(mainFile), BarText(std::vector<Button>(row.main.begin() + 1, row.main.end())));
        EXPECT_EQ(disk(subFile), BarText(row.sub));
        close();
    }
}

// A button that one side moved out of the sub-bar into the main bar (the
// user renames A and Z too); the main bar is written, the sub-bar is not.
// The next save takes it out of the sub-bar's file with no question and
// keeps it once: where the user moved it and the other program changed it
// there (before, asked "mine deleted", No doubled it), and where both moved it.
TEST_F(VelmotOneDocument, AButtonMovedIntoABarWrittenBeforeAFailureIsThereOnce)
{
    struct Row {
        const char* what;
        std::function<void(frmMain&)> user;
        std::vector<Button> theirsMain, theirsSub;
        std::vector<Button> main; // after the failure and after the save again
        QStringList subTree;      // after the failure
    };
    const auto moveY = [this](frmMain& w) {
        w.RecreateNodeAt(named(w.mtvRootNode, "B"), named(subBar(), "Y"), frmMain::Place::After);
    };
    const Row rows[] = {
        {"the user moved it, the other program changed it", moveY, {A, X, Sub, B}, {Y.icon("y2.ico"), Z},
         {A.named("A2"), X, Sub, B, Y.icon("y2.ico")}, {"Z2"}},
        {"both moved it", moveY, {A, X, Sub, B, Y}, {Z}, {A.named("A2"), X, Sub, B, Y}, {"Z2"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        frmMain& w = open({A, X, Sub, B});
        row.user(w);
        select(named(subBar(), "Z"));
        w.txtToolTip->setText(QStringLiteral("Z2"));
        select(named(w.mtvRootNode, "A"));
        w.txtToolTip->setText(QStringLiteral("A2"));
        theirs(mainFile, row.theirsMain);
        theirs(subFile, row.theirsSub);
        platform::failNextAtomicWriteOf(sandbox.path(QStringLiteral("c/Bars/sub.bar")), platform::WriteStep::Rename);
        script.expectMessage(QStringLiteral("These files were written: C:\\Bars\\main.bar."), Answer::OK);
        EXPECT_FALSE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(mainFile), BarText(row.main));
        EXPECT_EQ(disk(subFile), BarText(row.theirsSub));
        EXPECT_EQ(texts(subBar()), row.subTree);
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(mainFile), BarText(row.main));
        EXPECT_EQ(disk(subFile), BarText({Z.named("Z2")}));
        // A second save asks nothing.
        select(w.mtvRootNode->child());
        w.DeleteSelectedItem();
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(mainFile), BarText(std::vector<Button>(row.main.begin() + 1, row.main.end())));
        EXPECT_EQ(disk(subFile), BarText({Z.named("Z2")}));
        close();
    }
}

// The other program moves E from the second sub-bar into the first (and
// puts a new button B where E stood); the user renames E where it stood and
// changes both sub-bars. The first is written (E2 where the other program
// put it), the second is not: E2 leaves the second in the window, and the
// next save takes it out of that file with no question (before, asked "the
// other program's deleted", and Yes kept E2 in both bars; with B there,
// asked "mine deleted, the other program's B", and Yes dropped B).
TEST_F(VelmotOneDocument, AButtonTheOtherProgramMovedIntoABarWrittenBeforeAFailureLeavesTheOther)
{
    const Button Sub2{"s2.ico", "C:\\Bars\\sub2.bar", "Sub2"};
    const QString sub2File = QStringLiteral("C:\\Bars\\sub2.bar");
    struct Row {
        std::vector<Button> theirsSub2, savedSub2;
    };
    const Row rows[] = {
        {{X}, {X.named("X2")}},
        {{B, X}, {B, X.named("X2")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(BarText(row.theirsSub2));
        put(QStringLiteral("Bars\\sub2.bar"), BarFile({E, X}));
        frmMain& w = open({A, Sub, Sub2}, {Y, Z});
        const Node second = named(w.mtvRootNode, "Sub2");
        select(named(second, "E"));
        w.txtToolTip->setText(QStringLiteral("E2"));
        select(named(second, "X"));
        w.txtToolTip->setText(QStringLiteral("X2"));
        select(named(subBar(), "Z"));
        w.txtToolTip->setText(QStringLiteral("Z2"));
        theirs(subFile, {Y, Z, E});
        ASSERT_TRUE(platform::profile::flushAll().has_value());
        put(QStringLiteral("Bars\\sub2.bar"), BarFile(row.theirsSub2));
        platform::failNextAtomicWriteOf(sandbox.path(QStringLiteral("c/Bars/sub2.bar")), platform::WriteStep::Rename);
        script.expectMessage(QStringLiteral("These files were written: C:\\Bars\\sub.bar."), Answer::OK);
        EXPECT_FALSE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(subFile), BarText({Y, Z.named("Z2"), E.named("E2")}));
        EXPECT_EQ(disk(sub2File), BarText(row.theirsSub2));
        EXPECT_EQ(texts(subBar()), (QStringList{"Y", "Z2", "E2"}));
        EXPECT_EQ(texts(named(w.mtvRootNode, "Sub2")), (QStringList{"X2"}));
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(subFile), BarText({Y, Z.named("Z2"), E.named("E2")}));
        EXPECT_EQ(disk(sub2File), BarText(row.savedSub2));
        // A second save asks nothing.
        select(named(subBar(), "Y"));
        w.DeleteSelectedItem();
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(subFile), BarText({Z.named("Z2"), E.named("E2")}));
        EXPECT_EQ(disk(sub2File), BarText(row.savedSub2));
        close();
    }
}

// The user moves X to the end of the main bar (and renames Z, or leaves the
// sub-bar alone); the other program moves X into the sub-bar. Yes keeps the
// user's move: the main bar is written with X, the sub-bar's write fails,
// so its file still holds the other program's X. The next save takes that
// X out there as the failed one meant to (before, it read as the other
// program's new button: X twice).
TEST_F(VelmotOneDocument, AButtonTheAnswerKeptInABarWrittenBeforeAFailureLeavesTheOther)
{
    for (const bool renameZ : {true, false}) {
        SCOPED_TRACE(renameZ);
        const Button z = renameZ ? Z.named("Z2") : Z;
        frmMain& w = open({A, X, Sub, B});
        w.RecreateNodeAt(named(w.mtvRootNode, "B"), named(w.mtvRootNode, "X"), frmMain::Place::After);
        if (renameZ) {
            select(named(subBar(), "Z"));
            w.txtToolTip->setText(QStringLiteral("Z2"));
        }
        theirs(mainFile, {A, Sub, B});
        theirs(subFile, {X, Y, Z});
        platform::failNextAtomicWriteOf(sandbox.path(QStringLiteral("c/Bars/sub.bar")), platform::WriteStep::Rename);
        script.expectMessage(QStringLiteral("X: mine moved"), Answer::Yes);
        script.expectMessage(QStringLiteral("These files were written: C:\\Bars\\main.bar."), Answer::OK);
        EXPECT_FALSE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(mainFile), BarText({A, Sub, B, X}));
        EXPECT_EQ(disk(subFile), BarText({X, Y, Z}));
        EXPECT_EQ(texts(w.mtvRootNode), (QStringList{"A", "Sub", "B", "X"}));
        EXPECT_EQ(texts(subBar()), (QStringList{"Y", z.Menu}));
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(mainFile), BarText({A, Sub, B, X}));
        EXPECT_EQ(disk(subFile), BarText({Y, z}));
        // A second save asks nothing.
        select(named(w.mtvRootNode, "A"));
        w.DeleteSelectedItem();
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(mainFile), BarText({Sub, B, X}));
        EXPECT_EQ(disk(subFile), BarText({Y, z}));
        close();
    }
}

// The other program moves X out of the sub-bar into the main bar; the user
// moves X to the end of the sub-bar and changes the main bar. Yes keeps the user's
// place: the main bar is written without X, the sub-bar's write fails, so
// its file keeps the other program's version, without X. X is in no file
// now: the next save writes it in the sub-bar as the user's (before, it read
// as the other program's deletion there and X was lost with no question).
TEST_F(VelmotOneDocument, AButtonTheOtherProgramMovedIntoABarWrittenWithoutItStaysTheUsers)
{
    frmMain& w = open({A, Sub, B}, {X, Y, Z, E});
    w.RecreateNodeAt(named(subBar(), "E"), named(subBar(), "X"), frmMain::Place::After);
    select(named(w.mtvRootNode, "B"));
    w.DeleteSelectedItem();
    theirs(mainFile, {X, A, Sub, B});
    theirs(subFile, {Y, Z, E});
    platform::failNextAtomicWriteOf(sandbox.path(QStringLiteral("c/Bars/sub.bar")), platform::WriteStep::Rename);
    script.expectMessage(QStringLiteral("X: mine moved"), Answer::Yes);
    script.expectMessage(QStringLiteral("These files were written: C:\\Bars\\main.bar."), Answer::OK);
    EXPECT_FALSE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(disk(mainFile), BarText({A, Sub}));
    EXPECT_EQ(disk(subFile), BarText({Y, Z, E}));
    EXPECT_EQ(texts(subBar()), (QStringList{"Y", "Z", "E", "X"}));
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(disk(mainFile), BarText({A, Sub}));
    EXPECT_EQ(disk(subFile), BarText({Y, Z, E, X}));
    // A second save asks nothing.
    select(named(w.mtvRootNode, "A"));
    w.DeleteSelectedItem();
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(disk(mainFile), BarText({Sub}));
    EXPECT_EQ(disk(subFile), BarText({Y, Z, E, X}));
    close();
}

// The same with X cut from the sub-bar and held (Z deleted there): Yes to "X: mine deleted"
// writes the main bar without the other program's X; pasted after the
// failure, X goes into the sub-bar as the user's (before, the next save
// took it for the other program's deletion there: gone with no question).
TEST_F(VelmotOneDocument, ACutButtonTheOtherProgramMovedIntoABarWrittenWithoutItIsPastedAsTheUsers)
{
    frmMain& w = open({A, Sub, B}, {X, Y, Z});
    select(named(subBar(), "X"));
    w.mnuEditCut_Click();
    select(named(w.mtvRootNode, "A"));
    w.DeleteSelectedItem();
    select(named(subBar(), "Z"));
    w.DeleteSelectedItem();
    theirs(mainFile, {X, A, Sub, B});
    theirs(subFile, {Y, Z});
    platform::failNextAtomicWriteOf(sandbox.path(QStringLiteral("c/Bars/sub.bar")), platform::WriteStep::Rename);
    script.expectMessage(QStringLiteral("X: mine deleted"), Answer::Yes);
    script.expectMessage(QStringLiteral("These files were written: C:\\Bars\\main.bar."), Answer::OK);
    EXPECT_FALSE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(disk(mainFile), BarText({Sub, B}));
    EXPECT_EQ(disk(subFile), BarText({Y, Z}));
    select(named(subBar(), "Y"));
    w.mnuEditPaste_Click();
    EXPECT_EQ(texts(subBar()), (QStringList{"Y", "X"}));
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(disk(mainFile), BarText({Sub, B}));
    EXPECT_EQ(disk(subFile), BarText({Y, X}));
    // A second save asks nothing.
    select(named(w.mtvRootNode, "B"));
    w.DeleteSelectedItem();
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(disk(mainFile), BarText({Sub}));
    EXPECT_EQ(disk(subFile), BarText({Y, X}));
    close();
}

// The user renames A, X and Z; the other program moves X into the sub-bar. The
// main bar is written (without X), the sub-bar is not: X stays in the main
// bar in the window with the user's name, and the next save puts it where
// the other program moved it, renamed (before, the main bar read again
// dropped X2, and the next save kept the other program's X).
TEST_F(VelmotOneDocument, AButtonTheOtherProgramMovedIntoABarNotWrittenKeepsTheUsersEdit)
{
    frmMain& w = open({A, X, Sub, B});
    select(named(w.mtvRootNode, "X"));
    w.txtToolTip->setText(QStringLiteral("X2"));
    select(named(w.mtvRootNode, "A"));
    w.txtToolTip->setText(QStringLiteral("A2"));
    select(named(subBar(), "Z"));
    w.txtToolTip->setText(QStringLiteral("Z2"));
    theirs(mainFile, {A, Sub, B});
    theirs(subFile, {X, Y, Z});
    platform::failNextAtomicWriteOf(sandbox.path(QStringLiteral("c/Bars/sub.bar")), platform::WriteStep::Rename);
    script.expectMessage(QStringLiteral("These files were written: C:\\Bars\\main.bar."), Answer::OK);
    EXPECT_FALSE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(disk(mainFile), BarText({A.named("A2"), Sub, B}));
    EXPECT_EQ(disk(subFile), BarText({X, Y, Z}));
    EXPECT_EQ(texts(w.mtvRootNode), (QStringList{"A2", "Sub", "B", "X2"}));
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(disk(mainFile), BarText({A.named("A2"), Sub, B}));
    EXPECT_EQ(disk(subFile), BarText({X.named("X2"), Y, Z.named("Z2")}));
    // A second save asks nothing.
    select(named(w.mtvRootNode, "A2"));
    w.DeleteSelectedItem();
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(disk(mainFile), BarText({Sub, B}));
    EXPECT_EQ(disk(subFile), BarText({X.named("X2"), Y, Z.named("Z2")}));
    close();
}

// The user moves X out of the main bar into the sub-bar (cut and paste or
// Move To) and renames A and Z, while the other program changes X where it
// stood, moves it into the sub-bar too or deletes it. The main bar is
// written (without X), the sub-bar is not. Where the main bar held the
// other program's X, the write took the one copy of its change: X goes on
// in the window with the change merged in. Where the sub-bar's file holds
// it or the other program deleted it, X stays known as the button as read:
// the next save merges it with no question, or asks again and does as
// answered. (Before, the change was lost, X moved by both stood twice, and
// a "No" that kept the deletion was undone with no question.)
TEST_F(VelmotOneDocument, AButtonMovedFromABarWrittenIntoOneNotWrittenKeepsTheOtherProgramsChange)
{
    struct Row {
        const char* what;
        bool cut;         // cut and pasted after Y, else Move To (first)
        const char* name; // the user's rename of X first, if any
        std::vector<Button> theirsMain, theirsSub;
        Answer answer;    // to "X: mine moved", asked at each save; OK: none
        QStringList shown;       // the sub-bar in the window after the failure
        std::vector<Button> sub; // after the save again
    };
    const Row rows[] = {
        {"cut and paste, the other program renamed it", true, nullptr, {A, X.named("X9"), Sub, B}, {Y, Z}, Answer::OK,
         {"Y", "X9", "Z2"}, {Y, X.named("X9"), Z.named("Z2")}},
        {"Move To, the other program changed its icon", false, nullptr, {A, X.icon("x2.ico"), Sub, B}, {Y, Z},
         Answer::OK, {"X", "Y", "Z2"}, {X.icon("x2.ico"), Y, Z.named("Z2")}},
        {"the user renamed it, the other program changed its icon", true, "X2", {A, X.icon("x2.ico"), Sub, B}, {Y, Z},
         Answer::OK, {"Y", "X2", "Z2"}, {Y, X.icon("x2.ico").named("X2"), Z.named("Z2")}},
        {"both moved it there, the other program changed its icon", true, "X2", {A, Sub, B}, {Y, X.icon("x2.ico"), Z},
         Answer::OK, {"Y", "X2", "Z2"}, {Y, X.icon("x2.ico").named("X2"), Z.named("Z2")}},
        {"the other program deleted it, Yes", true, nullptr, {A, Sub, B}, {Y, Z}, Answer::Yes, {"Y", "X", "Z2"},
         {Y, X, Z.named("Z2")}},
        {"the other program deleted it, No", true, nullptr, {A, Sub, B}, {Y, Z}, Answer::No, {"Y", "X", "Z2"},
         {Y, Z.named("Z2")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        frmMain& w = open({A, X, Sub, B});
        select(named(w.mtvRootNode, "X"));
        if (row.name)
            w.txtToolTip->setText(QString::fromLatin1(row.name));
        if (row.cut) {
            w.mnuEditCut_Click();
            select(named(subBar(), "Y"));
            w.mnuEditPaste_Click();
        } else {
            moveTo(QStringLiteral("Sub"));
        }
        select(named(w.mtvRootNode, "A"));
        w.txtToolTip->setText(QStringLiteral("A2"));
        select(named(subBar(), "Z"));
        w.txtToolTip->setText(QStringLiteral("Z2"));
        theirs(mainFile, row.theirsMain);
        theirs(subFile, row.theirsSub);
        const auto asked = [&] {
            if (row.answer != Answer::OK)
                script.expectMessage(QStringLiteral("X: mine moved"), row.answer);
        };
        asked();
        platform::failNextAtomicWriteOf(sandbox.path(QStringLiteral("c/Bars/sub.bar")), platform::WriteStep::Rename);
        script.expectMessage(QStringLiteral("These files were written: C:\\Bars\\main.bar."), Answer::OK);
        EXPECT_FALSE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(mainFile), BarText({A.named("A2"), Sub, B}));
        EXPECT_EQ(disk(subFile), BarText(row.theirsSub));
        EXPECT_EQ(texts(subBar()), row.shown);
        asked();
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(mainFile), BarText({A.named("A2"), Sub, B}));
        EXPECT_EQ(disk(subFile), BarText(row.sub));
        // A second save asks nothing.
        select(named(w.mtvRootNode, "A2"));
        w.DeleteSelectedItem();
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(mainFile), BarText({Sub, B}));
        EXPECT_EQ(disk(subFile), BarText(row.sub));
        close();
    }
}

// The user moves X out of the main bar into the second sub-bar (and renames
// A, Z and E); the other program moves X into the first sub-bar and changes
// its icon. The main bar and the first sub-bar are written, the second is
// not. Yes: X goes on in the second with the other program's icon (the
// writes took the one copy of it), and the next save writes it there (before,
// with the icon lost). No: X is in the first sub-bar's file and leaves the
// second.
TEST_F(VelmotOneDocument, AButtonMovedApartIntoABarNotWrittenKeepsTheOtherProgramsChange)
{
    const Button Sub2{"s2.ico", "C:\\Bars\\sub2.bar", "Sub2"};
    const QString sub2File = QStringLiteral("C:\\Bars\\sub2.bar");
    struct Row {
        Answer answer;
        QStringList shown;            // the second sub-bar after the failure
        std::vector<Button> sub, sub2; // after the save again
    };
    const Row rows[] = {
        {Answer::Yes, {"E2", "X"}, {Y, Z.named("Z2")}, {E.named("E2"), X.icon("x2.ico")}},
        {Answer::No, {"E2"}, {Y, Z.named("Z2"), X.icon("x2.ico")}, {E.named("E2")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer == Answer::Yes ? "Yes" : "No");
        put(QStringLiteral("Bars\\sub2.bar"), BarFile({E}));
        frmMain& w = open({A, X, Sub, Sub2}, {Y, Z});
        const Node second = named(w.mtvRootNode, "Sub2");
        second->setExpanded(true);
        w.TreeView1_Expand(second);
        select(named(w.mtvRootNode, "X"));
        w.mnuEditCut_Click();
        select(named(second, "E"));
        w.mnuEditPaste_Click();
        select(named(second, "E"));
        w.txtToolTip->setText(QStringLiteral("E2"));
        select(named(w.mtvRootNode, "A"));
        w.txtToolTip->setText(QStringLiteral("A2"));
        select(named(subBar(), "Z"));
        w.txtToolTip->setText(QStringLiteral("Z2"));
        theirs(mainFile, {A, Sub, Sub2});
        theirs(subFile, {Y, Z, X.icon("x2.ico")});
        platform::failNextAtomicWriteOf(sandbox.path(QStringLiteral("c/Bars/sub2.bar")), platform::WriteStep::Rename);
        script.expectMessage(QStringLiteral("X: mine moved into sub2.bar"), row.answer);
        script.expectMessage(QStringLiteral("These files were written: C:\\Bars\\main.bar, C:\\Bars\\sub.bar."),
                             Answer::OK);
        EXPECT_FALSE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(mainFile), BarText({A.named("A2"), Sub, Sub2}));
        EXPECT_EQ(disk(subFile), BarText(row.sub));
        EXPECT_EQ(disk(sub2File), BarText({E}));
        EXPECT_EQ(texts(named(w.mtvRootNode, "Sub2")), row.shown);
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(subFile), BarText(row.sub));
        EXPECT_EQ(disk(sub2File), BarText(row.sub2));
        // A second save asks nothing.
        select(named(w.mtvRootNode, "A2"));
        w.DeleteSelectedItem();
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(mainFile), BarText({Sub, Sub2}));
        EXPECT_EQ(disk(subFile), BarText(row.sub));
        EXPECT_EQ(disk(sub2File), BarText(row.sub2));
        close();
    }
}

// The other program moves Y from the sub-bar to the top of the main bar; the
// user renames A and Z and pastes a copy of X. The main bar is written, the
// sub-bar is not: the main bar takes its file (Y with it, gone from the
// sub-bar in the window), and the save again writes the copy once (before,
// the main bar kept its old baseline and tree: Y stood in both bars, and a
// save again could write the copy twice).
TEST_F(VelmotOneDocument, ABarWrittenWithAButtonFromABarNotWrittenTakesItsFile)
{
    frmMain& w = open({A, X, Sub, B});
    select(named(w.mtvRootNode, "A"));
    w.txtToolTip->setText(QStringLiteral("A2"));
    select(named(subBar(), "Z"));
    w.txtToolTip->setText(QStringLiteral("Z2"));
    select(named(w.mtvRootNode, "X"));
    w.mnuEditCopy_Click();
    select(named(w.mtvRootNode, "B"));
    w.mnuEditPaste_Click();
    theirs(mainFile, {Y, A, X, Sub, B});
    theirs(subFile, {Z});
    platform::failNextAtomicWriteOf(sandbox.path(QStringLiteral("c/Bars/sub.bar")), platform::WriteStep::Rename);
    script.expectMessage(QStringLiteral("These files were written: C:\\Bars\\main.bar."), Answer::OK);
    EXPECT_FALSE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    const std::vector<Button> main{Y, A.named("A2"), X, Sub, B, X.pasted()};
    EXPECT_EQ(disk(mainFile), BarText(main));
    EXPECT_EQ(texts(w.mtvRootNode), (QStringList{"Y", "A2", "X", "Sub", "B", "X"}));
    EXPECT_EQ(texts(subBar()), QStringList{"Z2"});
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(disk(mainFile), BarText(main));
    EXPECT_EQ(disk(subFile), BarText({Z.named("Z2")}));
    // A second save asks nothing.
    select(named(w.mtvRootNode, "Y"));
    w.DeleteSelectedItem();
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(disk(mainFile), BarText(std::vector<Button>(main.begin() + 1, main.end())));
    EXPECT_EQ(disk(subFile), BarText({Z.named("Z2")}));
    close();
}

// The user renames A, deletes Y and renames Z, the sub-bar's last button; the other
// program moves Z to the top of the main bar. The main bar is written, the
// sub-bar is not: Z2 leaves the sub-bar in the window though it empties it,
// and the save again empties that file without a question (before, the
// sub-bar kept Z2 as its own, edited against the other program's removal:
// a question, and Yes wrote Z2 in both bars).
TEST_F(VelmotOneDocument, ABarsLastButtonMovedIntoABarWrittenBeforeAFailureLeavesItEmpty)
{
    frmMain& w = open({A, Sub, B});
    select(named(w.mtvRootNode, "A"));
    w.txtToolTip->setText(QStringLiteral("A2"));
    select(named(subBar(), "Y"));
    w.DeleteSelectedItem();
    select(named(subBar(), "Z"));
    w.txtToolTip->setText(QStringLiteral("Z2"));
    theirs(mainFile, {Z, A, Sub, B});
    theirs(subFile, {Y});
    platform::failNextAtomicWriteOf(sandbox.path(QStringLiteral("c/Bars/sub.bar")), platform::WriteStep::Rename);
    script.expectMessage(QStringLiteral("These files were written: C:\\Bars\\main.bar."), Answer::OK);
    EXPECT_FALSE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(disk(mainFile), BarText({Z.named("Z2"), A.named("A2"), Sub, B}));
    EXPECT_EQ(disk(subFile), BarText({Y}));
    EXPECT_EQ(texts(w.mtvRootNode), (QStringList{"Z2", "A2", "Sub", "B"}));
    EXPECT_EQ(texts(subBar()), QStringList{});
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(disk(mainFile), BarText({Z.named("Z2"), A.named("A2"), Sub, B}));
    EXPECT_EQ(disk(subFile), BarText({}));
    // A second save asks nothing.
    select(named(w.mtvRootNode, "A2"));
    w.DeleteSelectedItem();
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(disk(mainFile), BarText({Z.named("Z2"), Sub, B}));
    EXPECT_EQ(disk(subFile), BarText({}));
    close();
}

// The same where the bar the button left is one the user did not change:
// the other program moves E from the second sub-bar to the top of the main
// bar; the main bar is written, the first sub-bar fails. E leaves the second
// sub-bar in the window, and the save again leaves it out of that file.
TEST_F(VelmotOneDocument, AButtonMovedOutOfABarNobodyChangedIsNotWrittenBack)
{
    const Button Sub2{"s2.ico", "C:\\Bars\\sub2.bar", "Sub2"};
    const QString sub2File = QStringLiteral("C:\\Bars\\sub2.bar");
    put(QStringLiteral("Bars\\sub2.bar"), BarFile({E, X}));
    frmMain& w = open({A, Sub, Sub2}, {Y, Z});
    select(named(w.mtvRootNode, "A"));
    w.txtToolTip->setText(QStringLiteral("A2"));
    select(named(subBar(), "Z"));
    w.txtToolTip->setText(QStringLiteral("Z2"));
    theirs(mainFile, {E, A, Sub, Sub2});
    ASSERT_TRUE(platform::profile::flushAll().has_value());
    put(QStringLiteral("Bars\\sub2.bar"), BarFile({X}));
    platform::failNextAtomicWriteOf(sandbox.path(QStringLiteral("c/Bars/sub.bar")), platform::WriteStep::Rename);
    script.expectMessage(QStringLiteral("These files were written: C:\\Bars\\main.bar."), Answer::OK);
    EXPECT_FALSE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(disk(mainFile), BarText({E, A.named("A2"), Sub, Sub2}));
    EXPECT_EQ(texts(named(w.mtvRootNode, "Sub2")), QStringList{"X"});
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(disk(mainFile), BarText({E, A.named("A2"), Sub, Sub2}));
    EXPECT_EQ(disk(subFile), BarText({Y, Z.named("Z2")}));
    EXPECT_EQ(disk(sub2File), BarText({X}));
    // A second save asks nothing.
    select(named(w.mtvRootNode, "E"));
    w.DeleteSelectedItem();
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(disk(mainFile), BarText({A.named("A2"), Sub, Sub2}));
    EXPECT_EQ(disk(sub2File), BarText({X}));
    close();
}

// The user moves X one step up above E and renames it; the other program
// changes X's icon and moves A to the end. E keeps its place after X (no
// button jumps behind one nobody moved it past), X has both changes, and
// nothing is asked.
TEST_F(VelmotOneDocument, AOneStepMoveWithARenameKeepsTheOthersInOrder)
{
    frmMain& w = open({A, E, X, Sub, B});
    select(named(w.mtvRootNode, "X"));
    w.MoveItem(false);
    w.txtToolTip->setText(QStringLiteral("X2"));
    theirs(mainFile, {E, X.icon("x2.ico"), Sub, B, A});
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(disk(mainFile), BarText({X.icon("x2.ico").named("X2"), E, Sub, B, A}));
    EXPECT_EQ(texts(w.mtvRootNode), (QStringList{"X2", "E", "Sub", "B", "A"}));
    // A second save asks nothing.
    select(named(w.mtvRootNode, "B"));
    w.DeleteSelectedItem();
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(disk(mainFile), BarText({X.icon("x2.ico").named("X2"), E, Sub, A}));
    close();
}

// The host runs a command with its parameters: the user's parameters for X
// against the other program's new command for it is one question about X,
// and the answer takes both from one side (never the other program's
// command with the user's parameters).
TEST_F(VelmotOneDocument, ACommandAndItsParametersAreOneField)
{
    struct Row {
        Answer answer;
        std::string disk;
    };
    QByteArray mine = BarFile({A, X, Sub, B});
    mine.replace("cmd2=cm_X\r\n", "cmd2=cm_X\r\nparam2=/a\r\n");
    Button x2 = X;
    x2.Cmd = QStringLiteral("cm_X2");
    const Row rows[] = {
        {Answer::Yes, mine.toStdString()},
        {Answer::No, BarText({A, x2, Sub, B})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.answer));
        frmMain& w = open({A, X, Sub, B});
        select(named(w.mtvRootNode, "X"));
        w.txtParameters->setText(QStringLiteral("/a"));
        theirs(mainFile, {A, x2, Sub, B});
        script.expectMessage(QStringLiteral("X: mine"), row.answer);
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(mainFile), row.disk);
        // A second save asks nothing and keeps the pair.
        select(named(w.mtvRootNode, "A"));
        w.DeleteSelectedItem();
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        QByteArray second = QByteArray::fromStdString(row.disk);
        second.replace("button1=a.ico\r\ncmd1=cm_A\r\nmenu1=A\r\n", "");
        second.replace("Buttoncount=4", "Buttoncount=3");
        for (const char* n : {"2", "3", "4"}) {
            const QByteArray from = n, to = QByteArray::number(from.toInt() - 1);
            for (const char* key : {"button", "cmd", "param", "menu"})
                second.replace(key + from + "=", key + to + "=");
        }
        EXPECT_EQ(disk(mainFile), second.toStdString());
        close();
    }
}


// A save whose sub-bar fails after the main bar, merged with the other
// program's change, was written: the main bar's file is its baseline now
// (the user's move out of it is no deletion by another program), its items
// show the file and the sub-bar keeps the user's edits. The next save asks
// nothing and writes the sub-bar; a second one starts from the files.
TEST_F(VelmotOneDocument, ABarWrittenBeforeAFailureIsTheNextSavesBaseline)
{
    frmMain& w = open({A, X, Sub, B});
    select(named(w.mtvRootNode, "X"));
    moveTo(QStringLiteral("Sub"));
    theirs(mainFile, {A.icon("a2.ico"), X, Sub, B});
    platform::failNextAtomicWriteOf(sandbox.path(QStringLiteral("c/Bars/sub.bar")), platform::WriteStep::Rename);
    script.expectMessage(QStringLiteral("These files were written: C:\\Bars\\main.bar."), Answer::OK);
    EXPECT_FALSE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(disk(mainFile), BarText({A.icon("a2.ico"), Sub, B}));
    EXPECT_EQ(disk(subFile), BarText({Y, Z}));
    EXPECT_EQ(w.ChangedFilesList().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), QStringList{subFile});
    EXPECT_EQ(texts(w.mtvRootNode), (QStringList{"A", "Sub", "B"}));
    EXPECT_EQ(w.Bars.Record(named(w.mtvRootNode, "A"))->Button, QStringLiteral("a2.ico"));
    EXPECT_EQ(texts(subBar()), (QStringList{"X", "Y", "Z"}));
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(disk(mainFile), BarText({A.icon("a2.ico"), Sub, B}));
    EXPECT_EQ(disk(subFile), BarText({X, Y, Z}));
    // A second save asks nothing.
    select(named(w.mtvRootNode, "B"));
    w.DeleteSelectedItem();
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(disk(mainFile), BarText({A.icon("a2.ico"), Sub}));
    EXPECT_EQ(disk(subFile), BarText({X, Y, Z}));
    close();
}


// The other program moves a button from one bar into the other; the user
// deletes it (and renames another of its bar) and answers Yes. The bar it
// was in is written, the other is not: the next save still knows the
// button (the written bar's new baseline no longer holds it) and asks
// again, never keeping it as the other program's new button.
TEST_F(VelmotOneDocument, ADeletionAnsweredBeforeAFailureIsNotLostAtTheNextSave)
{
    struct Row {
        const char* what;
        std::function<void(frmMain&)> user;
        std::vector<Button> theirsMain, theirsSub;
        const char* fails;
        const char* question;
        std::vector<Button> main, sub; // after the next save
    };
    const Row rows[] = {
        {"out of the sub-bar",
         [this](frmMain& w) {
             select(named(subBar(), "Y"));
             w.DeleteSelectedItem();
             select(named(subBar(), "Z"));
             w.txtToolTip->setText(QStringLiteral("Z2"));
         },
         {A, X, Sub, B, Y}, {Z}, "c/Bars/main.bar", "Y: mine deleted", {A, X, Sub, B}, {Z.named("Z2")}},
        {"out of the main bar",
         [this](frmMain& w) {
             select(named(w.mtvRootNode, "X"));
             w.DeleteSelectedItem();
             select(named(w.mtvRootNode, "A"));
             w.txtToolTip->setText(QStringLiteral("A2"));
         },
         {A, Sub, B}, {X, Y, Z}, "c/Bars/sub.bar", "X: mine deleted", {A.named("A2"), Sub, B}, {Y, Z}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        frmMain& w = open({A, X, Sub, B});
        row.user(w);
        theirs(mainFile, row.theirsMain);
        theirs(subFile, row.theirsSub);
        platform::failNextAtomicWriteOf(sandbox.path(QString::fromLatin1(row.fails)), platform::WriteStep::Rename);
        script.expectMessage(QString::fromLatin1(row.question), Answer::Yes);
        script.expectMessage(QStringLiteral("These files were written"), Answer::OK);
        EXPECT_FALSE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        const bool mainFails = QByteArray(row.fails).endsWith("main.bar");
        EXPECT_EQ(disk(mainFile), BarText(mainFails ? row.theirsMain : row.main));
        EXPECT_EQ(disk(subFile), BarText(mainFails ? row.sub : row.theirsSub));
        // The question again, never the button kept without one.
        script.expectMessage(QString::fromLatin1(row.question), Answer::Yes);
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(disk(mainFile), BarText(row.main));
        EXPECT_EQ(disk(subFile), BarText(row.sub));
        // A second save asks nothing.
        select(named(w.mtvRootNode, "B"));
        w.DeleteSelectedItem();
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        std::vector<Button> main = row.main;
        main.pop_back();
        EXPECT_EQ(disk(mainFile), BarText(main));
        EXPECT_EQ(disk(subFile), BarText(row.sub));
        close();
    }
}

} // namespace
