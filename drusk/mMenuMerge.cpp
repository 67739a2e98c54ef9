// The three-way merge of a menu file: the menu as read, the tree and the
// file as another program left it, merged level by level, each entry known
// wherever either side moved it, also into another menu.
#include "drusk/mMenuFile.h"

#include "common/mEntryMergeLegacy.h"
using namespace legacymerge;
#include "common/mLanguage.h"

#include <QHash>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace drusk {

namespace {

constexpr int kStartMenuText = 501;     // "STARTMENU"
constexpr int kHelpBreakText = 502;     // "Help_Break"
constexpr int kCommandLabelText = 3733; // "command"

// What the merge numbers entries by: an entry but a menu by its kind, text
// and command, a menu by its caption's number and those of its entries (the
// caption's place -1 for what it holds alone).
struct LeafKey {
    QChar Kind;
    QString Text;
    QString Identity;
    bool operator==(const LeafKey&) const = default;
};
size_t qHash(const LeafKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.Kind, key.Text, key.Identity);
}
struct MenuKey {
    std::vector<int> Numbers;
    bool operator==(const MenuKey&) const = default;
};
size_t qHash(const MenuKey& key, size_t seed = 0)
{
    return qHashRange(key.Numbers.begin(), key.Numbers.end(), seed);
}

// A menu a side does not hold: a level it has no entries in.
constexpr int kNone = -2;

// The ways of pairing an entry a side took out of its menu with one it put
// into another, most telling first: the same entry, its caption, a
// command's identity, what a menu holds.
constexpr int kPairings = 4;
// Those a menu is known by.
constexpr int kMenuPairings[] = {0, 1, 3};

} // namespace

QString MenuDocument::SeenAs(const Entry& entry) const
{
    switch (entry.Sig.Kind.unicode()) {
    case u'P':
    case u'C': return entry.Sig.Text;
    case u'S': return Settings.SeparatorCaption;
    case u'M': return GetResourceString(kStartMenuText);
    case u'H': return GetResourceString(kHelpBreakText);
    case u'B': return QStringLiteral(";... ") + entry.Sig.Text;
    case u'c': return QLatin1Char(';') + entry.Sig.Text;
    }
    return entry.Sig.Text;
}

MenuDocument::MenuMerge MenuDocument::MergeMenus(const std::vector<ReadEntry>& base, const std::vector<Entry>& ours,
                                                 const std::vector<Entry>& theirs,
                                                 const QHash<QString, bool>& answers) const
{
    // Every entry of the three versions gets a number: equal numbers for
    // equal entries, a menu's number standing for its caption and everything
    // in it. Levels are left out: where an entry stands tells its level.
    QHash<LeafKey, int> leaves;
    QHash<MenuKey, int> menus;
    int numbers = 0;
    const auto numberOf = [&numbers](auto& table, auto key) {
        const auto it = table.constFind(key);
        if (it != table.cend())
            return *it;
        table.insert(std::move(key), numbers);
        return numbers++;
    };
    // Each list at an entry's first line (a menu's POPUP line); -1 elsewhere.
    struct Side {
        std::vector<const Signature*> sig;
        std::vector<int> end;     // its last line (a menu's END_POPUP)
        std::vector<int> id;      // its number
        std::vector<int> caption; // a menu's caption's number
        std::vector<int> inside;  // the number of what a menu holds
        std::vector<int> parent;  // the menu it is in; -1 for the menu bar
        std::vector<int> prev;    // the entry before it in its menu
        std::vector<int> next;    // the entry after it in its menu
    };
    const auto sideOf = [&](const auto& entries) {
        Side side;
        const size_t n = entries.size();
        side.sig.reserve(n);
        for (const auto& entry : entries)
            side.sig.push_back(&entry.Sig);
        for (std::vector<int>* list :
             {&side.end, &side.id, &side.caption, &side.inside, &side.parent, &side.prev, &side.next})
            list->assign(n, -1);
        // The menus open at this point, each with the numbers of its
        // entries after a place for its caption's, and the last entry of
        // each level open (the menu bar's first).
        std::vector<std::pair<int, std::vector<int>>> open;
        std::vector<int> last{-1};
        const auto append = [&](int id) {
            if (!open.empty())
                open.back().second.push_back(id);
        };
        const auto begin = [&](int k) {
            side.parent[size_t(k)] = open.empty() ? -1 : open.back().first;
            side.prev[size_t(k)] = last.back();
            if (last.back() >= 0)
                side.next[size_t(last.back())] = k;
            last.back() = k;
        };
        for (int k = 0; k < int(n); ++k) {
            const Signature& sig = *side.sig[size_t(k)];
            if (sig.Kind == u'P') {
                begin(k);
                side.caption[size_t(k)] = numberOf(leaves, LeafKey{sig.Kind, sig.Text, QString()});
                open.emplace_back(k, std::vector<int>{-1});
                last.push_back(-1);
            } else if (sig.Kind == u'E') {
                if (open.empty())
                    continue;
                auto [first, inside] = std::move(open.back());
                open.pop_back();
                last.pop_back();
                side.end[size_t(first)] = k;
                side.inside[size_t(first)] = numberOf(menus, MenuKey{inside});
                inside.front() = side.caption[size_t(first)];
                side.id[size_t(first)] = numberOf(menus, MenuKey{std::move(inside)});
                append(side.id[size_t(first)]);
            } else {
                begin(k);
                side.end[size_t(k)] = k;
                // A block's header is the comment line it reads as: a line
                // of a block that comes first in a run of comments reads
                // as the header, one after a header as a line.
                side.id[size_t(k)] = numberOf(
                    leaves, sig.Kind == u'B' ? LeafKey{u'c', sig.Text.isEmpty() ? QStringLiteral("...")
                                                                                 : QStringLiteral("... ") + sig.Text,
                                                       QString()}
                                             : LeafKey{sig.Kind, sig.Text, sig.Identity});
                append(side.id[size_t(k)]);
            }
        }
        return side;
    };
    const Side sides[3] = {sideOf(base), sideOf(ours), sideOf(theirs)};
    const Side& b = sides[0];
    const Side& o = sides[1];
    const Side& t = sides[2];
    // How often each version holds each entry, wherever it stands.
    std::vector<int> copies[3];
    for (int v = 0; v < 3; ++v) {
        copies[v].assign(size_t(numbers), 0);
        for (const int id : sides[v].id)
            if (id >= 0)
                ++copies[v][size_t(id)];
    }
    // What an entry is known by in one way of pairing; -1 for nothing (a
    // separator is like every other).
    const auto keyOf = [&](int way, const Side& side, int k) {
        const Signature& sig = *side.sig[size_t(k)];
        if (side.end[size_t(k)] < 0 || sig.Kind == u'S')
            return -1;
        switch (way) {
        case 0: return side.id[size_t(k)];
        case 1:
            return sig.Kind == u'P'   ? side.caption[size_t(k)]
                 : sig.Kind == u'C' ? numberOf(leaves, LeafKey{sig.Kind, sig.Text, QString()})
                                    : -1;
        case 2:
            return sig.Kind == u'C' && !sig.Identity.isEmpty()
                     ? numberOf(leaves, LeafKey{QLatin1Char('#'), sig.Identity, QString()})
                     : -1;
        default: return sig.Kind == u'P' && side.end[size_t(k)] > k + 1 ? side.inside[size_t(k)] : -1;
        }
    };
    // Per side (0: ours, 1: theirs), the entries very like (by caption,
    // command or contents) an entry of the other version that is not held
    // there as often: an entry as read like one the side holds more often
    // than read, a side's entry like one as read the side holds less often,
    // where the other version has at least as many such entries alike.
    // Such an entry may be that one, wherever it stands: never take it for
    // another entry changed merely by its place. Only the entries a version
    // holds more often than the other are marked: likeness weighs no other.
    std::vector<char> likeElsewhere[2][2]; // [side][0: by entry as read, 1: by side's entry]
    for (int s = 0; s < 2; ++s) {
        const Side& side = sides[s + 1];
        const std::vector<int>& onSide = copies[s + 1];
        const Side* const of[2] = {&b, &side};
        std::vector<int> spare[2]; // the entries as read, the side's
        for (int k = 0; k < int(b.sig.size()); ++k)
            if (const int id = b.id[size_t(k)]; id >= 0 && copies[0][size_t(id)] > onSide[size_t(id)])
                spare[0].push_back(k);
        for (int k = 0; k < int(side.sig.size()); ++k)
            if (const int id = side.id[size_t(k)]; id >= 0 && onSide[size_t(id)] > copies[0][size_t(id)])
                spare[1].push_back(k);
        // How many of them each version has by each key: an entry is one
        // of the other version's only where that version has as many.
        std::unordered_map<int, int> keys[2];
        for (int v = 0; v < 2; ++v)
            for (const int k : spare[v])
                for (int way = 1; way < kPairings; ++way)
                    if (const int key = keyOf(way, *of[v], k); key >= 0)
                        ++keys[v][key];
        for (int v = 0; v < 2; ++v) {
            likeElsewhere[s][v].assign(of[v]->sig.size(), 0);
            for (const int k : spare[v])
                for (int way = 1; way < kPairings && !likeElsewhere[s][v][size_t(k)]; ++way)
                    if (const int key = keyOf(way, *of[v], k); key >= 0) {
                        const auto other = keys[1 - v].find(key);
                        likeElsewhere[s][v][size_t(k)] = other != keys[1 - v].end() && keys[v][key] <= other->second;
                    }
        }
    }
    // The entries of a level: those of one menu (its first line) or of the
    // menu bar (-1); none in a menu the side does not hold.
    const auto units = [](const Side& side, int menu) {
        std::vector<int> out;
        if (menu == kNone)
            return out;
        const int last = menu < 0 ? int(side.sig.size()) : side.end[size_t(menu)];
        for (int k = menu + 1; k < last;) {
            if (side.end[size_t(k)] < 0)
                break;
            out.push_back(k);
            k = side.end[size_t(k)] + 1;
        }
        return out;
    };
    const auto texts = [](const Side& side, const std::vector<int>& at) {
        QStringList out;
        out.reserve(qsizetype(at.size()));
        for (const int k : at)
            out << QString::number(side.id[size_t(k)]);
        return out;
    };
    // The level a side's entry stands at: its menu's, one deeper.
    const auto levelOf = [](const Side& side, int k) {
        const int menu = side.parent[size_t(k)];
        return menu < 0 ? 0 : side.sig[size_t(menu)]->Level + 1;
    };
    // The menus an entry as read is in, as the question names them.
    const auto pathOf = [&](int kb) {
        QStringList menus;
        for (int menu = b.parent[size_t(kb)]; menu >= 0; menu = b.parent[size_t(menu)])
            menus.prepend(b.sig[size_t(menu)]->Text);
        return menus.join(QStringLiteral(" > "));
    };

    // The levels merged, by the menu as read (-1: the menu bar), each with
    // the sides' menus it was merged with; a level is merged once for the
    // pairing below and again only where those menus changed.
    struct LevelMerge {
        int ours = kNone;
        int theirs = kNone;
        std::vector<int> bu, ou, tu;
        MergeResult result;
        std::vector<int> clashAt;     // by entry of bu: its clash, -1 none (made when first asked)
        std::vector<char> oursListed; // by entry of ou: whether a slot holds it (made when first asked)
    };
    std::unordered_map<int, LevelMerge> levels;
    // Entries as read left out of their level's merge: the other side's
    // version stands there as that side has it; and the menus as read
    // merged however few sides changed them, so that the merge comes to it.
    std::vector<char> leftOut(b.sig.size(), 0);
    std::vector<char> toMerge(b.sig.size(), 0);
    // The numbers of the entries a menu holds (not those in its menus),
    // sorted; made once a menu.
    std::unordered_map<const Side*, std::unordered_map<int, std::vector<int>>> heldIds;
    const auto heldBy = [&](const Side& side, int menu) -> const std::vector<int>& {
        auto& bySide = heldIds[&side];
        const auto it = bySide.find(menu);
        if (it != bySide.end())
            return it->second;
        std::vector<int> ids;
        for (const int k : units(side, menu))
            ids.push_back(side.id[size_t(k)]);
        std::sort(ids.begin(), ids.end());
        return bySide.emplace(menu, std::move(ids)).first->second;
    };
    // How many entries two menus both hold.
    const auto sharedEntries = [&](const Side& x, int kx, const Side& y, int ky) {
        const std::vector<int>& a = heldBy(x, kx);
        const std::vector<int>& c = heldBy(y, ky);
        int shared = 0;
        for (size_t i = 0, j = 0; i < a.size() && j < c.size();) {
            if (a[i] < c[j]) {
                ++i;
            } else if (c[j] < a[i]) {
                ++j;
            } else {
                ++shared;
                ++i;
                ++j;
            }
        }
        return shared;
    };
    const auto mergeLevel = [&](int mb, int mo, int mt) -> LevelMerge& {
        if (const auto it = levels.find(mb); it != levels.end() && it->second.ours == mo && it->second.theirs == mt)
            return it->second;
        LevelMerge& level = levels[mb];
        level = LevelMerge{};
        level.ours = mo;
        level.theirs = mt;
        level.bu = units(b, mb);
        std::erase_if(level.bu, [&](int k) { return leftOut[size_t(k)] != 0; });
        level.ou = units(o, mo);
        level.tu = units(t, mt);
        const std::vector<int>& bu = level.bu;
        const std::vector<int>& ou = level.ou;
        const std::vector<int>& tu = level.tu;
        // An entry is known by its kind and either its caption, what a menu
        // holds (an empty one holds nothing to know it by) or a command's
        // identity wherever it stands; one of its kind between the same
        // neighbours is that entry changed.
        const auto alike = [&](int i, MergeSide s, int j) {
            const Side& side = s == MergeSide::Ours ? o : t;
            const int kb = bu[size_t(i)];
            const int ks = (s == MergeSide::Ours ? ou : tu)[size_t(j)];
            const Signature& x = *b.sig[size_t(kb)];
            const Signature& y = *side.sig[size_t(ks)];
            if (x.Kind != y.Kind)
                return 0;
            // Content pairs first, across the menus too: an entry as read
            // that the side holds as often elsewhere is there, and a side's
            // entry held as read as often is that entry; neither is another
            // entry changed. (An empty menu holds nothing to know it by.)
            const int u = b.id[size_t(kb)];
            const int v = side.id[size_t(ks)];
            const std::vector<int>& onSide = copies[s == MergeSide::Ours ? 1 : 2];
            const bool xHolds = x.Kind != u'P' || b.end[size_t(kb)] > kb + 1;
            const bool yHolds = y.Kind != u'P' || side.end[size_t(ks)] > ks + 1;
            if (u != v
                && ((xHolds && copies[0][size_t(u)] <= onSide[size_t(u)])
                    || (yHolds && onSide[size_t(v)] <= copies[0][size_t(v)])))
                return 0;
            const bool known = x.Text == y.Text
                               || (x.Kind == u'P' && b.end[size_t(kb)] > kb + 1
                                   && b.inside[size_t(kb)] == side.inside[size_t(ks)])
                               || (x.Kind == u'C' && !x.Identity.isEmpty() && x.Identity == y.Identity);
            // Nor is either another entry changed where one of them is very
            // like an entry elsewhere: by its place only, it is not known.
            const int si = s == MergeSide::Ours ? 0 : 1;
            if (!known && (likeElsewhere[si][0][size_t(kb)] || likeElsewhere[si][1][size_t(ks)]))
                return 0;
            // Of menus alike by their captions, the one that kept more of
            // its entries is the more like: two menus of one caption are
            // told apart by what they hold.
            const int kept = x.Kind == u'P' ? sharedEntries(b, kb, side, ks) : 0;
            return (known ? kStrongLikeness : 0) + 1 + TextLikeness(x.Text, y.Text) + kept;
        };
        // What an entry is known by, for a level too long to weigh every pair:
        // its kind with its caption, a command's identity, a menu's contents.
        const auto keysOf = [&](MergeSide s, int i, std::vector<size_t>& keys) {
            const Side& side = s == MergeSide::Base ? b : s == MergeSide::Ours ? o : t;
            const int k = (s == MergeSide::Base ? bu : s == MergeSide::Ours ? ou : tu)[size_t(i)];
            const Signature& x = *side.sig[size_t(k)];
            keys.push_back(qHash(x.Text, x.Kind.unicode()));
            if (x.Kind == u'C' && !x.Identity.isEmpty())
                keys.push_back(qHash(x.Identity, 0x10000u + x.Kind.unicode()));
            if (x.Kind == u'P' && side.end[size_t(k)] > k + 1)
                keys.push_back((size_t(side.inside[size_t(k)]) + 0x20000u) * 0x9E3779B97F4A7C15ull);
        };
        level.result = MergeEntries(texts(b, bu), texts(o, ou), texts(t, tu), alike, false, keysOf);
        return level;
    };

    // Identity across the menus. Each side's entries are paired with the
    // entries as read level by level, as the level merge pairs them (a menu
    // paired is paired inside). What a level leaves unpaired on a side, an
    // entry the side took out of its menu and one it put into another, is
    // paired across the menus by what the entry is known by; a menu paired
    // so is paired inside too. A menu left unpaired is opened (its entries
    // paired one by one) once nothing else pairs: first those no menu of
    // the other version may still be (a menu only one holds, made or
    // removed), then all.
    const int nb = int(b.sig.size());
    const Side* const bySide[2] = {&o, &t}; // 0: ours, 1: theirs
    std::vector<int> pairB[2];              // by entry as read: the side's entry, -1 none
    std::vector<int> pairS[2];              // by side's entry: the entry as read, -1 none
    std::vector<char> crossed[2];           // by entry as read: paired in another menu than its own
    std::vector<char> levelDone[2];         // by menu as read + 1: its level paired on that side
    std::vector<int> basePool[2];           // entries as read a side has not in their level
    std::vector<int> sidePool[2];           // a side's entries not in their level as read
    std::vector<char> baseOpened[2];
    std::vector<char> sideOpened[2];
    for (int s = 0; s < 2; ++s) {
        const size_t ns = bySide[s]->sig.size();
        pairB[s].assign(size_t(nb), -1);
        pairS[s].assign(ns, -1);
        crossed[s].assign(size_t(nb), 0);
        levelDone[s].assign(size_t(nb) + 1, 0);
        baseOpened[s].assign(size_t(nb), 0);
        sideOpened[s].assign(ns, 0);
    }
    bool anyCrossed = false;
    std::vector<int> pending; // menus as read newly paired on a side
    const auto pairUp = [&](int s, int kb, int ks, bool across) {
        pairB[s][size_t(kb)] = ks;
        pairS[s][size_t(ks)] = kb;
        crossed[s][size_t(kb)] = across;
        anyCrossed = anyCrossed || across;
        if (b.sig[size_t(kb)]->Kind != u'P')
            return;
        pending.push_back(kb);
        if (b.id[size_t(kb)] != bySide[s]->id[size_t(ks)])
            return;
        // The same menu: everything in it is paired line for line.
        for (int d = 1; kb + d <= b.end[size_t(kb)]; ++d)
            if (b.end[size_t(kb + d)] >= 0) {
                pairB[s][size_t(kb + d)] = ks + d;
                pairS[s][size_t(ks + d)] = kb + d;
            }
    };
    const auto sideMenu = [&](int s, int mb) {
        return mb < 0 ? -1 : pairB[s][size_t(mb)] >= 0 ? pairB[s][size_t(mb)] : kNone;
    };
    const auto visit = [&](int mb) {
        const int ms[2] = {sideMenu(0, mb), sideMenu(1, mb)};
        bool need[2];
        for (int s = 0; s < 2; ++s)
            need[s] = ms[s] != kNone && !levelDone[s][size_t(mb + 1)]
                   && (mb < 0 || bySide[s]->id[size_t(ms[s])] != b.id[size_t(mb)]);
        const auto cached = levels.find(mb);
        const bool stale = cached != levels.end() && (cached->second.ours != ms[0] || cached->second.theirs != ms[1]);
        if (!need[0] && !need[1] && !stale)
            return;
        const LevelMerge& level = mergeLevel(mb, ms[0], ms[1]);
        for (int s = 0; s < 2; ++s) {
            if (!need[s])
                continue;
            levelDone[s][size_t(mb + 1)] = 1;
            const std::vector<int>& sideBase = s == 0 ? level.result.OursBase : level.result.TheirsBase;
            const std::vector<int>& su = s == 0 ? level.ou : level.tu;
            std::vector<char> held(level.bu.size(), 0);
            for (size_t j = 0; j < su.size(); ++j) {
                const int i = sideBase[j];
                if (i < 0) {
                    sidePool[s].push_back(su[j]);
                    continue;
                }
                held[size_t(i)] = 1;
                pairUp(s, level.bu[size_t(i)], su[j], false);
            }
            for (size_t i = 0; i < held.size(); ++i)
                if (!held[i])
                    basePool[s].push_back(level.bu[i]);
        }
    };
    // Whether an entry as read and a side's entry stand in menus paired:
    // the level merge had them both and left them apart.
    const auto sameMenu = [&](int s, int kb, int ks) {
        const int mb = b.parent[size_t(kb)];
        const int ms = bySide[s]->parent[size_t(ks)];
        return mb < 0 ? ms < 0 : ms >= 0 && pairB[s][size_t(mb)] == ms;
    };
    // Whether a pool holds an entry still to pair.
    const auto anyLeft = [](const std::vector<int>& pool, const std::vector<int>& pairs,
                            const std::vector<char>& opened) {
        return std::any_of(pool.begin(), pool.end(), [&](int k) { return pairs[size_t(k)] < 0 && !opened[size_t(k)]; });
    };
    const auto pairAcross = [&](int s) {
        const Side& side = *bySide[s];
        if (!anyLeft(basePool[s], pairB[s], baseOpened[s]) || !anyLeft(sidePool[s], pairS[s], sideOpened[s]))
            return false;
        bool paired = false;
        for (int way = 0; way < kPairings; ++way) {
            // The side's entries by key, the first in the file last.
            std::unordered_map<int, std::vector<int>> byKey;
            for (auto it = sidePool[s].rbegin(); it != sidePool[s].rend(); ++it)
                if (pairS[s][size_t(*it)] < 0 && !sideOpened[s][size_t(*it)])
                    if (const int key = keyOf(way, side, *it); key >= 0)
                        byKey[key].push_back(*it);
            if (byKey.empty())
                continue;
            for (const int kb : basePool[s]) {
                if (pairB[s][size_t(kb)] >= 0 || baseOpened[s][size_t(kb)])
                    continue;
                const int key = keyOf(way, b, kb);
                const auto found = key < 0 ? byKey.end() : byKey.find(key);
                if (found == byKey.end())
                    continue;
                std::vector<int>& candidates = found->second;
                // A few looked at at most: entries the level merge left
                // apart are passed over, and many of them alike stay cheap.
                int looked = 0;
                for (size_t c = candidates.size(); c-- > 0 && looked++ < 64;) {
                    const int ks = candidates[c];
                    const bool taken = pairS[s][size_t(ks)] >= 0;
                    if (!taken && sameMenu(s, kb, ks))
                        continue;
                    if (c + 1 == candidates.size())
                        candidates.pop_back();
                    if (taken)
                        continue;
                    pairUp(s, kb, ks, true);
                    paired = true;
                    break;
                }
            }
        }
        return paired;
    };
    const auto openMenus = [&](int s) {
        const Side& side = *bySide[s];
        if (!anyLeft(basePool[s], pairB[s], baseOpened[s]) || !anyLeft(sidePool[s], pairS[s], sideOpened[s]))
            return false;
        const auto menusOf = [](const Side& of, const std::vector<int>& pool, const std::vector<int>& pairs,
                                const std::vector<char>& opened) {
            std::vector<int> out;
            for (const int k : pool)
                if (pairs[size_t(k)] < 0 && !opened[size_t(k)] && of.sig[size_t(k)]->Kind == u'P'
                    && of.end[size_t(k)] > k + 1)
                    out.push_back(k);
            return out;
        };
        std::vector<int> bases = menusOf(b, basePool[s], pairB[s], baseOpened[s]);
        std::vector<int> mine = menusOf(side, sidePool[s], pairS[s], sideOpened[s]);
        if (bases.empty() && mine.empty())
            return false;
        // What the menus not paired are known by, on each version.
        const auto keysOf = [&](const Side& of, const std::vector<int>& pairs) {
            std::unordered_set<int> keys;
            for (int k = 0; k < int(of.sig.size()); ++k)
                if (pairs[size_t(k)] < 0 && of.sig[size_t(k)]->Kind == u'P')
                    for (const int way : kMenuPairings)
                        if (const int key = keyOf(way, of, k); key >= 0)
                            keys.insert(key);
            return keys;
        };
        const std::unordered_set<int> baseKeys = keysOf(b, pairB[s]);
        const std::unordered_set<int> sideKeys = keysOf(side, pairS[s]);
        const auto unmatched = [&](std::vector<int>& list, const Side& of, const std::unordered_set<int>& keys) {
            std::vector<int> out;
            for (const int k : list)
                if (std::none_of(std::begin(kMenuPairings), std::end(kMenuPairings), [&](int way) {
                        const int key = keyOf(way, of, k);
                        return key >= 0 && keys.count(key) > 0;
                    }))
                    out.push_back(k);
            return out;
        };
        std::vector<int> openBases = unmatched(bases, b, sideKeys);
        std::vector<int> openMine = unmatched(mine, side, baseKeys);
        if (openBases.empty() && openMine.empty()) {
            openBases = std::move(bases);
            openMine = std::move(mine);
        }
        for (const int kb : openBases) {
            baseOpened[s][size_t(kb)] = 1;
            for (const int k : units(b, kb))
                basePool[s].push_back(k);
        }
        for (const int ks : openMine) {
            sideOpened[s][size_t(ks)] = 1;
            for (const int k : units(side, ks))
                sidePool[s].push_back(k);
        }
        return true;
    };
    visit(-1);
    for (;;) {
        while (!pending.empty()) {
            const int kb = pending.back();
            pending.pop_back();
            visit(kb);
        }
        const bool oursPaired = pairAcross(0);
        const bool theirsPaired = pairAcross(1);
        if (oursPaired || theirsPaired || !pending.empty())
            continue;
        const bool oursOpened = openMenus(0);
        const bool theirsOpened = openMenus(1);
        if (!oursOpened && !theirsOpened)
            break;
    }

    // The entries as read that a side moved into another menu, and on each
    // side the menus that hold a version of one.
    std::vector<char> involved;
    std::vector<char> holds[2];
    if (anyCrossed) {
        involved.assign(size_t(nb), 0);
        for (int kb = 0; kb < nb; ++kb)
            involved[size_t(kb)] = crossed[0][size_t(kb)] || crossed[1][size_t(kb)];
        for (int s = 0; s < 2; ++s) {
            const Side& side = *bySide[s];
            holds[s].assign(side.sig.size(), 0);
            for (int ks = 0; ks < int(side.sig.size()); ++ks) {
                const int kb = pairS[s][size_t(ks)];
                if (kb < 0 || !involved[size_t(kb)])
                    continue;
                for (int menu = side.parent[size_t(ks)]; menu >= 0 && !holds[s][size_t(menu)];
                     menu = side.parent[size_t(menu)])
                    holds[s][size_t(menu)] = 1;
            }
        }
    }
    // s: 1 ours, 2 theirs.
    const auto involvedAt = [&](int s, int k) {
        if (involved.empty())
            return false;
        const int kb = pairS[s - 1][size_t(k)];
        return kb >= 0 && involved[size_t(kb)];
    };

    MenuMerge out;
    // What tells an item's version from the other's (or, where the other
    // side removed it, from the item as read): its command, named as the
    // line names it.
    const auto detailOf = [&](const Entry& entry, const Signature& other) {
        if (entry.Sig.Kind != u'C' || entry.Sig.Identity == other.Identity)
            return QString();
        return QStringLiteral(", ") + GetResourceString(kCommandLabelText) + QStringLiteral(" \"")
             + GetMenuItemCommand(TrimBlanksAndTabs(entry.Text)) + QLatin1Char('"');
    };
    const auto nameOf = [&](const Side& side, int k) {
        const Signature& sig = *side.sig[size_t(k)];
        return sig.Kind == u'S' ? Settings.SeparatorCaption : sig.Text;
    };

    // Where each entry moved into another menu stands and which version,
    // decided before the levels are merged: the place is one side's (1 ours,
    // 2 theirs; 0: it is not written), and of a menu both hold what it holds
    // is merged.
    struct Decision {
        int place = 0;
        int version = 0; // an item: the side whose version stands
        int caption = 0; // a menu: the side whose lines stand
        bool inside = false;
    };
    std::vector<Decision> decided(involved.size());
    // What a side did to an entry in its own menu, as that level's merge
    // found it.
    const auto didInLevel = [&](int s, int kb) -> unsigned {
        const int mb = b.parent[size_t(kb)];
        LevelMerge& level = mergeLevel(mb, sideMenu(0, mb), sideMenu(1, mb));
        if (level.clashAt.size() != level.bu.size()) {
            level.clashAt.assign(level.bu.size(), -1);
            for (size_t c = 0; c < level.result.Clashes.size(); ++c)
                level.clashAt[size_t(level.result.Clashes[c].Base)] = int(c);
        }
        const auto at = std::lower_bound(level.bu.begin(), level.bu.end(), kb);
        if (at == level.bu.end() || *at != kb)
            return EntryKept;
        const int c = level.clashAt[size_t(at - level.bu.begin())];
        if (c < 0)
            return EntryKept;
        const MergeClash& clash = level.result.Clashes[size_t(c)];
        return s == 0 ? clash.OursDid : clash.TheirsDid;
    };
    // Whether ours and theirs are versions of one entry as read (or both none).
    const auto sameEntry = [&](int ko, int kt) {
        if (ko < 0 || kt < 0)
            return ko < 0 && kt < 0;
        return pairS[0][size_t(ko)] >= 0 && pairS[0][size_t(ko)] == pairS[1][size_t(kt)];
    };
    // Whether both sides moved an entry into one place: into one menu, and
    // there after the same entry or before it, or where that menu's merge
    // took the two for one (the same text between the same entries).
    const auto samePlace = [&](int kb) {
        const int ko = pairB[0][size_t(kb)];
        const int kt = pairB[1][size_t(kb)];
        const int mo = o.parent[size_t(ko)];
        const int mt = t.parent[size_t(kt)];
        if (!sameEntry(mo, mt))
            return false;
        const int mb = mo < 0 ? -1 : pairS[0][size_t(mo)];
        LevelMerge& level = mergeLevel(mb, mo, mt);
        if (level.oursListed.size() != level.ou.size()) {
            level.oursListed.assign(level.ou.size(), 0);
            for (const MergeSlot& slot : level.result.Slots)
                if (slot.Side == MergeSide::Ours)
                    level.oursListed[size_t(slot.Index)] = 1;
        }
        const auto at = std::lower_bound(level.ou.begin(), level.ou.end(), ko);
        if (at != level.ou.end() && *at == ko && !level.oursListed[size_t(at - level.ou.begin())])
            return true;
        return sameEntry(o.prev[size_t(ko)], t.prev[size_t(kt)]) || sameEntry(o.next[size_t(ko)], t.next[size_t(kt)]);
    };
    for (int kb = 0; kb < nb && anyCrossed; ++kb) {
        if (!involved[size_t(kb)])
            continue;
        Decision& d = decided[size_t(kb)];
        const int k[2] = {pairB[0][size_t(kb)], pairB[1][size_t(kb)]};
        const bool popup = b.sig[size_t(kb)]->Kind == u'P';
        bool changed[2];
        bool captionChanged[2];
        for (int s = 0; s < 2; ++s) {
            changed[s] = k[s] >= 0 && bySide[s]->id[size_t(k[s])] != b.id[size_t(kb)];
            captionChanged[s] = popup && k[s] >= 0 && bySide[s]->caption[size_t(k[s])] != b.caption[size_t(kb)];
        }
        const int mover = crossed[0][size_t(kb)] ? 0 : 1;
        const int other = 1 - mover;
        bool removal = false;
        bool placeClash = false;
        unsigned inLevel = EntryKept; // what the side that kept it in its menu did there
        if (crossed[other][size_t(kb)]) {
            if (samePlace(kb))
                d.place = 2;
            else
                placeClash = true;
        } else if (k[other] < 0) {
            removal = true;
        } else {
            inLevel = didInLevel(other, kb);
            if (inLevel & EntryMoved)
                placeClash = true;
            else
                d.place = mover + 1;
        }
        // The question about it; true: ours taken.
        const auto ask = [&] {
            unsigned did[2];
            for (int s = 0; s < 2; ++s) {
                const bool edited = popup && !removal ? captionChanged[s] : changed[s];
                if (k[s] < 0)
                    did[s] = EntryRemoved;
                else if (crossed[s][size_t(kb)])
                    did[s] = EntryMoved | (edited ? unsigned(EntryChanged) : 0u);
                else
                    did[s] = popup ? (inLevel & EntryMoved) | (edited ? unsigned(EntryChanged) : 0u) : inLevel;
            }
            MenuClash mc;
            mc.Path = pathOf(kb);
            mc.Name = nameOf(b, kb);
            if (k[0] >= 0) {
                mc.Ours = SeenAs(ours[size_t(k[0])]);
                mc.OursDetail = detailOf(ours[size_t(k[0])], k[1] >= 0 ? theirs[size_t(k[1])].Sig : *b.sig[size_t(kb)]);
            }
            if (k[1] >= 0) {
                mc.Theirs = SeenAs(theirs[size_t(k[1])]);
                mc.TheirsDetail
                    = detailOf(theirs[size_t(k[1])], k[0] >= 0 ? ours[size_t(k[0])].Sig : *b.sig[size_t(kb)]);
            }
            mc.OursDid = did[0];
            mc.TheirsDid = did[1];
            const bool oursTaken = answers.value(mc.Key(), true);
            out.Clashes.push_back(std::move(mc));
            return oursTaken;
        };
        if (removal) {
            // Moved against removed: where the mover put it, or gone.
            d.place = ask() == (mover == 0) ? mover + 1 : 0;
            d.version = d.caption = d.place;
            continue;
        }
        if (placeClash) {
            // Moved apart: each answer puts it where that side has it.
            d.place = ask() ? 1 : 2;
            d.version = d.caption = d.place;
            d.inside = popup;
            continue;
        }
        // One place: a change by either side is kept there.
        if (!popup) {
            if (changed[0] && changed[1] && o.id[size_t(k[0])] != t.id[size_t(k[1])])
                d.version = ask() ? 1 : 2;
            else
                d.version = changed[0] != changed[1] ? (changed[0] ? 1 : 2) : d.place;
        } else {
            const int cb = b.caption[size_t(kb)];
            const int co = o.caption[size_t(k[0])];
            const int ct = t.caption[size_t(k[1])];
            if (co != cb && ct != cb && co != ct)
                d.caption = ask() ? 1 : 2;
            else
                d.caption = co != cb ? 1 : ct != cb ? 2 : d.place;
            d.inside = true;
        }
    }

    // Per clash of the level being merged: whether ours is taken.
    std::vector<bool> oursTaken;
    // What is left to do, last first: entries to take from a side (all
    // lines of an entry, or one line: a menu's opening or closing), each
    // moved by some levels where it stands at another level than on its
    // side; levels to merge (the menu's first line on each version, -1 for
    // the bar) and a side's menu to copy entry by entry (one that holds an
    // entry moved into another menu), each at the level of its entries.
    struct Work {
        enum Kind { Take, TakeLine, Level, Copy } kind;
        int side = 0;
        int at = -1;
        int delta = 0;
        int inBase = -1, inOurs = -1, inTheirs = -1;
        int depth = 0;
        QString path; // the captions of the menus the level is in
    };
    const auto line = [](Work::Kind kind, int side, int at, int delta) {
        return Work{kind, side, at, delta, -1, -1, -1, 0, QString()};
    };
    const auto levelWork = [](int kb, int ko, int kt, int depth, QString path) {
        return Work{Work::Level, 0, -1, 0, kb, ko, kt, depth, std::move(path)};
    };
    // A side's entry, by the decision about it where it is an entry moved
    // into another menu: written where the decision puts it only.
    // By entry as read moved into another menu: the sides whose version the
    // merge came to (bit 0 ours, bit 1 theirs).
    std::vector<unsigned char> reached(decided.size(), 0);
    const auto place = [&](std::vector<Work>& level, int s, int k, int depth) {
        const int kb = pairS[s - 1][size_t(k)];
        const Decision& d = decided[size_t(kb)];
        reached[size_t(kb)] |= 1u << (s - 1);
        if (d.place != s)
            return;
        if (b.sig[size_t(kb)]->Kind != u'P') {
            const int kv = pairB[d.version - 1][size_t(kb)];
            level.push_back(line(Work::Take, d.version, kv, depth - levelOf(sides[d.version], kv)));
            return;
        }
        const Side& side = sides[d.caption];
        const int kc = pairB[d.caption - 1][size_t(kb)];
        const int delta = depth - levelOf(side, kc);
        level.push_back(line(Work::TakeLine, d.caption, kc, delta));
        if (d.inside) {
            const QString path = pathOf(kb);
            level.push_back(levelWork(kb, pairB[0][size_t(kb)], pairB[1][size_t(kb)], depth + 1,
                                      path.isEmpty() ? b.sig[size_t(kb)]->Text
                                                     : path + QStringLiteral(" > ") + b.sig[size_t(kb)]->Text));
        } else {
            level.push_back(Work{Work::Copy, d.caption, kc, 0, -1, -1, -1, depth + 1, QString()});
        }
        level.push_back(line(Work::TakeLine, d.caption, side.end[size_t(kc)], delta));
    };
    // A side's entry taken as it is: whole, or a menu that holds an entry
    // moved into another menu entry by entry.
    const auto take = [&](std::vector<Work>& level, int s, int k, int depth) {
        if (involvedAt(s, k))
            return place(level, s, k, depth);
        const Side& side = sides[s];
        const int delta = depth - levelOf(side, k);
        if (const int kb = pairS[s - 1][size_t(k)]; kb >= 0 && toMerge[size_t(kb)] && pairB[0][size_t(kb)] >= 0
                                                    && pairB[1][size_t(kb)] >= 0) {
            const QString path = pathOf(kb);
            level.push_back(line(Work::TakeLine, s, k, delta));
            level.push_back(levelWork(kb, pairB[0][size_t(kb)], pairB[1][size_t(kb)], depth + 1,
                                      path.isEmpty() ? b.sig[size_t(kb)]->Text
                                                     : path + QStringLiteral(" > ") + b.sig[size_t(kb)]->Text));
            level.push_back(line(Work::TakeLine, s, side.end[size_t(k)], delta));
            return;
        }
        if (side.sig[size_t(k)]->Kind == u'P' && !holds[s - 1].empty() && holds[s - 1][size_t(k)]) {
            level.push_back(line(Work::TakeLine, s, k, delta));
            level.push_back(Work{Work::Copy, s, k, 0, -1, -1, -1, depth + 1, QString()});
            level.push_back(line(Work::TakeLine, s, side.end[size_t(k)], delta));
            return;
        }
        level.push_back(line(Work::Take, s, k, delta));
    };
    // An entry written at another level than its side has it: its level
    // and indentation follow, and the line read is no longer its text.
    const auto relevel = [this](Entry& entry, int delta) {
        const QChar kind = entry.Sig.Kind;
        const int level = entry.Sig.Level + delta;
        const bool indented = kind == u'P' || kind == u'C' || kind == u'S' || kind == u'M' || kind == u'E'
                           || ((kind == u'B' || kind == u'c') && m_IndentComments != 0);
        const QString indent = IndentOf(entry.Sig.Level);
        if (indented && entry.Text.startsWith(indent))
            entry.Text = IndentOf(level) + entry.Text.mid(indent.size());
        entry.Sig.Level = level;
        entry.AsRead = -1;
        if (level > 0 && kind == u'P')
            entry.BlankBefore = false;
    };

    // The levels merged from the menu bar down. An entry whose place is
    // in a menu the merge does not write (moved into a menu the other side
    // removed, the removal kept) stays where the other side has it, and
    // the merge is made again: where that side kept it in its menu, the
    // menu's merge takes it as that side's without the entry as read.
    const size_t decidedClashes = out.Clashes.size();
    std::vector<char> replaced(decided.size(), 0);
    for (;;) {
        out.Merged.clear();
        out.Clashes.resize(decidedClashes);
        std::fill(reached.begin(), reached.end(), 0);
        std::vector<Work> todo{levelWork(-1, -1, -1, 0, QString())};
        while (!todo.empty()) {
            const Work work = std::move(todo.back());
            todo.pop_back();
            if (work.kind == Work::Take || work.kind == Work::TakeLine) {
                const std::vector<Entry>& from = work.side == 1 ? ours : theirs;
                const Side& side = sides[work.side];
                const int last = work.kind == Work::TakeLine ? work.at : side.end[size_t(work.at)];
                for (int k = work.at; k <= last; ++k) {
                    out.Merged.push_back(from[size_t(k)]);
                    if (work.delta != 0)
                        relevel(out.Merged.back(), work.delta);
                }
                continue;
            }
            std::vector<Work> level;
            if (work.kind == Work::Copy) {
                for (const int k : units(sides[work.side], work.at))
                    take(level, work.side, k, work.depth);
                for (auto it = level.rbegin(); it != level.rend(); ++it)
                    todo.push_back(std::move(*it));
                continue;
            }
            const LevelMerge& merged = mergeLevel(work.inBase, work.inOurs, work.inTheirs);
            const std::vector<int>& bu = merged.bu;
            const std::vector<int>& ou = merged.ou;
            const std::vector<int>& tu = merged.tu;
            const int depth = work.depth;
            std::vector<bool> named(merged.result.Clashes.size(), false);
            oursTaken.assign(merged.result.Clashes.size(), true);
            for (const MergeSlot& slot : merged.result.Slots) {
                const int side = slot.Side == MergeSide::Ours ? 1 : 2;
                const int k = (side == 1 ? ou : tu)[size_t(slot.Index)];
                // An entry moved into another menu: its place and version are
                // decided, and a removal here is its move.
                if (involvedAt(side, k)) {
                    place(level, side, k, depth);
                    continue;
                }
                if (slot.Clash < 0) {
                    take(level, side, k, depth);
                    continue;
                }
                const MergeClash& c = merged.result.Clashes[size_t(slot.Clash)];
                const int kb = bu[size_t(c.Base)];
                const int ko = c.Ours >= 0 ? ou[size_t(c.Ours)] : -1;
                const int kt = c.Theirs >= 0 ? tu[size_t(c.Theirs)] : -1;
                const bool first = !named[size_t(slot.Clash)];
                named[size_t(slot.Clash)] = true;
                if (ko >= 0 && kt >= 0 && b.sig[size_t(kb)]->Kind == u'P' && o.sig[size_t(ko)]->Kind == u'P'
                    && t.sig[size_t(kt)]->Kind == u'P') {
                    // A menu both sides hold and treated differently: its own
                    // line (its caption and its place) is the entry here, what
                    // it holds is merged again one level down, item by item.
                    // Both moved it to different places: the answer decides
                    // its line, each version standing where its side put it;
                    // else it stands in one place (both its versions side by
                    // side there), given once.
                    const int cb = b.caption[size_t(kb)];
                    const int co = o.caption[size_t(ko)];
                    const int ct = t.caption[size_t(kt)];
                    const bool captionClash = co != cb && ct != cb && co != ct;
                    if (first && (captionClash || c.PlaceClash)) {
                        const auto did = [&](unsigned bits, int caption) {
                            return (bits & EntryMoved) | (caption != cb ? unsigned(EntryChanged) : 0u);
                        };
                        MenuClash mc;
                        mc.Path = work.path;
                        mc.Name = b.sig[size_t(kb)]->Text;
                        mc.Ours = o.sig[size_t(ko)]->Text;
                        mc.Theirs = t.sig[size_t(kt)]->Text;
                        mc.OursDid = did(c.OursDid, co);
                        mc.TheirsDid = did(c.TheirsDid, ct);
                        oursTaken[size_t(slot.Clash)] = answers.value(mc.Key(), true);
                        out.Clashes.push_back(std::move(mc));
                    }
                    const bool ourWay = oursTaken[size_t(slot.Clash)];
                    if (c.PlaceClash ? (slot.Side == MergeSide::Ours) != ourWay : slot.Side != MergeSide::Ours)
                        continue;
                    const int captionFrom = c.PlaceClash || captionClash ? (ourWay ? 1 : 2)
                                          : co == cb || co == ct        ? 2
                                                                        : 1;
                    const int kc = captionFrom == 1 ? ko : kt;
                    level.push_back(line(Work::TakeLine, captionFrom, kc, depth - levelOf(sides[captionFrom], kc)));
                    QString path = work.path.isEmpty() ? b.sig[size_t(kb)]->Text
                                                       : work.path + QStringLiteral(" > ") + b.sig[size_t(kb)]->Text;
                    level.push_back(levelWork(kb, ko, kt, depth + 1, std::move(path)));
                    level.push_back(line(Work::TakeLine, 2, t.end[size_t(kt)], depth - levelOf(t, kt)));
                    continue;
                }
                if (first) {
                    MenuClash mc;
                    mc.Path = work.path;
                    mc.Name = nameOf(b, kb);
                    if (ko >= 0) {
                        mc.Ours = SeenAs(ours[size_t(ko)]);
                        mc.OursDetail
                            = detailOf(ours[size_t(ko)], kt >= 0 ? theirs[size_t(kt)].Sig : *b.sig[size_t(kb)]);
                    }
                    if (kt >= 0) {
                        mc.Theirs = SeenAs(theirs[size_t(kt)]);
                        mc.TheirsDetail
                            = detailOf(theirs[size_t(kt)], ko >= 0 ? ours[size_t(ko)].Sig : *b.sig[size_t(kb)]);
                    }
                    mc.OursDid = c.OursDid;
                    mc.TheirsDid = c.TheirsDid;
                    oursTaken[size_t(slot.Clash)] = answers.value(mc.Key(), true);
                    out.Clashes.push_back(std::move(mc));
                }
                if ((slot.Side == MergeSide::Ours) == oursTaken[size_t(slot.Clash)])
                    take(level, side, k, depth);
            }
            for (auto it = level.rbegin(); it != level.rend(); ++it)
                todo.push_back(std::move(*it));
        }
        bool again = false;
        for (size_t kb = 0; kb < decided.size(); ++kb) {
            Decision& d = decided[kb];
            const int other = 3 - d.place;
            if (d.place == 0 || replaced[kb] || (reached[kb] & (1u << (d.place - 1)))
                || pairB[other - 1][kb] < 0)
                continue;
            if (!(reached[kb] & (1u << (other - 1)))) {
                if (crossed[other - 1][kb])
                    continue;
                leftOut[kb] = 1;
                levels.erase(b.parent[kb]);
                for (int menu = b.parent[kb]; menu >= 0; menu = b.parent[size_t(menu)])
                    toMerge[size_t(menu)] = 1;
            }
            replaced[kb] = 1;
            d.place = other;
            again = true;
        }
        if (!again)
            break;
    }
    return out;
}

} // namespace drusk
