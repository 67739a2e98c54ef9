#include "drusk/mMenuFile.h"

#include <QStringBuilder>

#include "common/AnsiText.h"
#include "common/cProfile.h"
#include "common/mEntryMerge.h"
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

#include <QHash>

#include <algorithm>
#include <map>
#include <optional>
#include <type_traits>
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

namespace {

// The key suffix of a comment block read from a header line: the block
// owns that line whatever its caption.
const QLatin1String kHeaderReadSuffix("...");

bool HeaderRead(const QString& key)
{
    return key.contains(QLatin1Char(';')) && GetKeySuffix(key) == kHeaderReadSuffix;
}

} // namespace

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

QString MenuDocument::MakeCommandNodeKey(const QString& command)
{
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

// The menu tree's nodes, as the walk over a menu sees them.
struct MenuDocument::NodeShape {
    using Handle = Node;
    Node root;
    const std::unordered_map<Node, int>* origins = nullptr;
    void note(const Node& node, Entry& entry) const
    {
        entry.Node = node;
        if (!origins)
            return;
        const auto it = origins->find(node);
        entry.Origin = it == origins->end() ? -1 : it->second;
    }
    std::vector<Node> top() const { return root->childNodes(); }
    std::vector<Node> children(const Node& node) const { return node->childNodes(); }
    QString tag(const Node& node) const { return TagOf(node); }
    QString text(const Node& node) const { return node->text(); }
    QString key(const Node& node) const { return node->key(); }
    std::pair<int, int> lines(const Node&) const { return {-1, -1}; }
};

// Items read from lines, with the line each came from.
struct MenuDocument::ItemShape {
    using Handle = int;
    ItemShape(const std::vector<ReadItem>& items, const std::vector<QString>& keys)
        : m_Items(items)
        , m_Keys(keys)
        , m_First(items.size() + 1, -1)
        , m_Last(items.size() + 1, -1)
        , m_Next(items.size(), -1)
    {
        const int root = int(items.size());
        for (int k = 0; k < root; ++k) {
            const int parent = items[size_t(k)].Parent < 0 ? root : items[size_t(k)].Parent;
            if (m_Last[size_t(parent)] < 0)
                m_First[size_t(parent)] = k;
            else
                m_Next[size_t(m_Last[size_t(parent)])] = k;
            m_Last[size_t(parent)] = k;
        }
    }
    std::vector<int> top() const { return children(int(m_Items.size())); }
    std::vector<int> children(int item) const
    {
        std::vector<int> out;
        for (int child = m_First[size_t(item)]; child >= 0; child = m_Next[size_t(child)])
            out.push_back(child);
        return out;
    }
    const QString& tag(int item) const { return m_Items[size_t(item)].Tag; }
    const QString& text(int item) const { return m_Items[size_t(item)].Text; }
    const QString& key(int item) const { return m_Keys[size_t(item)]; }
    std::pair<int, int> lines(int item) const { return {m_Items[size_t(item)].Line, m_Items[size_t(item)].EndLine}; }
    void note(int, Entry&) const {}

private:
    const std::vector<ReadItem>& m_Items;
    const std::vector<QString>& m_Keys;
    std::vector<int> m_First, m_Last, m_Next;
};

template <class Shape>
void MenuDocument::WalkEntries(const Shape& shape, bool made, std::vector<Entry>* out,
                               std::vector<ReadEntry>* read, std::vector<typename Shape::Handle>* handles) const
{
    const bool stepping = made && !read && std::is_same_v<Shape, NodeShape>;
    const QString commentsCaption = GetResourceString(kCommentsText);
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
    const auto text = [made](const auto& build) { return made ? QString(build()) : QString(); };
    // A blank line the writer puts before a comment block without header
    // goes before the block's first line.
    bool blankNext = false;
    using Handle = typename Shape::Handle;
    const auto add = [&](Entry entry, const Handle& handle, bool own = true) {
        entry.BlankBefore = entry.BlankBefore || blankNext;
        blankNext = false;
        if (handles)
            handles->push_back(handle);
        if (own)
            shape.note(handle, entry);
        if (read)
            read->push_back({std::move(entry.Sig), entry.Raw});
        else
            out->push_back(std::move(entry));
    };

    // The levels being walked, innermost last: menus nest as deep as the
    // file says, so no recursion. Each level's children are taken at once:
    // stepping to a sibling costs a search through them.
    struct Level {
        std::vector<Handle> children;
        std::optional<Handle> popup; // the menu this level is in, if one
        int level;
        bool topOrBlock;
        int position;
    };
    std::vector<Level> stack;
    stack.push_back({shape.top(), std::nullopt, 0, true, 0});
    while (!stack.empty()) {
        if (stack.back().position >= int(stack.back().children.size())) {
            const std::optional<Handle> popup = stack.back().popup;
            const int level = stack.back().level - 1;
            stack.pop_back();
            if (popup)
                add({sig(u'E', level), shape.lines(*popup).second,
                     text([&] { return IndentOf(level) + QStringLiteral("END_POPUP"); }), {}},
                    *popup, false);
            continue;
        }
        Level& top = stack.back();
        const Handle node = top.children[size_t(top.position)];
        const int position = ++top.position;
        const int level = top.level;
        const bool topOrBlock = top.topOrBlock;
        if (stepping)
            m_Window.ProgressIncrease();
        const QString tag = shape.tag(node);
        const int line = shape.lines(node).first;
        const QString indent = made ? IndentOf(level) : QString();
        const QString commentIndent = m_IndentComments != 0 ? indent : QString();
        if (Is(tag, TagSeparator)) {
            add({sig(u'S', level), line, text([&] { return indent + TagSeparator; }), {}}, node);
        } else if (Is(tag, TagStartMenu)) {
            add({sig(u'M', level), line, text([&] { return indent + TagStartMenu; }), {}, true}, node);
        } else if (Is(tag, TagHelpBreak)) {
            add({sig(u'H', level), line, text([&] { return TagHelpBreak; }), {}, true}, node);
        } else if (Is(tag, TagPopup)) {
            const QString caption = shape.text(node);
            add({sig(u'P', level, caption), line,
                 text([&] { return indent + QStringLiteral("POPUP \"") + caption + QLatin1Char('"'); }), {},
                 topOrBlock && position > 1},
                node);
            std::vector<Handle> children = shape.children(node);
            if (!children.empty())
                stack.push_back({std::move(children), node, level + 1, false, 0});
            else
                add({sig(u'E', level), shape.lines(node).second,
                     text([&] { return indent + QStringLiteral("END_POPUP"); }), {}, false, true},
                    node, false);
        } else if (Is(tag, TagCommand)) {
            const QString key = shape.key(node);
            const bool unknown = key.startsWith(QLatin1Char('x'), Qt::CaseInsensitive);
            const QString caption = shape.text(node);
            const QString command = text([&] { return unknown ? KeyCommandText(key) : GetCommandTextBySaveMode(key); });
            add({sig(u'C', level, caption, identityOf(key)), line,
                 text([&] { return indent + QStringLiteral("MENUITEM \"") + caption + QStringLiteral("\", ") + command; }),
                 unknown ? QString() : command},
                node);
        } else if (Is(tag, TagCommentBlock)) {
            blankNext = blankNext || (topOrBlock && position > 1);
            std::vector<Handle> children = shape.children(node);
            const QString caption = shape.text(node);
            // Without its header a block would read back differently when it
            // is empty or its first line begins with "...": keep it then. A
            // header read is the block's too, also with the default caption:
            // it goes with the block and stays while the block does.
            const bool header = !Is(caption, commentsCaption) || children.empty()
                             || shape.text(children.front()).startsWith(QLatin1String("..."))
                             || HeaderRead(shape.key(node));
            if (header)
                add({sig(u'B', level, caption), line,
                     text([&] { return commentIndent + QStringLiteral(";... ") + caption; }), {}},
                    node);
            if (!children.empty())
                stack.push_back({std::move(children), std::nullopt, level + 1, true, 0});
        } else if (Is(tag, TagCommentLine)) {
            const QString comment = shape.text(node);
            add({sig(u'c', level, comment), line, text([&] { return commentIndent + QLatin1Char(';') + comment; }), {}},
                node);
        }
    }
}

MenuDocument::ItemsRead MenuDocument::ReadItems(const MenuFileLines& file, const std::function<void()>& step) const
{
    ItemsRead out;
    const int lineCount = static_cast<int>(file.Lines.size());
    const auto decode = MenuLineDecoder(file.Encoding);
    // At most an item per line.
    out.Items.reserve(size_t(lineCount));
    int currentMenu = -1;
    int commentBlock = -1;
    int depth = 0;
    const QString commentsCaption = GetResourceString(kCommentsText);
    const auto add = [&](int parent, const QString& tag, QString text, int line, QString command = QString()) {
        out.Items.push_back({parent, tag, std::move(text), std::move(command), line, -1});
        return int(out.Items.size()) - 1;
    };

    for (int i = 0; i < lineCount; ++i) {
        if (step)
            step();
        QString line = decode(file.Lines[size_t(i)].Bytes);
        // The blanks before the first line inside a top-level menu are the
        // file's indentation unit.
        const QString leading = depth == 1 && !out.IndentUnit ? LeadingBlanks(line) : QString();
        line = TrimBlanksAndTabs(std::move(line));
        if (line.isEmpty())
            continue;
        // The first command named by number, name or code sets how the save
        // names commands.
        if (!out.SaveModeCommand && line.startsWith(QLatin1String("menuitem"), Qt::CaseInsensitive)
            && !Is(line, TagSeparator)) {
            QString command = GetMenuItemCommand(line);
            if (!command.startsWith(QLatin1String("em_"), Qt::CaseInsensitive))
                out.SaveModeCommand = std::move(command);
        }

        if (line.startsWith(QLatin1Char(';'))) {
            QString comment = std::move(line);
            comment.remove(0, 1);
            if (Settings.CommentsInGroup != 1) {
                add(currentMenu, TagCommentLine, std::move(comment), i);
            } else if (commentBlock >= 0) {
                add(commentBlock, TagCommentLine, std::move(comment), i);
            } else if (comment.startsWith(QLatin1String("..."))) {
                // The header's caption keeps its first letter also without
                // the blank the writer puts after the dots.
                commentBlock = add(currentMenu, TagCommentBlock, comment.mid(3).trimmed(), i);
            } else {
                commentBlock = add(currentMenu, TagCommentBlock, commentsCaption, -1);
                add(commentBlock, TagCommentLine, std::move(comment), i);
            }
            continue;
        }

        commentBlock = -1;
        if (depth == 1 && !out.IndentUnit && !line.startsWith(QLatin1String("end_popup"), Qt::CaseInsensitive))
            out.IndentUnit = leading;
        bool valid = true;
        if (Is(line, TagSeparator)) {
            add(currentMenu, TagSeparator, Settings.SeparatorCaption, i);
        } else if (Is(line, TagStartMenu)) {
            add(currentMenu, TagStartMenu, GetResourceString(kStartMenuText), i);
        } else if (Is(line, TagHelpBreak)) {
            add(currentMenu, TagHelpBreak, GetResourceString(kHelpBreakText), i);
        } else if (line.startsWith(QLatin1String("popup"), Qt::CaseInsensitive)) {
            auto caption = GetQuotedCaption(line);
            if (caption) {
                if (depth >= kMaxMenuDepth) {
                    out.TooDeep = true;
                    return out;
                }
                currentMenu = add(currentMenu, TagPopup, std::move(*caption), i);
                ++depth;
            } else {
                valid = false;
            }
        } else if (line.startsWith(QLatin1String("end_popup"), Qt::CaseInsensitive)) {
            // At the top level there is no menu to close: the line stays in
            // the file as it is, like every line the reader cannot use.
            valid = currentMenu >= 0;
            if (valid) {
                out.Items[size_t(currentMenu)].EndLine = i;
                currentMenu = out.Items[size_t(currentMenu)].Parent;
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
                QString command = GetMenuItemCommand(line);
                // The caption is cut from the line in place, and given a
                // block of its own size only where the rest was a good part.
                line.truncate(close);
                line.remove(0, open + 1);
                if (line.capacity() > line.size() + line.size() / 4)
                    line.squeeze();
                add(currentMenu, TagCommand, std::move(line), i, std::move(command));
            }
        } else {
            valid = false;
        }
        if (!valid && out.InvalidCount++ == 0) {
            out.FirstInvalid = i;
            out.FirstInvalidText = line;
        }
    }
    out.OpenMenu = currentMenu;
    return out;
}

bool MenuDocument::ParseMenuFile(const QString& strFile, bool blnQuietInvalidLines)
{
    m_Origins.clear();
    m_Successors.clear();
    m_Carried.clear();
    // Nodes of a save carried to this read: this read only.
    const std::vector<std::pair<int, Node>> carry = std::move(m_Carry);
    m_Carry.clear();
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

    m_Window.ProgressStart(GetResourceString(kReadingText), lineCount - 1);
    m_Tree.clear();
    m_EmNames.clear();
    m_EmSeen.clear();
    mtvSelectedNode.reset();
    ItemsRead read = ReadItems(file, [this] { m_Window.ProgressIncrease(); });
    if (read.TooDeep) {
        m_Window.ProgressFinish();
        platform::ui::msgBox(GetResourceString(kCannotOpenText) + QLatin1Char(' ') + strFile + kCrLf + kCrLf
                                 + InsertText(GetResourceString(kTooDeepText), QString::number(kMaxMenuDepth)),
                             platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical);
        m_Window.NewDocument();
        return false;
    }

    // The whole menu goes into the view in one step once it is read, not
    // one notification of the view per item.
    m_Tree.beginBatch();
    m_Tree.reserve(int(read.Items.size()) + 1);
    mtvRootNode = AddNode({}, MakeNodeKey(QString()), GetResourceString(kRootText), TagRoot);
    std::vector<Node> nodes;
    nodes.reserve(read.Items.size());
    std::vector<QString> keys;
    keys.reserve(read.Items.size());
    for (const ReadItem& item : read.Items) {
        const Node& parent = item.Parent < 0 ? mtvRootNode : nodes[size_t(item.Parent)];
        QString key = item.Tag == TagCommand ? MakeCommandNodeKey(item.Command)
                    : item.Tag == TagCommentBlock && item.Line >= 0 ? MakeNodeKey(kHeaderReadSuffix)
                                                                    : MakeNodeKey(QString());
        nodes.push_back(AddNode(parent, key, item.Text, item.Tag));
        keys.push_back(std::move(key));
    }
    mtvCurrentMenuNode = read.OpenMenu < 0 ? mtvRootNode : nodes[size_t(read.OpenMenu)];
    m_Tree.endBatch();
    // One message for all the lines the reader cannot use: they give no
    // node and the save keeps them in the file where they are.
    if (read.InvalidCount > 0 && !blnQuietInvalidLines
        && !ReportInvalidLines(strFile, read.InvalidCount, read.FirstInvalid, read.FirstInvalidText)) {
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
        if (read.SaveModeCommand)
            DetectSaveMode(*read.SaveModeCommand);
    }

    m_IndentUnit = read.IndentUnit;
    m_LineEnd = MostUsedLineEnd(file);
    m_IndentComments = IndentCommentsSetting();
    std::vector<ReadEntry> entries;
    std::vector<int> items;
    WalkEntries(ItemShape(read.Items, keys), false, nullptr, &entries, &items);
    // Each node's entry as read: what the merge knows it by through every edit.
    m_Origins.clear();
    m_Origins.reserve(nodes.size());
    for (size_t e = 0; e < entries.size(); ++e)
        if (entries[e].Sig.Kind != u'E')
            m_Origins[nodes[size_t(items[e])]] = int(e);
    // A save that read the file again: our nodes before it by the lines
    // their entries were written at.
    if (!carry.empty()) {
        QHash<int, Node> byLine;
        for (const auto& [node, e] : m_Origins)
            byLine.insert(entries[size_t(e)].Raw, node);
        for (const auto& [line, before] : carry)
            if (const auto it = byLine.constFind(line); it != byLine.cend()) {
                m_Successors[before] = *it;
                m_Carried.insert(*it);
            }
    }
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

std::vector<MenuDocument::Entry> MenuDocument::BuildMenuLines()
{
    std::vector<Entry> out;
    if (!mtvRootNode || !mtvRootNode->isValid())
        return out;
    // An entry per node below the root and one per menu's END_POPUP.
    size_t popups = 0;
    for (const Node& node : m_Tree.nodes())
        popups += HasTag(node, TagPopup) ? 1 : 0;
    out.reserve(size_t(m_Tree.count()) + popups);
    WalkEntries(NodeShape{mtvRootNode, &m_Origins}, true, &out, nullptr);
    return out;
}

MenuDocument::ItemsRead MenuDocument::ReadLines(const MenuFileLines& file, std::vector<Entry>* entries) const
{
    ItemsRead read = ReadItems(file);
    if (!entries || read.TooDeep)
        return read;
    // Command items and blocks read from a header are keyed as the tree
    // keys them, without a counter.
    std::vector<QString> keys(read.Items.size());
    for (size_t k = 0; k < read.Items.size(); ++k) {
        const ReadItem& item = read.Items[k];
        if (item.Tag == TagCommentBlock && item.Line >= 0)
            keys[k] = QStringLiteral("cm_0;") + kHeaderReadSuffix;
        if (item.Tag != TagCommand)
            continue;
        const int row = m_Catalogue.FindCommand(item.Command);
        keys[k] = row < 0 ? QStringLiteral("xcm_0;") + item.Command : QStringLiteral("cm_0;") + QString::number(row);
    }
    entries->reserve(read.Items.size() + 1);
    WalkEntries(ItemShape(read.Items, keys), true, entries, nullptr);
    return read;
}

size_t MenuDocument::HashOf(const Signature& sig)
{
    return qHashMulti(0, sig.Kind, sig.Level, sig.Text, sig.Identity);
}

namespace {

// How the entries of one side stand to each other, from their kinds and
// levels: which begin an item of a menu (a menu, an item, a separator, a
// marker), which follow a sibling, which come first in their menu, and
// which END_POPUP closes each menu.
template <class Entries>
struct Shapes {
    explicit Shapes(const Entries& entries) : of(entries), close(entries.size(), -1)
    {
        std::vector<size_t> open;
        for (size_t i = 0; i < entries.size(); ++i) {
            const QChar kind = entries[i].Sig.Kind;
            const int level = entries[i].Sig.Level;
            if (kind == u'P') {
                open.push_back(i);
            } else if (kind == u'E') {
                while (!open.empty() && entries[open.back()].Sig.Level > level)
                    open.pop_back();
                if (!open.empty() && entries[open.back()].Sig.Level == level) {
                    close[open.back()] = int(i);
                    open.pop_back();
                }
            }
        }
    }
    QChar kind(size_t i) const { return of[i].Sig.Kind; }
    int level(size_t i) const { return of[i].Sig.Level; }
    // A menu, an item, a separator, STARTMENU or HELP_BREAK; comments are
    // lines like any other here.
    bool unitStart(size_t i) const
    {
        const QChar k = kind(i);
        return k == u'P' || k == u'C' || k == u'S' || k == u'M' || k == u'H';
    }
    // Whether the entry comes right after a sibling: an item or a menu's
    // END_POPUP at its level, or a comment (a comment block's lines stand a
    // level deeper).
    bool afterSibling(size_t i) const
    {
        if (i == 0 || i >= of.size() || !unitStart(i))
            return false;
        const QChar k = kind(i - 1);
        if (k == u'c')
            return level(i - 1) >= level(i);
        return (k == u'E' || k == u'C' || k == u'S' || k == u'M' || k == u'H' || k == u'B') && level(i - 1) == level(i);
    }
    // Whether the entry comes first in its menu (or in the menu bar).
    bool firstInMenu(size_t i) const
    {
        return unitStart(i) && (i == 0 || (kind(i - 1) == u'P' && level(i - 1) + 1 == level(i)));
    }
    const Entries& of;
    std::vector<int> close; // a menu's END_POPUP entry, -1 for others
};

} // namespace

std::vector<MenuDocument::PlanLine> MenuDocument::PlanLines(const std::vector<Entry>& entries,
                                                           const Version& base) const
{
    const std::vector<ReadEntry>& old = *base.Entries;
    const MenuFileLines& lines = *base.Lines;
    const auto decode = MenuLineDecoder(lines.Encoding);
    std::vector<size_t> oldHash(old.size());
    std::vector<size_t> newHash(entries.size());
    for (size_t i = 0; i < old.size(); ++i)
        oldHash[i] = HashOf(old[i].Sig);
    for (size_t i = 0; i < entries.size(); ++i)
        newHash[i] = HashOf(entries[i].Sig);
    auto pairs = MatchSequences(oldHash, newHash, [&](int i, int j) {
        return oldHash[i] == newHash[j] && old[i].Sig == entries[j].Sig;
    });

    // A save mode other than the file's spells the catalogue's commands anew.
    const bool respell = SaveMode != base.SaveMode;
    const auto spelledAsRead = [&](int raw, const Entry& entry) {
        if (!respell || entry.Command.isEmpty())
            return true;
        const QString line = decode(lines.Lines[size_t(raw)].Bytes);
        return Is(GetMenuItemCommand(line), entry.Command);
    };
    const auto blank = [&](int line) {
        return TrimBlanksAndTabs(decode(lines.Lines[size_t(line)].Bytes)).isEmpty();
    };
    // Whether every line between two lines read is blank.
    const auto onlyBlanks = [&](int from, int to) {
        for (int line = from + 1; line < to; ++line)
            if (!blank(line))
                return false;
        return true;
    };
    const Shapes<std::vector<ReadEntry>> was(old);
    const Shapes<std::vector<Entry>> now(entries);
    std::vector<int> oldMatch(old.size(), -1);
    std::vector<int> newMatch(entries.size(), -1);
    std::vector<int> pairOfOld(old.size(), -1);
    for (size_t k = 0; k < pairs.size(); ++k) {
        const auto [i, j] = pairs[k];
        oldMatch[size_t(i)] = j;
        newMatch[size_t(j)] = i;
        pairOfOld[size_t(i)] = int(k);
    }
    // Every END_POPUP reads alike: a menu matched keeps its own where the
    // order allows, so that a menu moved past it takes its own along.
    for (const auto& [i, j] : std::vector(pairs)) {
        const int oldEnd = was.close[size_t(i)];
        const int newEnd = now.close[size_t(j)];
        if (oldEnd < 0 || newEnd < 0 || oldMatch[size_t(oldEnd)] == newEnd)
            continue;
        int k = -1;
        if (oldMatch[size_t(oldEnd)] < 0 && newMatch[size_t(newEnd)] >= 0)
            k = pairOfOld[size_t(newMatch[size_t(newEnd)])];
        else if (oldMatch[size_t(oldEnd)] >= 0 && newMatch[size_t(newEnd)] < 0)
            k = pairOfOld[size_t(oldEnd)];
        if (k < 0)
            continue;
        const size_t at = size_t(k);
        const bool fits = (at == 0 || (pairs[at - 1].first < oldEnd && pairs[at - 1].second < newEnd))
                       && (at + 1 == pairs.size() || (oldEnd < pairs[at + 1].first && newEnd < pairs[at + 1].second));
        if (!fits)
            continue;
        oldMatch[size_t(pairs[at].first)] = -1;
        newMatch[size_t(pairs[at].second)] = -1;
        pairOfOld[size_t(pairs[at].first)] = -1;
        pairs[at] = {oldEnd, newEnd};
        oldMatch[size_t(oldEnd)] = newEnd;
        newMatch[size_t(newEnd)] = oldEnd;
        pairOfOld[size_t(oldEnd)] = k;
    }

    // Moved: an entry gone from one place and one of the same meaning made
    // at another are one entry moved, written with the bytes of its line
    // read; a menu's END_POPUP goes with it.
    std::vector<int> oldMoved(old.size(), -1);
    std::vector<int> newMoved(entries.size(), -1);
    {
        QMultiHash<size_t, int> gone;
        for (size_t i = old.size(); i-- > 0;)
            if (oldMatch[i] < 0 && old[i].Raw >= 0 && was.kind(i) != u'E')
                gone.insert(oldHash[i], int(i));
        const auto pairUp = [&](int i, int j) {
            oldMoved[size_t(i)] = j;
            newMoved[size_t(j)] = i;
        };
        for (size_t j = 0; j < entries.size(); ++j) {
            if (newMatch[j] >= 0 || now.kind(j) == u'E')
                continue;
            for (auto it = gone.find(newHash[j]); it != gone.end() && it.key() == newHash[j]; ++it) {
                const int i = it.value();
                if (!(old[size_t(i)].Sig == entries[j].Sig))
                    continue;
                // Taken out, so that many entries alike are paired in one pass.
                gone.erase(it);
                pairUp(i, int(j));
                const int oldEnd = was.close[size_t(i)];
                const int newEnd = now.close[j];
                if (oldEnd >= 0 && newEnd >= 0 && oldMatch[size_t(oldEnd)] < 0 && newMatch[size_t(newEnd)] < 0
                    && old[size_t(oldEnd)].Raw >= 0)
                    pairUp(oldEnd, newEnd);
                break;
            }
        }
    }

    // Changed in place: between two matched entries, an entry read and one
    // made of the same kind and level, in turn, are one item changed
    // (renamed, another command): made where the old one stood, not
    // deleted. A moved entry is no such item, and none is paired past it:
    // the entries made keep their order.
    std::vector<int> oldRenamed(old.size(), -1);
    {
        size_t o = 0;
        size_t e = 0;
        for (size_t p = 0; p <= pairs.size(); ++p) {
            const size_t po = p < pairs.size() ? size_t(pairs[p].first) : old.size();
            const size_t pe = p < pairs.size() ? size_t(pairs[p].second) : entries.size();
            size_t stop = e;
            while (stop < pe && newMoved[stop] < 0)
                ++stop;
            for (; o < po; ++o) {
                if (old[o].Raw < 0 || oldMoved[o] >= 0)
                    continue;
                if (e < stop && was.kind(o) == now.kind(e) && was.level(o) == now.level(e))
                    oldRenamed[o] = int(e++);
            }
            o = po + 1;
            e = pe + 1;
        }
    }

    // The file's own spacing. Lines between two entries stay as they are,
    // but for the blank lines between siblings: an item taken out takes the
    // blank lines on one side of it along (those before it, or after it
    // when it came first), so none pile up where it was; an item moved
    // brings them to its new place. Between siblings where the file has no
    // lines, an item made anew gets the blank lines the file puts between
    // siblings at that level (the most usual), or the writer's own where it
    // has none to learn from.
    const bool ownSpacing = !old.empty();
    std::vector<bool> dropped(lines.Lines.size(), false);
    std::vector<bool> travelling(lines.Lines.size(), false);
    std::map<int, std::vector<int>> carried; // an entry moved: the blank lines it brings
    std::map<int, std::vector<int>> spacing; // a level: its usual blank lines between siblings
    if (ownSpacing) {
        std::map<int, std::map<int, std::pair<int, int>>> seen; // level: blank count: (times, first line after)
        for (size_t i = 1; i < old.size(); ++i) {
            const int before = old[i - 1].Raw;
            const int at = old[i].Raw;
            if (!was.afterSibling(i) || before < 0 || at < 0 || !onlyBlanks(before, at))
                continue;
            auto& counts = seen[was.level(i)];
            auto [it, added] = counts.try_emplace(at - before - 1, 0, before + 1);
            ++it->second.first;
        }
        for (const auto& [level, counts] : seen) {
            auto best = counts.begin();
            for (auto it = counts.begin(); it != counts.end(); ++it)
                if (it->second.first > best->second.first
                    || (it->second.first == best->second.first && it->second.second < best->second.second))
                    best = it;
            std::vector<int>& gap = spacing[level];
            for (int line = best->second.second; line < best->second.second + best->first; ++line)
                gap.push_back(line);
        }
        // What goes from its place: runs of entries neither matched nor changed in place.
        for (size_t s = 0; s < old.size();) {
            if (oldMatch[s] >= 0 || oldRenamed[s] >= 0) {
                ++s;
                continue;
            }
            size_t t = s;
            while (t + 1 < old.size() && oldMatch[t + 1] < 0 && oldRenamed[t + 1] < 0)
                ++t;
            int first = -1;
            int last = -1;
            for (size_t k = s; k <= t; ++k)
                if (old[k].Raw >= 0) {
                    first = first < 0 ? old[k].Raw : first;
                    last = old[k].Raw;
                }
            std::optional<std::pair<int, int>> gap; // the blank lines taken along: between two lines
            if (first >= 0 && was.afterSibling(s) && old[s - 1].Raw >= 0 && onlyBlanks(old[s - 1].Raw, first))
                gap = std::make_pair(old[s - 1].Raw, first);
            else if (first >= 0 && !was.afterSibling(s) && was.unitStart(s) && t + 1 < old.size()
                     && was.afterSibling(t + 1) && was.level(t + 1) == was.level(s) && old[t + 1].Raw >= 0
                     && onlyBlanks(last, old[t + 1].Raw))
                gap = std::make_pair(last, old[t + 1].Raw);
            if (gap) {
                std::vector<int> taken;
                for (int line = gap->first + 1; line < gap->second; ++line) {
                    dropped[size_t(line)] = true;
                    taken.push_back(line);
                }
                if (oldMoved[s] >= 0)
                    carried[oldMoved[s]] = std::move(taken);
            }
            s = t + 1;
        }
    }
    // Two entries moved together that stood one after the other keep the
    // lines between them: they go along, and are no longer where they were.
    const auto movedTogether = [&](size_t j) {
        if (j == 0 || newMoved[j] < 0 || newMoved[j - 1] < 0 || newMoved[j] <= newMoved[j - 1])
            return false;
        for (int k = newMoved[j - 1] + 1; k < newMoved[j]; ++k)
            if (old[size_t(k)].Raw >= 0)
                return false;
        return true;
    };
    for (size_t j = 1; j < entries.size(); ++j)
        if (movedTogether(j))
            for (int line = old[size_t(newMoved[j - 1])].Raw + 1; line < old[size_t(newMoved[j])].Raw; ++line)
                travelling[size_t(line)] = true;

    std::vector<PlanLine> plan;
    plan.reserve(lines.Lines.size() + entries.size());
    int next = 0; // the first line read not yet planned
    bool lastDeleted = false;
    // Lines between two lines of entries stay where they are: a line the
    // reader could not use always (the user's text, which only they may
    // take out), a blank line unless both its neighbours are deleted (then
    // it was the spacing of what went) or it went with a sibling.
    const auto keepUpTo = [&](int line, bool betweenDeleted) {
        for (; next < line; ++next)
            if (!dropped[size_t(next)] && !travelling[size_t(next)] && (!betweenDeleted || !blank(next)))
                plan.push_back({PlanLine::Raw, next, -1});
    };
    // Blank lines between siblings: those given, or the writer's one where
    // the file gives none.
    const auto addGap = [&](const std::vector<int>* gap, bool writers) {
        if (gap) {
            for (const int line : *gap)
                plan.push_back({PlanLine::Raw, line, -1});
        } else if (writers) {
            plan.push_back({PlanLine::Blank, -1, -1});
        }
    };
    const auto gapFor = [&](size_t j, bool writers) {
        if (const auto it = carried.find(int(j)); it != carried.end())
            return addGap(&it->second, false);
        const auto usual = spacing.find(now.level(j));
        addGap(usual != spacing.end() ? &usual->second : nullptr, writers);
    };
    // The entries made in [from, to), `to` the entry matched next (or the end).
    const auto addMade = [&](size_t from, size_t to) {
        for (size_t j = from; j < to; ++j) {
            if (movedTogether(j)) {
                for (int line = old[size_t(newMoved[j - 1])].Raw + 1; line < old[size_t(newMoved[j])].Raw; ++line)
                    plan.push_back({PlanLine::Raw, line, -1});
            } else if (ownSpacing && now.afterSibling(j)) {
                gapFor(j, entries[j].BlankBefore || entries[j - 1].BlankAfter);
            }
            const int raw = newMoved[j] >= 0 ? old[size_t(newMoved[j])].Raw : -1;
            if (raw >= 0 && spelledAsRead(raw, entries[j]))
                plan.push_back({PlanLine::Raw, raw, int(j), false, false, true});
            else
                plan.push_back({PlanLine::Made, int(j), int(j), false, ownSpacing});
        }
        // Made first in its menu, before a sibling the file has: the blank
        // lines between them come after it.
        if (ownSpacing && from < to && to < entries.size() && now.firstInMenu(from) && now.afterSibling(to)
            && newMatch[to] >= 0)
            gapFor(from, entries[to].BlankBefore || entries[to - 1].BlankAfter);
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
            const bool changed = oldRenamed[o] >= 0;
            keepUpTo(raw, lastDeleted && !changed);
            next = raw + 1;
            lastDeleted = !changed;
            if (changed) {
                plan.push_back({PlanLine::Made, oldRenamed[o], oldRenamed[o], true});
                e = size_t(oldRenamed[o]) + 1;
            }
            ++o;
        }
        // Made first in its menu: after the lines that open the menu, right
        // before the sibling that now follows it.
        bool last = true;
        for (size_t j = e; j < pe && last; ++j)
            last = now.level(j) >= now.level(e);
        last = last && ownSpacing && p < pairs.size() && e < pe && now.firstInMenu(e) && now.afterSibling(pe)
            && now.level(pe) == now.level(e);
        if (!last)
            addMade(e, pe);
        if (p == pairs.size())
            break;
        const int raw = old[po].Raw;
        if (raw < 0) {
            if (last)
                addMade(e, pe);
            plan.push_back({PlanLine::Missing, int(pe), int(pe)});
        } else {
            keepUpTo(raw, false);
            next = raw + 1;
            lastDeleted = false;
            if (last)
                addMade(e, pe);
            if (spelledAsRead(raw, entries[pe]))
                plan.push_back({PlanLine::Raw, raw, int(pe)});
            else
                plan.push_back({PlanLine::Made, int(pe), int(pe), false, ownSpacing});
        }
        o = po + 1;
        e = pe + 1;
    }
    keepUpTo(int(lines.Lines.size()), false);

    // A line the file lacks (the END_POPUP of a menu it left open) stays
    // missing unless a line made anew or moved comes after it.
    bool madeAfter = false;
    for (auto it = plan.rbegin(); it != plan.rend(); ++it) {
        if (it->kind == PlanLine::Made || it->moved)
            madeAfter = true;
        else if (it->kind == PlanLine::Missing && madeAfter)
            it->kind = PlanLine::Made;
    }
    std::erase_if(plan, [](const PlanLine& line) { return line.kind == PlanLine::Missing; });

    // An END_POPUP the reader found outside every menu stays where it was
    // unless the lines around it now put it inside one, where it would close
    // that menu: then it waits for the top level.
    std::vector<PlanLine> placed;
    placed.reserve(plan.size());
    std::vector<PlanLine> waiting;
    int depth = 0;
    for (const PlanLine& line : plan) {
        if (line.entry >= 0) {
            const QChar kind = entries[size_t(line.entry)].Sig.Kind;
            depth += kind == u'P' ? 1 : kind == u'E' ? -1 : 0;
            placed.push_back(line);
            if (depth == 0 && !waiting.empty()) {
                placed.insert(placed.end(), waiting.begin(), waiting.end());
                waiting.clear();
            }
            continue;
        }
        if (depth > 0 && line.kind == PlanLine::Raw
            && TrimBlanksAndTabs(decode(lines.Lines[size_t(line.index)].Bytes))
                   .startsWith(QLatin1String("end_popup"), Qt::CaseInsensitive))
            waiting.push_back(line);
        else
            placed.push_back(line);
    }
    placed.insert(placed.end(), waiting.begin(), waiting.end());
    return placed;
}

QStringList MenuDocument::BuildLines()
{
    m_IndentComments = IndentCommentsSetting();
    const std::vector<Entry> entries = BuildMenuLines();
    // In UTF-8, so that no character is lost on the way.
    const OurLines ours
        = WriteLines(entries, PlanLines(entries, BaseVersion()), TextFileEncoding::Utf8, m_LineEnd, BaseVersion());
    QStringList lines;
    for (const RawLine& line : ours.Lines)
        lines << DecodeMenuText(line.Bytes, TextFileEncoding::Utf8);
    return lines;
}

void MenuDocument::ForgetFile()
{
    m_HasBase = false;
    m_BaseFile.clear();
    m_BaseBytes.clear();
    m_Base = MenuFileLines();
    m_BaseEntries.clear();
    m_Origins.clear();
    m_Carry.clear();
    m_Successors.clear();
    m_Carried.clear();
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

// Whether two menus' entries read alike where the host reads them: menus,
// items, separators and markers, each at its level. Comments may group
// otherwise once written.
template <class Entries>
bool SameMenus(const Entries& a, const Entries& b)
{
    const auto host = [](const auto& entry) { return entry.Sig.Kind != u'B' && entry.Sig.Kind != u'c'; };
    auto i = a.begin();
    auto j = b.begin();
    for (;;) {
        while (i != a.end() && !host(*i))
            ++i;
        while (j != b.end() && !host(*j))
            ++j;
        if (i == a.end() || j == b.end())
            return i == a.end() && j == b.end();
        if (!(i->Sig == j->Sig))
            return false;
        ++i;
        ++j;
    }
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
                                                TextFileEncoding encoding, const QString& lineEnd,
                                                const Version& base) const
{
    OurLines out;
    const MenuFileLines& lines = *base.Lines;
    const auto decode = MenuLineDecoder(lines.Encoding);
    const auto readDecode = MenuLineDecoder(m_Base.Encoding);
    const QByteArray end = EncodeMenuText(lineEnd, encoding, nullptr);
    // Lines kept from the file take the new form only where it changed.
    const bool recode = encoding != lines.Encoding;
    const bool newEnds = recode || lineEnd != base.LineEnd;
    const auto blankRaw = [&](const PlanLine& line) {
        return line.kind == PlanLine::Raw
            && TrimBlanksAndTabs(decode(lines.Lines[size_t(line.index)].Bytes)).isEmpty();
    };
    out.Lines.reserve(plan.size());
    out.EntryAt.assign(entries.size(), -1);
    // The writer's blank line around an entry made anew goes in only where
    // the file has none there already, and only where the plan did not
    // place the blank lines itself (a file read has its own spacing).
    bool lastBlank = true;
    for (size_t p = 0; p < plan.size(); ++p) {
        const PlanLine& line = plan[p];
        if (line.kind == PlanLine::Raw) {
            if (line.entry >= 0)
                out.EntryAt[size_t(line.entry)] = int(out.Lines.size());
            RawLine raw = lines.Lines[size_t(line.index)];
            lastBlank = blankRaw(line);
            if (recode)
                raw.Bytes = EncodeMenuText(decode(raw.Bytes), encoding, &out.Missing);
            if (newEnds && !raw.End.isEmpty())
                raw.End = end;
            out.Lines.push_back(std::move(raw));
            continue;
        }
        if (line.kind == PlanLine::Blank) {
            out.Lines.push_back({QByteArray(), end});
            lastBlank = true;
            continue;
        }
        const Entry& entry = entries[size_t(line.index)];
        const bool ownBlanks = !line.replaces && !line.spaced;
        if (entry.BlankBefore && !lastBlank && ownBlanks)
            out.Lines.push_back({QByteArray(), end});
        out.EntryAt[size_t(line.index)] = int(out.Lines.size());
        const QString text = entry.AsRead >= 0 ? readDecode(m_Base.Lines[size_t(entry.AsRead)].Bytes) : entry.Text;
        out.Lines.push_back({EncodeMenuText(text, encoding, &out.Missing), end});
        lastBlank = false;
        if (entry.BlankAfter && ownBlanks && !(p + 1 < plan.size() && blankRaw(plan[p + 1]))) {
            out.Lines.push_back({QByteArray(), end});
            lastBlank = true;
        }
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
    // The lines written are now the entries as read: each node's is its own.
    m_Origins.clear();
    m_Origins.reserve(entries.size());
    for (size_t e = 0; e < entries.size(); ++e) {
        if (entries[e].Node && entries[e].Sig.Kind != u'E')
            m_Origins[entries[e].Node] = int(e);
        matched.push_back({std::move(entries[e].Sig), entryAt[e]});
    }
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
    const std::vector<PlanLine> plan = PlanLines(entries, BaseVersion());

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
        OurLines ours = WriteLines(entries, plan, encoding, m_LineEnd, BaseVersion());
        if (encoding == TextFileEncoding::Ansi && !ours.Missing.isEmpty()
            && !ask([&] { return ConfirmAnsiLoss(ours.Missing, QStringLiteral("the menu")); }))
            return finish(SaveOutcome::Cancelled);
        MenuFileLines written = join(ours, encoding, mark);
        const QByteArray bytes = JoinMenuFile(written);
        if (const platform::Result<> done = platform::writeFileAtomic(strFile, bytes); !done)
            return fail(done.error());
        Commit(strFile, std::move(written), bytes, entries, ours.EntryAt);
        // After the progress, so that a failure to store it is told over the document.
        const SaveOutcome done = finish(SaveOutcome::Saved);
        m_Window.AddRecentFile(strFile);
        return done;
    }

    // The file read: read again, compared and written under the lock the
    // INI engine takes, so no other writer's change falls between. The lock
    // is let go for every question and the file read again after it.
    QString lossAccepted;   // characters the user let the code page lose
    bool asReadNoted = false; // our entries kept as read know their lines
    bool decided = false;   // the user answered about the file as `decidedOn`
    OtherChange decidedWhat = OtherChange::Entries;
    ClashAnswer decision = ClashAnswer::Cancel;
    std::optional<QByteArray> decidedOn;
    // The answers about entries both sides treated differently: ours
    // taken or not, by the entry as it was asked about.
    QHash<QString, bool> answers;
    // The answer about the menu as one unit (a merge that would not read as
    // a menu), and the file's lines it was given on.
    std::optional<ClashAnswer> wholeAnswer;
    std::vector<QString> wholeOn;
    // The file written holds another program's changes: the tree is read
    // from it again.
    bool reopen = false;
    // The lines of the last write, committed once it is on disk.
    struct Written {
        MenuFileLines Lines;
        QByteArray Bytes;
        std::vector<int> EntryAt;
    };
    std::optional<Written> written;
    // The file read again after the save: by line written, the node of ours
    // that entry stands for, so that open menus and the selection stay.
    std::vector<std::pair<int, Node>> carry;
    const auto toAsk = [&](std::function<bool()> question) {
        return RewriteStep::Ask([&ask, question = std::move(question)] { return ask(question); });
    };
    const platform::Result<RewriteOutcome> saved = RewriteUnderLock(strFile, [&](const std::optional<QByteArray>& now) {
        written.reset();
        reopen = false;
        carry.clear();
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
            OurLines ours = WriteLines(entries, plan, m_Base.Encoding, m_LineEnd, BaseVersion());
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
        std::vector<Entry> theirEntries;
        const ItemsRead theirRead = ReadLines(theirs, &theirEntries);
        // Cut short: the other program's file ends in the middle of a line or
        // inside a menu, as a writer that stopped half way leaves it. A file
        // that ends after a whole line (with its end or without, as some
        // editors write the last line) and reads as a whole menu is a
        // version of the menu like any other.
        const bool endsInLine = !theirs.Lines.empty() && theirs.Lines.back().End.isEmpty()
            && (theirTexts.size() > readTexts.size() || theirTexts.back() != readTexts[theirTexts.size() - 1]);
        if (CutShort(theirTexts, readTexts) && (endsInLine || theirRead.OpenMenu >= 0 || theirRead.TooDeep)) {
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
        const OurLines ours = WriteLines(entries, plan, m_Base.Encoding, m_LineEnd, BaseVersion());
        const bool oursChanged = ours.Lines.size() != m_Base.Lines.size()
                              || !std::equal(ours.Lines.begin(), ours.Lines.end(), m_Base.Lines.begin(),
                                             [](const RawLine& a, const RawLine& b) {
                                                 return a.Bytes == b.Bytes && a.End == b.End;
                                             });
        if (!oursChanged) {
            // Theirs stays; the tree is read from it again, each of our
            // nodes carried to the line of the entry it is there.
            carry.clear();
            if (!theirRead.TooDeep)
                for (const Entry& entry : MergeMenus(m_BaseEntries, entries, theirEntries, {}).Merged)
                    if (entry.Node && entry.Raw >= 0)
                        carry.emplace_back(entry.Raw, entry.Node);
            return RewriteStep::Nothing();
        }
        if (TextsOf(ours.Lines, m_Base.Encoding) == theirTexts) {
            // Both made the same menu: the file is ours as it stands.
            return write(ours, std::move(theirs));
        }
        const auto askWhole = [&](bool wholeAsked) {
            // Ours over theirs, or theirs kept: the menu as one unit.
            if (wholeAsked && wholeAnswer == ClashAnswer::KeepTheirs)
                return RewriteStep::Nothing();
            if (wholeAsked) {
                // Our lines in the file's form now, each line the file holds
                // as ours keeping its bytes.
                OurLines mine = formRewritten ? WriteLines(entries, plan, theirs.Encoding, theirEnd, BaseVersion()) : ours;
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
            ClashEntry whole;
            whole.Name = GetResourceString(kRootText);
            clash.Entries.push_back(whole);
            return toAsk([&, clash, seen = theirTexts] {
                wholeOn = seen;
                wholeAnswer = AskClash ? AskClash(clash) : ClashAnswer::Cancel;
                return wholeAnswer != ClashAnswer::Cancel;
            });
        };
        const bool wholeAsked = wholeAnswer && wholeOn == theirTexts;
        if (theirRead.TooDeep || wholeAsked)
            return askWhole(wholeAsked);

        // Entry by entry, level by level: changes to different entries are
        // all kept; entries both changed differently are asked about once.
        // Our entries kept as read keep their lines' bytes wherever the
        // merge puts them.
        if (!asReadNoted) {
            asReadNoted = true;
            for (const PlanLine& line : plan)
                if (line.kind == PlanLine::Raw && line.entry >= 0)
                    entries[size_t(line.entry)].AsRead = line.index;
        }
        const MenuMerge merge = MergeMenus(m_BaseEntries, entries, theirEntries, answers);
        // Only entries not yet asked about are asked about: one asked
        // about before keeps its answer.
        SectionClash clash;
        QStringList asked;
        for (const MenuClash& c : merge.Clashes) {
            const QString key = c.Key();
            if (answers.contains(key))
                continue;
            asked << key;
            ClashEntry entry;
            entry.Name = c.Name;
            entry.Ours = c.Ours;
            entry.Theirs = c.Theirs;
            entry.OursDetail = c.OursDetail;
            entry.TheirsDetail = c.TheirsDetail;
            entry.Section = c.Path;
            entry.OursDid = c.OursDid;
            entry.TheirsDid = c.TheirsDid;
            entry.OursPlace = c.OursPlace;
            entry.OursAt = c.OursAt;
            entry.TheirsPlace = c.TheirsPlace;
            entry.TheirsAt = c.TheirsAt;
            clash.Entries.push_back(entry);
        }
        if (!asked.isEmpty()) {
            clash.File = strFile;
            clash.What = OtherChange::Entries;
            clash.FormRewritten = formRewritten;
            clash.Count = int(asked.size());
            clash.Section = clash.Entries.front().Section;
            return toAsk([&, clash, asked] {
                const ClashAnswer answer = AskClash ? AskClash(clash) : ClashAnswer::Cancel;
                if (answer == ClashAnswer::Cancel)
                    return false;
                for (const QString& key : asked)
                    answers.insert(key, answer == ClashAnswer::Overwrite);
                return true;
            });
        }
        // Written as a difference against the file as it is now.
        std::vector<ReadEntry> theirBase;
        theirBase.reserve(theirEntries.size());
        for (const Entry& entry : theirEntries)
            theirBase.push_back({entry.Sig, entry.Raw});
        const Version theirVersion{&theirs, &theirBase, m_BaseSaveMode, theirEnd};
        OurLines merged = WriteLines(merge.Merged, PlanLines(merge.Merged, theirVersion), theirs.Encoding, theirEnd,
                                     theirVersion);
        MenuFileLines result = join(merged, theirs.Encoding, theirs.Mark);
        // A merge whose lines would read as another menu is no merge.
        std::vector<Entry> back;
        if (ReadLines(result, &back).TooDeep || !SameMenus(back, merge.Merged))
            return askWhole(false);
        if (lossToAsk(merged, theirs.Encoding))
            return askLoss(merged.Missing);
        const auto sameSig = [](const Entry& a, const Entry& b) { return a.Sig == b.Sig; };
        reopen = !std::equal(merge.Merged.begin(), merge.Merged.end(), entries.begin(), entries.end(), sameSig);
        carry.clear();
        for (size_t i = 0; i < merge.Merged.size(); ++i)
            if (merge.Merged[i].Node && merged.EntryAt[i] >= 0)
                carry.emplace_back(merged.EntryAt[i], merge.Merged[i].Node);
        return write(merged, std::move(result));
    });
    if (!saved)
        return fail(saved.error());
    if (*saved == RewriteOutcome::Cancelled)
        return finish(SaveOutcome::Cancelled);
    // A merge's lines stand for other entries than the tree's: the file is
    // read again instead.
    if (*saved == RewriteOutcome::Written && !reopen)
        Commit(strFile, std::move(written->Lines), written->Bytes, entries, written->EntryAt);

    if (*saved == RewriteOutcome::Unchanged || (*saved == RewriteOutcome::Written && reopen)) {
        // The file is not what the tree makes: the document is read from it
        // again, as File > Open would.
        m_Carry = std::move(carry);
        mblnDocumentChanged = false;
        mblnDocumentHasFile = true;
        m_Window.ProgressFinish();
        m_Window.ReopenFile(strFile);
        m_Window.SetSaveButtonImage();
        m_Window.AddRecentFile(strFile);
        return SaveOutcome::Saved;
    }
    const SaveOutcome done = finish(SaveOutcome::Saved);
    m_Window.AddRecentFile(strFile);
    return done;
}

Node MenuDocument::SuccessorOf(const Node& before) const
{
    const auto it = m_Successors.find(before);
    return it == m_Successors.end() ? Node() : it->second;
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
