#pragma once

#include <QString>

class QFrame;

namespace platform::ui {
class TreeView;
}

namespace wendry {

class cSectionsData;
class HistoryList;

// Wendry's own settings, read by ReadProgramSettings after the shared ones.
extern int LockedTabForeColor;        // text colour of locked tabs (default 255)
extern int SplitPosition;             // twips of the tree's side of the splitter (default 4000)
extern int VerticalPanels;            // 1: tree beside the list (default 1)
extern int MaxItems;                  // limit of entries an add reaches, 20 to 99 (default 20)
extern int UseSectionIcon;            // 0: every entry shows the picture "item" (default 1)
extern int CommandListFullRowSelect;  // full-row selection of the history list (default 0)

// The shared settings, then Wendry's keys and [Common] UserDefinedWcxftp. A
// value that is empty or no number gives its default.
void ReadProgramSettings();
// The shared settings, then CommandListShowLines, CommandListFullRowSelect,
// LockedTabForeColor, MaxItems and UseSectionIcon in this order.
void SaveProgramSettings();

// The look of the section tree, the container of tree and list, and the
// history list; each may be absent.
void ApplyFormLook(platform::ui::TreeView* tree, QFrame* container, HistoryList* list);
// The user font's name and script at 10 points, no style.
void SetMainFonts(platform::ui::TreeView* tree);

// The root "RootNode" (expanded) and the nineteen sections as its children,
// keyed by section name, with their captions and pictures. Node n of the
// tree (from 1) is node number n - 1 of the stored selections.
void BuildSectionsTree(platform::ui::TreeView& tree, const cSectionsData& sections);
// Checks the nodes stored under the key of [Wendry] (numbers joined by ","),
// skipping numbers the tree does not have, then selects the root.
void RestoreCheckedSections(const QString& strKeyName, platform::ui::TreeView& tree);
// Stores the checked nodes' numbers; with none checked the key stays as it was.
void SaveCheckedSections(const QString& strKeyName, const platform::ui::TreeView& tree);

} // namespace wendry
