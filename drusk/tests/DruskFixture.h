/*
 * Sets up a menu document for tests, over a catalogue read from the example host's files, an
 * offscreen tree and a window that records what it is told. The texts and the catalogue are filled
 * first; a test then writes a menu file with menuFile, parses it through document and compares
 * dump with the lines it expects. Tree, catalogue and window are shared between the document and
 * the test for the whole of its run. The UTF-8 flags are globals and are reset at both ends.
 */
#pragma once

#include <QMap>
#include <QStringList>

#include <functional>

#include "testsupport/editor/HostFixture.h"
#include "common/tests/printers.h"
#include "drusk/IconKeySource.h"
#include "drusk/MenuWindow.h"
#include "drusk/cIncFile.h"
#include "drusk/mGlobals.h"
#include "drusk/mMenuFile.h"
#include "platform/ui/testing/scripted_responder.h"
#include "platform/ui/treeview.h"

namespace orvane::test {

// The icon strip of the tests: command code 300 has the host icon "b7", the
// first user command of a menu file (10000) the icon "b40".
class FakeIcons : public drusk::IconKeySource {
public:
    QString GetIconKey(const QString& strCode, bool blnTicked) const override
    {
        // The map compares its keys with case, so a plain lookup would miss a code in other
        // letters; the walk compares ignoring case. A found code gives its icon whether ticked or
        // not.
        for (auto it = codes.cbegin(); it != codes.cend(); ++it)
            if (it.key().compare(strCode, Qt::CaseInsensitive) == 0)
                return it.value();
        return blnTicked ? drusk::CheckedIconKey : drusk::UnCheckedIconKey;
    }
    QMap<QString, QString> codes = {{QStringLiteral("300"), QStringLiteral("b7")},
                                    {QStringLiteral("10000"), QStringLiteral("b40")}};
};

// The main window's steps, recorded.
class FakeWindow : public drusk::MenuWindow {
public:
    void ProgressStart(const QString& strCaption, int lngMax) override
    {
        calls << QStringLiteral("progress %1 %2").arg(strCaption).arg(lngMax);
        // Goes up here and down in ProgressFinish, so 0 after an action means each start had its
        // finish.
        ++progressOpen;
    }
    void ProgressIncrease() override { ++progressSteps; }
    void ProgressFinish() override
    {
        calls << QStringLiteral("finish");
        --progressOpen;
    }
    void TreeNodeClick(const platform::ui::Node& node) override
    {
        calls << QStringLiteral("click ") + (node ? node->text() : QString());
    }
    void UpdateCommandCountStatus() override { calls << QStringLiteral("counts"); }
    void ShowAllCategory() override { calls << QStringLiteral("all"); }
    void SetSaveButtonImage() override { calls << QStringLiteral("save button"); }
    void SetStartMenuChecked(bool blnChecked) override { startMenuChecked = blnChecked; }
    void SetHelpBreakChecked(bool blnChecked) override { helpBreakChecked = blnChecked; }
    void NewDocument() override { calls << QStringLiteral("new"); }
    void FillCategoryList() override { calls << QStringLiteral("categories"); }
    void AddRecentFile(const QString& strFile) override { recentFiles << strFile; }
    void ReopenFile(const QString& strFile) override
    {
        calls << QStringLiteral("reopen ") + strFile;
        // Calling an empty std::function throws, so without a handler the request is only
        // recorded.
        if (reopen)
            reopen(strFile);
    }
    std::function<void(const QString&)> reopen;

    QStringList calls;
    int progressOpen = 0;
    int progressSteps = 0;
    bool startMenuChecked = false;
    bool helpBreakChecked = false;
    QStringList recentFiles;
};

// The example host as C:\TC\ with Drusk's texts, the catalogue loaded from
// its command file, user commands and the main menu's companion file, and a
// menu document over an offscreen tree.
class DruskFixture : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        program.defaultStrings.insert(500, QStringLiteral("Total Commander Main Menu"));
        program.defaultStrings.insert(501, QStringLiteral("STARTMENU"));
        program.defaultStrings.insert(502, QStringLiteral("Help_Break"));
        program.defaultStrings.insert(3015, QStringLiteral("There is an error in file"));
        program.defaultStrings.insert(3016, QStringLiteral("Line:"));
        program.defaultStrings.insert(3018, QStringLiteral("Invalid menu file format!"));
        program.defaultStrings.insert(3019, QStringLiteral("Cannot open the file"));
        program.defaultStrings.insert(3021, QStringLiteral("Cannot find this file"));
        program.defaultStrings.insert(3022, QStringLiteral("Please verify that the correct path and file name are given."));
        program.defaultStrings.insert(3026, QStringLiteral("Saving menu... Please wait."));
        program.defaultStrings.insert(3027, QStringLiteral("Reading menu... Please wait."));
        program.defaultStrings.insert(3160, QStringLiteral("Comments"));
        program.defaultStrings.insert(3750, QStringLiteral("Lines that are not menu lines: %s."));
        program.defaultStrings.insert(3751, QStringLiteral("Its menus nest deeper than %s levels."));
        program.defaultStrings.insert(3752, QStringLiteral("Cannot save the file %s"));
        // These are globals, so they could still hold what an earlier test set; TearDown clears
        // them again for the next.
        drusk::gblnUseUtf8 = false;
        drusk::gblnHadUtf8Mark = false;
        loadCatalogue();
        // As the main window reads a file again.
        window.reopen = [this](const QString& file) {
            // The ticks of the old menu go first; when parsing fails, nothing is decorated and the
            // rows stay unticked.
            catalogue.UncheckAllCommandList();
            if (document.ParseMenuFile(file))
                document.DecorateMenuTree();
        };
    }
    void TearDown() override
    {
        drusk::gblnUseUtf8 = false;
        drusk::gblnHadUtf8Mark = false;
        HostFixture::TearDown();
    }

    void loadCatalogue()
    {
        catalogue.ReadTotalcmdInc("C:\\TC\\TOTALCMD.INC");
        // Takes off the rows from the last category on. It has to run before the user commands are
        // read, because each of those files appends a category of its own, which would then be the
        // last.
        catalogue.RemoveCommandsWithParameters();
        catalogue.ReadExtendedCommand("C:\\TC\\usercmd.ini");
        catalogue.ReadExtendedCommand("C:\\TC\\Language\\WCMD_ENG.INI");
        // Comes last so that the list has the categories of both ini files too.
        catalogue.CreateCategoryList();
    }

    // A file of these bytes under C:\Menus\, a new name each time.
    QString menuFile(const QByteArray& bytes)
    {
        return put(QStringLiteral("Menus\\m%1.mnu").arg(m_next++), bytes);
    }
    QByteArray bytesOf(const QString& windowsPath)
    {
        QString relative = windowsPath.mid(3);
        return sandbox.readFile(QStringLiteral("c/") + relative.replace(QLatin1Char('\\'), QLatin1Char('/')));
    }

    // The tree as one line per node: two blanks per level, the tag, the
    // text, and for command items the row's command name or "x" and the
    // command text the key carries.
    QStringList dump() const
    {
        QStringList out;
        std::function<void(const platform::ui::Node&, int)> walk = [&](const platform::ui::Node& node, int depth) {
            QString line = QString(depth * 2, QLatin1Char(' ')) + node->tag().toString() + QLatin1Char(':') + node->text();
            if (node->tag().toString() == drusk::TagCommand) {
                // The key carries the catalogue row; a negative row is a command the catalogue
                // does not have. Such lines read "  command:t =cm_SrcTree" and "  command:n
                // xem_notes".
                const int row = drusk::NodeKeyRow(node->key());
                line += row >= 0 ? QStringLiteral(" =") + catalogue.GetCommandName(row)
                                 : QStringLiteral(" x") + drusk::KeyCommandText(node->key());
            }
            out << line;
            for (const auto& child : node->childNodes())
                walk(child, depth + 1);
        };
        // The root itself gives no line, its children start at depth 0. A missing or no longer
        // valid root gives an empty list.
        if (document.mtvRootNode && document.mtvRootNode->isValid())
            for (const auto& child : document.mtvRootNode->childNodes())
                walk(child, 0);
        return out;
    }

    void setIndentComments(int value)
    {
        ASSERT_TRUE(Profile->WriteValue("Drusk", "IndentComments", QString::number(value), SuiteSettingsFile).has_value());
    }

    platform::ui::ScriptedResponder script;
    FakeIcons icons;
    // Members are built in this order and destroyed in reverse: icons must stand before the
    // catalogue, and tree, catalogue and window before the document that is given them.
    drusk::cIncFile catalogue{icons};
    platform::ui::TreeView tree;
    FakeWindow window;
    drusk::MenuDocument document{tree, catalogue, window};

private:
    int m_next = 0;
};

} // namespace orvane::test
