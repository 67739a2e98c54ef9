/*
 * Builds the fixed table of history sections and answers lookups on it by slot number or by name.
 * The single-slot getters go through At, which ends the program on an index outside 0 to 19, so a
 * result of GetSectionIndex has to be tested for -1 before it is passed on. The constructor fills
 * the table and the other methods are const, so they can be called in any order.
 */
#include "wendry/cSectionsData.h"

#include <QStringList>
#include <QtGlobal>


namespace wendry {

// A row's position is its index, and the named getters in the header use fixed positions:
// OldConnections() reads slot 18, for example. Moving or inserting a row shifts what those getters
// and InFtpFile refer to. The caption ids do not follow the row order: slot 1 has 3087 while slot
// 2 has 3083.
cSectionsData::cSectionsData()
    : m_slots{
          {QStringLiteral("Command line history"), SectionKind::Numbered, 3082, QStringLiteral("cmdline"),
           QStringLiteral("Line ")},
          {QStringLiteral("Selection"), SectionKind::Numbered, 3087, QStringLiteral("selection"), QStringLiteral("*.")},
          {QStringLiteral("SearchName"), SectionKind::Numbered, 3083, QStringLiteral("search"), QStringLiteral("*.")},
          {QStringLiteral("SearchIn"), SectionKind::Numbered, 3084, QStringLiteral("search"), QStringLiteral("Path ")},
          {QStringLiteral("SearchText"), SectionKind::Numbered, 3085, QStringLiteral("search"), QStringLiteral("Text ")},
          {QStringLiteral("Searches"), SectionKind::NameKeyed, 3086, QStringLiteral("search"), QStringLiteral("^")},
          {QStringLiteral("RenameTemplates"), SectionKind::Numbered, 3088, QStringLiteral("rename"),
           QStringLiteral("[N]")},
          {QStringLiteral("RenameSearchFind"), SectionKind::Numbered, 3097, QStringLiteral("rename"),
           QStringLiteral("?")},
          {QStringLiteral("RenameSearchReplace"), SectionKind::Numbered, 3098, QStringLiteral("rename"),
           QStringLiteral("?")},
          {QStringLiteral("Rename"), SectionKind::NameKeyed, 3089, QStringLiteral("rename"), QStringLiteral("^")},
          {QStringLiteral("LeftTabs"), SectionKind::Tabs, 3090, QStringLiteral("left"), QStringLiteral("^")},
          {QStringLiteral("RightTabs"), SectionKind::Tabs, 3091, QStringLiteral("right"), QStringLiteral("^")},
          {QStringLiteral("LeftHistory"), SectionKind::Numbered, 3100, QStringLiteral("lefthistory"),
           QStringLiteral("Path ")},
          {QStringLiteral("RightHistory"), SectionKind::Numbered, 3101, QStringLiteral("righthistory"),
           QStringLiteral("Path ")},
          {QStringLiteral("MkDirHistory"), SectionKind::Numbered, 3102, QStringLiteral("mkdirhistory"),
           QStringLiteral("Directory ")},
          {QStringLiteral("SyncOptions"), SectionKind::NameKeyed, 3103, QStringLiteral("syncoptions"),
           QStringLiteral("^")},
          {QStringLiteral("AttrPlugin"), SectionKind::PlainNameKeyed, 3104, QStringLiteral("attrplugin"),
           QStringLiteral("^")},
          {QStringLiteral("SplitPerFile"), SectionKind::Numbered, 3105, QStringLiteral("splitperfile"),
           QStringLiteral("1048576")},
          {QStringLiteral("OldConnections"), SectionKind::Numbered, 3106, QStringLiteral("oldconnections"),
           QStringLiteral("http://www.")},
          {QStringLiteral("RootNode"), SectionKind::Root, 3081, QStringLiteral("root"), QString()},
      }
{
}

const cSectionsData::Slot& cSectionsData::At(int lngIndex) const
{
    // SectionsCount itself passes, because the array has SectionsCount + 1 slots and 19 is the
    // root; -1 and 20 end in qFatal.
    if (lngIndex < 0 || lngIndex > SectionsCount) {
        qFatal("cSectionsData: subscript out of range (%d)", lngIndex);
    }
    return m_slots[lngIndex];
}

QString cSectionsData::SectionsList(int lngIndex) const
{
    return At(lngIndex).name;
}

int cSectionsData::GetSectionIndex(const QString& strName) const
{
    // The loop includes slot 19, so the root's text is found too: "rootnode" gives 19.
    for (int i = 0; i <= SectionsCount; ++i)
        if (m_slots[i].name.compare(strName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

SectionKind cSectionsData::Kind(int lngIndex) const
{
    return At(lngIndex).kind;
}

bool cSectionsData::InFtpFile(int lngIndex) const
{
    (void)At(lngIndex);
    // Slot 18 is OldConnections. The At call above serves only as the range check, so a bad index
    // ends the program instead of giving false.
    return lngIndex == 18;
}

int cSectionsData::CaptionId(int lngIndex) const
{
    return At(lngIndex).captionId;
}

QString cSectionsData::ImageKey(int lngIndex) const
{
    return At(lngIndex).imageKey;
}

QString cSectionsData::NewEntryText(int lngIndex) const
{
    return At(lngIndex).newEntry;
}

QString cSectionsData::NewEntryTexts() const
{
    QStringList texts;
    // Stopping before the root gives 19 fields and 18 bars, with field n belonging to slot n. This
    // holds because no text in the table has a bar of its own.
    for (int i = 0; i < SectionsCount; ++i)
        texts << m_slots[i].newEntry;
    return texts.join(QLatin1Char('|'));
}

} // namespace wendry
