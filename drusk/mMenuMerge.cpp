// The three-way merge of a menu file: the menu as read, the tree and the
// file as another program left it, merged as one document whose containers
// are the menus (POPUP; END_POPUP is no entry). Our entries are known by the
// nodes they stand for; only the other program's are paired, by content and
// likeness. An item's caption and command merge one by one.
#include "drusk/mMenuFile.h"

#include "common/mEntryMerge.h"
#include "common/mLanguage.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace drusk {

namespace {

constexpr int kRootText = 500;          // "Total Commander Main Menu"
constexpr int kStartMenuText = 501;     // "STARTMENU"
constexpr int kHelpBreakText = 502;     // "Help_Break"
constexpr int kCommandLabelText = 3733; // "command"

// A likeness's parts are capped, so that a caption of megabytes never
// weighs as much as being known.
constexpr int kMostPart = 1 << 20;

// The kind the merge knows an entry by: a block's header is the comment
// line it reads as (";..." first in a run of comments is a header, after
// another comment a line).
QChar MergeKind(QChar kind)
{
    return kind == u'B' ? QChar(u'c') : kind;
}

// A comment's text as its line holds it after the ";".
QString CommentText(const auto& sig)
{
    if (sig.Kind != u'B')
        return sig.Text;
    return sig.Text.isEmpty() ? QStringLiteral("...") : QStringLiteral("... ") + sig.Text;
}

// One version as the merge reads it: its entries but END_POPUP, each with
// its menu, its depth, its text and fields, and for a menu what it holds.
struct MenuVersion {
    std::vector<int> At;     // by merge entry: its entry (line) in the version
    std::vector<int> MergeOf; // by entry: its merge entry, -1 for END_POPUP
    std::vector<int> Close;  // by merge entry: a menu's END_POPUP entry, -1 for others
    std::vector<int> Depth;  // the menus it is in
    std::vector<QChar> Kind;
    std::vector<size_t> Content; // a menu's: what it holds, in no order
    std::vector<std::vector<size_t>> Held; // a menu's: its entries' text hashes, sorted
    MergeVersion Merge;
};

template <class Entries>
MenuVersion VersionOf(const Entries& entries)
{
    MenuVersion v;
    const size_t n = entries.size();
    v.MergeOf.assign(n, -1);
    std::vector<int> open;
    for (size_t k = 0; k < n; ++k) {
        const auto& sig = entries[k].Sig;
        if (sig.Kind == u'E') {
            if (!open.empty()) {
                v.Close[size_t(open.back())] = int(k);
                open.pop_back();
            }
            continue;
        }
        const int m = int(v.At.size());
        v.MergeOf[k] = m;
        v.At.push_back(int(k));
        v.Close.push_back(-1);
        v.Merge.Parent.push_back(open.empty() ? -1 : open.back());
        v.Depth.push_back(int(open.size()));
        v.Kind.push_back(MergeKind(sig.Kind));
        if (sig.Kind == u'P')
            open.push_back(m);
    }
    const size_t count = v.At.size();
    v.Content.assign(count, 0);
    v.Held.resize(count);
    v.Merge.Texts.resize(qsizetype(count));
    v.Merge.Fields.resize(count);
    // Last first: a menu's text holds what it holds.
    for (size_t m = count; m-- > 0;) {
        const auto& sig = entries[size_t(v.At[m])].Sig;
        const QChar kind = v.Kind[m];
        QString text;
        switch (kind.unicode()) {
        case u'P':
            text = QStringLiteral("P\x1f") + sig.Text + QChar(0x1f) + QString::number(v.Content[m], 16);
            v.Merge.Fields[m] = QStringList{sig.Text};
            std::sort(v.Held[m].begin(), v.Held[m].end());
            break;
        case u'C':
            text = QStringLiteral("C\x1f") + sig.Text + QChar(0x1f) + sig.Identity;
            v.Merge.Fields[m] = QStringList{sig.Text, sig.Identity};
            break;
        case u'c':
            text = QStringLiteral("c\x1f") + CommentText(sig);
            v.Merge.Fields[m] = QStringList{CommentText(sig)};
            break;
        default:
            text = QString(kind);
            v.Merge.Fields[m] = QStringList{text};
        }
        const size_t hash = qHash(text);
        if (const int parent = v.Merge.Parent[m]; parent >= 0) {
            v.Content[size_t(parent)] += (hash | 1) * 0x9E3779B97F4A7C15ull;
            v.Held[size_t(parent)].push_back(hash);
        }
        v.Merge.Texts[qsizetype(m)] = std::move(text);
    }
    return v;
}

// How many entries two sorted lists share.
int Shared(const std::vector<size_t>& a, const std::vector<size_t>& b)
{
    int shared = 0;
    for (size_t i = 0, j = 0; i < a.size() && j < b.size();) {
        if (a[i] < b[j]) {
            ++i;
        } else if (b[j] < a[i]) {
            ++j;
        } else {
            ++shared;
            ++i;
            ++j;
        }
    }
    return shared;
}

} // namespace

QString MenuDocument::SeenAs(const Signature& sig) const
{
    switch (sig.Kind.unicode()) {
    case u'P':
    case u'C': return sig.Text;
    case u'S': return Settings.SeparatorCaption;
    case u'M': return GetResourceString(kStartMenuText);
    case u'H': return GetResourceString(kHelpBreakText);
    case u'B':
    case u'c': return QLatin1Char(';') + CommentText(sig);
    }
    return sig.Text;
}

MenuDocument::MenuMerge MenuDocument::MergeMenus(const std::vector<ReadEntry>& base, const std::vector<Entry>& ours,
                                                 const std::vector<Entry>& theirs,
                                                 const QHash<QString, bool>& answers) const
{
    const MenuVersion b = VersionOf(base);
    const MenuVersion o = VersionOf(ours);
    const MenuVersion t = VersionOf(theirs);
    const auto sigOf = [&](MergeSide side, int m) -> const Signature& {
        switch (side) {
        case MergeSide::Base: return base[size_t(b.At[size_t(m)])].Sig;
        case MergeSide::Ours: return ours[size_t(o.At[size_t(m)])].Sig;
        default: return theirs[size_t(t.At[size_t(m)])].Sig;
        }
    };
    const auto versionOf = [&](MergeSide side) -> const MenuVersion& {
        return side == MergeSide::Base ? b : side == MergeSide::Ours ? o : t;
    };

    MergeInput in;
    in.Base = b.Merge;
    in.Ours = o.Merge;
    in.Theirs = t.Merge;
    in.Known = OursKnown::Given;
    // Our entries are those their nodes came from; a node's origin of
    // another kind (never expected) makes it new.
    in.OursBase.assign(o.At.size(), -1);
    for (size_t m = 0; m < o.At.size(); ++m) {
        const int origin = ours[size_t(o.At[m])].Origin;
        if (origin < 0 || size_t(origin) >= base.size())
            continue;
        const int mb = b.MergeOf[size_t(origin)];
        if (mb >= 0 && b.Kind[size_t(mb)] == o.Kind[m])
            in.OursBase[m] = mb;
    }
    // The other program's entries: an item known by its caption or its
    // command, a menu by its caption or what it holds (of menus alike, the
    // one that kept more of its entries is the more like), wherever they
    // stand; any entry of its kind between the same neighbours in the same
    // menu is that entry changed (the merge holds alike alone to one menu).
    in.Likeness = [&](int mb, MergeSide side, int ms) {
        const MenuVersion& v = versionOf(side);
        if (b.Kind[size_t(mb)] != v.Kind[size_t(ms)])
            return 0;
        const Signature& x = sigOf(MergeSide::Base, mb);
        const Signature& y = sigOf(side, ms);
        const int like = 1 + std::min(TextLikeness(CommentText(x), CommentText(y)), kMostPart);
        switch (b.Kind[size_t(mb)].unicode()) {
        case u'P': {
            const int shared = std::min(Shared(b.Held[size_t(mb)], v.Held[size_t(ms)]), kMostPart);
            const bool known = x.Text == y.Text
                            || (!b.Held[size_t(mb)].empty() && b.Content[size_t(mb)] == v.Content[size_t(ms)]);
            return (known ? kStrongLikeness : 0) + like + shared;
        }
        case u'C': {
            const bool command = !x.Identity.isEmpty() && x.Identity == y.Identity;
            return (x.Text == y.Text || command ? kStrongLikeness : 0) + like + (command ? 1 : 0);
        }
        case u'c': return like;
        default: return 1;
        }
    };
    in.Keys = [&](MergeSide side, int m, std::vector<size_t>& keys) {
        const MenuVersion& v = versionOf(side);
        const Signature& sig = sigOf(side, m);
        switch (v.Kind[size_t(m)].unicode()) {
        case u'P':
            keys.push_back(qHash(sig.Text, 0x50));
            if (!v.Held[size_t(m)].empty())
                keys.push_back(v.Content[size_t(m)]);
            break;
        case u'C':
            keys.push_back(qHash(sig.Text, 0x43));
            if (!sig.Identity.isEmpty())
                keys.push_back(qHash(sig.Identity, 0x49));
            break;
        default: keys.push_back(qHash(v.Merge.Texts[m]));
        }
    };
    const MergeResult result = MergeDocuments(in);

    MenuMerge out;
    // The menus an entry stands in, as the question names them.
    const auto pathOf = [&](MergeSide side, int m) {
        const MenuVersion& v = versionOf(side);
        QStringList menus;
        for (int menu = v.Merge.Parent[size_t(m)]; menu >= 0; menu = v.Merge.Parent[size_t(menu)])
            menus.prepend(sigOf(side, menu).Text);
        return menus.join(QStringLiteral(" > "));
    };
    // Where a side put an entry it moved: its menu (empty: the one it was
    // read in; the menu bar by the root's caption) and its place there.
    const auto placeOf = [&](MergeSide side, int m, int mb) {
        const MenuVersion& v = versionOf(side);
        const int parent = v.Merge.Parent[size_t(m)];
        int at = 1;
        for (int k = m - 1; k > parent; --k)
            if (v.Merge.Parent[size_t(k)] == parent)
                ++at;
        const int readIn = b.Merge.Parent[size_t(mb)];
        const bool same = parent < 0 ? readIn < 0
                        : side == MergeSide::Ours ? readIn >= 0 && result.OursBase[size_t(parent)] == readIn
                                                  : readIn >= 0 && result.TheirsBase[size_t(parent)] == readIn;
        QString in;
        if (!same)
            in = parent < 0 ? GetResourceString(kRootText) : pathOf(side, m);
        return std::pair<QString, int>{in, at};
    };
    const auto entryOf = [&](MergeSide side, int m) -> const Entry& {
        return side == MergeSide::Ours ? ours[size_t(o.At[size_t(m)])] : theirs[size_t(t.At[size_t(m)])];
    };
    // What else tells an item's version from the other's: its command, as
    // the line names it.
    const auto detailOf = [&](MergeSide side, int m, const Signature& other) {
        const Entry& entry = entryOf(side, m);
        if (entry.Sig.Kind != u'C' || entry.Sig.Identity == other.Identity)
            return QString();
        return QStringLiteral(", ") + GetResourceString(kCommandLabelText) + QStringLiteral(" \"")
             + GetMenuItemCommand(TrimBlanksAndTabs(entry.Text)) + QLatin1Char('"');
    };
    std::vector<bool> oursTaken(result.Clashes.size(), true);
    for (size_t c = 0; c < result.Clashes.size(); ++c) {
        const MergeClash& clash = result.Clashes[c];
        const Signature& read = sigOf(MergeSide::Base, clash.Base);
        MenuClash mc;
        mc.Path = pathOf(MergeSide::Base, clash.Base);
        mc.Name = read.Kind == u'S' ? Settings.SeparatorCaption : read.Kind == u'P' || read.Kind == u'C' ? read.Text : SeenAs(read);
        // Moved apart and no field asked about: the answer decides the place
        // alone, every field merges either way, so the question names the
        // moves only.
        const bool placeOnly = clash.PlaceClash && clash.Fields == 0;
        const unsigned shown = placeOnly ? ~unsigned(EntryChanged) : ~0u;
        mc.OursDid = clash.OursDid & shown;
        mc.TheirsDid = clash.TheirsDid & shown;
        // The command shown where it is asked about, or where the answer
        // takes a whole version (a removal against a change or a move).
        const bool commandAsked = (clash.Fields & FieldBit(1)) != 0 || (clash.Fields == 0 && !placeOnly);
        if (clash.Ours >= 0) {
            const Signature& sig = sigOf(MergeSide::Ours, clash.Ours);
            mc.Ours = SeenAs(sig);
            if (commandAsked)
                mc.OursDetail = detailOf(MergeSide::Ours, clash.Ours,
                                         clash.Theirs >= 0 ? sigOf(MergeSide::Theirs, clash.Theirs) : read);
            if (clash.OursDid & EntryMoved)
                std::tie(mc.OursPlace, mc.OursAt) = placeOf(MergeSide::Ours, clash.Ours, clash.Base);
        }
        if (clash.Theirs >= 0) {
            const Signature& sig = sigOf(MergeSide::Theirs, clash.Theirs);
            mc.Theirs = SeenAs(sig);
            if (commandAsked)
                mc.TheirsDetail = detailOf(MergeSide::Theirs, clash.Theirs,
                                           clash.Ours >= 0 ? sigOf(MergeSide::Ours, clash.Ours) : read);
            if (clash.TheirsDid & EntryMoved)
                std::tie(mc.TheirsPlace, mc.TheirsAt) = placeOf(MergeSide::Theirs, clash.Theirs, clash.Base);
        }
        oursTaken[c] = answers.value(mc.Key(), true);
        out.Clashes.push_back(std::move(mc));
    }

    // The merged document, each menu followed by what it holds and its
    // END_POPUP; an entry at another depth than its version has it takes
    // its new indentation, and the line read is no longer its text.
    const std::vector<MergedEntry> merged = MergedEntries(result, [&](int c) { return oursTaken[size_t(c)]; });
    std::vector<int> oursOfBase(b.At.size(), -1);
    for (size_t m = 0; m < result.OursBase.size(); ++m)
        if (result.OursBase[m] >= 0)
            oursOfBase[size_t(result.OursBase[m])] = int(m);
    const auto relevel = [this](Entry& entry, int level) {
        const QChar kind = entry.Sig.Kind;
        if (entry.Sig.Level == level)
            return;
        const bool indented = kind == u'P' || kind == u'C' || kind == u'S' || kind == u'M' || kind == u'E'
                           || ((kind == u'B' || kind == u'c') && m_IndentComments != 0);
        const QString indent = IndentOf(entry.Sig.Level);
        if (indented && entry.Text.startsWith(indent))
            entry.Text = IndentOf(level) + entry.Text.mid(indent.size());
        entry.Sig.Level = level;
        entry.AsRead = -1;
        if (kind == u'P')
            entry.BlankBefore = level == 0;
    };
    out.Merged.reserve(merged.size() + merged.size() / 4);
    std::vector<int> depth(merged.size(), 0);
    // The menus open, innermost last: (merged entry, its END_POPUP's entry).
    std::vector<std::pair<int, Entry>> open;
    const auto closeTo = [&](int parent) {
        while (!open.empty() && open.back().first != parent) {
            out.Merged.push_back(std::move(open.back().second));
            open.pop_back();
        }
    };
    for (size_t i = 0; i < merged.size(); ++i) {
        const MergedEntry& e = merged[i];
        closeTo(e.Parent);
        depth[i] = e.Parent < 0 ? 0 : depth[size_t(e.Parent)] + 1;
        const MenuVersion& v = versionOf(e.Side);
        Entry entry = entryOf(e.Side, e.Index);
        // A comment's depth below its menu (a block's lines stand a level
        // deeper) goes with it.
        const int level = depth[i] + entry.Sig.Level - v.Depth[size_t(e.Index)];
        if (e.Other >= 0 && e.FromOther != 0 && entry.Sig.Kind == u'C') {
            // Caption and command from different versions: the line anew.
            const Entry& other = entryOf(e.Side == MergeSide::Ours ? MergeSide::Theirs : MergeSide::Ours, e.Other);
            const Entry& captionFrom = (e.FromOther & FieldBit(0)) ? other : entry;
            const Entry& commandFrom = (e.FromOther & FieldBit(1)) ? other : entry;
            Entry made = entry;
            made.Sig.Text = captionFrom.Sig.Text;
            made.Sig.Identity = commandFrom.Sig.Identity;
            made.Command = commandFrom.Command;
            made.Text = IndentOf(entry.Sig.Level) + QStringLiteral("MENUITEM \"") + made.Sig.Text + QStringLiteral("\", ")
                      + GetMenuItemCommand(TrimBlanksAndTabs(commandFrom.Text));
            made.Raw = -1;
            made.AsRead = -1;
            entry = std::move(made);
        } else if (e.Other >= 0 && e.FromOther != 0) {
            entry = entryOf(e.Side == MergeSide::Ours ? MergeSide::Theirs : MergeSide::Ours, e.Other);
        }
        // The node of ours it stands for.
        const int ourIndex = e.Side == MergeSide::Ours ? e.Index
                           : e.Other >= 0              ? e.Other
                           : e.Base >= 0               ? oursOfBase[size_t(e.Base)]
                                                       : -1;
        entry.Node = ourIndex >= 0 ? ours[size_t(o.At[size_t(ourIndex)])].Node : platform::ui::Node();
        entry.Origin = -1;
        relevel(entry, level);
        if (entry.Sig.Kind == u'P') {
            const int close = v.Close[size_t(e.Index)];
            Entry end = close >= 0 ? (e.Side == MergeSide::Ours ? ours[size_t(close)] : theirs[size_t(close)])
                                   : Entry{Signature{u'E', entry.Sig.Level}, -1,
                                           IndentOf(entry.Sig.Level) + QStringLiteral("END_POPUP"), {}};
            end.Node.reset();
            relevel(end, level);
            const bool empty = i + 1 >= merged.size() || merged[i + 1].Parent != int(i);
            end.BlankAfter = empty && end.BlankAfter;
            out.Merged.push_back(std::move(entry));
            open.emplace_back(int(i), std::move(end));
            continue;
        }
        out.Merged.push_back(std::move(entry));
    }
    closeTo(-1);
    return out;
}

} // namespace drusk
