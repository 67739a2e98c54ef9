#include "platform/ui/controls.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>

#include "platform/core/paths.h"
#include "platform/ui/screen.h"

#include <algorithm>

namespace platform::ui {

namespace {
const char* const kTagProperty = "Tag";
constexpr int kKeyRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;
constexpr int kIndentRole = Qt::UserRole + 3;
} // namespace

QVariant tag(const QObject* control) { return control->property(kTagProperty); }
void setTag(QObject* control, const QVariant& value) { control->setProperty(kTagProperty, value); }

int checkValue(const QCheckBox* box)
{
    switch (box->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}

void setCheckValue(QCheckBox* box, int value)
{
    if (value == 2)
        box->setTristate(true);
    box->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

void setTabStops(QPlainTextEdit* edit, int dialogUnits)
{
    // A dialog unit across is a quarter of the average character width.
    const double avg = QFontMetricsF(edit->font()).averageCharWidth();
    edit->setTabStopDistance(std::max(1.0, dialogUnits * avg / 4.0));
}

void placeTwips(QWidget* control, double left, double top, double width, double height)
{
    control->setGeometry(twipsToPixelsX(left), twipsToPixelsY(top), twipsToPixelsX(width), twipsToPixelsY(height));
}

namespace {

// Fixes a dialog's size at its first showing, once its layout has settled.
class FixAtShow : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            auto* window = static_cast<QWidget*>(watched);
            window->setFixedSize(window->size());
            window->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};

} // namespace

void setFixedDialog(QWidget* window)
{
    const bool visible = window->isVisible();
    window->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowCloseButtonHint | (window->windowFlags() & Qt::WindowStaysOnTopHint));
    if (visible) {
        window->setFixedSize(window->size());
        window->show(); // changing window flags hides the window
    } else if (window->minimumSize() != window->maximumSize()) {
        window->installEventFilter(new FixAtShow(window));
    }
}

void setAlwaysOnTop(QWidget* window, bool on)
{
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible)
        window->show(); // changing window flags hides the window
}

// ------------------------------------------------------------------- Timer

Timer::Timer(QObject* parent) : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &Timer::timer);
}

void Timer::setInterval(int ms)
{
    m_interval = std::max(0, ms);
    m_timer.stop(); // a new interval counts from now
    update();
}

void Timer::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    m_timer.stop();
    update();
}

void Timer::update()
{
    if (m_enabled && m_interval > 0 && !m_timer.isActive())
        m_timer.start(m_interval);
}

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent)
{
    setTextVisible(false);
}

// ------------------------------------------------------------ StatusBar

StatusPanel::StatusPanel(const QString& key, QWidget* parent)
    : QWidget(parent), m_key(key), m_picture(new QLabel(this)), m_text(new QLabel(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(2);
    layout->addWidget(m_picture);
    layout->addWidget(m_text, 1);
    m_picture->hide();
}

QString StatusPanel::text() const { return m_text->text(); }
void StatusPanel::setText(const QString& text) { m_text->setText(text); }

void StatusPanel::setPicture(const QPixmap& picture)
{
    m_picture->setPixmap(picture);
    m_picture->setVisible(!picture.isNull());
}

void StatusPanel::setPanelWidth(int pixels)
{
    setFixedWidth(std::max(0, pixels));
}

void StatusPanel::setAlignment(Qt::Alignment a)
{
    m_text->setAlignment(a | Qt::AlignVCenter);
}

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
}

StatusPanel* StatusBar::addPanel(const QString& key, const QString& text, StatusPanel::AutoSize autoSize)
{
    if (!key.isEmpty() && panel(key))
        return nullptr;
    auto* p = new StatusPanel(key, this);
    p->setText(text);
    p->setAutoSize(autoSize);
    // A spring panel takes the room the others leave.
    addPermanentWidget(p, autoSize == StatusPanel::Spring ? 1 : 0);
    m_panels.push_back(p);
    p->installEventFilter(this);
    return p;
}

StatusPanel* StatusBar::panel(int index) const
{
    return index >= 1 && index <= count() ? m_panels[size_t(index - 1)] : nullptr;
}

StatusPanel* StatusBar::panel(const QString& key) const
{
    for (StatusPanel* p : m_panels)
        if (p->key().compare(key, Qt::CaseInsensitive) == 0)
            return p;
    return nullptr;
}

// ----------------------------------------------------------- ImageCombo

namespace {

// Indentation comes in steps of ten pixels before the picture.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        opt.rect.adjust(10 * index.data(kIndentRole).toInt(), 0, 0, 0);
        QStyledItemDelegate::paint(painter, opt, index);
    }
};

} // namespace

ImageCombo::ImageCombo(QWidget* parent) : QComboBox(parent) {}

void ImageCombo::showPopup()
{
    // Setting the delegate or the picture size builds the whole pop-up list,
    // which most boxes never open: both wait for the first opening.
    if (!m_indentDelegate) {
        m_indentDelegate = true;
        setItemDelegate(new IndentDelegate(this));
        setIconSize(iconSize());
    }
    applyPendingFont();
    QComboBox::showPopup();
}

// The base hands a new font to the pop-up list at once, building the list
// if need be, and drops its cached size hint. A box whose list was never
// built leaves that to the first opening or the first look at a size hint
// cached before the change, whichever comes first.
void ImageCombo::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange && !lineEdit() && !findChild<QAbstractItemView*>()) {
        m_fontPending = true;
        m_hintStale = m_hintStale || m_hintTaken;
        m_minimumHintStale = m_minimumHintStale || m_minimumHintTaken;
        QWidget::changeEvent(event); // skips only the base's own handling
        return;
    }
    if (event->type() == QEvent::FontChange)
        m_fontPending = m_hintStale = m_minimumHintStale = false;
    QComboBox::changeEvent(event);
}

void ImageCombo::applyPendingFont() const
{
    if (!m_fontPending)
        return;
    const bool stale = m_hintStale || m_minimumHintStale;
    m_fontPending = m_hintStale = m_minimumHintStale = false;
    if (stale) {
        // All the base would have done then, the cached hint dropped too.
        QEvent change(QEvent::FontChange);
        const_cast<ImageCombo*>(this)->QComboBox::changeEvent(&change);
        return;
    }
    // Only the list's part: a hint computed since the change has the font.
    view()->parentWidget()->setFont(font());
    view()->doItemsLayout();
}

void ImageCombo::showEvent(QShowEvent* event)
{
    // The base's first showing drops the size hint it cached (not the
    // minimum one) under this policy.
    if (!m_shown && sizeAdjustPolicy() == QComboBox::AdjustToContentsOnFirstShow)
        m_hintTaken = m_hintStale = false;
    m_shown = true;
    QComboBox::showEvent(event);
}

QSize ImageCombo::sizeHint() const
{
    if (m_hintStale)
        applyPendingFont();
    m_hintTaken = true;
    return QComboBox::sizeHint();
}

QSize ImageCombo::minimumSizeHint() const
{
    if (m_minimumHintStale)
        applyPendingFont();
    m_minimumHintTaken = true;
    return QComboBox::minimumSizeHint();
}

void ImageCombo::setImageList(ImageList* images)
{
    m_images = images;
    // Setting the size builds the pop-up list too: a size already in force
    // is left for the first opening to hand on.
    if (images && QSize(images->imageWidth(), images->imageHeight()) != iconSize())
        setIconSize(QSize(images->imageWidth(), images->imageHeight()));
    refreshIcons();
}

int ImageCombo::addItem(int index, const QString& key, const QString& text, const ImageRef& image,
                        int indentation)
{
    if (!key.isEmpty() && indexOfKey(key))
        return 0;
    if (index < 0 || index > count() + 1)
        return 0;
    const int pos = index == 0 ? count() : index - 1;
    insertItem(pos, text);
    setItemData(pos, key, kKeyRole);
    setItemData(pos, image, kImageRole);
    setItemData(pos, indentation, kIndentRole);
    if (m_images)
        setItemIcon(pos, m_images->icon(image));
    return pos + 1;
}

QString ImageCombo::key(int index) const { return itemData(index - 1, kKeyRole).toString(); }

int ImageCombo::indexOfKey(const QString& key) const
{
    for (int i = 0; i < count(); ++i)
        if (itemData(i, kKeyRole).toString().compare(key, Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

ImageRef ImageCombo::image(int index) const { return itemData(index - 1, kImageRole); }

void ImageCombo::setImage(int index, const ImageRef& image)
{
    if (index < 1 || index > count())
        return;
    setItemData(index - 1, image, kImageRole);
    setItemIcon(index - 1, m_images ? m_images->icon(image) : QIcon());
}
int ImageCombo::indentation(int index) const { return itemData(index - 1, kIndentRole).toInt(); }

void ImageCombo::refreshIcons()
{
    for (int i = 0; i < count(); ++i)
        setItemIcon(i, m_images ? m_images->icon(itemData(i, kImageRole)) : QIcon());
}

// ------------------------------------------------------------- TabStrip

TabStrip::TabStrip(QWidget* parent) : QTabBar(parent)
{
    connect(this, &QTabBar::currentChanged, this, [this](int) { emit click(); });
}

int TabStrip::addTab(int index, const QString& key, const QString& caption, const ImageRef& image)
{
    if (!key.isEmpty() && indexOfKey(key))
        return 0;
    if (index < 0 || index > count() + 1)
        return 0;
    const int pos = insertTab(index == 0 ? count() : index - 1, caption);
    setTabData(pos, QVariantList{key, QVariant()});
    if (m_images)
        setTabIcon(pos, m_images->icon(image));
    return pos + 1;
}

QString TabStrip::key(int index) const { return tabData(index - 1).toList().value(0).toString(); }

int TabStrip::indexOfKey(const QString& key) const
{
    for (int i = 0; i < count(); ++i)
        if (this->key(i + 1).compare(key, Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

QVariant TabStrip::tabTag(int index) const
{
    return tabData(index - 1).toList().value(1);
}

void TabStrip::setTabTag(int index, const QVariant& tag)
{
    if (index >= 1 && index <= count())
        setTabData(index - 1, QVariantList{key(index), tag});
}

bool StatusBar::eventFilter(QObject* watched, QEvent* event)
{
    const bool press = event->type() == QEvent::MouseButtonPress;
    if ((press || event->type() == QEvent::MouseButtonDblClick) &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const auto at = std::find(m_panels.begin(), m_panels.end(), watched);
        if (at != m_panels.end()) {
            const int index = int(at - m_panels.begin()) + 1;
            if (press)
                emit panelClick(index);
            else
                emit panelDblClick(index);
        }
    }
    return QStatusBar::eventFilter(watched, event);
}

// ------------------------------------------------------------ FileListBox

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            emit click();
    });
}

Result<> FileListBox::setPath(const QString& windowsFolder)
{
    Result<> filled = fill(windowsFolder);
    if (filled)
        m_path = windowsFolder;
    return filled;
}

void FileListBox::setPattern(const QString& patterns)
{
    m_pattern = patterns;
    if (!m_path.isEmpty())
        (void)refresh(); // an unreadable folder keeps the entries it had
}

Result<> FileListBox::refresh()
{
    return fill(m_path);
}

Result<> FileListBox::fill(const QString& folder)
{
    const Result<QStringList> names = listFiles(folder, m_pattern);
    if (!names)
        return Result<>::failure(names.error());
    const QSignalBlocker quiet(this);
    clear();
    addItems(*names);
    setCurrentRow(-1);
    return Result<>::success();
}

QString FileListBox::fileName(int index) const
{
    const QListWidgetItem* entry = item(index);
    return entry ? entry->text() : QString();
}

void FileListBox::setListIndex(int index)
{
    setCurrentRow(index >= 0 && index < count() ? index : -1);
}

void FileListBox::focusInEvent(QFocusEvent* event)
{
    // The view makes its first entry current when it takes the focus with
    // none current: that is no choice of a file, so it neither shows one
    // as chosen nor raises click.
    const bool noneCurrent = currentRow() < 0;
    {
        const QSignalBlocker quiet(this);
        QListWidget::focusInEvent(event);
        if (noneCurrent)
            setCurrentRow(-1);
    }
    viewport()->update();
}

void FileListBox::focusOutEvent(QFocusEvent* event)
{
    QListWidget::focusOutEvent(event);
    emit lostFocus();
}

} // namespace platform::ui
