#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

#include "platform/core/result.h"
#include "platform/ui/toolbar.h"

namespace platform::ui {
class MenuArray;
}

// The numbered list of the documents a window opened last, newest first,
// shown at once as items of a menu and as the drop-down entries of one
// toolbar button, and kept in the suite settings file as the key prefix
// followed by the place number. It never opens a file: a click on item or
// entry n raises Click(n), and the owner does the rest.
//
// Items and entries are numbered 1 to Max + 2: 1 to Max the places (item 1
// doubles as the disabled no-files line while place 1 is empty), Max + 1 a
// separator, Max + 2 the clear command. Item n is element n - 1 of the
// owner's menu array, whose element 0 belongs to the window's design. The
// drop-down entry n has the key n in decimal.
class cRecentFiles : public QObject {
    Q_OBJECT
public:
    explicit cRecentFiles(QObject* parent = nullptr);
    ~cRecentFiles() override;

    // Puts the text at place 1; an entry equal to it ignoring case moves up
    // (in the new letter case), and the entry of place Max drops off.
    void AddFile(const QString& strFileName);
    // Reloads the no-files, clear and warning texts (ids 108, 109, 3009)
    // and rebuilds every caption.
    void ChangeLanguage();
    // Asks the warning question (Yes, No; No the default). Yes empties the
    // list and returns true; the owner then calls SaveList.
    bool Clear();
    // The text of a place; DataNotFoundString for an empty place or a number
    // outside 1 to Max.
    QString ListItems(int lngIndex) const;
    int Max() const { return m_max; }
    // Moves the entry of that place to place 1.
    void PutAsFirstItem(int lngIndex);
    // Loads every place from the file's section (expanded with ExpandPath);
    // a missing key leaves its place empty. Then refreshes the menu.
    void ReadList(const QString& strFileName, const QString& strSection);
    // Removes the entry of that place, closing the gap; refreshes the menu
    // only when blnAutoRefresh is true.
    void RemoveFile(int lngIndex, bool blnAutoRefresh);
    // Removes the items and entries Setup made; the places stay.
    void RestartClass();
    // Writes every place (un-expanded with UnExpandPath) under its key; an
    // empty place leaves no key. Returns the first failed write.
    platform::Result<> SaveList(const QString& strFileName, const QString& strSection);
    // Sizes the list to lngMaxFiles empty places, makes menu items 2 to
    // Max + 2 (an item that exists stays) and the button's Max + 2 entries.
    // A null menu or button is left out.
    void Setup(int lngMaxFiles, platform::ui::MenuArray* objMenu, const QString& strNoFilesText,
               const QString& strClearText, const QString& strWarningMsg, const platform::ui::Button& objTButton,
               const QString& strKeyPrefix);

signals:
    // Item or drop-down entry lngIndex (1 to Max + 2) was clicked.
    void Click(int lngIndex);

private:
    void RefreshMenu();
    int FindFile(const QString& strFileName) const;
    void ShowEmptyList();
    bool IsEntry(int lngIndex) const;
    // Item and entry n take the same state; what is not given stays.
    void SetItem(int lngIndex, const std::optional<QString>& strCaption, const std::optional<QString>& strTag,
                 std::optional<bool> blnVisible, bool blnEnabled);
    void Connect();

    int m_max = 0;
    QStringList m_places; // place n at n - 1
    QString m_noFilesText;
    QString m_clearText;
    QString m_warningMsg;
    QString m_keyPrefix;
    QPointer<platform::ui::MenuArray> m_menu;
    platform::ui::Button m_button;
    QMetaObject::Connection m_menuClick;
    QMetaObject::Connection m_buttonClick;
};
