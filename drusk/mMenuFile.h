#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

#include "common/mTextLines.h"
#include "platform/ui/treeview.h"

namespace drusk {

class cIncFile;
class MenuWindow;

// Node tags: the kinds of the menu tree's items.
inline const QString TagRoot = QStringLiteral("root");
inline const QString TagPopup = QStringLiteral("popup");
inline const QString TagCommand = QStringLiteral("command");
inline const QString TagSeparator = QStringLiteral("MENUITEM SEPARATOR");
inline const QString TagStartMenu = QStringLiteral("STARTMENU");
inline const QString TagHelpBreak = QStringLiteral("HELP_BREAK");
inline const QString TagCommentBlock = QStringLiteral("cb");
inline const QString TagCommentLine = QStringLiteral("ci");

// Settings of the section Drusk that the menu file and the tree's looks use.
struct MenuFileSettings {
    int CommentsInGroup = 1;
    int IndentSpaces = 4;
    QString SeparatorCaption = QString(32, QLatin1Char('-'));
    QColor ForegroundColor{Qt::black};
    QColor BackgroundColor{Qt::white};
    QColor CommentForeColor{0, 128, 0};
    QColor SeparatorLineForecolor{255, 0, 0};
    QColor CurrentMenuForecolor{0, 255, 255};
    QColor CurrentMenuBackcolor{0, 0, 160};
};

// A stripped menu-file line's parts.
QString TrimBlanksAndTabs(const QString& strLine);
// The text strictly between the first and the last double quote; none with
// fewer than two.
std::optional<QString> GetQuotedCaption(const QString& strLine);
// The text after the last comma, spaces trimmed; the whole line without a comma.
QString GetMenuItemCommand(const QString& strLine);
// The text after the last ";" of a node key.
QString GetKeySuffix(const QString& strKey);
// The catalogue row a command item's key names; -1 for an "x" key (a command
// the catalogue does not hold) and for any other key.
int NodeKeyRow(const QString& strKey);
// The command text an "x" key carries: everything after its first ";".
QString KeyCommandText(const QString& strKey);
// One character (a code point) in UTF-8.
QByteArray EncodeUtf8Char(char32_t ch);

// How a save ended.
enum class SaveOutcome { Saved, Cancelled, Failed };

// The document of the menu editor: the main window's tree TreeView1 as the
// contents of a main-menu file, with its reader, writer and decoration. It
// works on the tree and the catalogue it is given and calls the window's
// steps through MenuWindow. Messages go through the platform's responder.
class MenuDocument {
public:
    MenuDocument(platform::ui::TreeView& tree, cIncFile& catalogue, MenuWindow& window);

    // Replaces the tree by the file's contents. False when the user cancelled
    // at an invalid line or the file could not be read: the window then
    // started a new document. The file is never written.
    bool ParseMenuFile(const QString& strFile);
    // Writes the tree to the file in the save mode; the old file stays whole
    // when anything fails, and a failure is reported to the user.
    [[nodiscard]] SaveOutcome SaveMenuFile(const QString& strFile, int lngSaveMode);
    // The lines SaveMenuFile writes, without writing them.
    QStringList BuildLines();
    void DecorateMenuTree();
    void DetectSaveMode(const QString& strCommand);
    QString GetCommandTextBySaveMode(const QString& strKey) const;
    QString MakeNodeKey(const QString& strSuffix);
    void RestoreNodeColours();
    void RestoreFolderIcons();

    // Catalogue reload under an open menu: note each command item's command
    // before the load, bind each item to its command's new row after it (an
    // item whose command is gone becomes an "x" item carrying the command).
    std::vector<std::pair<platform::ui::Node, QString>> NoteCommandItems() const;
    void RebindCommandItems(const std::vector<std::pair<platform::ui::Node, QString>>& noted);

    MenuFileSettings Settings;

    platform::ui::Node mtvRootNode;
    platform::ui::Node mtvSelectedNode;
    platform::ui::Node mtvCurrentMenuNode;
    int SaveMode = 1;
    int mlngNodeKeyCounter = 0;
    int mlngCommandsInMenu = 0;
    QString mstrStartMenuNodeKey;
    QString mstrHelpBreakNodeKey;
    bool mblnDocumentChanged = false;
    bool mblnDocumentHasFile = false;
    // The encoding of the menu file read last (UTF-16 LE is written back as such).
    TextFileEncoding FileEncoding = TextFileEncoding::Ansi;

private:
    QString MakeCommandNodeKey(const QString& strLine);
    bool ReportInvalidLine(const QString& strFile, int lngIndex, const QString& strLine);
    void BuildMenuLines(const platform::ui::Node& first, bool blnTopOrBlock);
    platform::ui::Node AddNode(const platform::ui::Node& parent, const QString& key, const QString& text,
                               const QString& tag);
    std::optional<QByteArray> EncodeLines(const QStringList& lines, bool& cancelled) const;

    platform::ui::TreeView& m_Tree;
    cIncFile& m_Catalogue;
    MenuWindow& m_Window;

    // Per read: the em_ names met, in order.
    QStringList m_EmNames;
    // Per save.
    QStringList m_Lines;
    int m_Indentation = 0;
    int m_IndentComments = 0;
};

} // namespace drusk
