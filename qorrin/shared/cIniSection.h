#pragma once

#include <QHash>
#include <QString>

#include <vector>

namespace qorrin {

// One key of a section: its name as written (trimmed) and its value
// (trimmed, one enclosing pair of double quotes removed).
struct cIniKey {
    QString Name;
    QString Value;
};

// The keys of a section in file order, looked up by name ignoring case.
class cIniKeys {
public:
    int Count() const { return int(m_keys.size()); }
    // By position from 0; null outside 0 to Count() - 1.
    const cIniKey* Item(int index) const;
    // By name, ignoring case; null when the section has no such key.
    const cIniKey* Item(const QString& name) const;
    // False (and nothing added) when the name is already there in any case.
    bool Add(cIniKey key);

private:
    std::vector<cIniKey> m_keys;
    QHash<QString, int> m_byName; // case-folded name -> position
};

// One section of an INI file read in one request through the program's
// cProfile (so the host's section redirection applies), then answering any
// number of lookups from memory. Keeps no file or section name.
class cIniSection {
public:
    const cIniKeys& Keys() const { return m_keys; }
    // Adds the key of a "name=value" line; a line without "=" adds nothing,
    // and the first line of a repeated name wins.
    void AddKey(const QString& strSectionLine);
    // The value of the key; DataNotFoundString when the section has no such
    // key or nothing was read.
    QString GetKeyValue(const QString& strKeyName) const;
    // Replaces the keys with those of the section (none when the file or the
    // section is missing). The section is read whole, never cut to a buffer.
    void Read(const QString& strSection, const QString& strFileName);

private:
    cIniKeys m_keys;
};

} // namespace qorrin
