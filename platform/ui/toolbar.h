#pragma once

#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <QVariant>

#include <memory>
#include <vector>

#include "platform/ui/dragdrop.h"
#include "platform/ui/imagelist.h"

class QMenu;

namespace platform::ui {

class Toolbar;
class ToolbarButton;
using Button = std::shared_ptr<ToolbarButton>;

// A line of the palette's mid colour drawn by the toolbar itself: around
// it, or along its bottom edge. Standard leaves the style's own look.
enum class ToolbarBorder { Standard, Box, Bottom };

enum class ButtonStyle { Default = 0, Check = 1, Group = 2, Separator = 3, Placeholder = 4, DropDown = 5 };

// An entry of a drop-down button's menu.
struct ButtonMenu {
    QString key;
    QString text;
    QVariant tag;
    bool enabled = true;
    bool visible = true;
};

// A caption as plain text: each "&" marking the next letter as the mnemonic
// is dropped, "&&" stands for a literal "&".
QString withoutMnemonic(const QString& caption);

// One button of a toolbar. The handle stays safe after removal (isValid() false).
class ToolbarButton {
public:
    bool isValid() const { return m_action != nullptr; }
    Toolbar* toolbar() const { return m_bar; }

    QString key() const { return m_key; }
    ButtonStyle style() const { return m_style; }
    QString caption() const;
    void setCaption(const QString& text);
    ImageRef image() const { return m_image; }
    void setImage(const ImageRef& image);
    QString toolTipText() const;
    // Takes a caption: the tip shows it without its mnemonic marker.
    void setToolTipText(const QString& text);
    QVariant tag() const { return m_tag; }
    void setTag(const QVariant& tag) { m_tag = tag; }
    bool visible() const;
    void setVisible(bool on);
    bool enabled() const;
    void setEnabled(bool on);
    // Pressed state of check and group buttons.
    bool value() const;
    void setValue(bool pressed);
    // Width of a placeholder, in pixels.
    void setPlaceholderWidth(int pixels);

    // Position from 1 and geometry inside the toolbar (pixels and twips).
    int index() const;
    QRect rect() const;
    double leftTwips() const;
    double widthTwips() const;

    // The drop-down menu of a drop-down button.
    int addMenuEntry(const ButtonMenu& entry);
    void clearMenu();
    int menuCount() const { return int(m_menu.size()); }
    ButtonMenu menuEntry(int index) const; // from 1
    void setMenuEntry(int index, const ButtonMenu& entry);

    QWidget* widget() const { return m_widget; }

private:
    friend class Toolbar;
    void refresh();
    void rebuildMenu();
    void addMenuAction(int index);
    static void showMenuEntry(QAction* a, const ButtonMenu& e);

    Toolbar* m_bar = nullptr;
    QAction* m_action = nullptr;          // the toolbar's action for this button
    QPointer<QToolButton> m_button;       // none for separators and placeholders
    QPointer<QWidget> m_widget;
    QMenu* m_qmenu = nullptr;
    std::weak_ptr<ToolbarButton> m_self;
    QString m_key;
    ButtonStyle m_style = ButtonStyle::Default;
    ImageRef m_image;
    QVariant m_tag;
    std::vector<ButtonMenu> m_menu;
};

// A toolbar of keyed buttons with pictures from an image list. Keys are unique ignoring case.
class Toolbar : public QToolBar {
    Q_OBJECT
public:
    explicit Toolbar(QWidget* parent = nullptr);
    ~Toolbar() override;

    // Adds a button at a position from 1 (0: at the end). None when the key is taken.
    Button add(int index = 0, const QString& key = {}, const QString& caption = {},
               ButtonStyle style = ButtonStyle::Default, const ImageRef& image = {});
    bool remove(const Button& button);
    void clear();
    int count() const { return int(m_buttons.size()); }
    Button button(int index) const;
    Button button(const QString& key) const;
    Button buttonOf(QObject* widgetOrAction) const;
    // The button under a point of the toolbar (pixels); none over empty space.
    Button buttonAtPixel(const QPoint& pos) const;

    ImageList* imageList() const { return m_images; }
    void setImageList(ImageList* images);
    // Pictures of disabled buttons: picture i stands for picture i of the
    // image list. A missing or wholly transparent one leaves Qt's greyed picture.
    ImageList* disabledImageList() const { return m_disabledImages; }
    void setDisabledImageList(ImageList* images);

    void setOleDropEnabled(bool on);

    // Drawn without a style sheet: a sheet on the toolbar would re-polish
    // every child at each change and wake their lazily built parts.
    ToolbarBorder border() const { return m_border; }
    void setBorder(ToolbarBorder border);

signals:
    void buttonClick(const platform::ui::Button& button);
    // The arrow of a drop-down button was pressed; its menu shows next.
    void buttonDropDown(const platform::ui::Button& button);
    void buttonMenuClick(const platform::ui::Button& button, const platform::ui::ButtonMenu& entry);
    // Positions in twips from the toolbar's top left, over buttons too.
    void mouseDown(int button, int shift, double x, double y);
    void mouseMove(int button, int shift, double x, double y);
    void mouseUp(int button, int shift, double x, double y);
    void oleDragOver(const QMimeData* data, int& effect, int button, int shift, double x,
                     double y, int state);
    void oleDragDrop(const QMimeData* data, int& effect, int button, int shift, double x,
                     double y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    DragOverReport overReport();
    friend class ToolbarButton;
    void reportMouse(QWidget* from, QMouseEvent* e);
    void groupPressed(const Button& b);
    void applyBorderMargins();

    std::vector<Button> m_buttons;
    QPointer<ImageList> m_images;
    QPointer<ImageList> m_disabledImages;
    ToolbarBorder m_border = ToolbarBorder::Standard;
};

} // namespace platform::ui
