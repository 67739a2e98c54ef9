#pragma once

#include <QString>
#include <QWidget>

namespace platform::ui {
class ImageList;
class Toolbar;

} // namespace platform::ui

namespace tamrel {

// Tamrel's icon set: thirteen small pictures for the tree and the key list,
// built in or replaced slot by slot by the user's picture files ("Icon1" to
// "Icon13" of [Tamrel]). The main window keeps a hidden one and takes ordered
// selections of it; the options dialog shows one whose buttons choose a
// replacement. Not the common icon strip of the other editors.
class ctlIcons : public QWidget {
    Q_OBJECT
public:
    static constexpr int SlotCount = 13;
    // Pixels; a user picture may be at most this wide and high.
    static constexpr int MaxPictureSize = 16;

    explicit ctlIcons(QWidget* parent = nullptr);

    // Rebuilds the user set; the toolbar shows the built-in set when
    // lngDefault is not 0, else the user set.
    void Init(int lngDefault);
    // Empties the target and fills it with the slots strIndex lists ("3,5,13"),
    // in that order, from the set UseDefaultIcons names.
    void GetIcons(platform::ui::ImageList* ilsTargetImageList, const QString& strIndex) const;
    void ReadUserIcons();
    void FillIconToolbar(platform::ui::ImageList* images);
    // Lets the user choose the picture of slot lngIndex (1 to 13).
    void Toolbar1_ButtonClick(int lngIndex);
    bool Enabled() const;
    void SetEnabled(bool value);

    int ToolbarHeight = 0;
    bool IconsChanged = false;
    platform::ui::ImageList* ilsDefaultIcons = nullptr;
    platform::ui::ImageList* ilsUserIcons = nullptr;
    platform::ui::Toolbar* Toolbar1 = nullptr;

private:
    QString m_LastFolder;
};

} // namespace tamrel
