#pragma once

#include "platform/ui/treeview.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The start menu's block in the host's command list (Totalcmd.inc): one line
// per start-menu line, named by a prefix and the line number and carrying the
// entry's code, under a category line of its own. Each export replaces the
// block of the one before. Also the host's hotkey and alias keys that point
// at start-menu entries, so that they follow their entries after an export.
namespace qorrin {

inline const QString DefaultUserCommandPrefix = QStringLiteral("cm_usermenu");
inline const QString DefaultUserCommandCategory = QStringLiteral("[________________User________________]");

// The number a text begins with, rounded to the nearest whole number (a half
// to the even one); 0 when it begins with no number.
int LeadingWholeNumber(const QString& text);

// True for a line "cm_..." whose code (between its first "=" and first ";")
// lies from codeStart to codeEnd.
bool IsStartMenuCodeLine(const QString& line, int codeStart, int codeEnd);

struct ExportLineOptions {
    QString Prefix = DefaultUserCommandPrefix;
    bool CommandOnly = true;
    bool AddCode = false;
    int CodeBase = 700;
    // The lines the menu writer puts before an item beyond its own.
    std::function<int(const platform::ui::Node&)> LinesBefore;
    // A node's whole caption where the tree shows it shortened (none: the node's text).
    std::function<QString(const platform::ui::Node&)> Caption;
};

// The block lines of the tree under root, numbered as the menu writer numbers
// the lines (one per separator and command, two per submenu). Each command
// is passed to onCommand with its line number before its line is added.
QStringList BuildExportLines(const platform::ui::Node& root, const ExportLineOptions& options,
                             const std::function<void(const platform::ui::Node&, int)>& onCommand);

// How the old block is recognised and where the new one goes.
struct CommandListExport {
    QString Category;      // the category in force
    QString LastCategory;  // the one of the previous export
    QString LastPrefix;    // the prefix of the previous export
    bool IdentifyByCode = true;
    int CodeStart = 701, CodeEnd = 899;
    QStringList Rows;      // the block's lines, without the category line
    bool First199Only = true;
};

struct CommandListRewrite {
    QByteArray Bytes;
    // Characters of new lines that an ANSI file cannot hold (written as "?").
    QString Unencodable;
};

// The command-list file with its old block replaced by the new one. Kept
// lines are written back byte for byte; any line end is read and CR LF
// written; new lines are ANSI, or UTF-8 (UTF-16 LE) after that mark.
// progress is called once per line read and per block line written.
CommandListRewrite RewriteCommandList(const QByteArray& file, const CommandListExport& block,
                                      const std::function<void()>& progress = {});

// A host key (of [Shortcuts], [ShortcutsWin] or [Alias]) whose value names a
// start-menu entry by its code or exported name.
struct HotkeyReference {
    QString Section, Key, Value;
    int Record = 0;    // the item record of the line it named when read; -1: the item was removed
    QString NewValue;  // the value the next export writes
};

// The references of one host section as the host settings file holds them
// now. Every key that names an entry is kept, also several at one entry.
class HotkeyReferences {
public:
    void Clear();
    // Reads the section's keys from the file; lines 1 to lineCount are the
    // start-menu lines read (record n is line n). The section's lines are
    // kept as what a write of the references compares with.
    void ReadSection(const QString& section, const QString& file, const QString& prefix, int codeStart,
                     int codeEnd, int lineCount);
    // The value of a reference for an entry that is now line n.
    QString NewValue(int n, const QString& prefix, int codeBase) const;
    // Every reference of the record gets the value for line n, and line n
    // is the record's until the next numbering.
    void Renumber(int record, int n, const QString& prefix, int codeBase);
    // Before a numbering: no line is any record's.
    void BeginNumbering() { LineRecords.clear(); }
    // The sections as read, and as they become when every reference holds
    // its new value and the references of records that removed() says are
    // gone are deleted: what WriteStartMenuHotkeyRefs hands the section writer.
    struct SectionLines {
        QString Section;
        QStringList AsRead, New;
    };
    std::vector<SectionLines> Lines(const std::function<bool(int record)>& removed) const;
    // The records' references follow their items through a reading of the
    // menu again: newRecord[old record] is the record the item has now, 0
    // when it was not found (its references are left alone from now on), -1
    // when the user removed it (they go at the next write).
    void FollowRecords(const std::vector<int>& newRecord);
    // After a write that left other lines in the file (another program's
    // kept): the references as the file holds them now, each line number
    // naming the record that the last numbering gave it.
    void ReadAgain(const QString& file, const QString& prefix, int codeStart, int codeEnd);
    bool Found = false; // some key was recognised
    int Form = 1;       // of the last one: 1 name, 2 decimal code, 3 "$" and hexadecimal code
    std::vector<HotkeyReference> References;
    // Each section's lines as read, by its name as read.
    std::vector<std::pair<QString, QStringList>> AsRead;
    // The record the last numbering gave each line number.
    QHash<int, int> LineRecords;
};

} // namespace qorrin
