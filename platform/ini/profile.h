#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

#include "platform/core/result.h"

// INI profile files with the Windows profile semantics, for every settings
// file the programs read or write (the suite's own file, the host's files,
// language files, button bars).
//
// Paths are in Windows form ("C:\TC\wincmd.ini"); the layer maps them to the
// host, resolving each missing component ignoring case. The mapping of an
// absolute drive path is remembered while the environment that sets the
// drive map (ORVANE_DRIVE_MAP, WINEPREFIX, HOME, XDG_CONFIG_HOME) stays the
// same and the file exists; the variables are read again only when the
// engine's platform::EnvironmentWatch says the environment changed, which any
// change of it does, by whatever call it was made.
//
// Names: section and key names match ignoring case, blanks around names and
// values do not count ("[ s ]" is section "s"; in the file spaces, tabs and
// vertical tabs, in the names a caller gives spaces and tabs), and of two
// sections or keys with one name the first is the one read. Lines before the
// first section belong to no section. A line whose name begins with ";" is an
// ordinary key of that longer name.
//
// Headers: a line whose first non-blank character is "[" is a section header.
// Its name ends at the first "]" and the rest of the line is ignored
// ("[Colors] ; was [Colours]" is section "Colors"); without a "]" the name is
// the rest of the line ("[Name  " is section "Name", a lone "[" is a section
// with an empty name). A section name holding "]" cannot be written.
//
// Room: reads take `room`, the size in characters of the caller's buffer,
// including the terminating NUL the Windows functions write. A read returns
// exactly the characters such a function would report (the returned string's
// size() is its returned count), never more than room - 1 (room - 2 for the
// lists when they are cut). room <= 0 gives an empty result.
//
// Files: a file is read whole once and kept parsed in a per-process cache,
// checked against its size, modification time (ns) and identity (device,
// inode) at every call, so a change made by another program is seen at the
// next call. A missing file reads as empty and is not created by a read.
// Everything a write does not change stays byte for byte (comments, blank
// lines, spacing, odd lines, line ends, encoding and byte-order mark).
// Encoding: UTF-8 and UTF-16 LE files with a byte-order mark keep it; other
// files are in the ANSI code page (value ACP of the registry key
// HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Nls\CodePage, default
// 1252). Characters the file's encoding cannot hold make a write fail.
//
// Writes are deferred, and their result comes in two steps:
//  1. The write call checks everything it can at once: the path maps to a
//     host path, its folder exists, neither the file nor the folder is
//     read-only, the names and the value hold no line end, the new line reads
//     back as the key written (a key name holding "=" or a line that would
//     read as a section header is refused), and every character can be stored
//     in the file's encoding. Any failure comes back at once and nothing
//     changes. On success the change is applied to the cache (every later read
//     sees it) and the file is queued for writing. (A write behind other
//     queued writes of the same file skips these disk checks and the check of
//     the file's identity: the flush checks again and merges the queue into
//     whatever the file then holds, so a burst of N writes costs O(N) plus one
//     flush.)
//  2. Queued files reach the disk at the next flush point: when control next
//     returns to the Qt event loop (a queued call on the application object),
//     at every flush()/flushAll() call (code that starts another program or
//     hands it a settings file calls flushAll() first), when the application
//     object ends, and at exit (a write made after the exit flush, from a
//     static object's destructor, is flushed at once). A flush takes the file's
//     advisory lock, re-reads the file, re-applies the queued changes to the
//     current contents when another program changed it, and replaces the file
//     atomically (temporary file in the same folder, then rename). When that
//     fails, the old file stays byte-identical, the queued changes of that file
//     are dropped (the cache is reloaded from disk, so reads show what is
//     really stored), and the failure is reported: flush()/flushAll() return
//     it; a failure at an automatic flush point goes to the write-failure
//     handler and is also returned by the next flush()/flushAll() call.
//  Code that must know the change is on disk calls flush() and checks it.
namespace platform::profile {

// ---- Reads ----------------------------------------------------------------

// GetPrivateProfileString with a section and a key: the key's value, without
// blanks at its ends and without one pair of enclosing double or single
// quotes; `defaultValue` without its trailing blanks when the section or key
// is missing (or the file is). At most room - 1 characters.
QString readString(const QString& section, const QString& key, const QString& defaultValue,
                   int room, const QString& file);

// GetPrivateProfileString without a key: the key names of the section in line
// order (lines without "=" are not keys), each followed by a NUL. When they do
// not fit in room - 1 characters, the list is cut as the Windows function cuts
// it: the last name that does not fit is shortened, and the result has
// room - 2 characters (its final NUL is dropped). A missing section (or one
// without keys) gives `defaultValue` as readString does.
QString readKeyNames(const QString& section, const QString& defaultValue, int room,
                     const QString& file);

// GetPrivateProfileSection: the section's lines in order, each followed by a
// NUL: a key line as name=value (both trimmed, quotes kept), any other
// non-blank line trimmed as it stands. Blank lines are left out. Cut as
// readKeyNames. A missing section gives an empty string.
QString readSection(const QString& section, int room, const QString& file);
// The same lines as a list, uncut: for a caller that splits readSection's
// text again anyway, without packing and splitting tens of thousands of lines.
QStringList readSectionLines(const QString& section, const QString& file);

// GetPrivateProfileSectionNames (also GetPrivateProfileString without a
// section): every section header's name in file order, each followed by a
// NUL, cut as readKeyNames.
QString readSectionNames(int room, const QString& file);

// Several reads of one file for the price of one: `read` runs once, at once,
// with a view of the file as it is at this call (checked for a change by
// another program once, and every read through the view sees that one state
// of the file). `read` must not call the engine; the view is valid only
// inside it. A file that cannot be mapped reads as a missing one.
class FileView {
public:
    // readString on this file.
    QString readString(const QString& section, const QString& key, const QString& defaultValue, int room) const;
    // readSectionNames' names on this file as a list, uncut.
    QStringList sectionNames() const;
    // readSectionLines on this file, each line handed to
    // `line(QString&& name, QString&& value, bool key)` as it is read instead
    // of joined: a key line's name and value (trimmed, quotes kept), any other
    // line's text as its name with no value. For a reader of whole sections
    // that would split every "name=value" again. A missing section hands out
    // nothing.
    template <class Line>
    void readSectionLines(const QString& section, Line&& line) const
    {
        readSectionLinesWith(
            section,
            [](void* context, QString&& name, QString&& value, bool key) {
                (*static_cast<std::remove_reference_t<Line>*>(context))(std::move(name), std::move(value), key);
            },
            const_cast<void*>(static_cast<const void*>(&line)));
    }

private:
    friend void readFileWith(const QString&, void (*)(void*, const FileView&), void*);
    explicit FileView(const void* document)
        : m_document(document)
    {
    }
    void readSectionLinesWith(const QString& section, void (*line)(void*, QString&&, QString&&, bool),
                              void* context) const;
    const void* m_document; // the parsed file, or null
};

void readFileWith(const QString& file, void (*call)(void* context, const FileView& view), void* context);

// What readString gives of a key whose line holds `value` as the section
// lines hand it out (trimmed, quotes kept): without one pair of enclosing
// double or single quotes. For a reader of whole sections that also needs a
// key's value as read.
QStringView unquotedValue(QStringView value);

// A text without the blanks a file's line loses at its ends: spaces, tabs and
// vertical tabs only (a no-break space, a full-width space or a form feed is
// part of the text).
QStringView withoutBlanks(QStringView text);

// What readString gives of a key whose line holds `value` after its "=",
// however the caller spelled it (blanks at its ends, one pair of quotes):
// unquotedValue(withoutBlanks(value)). For a comparison of values that must
// agree with the reader.
QStringView valueAsRead(QStringView value);

template <class Read>
void readFile(const QString& file, Read&& read)
{
    readFileWith(
        file, [](void* context, const FileView& view) { (*static_cast<std::remove_reference_t<Read>*>(context))(view); },
        &read);
}

// ---- Writes (see "Writes are deferred" above) -------------------------------

// WritePrivateProfileString with a value: sets the key, creating the file,
// the section (at the end of the file) or the key (right after the last key
// line of its section) as needed. An empty value is a value: "key=".
// The value is stored as given (no quotes added, blanks kept). A new key
// goes right after the key `after` instead, when the section holds it as
// the write is applied (also when the flush applies it again to what another
// program wrote); a key that exists stays where it is.
Result<> writeString(const QString& section, const QString& key, const QString& value,
                   const QString& file, const QString& after = {});

// WritePrivateProfileString with no value: deletes the key (every line of that
// name in the section read). A missing file, section or key is not an error.
Result<> deleteKey(const QString& section, const QString& key, const QString& file);

// WritePrivateProfileString with no key: deletes the section, its header and
// all its lines (every section of that name).
Result<> deleteSection(const QString& section, const QString& file);

// WritePrivateProfileSection: the section's lines become `lines` (each stored
// as given, one per line; no entry may hold a line end). The section keeps its
// place; blank lines between it and the next section stay. A missing section
// is added at the end of the file.
Result<> writeSection(const QString& section, const QStringList& lines, const QString& file);

// ---- Flushing ---------------------------------------------------------------

// Writes the queued changes of one file (Windows form) and returns the
// outcome, including a failure of an earlier automatic flush of that file not
// yet reported. Success when nothing is queued.
Result<> flush(const QString& file);

// The same for every file; the first failure comes back (all files are tried),
// its text naming the file. Call before starting another program.
Result<> flushAll();

// Drops the queued changes of every file, unreported flush failures
// included: the cache reads what the disks hold again. For a change of
// several writes that must reach a file whole or not at all: flushAll()
// before its first write, discardAll() when one of them is refused.
void discardAll();

// The same for one file (Windows form): a save of several files that stops
// at a failed flush drops what the files after it would have got.
void discard(const QString& file);

// The files (Windows form, as first named) holding changes not yet on disk:
// a save that writes under the locks of its files checks that it holds them all.
QStringList pendingFiles();

// While one lives, queued changes wait for flush()/flushAll() (or
// discardAll()): the event loop's flush point passes them by, so a question
// asked in the middle of a change (a message box runs the event loop) lets
// nothing of it reach the disk before the answer. When the last one ends, a
// change still queued goes at the next event-loop turn as usual. The exit
// flushes still write.
class QueuedFlushHold {
public:
    QueuedFlushHold();
    ~QueuedFlushHold();
    QueuedFlushHold(const QueuedFlushHold&) = delete;
    QueuedFlushHold& operator=(const QueuedFlushHold&) = delete;
};

// Receives failures of automatic flushes (event loop, exit): the file in
// Windows form and the reason. Default: a warning on the log. Pass an empty
// function to restore the default.
using WriteFailureHandler = std::function<void(const QString& file, const QString& reason)>;
void setWriteFailureHandler(WriteFailureHandler handler);

// ---- Cache inspection (benchmarks, diagnostics) -----------------------------

struct CacheInfo {
    bool cached = false;       // the file is in the cache
    std::size_t fileBytes = 0; // size of the parsed contents
    std::size_t heapBytes = 0; // memory the cache holds for it
    bool pending = false;      // changes queued for the disk
};
CacheInfo cacheInfo(const QString& file);

// Drops every cached file (queued changes are flushed first; a failure is
// returned as by flushAll()).
Result<> clearCache();

} // namespace platform::profile
