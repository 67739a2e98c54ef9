#pragma once

#include <QString>
#include <QStringList>

#include "platform/core/result.h"

namespace platform::profile {
class FileView;
}

// The one road by which the programs read and write INI files, applying the
// host's section redirection on the way: [Configuration] AlternateUserIni of a
// file names a file that receives the user's sections, and a section's own
// RedirectSection names the file that really holds it ("0" keeps it, "1" sends
// it to the AlternateUserIni file). Every redirected call reads both keys of
// the given file anew, so a change by the host is seen at once.
//
// Nothing is kept of any file here; the INI engine (platform/ini/profile.h)
// holds the parsed files. Nothing here shows a message: failures come back.
//
// Writes: every write member returns the engine's immediate check (path,
// folder, read-only, characters the file's encoding cannot hold); on success
// the change is visible to every later read at once and reaches the disk at
// the engine's next flush point (return to the event loop, before another
// program starts, exit). Writes do not flush one by one, so that a burst of
// writes costs one file replacement. Code that must know its changes are on
// disk (a save before restarting the host, a save the user is told about)
// calls Flush() and checks its result.
//
// Names of sections and keys match ignoring case. Read results are texts;
// callers convert numbers themselves. A room (lngMaxBufferSize) is the size of
// the caller's buffer in characters including its terminator: a value comes
// back with at most room - 1 characters. Nothing is ever cut that the caller
// did not ask to be cut, and no write loses characters.
class cProfile {
public:
    // A room that holds any section whole.
    static constexpr int WholeSectionRoom = 0x7FFFFFFF;

    // Reads its three settings from the suite settings file (SuiteSettingsFile,
    // so create it after InitializeGlobals): [Common] INISectionBufferSize,
    // [Common] SectionsNotRedirectedByDefault, and PreserveSectionPosition of
    // strProgramSection, the program's own section (Qorrin: its current mode's).
    explicit cProfile(const QString& strProgramSection);

    // Replaces the section with the lines of strSectionContents (joined by
    // CR LF), whatever its length; the section keeps its place.
    platform::Result<> WriteSection(const QString& strSectionName, const QString& strSectionContents,
                                  const QString& strFileName);
    // Deletes the section; with PreserveSectionPosition set, only its keys,
    // leaving the empty header in place (and the deleted names in the key-name
    // list).
    platform::Result<> DeleteSection(const QString& strSectionName, const QString& strFileName);
    platform::Result<> DeleteValue(const QString& strSectionName, const QString& strKeyName,
                                 const QString& strFileName);

    // Entries of the last list read; empty text for an index outside 0 to the count.
    QString FileSectionsNameList(int lngIndex) const;
    QString SectionKeysNameAndValueList(int lngIndex) const;
    QString SectionKeysNameOnlyList(int lngIndex) const;

    // Every section name of the file itself (never redirected).
    void ReadFileSectionsName(const QString& strFileName);
    // The section's lines as key=value, within lngMaxBufferSize; 0 or less:
    // within the section buffer size (INISectionBufferSize). Callers that
    // write a section back pass WholeSectionRoom, so no line is cut.
    void ReadSectionKeysNameAndValue(const QString& strSectionName, const QString& strFileName,
                                     int lngMaxBufferSize = 0);
    // The section's lines as ReadSectionKeysNameAndValue reads them whole,
    // without touching the list members; strHoldingFile receives the file
    // that really holds the section.
    QStringList SectionLines(const QString& strSectionName, const QString& strFileName,
                             QString* strHoldingFile = nullptr) const;
    // Whether SectionLines would give exactly `lines`, without making them:
    // the cheap check of a save that the file's section is still as read.
    bool SectionLinesAre(const QString& strSectionName, const QString& strFileName, const QStringList& lines,
                         QString* strHoldingFile = nullptr) const;
    // The section's key names, within lngMaxBufferSize.
    void ReadSectionKeysNameOnly(const QString& strSectionName, const QString& strFileName, int lngMaxBufferSize);

    // The key's value (trimmed, one pair of enclosing quotes removed), or
    // strDefaultValue when the key is missing.
    QString ReadValue(const QString& strSectionName, const QString& strKeyName, const QString& strDefaultValue,
                      const QString& strFileName, int lngMaxBufferSize) const;
    // Like ReadValue; when that gives DataNotFoundString, the value of the key
    // strCommentString + strKeyName (a commented-out key), which then sets
    // LastReadedKeyIsCommented.
    QString ReadValueOrComment(const QString& strSectionName, const QString& strKeyName,
                               const QString& strDefaultValue, const QString& strFileName,
                               const QString& strCommentString, int lngMaxBufferSize);
    // Like ReadValue, from exactly strFileName.
    QString ReadValueWithoutRedirection(const QString& strSectionName, const QString& strKeyName,
                                        const QString& strDefaultValue, const QString& strFileName,
                                        int lngMaxBufferSize) const;

    // Sorts the key-name list ascending, ignoring case.
    void SortKeysNameOnlyList();

    // Writes the value through QuoteValueIfNeeded, so it reads back as given.
    // A value equal to DataNotFoundString (any case) writes nothing.
    platform::Result<> WriteValue(const QString& strSectionName, const QString& strKeyName, const QString& strValue,
                                const QString& strFileName);
    // WriteValue, unless the key reads back as strValue already: then the file
    // is left as it is, so a start-up that stores what it found costs no
    // rewrite of the file.
    platform::Result<> WriteValueIfChanged(const QString& strSectionName, const QString& strKeyName,
                                           const QString& strValue, const QString& strFileName);
    // The same without quoting: the read trims it and strips enclosing quotes.
    platform::Result<> WriteValueAsItIs(const QString& strSectionName, const QString& strKeyName,
                                      const QString& strValue, const QString& strFileName);
    // The same; a new key goes right after the key strAfterKey when the
    // section holds it (else after its last key).
    platform::Result<> WriteValueAsItIs(const QString& strSectionName, const QString& strKeyName,
                                      const QString& strValue, const QString& strFileName,
                                      const QString& strAfterKey);

    // Puts every pending write (of any file, redirected ones included) on
    // disk; the first failure comes back, naming the file.
    platform::Result<> Flush();
    // Drops every pending write (of any file): for a save that reaches the
    // disk whole or not at all, after a write of it was refused. Flush()
    // before the save's first write keeps earlier changes out of this.
    void Discard();

    // The file that really holds section strSectionName of strFileName,
    // decided from the values read from strFileName of [Configuration]
    // AlternateUserIni and the section's RedirectSection (DataNotFoundString
    // when missing): for a reader of many sections that looks at the file once.
    QString RedirectedFileName(const QString& strSectionName, const QString& strFileName,
                               const QString& strAlternateUserIni, const QString& strRedirectSection) const;
    // The room ReadSectionKeysNameAndValue gives a section when its caller
    // names none (INISectionBufferSize).
    int SectionRoom() const { return m_SectionBufferSize; }

    bool LastReadedKeyIsCommented = false;
    int FileSectionsNameCount = -1;
    int SectionKeysNameAndValueCount = -1;
    int SectionKeysNameOnlyCount = -1;

private:
    // The file that really holds section strSectionName of strFileName; an
    // empty strKeyName for section-wide operations.
    QString GetRedirectedFileName(const QString& strSectionName, const QString& strKeyName,
                                  const QString& strFileName) const;
    // The same decided from a view of strFileName (no redirection key).
    QString RedirectedFileName(const platform::profile::FileView& file, const QString& strSectionName,
                               const QString& strFileName) const;
    // `read` given a readString(section, key, default, room) of the file
    // that holds the section; the given file is checked once for both.
    template <class Read>
    QString ReadRedirected(const QString& strSectionName, const QString& strKeyName, const QString& strFileName,
                           Read&& read) const;
    platform::Result<> Write(const QString& strSectionName, const QString& strKeyName, const QString& strValue,
                           const QString& strFileName, const QString& strAfterKey = {});

    int m_SectionBufferSize = 0;
    int m_PreserveSectionPosition = 0;
    QStringList m_NotRedirected;
    QStringList m_SectionsNames;
    QStringList m_KeysNamesAndValues;
    QStringList m_KeysNames;
};
