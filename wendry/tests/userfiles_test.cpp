// Wendry on settings files in the forms users have them (ANSI with CR LF or
// LF, UTF-16 LE and UTF-8 with a mark; notes, blank lines, blanks around
// names and values, quotes), tried through the window as a user does: a save
// with no net change moves no byte, an edit changes its own lines only, and
// what the host wrote between the open and the save is kept without a question.
#include "platform/ui/testing/label_editor.h"
#include "platform/ui/testing/scripted_responder.h"
#include "wendry/tests/WendryWindow.h"

#include <QAction>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace orvane::test;

using Form = HostFileForm;

QByteArray Latin1(const QString& text)
{
    return text.toLatin1();
}

// The default ANSI code page (windows-1252) holds é as Latin-1 does.
const Form kForms[] = {
    {"ANSI, CR LF", "\r\n", &Latin1},
    {"ANSI, LF", "\n", &Latin1},
    {"UTF-16 LE with mark", "\r\n", &Utf16WithMark},
    {"UTF-8 with mark", "\r\n", &Utf8WithMark},
    {"ANSI, CR LF, the last line without one", "\r\n", &Latin1, false},
};

const QStringList kUsersFile = {
    QStringLiteral("; Notes of the user: caf\u00e9"),
    QStringLiteral("[Configuration]"),
    QStringLiteral("InstallDir = C:\\Program Files\\TC"),
    QString(),
    QStringLiteral("[left]"),
    QStringLiteral("path=C:\\Projects\\src\\"),
    QStringLiteral("ShowAllDetails=1"),
    QStringLiteral("[LeftTabs]"),
    QStringLiteral("0_path=C:\\Projects\\"),
    QStringLiteral("0_options=1|0|0|0|0|0|0"),
    QStringLiteral("ActiveTab=1"),
    QStringLiteral("ActiveCaption="),
    QStringLiteral("  [ SearchName ]  "),
    QStringLiteral("0 = *.ini"),
    QStringLiteral("1=report*.doc   "),
    QStringLiteral("; an old pattern"),
    QStringLiteral("2=\"  spaced  \""),
    QStringLiteral("[Command line history]"),
    QStringLiteral("0=ping localhost"),
    QString(),
    QStringLiteral("[SearchIn]"),
    QStringLiteral("\t0=C:\\R\u00e9sum\u00e9"),
};

// What the host does to the file meanwhile: a setting changed, a command
// line put first in its history, a note added.
QStringList HostChanged(QStringList lines)
{
    lines[lines.indexOf(QStringLiteral("InstallDir = C:\\Program Files\\TC"))] = QStringLiteral("InstallDir=C:\\TC");
    const qsizetype history = lines.indexOf(QStringLiteral("0=ping localhost"));
    lines[history] = QStringLiteral("1=ping localhost");
    lines.insert(history, QStringLiteral("0=dir"));
    lines.insert(1, QStringLiteral("; written by the host"));
    return lines;
}

class WendryUserFiles : public WendryWindow {
protected:
    // An edit with no net change: the first pattern moved down and back up.
    void moveDownAndUp()
    {
        showSection(QStringLiteral("SearchName"));
        clickRow(1);
        w()->mnuEditMoveDown->trigger();
        w()->mnuEditMoveUp->trigger();
        ASSERT_TRUE(w()->Changed());
    }
    // A path added to the last history of the file.
    void addPath()
    {
        addEntry(QStringLiteral("SearchIn"));
        ASSERT_EQ(shownTexts().size(), 2);
    }
    void deleteSecondPattern()
    {
        showSection(QStringLiteral("SearchName"));
        clickRow(2);
        w()->mnuEditDelete->trigger();
        ASSERT_EQ(shownTexts().size(), 2);
    }
};

TEST_F(WendryUserFiles, ASaveMovesOnlyTheBytesOfTheUsersEditAndKeepsTheHosts)
{
    // The second pattern deleted: the third takes its number, in place.
    QStringList edited = kUsersFile;
    edited[edited.indexOf(QStringLiteral("1=report*.doc   "))] = QStringLiteral("1=\"  spaced  \"");
    edited.removeAll(QStringLiteral("2=\"  spaced  \""));
    struct Step {
        const char* name;
        std::function<void()> edit;
        bool hostWrites;
        QStringList expected;
        QStringList searchIn; // the window's paths after the save
        bool addsLastLine = false;
    };
    const QStringList resume{QStringLiteral("C:\\R\u00e9sum\u00e9")};
    const QStringList added = resume + QStringList{QStringLiteral("Path 2")};
    const Step steps[] = {
        {"no net change", [this] { moveDownAndUp(); }, false, kUsersFile, resume},
        {"no net change, the host wrote meanwhile", [this] { moveDownAndUp(); }, true, HostChanged(kUsersFile), resume},
        {"a pattern deleted", [this] { deleteSecondPattern(); }, false, edited, resume},
        {"a pattern deleted, the host wrote meanwhile", [this] { deleteSecondPattern(); }, true, HostChanged(edited),
         resume},
        {"a path added at the file's end", [this] { addPath(); }, false, kUsersFile + QStringList{QStringLiteral("1=Path 2")},
         added, true},
        {"a path added at the file's end, the host wrote meanwhile", [this] { addPath(); }, true,
         HostChanged(kUsersFile) + QStringList{QStringLiteral("1=Path 2")}, added, true},
    };
    start();
    for (const Form& form : kForms) {
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(form.name) + ": " + step.name);
            const QByteArray read = form.bytes(kUsersFile);
            openAgain(read);
            showSection(QStringLiteral("SearchName"));
            // As the host reads them: blanks around names and values gone, quotes kept.
            ASSERT_EQ(shownTexts(), (QStringList{QStringLiteral("*.ini"), QStringLiteral("report*.doc"),
                                                 QStringLiteral("\"  spaced  \"")}));
            step.edit();
            if (step.hostWrites)
                put(QStringLiteral("TC\\wincmd.ini"), form.bytes(HostChanged(kUsersFile)));
            {
                platform::ui::ScriptedResponder none;
                EXPECT_TRUE(w()->mnuFileSave_Click());
            }
            // A line added after a last line without a line end gets one, and so does the new last line.
            Form written = form;
            written.lastLineEnds = form.lastLineEnds || step.addsLastLine;
            EXPECT_EQ(tcFile("wincmd.ini"), written.bytes(step.expected));
            EXPECT_FALSE(w()->Changed());
            // The window shows the file: the host's history too.
            showSection(QStringLiteral("Command line history"));
            EXPECT_EQ(shownTexts(), (step.hostWrites ? QStringList{QStringLiteral("dir"), QStringLiteral("ping localhost")}
                                                     : QStringList{QStringLiteral("ping localhost")}));
            showSection(QStringLiteral("SearchIn"));
            EXPECT_EQ(shownTexts(), step.searchIn);
        }
    }
}

} // namespace
