#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QVariant>

#include <vector>

#include "platform/core/result.h"
#include "platform/ui/imagelist.h"

class QPlainTextEdit;

// The smaller controls, and helpers where Qt's own widgets already behave
// as the windows expect (command button QPushButton, text box QLineEdit or
// QPlainTextEdit, option button QRadioButton, list box QListWidget, label
// QLabel, frame QGroupBox, picture box QLabel).
namespace platform::ui {

// Every control's free-use Tag.
QVariant tag(const QObject* control);
void setTag(QObject* control, const QVariant& value);

// A check box's value: 0 unchecked, 1 checked, 2 grey.
int checkValue(const QCheckBox* box);
void setCheckValue(QCheckBox* box, int value);

// Tab stops of a multi-line text box, in dialog units (4 per average character width).
void setTabStops(QPlainTextEdit* edit, int dialogUnits);

// Places a control at a rectangle of its parent's client area given in twips.
void placeTwips(QWidget* control, double left, double top, double width, double height);

// A control of class W owned by the parent, named as the windows name their
// controls (the objectName is the control's name).
template <class W>
W* makeControl(QWidget* parent, const char* name)
{
    auto* control = new W(parent);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

// Makes a window a fixed dialog: a title bar with the close button only (no
// minimise or maximise), and a size that cannot change, fixed
// when the window is first shown at whatever size its building gave it (or
// now, when it is already shown). Both are said, so that every window
// manager offers neither minimise nor maximise. Works for the window's
// whole life; later flag changes (always on top) keep it.
void setFixedDialog(QWidget* window);

// Keeps a window above the others, or lets it go back among them.
void setAlwaysOnTop(QWidget* window, bool on);

// A timer that raises its event every `interval` ms while enabled. Enabling
// a running timer does not restart it; an interval of 0 never fires.
class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject* parent = nullptr);
    int interval() const { return m_interval; }
    void setInterval(int ms);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);

signals:
    void timer();

private:
    void update();
    QTimer m_timer;
    int m_interval = 0;
    bool m_enabled = false;
};

// The progress bar: minimum, maximum and value, no text.
class ProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget* parent = nullptr);
};

// One panel of a status bar.
class StatusPanel : public QWidget {
    Q_OBJECT
public:
    enum AutoSize { NoAutoSize = 0, Spring = 1, Contents = 2 };
    StatusPanel(const QString& key, QWidget* parent = nullptr);

    QString key() const { return m_key; }
    QString text() const;
    void setText(const QString& text);
    void setPicture(const QPixmap& picture);
    // Width in pixels (panels without auto size).
    void setPanelWidth(int pixels);
    void setAlignment(Qt::Alignment a);
    AutoSize autoSize() const { return m_autoSize; }
    void setAutoSize(AutoSize a) { m_autoSize = a; }

private:
    QString m_key;
    QLabel* m_picture;
    QLabel* m_text;
    AutoSize m_autoSize = NoAutoSize;
};

// A status bar of keyed panels numbered from 1.
class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);
    StatusPanel* addPanel(const QString& key = {}, const QString& text = {},
                          StatusPanel::AutoSize autoSize = StatusPanel::NoAutoSize);
    int count() const { return int(m_panels.size()); }
    StatusPanel* panel(int index) const;
    StatusPanel* panel(const QString& key) const;

signals:
    // A panel was clicked or double-clicked with the left button (index from 1).
    void panelClick(int index);
    void panelDblClick(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<StatusPanel*> m_panels;
};

// The file list box: the files of one folder that match its patterns
// ("*.vorq;*.xml", ignoring case), sorted by name ignoring case, numbered
// from 0. Setting the folder or refreshing reads the folder again.
class FileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit FileListBox(QWidget* parent = nullptr);

    // The folder in Windows form, as it was set.
    QString path() const { return m_path; }
    // A folder that cannot be read fails with the reason and keeps the
    // folder and entries the list had.
    Result<> setPath(const QString& windowsFolder);
    QString pattern() const { return m_pattern; }
    void setPattern(const QString& patterns);
    // Reads the folder again; the selection is lost.
    Result<> refresh();
    // The entry's file name (0-based), empty outside the list.
    QString fileName(int index) const;
    // The selected entry, -1 when none; selecting one by code raises click too.
    int listIndex() const { return currentRow(); }
    void setListIndex(int index);

signals:
    // The selected entry changed: by a click, the keyboard or code.
    void click();
    void lostFocus();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    Result<> fill(const QString& folder);
    QString m_path;
    QString m_pattern = QStringLiteral("*.*");
};

// A combo box of keyed items with pictures and indentation, numbered from 1.
class ImageCombo : public QComboBox {
    Q_OBJECT
public:
    explicit ImageCombo(QWidget* parent = nullptr);
    void setImageList(ImageList* images);
    // index 0 appends; returns the item's index, 0 when the key is taken.
    int addItem(int index, const QString& key, const QString& text, const ImageRef& image = {},
                int indentation = 0);
    QString key(int index) const;
    int indexOfKey(const QString& key) const;
    ImageRef image(int index) const;
    // Shows another picture of the list for item `index`.
    void setImage(int index, const ImageRef& image);
    int indentation(int index) const;
    // The selected item from 1; 0 for none.
    int selectedIndex() const { return currentIndex() + 1; }
    void setSelectedIndex(int index) { setCurrentIndex(index - 1); }
    void showPopup() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refreshIcons();
    void applyPendingFont() const;
    QPointer<ImageList> m_images;
    bool m_indentDelegate = false;
    bool m_shown = false;
    // A font change the base has not seen yet: the pop-up list lacks it, and
    // a size hint the base cached before it is out of date.
    mutable bool m_fontPending = false;
    mutable bool m_hintTaken = false, m_minimumHintTaken = false;
    mutable bool m_hintStale = false, m_minimumHintStale = false;
};

// Tabs with keys, captions, tags and pictures, numbered from 1.
class TabStrip : public QTabBar {
    Q_OBJECT
public:
    explicit TabStrip(QWidget* parent = nullptr);
    void setImageList(ImageList* images) { m_images = images; }
    int addTab(int index, const QString& key, const QString& caption, const ImageRef& image = {});
    QString key(int index) const;
    int indexOfKey(const QString& key) const;
    QVariant tabTag(int index) const;
    void setTabTag(int index, const QVariant& tag);
    int selectedIndex() const { return currentIndex() + 1; }
    void setSelectedIndex(int index) { setCurrentIndex(index - 1); }

signals:
    // The selected tab changed, by the user or by code.
    void click();

private:
    QPointer<ImageList> m_images;
};

} // namespace platform::ui
