#include "qorrin/mExtendedCommands.h"

#include "common/AnsiText.h"
#include "common/globals.h"
#include "common/mCommonSubsLines.h"
#include "platform/core/codec.h"
#include "platform/core/fileio.h"
#include "platform/ui/responder.h"
#include "qorrin/shared/cIniSection.h"

#include <QSet>

namespace qorrin {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const char* const kKeyNames[] = {"cmd", "param", "path", "iconic", "menu", "button"};

bool IsComment(const QString& line)
{
    return line.trimmed().startsWith(QLatin1Char(';'));
}

bool IsSectionLine(const QString& line, QString* name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    *name = t.mid(1, close - 1).trimmed();
    return true;
}

bool IsKnownKeyLine(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    const QString key = line.left(eq).trimmed();
    for (const char* name : kKeyNames)
        if (key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString* Field(ExtendedCommand& c, int i)
{
    QString* fields[] = {&c.Cmd, &c.Param, &c.Path, &c.Iconic, &c.Menu, &c.Button};
    return fields[i];
}

bool IsPresent(const QString& value)
{
    return !value.isEmpty() && value.compare(DataNotFoundString, Qt::CaseInsensitive) != 0;
}

// Absent and empty mean the same in this format.
bool SameValues(const ExtendedCommand& a, const ExtendedCommand& b)
{
    if (a.Name != b.Name)
        return false;
    for (int i = 0; i < 6; ++i) {
        const QString* x = Field(const_cast<ExtendedCommand&>(a), i);
        const QString* y = Field(const_cast<ExtendedCommand&>(b), i);
        if (IsPresent(*x) != IsPresent(*y) || (IsPresent(*x) && *x != *y))
            return false;
    }
    return true;
}

void AppendLine(QString& text, const QString& line)
{
    text += line;
    text += kCrLf;
}

} // namespace

void ExtendedCommandFile::Read(const QString& strPath)
{
    QString error;
    const auto read = ReadTextLinesDetailed(strPath, false, &error);
    ReadError = read ? QString() : error;
    ReadLines(read ? read->lines : QStringList(), read ? read->encoding : TextFileEncoding::Ansi);
}

void ExtendedCommandFile::ReadLines(const QStringList& lines, TextFileEncoding encoding)
{
    Encoding = encoding;
    Comments.clear();
    Leading.clear();
    Sections.clear();
    QSet<QString> seen;
    for (const QString& line : lines) {
        QString name;
        if (IsComment(line)) {
            Comments << line;
        } else if (IsSectionLine(line, &name)) {
            Section s;
            s.Header = line;
            s.Name = name;
            // The host uses the first section of a name; a second one is kept
            // but is no command. Sections of other names (settings, plugins)
            // are no user commands either.
            const QString folded = name.toCaseFolded();
            s.IsCommand = name.startsWith(QLatin1String("em_"), Qt::CaseInsensitive) && !seen.contains(folded);
            seen.insert(folded);
            Sections.push_back(std::move(s));
        } else if (line.trimmed().isEmpty()) {
            continue;
        } else if (Sections.empty()) {
            Leading << line;
        } else {
            Sections.back().Lines << line;
        }
    }
    for (int i = 0; i < int(Sections.size()); ++i) {
        Section& s = Sections[i];
        if (!s.IsCommand)
            continue;
        cIniSection keys;
        for (const QString& line : s.Lines)
            keys.AddKey(line);
        s.AsRead.Name = s.Name;
        s.AsRead.Source = i;
        for (int k = 0; k < 6; ++k)
            *Field(s.AsRead, k) = keys.GetKeyValue(QLatin1String(kKeyNames[k]));
    }
}

std::vector<ExtendedCommand> ExtendedCommandFile::Commands() const
{
    std::vector<ExtendedCommand> out;
    for (const Section& s : Sections)
        if (s.IsCommand)
            out.push_back(s.AsRead);
    return out;
}

QString ExtendedCommandFile::Compose(const std::vector<ExtendedCommand>& commands) const
{
    QString text;
    for (const QString& line : Comments)
        AppendLine(text, line);
    for (const QString& line : Leading)
        AppendLine(text, line);
    for (const ExtendedCommand& c : commands) {
        const Section* source = c.Source >= 0 && c.Source < int(Sections.size()) && Sections[c.Source].IsCommand
                                    ? &Sections[c.Source] : nullptr;
        if (source && SameValues(c, source->AsRead)) {
            // Untouched: as the user wrote it.
            AppendLine(text, source->Header);
            for (const QString& line : source->Lines)
                AppendLine(text, line);
        } else {
            AppendLine(text, QLatin1Char('[') + c.Name + QLatin1Char(']'));
            for (int k = 0; k < 6; ++k) {
                const QString value = *Field(const_cast<ExtendedCommand&>(c), k);
                if (IsPresent(value))
                    AppendLine(text, QLatin1String(kKeyNames[k]) + QLatin1Char('=') + QuoteValueIfNeeded(value));
            }
            // Keys this editor does not edit stay with their command.
            if (source)
                for (const QString& line : source->Lines)
                    if (!IsKnownKeyLine(line))
                        AppendLine(text, line);
        }
        text += kCrLf;
        text += kCrLf;
    }
    for (const Section& s : Sections) {
        if (s.IsCommand)
            continue;
        AppendLine(text, s.Header);
        for (const QString& line : s.Lines)
            AppendLine(text, line);
        text += kCrLf;
        text += kCrLf;
    }
    return text;
}

QString MakeExtendedCommandName(const QString& strName)
{
    QString name = strName;
    if (!name.startsWith(QLatin1String("em_"), Qt::CaseInsensitive))
        name.prepend(QLatin1String("em_"));
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return name;
}

QString MakeUniqueCommandName(const QString& strName, const QString& strKey, const std::vector<NamedItem>& items, int mode)
{
    if (mode != 3)
        return strName;
    QString candidate = strName;
    for (int n = 2;; ++n) {
        bool clash = false;
        for (const NamedItem& item : items) {
            if (item.IsCommand && item.Key.compare(strKey, Qt::CaseInsensitive) != 0
                && item.Caption.compare(candidate, Qt::CaseInsensitive) == 0) {
                clash = true;
                break;
            }
        }
        if (!clash)
            return candidate;
        candidate = strName + QStringLiteral("_(") + QString::number(n) + QLatin1Char(')');
    }
}

bool WriteExtendedCommands(const QString& strPath, const ExtendedCommandFile& original,
                           const std::vector<ExtendedCommand>& commands, const QString& strTitle)
{
    using namespace platform::ui;
    const QString text = original.Compose(commands);
    QByteArray bytes;
    switch (original.Encoding) {
    case TextFileEncoding::Utf16LeBom: {
        QString missing;
        const auto encoded = platform::Codec::utf16le()->encode(text, &missing);
        if (!encoded) {
            msgBox(QStringLiteral("I/O error!") + kCrLf + QStringLiteral("UTF-16 cannot hold ") + CodePointList(missing) + kCrLf + strPath,
                   Buttons::OK, MessageIcon::Critical, 1, strTitle);
            return false;
        }
        bytes = QByteArray("\xFF\xFE", 2) + *encoded;
        break;
    }
    case TextFileEncoding::Utf8Bom:
        bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        break;
    case TextFileEncoding::Utf8:
        bytes = text.toUtf8();
        break;
    case TextFileEncoding::Ansi: {
        QString missing;
        bytes = StringToAnsi(text, &missing);
        if (!ConfirmAnsiLoss(missing, strPath, strTitle))
            return false;
        break;
    }
    }
    const platform::Result<> written = platform::writeFileAtomic(strPath, bytes);
    if (!written.has_value()) {
        msgBox(QStringLiteral("I/O error!") + kCrLf + written.error() + kCrLf + strPath, Buttons::OK, MessageIcon::Critical, 1, strTitle);
        return false;
    }
    return true;
}

} // namespace qorrin
