#pragma once

#include <QString>
#include <QStringList>

// The hotkey display settings as the program reads them from its settings
// section, in the form the catalogue uses them (CatalogueDisplaySettings).

// The English names of the gray keys, in the positions that text 430 of a
// language gives its own names.
inline const QString EnglishGrayKeyList =
    QStringLiteral("Ins|Del|Home|End|PgUp|PgDn|Space|Back|Tab|Enter|Esc|Left|Right|Up|Down");

// The MultiHotkeySeparator setting padded for use: a blank, the trimmed value
// ("=" when empty), a blank. A value whose padded form can also stand inside
// a hotkey field (its words all being hotkey parts: a modifier word, "Num",
// "+" or another keypad sign, a key name; any case) would split one hotkey
// into several and save broken keys, so it gives " = " instead.
QString PaddedMultiHotkeySeparator(const QString& strValue);

// The UndefinedHotkey setting: trimmed, "---" when empty.
QString UndefinedHotkeyFromSetting(const QString& strValue);
