#pragma once

#include "common/mSectionWriter.h"
#include "common/mTextLines.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// The extended-command files (Usercmd.ini and the main menu's companion
// ".ini"): the naming rules, and a file kept as read so that a save writes
// back what the editor changed and leaves the rest of the user's file as it
// was.
namespace qorrin {

// One extended command. Values are DataNotFoundString when absent.
struct ExtendedCommand {
    QString Name;
    QString Cmd, Param, Path, Iconic, Menu, Button;
    // The section of the file it was read from; -1 for a new command.
    int Source = -1;
};

class ExtendedCommandFile {
public:
    // A line of the file as read, with its own line end ("" for a last line
    // without one).
    struct Line {
        QString Text;
        QString End;
    };
    struct Section {
        QString Name;
        int Header = 0; // the index of its "[name]" line
        int End = 0;    // one past its last line: the next header or the file's end
        bool IsCommand = false;
        ExtendedCommand AsRead;
    };

    // Reads the file; a missing or unreadable file reads as empty (its reason
    // in ReadError), so its first save creates it.
    void Read(const QString& strPath);
    void ReadBytes(const QByteArray& bytes);
    void ReadText(const QString& text, TextFileEncoding encoding = TextFileEncoding::Ansi);

    // The commands of the file in file order, each tied to its section.
    std::vector<ExtendedCommand> Commands() const;

    // The text of `now` (the file as it is at the save; *this when no other
    // program changed it) with these commands in this order, changed against
    // the file as this object read it: only what the user changed is
    // written. Unchanged sections keep their lines, a changed one keeps
    // every line but the keys that changed (an empty key, a key of another
    // name, comments, blank lines), sections other than commands and lines
    // before the first section stay where they are, new commands go after
    // the command before them, in the file's line end. The commands merge
    // as a list (common/mEntryMerge.h): a command is the section it was
    // read from, in the file now the command of its name (or, renamed there,
    // the one with every key it had), wherever either side moved it; each
    // side's moves, changes and deletions of different commands are all
    // kept, and a command both changed merges key by key. The host knows a
    // command by its name (any case): a name our side gave (a new command,
    // a rename) that the file now gives another command makes the two one
    // command, written once as the file has it where their keys agree. A
    // key both changed otherwise, a name both changed otherwise, one name
    // given to two commands of other keys, a command moved to two places,
    // or moved or changed by one side and deleted by the other is asked
    // about, once for all in `ask`; Cancel gives no text (null). Of one
    // name, the answer's side's command keeps it and the other command takes
    // the name the answer's side gives it, or is left out where it has none.
    QString Compose(const std::vector<ExtendedCommand>& commands, const ExtendedCommandFile& now,
                    const QString& strPath = {}, const ClashQuestion& ask = {}) const;
    QString Compose(const std::vector<ExtendedCommand>& commands) const { return Compose(commands, *this); }
    // The same with the answers given apart: `decide` gets every clash and
    // gives an answer for each (Overwrite or KeepTheirs), or none to cancel.
    using ClashDecision = std::function<std::optional<std::vector<ClashAnswer>>(std::vector<SectionClash>)>;
    QString Compose(const std::vector<ExtendedCommand>& commands, const ExtendedCommandFile& now, const QString& strPath,
                    const ClashDecision& decide) const;
    // The file's text as read.
    QString Text() const;
    // The line end the file uses most (CR LF for a file without one).
    QString LineEnd() const;

    TextFileEncoding Encoding = TextFileEncoding::Ansi;
    QString ReadError;
    QByteArray Bytes; // as read: a change by another program shows as other bytes
    std::vector<Line> Lines;
    std::vector<Section> Sections;
};

// The same name and values (an absent value and an empty one are the same).
bool SameCommand(const ExtendedCommand& a, const ExtendedCommand& b);

// "em_" in front unless the name begins with it (any case), then every blank
// becomes "_"; the prefix test comes first.
QString MakeExtendedCommandName(const QString& strName);

// An item of the tree as the name check sees it.
struct NamedItem {
    QString Key;
    QString Caption;
    bool IsCommand = false; // tag "t2"
};
// The name, or name_(n) with the smallest n from 2 that no other command
// (any case, both files) holds; the item with strKey does not clash with
// itself. Outside mode 3 the name comes back unchanged.
QString MakeUniqueCommandName(const QString& strName, const QString& strKey, const std::vector<NamedItem>& items, int mode);

// Writes what the user changed into the file (Compose against the file as it
// is now) in its encoding, replacing it atomically; a file that would not
// change is not written. The file is read, merged and written under the lock
// the INI engine takes; questions are asked without it, and after each the
// file is read again and merged again, asking only about new clashes. A file
// another program deleted or emptied is no clash of keys: `ask` is told so,
// and OK writes every command as a new one. Characters an ANSI file cannot
// hold are asked about first (Cancel writes nothing). A failure is shown as
// "I/O error!" with the reason and the path. False when nothing was saved
// (failure or Cancel).
bool WriteExtendedCommands(const QString& strPath, const ExtendedCommandFile& original,
                           const std::vector<ExtendedCommand>& commands, const QString& strTitle,
                           const ClashQuestion& ask = AskAboutClash);

} // namespace qorrin
