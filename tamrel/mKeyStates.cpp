#include "tamrel/mKeyStates.h"

#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mCommonSubsLines.h"
#include "common/mEntryMerge.h"
#include "common/mLanguage.h"
#include "common/mLockedRewrite.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "tamrel/cIniCache.h"
#include "tamrel/mCommandLine.h"
#include "tamrel/mDataFile.h"
#include "tamrel/mProgramSettings.h"

#include "platform/core/fileio.h"
#include "platform/core/paths.h"
#include "platform/ini/profile.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

namespace tamrel {

namespace {

const QString kName = QStringLiteral("name");
const QString kTitle = QStringLiteral("title");
const QString kFile = QStringLiteral("file");
const QString kSectionAttr = QStringLiteral("section");
const QString kDefault = QStringLiteral("default");
const QString kPid = QStringLiteral("pid");
const QString kPsid = QStringLiteral("psid");
const QString kPtemp = QStringLiteral("ptemp");
const QString kPistate = QStringLiteral("pistate");
const QString kPcstate = QStringLiteral("pcstate");
const QString kPvalue = QStringLiteral("pvalue");
const QString kPicon = QStringLiteral("picon");
const QString kPcolor = QStringLiteral("pcolor");
const QString kPchanged = QStringLiteral("pchanged");
const QString kOne = QStringLiteral("1");

// The separator of undo records: the favourites' one, never empty.
QString Separator()
{
    return FavoriteSeparator.isEmpty() ? QStringLiteral("<>") : FavoriteSeparator;
}

bool Same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool IsWincmd(const QString& strFile)
{
    return Same(strFile, QStringLiteral("Wincmd.ini"));
}

const QStringList& PlaceholderKinds()
{
    static const QStringList kinds = {QStringLiteral("[%Server_Type%]"), QStringLiteral("[%Connection_Name%]"),
                                      QStringLiteral("[%CustomFields_WFX%]"), QStringLiteral("[%Entire_File_Sections%]")};
    return kinds;
}

// The placeholder kind's index, -1 for a plain template.
int PlaceholderIndex(const QString& strName)
{
    const QStringList& kinds = PlaceholderKinds();
    for (int i = 0; i < kinds.size(); ++i)
        if (Same(kinds.at(i), strName))
            return i;
    return -1;
}

// The number of a key of the list's names as the host reads them ("menu3",
// "cmd3", "3", "3_path"); -1 for any other name. lead: it is the key whose
// presence makes the entry (menuN, N, N_path).
int ListNumber(ListShape shape, QStringView name, bool* lead)
{
    const auto number = [](QStringView digits, bool zero) {
        if (digits.isEmpty() || digits.size() > 9 || (digits.front() == u'0' && (!zero || digits.size() > 1)) ||
            !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return -1;
        return digits.toInt();
    };
    *lead = false;
    if (!IsListKey(shape, name))
        return -1;
    switch (shape) {
    case ListShape::History:
        *lead = true;
        return number(name, true);
    case ListShape::Menu:
        for (const char* field : {"menu", "cmd", "param", "path", "key", "iconic"}) {
            const QLatin1StringView prefix(field);
            if (name.startsWith(prefix, Qt::CaseInsensitive))
                if (const int n = number(name.sliced(prefix.size()), false); n >= 0) {
                    *lead = prefix == QLatin1StringView("menu");
                    return n;
                }
        }
        return -1;
    case ListShape::Tabs: {
        const qsizetype underscore = name.indexOf(u'_');
        if (underscore < 0)
            return -1;
        *lead = name.sliced(underscore).compare(QLatin1StringView("_path"), Qt::CaseInsensitive) == 0;
        return number(name.first(underscore), true);
    }
    default:
        return -1;
    }
}

// Whether the lines hold a key of the list that the host does not read: past
// a gap (a deleted menuN leaves the entries after it unread), past the end.
// Such a list is no sequence of the entries the user edits: its keys go key
// by key, so no entry the user left alone is taken for removed.
bool KeysPastTheList(ListShape shape, const QStringList& lines)
{
    QSet<int> leads;
    std::vector<int> numbers;
    for (const QString& line : lines) {
        QStringView name, value;
        if (!SplitLine(line, name, value))
            continue;
        bool lead = false;
        const int n = ListNumber(shape, name, &lead);
        if (n < 0)
            continue;
        numbers.push_back(n);
        if (lead)
            leads.insert(n);
    }
    int end = shape == ListShape::Menu ? 1 : 0;
    while (leads.contains(end))
        ++end;
    return std::any_of(numbers.begin(), numbers.end(), [end](int n) { return n >= end; });
}

// The number after a list's last entry as the host reads it (the first
// number whose leading key is missing).
int ListEnd(ListShape shape, const QStringList& lines)
{
    QSet<int> leads;
    for (const QString& line : lines) {
        QStringView name, value;
        bool lead = false;
        if (SplitLine(line, name, value))
            if (const int n = ListNumber(shape, name, &lead); n >= 0 && lead)
                leads.insert(n);
    }
    int end = shape == ListShape::Menu ? 1 : 0;
    while (leads.contains(end))
        ++end;
    return end;
}

// A list key's name at another number, its field as spelled.
QString Renumbered(ListShape shape, const QString& strName, int number)
{
    bool lead = false;
    const int old = ListNumber(shape, strName, &lead);
    const QString digits = QString::number(old);
    switch (shape) {
    case ListShape::History:
        return QString::number(number);
    case ListShape::Tabs:
        return QString::number(number) + strName.mid(digits.size());
    default:
        return strName.left(strName.size() - digits.size()) + QString::number(number);
    }
}

// A history whose edited lines (news) left out entries of the list as read
// (olds, a list without a gap): the user deleted those entries, so the others
// close up, numbered from 0 as the host reads them, each one told by
// `knownAs` which entry as read it is (-1: one the user put after the list,
// which closes up with it) and by `numbers` (if given) the number it had in
// news. A value switched off under the comment mark keeps its line; one
// before an entry kept ends the list there, so the list goes key by key
// (news comes back, knownAs empty).
QStringList HistoryWithout(const QStringList& olds, const QStringList& news, std::vector<int>& knownAs,
                           std::vector<int>* numbers = nullptr)
{
    const int end = ListEnd(ListShape::History, olds);
    QStringList result;
    knownAs.clear();
    if (numbers)
        numbers->clear();
    // The number of the line, and whether it is under the comment mark.
    const auto numberOf = [](const QString& line, bool* off) {
        QStringView name, value;
        bool lead = false;
        *off = false;
        if (!SplitLine(line, name, value))
            return -1;
        if (!CommentString.isEmpty() && name.startsWith(CommentString)) {
            *off = true;
            name = name.sliced(CommentString.size());
        }
        return ListNumber(ListShape::History, name, &lead);
    };
    int lastKept = -1;
    std::map<int, QString> added; // the user's entries after the list, up to the first number missing
    for (const QString& line : news) {
        bool off = false;
        if (const int n = numberOf(line, &off); !off && n >= 0 && n < end)
            lastKept = std::max(lastKept, n);
        else if (!off && n >= end)
            added.emplace(n, line);
    }
    for (int n = end; added.count(n); ++n)
        lastKept = n;
    for (auto it = added.begin(); it != added.end();)
        it = it->first > lastKept ? added.erase(it) : std::next(it);
    qsizetype after = 0; // where the next entry goes: after the last one numbered
    const auto number = [&](const QString& line, int n, int asRead) {
        QStringView name, value;
        (void)SplitLine(line, name, value);
        result.insert(after++, QString::number(knownAs.size()) + QLatin1Char('=') + value.toString());
        knownAs.push_back(asRead);
        if (numbers)
            numbers->push_back(n);
    };
    for (const QString& line : news) {
        bool off = false;
        const int n = numberOf(line, &off);
        // One switched off before an entry kept ends the list there: the keys after it stay put.
        if (off && n >= 0 && n < lastKept) {
            knownAs.clear();
            return news;
        }
        if (!off && added.count(n))
            continue;
        if (off || n < 0 || n >= end) {
            result << line;
            continue;
        }
        after = result.size();
        number(line, n, n);
    }
    // The user's own after the list, in their order, after the entries as read.
    for (const auto& [n, own] : added)
        number(own, n, -1);
    return result;
}

// What the user sees of the entry at number n of a list's lines: its
// leading key's value (a history's text, an item's caption); null for none.
QString EntryCaption(ListShape shape, const QStringList& lines, int n)
{
    for (const QString& line : lines) {
        QStringView name, value;
        bool lead = false;
        if (SplitLine(line, name, value) && ListNumber(shape, name, &lead) == n && lead)
            return value.toString();
    }
    return QString();
}

// The highest number of a key of the list's names in the lines (also under
// the comment mark); -1 for none.
int HighestListNumber(ListShape shape, const QStringList& lines)
{
    int highest = -1;
    for (const QString& line : lines) {
        QStringView name, value;
        if (!SplitLine(line, name, value))
            continue;
        if (!CommentString.isEmpty() && name.startsWith(CommentString))
            name = name.sliced(CommentString.size());
        bool lead = false;
        highest = std::max(highest, ListNumber(shape, name, &lead));
    }
    return highest;
}

// The keys of the list the host does not read (past a gap), where the edits
// leave them as read, are no entries of the merge: they go out of both
// sides, and the writer keeps the file's own as they stand.
void DropUnreadAsRead(ListShape shape, QStringList& olds, QStringList& news)
{
    const int end = ListEnd(shape, olds);
    const auto unread = [&](const QString& line) {
        QStringView name, value;
        bool lead = false;
        return SplitLine(line, name, value) && ListNumber(shape, name, &lead) >= end;
    };
    QStringList pastOld, pastNew;
    for (const QString& line : olds)
        if (unread(line))
            pastOld << line;
    for (const QString& line : news)
        if (unread(line))
            pastNew << line;
    if (pastOld.isEmpty() || pastOld != pastNew)
        return;
    olds.removeIf(unread);
    news.removeIf(unread);
}

// The user deleted the leading key of the list's last entries (a menu's last
// captions), so the list ends before them; their other keys stay, unread by
// the host. When nothing else of the list stands past its end (keys past the
// list as read stay as read), those keys are taken out of news, by number as
// read, so that the list merges as the host reads it; else nothing changes.
std::vector<std::pair<int, QString>> TakeLeftOverKeys(ListShape shape, const QStringList& olds, QStringList& news)
{
    std::vector<std::pair<int, QString>> left;
    const int oldEnd = ListEnd(shape, olds), newEnd = ListEnd(shape, news);
    if (newEnd >= oldEnd)
        return left;
    const auto past = [&](const QStringList& lines, int from) {
        QStringList out;
        for (const QString& line : lines) {
            QStringView name, value;
            bool lead = false;
            if (SplitLine(line, name, value) && ListNumber(shape, name, &lead) >= from)
                out << line;
        }
        return out;
    };
    if (past(olds, oldEnd) != past(news, oldEnd))
        return left;
    QStringList kept;
    for (const QString& line : news) {
        QStringView name, value;
        bool lead = false;
        const int n = SplitLine(line, name, value) ? ListNumber(shape, name, &lead) : -1;
        if (n < newEnd || n >= oldEnd) {
            kept << line;
            continue;
        }
        if (lead)
            return {};
        left.emplace_back(n, line);
    }
    news = kept;
    return left;
}

// A list key's field as the user sees it beside its entry: its name without
// the number ("cmd", ",cmd" under the comment mark; nothing for a history).
QString FieldLabel(ListShape shape, const QString& strName)
{
    const bool commented = !CommentString.isEmpty() && strName.startsWith(CommentString);
    const QString bare = commented ? strName.mid(CommentString.size()) : strName;
    bool lead = false;
    const int n = ListNumber(shape, bare, &lead);
    const qsizetype digits = n < 0 ? 0 : QString::number(n).size();
    const QString mark = commented ? CommentString : QString();
    switch (shape) {
    case ListShape::History:
        return mark;
    case ListShape::Tabs:
        return mark + bare.mid(digits);
    default:
        return mark + bare.left(bare.size() - digits);
    }
}

// A list key's name (or its line under the comment mark) at the number its
// entry has in the file now (numberNow: by number as read); unchanged for an
// entry the file lacks and for any other name.
QString OnEntryNow(ListShape shape, const QString& strName, const QHash<int, int>& numberNow)
{
    const bool commented = !CommentString.isEmpty() && strName.startsWith(CommentString);
    const QString bare = commented ? strName.mid(CommentString.size()) : strName;
    bool lead = false;
    const int n = ListNumber(shape, bare, &lead);
    if (n < 0 || !numberNow.contains(n))
        return strName;
    return (commented ? CommentString : QString()) + Renumbered(shape, bare, numberNow.value(n));
}

// A key's line in a list section: as read and as a save or export leaves
// it (none: no line).
struct ListKeyLine {
    QString Name;
    std::optional<QString> Old, New;
};

// A list section whole: its lines as read (`base`) with the keys as they
// read them, then (blnNew) as they leave them; every other line as read.
template <typename Keys>
QStringList WholeList(const QStringList& base, const Keys& keys, bool blnNew)
{
    std::vector<QString> all(base.cbegin(), base.cend());
    QHash<QString, std::vector<std::size_t>> at; // folded name: its lines
    for (std::size_t i = 0; i < all.size(); ++i) {
        QStringView name, value;
        if (SplitLine(all[i], name, value))
            at[name.toString().toCaseFolded()].push_back(i);
    }
    const auto put = [&](const QString& name, const std::optional<QString>& v) {
        std::vector<std::size_t>& found = at[name.toCaseFolded()];
        if (!found.empty() && v) {
            QStringView lineName, value;
            if (!(SplitLine(all[found.front()], lineName, value) && value == *v))
                all[found.front()] = name + QLatin1Char('=') + *v;
            for (std::size_t k = 1; k < found.size(); ++k)
                all[found[k]] = QString();
            found.resize(1);
            return;
        }
        for (const std::size_t i : found)
            all[i] = QString();
        found.clear();
        if (v) {
            found.push_back(all.size());
            all.push_back(name + QLatin1Char('=') + *v);
        }
    };
    for (const auto& key : keys)
        put(key.Name, key.Old);
    if (blnNew)
        for (const auto& key : keys)
            put(key.Name, key.New);
    QStringList result;
    for (QString& line : all)
        if (!line.isNull())
            result << std::move(line);
    return result;
}

using NamedLines = std::vector<std::pair<QString, QString>>;

// The value a key's lines give a name, if any.
std::optional<QString> ValueNamed(const NamedLines& lines, const QString& strName)
{
    for (const auto& [name, value] : lines)
        if (Same(name, strName))
            return value;
    return std::nullopt;
}

// A changed key's lines as read (its own name, under the comment mark, or
// the old name of a rename) and as a save leaves them.
void SaveLines(const DataDocument& doc, const pugi::xml_node& key, const DataDocument::ReadValue& read, NamedLines& olds,
               NamedLines& news)
{
    const QString name = doc.GetAttributeValue(key, kName);
    const QString cur = doc.GetAttributeValue(key, kPcstate);
    const bool commented = cur == QLatin1String("6");
    if (read.Name.isEmpty() || Same(read.Name, name)) {
        // A line under the comment mark is the key's only where its states
        // know it so, or where the save writes that line: an import takes
        // every key as present, and leaves such a line alone otherwise.
        if (read.Present)
            olds.push_back({name, read.Value});
        else if (read.Commented && (commented || doc.GetAttributeValue(key, kPistate) == QLatin1String("6")))
            olds.push_back({CommentString + name, read.Value});
    } else if (const QString oldName = doc.OldName(key); !oldName.isEmpty() && read.Present) {
        // Renamed from a key the file holds: the old name goes. A key
        // renamed from a commented or absent one leaves its old line.
        olds.push_back({oldName, read.Value});
    }
    // The line holds the value so that the host reads it as Tamrel shows it.
    const QString line = doc.LineValue(key);
    if (cur == QLatin1String("5") || cur == QLatin1String("7"))
        news.push_back({name, line});
    else if (commented)
        news.push_back({CommentString + name, line});
}

QString Inactive()
{
    return QString::number(InactiveKeyColor);
}

// Keeps each failure's text once, in the order met.
void Note(QStringList& errors, const platform::Result<>& result)
{
    if (!result && !errors.contains(result.error()))
        errors << result.error();
}

// Writes a key's line value as it is, unless the key reads as the host reads
// that line already: then its line keeps its bytes.
platform::Result<> WriteLineValue(cProfile& profile, const QString& strSection, const QString& strName,
                                  const QString& strLineValue, const QString& strFile)
{
    // A value read from a line never holds a line feed: the default tells a
    // missing key. The room lets a longer stored value show it differs.
    const QString missing = QStringLiteral("\n");
    const QString read = platform::profile::valueAsRead(strLineValue).toString();
    if (profile.ReadValue(strSection, strName, missing, strFile, int(read.size()) + 2) == read)
        return platform::Result<>::success();
    return profile.WriteValueAsItIs(strSection, strName, strLineValue, strFile);
}

platform::Result<> Collected(const QStringList& errors)
{
    if (errors.isEmpty())
        return {};
    return platform::Result<>::failure(errors.join(QStringLiteral("\r\n")));
}

// What one run of a save's writes met: files it writes whose locks are not
// held yet, and the question it stopped at.
struct SaveRun {
    QStringList NotHeld;
    std::optional<SectionClash> Question;
};

void AddFiles(QStringList& files, const QStringList& more)
{
    for (const QString& file : more)
        if (!file.isEmpty() && !files.contains(file, Qt::CaseInsensitive))
            files << file;
}

// The answers the user gave during one save, by the clash as asked: a clash
// met again (a run again, the file read anew after the question) keeps its
// answer; one the user has not seen, such as a key another program changed
// while the question was open, is asked.
class SaveAnswers {
public:
    explicit SaveAnswers(ClashQuestion user) : m_User(std::move(user)) {}

    // Asked with the locks let go: only what the user has not seen.
    ClashAnswer Ask(const SectionClash& clash)
    {
        const QStringList keys = Keys(clash);
        SectionClash unseen = clash;
        if (!clash.Entries.empty()) {
            unseen.Entries.clear();
            for (qsizetype k = 0; k < keys.size(); ++k)
                if (!m_Answers.contains(keys[k]))
                    unseen.Entries.push_back(clash.Entries[std::size_t(k)]);
            unseen.Count = int(unseen.Entries.size());
        }
        const ClashAnswer given = m_User ? m_User(unseen) : ClashAnswer::Cancel;
        for (const QString& key : keys)
            if (!m_Answers.contains(key))
                m_Answers.insert(key, given);
        return given;
    }

    // The answer the user gave to all of the clash before, if so.
    std::optional<ClashAnswer> Given(const SectionClash& clash) const
    {
        const QStringList keys = Keys(clash);
        if (std::all_of(keys.begin(), keys.end(), [&](const QString& key) { return m_Answers.contains(key); }))
            return m_Answers.value(keys.front());
        return std::nullopt;
    }

    // Under the locks: the answer given before, or the run stops there, the
    // clash kept in `met` to be asked.
    ClashQuestion StopAt(std::optional<SectionClash>& met) const
    {
        return [this, &met](const SectionClash& clash) {
            if (const std::optional<ClashAnswer> given = Given(clash))
                return *given;
            if (!met)
                met = clash;
            return ClashAnswer::Cancel;
        };
    }

    // A writer of a run again: each unit keeps the answer given to it.
    void Remind(cSectionWriter& writer) const
    {
        writer.AnsweredBefore([this](const SectionClash& unit) { return Given(unit); });
    }

private:
    // An entry by its own file, whichever question it is asked in.
    static QStringList Keys(const SectionClash& clash)
    {
        QStringList keys;
        const QString what = QString::number(int(clash.What)) + QChar(0x1F);
        if (clash.Entries.empty())
            keys << what + clash.File.toCaseFolded() + QChar(0x1F) + clash.Section.toCaseFolded();
        for (const ClashEntry& e : clash.Entries)
            keys << what + (e.File.isEmpty() ? clash.File : e.File).toCaseFolded() + QChar(0x1F) + e.Section.toCaseFolded() + QChar(0x1F) +
                        e.Name + QChar(0x1F) + e.Ours + QChar(0x1E) + QString::number(e.Ours.isNull()) + e.OursDetail +
                        QChar(0x1F) + e.Theirs + QChar(0x1E) + QString::number(e.Theirs.isNull()) + e.TheirsDetail +
                        QChar(0x1F) + QString::number(e.OursDid) + QChar(0x1F) + QString::number(e.TheirsDid);
        return keys;
    }

    ClashQuestion m_User;
    QHash<QString, ClashAnswer> m_Answers;
};

// A save of several files and commits (the redirection keys, then the
// sections they send elsewhere) runs whole under the locks of all its files,
// taken together once, and asks nothing while it holds them: `once` queues
// the save's writes (its commits with Flush::Later, whose questions answer
// what the user said before or stop the run with the question). A run that
// meets a file not locked, or a question, drops what it queued and lets the
// locks go; the question is asked (`ask`), and the save runs again from the
// start under the locks of every file met. True: the run queued everything
// and `locks` holds its files, for the caller to flush. False: the user
// cancelled at a question, nothing queued. A failure: a lock cannot be taken.
platform::Result<bool> RunUnderLocks(cProfile& profile, cSaveLocks& locks, QStringList files,
                                     const std::function<bool(SaveRun&)>& once, const ClashQuestion& ask)
{
    for (;;) {
        profile.Discard();
        const platform::Result<bool> taken = locks.Take(files);
        if (!taken || !*taken)
            return taken;
        SaveRun run;
        const bool done = once(run);
        for (const QString& file : platform::profile::pendingFiles()) {
            const platform::Result<QString> host = platform::resolveHostPath(file);
            if (!host || !platform::holdsFileLock(*host))
                AddFiles(run.NotHeld, {file});
        }
        if (!run.NotHeld.isEmpty()) {
            const qsizetype known = files.size();
            AddFiles(files, run.NotHeld);
            if (files.size() == known) {
                profile.Discard();
                return platform::Result<bool>::failure(
                    QStringLiteral("%1: the file cannot be locked.").arg(run.NotHeld.join(QStringLiteral(", "))));
            }
            continue;
        }
        if (done)
            return true;
        profile.Discard();
        locks.Release();
        if (!run.Question || ask(*run.Question) == ClashAnswer::Cancel)
            return false;
    }
}

} // namespace

KeyStates::KeyStates(DataDocument& document, DataFileWindow& window)
    : m_document(document)
    , m_window(window)
{
}

// ---- Colours and values -----------------------------------------------------------------

QString KeyStates::ActiveColor(const pugi::xml_node& key) const
{
    return QString::number(IsWincmd(m_document.GetAttributeValue(key, kFile)) ? WincmdActiveKeyColor
                                                                               : WcxftpActiveKeyColor);
}

QString KeyStates::HostValueForm(const QString& strValue)
{
    // The host folder may be the marker when nothing gave it; no path lies under that.
    if (!IsDataNotFound(strValue) && (UnExpandPaths & 2) && CommanderPath.endsWith(QLatin1Char('\\')) &&
        strValue.startsWith(CommanderPath, Qt::CaseInsensitive))
        return QStringLiteral("%Commander_Path%") + strValue.mid(CommanderPath.size() - 1);
    return strValue;
}

QString KeyStates::EditorValue(const QString& strText)
{
    const qsizetype equals = strText.indexOf(QLatin1Char('='));
    return equals >= 0 ? strText.mid(equals + 1) : strText;
}

bool KeyStates::IsRedirectionKey(const QString& strName)
{
    return Same(strName, QStringLiteral("RedirectSection")) || Same(strName, QStringLiteral("AlternateUserIni"));
}

// ---- Edits --------------------------------------------------------------------------------

void KeyStates::RememberAsRead(const pugi::xml_node& key)
{
    // An unchanged key holds what its file held; a changed one without a
    // record holds nothing of the file's to remember.
    if (m_document.KeyAsRead(key) || m_document.HasAttribute(key, kPchanged))
        return;
    const DataDocument::ReadValue file = m_document.FileState(key);
    m_document.SetKeyAsRead(key, file.Present, file.Value, file.Commented);
}

void KeyStates::SetValue(pugi::xml_node key, const QString& strValue)
{
    RememberAsRead(key);
    DataDocument& doc = m_document;
    doc.SetAttributeValue(key, kPvalue, strValue);
    // The line holds it so that the host reads it as typed.
    const bool quoted = QuoteValueExactly(strValue) != strValue;
    doc.SetValueQuoted(key, quoted);
    doc.SetAttributeValue(key, kPicon, QString::number(GetCorrectIcon(doc.GetAttributeValue(key, kDefault), false)));
    doc.SetAttributeValue(key, kPcolor, ActiveColor(key));
    doc.SetAttributeValue(key, kPcstate, QStringLiteral("5"));
    doc.MarkKeyChanged(key);
    // The other elements of the key show the new value; their states stay.
    const QString icon = doc.GetAttributeValue(key, kPicon);
    const QString color = doc.GetAttributeValue(key, kPcolor);
    for (const pugi::xml_node& other : doc.FindKeyElements(doc.GetAttributeValue(key, kFile),
                                                           doc.GetAttributeValue(key, kSectionAttr),
                                                           doc.GetAttributeValue(key, kName))) {
        if (other == key)
            continue;
        // Its file's value stays known for a save after an edit of it.
        RememberAsRead(other);
        doc.SetAttributeValue(other, kPvalue, strValue);
        doc.SetValueQuoted(other, quoted);
        doc.SetAttributeValue(other, kPicon, icon);
        doc.SetAttributeValue(other, kPcolor, color);
    }
}

void KeyStates::Delete(pugi::xml_node key)
{
    RememberAsRead(key);
    DataDocument& doc = m_document;
    doc.MarkKeyChanged(key);
    doc.SetAttributeValue(key, kPcstate, QStringLiteral("4"));
    doc.SetAttributeValue(key, kPvalue, QString());
    doc.SetAttributeValue(key, kPcolor, Inactive());
    doc.SetAttributeValue(key, kPicon, QString::number(GetCorrectIcon(doc.GetAttributeValue(key, kDefault), true)));
}

void KeyStates::Comment(pugi::xml_node key)
{
    RememberAsRead(key);
    DataDocument& doc = m_document;
    doc.MarkKeyChanged(key);
    SwitchOff(key);
}

void KeyStates::SwitchOff(pugi::xml_node key)
{
    m_document.SetAttributeValue(key, kPcstate, QStringLiteral("6"));
    m_document.SetAttributeValue(key, kPcolor, Inactive());
    m_document.SetAttributeValue(key, kPicon, QStringLiteral("4"));
}

NameCheck KeyStates::CheckKeyName(const pugi::xml_node& category, const QString& strName,
                                  const pugi::xml_node& except) const
{
    const QString name = strName.trimmed();
    // A name the host would read otherwise is no name.
    if (name.isEmpty() || name.contains(QLatin1Char('=')))
        return NameCheck::Nothing;
    // Every key of the category counts, also one the filter hides: Save
    // would write over it.
    for (pugi::xml_node child = category.child("key"); child; child = child.next_sibling("key"))
        if (child != except && Same(m_document.GetAttributeValue(child, kName), name))
            return NameCheck::Taken;
    return NameCheck::Accepted;
}

NameCheck KeyStates::Rename(pugi::xml_node key, const QString& strName)
{
    DataDocument& doc = m_document;
    const QString oldName = doc.GetAttributeValue(key, kName);
    const QString name = strName.trimmed();
    if (Same(name, oldName))
        return NameCheck::Nothing;
    const NameCheck check = CheckKeyName(key.parent(), name, key);
    if (check != NameCheck::Accepted)
        return check;
    RememberAsRead(key);
    // Only a key the file holds under its name has an old name to delete;
    // the first one is the file's.
    if (doc.GetAttributeValue(key, kPistate) == kOne && doc.OldName(key).isEmpty())
        doc.SetOldName(key, oldName);
    doc.SetAttributeValue(key, kPcstate, QStringLiteral("7"));
    doc.SetAttributeValue(key, kName, name);
    doc.SetAttributeValue(key, kTitle, name);
    doc.MarkKeyChanged(key);
    return NameCheck::Accepted;
}

pugi::xml_node KeyStates::NewKey(pugi::xml_node category, const QString& strName, NameCheck* check)
{
    DataDocument& doc = m_document;
    const NameCheck result = CheckKeyName(category, strName, {});
    if (check)
        *check = result;
    if (result != NameCheck::Accepted)
        return {};
    const pugi::xml_node templ = doc.GetXmlNodeByID(doc.GetAttributeValue(category, kPsid));
    TemplateFields fields = doc.ReadTemplateFields(templ);
    fields.Section = doc.GetAttributeValue(category, kSectionAttr);
    fields.Version.clear();
    fields.Advanced.clear();
    fields.Pid = doc.GetAttributeValue(category, kPsid);
    const pugi::xml_node key = doc.NewGeneratedKey(category, fields, strName.trimmed());
    doc.SetAttributeValue(key, kPistate, QStringLiteral("2"));
    doc.SetAttributeValue(key, kPcstate, kOne);
    doc.SetAttributeValue(key, kPvalue, DataNotFoundString); // no value until one is given
    doc.MarkKeyChanged(key);
    doc.SetAttributeValue(key, kPcolor, ActiveColor(key));
    // The category holds every key of its section: the file had none of this name.
    doc.SetKeyAsRead(key, false, QString());
    doc.RefreshKeyElements();
    return key;
}

// ---- Undo and redo ------------------------------------------------------------------------

void KeyStates::PushUndoRecord(UndoRecords& undo, UndoRecords& redo, const pugi::xml_node& key,
                               bool blnComment) const
{
    UndoRecord record;
    record.Text = m_document.GetAttributeValue(key, kPid) + Separator();
    record.Quoted = m_document.ValueQuoted(key);
    if (blnComment) {
        record.Kind = UndoKind::Comment;
    } else {
        // A new key without a value yet is absent too: undone after a save
        // that wrote its value, that value goes.
        const QString state = m_document.GetAttributeValue(key, kPcstate);
        const QString value = m_document.GetAttributeValue(key, kPvalue);
        record.Kind = state == QLatin1String("2") || state == QLatin1String("4") || IsDataNotFound(value)
                          ? UndoKind::AbsentValue
                          : UndoKind::Value;
        // Undone, a switched-off key comes back switched off, not as a live line.
        record.Off = state == QLatin1String("6");
        record.Text += value;
    }
    undo.push_back(std::move(record));
    redo.clear();
}

void KeyStates::RestoreAbsent(pugi::xml_node key)
{
    DataDocument& doc = m_document;
    doc.SetAttributeValue(key, kPcstate, QStringLiteral("4"));
    doc.SetAttributeValue(key, kPicon, QString::number(GetCorrectIcon(doc.GetAttributeValue(key, kDefault), true)));
    doc.SetAttributeValue(key, kPcolor, Inactive());
}

pugi::xml_node KeyStates::ReplayUndoRecord(UndoRecords& source, UndoRecords& target)
{
    if (source.empty())
        return {};
    DataDocument& doc = m_document;
    const UndoRecord record = source.back();
    source.pop_back();
    const QString separator = Separator();
    const qsizetype at = record.Text.indexOf(separator, 0, Qt::CaseInsensitive);
    const QString id = RecordKeyId(record);
    const QString oldValue = at < 0 ? QString() : record.Text.mid(at + separator.size());
    const pugi::xml_node key = doc.GetXmlNodeByID(id);
    // A key that left the document (a regenerated category) changes nothing.
    if (!key)
        return {};
    RememberAsRead(key);
    if (record.Kind == UndoKind::Comment) {
        target.push_back({id + separator, UndoKind::Comment});
        if (doc.GetAttributeValue(key, kPicon).toInt() == 4) {
            doc.SetAttributeValue(key, kPicon, QString::number(GetCorrectIcon(doc.GetAttributeValue(key, kDefault), false)));
            doc.SetAttributeValue(key, kPcolor, ActiveColor(key));
            doc.SetAttributeValue(key, kPcstate, QStringLiteral("5"));
        } else {
            SwitchOff(key);
        }
    } else {
        const QString state = doc.GetAttributeValue(key, kPcstate);
        target.push_back({id + separator + doc.GetAttributeValue(key, kPvalue),
                          state == QLatin1String("2") || state == QLatin1String("4") ? UndoKind::AbsentValue
                                                                                     : UndoKind::Value,
                          doc.ValueQuoted(key), state == QLatin1String("6")});
        doc.SetAttributeValue(key, kPvalue, oldValue);
        doc.SetValueQuoted(key, record.Quoted);
        if (record.Kind == UndoKind::AbsentValue) {
            RestoreAbsent(key);
        } else if (record.Off) {
            SwitchOff(key);
        } else {
            doc.SetAttributeValue(key, kPcstate, QStringLiteral("5"));
            doc.SetAttributeValue(key, kPicon, QString::number(GetCorrectIcon(doc.GetAttributeValue(key, kDefault), false)));
            doc.SetAttributeValue(key, kPcolor, ActiveColor(key));
        }
    }
    doc.MarkKeyChanged(key);
    return key;
}

// ---- Save ----------------------------------------------------------------------------------

std::vector<pugi::xml_node> KeyStates::ChangedKeys() const
{
    std::vector<pugi::xml_node> changed;
    const pugi::xpath_node_set keys = m_document.Document().select_nodes("//key");
    for (const pugi::xpath_node& node : keys)
        if (m_document.HasAttribute(node.node(), kPchanged))
            changed.push_back(node.node());
    return changed;
}

KeyStates::Outcome KeyStates::SaveKeyToHost(cProfile& profile, const QString& strName, const QString& strOldName,
                                            const QString& strFile, const QString& strSection, const QString& strValue,
                                            const QString& strIniState, const QString& strCurrentState,
                                            const HostFilePair& pair, QStringList& errors)
{
    m_window.ProgressIncrease();
    const QString& cur = strCurrentState;
    const QString& ini = strIniState;
    const bool noChange = cur == QLatin1String("1") || cur == QLatin1String("2");
    if (noChange || (cur == QLatin1String("4") && ini == QLatin1String("2") && strOldName.isEmpty()))
        return {true, noChange ? QString() : QStringLiteral("2")};
    const QString file = IsWincmd(strFile) ? pair.Wincmd : pair.Wcxftp;
    const QString section = DataDocument::ResolveSectionName(strSection);
    // Nowhere to write: the key stays changed and the user hears of it.
    if (file.isEmpty() || section.isEmpty()) {
        const QString why = file.isEmpty() ? QStringLiteral("%1: no file is open for [%2] %3")
                                                 .arg(strFile, strSection, strName)
                                           : QStringLiteral("%1: the section of this screen resolution is not known "
                                                            "for %2")
                                                 .arg(file, strName);
        if (!errors.contains(why))
            errors << why;
        return {false, QString()};
    }
    const QString prefixed = CommentString + strName;
    bool written = true;
    const auto remove = [&](const QString& name) {
        const platform::Result<> done = profile.DeleteValue(section, name, file);
        Note(errors, done);
        written = written && done;
    };
    const auto write = [&](const QString& name) {
        const platform::Result<> done = WriteLineValue(profile, section, name, strValue, file);
        Note(errors, done);
        written = written && done;
    };
    QString state;
    if (!strOldName.isEmpty()) {
        // Renamed from a key the file holds: the old name goes first, then
        // the key is written as its current state asks.
        remove(strOldName);
        if (cur == QLatin1String("4")) {
            state = QStringLiteral("2");
        } else if (cur == QLatin1String("6")) {
            write(prefixed);
            state = QStringLiteral("6");
        } else {
            write(strName);
            state = kOne;
        }
    } else if (cur == QLatin1String("4")) {
        remove(ini == QLatin1String("6") ? prefixed : strName);
        state = QStringLiteral("2");
    } else if (cur == QLatin1String("5") || cur == QLatin1String("7")) {
        if (cur == QLatin1String("5") && ini == QLatin1String("6"))
            remove(prefixed);
        write(strName);
        state = kOne;
    } else if (cur == QLatin1String("6")) {
        if (ini == kOne)
            remove(strName);
        write(prefixed);
        state = QStringLiteral("6");
    } else {
        return {true, QString()};
    }
    return {written, state};
}

KeyStates::FileKey KeyStates::FileKeyIn(const QStringList& lines, const QString& strName)
{
    // As the file was read: the key itself first, else the key switched off.
    const QString prefixed = CommentString + strName;
    FileKey commented;
    for (const QString& line : lines) {
        QStringView lineName, lineValue;
        if (!SplitLine(line, lineName, lineValue))
            continue;
        if (lineName.compare(strName, Qt::CaseInsensitive) == 0)
            return {kOne, lineValue.toString(), QuotesTakenOff(line, lineValue)};
        if (commented.State.isEmpty() && !CommentString.isEmpty() &&
            lineName.compare(prefixed, Qt::CaseInsensitive) == 0)
            commented = {QStringLiteral("6"), lineValue.toString(), QuotesTakenOff(line, lineValue)};
    }
    if (!commented.State.isEmpty())
        return commented;
    return {QStringLiteral("2"), QString()};
}

void KeyStates::TakeFileValue(pugi::xml_node key, const FileKey& file)
{
    SetFileState(key, file);
    DataDocument& doc = m_document;
    for (const pugi::xml_node& other : doc.FindKeyElements(doc.GetAttributeValue(key, kFile),
                                                           doc.GetAttributeValue(key, kSectionAttr),
                                                           doc.GetAttributeValue(key, kName))) {
        if (other == key || doc.HasAttribute(other, kPchanged))
            continue;
        for (const QString& attribute : {kPistate, kPcstate, kPvalue, kPicon, kPcolor})
            doc.SetAttributeValue(other, attribute, doc.GetAttributeValue(key, attribute));
        doc.SetValueQuoted(other, doc.ValueQuoted(key));
    }
}

void KeyStates::SetFileState(pugi::xml_node key, const FileKey& file)
{
    DataDocument& doc = m_document;
    const bool present = file.State == kOne;
    const bool commented = file.State == QLatin1String("6");
    doc.SetAttributeValue(key, kPistate, file.State);
    doc.SetAttributeValue(key, kPcstate, file.State);
    doc.SetAttributeValue(key, kPvalue, present || commented ? file.Value : QString());
    doc.SetValueQuoted(key, (present || commented) && file.Quoted);
    doc.SetAttributeValue(key, kPicon,
                          commented ? QStringLiteral("4")
                                    : QString::number(GetCorrectIcon(doc.GetAttributeValue(key, kDefault), !present)));
    doc.SetAttributeValue(key, kPcolor, present ? ActiveColor(key) : Inactive());
}

platform::Result<> KeyStates::SaveChangedKeys(const HostFilePair& pair)
{
    DataDocument& doc = m_document;
    cProfile& profile = ProgramProfile();
    // Earlier writes of the run reach the disk first, so a failure of this
    // save is its own.
    if (platform::Result<> earlier = profile.Flush(); !earlier)
        return earlier;
    // A question runs the event loop, where the engine would write what is
    // queued (the redirection keys go first): nothing of this save reaches
    // the disk before the last answer.
    const platform::profile::QueuedFlushHold hold;
    m_tookFileValues = false;
    m_tookSections = false;
    NoteUndoPlaces();
    const std::vector<pugi::xml_node> changed = ChangedKeys();
    m_deleted.clear();
    for (const pugi::xml_node& key : changed)
        if (doc.GetAttributeValue(key, kPcstate) == QLatin1String("4"))
            m_deleted.insert(HostKeyOf(key));
    const std::vector<DataDocument::QueuedDeletion> queue = doc.DeletionQueue();
    m_window.ProgressStart(GetResourceString(3251), int(changed.size() + queue.size()));
    QStringList errors;
    // Redirection keys before the others, so that the others follow the
    // new redirection.
    std::vector<pugi::xml_node> ordered;
    for (const bool redirection : {true, false})
        for (const pugi::xml_node& key : changed)
            if (IsRedirectionKey(doc.GetAttributeValue(key, kName)) == redirection)
                ordered.push_back(key);
    const auto fileOf = [&](const QString& strFile) { return IsWincmd(strFile) ? pair.Wincmd : pair.Wcxftp; };
    // One host key edited through several of its elements (a key listed in a
    // described category and in an entire-file one): the last edit the user
    // made is the one saved; the other elements then show what it left.
    std::vector<int> leaderOf(ordered.size(), -1);
    {
        const auto hostKey = [&](const pugi::xml_node& key) {
            return (fileOf(doc.GetAttributeValue(key, kFile)) + QLatin1Char('\n') +
                    DataDocument::ResolveSectionName(doc.GetAttributeValue(key, kSectionAttr)) + QLatin1Char('\n') +
                    doc.GetAttributeValue(key, kName))
                .toCaseFolded();
        };
        QHash<QString, std::size_t> last;
        std::vector<QString> keyOf(ordered.size());
        for (std::size_t i = 0; i < ordered.size(); ++i) {
            keyOf[i] = hostKey(ordered[i]);
            const auto found = last.constFind(keyOf[i]);
            if (found == last.constEnd() || doc.EditOrder(ordered[i]) > doc.EditOrder(ordered[*found]))
                last.insert(keyOf[i], i);
        }
        for (std::size_t i = 0; i < ordered.size(); ++i)
            if (const std::size_t leader = last.value(keyOf[i]); leader != i)
                leaderOf[i] = int(leader);
    }

    // Every line a save changes is a key-value unit of the section writer,
    // checked against what another program did to the file since Tamrel
    // read it: a value, a rename (the old name deleted, the new one set), a
    // comment (the line under the comment mark instead of the key's own), a
    // queued deletion. A unit's as-read comes from the first item naming it,
    // its new value from the last edit that gives one (a queued deletion only
    // deletes). A group is the section (file and section) it goes to.
    struct Unit {
        QString Name;
        bool OldSet = false, NewSet = false;
        std::optional<QString> Old, New;
        quint64 NewOrder = 0; // the edit that gave New: a later one's wins
    };
    struct Group {
        QString File, Section;
        std::vector<Unit> Units;
        QHash<QString, std::size_t> At; // folded name
        QHash<QString, QString> UnitOf; // folded name: the folded name of its key
        std::size_t Index = 0;
        QString HeldBy; // the file holding the section before the redirection keys are written
        bool Raw = false; // the redirection keys: read and written in the file itself
        // A numbered list goes whole, as read and as ours, so the writer
        // merges it entry by entry: the user edits keys, another program
        // moves entries. Base: the list as read, edited keys aside.
        ListShape Shape = ListShape::None;
        QStringList Base;
        bool Whole = false; // its file is gone: Base holds the section as the document shows it
    };
    std::vector<Group> groups;
    std::vector<QString> groupLogical; // by group: its file as the data file names it
    QHash<QString, std::size_t> groupAt; // folded "file\nsection"
    const auto groupFor = [&](const QString& logical, const QString& file, const QString& section, bool raw) {
        const QString where = (file + QLatin1Char('\n') + section + (raw ? QStringLiteral("\n") : QString())).toCaseFolded();
        auto found = groupAt.constFind(where);
        if (found == groupAt.constEnd()) {
            found = groupAt.insert(where, groups.size());
            groups.push_back({file, section, {}, {}, {}, 0, {}, raw});
            groupLogical.push_back(logical);
            if (!raw) {
                groups.back().Shape = DataDocument::ListShapeOf(logical, section);
                if (groups.back().Shape != ListShape::None)
                    groups.back().Base = doc.ListAsRead(logical, section);
            }
        }
        return int(*found);
    };
    const auto unitOf = [&](Group& group, const QString& name, const QString& keyName) -> Unit& {
        const QString folded = name.toCaseFolded();
        group.UnitOf.insert(folded, keyName.toCaseFolded());
        auto found = group.At.constFind(folded);
        if (found == group.At.constEnd()) {
            found = group.At.insert(folded, group.Units.size());
            group.Units.push_back({name});
        }
        return group.Units[*found];
    };
    using Lines = NamedLines;
    // A key's names (its own, under the comment mark, the old one of a
    // rename) are one unit: asked about, written or kept as one.
    const auto addUnits = [&](Group& group, const QString& keyName, const Lines& olds, const Lines& news,
                              quint64 order) {
        for (const Lines* side : {&olds, &news})
            for (const auto& line : *side) {
                Unit& unit = unitOf(group, line.first, keyName);
                if (!unit.OldSet) {
                    unit.OldSet = true;
                    unit.Old = ValueNamed(olds, line.first);
                }
                if (!unit.NewSet || order > unit.NewOrder) {
                    unit.NewSet = true;
                    unit.NewOrder = order;
                    unit.New = ValueNamed(news, line.first);
                }
            }
    };

    // Queued deletions whose keys' file values are known: the key's own name goes.
    std::vector<int> queueGroup(queue.size(), -1);
    QHash<QString, DataDocument::ReadValue> queuedRead; // folded "file\nsection\nname"
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const DataDocument::QueuedDeletion& q = queue[i];
        const QString file = fileOf(q.File);
        const QString section = DataDocument::ResolveSectionName(q.Section);
        if (!q.AsRead || file.isEmpty() || section.isEmpty())
            continue;
        const int g = groupFor(q.File, file, section, IsRedirectionKey(q.Name));
        queueGroup[i] = g;
        queuedRead.insert((file + QLatin1Char('\n') + section + QLatin1Char('\n') + q.Name).toCaseFolded(), *q.AsRead);
        Unit& unit = unitOf(groups[std::size_t(g)], q.Name, q.Name);
        if (!unit.OldSet) {
            unit.OldSet = true;
            if (q.AsRead->Present)
                unit.Old = q.AsRead->Value;
        }
    }
    // The changed keys whose file values are known (their own, or their
    // queued deletion's); the others write key by key.
    std::vector<int> groupOf(ordered.size(), -1);
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        if (leaderOf[i] >= 0)
            continue;
        const pugi::xml_node& key = ordered[i];
        const QString name = doc.GetAttributeValue(key, kName);
        const QString cur = doc.GetAttributeValue(key, kPcstate);
        const QString value = doc.GetAttributeValue(key, kPvalue);
        const bool set = cur == QLatin1String("5") || cur == QLatin1String("7");
        const bool commented = cur == QLatin1String("6");
        // A key without a value yet is not written at all.
        if (!(set || commented || cur == QLatin1String("4")) ||
            (cur != QLatin1String("4") && IsDataNotFound(value)))
            continue;
        const QString file = fileOf(doc.GetAttributeValue(key, kFile));
        const QString section = DataDocument::ResolveSectionName(doc.GetAttributeValue(key, kSectionAttr));
        if (file.isEmpty() || section.isEmpty())
            continue;
        std::optional<DataDocument::ReadValue> read;
        if (const DataDocument::ReadValue* own = doc.KeyAsRead(key))
            read = *own;
        else if (const auto queued = queuedRead.constFind(
                     (file + QLatin1Char('\n') + section + QLatin1Char('\n') + name).toCaseFolded());
                 queued != queuedRead.constEnd())
            read = *queued;
        if (!read)
            continue;
        const int g = groupFor(doc.GetAttributeValue(key, kFile), file, section, IsRedirectionKey(name));
        groupOf[i] = g;
        Lines olds, news;
        SaveLines(doc, key, *read, olds, news);
        addUnits(groups[std::size_t(g)], name, olds, news, doc.EditOrder(key));
    }

    std::vector<Outcome> outcomes(ordered.size());
    const auto oldPath = [&](std::size_t i, QStringList& errs) {
        const pugi::xml_node& key = ordered[i];
        outcomes[i] = SaveKeyToHost(profile, doc.GetAttributeValue(key, kName), doc.OldName(key),
                                    doc.GetAttributeValue(key, kFile), doc.GetAttributeValue(key, kSectionAttr),
                                    doc.LineValue(key), doc.GetAttributeValue(key, kPistate),
                                    doc.GetAttributeValue(key, kPcstate), pair, errs);
    };
    // A new redirection moves sections to files Tamrel never read them from:
    // there the file as it is now is the base, so nothing of it is a clash
    // and nothing of it is lost; sections that stay keep the check.
    const bool redirected = !ordered.empty() && IsRedirectionKey(doc.GetAttributeValue(ordered.front(), kName));
    // A file another program deleted or emptied since it was read: the
    // writer's question offers to write the document whole, so every
    // section the document shows goes with the save, not just the edited
    // keys (a section added unchanged costs nothing while the file is there).
    QHash<QString, std::vector<std::pair<QString, QStringList>>> unchanged; // folded file: sections
    {
        QHash<QString, bool> gone;
        for (Group& group : groups) {
            if (group.Raw)
                continue;
            const QString folded = group.File.toCaseFolded();
            if (!gone.contains(folded))
                gone.insert(folded, !platform::fileExists(group.File) ||
                                        platform::profile::readSectionNames(3, group.File).isEmpty());
            if (!gone.value(folded))
                continue;
            const bool ftp = Same(group.File, pair.Wcxftp) && !Same(group.File, pair.Wincmd);
            const std::vector<std::pair<QString, QStringList>> shown =
                DocumentSections(ftp ? QStringLiteral("Wcx_ftp.ini") : QStringLiteral("Wincmd.ini"));
            if (!unchanged.contains(folded)) {
                std::vector<std::pair<QString, QStringList>>& sections = unchanged[folded];
                for (const auto& shownSection : shown) {
                    const QString& name = shownSection.first;
                    if (std::none_of(groups.begin(), groups.end(), [&](const Group& g) {
                            return !g.Raw && Same(g.File, group.File) && Same(g.Section, name);
                        }))
                        sections.push_back(shownSection);
                }
            }
            if (group.Shape == ListShape::None)
                for (const auto& [section, lines] : shown)
                    if (Same(section, group.Section))
                        group.Base = lines;
            group.Whole = true;
        }
    }
    std::vector<std::vector<std::optional<QString>>> readOlds(groups.size());
    std::vector<QStringList> readBases(groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (redirected && !groups[g].Raw)
            (void)profile.SectionLinesAre(groups[g].Section, groups[g].File, {}, &groups[g].HeldBy);
        for (const Unit& unit : groups[g].Units)
            readOlds[g].push_back(unit.Old);
        readBases[g] = groups[g].Base;
    }
    const auto lines = [](const Group& group, bool blnNew) {
        QStringList result;
        if (group.Shape == ListShape::None && !group.Whole) {
            for (const Unit& unit : group.Units)
                if (const std::optional<QString>& v = blnNew ? unit.New : unit.Old)
                    result << unit.Name + QLatin1Char('=') + *v;
            return result;
        }
        // The whole list: the edited keys as they read it, then (new) as they leave it.
        return WholeList(group.Base, group.Units, blnNew);
    };
    // What the user answered during this save. The question names each
    // entry's file as the host reads it: where a redirection sends its section.
    const ClashQuestion user = [&](const SectionClash& clash) {
        SectionClash shown = clash;
        const auto holder = [&](const QString& file, const QString& section) {
            QString heldBy = file;
            if (!file.isEmpty() && !section.isEmpty())
                (void)profile.SectionLinesAre(section, file, {}, &heldBy);
            return heldBy.isEmpty() ? file : heldBy;
        };
        if (clash.What == OtherChange::Entries) {
            for (ClashEntry& entry : shown.Entries)
                if (!IsRedirectionKey(entry.Name))
                    entry.File = holder(entry.File.isEmpty() ? clash.File : entry.File, entry.Section.isEmpty() ? clash.Section : entry.Section);
            if (!shown.Entries.empty() && std::all_of(shown.Entries.begin(), shown.Entries.end(), [&](const ClashEntry& e) {
                    return Same(e.File, shown.Entries.front().File);
                })) {
                shown.File = shown.Entries.front().File;
                for (ClashEntry& entry : shown.Entries)
                    entry.File.clear();
            }
        }
        return m_ask ? m_ask(shown) : ClashAnswer::Cancel;
    };
    SaveAnswers answers(user);
    std::vector<bool> queueDone(queue.size(), false);
    std::vector<std::unique_ptr<cSectionWriter>> writers;
    std::vector<int> writerOf(groups.size(), -1); // -1: not written
    // By group given as a list: by entry of our new list, its key number.
    std::vector<std::vector<int>> oursNumbers(groups.size());
    std::vector<int> readEnds(groups.size(), 0); // the number after the list as read
    std::vector<bool> asList(groups.size(), false); // given to the writer as a list (ours may hold no entry)
    // By group written key by key: by entry number as read, its number in
    // the file now (-1: gone; past the list: a lost entry's key put there).
    std::vector<QHash<int, int>> keyByKeySteps(groups.size());
    // By group: the keys the user's deletion of its last captions left past
    // the list (TakeLeftOverKeys), the list's end without them and the list as read.
    std::vector<std::vector<std::pair<int, QString>>> leftOvers(groups.size());
    std::vector<std::pair<int, QStringList>> leftOverFrom(groups.size());
    QStringList* notHeld = nullptr; // the running run's files whose locks it lacks
    // Commits the redirection keys' groups (raw) or the others through one
    // writer; a file that refuses a write does not hold back the others:
    // they are committed again without it, under the answer already given.
    // False when the question was cancelled, or a file's lock is missing.
    // By entry number of a list as read (olds), its number in the file now
    // (empty: the file holds the list as read).
    const auto numbersNow = [&](std::size_t g, const QStringList& olds) {
        QHash<int, int> numberNow;
        const QStringList now = profile.SectionLines(groups[g].Section, groups[g].File);
        if (now == olds)
            return numberNow;
        const ListShape shape = groups[g].Shape;
        const std::vector<int> read = ListNumbersAsRead(shape, olds, olds, now);
        const int first = shape == ListShape::Menu ? 1 : 0;
        for (std::size_t i = 0; i < read.size(); ++i)
            if (read[i] >= 0)
                numberNow.insert(read[i], first + int(i));
        return numberNow;
    };
    const auto commit = [&](bool raw, const ClashQuestion& ask, QStringList& errs) {
        std::vector<std::size_t> pending;
        for (std::size_t g = 0; g < groups.size(); ++g)
            if (groups[g].Raw == raw)
                pending.push_back(g);
        while (!pending.empty()) {
            writers.push_back(std::make_unique<cSectionWriter>(profile, ask));
            cSectionWriter& writer = *writers.back();
            answers.Remind(writer);
            QHash<QString, bool> addedUnchanged; // folded file
            // By group: its switched-off list lines as given (read number, name, value).
            QHash<std::size_t, std::vector<std::tuple<int, QString, QString>>> switchedOff;
            QHash<std::size_t, QStringList> theirLists; // by such group: the other program's list before the commit
            QHash<std::size_t, QHash<int, int>> readOfTheirs; // by such group, by number in their list: its number as read
            for (const std::size_t g : pending) {
                const QHash<QString, QString>& unitOf = groups[g].UnitOf;
                keyByKeySteps[g].clear();
                QStringList olds = lines(groups[g], false), news = lines(groups[g], true);
                ListShape shape = groups[g].Shape;
                std::vector<int> knownAs, closedFrom;
                oursNumbers[g].clear();
                if (shape != ListShape::None && !groups[g].Whole)
                    DropUnreadAsRead(shape, olds, news);
                if (shape == ListShape::History && KeysPastTheList(shape, news) && !KeysPastTheList(shape, olds))
                    news = HistoryWithout(olds, news, knownAs, &closedFrom);
                leftOvers[g].clear();
                if (shape != ListShape::None && shape != ListShape::History && !groups[g].Whole && KeysPastTheList(shape, news)) {
                    leftOvers[g] = TakeLeftOverKeys(shape, olds, news);
                    leftOverFrom[g] = {ListEnd(shape, news), olds};
                }
                if (shape != ListShape::None && !KeysPastTheList(shape, news) && CommentString.size())
                    // A key the user switched off is a line the merge does not
                    // number: it goes under its entry's number in the file now,
                    // and with its entry when the other program removed that.
                    if (const QHash<int, int> numberNow = numbersNow(g, olds); !numberNow.isEmpty()) {
                        const int readEnd = ListEnd(shape, olds);
                        theirLists.insert(g, profile.SectionLines(groups[g].Section, groups[g].File));
                        for (auto at = numberNow.cbegin(); at != numberNow.cend(); ++at)
                            readOfTheirs[g].insert(at.value(), at.key());
                        QStringList kept;
                        for (QString& line : news) {
                            const qsizetype equals = line.startsWith(CommentString) ? line.indexOf(QLatin1Char('=')) : -1;
                            if (equals > 0) {
                                bool lead = false;
                                const int n = ListNumber(shape, QStringView(line).sliced(CommentString.size(), equals - CommentString.size()), &lead);
                                if (n >= 0 && n < readEnd && !numberNow.contains(n))
                                    continue;
                                const bool asRead = std::any_of(olds.cbegin(), olds.cend(), [&](const QString& old) {
                                    return old.size() == line.size() && old.startsWith(line.left(equals + 1), Qt::CaseInsensitive) &&
                                           QStringView(old).sliced(equals) == QStringView(line).sliced(equals);
                                });
                                line = OnEntryNow(shape, line.left(equals), numberNow) + line.mid(equals);
                                const qsizetype renamedEquals = line.indexOf(QLatin1Char('=')); // the number may change its width
                                if (asRead && n >= 0 && n < readEnd) {
                                    // A line the user left is as the other program has
                                    // it under the entry's number now: changed or gone.
                                    const QStringList& theirs = theirLists[g];
                                    const QString name = line.left(renamedEquals + 1);
                                    const auto there = std::find_if(theirs.cbegin(), theirs.cend(), [&](const QString& t) {
                                        return t.startsWith(name, Qt::CaseInsensitive);
                                    });
                                    if (there == theirs.cend())
                                        continue;
                                    line = *there;
                                }
                                if (n >= 0 && n < readEnd)
                                    switchedOff[g].emplace_back(n, line.left(renamedEquals), line.mid(renamedEquals + 1));
                            }
                            kept << line;
                        }
                        news = kept;
                    }
                QHash<QString, QString> plainUnitOf = unitOf;
                QHash<QString, UnitKeyShown> shownAs; // folded line name: its entry as the user sees it
                if (shape != ListShape::None && KeysPastTheList(shape, news) && !groups[g].Whole) {
                    // Key by key, as any other section: only the edited keys,
                    // each on its entry's number in the file now, asked about
                    // as its entry. A key of an entry the file lost goes
                    // past the list, where it lands on no other entry (it is
                    // asked about as changed against removed), or nowhere
                    // when its edit only took it out, as the other's did.
                    Group plain = groups[g];
                    plain.Shape = ListShape::None;
                    plain.Units.clear();
                    plainUnitOf.clear();
                    const QHash<int, int> numberNow = numbersNow(g, olds);
                    const int first = shape == ListShape::Menu ? 1 : 0;
                    const int readEnd = ListEnd(shape, olds);
                    const QStringList now = profile.SectionLines(groups[g].Section, groups[g].File);
                    const auto numberOf = [&](const QString& name, QString* bare) {
                        const bool commented = !CommentString.isEmpty() && name.startsWith(CommentString);
                        *bare = commented ? name.mid(CommentString.size()) : name;
                        bool lead = false;
                        return ListNumber(shape, *bare, &lead);
                    };
                    std::vector<Unit> source = groups[g].Units;
                    QHash<int, int> closedTo; // by number as read before the one switched off: its number after closing up (-1: deleted)
                    if (shape == ListShape::History) {
                        // The host reads a history up to the first entry switched
                        // off: the entries the user deleted before it close up
                        // there, each number taking the value of the entry after it.
                        int firstOff = readEnd;
                        std::vector<std::pair<int, QString>> keptValues;
                        for (const QString& line : news) {
                            QString bare;
                            QStringView name, value;
                            if (!SplitLine(line, name, value))
                                continue;
                            const int n = numberOf(name.toString(), &bare);
                            if (n < 0 || n >= readEnd)
                                continue;
                            if (bare.size() != name.size())
                                firstOff = std::min(firstOff, n);
                            else
                                keptValues.emplace_back(n, value.toString());
                        }
                        std::sort(keptValues.begin(), keptValues.end());
                        keptValues.erase(std::remove_if(keptValues.begin(), keptValues.end(),
                                                        [firstOff](const auto& kept) { return kept.first >= firstOff; }),
                                         keptValues.end());
                        if (int(keptValues.size()) < firstOff) {
                            for (int n = 0; n < firstOff; ++n)
                                closedTo.insert(n, -1);
                            for (std::size_t i = 0; i < keptValues.size(); ++i)
                                closedTo.insert(keptValues[i].first, int(i));
                        }
                        if (int(keptValues.size()) < firstOff)
                            for (int n = 0; n < firstOff; ++n) {
                                const QString caption = EntryCaption(shape, olds, n);
                                const std::optional<QString> was = caption.isNull() ? std::nullopt : std::optional<QString>(caption);
                                const std::optional<QString> left =
                                    std::size_t(n) < keptValues.size() ? std::optional<QString>(keptValues[std::size_t(n)].second) : std::nullopt;
                                const QString name = QString::number(n);
                                auto unit = std::find_if(source.begin(), source.end(), [&](const Unit& u) { return Same(u.Name, name); });
                                if (was == left) {
                                    if (unit != source.end())
                                        source.erase(unit);
                                    continue;
                                }
                                if (unit == source.end())
                                    unit = source.insert(source.end(), Unit{name});
                                unit->OldSet = unit->NewSet = true;
                                unit->Old = was;
                                unit->New = left;
                            }
                    }
                    QSet<QString> changing; // folded key names whose edit leaves a line
                    int past = std::max(ListEnd(shape, now), HighestListNumber(shape, now) + 1);
                    for (const Unit& unit : source) {
                        QString bare;
                        past = std::max(past, numberOf(unit.Name, &bare) + 1);
                        if (unit.New)
                            changing.insert(unitOf.value(unit.Name.toCaseFolded(), unit.Name.toCaseFolded()));
                    }
                    QHash<int, int> lostAt; // by number as read
                    QHash<int, int> step;
                    for (int n = first; n < readEnd; ++n) {
                        const int at = closedTo.value(n, n);
                        step.insert(n, at < 0 ? -1 : numberNow.isEmpty() ? at : numberNow.value(at, -1));
                    }
                    // The entries the user put after the list (no key of their
                    // number as read) are new, and so is one the other program
                    // put on such a number: both stay, ours after its list.
                    QHash<int, int> newAt; // by number as given: its number now
                    {
                        const auto numbers = [&](const QStringList& list) {
                            QSet<int> held;
                            for (const QString& line : list) {
                                QStringView name, value;
                                QString bare;
                                if (SplitLine(line, name, value))
                                    held.insert(numberOf(name.toString(), &bare));
                            }
                            return held;
                        };
                        const QSet<int> read = numbers(olds), held = numbers(now);
                        std::set<int> fresh;
                        bool taken = false;
                        for (const Unit& unit : source) {
                            QString bare;
                            if (const int n = numberOf(unit.Name, &bare); n >= readEnd && !read.contains(n)) {
                                fresh.insert(n);
                                taken = taken || held.contains(n);
                            }
                        }
                        // Each on the next number after the other's list that no key
                        // of the file holds, so the host reads them after it where it can.
                        int to = ListEnd(shape, now);
                        for (const int n : taken ? fresh : std::set<int>()) {
                            while (held.contains(to))
                                ++to;
                            newAt.insert(n, to);
                            step.insert(n, to);
                            past = std::max(past, ++to);
                        }
                    }
                    for (Unit unit : source) {
                        const QString folded = unit.Name.toCaseFolded();
                        QString bare;
                        const int n = numberOf(unit.Name, &bare);
                        if (n >= first && n < readEnd && !numberNow.isEmpty() && !numberNow.contains(n)) {
                            if (!changing.contains(unitOf.value(folded, folded)))
                                continue;
                            if (!lostAt.contains(n))
                                lostAt.insert(n, past++);
                            unit.Name = unit.Name.left(unit.Name.size() - bare.size()) + Renumbered(shape, bare, lostAt.value(n));
                        } else if (newAt.contains(n)) {
                            unit.Name = unit.Name.left(unit.Name.size() - bare.size()) + Renumbered(shape, bare, newAt.value(n));
                        } else {
                            unit.Name = OnEntryNow(shape, unit.Name, numberNow);
                        }
                        QString renamedBare;
                        (void)numberOf(unit.Name, &renamedBare);
                        plainUnitOf.insert(unit.Name.toCaseFolded(), renamedBare.toCaseFolded());
                        const QString caption = n >= first && n < readEnd ? EntryCaption(shape, olds, n) : QString();
                        if (!caption.isNull())
                            shownAs.insert(unit.Name.toCaseFolded(), {caption, FieldLabel(shape, unit.Name)});
                        plain.Units.push_back(std::move(unit));
                    }
                    keyByKeySteps[g] = step;
                    olds = lines(plain, false);
                    news = lines(plain, true);
                    shape = ListShape::None;
                }
                if (!std::exchange(addedUnchanged[groups[g].File.toCaseFolded()], true))
                    for (const auto& [name, same] : unchanged.value(groups[g].File.toCaseFolded()))
                        (void)writer.Add(name, same, same, groups[g].File);
                groups[g].Index = writer.Add(groups[g].Section, olds, news, groups[g].File, shape, false,
                                             [plainUnitOf](QStringView name) {
                                                 const QString folded = name.toString().toCaseFolded();
                                                 return plainUnitOf.value(folded, folded);
                                             },
                                             groups[g].Raw);
                if (!shownAs.isEmpty())
                    writer.NameUnits(groups[g].Index, [shownAs](QStringView name) {
                        return shownAs.value(name.toString().toCaseFolded(), {name.toString(), QString()});
                    });
                // Tamrel edits keys where they stand: an entry is the one read
                // at its number, as the writer takes a list it is told nothing
                // of; a history without the entries the user deleted is told
                // which entry each one left is.
                asList[g] = shape != ListShape::None;
                if (shape != ListShape::None) {
                    const int first = shape == ListShape::Menu ? 1 : 0;
                    readEnds[g] = ListEnd(shape, olds);
                    if (knownAs.empty())
                        for (int n = first; n < ListEnd(shape, news); ++n)
                            oursNumbers[g].push_back(n);
                    else
                        writer.KnownAs(groups[g].Index, knownAs);
                    for (const int n : closedFrom)
                        oursNumbers[g].push_back(n);
                }
            }
            const platform::Result<SectionWriteOutcome> committed = writer.Commit(cSectionWriter::Flush::Later);
            if (committed && *committed == SectionWriteOutcome::Cancelled)
                return false;
            if (!committed && !writer.FilesNotHeld().isEmpty()) {
                AddFiles(*notHeld, writer.FilesNotHeld());
                return false;
            }
            if (committed) {
                for (const std::size_t g : pending)
                    writerOf[g] = int(writers.size()) - 1;
                // Keys left past the list go past the merged one, unless the
                // answer kept their entry, where they land on no entry.
                for (const std::size_t g : pending) {
                    if (leftOvers[g].empty())
                        continue;
                    const ListShape shape = groups[g].Shape;
                    const auto& [newEnd, asRead] = leftOverFrom[g];
                    const QStringList now = profile.SectionLines(groups[g].Section, groups[g].File);
                    // An entry the list now holds by a value it is known by as read
                    // (its caption, an item's command): the answer kept it.
                    const int end = ListEnd(shape, now);
                    QSet<QString> knownNow; // "field\nvalue"
                    QHash<QString, QString> there; // folded name: value
                    const auto knownAs = [&](QStringView name, QStringView value, int n, bool lead) {
                        const bool command = shape == ListShape::Menu && name.startsWith(QLatin1String("cmd"), Qt::CaseInsensitive);
                        return n >= 0 && (lead || command) ? QString::number(command) + QLatin1Char('\n') + value.toString() : QString();
                    };
                    for (const QString& line : now) {
                        QStringView name, value;
                        bool lead = false;
                        if (!SplitLine(line, name, value))
                            continue;
                        there.insert(name.toString().toCaseFolded(), value.toString());
                        const int n = ListNumber(shape, name, &lead);
                        if (n < end)
                            knownNow.insert(knownAs(name, value, n, lead));
                    }
                    QSet<int> held;
                    for (const QString& line : asRead) {
                        QStringView name, value;
                        bool lead = false;
                        if (!SplitLine(line, name, value))
                            continue;
                        const int n = ListNumber(shape, name, &lead);
                        if (const QString known = knownAs(name, value, n, lead); !known.isEmpty() && knownNow.contains(known))
                            held.insert(n);
                    }
                    std::vector<std::pair<QString, QString>> puts; // name at number as read, value
                    for (const auto& [n, line] : leftOvers[g]) {
                        if (held.contains(n))
                            continue;
                        QStringView name, value;
                        (void)SplitLine(line, name, value);
                        puts.emplace_back(name.toString(), value.toString());
                    }
                    int shift = ListEnd(shape, now) - newEnd;
                    for (const auto& [name, value] : puts) {
                        bool lead = false;
                        const QString to = Renumbered(shape, name, ListNumber(shape, name, &lead) + shift).toCaseFolded();
                        if (there.contains(to) && there.value(to) != value)
                            shift = HighestListNumber(shape, now) + 1 - newEnd;
                    }
                    for (const auto& [name, value] : puts) {
                        bool lead = false;
                        const QString to = Renumbered(shape, name, ListNumber(shape, name, &lead) + shift);
                        if (!there.contains(to.toCaseFolded()))
                            Note(errs, profile.WriteValueAsItIs(groups[g].Section, to, value, groups[g].File));
                    }
                }
                // The merge may put an entry elsewhere than the file held it
                // before (an item the answer kept goes back in front): a
                // switched-off line goes to its entry's number as written,
                // the other program's own ones too, so none lands on another.
                for (auto it = theirLists.cbegin(); it != theirLists.cend(); ++it) {
                    const std::size_t g = it.key();
                    const ListShape shape = groups[g].Shape;
                    const std::vector<ListOrigin> written = writer.WrittenAs(groups[g].Index);
                    const int first = shape == ListShape::Menu ? 1 : 0;
                    QHash<int, int> numberNow; // by number as read
                    for (std::size_t j = 0; j < written.size(); ++j)
                        if (written[j].Section == groups[g].Index && written[j].Entry >= 0 &&
                            std::size_t(written[j].Entry) < oursNumbers[g].size())
                            numberNow.insert(oursNumbers[g][std::size_t(written[j].Entry)], first + int(j));
                    const QStringList after = profile.SectionLines(groups[g].Section, groups[g].File);
                    QHash<int, int> theirNumberNow; // by number in their list
                    const std::vector<int> theirs = ListNumbersAsRead(shape, *it, *it, after);
                    for (std::size_t j = 0; j < theirs.size(); ++j)
                        if (theirs[j] >= 0)
                            theirNumberNow.insert(theirs[j], first + int(j));
                    std::vector<std::tuple<QString, QString, QString>> moves; // name now, name as written, value
                    QSet<QString> ours; // folded
                    // The line of an entry the merged list lacks (the user's removal
                    // kept) goes past the list, on no entry's number.
                    const int endAfter = ListEnd(shape, after);
                    int past = std::max(endAfter, HighestListNumber(shape, after) + 1);
                    QHash<int, int> pastAt; // by number as read
                    QHash<QString, QString> merged; // folded name: value as the merge wrote it
                    const auto keptTheirs = [&](int n) {
                        const QHash<int, int>& read = readOfTheirs[g];
                        for (auto at = read.cbegin(); at != read.cend(); ++at)
                            if (at.value() == n && theirNumberNow.contains(at.key()))
                                return true;
                        return false;
                    };
                    QStringList dropped; // names now
                    for (const QString& line : after) {
                        QStringView name, value;
                        if (SplitLine(line, name, value))
                            merged.insert(name.toString().toCaseFolded(), value.toString());
                    }
                    for (auto [n, name, value] : switchedOff.value(g)) {
                        // The line as the merge wrote it: an answer may have kept the
                        // other program's value, or its removal.
                        ours.insert(name.toCaseFolded());
                        if (!merged.contains(name.toCaseFolded()))
                            continue;
                        value = merged.value(name.toCaseFolded());
                        const QString bare = name.mid(CommentString.size());
                        bool lead = false;
                        if (numberNow.contains(n)) {
                            moves.emplace_back(name, CommentString + Renumbered(shape, bare, numberNow.value(n)), value);
                        } else if (keptTheirs(n)) {
                            // The answer kept the other program's version of the entry:
                            // the user's switched-off line of it goes with the user's version.
                            dropped.push_back(name);
                        } else if (const int at = ListNumber(shape, bare, &lead); at >= first && at < endAfter) {
                            if (!pastAt.contains(n))
                                pastAt.insert(n, past++);
                            moves.emplace_back(name, CommentString + Renumbered(shape, bare, pastAt.value(n)), value);
                        }
                    }
                    const int theirEnd = ListEnd(shape, *it);
                    for (const QString& line : after) {
                        QStringView name, value;
                        bool lead = false;
                        if (!SplitLine(line, name, value) || !name.startsWith(CommentString) || ours.contains(name.toString().toCaseFolded()))
                            continue;
                        const QString bare = name.sliced(CommentString.size()).toString();
                        const int n = ListNumber(shape, bare, &lead);
                        if (n < first || n >= theirEnd)
                            continue;
                        if (theirNumberNow.contains(n)) {
                            moves.emplace_back(name.toString(), CommentString + Renumbered(shape, bare, theirNumberNow.value(n)), value.toString());
                        } else if (const int r = readOfTheirs[g].value(n, -1); r >= 0) {
                            // Not known by content (the user changed it, or the
                            // merge took it out): it was the entry read at r.
                            if (numberNow.contains(r)) {
                                moves.emplace_back(name.toString(), CommentString + Renumbered(shape, bare, numberNow.value(r)), value.toString());
                            } else {
                                if (!pastAt.contains(r))
                                    pastAt.insert(r, past++);
                                moves.emplace_back(name.toString(), CommentString + Renumbered(shape, bare, pastAt.value(r)), value.toString());
                            }
                        }
                    }
                    std::vector<std::pair<QString, QString>> moved; // name now, name as written
                    QSet<QString> movedTo;
                    for (const auto& [name, to, value] : moves) {
                        if (Same(to, name))
                            continue;
                        Note(errs, profile.WriteValueAsItIs(groups[g].Section, to, value, groups[g].File, name));
                        moved.emplace_back(name, to);
                        movedTo.insert(to.toCaseFolded());
                    }
                    for (const auto& [from, to] : moved)
                        if (!movedTo.contains(from.toCaseFolded()))
                            Note(errs, profile.DeleteValue(groups[g].Section, from, groups[g].File));
                    for (const QString& name : dropped)
                        if (!movedTo.contains(name.toCaseFolded()))
                            Note(errs, profile.DeleteValue(groups[g].Section, name, groups[g].File));
                }
                break;
            }
            if (!errs.contains(committed.error()))
                errs << committed.error();
            std::vector<std::size_t> left;
            for (const std::size_t g : pending)
                if (!committed.error().contains(groups[g].File, Qt::CaseInsensitive))
                    left.push_back(g);
            if (left.size() == pending.size())
                break;
            pending = std::move(left);
        }
        return true;
    };
    // One run of the save's writes: the queued deletions whose file value is
    // unknown key by key, the redirection keys (in the file that holds them),
    // then the others under the redirection that leaves. False when cancelled.
    const auto run = [&](const ClashQuestion& askRaw, const ClashQuestion& askRest, QStringList& errs) {
        writers.clear();
        writerOf.assign(groups.size(), -1);
        for (std::size_t g = 0; g < groups.size(); ++g) {
            for (std::size_t u = 0; u < groups[g].Units.size(); ++u)
                groups[g].Units[u].Old = readOlds[g][u];
            groups[g].Base = readBases[g];
        }
        for (std::size_t i = 0; i < queue.size(); ++i) {
            const DataDocument::QueuedDeletion& q = queue[i];
            if (queueGroup[i] < 0)
                queueDone[i] = SaveKeyToHost(profile, q.Name, QString(), q.File, q.Section, QString(), q.IniState,
                                             q.CurrentState, pair, errs)
                                   .Written;
        }
        for (std::size_t i = 0; i < ordered.size(); ++i)
            if (groupOf[i] < 0 && leaderOf[i] < 0 && IsRedirectionKey(doc.GetAttributeValue(ordered[i], kName)))
                oldPath(i, errs);
        if (!commit(true, askRaw, errs))
            return false;
        if (redirected)
            for (Group& group : groups) {
                if (group.Raw)
                    continue;
                QString heldBy;
                const QStringList now = profile.SectionLines(group.Section, group.File, &heldBy);
                if (Same(heldBy, group.HeldBy))
                    continue;
                for (Unit& unit : group.Units) {
                    const FileKey there = FileKeyIn(now, unit.Name);
                    unit.Old = there.State == kOne ? std::optional<QString>(there.Value) : std::nullopt;
                }
                if (group.Shape != ListShape::None)
                    group.Base = now;
            }
        return commit(false, askRest, errs);
    };
    // One question for the save. A clash of a redirection key is asked
    // together with the clashes of the keys its answer redirects: those are
    // found by a trial run under our redirection that writes nothing.
    const auto stopAt = [&](std::optional<SectionClash>& met) { return answers.StopAt(met); };
    const ClashQuestion ask = [&](const SectionClash& clash) { return answers.Ask(clash); };
    std::optional<SectionClash> rawClash, restClash;
    const auto once = [&](SaveRun& save) {
        notHeld = &save.NotHeld;
        rawClash.reset();
        restClash.reset();
        errors.clear();
        if (run(stopAt(rawClash), stopAt(restClash), errors))
            return true;
        if (!save.NotHeld.isEmpty())
            return false;
        if (!rawClash) {
            save.Question = restClash;
            return false;
        }
        profile.Discard();
        restClash.reset();
        QStringList trial;
        (void)run([](const SectionClash&) { return ClashAnswer::Overwrite; }, stopAt(restClash), trial);
        if (!save.NotHeld.isEmpty())
            return false;
        SectionClash clash = *rawClash;
        if (restClash && clash.What == OtherChange::Entries && restClash->What == OtherChange::Entries) {
            clash.Count += restClash->Count;
            clash.Entries.insert(clash.Entries.end(), restClash->Entries.begin(), restClash->Entries.end());
        }
        save.Question = clash;
        return false;
    };
    // Every file the save writes as the document knows them now; a
    // redirection the save changes sends its run to more.
    QStringList files;
    QSet<QString> looked; // folded "file\nsection"
    const auto holding = [&](const QString& file, const QString& section) {
        const QString at = (file + QLatin1Char('\n') + section).toCaseFolded();
        if (file.isEmpty() || looked.contains(at))
            return QStringList();
        looked.insert(at);
        QString heldBy;
        (void)profile.SectionLinesAre(section, file, {}, &heldBy);
        return QStringList{file, heldBy};
    };
    for (const Group& group : groups)
        AddFiles(files, group.Raw ? QStringList{group.File} : holding(group.File, group.Section));
    for (std::size_t i = 0; i < ordered.size(); ++i)
        if (groupOf[i] < 0 && leaderOf[i] < 0)
            AddFiles(files, holding(fileOf(doc.GetAttributeValue(ordered[i], kFile)),
                                    DataDocument::ResolveSectionName(doc.GetAttributeValue(ordered[i], kSectionAttr))));
    for (std::size_t i = 0; i < queue.size(); ++i)
        if (queueGroup[i] < 0)
            AddFiles(files, holding(fileOf(queue[i].File), DataDocument::ResolveSectionName(queue[i].Section)));
    cSaveLocks locks;
    const platform::Result<bool> ran = RunUnderLocks(profile, locks, files, once, ask);
    if (!ran || !*ran) {
        TakeFilesAsTheyAre(pair);
        m_window.ProgressFinish();
        return platform::Result<>::failure(ran ? QString() : ran.error());
    }
    for (std::size_t i = 0; i < queue.size(); ++i)
        if (queueGroup[i] >= 0)
            m_window.ProgressIncrease();
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        if (leaderOf[i] >= 0) {
            m_window.ProgressIncrease();
            continue;
        }
        if (groupOf[i] < 0) {
            if (!IsRedirectionKey(doc.GetAttributeValue(ordered[i], kName)))
                oldPath(i, errors);
            continue;
        }
        m_window.ProgressIncrease();
        const QString cur = doc.GetAttributeValue(ordered[i], kPcstate);
        outcomes[i] = {true, cur == QLatin1String("4")   ? QStringLiteral("2")
                             : cur == QLatin1String("6") ? QStringLiteral("6")
                                                         : kOne};
    }
    // Nothing counts as written before it is on disk. The files go in the
    // lock order and a failed one stops the save: the files after it keep
    // what they held, and the failure names what was written and what was
    // not. A key of a file not written stays changed (saving again repeats
    // writes that reach the same lines).
    QStringList written;
    const platform::Result<> flushed = FlushSaveFiles(locks.Files(), &written);
    Note(errors, flushed);
    locks.Release();
    if (!flushed) {
        QSet<QString> reached; // host paths
        for (const QString& file : written)
            if (const platform::Result<QString> host = platform::resolveHostPath(file))
                reached.insert(*host);
        const auto wrote = [&](const QString& file, const QString& section, bool raw) {
            QString heldBy = file;
            if (!raw)
                (void)profile.SectionLinesAre(section, file, {}, &heldBy);
            const platform::Result<QString> host = platform::resolveHostPath(heldBy);
            return host && reached.contains(*host);
        };
        for (std::size_t g = 0; g < groups.size(); ++g)
            if (writerOf[g] >= 0 && !wrote(groups[g].File, groups[g].Section, groups[g].Raw))
                writerOf[g] = -1;
        for (std::size_t i = 0; i < queue.size(); ++i)
            if (queueGroup[i] < 0 && queueDone[i] &&
                !wrote(fileOf(queue[i].File), DataDocument::ResolveSectionName(queue[i].Section),
                       IsRedirectionKey(queue[i].Name)))
                queueDone[i] = false;
        for (std::size_t i = 0; i < ordered.size(); ++i) {
            const pugi::xml_node& key = ordered[i];
            if (groupOf[i] < 0 && leaderOf[i] < 0 && outcomes[i].Written &&
                !wrote(fileOf(doc.GetAttributeValue(key, kFile)),
                       DataDocument::ResolveSectionName(doc.GetAttributeValue(key, kSectionAttr)),
                       IsRedirectionKey(doc.GetAttributeValue(key, kName))))
                outcomes[i].Written = false;
        }
    }
    {
        // The sections the file holds other than Tamrel gave them, as they are now.
        // After a refused write, a key counts as written only where its file holds it as given.
        std::vector<QStringList> reread(groups.size());
        std::vector<bool> differs(groups.size(), false);
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const bool committed = writerOf[g] >= 0;
            if (!committed || writers[std::size_t(writerOf[g])]->FileDiffers(groups[g].Index)) {
                differs[g] = committed;
                reread[g] = groups[g].Raw ? platform::profile::readSectionLines(groups[g].Section, groups[g].File)
                                          : profile.SectionLines(groups[g].Section, groups[g].File);
            }
        }
        std::vector<DataDocument::QueuedDeletion> left;
        for (std::size_t i = 0; i < queue.size(); ++i) {
            const int g = queueGroup[i];
            // A list's key names a number, which another program's
            // renumbering may have emptied: its deletion waits for its entry.
            if (g >= 0)
                queueDone[i] = writerOf[std::size_t(g)] >= 0 ||
                               (groups[std::size_t(g)].Shape == ListShape::None &&
                                FileKeyIn(reread[std::size_t(g)], queue[i].Name).State != kOne);
            if (!queueDone[i])
                left.push_back(queue[i]);
        }
        doc.ReplaceDeletionQueue(std::move(left));
        for (std::size_t i = 0; i < ordered.size(); ++i) {
            if (leaderOf[i] >= 0)
                continue;
            const pugi::xml_node& key = ordered[i];
            const QString name = doc.GetAttributeValue(key, kName);
            const QString oldName = doc.OldName(key);
            const int g = groupOf[i];
            FileKey there;
            if (g >= 0 && (writerOf[std::size_t(g)] < 0 || differs[std::size_t(g)]))
                there = FileKeyIn(reread[std::size_t(g)], name);
            // A list's key names a number, which another program's
            // renumbering gives to another entry: such a key stays changed.
            if (g >= 0 && writerOf[std::size_t(g)] < 0)
                outcomes[i].Written = groups[std::size_t(g)].Shape == ListShape::None &&
                                      there.State == outcomes[i].NewState &&
                                      (there.State == QLatin1String("2") || there.Value == doc.GetAttributeValue(key, kPvalue));
            if (!outcomes[i].Written)
                continue;
            if (!outcomes[i].NewState.isEmpty()) {
                doc.SetAttributeValue(key, kPistate, outcomes[i].NewState);
                doc.SetAttributeValue(key, kPcstate, outcomes[i].NewState);
            }
            doc.SetOldName(key, QString());
            doc.RemoveAttribute(key, kPchanged);
            if (g < 0) {
                // Its next edit remembers what this save left.
                doc.ForgetKeyAsRead(key);
                continue;
            }
            if (differs[std::size_t(g)]) {
                // A rename whose old key another program's change kept: the key is that one again.
                if (!oldName.isEmpty() && there.State == QLatin1String("2")) {
                    const FileKey kept = FileKeyIn(reread[std::size_t(g)], oldName);
                    if (kept.State != QLatin1String("2")) {
                        doc.SetAttributeValue(key, kName, oldName);
                        doc.SetAttributeValue(key, kTitle, oldName);
                        there = kept;
                    }
                }
                TakeFileValue(key, there);
                m_tookFileValues = true;
            } else {
                there = {outcomes[i].NewState, doc.GetAttributeValue(key, kPvalue), doc.ValueQuoted(key)};
            }
            doc.SetKeyAsRead(key, there.State == kOne, there.Raw(), there.State == QLatin1String("6"));
        }
        // Where the merge put each entry of a list written whole, or where
        // the file holds the entries of one written key by key.
        for (std::size_t g = 0; g < groups.size(); ++g) {
            if (writerOf[g] < 0 || (!asList[g] && keyByKeySteps[g].isEmpty()))
                continue;
            const ListShape shape = groups[g].Shape;
            const int first = shape == ListShape::Menu ? 1 : 0;
            QHash<int, int> step = keyByKeySteps[g];
            if (!asList[g]) {
                // An entry past the list now (behind a caption the user deleted) left it.
                const int end = ListEnd(shape, profile.SectionLines(groups[g].Section, groups[g].File));
                for (int& to : step)
                    if (to >= end)
                        to = -1;
            } else {
                const std::vector<ListOrigin> written = writers[std::size_t(writerOf[g])]->WrittenAs(groups[g].Index);
                // Nothing known of a list that holds entries; an emptied one holds none of ours.
                if (written.empty() && ListEnd(shape, profile.SectionLines(groups[g].Section, groups[g].File)) != first)
                    continue;
                for (int n = first; n < readEnds[g]; ++n)
                    step.insert(n, -1);
                for (const int n : oursNumbers[g])
                    step.insert(n, -1);
                for (std::size_t j = 0; j < written.size(); ++j)
                    if (written[j].Section == groups[g].Index && written[j].Entry >= 0 &&
                        std::size_t(written[j].Entry) < oursNumbers[g].size())
                        step.insert(oursNumbers[g][std::size_t(written[j].Entry)], first + int(j));
                // An entry the user removed that the answer kept is the other
                // program's version of it: the entry now holding a value it is
                // known by (a history's text, an item's caption or command) as read.
                if (std::any_of(step.cbegin(), step.cend(), [](int to) { return to < 0; })) {
                    QSet<int> taken;
                    for (const int to : std::as_const(step))
                        taken.insert(to);
                    // Each key of the list (a key left past it is of no entry).
                    const auto eachKey = [&](const QStringList& list, const auto& take) {
                        const int end = ListEnd(shape, list);
                        for (const QString& line : list) {
                            QStringView name, value;
                            bool lead = false;
                            if (!SplitLine(line, name, value))
                                continue;
                            if (const int n = ListNumber(shape, name, &lead); n >= 0 && n < end)
                                take(n, lead, name, value);
                        }
                    };
                    const auto knownBy = [&](const QStringList& list) {
                        QHash<QString, int> at; // "field\nvalue": number
                        eachKey(list, [&](int n, bool lead, QStringView name, QStringView value) {
                            const bool command = shape == ListShape::Menu && name.startsWith(QLatin1String("cmd"), Qt::CaseInsensitive);
                            if (lead || command)
                                at.insert(QString::number(command) + QLatin1Char('\n') + value.toString(), n);
                        });
                        return at;
                    };
                    const QHash<QString, int> was = knownBy(lines(groups[g], false));
                    const QHash<QString, int> now = knownBy(profile.SectionLines(groups[g].Section, groups[g].File));
                    for (auto it = was.cbegin(); it != was.cend(); ++it)
                        if (step.value(it.value(), 0) < 0 && now.contains(it.key()) && !taken.contains(now.value(it.key()))) {
                            step.insert(it.value(), now.value(it.key()));
                            taken.insert(now.value(it.key()));
                        }
                    // An entry the user kept that the merge wrote as the other
                    // program's alone (it moved it and changed what it is known
                    // by) is the one left over that shares most of its fields.
                    const auto fieldsOf = [&](const QStringList& list) {
                        QHash<int, QHash<QString, QString>> at; // number: folded field name, value
                        eachKey(list, [&](int n, bool, QStringView name, QStringView value) {
                            qsizetype digits = name.size();
                            while (digits > 0 && name[digits - 1].isDigit())
                                --digits;
                            if (!value.isEmpty())
                                at[n].insert(name.left(digits).toString().toCaseFolded(), value.toString());
                        });
                        return at;
                    };
                    const QHash<int, QHash<QString, QString>> wasFields = fieldsOf(lines(groups[g], false));
                    const QHash<int, QHash<QString, QString>> nowFields =
                        fieldsOf(profile.SectionLines(groups[g].Section, groups[g].File));
                    const auto score = [](const QHash<QString, QString>& a, const QHash<QString, QString>& b) {
                        int same = 0, alike = 0;
                        for (auto it = a.cbegin(); it != a.cend(); ++it) {
                            const QString other = b.value(it.key());
                            if (other == it.value())
                                ++same;
                            else
                                alike += TextLikeness(it.value(), other);
                        }
                        return same == 0 ? 0 : (same << 16) + std::min(alike, 0xffff);
                    };
                    const auto oursHolds = [&](int n) {
                        return std::find(oursNumbers[g].begin(), oursNumbers[g].end(), n) != oursNumbers[g].end();
                    };
                    // The most alike on the other side, none on a tie.
                    const auto best = [&](const QHash<QString, QString>& fields, bool fromWas) {
                        int found = -1, top = 0;
                        bool tie = false;
                        const auto& others = fromWas ? nowFields : wasFields;
                        for (auto it = others.cbegin(); it != others.cend(); ++it) {
                            if (fromWas ? taken.contains(it.key()) : (step.value(it.key(), 0) >= 0 || !oursHolds(it.key())))
                                continue;
                            const int s = score(fields, it.value());
                            if (s > top)
                                top = s, found = it.key(), tie = false;
                            else if (s == top && s > 0)
                                tie = true;
                        }
                        return tie ? -1 : found;
                    };
                    for (const int n : oursNumbers[g]) {
                        if (step.value(n, 0) >= 0 || !wasFields.contains(n))
                            continue;
                        const int m = best(wasFields.value(n), true);
                        if (m >= 0 && best(nowFields.value(m), false) == n) {
                            step.insert(n, m);
                            taken.insert(m);
                        }
                    }
                }
            }
            const QString logical = groupLogical[g];
            AddListMoves(logical, groups[g].Section, step);
            m_listsWritten.insert(DataDocument::ListPlace(logical, groups[g].Section));
            // A key this save deleted of an entry the merge renumbered keeps
            // its row at its entry's number now, where its undo finds it; its
            // old name is another entry's now, shown from the file.
            std::vector<std::pair<pugi::xml_node, QString>> moved;
            QSet<QString> targets; // folded
            for (std::size_t i = 0; i < ordered.size(); ++i) {
                if (groupOf[i] != int(g) || leaderOf[i] >= 0 || !outcomes[i].Written ||
                    outcomes[i].NewState != QLatin1String("2"))
                    continue;
                const QString name = doc.GetAttributeValue(ordered[i], kName);
                bool lead = false;
                const int n = ListNumber(shape, name, &lead);
                const int to = n < 0 ? -1 : step.value(n, -1);
                if (to < 0 || to == n)
                    continue;
                moved.emplace_back(ordered[i], Renumbered(shape, name, to));
                targets.insert(moved.back().second.toCaseFolded());
            }
            std::set<pugi::xml_node> movedKeys;
            for (const auto& entry : moved)
                movedKeys.insert(entry.first);
            for (const auto& [key, renamed] : moved)
                for (pugi::xml_node other = key.parent().child("key"); other;) {
                    const pugi::xml_node next = other.next_sibling("key");
                    if (!movedKeys.count(other) && !doc.HasAttribute(other, kPchanged) &&
                        targets.contains(doc.GetAttributeValue(other, kName).toCaseFolded()))
                        doc.RemoveElement(other);
                    other = next;
                }
            for (const auto& [key, renamed] : moved) {
                m_deleted.remove(HostKeyOf(key));
                doc.SetAttributeValue(key, kName, renamed);
                doc.SetAttributeValue(key, kTitle, renamed);
                SetFileState(key, {QStringLiteral("2"), QString()});
                doc.SetKeyAsRead(key, false, QString());
                m_deleted.insert(HostKeyOf(key));
            }
            if (!moved.empty()) {
                doc.RefreshKeyElements();
                m_tookSections = true;
            }
        }
        // An element that followed another's edit is saved with it.
        for (std::size_t i = 0; i < ordered.size(); ++i)
            if (leaderOf[i] >= 0 && !doc.HasAttribute(ordered[std::size_t(leaderOf[i])], kPchanged)) {
                doc.RemoveAttribute(ordered[i], kPchanged);
                doc.SetOldName(ordered[i], QString());
            }
    }
    TakeFilesAsTheyAre(pair);
    m_window.ProgressFinish();
    return Collected(errors);
}

std::vector<std::pair<QString, QStringList>> KeyStates::DocumentSections(const QString& strFile) const
{
    const DataDocument& doc = m_document;
    std::vector<std::pair<QString, QStringList>> sections;
    QHash<QString, std::size_t> at;
    QHash<QString, bool> named;
    // The generated categories hold the keys in the file's order; the
    // described ones add what those lack.
    for (const bool generated : {true, false})
        for (const pugi::xml_node& key : doc.KeyElements()) {
            if (IsWincmd(doc.GetAttributeValue(key, kFile)) != IsWincmd(strFile) ||
                doc.HasAttribute(key.parent(), QStringLiteral("ptemp")) != generated)
                continue;
            const QString section = DataDocument::ResolveSectionName(doc.GetAttributeValue(key, kSectionAttr));
            if (section.isEmpty())
                continue;
            DataDocument::ReadValue read;
            if (!doc.HasAttribute(key, kPchanged))
                read = doc.FileState(key);
            else if (const DataDocument::ReadValue* asRead = doc.KeyAsRead(key))
                read = *asRead;
            if (!read.Present && !read.Commented)
                continue;
            const QString name = read.Name.isEmpty() ? doc.GetAttributeValue(key, kName) : read.Name;
            if (std::exchange(named[(section + QLatin1Char('\n') + name).toCaseFolded()], true))
                continue;
            auto found = at.constFind(section.toCaseFolded());
            if (found == at.constEnd()) {
                found = at.insert(section.toCaseFolded(), sections.size());
                sections.push_back({section, {}});
            }
            sections[*found].second << (read.Commented ? CommentString : QString()) + name + QLatin1Char('=') + read.Value;
        }
    return sections;
}

QString KeyStates::HostKeyOf(const pugi::xml_node& key) const
{
    const DataDocument& doc = m_document;
    return (doc.GetAttributeValue(key, kFile) + QLatin1Char('\n') +
            DataDocument::ResolveSectionName(doc.GetAttributeValue(key, kSectionAttr)) + QLatin1Char('\n') +
            doc.GetAttributeValue(key, kName))
        .toCaseFolded();
}

QSet<QString> KeyStates::PendingLists() const
{
    const DataDocument& doc = m_document;
    QSet<QString> pending;
    const auto add = [&](const QString& strFile, const QString& strSection) {
        const QString section = DataDocument::ResolveSectionName(strSection);
        if (DataDocument::ListShapeOf(strFile, section) != ListShape::None)
            pending.insert(DataDocument::ListPlace(strFile, section));
    };
    for (const pugi::xml_node& key : ChangedKeys())
        add(doc.GetAttributeValue(key, kFile), doc.GetAttributeValue(key, kSectionAttr));
    for (const DataDocument::QueuedDeletion& q : doc.DeletionQueue())
        add(q.File, q.Section);
    return pending;
}

bool KeyStates::KeepListEditsOnTheirEntries(const HostFilePair& pair)
{
    DataDocument& doc = m_document;
    cProfile& profile = ProgramProfile();
    struct PendingList {
        QString Logical, Section, File;
        ListShape Shape = ListShape::None;
        std::vector<pugi::xml_node> Keys;
        std::vector<std::size_t> Queued; // its keys' deletions an import queued
        bool Movable = true;
    };
    std::vector<PendingList> lists;
    QHash<QString, std::size_t> listAt; // ListPlace
    const auto listOf = [&](const QString& logical, const QString& strSection) -> PendingList* {
        const QString section = DataDocument::ResolveSectionName(strSection);
        const ListShape shape = DataDocument::ListShapeOf(logical, section);
        const QString file = IsWincmd(logical) ? pair.Wincmd : Same(logical, QStringLiteral("Wcx_ftp.ini")) ? pair.Wcxftp : QString();
        if (shape == ListShape::None || file.isEmpty())
            return nullptr;
        const QString place = DataDocument::ListPlace(logical, section);
        auto found = listAt.constFind(place);
        if (found == listAt.constEnd()) {
            found = listAt.insert(place, lists.size());
            lists.push_back({logical, section, file, shape, {}, {}, true});
        }
        return &lists[*found];
    };
    for (const pugi::xml_node& key : ChangedKeys()) {
        PendingList* list = listOf(doc.GetAttributeValue(key, kFile), doc.GetAttributeValue(key, kSectionAttr));
        if (!list)
            continue;
        list->Keys.push_back(key);
        // A renamed key, one without its as-read, or one a described
        // category shows under its name, stays where it is.
        bool described = false;
        for (const pugi::xml_node& element : doc.FindKeyElements(list->Logical, doc.GetAttributeValue(key, kSectionAttr),
                                                                 doc.GetAttributeValue(key, kName)))
            described = described || !doc.HasAttribute(element.parent(), QStringLiteral("ptemp"));
        if (described || !doc.OldName(key).isEmpty() || !doc.KeyAsRead(key))
            list->Movable = false;
    }
    // A deletion an import queued is an edit of its key's entry too.
    std::vector<DataDocument::QueuedDeletion> queue = doc.DeletionQueue();
    std::vector<bool> queueKept(queue.size(), true);
    bool queueMoved = false;
    for (std::size_t i = 0; i < queue.size(); ++i)
        if (PendingList* list = listOf(queue[i].File, queue[i].Section))
            list->Queued.push_back(i);

    bool moved = false;
    for (const PendingList& list : lists) {
        const QStringList asRead = doc.ListAsRead(list.Logical, list.Section);
        const QStringList now = profile.SectionLines(list.Section, list.File);
        if (!list.Movable || now == asRead)
            continue;
        // The list as read and with the edits, as the save gives them.
        std::vector<ListKeyLine> keys;
        QHash<QString, std::size_t> keyAt; // folded name
        for (const pugi::xml_node& key : list.Keys) {
            NamedLines olds, news;
            SaveLines(doc, key, *doc.KeyAsRead(key), olds, news);
            for (const NamedLines* side : {&olds, &news})
                for (const auto& line : *side) {
                    const QString folded = line.first.toCaseFolded();
                    if (keyAt.contains(folded))
                        continue;
                    keyAt.insert(folded, keys.size());
                    keys.push_back({line.first, ValueNamed(olds, line.first), ValueNamed(news, line.first)});
                }
        }
        for (const std::size_t i : list.Queued) {
            const DataDocument::QueuedDeletion& q = queue[i];
            if (keyAt.contains(q.Name.toCaseFolded()))
                continue;
            keyAt.insert(q.Name.toCaseFolded(), keys.size());
            keys.push_back({q.Name, q.AsRead && q.AsRead->Present ? std::optional<QString>(q.AsRead->Value) : std::nullopt,
                            std::nullopt});
        }
        const QStringList base = WholeList(asRead, keys, false);
        QStringList ours = WholeList(asRead, keys, true);
        // Keys the host does not read are saved key by key: the others' entries as read pair them.
        if (KeysPastTheList(list.Shape, ours))
            ours = base;
        const std::vector<int> read = ListNumbersAsRead(list.Shape, base, ours, now);
        const int first = list.Shape == ListShape::Menu ? 1 : 0;
        QHash<int, int> numberNow; // by number as read
        for (std::size_t i = 0; i < read.size(); ++i)
            if (read[i] >= 0)
                numberNow.insert(read[i], first + int(i));
        const int baseEnd = ListEnd(list.Shape, base);
        const int nowEnd = ListEnd(list.Shape, now);
        // Each key's name at its entry's number now; an entry the other
        // program removed while the user's edit of it waits goes right after
        // the list (its edit stays its own, asked about at the save as an
        // entry as read, and takes no number of another entry), and an entry
        // made new after those.
        QHash<int, int> lostAt; // by number as read
        std::set<int> lostNumbers, madeNew;
        for (const pugi::xml_node& key : list.Keys) {
            bool lead = false;
            const int n = ListNumber(list.Shape, doc.GetAttributeValue(key, kName), &lead);
            if (n >= 0 && n < baseEnd && !numberNow.contains(n))
                lostNumbers.insert(n);
            else if (n >= baseEnd)
                madeNew.insert(n);
        }
        int past = nowEnd;
        for (const int n : lostNumbers)
            lostAt.insert(n, past++);
        const int newFrom = past;
        // The other keys of such an entry go with it, as set to what they
        // hold: the entry stays whole for the save's answer.
        std::vector<pugi::xml_node> entryKeys = list.Keys;
        if (!lostNumbers.empty() && list.Shape != ListShape::History) {
            std::set<pugi::xml_node> categories, pending(entryKeys.begin(), entryKeys.end());
            for (const pugi::xml_node& key : list.Keys)
                categories.insert(key.parent());
            for (const pugi::xml_node& category : categories)
                for (pugi::xml_node key = category.child("key"); key; key = key.next_sibling("key")) {
                    bool lead = false;
                    const int n = ListNumber(list.Shape, doc.GetAttributeValue(key, kName), &lead);
                    if (!lostNumbers.count(n) || pending.count(key) || doc.GetAttributeValue(key, kPcstate) != kOne)
                        continue;
                    RememberAsRead(key);
                    doc.SetAttributeValue(key, kPcstate, QStringLiteral("5"));
                    doc.MarkKeyChanged(key);
                    entryKeys.push_back(key);
                }
        }
        std::vector<std::pair<pugi::xml_node, QString>> renames;
        for (const pugi::xml_node& key : entryKeys) {
            const QString name = doc.GetAttributeValue(key, kName);
            bool lead = false;
            const int n = ListNumber(list.Shape, name, &lead);
            if (n < 0)
                continue;
            const int to = n >= baseEnd ? n - baseEnd + newFrom : numberNow.value(n, lostAt.value(n, -1));
            if (to != n)
                renames.emplace_back(key, Renumbered(list.Shape, name, to));
        }
        // A queued deletion goes with its entry; one of an entry the other
        // program removed agrees with it and leaves the queue.
        for (const std::size_t i : list.Queued) {
            bool lead = false;
            const int n = ListNumber(list.Shape, queue[i].Name, &lead);
            if (n < first || n >= baseEnd)
                continue;
            const int to = numberNow.value(n, lostAt.value(n, -1));
            if (to < 0) {
                queueKept[i] = false;
                queueMoved = true;
            } else if (to != n) {
                queue[i].Name = Renumbered(list.Shape, queue[i].Name, to);
                queueMoved = true;
            }
        }
        {
            QHash<int, int> step;
            for (int n = first; n < baseEnd; ++n)
                step.insert(n, numberNow.value(n, lostAt.value(n, -1)));
            for (const int n : madeNew)
                step.insert(n, n - baseEnd + newFrom);
            AddListMoves(list.Logical, list.Section, step);
        }
        doc.SetListAsRead(list.Logical, list.Section, now);
        if (renames.empty())
            continue;
        moved = true;
        // Every element of a moved key takes its new name, keeping what it
        // was read as; an unchanged one already named so in its category
        // takes a name the moves left (the file's value then shows), or goes.
        std::vector<std::pair<pugi::xml_node, QString>> elements;
        QHash<QString, QString> left; // folded: the old names as spelled
        QSet<QString> taken;          // folded new names
        for (const auto& [key, name] : renames) {
            const QString old = doc.GetAttributeValue(key, kName);
            left.insert(old.toCaseFolded(), old);
            taken.insert(name.toCaseFolded());
            for (const pugi::xml_node& element :
                 doc.FindKeyElements(list.Logical, doc.GetAttributeValue(key, kSectionAttr), old))
                elements.emplace_back(element, name);
        }
        std::set<pugi::xml_node> movedElements, categories;
        for (const auto& [element, name] : elements) {
            const DataDocument::ReadValue* read = doc.KeyAsRead(element);
            const std::optional<DataDocument::ReadValue> wasRead = read ? std::optional(*read) : std::nullopt;
            doc.SetAttributeValue(element, kName, name);
            doc.SetAttributeValue(element, kTitle, name);
            if (wasRead)
                doc.SetKeyAsRead(element, wasRead->Present, wasRead->Value, wasRead->Commented);
            movedElements.insert(element);
            categories.insert(element.parent());
        }
        // The file's order of the keys: a key it lacks stays after the one before it.
        QHash<QString, int> rankOf;
        for (const QString& line : now) {
            QStringView name, value;
            if (SplitLine(line, name, value) && !rankOf.contains(name.toString().toCaseFolded()))
                rankOf.insert(name.toString().toCaseFolded(), int(rankOf.size()));
        }
        for (pugi::xml_node category : categories) {
            std::vector<pugi::xml_node> keysHere;
            QSet<QString> named;
            for (pugi::xml_node key = category.child("key"); key; key = key.next_sibling("key")) {
                keysHere.push_back(key);
                named.insert(doc.GetAttributeValue(key, kName).toCaseFolded());
            }
            QStringList free;
            for (auto it = left.constBegin(); it != left.constEnd(); ++it)
                if (!named.contains(it.key()))
                    free << it.value();
            free.sort(Qt::CaseInsensitive);
            std::vector<std::pair<int, pugi::xml_node>> order;
            int rank = -1;
            for (const pugi::xml_node& key : keysHere) {
                if (!movedElements.count(key) && taken.contains(doc.GetAttributeValue(key, kName).toCaseFolded())) {
                    if (free.isEmpty()) {
                        doc.RemoveElement(key);
                        continue;
                    }
                    const QString name = free.takeFirst();
                    doc.SetAttributeValue(key, kName, name);
                    doc.SetAttributeValue(key, kTitle, name);
                    doc.ForgetKeyAsRead(key);
                }
                rank = rankOf.value(doc.GetAttributeValue(key, kName).toCaseFolded(), rank);
                order.emplace_back(rank, key);
            }
            std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& entry : order)
                category.append_move(entry.second);
        }
    }
    if (queueMoved) {
        std::vector<DataDocument::QueuedDeletion> kept;
        for (std::size_t i = 0; i < queue.size(); ++i)
            if (queueKept[i])
                kept.push_back(std::move(queue[i]));
        doc.ReplaceDeletionQueue(std::move(kept));
    }
    if (moved)
        doc.RefreshKeyElements();
    return moved || queueMoved;
}

void KeyStates::TakeFilesAsTheyAre(const HostFilePair& pair)
{
    DataDocument& doc = m_document;
    cIniCache wincmd, wcxftp;
    if (!pair.Wincmd.isEmpty())
        wincmd.Read(pair.Wincmd);
    if (!pair.Wcxftp.isEmpty())
        wcxftp.Read(pair.Wcxftp);
    // Edits waiting in a list another program renumbered stay on their entries.
    if (KeepListEditsOnTheirEntries(pair))
        m_tookFileValues = true;
    // Undo records of a list another program renumbered go with their entries.
    const QSet<QString> pendingLists = PendingLists();
    {
        QHash<QString, bool> looked;
        for (const UndoPlace& place : std::as_const(m_undoPlaces)) {
            const QString section = DataDocument::ResolveSectionName(place.Section);
            const QString at = DataDocument::ListPlace(place.Logical, section);
            const QString file = IsWincmd(place.Logical) ? pair.Wincmd : pair.Wcxftp;
            if (file.isEmpty() || pendingLists.contains(at) || m_listsWritten.contains(at) || std::exchange(looked[at], true))
                continue;
            const ListShape shape = DataDocument::ListShapeOf(place.Logical, section);
            const QStringList asRead = doc.ListAsRead(place.Logical, section);
            const QStringList now = ProgramProfile().SectionLines(section, file);
            const int first = shape == ListShape::Menu ? 1 : 0;
            const int end = ListEnd(shape, asRead);
            QHash<int, int> step;
            // A record's key past the end of a list with no edit waiting is
            // of an entry the file no longer holds (a save took it out).
            if (!KeysPastTheList(shape, asRead))
                for (const UndoPlace& other : std::as_const(m_undoPlaces)) {
                    bool lead = false;
                    const int n = ListNumber(shape, other.Name, &lead);
                    if (n >= end && DataDocument::ListPlace(other.Logical, DataDocument::ResolveSectionName(other.Section)) == at)
                        step.insert(n, -1);
                }
            if (asRead != now) {
                for (int n = first; n < end; ++n)
                    step.insert(n, -1);
                const std::vector<int> read = ListNumbersAsRead(shape, asRead, asRead, now);
                for (std::size_t i = 0; i < read.size(); ++i)
                    if (read[i] >= 0)
                        step.insert(read[i], first + int(i));
            }
            if (!step.isEmpty())
                AddListMoves(place.Logical, section, step);
        }
    }
    doc.TakeListsAsRead(wincmd, pair.Wincmd, wcxftp, pair.Wcxftp, pendingLists);
    // Sections and keys another program added or removed, and a merged
    // list's new numbers. A key added without a value, or one this save
    // deleted, keeps its row, as in a described category.
    // A key an undo or redo record names keeps its row too, so that the
    // record still reaches it (in a renumbered list, the records find
    // their entries' keys by number afterwards).
    QSet<QString> recorded;
    for (const UndoRecords* records : {m_undo, m_redo})
        if (records)
            for (const UndoRecord& record : *records) {
                const QString id = RecordKeyId(record);
                const auto place = m_undoPlaces.constFind(id);
                if (place == m_undoPlaces.constEnd() ||
                    !m_listMoves.contains(DataDocument::ListPlace(place->Logical, DataDocument::ResolveSectionName(place->Section))))
                    recorded.insert(id);
            }
    const auto keep = [&](const pugi::xml_node& key) {
        return (doc.GetAttributeValue(key, kPistate) == QLatin1String("2") && IsDataNotFound(doc.GetAttributeValue(key, kPvalue))) ||
               m_deleted.contains(HostKeyOf(key)) || recorded.contains(doc.GetAttributeValue(key, kPid));
    };
    if (doc.TakeFileSections(wincmd, wcxftp, keep))
        m_tookSections = true;
    m_deleted.clear();
    for (const pugi::xml_node& key : doc.KeyElements()) {
        if (doc.HasAttribute(key, kPchanged))
            continue;
        const QString fileName = doc.GetAttributeValue(key, kFile);
        const bool ftp = Same(fileName, QStringLiteral("Wcx_ftp.ini"));
        if (!ftp && !IsWincmd(fileName))
            continue;
        if ((ftp ? pair.Wcxftp : pair.Wincmd).isEmpty())
            continue;
        const QString section = DataDocument::ResolveSectionName(doc.GetAttributeValue(key, kSectionAttr));
        if (section.isEmpty())
            continue;
        // Its next edit remembers what the file holds now.
        doc.ForgetKeyAsRead(key);
        const cIniKey* found = (ftp ? wcxftp : wincmd).GetKey(section, doc.GetAttributeValue(key, kName));
        FileKey there{QStringLiteral("2"), QString()};
        if (found)
            there = {found->Commented ? QStringLiteral("6") : kOne, found->Value, found->Quoted};
        // A current state that asks for no change ("1" on a new key without a
        // value) stands as it is.
        const QString current = doc.GetAttributeValue(key, kPcstate);
        const bool same = doc.GetAttributeValue(key, kPistate) == there.State &&
                          (current == there.State || current == kOne || current == QLatin1String("2")) &&
                          (!found || (doc.GetAttributeValue(key, kPvalue) == there.Value &&
                                      doc.ValueQuoted(key) == there.Quoted));
        if (same)
            continue;
        SetFileState(key, there);
        m_tookFileValues = true;
    }
    MoveUndoRecords();
    // Switching a key off or on acts on its line: where another program took
    // the line out, the record goes with it, so that no undo makes a line of
    // a value nobody set.
    for (UndoRecords* records : {m_undo, m_redo})
        if (records)
            records->erase(std::remove_if(records->begin(), records->end(),
                                          [&](const UndoRecord& record) {
                                              if (record.Kind != UndoKind::Comment)
                                                  return false;
                                              const pugi::xml_node key = doc.GetXmlNodeByID(RecordKeyId(record));
                                              return key && !doc.HasAttribute(key, kPchanged) &&
                                                     doc.GetAttributeValue(key, kPcstate) == QLatin1String("2");
                                          }),
                           records->end());
}

QString KeyStates::RecordKeyId(const UndoRecord& record) const
{
    return record.Text.left(record.Text.indexOf(Separator(), 0, Qt::CaseInsensitive));
}

void KeyStates::NoteUndoPlaces()
{
    m_undoPlaces.clear();
    m_listMoves.clear();
    m_listsWritten.clear();
    const DataDocument& doc = m_document;
    for (const UndoRecords* records : {m_undo, m_redo}) {
        if (!records)
            continue;
        for (const UndoRecord& record : *records) {
            const QString id = RecordKeyId(record);
            const pugi::xml_node key = doc.GetXmlNodeByID(id);
            if (!key || m_undoPlaces.contains(id))
                continue;
            const QString logical = doc.GetAttributeValue(key, kFile);
            const QString section = doc.GetAttributeValue(key, kSectionAttr);
            if (DataDocument::ListShapeOf(logical, DataDocument::ResolveSectionName(section)) != ListShape::None)
                m_undoPlaces.insert(id, {logical, section, doc.GetAttributeValue(key, kName), key.parent()});
        }
    }
}

void KeyStates::AddListMoves(const QString& strLogical, const QString& strSection, const QHash<int, int>& step)
{
    // Composed with the steps before: each entry's number then goes where this step takes it.
    QHash<int, int>& moves = m_listMoves[DataDocument::ListPlace(strLogical, DataDocument::ResolveSectionName(strSection))];
    QHash<int, int> composed;
    for (auto it = moves.constBegin(); it != moves.constEnd(); ++it)
        composed.insert(it.key(), it.value() < 0 ? -1 : step.value(it.value(), it.value()));
    for (auto it = step.constBegin(); it != step.constEnd(); ++it)
        if (!moves.contains(it.key()))
            composed.insert(it.key(), it.value());
    moves = std::move(composed);
}

pugi::xml_node KeyStates::AbsentRow(const QString& strLogical, const QString& strSection, const QString& strName)
{
    DataDocument& doc = m_document;
    const QString section = DataDocument::ResolveSectionName(strSection);
    pugi::xml_node category;
    for (const pugi::xml_node& key : doc.KeyElements())
        if (Same(doc.GetAttributeValue(key, kFile), strLogical) && doc.HasAttribute(key.parent(), kPtemp) &&
            Same(DataDocument::ResolveSectionName(doc.GetAttributeValue(key, kSectionAttr)), section)) {
            category = key.parent();
            break;
        }
    if (!category)
        return {};
    const pugi::xml_node templ = doc.GetXmlNodeByID(doc.GetAttributeValue(category, kPsid));
    TemplateFields fields = doc.ReadTemplateFields(templ);
    fields.Section = doc.GetAttributeValue(category, kSectionAttr);
    fields.Version.clear();
    fields.Advanced.clear();
    fields.Pid = doc.GetAttributeValue(category, kPsid);
    const pugi::xml_node key = doc.NewGeneratedKey(category, fields, strName);
    SetFileState(key, {QStringLiteral("2"), QString()});
    doc.RefreshKeyElements();
    m_tookSections = true;
    return key;
}

void KeyStates::MoveUndoRecords()
{
    if (m_listMoves.isEmpty()) {
        m_undoPlaces.clear();
        return;
    }
    DataDocument& doc = m_document;
    const QString separator = Separator();
    for (UndoRecords* records : {m_undo, m_redo}) {
        if (!records)
            continue;
        UndoRecords kept;
        for (UndoRecord& record : *records) {
            const qsizetype at = record.Text.indexOf(separator, 0, Qt::CaseInsensitive);
            const QString id = record.Text.left(at);
            const auto place = m_undoPlaces.constFind(id);
            const QString section = place == m_undoPlaces.constEnd() ? QString() : DataDocument::ResolveSectionName(place->Section);
            const auto moves = place == m_undoPlaces.constEnd()
                                   ? m_listMoves.constEnd()
                                   : m_listMoves.constFind(DataDocument::ListPlace(place->Logical, section));
            bool lead = false;
            const ListShape shape = moves == m_listMoves.constEnd() ? ListShape::None : DataDocument::ListShapeOf(place->Logical, section);
            const int n = shape == ListShape::None ? -1 : ListNumber(shape, place->Name, &lead);
            if (n < 0) {
                kept.push_back(std::move(record));
                continue;
            }
            // An entry gone from the list takes its undo with it.
            const int to = moves->value(n, n);
            if (to < 0)
                continue;
            std::vector<pugi::xml_node> found =
                doc.FindKeyElements(place->Logical, place->Section, Renumbered(shape, place->Name, to));
            // A key its entry lacks now (one the user deleted) gets its row
            // back, absent, at the entry's number.
            if (found.empty())
                if (const pugi::xml_node made = AbsentRow(place->Logical, place->Section, Renumbered(shape, place->Name, to)))
                    found.push_back(made);
            if (found.empty())
                continue;
            pugi::xml_node key = found.front();
            for (const pugi::xml_node& element : found)
                if (element.parent() == place->Category)
                    key = element;
            record.Text = doc.GetAttributeValue(key, kPid) + (at < 0 ? QString() : record.Text.mid(at));
            kept.push_back(std::move(record));
        }
        *records = std::move(kept);
    }
    m_undoPlaces.clear();
    m_listMoves.clear();
    m_listsWritten.clear();
}

// ---- Export ----------------------------------------------------------------------------------

void KeyStates::ExportKey(cProfile& profile, const pugi::xml_node& key, const HostFilePair& target,
                          QStringList& errors)
{
    m_window.ProgressIncrease();
    const DataDocument& doc = m_document;
    const QString file = IsWincmd(doc.GetAttributeValue(key, kFile)) ? target.Wincmd : target.Wcxftp;
    const QString section = DataDocument::ResolveSectionName(doc.GetAttributeValue(key, kSectionAttr));
    if (file.isEmpty() || section.isEmpty())
        return;
    const QString name = doc.GetAttributeValue(key, kName);
    const QString prefixed = CommentString + name;
    // Exactly what the open file holds, or as typed.
    const QString value = doc.LineValue(key);
    const QString state = doc.GetAttributeValue(key, kPcstate);
    // A key the target already holds with the value keeps its line's bytes.
    if (state == QLatin1String("2") || state == QLatin1String("4")) {
        Note(errors, profile.DeleteValue(section, prefixed, file));
        Note(errors, profile.DeleteValue(section, name, file));
    } else if (state == QLatin1String("6")) {
        Note(errors, profile.DeleteValue(section, name, file));
        Note(errors, WriteLineValue(profile, section, prefixed, value, file));
    } else if (state == kOne || state == QLatin1String("5") || state == QLatin1String("7")) {
        Note(errors, profile.DeleteValue(section, prefixed, file));
        Note(errors, WriteLineValue(profile, section, name, value, file));
    }
}

void KeyStates::TakeExportedSections(const std::vector<TransferNode>& nodes, const HostFilePair& target)
{
    // An export into the open files changes them as a save would: an edited
    // key the file holds as exported is read so from now on, so the next
    // save asks nothing about Tamrel's own export; one whose line another
    // program's change kept keeps what it was read as, so that the next save
    // asks about it again. The other keys show the file (TakeFilesAsTheyAre).
    DataDocument& doc = m_document;
    const auto into = [&](const QString& strFile) {
        const QString written = IsWincmd(strFile) ? target.Wincmd : target.Wcxftp;
        return !written.isEmpty() && Same(written, IsWincmd(strFile) ? WincmdIni : WcxftpIni) ? written : QString();
    };
    const auto where = [&](const pugi::xml_node& element) {
        return (IsWincmd(doc.GetAttributeValue(element, kFile)) ? QStringLiteral("w\n") : QStringLiteral("f\n")) +
               DataDocument::ResolveSectionName(doc.GetAttributeValue(element, kSectionAttr)).toCaseFolded();
    };
    QSet<QString> touched;
    for (const TransferNode& node : nodes) {
        const pugi::xml_node element = node.Checked ? doc.GetXmlNodeByID(node.Key) : pugi::xml_node();
        if (!element)
            continue;
        touched.insert(where(element));
        for (pugi::xml_node key = element.child("key"); key; key = key.next_sibling("key"))
            touched.insert(where(key));
    }
    cProfile& profile = ProgramProfile();
    QHash<QString, QStringList> sections;
    for (const pugi::xml_node& key : ChangedKeys()) {
        const QString file = into(doc.GetAttributeValue(key, kFile));
        const QString at = where(key);
        if (file.isEmpty() || !touched.contains(at) || !doc.OldName(key).isEmpty())
            continue;
        auto lines = sections.constFind(at);
        if (lines == sections.constEnd())
            lines = sections.insert(
                at, profile.SectionLines(DataDocument::ResolveSectionName(doc.GetAttributeValue(key, kSectionAttr)), file));
        const FileKey there = FileKeyIn(*lines, doc.GetAttributeValue(key, kName));
        const QString state = doc.GetAttributeValue(key, kPcstate);
        const bool present = state == kOne || state == QLatin1String("5") || state == QLatin1String("7");
        const bool commented = state == QLatin1String("6");
        const bool asExported = there.State == (present ? kOne : commented ? QStringLiteral("6") : QStringLiteral("2")) &&
                                (!(present || commented) || there.Raw() == doc.LineValue(key));
        if (asExported)
            doc.SetKeyAsRead(key, there.State == kOne, there.Raw(), there.State == QLatin1String("6"));
    }
}

platform::Result<> KeyStates::Export(const std::vector<TransferNode>& nodes, const HostFilePair& target,
                                     const TransferOptions& options)
{
    DataDocument& doc = m_document;
    cProfile& profile = ProgramProfile();
    if (platform::Result<> earlier = profile.Flush(); !earlier)
        return earlier;
    // A question runs the event loop, where the engine would write what is
    // queued: nothing of the export reaches the disk before the last answer.
    const platform::profile::QueuedFlushHold hold;
    m_tookFileValues = false;
    m_tookSections = false;
    NoteUndoPlaces();
    UseInstallDirOfIni(target.Wincmd);
    QStringList errors;
    // The open pair's own file as a target is changed as a save changes it:
    // through the section writer, against the file as the document read it,
    // so that another program's change since is kept or asked about, never
    // written over. Any other target is written key by key.
    const auto openTarget = [&](const QString& logical) {
        const QString file = IsWincmd(logical) ? target.Wincmd : target.Wcxftp;
        return !file.isEmpty() && Same(file, IsWincmd(logical) ? WincmdIni : WcxftpIni) ? file : QString();
    };
    // A section of the open file the export changes: its lines as read and
    // as exported, of the exported keys (every key of a section a generated
    // category empties first).
    struct Group {
        QString Logical, File, Section;
        bool Raw = false;    // redirection keys: read and written in the file itself
        bool Emptied = false; // a generated category's section, written anew
        QStringList Old;
        std::vector<std::pair<QString, QStringList>> New; // by key name, the last export of a name wins
        // A numbered list goes whole, as Save gives it: these keys' lines
        // as read and as exported, over the list as read.
        std::vector<ListKeyLine> Keys;
        QString HeldBy;      // the file holding the section before the redirection keys are written
        bool Moved = false;  // an exported redirection sends the section elsewhere: Base is its list there
        QStringList Base;
    };
    std::vector<Group> groups;
    std::vector<std::tuple<QString, QString, QString>> anew; // another pair's sections written anew: logical, section, file
    const auto groupFor = [&](const QString& logical, const QString& file, const QString& section, bool raw) -> Group& {
        for (Group& group : groups)
            if (Same(group.File, file) && Same(group.Section, section) && group.Raw == raw)
                return group;
        groups.push_back({logical, file, section, raw, false, {}, {}, {}, {}, false, {}});
        return groups.back();
    };
    SaveAnswers answers(m_ask);
    std::vector<std::unique_ptr<cSectionWriter>> writers;
    // One run of the export's writes, under the locks of its files (RunUnderLocks).
    const auto once = [&](SaveRun& save) {
        groups.clear();
        anew.clear();
        writers.clear();
        errors.clear();
        std::vector<pugi::xml_node> redirection, ordinary;
        for (const TransferNode& node : nodes) {
            if (!node.Checked)
                continue;
            const pugi::xml_node element = doc.GetXmlNodeByID(node.Key);
            if (!element)
                continue;
            if (node.Key.startsWith(QLatin1Char('c')) && options.Active) {
                const QString logical = doc.GetAttributeValue(element, kFile);
                const QString file = IsWincmd(logical) ? target.Wincmd : target.Wcxftp;
                const QString section = doc.GetAttributeValue(element, kSectionAttr);
                if (!openTarget(logical).isEmpty()) {
                    groupFor(logical, file, DataDocument::ResolveSectionName(section), false).Emptied = true;
                } else if (!file.isEmpty()) {
                    Note(errors, profile.DeleteSection(section, file));
                    anew.push_back({logical, DataDocument::ResolveSectionName(section), file});
                }
            }
            for (pugi::xml_node key = element.child("key"); key; key = key.next_sibling("key")) {
                const QString state = doc.GetAttributeValue(key, kPcstate);
                const bool active = state == kOne || state == QLatin1String("5") || state == QLatin1String("7");
                const bool inactive = state == QLatin1String("2") || state == QLatin1String("4") || state == QLatin1String("6");
                if ((active && !options.Active) || (inactive && !options.Inactive) || (!active && !inactive))
                    continue;
                (IsRedirectionKey(doc.GetAttributeValue(key, kName)) ? redirection : ordinary).push_back(key);
            }
        }
        const bool withRedirection = !options.ExcludeRedirection;
        m_window.ProgressStart(GetResourceString(3253), int((withRedirection ? redirection.size() : 0) + ordinary.size()));
        // A key into the open file: its lines as read and as exported, under
        // its own name and the comment mark.
        const auto collect = [&](const pugi::xml_node& key) {
            const QString logical = doc.GetAttributeValue(key, kFile);
            const QString file = openTarget(logical);
            if (file.isEmpty()) {
                ExportKey(profile, key, target, errors);
                return;
            }
            m_window.ProgressIncrease();
            const QString section = DataDocument::ResolveSectionName(doc.GetAttributeValue(key, kSectionAttr));
            if (section.isEmpty())
                return;
            const QString name = doc.GetAttributeValue(key, kName);
            Group& group = groupFor(logical, file, section, IsRedirectionKey(name));
            const auto lineOf = [&](bool present, bool commented, const QString& value) {
                NamedLines line;
                if (present)
                    line.push_back({name, value});
                else if (commented)
                    line.push_back({CommentString + name, value});
                return line;
            };
            const auto joined = [](const NamedLines& lines) {
                QStringList joined;
                for (const auto& [n, v] : lines)
                    joined << n + QLatin1Char('=') + v;
                return joined;
            };
            const auto exported = std::find_if(group.New.begin(), group.New.end(),
                                               [&](const auto& entry) { return Same(entry.first, name); });
            NamedLines olds;
            if (exported == group.New.end()) {
                // As the document read it; a key edited without a record of that
                // is taken as the file holds it now.
                if (const DataDocument::ReadValue* read = doc.KeyAsRead(key)) {
                    if (read->Name.isEmpty() || Same(read->Name, name))
                        olds = lineOf(read->Present, read->Commented, read->Value);
                } else if (!doc.HasAttribute(key, kPchanged)) {
                    const DataDocument::ReadValue read = doc.FileState(key);
                    olds = lineOf(read.Present, read.Commented, read.Value);
                } else {
                    const FileKey there = FileKeyIn(group.Raw ? platform::profile::readSectionLines(section, file)
                                                              : profile.SectionLines(section, file),
                                                    name);
                    olds = lineOf(there.State == kOne, there.State == QLatin1String("6"), there.Raw());
                }
                if (!group.Emptied)
                    group.Old << joined(olds);
            }
            const QString state = doc.GetAttributeValue(key, kPcstate);
            const NamedLines news = lineOf(state == kOne || state == QLatin1String("5") || state == QLatin1String("7"),
                                           state == QLatin1String("6"), doc.LineValue(key));
            if (exported == group.New.end())
                group.New.emplace_back(name, joined(news));
            else
                exported->second = joined(news);
            // The key under its name and the comment mark: as read the first time, as exported the last.
            for (const QString& lineName : {name, CommentString + name}) {
                const auto known = std::find_if(group.Keys.begin(), group.Keys.end(),
                                                [&](const ListKeyLine& k) { return Same(k.Name, lineName); });
                if (known == group.Keys.end())
                    group.Keys.push_back({lineName, ValueNamed(olds, lineName), ValueNamed(news, lineName)});
                else
                    known->New = ValueNamed(news, lineName);
            }
        };
        if (withRedirection)
            for (const pugi::xml_node& key : redirection)
                collect(key);
        for (const pugi::xml_node& key : ordinary)
            collect(key);
        // A history written anew elsewhere is numbered as the host reads it:
        // closed up over the entries the user deleted, as a save writes it.
        for (const auto& [logical, section, file] : anew) {
            if (DataDocument::ListShapeOf(logical, section) != ListShape::History)
                continue;
            const QStringList lines = profile.SectionLines(section, file);
            const QStringList asRead = doc.ListAsRead(logical, section);
            std::vector<int> knownAs;
            if (!KeysPastTheList(ListShape::History, lines) || KeysPastTheList(ListShape::History, asRead))
                continue;
            const QStringList closed = HistoryWithout(asRead, lines, knownAs);
            if (knownAs.empty())
                continue;
            Note(errors, profile.DeleteSection(section, file));
            for (const QString& line : closed) {
                QStringView name, value;
                if (SplitLine(line, name, value))
                    Note(errors, profile.WriteValueAsItIs(section, name.toString(), value.toString(), file));
            }
        }
        // The open file's sections a generated category empties: every key the
        // document read there goes, but for the exported ones.
        for (Group& group : groups)
            if (group.Emptied)
                for (const auto& [section, lines] : DocumentSections(group.Logical))
                    if (Same(section, group.Section))
                        group.Old = lines;
        // An exported redirection moves sections to files the document never
        // read them from: there, as for a save, the file as it is now is the
        // base, so nothing of it is a clash and nothing of it is lost.
        const bool redirects = std::any_of(groups.begin(), groups.end(), [](const Group& g) { return g.Raw; });
        if (redirects)
            for (Group& group : groups)
                if (!group.Raw)
                    (void)profile.SectionLinesAre(group.Section, group.File, {}, &group.HeldBy);
        const auto rebase = [](Group& group, const QStringList& now) {
            QSet<QString> names; // folded
            for (const ListKeyLine& k : group.Keys)
                names.insert(k.Name.toCaseFolded());
            for (const QString& line : group.Old) {
                QStringView name, value;
                if (SplitLine(line, name, value))
                    names.insert(name.toString().toCaseFolded());
            }
            group.Old.clear();
            NamedLines there;
            for (const QString& line : now) {
                QStringView name, value;
                if (SplitLine(line, name, value) && names.contains(name.toString().toCaseFolded())) {
                    group.Old << line;
                    there.push_back({name.toString(), value.toString()});
                }
            }
            for (ListKeyLine& k : group.Keys)
                k.Old = ValueNamed(there, k.Name);
            group.Base = now;
            group.Moved = true;
        };
        // The redirection keys first, so that the others go where they lead.
        for (const bool raw : {true, false}) {
            if (!raw && redirects)
                for (Group& group : groups) {
                    QString heldBy;
                    if (group.Raw)
                        continue;
                    const QStringList now = profile.SectionLines(group.Section, group.File, &heldBy);
                    if (!Same(heldBy, group.HeldBy))
                        rebase(group, now);
                }
            auto writer = std::make_unique<cSectionWriter>(profile, answers.StopAt(save.Question));
            answers.Remind(*writer);
            bool added = false;
            for (const Group& group : groups) {
                if (group.Raw != raw)
                    continue;
                QStringList olds = group.Old, news;
                for (const auto& entry : group.New)
                    news << entry.second;
                // A numbered list goes whole, as read and as exported, where
                // Save gives it so: its entries merge by number.
                ListShape shape = raw ? ListShape::None : DataDocument::ListShapeOf(group.Logical, group.Section);
                if (shape != ListShape::None) {
                    const QStringList base = group.Moved ? group.Base : doc.ListAsRead(group.Logical, group.Section);
                    const QStringList whole = group.Emptied ? news : WholeList(base, group.Keys, true);
                    if (KeysPastTheList(shape, whole)) {
                        shape = ListShape::None;
                    } else {
                        olds = WholeList(base, group.Keys, false);
                        news = whole;
                    }
                }
                // A key and its line under the comment mark are one unit.
                writer->Add(group.Section, olds, news, group.File, shape, false,
                            [](QStringView lineName) {
                                QString name = lineName.toString();
                                if (!CommentString.isEmpty() &&
                                    name.startsWith(CommentString, Qt::CaseInsensitive))
                                    name = name.mid(CommentString.size());
                                return name.toCaseFolded();
                            },
                            raw);
                added = true;
            }
            if (!added)
                continue;
            const platform::Result<SectionWriteOutcome> committed = writer->Commit(cSectionWriter::Flush::Later);
            if (committed && *committed == SectionWriteOutcome::Cancelled)
                return false;
            if (!committed && !writer->FilesNotHeld().isEmpty()) {
                AddFiles(save.NotHeld, writer->FilesNotHeld());
                return false;
            }
            if (!committed)
                Note(errors, platform::Result<>::failure(committed.error()));
            writers.push_back(std::move(writer));
        }
        return true;
    };
    // The target's files; a redirection sends the run to more.
    QStringList files;
    AddFiles(files, {target.Wincmd, target.Wcxftp});
    cSaveLocks locks;
    const platform::Result<bool> ran =
        RunUnderLocks(profile, locks, files, once, [&](const SectionClash& clash) { return answers.Ask(clash); });
    // An export into the open files leaves the window showing them, as a save does.
    const bool intoOpen = !openTarget(QStringLiteral("Wincmd.ini")).isEmpty() || !openTarget(QStringLiteral("Wcx_ftp.ini")).isEmpty();
    if (!ran || !*ran) {
        // Cancel exports nothing: what was queued before goes too.
        m_window.ProgressFinish();
        RestoreCommanderPath();
        if (intoOpen)
            TakeFilesAsTheyAre({WincmdIni, WcxftpIni});
        return platform::Result<>::failure(ran ? QString() : ran.error());
    }
    const platform::Result<> flushed = FlushSaveFiles(locks.Files());
    Note(errors, flushed);
    locks.Release();
    writers.clear();
    m_window.ProgressFinish();
    RestoreCommanderPath();
    if (intoOpen) {
        // The edits follow their entries first: the keys it exported are then
        // found at their entries' numbers in the file.
        if (flushed && KeepListEditsOnTheirEntries({WincmdIni, WcxftpIni}))
            m_tookFileValues = true;
        if (flushed)
            TakeExportedSections(nodes, target);
        TakeFilesAsTheyAre({WincmdIni, WcxftpIni});
    }
    return Collected(errors);
}

platform::Result<> KeyStates::CheckTransferPair(const HostFilePair& pair, bool blnExport) const
{
    // A missing source would read as empty and mark every key for deletion.
    if (!blnExport)
        for (const QString& path : {pair.Wincmd, pair.Wcxftp})
            if (!path.isEmpty() && !FileExists(path))
                return platform::Result<>::failure(GetResourceString(3021) + QLatin1Char(' ') + path +
                                                   QStringLiteral("\r\n\r\n") + GetResourceString(3022));
    const platform::Result<> usable = CheckHostFilePair(pair.Wincmd, pair.Wcxftp);
    if (usable || !FileExists(pair.Wincmd))
        return usable;
    // An export writes only the data file's keys: a file holding one of
    // them, under its section, is a settings file of Tamrel's making.
    const DataDocument& doc = m_document;
    QSet<QString> shown;
    for (const pugi::xml_node& key : doc.KeyElements())
        if (IsWincmd(doc.GetAttributeValue(key, kFile)))
            shown.insert((DataDocument::ResolveSectionName(doc.GetAttributeValue(key, kSectionAttr)) + QLatin1Char('\n') +
                          doc.GetAttributeValue(key, kName))
                             .toCaseFolded());
    bool holds = false;
    platform::profile::readFile(pair.Wincmd, [&](const platform::profile::FileView& view) {
        for (const QString& section : view.sectionNames()) {
            const QString at = section.toCaseFolded() + QLatin1Char('\n');
            view.readSectionLines(section, [&](QString&& name, QString&&, bool key) {
                if (!key || holds)
                    return;
                if (!CommentString.isEmpty() && name.startsWith(CommentString, Qt::CaseInsensitive))
                    name = name.mid(CommentString.size());
                holds = shown.contains(at + name.toCaseFolded());
            });
            if (holds)
                return;
        }
    });
    if (!holds)
        return usable;
    return CheckHostFilePair(QString(), pair.Wcxftp);
}

// ---- Import ----------------------------------------------------------------------------------

platform::Result<> KeyStates::Import(std::vector<TransferNode>& nodes, const HostFilePair& source,
                                     const TransferOptions& options)
{
    DataDocument& doc = m_document;
    if (platform::Result<> usable = CheckTransferPair(source, false); !usable)
        return usable;
    cIniCache wincmd, wcxftp;
    UseInstallDirOfIni(source.Wincmd);
    if (!source.Wincmd.isEmpty())
        wincmd.Read(source.Wincmd);
    if (!source.Wcxftp.isEmpty())
        wcxftp.Read(source.Wcxftp);

    const auto placeholderOf = [&](const pugi::xml_node& templ) {
        return PlaceholderIndex(doc.GetAttributeValue(templ, kName));
    };
    // The keys become changes against the open files as they were read: a
    // category made anew from the source takes what its old one held (a
    // key the old one lacked, absent), so another program's change since is
    // asked about at the save.
    const auto where = [&](const pugi::xml_node& key, const QString& strName) {
        return (IsWincmd(doc.GetAttributeValue(key, kFile)) ? QStringLiteral("w\n") : QStringLiteral("f\n")) +
               (DataDocument::ResolveSectionName(doc.GetAttributeValue(key, kSectionAttr)) + QLatin1Char('\n') + strName)
                   .toCaseFolded();
    };
    QHash<QString, DataDocument::ReadValue> oldRead; // where(): the removed categories' keys as read
    std::set<pugi::xml_node> made;                   // the categories made anew
    const auto keepRead = [&](const pugi::xml_node& category) {
        for (pugi::xml_node key = category.child("key"); key; key = key.next_sibling("key")) {
            const QString name = doc.GetAttributeValue(key, kName);
            if (const DataDocument::ReadValue* read = doc.KeyAsRead(key)) {
                oldRead.insert(where(key, read->Name.isEmpty() ? name : read->Name), *read);
            } else if (!doc.HasAttribute(key, kPchanged)) {
                oldRead.insert(where(key, name), doc.FileState(key));
            }
        }
    };
    // A category of the template for this section, made from the source in
    // place of `before`'s neighbour (none: before the template); none when
    // the source lacks the section.
    const auto makeFromSource = [&](const pugi::xml_node& templ, const QString& strSection, const pugi::xml_node& before) {
        TemplateFields fields = doc.ReadTemplateFields(templ);
        if (placeholderOf(templ) >= 0) {
            const cIniCache& cache = IsWincmd(fields.File) ? wincmd : wcxftp;
            if (!cache.GetSection(strSection))
                return pugi::xml_node();
            fields.Title = fields.Section = strSection;
        }
        const pugi::xml_node category =
            doc.GetXmlNodeByID(doc.AddGeneratedCategory(fields, templ, placeholderOf(templ) >= 0 ? QStringLiteral("0") : kOne,
                                                        wincmd, wcxftp));
        if (category && before)
            category.parent().insert_move_before(category, before);
        if (category)
            made.insert(category);
        return category;
    };
    // With active keys off nothing new would be written for a retired
    // category's keys, so none is retired. Only what the dialog ticked
    // changes: a ticked category is made anew from the source's section (and
    // leaves when the source lacks it); a template inside a ticked category
    // also brings the source's sections the window lacks. Every other
    // category stays as the window holds it, its waiting edits too.
    if (options.Active) {
        std::vector<pugi::xml_node> wholeTemplates;
        for (const TransferNode& node : nodes) {
            if (!node.Checked)
                continue;
            const pugi::xml_node element = doc.GetXmlNodeByID(node.Key);
            for (pugi::xml_node templ = element.child("section"); templ; templ = templ.next_sibling("section"))
                if (placeholderOf(templ) >= 0)
                    wholeTemplates.push_back(templ);
        }
        for (TransferNode& node : nodes) {
            if (!node.Checked || !node.Key.startsWith(QLatin1Char('c')))
                continue;
            const pugi::xml_node category = doc.GetXmlNodeByID(node.Key);
            if (!category || !doc.HasAttribute(category, kPtemp))
                continue;
            const pugi::xml_node templ = doc.GetXmlNodeByID(doc.GetAttributeValue(category, kPsid));
            if (!templ)
                continue;
            const QString section = doc.GetAttributeValue(category, kSectionAttr);
            const pugi::xml_node next = category.next_sibling();
            keepRead(category);
            doc.QueueCategoryKeysForDeletion(category);
            const pugi::xml_node again = makeFromSource(templ, section, next);
            node.Checked = bool(again);
            node.Key = again ? doc.GetAttributeValue(again, kPid) : QString();
        }
        for (const pugi::xml_node& templ : wholeTemplates) {
            TemplateFields fields = doc.ReadTemplateFields(templ);
            const std::optional<QStringList> sections = DataDocument::TemplateSections(fields, wincmd, wcxftp);
            if (!sections)
                continue;
            const QString templId = doc.GetAttributeValue(templ, kPid);
            QHash<QString, bool> held; // folded section names
            for (pugi::xml_node child = templ.parent().first_child(); child; child = child.next_sibling())
                if (doc.HasAttribute(child, kPtemp) && doc.GetAttributeValue(child, kPsid) == templId)
                    held.insert(doc.GetAttributeValue(child, kSectionAttr).toCaseFolded(), true);
            for (const QString& section : *sections)
                if (!std::exchange(held[section.toCaseFolded()], true))
                    if (const pugi::xml_node category = makeFromSource(templ, section, {}))
                        nodes.push_back({doc.GetAttributeValue(category, kPid), true, -1});
        }
    }
    // The keys to import, in this order.
    std::vector<pugi::xml_node> keys;
    const auto collect = [&](const pugi::xml_node& element) {
        for (pugi::xml_node key = element.child("key"); key; key = key.next_sibling("key"))
            keys.push_back(key);
    };
    for (const TransferNode& node : nodes)
        if (node.Checked)
            collect(doc.GetXmlNodeByID(node.Key));

    m_window.ProgressStart(GetResourceString(3252), int(std::lround(double(keys.size()) / 100.0)));
    std::size_t count = 0;
    for (const pugi::xml_node& key : keys) {
        if (++count % 100 == 0)
            m_window.ProgressIncrease();
        const QString file = doc.GetAttributeValue(key, kFile);
        // A file left out of the pair is not imported.
        if ((IsWincmd(file) ? source.Wincmd : source.Wcxftp).isEmpty())
            continue;
        const QString state = doc.GetAttributeValue(key, kPcstate);
        bool wanted;
        if (IsRedirectionKey(doc.GetAttributeValue(key, kName)))
            wanted = !options.ExcludeRedirection;
        else if (state == QLatin1String("2") || state == QLatin1String("4") || state == QLatin1String("6"))
            wanted = options.Inactive;
        else if (state == kOne || state == QLatin1String("5") || state == QLatin1String("7"))
            wanted = options.Active;
        else
            wanted = false;
        if (!wanted)
            continue;
        const cIniKey* found = (IsWincmd(file) ? wincmd : wcxftp)
                                   .GetKey(DataDocument::ResolveSectionName(doc.GetAttributeValue(key, kSectionAttr)),
                                           doc.GetAttributeValue(key, kName));
        if (!made.count(key.parent())) {
            RememberAsRead(key);
        } else if (!doc.KeyAsRead(key)) {
            const auto read = oldRead.constFind(where(key, doc.GetAttributeValue(key, kName)));
            if (read != oldRead.constEnd())
                doc.SetKeyAsRead(key, read->Present, read->Value, read->Commented);
            else
                doc.SetKeyAsRead(key, false, QString());
        }
        const QString defaultValue = doc.GetAttributeValue(key, kDefault);
        doc.SetAttributeValue(key, kPcolor, ActiveColor(key));
        doc.MarkKeyChanged(key);
        doc.SetAttributeValue(key, kPistate, kOne);
        doc.SetAttributeValue(key, kPcstate, QStringLiteral("5"));
        if (!found) {
            doc.SetAttributeValue(key, kPcolor, Inactive());
            doc.SetAttributeValue(key, kPcstate, QStringLiteral("4"));
            doc.SetAttributeValue(key, kPvalue, DataNotFoundString);
            doc.SetAttributeValue(key, kPicon, QString::number(GetCorrectIcon(defaultValue, true)));
        } else if (found->Commented) {
            doc.SetAttributeValue(key, kPicon, QStringLiteral("4"));
            doc.SetAttributeValue(key, kPcolor, Inactive());
            doc.SetAttributeValue(key, kPcstate, QStringLiteral("6"));
            doc.SetAttributeValue(key, kPvalue, found->Value);
        } else {
            doc.SetAttributeValue(key, kPicon, QString::number(GetCorrectIcon(defaultValue, false)));
            doc.SetAttributeValue(key, kPvalue, found->Value);
        }
        // The source's line as it stands: the host reads the same of it here.
        doc.SetValueQuoted(key, found && found->Quoted);
    }
    doc.RefreshKeyElements();
    m_window.ProgressFinish();
    RestoreCommanderPath();
    return {};
}

} // namespace tamrel
