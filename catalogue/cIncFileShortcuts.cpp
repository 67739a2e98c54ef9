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

} // namespace

// The lines one section will hold: a repeated key replaces the earlier
// line's value where that line stands.
struct cIncFile::SectionLines {
    QStringList Lines;
    QHash<QString, qsizetype> Position; // folded key -> index in Lines

    void Set(const QString& key, const QString& reference)
    {
        const QString line = key + QLatin1Char('=') + QuoteValueIfNeeded(reference);
        const QString folded = FoldedKey(key);
        const auto it = Position.constFind(folded);
        if (it != Position.constEnd()) {
            Lines[*it] = line;
            return;
        }
        Position.insert(folded, Lines.size());
        Lines << line;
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

std::vector<cIncFile::ShortcutLine> cIncFile::ReadShortcutSection(const QString& strSection,
                                                                   const QString& strFile)
{
    std::vector<ShortcutLine> lines;
    // Whole: these sections are written back, and a cut would lose their tail.
    Profile->ReadSectionKeysNameAndValue(strSection, strFile, cProfile::WholeSectionRoom);
    lines.reserve(static_cast<size_t>(Profile->SectionKeysNameAndValueCount + 1));
    QSet<QString> seen;
    for (int i = 0; i <= Profile->SectionKeysNameAndValueCount; ++i) {
        ShortcutLine line;
        line.Text = Profile->SectionKeysNameAndValueList(i);
        if (line.Text.contains(QLatin1Char('='))) {
            line.Key = GetLineKey(line.Text);
            const QString folded = FoldedKey(line.Key);
            // The host uses the first line of a key; later ones never count.
            line.Shadowed = seen.contains(folded);
            seen.insert(folded);
            line.Taken = !line.Shadowed && FindShortcutCommand(GetLineValue(line.Text)) >= 0;
        }
        lines.push_back(line);
    }
    return lines;
}

void cIncFile::ReadCurrentShortcuts()
{
    if (!Profile)
        return;
    const QString& separator = m_Owner.DisplaySettings().MultiHotkeySeparator;
    const QString& undefined = m_Owner.DisplaySettings().UndefinedHotkey;
    for (const QString& section : {kAlias, kShortcuts, kShortcutsWin}) {
        const bool alias = section == kAlias;
        const bool win = section == kShortcutsWin;
        for (const ShortcutLine& line : ReadShortcutSection(section, WincmdIni)) {
            if (line.Key.isEmpty() || line.Shadowed)
                continue;
            // Only the commands the save writes take a line up: a category
            // caption or a command of another kind stays a line kept as read.
            const int row = FindShortcutCommand(GetLineValue(line.Text));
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
        target.Set(HotkeyToHostKey(value), reference);
    }
}

void cIncFile::WriteAliases(SectionLines& aliases, int lngIndex, int lngSaveMode, bool blnAsText) const
{
    const QString reference = blnAsText ? m_Records[lngIndex].Name : CommandReference(lngIndex, lngSaveMode);
    const QString& separator = m_Owner.DisplaySettings().MultiHotkeySeparator;
    for (const QString& alias :
         m_Records[lngIndex].Aliases.split(separator, Qt::KeepEmptyParts, Qt::CaseInsensitive))
        aliases.Set(alias, reference);
}

platform::Result<> cIncFile::SaveHotkeys(const QString& strFile, int lngSaveMode)
{
    if (!Profile)
        return platform::Result<>::failure(QStringLiteral("No settings access for %1").arg(strFile));

    // A value that is no number counts as 0.
    const bool aliasAsText =
        WholeNumber(Profile->ReadValue(kSettingsSection, QStringLiteral("AlwaysSaveAliasAsText"),
                                       QStringLiteral("0"), SuiteSettingsFile, 4096))
            .value_or(0)
        != 0;

    SectionLines shortcuts;
    SectionLines shortcutsWin;
    SectionLines aliases;
    const QString& undefined = m_Owner.DisplaySettings().UndefinedHotkey;
    frmProgress& progress = ProgressWindow();
    progress.Start(GetResourceString(kSavingText), LinesCount());
    for (int i = 0; i <= LinesCount(); ++i) {
        progress.Increase();
        const CommandRecord& row = m_Records[i];
        if (row.Type != CommandRecord::TypeCommand && row.Type != CommandRecord::TypeUserCommand)
            continue;
        if (row.UserHotkeys.compare(undefined, Qt::CaseInsensitive) != 0)
            WriteUserHotkeys(shortcuts, shortcutsWin, i, lngSaveMode);
        if (row.Aliases.compare(undefined, Qt::CaseInsensitive) != 0)
            WriteAliases(aliases, i, lngSaveMode, aliasAsText);
    }
    progress.Finish();

    platform::Result<> firstFailure = platform::Result<>::success();
    for (auto [section, lines] :
         {std::pair{&kShortcuts, &shortcuts}, {&kShortcutsWin, &shortcutsWin}, {&kAlias, &aliases}}) {
        // What the catalogue did not take up goes back after its lines: a
        // line of an unknown command unless a catalogue line took its key; a
        // shadowed line only behind a line of its key, so that it never
        // becomes the one the host uses.
        const std::vector<ShortcutLine> read = ReadShortcutSection(*section, strFile);
        QStringList oldLines;
        oldLines.reserve(static_cast<qsizetype>(read.size()));
        for (const ShortcutLine& line : read) {
            oldLines << line.Text;
            if (line.Taken)
                continue;
            const QString folded = FoldedKey(line.Key);
            const bool keyWritten = !line.Key.isEmpty() && lines->Position.contains(folded);
            if (line.Shadowed ? !keyWritten : keyWritten)
                continue;
            if (!line.Key.isEmpty() && !keyWritten)
                lines->Position.insert(folded, lines->Lines.size());
            lines->Lines << line.Text;
        }
        if (lines->Lines == oldLines)
            continue;
        const platform::Result<> result =
            Profile->WriteSection(*section, lines->Lines.join(QStringLiteral("\r\n")), strFile);
        if (!result && firstFailure)
            firstFailure = result;
    }
    return firstFailure;
}
