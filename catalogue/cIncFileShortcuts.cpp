// The catalogue's shortcut data: the default-hotkeys file and the host's
// [Shortcuts], [ShortcutsWin] and [Alias] sections.
#include "catalogue/CatalogueOwner.h"
#include "catalogue/cIncFile.h"
#include "common/NumberText.h"
#include "common/cProfile.h"
#include "common/frmProgress.h"
#include "common/globals.h"
#include "common/mCommonSubsLines.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mSectionWriter.h"
#include "common/mStoredPaths.h"

#include <QSet>

namespace {

const QString kSettingsSection = QStringLiteral("Fennox");
const QString kDefaultsSection = QStringLiteral("TC Default Hotkeys");
const QString kAlias = QStringLiteral("Alias");
const QString kShortcuts = QStringLiteral("Shortcuts");
const QString kShortcutsWin = QStringLiteral("ShortcutsWin");
constexpr int kSavingText = 3251; // "Saving... Please wait."

QString FoldedKey(const QString& key)
{
    return key.toCaseFolded();
}

const QString& ShortcutSectionName(int section)
{
    static const QString names[] = {kShortcuts, kShortcutsWin, kAlias};
    return names[section];
}

int ShortcutSectionIndex(const QString& section)
{
    return section == kShortcuts ? cIncFile::kShortcutsIndex
         : section == kShortcutsWin ? cIncFile::kShortcutsWinIndex
                                    : cIncFile::kAliasIndex;
}

} // namespace

// The catalogue's lines of one section, by the key the host compares: of
// two rows with one key the later wins, and the key keeps its first place.
struct cIncFile::SectionLines {
    struct Line {
        QString Key;
        QString Reference;
        int Row = -1;
    };
    std::vector<Line> Lines;
    QHash<QString, size_t> Position; // folded key -> index in Lines
    QSet<QPair<QString, int>> Held;  // every (folded key, row) a row holds
    QHash<int, QString> References;  // row -> its command as this section names it

    void Set(const QString& key, const QString& reference, int row)
    {
        const QString folded = FoldedKey(key);
        Held.insert({folded, row});
        References.insert(row, reference);
        const auto it = Position.constFind(folded);
        if (it != Position.constEnd()) {
            Lines[*it] = {key, reference, row};
            return;
        }
        Position.insert(folded, Lines.size());
        Lines.push_back({key, reference, row});
    }
};

void cIncFile::ReadDefaultShortcuts()
{
    if (!Profile)
        return;
    const QString path = ExpandPath(Profile->ReadValue(
        kSettingsSection, QStringLiteral("DefaultHotKeysDataFile"),
        AddBackslash(ProgramFolder) + QStringLiteral("Data Files\\tc default hotkeys.hky"), SuiteSettingsFile, 4096));
    if (!FileExists(path))
        return;
    // Nothing is written back to this file, so the section buffer's cut stands.
    Profile->ReadSectionKeysNameAndValue(kDefaultsSection, path);
    for (int i = 0; i <= Profile->SectionKeysNameAndValueCount; ++i) {
        const QString line = Profile->SectionKeysNameAndValueList(i);
        const int row = FindCommand(GetLineKey(line));
        if (row < 0)
            continue;
        m_Records[row].DefaultHotkeys = GetLineValue(line);
        m_Records[row].HasHotkey = true;
    }
}

int cIncFile::FindShortcutCommand(const QString& strReference) const
{
    const int row = FindCommand(strReference);
    if (row < 0)
        return -1;
    const int type = m_Records[row].Type;
    return type == CommandRecord::TypeCommand || type == CommandRecord::TypeUserCommand ? row : -1;
}

QStringList cIncFile::ReadShortcutSection(const QString& strSection, const QString& strFile)
{
    // Whole: these sections are written back, and a cut would lose their tail.
    Profile->ReadSectionKeysNameAndValue(strSection, strFile, cProfile::WholeSectionRoom);
    QStringList lines;
    lines.reserve(Profile->SectionKeysNameAndValueCount + 1);
    for (int i = 0; i <= Profile->SectionKeysNameAndValueCount; ++i)
        lines << Profile->SectionKeysNameAndValueList(i);
    return lines;
}

std::vector<cIncFile::ShortcutLine> cIncFile::ClassifyShortcutLines(const QStringList& lines) const
{
    std::vector<ShortcutLine> classified;
    classified.reserve(static_cast<size_t>(lines.size()));
    QSet<QString> seen;
    for (const QString& text : lines) {
        ShortcutLine line;
        line.Text = text;
        if (text.contains(QLatin1Char('='))) {
            line.Key = GetLineKey(text);
            const QString folded = FoldedKey(line.Key);
            // The host uses the first line of a key; later ones never count.
            line.Shadowed = seen.contains(folded);
            seen.insert(folded);
            // A binding the user switched off, whatever its comment mark
            // (";", ";;", with or without a blank), is no binding.
            line.Commented = line.Key.startsWith(QLatin1Char(';'));
            if (!line.Shadowed && !line.Commented)
                line.Row = FindShortcutCommand(GetLineValue(text));
        }
        classified.push_back(line);
    }
    return classified;
}

void cIncFile::ReadCurrentShortcuts()
{
    if (!Profile)
        return;
    const QString& separator = m_Owner.DisplaySettings().MultiHotkeySeparator;
    const QString& undefined = m_Owner.DisplaySettings().UndefinedHotkey;
    // The lines as read are what a save compares with: only the keys that
    // differ from them are written.
    m_ShortcutsFile = WincmdIni;
    m_ShortcutsRead = true;
    for (const QString& section : {kAlias, kShortcuts, kShortcutsWin}) {
        const bool alias = section == kAlias;
        const bool win = section == kShortcutsWin;
        QStringList& read = m_ShortcutLines[ShortcutSectionIndex(section)];
        read = ReadShortcutSection(section, WincmdIni);
        for (const ShortcutLine& line : ClassifyShortcutLines(read)) {
            // Only the commands the save writes take a line up: a category
            // caption or a command of another kind stays a line kept as read.
            const int row = line.Row;
            if (row < 0)
                continue;
            CommandRecord& record = m_Records[row];
            record.HasHotkey = true;
            const QString value = alias ? line.Key : HostKeyToHotkey(line.Key, win);
            QString& field = alias ? record.Aliases : record.UserHotkeys;
            if (field.compare(undefined, Qt::CaseInsensitive) == 0)
                field = value;
            else
                field += separator + value;
        }
    }
}

QString cIncFile::CommandReference(int lngIndex, int lngSaveMode) const
{
    const CommandRecord& row = m_Records[lngIndex];
    if (row.Type == CommandRecord::TypeCommand) {
        if (lngSaveMode == 2)
            return row.Code;
        if (lngSaveMode == 3)
            return GetCommandHexCode(lngIndex);
    }
    return row.Name;
}

void cIncFile::WriteUserHotkeys(SectionLines& shortcuts, SectionLines& shortcutsWin, int lngIndex,
                                int lngSaveMode) const
{
    const QString reference = CommandReference(lngIndex, lngSaveMode);
    const QString& separator = m_Owner.DisplaySettings().MultiHotkeySeparator;
    for (const QString& value :
         m_Records[lngIndex].UserHotkeys.split(separator, Qt::KeepEmptyParts, Qt::CaseInsensitive)) {
        SectionLines& target =
            value.contains(QLatin1String("Win + "), Qt::CaseInsensitive) ? shortcutsWin : shortcuts;
        target.Set(HotkeyToHostKey(value), reference, lngIndex);
    }
}

void cIncFile::WriteAliases(SectionLines& aliases, int lngIndex, int lngSaveMode, bool blnAsText) const
{
    const QString reference = blnAsText ? m_Records[lngIndex].Name : CommandReference(lngIndex, lngSaveMode);
    const QString& separator = m_Owner.DisplaySettings().MultiHotkeySeparator;
    for (const QString& alias :
         m_Records[lngIndex].Aliases.split(separator, Qt::KeepEmptyParts, Qt::CaseInsensitive))
        aliases.Set(alias, reference, lngIndex);
}

QString cIncFile::ComparedShortcutKey(const QString& strKey, int lngSection) const
{
    // The key the catalogue writes for the hotkey the line holds, so that a
    // line spelled otherwise ("SC+F5", "c+f5") is found as the same hotkey.
    if (lngSection == kAliasIndex)
        return FoldedKey(strKey);
    return FoldedKey(HotkeyToHostKey(HostKeyToHotkey(strKey, lngSection == kShortcutsWinIndex)));
}

QStringList cIncFile::NewShortcutLines(const QStringList& read, const SectionLines& lines, int lngSection,
                                       bool blnRespell) const
{
    // Every line stays as read unless the catalogue changed its key: a line
    // whose hotkey and command the catalogue still holds keeps its spelling
    // (the key's, and the command's as name, number or "$" code unless the
    // user asked for every command in the save mode's form); comments, other
    // lines and lines of unknown commands stay where they are.
    QStringList result;
    result.reserve(read.size() + static_cast<qsizetype>(lines.Lines.size()));
    QSet<QString> written;
    QSet<QString> dropped;
    for (const ShortcutLine& line : ClassifyShortcutLines(read)) {
        // A shadowed line goes with its key, rather than becoming the
        // binding the host uses.
        if (line.Shadowed && dropped.contains(FoldedKey(line.Key)))
            continue;
        if (line.Key.isEmpty() || line.Shadowed || line.Commented) {
            result << line.Text;
            continue;
        }
        const QString key = ComparedShortcutKey(line.Key, lngSection);
        if (line.Row >= 0 && lines.Held.contains({key, line.Row})) {
            written.insert(key);
            result << (blnRespell ? line.Key + QLatin1Char('=') + QuoteValueIfNeeded(lines.References.value(line.Row))
                                  : line.Text);
            continue;
        }
        const auto it = lines.Position.constFind(key);
        if (it != lines.Position.constEnd() && !written.contains(key)) {
            written.insert(key);
            result << line.Key + QLatin1Char('=') + QuoteValueIfNeeded(lines.Lines[*it].Reference);
            continue;
        }
        // A binding the catalogue no longer holds goes; any other line stays.
        if (line.Row < 0)
            result << line.Text;
        else
            dropped.insert(FoldedKey(line.Key));
    }
    for (const SectionLines::Line& line : lines.Lines)
        if (!written.contains(FoldedKey(line.Key)))
            result << line.Key + QLatin1Char('=') + QuoteValueIfNeeded(line.Reference);
    return result;
}

platform::Result<SectionWriteOutcome> cIncFile::SaveHotkeys(const QString& strFile, int lngSaveMode,
                                                            const ClashQuestion& ask, bool blnRespell)
{
    if (!Profile)
        return platform::Result<SectionWriteOutcome>::failure(QStringLiteral("No settings access for %1").arg(strFile));
    cSectionWriter writer(*Profile, ask);
    return SaveHotkeys(writer, strFile, lngSaveMode, blnRespell);
}

platform::Result<SectionWriteOutcome> cIncFile::SaveHotkeys(cSectionWriter& writer, const QString& strFile,
                                                            int lngSaveMode, bool blnRespell)
{
    if (!Profile)
        return platform::Result<SectionWriteOutcome>::failure(QStringLiteral("No settings access for %1").arg(strFile));

    // A value that is no number counts as 0.
    const bool aliasAsText =
        WholeNumber(Profile->ReadValue(kSettingsSection, QStringLiteral("AlwaysSaveAliasAsText"),
                                       QStringLiteral("0"), SuiteSettingsFile, 4096))
            .value_or(0)
        != 0;

    std::array<SectionLines, 3> lines;
    const QString& undefined = m_Owner.DisplaySettings().UndefinedHotkey;
    frmProgress& progress = ProgressWindow();
    progress.Start(GetResourceString(kSavingText), LinesCount());
    for (int i = 0; i <= LinesCount(); ++i) {
        progress.Increase();
        const CommandRecord& row = m_Records[i];
        if (row.Type != CommandRecord::TypeCommand && row.Type != CommandRecord::TypeUserCommand)
            continue;
        if (row.UserHotkeys.compare(undefined, Qt::CaseInsensitive) != 0)
            WriteUserHotkeys(lines[kShortcutsIndex], lines[kShortcutsWinIndex], i, lngSaveMode);
        if (row.Aliases.compare(undefined, Qt::CaseInsensitive) != 0)
            WriteAliases(lines[kAliasIndex], i, lngSaveMode, aliasAsText);
    }
    progress.Finish();

    // Compared with the lines read from this file; another file (or none
    // read) is compared with what it holds now.
    const bool readHere = m_ShortcutsRead && m_ShortcutsFile.compare(strFile, Qt::CaseInsensitive) == 0;
    // Each binding is a unit of its own: no list among these sections.
    std::array<QStringList, 3> saved;
    std::array<std::size_t, 3> added{};
    for (int section = 0; section < 3; ++section) {
        const QString& name = ShortcutSectionName(section);
        const QStringList read = readHere ? m_ShortcutLines[section] : ReadShortcutSection(name, strFile);
        saved[section] = NewShortcutLines(read, lines[section], section, blnRespell);
        added[section] = writer.Add(name, read, saved[section], strFile);
    }
    const platform::Result<SectionWriteOutcome> outcome = writer.Commit();
    m_SavedShortcutLines.reset();
    m_SavedShortcutsDiffer = false;
    if (outcome && *outcome != SectionWriteOutcome::Cancelled && readHere) {
        m_SavedShortcutLines = saved;
        for (std::size_t section = 0; section < saved.size(); ++section)
            m_SavedShortcutsDiffer = m_SavedShortcutsDiffer || writer.FileDiffers(added[section]);
    }
    return outcome;
}

bool cIncFile::AcceptSavedHotkeys()
{
    const bool differ = m_SavedShortcutLines && m_SavedShortcutsDiffer;
    // What is on disk is what the next save compares with.
    if (m_SavedShortcutLines && !differ)
        m_ShortcutLines = *m_SavedShortcutLines;
    m_SavedShortcutLines.reset();
    m_SavedShortcutsDiffer = false;
    if (!differ)
        return false;
    // The rows show the file: their hotkeys and aliases as it holds them.
    const QString& undefined = m_Owner.DisplaySettings().UndefinedHotkey;
    for (CommandRecord& row : m_Records) {
        if (row.Type != CommandRecord::TypeCommand && row.Type != CommandRecord::TypeUserCommand)
            continue;
        row.UserHotkeys = undefined;
        row.Aliases = undefined;
        row.DefaultHotkeyUsed = false;
    }
    ReadCurrentShortcuts();
    for (CommandRecord& row : m_Records)
        if (row.Type == CommandRecord::TypeCommand || row.Type == CommandRecord::TypeUserCommand)
            RecomputeHasHotkey(row);
    MarkUsedDefaultHotkey();
    return true;
}
