#pragma once

#include <QString>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/ini/document.h"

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
    // The value stood in a pair of double quotes, which Value leaves out:
    // the line's text, so what the host reads of it, is known exactly.
    bool Quoted = false;
};

// Whether TrimLineParts took a pair of double quotes off a value: `kept` is
// the view it left of `whole`, and the character before it is one of them.
inline bool QuotesTakenOff(QStringView whole, QStringView kept)
{
    return !kept.isNull() && kept.data() > whole.data() && kept.data()[-1] == u'"';
}

inline const QString& KeyedName(const cIniKey& key)
{
    return key.Name;
}

// An ordered collection keyed by a name that ignores case; the first item of
// a name is kept, later ones are dropped. Names are looked up by their
// folded hash, without making a folded copy; an item's name is its own
// (KeyedName), not a copy kept beside it.
template <class T>
class cKeyedCollection {
public:
    int Count() const { return int(m_items.size()); }
    // 0-based, in the order of adding.
    const T& At(int lngIndex) const { return m_items.at(std::size_t(lngIndex)); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }
    // For filling an item in after it was added; its name must stay.
    T& Edit(int lngIndex) { return m_items.at(std::size_t(lngIndex)); }
    // The item of that name, or null.
    const T* Find(QStringView strName) const
    {
        const int i = IndexOf(strName, platform::ini::foldedHash(strName));
        return i < 0 ? nullptr : &m_items[std::size_t(i)];
    }
    // False (and nothing added) when the name is taken already.
    bool Add(T item)
    {
        const QString& name = KeyedName(item);
        const uint32_t hash = platform::ini::foldedHash(name);
        if (IndexOf(name, hash) >= 0)
            return false;
        if (2 * (m_items.size() + 1) > m_slots.size())
            Rehash(2 * (m_items.size() + 1));
        m_items.push_back(std::move(item));
        m_hashes.push_back(hash);
        Place(uint32_t(m_items.size()));
        return true;
    }
    // Room for that many items in all, made at once.
    void Reserve(std::size_t lngCount)
    {
        m_items.reserve(lngCount);
        m_hashes.reserve(lngCount);
        if (lngCount > m_slots.size() / 2)
            Rehash(lngCount);
    }
    void Clear()
    {
        m_items.clear();
        m_hashes.clear();
        m_slots.clear();
    }

private:
    int IndexOf(QStringView name, uint32_t hash) const
    {
        if (m_slots.empty())
            return -1;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t slot = hash & mask; m_slots[slot]; slot = (slot + 1) & mask) {
            const uint32_t i = m_slots[slot] - 1;
            if (m_hashes[i] == hash && platform::ini::namesEqual(KeyedName(m_items[i]), name))
                return int(i);
        }
        return -1;
    }
    // Slot of item number `entry` (from 1; 0 marks a free slot).
    void Place(uint32_t entry)
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t slot = m_hashes[entry - 1] & mask;
        while (m_slots[slot])
            slot = (slot + 1) & mask;
        m_slots[slot] = entry;
    }
    // At most half the slots in use for `count` items.
    void Rehash(std::size_t count)
    {
        std::size_t size = 8;
        while (size < 2 * count)
            size *= 2;
        m_slots.assign(size, 0);
        for (uint32_t entry = 1; entry <= m_hashes.size(); ++entry)
            Place(entry);
    }

    std::vector<T> m_items;
    std::vector<uint32_t> m_hashes;
    std::vector<uint32_t> m_slots; // open addressing, a power of two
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
    // The same for a line already cut at its first "=", taking the texts
    // where they can stay as they are.
    void AddKey(QString&& strName, QString&& strValue);

    // The key of that name, case ignored; null when there is none.
    const cIniKey* GetKey(QStringView strKeyName) const { return m_Keys.Find(strKeyName); }

    // Room for that many keys, made before they are added.
    void ReserveKeys(int lngCount) { m_Keys.Reserve(std::size_t(std::max(lngCount, 0))); }

private:
    friend const QString& KeyedName(const cIniSection& section) { return section.m_Name; }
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

    const cIniSection* GetSection(QStringView strSection) const { return m_Sections.Find(strSection); }
    // Null also when the section is missing.
    const cIniKey* GetKey(QStringView strSection, QStringView strKey) const
    {
        const cIniSection* section = GetSection(strSection);
        return section ? section->GetKey(strKey) : nullptr;
    }

private:
    cKeyedCollection<cIniSection> m_Sections;
    // One line of a section as the INI engine hands it out.
    struct Line {
        QString Name, Value;
        bool Key = false;
    };
    // The section's lines as ReadSectionKeysNameAndValue would give them
    // within `room` characters.
    static void AddLines(cIniSection& section, std::vector<Line>& lines, int room);
    // The name without blanks around it, as a read of it looks it up.
    static QStringView Trimmed(QStringView name);
    // The first key line of each of `count` trimmed names, or null, in one
    // look at the lines.
    static void FindKeyLines(const std::vector<Line>& lines, const QStringView* names, const Line** found, int count);
    // What a read within lngRoom gives from a key line found, or
    // DataNotFoundString for none.
    static QString ValueOf(const Line* line, int lngRoom);
};

} // namespace tamrel
