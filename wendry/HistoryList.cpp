/*
 * Shows the sections of a history store in a list and carries edits made there back into the
 * store. A row has the same key as its store entry, and this key, not a position, ties the two
 * together. ShowSelectedSection fills the list, ItemClick notes the current row and its key, and
 * the edit methods work on that entry, change list and store together and emit ListChange.
 * Sections of folder tabs get an extra panel for caption and lock; while code fills it,
 * mblnNoEvents keeps the handlers from taking the values for user input.
 */
#include "wendry/HistoryList.h"

#include "common/globals.h"
#include "common/mCommonSubsLines.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "common/mShortCaption.h"
#include "platform/ui/dragdrop.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"
#include "platform/ui/treeview.h"
#include "wendry/cSectionsData.h"
#include "wendry/mModule1.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace wendry {

namespace {

// Both marks are appended to a section name to form a row's tag: the first for a header row of the
// overview, the second for the active tab. GetSectionFromTag is used to get the section back out
// of a tag.
const QString kSectionStart = QStringLiteral("_Section_Start");
const QString kActiveTabMark = QStringLiteral("_ActiveTabMark");
const QString kIndent(8, QLatin1Char(' '));

// -1: the list's own colour.
QColor ColorOf(int value)
{
    return value == -1 ? QColor() : platform::ui::colorFromValue(value);
}

int PixelsX(int twips)
{
    // The lower bound of 1 keeps the division from failing when the factor is still 0. At 15 twips
    // per pixel, 1305 twips give 87 pixels.
    return twips / std::max(1, TwipsPerPixelX);
}

// Whether a key of that name reads back as it: the read trims blanks from
// its ends, a "=" ends it, a "[" at its start makes a section header of the
// line and a ";" a comment the writers never delete.
bool ReadsBackAsKeyName(const QString& strName)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\v'; };
    // The test for an empty name has to stand first, because front() and back() need at least one
    // character. As examples, "a b" passes, while "a=b" and " a" do not.
    return !strName.isEmpty() && !blank(strName.front()) && !blank(strName.back()) &&
           !strName.contains(QLatin1Char('=')) && !strName.startsWith(QLatin1Char('[')) &&
           !strName.startsWith(QLatin1Char(';'));
}

} // namespace

// Builds the controls first and connects their signals last, so that setting their initial values
// runs none of the handlers. The tab panel and the empty notice start hidden; ShowSelectedSection
// decides when they appear.
HistoryList::HistoryList(const cSectionsData& sections, QWidget* parent)
    : QWidget(parent), m_sections(sections), m_store(sections)
{
    setObjectName(QStringLiteral("HistoryList"));
    ListView1 = new platform::ui::ListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->addColumnTwips(QStringLiteral("C_2"), 6000);
    ListView1->setHideColumnHeaders(true);
    // Renaming starts from F2 or the menu only: a click on the selected
    // entry started it unasked, and the Del that followed emptied the entry
    // instead of deleting it.
    ListView1->setLabelEdit(platform::ui::ItemView::Manual);

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    lblTabCaption = new QLabel(Picture1);
    lblTabCaption->setObjectName(QStringLiteral("lblTabCaption"));
    txtTabCaption = new QLineEdit(Picture1);
    txtTabCaption->setObjectName(QStringLiteral("txtTabCaption"));
    txtTabCaption->setToolTip(QStringLiteral("Press Enter to switch to the next tab."));
    chkLockTab = new QCheckBox(Picture1);
    chkLockTab->setObjectName(QStringLiteral("chkLockTab"));
    chkLockButTab = new QCheckBox(Picture1);
    chkLockButTab->setObjectName(QStringLiteral("chkLockButTab"));
    lblTabCaption->setBuddy(txtTabCaption);
    Picture1->hide();

    // The empty notice: a red frame two pixels wide around the label.
    picEmpty = new QFrame(this);
    picEmpty->setObjectName(QStringLiteral("picEmpty"));
    picEmpty->setAutoFillBackground(true);
    QPalette red = picEmpty->palette();
    // Colour values hold red in the lowest byte, so 255 is pure red.
    red.setColor(QPalette::Window, platform::ui::colorFromValue(255));
    picEmpty->setPalette(red);
    lblEmpty = new QLabel(picEmpty);
    lblEmpty->setObjectName(QStringLiteral("lblEmpty"));
    lblEmpty->setAlignment(Qt::AlignCenter);
    lblEmpty->setAutoFillBackground(true);
    QPalette notice = lblEmpty->palette();
    notice.setColor(QPalette::Window, notice.color(QPalette::Base));
    notice.setColor(QPalette::WindowText, notice.color(QPalette::Highlight));
    lblEmpty->setPalette(notice);
    picEmpty->hide();

    // UserControl_Initialize
    mblnNoEvents = true;
    txtTabCaption->clear();
    mblnNoEvents = false;

    connect(ListView1, &platform::ui::ListView::itemClick, this, &HistoryList::ItemClick);
    connect(ListView1, &platform::ui::ListView::afterLabelEdit, this, &HistoryList::AfterLabelEdit);
    // The editor would cut a longer entry, and the rename keep the cut one.
    connect(ListView1, &platform::ui::ListView::beforeLabelEdit, this, [this](bool& cancel) {
        if (const platform::ui::Item row = ListView1->selectedItem(); row && TooLongToEditInPlace(row->text(), QString()))
            cancel = true;
    });
    connect(ListView1, &platform::ui::ListView::dblClick, this, [this] {
        if (ListView1->count() >= 1)
            SwitchToSectionWindow();
    });
    connect(ListView1, &platform::ui::ListView::mouseUp, this, [this](int button, int shift, double x, double y) {
        // A drag may have left its target highlighted, so the highlight goes at button release.
        // The selected row is marked again last, after the receivers of MouseUp have run.
        ListView1->setDropHighlight({});
        emit MouseUp(button, shift, x, y);
        if (const platform::ui::Item selected = ListView1->selectedItem())
            selected->setSelected(true);
    });
    connect(ListView1, &platform::ui::ListView::keyDown, this, [this](int& keyCode, int shift) { emit KeyDown(keyCode, shift); });
    connect(ListView1, &platform::ui::ListView::keyUp, this, [this](int& keyCode, int shift) { emit KeyUp(keyCode, shift); });
    connect(ListView1, &platform::ui::ListView::oleStartDrag, this, [this](QMimeData*, int& allowedEffects) {
        // Drag and drop reorders entries, so it is refused in views whose order is not the user's:
        // the sorted name lists and the overview.
        if (!mblnDragEnabled) {
            allowedEffects = platform::ui::DropEffectNone;
            return;
        }
        // The drop handlers move this noted row; they do not look at the dragged data.
        mobjDragItem = ListView1->selectedItem();
        allowedEffects = mobjDragItem ? platform::ui::DropEffectMove : platform::ui::DropEffectNone;
    });
    connect(ListView1, &platform::ui::ListView::oleDragOver, this,
            [this](const QMimeData*, int& effect, int, int, double x, double y, int) {
                // Without a noted row there is nothing to move, whatever is being dragged over the
                // list.
                if (!mobjDragItem || !mobjCurrentItem) {
                    effect = platform::ui::DropEffectNone;
                    return;
                }
                mobjDropItem = ListView1->hitTest(x, y);
                if (!mobjDropItem) {
                    effect = platform::ui::DropEffectNone;
                    return;
                }
                ListView1->setDropHighlight(mobjDropItem);
                mobjDropItem->ensureVisible();
                effect = platform::ui::DropEffectMove;
            });
    connect(ListView1, &platform::ui::ListView::oleDragDrop, this,
            [this](const QMimeData*, int& effect, int, int, double x, double y) {
                if (mblnDragEnabled && mobjDragItem && mobjDragItem->isValid()) {
                    if (!mobjDropItem || !mobjDropItem->isValid())
                        mobjDropItem = ListView1->hitTest(x, y);
                    if (mobjDropItem && mobjDropItem->isValid()) {
                        // The key is taken before the move, because MoveItemToPosition removes the
                        // row and adds a new one. The new row is then found by that key and made
                        // current.
                        const QString key = mobjDragItem->key();
                        MoveItemToPosition(mobjDropItem->index(), mobjDragItem->index());
                        ItemClick(ListView1->item(key));
                        effect = platform::ui::DropEffectMove;
                    }
                }
                // Both rows are forgotten whether or not the drop succeeded, so that the next drag
                // cannot work on old ones.
                mobjDragItem.reset();
                mobjDropItem.reset();
            });

    connect(txtTabCaption, &QLineEdit::textChanged, this, &HistoryList::CaptionChanged);
    connect(txtTabCaption, &QLineEdit::returnPressed, this, &HistoryList::CaptionEnter);
    txtTabCaption->installEventFilter(this);
    // clicked comes from the user and not from setChecked, so filling the panel does not trigger
    // it. The number passed, 1 or 2, is also the lock value stored for the tab.
    connect(chkLockTab, &QCheckBox::clicked, this, [this] { LockBoxClicked(1); });
    connect(chkLockButTab, &QCheckBox::clicked, this, [this] { LockBoxClicked(2); });
}

HistoryList::~HistoryList() = default;

// ---- Store and files ------------------------------------------------------------

void HistoryList::ReadAllHistorySections(const QString& strWincmdFileName, const QString& strWcxftpFileName)
{
    // The file names are kept because GetFilesChanged reports them later.
    m_wincmd = strWincmdFileName;
    m_wcxftp = strWcxftpFileName;
    m_store.ReadAllHistorySections(strWincmdFileName, strWcxftpFileName);
    // The lock colour is worked out from the tab options, so it can be set only once the entries
    // have been read.
    ColorLockedTabs(m_sections.LeftTabs());
    ColorLockedTabs(m_sections.RightTabs());
}

// The outcome of the save is held until the end and the list is brought up to date first, so a
// failed save also leaves the view matching the store.
platform::Result<> HistoryList::SaveAllHistorySections(const QString& strWincmdFileName,
                                                       const QString& strWcxftpFileName)
{
    // The key is copied now because ShowSelectedSection clears m_storeKey and then makes the first
    // row current.
    const QString noted = m_storeKey;
    platform::Result<> saved = m_store.SaveAllHistorySections(strWincmdFileName, strWcxftpFileName);
    // Sections read again from the file are shown as the file holds them,
    // locked tabs in their colour, the selected entry still selected where
    // the file still holds it (a reread keeps such an entry's key).
    for (const QString& section : m_store.SectionsReadAgain())
        if (GroupOf(section) == Group::Tabs)
            ColorLockedTabs(section);
    if (!m_store.SectionsReadAgain().isEmpty() && !IsDataNotFound(m_store.CurrentSection)) {
        // The refresh has to be forced: the section is already the current one, and without the
        // flag the call would return at once.
        ShowSelectedSection(m_store.CurrentSection, true);
        if (const platform::ui::Item row = noted.isEmpty() ? platform::ui::Item() : ListView1->item(noted)) {
            ListView1->setSelectedItem(row);
            ItemClick(row);
            row->ensureVisible();
        }
    }
    return saved;
}

// Reads one section into the store. The list is not refilled; rows appear after
// ShowSelectedSection with blnRefresh set.
void HistoryList::ReadHistorySection(const QString& strSectionName, const QString& strWincmdFileName,
                                     const QString& strWcxftpFileName)
{
    m_store.ReadHistorySection(strSectionName, strWincmdFileName, strWcxftpFileName);
    if (GroupOf(strSectionName) == Group::Tabs)
        ColorLockedTabs(strSectionName);
}

// ---- Views ------------------------------------------------------------------------

HistoryList::Group HistoryList::GroupOf(const QString& strSection) const
{
    const int index = m_sections.GetSectionIndex(strSection);
    // A name that is not in the section table, such as the not-found marker that CurrentSection
    // can hold, counts as Numbered. Callers that must tell the two apart have to test the index
    // themselves.
    if (index < 0)
        return Group::Numbered;
    switch (m_sections.Kind(index)) {
    case SectionKind::NameKeyed:
    case SectionKind::PlainNameKeyed:
        return Group::NameKeyed;
    case SectionKind::Tabs:
        return Group::Tabs;
    case SectionKind::Root:
        return Group::Root;
    case SectionKind::Numbered:
        break;
    }
    return Group::Numbered;
}

// For a section X this gives X_ActiveTabMark. Tags are compared with it regardless of case.
QString HistoryList::ActiveTag(const QString& strSection) const
{
    return strSection + kActiveTabMark;
}

void HistoryList::SetImageList(platform::ui::ImageList* images)
{
    ListView1->setSmallIcons(images);
}

QString HistoryList::GetSectionIconKey(const QString& strSectionOrTag) const
{
    // With section icons switched off, rows share one picture. Otherwise a tag is accepted as well
    // as a section name, so a row moved within the list can ask with its own tag.
    if (UseSectionIcon == 0)
        return QStringLiteral("item");
    const QString section = cHistoryStore::GetSectionFromTag(strSectionOrTag);
    const int index = m_sections.GetSectionIndex(section);
    if (index < 0 || index >= cSectionsData::SectionsCount)
        return QString();
    return m_sections.ImageKey(index);
}

// Name-keyed entries are shown by their text, the others by column 2. AfterLabelEdit writes to the
// same two places, so the two methods have to change together.
QString HistoryList::RowText(const HistoryItem& entry, Group group) const
{
    if (group == Group::NameKeyed)
        return entry.text;
    // An active tab whose panel has no path key holds the not-found marker,
    // which is no text to show.
    const QString path = entry.col(2);
    return IsDataNotFound(path) ? QString() : path;
}

void HistoryList::CopyLooks(const HistoryItem& entry, const platform::ui::Item& row) const
{
    row->setTag(entry.tag);
    row->setForeColor(ColorOf(entry.foreColor));
    row->setGhosted(entry.dimmed);
}

// Empties the list and fills it from the store in the way the section's group needs: sorted by
// name, with the tab panel, as an overview, or plain. Showing the current section again does
// nothing unless blnRefresh is set, which callers need after the store has changed.
void HistoryList::ShowSelectedSection(const QString& strSection, bool blnRefresh)
{
    if (!blnRefresh && strSection.compare(m_store.CurrentSection, Qt::CaseInsensitive) == 0)
        return;
    // The overview makes the entry current before current again.
    const QString noted = m_storeKey;
    ListView1->clear();
    mobjCurrentItem.reset();
    m_storeKey.clear();
    // Sorting is switched off before rows are added, so they stay in store order. Moving entries
    // relies on this: row r of a section stands for store position start + r - 1.
    ListView1->setSorted(false);
    ListView1->setFullRowSelect(CommandListFullRowSelect != 0);
    Picture1->hide();
    mblnDragEnabled = true;

    const Group group = GroupOf(strSection);
    switch (group) {
    case Group::NameKeyed:
        // The list sorts these rows itself, so a place chosen by dragging would mean nothing.
        mblnDragEnabled = false;
        ListView1->setSorted(true);
        FillSectionList(strSection);
        break;
    case Group::Tabs:
        Picture1->show();
        FillSectionList(strSection);
        break;
    case Group::Root:
        mblnDragEnabled = false;
        ListView1->setFullRowSelect(true);
        ShowAllSectionsOverview(noted);
        break;
    case Group::Numbered:
        FillSectionList(strSection);
        break;
    }
    ListView1->setOleDragEnabled(mblnDragEnabled);
    ListView1->setOleDropEnabled(mblnDragEnabled);

    // The tab panel may just have appeared or gone, which changes the height left for the list.
    UserControl_Resize();
    // Set before ItemClick below, which asks CurrentSection whether the tab panel has to be
    // filled.
    m_store.CurrentSection = strSection;
    mlngListCount = ListView1->count();
    // The overview has already restored its own selection, and choosing the first row here would
    // undo it.
    if (group != Group::Root && ListView1->count() >= 1) {
        const platform::ui::Item first = ListView1->item(1);
        ListView1->setSelectedItem(first);
        ItemClick(first);
    }
}

// Adds a row for each store entry from start to end, both included. A negative start means the
// section has no entries; the panel is then disabled, which also brings up the empty notice.
void HistoryList::FillSectionList(const QString& strSection)
{
    const auto [start, end] = m_store.GetStartEnd(strSection);
    if (start < 0) {
        SetTabPanelEnabled(false);
        return;
    }
    SetTabPanelEnabled(true);
    const Group group = GroupOf(strSection);
    const QString icon = GetSectionIconKey(strSection);
    ListView1->beginUpdate();
    for (int p = start; p <= end; ++p) {
        const HistoryItem& entry = m_store.Item(p);
        if (const platform::ui::Item row = ListView1->add(0, entry.key, RowText(entry, group), icon))
            CopyLooks(entry, row);
    }
    ListView1->endUpdate();
}

// Lists a header row per section with its entries indented below. Headers come from the tree's
// child nodes when the root node is found, so order, captions and pictures match the tree;
// otherwise they come from the section table. The row with the key in noted is made current again,
// if it is there.
void HistoryList::ShowAllSectionsOverview(const QString& noted)
{
    picEmpty->hide();
    struct Header {
        QString key, text;
        platform::ui::ImageRef image;
    };
    std::vector<Header> headers;
    const platform::ui::Node root = m_tree ? m_tree->node(m_sections.RootNode()) : platform::ui::Node();
    if (root) {
        for (const platform::ui::Node& node : root->childNodes())
            headers.push_back({node->key(), node->text(), node->image()});
    } else {
        for (int i = 0; i < cSectionsData::SectionsCount; ++i)
            headers.push_back({m_sections.SectionsList(i), GetResourceString(m_sections.CaptionId(i)),
                               m_sections.ImageKey(i)});
    }
    ListView1->beginUpdate();
    for (const Header& header : headers) {
        const platform::ui::Item row = ListView1->add(0, header.key, header.text, header.image);
        if (!row)
            continue;
        // The tag leads back to the section, so a double click on a header can open it like a
        // click on an entry.
        row->setTag(header.key + kSectionStart);
        row->setBold(true);
        const auto [start, end] = m_store.GetStartEnd(header.key);
        // A section without entries still gets its header, drawn dimmed and with nothing below it.
        if (start < 0) {
            row->setGhosted(true);
            continue;
        }
        const Group group = GroupOf(header.key);
        for (int p = start; p <= end; ++p) {
            const HistoryItem& entry = m_store.Item(p);
            // The row takes the store entry's own key. That lets StorePosition find the entry from
            // the overview, and lets SwitchToSectionWindow find the same entry in its section.
            if (const platform::ui::Item line = ListView1->add(0, entry.key, kIndent + RowText(entry, group))) {
                line->setTag(entry.tag);
                line->setForeColor(ColorOf(entry.foreColor));
            }
        }
    }
    ListView1->endUpdate();
    if (const platform::ui::Item row = ListView1->item(noted)) {
        ItemClick(row);
        ListView1->setSelectedItem(row);
        row->ensureVisible();
    }
}

// Opens the section that the current row belongs to, brings the tree's selection in line and goes
// to the same entry there.
void HistoryList::SwitchToSectionWindow()
{
    if (!mobjCurrentItem || !mobjCurrentItem->isValid())
        return;
    // Key and section are read first, as ShowSelectedSection clears the list and the current row
    // with it.
    const QString key = mobjCurrentItem->key();
    const QString section = cHistoryStore::GetSectionFromTag(mobjCurrentItem->tag().toString());
    if (m_sections.GetSectionIndex(section) < 0)
        return;
    ShowSelectedSection(section, false);
    if (m_tree)
        if (const platform::ui::Node node = m_tree->node(section))
            m_tree->setSelectedItem(node);
    emit SectionSwitched(section);
    // An entry is found again by its key. A header's key is the section's and not an entry's, so
    // there the section opens with its first row selected.
    const platform::ui::Item row = ListView1->item(key);
    if (!row)
        return;
    ItemClick(row);
    ListView1->setSelectedItem(row);
    row->ensureVisible();
    ListView1->setFocus();
}

// Switches the tab panel and the empty notice in opposite directions. It is called for sections
// without tabs as well, where the panel is hidden and the notice is the part that shows.
void HistoryList::SetTabPanelEnabled(bool blnEnabled)
{
    txtTabCaption->setEnabled(blnEnabled);
    chkLockTab->setEnabled(blnEnabled);
    chkLockButTab->setEnabled(blnEnabled);
    picEmpty->setVisible(!blnEnabled);
    if (!blnEnabled) {
        // Clearing the field fires textChanged. Without the flag, CaptionChanged could store the
        // empty text as the caption of the current entry.
        mblnNoEvents = true;
        txtTabCaption->clear();
        chkLockTab->setChecked(false);
        chkLockButTab->setChecked(false);
        mblnNoEvents = false;
    }
    QPalette palette = txtTabCaption->palette();
    palette.setColor(QPalette::Base,
                     platform::ui::colorFromValue(platform::ui::systemColorValue(blnEnabled ? platform::ui::Window
                                                                                            : platform::ui::ButtonFace)));
    txtTabCaption->setPalette(palette);
    // The notice lies over the list, so it has to be brought to the front to be seen.
    if (!blnEnabled)
        picEmpty->raise();
}

// Gives the store position of the current entry, or 0 when there is none; positions count from 1,
// and callers test for 0 before they use it. The lookup is made afresh because inserting and
// removing entries shifts the positions behind them.
int HistoryList::StorePosition() const
{
    return m_storeKey.isEmpty() ? 0 : m_store.PositionOfKey(m_storeKey);
}

// Makes a row current. Code that selects a row calls this too, because the edit methods go by
// mobjCurrentItem and m_storeKey, not by the list's selection.
void HistoryList::ItemClick(const platform::ui::Item& row)
{
    if (!row || !row->isValid())
        return;
    mobjCurrentItem = row;
    m_storeKey = row->key();
    mblnNoEvents = true;
    if (GroupOf(m_store.CurrentSection) == Group::Tabs && m_store.CurrentSection != DataNotFoundString)
        FillTabPanel();
    // The flag is false afterwards whatever it was before, so a caller that still needs it raised
    // must set it again.
    mblnNoEvents = false;
}

// Shows the current tab's caption and lock. It has to run with mblnNoEvents raised, as both
// callers do; otherwise the text set here would be stored as if it had been typed.
void HistoryList::FillTabPanel()
{
    const int p = StorePosition();
    if (p == 0)
        return;
    const HistoryItem& entry = m_store.Item(p);
    const QString caption = entry.col(4);
    // A tab without a caption shows the last folder of its path. That name is only displayed; it
    // reaches the store once the user changes the field.
    ShowValueInField(txtTabCaption, IsDataNotFound(caption) ? GetLastFolderName(mobjCurrentItem->text()) : caption);
    chkLockTab->setChecked(false);
    chkLockButTab->setChecked(false);
    // The two boxes stand for one value: 1 checks chkLockTab, 2 checks chkLockButTab, and 0 leaves
    // both clear.
    const int lock = cHistoryStore::GetTabOption(entry.col(3), 5);
    if (lock == 1)
        chkLockTab->setChecked(true);
    else if (lock == 2)
        chkLockButTab->setChecked(true);
}

// ---- Edits ------------------------------------------------------------------------

void HistoryList::AddNewItem(const QString& strCurrentSection)
{
    const int index = m_sections.GetSectionIndex(strCurrentSection);
    if (index < 0 || index >= cSectionsData::SectionsCount)
        return;
    // The row is added to the list as it stands, so strCurrentSection has to be the section on
    // screen; its rows are what is counted here.
    const int n = ListView1->count();
    if (n >= MaxItems) {
        QString text = GetResourceString(3093);
        // The message text contains the number 20, which is replaced by the limit in force.
        text.replace(QStringLiteral("20"), QString::number(MaxItems), Qt::CaseInsensitive);
        platform::ui::msgBox(text, platform::ui::Buttons::OK, platform::ui::MessageIcon::Information);
        return;
    }
    const QString section = m_sections.SectionsList(index);
    HistoryItem entry;
    entry.key = m_store.NewKey();
    // The number is the count plus one: with four rows the new entry gets "5", and column 2 gets
    // the section's text for new entries followed by 5.
    entry.text = QString::number(n + 1);
    entry.tag = section;
    entry.setCol(2, m_sections.NewEntryText(index) + QString::number(n + 1));
    for (int c = 3; c <= 6; ++c)
        entry.setCol(c, QStringLiteral("-"));
    const int end = m_store.GetStartEnd(section).second;
    // The entry goes behind the section's last one, matching its row at the end of the list.
    m_store.Insert(end + 1, entry);

    const platform::ui::Item row = ListView1->add(0, entry.key, entry.col(2), GetSectionIconKey(section));
    if (!row)
        return;
    row->setTag(entry.tag);
    mlngListCount = ListView1->count();
    emit UpDownButtonsState(true);
    // The row has to be current before the label is edited, because AfterLabelEdit finds the entry
    // through m_storeKey.
    ItemClick(row);
    ListView1->setSelectedItem(row);
    ListView1->setFocus();
    ListView1->startLabelEdit();
    // The entry is already in the store, so the change is announced without waiting for the end of
    // the label edit.
    emit ListChange();
    picEmpty->hide();
}

// Starts editing the selected row's label. The overview is left out: its rows are headers or
// indented texts, and AfterLabelEdit refuses them as well.
void HistoryList::RenameSelectedItem()
{
    if (GroupOf(m_store.CurrentSection) == Group::Root)
        return;
    ListView1->startLabelEdit();
}

// Checks a typed name and stores it. newText goes back to the list by reference, so whatever is
// altered here is also what the row will show; setting cancel leaves row and entry as they were.
void HistoryList::AfterLabelEdit(bool& cancel, QString& newText)
{
    const int p = StorePosition();
    if (p == 0 || GroupOf(m_store.CurrentSection) == Group::Root) {
        cancel = true;
        return;
    }
    const Group group = GroupOf(m_store.CurrentSection);
    HistoryItem& entry = m_store.Item(p);
    // A tab's path has to end in a backslash: GetLastFolderName drops the last character without
    // looking at it.
    if (group == Group::Tabs)
        newText = AddBackslash(newText);
    if (group == Group::NameKeyed) {
        // The name is the start of its keys' names (the whole name in the
        // plugin section): one the host would read otherwise is refused.
        const bool plain = m_store.CurrentSection.compare(m_sections.AttrPlugin(), Qt::CaseInsensitive) == 0;
        // The underscore stands for what follows the name in an ordinary key. A name ending in a
        // blank therefore passes there, since the blank is no longer at the end, but is refused in
        // the plugin section, where the name is the whole key.
        if (!newText.isEmpty() && !ReadsBackAsKeyName(plain ? newText : newText + QStringLiteral("_"))) {
            platform::ui::msgBox(InsertText(GetResourceString(3955), newText), platform::ui::Buttons::OK,
                                 platform::ui::MessageIcon::Exclamation);
            cancel = true;
            return;
        }
        // An empty name or one another entry has would lose keys at Save.
        bool taken = newText.isEmpty();
        const auto [start, end] = m_store.GetStartEnd(m_store.CurrentSection);
        // The entry's own position is skipped, so a name can be changed in upper and lower case
        // alone. An empty section has a negative start and the loop does not run.
        for (int q = start; !taken && start > 0 && q <= end; ++q)
            taken = q != p && m_store.Item(q).text.compare(newText, Qt::CaseInsensitive) == 0;
        if (taken) {
            platform::ui::beep();
            cancel = true;
            return;
        }
        entry.text = newText;
    } else {
        // A numbered entry holds its line's value, quotes included: a typed
        // text goes into the form the host reads back as typed.
        if (group == Group::Numbered && newText != entry.col(2))
            newText = QuoteValueExactly(newText);
        entry.setCol(2, newText);
    }
    emit ListChange();
    // The refill waits until this handler has returned, because the row gets its new text only
    // then and FillTabPanel may take the caption from that text.
    if (group == Group::Tabs)
        QTimer::singleShot(0, this, [this] {
            mblnNoEvents = true;
            FillTabPanel();
            mblnNoEvents = false;
        });
}

// Stores the active tab's place in column 5, counted from 0: the active tab in row 3 gives "2". It
// has to run after a change in the order or number of rows; sections without tabs are left alone.
void HistoryList::UpdateActiveIndex()
{
    const QString section = m_store.CurrentSection;
    if (GroupOf(section) != Group::Tabs)
        return;
    const QString tag = ActiveTag(section);
    for (const platform::ui::Item& row : ListView1->items())
        if (row->tag().toString().compare(tag, Qt::CaseInsensitive) == 0) {
            if (const int p = m_store.PositionOfKey(row->key()); p > 0)
                m_store.Item(p).setCol(5, QString::number(row->index() - 1));
            return;
        }
}

// Removes the current entry from store and list and makes a neighbour current. In a tab section it
// also sees to it that there is still an active tab with the right index.
void HistoryList::DeleteSelectedItem()
{
    mlngListCount = ListView1->count();
    if (mlngListCount == 0 || !mobjCurrentItem || !mobjCurrentItem->isValid()) {
        platform::ui::beep();
        return;
    }
    // Section, tag and row number are kept now, as the row that holds them is about to go.
    const QString section = m_store.CurrentSection;
    const QString tag = mobjCurrentItem->tag().toString();
    const int rowIndex = mobjCurrentItem->index();
    if (const int p = StorePosition(); p > 0)
        m_store.Remove(p);
    ListView1->remove(mobjCurrentItem);
    mobjCurrentItem.reset();
    m_storeKey.clear();
    emit ListChange();
    mlngListCount = ListView1->count();
    mblnNoEvents = true;
    if (mlngListCount > 0) {
        // The row that moved up into the gap is next, or the new last row if the last was deleted:
        // removing row 5 of 5 gives min(5, 4) = 4.
        const platform::ui::Item next = ListView1->item(std::min(rowIndex, mlngListCount));
        ListView1->setSelectedItem(next);
        ItemClick(next);
        if (GroupOf(section) == Group::Tabs) {
            // When the active tab itself was deleted, the first tab takes over, in the row as well
            // as in the store. Otherwise the active tab may have moved up by one, and its index
            // alone is written again.
            if (tag.compare(ActiveTag(section), Qt::CaseInsensitive) == 0) {
                const platform::ui::Item first = ListView1->item(1);
                first->setTag(ActiveTag(section));
                first->setGhosted(true);
                if (const int q = m_store.PositionOfKey(first->key()); q > 0)
                    MakeActiveTab(m_store.Item(q), section);
            } else {
                UpdateActiveIndex();
            }
        }
    }
    mblnNoEvents = false;
    if (mlngListCount == 0) {
        platform::ui::beep();
        emit UpDownButtonsState(false);
        SetTabPanelEnabled(false);
    }
}

// Replaces a section by the one in the given files. The order matters: the held entries are taken
// before the deletion, handed to the store after the read, and the save flag is set last, so that
// the imported section counts as changed.
void HistoryList::ImportSection(const QString& strSection, const QString& strWincmdFileName,
                                const QString& strWcxftpFileName)
{
    cHistoryStore::HeldEntries held = m_store.HeldBeforeImport(strSection);
    // The 1 deletes locked tabs as well, so nothing of the old section is left among the imported
    // entries.
    DeleteSelectedSection(strSection, 1);
    ReadHistorySection(strSection, strWincmdFileName, strWcxftpFileName);
    m_store.KnowImportedAs(strSection, std::move(held));
    m_store.SetSaveFlag(strSection);
}

// Removes a section's entries from the store; with lngDeleteLockTabs at 0, locked tabs stay. The
// list on screen is not touched, so it has to be shown again afterwards.
void HistoryList::DeleteSelectedSection(const QString& strSection, int lngDeleteLockTabs)
{
    const auto [start, end] = m_store.GetStartEnd(strSection);
    if (start < 0)
        return;
    // Runs from the end to the start, so that a removal does not shift the positions still to be
    // visited.
    for (int p = end; p >= start; --p)
        if (lngDeleteLockTabs != 0 || cHistoryStore::GetTabOption(m_store.Item(p).col(3), 5) == 0)
            m_store.Remove(p);
    if (GroupOf(strSection) != Group::Tabs)
        return;
    // The range is asked for again, because the removals have changed it.
    const auto [first, last] = m_store.GetStartEnd(strSection);
    if (first < 0)
        return;
    const QString tag = ActiveTag(strSection);
    for (int p = first; p <= last; ++p)
        if (m_store.Item(p).tag.compare(tag, Qt::CaseInsensitive) == 0) {
            // If the active tab has survived, its index counts from the section's first entry:
            // first at 5 and the tab at 7 give "2".
            m_store.Item(p).setCol(5, QString::number(p - first));
            return;
        }
    // The active tab was among the deleted ones, so the first that remains takes its place.
    MakeActiveTab(m_store.Item(first), strSection);
}

// Marks an entry as the active tab. The index 0 holds because both callers pass the first entry of
// the section.
void HistoryList::MakeActiveTab(HistoryItem& entry, const QString& strSection) const
{
    entry.tag = ActiveTag(strSection);
    entry.dimmed = true;
    entry.setCol(5, QStringLiteral("0"));
    // The active tab's lock and view are written from its options; a tab
    // without an options key would keep the deleted tab's: it takes the
    // values the host gives a tab without one.
    if (IsDataNotFound(entry.col(3)))
        entry.setCol(3, QStringLiteral("1|0|0|0|0|0|0"));
}

// Moves row lngMoved (from 1) directly above row lngTarget, or below it when
// the target stands directly below; the store follows. lngTarget may be one
// past the last row (the end).
void HistoryList::MoveItemToPosition(int lngTarget, int lngMoved)
{
    const platform::ui::Item moved = ListView1->item(lngMoved);
    if (!moved)
        return;
    const bool adjacent = lngTarget == lngMoved + 1;
    // Removing the row first shifts those behind it up by one. Moving row 3 to target 6 gives 5,
    // directly above the old row 6; target 2 for row 5 stays 2. For the neighbour below, row 3
    // with target 4 gives 4, so the two change places.
    int final = adjacent ? lngMoved + 1 : (lngTarget > lngMoved ? lngTarget - 1 : lngTarget);
    // A target past the end is brought back: in a list of five, moving row 4 to target 7 would
    // give 6 and is held at 5.
    final = std::clamp(final, 1, ListView1->count());

    // The row is removed and added anew, so what it carries is copied first. The key has to stay
    // the same, as it is the link to the store entry.
    const QString key = moved->key();
    const QString text = moved->text();
    const QVariant tag = moved->tag();
    const QColor fore = moved->foreColor();
    const bool bold = moved->bold();
    const bool ghosted = moved->ghosted();
    ListView1->remove(moved);
    const platform::ui::Item row =
        ListView1->add(final, key, text, GetSectionIconKey(tag.toString()));
    if (row) {
        row->setTag(tag);
        row->setForeColor(fore);
        row->setBold(bold);
        row->setGhosted(ghosted);
        // The old row is gone, so the current item has to be set to its replacement.
        mobjCurrentItem = row;
        ListView1->setSelectedItem(row);
    }
    ListView1->setDropHighlight({});

    // The store: the section's entries stand in the list's order.
    const int from = m_store.PositionOfKey(key);
    const int start = m_store.GetStartEnd(m_store.CurrentSection).first;
    if (from > 0 && start > 0) {
        HistoryItem entry = m_store.Item(from);
        // start was read before the removal and still holds, as taking an entry out of the section
        // does not move the section's beginning. With start 10 and final 3 the entry goes to
        // position 12.
        m_store.Remove(from);
        m_store.Insert(start + final - 1, std::move(entry));
    }
    emit ListChange();
    // Comes last, as it reads the row numbers after the move; the active tab may have been moved
    // itself or been shifted by another row.
    UpdateActiveIndex();
}

// Moves the current entry up one row. Name lists are sorted by the list and cannot be reordered,
// so there, as at the first row, it just beeps.
void HistoryList::MoveSelectedItemUp()
{
    if (GroupOf(m_store.CurrentSection) == Group::NameKeyed || !mobjCurrentItem || !mobjCurrentItem->isValid() ||
        mobjCurrentItem->index() <= 1) {
        platform::ui::beep();
        return;
    }
    const int at = mobjCurrentItem->index();
    // Aiming at the row above puts the entry directly before it, at at - 1, where the next line
    // picks it up.
    MoveItemToPosition(at - 1, at);
    ItemClick(ListView1->item(at - 1));
}

void HistoryList::MoveSelectedItemDown()
{
    if (GroupOf(m_store.CurrentSection) == Group::NameKeyed || !mobjCurrentItem || !mobjCurrentItem->isValid() ||
        mobjCurrentItem->index() >= ListView1->count()) {
        platform::ui::beep();
        return;
    }
    const int at = mobjCurrentItem->index();
    // The move places a row above its target, so one step down means aiming two rows on: from row
    // 2 the target is 4 and the final place 3. From the last row but one the target is one past
    // the end, which is allowed.
    MoveItemToPosition(at + 2, at);
    ItemClick(ListView1->item(at + 1));
}

// ---- Folder tabs --------------------------------------------------------------------

QString HistoryList::SetTabLockOption(const QString& strOptions, const QString& strValue)
{
    QStringList fields = strOptions.split(QLatin1Char('|'));
    // Options with fewer than six fields, such as a not-found marker, come back unchanged and are
    // not padded.
    if (fields.size() < 6)
        return strOptions;
    // Fields count from 0, so this is the sixth: "1|0|0|0|0|0|0" with value 2 becomes
    // "1|0|0|0|0|2|0".
    fields[5] = strValue;
    return fields.join(QLatin1Char('|'));
}

// Takes the last character for the closing backslash and drops it: "C:\Work\Docs\" gives "Docs".
// For "C:\" no backslash remains, lastIndexOf gives -1, and the text from position 0 is returned,
// "C:".
QString HistoryList::GetLastFolderName(const QString& strPath)
{
    if (strPath.isEmpty())
        return QString();
    const QString rest = strPath.chopped(1);
    return rest.mid(rest.lastIndexOf(QLatin1Char('\\')) + 1);
}

// Sets the current tab's lock to 0, 1 or 2, in the options field and in the colour of both entry
// and row. Lock 0 puts the normal text colour back, which ColorLockedTabs does not do.
void HistoryList::ApplyTabLock(int lngLockState)
{
    const int p = StorePosition();
    if (p == 0)
        return;
    HistoryItem& entry = m_store.Item(p);
    entry.foreColor = lngLockState != 0 ? LockedTabForeColor : ForegroundColor;
    if (mobjCurrentItem && mobjCurrentItem->isValid())
        mobjCurrentItem->setForeColor(ColorOf(entry.foreColor));
    entry.setCol(3, SetTabLockOption(entry.col(3), QString::number(lngLockState)));
    ListView1->setFocus();
    emit ListChange();
}

// Gives locked tabs their colour. Unlocked ones are skipped and keep the colour they have.
void HistoryList::ColorLockedTabs(const QString& strSection)
{
    const auto [start, end] = m_store.GetStartEnd(strSection);
    for (int p = start; start > 0 && p <= end; ++p) {
        HistoryItem& entry = m_store.Item(p);
        if (cHistoryStore::GetTabOption(entry.col(3), 5) == 0)
            continue;
        entry.foreColor = LockedTabForeColor;
        // Rows are touched only if the section is on screen. Other sections get the colour from
        // the entry when the list is next filled.
        if (m_store.CurrentSection.compare(strSection, Qt::CaseInsensitive) == 0)
            if (const platform::ui::Item row = ListView1->item(entry.key))
                row->setForeColor(ColorOf(entry.foreColor));
    }
}

// The two boxes exclude each other, as a tab holds one lock value. Clearing one by code must not
// count as another change, hence the flag.
void HistoryList::UncheckOtherLockBox(int lngBox)
{
    QCheckBox* other = lngBox == 1 ? chkLockButTab : chkLockTab;
    if (other->isChecked()) {
        mblnNoEvents = true;
        other->setChecked(false);
        mblnNoEvents = false;
    }
}

// Turns a click into the lock value: the box's own number when it is now checked, or 0 when the
// click cleared it.
void HistoryList::LockBoxClicked(int lngBox)
{
    if (mblnNoEvents)
        return;
    UncheckOtherLockBox(lngBox);
    QCheckBox* box = lngBox == 1 ? chkLockTab : chkLockButTab;
    ApplyTabLock(box->isChecked() ? lngBox : 0);
}

// Stores the caption as it is typed, at each change. The flag matters here: FillTabPanel also
// shows a folder name for tabs without a caption, and that would otherwise be stored as one.
void HistoryList::CaptionChanged()
{
    if (mblnNoEvents)
        return;
    if (const int p = StorePosition(); p > 0) {
        m_store.Item(p).setCol(4, txtTabCaption->text());
        emit ListChange();
    }
}

// Enter in the caption field goes on to the next tab, and from the last back to the first, so
// captions can be typed one after the other.
void HistoryList::CaptionEnter()
{
    const int count = ListView1->count();
    if (count == 0 || !mobjCurrentItem || !mobjCurrentItem->isValid())
        return;
    const int next = mobjCurrentItem->index() >= count ? 1 : mobjCurrentItem->index() + 1;
    const platform::ui::Item row = ListView1->item(next);
    // Loads the next tab's caption into the field first, so that the selectAll at the end covers
    // the new text and typing replaces it.
    ItemClick(row);
    row->ensureVisible();
    ListView1->setSelectedItem(row);
    txtTabCaption->selectAll();
}

bool HistoryList::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == txtTabCaption) {
        // The selection waits for the event loop, because the mouse press that brought the focus
        // is handled afterwards and would place the cursor and undo it.
        if (e->type() == QEvent::FocusIn)
            QTimer::singleShot(0, txtTabCaption, [this] { txtTabCaption->selectAll(); });
        else if (e->type() == QEvent::KeyPress)
            UnloadOnEscape(window(), static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape ? 27 : 0);
    }
    return QWidget::eventFilter(watched, e);
}

// ---- Find, changed files, look -----------------------------------------------------

int HistoryList::FindString(const QString& strString, int lngStartItem, int lngWholeWord)
{
    // Whole words are found by putting a blank around both texts: " doc " is in " my doc " but not
    // in " docs ". Blanks are the only word borders, so "doc.txt" does not match either.
    const QString pad = lngWholeWord == 1 ? QStringLiteral(" ") : QString();
    const QString wanted = pad + strString + pad;
    const int count = ListView1->count();
    int p = std::max(1, lngStartItem);
    for (; p <= count; ++p) {
        const platform::ui::Item row = ListView1->item(p);
        if ((pad + row->text() + pad).contains(wanted, Qt::CaseInsensitive)) {
            ListView1->setSelectedItem(row);
            row->ensureVisible();
            // The result is the row to go on from, ready to be passed as the next lngStartItem.
            return p + 1;
        }
    }
    // Without a match p has run past the end. In a list of five, a match in the last row returns 6
    // and a search from row 1 that finds nothing returns 7, so a result above count + 1 means no
    // match.
    return p + 1;
}

// Names the files that a save would have to change, each followed by a line break; with no changes
// the result is empty.
QString HistoryList::GetFilesChanged() const
{
    bool wincmd = false;
    for (int i = 0; i <= cSectionsData::SectionsCount; ++i) {
        const QString section = m_sections.SectionsList(i);
        // The old connections are kept in the other file, so a change to them must not name this
        // one; they are tested by themselves below.
        if (i != m_sections.GetSectionIndex(m_sections.OldConnections()) && m_store.IsSectionChanged(section))
            wincmd = true;
    }
    QString out;
    if (wincmd)
        out += m_wincmd + QStringLiteral("\r\n");
    if (m_store.IsSectionChanged(m_sections.OldConnections()))
        out += m_wcxftp + QStringLiteral("\r\n");
    return out;
}

// Sets fonts and texts anew. Fonts and texts come before the sizes, because adjustSize measures
// the text in its current font.
void HistoryList::ChangeLanguage()
{
    for (QWidget* control : {static_cast<QWidget*>(lblTabCaption), static_cast<QWidget*>(chkLockTab),
                             static_cast<QWidget*>(chkLockButTab)})
        ApplyFontToControl(control, false, 8);
    ApplyFontToControl(lblEmpty, false, 24);
    lblTabCaption->setText(GetResourceString(3094));
    chkLockTab->setText(GetResourceString(3095));
    chkLockButTab->setText(GetResourceString(3099));
    lblEmpty->setText(GetResourceString(3096));
    lblEmpty->adjustSize();
    // The frame is 4 pixels larger than the label each way, and the label sits at 2, 2. A label of
    // 200 by 40 gets a frame of 204 by 44, which leaves the red edge 2 pixels wide.
    picEmpty->resize(lblEmpty->width() + 4, lblEmpty->height() + 4);
    lblEmpty->move(2, 2);
    for (QCheckBox* box : {chkLockTab, chkLockButTab})
        box->adjustSize();
    lblTabCaption->adjustSize();
    UserControl_Resize();
}

// Applies the global look settings to the list and the caption field. It can be called again at
// any time, as it sets values and adds nothing.
void HistoryList::SetNewSettings()
{
    ApplyFontToControl(ListView1, true, 0);
    ApplyFontToControl(txtTabCaption, true, 0);
    ListView1->setGridLines(CommandListShowLines != 0);
    ListView1->setFullRowSelect(CommandListFullRowSelect != 0);
    ListView1->setFrameShape(FixedBorders != 0 ? QFrame::StyledPanel : QFrame::NoFrame);
    ListView1->setFrameShadow(FlatUserInterface == 1 ? QFrame::Plain : QFrame::Sunken);
    // The disabled text colour stays the system's: dimmed rows are drawn in it.
    QPalette palette = ListView1->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Text, platform::ui::colorFromValue(ForegroundColor));
    palette.setColor(QPalette::Base, platform::ui::colorFromValue(BackgroundColor));
    ListView1->setPalette(palette);
    QPalette caption = txtTabCaption->palette();
    caption.setColor(QPalette::Text, platform::ui::colorFromValue(ForegroundColor));
    txtTabCaption->setPalette(caption);
    // The colour for locked tabs may have changed, so both tab sections are coloured again. An
    // empty store has no entries to colour.
    if (m_store.Count() > 0) {
        ColorLockedTabs(m_sections.LeftTabs());
        ColorLockedTabs(m_sections.RightTabs());
    }
}

void HistoryList::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    UserControl_Resize();
}

// Lays out the list above the tab panel. It also has to be called when the panel is shown or
// hidden or when the number of rows changes, as height and column width depend on both.
void HistoryList::UserControl_Resize()
{
    const int panelHeight = txtTabCaption->sizeHint().height() + chkLockTab->sizeHint().height() +
                            chkLockButTab->sizeHint().height() + 16;
    Picture1->resize(width(), panelHeight);
    // isVisibleTo asks whether the panel would show if this widget did, so the layout is right
    // even before the widget itself is on screen.
    const int taken = Picture1->isVisibleTo(this) ? panelHeight : 0;
    ListView1->setGeometry(0, 0, width(), std::max(0, height() - taken));
    const int scroll = ScrollBarWidthIfNeeded(ListView1, ListView1->count());
    // The column leaves room for the scroll bar when there is one, and 8 pixels more. A list 400
    // wide with a 17 pixel bar gets a column of 375.
    ListView1->setColumnWidthPixels(1, std::max(0, ListView1->width() - (scroll + 8)));
    // Centred over the list alone, not over the whole widget, so it has to follow the list's new
    // size.
    picEmpty->move((ListView1->width() - picEmpty->width()) / 2, (ListView1->height() - picEmpty->height()) / 2);
    Picture1->setGeometry(0, ListView1->height(), width(), panelHeight);
    lblTabCaption->move(PixelsX(90), 4);
    const int left = PixelsX(1305);
    txtTabCaption->setGeometry(left, 2, std::max(0, Picture1->width() - left - 6), txtTabCaption->sizeHint().height());
    // A QRect's bottom() is its last row of pixels, so + 1 gives the first free row below it; the
    // second number is the gap.
    chkLockTab->move(left, txtTabCaption->geometry().bottom() + 1 + 3);
    chkLockButTab->move(left, chkLockTab->geometry().bottom() + 1 + 1);
}

} // namespace wendry
