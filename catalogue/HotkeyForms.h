#pragma once

#include <QString>
#include <QStringList>

// Hotkey text forms that need no catalogue, shared with the programs that
// show hotkeys in their own ways.

// The words and small tests of the internal form, shared by its readers.
namespace hotkeyforms {
// The modifier words of the internal form, in their fixed order.
inline const QString kCtrl = QStringLiteral("Ctrl + ");
inline const QString kAlt = QStringLiteral("Alt + ");
inline const QString kShift = QStringLiteral("Shift + ");
inline const QString kWin = QStringLiteral("Win + ");
inline const QString kNum = QStringLiteral("Num");

// Whether text holds part, ignoring case.
bool Contains(const QString& text, const QString& part);
// The text without the spaces (not tabs) at its ends.
QString TrimSpaces(const QString& text);
// "+", "-", "*" or "/": the keypad's sign keys.
bool IsKeypadSign(const QString& key);
} // namespace hotkeyforms

// A key of the host's [Shortcuts] (blnWin false) or [ShortcutsWin] (true) in
// internal form: "Ctrl + ", "Alt + ", "Shift + ", "Win + " in this order for
// the modifier letters C, A, S and the section's Win, then the key; a keypad
// sign key as "Num " and the sign. The "+" of OEM_+ is part of the key.
QString HostKeyToInternalHotkey(const QString& strHostKey, bool blnWin);

// The key names of one list replaced by those of the other, in list order.
// The search for each name starts behind the last replacement, so that the
// Up inside an already translated PgUp is not translated again. Positions the
// other list lacks keep their names; an empty name names no key.
QString ReplaceKeyNames(QString text, const QStringList& from, const QStringList& to);
