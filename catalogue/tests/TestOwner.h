#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include "catalogue/CatalogueOwner.h"
#include "catalogue/cIncFile.h"

namespace orvane::test {

// The catalogue's owner for tests: an icon strip with a few command icons,
// display settings a test sets, and a record of the calls back.
class TestOwner : public CatalogueOwner {
public:
    void SortCommandList() override { ++sortCalls; }
    void SetSubItemsColor(const platform::ui::Item& lvItem) override { coloredItems << lvItem; }
    void RestoreStartMenuHotkey(const QString& strHotkey) override { restoredStartMenuHotkeys << strHotkey; }

    QString GetIconKey(const QString& strCode, bool blnGetHasHotkeyIcon) const override
    {
        for (auto it = commandIcons.cbegin(); it != commandIcons.cend(); ++it)
            if (it.key().compare(strCode, Qt::CaseInsensitive) == 0)
                return it.value();
        return blnGetHasHotkeyIcon ? HasHotkeyIconKey() : HasNotHotkeyIconKey();
    }
    QString HasHotkeyIconKey() const override { return QStringLiteral("a2"); }
    QString HasNotHotkeyIconKey() const override { return QStringLiteral("a3"); }
    QString CommentIconKey() const override { return QStringLiteral("a1"); }

    const CatalogueDisplaySettings& DisplaySettings() const override { return settings; }

    bool HostLanguageIsUtf8() const override { return hostLanguageUtf8; }
    void SetLastFileWasUtf8(bool blnValue) override { lastFileWasUtf8 = blnValue; }

    CatalogueDisplaySettings settings;
    QMap<QString, QString> commandIcons = {{QStringLiteral("300"), QStringLiteral("b7")}};
    bool hostLanguageUtf8 = false;
    bool lastFileWasUtf8 = false;
    int sortCalls = 0;
    QList<platform::ui::Item> coloredItems;
    QStringList restoredStartMenuHotkeys;
};

} // namespace orvane::test

// The tests' view of the catalogue's inner rows and its private conversions.
struct cIncFileTestPeer {
    static const CommandRecord& Record(const cIncFile& file, int lngIndex) { return file.m_Records.at(lngIndex); }
    // For the fields no public setter reaches (DefaultHotkeys).
    static CommandRecord& MutableRecord(cIncFile& file, int lngIndex) { return file.m_Records.at(lngIndex); }
    static QString HostKeyToHotkey(const cIncFile& file, const QString& strHostKey, bool blnWin)
    {
        return file.HostKeyToHotkey(strHostKey, blnWin);
    }
    static QString HotkeyToHostKey(const cIncFile& file, const QString& strHotkey)
    {
        return file.HotkeyToHostKey(strHotkey);
    }
    static QString LocalizeHotkeyText(const cIncFile& file, const QString& strText)
    {
        return file.LocalizeHotkeyText(strText);
    }
};
