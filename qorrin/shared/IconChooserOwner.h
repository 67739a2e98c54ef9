#pragma once

#include <QString>

class QWidget;

namespace platform::ui {
class ImageList;
}

namespace qorrin {

// What the icon chooser needs of the main window that shows it (Qorrin's or
// Velmot's): its icon field, its way of finding an icon file, the host's
// icon library, the settings section of its recent icon files and its
// toolbar pictures.
class IconChooserOwner {
public:
    virtual ~IconChooserOwner() = default;
    // The icon field txtIconFile: a file, optionally "," and a 0-based index.
    virtual QString IconFileText() const = 0;
    virtual void SetIconFileText(const QString& strText) = 0;
    // The file of an icon reference: cut before its last comma; a name
    // without ":" looked up along the program's search folders.
    virtual QString GetIconFile(const QString& strFile) const = 0;
    // The host's icon library path in stored form.
    virtual QString IconLibraryPath() const = 0;
    // The section of the suite settings file that keeps the recent icon files.
    virtual QString SettingsSection() const = 0;
    // The main window's image list ImageList1 (the browse button shows its
    // picture 2); null when the window has none.
    virtual platform::ui::ImageList* ToolbarImages() const = 0;
    // The window that owns the chooser; null for none.
    virtual QWidget* OwnerWindow() const = 0;
};

} // namespace qorrin
