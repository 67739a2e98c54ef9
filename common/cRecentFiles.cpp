/*
 * Keeps the recent documents in m_places, a list that stays m_max long, with DataNotFoundString
 * marking an empty place. Changes are made to that list first; RefreshMenu then rebuilds the
 * captions, tags and states from it, and SetItem gives menu and button the same state. Setup comes
 * first, since it sizes the list and names the menu, button and key prefix; ReadList then fills
 * the places. Clicks travel the other way, through the two connections made in Connect, and leave
 * as Click.
 */
#include "common/cRecentFiles.h"

#include "common/ProgramServices.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "common/mStoredPaths.h"
#include "platform/ui/controls.h"
#include "platform/ui/menus.h"
#include "platform/ui/responder.h"

#include <QAction>

cRecentFiles::cRecentFiles(QObject* parent) : QObject(parent) {}

cRecentFiles::~cRecentFiles()
{
    QObject::disconnect(m_menuClick);
    QObject::disconnect(m_buttonClick);
}

bool cRecentFiles::IsEntry(int lngIndex) const
{
    // The range test has to come first, because at() must not be given an index outside the list.
    return lngIndex >= 1 && lngIndex <= m_max &&
           !IsDataNotFound(m_places.at(lngIndex - 1));
}

// Returns the place number, or 0 when nothing matches, which AddFile uses directly as its
// condition. Only the text is compared, so two spellings of one path count as two files.
int cRecentFiles::FindFile(const QString& strFileName) const
{
    for (int n = 1; n <= m_max; ++n)
        if (m_places.at(n - 1).compare(strFileName, Qt::CaseInsensitive) == 0)
            return n;
    return 0;
}

void cRecentFiles::SetItem(int lngIndex, const std::optional<QString>& strCaption,
                           const std::optional<QString>& strTag, std::optional<bool> blnVisible, bool blnEnabled)
{
    if (m_menu) {
        if (QAction* item = m_menu->item(lngIndex - 1)) {
            if (strCaption) {
                // Set both ways, so an item that was a separator becomes an ordinary one again
                // when it gets another caption.
                item->setSeparator(*strCaption == QLatin1String("-"));
                item->setText(*strCaption);
            }
            if (strTag)
                platform::ui::setTag(item, *strTag);
            if (blnVisible)
                item->setVisible(*blnVisible);
            item->setEnabled(blnEnabled);
        }
    }
    if (m_button && m_button->isValid() && lngIndex <= m_button->menuCount()) {
        platform::ui::ButtonMenu entry = m_button->menuEntry(lngIndex);
        if (strCaption)
            entry.text = *strCaption;
        if (strTag)
            entry.tag = *strTag;
        if (blnVisible)
            entry.visible = *blnVisible;
        entry.enabled = blnEnabled;
        // The entry read above is changed and written back whole, so the fields that were not
        // given keep their values.
        m_button->setMenuEntry(lngIndex, entry);
    }
}

// With m_max 4 and two files, items 1 and 2 show, 3 and 4 are hidden, 5 is the separator and 6 the
// enabled clear command. The tag holds the full path, while the caption holds the shortened one.
void cRecentFiles::RefreshMenu()
{
    for (int n = 1; n <= m_max; ++n) {
        if (IsEntry(n)) {
            const QString& entry = m_places.at(n - 1);
            // A path's own "&" must show as itself, not mark an access key.
            QString shown = FormatPathsForTitle(entry, 2);
            shown.replace(QLatin1Char('&'), QLatin1String("&&"));
            SetItem(n, QLatin1Char('&') + QString::number(n) + QLatin1Char(' ') + shown, entry, true, true);
        } else {
            // Hidden, but cleared too, so nothing stale is left to show.
            SetItem(n, QString(), QString(), false, false);
        }
    }
    SetItem(m_max + 1, QStringLiteral("-"), std::nullopt, true, true);
    // Emptiness is judged by place 1, as the no-files line shows.
    SetItem(m_max + 2, m_clearText, std::nullopt, true, IsEntry(1));
    if (!IsEntry(1))
        ShowEmptyList();
}

// Runs after RefreshMenu, which has hidden item 1 and cleared its tag; this shows the item again
// with the no-files text, disabled.
void cRecentFiles::ShowEmptyList()
{
    SetItem(1, m_noFilesText, std::nullopt, true, false);
    SetItem(m_max + 2, std::nullopt, std::nullopt, std::nullopt, false);
}

void cRecentFiles::AddFile(const QString& strFileName)
{
    // With no places, removeLast below would act on an empty list.
    if (m_max < 1)
        return;
    // With places A, B, C, adding B first gives A, C, empty; dropping the last and prepending
    // makes B, A, C. Adding D instead gives D, A, B and loses C. The length is m_max either way.
    if (const int k = FindFile(strFileName))
        RemoveFile(k, true);
    m_places.removeLast();
    m_places.prepend(strFileName);
    RefreshMenu();
    SetItem(m_max + 2, std::nullopt, std::nullopt, std::nullopt, true);
}

void cRecentFiles::ChangeLanguage()
{
    m_noFilesText = GetResourceString(108);
    m_clearText = GetResourceString(109);
    m_warningMsg = GetResourceString(3009);
    RefreshMenu();
}

bool cRecentFiles::Clear()
{
    const QString title = LinkedProgramTitle();
    if (platform::ui::msgBox(m_warningMsg, platform::ui::Buttons::YesNo, platform::ui::MessageIcon::Question, 2,
                             title) != platform::ui::Answer::Yes)
        return false;
    // The places are overwritten, not removed, so the list keeps the length the index checks rely
    // on.
    for (QString& place : m_places)
        place = DataNotFoundString;
    RefreshMenu();
    ShowEmptyList();
    return true;
}

QString cRecentFiles::ListItems(int lngIndex) const
{
    return lngIndex >= 1 && lngIndex <= m_max ? m_places.at(lngIndex - 1) : DataNotFoundString;
}

void cRecentFiles::PutAsFirstItem(int lngIndex)
{
    if (lngIndex < 1 || lngIndex > m_max)
        return;
    // Taken as a copy before RemoveFile shifts the list. That call skips its refresh because
    // AddFile does one at the end.
    const QString text = m_places.at(lngIndex - 1);
    RemoveFile(lngIndex, false);
    AddFile(text);
}

void cRecentFiles::ReadList(const QString& strFileName, const QString& strSection)
{
    cProfile& profile = ProgramProfile();
    for (int n = 1; n <= m_max; ++n) {
        const QString value =
            profile.ReadValue(strSection, m_keyPrefix + QString::number(n), DataNotFoundString, strFileName, 4096);
        // The mark for an empty place is stored as it is, not expanded as a path, so
        // IsDataNotFound still knows it. Gaps are not closed here.
        m_places[n - 1] = IsDataNotFound(value) ? value : ExpandPath(value);
    }
    RefreshMenu();
}

void cRecentFiles::RemoveFile(int lngIndex, bool blnAutoRefresh)
{
    if (lngIndex < 1 || lngIndex > m_max)
        return;
    m_places.removeAt(lngIndex - 1);
    // An empty place at the end makes up for the removed one and keeps the length at m_max.
    m_places.append(DataNotFoundString);
    if (blnAutoRefresh)
        RefreshMenu();
}

void cRecentFiles::RestartClass()
{
    if (m_menu) {
        // With m_max 4 this unloads elements 5 down to 1. Element 0 stays and is enabled again, as
        // the no-files line may have left it disabled.
        for (int n = m_max + 2; n >= 2; --n)
            m_menu->unload(n - 1);
        if (QAction* first = m_menu->item(0))
            first->setEnabled(true);
    }
    if (m_button && m_button->isValid())
        m_button->clearMenu();
}

platform::Result<> cRecentFiles::SaveList(const QString& strFileName, const QString& strSection)
{
    cProfile& profile = ProgramProfile();
    platform::Result<> result = platform::Result<>::success();
    for (int n = 1; n <= m_max; ++n) {
        const QString key = m_keyPrefix + QString::number(n);
        platform::Result<> step = profile.DeleteValue(strSection, key, strFileName);
        if (step.has_value())
            step = profile.WriteValue(strSection, key, UnExpandPath(m_places.at(n - 1)), strFileName);
        // Only the first failure is kept, and the loop goes on, so one bad key does not stop the
        // later places from being saved. A failed delete skips the write of its own key.
        if (!step.has_value() && result.has_value())
            result = step;
    }
    return result;
}

void cRecentFiles::Setup(int lngMaxFiles, platform::ui::MenuArray* objMenu, const QString& strNoFilesText,
                         const QString& strClearText, const QString& strWarningMsg,
                         const platform::ui::Button& objTButton, const QString& strKeyPrefix)
{
    m_max = std::max(0, lngMaxFiles);
    m_noFilesText = strNoFilesText;
    m_clearText = strClearText;
    m_warningMsg = strWarningMsg;
    m_keyPrefix = strKeyPrefix;
    m_menu = objMenu;
    m_button = objTButton;
    m_places.clear();
    for (int n = 0; n < m_max; ++n)
        m_places << DataNotFoundString;

    if (m_menu) {
        // Items left from an earlier, longer list would show stale entries.
        for (int index = m_menu->upperBound(); index > m_max + 1; --index)
            m_menu->unload(index);
        for (int n = 2; n <= m_max + 2; ++n)
            m_menu->load(n - 1);
    }
    if (m_button && m_button->isValid()) {
        // The entries mirror the items one for one, whatever the button held.
        m_button->clearMenu();
        for (int n = 1; n <= m_max + 2; ++n)
            m_button->addMenuEntry(platform::ui::ButtonMenu{QString::number(n), QString(), QVariant(), true, true});
    }
    Connect();
}

void cRecentFiles::Connect()
{
    // Dropping the old connections first keeps a second Setup from raising Click twice for one
    // click.
    QObject::disconnect(m_menuClick);
    QObject::disconnect(m_buttonClick);
    if (m_menu)
        m_menuClick =
            connect(m_menu, &platform::ui::MenuArray::click, this, [this](int index) { emit Click(index + 1); });
    if (m_button && m_button->isValid() && m_button->toolbar()) {
        m_buttonClick = connect(m_button->toolbar(), &platform::ui::Toolbar::buttonMenuClick, this,
                                [this](const platform::ui::Button& button, const platform::ui::ButtonMenu& entry) {
                                    bool ok = false;
                                    const int n = entry.key.toInt(&ok);
                                    // The signal belongs to the toolbar, so entries of another
                                    // button are filtered out here, as are keys that are not
                                    // numbers.
                                    if (button == m_button && ok)
                                        emit Click(n);
                                });
    }
}
