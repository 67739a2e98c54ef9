#pragma once

#include "common/mTextLines.h"

#include <QString>
#include <QStringList>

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
    struct Section {
        QString Header;     // the "[name]" line as read
        QString Name;
        QStringList Lines;  // after the header: no comments, no empty lines
        bool IsCommand = false;
        ExtendedCommand AsRead;
    };

    // Reads the file; a missing or unreadable file reads as empty (its reason
    // in ReadError), so its first save creates it.
    void Read(const QString& strPath);
    void ReadLines(const QStringList& lines, TextFileEncoding encoding = TextFileEncoding::Ansi);

    // The commands of the file in file order, each tied to its section.
    std::vector<ExtendedCommand> Commands() const;
    // The file's text for these commands in this order (CR LF line ends).
    QString Compose(const std::vector<ExtendedCommand>& commands) const;

    TextFileEncoding Encoding = TextFileEncoding::Ansi;
    QString ReadError;
    QStringList Comments; // every comment line, in file order
    QStringList Leading;  // other lines before the first section
    std::vector<Section> Sections;
};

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

// Writes the commands into the file in its encoding, replacing it atomically.
// Characters an ANSI file cannot hold are asked about first (Cancel writes
// nothing). A failure is shown as "I/O error!" with the reason and the path.
// True only when the file was written.
bool WriteExtendedCommands(const QString& strPath, const ExtendedCommandFile& original,
                           const std::vector<ExtendedCommand>& commands, const QString& strTitle);

} // namespace qorrin
