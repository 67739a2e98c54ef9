#pragma once

#include "common/mSectionWriter.h"
#include "common/mTextLines.h"

#include <QString>
#include <QStringList>

#include <array>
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
    // The section it was read from (-1: a new command) and the file of it
    // (0 Usercmd.ini, 1 the companion; -1: the file it is handed in with).
    int Source = -1;
    int SourceFile = -1;
    // Moved from the other file by a save that wrote only this one: its
    // section in this file as that save wrote it (-1: none). The command is
    // that one too: what another program changed in either copy is its own.
    int Copy = -1;
};

// Usercmd.ini and the companion file: one document of two files.
constexpr int kCommandFiles = 2;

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

    // This file alone as the document (ComposeCommandFiles with no other
    // file): the text of `now` (*this when no other program changed it)
    // with these commands merged in; null on Cancel.
    QString Compose(const std::vector<ExtendedCommand>& commands, const ExtendedCommandFile& now,
                    const QString& strPath = {}, const ClashQuestion& ask = {}) const;
    QString Compose(const std::vector<ExtendedCommand>& commands) const { return Compose(commands, *this); }
    // The same with the answers given apart: `decide` gets every clash and
    // gives an answer for each (Overwrite or KeepTheirs), or none to cancel.
    // It may be called again with clashes that the answers brought about
    // (one name that two commands came to have).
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

// The merge of the two command files as one document (common/mEntryMerge.h).
// Our commands are known by the section each was read from (Source and
// SourceFile), through every rename, edit and move into the other file; the
// other program's are paired with those as read by name (the host knows a
// command by its name, any case), else by every key kept under a name that
// is gone (renamed there), else by likeness where they stand. A command
// moved into the other file is moved; changes of different keys (the name
// and the six keys) by the two sides are both kept; a key both changed
// otherwise, a move of both to different places, a change or move against
// a deletion is asked about, for that command alone. A name is one command
// in one file only: two commands the merge gives one name are one where
// their keys agree (written once, as the file has it), else asked about:
// the answer's side's command keeps the name, the other takes the name that
// side gives it or is left out where that side has none.
// What is written: each file's text now with only the merged changes in it
// (unchanged sections keep their lines, a changed one every line but the
// keys that changed, sections other than commands and lines before the
// first section stay where they are, a command moved in from the other
// file brings its lines, a new one goes after the command before it, in
// the file's line end); a deleted or renamed command takes the later
// sections of its name with it, an emptied key every copy.
struct CommandFilesMerge {
    std::array<QString, kCommandFiles> Text; // null: a file outside the document
    // By file, by command handed in: the file it stands in now and its
    // name there (File -1: left out).
    struct Landed {
        int File = -1;
        QString Name;
        // The other program's version it was paired with: its file and
        // section there as found (-1: none).
        int TheirsFile = -1;
        int TheirsSection = -1;
    };
    std::array<std::vector<Landed>, kCommandFiles> Commands;
};
// read[f] null: that file is no part of the document (never written).
// Cancel at `decide` gives none.
std::optional<CommandFilesMerge> ComposeCommandFiles(const std::array<const ExtendedCommandFile*, kCommandFiles>& read,
                                                     const std::array<const ExtendedCommandFile*, kCommandFiles>& now,
                                                     const std::array<std::vector<ExtendedCommand>, kCommandFiles>& commands,
                                                     const std::array<QString, kCommandFiles>& paths,
                                                     const ExtendedCommandFile::ClashDecision& decide);

// A save of the two command files.
struct CommandFilesSaved {
    // The file holds the merge now (written, or already so).
    std::array<bool, kCommandFiles> Holds{};
    // What a file that holds the merge holds, as the save wrote or found it
    // under its lock (nullopt: no file): the next save's file as read.
    std::array<std::optional<QByteArray>, kCommandFiles> AsWritten;
    bool Cancelled = false;
    bool Failed = false; // told as "I/O error!", naming what was written and what was not
    // Every question answered, those handed in included: a save after a
    // failed one takes them again rather than asking what was answered.
    std::vector<std::pair<SectionClash, ClashAnswer>> Answered;
    std::array<std::vector<CommandFilesMerge::Landed>, kCommandFiles> Commands;
    // Once merged: each file as found under its lock (nullopt: no file) and
    // the text the save meant for it, what a file not written is to become.
    std::array<std::optional<QByteArray>, kCommandFiles> Found;
    std::array<QString, kCommandFiles> Meant;
};
// Writes what the user changed into both files at once (ComposeCommandFiles
// against the files as they are now), each in its encoding and replaced
// atomically; a file that would not change is not written. Both files are
// read, merged and written under their locks; every question (clashing
// commands in one question, a file another program deleted or emptied,
// characters an ANSI file cannot hold) is asked before any file is written,
// without the locks, and after each the files are read and merged again,
// asking only about what was not answered; Cancel writes no file. A file
// another program deleted or emptied is no clash of keys: `ask` is told so,
// and OK writes our part of it whole. A failure is shown as "I/O error!"
// with the reason, the path and which file was written and which not.
// read[f] null: that file is left out (never written). `answered`: the
// answers of a failed save before, given again to the same questions.
CommandFilesSaved WriteCommandFiles(const std::array<QString, kCommandFiles>& paths,
                                    const std::array<const ExtendedCommandFile*, kCommandFiles>& read,
                                    const std::array<std::vector<ExtendedCommand>, kCommandFiles>& commands,
                                    const QString& strTitle, const ClashQuestion& ask = AskAboutClash,
                                    const std::vector<std::pair<SectionClash, ClashAnswer>>& answered = {});
// One file alone: WriteCommandFiles with no other file. False when nothing
// was saved (failure or Cancel).
bool WriteExtendedCommands(const QString& strPath, const ExtendedCommandFile& original,
                           const std::vector<ExtendedCommand>& commands, const QString& strTitle,
                           const ClashQuestion& ask = AskAboutClash);

} // namespace qorrin
