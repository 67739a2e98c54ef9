#pragma once

#include <QAction>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "common/MainWindowServices.h"
#include "common/frmMnemonics.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "common/mToolbar.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/treeview.h"
#include "testsupport/editor/TestProgram.h"

#include <QRadioButton>

namespace orvane::test {

// The main-window pieces the library's shared windows call, as the editors
// give them, for the library's own tests.

// Drusk's search over a command list of lines in categories, as its main
// window does it: the first matching line from the start, found only when
// the category shown holds it.
class TestCommandList : public CommandListFindStep {
public:
    struct Line {
        QString description, name, number;
        int category = 1;
    };
    QList<Line> lines;
    // 0: all categories shown; n: category n; -1: no category row selected.
    int shown = 0;
    int startAfterChange = 0;
    QWidget* focusList = nullptr;
    QAction* findNextItem = nullptr;
    // The line selected by the last hit; -1 before any.
    int selected = -1;
    QStringList calls;

    int FindString(const QString& strString, int lngStartItem, int lngColumnNo, int lngWholeWord) override
    {
        calls << QStringLiteral("FindString %1 %2 %3").arg(lngStartItem).arg(lngColumnNo).arg(lngWholeWord);
        const QString wanted = lngWholeWord == 1 ? QLatin1Char(' ') + strString + QLatin1Char(' ') : strString;
        for (int i = std::max(0, lngStartItem); i < lines.size(); ++i) {
            const Line& line = lines.at(i);
            QString field = lngColumnNo == 0 ? line.description : lngColumnNo == 1 ? line.name : line.number;
            if (lngWholeWord == 1)
                field = QLatin1Char(' ') + field + QLatin1Char(' ');
            if (!field.contains(wanted, Qt::CaseInsensitive))
                continue;
            if (shown != 0 && line.category != shown)
                break;
            selected = i;
            return i + 1;
        }
        return int(lines.size()) + 1;
    }
    int LinesCount() const override { return int(lines.size()) - 1; }
    CategoryShown ShownCategories() const override
    {
        return shown == 0 ? CategoryShown::All : shown < 0 ? CategoryShown::None : CategoryShown::One;
    }
    void ShowAllCategory() override
    {
        calls << QStringLiteral("ShowAllCategory");
        shown = 0;
    }
    int FindStartPosition() const override { return startAfterChange; }
    QWidget* FindFocusList() const override { return focusList; }
    QAction* FindNextMenuItem() const override { return findNextItem; }
};

// A main toolbar rebuilt from the stored layout as the programs do it, over
// pictures keyed "a" to "z"; counts its rebuilds.
class TestToolbar : public ToolbarServices {
public:
    TestToolbar()
    {
        for (char c = 'a'; c <= 'z'; ++c) {
            QPixmap picture(32, 32);
            picture.fill(QColor::fromHsv((c - 'a') * 13, 200, 220));
            images.add(QString(QLatin1Char(c)), picture);
        }
    }
    platform::ui::ImageList* ToolbarImages() const override { return const_cast<platform::ui::ImageList*>(&images); }
    QString BuiltInToolbarLayout() const override { return builtIn; }
    void CreateMainToolbar(bool blnReloadRecentFile) override
    {
        rebuilds += blnReloadRecentFile ? 1 : 0;
        toolbar.clear();
        CreateToolbarButtons(&toolbar, &images, builtIn);
    }
    // The keys of the main toolbar's shown buttons, "-" for a separator.
    QString shownKeys() const
    {
        QStringList keys;
        for (int n = 1; n <= toolbar.count(); ++n)
            if (platform::ui::Button b = toolbar.button(n); b->visible())
                keys << (b->style() == platform::ui::ButtonStyle::Separator ? QStringLiteral("-") : b->key());
        return keys.join(QLatin1Char(' '));
    }

    QString builtIn = QStringLiteral("a,0,1,102,1|b,5,2,103,1|-,-,-,-,1|c,0,3,104,1");
    platform::ui::ImageList images{nullptr, 32};
    platform::ui::Toolbar toolbar;
    int rebuilds = 0;
};

// A menu tree with its two mnemonic checks, as Drusk's main window runs them
// (menu items tagged "command" and "popup"; Qorrin's double gives its own tags).
class TestMnemonics : public MnemonicServices {
public:
    explicit TestMnemonics(QWidget* owner = nullptr) : tree(owner) {}

    void DoMnemonicsCheck() override
    {
        if (MnemonicsOptionLoaded())
            MnemonicsOptionWindow().hide();
        RemoveHighLight();
        const bool duplicates = MnemonicsOptionWindow().optDuplicate->isChecked();
        frmDuplicateMnemonics& frm = DuplicateMnemonicsWindow();
        int rows = 0;
        if (duplicates) {
            // Siblings sharing a mnemonic make a group; a group row after each.
            QList<QList<platform::ui::Node>> groups;
            for (const platform::ui::Node& node : tree.nodes()) {
                if (!isMenuItem(node) || mnemonic(node).isNull())
                    continue;
                bool placed = false;
                for (auto& group : groups)
                    if (group.first()->parent() == node->parent() && mnemonic(group.first()) == mnemonic(node)) {
                        group << node;
                        placed = true;
                    }
                if (!placed)
                    groups << QList<platform::ui::Node>{node};
            }
            for (const auto& group : groups) {
                if (group.size() < 2)
                    continue;
                for (const platform::ui::Node& node : group)
                    if (frm.ListView1->add(0, node->key(), node->text()))
                        ++rows;
                if (platform::ui::Item row = frm.ListView1->add(0, QString(), separatorCaption))
                    row->setTag(groupTag);
            }
        } else {
            for (const platform::ui::Node& node : tree.nodes())
                if (isMenuItem(node) && mnemonic(node).isNull() && frm.ListView1->add(0, node->key(), node->text()))
                    ++rows;
        }
        if (rows == 0) {
            UnloadDuplicateMnemonics();
            platform::ui::msgBox(GetResourceString(duplicates ? 3322 : 3327), platform::ui::Buttons::OK,
                                 platform::ui::MessageIcon::Information, 1,
                                 LinkedProgram ? LinkedProgram->ProgramTitle() : QString());
            return;
        }
        frm.ShowResult(duplicates);
        frm.show();
    }
    void RemoveHighLight() override
    {
        ++removeHighLightCalls;
        if (DuplicateMnemonicsLoaded()) {
            DuplicateMnemonicsWindow().hide();
            DuplicateMnemonicsWindow().ListView1->clear();
        }
        for (const platform::ui::Node& node : tree.nodes())
            if (isMenuItem(node)) {
                node->setForeColor(platform::ui::colorFromValue(ForegroundColor));
                node->setBackColor(platform::ui::colorFromValue(BackgroundColor));
            }
    }
    platform::ui::TreeView* TreeView1() const override { return const_cast<platform::ui::TreeView*>(&tree); }
    platform::ui::Node& mtvSelectedNode() override { return selectedNode; }
    QString GroupRowTag() const override { return groupTag; }
    bool MarksListedItems() const override { return marksListed; }

    bool isMenuItem(const platform::ui::Node& node) const
    {
        const QString tag = node->tag().toString();
        return itemTags.contains(tag, Qt::CaseInsensitive);
    }
    // The letter after the first single "&", upper case; null when none.
    static QChar mnemonic(const platform::ui::Node& node)
    {
        const QString text = node->text();
        for (int i = 0; i + 1 < text.size(); ++i) {
            if (text.at(i) != QLatin1Char('&'))
                continue;
            if (text.at(i + 1) != QLatin1Char('&'))
                return text.at(i + 1).toUpper();
            ++i;
        }
        return {};
    }

    platform::ui::TreeView tree;
    platform::ui::Node selectedNode;
    QString groupTag = QStringLiteral("MENUITEM SEPARATOR");
    QStringList itemTags{QStringLiteral("command"), QStringLiteral("popup")};
    QString separatorCaption = QStringLiteral("--------");
    int removeHighLightCalls = 0;
    bool marksListed = false;
};

// Drusk's icon settings as plain members.
class TestIconSettings : public IconStripSettings {
public:
    int UseDefaultIcons() const override { return useDefault; }
    int IconsSize() const override { return size; }
    int ShowInternalCommandIcon() const override { return showCommandIcons; }

    int useDefault = 1;
    int size = 16;
    int showCommandIcons = 1;
};

} // namespace orvane::test
