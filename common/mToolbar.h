#pragma once

#include <QString>

#include <memory>

namespace platform {
class IconFile;
}

namespace platform::ui {
class ImageList;
class Toolbar;
} // namespace platform::ui

// The main toolbar is built at run time from a layout text: items joined by
// "|", each of five fields joined by ",": key, style (0 push, 1 check,
// 2 group, 3 separator, 4 placeholder, 5 drop-down), picture number in the
// image list (from 1), text id of the tool tip (kept in the button's tag),
// visible ("1" or "0"). A "-" key makes a separator, or a placeholder when
// the second field is its width in twips. The program's own section of the
// suite settings file chooses the layout: DefaultToolbar "0" takes the
// user's ToolbarButtons, anything else the program's built-in layout.

// Adds the buttons of the layout in force to tbrToolbar (emptied by the
// caller) and gives it ilsImageList. A button's picture gets the button's key
// in the image list, unless another picture bears that key already; then the
// button shows that one. Items that cannot be made (a taken key, a style that
// is no style number) are left out; fields that are missing or wrong keep a
// new button's defaults (shown, no picture, no tag). When no button ends up
// visible, one separator is added at the end.
void CreateToolbarButtons(platform::ui::Toolbar* tbrToolbar, platform::ui::ImageList* ilsImageList,
                          const QString& strDefaultToolbar);

// Replaces pictures of ilsImageList with icons of the suite's toolbar icon
// library ([Common] ToolbarIconLib, stored path form; default "Orvane TC
// Editors.icl" in the program folder). strIconList holds entries joined by
// ",": entry k is an icon index in the library (from 0) for picture k, or
// "-" for a blank picture. Each icon is drawn at 32 by 32 pixels on the
// button-face colour, which the image list then shows transparent. An index
// the library lacks leaves its picture as it was; pictures beyond the list
// keep theirs. A missing or unreadable library changes nothing.
void LoadToolbarIconLibrary(platform::ui::ImageList* ilsImageList, const QString& strIconList);

// The library LoadToolbarIconLibrary reads, looked up and opened once: a
// window that fills several image lists in one go pays for the path lookup
// and the file read once. Load fills a list as LoadToolbarIconLibrary does.
class ToolbarIconLibrary {
public:
    ToolbarIconLibrary();
    ~ToolbarIconLibrary();
    ToolbarIconLibrary(const ToolbarIconLibrary&) = delete;
    ToolbarIconLibrary& operator=(const ToolbarIconLibrary&) = delete;

    void Load(platform::ui::ImageList* ilsImageList, const QString& strIconList) const;

private:
    std::unique_ptr<platform::IconFile> m_Icons; // null: missing or unreadable
};
