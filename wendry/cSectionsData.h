#pragma once

#include <QString>

namespace wendry {

// The format of a history section in the host's file.
enum class SectionKind { Numbered, NameKeyed, PlainNameKeyed, Tabs, Root };

// The table of the nineteen history sections the host keeps and the root of
// the section tree, slots 0 to 19. The slot number is a section's index
// everywhere: tree order, store order, read and save order, and (plus one)
// the section numbers of the batch mode and the stored selections. One object
// lives for the whole run; nothing changes after construction.
class cSectionsData {
public:
    cSectionsData();

    // The number of host sections, always 19; slot 19 is the root.
    static constexpr int SectionsCount = 19;

    // The slot's text. An index outside 0 to 19 is a caller's error: it
    // fails (as a subscript out of range does) by ending the program.
    QString SectionsList(int lngIndex) const;
    // The first slot whose text equals strName ignoring case; -1 for none.
    int GetSectionIndex(const QString& strName) const;

    // Per slot: its format, whether it lives in the FTP settings file, the
    // text id of its tree caption, its tree image key, and the text a new
    // entry starts with ("^" where no entry can be added; empty for the root).
    SectionKind Kind(int lngIndex) const;
    bool InFtpFile(int lngIndex) const;
    int CaptionId(int lngIndex) const;
    QString ImageKey(int lngIndex) const;
    QString NewEntryText(int lngIndex) const;
    // The new-entry texts of slots 0 to 18 joined by "|".
    QString NewEntryTexts() const;

    QString CommandLineHistory() const { return SectionsList(0); }
    QString Selection() const { return SectionsList(1); }
    QString SearchName() const { return SectionsList(2); }
    QString SearchIn() const { return SectionsList(3); }
    QString SearchText() const { return SectionsList(4); }
    QString Searches() const { return SectionsList(5); }
    QString RenameTemplates() const { return SectionsList(6); }
    QString RenameSearchFind() const { return SectionsList(7); }
    QString RenameSearchReplace() const { return SectionsList(8); }
    QString Rename() const { return SectionsList(9); }
    QString LeftTabs() const { return SectionsList(10); }
    QString RightTabs() const { return SectionsList(11); }
    QString LeftHistory() const { return SectionsList(12); }
    QString RightHistory() const { return SectionsList(13); }
    QString MkDirHistory() const { return SectionsList(14); }
    QString SyncOptions() const { return SectionsList(15); }
    QString AttrPlugin() const { return SectionsList(16); }
    QString SplitPerFile() const { return SectionsList(17); }
    QString OldConnections() const { return SectionsList(18); }
    QString RootNode() const { return SectionsList(19); }

private:
    struct Slot {
        QString name;
        SectionKind kind;
        int captionId;
        QString imageKey;
        QString newEntry;
    };
    const Slot& At(int lngIndex) const;
    Slot m_slots[SectionsCount + 1];
};

} // namespace wendry
