// The main-menu export: the current hotkeys written into the captions of a
// host main-menu file behind their "\t" marker.
#include "fennox/frmMain.h"

#include "catalogue/cIncFile.h"
#include "common/AnsiText.h"
#include "common/NumberText.h"
#include "common/frmProgress.h"
#include "common/globals.h"
#include "common/mHostLocation.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/cProfile.h"
#include "common/mSettings.h"
#include "common/mTextLines.h"
#include "fennox/Module1.h"
#include "fennox/frmExportToMainMenu.h"
#include "platform/core/fileio.h"
#include "platform/ui/responder.h"

namespace fennox {

namespace {

// Joins the columns inside the export; no hotkey, alias or separator holds it.
const QString kColumnJoiner = QString(3, QChar(12));

QString ReadSetting(const QString& key, const QString& defaultValue)
{
    return ProgramProfile().ReadValue(ProgramSectionName, key, defaultValue, SuiteSettingsFile, 4096);
}

bool IsMenuItem(const QString& line)
{
    return line.trimmed().left(8).compare(QLatin1String("menuitem"), Qt::CaseInsensitive) == 0;
}

// "$" and a hexadecimal number become the number's decimal text.
QString DecimalCommand(const QString& command)
{
    if (!command.startsWith(QLatin1Char('$')))
        return command;
    bool ok = false;
    const qulonglong value = command.mid(1).trimmed().toULongLong(&ok, 16);
    return ok ? QString::number(value) : QStringLiteral("0");
}

// Pass 1: the hotkey text from the "\t" marker up to the closing quote goes,
// unless the line calls a program and old texts are kept.
QString RemoveHotkeyText(const QString& line, int lngPreserveZero)
{
    if (!IsMenuItem(line))
        return line;
    const int p = line.indexOf(QLatin1String("\\t"), 0, Qt::CaseInsensitive);
    const int q = line.lastIndexOf(QLatin1Char('"'));
    // A marker behind the last quote is no caption's: cutting would garble the line.
    if (p < 0 || q < 0 || p > q)
        return line;
    if (lngPreserveZero != 0) {
        const int comma = line.lastIndexOf(QLatin1Char(','));
        if (comma < 0)
            return line;
        const QString command = line.mid(comma + 1).trimmed();
        const QString prefix = command.left(3);
        if (prefix.compare(QLatin1String("cm_"), Qt::CaseInsensitive) != 0
            && prefix.compare(QLatin1String("em_"), Qt::CaseInsensitive) != 0
            && LeadingNumber(DecimalCommand(command)).value_or(0) == 0)
            return line;
    }
    return line.left(p) + line.mid(q);
}

QString RemoveBlanks(QString text, const QString& numWord)
{
    text.remove(QLatin1Char(' '));
    if (!numWord.isEmpty())
        text.replace(numWord, numWord + QLatin1Char(' '));
    return text;
}

// The columns D, U, A in the order of the order code; empty for a code
// outside the table.
QString JoinInOrder(const QString& code, const QString& d, const QString& u, const QString& a)
{
    const QString& j = kColumnJoiner;
    if (code == QLatin1String("0") || code == QLatin1String("-1"))
        return d + j + u + j + a;
    if (code == QLatin1String("1"))
        return d + j + a + j + u;
    if (code == QLatin1String("3"))
        return u + j + d + j + a;
    if (code == QLatin1String("4"))
        return u + j + a + j + d;
    if (code == QLatin1String("6"))
        return a + j + d + j + u;
    if (code == QLatin1String("7"))
        return a + j + u + j + d;
    return QString();
}

QByteArray EncodeUtf8(const QString& text, bool blnBom)
{
    // QString's UTF-8 keeps a character beyond the BMP as its four bytes.
    QByteArray bytes = blnBom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    return bytes + text.toUtf8();
}

} // namespace

QString frmMain::GetOtherHotkeysValue(const QString& strHotkeys, const QString& strExportRedefined,
                                      const QString& strAddMark) const
{
    QStringList kept;
    for (QString value : strHotkeys.split(MultiHotkeySeparator)) {
        QString mark;
        if (!value.isEmpty() && m_IncFile->IsHotkeyExistInUserHotkeysList(value) >= 0) {
            if (strExportRedefined == QLatin1String("0"))
                value.clear();
            else if (strAddMark == QLatin1String("1"))
                mark = QStringLiteral("\n");
        }
        if (!value.isEmpty())
            kept << m_IncFile->ReverseHotkey(value) + mark;
    }
    return kept.join(MultiHotkeySeparator);
}

QString frmMain::MainMenuHotkeyText(const QString& strCommand, const QStringList& fields,
                                    const QString& strMark) const
{
    const int row = m_IncFile->FindCommand(strCommand);
    if (row < 0)
        return QString();
    const QString& padded = MultiHotkeySeparator;
    QString d;
    if (m_IncFile->GetCommandHasHotkey(row)) {
        const QString value = GetOtherHotkeysValue(m_IncFile->TranslateGrayKeys(m_IncFile->GetCommandDefaultHotkey(row)),
                                                   fields[9], fields[10]);
        d = value.isEmpty() ? UndefinedHotkey : FilterExportColumn(fields[0], fields[3], value, padded);
    } else {
        d = FilterExportColumn(fields[0], fields[3], m_IncFile->GetCommandDefaultHotkey(row), padded);
    }
    QString u = FilterExportColumn(
        fields[1], fields[3], m_IncFile->TranslateGrayKeys(m_IncFile->ReverseHotkey(m_IncFile->GetCommandUserHotkey(row))),
        padded);
    const QString a = FilterExportColumn(fields[2], fields[3], m_IncFile->GetCommandAliasHotkey(row), padded);
    if (fields[8] == QLatin1String("1")) {
        d = RemoveBlanks(d, m_IncFile->mstrNumWord);
        u = RemoveBlanks(u, m_IncFile->mstrNumWord);
    }
    d.replace(QLatin1Char('\n'), strMark);

    QStringList pieces;
    // A column without a value holds UndefinedHotkey; an empty one counts as none too.
    for (const QString& piece : JoinInOrder(fields[5], d, u, a).split(kColumnJoiner))
        if (!piece.isEmpty() && piece.compare(UndefinedHotkey, Qt::CaseInsensitive) != 0)
            pieces << piece;
    if (pieces.isEmpty())
        return QString();
    QString text = pieces.join(kColumnJoiner);
    if (fields[4] == QLatin1String("1"))
        text = pieces.first();
    const QString trimmedSeparator = MultiHotkeySeparator.trimmed();
    if (!trimmedSeparator.isEmpty())
        text.replace(trimmedSeparator, fields[6]);
    text.replace(kColumnJoiner, fields[6]);
    return text;
}

void frmMain::ExportToMainMenuFile(const QString& strMenuFile)
{
    const QString file = strMenuFile.isEmpty() ? GetHostMenuOrLanguageFile(false, false) : strMenuFile;
    if (!FileExists(file)) {
        platform::ui::msgBox(GetResourceString(3056), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical);
        return;
    }
    if ((Utf8Flag || HasUtf8Bom(file))
        && ReadSetting(QStringLiteral("UTF8Warning"), QStringLiteral("1")).compare(QLatin1String("1"), Qt::CaseInsensitive) == 0
        && platform::ui::msgBox(InsertText(GetResourceString(3351), file), platform::ui::Buttons::OKCancel,
                                platform::ui::MessageIcon::Exclamation, 2)
               != platform::ui::Answer::OK)
        return;
    const int preserveZero = WholeNumber(ReadSetting(QStringLiteral("PreserveZeroCmdHotkey"), QStringLiteral("1"))).value_or(1);
    const QString mark = ReadSetting(QStringLiteral("ExportRedefinedHotkeyMarkChr"), QStringLiteral(" (*)"));

    QString error;
    const std::optional<TextFileLines> read = ReadTextLinesDetailed(file, Utf8Flag, &error);
    if (!read) {
        // Nothing read must not become an empty file.
        platform::ui::msgBox(error, platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical);
        return;
    }
    FileHadBom = read->encoding == TextFileEncoding::Utf8Bom;
    QStringList lines = read->lines;

    frmProgress& progress = ProgressWindow();
    progress.Start(GetResourceString(3253), 2 * int(lines.size()));
    for (QString& line : lines) {
        line = RemoveHotkeyText(line, preserveZero);
        progress.Increase();
    }
    const QStringList fields = SplitExportOptions(ExportToMainMenuOptions);
    for (QString& line : lines) {
        progress.Increase();
        if (!IsMenuItem(line))
            continue;
        const int q = line.lastIndexOf(QLatin1Char('"'));
        if (q < 0)
            continue;
        const int comma = line.indexOf(QLatin1Char(','), q);
        const QString command = DecimalCommand(comma < 0 ? line.trimmed() : line.mid(comma + 1).trimmed());
        const QString hotkeys = MainMenuHotkeyText(command, fields, mark);
        if (!hotkeys.isEmpty())
            line = line.left(q) + QStringLiteral("\\t") + hotkeys + line.mid(q);
    }
    progress.Finish();

    const QString text = lines.join(QStringLiteral("\r\n"));
    QByteArray bytes;
    if (read->encoding == TextFileEncoding::Utf16LeBom) {
        // Written back as it came: ANSI would lose what the code page lacks.
        bytes = QByteArray("\xFF\xFE");
        for (const QChar c : text) {
            bytes.append(char(c.unicode() & 0xFF));
            bytes.append(char(c.unicode() >> 8));
        }
    } else if (Utf8Flag || FileHadBom) {
        bytes = EncodeUtf8(text, FileHadBom);
    } else {
        QString unencodable;
        bytes = StringToAnsi(text + QStringLiteral("\r\n"), &unencodable);
        if (!ConfirmAnsiLoss(unencodable, file))
            return;
    }
    if (const platform::Result<> written = platform::writeFileAtomic(file, bytes); !written)
        platform::ui::msgBox(written.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical);
}

} // namespace fennox
