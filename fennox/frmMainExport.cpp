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
#include "fennox/frmExportToClipboard.h"
#include "fennox/frmExportToMainMenu.h"
#include "platform/host/process.h"

#include <QCheckBox>

#include <vector>
#include "platform/ui/listview.h"
#include "platform/core/codec.h"
#include "platform/core/fileio.h"
#include "platform/ui/responder.h"

namespace fennox {

namespace {

// Joins the columns inside the export; no hotkey, alias or separator holds it.
const QString kColumnJoiner = QString(3, QChar(12));

// The settings that both exports use are read here, from the program's section of the suite's
// settings file.
QString ReadSetting(const QString& key, const QString& defaultValue)
{
    return ProgramProfile().ReadValue(ProgramSectionName, key, defaultValue, SuiteSettingsFile, 4096);
}

// Indentation and letter case do not matter. Lines that open with another word are left alone by
// both passes of the export.
bool IsMenuItem(const QString& line)
{
    return line.trimmed().left(8).compare(QLatin1String("menuitem"), Qt::CaseInsensitive) == 0;
}

// "$" and a hexadecimal number become the number's decimal text.
QString DecimalCommand(const QString& command)
{
    // "$1F" becomes "31", and "$" followed by something that is no hexadecimal number becomes "0".
    // Text without the "$", such as a command name, comes back unchanged.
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
    // With the marker at p and the closing quote at q, the text between them is dropped and the
    // quote kept: MENUITEM "Copy\tF5", 12 becomes MENUITEM "Copy", 12.
    if (!IsMenuItem(line))
        return line;
    // The marker is the two characters backslash and t as they stand in the file, not a tab
    // character.
    const int p = line.indexOf(QLatin1String("\\t"), 0, Qt::CaseInsensitive);
    const int q = line.lastIndexOf(QLatin1Char('"'));
    // A marker behind the last quote is no caption's: cutting would garble the line.
    if (p < 0 || q < 0 || p > q)
        return line;
    // With the setting on, a hotkey text is cut only for a command that can be identified: a name
    // with cm_ or em_, or a number other than zero. "$0" turns into "0" and keeps its text, as
    // does a command that gives no number or a line without a comma.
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

// All blanks go, then one is put back behind each numWord, so that the word does not run into the
// key after it. With "Num" as the word, "Ctrl + Num 5" becomes "Ctrl+Num 5".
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
    // An unlisted code such as "2" yields an empty string. MainMenuHotkeyText then finds no piece
    // in it, and the caption gets no hotkey.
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

// A menu file's lines as byte ranges, so that a line the export does not
// change goes back byte for byte. Lines end at CR LF, LF or CR (in UTF-16
// code units for a UTF-16 file), as the text readers split them; the last
// line may have no end.
struct MenuFileText {
    // Start counts from the beginning of the file, the mark included. The next line begins at
    // Start + Size + EndSize, so the ranges cover everything behind the mark without a gap.
    struct Line {
        qsizetype Start = 0;
        qsizetype Size = 0;    // bytes of the text
        qsizetype EndSize = 0; // bytes of its line end
    };
    TextFileEncoding Encoding = TextFileEncoding::Ansi;
    qsizetype MarkSize = 0;
    std::vector<Line> Lines;

    // A mark at the front decides the encoding before the flag does; blnUtf8 matters only for a
    // file without one. Neither mark nor flag leaves ANSI.
    MenuFileText(const QByteArray& bytes, bool blnUtf8)
        : m_Bytes(bytes)
    {
        if (bytes.startsWith("\xEF\xBB\xBF")) {
            Encoding = TextFileEncoding::Utf8Bom;
            MarkSize = 3;
        } else if (bytes.startsWith("\xFF\xFE")) {
            Encoding = TextFileEncoding::Utf16LeBom;
            MarkSize = 2;
        } else if (blnUtf8) {
            Encoding = TextFileEncoding::Utf8;
        }
        const int unit = Encoding == TextFileEncoding::Utf16LeBom ? 2 : 1;
        // Gives one code unit as a char. A UTF-16 unit with a high byte other than zero becomes
        // 0x7F, so that U+010A, whose low byte is 0x0A, is not taken for a line feed. Past the end
        // it gives 0, which lets the loop look one unit ahead of a final CR.
        const auto codeUnit = [&](qsizetype i) -> char {
            if (i + unit > bytes.size())
                return 0;
            return unit == 1 || bytes[i + 1] == 0 ? bytes[i] : char(0x7F);
        };
        qsizetype start = MarkSize;
        for (qsizetype i = MarkSize; i + unit <= bytes.size(); i += unit) {
            const char c = codeUnit(i);
            if (c != '\r' && c != '\n')
                continue;
            // CR LF counts as one line end of two units; a lone CR or LF as one of a single unit.
            const qsizetype end = c == '\r' && codeUnit(i + unit) == '\n' ? 2 * unit : unit;
            Lines.push_back({start, i - start, end});
            // Steps over the LF of a pair, since the loop itself adds one unit. For the bytes ab
            // CR LF cd, the CR at 2 gives the line {0, 2, 2}, i becomes 3 and the next line starts
            // at 4.
            i += end - unit;
            start = i + unit;
        }
        // The rest without a line end forms the last line, here {4, 2, 0}. A file that closes with
        // a line end gets no empty line added.
        if (start < bytes.size())
            Lines.push_back({start, bytes.size() - start, 0});
    }

    // Decodes the text without its line end, which the export copies from the bytes instead.
    QString Text(const Line& line) const
    {
        const char* data = m_Bytes.constData() + line.Start;
        switch (Encoding) {
        case TextFileEncoding::Utf16LeBom:
            return platform::Codec::utf16le()->decode(data, line.Size);
        case TextFileEncoding::Utf8Bom:
        case TextFileEncoding::Utf8:
            return Utf8ToString(QByteArray(data, line.Size));
        case TextFileEncoding::Ansi:
            break;
        }
        return AnsiToString(QByteArray(data, line.Size));
    }

    // A changed line in the file's encoding; characters ANSI lacks are
    // added to *unencodable.
    QByteArray Encode(const QString& text, QString* unencodable) const
    {
        // Text and Encode must treat each encoding alike, or a changed line would come back in
        // another one than its neighbours.
        switch (Encoding) {
        case TextFileEncoding::Utf16LeBom:
            // QString holds UTF-16 already, so its units are copied as they are, two bytes each.
            return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        case TextFileEncoding::Utf8Bom:
        case TextFileEncoding::Utf8:
            // QString's UTF-8 keeps a character beyond the BMP as its four bytes.
            return text.toUtf8();
        case TextFileEncoding::Ansi:
            break;
        }
        // The characters are gathered over all changed lines, each once, so that a single question
        // can cover the whole file. The ANSI branch needs a valid pointer here.
        QString missing;
        const QByteArray bytes = StringToAnsi(text, &missing);
        for (const QChar c : missing)
            if (!unencodable->contains(c))
                *unencodable += c;
        return bytes;
    }

private:
    // A reference, not a copy: the bytes must outlive this object. The export keeps its read
    // result until it has finished.
    const QByteArray& m_Bytes;
};

} // namespace

// Walks through a command's default hotkeys and treats those that a user hotkey has taken over:
// "0" in strExportRedefined drops them, otherwise "1" in strAddMark marks them. The rest pass
// unmarked. If F6 of F5 and F6 is taken, the result is F5 alone, or both with a mark behind F6.
QString frmMain::GetOtherHotkeysValue(const QString& strHotkeys, const QString& strExportRedefined,
                                      const QString& strAddMark) const
{
    QStringList kept;
    for (QString value : strHotkeys.split(MultiHotkeySeparator)) {
        QString mark;
        // The lookup uses the stored form, so it must come before ReverseHotkey turns the value
        // into display form.
        if (!value.isEmpty() && m_IncFile->IsHotkeyExistInUserHotkeysList(value) >= 0) {
            if (strExportRedefined == QLatin1String("0"))
                value.clear();
            else if (strAddMark == QLatin1String("1"))
                mark = QStringLiteral("\n");
        }
        if (!value.isEmpty())
            kept << m_IncFile->ReverseHotkey(value) + mark;
    }
    // When all hotkeys were dropped this is an empty string, which the caller has to treat as no
    // value.
    return kept.join(MultiHotkeySeparator);
}

// Builds the text for one command's caption, or an empty string if the command is unknown or has
// nothing to show. The fields are read up to index 10: 0 to 2 belong to the default, user and
// alias columns, 3 applies to all three, 4 asks for the first filled column alone, 5 is the order,
// 6 the separator, 8 removes blanks, and 9 and 10 go to GetOtherHotkeysValue.
QString frmMain::MainMenuHotkeyText(const QString& strCommand, const QStringList& fields,
                                    const QString& strMark) const
{
    const int row = m_IncFile->FindCommand(strCommand);
    if (row < 0)
        return QString();
    const QString& padded = MultiHotkeySeparator;
    QString d;
    // Only a command flagged as having a hotkey has its defaults sifted for redefined ones;
    // otherwise the stored default goes straight to the filter.
    if (m_IncFile->GetCommandHasHotkey(row)) {
        const QString value = GetOtherHotkeysValue(m_IncFile->TranslateGrayKeys(m_IncFile->GetCommandDefaultHotkey(row)),
                                                   fields[9], fields[10]);
        // An empty result is replaced by UndefinedHotkey, so that the column is later dropped like
        // any other without a value.
        d = value.isEmpty() ? UndefinedHotkey : FilterExportColumn(fields[0], fields[3], value, padded);
    } else {
        d = FilterExportColumn(fields[0], fields[3], m_IncFile->GetCommandDefaultHotkey(row), padded);
    }
    QString u = FilterExportColumn(
        fields[1], fields[3], m_IncFile->TranslateGrayKeys(m_IncFile->ReverseHotkey(m_IncFile->GetCommandUserHotkey(row))),
        padded);
    const QString a = FilterExportColumn(fields[2], fields[3], m_IncFile->GetCommandAliasHotkey(row), padded);
    // Aliases are left out here and keep their blanks.
    if (fields[8] == QLatin1String("1")) {
        d = RemoveBlanks(d, m_IncFile->mstrNumWord);
        u = RemoveBlanks(u, m_IncFile->mstrNumWord);
    }
    // Done after the blanks are removed. The default mark " (*)" begins with a blank, which would
    // be lost the other way round.
    d.replace(QLatin1Char('\n'), strMark);

    // The columns are joined in the chosen order and split again, which leaves them as an ordered
    // list from which the ones without a value can be dropped.
    QStringList pieces;
    // A column without a value holds UndefinedHotkey; an empty one counts as none too.
    for (const QString& piece : JoinInOrder(fields[5], d, u, a).split(kColumnJoiner))
        if (!piece.isEmpty() && piece.compare(UndefinedHotkey, Qt::CaseInsensitive) != 0)
            pieces << piece;
    if (pieces.isEmpty())
        return QString();
    QString text = pieces.join(kColumnJoiner);
    // "First" means first in the chosen order among the columns that hold a value: with order "3"
    // and no user hotkey, the default column is taken. That column may still hold several hotkeys.
    if (fields[4] == QLatin1String("1"))
        text = pieces.first();
    // The trimmed separator is searched for because RemoveBlanks may have taken the blanks around
    // it.
    const QString trimmedSeparator = MultiHotkeySeparator.trimmed();
    if (!trimmedSeparator.isEmpty())
        text.replace(trimmedSeparator, fields[6]);
    // The joiner is replaced last. Done earlier, a fields[6] that itself contains the hotkey
    // separator would be replaced a second time.
    text.replace(kColumnJoiner, fields[6]);
    return text;
}

// Reads the menu file, clears the old hotkey texts, writes the current ones into the captions and
// saves the result. The file is written in one place near the end, so each earlier return leaves
// it as it was. An empty name means the host's own menu file.
void frmMain::ExportToMainMenuFile(const QString& strMenuFile)
{
    const QString file = strMenuFile.isEmpty() ? GetHostMenuOrLanguageFile(false, false) : strMenuFile;
    if (!FileExists(file)) {
        platform::ui::msgBox(GetResourceString(3056), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical);
        return;
    }
    // The tests run from left to right: the setting is read only for a UTF-8 file, and the
    // question appears only if the setting is "1". Any answer but OK ends the export.
    if ((Utf8Flag || HasUtf8Bom(file))
        && ReadSetting(QStringLiteral("UTF8Warning"), QStringLiteral("1")).compare(QLatin1String("1"), Qt::CaseInsensitive) == 0
        && platform::ui::msgBox(InsertText(GetResourceString(3351), file), platform::ui::Buttons::OKCancel,
                                platform::ui::MessageIcon::Exclamation, 2)
               != platform::ui::Answer::OK)
        return;
    // A value that is no whole number counts as 1, which keeps the texts of lines without a known
    // command.
    const int preserveZero = WholeNumber(ReadSetting(QStringLiteral("PreserveZeroCmdHotkey"), QStringLiteral("1"))).value_or(1);
    const QString mark = ReadSetting(QStringLiteral("ExportRedefinedHotkeyMarkChr"), QStringLiteral(" (*)"));

    const platform::Result<QByteArray> read = platform::readFile(file);
    if (!read) {
        // Nothing read must not become an empty file.
        platform::ui::msgBox(read.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical);
        return;
    }
    // The object refers to the bytes in read and does not copy them, so read must stay alive and
    // unchanged below.
    MenuFileText menu(*read, Utf8Flag);
    FileHadBom = menu.Encoding == TextFileEncoding::Utf8Bom;
    std::vector<QString> lines;
    lines.reserve(menu.Lines.size());
    for (const MenuFileText::Line& line : menu.Lines)
        lines.push_back(menu.Text(line));

    frmProgress& progress = ProgressWindow();
    // Two passes over the lines, so the bar counts to twice their number. Both loops must step
    // once per line, also for lines they skip.
    progress.Start(GetResourceString(3253), 2 * int(lines.size()));
    // The decoded lines are kept beside the working copy; comparing the two later shows which
    // captions changed.
    std::vector<QString> captions = lines;
    // Old texts go from all menu items first, so a command that no longer has a hotkey loses its
    // text, and the second pass does not put a new one behind an old one.
    for (QString& line : captions) {
        line = RemoveHotkeyText(line, preserveZero);
        progress.Increase();
    }
    const QStringList fields = SplitExportOptions(ExportToMainMenuOptions);
    for (QString& line : captions) {
        progress.Increase();
        if (!IsMenuItem(line))
            continue;
        const int q = line.lastIndexOf(QLatin1Char('"'));
        if (q < 0)
            continue;
        // The comma is sought behind the last quote, so that a comma within the caption does not
        // count.
        const int comma = line.indexOf(QLatin1Char(','), q);
        const QString command = DecimalCommand(comma < 0 ? line.trimmed() : line.mid(comma + 1).trimmed());
        const QString hotkeys = MainMenuHotkeyText(command, fields, mark);
        // The text goes in just before the closing quote: MENUITEM "Copy", 12 with F5 becomes
        // MENUITEM "Copy\tF5", 12. Without hotkeys the line stays as the first pass left it.
        if (!hotkeys.isEmpty())
            line = line.left(q) + QStringLiteral("\\t") + hotkeys + line.mid(q);
    }
    progress.Finish();

    // Only the captions that change are written; every other byte of the
    // file (line ends, spacing, the mark, the last line's end) stays.
    QString unencodable;
    int changed = 0;
    QByteArray bytes = read->left(menu.MarkSize);
    for (size_t i = 0; i < captions.size(); ++i) {
        const MenuFileText::Line& line = menu.Lines[i];
        // A caption whose old text was cut and then rebuilt identically counts as unchanged, so
        // its bytes are copied and not encoded anew.
        if (captions[i] == lines[i]) {
            bytes += read->mid(line.Start, line.Size + line.EndSize);
            continue;
        }
        ++changed;
        // Only the text is encoded; the line end is taken from the file, so mixed line ends
        // survive.
        bytes += menu.Encode(captions[i], &unencodable) + read->mid(line.Start + line.Size, line.EndSize);
    }
    // With nothing changed the file is not written at all.
    if (changed == 0) {
        platform::ui::msgBox(InsertText(GetResourceString(3903), file), platform::ui::Buttons::OK,
                             platform::ui::MessageIcon::Information);
        return;
    }
    if (!ConfirmAnsiLoss(unencodable, file))
        return;
    if (const platform::Result<> written = platform::writeFileAtomic(file, bytes); !written) {
        platform::ui::msgBox(written.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical);
        return;
    }
    platform::ui::msgBox(InsertText(InsertText(GetResourceString(3902), file), QString::number(changed)),
                         platform::ui::Buttons::OK, platform::ui::MessageIcon::Information);
}

} // namespace fennox

// ---- The list export ------------------------------------------------------------

namespace fennox {

void frmMain::mnuFileExportToClipboard_Click()
{
    // The export is meant to cover all commands, so a narrowed category view is widened before the
    // dialog opens.
    if (ListView2->isVisible() && ShownCategories() != CategoryShown::All)
        ShowAllCategory();
    SetDummyColmunWidth();
    // An existing dialog is shown again, not replaced, and so keeps its choices.
    if (!m_ExportList)
        m_ExportList = new frmExportToClipboard(this);
    m_ExportList->show();
    m_ExportList->activateWindow();
}

// The cast relies on m_ExportList being given no other kind of window than the one created above.
// Without a dialog the result is null, and callers must test for it.
frmExportToClipboard* frmMain::ExportListWindow() const
{
    return static_cast<frmExportToClipboard*>(m_ExportList.data());
}

void frmMain::UnloadExportList()
{
    if (!m_ExportList)
        return;
    // The flag is up exactly while the window is closed and deleted. Afterwards a pointer obtained
    // from ExportListWindow is no longer valid.
    m_ClosingExportList = true;
    m_ExportList->close();
    delete m_ExportList.data();
    m_ClosingExportList = false;
}

// True if at least one of the requested columns holds a value in this row; with no column
// requested it is false. has() takes list column numbers, so has(4) reads sub-item 3.
bool frmMain::ExportRowHasValue(const platform::ui::Item& row, bool blnDefault, bool blnUser, bool blnAlias) const
{
    const auto has = [&](int listColumn) {
        return row->subItem(listColumn - 1).compare(UndefinedHotkey, Qt::CaseInsensitive) != 0;
    };
    return (blnDefault && has(4)) || (blnUser && has(5)) || (blnAlias && has(6));
}

QString frmMain::ExportDefaultHotkeys(const platform::ui::Item& row) const
{
    bool ok = false;
    // A tag that is no number leaves ok false, and the row then falls back to its list text below.
    const int index = row->tag().toInt(&ok);
    const QString stored = ok ? m_IncFile->GetCommandDefaultHotkey(index) : QString();
    // The stored field, so that the comparison with user hotkeys holds under
    // any display setting; a row without defaults shows what the list shows.
    if (stored.isEmpty() || stored.compare(UndefinedHotkey, Qt::CaseInsensitive) == 0)
        return row->subItem(3);
    // Redefined hotkeys are kept and carry a line feed as a placeholder, which the caller must
    // replace with the mark.
    return GetOtherHotkeysValue(stored, QStringLiteral("1"), QStringLiteral("1"));
}

void frmMain::ExportToClipboard()
{
    frmExportToClipboard* dialog = ExportListWindow();
    if (!dialog)
        return;
    QString text = dialog->mstrList;
    // The list and file name are copied, because the dialog is deleted before the file is opened
    // at the end.
    const QString file = dialog->mstrFile;
    if (text.isEmpty()) {
        UnloadExportList();
        return;
    }
    const bool html = dialog->chkColumn[8]->isChecked();
    const bool hotkeyColumn = dialog->chkColumn[3]->isChecked() || dialog->chkColumn[4]->isChecked();
    const QString mark = ReadSetting(QStringLiteral("ExportRedefinedHotkeyMarkChr"), QStringLiteral(" (*)"));
    const QString crlf = QStringLiteral("\r\n");
    // Escapes text for the page; plain text passes unchanged. Tags are added outside this call, or
    // they would be escaped as well.
    const auto shown = [html](const QString& value) { return html ? frmExportToClipboard::HtmlText(value) : value; };

    // Looked up beforehand, so that no heading or table is written when all 24 slots are empty.
    bool anyStartMenu = false;
    for (int k = 1; k <= 24; ++k)
        anyStartMenu = anyStartMenu || !StartMenuHotkeys[size_t(k)].HotkeyText.isEmpty();
    if (anyStartMenu && hotkeyColumn) {
        if (html) {
            text += QStringLiteral("<p style=\"margin: 0;\">&nbsp;</p>") + crlf;
            text += QStringLiteral("<h4 style=\"margin: 0 0 4px 0;\">") + shown(GetResourceString(3237))
                    + QStringLiteral("</h4>") + crlf;
            text += frmExportToClipboard::HtmlTableLine() + crlf;
            text += QStringLiteral("<tr class=\"header\"><td>") + shown(GetResourceString(3004))
                    + QStringLiteral("</td><td>") + shown(GetResourceString(3201)) + QStringLiteral("</td></tr>") + crlf;
        } else {
            text += crlf + crlf + GetResourceString(3237) + crlf + QString(37, QLatin1Char('='));
        }
        // Counts the rows written, not the slots, so the shading alternates even across gaps:
        // slots 1, 4 and 5 come out dark, light, dark.
        int line = 0;
        for (int k = 1; k <= 24; ++k) {
            const StartMenuHotkey& slot = StartMenuHotkeys[size_t(k)];
            if (slot.HotkeyText.isEmpty())
                continue;
            // The table holds the hotkey in display form already.
            const QString hotkey = slot.HotkeyText;
            if (html) {
                text += (line++ % 2 == 0 ? QStringLiteral("<tr class=\"dark\"><td>") : QStringLiteral("<tr class=\"light\"><td>"))
                        + shown(slot.MenuTitle) + QStringLiteral("</td><td>") + shown(hotkey)
                        + (slot.Reassigned ? QStringLiteral("<span>") + shown(mark) + QStringLiteral("</span>") : QString())
                        + QStringLiteral("</td></tr>") + crlf;
            } else {
                // The line end stands before each row, as the rule above the rows ends without
                // one.
                text += crlf + slot.MenuTitle + QLatin1Char('\t') + hotkey + (slot.Reassigned ? mark : QString());
            }
        }
        if (html)
            text += QStringLiteral("</table>");
    }
    text += crlf;
    // With unsaved changes the list differs from what is stored, so a notice is added if hotkeys
    // are part of it.
    if (m_Changed && hotkeyColumn) {
        if (html) {
            text += QStringLiteral("<h3 style=\"margin-bottom: 0; text-decoration: underline; text-align: left; color: red;\">")
                    + shown(GetResourceString(3208)) + QStringLiteral("</h3>") + crlf;
            text += QStringLiteral("<p style=\"margin-top: 4px; text-align: left;\">") + shown(GetResourceString(3209))
                    + QStringLiteral("</p>") + crlf;
        } else {
            const QString banner = QStringLiteral("=   ") + GetResourceString(3208) + QStringLiteral("   =");
            // The rule is as long as the banner: a title of 10 characters plus 4 on either side
            // gives 18 signs.
            const QString rule(banner.size(), QLatin1Char('='));
            text += crlf + crlf + crlf + crlf + rule + crlf + banner + crlf + rule + crlf + GetResourceString(3209) + crlf;
        }
    }
    if (html)
        text += QStringLiteral("</body>") + crlf + QStringLiteral("</html>") + crlf;
    text += crlf;

    QString unencodable;
    QByteArray bytes = StringToAnsi(text, &unencodable);
    if (!unencodable.isEmpty()) {
        // The references are put in after the escaping, so their ampersands stay intact. Working
        // by code point keeps a surrogate pair together as one reference; an arrow U+2192 becomes
        // &#8594;.
        if (html) {
            // The page names its code page; what that lacks becomes a character reference.
            for (const uint codePoint : unencodable.toUcs4())
                text.replace(QString::fromUcs4(reinterpret_cast<const char32_t*>(&codePoint), 1),
                             QStringLiteral("&#%1;").arg(codePoint));
            // The second conversion works on the text with references, so it collects no missing
            // characters.
            bytes = StringToAnsi(text, nullptr);
        } else if (!ConfirmAnsiLoss(unencodable, file)) {
            return;
        }
    }
    if (const platform::Result<> written = platform::writeFileAtomic(file, bytes); !written) {
        // The dialog stays open with its choices; nothing is opened.
        platform::ui::msgBox(written.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical);
        return;
    }
    // Reached only after a successful write. If opening the document fails, the file is still
    // there and only a message is shown.
    UnloadExportList();
    update();
    if (const platform::Result<> opened = platform::process::openDocument(file); !opened)
        platform::ui::msgBox(opened.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Information);
}

} // namespace fennox
