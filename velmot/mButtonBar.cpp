#include "velmot/mButtonBar.h"

#include <QGuiApplication>
#include <QRegularExpression>

#include "common/cProfile.h"
#include "common/cStringArray.h"
#include "common/frmProgress.h"
#include "common/globals.h"
#include "common/mCommonSubsLines.h"
#include "common/mPaths.h"
#include "common/mStoredPaths.h"
#include "platform/ui/responder.h"
#include "qorrin/shared/cIniSection.h"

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

// The leading decimal number of a text, 0 when it begins with none; held at
// MaxBarItems + 1 so that no count overflows.
int LeadingCount(const QString& strText)
{
    const QString text = strText.trimmed();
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

// The highest N of the numbered item lines the section holds (button1,
// cmd12, ...); users' bars exist with lines but no or a too small count.
int HighestNumberedLine(const qorrin::cIniKeys& keys)
{
    static const QRegularExpression numbered(QStringLiteral("^(button|cmd|param|path|iconic|menu)([0-9]+)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    int highest = 0;
    for (int i = 0; i < keys.Count(); ++i) {
        const QRegularExpressionMatch m = numbered.match(keys.Item(i)->Name);
        if (!m.hasMatch())
            continue;
        bool ok = false;
        const qint64 n = m.captured(2).toLongLong(&ok);
        const int held = (!ok || n > MaxBarItems) ? MaxBarItems + 1 : int(n);
        highest = std::max(highest, held);
    }
    return highest;
}

// The reader's error box; false when the user cancels the reading of the bar.
bool ReportReadError(const QString& strDescription, int lngNumber)
{
    const auto answer = platform::ui::msgBox(QStringLiteral("Error in ReadButtonBar\r\n") + strDescription +
                                                 QLatin1Char(' ') + QString::number(lngNumber),
                                             platform::ui::Buttons::OKCancel, platform::ui::MessageIcon::Critical);
    return answer != platform::ui::Answer::Cancel;
}

} // namespace

void cButtonBars::ResetItemTable()
{
    ItemTable.assign(kGrowthStep + 1, ButtonItem{});
    LastItemIndex = -1;
    m_keyCounter = 0;
    m_keyIndex.clear();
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

void cButtonBars::ReadButtonBar(const QString& file, const Node& parent)
{
    const BusyPointer busy;
    qorrin::cIniSection section;
    section.Read(kSection, file);

    int n = LeadingCount(section.GetKeyValue(QStringLiteral("Buttoncount")));
    if (IsAbsent(section.GetKeyValue(QStringLiteral("Buttoncount"))))
        n = 0;
    n = std::max(n, HighestNumberedLine(section.Keys()));
    if (n > MaxBarItems) {
        n = MaxBarItems;
        if (!ReportReadError(QStringLiteral("The bar %1 holds more than %2 items; only the first %2 are read.")
                                 .arg(file)
                                 .arg(MaxBarItems),
                             6))
            return;
    }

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
        RememberKey(LastItemIndex);
        r.Button = section.GetKeyValue(QStringLiteral("button") + number);
        r.ButtonExpanded = ExpandItemPath(r.Button);
        r.Cmd = section.GetKeyValue(QStringLiteral("cmd") + number);
        r.CmdExpanded = ExpandItemPath(r.Cmd);
        r.Param = section.GetKeyValue(QStringLiteral("param") + number);
        r.Path = section.GetKeyValue(QStringLiteral("path") + number);
        r.Iconic = section.GetKeyValue(QStringLiteral("iconic") + number);
        r.Menu = section.GetKeyValue(QStringLiteral("menu") + number);

        QString text;
        QString image;
        QString tag;
        if (r.Button.isEmpty() || IsAbsent(r.Button)) {
            text = QString(32, QLatin1Char(' '));
            const bool lineBreak = r.CmdExpanded == QLatin1String("-2");
            image = lineBreak ? QStringLiteral("i9") : QStringLiteral("i4");
            tag = lineBreak ? TagLineBreak : TagSeparator;
        } else {
            if (!IsAbsent(r.Menu) && !r.Menu.isEmpty())
                text = r.Menu;
            else if (!IsAbsent(r.Cmd))
                text = GetFileNameFromPath(r.Cmd).remove(QLatin1Char('"'));
            image = QStringLiteral("i6");
            tag = TagButton;
        }
        const Node node = m_tree.add(parent, platform::ui::Relation::Child, r.Key, text, image);
        if (!node) {
            // Key taken or parent gone: the record stays, without a tree item.
            if (!ReportReadError(QStringLiteral("The item %1 cannot be added.").arg(r.Key), 35602))
                return;
            continue;
        }
        node->setTag(tag);
    }
}

platform::Result<> cButtonBars::WriteButtonBar(const Node& item)
{
    if (!item || !item->isValid() || item->children() == 0)
        return {};
    ButtonItem* bar = Record(item);
    if (!bar || bar->Changed != -1)
        return {};
    const QString file = bar->CmdExpanded;

    const std::vector<Node> children = item->childNodes();
    cStringArray lines;
    lines.AddItem(QStringLiteral("Buttoncount=") + QString::number(children.size()));
    int n = 0;
    for (const Node& child : children) {
        if (Progress)
            Progress->Increase();
        const QString number = QString::number(++n);
        const ButtonItem* r = Record(child);
        if (!r)
            continue; // a tree item without a record: its position stays empty
        const std::pair<const char*, const QString*> fields[] = {
            {"button", &r->Button}, {"cmd", &r->Cmd},       {"param", &r->Param},
            {"path", &r->Path},     {"iconic", &r->Iconic}, {"menu", &r->Menu},
        };
        for (const auto& [name, value] : fields)
            if (!IsAbsent(*value))
                lines.AddItem(QLatin1String(name) + number + QLatin1Char('=') + QuoteValueIfNeeded(*value));
    }

    // Rewriting the section in place keeps it where it was in the file, and
    // the flush makes it one replacement of the whole file.
    if (auto written = Profile->WriteSection(kSection, lines.ToString(), file); !written)
        return written;
    if (auto flushed = Profile->Flush(); !flushed)
        return flushed;
    bar->Changed = 0;
    return {};
}

namespace {

bool IsSubBarTag(const Node& node)
{
    return node->tag().toString().compare(TagSubBar, Qt::CaseInsensitive) == 0;
}

} // namespace

Node cButtonBars::FindBarNode(const QString& strFile)
{
    if (m_barLookupDepth > 0) {
        const auto hit = m_barLookup.constFind(strFile.toCaseFolded());
        if (hit == m_barLookup.constEnd())
            return {};
        const Node& node = *hit;
        const ButtonItem* r = node->isValid() && IsSubBarTag(node) ? Record(node) : nullptr;
        if (r && r->CmdExpanded.compare(strFile, Qt::CaseInsensitive) == 0)
            return node;
        // The item changed since the table was made: the scan below knows.
    }
    for (const Node& node : m_tree.nodes()) {
        if (!IsSubBarTag(node))
            continue;
        const ButtonItem* r = Record(node);
        if (r && r->CmdExpanded.compare(strFile, Qt::CaseInsensitive) == 0)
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
                const QString folded = r->CmdExpanded.toCaseFolded();
                if (!m_bars.m_barLookup.contains(folded))
                    m_bars.m_barLookup.insert(folded, node);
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
        if (!IsBarFile(p) || !FileExists(p) || p.compare(mstrMainBarFile, Qt::CaseInsensitive) == 0)
            continue;
        if (FindBarNode(p))
            continue;
        child->setTag(TagSubBar);
        m_barLookup.insert(p.toCaseFolded(), child);
        ReadButtonBar(p, child);
    }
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
