#pragma once

#include <QHash>
#include <QString>

#include <vector>

// Tamrel's copy of a host settings file, read once and then looked up by
// section and key name ignoring case: the key states of the data file's keys
// and the section templates read from it. Its own classes, not the common
// INI section class: a key here also knows whether it stands behind the
// comment prefix.
namespace tamrel {

class cIniKey {
public:
    // The key name, blanks trimmed, without the comment prefix.
    QString Name;
    // The text after the first "=", blanks trimmed, one pair of enclosing
    // double quotes removed.
    QString Value;
    // The name began with the comment prefix (CommentString).
    bool Commented = false;
};

// An ordered collection keyed by a name that ignores case; the first item of
// a name is kept, later ones are dropped.
template <class T>
class cKeyedCollection {
public:
    int Count() const { return int(m_items.size()); }
    // 0-based, in the order of adding.
    const T& At(int lngIndex) const { return m_items.at(std::size_t(lngIndex)); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }
    // The item of that name, or null.
    const T* Find(const QString& strName) const
    {
        const auto it = m_index.constFind(strName.toCaseFolded());
        return it == m_index.cend() ? nullptr : &m_items[std::size_t(*it)];
    }
    // False (and nothing added) when the name is taken already.
    bool Add(const QString& strName, T item)
    {
        const QString folded = strName.toCaseFolded();
        if (m_index.contains(folded))
            return false;
        m_index.insert(folded, int(m_items.size()));
        m_items.push_back(std::move(item));
        return true;
    }
    void Clear()
    {
        m_items.clear();
        m_index.clear();
    }

private:
    std::vector<T> m_items;
    QHash<QString, int> m_index;
};

class cIniSection {
public:
    QString Name() const { return m_Name; }
    void SetName(const QString& strName) { m_Name = strName; }

    // The keys in the order of the section's lines.
    const cKeyedCollection<cIniKey>& Keys() const { return m_Keys; }

    // Adds the key of a "name=value" line; a line without "=" adds nothing. A
    // name beginning with CommentString (case ignored) loses it and counts as
    // commented. A name the section holds already (case ignored) is dropped.
    void AddKey(const QString& strSectionLine);

    // The key of that name, case ignored; null when there is none.
    const cIniKey* GetKey(const QString& strKeyName) const { return m_Keys.Find(strKeyName); }

private:
    QString m_Name;
    cKeyedCollection<cIniKey> m_Keys;
};

class cIniCache {
public:
    // Fills the cache from a host settings file: the section names of the
    // file itself, each section's lines through the host's redirection, and
    // the redirection keys of the file itself (RedirectSection; in
    // [Configuration] also AlternateUserIni and UseIniInProgramDir), commented
    // ones included. A file that cannot be read gives an empty cache.
    void Read(const QString& strFileName);

    // The sections in file order.
    const cKeyedCollection<cIniSection>& Sections() const { return m_Sections; }

    const cIniSection* GetSection(const QString& strSection) const { return m_Sections.Find(strSection); }
    // Null also when the section is missing.
    const cIniKey* GetKey(const QString& strSection, const QString& strKey) const
    {
        const cIniSection* section = GetSection(strSection);
        return section ? section->GetKey(strKey) : nullptr;
    }

private:
    cKeyedCollection<cIniSection> m_Sections;
};

} // namespace tamrel
