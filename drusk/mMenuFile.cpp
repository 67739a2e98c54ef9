#include "drusk/mMenuFile.h"

#include "common/AnsiText.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "drusk/IconKeySource.h"
#include "drusk/MenuWindow.h"
#include "drusk/cIncFile.h"
#include "drusk/mGlobals.h"
#include "platform/core/codec.h"
#include "platform/core/fileio.h"
#include "platform/ui/responder.h"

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

// Our own message: the built-in table has no text for it.
const QString kCannotSaveText = QStringLiteral("Cannot save the file");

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

} // namespace

// ---- Line parts ---------------------------------------------------------

QString TrimBlanksAndTabs(const QString& strLine)
{
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype begin = 0;
    qsizetype end = strLine.size();
    while (begin < end && blank(strLine.at(begin)))
        ++begin;
    while (end > begin && blank(strLine.at(end - 1)))
        --end;
    return strLine.mid(begin, end - begin);
}

std::optional<QString> GetQuotedCaption(const QString& strLine)
{
    const qsizetype first = strLine.indexOf(QLatin1Char('"'));
    const qsizetype last = strLine.lastIndexOf(QLatin1Char('"'));
    if (first < 0 || last <= first)
        return std::nullopt;
    return strLine.mid(first + 1, last - first - 1);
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
    return QStringLiteral("cm_") + QString::number(mlngNodeKeyCounter) + QLatin1Char(';') + strSuffix;
}

QString MenuDocument::MakeCommandNodeKey(const QString& strLine)
{
    const QString command = GetMenuItemCommand(strLine);
    ++mlngNodeKeyCounter;
    const int row = m_Catalogue.FindCommand(command);
    if (row < 0)
        return QLatin1Char('x') + MakeNodeKey(command);
    if (command.startsWith(QLatin1String("em_"), Qt::CaseInsensitive)) {
        bool met = false;
        for (const QString& name : std::as_const(m_EmNames))
            if (Is(name, command)) {
                met = true;
                break;
            }
        if (!met) {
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

bool MenuDocument::ReportInvalidLine(const QString& strFile, int lngIndex, const QString& strLine)
{
    const QString text = GetResourceString(kInvalidFormatText) + kCrLf + kCrLf + GetResourceString(kErrorInFileText)
                       + QLatin1Char(' ') + strFile + kCrLf + GetResourceString(kLineText) + QLatin1Char(' ')
                       + QString::number(lngIndex + 1) + kCrLf + strLine + kCrLf + kCrLf;
    return platform::ui::msgBox(text, platform::ui::Buttons::OKCancel, platform::ui::MessageIcon::Exclamation)
        == platform::ui::Answer::OK;
}

bool MenuDocument::ParseMenuFile(const QString& strFile)
{
    mstrStartMenuNodeKey.clear();
    mstrHelpBreakNodeKey.clear();

    QString error;
    const auto read = ReadTextLinesDetailed(strFile, gblnUseUtf8, &error);
    FileEncoding = read ? read->encoding : TextFileEncoding::Ansi;
    gblnHadUtf8Mark = FileEncoding == TextFileEncoding::Utf8Bom;
    if (!read) {
        platform::ui::msgBox(GetResourceString(kCannotOpenText) + QLatin1Char(' ') + strFile + kCrLf + kCrLf + error,
                             platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical);
        m_Window.NewDocument();
        return false;
    }
    const QStringList& lines = read->lines;

    m_Window.ProgressStart(GetResourceString(kReadingText), static_cast<int>(lines.size()) - 1);
    m_Tree.clear();
    m_EmNames.clear();
    mtvSelectedNode.reset();
    mtvRootNode = AddNode({}, MakeNodeKey(QString()), GetResourceString(kRootText), TagRoot);
    mtvCurrentMenuNode = mtvRootNode;
    Node currentMenu = mtvRootNode;
    Node commentBlock;
    const QString commentsCaption = GetResourceString(kCommentsText);

    for (int i = 0; i < lines.size(); ++i) {
        m_Window.ProgressIncrease();
        const QString line = TrimBlanksAndTabs(lines.at(i));
        if (line.isEmpty())
            continue;

        if (line.startsWith(QLatin1Char(';'))) {
            const QString comment = line.mid(1);
            if (Settings.CommentsInGroup != 1) {
                AddNode(currentMenu, MakeNodeKey(QString()), comment, TagCommentLine);
            } else if (commentBlock) {
                AddNode(commentBlock, MakeNodeKey(QString()), comment, TagCommentLine);
            } else if (comment.startsWith(QLatin1String("..."))) {
                // The header's caption keeps its first letter also without
                // the blank the writer puts after the dots.
                commentBlock = AddNode(currentMenu, MakeNodeKey(QString()), comment.mid(3).trimmed(), TagCommentBlock);
            } else {
                commentBlock = AddNode(currentMenu, MakeNodeKey(QString()), commentsCaption, TagCommentBlock);
                AddNode(commentBlock, MakeNodeKey(QString()), comment, TagCommentLine);
            }
            continue;
        }

        commentBlock.reset();
        bool valid = true;
        if (Is(line, TagSeparator)) {
            AddNode(currentMenu, MakeNodeKey(QString()), Settings.SeparatorCaption, TagSeparator);
        } else if (Is(line, TagStartMenu)) {
            AddNode(currentMenu, MakeNodeKey(QString()), GetResourceString(kStartMenuText), TagStartMenu);
        } else if (Is(line, TagHelpBreak)) {
            AddNode(currentMenu, MakeNodeKey(QString()), GetResourceString(kHelpBreakText), TagHelpBreak);
        } else if (line.startsWith(QLatin1String("popup"), Qt::CaseInsensitive)) {
            const auto caption = GetQuotedCaption(line);
            if (caption) {
                if (Node menu = AddNode(currentMenu, MakeNodeKey(QString()), *caption, TagPopup))
                    currentMenu = menu;
            }
            valid = caption.has_value();
        } else if (line.startsWith(QLatin1String("end_popup"), Qt::CaseInsensitive)) {
            // At the top level there is no menu to close: the line would vanish on save.
            valid = currentMenu != mtvRootNode;
            if (valid)
                currentMenu = currentMenu->parent() ? currentMenu->parent() : mtvRootNode;
        } else if (line.startsWith(QLatin1String("menuitem"), Qt::CaseInsensitive)) {
            // The command follows the caption's closing quote and a comma;
            // without one the line would come back from the writer with its
            // caption and command run together.
            const auto caption = GetQuotedCaption(line);
            valid = caption && line.lastIndexOf(QLatin1Char(',')) > line.lastIndexOf(QLatin1Char('"'));
            if (valid)
                AddNode(currentMenu, MakeCommandNodeKey(line), *caption, TagCommand);
        } else {
            valid = false;
        }
        if (!valid && !ReportInvalidLine(strFile, i, line)) {
            m_Window.ProgressFinish();
            m_Window.NewDocument();
            return false;
        }
    }
    mtvCurrentMenuNode = currentMenu;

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
        for (const QString& raw : lines) {
            const QString line = TrimBlanksAndTabs(raw);
            if (!line.startsWith(QLatin1String("menuitem"), Qt::CaseInsensitive) || Is(line, TagSeparator))
                continue;
            const QString command = GetMenuItemCommand(line);
            if (command.startsWith(QLatin1String("em_"), Qt::CaseInsensitive))
                continue;
            DetectSaveMode(command);
            break;
        }
    }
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
                m_Catalogue.AddCommandHolder(row, node->key());
                if (m_Catalogue.GetCommandIconKey(row) == UnCheckedIconKey)
                    m_Catalogue.SetCommandIconKey(row, CheckedIconKey);
                node->setImage(m_Catalogue.GetCommandIconKey(row));
                ++counted;
            }
        }
    }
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

void MenuDocument::BuildMenuLines(const Node& first, bool blnTopOrBlock)
{
    const auto indent = [this] { return QString(m_Indentation, QLatin1Char(' ')); };
    const QString commentsCaption = GetResourceString(kCommentsText);
    const Node parent = first ? first->parent() : Node();
    int position = 0;
    for (Node node = first; node; node = node->next()) {
        ++position;
        m_Window.ProgressIncrease();
        const QString tag = TagOf(node);
        if (Is(tag, TagSeparator)) {
            m_Lines << indent() + TagSeparator;
        } else if (Is(tag, TagStartMenu)) {
            m_Lines << QString() << indent() + TagStartMenu;
        } else if (Is(tag, TagHelpBreak)) {
            m_Lines << QString() << TagHelpBreak;
        } else if (Is(tag, TagPopup)) {
            if (blnTopOrBlock && position > 1)
                m_Lines << QString();
            m_Lines << indent() + QStringLiteral("POPUP \"") + node->text() + QLatin1Char('"');
            if (node->children() > 0) {
                m_Indentation += Settings.IndentSpaces;
                BuildMenuLines(node->child(), false);
            } else {
                m_Lines << indent() + QStringLiteral("END_POPUP") << QString();
            }
        } else if (Is(tag, TagCommand)) {
            const QString key = node->key();
            const QString command = key.startsWith(QLatin1Char('x'), Qt::CaseInsensitive)
                                        ? KeyCommandText(key)
                                        : GetCommandTextBySaveMode(key);
            m_Lines << indent() + QStringLiteral("MENUITEM \"") + node->text() + QStringLiteral("\", ") + command;
        } else if (Is(tag, TagCommentBlock)) {
            if (blnTopOrBlock && position > 1)
                m_Lines << QString();
            // Without its header a block would read back differently when it
            // is empty or its first line begins with "...": keep it then.
            const Node firstLine = node->child();
            const bool header = !Is(node->text(), commentsCaption) || !firstLine
                             || firstLine->text().startsWith(QLatin1String("..."));
            if (header)
                m_Lines << (m_IndentComments != 0 ? indent() : QString()) + QStringLiteral(";... ") + node->text();
            if (node->children() > 0) {
                m_Indentation += Settings.IndentSpaces;
                BuildMenuLines(node->child(), true);
            }
        } else if (Is(tag, TagCommentLine)) {
            m_Lines << (m_IndentComments != 0 ? indent() : QString()) + QLatin1Char(';') + node->text();
        }
    }
    m_Indentation = qMax(0, m_Indentation - Settings.IndentSpaces);
    if (parent && HasTag(parent, TagPopup))
        m_Lines << indent() + QStringLiteral("END_POPUP");
}

QStringList MenuDocument::BuildLines()
{
    m_Lines.clear();
    m_Indentation = 0;
    m_IndentComments = 0;
    if (Profile) {
        bool ok = false;
        const int value = Profile->ReadValue(QStringLiteral("Drusk"), QStringLiteral("IndentComments"),
                                             QStringLiteral("0"), SuiteSettingsFile, 4096)
                              .trimmed()
                              .toInt(&ok);
        m_IndentComments = ok ? value : 0;
    }
    if (mtvRootNode && mtvRootNode->isValid() && mtvRootNode->child())
        BuildMenuLines(mtvRootNode->child(), true);
    QStringList lines;
    lines.swap(m_Lines);
    return lines;
}

std::optional<QByteArray> MenuDocument::EncodeLines(const QStringList& lines, bool& cancelled) const
{
    cancelled = false;
    QString text;
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 2;
    text.reserve(size);
    for (const QString& line : lines)
        text += line + kCrLf;

    if (FileEncoding == TextFileEncoding::Utf16LeBom) {
        auto bytes = platform::Codec::utf16le()->encode(text, nullptr);
        return bytes ? QByteArray("\xFF\xFE", 2) + *bytes : std::optional<QByteArray>();
    }
    if (gblnUseUtf8 || gblnHadUtf8Mark) {
        QByteArray out;
        out.reserve(size * 3 + 3);
        if (gblnHadUtf8Mark)
            out += "\xEF\xBB\xBF";
        for (qsizetype i = 0; i < text.size(); ++i) {
            char32_t ch = text.at(i).unicode();
            if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                ch = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
                ++i;
            }
            out += EncodeUtf8Char(ch);
        }
        return out;
    }
    QString missing;
    QByteArray bytes = StringToAnsi(text, &missing);
    if (!ConfirmAnsiLoss(missing, QStringLiteral("the menu"))) {
        cancelled = true;
        return std::nullopt;
    }
    return bytes;
}

SaveOutcome MenuDocument::SaveMenuFile(const QString& strFile, int lngSaveMode)
{
    SaveMode = lngSaveMode;
    m_Window.ProgressStart(GetResourceString(kSavingText), m_Tree.count());
    const QStringList lines = BuildLines();

    bool cancelled = false;
    const auto bytes = EncodeLines(lines, cancelled);
    SaveOutcome outcome = SaveOutcome::Cancelled;
    if (bytes) {
        const platform::Result<> written = platform::writeFileAtomic(strFile, *bytes);
        if (written.has_value()) {
            mblnDocumentChanged = false;
            mblnDocumentHasFile = true;
            m_Window.AddRecentFile(strFile);
            outcome = SaveOutcome::Saved;
        } else {
            m_Window.ProgressFinish();
            platform::ui::msgBox(kCannotSaveText + QLatin1Char(' ') + strFile + kCrLf + kCrLf + written.error(),
                                 platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical);
            m_Window.SetSaveButtonImage();
            return SaveOutcome::Failed;
        }
    } else if (!cancelled) {
        m_Window.ProgressFinish();
        platform::ui::msgBox(kCannotSaveText + QLatin1Char(' ') + strFile, platform::ui::Buttons::OK,
                             platform::ui::MessageIcon::Critical);
        return SaveOutcome::Failed;
    }
    m_Window.ProgressFinish();
    m_Window.SetSaveButtonImage();
    return outcome;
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
