/*
 * Converts a menu item record to and from clipboard button text: a marker line, then
 * CRLF-separated fields in fixed order. ComposeButtonText writes that order, SplitButtonText
 * accepts only text with the marker first, and ApplyButtonLines reads the fields back by position,
 * so both directions must change together.
 */
#include "qorrin/mClipboard.h"

#include "common/globals.h"
#include "common/mPaths.h"

namespace qorrin {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool Absent(const QString& value)
{
    return IsDataNotFound(value);
}

QString OrEmpty(const QString& value)
{
    return Absent(value) ? QString() : value;
}

} // namespace

QString ButtonIconLine(const QString& cmd)
{
    if (Absent(cmd))
        return QString();
    // The trailing space keeps a command such as "cdplayer.exe" from matching.
    if (cmd.startsWith(QLatin1String("cd "), Qt::CaseInsensitive))
        return QStringLiteral("%Commander_Path%\\Totalcmd.exe,1");
    return GetCommandBeforeSwitches(cmd);
}

QString ComposeButtonText(const MenuItemRecord& record, int mode, const QString& nodeText)
{
    QString tooltip;
    // In mode 3 an empty Menu falls back to Caption, while a not-found Menu leaves the tooltip
    // empty.
    if (mode != 3)
        tooltip = nodeText;
    else if (!Absent(record.Menu))
        tooltip = record.Menu.isEmpty() ? record.Caption : record.Menu;
    const QStringList lines = {
        ButtonTextMarker,
        OrEmpty(record.Cmd),
        OrEmpty(record.Param),
        mode == 3 ? OrEmpty(record.Button) : ButtonIconLine(record.Cmd),
        tooltip,
        OrEmpty(record.Path),
        OrEmpty(record.Iconic),
        QStringLiteral("-1"),
    };
    return lines.join(kCrLf) + kCrLf;
}

std::optional<QStringList> SplitButtonText(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QStringList lines = text.split(kCrLf);
    if (lines.first().compare(ButtonTextMarker, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return lines;
}

void ApplyButtonLines(MenuItemRecord& record, const QStringList& lines)
{
    QString* const fields[] = {&record.Cmd, &record.Param, &record.Button, &record.Menu, &record.Path, &record.Iconic};
    for (int line = 1; line <= 6 && line < lines.size(); ++line)
        *fields[line - 1] = lines[line];
    if (Absent(record.Menu) || record.Menu.isEmpty())
        record.Menu = GetFileNameFromPath(OrEmpty(record.Cmd));
}

} // namespace qorrin
