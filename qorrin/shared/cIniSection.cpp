/*
 * Reads a section of an INI file into memory and answers lookups by name or position. Read feeds
 * each line to AddKey, which splits it and hands it to cIniKeys, where a vector keeps the order
 * and a hash maps case-folded names to positions.
 */
#include "qorrin/shared/cIniSection.h"

#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mCommonSubsLines.h"

namespace qorrin {

const cIniKey* cIniKeys::Item(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    // Points into the vector, so it is valid only until the next Add or Read.
    return &m_keys[size_t(index)];
}

const cIniKey* cIniKeys::Item(const QString& name) const
{
    const auto it = m_byName.constFind(name.toCaseFolded());
    return it == m_byName.constEnd() ? nullptr : &m_keys[size_t(*it)];
}

bool cIniKeys::Add(cIniKey key)
{
    const QString folded = key.Name.toCaseFolded();
    if (m_byName.contains(folded))
        return false;
    // Count() is the position the key is about to take, so this must run before push_back.
    m_byName.insert(folded, Count());
    m_keys.push_back(std::move(key));
    return true;
}

void cIniSection::AddKey(const QString& strSectionLine)
{
    const qsizetype eq = strSectionLine.indexOf(QLatin1Char('='));
    if (eq < 0)
        return;
    cIniKey key;
    key.Name = GetLineKey(strSectionLine);
    key.Value = GetLineValue(strSectionLine);
    // A lone quote both begins and ends the value: nothing is left of it.
    if (key.Value == QLatin1String("\""))
        key.Value.clear();
    m_keys.Add(std::move(key));
}

QString cIniSection::GetKeyValue(const QString& strKeyName) const
{
    const cIniKey* key = m_keys.Item(strKeyName);
    return key ? key->Value : DataNotFoundString;
}

void cIniSection::Read(const QString& strSection, const QString& strFileName)
{
    // Cleared before the Profile test, so that a read without a profile leaves no keys of an
    // earlier section.
    m_keys = cIniKeys();
    if (!Profile)
        return;
    Profile->ReadSectionKeysNameAndValue(strSection, strFileName, cProfile::WholeSectionRoom);
    for (int i = 0; i <= Profile->SectionKeysNameAndValueCount; ++i)
        AddKey(Profile->SectionKeysNameAndValueList(i));
}

} // namespace qorrin
