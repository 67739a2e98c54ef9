// The Favorites menu: the stored favourites as menu items, adding one,
// following one to its key, the organise window and the start-up load; and
// the connections of the favourites, key-definition and script-text commands.
#include "tamrel/frmMain.h"

#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "platform/ui/menus.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"
#include "tamrel/frmOrganizeFavorites.h"
#include "tamrel/mProgramSettings.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>

namespace tamrel {

namespace {

// Menu items 0 to 2 are the add command, the organise command and the line, so the favourite at
// table index n is menu item n + 3 and record n + 1 in the settings file.
constexpr int kFixedItems = 3;
constexpr int kSeparatorIcon = 9;

// An unset separator falls back to "<>". An empty one would match at any position, and no record
// could be split by it.
QString Separator()
{
    return FavoriteSeparator.isEmpty() ? QStringLiteral("<>") : FavoriteSeparator;
}

} // namespace

// Needs the menus from BuildKeyMenus, since the connections use its actions and item array.
void frmMain::BuildFavoriteCommands()
{
    connect(mnuFavoritesItemList, &platform::ui::MenuArray::click, this, &frmMain::mnuFavoritesItemList_Click);
    connect(mnuEditDataFileAddKey, &QAction::triggered, this, [this] { AddDataKeyDefinition(); });
    connect(mnuEditDataFileModifyKey, &QAction::triggered, this, [this] { ModifyDataKeyDefinition(); });
    connect(mnuEditDataFileDeleteKey, &QAction::triggered, this, [this] { DeleteDataKeyDefinition(); });
    connect(this, &frmMain::CopyScriptReferenceRequested, this, &frmMain::CopyItemAsScriptText);
    connect(this, &frmMain::CopyScriptLinesRequested, this, &frmMain::CopyListAsScript);
    // tmrFavoriteLoadDelay_Timer emits this signal, so the start-up load runs when that timer
    // fires and not while the window is being built.
    connect(this, &frmMain::FavoritesLoadDue, this, &frmMain::LoadFavorites);
    // At the session's end the organise window closes without its question.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::commitDataRequest, this, [this] {
            if (m_OrganizeFavorites)
                m_OrganizeFavorites->SetSessionEnding(true);
        });
    // Item 2 is the line between the commands and the favourites.
    // A separator's text would be drawn beside its line: it has none.
    if (QAction* line = mnuFavoritesItemList->load(2)) {
        line->setText(QString());
        line->setSeparator(true);
        line->setEnabled(true);
    }
}

// Joins three attributes into the text that identifies a key: with the default separator, Width in
// section Main of a.ini gives "a.ini<>Main<>Width". FindKeyByDefinition turns such a text back
// into an element. Without a document or a key the result is empty.
QString frmMain::FavoriteDefinitionOf(const pugi::xml_node& key) const
{
    if (!m_Document || !key)
        return QString();
    const QString s = Separator();
    return m_Document->GetAttributeValue(key, QStringLiteral("file")) + s +
           m_Document->GetAttributeValue(key, QStringLiteral("section")) + s +
           m_Document->GetAttributeValue(key, QStringLiteral("name"));
}

// Rebuilds menu and table from the settings file, so a change has to be stored before this is
// called. With blnUpdateFavorite the last entry is also handed to an open organise window.
void frmMain::CreateFavoritesList(bool blnUpdateFavorite)
{
    // 1.
    for (int index = mnuFavoritesItemList->upperBound(); index >= kFixedItems; --index)
        mnuFavoritesItemList->unload(index);
    // 2.
    FavoriteEntries.fill(FavoriteEntry());
    FavoritesCount = 0;
    // 3. Up to the first missing number; the table holds no more than its size.
    const cProfile& profile = ProgramProfile();
    const QString s = Separator();
    // Records count from 1 without gaps: with 1, 2 and 4 stored, the loop ends at 3 and record 4
    // is not read.
    for (int n = 0; n < MaxFavoriteEntries; ++n) {
        const QString record = profile.ReadValue(FavoritesSection, QString::number(n + 1), DataNotFoundString,
                                                 SuiteSettingsFile, cProfile::WholeSectionRoom);
        if (IsDataNotFound(record))
            break;
        FavoritesCount = n + 1;
        // The table entry is filled even when no menu item could be made, hence the checks of item
        // below.
        QAction* item = mnuFavoritesItemList->load(n + kFixedItems);
        FavoriteEntry& entry = FavoriteEntries[std::size_t(n)];
        // A leading "-" marks a separator: "-Tools" gives Data "-" and Caption "Tools". The menu
        // draws a plain line and the caption stays in the table.
        if (record.startsWith(QLatin1Char('-'))) {
            entry.Data = QStringLiteral("-");
            entry.Caption = record.mid(1);
            entry.Icon = kSeparatorIcon;
            if (item) {
                item->setText(QString());
                item->setSeparator(true);
                item->setEnabled(true);
            }
            continue;
        }
        // The definition contains separators of its own, so the split is at the last one:
        // "a.ini<>Main<>Width<>My width" is cut at 18 into "a.ini<>Main<>Width" and "My width".
        const qsizetype last = record.lastIndexOf(s, -1, Qt::CaseInsensitive);
        if (last >= 0) {
            entry.Data = record.left(last);
            entry.Caption = record.mid(last + s.size());
        } else {
            entry.Caption = record;
        }
        // A record without a definition is not looked up; it gets icon 0 and a disabled item.
        const pugi::xml_node key = entry.Data.isEmpty() ? pugi::xml_node() : FindKeyByDefinition(entry.Data);
        entry.Icon = key ? GetCorrectIcon(m_Document->GetAttributeValue(key, QStringLiteral("default")), false) : 0;
        if (item) {
            item->setSeparator(false);
            // A caption is shown as it is, "&" included.
            item->setText(QString(entry.Caption).replace(QLatin1Char('&'), QLatin1String("&&")));
            // A favourite whose key the loaded data file lacks stays in menu and table, but cannot
            // be chosen.
            item->setEnabled(bool(key));
        }
    }
    // 4.
    if (blnUpdateFavorite && m_OrganizeFavorites && FavoritesOrganizeVisible == 1 && FavoritesCount > 0) {
        // Takes for granted that the new favourite was stored as the last record.
        const FavoriteEntry& added = FavoriteEntries[std::size_t(FavoritesCount - 1)];
        const QAction* item = mnuFavoritesItemList->item(FavoritesCount - 1 + kFixedItems);
        m_OrganizeFavorites->AppendFavorite(added.Caption, added.Data, added.Icon, item && item->isEnabled());
    }
}

// Compares definitions and not captions, so one key cannot be added twice under two names. Case is
// ignored.
bool frmMain::IsFavoriteExist(const QString& strFavorite) const
{
    for (int i = 0; i < FavoritesCount && i < MaxFavoriteEntries; ++i)
        if (FavoriteEntries[std::size_t(i)].Data.compare(strFavorite, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Looks the key up at each call instead of holding an element, so an entry still works after
// another data file was loaded.
void frmMain::FavoriteDefinition(const QString& strFavorite)
{
    const pugi::xml_node key = FindKeyByDefinition(strFavorite);
    if (!key) {
        platform::ui::msgBox(GetResourceString(204), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical);
        return;
    }
    SelectKeyElement(key);
    ListView1->setFocus();
}

void frmMain::mnuFavoritesItemList_Click(int Index)
{
    if (Index == 0) {
        if (ListView1->count() == 0 || !m_Document)
            return;
        if (FavoritesCount >= MaxFavorites) {
            platform::ui::msgBox(GetResourceString(207), platform::ui::Buttons::OK, platform::ui::MessageIcon::Information);
            return;
        }
        // A category row gives a definition that names no key.
        pugi::xml_node element;
        if (mlvSelectedItem && mlvSelectedItem->isValid())
            element = m_Document->GetXmlNodeByID(mlvSelectedItem->key());
        const QString definition = FavoriteDefinitionOf(element);
        if (IsFavoriteExist(definition)) {
            platform::ui::msgBox(GetResourceString(208), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical);
            return;
        }
        // Stays true if the dialog is destroyed while it is open; that counts as a cancel and the
        // list is left alone.
        mblnFavoritesCancel = true;
        QPointer<frmFavoriteAdd> frm = new frmFavoriteAdd(this);
        const QString text = mlvSelectedItem && mlvSelectedItem->isValid() ? mlvSelectedItem->text() : QString();
        // A row text such as "Width=80" proposes the name "Width"; a text without "=" is proposed
        // whole.
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        frm->mstrFavoriteDefaultName = equals >= 0 ? text.left(equals) : text;
        frm->mstrFavoriteData = definition;
        frm->mlngFavoritesCount = FavoritesCount;
        frm->Form_Load();
        platform::ui::showModal(frm);
        if (frm) {
            mblnFavoritesCancel = frm->mblnCancelled;
            delete frm.data();
        }
        if (!mblnFavoritesCancel)
            CreateFavoritesList(true);
        return;
    }
    if (Index == 1) {
        ShowOrganizeFavorites();
        return;
    }
    if (Index == 2) {
        platform::ui::beep();
        return;
    }
    // Item 3 is entry 0. The bounds keep a stale or foreign index out of the table.
    const int entry = Index - kFixedItems;
    if (entry >= 0 && entry < FavoritesCount && entry < MaxFavoriteEntries)
        FavoriteDefinition(FavoriteEntries[std::size_t(entry)].Data);
}

// Null until the window was first shown, which lets TranslateWindow skip it without creating one.
frmOrganizeFavorites* frmMain::OrganizeFavoritesWindow() const
{
    return m_OrganizeFavorites.data();
}

// Creates the window at first use and loads it once; later calls just bring the same window back
// to the front.
void frmMain::ShowOrganizeFavorites()
{
    if (!m_OrganizeFavorites) {
        m_OrganizeFavorites = new frmOrganizeFavorites(*this);
        m_OrganizeFavorites->Form_Load();
    }
    m_OrganizeFavorites->show();
    m_OrganizeFavorites->raise();
}

void frmMain::LoadFavorites()
{
    // A conversion that could not write keeps the old list for the next start.
    if (const platform::Result<> converted = ConvertOldFavorites(); !converted)
        platform::ui::msgBox(converted.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation);
    // Comes after the conversion, so that favourites it has just written are read too.
    CreateFavoritesList(false);
    if (FavoritesOrganizeVisible == 1) {
        ShowOrganizeFavorites();
        if (const platform::ui::Item first = m_OrganizeFavorites->ListView1->item(1))
            m_OrganizeFavorites->SetCurrentRow(first);
        // Showing the organise window may have taken the activation, so the main window takes it
        // back.
        activateWindow();
    }
}

} // namespace tamrel
