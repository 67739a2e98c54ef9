#include "velmot/mButtonBar.h"

#include <QGuiApplication>
#include <QPair>
#include <QSet>
#include <QRegularExpression>

#include "common/cProfile.h"
#include "common/cStringArray.h"
#include "common/frmProgress.h"
#include "common/globals.h"
#include "common/mCommonSubsLines.h"
#include "common/mCutOffSave.h"
#include "common/mLanguage.h"
#include "common/mLockedRewrite.h"
#include "common/mPaths.h"
#include "common/mStoredPaths.h"
#include "platform/core/fileio.h"
#include "platform/core/paths.h"
#include "platform/ini/profile.h"
#include "platform/ui/responder.h"

#include <algorithm>
#include <optional>

namespace velmot {

using platform::ui::Node;

namespace {

const QString kSection = QStringLiteral("Buttonbar");
constexpr int kGrowthStep = 200;

// The hourglass while a bar is read.
class BusyPointer {
public:
    BusyPointer() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QGuiApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

bool IsAbsent(const QString& strValue)
{
    return IsDataNotFound(strValue);
}

const QString kCount = QStringLiteral("Buttoncount");
// The six numbered fields in the order a bar lists them.
const char* const kFields[] = {"button", "cmd", "param", "path", "iconic", "menu"};
constexpr int kFieldCount = 6;

// The leading decimal number of a text, 0 when it begins with none; held at
// MaxBarItems + 1 so that no count overflows.
int LeadingCount(QStringView text)
{
    text = text.trimmed();
    qint64 n = 0;
    for (const QChar c : text) {
        if (!c.isDigit() || c.unicode() > 127)
            break;
        n = n * 10 + (c.unicode() - '0');
        if (n > MaxBarItems)
            return MaxBarItems + 1;
    }
    return int(n);
}

// The position of a numbered item key (button1, CMD12): 1 and up, written
// without leading zeros as the host reads them; 0 for any other name. Held
// at MaxBarItems + 1.
int ItemPosition(QStringView name)
{
    for (const char* field : kFields) {
        const QLatin1StringView prefix(field);
        if (name.size() <= prefix.size() || !name.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QStringView digits = name.sliced(prefix.size());
        if (digits.front() == QLatin1Char('0'))
            return 0;
        for (const QChar c : digits)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return 0;
        return LeadingCount(digits);
    }
    return 0;
}

// What tells a bar file from another: the host path its name stands for
// (a drive's mapping, "." and ".." applied to the text, no look at the
// disk), else its name; ignoring case either way, as the host does.
QString BarFileKey(const QString& file)
{
    if (const platform::Result<QString> host = platform::toHostPath(file))
        return QLatin1Char('/') + host->toCaseFolded();
    return QLatin1Char('?') + file.toCaseFolded();
}

QStringView LineName(const QString& line, qsizetype equals)
{
    return QStringView(line).first(equals).trimmed();
}

// The reader's error box; false when the user cancels the reading of the bar.
bool ReportReadError(const QString& strDescription, int lngNumber)
{
    const auto answer = platform::ui::msgBox(QStringLiteral("Error in ReadButtonBar\r\n") + strDescription +
                                                 QLatin1Char(' ') + QString::number(lngNumber),
                                             platform::ui::Buttons::OKCancel, platform::ui::MessageIcon::Critical);
    return answer != platform::ui::Answer::Cancel;
}

// The section of a bar file as read, with the positions the host reads.
struct BarSection {
    QStringList Lines; // as cProfile hands them out: name=value, quotes kept
    int Positions = 0;
    bool HasCount = false;
    bool Refused = false; // the file is no bar to open
    QString Refusal;      // why
};

bool HasBarSection(const QString& file)
{
    Profile->ReadFileSectionsName(file);
    for (int i = 0; i <= Profile->FileSectionsNameCount; ++i)
        if (Profile->FileSectionsNameList(i).trimmed().compare(kSection, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

BarSection ReadBarSection(const QString& file)
{
    BarSection bar;
    if (!Profile || !FileExists(file))
        return bar; // a new bar
    if (!HasBarSection(file)) {
        // The engine reads what it cannot read as an empty file: the file
        // itself says why.
        const platform::Result<QByteArray> bytes = platform::readFile(file);
        bar.Refused = !bytes || !bytes->trimmed().isEmpty();
        if (!bytes)
            bar.Refusal = InsertText(GetResourceString(3852), bytes.error());
        else if (bar.Refused)
            bar.Refusal = InsertText(GetResourceString(3851), file);
        return bar;
    }
    Profile->ReadSectionKeysNameAndValue(kSection, file, cProfile::WholeSectionRoom);
    bar.Lines.reserve(Profile->SectionKeysNameAndValueCount + 1);
    for (int i = 0; i <= Profile->SectionKeysNameAndValueCount; ++i)
        bar.Lines.append(Profile->SectionKeysNameAndValueList(i));
    // The host reads positions 1 to Buttoncount; lines numbered beyond stay
    // unread. Without a count the highest numbered line decides.
    int highest = 0;
    for (const QString& line : bar.Lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QStringView name = LineName(line, equals);
        if (!bar.HasCount && name.compare(kCount, Qt::CaseInsensitive) == 0) {
            bar.HasCount = true;
            bar.Positions = LeadingCount(QStringView(line).sliced(equals + 1));
        }
        highest = std::max(highest, ItemPosition(name));
    }
    if (!bar.HasCount)
        bar.Positions = highest;
    // The host's settings file has a [Buttonbar] too, of other keys: a bar
    // has its count or its buttons.
    if (!bar.HasCount && highest == 0
        && std::any_of(bar.Lines.cbegin(), bar.Lines.cend(),
                       [](const QString& line) { return line.contains(QLatin1Char('=')); })) {
        bar.Refused = true;
        bar.Refusal = InsertText(GetResourceString(3855), file);
        return bar;
    }
    bar.Refused = bar.Positions > MaxBarItems;
    if (bar.Refused)
        bar.Refusal = InsertNumber(InsertText(GetResourceString(3850), file), MaxBarItems);
    return bar;
}

// The key's value as read (trimmed, one pair of enclosing double quotes
// removed); a lone quote both begins and ends it.
QString ValueAsRead(QStringView raw)
{
    if (raw.size() >= 2 && raw.front() == QLatin1Char('"') && raw.back() == QLatin1Char('"'))
        return raw.sliced(1, raw.size() - 2).toString();
    if (raw == QLatin1String("\""))
        return QString();
    return raw.toString();
}

// How a value goes into the file: its own form when it is the value read,
// else as QuoteValueIfNeeded writes it.
QString StoredForm(const ButtonItem& r, int field, const QString& value)
{
    if (!r.AsRead.isEmpty()) {
        const QString& read = r.AsRead.at(field);
        if (!read.isNull() && ValueAsRead(read) == value)
            return read;
    }
    return QuoteValueIfNeeded(value);
}

// The raw values of the six fields at a bar position (from 1) of a
// section's lines, the first line of a name winning as the host reads;
// null where absent.
QStringList FieldsAt(const QStringList& lines, int position)
{
    QStringList raw(kFieldCount);
    const QString number = QString::number(position);
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QStringView name = LineName(line, equals);
        for (int f = 0; f < kFieldCount; ++f)
            if (raw[f].isNull() && name.compare(QLatin1String(kFields[f]) + number, Qt::CaseInsensitive) == 0)
                raw[f] = line.sliced(equals + 1).trimmed();
    }
    return raw;
}

// The text a button's tree item shows.
QString ButtonText(const ButtonItem& r)
{
    if (!IsAbsent(r.Menu) && !r.Menu.isEmpty())
        return ShortCaption(r.Menu);
    if (!IsAbsent(r.Cmd))
        return ShortCaption(GetFileNameFromPath(r.Cmd).remove(QLatin1Char('"')));
    return QString();
}

// Sets field f of the record to a raw value as read (null: absent), its
// own form kept where writing the value would not give it back.
void SetFieldAsRead(ButtonItem& r, int f, const QString& raw)
{
    QString* const fields[kFieldCount] = {&r.Button, &r.Cmd, &r.Param, &r.Path, &r.Iconic, &r.Menu};
    *fields[f] = raw.isNull() ? DataNotFoundString : ValueAsRead(raw);
    const bool keep = !raw.isNull() && QuoteValueIfNeeded(*fields[f]) != raw;
    if (keep && r.AsRead.isEmpty())
        r.AsRead = QList<QString>(kFieldCount);
    if (!r.AsRead.isEmpty())
        r.AsRead[f] = keep ? raw : QString();
}

// The other program's changes of a button (its version `theirs` of the
// button as read `base`, raw values) merged into the record, the fields the
// host reads together as one; where both changed one differently, the
// answer decides. A button leading to a sub-bar keeps its command (its
// items are that bar's). True when a field changed.
bool TakeTheirChanges(ButtonItem& r, const QStringList& base, const QStringList& theirs, bool oursOnClash, bool holdsBar)
{
    static const std::vector<std::vector<int>> groups = {{0}, {1, 2}, {3}, {4}, {5}};
    const QString* const fields[kFieldCount] = {&r.Button, &r.Cmd, &r.Param, &r.Path, &r.Iconic, &r.Menu};
    const auto value = [](const QString& raw) { return raw.isNull() ? DataNotFoundString : ValueAsRead(raw); };
    bool changed = false;
    for (const std::vector<int>& group : groups) {
        bool ours = false;
        bool theirsDid = false;
        bool same = true;
        for (const int f : group) {
            ours = ours || *fields[f] != value(base[f]);
            theirsDid = theirsDid || value(theirs[f]) != value(base[f]);
            same = same && *fields[f] == value(theirs[f]);
        }
        if (!theirsDid || same || (ours && oursOnClash) || (holdsBar && group.front() == 1))
            continue;
        for (const int f : group)
            SetFieldAsRead(r, f, theirs[f]);
        changed = true;
    }
    if (changed) {
        r.ButtonExpanded = ExpandItemPath(r.Button);
        r.CmdExpanded = ExpandItemPath(r.Cmd);
    }
    return changed;
}

} // namespace

void cButtonBars::ResetItemTable()
{
    ItemTable.assign(kGrowthStep + 1, ButtonItem{});
    LastItemIndex = -1;
    m_keyCounter = 0;
    m_keyIndex.clear();
    m_asRead.clear();
    DropHeld(); // its keys are another document's now
}

void cButtonBars::RememberKey(int index)
{
    // The first record to take a key keeps it; records are keyed only here.
    const QString folded = ItemTable[size_t(index)].Key.toCaseFolded();
    if (!m_keyIndex.contains(folded))
        m_keyIndex.insert(folded, index);
}

int cButtonBars::FindItemIndex(const QString& key) const
{
    const auto hint = m_keyIndex.constFind(key.toCaseFolded());
    if (hint != m_keyIndex.constEnd() && *hint <= LastItemIndex
        && ItemTable[size_t(*hint)].Key.compare(key, Qt::CaseInsensitive) == 0)
        return *hint;
    for (int i = 0; i <= LastItemIndex; ++i)
        if (ItemTable[size_t(i)].Key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return LastItemIndex + 1;
}

void cButtonBars::GrowItemTable()
{
    ++LastItemIndex;
    if (LastItemIndex % kGrowthStep == 0 || size_t(LastItemIndex) >= ItemTable.size())
        ItemTable.resize(size_t(LastItemIndex + kGrowthStep + 1));
}

void cButtonBars::NewItemRecord(const QString& key)
{
    GrowItemTable();
    ButtonItem& r = ItemTable[size_t(LastItemIndex)];
    r.Button = r.ButtonExpanded = r.Cmd = r.CmdExpanded = r.Param = r.Path = r.Iconic = r.Menu = DataNotFoundString;
    r.Key = key;
    r.AsRead.clear();
    r.FromBar.clear();
    r.FromEntry = -1;
    RememberKey(LastItemIndex);
    r.ExpandedOnce = 0;
}

QString cButtonBars::NewItemKey()
{
    return QStringLiteral("k") + QString::number(++m_keyCounter);
}

int cButtonBars::FindItemByCommand(const QString& strCommand) const
{
    for (int i = 0; i <= LastItemIndex; ++i) {
        const ButtonItem& r = ItemTable[size_t(i)];
        if (!r.Key.isEmpty() && r.CmdExpanded.compare(strCommand, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

ButtonItem* cButtonBars::Record(const Node& node)
{
    if (!node || !node->isValid())
        return nullptr;
    const int index = FindItemIndex(node->key());
    return index <= LastItemIndex ? &ItemTable[size_t(index)] : nullptr;
}

void cButtonBars::MarkBarChanged(const Node& selected)
{
    if (!selected || !selected->isValid())
        return;
    if (ButtonItem* bar = Record(selected->parent()))
        bar->Changed = -1;
}

bool cButtonBars::ReadButtonBar(const QString& file, const Node& parent)
{
    OfferCutOffSaveRestore(file);
    const BusyPointer busy;
    BarSection section = ReadBarSection(file);
    // The bar item's own file, read into it while it holds nothing yet, is
    // the baseline its save writes against and its buttons are those as
    // read; an imported file is neither (its buttons are new ones).
    // (The key, not the record: the table may move as it grows.)
    const ButtonItem* bar = Record(parent);
    const QString barKey = bar && parent->children() == 0 && IsSameBarFile(bar->CmdExpanded, file)
                               ? bar->Key.toCaseFolded()
                               : QString();
    if (!barKey.isEmpty())
        DropHeldIdentities({barKey});
    if (section.Refused) {
        if (!barKey.isEmpty())
            m_asRead.insert(barKey, BarAsRead{{}, 0, false, true});
        platform::ui::msgBox(section.Refusal, platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation);
        return false;
    }

    // The first line of a name wins, as the host reads.
    QHash<QString, QStringView> values;
    values.reserve(section.Lines.size());
    for (const QString& line : section.Lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString folded = LineName(line, equals).toString().toCaseFolded();
        if (!values.contains(folded))
            values.insert(folded, QStringView(line).sliced(equals + 1));
    }

    const int n = section.Positions;
    if (Progress)
        Progress->setMaxValue(Progress->MaxValue() + n);
    for (int i = 1; i <= n; ++i) {
        if (Progress)
            Progress->Increase();
        const QString number = QString::number(i);
        GrowItemTable();
        ButtonItem& r = ItemTable[size_t(LastItemIndex)];
        r = ButtonItem{};
        r.Key = NewItemKey();
        if (!barKey.isEmpty()) {
            r.FromBar = barKey;
            r.FromEntry = i - 1;
        }
        RememberKey(LastItemIndex);
        QString* const fields[kFieldCount] = {&r.Button, &r.Cmd, &r.Param, &r.Path, &r.Iconic, &r.Menu};
        for (int f = 0; f < kFieldCount; ++f) {
            const auto hit = values.constFind(QLatin1String(kFields[f]) + number);
            if (hit == values.constEnd()) {
                *fields[f] = DataNotFoundString;
                continue;
            }
            const QStringView raw = *hit;
            *fields[f] = ValueAsRead(raw);
            const QChar ends[] = {raw.isEmpty() ? QChar() : raw.front(), raw.isEmpty() ? QChar() : raw.back()};
            const bool quoted = std::any_of(std::begin(ends), std::end(ends), [](QChar c) {
                return c == QLatin1Char('"') || c == QLatin1Char('\'');
            });
            if (quoted && QuoteValueIfNeeded(*fields[f]) != raw) {
                if (r.AsRead.isEmpty())
                    r.AsRead = QList<QString>(kFieldCount);
                r.AsRead[f] = raw.toString();
            }
        }
        r.ButtonExpanded = ExpandItemPath(r.Button);
        r.CmdExpanded = ExpandItemPath(r.Cmd);

        QString text;
        QString image;
        QString tag;
        if (r.Button.isEmpty() || IsAbsent(r.Button)) {
            text = QString(32, QLatin1Char(' '));
            const bool lineBreak = r.CmdExpanded == QLatin1String("-2");
            image = lineBreak ? QStringLiteral("i9") : QStringLiteral("i4");
            tag = lineBreak ? TagLineBreak : TagSeparator;
        } else {
            text = ButtonText(r);
            image = QStringLiteral("i6");
            tag = TagButton;
        }
        const Node node = m_tree.add(parent, platform::ui::Relation::Child, r.Key, text, image);
        if (!node) {
            // Key taken or parent gone: the record stays, without a tree item.
            if (!ReportReadError(QStringLiteral("The item %1 cannot be added.").arg(r.Key), 35602))
                break;
            continue;
        }
        node->setTag(tag);
    }
    if (!barKey.isEmpty())
        m_asRead.insert(barKey, BarAsRead{std::move(section.Lines), n, section.HasCount, false});
    return true;
}

bool cButtonBars::ReadWithoutCount(const Node& item) const
{
    if (!item || !item->isValid())
        return false;
    const auto read = m_asRead.constFind(item->key().toCaseFolded());
    return read != m_asRead.constEnd() && !read->Refused && !read->HasCount && !read->Lines.isEmpty();
}

bool cButtonBars::BarLines(const Node& item, QStringList& oldLines, QStringList& newLines, bool blnAny)
{
    if (!item || !item->isValid())
        return false;
    const ButtonItem* bar = Record(item);
    if (!bar || (bar->Changed != -1 && !blnAny))
        return false;
    const auto read = m_asRead.constFind(bar->Key.toCaseFolded());
    // No buttons: a bar read whose buttons all went, else not a bar.
    if (item->children() == 0 && (bar->Changed != -1 || read == m_asRead.constEnd()))
        return false;
    BarAsRead asRead;
    if (read != m_asRead.constEnd()) {
        asRead = *read;
    } else {
        // Never read (made by the user): the file as it is now.
        BarSection now = ReadBarSection(bar->CmdExpanded);
        asRead = BarAsRead{std::move(now.Lines), now.Positions, now.HasCount, now.Refused};
    }
    if (asRead.Refused)
        return false;
    oldLines = asRead.Lines;

    const std::vector<Node> children = item->childNodes();
    const int count = int(children.size());
    // Every key of a position read or written is the items' to decide;
    // anything else (keys we do not know, lines past the count the host
    // does not read either) stays as it is.
    const int decided = std::max(count, asRead.Positions);
    // The other lines in the file's order; the buttons' lines where the
    // file's first of them stood (else after the count), so that a key a
    // button gains goes in among them and a whole write keeps that order.
    QStringList others;
    others.reserve(oldLines.size());
    qsizetype buttonsAt = -1;
    qsizetype countAt = -1;
    for (const QString& line : oldLines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QStringView name = LineName(line, equals);
        if (countAt < 0 && name.compare(kCount, Qt::CaseInsensitive) == 0) {
            countAt = others.size();
            // The count as the user wrote it while it is the same number.
            others.append(LeadingCount(QStringView(line).sliced(equals + 1)) == count
                              ? line
                              : kCount + QLatin1Char('=') + QString::number(count));
            continue;
        }
        const int position = ItemPosition(name);
        if (position == 0 || position > decided)
            others.append(line);
        else if (buttonsAt < 0)
            buttonsAt = others.size();
    }
    if (buttonsAt < 0)
        buttonsAt = countAt >= 0 ? countAt + 1 : others.size();
    newLines.clear();
    newLines.reserve(others.size() + qsizetype(count) * 3 + 1);
    newLines.append(others.mid(0, buttonsAt));
    if (countAt < 0)
        newLines.append(kCount + QLatin1Char('=') + QString::number(count));
    int n = 0;
    for (const Node& child : children) {
        if (Progress)
            Progress->Increase();
        const QString number = QString::number(++n);
        const ButtonItem* r = Record(child);
        if (!r)
            continue; // a tree item without a record: its position stays empty
        const QString* const fields[kFieldCount] = {&r->Button, &r->Cmd, &r->Param, &r->Path, &r->Iconic, &r->Menu};
        for (int f = 0; f < kFieldCount; ++f)
            if (!IsAbsent(*fields[f]))
                newLines.append(QLatin1String(kFields[f]) + number + QLatin1Char('=') + StoredForm(*r, f, *fields[f]));
    }
    newLines.append(others.mid(buttonsAt));
    return true;
}

platform::Result<SectionWriteOutcome> cButtonBars::WriteButtonBar(const Node& item, ClashQuestion ask)
{
    return WriteButtonBars({item}, std::move(ask));
}

platform::Result<SectionWriteOutcome> cButtonBars::WriteButtonBars(const std::vector<Node>& items, ClashQuestion ask,
                                                                   std::vector<Node>* reread,
                                                                   std::vector<SectionAlongside>* alongside)
{
    using Outcome = platform::Result<SectionWriteOutcome>;
    struct Bar {
        Node Item;
        QString Key; // folded
        QString File;
        bool Changed = false;
        QStringList NewLines;
        int Positions = 0;
        std::size_t Index = 0;
        std::vector<Node> Children; // as written: entry k of the new list
        bool Written = false;
        QStringList OldLines; // its baseline before this save
        int OldPositions = 0;
    };
    std::vector<Bar> bars;
    // The answer given, for the buttons a failure leaves in no file.
    std::optional<ClashAnswer> answered;
    cSectionWriter writer(*Profile, [&](const SectionClash& clash) { return *(answered = ask(clash)); });
    // Every bar read is part of the document, changed or not: a button the
    // other program moved into a bar left alone is still the one we know.
    for (const Node& item : items) {
        ButtonItem* r = item && item->isValid() ? Record(item) : nullptr;
        if (!r)
            continue;
        const bool changed = r->Changed == -1;
        const auto read = m_asRead.constFind(r->Key.toCaseFolded());
        if (read != m_asRead.constEnd() && read->Refused) {
            if (changed)
                return Outcome::failure(InsertText(GetResourceString(3854), r->CmdExpanded));
            continue;
        }
        // A bar read whose buttons all went still has its file to write; an
        // empty bar read is in the document too (the other program may have
        // moved a button into it).
        if (item->children() == 0 && read == m_asRead.constEnd())
            continue;
        QStringList oldLines;
        QStringList newLines;
        if (changed || (read != m_asRead.constEnd() && read->Gone > 0)) {
            // A baseline with buttons gone past its own holds them only as read.
            if (!BarLines(item, oldLines, newLines, true))
                continue;
        } else {
            // Left as read: given as read, so nothing of it is written unless
            // the merge puts a change there.
            if (read == m_asRead.constEnd())
                continue;
            oldLines = newLines = read->Lines;
        }
        const std::size_t index = writer.Add(kSection, oldLines, newLines, r->CmdExpanded, ListShape::Bar);
        bars.push_back({item, r->Key.toCaseFolded(), r->CmdExpanded, changed, std::move(newLines), item->children(),
                        index, item->childNodes(), false, oldLines, read != m_asRead.constEnd() ? read->Positions : 0});
    }
    // Each button as the button as read it is: a bar left as read holds its
    // own at their places; a button claims its entry as read once.
    QHash<QString, std::size_t> sectionOf; // folded bar key -> writer index
    for (const Bar& bar : bars)
        sectionOf.insert(bar.Key, bar.Index);
    QSet<QPair<std::size_t, int>> claimed;
    QHash<const platform::ui::TreeNode*, QPair<std::size_t, int>> claimedBy;
    std::vector<std::size_t> document;
    for (const Bar& bar : bars) {
        document.push_back(bar.Index);
        std::vector<ListOrigin> origins;
        origins.reserve(bar.Children.size());
        for (std::size_t k = 0; k < bar.Children.size(); ++k) {
            ListOrigin origin{-1, std::size_t(-1)};
            if (!bar.Changed) {
                origin = {int(k), bar.Index};
            } else if (const ButtonItem* r = Record(bar.Children[k]); r && !r->FromBar.isEmpty() && r->FromEntry >= 0) {
                if (const auto at = sectionOf.constFind(r->FromBar); at != sectionOf.constEnd())
                    origin = {r->FromEntry, *at};
            }
            if (origin.Entry >= 0 && claimed.contains({origin.Section, origin.Entry}))
                origin = {-1, std::size_t(-1)};
            if (origin.Entry >= 0) {
                claimed.insert({origin.Section, origin.Entry});
                claimedBy.insert(bar.Children[k].get(), {origin.Section, origin.Entry});
            }
            origins.push_back(origin);
        }
        writer.KnownAs(bar.Index, std::move(origins));
    }
    writer.OneDocument(document);
    std::vector<std::size_t> others;
    if (alongside)
        for (const SectionAlongside& section : *alongside)
            others.push_back(writer.Add(section.Section, section.OldLines, section.NewLines, section.File));
    if (bars.empty() && others.empty())
        return SectionWriteOutcome::Unchanged;
    // The files each section is written in (Windows form), in the order of
    // the sections; what changed in each is known before any is written.
    // The bars' lines as the other program left them: the version of a
    // button that a failed save leaves in no file.
    std::vector<QString> holding;
    std::vector<QStringList> theirLines;
    for (std::size_t i = 0; i < bars.size() + others.size(); ++i) {
        const bool isBar = i < bars.size();
        QString file = isBar ? bars[i].File : (*alongside)[i - bars.size()].File;
        QStringList lines = Profile->SectionLines(isBar ? kSection : (*alongside)[i - bars.size()].Section, file, &file);
        if (isBar)
            theirLines.push_back(std::move(lines));
        holding.push_back(file);
    }
    // Nothing of another save may go out with this one, nor stay queued
    // when a write of it is refused.
    if (auto flushed = Profile->Flush(); !flushed)
        return Outcome::failure(flushed.error());
    // Every question before any file is written; then the files, under the
    // locks of them all, one after another: a failure stops there and names
    // what was written and what was not.
    const Outcome outcome = writer.Commit();
    if (outcome && *outcome == SectionWriteOutcome::Cancelled)
        return outcome;
    QString failure;
    QSet<QString> reached; // host paths of the files on disk
    if (!outcome) {
        // What did not reach the disk goes, so no later flush writes a part of it.
        Profile->Discard();
        failure = outcome.error();
        for (const QString& file : writer.FilesFlushed())
            if (const platform::Result<QString> host = platform::resolveHostPath(file))
                reached.insert(*host);
        // Refused before any file was written: the reason names that file;
        // the others of the save were not written either.
        QStringList changed;
        for (std::size_t i = 0; i < holding.size(); ++i) {
            const bool isBar = i < bars.size();
            const bool edited = isBar ? bars[i].Changed
                                      : (*alongside)[i - bars.size()].OldLines != (*alongside)[i - bars.size()].NewLines;
            if (edited && !changed.contains(holding[i], Qt::CaseInsensitive))
                changed << holding[i];
        }
        if (reached.isEmpty())
            failure = RefusedBeforeAnyWrite(failure, changed);
    }
    auto wrote = [&](std::size_t i) {
        if (outcome)
            return true;
        const platform::Result<QString> host = platform::resolveHostPath(holding[i]);
        return host && reached.contains(*host);
    };
    for (Bar& bar : bars)
        bar.Written = wrote(std::size_t(&bar - bars.data()));
    for (std::size_t i = 0; i < others.size(); ++i) {
        (*alongside)[i].Written = wrote(bars.size() + i);
        (*alongside)[i].Differs = (*alongside)[i].Written && writer.FileDiffers(others[i]);
    }

    // What is on disk now is the baseline of the next save, and what the
    // tree shows: a bar whose file holds other lines than its items is read
    // again. A bar not written keeps its baseline and its mark; so does one
    // merged that holds a bar not written (reading it again would drop
    // that one's changes): the next save merges from the files as read
    // again. (Records by key: a read grows the table.)
    auto holdsUnwritten = [&](const Node& item) {
        for (const Bar& bar : bars)
            if (!bar.Written)
                for (Node at = bar.Item->parent(); at; at = at->parent())
                    if (at == item)
                        return true;
        return false;
    };
    // A button a bar written took from a bar not written, where the other
    // program still holds it, stays that bar's button as read: that file
    // holds it until the next save takes it out there.
    QHash<const platform::ui::TreeNode*, QPair<QString, int>> fromUnwritten;
    if (!outcome)
        for (const Bar& bar : bars)
            if (bar.Written)
                for (const Node& child : bar.Children)
                    if (const ButtonItem* r = Record(child); r && !r->FromBar.isEmpty() && r->FromEntry >= 0)
                        for (const Bar& other : bars)
                            if (!other.Written && other.Key == r->FromBar &&
                                writer.TheirsHeldIn(other.Index, r->FromEntry) == other.Index)
                                fromUnwritten.insert(child.get(), {r->FromBar, r->FromEntry});
    // A button of a bar written that the merge put into a bar not written
    // (the other program moved it there) is in neither file as the user
    // left it: it stays in its bar with the user's edits, known as its
    // entry kept behind the written file's own (KeepGone), for the next
    // save to take it where the other program put it.
    QHash<const platform::ui::TreeNode*, QPair<QString, int>> toUnwritten;
    if (!outcome)
        for (const Bar& bar : bars) {
            if (!bar.Written)
                continue;
            std::vector<bool> inFile(bar.Children.size(), false);
            for (const ListOrigin& origin : writer.WrittenAs(bar.Index))
                if (origin.Section == bar.Index && origin.Entry >= 0 && std::size_t(origin.Entry) < inFile.size())
                    inFile[std::size_t(origin.Entry)] = true;
            for (std::size_t k = 0; k < bar.Children.size(); ++k) {
                const ButtonItem* r = Record(bar.Children[k]);
                if (inFile[k] || !r || r->FromBar != bar.Key || r->FromEntry < 0 || bar.Children[k]->children() > 0)
                    continue;
                const std::size_t there = writer.TheirsHeldIn(bar.Index, r->FromEntry);
                for (const Bar& other : bars)
                    if (other.Index == there && !other.Written)
                        toUnwritten.insert(bar.Children[k].get(), {bar.Key, r->FromEntry});
            }
        }
    const auto staysIn = [&](const Node& node) { return node && toUnwritten.contains(node.get()); };
    // A button the merge wrote into a bar written whose other program's
    // version stands in a bar not written (the answer kept the user's place
    // of it): that file still holds it. It joins that bar's baseline as the
    // other program has it, so the next save takes it out there as this
    // merge meant to (else it would read as the other program's new button).
    QHash<std::size_t, const Bar*> barOfSection;
    for (const Bar& bar : bars)
        barOfSection.insert(bar.Index, &bar);
    std::vector<std::pair<std::size_t, int>> heldInUnwritten; // bar, its entry in the other program's file
    // A button's lines without their number, in order: its fields as the host reads them.
    const auto buttonAt = [](const QStringList& lines, int position) {
        QStringList fields;
        for (const QString& line : lines) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            if (equals < 0)
                continue;
            const QStringView name = LineName(line, equals);
            if (const int p = ItemPosition(name); p == position)
                fields << name.first(name.size() - QString::number(p).size()).toString().toCaseFolded() + line.sliced(equals);
        }
        return fields;
    };
    if (!outcome)
        for (const Bar& bar : bars) {
            if (!bar.Written)
                continue;
            std::optional<QStringList> written; // read once, where needed
            const std::vector<ListOrigin> origins = writer.WrittenAs(bar.Index);
            for (std::size_t j = 0; j < origins.size(); ++j) {
                const ListOrigin& origin = origins[j];
                const Bar* from = origin.Entry >= 0 ? barOfSection.value(origin.Section, nullptr) : nullptr;
                if (!from || std::size_t(origin.Entry) >= from->Children.size())
                    continue;
                const auto by = claimedBy.constFind(from->Children[std::size_t(origin.Entry)].get());
                if (by == claimedBy.constEnd())
                    continue;
                const Bar* asRead = barOfSection.value(by->first, nullptr);
                const Bar* held = barOfSection.value(writer.TheirsHeldIn(by->first, by->second), nullptr);
                // (One the user took out of that bar is known there already.)
                if (!asRead || !held || held->Written || held == asRead)
                    continue;
                // Only where that file holds it exactly as read or as written here.
                const QStringList& theirs = theirLines[std::size_t(held - bars.data())];
                const std::vector<int> numbers = ListNumbersAsRead(ListShape::Bar, asRead->OldLines, asRead->OldLines, theirs);
                const auto at = std::find(numbers.begin(), numbers.end(), by->second + 1);
                if (at == numbers.end())
                    continue;
                const QStringList version = buttonAt(theirs, int(at - numbers.begin()) + 1);
                if (version != buttonAt(asRead->OldLines, by->second + 1)) {
                    if (!written)
                        written = Profile->SectionLines(kSection, bar.File);
                    if (version != buttonAt(*written, int(j) + 1))
                        continue;
                }
                heldInUnwritten.emplace_back(std::size_t(held - bars.data()), int(at - numbers.begin()));
            }
        }
    // A button the user moved out of a bar written into one not written,
    // where the other program moved it into a bar not written too (that
    // file holds the other program's version) or removed it (an answer to
    // keep the removal is not undone by the next save): the button stays
    // known as its entry as read, kept behind the written file's own
    // (KeepGone), for the next save to pair the two or ask again.
    struct Leaving {
        Node Item;
        QString Bar;
        int Entry = -1;
    };
    std::vector<Leaving> intoUnwritten;
    if (!outcome)
        for (const Bar& to : bars) {
            if (to.Written)
                continue;
            for (const Node& child : to.Children) {
                const ButtonItem* r = Record(child);
                const auto by = claimedBy.constFind(child.get());
                if (!r || by == claimedBy.constEnd())
                    continue;
                const auto from = std::find_if(bars.begin(), bars.end(), [&](const Bar& b) { return b.Index == by->first; });
                if (from == bars.end() || !from->Written || from->Key != r->FromBar)
                    continue;
                const std::size_t there = writer.TheirsHeldIn(from->Index, by->second);
                // (No merge ran either when the other program's file still holds it as read.)
                bool removed = there == cSectionWriter::kNoSection;
                if (removed) {
                    const std::vector<int> asRead = ListNumbersAsRead(ListShape::Bar, from->OldLines, from->OldLines,
                                                                      theirLines[std::size_t(from - bars.begin())]);
                    removed = std::find(asRead.begin(), asRead.end(), by->second + 1) == asRead.end();
                }
                if (removed || std::any_of(bars.begin(), bars.end(), [&](const Bar& b) { return b.Index == there && !b.Written; }))
                    intoUnwritten.push_back({child, from->Key, by->second});
            }
        }
    QSet<QString> newBaseline;
    std::vector<Node> again;
    std::vector<Node> inPlace;
    for (Bar& bar : bars) {
        if (!bar.Written)
            continue;
        if (writer.FileDiffers(bar.Index) && holdsUnwritten(bar.Item)) {
            // Its file is what we wrote: the next save must not take our own
            // write for the other program's. Its items take the file in place.
            // A sub-bar button the merge moved here from another bar is not
            // read twice: not known item by item.
            bool movedBar = false;
            for (const ListOrigin& origin : writer.WrittenAs(bar.Index))
                for (const Bar& other : bars)
                    if (origin.Section != bar.Index && origin.Entry >= 0 && other.Index == origin.Section &&
                        std::size_t(origin.Entry) < other.Children.size() && other.Children[std::size_t(origin.Entry)] &&
                        other.Children[std::size_t(origin.Entry)]->children() > 0)
                        movedBar = true;
            if (movedBar ||
                !TakeWrittenFile(bar.Item, bar.Children, bar.Index, writer.WrittenAs(bar.Index), [&](const Node& node) {
                    for (const Bar& other : bars)
                        if (!other.Written && other.Item == node)
                            return true;
                    return holdsUnwritten(node);
                }, staysIn))
                continue; // not known item by item: its old baseline and mark stay
            newBaseline.insert(bar.Key);
            if (ButtonItem* record = Record(bar.Item)) {
                record->Changed = std::any_of(bar.Children.begin(), bar.Children.end(), staysIn) ? -1 : 0;
                record->ExpandedOnce = 0; // its items' pictures and new sub-bars come with the next expand
            }
            inPlace.push_back(bar.Item);
            continue;
        }
        newBaseline.insert(bar.Key);
        if (ButtonItem* record = Record(bar.Item))
            record->Changed = 0;
        if (writer.FileDiffers(bar.Index)) {
            again.push_back(bar.Item);
            continue;
        }
        if (bar.Changed || m_asRead.value(bar.Key).Gone > 0)
            m_asRead[bar.Key] = BarAsRead{bar.NewLines, bar.Positions, true, false};
        for (std::size_t k = 0; k < bar.Children.size(); ++k)
            if (ButtonItem* r = Record(bar.Children[k])) {
                r->FromBar = bar.Key;
                r->FromEntry = int(k);
            }
    }
    QStringList written;
    for (const Bar& bar : bars)
        if (bar.Written)
            written << bar.File;
    // A cut button the other program holds in a bar not written stays that
    // button: its entry is kept behind the written file's own (KeepGone),
    // and the paste is it, not a new one beside the other program's.
    std::optional<std::pair<QString, int>> heldGone;
    if (!outcome && !m_held.empty() && newBaseline.contains(m_held.front().Record.FromBar)) {
        const ButtonItem& cut = m_held.front().Record;
        const std::size_t there = writer.TheirsHeldIn(sectionOf.value(cut.FromBar), cut.FromEntry);
        for (const Bar& bar : bars)
            if (bar.Index == there && !bar.Written)
                heldGone.emplace(cut.FromBar, cut.FromEntry);
    }
    DropHeldIdentities(newBaseline, written);
    // A button in a bar not written whose other program's copy stood in a
    // bar written (where it stood, or where that program moved it) that the
    // merge did not put it in: the write took it out of the one file that
    // held the other program's changes of it. It goes on with them merged
    // in, a new button for the next save. One as read in a bar not written
    // leaves that bar's baseline too (below): its file no longer holds it,
    // and the next save would take it for the other program's deletion.
    std::vector<std::pair<QString, int>> leftBehind;
    if (!outcome) {
        QSet<const platform::ui::TreeNode*> mergedIntoWritten;
        for (const Bar& bar : bars)
            if (bar.Written)
                for (const ListOrigin& origin : writer.WrittenAs(bar.Index))
                    if (const Bar* from = origin.Entry >= 0 ? barOfSection.value(origin.Section, nullptr) : nullptr;
                        from && std::size_t(origin.Entry) < from->Children.size())
                        mergedIntoWritten.insert(from->Children[std::size_t(origin.Entry)].get());
        for (const Bar& to : bars) {
            if (to.Written)
                continue;
            for (const Node& child : to.Children) {
                ButtonItem* r = Record(child);
                const auto by = claimedBy.constFind(child.get());
                if (!r || by == claimedBy.constEnd() || child->tag().toString() == TagSeparator ||
                    child->tag().toString() == TagLineBreak)
                    continue;
                const auto from = std::find_if(bars.begin(), bars.end(), [&](const Bar& b) { return b.Key == r->FromBar; });
                if (from == bars.end() || by->first != from->Index || by->second != r->FromEntry)
                    continue;
                const bool fromWritten = newBaseline.contains(r->FromBar);
                if (fromWritten ? !from->Written : (from->Written || mergedIntoWritten.contains(child.get())))
                    continue;
                const std::size_t there = writer.TheirsHeldIn(from->Index, r->FromEntry);
                const auto held = std::find_if(bars.begin(), bars.end(), [&](const Bar& b) { return b.Index == there; });
                if (held == bars.end() || !held->Written || (!fromWritten && !newBaseline.contains(held->Key)))
                    continue;
                if (!fromWritten) {
                    leftBehind.emplace_back(from->Key, r->FromEntry);
                    if (ButtonItem* holder = from->Item && from->Item->isValid() ? Record(from->Item) : nullptr)
                        holder->Changed = -1;
                    if (ButtonItem* holder = to.Item && to.Item->isValid() ? Record(to.Item) : nullptr)
                        holder->Changed = -1;
                }
                // Its version there, paired with the button as read.
                const QStringList& theirs = theirLines[std::size_t(held - bars.begin())];
                const std::vector<int> asRead = ListNumbersAsRead(ListShape::Bar, from->OldLines, from->OldLines, theirs);
                const auto at = std::find(asRead.begin(), asRead.end(), r->FromEntry + 1);
                if (at == asRead.end())
                    continue;
                if (TakeTheirChanges(*r, FieldsAt(from->OldLines, r->FromEntry + 1),
                                     FieldsAt(theirs, int(at - asRead.begin()) + 1),
                                     answered.value_or(ClashAnswer::Overwrite) == ClashAnswer::Overwrite,
                                     child->children() > 0))
                    child->setText(ButtonText(*r));
            }
        }
        // So too a cut button held for a paste, where the answer took the
        // other program's copy out of the bar written.
        if (!m_held.empty() && m_held.front().Record.FromEntry >= 0 && !newBaseline.contains(m_held.front().Record.FromBar)) {
            const ButtonItem& cut = m_held.front().Record;
            const auto from = std::find_if(bars.begin(), bars.end(), [&](const Bar& b) { return b.Key == cut.FromBar; });
            const Bar* held = from == bars.end() || from->Written
                                  ? nullptr
                                  : barOfSection.value(writer.TheirsHeldIn(from->Index, cut.FromEntry), nullptr);
            if (held && held->Written && newBaseline.contains(held->Key)) {
                const QStringList& theirs = theirLines[std::size_t(held - bars.data())];
                const std::vector<int> numbers = ListNumbersAsRead(ListShape::Bar, from->OldLines, from->OldLines, theirs);
                const auto at = std::find(numbers.begin(), numbers.end(), cut.FromEntry + 1);
                const QStringList version =
                    at == numbers.end() ? QStringList() : buttonAt(theirs, int(at - numbers.begin()) + 1);
                const QStringList written = Profile->SectionLines(kSection, held->File);
                int last = 0;
                for (const QString& line : written)
                    if (const qsizetype equals = line.indexOf(QLatin1Char('=')); equals >= 0)
                        last = std::max(last, ItemPosition(LineName(line, equals)));
                bool kept = false;
                for (int p = 1; !kept && !version.isEmpty() && p <= last; ++p)
                    kept = buttonAt(written, p) == version;
                if (!kept) {
                    leftBehind.emplace_back(from->Key, cut.FromEntry);
                    if (ButtonItem* holder = from->Item && from->Item->isValid() ? Record(from->Item) : nullptr)
                        holder->Changed = -1;
                }
            }
        }
    }
    // A button still in a bar kept as it was, from one whose baseline is
    // new: no file as read holds it.
    for (const Bar& bar : bars)
        if (!newBaseline.contains(bar.Key))
            for (const Node& child : bar.Children)
                if (ButtonItem* r = Record(child); r && newBaseline.contains(r->FromBar)) {
                    r->FromBar.clear();
                    r->FromEntry = -1;
                }

    // Which item each button of a bar's file now was, for the window to
    // keep what was open and selected where those buttons still stand.
    m_before.clear();
    for (const Bar& bar : bars) {
        if (!newBaseline.contains(bar.Key))
            continue;
        std::vector<Node> before;
        if (!writer.FileDiffers(bar.Index)) {
            before = bar.Children;
        } else {
            for (const ListOrigin& origin : writer.WrittenAs(bar.Index)) {
                const Bar* from = origin.Entry >= 0 ? barOfSection.value(origin.Section, nullptr) : nullptr;
                before.push_back(from && std::size_t(origin.Entry) < from->Children.size()
                                     ? from->Children[std::size_t(origin.Entry)]
                                     : Node());
            }
        }
        m_before.insert(BarFileKey(bar.File), std::move(before));
    }

    // Outer bars first: a bar nested in one read again goes with it.
    auto depth = [](Node node) {
        int d = 0;
        while ((node = node->parent()))
            ++d;
        return d;
    };
    std::stable_sort(again.begin(), again.end(), [&](const Node& a, const Node& b) { return depth(a) < depth(b); });
    for (const Node& item : again) {
        if (!item->isValid())
            continue;
        // Those to stay go aside while the bar is read again, then after its buttons.
        std::vector<Node> staying;
        for (const Node& child : item->childNodes())
            if (toUnwritten.contains(child.get()))
                staying.push_back(child);
        Node aside;
        if (!staying.empty()) {
            const QString asideKey = NewItemKey();
            NewItemRecord(asideKey);
            aside = m_tree.add({}, platform::ui::Relation::Last, asideKey, QString());
            for (const Node& node : staying)
                m_tree.move(node, aside, platform::ui::Relation::Child);
        }
        ReadBarAgain(item);
        if (aside) {
            for (const Node& node : staying)
                m_tree.move(node, item, platform::ui::Relation::Child);
            if (ButtonItem* r = Record(aside))
                r->Key.clear();
            m_tree.remove(aside);
            if (ButtonItem* r = Record(item))
                r->Changed = -1;
        }
        if (reread)
            reread->push_back(item);
    }
    for (const Node& item : inPlace)
        if (reread && item->isValid())
            reread->push_back(item);
    for (const Bar& bar : bars) {
        const auto before = m_before.constFind(BarFileKey(bar.File));
        if (fromUnwritten.isEmpty() || !newBaseline.contains(bar.Key) || !bar.Item->isValid() || before == m_before.constEnd())
            continue;
        // The bar is saved again with it (its own entry there goes).
        const std::vector<Node> now = bar.Item->childNodes();
        for (std::size_t k = 0; k < now.size() && k < before->size(); ++k)
            if (const auto it = fromUnwritten.constFind((*before)[k].get()); it != fromUnwritten.constEnd())
                if (ButtonItem* r = Record(now[k])) {
                    r->FromBar = it->first;
                    r->FromEntry = it->second;
                    if (ButtonItem* holder = Record(bar.Item))
                        holder->Changed = -1;
                }
    }
    // A button of a bar not written that the merge put into a bar written
    // (the other program moved it there) stands there as written, the
    // user's edits of it in it: it leaves the bar not written, whose next
    // save takes it out of that file as this merge did.
    if (!outcome)
        for (const Bar& bar : bars) {
            if (!newBaseline.contains(bar.Key))
                continue;
            for (const ListOrigin& origin : writer.WrittenAs(bar.Index)) {
                const Bar* from = origin.Entry >= 0 ? barOfSection.value(origin.Section, nullptr) : nullptr;
                if (!from || from->Written || std::size_t(origin.Entry) >= from->Children.size())
                    continue;
                const Node node = from->Children[std::size_t(origin.Entry)];
                // (Its last button too: the bar's file is still written
                // empty. A separator is like every other: not told apart.)
                if (!node || !node->isValid() || node->children() > 0 || node->parent() != from->Item ||
                    node->tag().toString() == TagSeparator)
                    continue;
                if (ButtonItem* r = Record(node)) {
                    if (!r->FromBar.isEmpty() && r->FromEntry >= 0 && !newBaseline.contains(r->FromBar))
                        leftBehind.emplace_back(r->FromBar, r->FromEntry);
                    r->Key.clear();
                }
                m_tree.remove(node);
                if (ButtonItem* r = Record(from->Item))
                    r->Changed = -1;
            }
        }
    // Its entry leaves that bar's baseline too: the other program's file
    // there no longer holds it, and one as read that no item claims would be
    // the user's deletion, paired with what the other program put in its place.
    std::sort(leftBehind.begin(), leftBehind.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& [barKey, entry] : leftBehind)
        DropFromBaseline(barKey, entry);
    std::sort(heldInUnwritten.begin(), heldInUnwritten.end());
    for (const auto& [b, entry] : heldInUnwritten) {
        const auto now = m_asRead.constFind(bars[b].Key);
        if (now == m_asRead.constEnd())
            continue;
        // After the last of its baseline's buttons the other program's file holds before it.
        const QStringList& theirs = theirLines[b];
        const std::vector<int> numbers = ListNumbersAsRead(ListShape::Bar, now->Lines, now->Lines, theirs);
        int after = 0;
        for (int k = 0; k < entry && std::size_t(k) < numbers.size(); ++k)
            after = std::max(after, numbers[std::size_t(k)]);
        QStringList button;
        for (const QString& line : theirs) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            if (equals >= 0 && ItemPosition(LineName(line, equals)) == entry + 1)
                button << line;
        }
        AddToBaseline(bars[b].Key, after, button);
        // Saved again from its items, which do not hold it.
        if (ButtonItem* r = bars[b].Item && bars[b].Item->isValid() ? Record(bars[b].Item) : nullptr)
            r->Changed = -1;
    }
    if (!outcome) {
        // A bar not written still holds the lists as they were read: a
        // button the user took out of a written bar's old baseline (that
        // the other program may have put into a bar not written) stays
        // known to the next save, behind the written file's own buttons.
        for (const Bar& bar : bars)
            if (bar.Written && newBaseline.contains(bar.Key)) {
                QHash<int, const platform::ui::TreeNode*> staying;
                for (auto it = toUnwritten.cbegin(); it != toUnwritten.cend(); ++it)
                    if (it->first == bar.Key)
                        staying.insert(it->second, it.key());
                const QHash<int, int> kept = KeepGone(bar.Key, bar.OldLines, bar.OldPositions, [&](int entry) {
                    return claimed.contains({bar.Index, entry}) && !staying.contains(entry) &&
                           std::none_of(intoUnwritten.begin(), intoUnwritten.end(), [&](const Leaving& l) {
                               return l.Bar == bar.Key && l.Entry == entry;
                           });
                });
                for (const Leaving& l : intoUnwritten)
                    if (ButtonItem* r = Record(l.Item); r && l.Bar == bar.Key && kept.contains(l.Entry)) {
                        r->FromBar = bar.Key;
                        r->FromEntry = kept.value(l.Entry);
                    }
                for (const Node& child : bar.Item->isValid() ? bar.Item->childNodes() : std::vector<Node>())
                    if (const auto it = std::find(staying.cbegin(), staying.cend(), child.get()); it != staying.cend())
                        if (ButtonItem* r = Record(child); r && kept.contains(it.key())) {
                            r->FromBar = bar.Key;
                            r->FromEntry = kept.value(it.key());
                        }
                if (heldGone && heldGone->first == bar.Key && kept.contains(heldGone->second) && !m_held.empty()) {
                    m_held.front().Record.FromBar = bar.Key;
                    m_held.front().Record.FromEntry = kept.value(heldGone->second);
                }
            }
    }
    if (!failure.isEmpty())
        return Outcome::failure(failure);
    return outcome;
}

QHash<int, int> cButtonBars::KeepGone(const QString& barKey, const QStringList& oldLines, int oldPositions,
                                      const std::function<bool(int)>& claimed)
{
    QHash<int, int> kept;
    const auto now = m_asRead.find(barKey);
    if (now == m_asRead.end() || now->Refused)
        return kept;
    QStringList gone;
    int positions = now->Positions;
    int added = 0;
    for (int p = 1; p <= oldPositions; ++p) {
        if (claimed(p - 1))
            continue;
        QStringList lines;
        for (const QString& line : oldLines) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            if (equals < 0)
                continue;
            const QStringView name = LineName(line, equals);
            if (ItemPosition(name) != p)
                continue;
            const QStringView field = name.first(name.size() - QString::number(p).size());
            lines << field.toString() + QString::number(positions + 1) + line.sliced(equals);
        }
        if (lines.isEmpty())
            continue;
        kept.insert(p - 1, positions);
        ++positions;
        ++added;
        gone << lines;
    }
    if (added == 0)
        return kept;
    QStringList& lines = now->Lines;
    bool counted = false;
    for (QString& line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals >= 0 && LineName(line, equals).compare(kCount, Qt::CaseInsensitive) == 0) {
            line = kCount + QLatin1Char('=') + QString::number(positions);
            counted = true;
            break;
        }
    }
    if (!counted && now->HasCount)
        lines.prepend(kCount + QLatin1Char('=') + QString::number(positions));
    lines << gone;
    now->Positions = positions;
    now->Gone += added;
    return kept;
}

void cButtonBars::DropFromBaseline(const QString& barKey, int entry)
{
    const auto now = m_asRead.find(barKey);
    if (now == m_asRead.end() || now->Refused || entry >= now->Positions)
        return;
    const int gone = entry + 1;
    QStringList lines;
    lines.reserve(now->Lines.size());
    for (const QString& line : std::as_const(now->Lines)) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QStringView name = equals < 0 ? QStringView() : LineName(line, equals);
        const int p = equals < 0 ? 0 : ItemPosition(name);
        if (p == gone)
            continue;
        if (p > gone) {
            const QStringView field = name.first(name.size() - QString::number(p).size());
            lines << field.toString() + QString::number(p - 1) + line.sliced(equals);
            continue;
        }
        if (equals >= 0 && name.compare(kCount, Qt::CaseInsensitive) == 0 &&
            LeadingCount(QStringView(line).sliced(equals + 1)) >= gone)
            lines << kCount + QLatin1Char('=') + QString::number(now->Positions - 1);
        else
            lines << line;
    }
    now->Lines = std::move(lines);
    if (entry >= now->Positions - now->Gone)
        --now->Gone;
    --now->Positions;
    auto shift = [&](ButtonItem& r) {
        if (r.FromBar != barKey || r.FromEntry < entry)
            return;
        if (r.FromEntry == entry) {
            r.FromBar.clear();
            r.FromEntry = -1;
        } else {
            --r.FromEntry;
        }
    };
    for (int i = 0; i <= LastItemIndex && std::size_t(i) < ItemTable.size(); ++i)
        shift(ItemTable[std::size_t(i)]);
    for (HeldItem& held : m_held)
        shift(held.Record);
}

void cButtonBars::AddToBaseline(const QString& barKey, int entry, const QStringList& button)
{
    const auto now = m_asRead.find(barKey);
    if (now == m_asRead.end() || now->Refused || button.isEmpty())
        return;
    entry = std::clamp(entry, 0, now->Positions - now->Gone);
    const int at = entry + 1;
    const auto numbered = [](const QString& line, int p) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QStringView name = LineName(line, equals);
        const QStringView field = name.first(name.size() - QString::number(ItemPosition(name)).size());
        return field.toString() + QString::number(p) + line.sliced(equals);
    };
    QStringList lines;
    lines.reserve(now->Lines.size() + button.size());
    bool placed = false;
    const auto place = [&] {
        for (const QString& line : button)
            lines << numbered(line, at);
        placed = true;
    };
    for (const QString& line : std::as_const(now->Lines)) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QStringView name = equals < 0 ? QStringView() : LineName(line, equals);
        const int p = equals < 0 ? 0 : ItemPosition(name);
        if (p >= at) {
            if (!placed)
                place();
            lines << numbered(line, p + 1);
            continue;
        }
        if (equals >= 0 && name.compare(kCount, Qt::CaseInsensitive) == 0 &&
            LeadingCount(QStringView(line).sliced(equals + 1)) >= entry)
            lines << kCount + QLatin1Char('=') + QString::number(now->Positions + 1);
        else
            lines << line;
    }
    if (!placed)
        place();
    now->Lines = std::move(lines);
    ++now->Positions;
    auto shift = [&](ButtonItem& r) {
        if (r.FromBar == barKey && r.FromEntry >= entry)
            ++r.FromEntry;
    };
    for (int i = 0; i <= LastItemIndex && std::size_t(i) < ItemTable.size(); ++i)
        shift(ItemTable[std::size_t(i)]);
    for (HeldItem& held : m_held)
        shift(held.Record);
}

bool cButtonBars::TakeWrittenFile(const Node& item, const std::vector<Node>& before, std::size_t section,
                                  const std::vector<ListOrigin>& origins, const std::function<bool(const Node&)>& holdsUnwritten,
                                  const std::function<bool(const Node&)>& stays)
{
    const ButtonItem* bar = Record(item);
    if (!bar || origins.empty())
        return false;
    // Which of the items each entry of the file is (-1: the other program's
    // alone); every item holding a bar not written must be there.
    std::vector<int> itemOf;
    std::vector<bool> used(before.size(), false);
    for (const ListOrigin& origin : origins) {
        if (origin.Entry < 0) {
            itemOf.push_back(-1);
            continue;
        }
        // A button the merge moved here from another bar is read from the file.
        if (origin.Section != section) {
            itemOf.push_back(-1);
            continue;
        }
        if (std::size_t(origin.Entry) >= before.size() || used[std::size_t(origin.Entry)])
            return false;
        used[std::size_t(origin.Entry)] = true;
        itemOf.push_back(origin.Entry);
    }
    for (std::size_t j = 0; j < before.size(); ++j)
        if (!used[j] && before[j] && holdsUnwritten(before[j]))
            return false;

    // The file read under a holder of its own, then its items moved over.
    const QString file = bar->CmdExpanded;
    const QString holderKey = NewItemKey();
    NewItemRecord(holderKey);
    ItemTable[size_t(LastItemIndex)].Cmd = ItemTable[size_t(LastItemIndex)].CmdExpanded = file;
    const Node holder = m_tree.add({}, platform::ui::Relation::Last, holderKey, QString());
    auto dropSubtree = [this](const Node& node) {
        std::vector<Node> pending{node};
        for (std::size_t i = 0; i < pending.size(); ++i) {
            const std::vector<Node> nested = pending[i]->childNodes();
            pending.insert(pending.end(), nested.begin(), nested.end());
        }
        for (const Node& n : pending)
            if (ButtonItem* r = Record(n)) {
                m_asRead.remove(r->Key.toCaseFolded());
                r->Key.clear();
            }
        m_tree.remove(node);
    };
    if (!holder)
        return false;
    if (!ReadButtonBar(file, holder) || holder->children() != int(itemOf.size())) {
        dropSubtree(holder);
        return false;
    }
    const std::vector<Node> read = holder->childNodes();
    const QString folded = item->key().toCaseFolded();
    const QString holderFolded = holderKey.toCaseFolded();
    for (std::size_t k = 0; k < read.size(); ++k) {
        Node placed = read[k];
        if (itemOf[k] >= 0) {
            // The item keeps its key, its sub-bar and its picture unless
            // the file gave it another icon or command.
            const Node& old = before[std::size_t(itemOf[k])];
            ButtonItem* o = Record(old);
            const ButtonItem* n = Record(read[k]);
            if (o && n) {
                const bool looks = o->Button != n->Button || o->Cmd != n->Cmd;
                ButtonItem taken = *n;
                taken.Key = o->Key;
                taken.Changed = o->Changed;
                taken.ExpandedOnce = o->ExpandedOnce;
                *o = taken;
                old->setText(read[k]->text());
                if (looks)
                    old->setImage(read[k]->image());
                if (old->children() == 0)
                    old->setTag(read[k]->tag());
                placed = old;
            }
        }
        if (ButtonItem* r = Record(placed); r && r->FromBar == holderFolded)
            r->FromBar = folded;
        m_tree.move(placed, item, platform::ui::Relation::Child);
    }
    for (std::size_t j = 0; j < before.size(); ++j)
        if (!used[j] && before[j] && before[j]->isValid() && before[j]->parent() == item) {
            if (stays(before[j]))
                m_tree.move(before[j], item, platform::ui::Relation::Child);
            else
                dropSubtree(before[j]);
        }
    m_asRead[folded] = m_asRead.take(holderFolded);
    dropSubtree(holder);
    return true;
}

Node cButtonBars::ItemBefore(const Node& bar, int position) const
{
    const ButtonItem* r = bar && bar->isValid() ? const_cast<cButtonBars*>(this)->Record(bar) : nullptr;
    if (!r || position < 0)
        return {};
    const auto it = m_before.constFind(BarFileKey(r->CmdExpanded));
    if (it == m_before.constEnd() || std::size_t(position) >= it->size())
        return {};
    return (*it)[std::size_t(position)];
}

void cButtonBars::ReadBarAgain(const Node& item)
{
    ButtonItem* bar = Record(item);
    if (!bar)
        return;
    const QString file = bar->CmdExpanded;
    bar->ExpandedOnce = 0;
    std::vector<Node> pending = item->childNodes();
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const std::vector<Node> nested = pending[i]->childNodes();
        pending.insert(pending.end(), nested.begin(), nested.end());
    }
    for (const Node& node : pending)
        if (ButtonItem* r = Record(node)) {
            m_asRead.remove(r->Key.toCaseFolded());
            r->Key.clear();
        }
    for (const Node& child : item->childNodes())
        m_tree.remove(child);
    m_asRead.remove(item->key().toCaseFolded());
    ReadButtonBar(file, item);
}

namespace {

bool IsSubBarTag(const Node& node)
{
    return node->tag().toString().compare(TagSubBar, Qt::CaseInsensitive) == 0;
}

} // namespace

bool cButtonBars::IsMainBar(const QString& strFile) const
{
    return strFile.compare(mstrMainBarFile, Qt::CaseInsensitive) == 0 || IsMainBar(strFile, BarFileKey(strFile));
}

bool cButtonBars::IsMainBar(const QString& strFile, const QString& fileKey) const
{
    if (strFile.compare(mstrMainBarFile, Qt::CaseInsensitive) == 0)
        return true;
    if (m_mainBarKey.isNull() || m_mainBarKeyOf != mstrMainBarFile) {
        m_mainBarKeyOf = mstrMainBarFile;
        m_mainBarKey = BarFileKey(mstrMainBarFile);
    }
    return fileKey == m_mainBarKey;
}

Node cButtonBars::FindBarNode(const QString& strFile)
{
    return FindBarNode(strFile, BarFileKey(strFile));
}

Node cButtonBars::FindBarNode(const QString& strFile, const QString& key)
{
    auto isFile = [&](const QString& file) {
        return file.compare(strFile, Qt::CaseInsensitive) == 0 || BarFileKey(file) == key;
    };
    if (m_barLookupDepth > 0) {
        const auto hit = m_barLookup.constFind(key);
        if (hit == m_barLookup.constEnd())
            return {};
        const Node& node = *hit;
        const ButtonItem* r = node->isValid() && IsSubBarTag(node) ? Record(node) : nullptr;
        if (r && isFile(r->CmdExpanded))
            return node;
        // The item changed since the table was made: the scan below knows.
    }
    for (const Node& node : m_tree.nodes()) {
        if (!IsSubBarTag(node))
            continue;
        const ButtonItem* r = Record(node);
        if (r && isFile(r->CmdExpanded))
            return node;
    }
    return {};
}

cButtonBars::BarLookupScope::BarLookupScope(cButtonBars& bars) : m_bars(bars)
{
    if (m_bars.m_barLookupDepth++ > 0)
        return;
    // In the tree's order, so that the first of two items naming one file
    // wins, as the scan's.
    m_bars.m_barLookup.clear();
    for (const Node& node : m_bars.m_tree.nodes())
        if (IsSubBarTag(node))
            if (const ButtonItem* r = m_bars.Record(node)) {
                const QString key = BarFileKey(r->CmdExpanded);
                if (!m_bars.m_barLookup.contains(key))
                    m_bars.m_barLookup.insert(key, node);
            }
}

cButtonBars::BarLookupScope::~BarLookupScope()
{
    if (--m_bars.m_barLookupDepth == 0)
        m_bars.m_barLookup.clear();
}

void cButtonBars::ReadSubBars(const Node& item)
{
    if (!item || !item->isValid())
        return;
    const BarLookupScope lookup(*this);
    for (const Node& child : item->childNodes()) {
        const ButtonItem* r = Record(child);
        if (!r)
            continue;
        const QString p = r->CmdExpanded;
        if (!IsBarFile(p) || !FileExists(p))
            continue;
        const QString key = BarFileKey(p);
        if (IsMainBar(p, key) || FindBarNode(p, key))
            continue;
        child->setTag(TagSubBar);
        m_barLookup.insert(key, child);
        if (!ReadButtonBar(p, child)) {
            // Refused: a plain button that leads to it.
            child->setTag(TagButton);
            m_barLookup.remove(key);
        }
    }
}

QString CheckBarFile(const QString& file)
{
    const BarSection bar = ReadBarSection(file);
    return bar.Refused && bar.Refusal.isEmpty() ? file : bar.Refusal;
}

bool IsSameBarFile(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0 || BarFileKey(a) == BarFileKey(b);
}

bool IsBarFile(const QString& strPath)
{
    return GetFileExtension(strPath).compare(QLatin1String("bar"), Qt::CaseInsensitive) == 0;
}

QString CutAtSlash(const QString& strText)
{
    const int slash = strText.indexOf(QLatin1Char('/'));
    return slash < 0 ? strText : strText.left(slash).trimmed();
}

QString ExpandItemPath(const QString& strValue)
{
    if (IsDataNotFound(strValue))
        return strValue;
    return ExpandPath(RemoveQuotes(CutAtSlash(strValue)));
}

} // namespace velmot
