/*
 * Builds the lines of a customised command file in one of three views and turns them into ANSI
 * bytes. Build keeps two lists in step, PreviewLines and FileLines: the small Add functions append
 * one line to each, the file form carrying codes and "=0" where the preview does not. The view's
 * lines come first, then the block of commands with parameters. Encode works on FileLines alone,
 * so Build has to run before it. The alphabetic view also needs a store from MakeAlphabeticStore
 * that fits the current catalogue.
 */
#include "drusk/mCustomisedFile.h"

#include <QSet>

#include "common/AnsiText.h"
#include "common/mCommonSubsLines.h"
#include "drusk/cIncFile.h"
#include "drusk/mMenuFile.h"
#include "platform/ui/listview.h"

#include <algorithm>

namespace drusk {

using platform::ui::Node;

// The second column points to the field of SeparatorStyles that belongs to the key. Left and right
// halves lack a bracket on the inner side because AddFramedLine puts a name between them: the last
// pair around "File" gives "[________________File_End________________]".
const SeparatorStyleKey SeparatorStyleKeys[6] = {
    {"cmdSepartor1st", &SeparatorStyles::Line1, "[____]"},
    {"cmdSepartor2nd_L", &SeparatorStyles::Line2L, "[________________"},
    {"cmdSepartor2nd_R", &SeparatorStyles::Line2R, "________________]"},
    {"cmdSepartor3rd", &SeparatorStyles::Line3, "[____]"},
    {"cmdSubMenuSepartor_L", &SeparatorStyles::Line4L, "[________________"},
    {"cmdSubMenuSepartor_R", &SeparatorStyles::Line4R, "_End________________]"},
};

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool TagIs(const Node& node, const QString& tag)
{
    // A null or invalid node matches no tag, so callers need no check of their own.
    return node && node->isValid() && node->tag().toString().compare(tag, Qt::CaseInsensitive) == 0;
}

// A whole decimal number comes out in its plain form; anything else as read,
// so a malformed line of the command file is not silently renumbered.
QString CodeText(const QString& strCode)
{
    bool ok = false;
    const qlonglong value = strCode.trimmed().toLongLong(&ok, 10);
    // " 0524 " comes out as "524", while "52x" or a number too large for qlonglong fails the
    // conversion and stays as read.
    return ok ? QString::number(value) : strCode;
}

} // namespace

QString CaptionToDescription(const QString& strText)
{
    QString text = strText;
    text.remove(QLatin1Char('&'));
    // The search is for the two characters backslash and t, not for a tab character: "&Copy\tF5"
    // written that way becomes "Copy".
    const qsizetype tab = text.indexOf(QLatin1String("\\t"), 0, Qt::CaseInsensitive);
    return tab >= 0 ? text.left(tab) : text;
}

QString CloseBracket(const QString& strText)
{
    // An empty text stays empty in both bracket functions, so a style left blank remains a blank
    // line and does not turn into a lone bracket.
    return strText.isEmpty() || strText.endsWith(QLatin1Char(']')) ? strText : strText + QLatin1Char(']');
}

QString OpenBracket(const QString& strText)
{
    return strText.isEmpty() || strText.startsWith(QLatin1Char('[')) ? strText : QLatin1Char('[') + strText;
}

void CompleteBrackets(SeparatorStyles& styles)
{
    styles.Line1 = OpenBracket(CloseBracket(styles.Line1));
    styles.Line3 = OpenBracket(CloseBracket(styles.Line3));
    styles.Line2R = CloseBracket(styles.Line2R);
    styles.Line4R = CloseBracket(styles.Line4R);
    styles.Line2L = OpenBracket(styles.Line2L);
    styles.Line4L = OpenBracket(styles.Line4L);
}

std::vector<AlphabeticEntry> MakeAlphabeticStore(const cIncFile& catalogue)
{
    std::vector<AlphabeticEntry> store;
    // LinesCount() is used as the index of the last row, hence "<=". Each entry keeps its row
    // number for later lookups, so the store must be made anew once the catalogue's rows change.
    for (int i = 0; i <= catalogue.LinesCount(); ++i)
        if (catalogue.GetCommandType(i) == InternalCommandRow)
            store.push_back({catalogue.GetCommandMenuDescription(i), catalogue.GetCommandName(i),
                             catalogue.GetCommandCode(i), i});
    // The stable sort leaves names that differ only in case in catalogue order.
    std::stable_sort(store.begin(), store.end(), [](const AlphabeticEntry& a, const AlphabeticEntry& b) {
        return a.CommandName.compare(b.CommandName, Qt::CaseInsensitive) < 0;
    });
    return store;
}

cCustomisedLines::cCustomisedLines(const cIncFile& catalogue, const platform::ui::ListView& commandList,
                                   const Node& root)
    : m_Catalogue(catalogue), m_List(commandList), m_Root(root)
{
}

void cCustomisedLines::Build(const CustomisedFileSettings& settings, const std::vector<AlphabeticEntry>& alphabetic)
{
    // The helpers read m_Settings, so it is set before any line is made. m_CommandLines is not
    // reset here; AddMenuLines only compares its value before and after a menu.
    m_Settings = settings;
    PreviewLines.clear();
    FileLines.clear();
    switch (settings.view) {
    case CustomisedFileSettings::Categorized:
        BuildCategorizedLines();
        break;
    case CustomisedFileSettings::Alphabetic:
        BuildAlphabeticLines(alphabetic);
        break;
    case CustomisedFileSettings::HostOrder:
        BuildHostOrderLines();
        break;
    }
    // This block has to stay last: it is read back as the file's last category, and a category
    // added after it would take that place.
    AddCommandsWithParameters();
}

QByteArray cCustomisedLines::Encode(const std::function<void(int)>& progress, QString* unencodable) const
{
    QByteArray bytes;
    int written = 0;
    if (unencodable)
        unencodable->clear();
    QString missing;
    QSet<char32_t> named;
    for (const QString& line : FileLines) {
        bytes += StringToAnsi(line, &missing);
        // Going through UCS-4 counts a character made of a surrogate pair as one. The set lets
        // each character into the report once, in order of first appearance, however many lines
        // contain it.
        if (unencodable)
            for (const char32_t ch : missing.toUcs4())
                if (!named.contains(ch)) {
                    named.insert(ch);
                    unencodable->append(QString::fromUcs4(&ch, 1));
                }
        // Every line is ended, the last one too, and progress receives the number of lines done so
        // far, starting at 1.
        bytes += "\r\n";
        if (progress)
            progress(++written);
    }
    return bytes;
}

// ---- Line forms ---------------------------------------------------------------

void cCustomisedLines::AddStyleLine(const QString& strText)
{
    PreviewLines << strText;
    // A style "[____]" is written as "[____]=0"; an empty one gives a blank line in both lists.
    FileLines << (strText.isEmpty() ? QString() : strText + QStringLiteral("=0"));
}

void cCustomisedLines::AddFramedLine(const QString& strLeft, const QString& strName, const QString& strRight)
{
    const QString joined = strLeft + strName + strRight;
    PreviewLines << joined;
    FileLines << (strRight.isEmpty() ? joined : joined + QStringLiteral("=0"));
}

void cCustomisedLines::AddCommandLine(const QString& strName, const QString& strCode, const QString& strDescription,
                                      int lngCodeBlanks, bool blnHostOrder)
{
    const QString code = CodeText(strCode);
    QString description = strDescription;
    // With name cm_List, code 903, description "View" and two blanks, the preview shows "cm_List
    // (View  903)" and the file gets "cm_List=903;View  903". Without the setting the code stands
    // only after the equals sign.
    if (m_Settings.AddCodeToDescription)
        description += QString(lngCodeBlanks, QLatin1Char(' ')) + code;
    // AddMenuLines detects empty categories by this count, so command lines must be added through
    // this method.
    ++m_CommandLines;
    PreviewLines << strName + (blnHostOrder ? QStringLiteral("(") : QStringLiteral(" (")) + description
                        + QLatin1Char(')');
    FileLines << strName + QLatin1Char('=') + code + QLatin1Char(';') + description;
}

void cCustomisedLines::AddCopiedLine(const QString& strText)
{
    PreviewLines << strText;
    FileLines << strText;
}

// ---- Categorized view -----------------------------------------------------------

void cCustomisedLines::BuildCategorizedLines()
{
    if (m_Root && m_Root->isValid())
        AddMenuLines(m_Root->child(), true);
    AddCommandsOutOfMenu();
}

QString cCustomisedLines::MenuPath(const Node& menu)
{
    QStringList captions;
    // The climb stops at the node without a parent, so the root's own caption is left out: "&Pack"
    // below "&File" gives "File\Pack".
    for (Node node = menu; node && node->isValid() && node->parent(); node = node->parent())
        captions.prepend(CaptionToDescription(node->text()));
    return captions.join(QLatin1Char('\\'));
}

void cCustomisedLines::AddMenuLines(const Node& first, bool blnTopLevel)
{
    const SeparatorStyles& s = m_Settings.Styles;
    // blnTopLevel really means that the menus of this level get header and end lines. The
    // recursion passes AddSubmenuSep for it: if that is off, the commands of submenus run on under
    // the heading of the menu above.
    for (Node node = first; node; node = node->next()) {
        if (TagIs(node, TagPopup)) {
            if (node->children() == 0)
                continue;
            const QString path = blnTopLevel ? MenuPath(node) : QString();
            // The sizes are noted before the header goes in, so that the whole block can be cut
            // off again from both lists if no command follows.
            const qsizetype previewAt = PreviewLines.size();
            const qsizetype fileAt = FileLines.size();
            const int commandsBefore = m_CommandLines;
            if (blnTopLevel) {
                if (m_Settings.Rows[0])
                    AddStyleLine(s.Line1);
                if (m_Settings.Rows[1])
                    AddFramedLine(s.Line2L, path, s.Line2R);
                if (m_Settings.Rows[2])
                    AddStyleLine(s.Line3);
            }
            // Commands of submenus raise the same count, so a menu that holds commands only in its
            // submenus keeps its heading.
            AddMenuLines(node->child(), m_Settings.AddSubmenuSep);
            if (blnTopLevel && m_Settings.Rows[3])
                AddFramedLine(s.Line4L, path, s.Line4R);
            // A menu of user commands only (or of none the file can hold)
            // would be an empty category.
            if (blnTopLevel && m_CommandLines == commandsBefore) {
                PreviewLines.resize(previewAt);
                FileLines.resize(fileAt);
            }
        } else if (TagIs(node, TagCommand)) {
            const platform::ui::Item row = m_List.item(node->key());
            // A node whose list row is gone, or whose command does not begin with "cm_", yields no
            // line.
            if (!row || !row->subItem(1).startsWith(QLatin1String("cm_"), Qt::CaseInsensitive))
                continue;
            // The list row's tag is used as the catalogue row, so it must belong to the table now
            // loaded.
            const QString description = m_Settings.UseMenuCaption
                                            ? CaptionToDescription(row->text())
                                            : m_Catalogue.GetCommandDefaultDescription(row->tag().toInt());
            AddCommandLine(row->subItem(1), row->subItem(2), description, 4);
        }
    }
}

void cCustomisedLines::AddCommandsOutOfMenu()
{
    // This header has a fixed frame and follows neither Rows nor Styles: the text "Other" is
    // written as "[____Other____]=0".
    const QString header = QStringLiteral("[____") + m_Settings.OutOfMenuText + QStringLiteral("____]");
    PreviewLines << header;
    FileLines << header + QStringLiteral("=0");
    const qsizetype at = FileLines.size() - 1;
    bool any = false;
    for (int i = 0; i <= m_Catalogue.LinesCount(); ++i) {
        if (m_Catalogue.GetCommandType(i) != InternalCommandRow || m_Catalogue.GetCommandExistInMenu(i))
            continue;
        AddCommandLine(m_Catalogue.GetCommandName(i), m_Catalogue.GetCommandCode(i),
                       m_Catalogue.GetCommandMenuDescription(i), 2);
        any = true;
    }
    // Without such commands the header goes: a blank line in its place
    // would stand before the next block as a leftover.
    if (!any) {
        // No line was added since the header, so it is still the last one in both lists.
        PreviewLines.removeLast();
        FileLines.removeAt(at);
    }
}

// ---- Alphabetic and host-order views ----------------------------------------------

void cCustomisedLines::BuildAlphabeticLines(const std::vector<AlphabeticEntry>& store)
{
    const SeparatorStyles& s = m_Settings.Styles;
    bool open = false;
    QString group;
    for (const AlphabeticEntry& entry : store) {
        const QString description = m_Settings.UseMenuCaption
                                        ? CaptionToDescription(entry.MenuDescription)
                                        : m_Catalogue.GetCommandDefaultDescription(entry.Row);
        // The group is the character after "cm_": "cm_List" falls under "L". A digit gets a zero
        // in front, so "cm_4x" falls under "04". A name of three characters or fewer has an empty
        // key.
        QString key = entry.CommandName.mid(3, 1);
        if (!key.isEmpty() && key.at(0) >= QLatin1Char('0') && key.at(0) <= QLatin1Char('9'))
            key.prepend(QLatin1Char('0'));
        // Groups are found by comparing neighbours, which relies on the store being sorted by
        // name. The open flag makes sure the first entry gets a header even if its key is empty
        // and so equals the initial group.
        if (!open || key.compare(group, Qt::CaseInsensitive) != 0) {
            if (m_Settings.Rows[0])
                AddStyleLine(s.Line1);
            if (m_Settings.Rows[1])
                AddFramedLine(s.Line2L, key.toUpper(), s.Line2R);
            if (m_Settings.Rows[2])
                AddStyleLine(s.Line3);
            group = key;
            open = true;
        }
        AddCommandLine(entry.CommandName, entry.CommandCode, description, 2);
    }
}

void cCustomisedLines::BuildHostOrderLines()
{
    int last = 0;
    // Searching from the end finds the last internal command; categories and comments after it are
    // left out, as they would head nothing.
    for (int i = m_Catalogue.LinesCount(); i >= 0; --i)
        if (m_Catalogue.GetCommandType(i) == InternalCommandRow) {
            last = i;
            break;
        }
    // With no internal command, last stays 0; the second bound then keeps the loop from reading
    // row 0 if LinesCount() is negative.
    for (int i = 0; i <= last && i <= m_Catalogue.LinesCount(); ++i) {
        switch (m_Catalogue.GetCommandType(i)) {
        case CategoryRow:
            AddCategoryHeader(m_Catalogue.GetCommandDefaultDescription(i));
            break;
        case CommentRow:
            AddCopiedLine(m_Catalogue.GetCommandDefaultDescription(i));
            break;
        case InternalCommandRow: {
            const QString description = m_Settings.UseMenuCaption
                                            ? CaptionToDescription(m_Catalogue.GetCommandMenuDescription(i))
                                            : m_Catalogue.GetCommandDefaultDescription(i);
            AddCommandLine(m_Catalogue.GetCommandName(i), m_Catalogue.GetCommandCode(i), description, 2, true);
            break;
        }
        default:
            break;
        }
    }
}

void cCustomisedLines::AddCommandsWithParameters()
{
    const QString& text = m_Catalogue.CommandsWithParameters();
    if (text.isEmpty())
        return;
    // Splitting a text that is not empty gives at least one piece, so takeFirst below has one to
    // take.
    QStringList pieces = text.split(kCrLf);
    // The block opens with the command file's last category line.
    AddCategoryHeader(pieces.takeFirst(), true);
    for (const QString& piece : pieces)
        AddCopiedLine(piece);
}

void cCustomisedLines::AddCategoryHeader(const QString& strLine, bool blnLastCategory)
{
    const SeparatorStyles& s = m_Settings.Styles;
    // This row may precede even the last category, because the category's own line follows and
    // remains the later one.
    if (m_Settings.Rows[0])
        AddStyleLine(s.Line1);
    // The host-order view has no named row; without a named row, or with one
    // that would not open with "[", the line stays as the file has it, so
    // that the block is still read back as the file's last category.
    if (m_Settings.view != CustomisedFileSettings::HostOrder && m_Settings.Rows[1]
        && s.Line2L.startsWith(QLatin1Char('[')))
        AddFramedLine(s.Line2L, GetCategoryCaption(strLine), s.Line2R);
    else
        AddCopiedLine(strLine);
    // Row 3 after the file's last category would become the last category
    // itself at the next read, and the block would lose its name.
    if (m_Settings.Rows[2] && !blnLastCategory)
        AddStyleLine(s.Line3);
}

} // namespace drusk
