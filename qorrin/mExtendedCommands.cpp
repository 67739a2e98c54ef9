#include "qorrin/mExtendedCommands.h"

#include "common/AnsiText.h"
#include "common/globals.h"
#include "common/mCommonSubsLines.h"
#include "common/mEntryMerge.h"
#include "common/mLanguage.h"
#include "common/mLockedRewrite.h"
#include "common/mPaths.h"
#include "common/mShortCaption.h"
#include "common/mTextLines.h"
#include "platform/core/codec.h"
#include "platform/core/fileio.h"
#include "platform/core/paths.h"
#include "platform/ui/responder.h"
#include "qorrin/shared/cIniSection.h"

#include <QSet>

#include <algorithm>
#include <memory>
#include <optional>

namespace qorrin {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const char* const kKeyNames[] = {"cmd", "param", "path", "iconic", "menu", "button"};

bool IsComment(const QString& line)
{
    return line.trimmed().startsWith(QLatin1Char(';'));
}

bool IsSectionLine(const QString& line, QString* name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    *name = t.mid(1, close - 1).trimmed();
    return true;
}

// The field a key line sets (-1: none of the six).
int KnownKey(const QString& line)
{
    if (IsComment(line))
        return -1;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return -1;
    const QString key = line.left(eq).trimmed();
    for (int k = 0; k < 6; ++k)
        if (key.compare(QLatin1String(kKeyNames[k]), Qt::CaseInsensitive) == 0)
            return k;
    return -1;
}

QString* Field(ExtendedCommand& c, int i)
{
    QString* fields[] = {&c.Cmd, &c.Param, &c.Path, &c.Iconic, &c.Menu, &c.Button};
    return fields[i];
}

const QString& Field(const ExtendedCommand& c, int i)
{
    return *Field(const_cast<ExtendedCommand&>(c), i);
}

bool IsPresent(const QString& value)
{
    return !value.isEmpty() && value.compare(DataNotFoundString, Qt::CaseInsensitive) != 0;
}

// Absent and empty mean the same in this format.
bool SameValue(const QString& a, const QString& b)
{
    return IsPresent(a) == IsPresent(b) && (!IsPresent(a) || a == b);
}

using Line = ExtendedCommandFile::Line;
using Section = ExtendedCommandFile::Section;

void AppendLine(std::vector<Line>& out, Line line, const QString& lineEnd)
{
    if (!out.empty() && out.back().End.isEmpty())
        out.back().End = lineEnd;
    out.push_back(std::move(line));
}

// True when the file sets its sections apart with a blank line.
bool BlankBeforeHeaders(const ExtendedCommandFile& file)
{
    for (const Section& s : file.Sections)
        if (s.Header > 0 && file.Lines[size_t(s.Header - 1)].Text.trimmed().isEmpty())
            return true;
    return false;
}

} // namespace

void ExtendedCommandFile::Read(const QString& strPath)
{
    Bytes.clear();
    ReadError.clear();
    if (const platform::Result<QByteArray> bytes = platform::readFile(strPath)) {
        ReadBytes(*bytes);
        return;
    } else if (FileExists(strPath)) {
        ReadError = bytes.error();
    }
    ReadText(QString());
}

void ExtendedCommandFile::ReadBytes(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        ReadText(Utf8ToString(bytes.mid(3)), TextFileEncoding::Utf8Bom);
    else if (bytes.startsWith("\xFF\xFE"))
        ReadText(platform::Codec::utf16le()->decode(bytes.constData() + 2, bytes.size() - 2), TextFileEncoding::Utf16LeBom);
    else
        ReadText(AnsiToString(bytes), TextFileEncoding::Ansi);
    Bytes = bytes;
}

void ExtendedCommandFile::ReadText(const QString& text, TextFileEncoding encoding)
{
    Encoding = encoding;
    Bytes.clear();
    Lines.clear();
    Sections.clear();
    for (qsizetype from = 0; from < text.size();) {
        qsizetype at = from;
        while (at < text.size() && text[at] != QLatin1Char('\r') && text[at] != QLatin1Char('\n'))
            ++at;
        qsizetype end = at;
        if (end < text.size())
            end += text[end] == QLatin1Char('\r') && end + 1 < text.size() && text[end + 1] == QLatin1Char('\n') ? 2 : 1;
        Lines.push_back({text.mid(from, at - from), text.mid(at, end - at)});
        from = end;
    }
    QSet<QString> seen;
    for (int i = 0; i < int(Lines.size()); ++i) {
        QString name;
        if (IsComment(Lines[size_t(i)].Text) || !IsSectionLine(Lines[size_t(i)].Text, &name))
            continue;
        if (!Sections.empty())
            Sections.back().End = i;
        Section s;
        s.Name = name;
        s.Header = i;
        // The host uses the first section of a name; a second one is kept
        // but is no command. Sections of other names (settings, plugins)
        // are no user commands either.
        const QString folded = name.toCaseFolded();
        s.IsCommand = name.startsWith(QLatin1String("em_"), Qt::CaseInsensitive) && !seen.contains(folded);
        seen.insert(folded);
        Sections.push_back(std::move(s));
    }
    if (!Sections.empty())
        Sections.back().End = int(Lines.size());
    for (int i = 0; i < int(Sections.size()); ++i) {
        Section& s = Sections[size_t(i)];
        if (!s.IsCommand)
            continue;
        cIniSection keys;
        for (int l = s.Header + 1; l < s.End; ++l)
            if (!IsComment(Lines[size_t(l)].Text))
                keys.AddKey(Lines[size_t(l)].Text);
        s.AsRead.Name = s.Name;
        s.AsRead.Source = i;
        for (int k = 0; k < 6; ++k)
            *Field(s.AsRead, k) = keys.GetKeyValue(QLatin1String(kKeyNames[k]));
    }
}

std::vector<ExtendedCommand> ExtendedCommandFile::Commands() const
{
    std::vector<ExtendedCommand> out;
    for (const Section& s : Sections)
        if (s.IsCommand)
            out.push_back(s.AsRead);
    return out;
}

QString ExtendedCommandFile::Text() const
{
    QString text;
    for (const Line& line : Lines)
        text += line.Text + line.End;
    return text;
}

QString ExtendedCommandFile::LineEnd() const
{
    int crlf = 0, lf = 0, cr = 0;
    for (const Line& line : Lines) {
        crlf += line.End == QLatin1String("\r\n");
        lf += line.End == QLatin1String("\n");
        cr += line.End == QLatin1String("\r");
    }
    if (lf > crlf && lf >= cr)
        return QStringLiteral("\n");
    if (cr > crlf && cr > lf)
        return QStringLiteral("\r");
    return kCrLf;
}

QString ExtendedCommandFile::Compose(const std::vector<ExtendedCommand>& commands, const ExtendedCommandFile& now,
                                     const QString& strPath, const ClashQuestion& ask) const
{
    return Compose(commands, now, strPath, [&ask](std::vector<SectionClash> clashes) -> std::optional<std::vector<ClashAnswer>> {
        SectionClash first = clashes.front();
        first.Count = int(clashes.size());
        for (size_t i = 1; i < clashes.size(); ++i)
            first.Entries.insert(first.Entries.end(), clashes[i].Entries.begin(), clashes[i].Entries.end());
        const ClashAnswer answer = ask ? ask(first) : ClashAnswer::Overwrite;
        if (answer == ClashAnswer::Cancel)
            return std::nullopt;
        return std::vector<ClashAnswer>(clashes.size(), answer);
    });
}

QString ExtendedCommandFile::Compose(const std::vector<ExtendedCommand>& commands, const ExtendedCommandFile& now,
                                     const QString& strPath, const ClashDecision& decide) const
{
    std::vector<ExtendedCommand> ours = commands;
    for (ExtendedCommand& c : ours)
        c.SourceFile = c.Source >= 0 ? 0 : -1;
    const std::optional<CommandFilesMerge> merged =
        ComposeCommandFiles({this, nullptr}, {&now, nullptr}, {ours, {}}, {strPath, QString()}, decide);
    return merged ? merged->Text[0] : QString();
}

namespace {

constexpr int kMergeFields = 7; // the name, then the six keys

// A field of a command as the merge compares it: absent and empty alike.
QString MergeField(const ExtendedCommand& c, int f)
{
    if (f == 0)
        return c.Name;
    const QString& value = Field(c, f - 1);
    return IsPresent(value) ? value : QStringLiteral("");
}

bool SameFields(const ExtendedCommand& a, const ExtendedCommand& b)
{
    for (int k = 0; k < 6; ++k)
        if (!SameValue(Field(a, k), Field(b, k)))
            return false;
    return true;
}

// What tells a version of a command from another, as the user sees it:
// each key that differs, named.
QString CommandDetail(const ExtendedCommand& c, const ExtendedCommand& other)
{
    static const int kLabels[] = {3733, 3734, 3735, 3737, 3739, 3738};
    QString detail;
    for (int k = 0; k < 6; ++k)
        if (!SameValue(Field(c, k), Field(other, k)))
            detail += QStringLiteral(", ") + GetResourceString(kLabels[k]) + QStringLiteral(" \"")
                      + ShortCaption(IsPresent(Field(c, k)) ? Field(c, k) : QString()) + QLatin1Char('"');
    return detail;
}

// One version of the two files as one document: each file a container
// entry, its commands after it.
struct CommandDoc {
    struct Entry {
        int File = 0;
        const ExtendedCommand* Command = nullptr; // null: the file itself
        const Section* Read = nullptr;            // its section in that version's file
    };
    std::vector<Entry> Entries;
    MergeVersion Merge;
    std::array<int, kCommandFiles> Container{-1, -1};

    void AddFile(int file)
    {
        const QString text = QChar(0x1E) + QString::number(file);
        Container[std::size_t(file)] = int(Entries.size());
        Entries.push_back({file, nullptr, nullptr});
        Merge.Texts.append(text);
        Merge.Parent.push_back(-1);
        Merge.Fields.push_back({text});
    }
    // `apart`: names as read in both files (a copy a failed save left): an
    // equal command is that file's, never the other's.
    void AddCommand(int file, const ExtendedCommand& c, const Section* read, const QSet<QString>& apart = {})
    {
        Entries.push_back({file, &c, read});
        QStringList fields;
        for (int f = 0; f < kMergeFields; ++f)
            fields << MergeField(c, f);
        QString text = fields.join(QChar(0x1F));
        if (apart.contains(c.Name.toCaseFolded()))
            text += QChar(0x1E) + QString::number(file);
        Merge.Texts.append(text);
        Merge.Parent.push_back(Container[std::size_t(file)]);
        Merge.Fields.push_back(std::move(fields));
    }
    // Its place among the commands of its file, from 1 (they follow the file's entry).
    int Place(int at) const { return at - Merge.Parent[std::size_t(at)]; }
};

// A version's fields hold nothing the entry as read did not: keys emptied, nothing else.
bool OnlyTakesOut(const ExtendedCommand& version, const ExtendedCommand& read)
{
    if (version.Name != read.Name)
        return false;
    for (int k = 0; k < 6; ++k)
        if (IsPresent(Field(version, k)) && !SameValue(Field(version, k), Field(read, k)))
            return false;
    return true;
}

// A command of the merged document.
struct Merged {
    int File = 0;
    ExtendedCommand Value; // its name and keys (absent: empty)
    int Ours = -1, Theirs = -1, Base = -1; // each version's entry
    bool Out = false;      // left out: one name, one command
};

// The keys a command's lines set, and the name, changed over a section of a
// file: the header renamed where the name differs, each key whose value
// differs written in place (an emptied one goes with every copy), a key the
// section lacks after its last key. Lines copied from another file take
// this file's line end.
void EmitCommand(std::vector<Line>& out, const ExtendedCommandFile* from, const Section* section,
                 const ExtendedCommand& c, const QString& lineEnd, bool blnOwnEnds, bool blnBlankBefore)
{
    auto keyLine = [&](int k) {
        return QLatin1String(kKeyNames[k]) + QLatin1Char('=') + QuoteValueIfNeeded(Field(c, k));
    };
    if (!section) {
        if (!out.empty() && !out.back().Text.trimmed().isEmpty() && blnBlankBefore)
            AppendLine(out, {QString(), lineEnd}, lineEnd);
        AppendLine(out, {QLatin1Char('[') + c.Name + QLatin1Char(']'), lineEnd}, lineEnd);
        for (int k = 0; k < 6; ++k)
            if (IsPresent(Field(c, k)))
                AppendLine(out, {keyLine(k), lineEnd}, lineEnd);
        return;
    }
    bool write[6];
    for (int k = 0; k < 6; ++k)
        write[k] = !SameValue(Field(c, k), Field(section->AsRead, k));
    auto own = [&](Line line) {
        if (!blnOwnEnds && !line.End.isEmpty())
            line.End = lineEnd;
        return line;
    };
    Line header = own(from->Lines[size_t(section->Header)]);
    if (c.Name != section->Name)
        header.Text = QLatin1Char('[') + c.Name + QLatin1Char(']');
    AppendLine(out, header, lineEnd);
    bool seen[6] = {};
    int lastKey = int(out.size()) - 1;
    for (int i = section->Header + 1; i < section->End; ++i) {
        Line line = own(from->Lines[size_t(i)]);
        const int k = KnownKey(line.Text);
        // An emptied key goes with every copy: the host would read the next one.
        if (k >= 0 && write[k] && !IsPresent(Field(c, k))) {
            seen[k] = true;
            continue;
        }
        if (k >= 0 && !seen[k]) {
            seen[k] = true;
            if (write[k]) {
                const QString name = line.Text.left(line.Text.indexOf(QLatin1Char('='))).trimmed();
                line.Text = name + QLatin1Char('=') + QuoteValueIfNeeded(Field(c, k));
            }
        }
        AppendLine(out, line, lineEnd);
        if (!IsComment(line.Text) && line.Text.contains(QLatin1Char('=')))
            lastKey = int(out.size()) - 1;
    }
    // Keys the section did not have go after its last key.
    std::vector<Line> added;
    for (int k = 0; k < 6; ++k)
        if (write[k] && !seen[k] && IsPresent(Field(c, k)))
            added.push_back({keyLine(k), lineEnd});
    if (added.empty())
        return;
    if (out[size_t(lastKey)].End.isEmpty())
        out[size_t(lastKey)].End = lineEnd;
    out.insert(out.begin() + lastKey + 1, added.begin(), added.end());
}

QString FileNameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1);
}

} // namespace

std::optional<CommandFilesMerge> ComposeCommandFiles(const std::array<const ExtendedCommandFile*, kCommandFiles>& read,
                                                     const std::array<const ExtendedCommandFile*, kCommandFiles>& now,
                                                     const std::array<std::vector<ExtendedCommand>, kCommandFiles>& commands,
                                                     const std::array<QString, kCommandFiles>& paths,
                                                     const ExtendedCommandFile::ClashDecision& decide)
{
    // The three versions of the document.
    CommandDoc base, ours, theirs;
    std::array<std::vector<int>, kCommandFiles> baseOfSection; // by file, by section as read: its base entry
    std::array<std::vector<int>, kCommandFiles> oursAt;        // by file, by command handed in: its entry
    QSet<QString> apart;
    if (read[0] && now[0] && read[1] && now[1]) {
        QSet<QString> first;
        for (const Section& s : read[0]->Sections)
            if (s.IsCommand)
                first.insert(s.Name.toCaseFolded());
        for (const Section& s : read[1]->Sections)
            if (s.IsCommand && first.contains(s.Name.toCaseFolded()))
                apart.insert(s.Name.toCaseFolded());
    }
    for (int f = 0; f < kCommandFiles; ++f) {
        base.AddFile(f);
        ours.AddFile(f);
        theirs.AddFile(f);
        const bool inside = read[std::size_t(f)] && now[std::size_t(f)];
        if (inside) {
            const ExtendedCommandFile& file = *read[std::size_t(f)];
            baseOfSection[std::size_t(f)].assign(file.Sections.size(), -1);
            for (std::size_t s = 0; s < file.Sections.size(); ++s)
                if (file.Sections[s].IsCommand) {
                    baseOfSection[std::size_t(f)][s] = int(base.Entries.size());
                    base.AddCommand(f, file.Sections[s].AsRead, &file.Sections[s], apart);
                }
            for (const ExtendedCommand& c : commands[std::size_t(f)]) {
                oursAt[std::size_t(f)].push_back(int(ours.Entries.size()));
                ours.AddCommand(f, c, nullptr, apart);
            }
            for (const Section& s : now[std::size_t(f)]->Sections)
                if (s.IsCommand)
                    theirs.AddCommand(f, s.AsRead, &s, apart);
        }
    }
    MergeInput in;
    in.Base = base.Merge;
    in.Ours = ours.Merge;
    in.Theirs = theirs.Merge;
    in.Known = OursKnown::Given;
    in.FieldGroups = {FieldBit(1) | FieldBit(2)}; // cmd and param run as one line
    in.OursBase.assign(ours.Entries.size(), -1);
    std::vector<bool> taken(base.Entries.size(), false);
    // A command left in both files whose copies the other program left as
    // they were: by our entry, the copy not taken (-1: none).
    std::vector<int> otherCopy(ours.Entries.size(), -1);
    for (std::size_t o = 0; o < ours.Entries.size(); ++o) {
        const CommandDoc::Entry& e = ours.Entries[o];
        int b = -1;
        if (!e.Command) {
            b = base.Container[std::size_t(e.File)];
        } else {
            int file = e.Command->SourceFile;
            int source = e.Command->Source;
            // Left in both files by a save that wrote one: the copy the other
            // program changed (or the one it left alone where it deleted the
            // other) is the command; the other copy goes, as the move meant.
            // (The copy is in the file the save wrote, wherever the user has
            // put the command since.)
            const int copy = e.Command->Copy;
            const int other = 1 - file;
            if (file >= 0 && file < kCommandFiles && copy >= 0 &&
                copy < int(baseOfSection[std::size_t(other)].size()) &&
                baseOfSection[std::size_t(other)][std::size_t(copy)] >= 0 && source >= 0 &&
                source < int(baseOfSection[std::size_t(file)].size()) &&
                baseOfSection[std::size_t(file)][std::size_t(source)] >= 0) {
                const auto changed = [&](int f, int s) {
                    const ExtendedCommand& was = read[std::size_t(f)]->Sections[std::size_t(s)].AsRead;
                    for (const Section& there : now[std::size_t(f)]->Sections)
                        if (there.IsCommand && there.Name.compare(was.Name, Qt::CaseInsensitive) == 0)
                            return std::optional<bool>(!SameFields(there.AsRead, was));
                    // Renamed there: every key kept under a name the file did not have.
                    for (const Section& there : now[std::size_t(f)]->Sections)
                        if (there.IsCommand && SameFields(there.AsRead, was) &&
                            std::none_of(read[std::size_t(f)]->Sections.begin(), read[std::size_t(f)]->Sections.end(),
                                         [&](const Section& s) {
                                             return s.IsCommand && s.Name.compare(there.Name, Qt::CaseInsensitive) == 0;
                                         }))
                            return std::optional<bool>(true);
                    return std::optional<bool>(); // gone
                };
                const std::optional<bool> fromChanged = changed(file, source);
                const std::optional<bool> copyChanged = changed(other, copy);
                if ((copyChanged.value_or(false) && !fromChanged.value_or(false)) || (!fromChanged && copyChanged)) {
                    file = other;
                    source = copy;
                } else if (fromChanged == false && copyChanged == false) {
                    otherCopy[o] = baseOfSection[std::size_t(other)][std::size_t(copy)];
                }
            }
            if (file >= 0 && file < kCommandFiles && source >= 0 &&
                source < int(baseOfSection[std::size_t(file)].size()))
                b = baseOfSection[std::size_t(file)][std::size_t(source)];
        }
        // Each entry as read is one of ours at most: a second is new.
        if (b >= 0 && !taken[std::size_t(b)]) {
            taken[std::size_t(b)] = true;
            in.OursBase[o] = b;
        }
    }
    // The other program's commands, paired by name, or by every key under a
    // name that is gone there, anywhere; else alike where they stand.
    // A name is gone there where neither file has it; a name both files
    // had as read (the copy a failed save left) is each file's own.
    std::array<QSet<QString>, kCommandFiles> theirNames;
    for (const CommandDoc::Entry& e : theirs.Entries)
        if (e.Command)
            theirNames[std::size_t(e.File)].insert(e.Command->Name.toCaseFolded());
    auto nameGone = [&](const CommandDoc::Entry& x) {
        const QString name = x.Command->Name.toCaseFolded();
        return !theirNames[std::size_t(x.File)].contains(name) &&
               (!theirNames[std::size_t(1 - x.File)].contains(name) || apart.contains(name));
    };
    in.Likeness = [&](int b, MergeSide side, int i) {
        const CommandDoc::Entry& x = base.Entries[std::size_t(b)];
        const CommandDoc::Entry& y = (side == MergeSide::Ours ? ours : theirs).Entries[std::size_t(i)];
        if (!x.Command || !y.Command)
            return 0;
        const ExtendedCommand& a = *x.Command;
        const ExtendedCommand& t = *y.Command;
        int kept = 0;
        bool all = true;
        for (int k = 0; k < 6; ++k) {
            if (!SameValue(Field(a, k), Field(t, k)))
                all = false;
            else if (IsPresent(Field(a, k)))
                ++kept;
        }
        const bool named = a.Name.compare(t.Name, Qt::CaseInsensitive) == 0;
        const bool renamed = !named && all && IsPresent(a.Cmd) && nameGone(x);
        if (named || renamed)
            return kStrongLikeness + 1 + kept;
        return kept == 0 ? 0 : (kept << 16) + std::min(TextLikeness(a.Name, t.Name), 0xFFFF);
    };
    in.Keys = [&](MergeSide side, int i, std::vector<size_t>& keys) {
        const CommandDoc& doc = side == MergeSide::Base ? base : side == MergeSide::Ours ? ours : theirs;
        const CommandDoc::Entry& e = doc.Entries[std::size_t(i)];
        if (!e.Command) {
            keys.push_back(qHash(doc.Merge.Texts[i], 3));
            return;
        }
        keys.push_back(qHash(e.Command->Name.toCaseFolded(), 1));
        if (IsPresent(e.Command->Cmd)) {
            QString all;
            for (int k = 0; k < 6; ++k)
                all += MergeField(*e.Command, k + 1) + QChar(0x1F);
            keys.push_back(qHash(all, 2));
        }
    };
    MergeResult merge = MergeDocuments(in);
    // Of two copies alike in their keys, the one the other program moved
    // is the command: a move of it there is no deletion of ours.
    {
        bool rebound = false;
        for (const MergeClash& clash : merge.Clashes) {
            if (clash.Ours >= 0 || !(clash.TheirsDid & EntryMoved))
                continue;
            for (std::size_t o = 0; o < otherCopy.size(); ++o)
                if (otherCopy[o] == clash.Base && in.OursBase[o] >= 0) {
                    in.OursBase[o] = clash.Base;
                    rebound = true;
                }
        }
        if (rebound)
            merge = MergeDocuments(in);
    }

    // The clashes, each asked about as one command. A side that only emptied
    // keys of a command the other deleted wanted it gone too.
    std::vector<int> agreed(merge.Clashes.size(), -1);
    std::vector<SectionClash> clashes;
    std::vector<std::size_t> clashOf; // by question: the merge's clash
    auto placeOf = [&](const CommandDoc& doc, int at, const CommandDoc::Entry& was, QString& file, int& place) {
        const CommandDoc::Entry& e = doc.Entries[std::size_t(at)];
        if (e.File != was.File)
            file = FileNameOf(paths[std::size_t(e.File)]);
        place = doc.Place(at);
    };
    for (std::size_t c = 0; c < merge.Clashes.size(); ++c) {
        const MergeClash& clash = merge.Clashes[c];
        const CommandDoc::Entry& was = base.Entries[std::size_t(clash.Base)];
        if (!was.Command)
            continue; // the files themselves never clash
        const ExtendedCommand* mine = clash.Ours >= 0 ? ours.Entries[std::size_t(clash.Ours)].Command : nullptr;
        const ExtendedCommand* other = clash.Theirs >= 0 ? theirs.Entries[std::size_t(clash.Theirs)].Command : nullptr;
        if (!mine && clash.TheirsDid == EntryChanged && other && OnlyTakesOut(*other, *was.Command)) {
            agreed[c] = 1;
            continue;
        }
        if (!other && clash.OursDid == EntryChanged && mine && OnlyTakesOut(*mine, *was.Command)) {
            agreed[c] = 0;
            continue;
        }
        ClashEntry entry;
        entry.Name = was.Command->Name;
        entry.File = paths[std::size_t(was.File)];
        entry.OursDid = clash.OursDid;
        entry.TheirsDid = clash.TheirsDid;
        if (mine) {
            entry.Ours = mine->Name;
            entry.OursDetail = CommandDetail(*mine, other ? *other : *was.Command);
            if (clash.OursDid & EntryMoved)
                placeOf(ours, clash.Ours, was, entry.OursPlace, entry.OursAt);
        }
        if (other) {
            entry.Theirs = other->Name;
            entry.TheirsDetail = CommandDetail(*other, mine ? *mine : *was.Command);
            if (clash.TheirsDid & EntryMoved)
                placeOf(theirs, clash.Theirs, was, entry.TheirsPlace, entry.TheirsAt);
        }
        clashes.push_back({paths[0].isEmpty() ? paths[1] : paths[0], QString(), {entry}});
        clashOf.push_back(c);
    }
    std::vector<bool> oursFor(merge.Clashes.size(), true);
    for (std::size_t c = 0; c < merge.Clashes.size(); ++c)
        if (agreed[c] >= 0)
            oursFor[c] = agreed[c] > 0;
    if (!clashes.empty()) {
        const std::optional<std::vector<ClashAnswer>> answers = decide(clashes);
        if (!answers || answers->size() != clashes.size())
            return std::nullopt;
        for (std::size_t q = 0; q < clashes.size(); ++q)
            oursFor[clashOf[q]] = (*answers)[q] != ClashAnswer::KeepTheirs;
    }

    // The merged document: each command with the file it stands in and
    // every version of it.
    std::vector<int> oursOfBase(base.Entries.size(), -1), theirsOfBase(base.Entries.size(), -1);
    for (std::size_t o = 0; o < merge.OursBase.size(); ++o)
        if (merge.OursBase[o] >= 0)
            oursOfBase[std::size_t(merge.OursBase[o])] = int(o);
    for (std::size_t t = 0; t < merge.TheirsBase.size(); ++t)
        if (merge.TheirsBase[t] >= 0)
            theirsOfBase[std::size_t(merge.TheirsBase[t])] = int(t);
    const std::vector<MergedEntry> entries = MergedEntries(merge, [&](int c) { return bool(oursFor[std::size_t(c)]); });
    std::vector<int> fileOf(entries.size(), 0); // the merged containers' files
    std::vector<Merged> all;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const MergedEntry& e = entries[k];
        const CommandDoc& doc = e.Side == MergeSide::Ours ? ours : theirs;
        const CommandDoc::Entry& at = doc.Entries[std::size_t(e.Index)];
        if (!at.Command) {
            fileOf[k] = at.File;
            continue;
        }
        Merged m;
        m.File = e.Parent >= 0 ? fileOf[std::size_t(e.Parent)] : at.File;
        m.Value = *at.Command;
        if (e.Other >= 0 && e.FromOther) {
            const CommandDoc& otherDoc = e.Side == MergeSide::Ours ? theirs : ours;
            const ExtendedCommand& other = *otherDoc.Entries[std::size_t(e.Other)].Command;
            if (e.FromOther & FieldBit(0))
                m.Value.Name = other.Name;
            for (int k2 = 0; k2 < 6; ++k2)
                if (e.FromOther & FieldBit(k2 + 1))
                    *Field(m.Value, k2) = Field(other, k2);
        }
        m.Base = e.Base;
        m.Ours = e.Side == MergeSide::Ours ? e.Index : e.Base >= 0 ? oursOfBase[std::size_t(e.Base)] : -1;
        m.Theirs = e.Side == MergeSide::Theirs ? e.Index : e.Base >= 0 ? theirsOfBase[std::size_t(e.Base)] : -1;
        if (e.Other >= 0)
            (e.Side == MergeSide::Ours ? m.Theirs : m.Ours) = e.Other;
        all.push_back(std::move(m));
    }

    // A name is one command. Two commands the merge gave one name are one
    // where their keys agree; else asked, and the answer's side's holder of
    // the name keeps it, the other takes that side's name for it or goes.
    auto nameIn = [&](const Merged& m, bool blnOurs) -> const QString* {
        const int at = blnOurs ? m.Ours : m.Theirs;
        return at >= 0 ? &(blnOurs ? ours : theirs).Entries[std::size_t(at)].Command->Name : nullptr;
    };
    auto changedName = [&](const Merged& m) {
        const QString* was = m.Base >= 0 ? &base.Entries[std::size_t(m.Base)].Command->Name : nullptr;
        for (const bool side : {true, false})
            if (const QString* name = nameIn(m, side); name && (!was || *name != *was))
                return true;
        return !was;
    };
    std::vector<SectionClash> nameClashes;
    std::vector<std::pair<std::size_t, std::size_t>> nameClashOf; // the holders: ours, theirs
    std::vector<int> nameAnswer;                                   // by question: 1 ours, 0 theirs, -1 not yet
    std::vector<int> answerOf(all.size(), -1);                     // the answer that settled a command's name
    // Every command of `group` but the holder the answer's side has of the
    // name takes that side's name for it, or goes. Where that side gives
    // the name to more than one (a file it deleted that we write whole), the
    // first holds it and the others take the other side's name, or go.
    auto settle = [&](const std::vector<std::size_t>& group, const QString& folded, int answer) {
        bool held = false;
        for (const std::size_t k : group) {
            Merged& m = all[k];
            answerOf[k] = answer;
            const QString* name = nameIn(m, answer > 0);
            if (name && name->toCaseFolded() == folded) {
                if (!held) {
                    held = true;
                    continue;
                }
                name = nameIn(m, answer <= 0);
                if (name && name->toCaseFolded() == folded)
                    name = nullptr;
            }
            if (name)
                m.Value.Name = *name;
            else
                m.Out = true;
        }
    };
    for (int round = 0; round <= int(all.size()) + 2; ++round) {
        QHash<QString, std::vector<std::size_t>> byName;
        for (std::size_t k = 0; k < all.size(); ++k)
            if (!all[k].Out)
                byName[all[k].Value.Name.toCaseFolded()].push_back(k);
        bool settled = false;
        bool pending = false;
        for (auto it = byName.begin(); it != byName.end(); ++it) {
            const std::vector<std::size_t>& group = it.value();
            if (group.size() < 2 || std::none_of(group.begin(), group.end(), [&](std::size_t k) { return changedName(all[k]); }))
                continue; // none, or as read: not of the merge's making
            // One command where the keys agree: the file's keeps standing.
            if (std::all_of(group.begin(), group.end(),
                            [&](std::size_t k) { return SameFields(all[k].Value, all[group.front()].Value); })) {
                std::size_t keep = group.front();
                for (const std::size_t k : group)
                    if (all[k].Theirs >= 0 && all[keep].Theirs < 0)
                        keep = k;
                for (const std::size_t k : group)
                    if (k != keep)
                        all[k].Out = true;
                settled = true;
                continue;
            }
            constexpr std::size_t kNone = std::size_t(-1);
            std::size_t mine = kNone, other = kNone;
            int answer = -1;
            for (const std::size_t k : group) {
                const QString* a = nameIn(all[k], true);
                const QString* b = nameIn(all[k], false);
                if (a && a->toCaseFolded() == it.key() && mine == kNone)
                    mine = k;
                if (b && b->toCaseFolded() == it.key() && other == kNone)
                    other = k;
                // Brought about by an answer: that answer again.
                answer = std::max(answer, answerOf[k]);
            }
            for (std::size_t q = 0; q < nameClashOf.size() && answer < 0; ++q)
                if (nameClashOf[q] == std::pair(mine, other))
                    answer = nameAnswer[q];
            // Only one side holds the name: that side's holder keeps it.
            if (answer < 0 && (mine == kNone || other == kNone || mine == other))
                answer = mine == kNone ? 0 : 1;
            if (answer >= 0) {
                settle(group, it.key(), answer);
                settled = true;
                continue;
            }
            if (std::find(nameClashOf.begin(), nameClashOf.end(), std::pair(mine, other)) != nameClashOf.end())
                continue;
            ClashEntry entry;
            entry.Name = all[mine].Value.Name;
            entry.File = paths[std::size_t(all[mine].File)];
            entry.OursDid = entry.TheirsDid = EntryChanged;
            entry.Ours = all[mine].Value.Name;
            entry.Theirs = all[other].Value.Name;
            entry.OursDetail = CommandDetail(all[mine].Value, all[other].Value);
            entry.TheirsDetail = CommandDetail(all[other].Value, all[mine].Value);
            if (all[mine].File != all[other].File) {
                entry.OursDetail += QStringLiteral(", ") + FileNameOf(paths[std::size_t(all[mine].File)]);
                entry.TheirsDetail += QStringLiteral(", ") + FileNameOf(paths[std::size_t(all[other].File)]);
            }
            nameClashes.push_back({paths[0].isEmpty() ? paths[1] : paths[0], QString(), {entry}});
            nameClashOf.emplace_back(mine, other);
            nameAnswer.push_back(-1);
            pending = true;
        }
        if (pending) {
            std::vector<SectionClash> asked;
            std::vector<std::size_t> which;
            for (std::size_t q = 0; q < nameClashes.size(); ++q)
                if (nameAnswer[q] < 0) {
                    asked.push_back(nameClashes[q]);
                    which.push_back(q);
                }
            const std::optional<std::vector<ClashAnswer>> answers = decide(asked);
            if (!answers || answers->size() != asked.size())
                return std::nullopt;
            for (std::size_t q = 0; q < asked.size(); ++q)
                nameAnswer[which[q]] = (*answers)[q] != ClashAnswer::KeepTheirs ? 1 : 0;
            continue;
        }
        if (!settled)
            break;
    }

    // Each file: its text now, its command sections in the merged order; a
    // command without a section there goes after the one before it (first
    // when it leads).
    CommandFilesMerge result;
    for (int f = 0; f < kCommandFiles; ++f) {
        if (!read[std::size_t(f)] || !now[std::size_t(f)])
            continue;
        const ExtendedCommandFile& file = *now[std::size_t(f)];
        struct Item {
            const Merged* Of = nullptr;
            const ExtendedCommandFile* From = nullptr; // where its lines come from
            const Section* Lines = nullptr;
            const Section* Anchor = nullptr; // its section in this file now
        };
        std::vector<Item> items;
        for (const Merged& m : all) {
            if (m.Out || m.File != f)
                continue;
            Item item;
            item.Of = &m;
            if (m.Theirs >= 0) {
                const CommandDoc::Entry& t = theirs.Entries[std::size_t(m.Theirs)];
                item.From = now[std::size_t(t.File)];
                item.Lines = t.Read;
                if (t.File == f)
                    item.Anchor = t.Read;
            } else if (m.Base >= 0) {
                const CommandDoc::Entry& b = base.Entries[std::size_t(m.Base)];
                item.From = read[std::size_t(b.File)];
                item.Lines = b.Read;
            }
            items.push_back(item);
        }
        // A second section of a name the host reads once the first is gone:
        // it goes with the command deleted, renamed or moved away.
        QSet<const Section*> kept;
        for (const Item& item : items)
            if (item.Anchor)
                kept.insert(item.Anchor);
        QSet<QString> gone;
        for (const Section& s : file.Sections)
            if (s.IsCommand && !kept.contains(&s))
                gone.insert(s.Name.toCaseFolded());
        for (const Item& item : items)
            if (item.Anchor && item.Anchor->Name.compare(item.Of->Value.Name, Qt::CaseInsensitive) != 0)
                gone.insert(item.Anchor->Name.toCaseFolded());
        std::vector<size_t> order; // items that have a section here now
        std::vector<std::vector<size_t>> after(items.size());
        std::vector<size_t> leading;
        {
            std::vector<size_t>* group = &leading;
            for (size_t i = 0; i < items.size(); ++i) {
                if (items[i].Anchor) {
                    order.push_back(i);
                    group = &after[i];
                } else {
                    group->push_back(i);
                }
            }
        }
        const QString lineEnd = file.LineEnd();
        const bool blank = BlankBeforeHeaders(file);
        std::vector<Line> out;
        auto put = [&](size_t i) {
            const Item& item = items[i];
            EmitCommand(out, item.From, item.Lines, item.Of->Value, lineEnd, item.From == &file, blank);
        };
        const int firstHeader = file.Sections.empty() ? int(file.Lines.size()) : file.Sections.front().Header;
        for (int i = 0; i < firstHeader; ++i)
            AppendLine(out, file.Lines[size_t(i)], lineEnd);
        size_t next = 0;
        for (const Section& s : file.Sections) {
            if (kept.contains(&s)) {
                if (next == 0)
                    for (size_t i : leading)
                        put(i);
                const size_t i = order[next++];
                put(i);
                for (size_t j : after[i])
                    put(j);
                continue;
            }
            if (s.IsCommand || gone.contains(s.Name.toCaseFolded()))
                continue;
            for (int i = s.Header; i < s.End; ++i)
                AppendLine(out, file.Lines[size_t(i)], lineEnd);
        }
        if (order.empty())
            for (size_t i : leading)
                put(i);
        QString text;
        for (const Line& line : out)
            text += line.Text + line.End;
        result.Text[std::size_t(f)] = text.isNull() ? QStringLiteral("") : text;
    }

    // Where each of our commands stands now.
    std::vector<const Merged*> byOurs(ours.Entries.size(), nullptr);
    for (const Merged& m : all)
        if (m.Ours >= 0 && !m.Out)
            byOurs[std::size_t(m.Ours)] = &m;
    for (const Merged& m : all)
        if (m.Ours >= 0 && m.Out && !byOurs[std::size_t(m.Ours)])
            for (const Merged& one : all)
                if (!one.Out && one.Value.Name.compare(m.Value.Name, Qt::CaseInsensitive) == 0 && SameFields(one.Value, m.Value))
                    byOurs[std::size_t(m.Ours)] = &one;
    for (int f = 0; f < kCommandFiles; ++f) {
        // A file outside the document keeps what it shows.
        if (!read[std::size_t(f)] || !now[std::size_t(f)])
            for (const ExtendedCommand& c : commands[std::size_t(f)])
                result.Commands[std::size_t(f)].push_back({f, c.Name});
        for (const int at : oursAt[std::size_t(f)]) {
            CommandFilesMerge::Landed landed;
            if (const Merged* m = byOurs[std::size_t(at)]) {
                landed.File = m->File;
                landed.Name = m->Value.Name;
                if (m->Theirs >= 0) {
                    const CommandDoc::Entry& t = theirs.Entries[std::size_t(m->Theirs)];
                    const std::vector<Section>& sections = now[std::size_t(t.File)]->Sections;
                    landed.TheirsFile = t.File;
                    landed.TheirsSection = int(t.Read - sections.data());
                }
            }
            result.Commands[std::size_t(f)].push_back(landed);
        }
    }
    return result;
}

bool SameCommand(const ExtendedCommand& a, const ExtendedCommand& b)
{
    if (a.Name != b.Name)
        return false;
    for (int k = 0; k < 6; ++k)
        if (!SameValue(Field(a, k), Field(b, k)))
            return false;
    return true;
}

QString MakeExtendedCommandName(const QString& strName)
{
    QString name = strName;
    if (!name.startsWith(QLatin1String("em_"), Qt::CaseInsensitive))
        name.prepend(QLatin1String("em_"));
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return name;
}

QString MakeUniqueCommandName(const QString& strName, const QString& strKey, const std::vector<NamedItem>& items, int mode)
{
    if (mode != 3)
        return strName;
    QString candidate = strName;
    for (int n = 2;; ++n) {
        bool clash = false;
        for (const NamedItem& item : items) {
            if (item.IsCommand && item.Key.compare(strKey, Qt::CaseInsensitive) != 0
                && item.Caption.compare(candidate, Qt::CaseInsensitive) == 0) {
                clash = true;
                break;
            }
        }
        if (!clash)
            return candidate;
        candidate = strName + QStringLiteral("_(") + QString::number(n) + QLatin1Char(')');
    }
}

namespace {

bool SameClash(const SectionClash& a, const SectionClash& b)
{
    return a.What == b.What && a.Section == b.Section && a.File == b.File
           && std::equal(a.Entries.begin(), a.Entries.end(), b.Entries.begin(), b.Entries.end(),
                         [](const ClashEntry& x, const ClashEntry& y) {
                             return x.Name == y.Name && x.Theirs == y.Theirs && x.Theirs.isNull() == y.Theirs.isNull()
                                    && x.Ours == y.Ours && x.Ours.isNull() == y.Ours.isNull()
                                    && x.OursDid == y.OursDid && x.TheirsDid == y.TheirsDid
                                    && x.OursDetail == y.OursDetail && x.TheirsDetail == y.TheirsDetail
                                    && x.OursPlace == y.OursPlace && x.OursAt == y.OursAt
                                    && x.TheirsPlace == y.TheirsPlace && x.TheirsAt == y.TheirsAt && x.File == y.File;
                         });
}

// Nothing but blanks and line ends: an emptied file.
bool HoldsNothing(const ExtendedCommandFile& file)
{
    for (const Line& line : file.Lines)
        if (!line.Text.trimmed().isEmpty())
            return false;
    return true;
}

// The text in a file's encoding; what an ANSI file cannot hold in `missing`.
platform::Result<QByteArray> Encoded(const QString& text, TextFileEncoding encoding, QString& missing)
{
    switch (encoding) {
    case TextFileEncoding::Utf16LeBom: {
        QString lost;
        const auto encoded = platform::Codec::utf16le()->encode(text, &lost);
        if (!encoded)
            return platform::Result<QByteArray>::failure(QStringLiteral("UTF-16 cannot hold ") + CodePointList(lost));
        return QByteArray("\xFF\xFE", 2) + *encoded;
    }
    case TextFileEncoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TextFileEncoding::Utf8:
        return text.toUtf8();
    case TextFileEncoding::Ansi:
        break;
    }
    return StringToAnsi(text, &missing);
}

} // namespace

CommandFilesSaved WriteCommandFiles(const std::array<QString, kCommandFiles>& paths,
                                    const std::array<const ExtendedCommandFile*, kCommandFiles>& read,
                                    const std::array<std::vector<ExtendedCommand>, kCommandFiles>& commands,
                                    const QString& strTitle, const ClashQuestion& ask,
                                    const std::vector<std::pair<SectionClash, ClashAnswer>>& given)
{
    using namespace platform::ui;
    CommandFilesSaved saved;
    // `told`: what was written and what was not (cSaveRecord::Told).
    auto fail = [&](const QString& why, const QString& path, const QString& told) {
        const QString text = QStringLiteral("I/O error!") + kCrLf + why + kCrLf + path + told;
        msgBox(text, Buttons::OK, MessageIcon::Critical, 1, strTitle);
        saved.Failed = true;
        return saved;
    };
    QStringList all;
    cSaveRecord none; // a failure before any write: every file as it was
    for (int f = 0; f < kCommandFiles; ++f)
        if (read[std::size_t(f)]) {
            all << paths[std::size_t(f)];
            none.NotWritten(paths[std::size_t(f)]);
        }

    // What the rounds keep: the answers given, and the files written whole.
    std::vector<std::pair<SectionClash, ClashAnswer>>& answered = saved.Answered;
    answered = given;
    std::array<bool, kCommandFiles> whole{};
    std::array<QString, kCommandFiles> ansiAccepted;
    for (;;) {
        std::function<bool()> question; // asked once the locks are let go
        {
            // Both files' locks at once, in the order every save of ours keeps.
            cSaveLocks locks;
            const platform::Result<bool> taken = locks.Take(all);
            if (!taken)
                return fail(taken.error(), all.join(QStringLiteral(", ")), none.Told());
            if (!*taken) {
                saved.Cancelled = true; // a busy file, and the user gave up
                return saved;
            }
            // Read, decided and written in that order.
            std::vector<int> order;
            for (const QString& file : locks.Files())
                for (int f = 0; f < kCommandFiles; ++f)
                    if (read[std::size_t(f)] && file == paths[std::size_t(f)] &&
                        std::find(order.begin(), order.end(), f) == order.end())
                        order.push_back(f);
            // The files as they are now: another program may have changed them since the read.
            std::array<ExtendedCommandFile, kCommandFiles> changed;
            std::array<const ExtendedCommandFile*, kCommandFiles> now{};
            std::array<std::optional<QByteArray>, kCommandFiles> disk;
            std::array<bool, kCommandFiles> lost{};
            for (const int f : order) {
                const ExtendedCommandFile& original = *read[std::size_t(f)];
                now[std::size_t(f)] = &original;
                if (platform::Result<QByteArray> bytes = platform::readFile(paths[std::size_t(f)])) {
                    disk[std::size_t(f)] = *bytes;
                    if (*bytes != original.Bytes) {
                        changed[std::size_t(f)].ReadBytes(*bytes);
                        now[std::size_t(f)] = &changed[std::size_t(f)];
                    }
                } else if (platform::pathExists(paths[std::size_t(f)])) {
                    return fail(bytes.error(), paths[std::size_t(f)], none.Told());
                } else if (!original.Bytes.isEmpty()) {
                    changed[std::size_t(f)].ReadText(QString(), original.Encoding);
                    now[std::size_t(f)] = &changed[std::size_t(f)];
                }
                lost[std::size_t(f)] = now[std::size_t(f)] != &original && !HoldsNothing(original) &&
                                       HoldsNothing(*now[std::size_t(f)]);
            }
            // A file another program deleted or emptied: our part of it is
            // written whole, or nothing at all.
            for (const int f : order) {
                if (!lost[std::size_t(f)] || whole[std::size_t(f)])
                    continue;
                SectionClash clash;
                clash.File = paths[std::size_t(f)];
                clash.What = disk[std::size_t(f)] ? OtherChange::FileEmptied : OtherChange::FileDeleted;
                // Answered OK by a save that then failed: not asked again,
                // and it stands though the user has since taken every
                // command out of that file (what they moved out is moved).
                if (std::any_of(answered.begin(), answered.end(),
                                [&](const auto& a) { return SameClash(a.first, clash); })) {
                    whole[std::size_t(f)] = true;
                    continue;
                }
                if (commands[std::size_t(f)].empty())
                    continue;
                question = [&, clash, f] {
                    if (ask && ask(clash) == ClashAnswer::Cancel)
                        return false;
                    whole[std::size_t(f)] = true;
                    answered.emplace_back(clash, ClashAnswer::Overwrite);
                    return true;
                };
                break;
            }
            if (!question) {
                for (const int f : order)
                    if (whole[std::size_t(f)])
                        now[std::size_t(f)] = read[std::size_t(f)];
                std::vector<SectionClash> fresh;
                const std::optional<CommandFilesMerge> merged = ComposeCommandFiles(
                    read, now, commands, paths,
                    [&](const std::vector<SectionClash>& clashes) -> std::optional<std::vector<ClashAnswer>> {
                        std::vector<ClashAnswer> answers;
                        for (const SectionClash& clash : clashes) {
                            auto it = std::find_if(answered.begin(), answered.end(),
                                                   [&](const auto& a) { return SameClash(a.first, clash); });
                            if (it == answered.end())
                                fresh.push_back(clash);
                            else
                                answers.push_back(it->second);
                        }
                        if (!fresh.empty())
                            return std::nullopt;
                        return answers;
                    });
                if (!fresh.empty()) {
                    // Asked only about what was not answered before.
                    question = [&, fresh] {
                        SectionClash first = fresh.front();
                        first.Count = int(fresh.size());
                        for (size_t i = 1; i < fresh.size(); ++i)
                            first.Entries.insert(first.Entries.end(), fresh[i].Entries.begin(), fresh[i].Entries.end());
                        const ClashAnswer answer = ask ? ask(first) : ClashAnswer::Overwrite;
                        if (answer == ClashAnswer::Cancel)
                            return false;
                        for (const SectionClash& clash : fresh)
                            answered.emplace_back(clash, answer);
                        return true;
                    };
                } else if (!merged) {
                    saved.Cancelled = true;
                    return saved;
                } else {
                    // Every file's bytes, and every question about them, before any is written.
                    std::array<std::optional<QByteArray>, kCommandFiles> bytes;
                    for (const int f : order) {
                        const QString& text = merged->Text[std::size_t(f)];
                        if (text.isNull())
                            continue;
                        QString missing;
                        const platform::Result<QByteArray> encoded = Encoded(text, now[std::size_t(f)]->Encoding, missing);
                        if (!encoded)
                            return fail(encoded.error(), paths[std::size_t(f)], none.Told());
                        bool accepted = true;
                        for (const QChar c : missing)
                            accepted = accepted && ansiAccepted[std::size_t(f)].contains(c);
                        if (!accepted) {
                            question = [&, missing, f] {
                                if (!ConfirmAnsiLoss(missing, paths[std::size_t(f)], strTitle))
                                    return false;
                                ansiAccepted[std::size_t(f)] += missing;
                                return true;
                            };
                            break;
                        }
                        // A file that would not change is left alone, time and all.
                        if (disk[std::size_t(f)] ? *disk[std::size_t(f)] != *encoded : !text.isEmpty())
                            bytes[std::size_t(f)] = *encoded;
                    }
                    if (!question) {
                        // Every file checked before the first is written, a
                        // file made new first (WriteSaveFiles).
                        std::vector<SaveFileBytes> toWrite;
                        for (const int f : order)
                            if (bytes[std::size_t(f)])
                                toWrite.push_back({paths[std::size_t(f)], *bytes[std::size_t(f)]});
                        cSaveRecord record;
                        const platform::Result<> done = WriteSaveFiles(toWrite, record);
                        // What each file holds now, the next save's file as read:
                        // our own write, or the bytes that already were the merge.
                        for (const int f : order) {
                            if (bytes[std::size_t(f)] && !record.Holds(paths[std::size_t(f)]))
                                continue;
                            saved.Holds[std::size_t(f)] = true;
                            saved.AsWritten[std::size_t(f)] = record.AsRead(paths[std::size_t(f)], disk[std::size_t(f)]);
                        }
                        saved.Commands = merged->Commands;
                        saved.Found = disk;
                        saved.Meant = merged->Text;
                        if (!done)
                            return fail(done.error(), record.NotWrittenFiles().value(0), record.Told());
                        return saved;
                    }
                }
            }
        }
        if (!question || !question()) {
            saved.Cancelled = true;
            return saved;
        }
    }
}

bool WriteExtendedCommands(const QString& strPath, const ExtendedCommandFile& original,
                           const std::vector<ExtendedCommand>& commands, const QString& strTitle, const ClashQuestion& ask)
{
    std::vector<ExtendedCommand> ours = commands;
    for (ExtendedCommand& c : ours)
        c.SourceFile = c.Source >= 0 ? 0 : -1;
    const CommandFilesSaved saved = WriteCommandFiles({strPath, QString()}, {&original, nullptr}, {ours, {}}, strTitle, ask);
    return !saved.Cancelled && !saved.Failed;
}

} // namespace qorrin
