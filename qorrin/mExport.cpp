/*
 * Prepares the export of menu items to the host's command list and keeps the hotkeys that name
 * them in step. BuildExportLines numbers the item tree and reports each command's number;
 * RewriteCommandList takes the earlier block out of the file's bytes and puts the new rows in.
 * HotkeyReferences collects the keys that name exported lines, receives new numbers through
 * Renumber and gives the changed sections through Lines. ReadAgain relies on the line numbers
 * Renumber noted. The results go back to the caller as bytes or lines; no file is written here.
 */
#include "qorrin/mExport.h"

#include "common/AnsiText.h"
#include "common/NumberText.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mCommonSubsLines.h"

#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cctype>
#include <limits>

namespace qorrin {

using platform::ui::Node;

namespace {

bool HasTag(const Node& node, const char* tag)
{
    return node && node->tag().toString().compare(QLatin1String(tag), Qt::CaseInsensitive) == 0;
}

// Chosen by the mark at the start of the file; a file with neither mark is treated as ANSI.
enum class FileCoding { Ansi, Utf8Bom, Utf16Bom };

// A line of the file: its bytes as read (without the line end) and its text.
struct FileLine {
    // Kept beside the text so that a line that stays can be written back byte for byte, even where
    // decoding could not represent it.
    QByteArray Bytes;
    QString Text;
};

// Serves the two byte-oriented codings only: SplitFile deals with UTF-16 before it gets here.
QString DecodeLine(const QByteArray& bytes, FileCoding coding)
{
    return coding == FileCoding::Utf8Bom ? QString::fromUtf8(bytes) : AnsiToString(bytes);
}

// Cuts at CR LF, a single CR or a single LF. Blank lines count: "a", CR LF, CR LF, "b" gives the
// three lines "a", an empty one and "b".
std::vector<FileLine> SplitFile(const QByteArray& body, FileCoding coding)
{
    std::vector<FileLine> lines;
    if (coding == FileCoding::Utf16Bom) {
        // UTF-16 cannot be cut at CR or LF bytes, since such a byte may be half of another
        // character. The whole text is decoded first and each line is encoded again to get its
        // bytes.
        QStringDecoder decode(QStringDecoder::Utf16LE);
        const QString text = decode(body);
        QStringEncoder encode(QStringEncoder::Utf16LE);
        qsizetype start = 0;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            if (i < text.size() && text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n'))
                continue;
            if (i == text.size() && start == i)
                break;
            const QString line = text.mid(start, i - start);
            lines.push_back({encode(line), line});
            if (i + 1 < text.size() && text[i] == QLatin1Char('\r') && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
        return lines;
    }
    qsizetype start = 0;
    // The loop runs one step past the last byte so that a last line without a line end is stored
    // too.
    for (qsizetype i = 0; i <= body.size(); ++i) {
        if (i < body.size() && body[i] != '\r' && body[i] != '\n')
            continue;
        // A final line end closes the last line; it opens none.
        if (i == body.size() && start == i)
            break;
        lines.push_back({body.mid(start, i - start), QString()});
        if (i + 1 < body.size() && body[i] == '\r' && body[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // One decoding of the whole file: CR and LF are single bytes in every
    // code page the host uses, so its lines are the lines of the bytes.
    const QString text = DecodeLine(body, coding);
    QStringList texts;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n'))
            continue;
        if (i == text.size() && from == i)
            break;
        texts << text.mid(from, i - from);
        if (i + 1 < text.size() && text[i] == QLatin1Char('\r') && text[i + 1] == QLatin1Char('\n'))
            ++i;
        from = i + 1;
    }
    // Texts and byte lines belong together by index only when their counts agree. If they differ,
    // each line is decoded from its own bytes, so that no text ends up beside the wrong bytes.
    const bool paired = texts.size() == qsizetype(lines.size());
    for (size_t n = 0; n < lines.size(); ++n)
        lines[n].Text = paired ? texts[qsizetype(n)] : DecodeLine(lines[n].Bytes, coding);
    return lines;
}

// For ANSI, characters the code page lacks are added to unencodable, each once however often it
// occurs, so several calls can collect into one string. The pointer must not be null.
QByteArray Encode(const QString& text, FileCoding coding, QString* unencodable)
{
    switch (coding) {
    case FileCoding::Utf8Bom:
        return text.toUtf8();
    case FileCoding::Utf16Bom: {
        QStringEncoder encode(QStringEncoder::Utf16LE);
        return encode(text);
    }
    case FileCoding::Ansi:
        break;
    }
    QString missing;
    const QByteArray bytes = StringToAnsi(text, &missing);
    for (const QChar c : missing)
        if (!unencodable->contains(c))
            unencodable->append(c);
    return bytes;
}

// A category line as the command list's readers take it: "[" after spaces.
bool IsCategoryLine(const QString& text)
{
    for (const QChar c : text)
        if (c != QLatin1Char(' '))
            return c == QLatin1Char('[');
    return false;
}

bool StartsWithNonEmpty(const QString& text, const QString& start)
{
    // Every text starts with an empty one, so an empty start is made to match nothing.
    return !start.isEmpty() && text.startsWith(start, Qt::CaseInsensitive);
}

} // namespace

// Gives 0 both when no number leads the text and when WholeNumber yields no value, so a caller
// cannot tell these cases from a written 0.
int LeadingWholeNumber(const QString& text)
{
    const std::optional<double> number = LeadingNumber(text);
    if (!number)
        return 0;
    return WholeNumber(*number).value_or(0);
}

bool IsStartMenuCodeLine(const QString& line, int codeStart, int codeEnd)
{
    if (!line.startsWith(QLatin1String("cm_"), Qt::CaseInsensitive))
        return false;
    qsizetype equals = line.indexOf(QLatin1Char('='));
    qsizetype semicolon = line.indexOf(QLatin1Char(';'));
    if (equals < 0)
        equals = line.size();
    if (semicolon < 0)
        semicolon = line.size();
    // The code lies between the first "=" and the first ";": "cm_x=905;Text" gives 905. Without
    // ";" it runs to the line's end; without "=", or with ";" before it, the code is empty and
    // counts as 0, which a range starting above 0 excludes.
    const QString code = semicolon > equals ? line.mid(equals + 1, semicolon - equals - 1) : QString();
    const int value = LeadingWholeNumber(code);
    return value >= codeStart && value <= codeEnd;
}

// Numbers are positions in the menu, not a count of rows: separators and submenu lines use up
// numbers even when CommandOnly keeps them out. A command, a submenu holding one command, and
// another command get 1, 2 (submenu start), 3, 4 (submenu end) and 5 when LinesBefore adds
// nothing.
QStringList BuildExportLines(const Node& root, const ExportLineOptions& options,
                             const std::function<void(const Node&, int)>& onCommand)
{
    QStringList rows;
    int n = 0;
    const auto line = [&](int number, const QString& text) {
        // With Prefix "cm_x", CodeBase 900 and number 3 the row is "cm_x3=903;" followed by the
        // text.
        rows << options.Prefix + QString::number(number) + QLatin1Char('=') + QString::number(options.CodeBase + number)
                    + QLatin1Char(';') + text;
    };
    const QString bar = QString(16, QLatin1Char('-')) + QLatin1Char(' ');
    const auto caption = [&options](const Node& node) { return options.Caption ? options.Caption(node) : node->text(); };
    // Both calls pass a child that exists, so first is not null when its parent is asked for. The
    // top level has no end line and therefore adds no number at its end.
    std::function<void(const Node&)> level = [&](const Node& first) {
        for (Node node = first; node; node = node->next()) {
            if (options.LinesBefore)
                n += options.LinesBefore(node);
            ++n;
            if (HasTag(node, "t1")) {
                if (!options.CommandOnly)
                    line(n, QStringLiteral("---"));
            } else if (HasTag(node, "t3")) {
                if (!options.CommandOnly)
                    line(n, bar + caption(node));
                // The level function is not entered here, so the end line is counted by hand:
                // after an empty submenu at 2 the next item gets 4. No end row is written for it.
                if (!node->child()) {
                    ++n; // the end line of an empty submenu
                    continue;
                }
                level(node->child());
                if (!options.CommandOnly)
                    line(n, bar + caption(node));
            } else {
                // The callback gets the same number that goes into the row, and gets it before the
                // caption is read.
                if (onCommand)
                    onCommand(node, n);
                QString text = caption(node);
                if (options.AddCode)
                    text += QStringLiteral("    ") + QString::number(options.CodeBase + n);
                line(n, text);
            }
        }
        // Decided by the node: a submenu's level ends with its end line.
        const Node parent = first->parent();
        if (parent && parent != root)
            ++n;
    };
    if (root && root->child())
        level(root->child());
    return rows;
}

// Goes through the lines once, keeping those outside the old block, then settles the place and
// joins the parts. Kept lines go out with their bytes as read, but each line end becomes CR LF.
// With no rows the old block is removed and nothing takes its place.
CommandListRewrite RewriteCommandList(const QByteArray& file, const CommandListExport& block,
                                      const std::function<void()>& progress)
{
    FileCoding coding = FileCoding::Ansi;
    QByteArray mark;
    if (file.startsWith("\xEF\xBB\xBF")) {
        coding = FileCoding::Utf8Bom;
        mark = file.left(3);
    } else if (file.startsWith("\xFF\xFE")) {
        coding = FileCoding::Utf16Bom;
        mark = file.left(2);
    }
    // The mark is cut off first, or it would stand before the first line's text and hide a
    // category there; it is put back at the head of the output.
    const std::vector<FileLine> lines = SplitFile(file.mid(mark.size()), coding);

    // An empty category or prefix would take every line for the old block.
    const QString category = block.Category.trimmed().isEmpty() ? DefaultUserCommandCategory : block.Category;
    // The names used by the last export find the old block even after the settings have changed;
    // the new heading is written with category.
    const QString lastCategory = block.LastCategory.trimmed().isEmpty() ? category : block.LastCategory;
    const QString lastPrefix = block.LastPrefix.trimmed().isEmpty() ? DefaultUserCommandPrefix : block.LastPrefix;

    // These point into lines, which therefore must not change until the output has been joined.
    std::vector<const FileLine*> kept;
    qsizetype insertAt = -1; // where the old block stood, when there was one
    bool categoryGone = false;
    const auto isCategory = [&](const QString& text) {
        return StartsWithNonEmpty(text, lastCategory) || StartsWithNonEmpty(text, category);
    };
    for (const FileLine& line : lines) {
        if (progress)
            progress();
        const QString text = line.Text.trimmed();
        if (block.IdentifyByCode) {
            if (IsStartMenuCodeLine(text, block.CodeStart, block.CodeEnd)) {
                // The nearest "[" line above, across blank lines and comments,
                // headed the old block, also when it was edited by hand.
                for (qsizetype i = qsizetype(kept.size()) - 1; !categoryGone && i >= 0; --i) {
                    // categoryGone limits this to one heading per rewrite: once it is set, further
                    // code lines remove only themselves, and categories above them stay.
                    const QString above = kept[i]->Text.trimmed();
                    if (above.startsWith(QLatin1Char('['))) {
                        kept.erase(kept.begin() + i);
                        // After the erase, i is the index of whatever followed the heading, so the
                        // new block lands where the old one began.
                        insertAt = i;
                        categoryGone = true;
                    } else if (above.startsWith(QLatin1String("cm_"), Qt::CaseInsensitive)) {
                        // Another command in between means that the category above also holds
                        // commands that are not part of the block, so its heading stays.
                        break;
                    }
                }
                // The code line is dropped whether or not a heading was found for it.
                continue;
            }
            if (isCategory(text)) {
                insertAt = qsizetype(kept.size());
                categoryGone = true;
                continue;
            }
        } else {
            if (StartsWithNonEmpty(text, lastPrefix))
                continue;
            if (isCategory(text)) {
                // The size of kept is the index the next kept line will have, which is the old
                // block's place. If several headings match, the last one decides.
                insertAt = qsizetype(kept.size());
                continue;
            }
        }
        kept.push_back(&line);
    }
    // The file's last category holds the commands that take parameters:
    // its readers set it aside, so the block goes just before its line and
    // stays a category of its own. So does an old block that stood last
    // (written there before); another stays in place.
    qsizetype lastLine = -1; // of the last category
    for (qsizetype i = qsizetype(kept.size()) - 1; i >= 0 && lastLine < 0; --i)
        if (IsCategoryLine(kept[i]->Text))
            lastLine = i;
    // Comments right above a category line are about it: they stay with it.
    while (lastLine > 0 && kept[lastLine - 1]->Text.trimmed().startsWith(QLatin1Char(';')))
        --lastLine;
    // With the last category at index 10, an old place of 15 moves to 10, while an old place of 4
    // or 10 is left alone.
    if (insertAt < 0 || (lastLine >= 0 && lastLine < insertAt)) {
        insertAt = lastLine;
        // Without a category: after the file's last line that is not blank.
        for (qsizetype i = qsizetype(kept.size()) - 1; insertAt < 0 && i >= 0; --i)
            if (!kept[i]->Text.trimmed().isEmpty())
                insertAt = i + 1;
        // Still -1 only when no kept line has any text; the block then goes to the very start.
        insertAt = std::max<qsizetype>(insertAt, 0);
    }

    CommandListRewrite out;
    // The line end is encoded like the text, because in UTF-16 it takes four bytes.
    const QByteArray end = Encode(QStringLiteral("\r\n"), coding, &out.Unencodable);
    out.Bytes = mark;
    for (qsizetype i = 0; i < insertAt; ++i)
        out.Bytes += kept[i]->Bytes + end;
    if (!block.Rows.isEmpty()) {
        out.Bytes += Encode(category + QStringLiteral("=0"), coding, &out.Unencodable) + end;
        for (const QString& row : block.Rows) {
            if (progress)
                progress();
            // The test asks for a "cm_" start as well as a code from CodeStart to CodeEnd, so a
            // row with another kind of prefix is left out too.
            if (block.First199Only && !IsStartMenuCodeLine(row, block.CodeStart, block.CodeEnd))
                continue;
            out.Bytes += Encode(row, coding, &out.Unencodable) + end;
        }
    }
    for (qsizetype i = insertAt; i < qsizetype(kept.size()); ++i)
        out.Bytes += kept[i]->Bytes + end;
    return out;
}

void HotkeyReferences::Clear()
{
    Found = false;
    // With no key read yet, new values take the prefix form.
    Form = 1;
    References.clear();
    AsRead.clear();
    LineRecords.clear();
}

// Adds to what earlier calls found, so several sections can be collected; Clear begins anew.
// Profile has to be set. Form ends up as that of the last key whose value names an exported line.
void HotkeyReferences::ReadSection(const QString& section, const QString& file, const QString& prefix, int codeStart,
                                   int codeEnd, int lineCount)
{
    AsRead.push_back({section, Profile->SectionLines(section, file)});
    Profile->ReadSectionKeysNameOnly(section, file, 32700);
    QSet<QString> seen;
    // The count is the last index.
    for (int i = 0; i <= Profile->SectionKeysNameOnlyCount; ++i) {
        const QString key = Profile->SectionKeysNameOnlyList(i);
        // A key repeated in the section: the host uses its first line.
        if (seen.contains(key.toCaseFolded()))
            continue;
        seen.insert(key.toCaseFolded());
        const QString value = Profile->ReadValue(section, key, DataNotFoundString, file, 4096).trimmed();
        if (value == DataNotFoundString)
            continue;
        int line = 0;
        int form = 0;
        if (value.startsWith(QLatin1Char('$'))) {
            qsizetype digits = 1;
            // isxdigit() is defined only for unsigned char values and EOF, hence the limit to 128
            // before it is called.
            while (digits < value.size() && value[digits].unicode() < 128 && isxdigit(value[digits].unicode()))
                ++digits;
            bool ok = false;
            const qlonglong code = digits > 1 ? value.mid(1, digits - 1).toLongLong(&ok, 16) : 0;
            if (code >= codeStart && code <= codeEnd) {
                line = int(code - codeStart + 1);
                form = 3;
            } else {
                continue;
            }
        } else if (const int code = LeadingWholeNumber(value); code != 0) {
            if (code < codeStart || code > codeEnd)
                continue;
            line = code - codeStart + 1;
            form = 2;
        } else if (!prefix.isEmpty() && value.startsWith(prefix, Qt::CaseInsensitive)) {
            line = LeadingWholeNumber(value.mid(prefix.size()));
            form = 1;
        } else {
            continue;
        }
        // Set before the line is checked: a key naming a line outside 1 to lineCount still shows
        // which form is in use, though no reference is stored for it.
        Found = true;
        Form = form;
        if (line >= 1 && line <= lineCount)
            References.push_back({section, key, value, line, value});
    }
}

// For n = 12 and codeBase 700 the forms give the prefix with "12", "712" and "$2C8".
QString HotkeyReferences::NewValue(int n, const QString& prefix, int codeBase) const
{
    switch (Form) {
    case 1:
        return prefix + QString::number(n);
    case 2:
        return QString::number(codeBase + n);
    case 3:
        return QLatin1Char('$') + QString::number(codeBase + n, 16).toUpper();
    default:
        return QString();
    }
}

void HotkeyReferences::Renumber(int record, int n, const QString& prefix, int codeBase)
{
    // Noted even when no key refers to the record, so that ReadAgain can match a key that was
    // assigned later.
    LineRecords.insert(n, record);
    for (HotkeyReference& ref : References) {
        if (ref.Record != record)
            continue;
        // Each key keeps the form its user wrote.
        HotkeyReferences one;
        // The tests run in the same order as in ReadSection. A temporary object carries the form
        // because the member Form stands for the whole set.
        one.Form = ref.Value.startsWith(QLatin1Char('$')) ? 3 : LeadingWholeNumber(ref.Value) != 0 ? 2 : 1;
        ref.NewValue = one.NewValue(n, prefix, codeBase);
    }
}

// Returns one entry for each section read, holding its lines as read and the lines with the new
// values, also when nothing in it changed.
std::vector<HotkeyReferences::SectionLines> HotkeyReferences::Lines(const std::function<bool(int record)>& removed) const
{
    std::vector<SectionLines> out;
    for (const auto& [section, lines] : AsRead) {
        std::vector<std::pair<QString, QString>> values;
        for (const HotkeyReference& ref : References) {
            if (ref.Section.compare(section, Qt::CaseInsensitive) != 0)
                continue;
            // An empty value stands for a key whose command is gone; the other branch therefore
            // shuts out an empty NewValue, which would be mistaken for that.
            if (ref.Record < 0 || removed(ref.Record))
                values.push_back({ref.Key, QString()});
            // An unchanged value keeps its line as the user wrote it.
            else if (ref.NewValue != ref.Value && !IsDataNotFound(ref.NewValue) && !ref.NewValue.isEmpty())
                values.push_back({ref.Key, QuoteValueIfNeeded(ref.NewValue)});
        }
        out.push_back({section, lines, LinesWithValues(lines, values)});
    }
    return out;
}

// newRecord is indexed by the old record number; 0 drops the reference and a negative entry marks
// its command as gone. With {0, 2, -1}, record 1 becomes 2, record 2 becomes -1, and record 5,
// beyond the end, is dropped.
void HotkeyReferences::FollowRecords(const std::vector<int>& newRecord)
{
    std::vector<HotkeyReference> kept;
    for (HotkeyReference& ref : References) {
        const int now = ref.Record < 0                      ? -1
                        : ref.Record < int(newRecord.size()) ? newRecord[std::size_t(ref.Record)]
                                                             : 0;
        if (now == 0)
            continue;
        ref.Record = now;
        kept.push_back(ref);
    }
    References = std::move(kept);
    // These still hold the old record numbers. Until Renumber fills them again, ReadAgain finds no
    // match and keeps no reference.
    LineRecords.clear();
}

void HotkeyReferences::ReadAgain(const QString& file, const QString& prefix, int codeStart, int codeEnd)
{
    // Both the line numbers and the section names are copied out before Clear empties them.
    const QHash<int, int> lines = LineRecords;
    std::vector<QString> sections;
    for (const auto& [section, read] : AsRead)
        sections.push_back(section);
    Clear();
    for (const QString& section : sections)
        ReadSection(section, file, prefix, codeStart, codeEnd, std::numeric_limits<int>::max());
    // The file's values count in the numbering the last export wrote.
    std::vector<HotkeyReference> kept;
    for (HotkeyReference& ref : References) {
        const auto record = lines.constFind(ref.Record);
        if (record == lines.constEnd())
            continue;
        ref.Record = *record;
        kept.push_back(ref);
    }
    References = std::move(kept);
    // Put back so that the method can be called again before the next export.
    LineRecords = lines;
}

} // namespace qorrin
