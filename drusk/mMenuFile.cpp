#include "drusk/mMenuFile.h"

#include <QStringBuilder>

#include "common/AnsiText.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mLockedRewrite.h"
#include "common/mShortCaption.h"
#include "drusk/IconKeySource.h"
#include "drusk/MenuWindow.h"
#include "drusk/cIncFile.h"
#include "drusk/mGlobals.h"
#include "platform/core/codec.h"
#include "platform/core/fileio.h"
#include "platform/core/paths.h"
#include "platform/ui/responder.h"

#include <algorithm>
#include <vector>

namespace drusk {

using platform::ui::Node;
using platform::ui::Relation;

namespace {

constexpr int kRootText = 500;          // "Total Commander Main Menu"
constexpr int kStartMenuText = 501;     // "STARTMENU"
constexpr int kHelpBreakText = 502;     // "Help_Break"
constexpr int kLineText = 3016;         // "Line:"
constexpr int kErrorInFileText = 3015;  // "There is an error in file"
constexpr int kInvalidFormatText = 3018; // "Invalid menu file format!"
constexpr int kCannotOpenText = 3019;   // "Cannot open the file"
constexpr int kSavingText = 3026;       // "Saving menu... Please wait."
constexpr int kReadingText = 3027;      // "Reading menu... Please wait."
constexpr int kCommentsText = 3160;     // "Comments"

constexpr int kInvalidLinesText = 3750; // "%s lines of this file are no menu lines..."
constexpr int kTooDeepText = 3751;      // "Its menus nest deeper than %s levels."
constexpr int kCannotSaveText = 3752;   // "Cannot save the file %s"

const QString kCrLf = QStringLiteral("\r\n");

bool Is(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString TagOf(const Node& node)
{
    return node ? node->tag().toString() : QString();
}

bool HasTag(const Node& node, const QString& tag)
{
    return node && Is(node->tag().toString(), tag);
}

// The blanks and TABs a line begins with.
QString LeadingBlanks(const QString& strLine)
{
    qsizetype n = 0;
    while (n < strLine.size() && (strLine.at(n) == QLatin1Char(' ') || strLine.at(n) == QLatin1Char('\t')))
        ++n;
    return strLine.left(n);
}

int IndentCommentsSetting()
{
    if (!Profile)
        return 0;
    bool ok = false;
    const int value = Profile->ReadValue(QStringLiteral("Drusk"), QStringLiteral("IndentComments"), QStringLiteral("0"),
                                         SuiteSettingsFile, 4096)
                          .trimmed()
                          .toInt(&ok);
    return ok ? value : 0;
}

} // namespace

// ---- Line parts ---------------------------------------------------------

QString TrimBlanksAndTabs(QString strLine)
{
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype begin = 0;
    qsizetype end = strLine.size();
    while (begin < end && blank(strLine.at(begin)))
        ++begin;
    while (end > begin && blank(strLine.at(end - 1)))
        --end;
    // In place: a line of megabytes is not copied for the blanks around it.
    if (end < strLine.size())
        strLine.truncate(end);
    if (begin > 0)
        strLine.remove(0, begin);
    return strLine;
}

std::optional<QString> GetQuotedCaption(QString strLine)
{
    const qsizetype first = strLine.indexOf(QLatin1Char('"'));
    const qsizetype last = strLine.lastIndexOf(QLatin1Char('"'));
    if (first < 0 || last <= first)
        return std::nullopt;
    strLine.truncate(last);
    strLine.remove(0, first + 1);
    return strLine;
}

QString GetMenuItemCommand(const QString& strLine)
{
    const QString text = strLine.mid(strLine.lastIndexOf(QLatin1Char(',')) + 1);
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

QString GetKeySuffix(const QString& strKey)
{
    return strKey.mid(strKey.lastIndexOf(QLatin1Char(';')) + 1);
}

int NodeKeyRow(const QString& strKey)
{
    if (strKey.startsWith(QLatin1Char('x'), Qt::CaseInsensitive) || !strKey.contains(QLatin1Char(';')))
        return -1;
    bool ok = false;
    const int row = GetKeySuffix(strKey).toInt(&ok);
    return ok && row >= 0 ? row : -1;
}

QString KeyCommandText(const QString& strKey)
{
    return strKey.mid(strKey.indexOf(QLatin1Char(';')) + 1);
}

QByteArray EncodeUtf8Char(char32_t ch)
{
    QByteArray out;
    if (ch < 0x80) {
        out += char(ch);
    } else if (ch < 0x800) {
        out += char(0xC0 | (ch >> 6));
        out += char(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += char(0xE0 | (ch >> 12));
        out += char(0x80 | ((ch >> 6) & 0x3F));
        out += char(0x80 | (ch & 0x3F));
    } else {
        out += char(0xF0 | (ch >> 18));
        out += char(0x80 | ((ch >> 12) & 0x3F));
        out += char(0x80 | ((ch >> 6) & 0x3F));
        out += char(0x80 | (ch & 0x3F));
    }
    return out;
}

// ---- The document -------------------------------------------------------

MenuDocument::MenuDocument(platform::ui::TreeView& tree, cIncFile& catalogue, MenuWindow& window)
    : m_Tree(tree)
    , m_Catalogue(catalogue)
    , m_Window(window)
{
}

QString MenuDocument::MakeNodeKey(const QString& strSuffix)
{
    ++mlngNodeKeyCounter;
    return QStringLiteral("cm_") % QString::number(mlngNodeKeyCounter) % QLatin1Char(';') % strSuffix;
}

QString MenuDocument::MakeCommandNodeKey(const QString& strLine)
{
    const QString command = GetMenuItemCommand(strLine);
    ++mlngNodeKeyCounter;
    const int row = m_Catalogue.FindCommand(command);
    if (row < 0)
        return QLatin1Char('x') + MakeNodeKey(command);
    if (command.startsWith(QLatin1String("em_"), Qt::CaseInsensitive)) {
        if (!m_EmSeen.contains(command.toCaseFolded())) {
            m_EmSeen.insert(command.toCaseFolded());
            // Each user command met in the file its own icon, in the order met.
            m_EmNames << command;
            m_Catalogue.SetCommandIconKey(
                row, m_Catalogue.Icons().GetIconKey(QString::number(10000 + m_EmNames.size() - 1), true));
        }
    }
    return MakeNodeKey(QString::number(row));
}

Node MenuDocument::AddNode(const Node& parent, const QString& key, const QString& text, const QString& tag)
{
    Node node = m_Tree.add(parent, Relation::Child, key, text);
    if (node)
        node->setTag(tag);
    return node;
}

bool MenuDocument::ReportInvalidLines(const QString& strFile, int lngCount, int lngFirst, const QString& strLine)
{
    const QString text = GetResourceString(kInvalidFormatText) + kCrLf + kCrLf + GetResourceString(kErrorInFileText)
                       + QLatin1Char(' ') + strFile + kCrLf + GetResourceString(kLineText) + QLatin1Char(' ')
                       + QString::number(lngFirst + 1) + kCrLf + ShortCaption(strLine) + kCrLf + kCrLf
                       + InsertText(GetResourceString(kInvalidLinesText), QString::number(lngCount));
    return platform::ui::msgBox(text, platform::ui::Buttons::OKCancel, platform::ui::MessageIcon::Exclamation)
        == platform::ui::Answer::OK;
}

bool MenuDocument::ParseMenuFile(const QString& strFile, bool blnQuietInvalidLines)
{
    mstrStartMenuNodeKey.clear();
    mstrHelpBreakNodeKey.clear();

    // Read by the name the user gave, so that a failure names it so.
    const platform::Result<QByteArray> bytes = platform::readFile(strFile);
    if (!bytes) {
        platform::ui::msgBox(GetResourceString(kCannotOpenText) + QLatin1Char(' ') + strFile + kCrLf + kCrLf
                                 + bytes.error(),
                             platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical);
        m_Window.NewDocument();
        return false;
    }
    MenuFileLines file = SplitMenuFile(*bytes, gblnUseUtf8);
    FileEncoding = file.Encoding;
    gblnHadUtf8Mark = FileEncoding == TextFileEncoding::Utf8Bom;
    const int lineCount = static_cast<int>(file.Lines.size());
    const auto decode = MenuLineDecoder(FileEncoding);

    m_Window.ProgressStart(GetResourceString(kReadingText), lineCount - 1);
    m_Tree.clear();
    m_EmNames.clear();
    m_EmSeen.clear();
    mtvSelectedNode.reset();
    // The whole menu goes into the view in one step once it is read, not
    // one notification of the view per item.
    m_Tree.beginBatch();
    // At most a node per line, and the root.
    m_Tree.reserve(lineCount + 1);
    mtvRootNode = AddNode({}, MakeNodeKey(QString()), GetResourceString(kRootText), TagRoot);
    mtvCurrentMenuNode = mtvRootNode;
    Node currentMenu = mtvRootNode;
    Node commentBlock;
    int depth = 0;
    std::optional<QString> indentUnit;
    const QString commentsCaption = GetResourceString(kCommentsText);
    // The line each node came from (and each menu's END_POPUP), for the save,
    // by the node's position in the tree: the reader only adds nodes, so
    // positions stay, and a flat table spares a hash node per line.
    std::vector<std::pair<int, int>> lineOf;
    lineOf.reserve(size_t(lineCount) + 2);
    const auto mark = [&](const Node& node, int line) {
        if (!node)
            return;
        const size_t at = size_t(node->index());
        if (at >= lineOf.size())
            lineOf.resize(at + 1, {-1, -1});
        lineOf[at] = {line, -1};
    };
    int invalidCount = 0;
    int firstInvalid = -1;
    QString firstInvalidText;
    std::optional<QString> saveModeCommand;

    for (int i = 0; i < lineCount; ++i) {
        m_Window.ProgressIncrease();
        QString line = decode(file.Lines[size_t(i)].Bytes);
        // The blanks before the first line inside a top-level menu are the
        // file's indentation unit.
        const QString leading = depth == 1 && !indentUnit ? LeadingBlanks(line) : QString();
        line = TrimBlanksAndTabs(std::move(line));
        if (line.isEmpty())
            continue;
        // The first command named by number, name or code sets how the save
        // names commands.
        if (!saveModeCommand && line.startsWith(QLatin1String("menuitem"), Qt::CaseInsensitive)
            && !Is(line, TagSeparator)) {
            QString command = GetMenuItemCommand(line);
            if (!command.startsWith(QLatin1String("em_"), Qt::CaseInsensitive))
                saveModeCommand = std::move(command);
        }

        if (line.startsWith(QLatin1Char(';'))) {
            QString comment = std::move(line);
            comment.remove(0, 1);
            if (Settings.CommentsInGroup != 1) {
                mark(AddNode(currentMenu, MakeNodeKey(QString()), comment, TagCommentLine), i);
            } else if (commentBlock) {
                mark(AddNode(commentBlock, MakeNodeKey(QString()), comment, TagCommentLine), i);
            } else if (comment.startsWith(QLatin1String("..."))) {
                // The header's caption keeps its first letter also without
                // the blank the writer puts after the dots.
                commentBlock = AddNode(currentMenu, MakeNodeKey(QString()), comment.mid(3).trimmed(), TagCommentBlock);
                mark(commentBlock, i);
            } else {
                commentBlock = AddNode(currentMenu, MakeNodeKey(QString()), commentsCaption, TagCommentBlock);
                mark(AddNode(commentBlock, MakeNodeKey(QString()), comment, TagCommentLine), i);
            }
            continue;
        }

        commentBlock.reset();
        if (depth == 1 && !indentUnit && !line.startsWith(QLatin1String("end_popup"), Qt::CaseInsensitive))
            indentUnit = leading;
        bool valid = true;
        if (Is(line, TagSeparator)) {
            mark(AddNode(currentMenu, MakeNodeKey(QString()), Settings.SeparatorCaption, TagSeparator), i);
        } else if (Is(line, TagStartMenu)) {
            mark(AddNode(currentMenu, MakeNodeKey(QString()), GetResourceString(kStartMenuText), TagStartMenu), i);
        } else if (Is(line, TagHelpBreak)) {
            mark(AddNode(currentMenu, MakeNodeKey(QString()), GetResourceString(kHelpBreakText), TagHelpBreak), i);
        } else if (line.startsWith(QLatin1String("popup"), Qt::CaseInsensitive)) {
            const auto caption = GetQuotedCaption(line);
            if (caption) {
                if (depth >= kMaxMenuDepth) {
                    m_Window.ProgressFinish();
                    platform::ui::msgBox(GetResourceString(kCannotOpenText) + QLatin1Char(' ') + strFile + kCrLf
                                             + kCrLf + InsertText(GetResourceString(kTooDeepText),
                                                                  QString::number(kMaxMenuDepth)),
                                         platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical);
                    m_Tree.clear();
                    m_Tree.endBatch();
                    m_Window.NewDocument();
                    return false;
                }
                if (Node menu = AddNode(currentMenu, MakeNodeKey(QString()), *caption, TagPopup)) {
                    mark(menu, i);
                    currentMenu = menu;
                    ++depth;
                }
            }
            valid = caption.has_value();
        } else if (line.startsWith(QLatin1String("end_popup"), Qt::CaseInsensitive)) {
            // At the top level there is no menu to close: the line stays in
            // the file as it is, like every line the reader cannot use.
            valid = currentMenu != mtvRootNode;
            if (valid) {
                lineOf[size_t(currentMenu->index())].second = i;
                currentMenu = currentMenu->parent() ? currentMenu->parent() : mtvRootNode;
                --depth;
            }
        } else if (line.startsWith(QLatin1String("menuitem"), Qt::CaseInsensitive)) {
            // The command follows the caption's closing quote and a comma;
            // without one the line would come back from the writer with its
            // caption and command run together.
            const qsizetype open = line.indexOf(QLatin1Char('"'));
            const qsizetype close = line.lastIndexOf(QLatin1Char('"'));
            valid = open >= 0 && close > open && line.lastIndexOf(QLatin1Char(',')) > close;
            if (valid) {
                const QString key = MakeCommandNodeKey(line);
                // The caption is cut from the line in place, and given a
                // block of its own size only where the rest was a good part.
                line.truncate(close);
                line.remove(0, open + 1);
                if (line.capacity() > line.size() + line.size() / 4)
                    line.squeeze();
                mark(AddNode(currentMenu, key, line, TagCommand), i);
            }
        } else {
            valid = false;
        }
        if (!valid && invalidCount++ == 0) {
            firstInvalid = i;
            firstInvalidText = line;
        }
    }
    mtvCurrentMenuNode = currentMenu;
    m_Tree.endBatch();
    // One message for all the lines the reader cannot use: they give no
    // node and the save keeps them in the file where they are.
    if (invalidCount > 0 && !blnQuietInvalidLines && !ReportInvalidLines(strFile, invalidCount, firstInvalid, firstInvalidText)) {
        m_Window.ProgressFinish();
        m_Window.NewDocument();
        return false;
    }

    if (mtvRootNode->children() > 0) {
        mtvRootNode->setExpanded(true);
        Node chosen;
        for (const Node& child : mtvRootNode->childNodes())
            if (HasTag(child, TagPopup)) {
                chosen = child;
                break;
            }
        if (!chosen)
            chosen = mtvRootNode->childNodes().back();
        mtvSelectedNode = chosen;
        m_Tree.setSelectedItem(chosen);
        m_Window.TreeNodeClick(chosen);
        m_Window.UpdateCommandCountStatus();
        if (saveModeCommand)
            DetectSaveMode(*saveModeCommand);
    }

    m_IndentUnit = indentUnit;
    m_LineEnd = MostUsedLineEnd(file);
    m_IndentComments = IndentCommentsSetting();
    std::vector<ReadEntry> entries;
    BuildMenuLines(
        [&lineOf](const platform::ui::TreeNode* node) {
            const size_t at = size_t(node->index());
            return at < lineOf.size() ? lineOf[at] : std::pair<int, int>(-1, -1);
        },
        &entries);
    m_BaseSaveMode = SaveMode;
    Rebase(std::move(file), *bytes, std::move(entries), strFile);
    m_Window.ProgressFinish();
    return true;
}

void MenuDocument::DetectSaveMode(const QString& strCommand)
{
    if (strCommand.startsWith(QLatin1String("cm_"), Qt::CaseInsensitive))
        SaveMode = 1;
    else if (strCommand.startsWith(QLatin1Char('$')))
        SaveMode = 3;
    else
        SaveMode = 2;
    m_Window.SetSaveButtonImage();
}

QString MenuDocument::GetCommandTextBySaveMode(const QString& strKey) const
{
    const int row = NodeKeyRow(strKey);
    switch (SaveMode) {
    case 1: return m_Catalogue.GetCommandName(row);
    case 2: return m_Catalogue.GetCommandCode(row);
    default: return m_Catalogue.GetCommandHexCode(row);
    }
}

// ---- Decoration ---------------------------------------------------------

void MenuDocument::DecorateMenuTree()
{
    int counted = 0;
    // Per row: whether it held no command item before this walk (1), held
    // some (0), or is not met yet (-1).
    std::vector<signed char> freshRow(size_t(std::max(m_Catalogue.LinesCount() + 1, 0)), -1);
    // Every node's looks change: the view redraws once at the end.
    m_Tree.beginBatch();
    for (const Node& node : m_Tree.nodes()) {
        node->setForeColor(Settings.ForegroundColor);
        node->setBackColor(Settings.BackgroundColor);
        const QString tag = TagOf(node);
        if (Is(tag, TagSeparator)) {
            node->setForeColor(Settings.SeparatorLineForecolor);
            node->setImage(SeparatorIconKey);
            node->setSelectedImage(SeparatorIconKey);
        } else if (Is(tag, TagStartMenu)) {
            node->setImage(StartMenuIconKey);
            node->setSelectedImage(StartMenuIconKey);
            m_Window.SetStartMenuChecked(true);
            mstrStartMenuNodeKey = node->key();
        } else if (Is(tag, TagHelpBreak)) {
            node->setImage(HelpBreakIconKey);
            node->setSelectedImage(HelpBreakIconKey);
            m_Window.SetHelpBreakChecked(true);
            mstrHelpBreakNodeKey = node->key();
        } else if (Is(tag, TagCommentBlock) || Is(tag, TagCommentLine)) {
            node->setForeColor(Settings.CommentForeColor);
            node->setImage(CommentIconKey);
            node->setSelectedImage(CommentIconKey);
        } else if (Is(tag, TagPopup)) {
            node->setImage(FolderClosedIconKey);
            node->setSelectedImage(FolderOpenedIconKey);
        } else if (Is(tag, TagRoot)) {
            node->setImage(RootIconKey);
            node->setSelectedImage(RootIconKey);
        } else if (Is(tag, TagCommand)) {
            const int row = NodeKeyRow(node->key());
            if (node->key().startsWith(QLatin1Char('x'), Qt::CaseInsensitive)) {
                node->setImage(UnCheckedIconKey);
                node->setSelectedImage(UnCheckedIconKey);
            } else if (row >= 0 && row <= m_Catalogue.LinesCount()) {
                m_Catalogue.SetCommandExistInMenu(row, true);
                m_Catalogue.SetCommandMenuDescription(row, node->text());
                m_Catalogue.SetCommandTreeNodeKey(row, node->key());
                signed char& fresh = freshRow[size_t(row)];
                if (fresh < 0)
                    fresh = m_Catalogue.HasCommandHolders(row) ? 0 : 1;
                if (fresh)
                    m_Catalogue.AppendCommandHolder(row, node->key());
                else
                    m_Catalogue.AddCommandHolder(row, node->key());
                if (m_Catalogue.GetCommandIconKey(row) == UnCheckedIconKey)
                    m_Catalogue.SetCommandIconKey(row, CheckedIconKey);
                node->setImage(m_Catalogue.GetCommandIconKey(row));
                ++counted;
            }
        }
    }
    m_Tree.endBatch();
    mlngCommandsInMenu = counted;
    m_Window.ShowAllCategory();
    m_Window.UpdateCommandCountStatus();
}

void MenuDocument::RestoreNodeColours()
{
    if (mtvSelectedNode && mtvSelectedNode->isValid()) {
        const QString tag = TagOf(mtvSelectedNode);
        QColor fore = Settings.ForegroundColor;
        if (Is(tag, TagCommentBlock) || Is(tag, TagCommentLine))
            fore = Settings.CommentForeColor;
        else if (Is(tag, TagSeparator))
            fore = Settings.SeparatorLineForecolor;
        mtvSelectedNode->setForeColor(fore);
        mtvSelectedNode->setBackColor(Settings.BackgroundColor);
    }
    if (mtvCurrentMenuNode && mtvCurrentMenuNode->isValid()) {
        mtvCurrentMenuNode->setForeColor(Settings.ForegroundColor);
        mtvCurrentMenuNode->setBackColor(Settings.BackgroundColor);
        mtvCurrentMenuNode->setBold(false);
    }
}

void MenuDocument::RestoreFolderIcons()
{
    if (!mtvSelectedNode || !mtvSelectedNode->isValid())
        return;
    const QString tag = TagOf(mtvSelectedNode);
    Node folder;
    if (Is(tag, TagCommand) || Is(tag, TagSeparator) || Is(tag, TagStartMenu) || Is(tag, TagHelpBreak))
        folder = mtvSelectedNode->parent();
    else if (Is(tag, TagPopup) || Is(tag, TagRoot))
        folder = mtvSelectedNode;
    else
        return;
    if (folder)
        folder->setImage(FolderClosedIconKey);
    if (mtvRootNode && mtvRootNode->isValid())
        mtvRootNode->setImage(RootIconKey);
}

// ---- Writing ------------------------------------------------------------

QString MenuDocument::IndentOf(int level) const
{
    if (level <= 0)
        return QString();
    return m_IndentUnit ? m_IndentUnit->repeated(level) : QString(level * Settings.IndentSpaces, QLatin1Char(' '));
}

QString MenuDocument::CommandIdentity(const QString& strKey) const
{
    // A command the catalogue lost on a reload is still the same command.
    if (strKey.startsWith(QLatin1Char('x'), Qt::CaseInsensitive))
        return KeyCommandText(strKey).toLower();
    return m_Catalogue.GetCommandName(NodeKeyRow(strKey)).toLower();
}

std::vector<MenuDocument::Entry> MenuDocument::BuildMenuLines(
    const std::function<std::pair<int, int>(const platform::ui::TreeNode*)>& lineOf, std::vector<ReadEntry>* read)
{
    std::vector<Entry> out;
    if (!mtvRootNode || !mtvRootNode->isValid())
        return out;
    // An entry per node below the root and one per menu's END_POPUP.
    size_t popups = 0;
    for (const Node& node : m_Tree.nodes())
        popups += HasTag(node, TagPopup) ? 1 : 0;
    if (read)
        read->reserve(size_t(m_Tree.count()) + popups);
    else
        out.reserve(size_t(m_Tree.count()) + popups);
    const bool saving = !lineOf;
    const QString commentsCaption = GetResourceString(kCommentsText);
    const auto linesOf = [&](const Node& node) { return lineOf ? lineOf(node.get()) : std::pair<int, int>(-1, -1); };
    const auto sig = [](QChar kind, int level, const QString& text = QString(), const QString& identity = QString()) {
        return Signature{kind, level, text, identity};
    };
    // A command's identity, made once per catalogue row rather than per item.
    std::vector<QString> identities(size_t(std::max(m_Catalogue.LinesCount() + 1, 0)));
    const auto identityOf = [&](const QString& key) {
        const int row = NodeKeyRow(key);
        if (row < 0 || size_t(row) >= identities.size())
            return CommandIdentity(key);
        QString& identity = identities[size_t(row)];
        if (identity.isNull())
            identity = CommandIdentity(key);
        return identity;
    };
    // The lines as the writer makes them are wanted by a save only: a read
    // keeps just what matching needs.
    const auto made = [saving](const auto& build) { return saving ? QString(build()) : QString(); };
    // A blank line the writer puts before a comment block without header
    // goes before the block's first line.
    bool blankNext = false;
    const auto add = [&](Entry entry) {
        entry.BlankBefore = entry.BlankBefore || blankNext;
        blankNext = false;
        if (read)
            read->push_back({std::move(entry.Sig), entry.Raw});
        else
            out.push_back(std::move(entry));
    };

    // The levels being walked, innermost last: menus nest as deep as the
    // file says, so no recursion. Each level's children are taken at once:
    // stepping to a sibling costs a search through them.
    struct Level {
        std::vector<Node> children;
        Node parent;
        int level;
        bool topOrBlock;
        int position;
    };
    std::vector<Level> stack;
    stack.push_back({mtvRootNode->childNodes(), mtvRootNode, 0, true, 0});
    while (!stack.empty()) {
        if (stack.back().position >= int(stack.back().children.size())) {
            const Node parent = stack.back().parent;
            const int level = stack.back().level - 1;
            stack.pop_back();
            if (HasTag(parent, TagPopup))
                add({sig(u'E', level), linesOf(parent).second,
                     made([&] { return IndentOf(level) + QStringLiteral("END_POPUP"); }), {}});
            continue;
        }
        Level& top = stack.back();
        const Node node = top.children[top.position];
        const int position = ++top.position;
        const int level = top.level;
        const bool topOrBlock = top.topOrBlock;
        if (saving)
            m_Window.ProgressIncrease();
        const QString tag = TagOf(node);
        const int line = linesOf(node).first;
        const QString indent = saving ? IndentOf(level) : QString();
        const QString commentIndent = m_IndentComments != 0 ? indent : QString();
        if (Is(tag, TagSeparator)) {
            add({sig(u'S', level), line, made([&] { return indent + TagSeparator; }), {}});
        } else if (Is(tag, TagStartMenu)) {
            add({sig(u'M', level), line, made([&] { return indent + TagStartMenu; }), {}, true});
        } else if (Is(tag, TagHelpBreak)) {
            add({sig(u'H', level), line, made([&] { return TagHelpBreak; }), {}, true});
        } else if (Is(tag, TagPopup)) {
            const QString text = node->text();
            add({sig(u'P', level, text), line,
                 made([&] { return indent + QStringLiteral("POPUP \"") + text + QLatin1Char('"'); }), {},
                 topOrBlock && position > 1});
            if (node->children() > 0)
                stack.push_back({node->childNodes(), node, level + 1, false, 0});
            else
                add({sig(u'E', level), linesOf(node).second, made([&] { return indent + QStringLiteral("END_POPUP"); }),
                     {}, false, true});
        } else if (Is(tag, TagCommand)) {
            const QString key = node->key();
            const bool unknown = key.startsWith(QLatin1Char('x'), Qt::CaseInsensitive);
            const QString text = node->text();
            const QString command = made([&] { return unknown ? KeyCommandText(key) : GetCommandTextBySaveMode(key); });
            add({sig(u'C', level, text, identityOf(key)), line,
                 made([&] { return indent + QStringLiteral("MENUITEM \"") + text + QStringLiteral("\", ") + command; }),
                 unknown ? QString() : command});
        } else if (Is(tag, TagCommentBlock)) {
            blankNext = blankNext || (topOrBlock && position > 1);
            // Without its header a block would read back differently when it
            // is empty or its first line begins with "...": keep it then.
            const Node firstLine = node->child();
            const bool header = !Is(node->text(), commentsCaption) || !firstLine
                             || firstLine->text().startsWith(QLatin1String("..."));
            if (header)
                add({sig(u'B', level, node->text()), line,
                     made([&] { return commentIndent + QStringLiteral(";... ") + node->text(); }), {}});
            if (node->children() > 0)
                stack.push_back({node->childNodes(), node, level + 1, true, 0});
        } else if (Is(tag, TagCommentLine)) {
            add({sig(u'c', level, node->text()), line, made([&] { return commentIndent + QLatin1Char(';') + node->text(); }),
                 {}});
        }
    }
    return out;
}

size_t MenuDocument::HashOf(const Signature& sig)
{
    return qHashMulti(0, sig.Kind, sig.Level, sig.Text, sig.Identity);
}

std::vector<MenuDocument::PlanLine> MenuDocument::PlanLines(const std::vector<Entry>& entries) const
{
    const std::vector<ReadEntry>& old = m_BaseEntries;
    std::vector<size_t> oldHash(old.size());
    std::vector<size_t> newHash(entries.size());
    for (size_t i = 0; i < old.size(); ++i)
        oldHash[i] = HashOf(old[i].Sig);
    for (size_t i = 0; i < entries.size(); ++i)
        newHash[i] = HashOf(entries[i].Sig);
    const auto pairs = MatchSequences(oldHash, newHash, [&](int i, int j) {
        return oldHash[i] == newHash[j] && old[i].Sig == entries[j].Sig;
    });

    // A save mode other than the file's spells the catalogue's commands anew.
    const bool respell = SaveMode != m_BaseSaveMode;
    const auto spelledAsRead = [&](int raw, const Entry& entry) {
        if (!respell || entry.Command.isEmpty())
            return true;
        const QString line = DecodeMenuText(m_Base.Lines[raw].Bytes, m_Base.Encoding);
        return Is(GetMenuItemCommand(line), entry.Command);
    };

    std::vector<PlanLine> plan;
    plan.reserve(m_Base.Lines.size() + entries.size());
    int next = 0; // the first line read not yet planned
    bool lastDeleted = false;
    // Lines between two lines of entries stay where they are: a line the
    // reader could not use always (the user's text, which only they may
    // take out), a blank line unless both its neighbours are deleted (then
    // it was the spacing of what went).
    const auto blank = [&](int line) {
        return TrimBlanksAndTabs(DecodeMenuText(m_Base.Lines[size_t(line)].Bytes, m_Base.Encoding)).isEmpty();
    };
    const auto keepUpTo = [&](int line, bool betweenDeleted) {
        for (; next < line; ++next)
            if (!betweenDeleted || !blank(next))
                plan.push_back({PlanLine::Raw, next, -1});
    };
    // Between two matched entries, an entry read and one made of the same
    // kind and level, in turn, are one item changed (renamed, another
    // command): made where the old one stood, not deleted.
    const auto changedItem = [&](size_t o, size_t e) {
        return old[o].Sig.Kind == entries[e].Sig.Kind && old[o].Sig.Level == entries[e].Sig.Level;
    };
    size_t o = 0;
    size_t e = 0;
    for (size_t p = 0; p <= pairs.size(); ++p) {
        const size_t po = p < pairs.size() ? size_t(pairs[p].first) : old.size();
        const size_t pe = p < pairs.size() ? size_t(pairs[p].second) : entries.size();
        while (o < po) {
            const int raw = old[o].Raw;
            if (raw < 0) {
                ++o;
                continue;
            }
            const bool changed = e < pe && changedItem(o, e);
            keepUpTo(raw, lastDeleted && !changed);
            next = raw + 1;
            lastDeleted = !changed;
            if (changed) {
                plan.push_back({PlanLine::Made, int(e), int(e)});
                ++e;
            }
            ++o;
        }
        for (; e < pe; ++e)
            plan.push_back({PlanLine::Made, int(e), int(e)});
        if (p == pairs.size())
            break;
        const int raw = old[po].Raw;
        if (raw < 0) {
            plan.push_back({PlanLine::Missing, int(pe), int(pe)});
        } else {
            keepUpTo(raw, false);
            next = raw + 1;
            lastDeleted = false;
            if (spelledAsRead(raw, entries[pe]))
                plan.push_back({PlanLine::Raw, raw, int(pe)});
            else
                plan.push_back({PlanLine::Made, int(pe), int(pe)});
        }
        o = po + 1;
        e = pe + 1;
    }
    keepUpTo(int(m_Base.Lines.size()), false);

    // A line the file lacks (the END_POPUP of a menu it left open) stays
    // missing unless a line made anew comes after it.
    bool madeAfter = false;
    for (auto it = plan.rbegin(); it != plan.rend(); ++it) {
        if (it->kind == PlanLine::Made)
            madeAfter = true;
        else if (it->kind == PlanLine::Missing && madeAfter)
            it->kind = PlanLine::Made;
    }
    std::erase_if(plan, [](const PlanLine& line) { return line.kind == PlanLine::Missing; });
    return plan;
}

QStringList MenuDocument::BuildLines()
{
    m_IndentComments = IndentCommentsSetting();
    const std::vector<Entry> entries = BuildMenuLines();
    QStringList lines;
    for (const PlanLine& line : PlanLines(entries)) {
        if (line.kind == PlanLine::Raw) {
            lines << DecodeMenuText(m_Base.Lines[line.index].Bytes, m_Base.Encoding);
            continue;
        }
        const Entry& entry = entries[line.index];
        if (entry.BlankBefore)
            lines << QString();
        lines << entry.Text;
        if (entry.BlankAfter)
            lines << QString();
    }
    return lines;
}

void MenuDocument::ForgetFile()
{
    m_HasBase = false;
    m_BaseFile.clear();
    m_BaseBytes.clear();
    m_Base = MenuFileLines();
    m_BaseEntries.clear();
    m_IndentUnit.reset();
    m_LineEnd = kCrLf;
}

void MenuDocument::Rebase(MenuFileLines lines, const QByteArray& bytes, std::vector<ReadEntry> entries,
                          const QString& strFile)
{
    m_HasBase = true;
    m_BaseFile = strFile;
    m_BaseBytes = bytes;
    m_Base = std::move(lines);
    m_BaseEntries = std::move(entries);
}

namespace {

bool SameFile(const QString& a, const QString& b)
{
    const auto hostA = platform::resolveHostPath(a);
    const auto hostB = platform::resolveHostPath(b);
    if (hostA && hostB)
        return *hostA == *hostB;
    return Is(a, b);
}

QByteArray MarkOf(TextFileEncoding encoding)
{
    return encoding == TextFileEncoding::Utf16LeBom ? QByteArray("\xFF\xFE", 2)
         : encoding == TextFileEncoding::Utf8Bom    ? QByteArray("\xEF\xBB\xBF")
                                                    : QByteArray();
}

// The lines' texts, decoded without their ends.
std::vector<QString> TextsOf(const std::vector<RawLine>& lines, TextFileEncoding encoding)
{
    const auto decode = MenuLineDecoder(encoding);
    std::vector<QString> out;
    out.reserve(lines.size());
    for (const RawLine& line : lines)
        out.push_back(decode(line.Bytes));
    return out;
}

// Whether `now` is `read` cut short: every line but its last as read, the
// last a beginning of the line read there (a writer that stopped half way).
bool CutShort(const std::vector<QString>& now, const std::vector<QString>& read)
{
    if (now.empty() || now.size() > read.size())
        return false;
    const size_t last = now.size() - 1;
    for (size_t i = 0; i < last; ++i)
        if (now[i] != read[i])
            return false;
    // A character cut in two decodes as a replacement character.
    QString part = now[last];
    while (part.endsWith(QChar(QChar::ReplacementCharacter)))
        part.chop(1);
    return read[last].startsWith(part) && (now.size() < read.size() || now[last] != read[last]);
}

std::vector<std::pair<int, int>> MatchTexts(const std::vector<QString>& a, const std::vector<QString>& b)
{
    std::vector<size_t> ha(a.size());
    std::vector<size_t> hb(b.size());
    for (size_t i = 0; i < a.size(); ++i)
        ha[i] = qHash(a[i]);
    for (size_t j = 0; j < b.size(); ++j)
        hb[j] = qHash(b[j]);
    return MatchSequences(ha, hb, [&](int i, int j) { return a[size_t(i)] == b[size_t(j)]; });
}

// Which lines of `lines` are the same bytes as a line of `other`, in order:
// for each line its match in `other`, -1 for none.
std::vector<int> SameLines(const std::vector<RawLine>& lines, const std::vector<RawLine>& other)
{
    std::vector<size_t> ha(lines.size());
    std::vector<size_t> hb(other.size());
    for (size_t i = 0; i < lines.size(); ++i)
        ha[i] = qHash(lines[i].Bytes);
    for (size_t j = 0; j < other.size(); ++j)
        hb[j] = qHash(other[j].Bytes);
    std::vector<int> of(lines.size(), -1);
    for (const auto& [i, j] : MatchSequences(ha, hb, [&](int i, int j) { return lines[size_t(i)].Bytes == other[size_t(j)].Bytes; }))
        of[size_t(i)] = j;
    return of;
}

} // namespace

MenuDocument::OurLines MenuDocument::WriteLines(const std::vector<Entry>& entries, const std::vector<PlanLine>& plan,
                                                TextFileEncoding encoding, const QString& lineEnd) const
{
    OurLines out;
    const QByteArray end = EncodeMenuText(lineEnd, encoding, nullptr);
    // Lines kept from the file take the new form only where it changed.
    const bool recode = encoding != m_Base.Encoding;
    const bool newEnds = recode || lineEnd != m_LineEnd;
    out.Lines.reserve(plan.size());
    out.EntryAt.assign(entries.size(), -1);
    for (const PlanLine& line : plan) {
        if (line.kind == PlanLine::Raw) {
            if (line.entry >= 0)
                out.EntryAt[size_t(line.entry)] = int(out.Lines.size());
            RawLine raw = m_Base.Lines[size_t(line.index)];
            if (recode)
                raw.Bytes = EncodeMenuText(DecodeMenuText(raw.Bytes, m_Base.Encoding), encoding, &out.Missing);
            if (newEnds && !raw.End.isEmpty())
                raw.End = end;
            out.Lines.push_back(std::move(raw));
            continue;
        }
        const Entry& entry = entries[size_t(line.index)];
        if (entry.BlankBefore)
            out.Lines.push_back({QByteArray(), end});
        out.EntryAt[size_t(line.index)] = int(out.Lines.size());
        out.Lines.push_back({EncodeMenuText(entry.Text, encoding, &out.Missing), end});
        if (entry.BlankAfter)
            out.Lines.push_back({QByteArray(), end});
    }
    // The file's last line may have had no end: it gets one when lines follow.
    for (size_t i = 0; i + 1 < out.Lines.size(); ++i)
        if (out.Lines[i].End.isEmpty())
            out.Lines[i].End = end;
    return out;
}

void MenuDocument::Commit(const QString& strFile, MenuFileLines written, const QByteArray& bytes,
                          std::vector<Entry>& entries, const std::vector<int>& entryAt)
{
    mblnDocumentChanged = false;
    mblnDocumentHasFile = true;
    FileEncoding = written.Encoding;
    gblnHadUtf8Mark = FileEncoding == TextFileEncoding::Utf8Bom;
    m_LineEnd = MostUsedLineEnd(written);
    std::vector<ReadEntry> matched;
    matched.reserve(entries.size());
    for (size_t e = 0; e < entries.size(); ++e)
        matched.push_back({std::move(entries[e].Sig), entryAt[e]});
    m_BaseSaveMode = SaveMode;
    Rebase(std::move(written), bytes, std::move(matched), strFile);
}

SaveOutcome MenuDocument::SaveMenuFile(const QString& strFile, int lngSaveMode)
{
    SaveMode = lngSaveMode;
    m_Window.ProgressStart(GetResourceString(kSavingText), m_Tree.count());
    const auto finish = [this](SaveOutcome outcome) {
        m_Window.ProgressFinish();
        m_Window.SetSaveButtonImage();
        return outcome;
    };
    const auto fail = [&](const QString& reason) {
        m_Window.ProgressFinish();
        platform::ui::msgBox(InsertText(GetResourceString(kCannotSaveText), strFile) + kCrLf + kCrLf + reason,
                             platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical);
        m_Window.SetSaveButtonImage();
        return SaveOutcome::Failed;
    };
    // Questions are asked with the progress window closed.
    const auto ask = [&](const auto& question) {
        m_Window.ProgressFinish();
        const auto answer = question();
        m_Window.ProgressStart(GetResourceString(kSavingText), m_Tree.count());
        return answer;
    };
    const auto join = [](const OurLines& lines, TextFileEncoding encoding, const QByteArray& mark) {
        MenuFileLines file;
        file.Encoding = encoding;
        file.Mark = mark;
        file.Lines = lines.Lines;
        return file;
    };
    m_IndentComments = IndentCommentsSetting();
    std::vector<Entry> entries = BuildMenuLines();
    const std::vector<PlanLine> plan = PlanLines(entries);

    if (!m_HasBase || !SameFile(strFile, m_BaseFile)) {
        // A new document or another file: written whole. A document read
        // keeps its file's encoding; a new one takes that of the last read.
        TextFileEncoding encoding = m_Base.Encoding;
        QByteArray mark = m_Base.Mark;
        if (!m_HasBase) {
            encoding = FileEncoding == TextFileEncoding::Utf16LeBom ? TextFileEncoding::Utf16LeBom
                     : gblnHadUtf8Mark                              ? TextFileEncoding::Utf8Bom
                     : gblnUseUtf8                                  ? TextFileEncoding::Utf8
                                                                    : TextFileEncoding::Ansi;
            mark = MarkOf(encoding);
        }
        OurLines ours = WriteLines(entries, plan, encoding, m_LineEnd);
        if (encoding == TextFileEncoding::Ansi && !ours.Missing.isEmpty()
            && !ask([&] { return ConfirmAnsiLoss(ours.Missing, QStringLiteral("the menu")); }))
            return finish(SaveOutcome::Cancelled);
        MenuFileLines written = join(ours, encoding, mark);
        const QByteArray bytes = JoinMenuFile(written);
        if (const platform::Result<> done = platform::writeFileAtomic(strFile, bytes); !done)
            return fail(done.error());
        Commit(strFile, std::move(written), bytes, entries, ours.EntryAt);
        m_Window.AddRecentFile(strFile);
        return finish(SaveOutcome::Saved);
    }

    // The file read: read again, compared and written under the lock the
    // INI engine takes, so no other writer's change falls between. The lock
    // is let go for every question and the file read again after it.
    QString lossAccepted;   // characters the user let the code page lose
    bool decided = false;   // the user answered about the file as `decidedOn`
    OtherChange decidedWhat = OtherChange::Entries;
    ClashAnswer decision = ClashAnswer::Cancel;
    std::optional<QByteArray> decidedOn;
    std::vector<QString> decidedTexts;
    // The lines of the last write, committed once it is on disk.
    struct Written {
        MenuFileLines Lines;
        QByteArray Bytes;
        std::vector<int> EntryAt;
    };
    std::optional<Written> written;
    const auto toAsk = [&](std::function<bool()> question) {
        return RewriteStep::Ask([&ask, question = std::move(question)] { return ask(question); });
    };
    const platform::Result<RewriteOutcome> saved = RewriteUnderLock(strFile, [&](const std::optional<QByteArray>& now) {
        written.reset();
        // Our lines in a form, written; the characters the code page
        // lacks asked about first.
        const auto lossToAsk = [&](const OurLines& ours, TextFileEncoding encoding) {
            if (encoding != TextFileEncoding::Ansi || ours.Missing.isEmpty())
                return false;
            for (const QChar ch : ours.Missing)
                if (!lossAccepted.contains(ch))
                    return true;
            return false;
        };
        const auto askLoss = [&](const QString& missing) {
            return toAsk([&, missing] {
                if (!ConfirmAnsiLoss(missing, QStringLiteral("the menu")))
                    return false;
                lossAccepted += missing;
                return true;
            });
        };
        const auto write = [&](const OurLines& ours, MenuFileLines lines) {
            QByteArray bytes = JoinMenuFile(lines);
            written = Written{std::move(lines), bytes, ours.EntryAt};
            return RewriteStep::Write(std::move(bytes));
        };
        // The whole document in the form of the lines read.
        const auto writeOurs = [&] {
            OurLines ours = WriteLines(entries, plan, m_Base.Encoding, m_LineEnd);
            if (lossToAsk(ours, m_Base.Encoding))
                return askLoss(ours.Missing);
            return write(ours, join(ours, m_Base.Encoding, m_Base.Mark));
        };

        if (now && *now == m_BaseBytes)
            return writeOurs();
        if (!now
            || (!m_Base.Lines.empty() && SplitMenuFile(*now, m_Base.Encoding == TextFileEncoding::Utf8).Lines.empty())) {
            // Deleted or emptied: no line of it is a clash; the whole
            // document is written or nothing.
            const OtherChange what = now ? OtherChange::FileEmptied : OtherChange::FileDeleted;
            if (decided && decidedWhat == what)
                return writeOurs();
            return toAsk([&, what, seen = now] {
                SectionClash clash;
                clash.File = strFile;
                clash.What = what;
                decided = true;
                decidedWhat = what;
                decidedOn = seen;
                decision = AskClash ? AskClash(clash) : ClashAnswer::Cancel;
                return decision == ClashAnswer::Overwrite;
            });
        }
        const std::vector<QString> readTexts = TextsOf(m_Base.Lines, m_Base.Encoding);
        MenuFileLines theirs = SplitMenuFile(*now, m_Base.Encoding == TextFileEncoding::Utf8);
        std::vector<QString> theirTexts = TextsOf(theirs.Lines, theirs.Encoding);
        if (theirTexts != readTexts && theirs.Mark.isEmpty()) {
            // Without a mark the file may have gone from ANSI to
            // UTF-8 or back with nothing else changed.
            MenuFileLines other = SplitMenuFile(*now, m_Base.Encoding != TextFileEncoding::Utf8);
            std::vector<QString> otherTexts = TextsOf(other.Lines, other.Encoding);
            if (otherTexts == readTexts) {
                theirs = std::move(other);
                theirTexts = std::move(otherTexts);
            }
        }
        const QString theirEnd = MostUsedLineEnd(theirs);
        const bool formRewritten
            = theirs.Encoding != m_Base.Encoding || theirs.Mark != m_Base.Mark || theirEnd != m_LineEnd;
        if (theirTexts == readTexts) {
            // Only its line ends, mark or encoding changed: no content
            // change. The lines read take the file's new form and our
            // changes go onto them.
            FileEncoding = theirs.Encoding;
            gblnHadUtf8Mark = FileEncoding == TextFileEncoding::Utf8Bom;
            m_LineEnd = theirEnd;
            m_Base = std::move(theirs);
            m_BaseBytes = *now;
            return writeOurs();
        }
        if (CutShort(theirTexts, readTexts)) {
            // As a writer that stopped half way leaves it: not the
            // other program's version of the menu.
            if (decided && decidedWhat == OtherChange::FileTruncated && decidedOn == now)
                return writeOurs();
            return toAsk([&, seen = now] {
                SectionClash clash;
                clash.File = strFile;
                clash.What = OtherChange::FileTruncated;
                decided = true;
                decidedWhat = OtherChange::FileTruncated;
                decidedOn = seen;
                decision = AskClash ? AskClash(clash) : ClashAnswer::Cancel;
                return decision == ClashAnswer::Overwrite;
            });
        }
        // The other program changed the menu. Its structure is one
        // unit: theirs or ours, never lines of both.
        const OurLines ours = WriteLines(entries, plan, m_Base.Encoding, m_LineEnd);
        const bool oursChanged = ours.Lines.size() != m_Base.Lines.size()
                              || !std::equal(ours.Lines.begin(), ours.Lines.end(), m_Base.Lines.begin(),
                                             [](const RawLine& a, const RawLine& b) {
                                                 return a.Bytes == b.Bytes && a.End == b.End;
                                             });
        const std::vector<QString> ourTexts = TextsOf(ours.Lines, m_Base.Encoding);
        const bool asked = decided && decidedWhat == OtherChange::Entries
                        && (decision == ClashAnswer::KeepTheirs || decidedTexts == theirTexts);
        if (!oursChanged || (asked && decision == ClashAnswer::KeepTheirs)) {
            // Theirs stays; the tree is read from it again.
            return RewriteStep::Nothing();
        }
        if (ourTexts == theirTexts) {
            // Both made the same menu: the file is ours as it stands.
            return write(ours, std::move(theirs));
        }
        if (asked) {
            // Overwrite: our lines in the file's form now, each
            // line the file holds as ours keeping its bytes.
            OurLines mine = formRewritten ? WriteLines(entries, plan, theirs.Encoding, theirEnd) : ours;
            if (lossToAsk(mine, theirs.Encoding))
                return askLoss(mine.Missing);
            const std::vector<int> same = SameLines(mine.Lines, theirs.Lines);
            for (size_t i = 0; i < same.size(); ++i)
                if (same[i] >= 0 && (!theirs.Lines[size_t(same[i])].End.isEmpty() || i + 1 == same.size()))
                    mine.Lines[i] = theirs.Lines[size_t(same[i])];
            return write(mine, join(mine, theirs.Encoding, theirs.Mark));
        }
        SectionClash clash;
        clash.File = strFile;
        clash.What = OtherChange::Entries;
        clash.FormRewritten = formRewritten;
        clash.Count = 0;
        // What the other program changed against the file read: its lines
        // counted, the first named by its place in its file, with our line
        // at that place (none where it only added lines).
        const auto ourLineAt = [&](int r) {
            int ra = -1;
            int oa = -1;
            const auto at = [&](int next) {
                const int k = oa + (r - ra);
                return k < next ? ourTexts[size_t(k)] : QString();
            };
            for (const auto& [x, y] : MatchTexts(readTexts, ourTexts)) {
                if (x == r)
                    return ourTexts[size_t(y)];
                if (x > r)
                    return at(y);
                ra = x;
                oa = y;
            }
            return at(int(ourTexts.size()));
        };
        int a = 0;
        int b = 0;
        const auto pairs = MatchTexts(readTexts, theirTexts);
        for (size_t p = 0; p <= pairs.size(); ++p) {
            const int i = p < pairs.size() ? pairs[p].first : int(readTexts.size());
            const int j = p < pairs.size() ? pairs[p].second : int(theirTexts.size());
            if (i > a || j > b) {
                if (clash.Count == 0) {
                    clash.Section = GetResourceString(kLineText) + QLatin1Char(' ') + QString::number(b + 1);
                    ClashEntry entry;
                    entry.Section = clash.Section;
                    entry.Theirs = j > b ? theirTexts[size_t(b)] : QString();
                    entry.Ours = i > a ? ourLineAt(a) : QString();
                    // A line they deleted is named by its text as read.
                    entry.Name = TrimBlanksAndTabs(entry.Theirs.isNull() ? readTexts[size_t(a)] : entry.Theirs);
                    clash.Entries.push_back(entry);
                }
                clash.Count += std::max(i - a, j - b);
            }
            a = i + 1;
            b = j + 1;
        }
        return toAsk([&, clash, seen = std::move(theirTexts)]() mutable {
            decided = true;
            decidedWhat = OtherChange::Entries;
            decidedTexts = std::move(seen);
            decision = AskClash ? AskClash(clash) : ClashAnswer::Cancel;
            return decision != ClashAnswer::Cancel;
        });
    });
    if (!saved)
        return fail(saved.error());
    if (*saved == RewriteOutcome::Cancelled)
        return finish(SaveOutcome::Cancelled);
    if (*saved == RewriteOutcome::Written)
        Commit(strFile, std::move(written->Lines), written->Bytes, entries, written->EntryAt);

    m_Window.AddRecentFile(strFile);
    if (*saved == RewriteOutcome::Unchanged) {
        // The file is not what the tree makes: the document is read from it
        // again, as File > Open would.
        mblnDocumentChanged = false;
        mblnDocumentHasFile = true;
        m_Window.ProgressFinish();
        m_Window.ReopenFile(strFile);
        m_Window.SetSaveButtonImage();
        return SaveOutcome::Saved;
    }
    return finish(SaveOutcome::Saved);
}

// ---- Catalogue reload ---------------------------------------------------

std::vector<std::pair<Node, QString>> MenuDocument::NoteCommandItems() const
{
    std::vector<std::pair<Node, QString>> noted;
    for (const Node& node : m_Tree.nodes()) {
        if (!HasTag(node, TagCommand))
            continue;
        const int row = NodeKeyRow(node->key());
        if (row >= 0)
            noted.emplace_back(node, m_Catalogue.GetCommandName(row));
    }
    return noted;
}

void MenuDocument::RebindCommandItems(const std::vector<std::pair<Node, QString>>& noted)
{
    for (const auto& [node, name] : noted) {
        if (!node || !node->isValid())
            continue;
        const QString key = node->key();
        // The key keeps its counter ("cm_" and the number) and takes the new row.
        const QString counter = key.left(key.indexOf(QLatin1Char(';')) + 1);
        const int row = m_Catalogue.FindCommand(name);
        const QString newKey = row >= 0 ? counter + QString::number(row) : QLatin1Char('x') + counter + name;
        if (!node->setKey(newKey))
            node->setKey(QLatin1Char('x') + MakeNodeKey(name));
    }
}

} // namespace drusk
