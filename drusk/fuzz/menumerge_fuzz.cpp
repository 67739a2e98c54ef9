// libFuzzer target for a window's session of saves against another
// program's changes, against a model whose entries carry hidden identities.
// Rounds of the other program's edits and the user's each end in a save
// (answered Yes, No or Cancel, or whose write fails), now and then with
// another file opened and this one again. The input builds a menu (the
// file as read: items, separators, comment lines and menus, some of them
// equal), then the user's edits made in the window's tree as its commands
// make them (renames, deletions, insertions, copies, moves within a menu and
// into another, to the top) and the other program's edits of its file
// (renames, command or parameter changes, deletions, insertions of new and of equal
// entries, moves within and across menus, the host's move to the top). The
// save merges them, its question answered from the input. A caption or
// command names its entry's identity (and each change a side made to it),
// so the result is checked against the identities:
// - the file written reads back as it nests, without a line the reader
//   cannot use, and the window shows it; one question at most, and a
//   cancelled save leaves the other program's file as it was;
// - no entry twice, and none gone that both sides kept (in menus both kept);
// - every field change made by one side kept, a field both changed
//   differently asked about and taken from the side the answer chose; an
//   entry in the menu the side that moved it into another put it in, and
//   one moved apart by both asked about and in the answer's;
// - a change against the other side's removal asked about, the answer
//   giving that side's version; no question where the two sides never
//   touched the same entry or menu;
// - every insertion there once (in menus both kept);
// - a cancelled or failed save writes nothing and leaves the window as it
//   was, and the next save takes its edits; after a save each node of the
//   window is the entry it stood for before (the next round starts there).
#include "drusk/cIncFile.h"
#include "drusk/fuzz/QuietMenuWindow.h"
#include "drusk/mGlobals.h"
#include "drusk/mMenuFile.h"
#include "platform/core/fileio.h"
#include "platform/core/paths.h"
#include "platform/ui/responder.h"
#include "platform/ui/treeview.h"
#include "testsupport/fuzz.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <unordered_map>
#include <vector>

namespace {

using platform::ui::Node;
using platform::ui::Relation;

using drusk::fuzzing::Icons;
using drusk::fuzzing::QuietWindow;

class CountingResponder : public orvane::fuzz::AgreeingResponder {
public:
    platform::ui::Answer message(const platform::ui::MessageRequest& request) override
    {
        ++messages;
        return AgreeingResponder::message(request);
    }
    int messages = 0;
};

struct World {
    QApplication* app = nullptr;
    QTemporaryDir dir;
    CountingResponder responder;
    Icons icons;
    QuietWindow window;
    World()
    {
        static int argc = 1;
        static char name[] = "drusk_menumerge_fuzz";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QApplication(argc, argv);
        platform::ui::setResponder(&responder);
    }
};

struct Input {
    const uint8_t* data;
    size_t size;
    uint8_t next()
    {
        if (size == 0)
            return 0;
        --size;
        return *data++;
    }
};

// An entry of the model. Its caption starts with its kind's letter and its
// name (a number: equal entries share one), then each side's changes
// ("o1", "t2"); an item's command likewise ("m" and its name).
struct Item {
    int id = 0;
    char kind = 'C'; // C item, S separator, c comment, P menu
    int name = 0;
    QString caption;
    QString command;
    std::vector<Item> items;
};
using Menu = std::vector<Item>;

constexpr int kDepth = 4;

// A caption's or command's name: the number after its letter.
int NameOf(const QString& text)
{
    int n = 0;
    int i = 1;
    bool any = false;
    while (i < text.size() && text.at(i).isDigit()) {
        n = n * 10 + text.at(i).digitValue();
        ++i;
        any = true;
    }
    return any ? n : -1;
}

struct Ids {
    int next = 0;
    int names = 0;
    Item make(char kind, int name = -1)
    {
        Item item;
        item.id = next++;
        item.kind = kind;
        item.name = name >= 0 ? name : names++;
        const QString n = QString::number(item.name);
        switch (kind) {
        case 'C':
            item.caption = QStringLiteral("C") + n;
            item.command = QStringLiteral("m") + n;
            break;
        case 'P': item.caption = QStringLiteral("P") + n; break;
        case 'c': item.caption = QStringLiteral("k") + n; break;
        default: break;
        }
        return item;
    }
    char kindOf(uint8_t b) const
    {
        switch (b % 8) {
        case 0:
        case 1:
        case 2: return 'C';
        case 3: return 'S';
        case 4: return 'c';
        default: return 'P';
        }
    }
};

Menu BuildBase(Input& in, Ids& ids)
{
    Menu menu;
    std::vector<Menu*> open{&menu};
    std::vector<int> names;
    const int count = in.next() % 28;
    for (int i = 0; i < count; ++i) {
        const uint8_t op = in.next();
        if (op % 9 == 8) {
            if (open.size() > 1)
                open.pop_back();
            continue;
        }
        const char kind = ids.kindOf(op);
        // Now and then an equal entry: the name of one made before.
        Item item = (op & 0x80) && kind == 'C' && !names.empty() ? ids.make(kind, names[size_t(in.next()) % names.size()])
                                                                  : ids.make(kind);
        if (kind == 'C')
            names.push_back(item.name);
        open.back()->push_back(item);
        if (kind == 'P' && int(open.size()) < kDepth)
            open.push_back(&open.back()->back().items);
    }
    return menu;
}

void Write(const Menu& menu, int level, const QString& unit, QString& out, const QString& end)
{
    const QString indent = unit.repeated(level);
    bool first = true;
    for (const Item& item : menu) {
        switch (item.kind) {
        case 'S': out += indent + QStringLiteral("MENUITEM SEPARATOR") + end; break;
        case 'c': out += QLatin1Char(';') + item.caption + end; break;
        case 'C':
            out += indent + QStringLiteral("MENUITEM \"") + item.caption + QStringLiteral("\", ") + item.command + end;
            break;
        case 'P':
            if (level == 0 && !first)
                out += end;
            out += indent + QStringLiteral("POPUP \"") + item.caption + QLatin1Char('"') + end;
            Write(item.items, level + 1, unit, out, end);
            out += indent + QStringLiteral("END_POPUP") + end;
            break;
        }
        first = false;
    }
}
QByteArray FileOf(const Menu& menu, const QString& unit = QStringLiteral("    "),
                  const QString& end = QStringLiteral("\r\n"))
{
    QString out;
    Write(menu, 0, unit, out, end);
    return out.toLatin1();
}

void Put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    check(file.write(bytes) == bytes.size());
}
QByteArray Get(const QString& path)
{
    QFile file(path);
    check(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// An entry of a version as the checks see it: by identity, with its menu.
struct Record {
    char kind;
    int name;
    QString caption;
    QString command;
    int parent; // the identity of its menu, -1 the top
    int place;  // among its menu's entries
};
using Version = std::unordered_map<int, Record>;

void Flatten(const Menu& menu, int parent, Version& out)
{
    for (size_t i = 0; i < menu.size(); ++i) {
        const Item& item = menu[i];
        out[item.id] = {item.kind, item.name, item.caption, item.command, parent, int(i)};
        Flatten(item.items, item.id, out);
    }
}

// The other program's edits of its file. What it changes stays known to the
// merge as the rule says it pairs: an item keeps its caption or its command,
// a menu it renames keeps what it holds and its place, and it never removes
// and adds entries in one menu (a new entry between the same neighbours as
// one removed is that entry changed).
// What the other program did since the window last read or saved the file:
// its edits of several rounds hold to these together.
struct TheirEdits {
    QSet<int> renamed;   // menus renamed, and items (by -2 - id) given another command
    QSet<int> touched;   // menus whose entries it changed
    QSet<int> removedIn; // menus it removed entries from
    QSet<int> addedIn;   // menus it added entries to
    QHash<int, int> movedFrom; // entries it moved: the menu each stood in before
};

void EditTheirs(Menu& menu, Input& in, Ids& ids, TheirEdits& done)
{
    QSet<int>& renamed = done.renamed;
    QSet<int>& touched = done.touched;
    QSet<int>& removedIn = done.removedIn;
    QSet<int>& addedIn = done.addedIn;
    const int count = in.next() % 7;
    for (int e = 0; e < count; ++e) {
        const uint8_t op = in.next();
        const uint8_t a = in.next();
        const uint8_t b = in.next();
        // Every place: its list, index and the menus it is in (innermost last; -1 the top).
        struct Place {
            Menu* list;
            size_t index;
            std::vector<int> chain;
            int menu() const { return chain.back(); }
        };
        std::vector<Place> places;
        const std::function<void(Menu&, std::vector<int>&)> walk = [&](Menu& list, std::vector<int>& chain) {
            for (size_t i = 0; i < list.size(); ++i) {
                places.push_back({&list, i, chain});
                if (list[i].kind == 'P') {
                    chain.push_back(list[i].id);
                    walk(list[i].items, chain);
                    chain.pop_back();
                }
            }
            places.push_back({&list, list.size(), chain});
        };
        std::vector<int> top{-1};
        walk(menu, top);
        const Place at = places[a % places.size()];
        const bool real = at.index < at.list->size();
        const auto frozen = [&](const Place& p) {
            return std::any_of(p.chain.begin(), p.chain.end(), [&](int id) { return renamed.contains(id); });
        };
        const auto touch = [&](const Place& p) {
            for (const int id : p.chain)
                touched.insert(id);
        };
        const std::function<bool(const Item&)> quiet = [&](const Item& item) {
            if (touched.contains(item.id) || renamed.contains(item.id))
                return false;
            return std::all_of(item.items.begin(), item.items.end(), quiet);
        };
        if (frozen(at))
            continue;
        switch (op % 8) {
        case 0: { // deleted
            if (!real)
                break;
            // One moved and then deleted is gone from the menu it stood in.
            const int from = done.movedFrom.value((*at.list)[at.index].id, at.menu());
            if (!addedIn.contains(at.menu()) && !addedIn.contains(from) && quiet((*at.list)[at.index])) {
                at.list->erase(at.list->begin() + std::ptrdiff_t(at.index));
                removedIn.insert(at.menu());
                removedIn.insert(from);
                touch(at);
            }
            break;
        }
        case 1: { // renamed, or another command
            if (!real)
                break;
            Item& item = (*at.list)[at.index];
            const QString mark = QStringLiteral("t") + QString::number(b % 4);
            if (item.kind == 'C' && (b & 0x10)) {
                if (!renamed.contains(item.id)) {
                    // The command, or the parameters after it: one field.
                    item.command += (b & 0x20) ? QStringLiteral(" /") + mark : mark;
                    renamed.insert(-2 - item.id);
                    touch(at);
                }
            } else if ((item.kind == 'C' && !renamed.contains(-2 - item.id))
                       || (item.kind == 'P' && !item.items.empty() && quiet(item))) {
                item.caption += mark;
                renamed.insert(item.id);
                touch(at);
            }
            break;
        }
        case 2: // inserted: a new entry, or an item equal to one
        case 3: {
            if (removedIn.contains(at.menu()))
                break;
            const char kind = ids.kindOf(b);
            const int name = (op % 8) == 3 && kind == 'C' ? int(b) % std::max(1, ids.names) : -1;
            at.list->insert(at.list->begin() + std::ptrdiff_t(at.index), ids.make(kind, name));
            addedIn.insert(at.menu());
            touch(at);
            break;
        }
        case 4: // moved before another place, maybe in another menu
        case 5: { // the host's move to the top of its menu
            if (!real || renamed.contains((*at.list)[at.index].id))
                break;
            const Place to = (op % 8) == 5 ? Place{at.list, 0, at.chain} : places[b % places.size()];
            const int id = (*at.list)[at.index].id;
            if (frozen(to) || std::find(to.chain.begin(), to.chain.end(), id) != to.chain.end())
                break;
            const std::function<int(const Menu&)> deepest = [&](const Menu& list) {
                int d = 0;
                for (const Item& item : list)
                    if (item.kind == 'P')
                        d = std::max(d, 1 + deepest(item.items));
                return d;
            };
            Item moved = (*at.list)[at.index];
            if (int(to.chain.size()) - 1 + deepest(moved.items) + (moved.kind == 'P' ? 1 : 0) > kDepth)
                break;
            touch(at);
            touch(to);
            if (!done.movedFrom.contains(id))
                done.movedFrom.insert(id, at.menu());
            // Put in first, while the places found still stand, then the
            // original taken out wherever that left it.
            (*at.list)[at.index].id = -1;
            to.list->insert(to.list->begin() + std::ptrdiff_t(std::min(to.index, to.list->size())), std::move(moved));
            const std::function<bool(Menu&)> erase = [&](Menu& list) {
                for (auto it = list.begin(); it != list.end(); ++it) {
                    if (it->id == -1) {
                        list.erase(it);
                        return true;
                    }
                    if (erase(it->items))
                        return true;
                }
                return false;
            };
            check(erase(menu));
            break;
        }
        default: // two neighbours swapped
            if (real && at.index + 1 < at.list->size() && !renamed.contains((*at.list)[at.index].id)
                && !renamed.contains((*at.list)[at.index + 1].id)) {
                std::swap((*at.list)[at.index], (*at.list)[at.index + 1]);
                touch(at);
            }
        }
    }
}

// The tree as records by the identities its nodes stand for.
void TreeVersion(const Node& node, const std::unordered_map<Node, int>& idOf, int parent, Version& out,
                 const drusk::MenuDocument& document)
{
    int place = 0;
    for (const Node& child : node->childNodes()) {
        const auto it = idOf.find(child);
        check(it != idOf.end());
        const QString tag = child->tag().toString();
        const char kind = tag == drusk::TagCommand ? 'C' : tag == drusk::TagPopup ? 'P' : tag == drusk::TagSeparator ? 'S' : 'c';
        const QString command = kind == 'C' ? drusk::KeyCommandText(child->key()) : QString();
        out[it->second] = {kind, NameOf(child->text()), kind == 'S' ? QString() : child->text(), command, parent, place++};
        TreeVersion(child, idOf, it->second, out, document);
    }
}

// The user's edits, made in the tree as the window's commands make them:
// a node keeps its key and what it came from through renames and moves; a
// copy is a node made anew.
void EditOurs(drusk::MenuDocument& document, platform::ui::TreeView& tree, Input& in, Ids& ids,
              std::unordered_map<Node, int>& idOf, int& marks)
{
    const int count = in.next() % 6;
    for (int e = 0; e < count; ++e) {
        const uint8_t op = in.next();
        const uint8_t a = in.next();
        const uint8_t b = in.next();
        std::vector<Node> nodes;
        std::vector<Node> menus{document.mtvRootNode};
        const std::function<void(const Node&)> walk = [&](const Node& node) {
            for (const Node& child : node->childNodes()) {
                nodes.push_back(child);
                if (child->tag().toString() == drusk::TagPopup)
                    menus.push_back(child);
                walk(child);
            }
        };
        walk(document.mtvRootNode);
        const auto depthOf = [](Node node) {
            int d = 0;
            for (node = node->parent(); node && node->parent(); node = node->parent())
                ++d;
            return d;
        };
        const std::function<int(const Node&)> deepest = [&](const Node& node) {
            int d = 0;
            for (const Node& child : node->childNodes())
                if (child->tag().toString() == drusk::TagPopup)
                    d = std::max(d, 1 + deepest(child));
            return d;
        };
        const Node node = nodes.empty() ? Node() : nodes[a % nodes.size()];
        const Node menu = menus[b % menus.size()];
        switch (op % 7) {
        case 0: // renamed
            if (node && node->tag().toString() != drusk::TagSeparator)
                node->setText(node->text() + QStringLiteral("o") + QString::number(++marks));
            break;
        case 1: // deleted
            if (node)
                tree.remove(node);
            break;
        case 2: { // an entry added as the last of a menu
            const char kind = ids.kindOf(op >> 3);
            const Item item = ids.make(kind);
            const QString key = kind == 'C' ? QLatin1Char('x') + document.MakeNodeKey(item.command)
                                            : document.MakeNodeKey(QString());
            const QString text = kind == 'S' ? document.Settings.SeparatorCaption : item.caption;
            const Node added = tree.add(menu, Relation::Child, key, text);
            check(added);
            added->setTag(kind == 'C'   ? drusk::TagCommand
                          : kind == 'P' ? drusk::TagPopup
                          : kind == 'S' ? drusk::TagSeparator
                                        : drusk::TagCommentLine);
            idOf[added] = item.id;
            break;
        }
        case 3: // Move Up or Move Down
            if (node) {
                const Node other = (b & 1) ? node->next() : node->previous();
                if (other)
                    check(tree.move(node, other, (b & 1) ? Relation::Next : Relation::Previous));
            }
            break;
        case 4: // Move To another menu (or the menu bar), last there
        case 5:
            if (node && menu != node && !(menu->parent() && [&] {
                    for (Node up = menu; up; up = up->parent())
                        if (up == node)
                            return true;
                    return false;
                }())) {
                const int depth = (menu == document.mtvRootNode ? 0 : depthOf(menu) + 1) + deepest(node)
                                + (node->tag().toString() == drusk::TagPopup ? 1 : 0);
                if (depth <= kDepth)
                    check(tree.move(node, menu, Relation::Child));
            }
            break;
        default: // Repeat: a copy of an item beside it
            if (node && node->tag().toString() == drusk::TagCommand) {
                const Node copy = tree.add(node, Relation::Next,
                                           QLatin1Char('x') + document.MakeNodeKey(drusk::KeyCommandText(node->key())),
                                           node->text());
                check(copy);
                copy->setTag(drusk::TagCommand);
                idOf[copy] = ids.next++;
            }
        }
    }
}

// The file's or the window's tree as records in order, each with the
// index of its menu's record.
struct Shown {
    char kind;
    QString caption;
    QString command;
    int parent;
    bool operator==(const Shown&) const = default;
};
void ShownOf(const Node& node, int parent, std::vector<Shown>& out)
{
    for (const Node& child : node->childNodes()) {
        const QString tag = child->tag().toString();
        const char kind = tag == drusk::TagCommand ? 'C' : tag == drusk::TagPopup ? 'P' : tag == drusk::TagSeparator ? 'S' : 'c';
        out.push_back({kind, kind == 'S' ? QString() : child->text(),
                       kind == 'C' ? drusk::KeyCommandText(child->key()).toLower() : QString(), parent});
        ShownOf(child, int(out.size()) - 1, out);
    }
}

// The checks of one save by identity: base, ours and theirs as the save
// met them, the result as the file reads back, the answer given (1 ours,
// 2 theirs) and the questions asked.
void CheckMerge(const Version& base, const Version& ours, const Version& theirs, const std::vector<Shown>& result,
                int answer, int questions)
{
    // The checks by identity. Names shared by entries (equal ones, copies)
    // are checked by count only.
    QHash<int, int> namesUsed; // name: identities of it in any version
    QSet<int> all;
    for (const Version* v : {&base, &ours, &theirs})
        for (const auto& [id, record] : *v)
            if (record.kind != 'S' && !all.contains(id)) {
                all.insert(id);
                ++namesUsed[record.kind * 100000 + record.name];
            }
    const auto unique = [&](const Record& r) { return r.kind != 'S' && namesUsed.value(r.kind * 100000 + r.name) == 1; };
    // The result by name: its records.
    QHash<int, std::vector<int>> byName;
    for (size_t i = 0; i < result.size(); ++i)
        if (result[i].kind != 'S')
            byName[result[i].kind * 100000 + NameOf(result[i].caption)].push_back(int(i));
    // Whether an identity's menus, as a version has them, are all kept by
    // both sides (nothing of a removal can reach it).
    const auto keptAbove = [&](const Version& v, int id) {
        for (int up = v.at(id).parent; up >= 0; up = v.at(up).parent)
            if (!base.count(up) || !ours.count(up) || !theirs.count(up))
                return false;
        return true;
    };
    bool mustAsk = false;
    bool mayAsk = false;
    // What each side did to a menu's entries, for a question the two may
    // make over them.
    // The menus whose entries as read a side put in another order.
    const auto reordered = [&](const Version& v) {
        QHash<int, std::vector<std::pair<int, int>>> kept; // menu: (place as read, place now)
        for (const auto& [id, r] : v)
            if (const auto was = base.find(id); was != base.end() && was->second.parent == r.parent)
                kept[r.parent].emplace_back(r.place, was->second.place);
        QSet<int> out;
        for (auto it = kept.begin(); it != kept.end(); ++it) {
            std::sort(it->begin(), it->end());
            for (size_t i = 1; i < it->size(); ++i)
                if ((*it)[i - 1].second > (*it)[i].second)
                    out.insert(it.key());
        }
        // Which of equal entries a side took out of a menu is the merge's
        // choice, and so is whether what stayed there kept its order.
        for (const auto& [id, r] : base)
            if (!unique(r))
                if (const auto now = v.find(id); now == v.end() || now->second.parent != r.parent)
                    out.insert(r.parent);
        return out;
    };
    const QSet<int> oursOrder = reordered(ours);
    const QSet<int> theirsOrder = reordered(theirs);
    QSet<int> oursInside;
    for (const auto& [id, r] : ours) {
        const auto was = base.find(id);
        if (was == base.end() || was->second.parent != r.parent || was->second.place != r.place
            || was->second.caption != r.caption)
            oursInside.insert(r.parent);
    }
    for (const auto& [id, r] : base)
        if (!ours.count(id))
            oursInside.insert(r.parent);
    QSet<int> theirsInside;
    for (const auto& [id, r] : theirs) {
        const auto was = base.find(id);
        if (was == base.end() || was->second.parent != r.parent || was->second.caption != r.caption
            || was->second.command != r.command)
            theirsInside.insert(r.parent);
    }
    for (const auto& [id, r] : base)
        if (!theirs.count(id))
            theirsInside.insert(r.parent);
    for (const auto& [id, r] : base) {
        const auto o = ours.find(id);
        const auto t = theirs.find(id);
        const bool oHas = o != ours.end();
        const bool tHas = t != theirs.end();
        const bool oDid = !oHas || o->second.caption != r.caption || o->second.parent != r.parent
                       || oursOrder.contains(r.parent) || (r.kind == 'P' && oursInside.contains(id));
        const bool tDid = !tHas || t->second.caption != r.caption || t->second.command != r.command
                       || t->second.parent != r.parent || theirsOrder.contains(r.parent)
                       || (r.kind == 'P' && theirsInside.contains(id));
        if (oDid && tDid && (oHas || tHas))
            mayAsk = true;
        if (r.kind == 'S' || !unique(r))
            continue;
        const std::vector<int> found = byName.value(r.kind * 100000 + r.name);
        check(found.size() <= 1);
        if (oHas && tHas) {
            // Kept by both: there once, each field as the side that changed it has it.
            if (!keptAbove(ours, id) || !keptAbove(theirs, id))
                continue;
            check(found.size() == 1);
            const Shown& s = result[size_t(found[0])];
            const auto field = [&](const QString& was, const QString& mine, const QString& other, const QString& now) {
                if (mine == was)
                    check(now == other);
                else if (other == was || other == mine)
                    check(now == mine);
                else {
                    mustAsk = true;
                    check(now == (answer == 1 ? mine : other));
                }
            };
            field(r.caption, o->second.caption, t->second.caption, s.caption);
            field(r.command.toLower(), o->second.command.toLower(), t->second.command.toLower(), s.command);
            // Its menu: where the side that moved it into another put it; moved
            // apart by both, a question and the answer's. A menu that either
            // side has inside it could make a cycle: asked about, not checked.
            const int was = r.parent, mine = o->second.parent, other = t->second.parent;
            const bool apart = mine != was && other != was && mine != other;
            const int menu = mine == was ? other : other == was || other == mine ? mine : answer == 1 ? mine : other;
            const auto inside = [&, self = id](const Version& v, int at) {
                for (int up = at; up >= 0; up = v.at(up).parent)
                    if (up == self)
                        return true;
                return false;
            };
            if (inside(ours, mine) || inside(ours, other) || inside(theirs, mine) || inside(theirs, other))
                continue;
            if (apart)
                mustAsk = true;
            // Kept in its menu by a side that put that menu's entries in
            // another order: which of them moved is the merge's choice, so a
            // move of it there may stand against the other side's (a
            // question), and either menu may hold it.
            const bool reorderedThere = mine != other && ((mine == was && oursOrder.contains(was))
                                                          || (other == was && theirsOrder.contains(was)));
            const auto shownIn = [&](int m) {
                if (m < 0)
                    return s.parent < 0;
                return unique(base.at(m)) && s.parent >= 0 && result[size_t(s.parent)].kind == 'P'
                    && NameOf(result[size_t(s.parent)].caption) == base.at(m).name;
            };
            const auto knownAs = [&](int m) { return m < 0 || unique(base.at(m)); };
            if (reorderedThere) {
                if (knownAs(mine) && knownAs(other))
                    check(shownIn(mine) || shownIn(other));
                continue;
            }
            if (knownAs(menu))
                check(shownIn(menu));
        } else if (oHas != tHas) {
            // Removed by one side: changed by the other, a question.
            const Record& kept = oHas ? o->second : t->second;
            const bool changed = kept.caption != r.caption || kept.command != r.command;
            if (!changed || !keptAbove(oHas ? ours : theirs, id))
                continue;
            mustAsk = true;
            const bool keeper = (answer == 1) == oHas;
            check(found.size() == (keeper ? 1u : 0u));
        } else {
            check(found.empty());
        }
    }
    // Every insertion there once, in menus both kept.
    for (const auto* side : {&ours, &theirs})
        for (const auto& [id, r] : *side) {
            if (base.count(id) || !unique(r))
                continue;
            if (!keptAbove(*side, id))
                continue;
            const std::vector<int> found = byName.value(r.kind * 100000 + r.name);
            check(found.size() == 1);
        }
    // Equal entries: never more than all the identities of that name.
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        check(int(it.value().size()) <= namesUsed.value(it.key()));
    if (mustAsk)
        check(questions == 1);
    // Equal entries are known by their text alone: the merge may pair the
    // other program's with any of them. Where both sides touched entries of
    // one text, a question may come.
    {
        const auto keyOf = [](const Record& r) { return r.kind == 'S' ? -1 : r.kind * 100000 + r.name; };
        const auto touched = [&](const Version& v, const QSet<int>& order) {
            QSet<int> out;
            for (const auto& [id, r] : v) {
                const auto was = base.find(id);
                if (was == base.end() || was->second.parent != r.parent || was->second.caption != r.caption
                    || was->second.command != r.command || order.contains(r.parent))
                    out.insert(keyOf(r));
            }
            for (const auto& [id, r] : base)
                if (!v.count(id))
                    out.insert(keyOf(r));
            return out;
        };
        const QSet<int> mine = touched(ours, oursOrder);
        for (const int key : touched(theirs, theirsOrder))
            if (mine.contains(key) && (key == -1 || namesUsed.value(key) > 1))
                mayAsk = true;
    }
    if (!mayAsk)
        check(questions == 0);
}

// The file's tree as a menu of the model, each node by its identity.
Menu MenuOf(const Node& node, const std::unordered_map<Node, int>& idOf)
{
    Menu menu;
    for (const Node& child : node->childNodes()) {
        const QString tag = child->tag().toString();
        Item item;
        item.id = idOf.at(child);
        item.kind = tag == drusk::TagCommand ? 'C' : tag == drusk::TagPopup ? 'P' : tag == drusk::TagSeparator ? 'S' : 'c';
        if (item.kind != 'S') {
            item.caption = child->text();
            item.name = NameOf(item.caption);
        }
        if (item.kind == 'C')
            item.command = drusk::KeyCommandText(child->key());
        item.items = MenuOf(child, idOf);
        menu.push_back(std::move(item));
    }
    return menu;
}

} // namespace

// A session: rounds of the other program's edits of its file and the
// user's in the window, each ended by a save the user answers Yes, No or
// Cancel, or whose write fails. Each save is checked against the hidden
// identities; a cancelled or failed one leaves the file and the window as
// they were, and the next save takes the edits. After a save the window's
// entries are the ones the file now holds: each node the save carried names
// its own entry, and the next round starts from the file as written. Now and
// then the user opens another menu file and this one again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    static const bool show = qEnvironmentVariableIsSet("MENUMERGE_SHOW");
    Input in{data, size};
    const uint8_t flags = in.next();
    Ids ids;
    Menu baseMenu = BuildBase(in, ids);

    const QString file = world.dir.filePath(QStringLiteral("menu.mnu"));
    const QString view = world.dir.filePath(QStringLiteral("view.mnu"));
    const QString another = world.dir.filePath(QStringLiteral("another.mnu"));
    drusk::gblnUseUtf8 = false;
    drusk::cIncFile catalogue(world.icons);
    world.responder.messages = 0;

    // The document reads the file; each node is the entry it was read as.
    Put(file, FileOf(baseMenu));
    platform::ui::TreeView tree;
    drusk::MenuDocument document(tree, catalogue, world.window);
    document.Settings.CommentsInGroup = 0;
    std::unordered_map<Node, int> idOf;
    const auto nodesOf = [&] {
        std::vector<Node> nodes;
        const std::function<void(const Node&)> walk = [&](const Node& node) {
            for (const Node& child : node->childNodes()) {
                nodes.push_back(child);
                walk(child);
            }
        };
        walk(document.mtvRootNode);
        return nodes;
    };
    const auto read = [&](const Menu& menu) {
        check(document.ParseMenuFile(platform::toWindowsPath(file)));
        check(world.responder.messages == 0);
        const std::vector<Node> nodes = nodesOf();
        std::vector<int> order;
        const std::function<void(const Menu&)> flat = [&](const Menu& list) {
            for (const Item& item : list) {
                order.push_back(item.id);
                flat(item.items);
            }
        };
        flat(menu);
        check(nodes.size() == order.size());
        idOf.clear();
        for (size_t i = 0; i < nodes.size(); ++i)
            idOf[nodes[i]] = order[i];
    };
    read(baseMenu);

    Menu theirMenu = baseMenu; // the file on disk
    TheirEdits their;
    int marks = 0;
    bool pending = false; // the window holds edits no save took
    const int rounds = 1 + in.next() % 4;
    for (int round = 0; round < rounds || (pending && round == rounds); ++round) {
        world.responder.messages = 0;
        // Another menu file opened and this one again, the window's edits
        // dropped (No to saving them): the file is read afresh.
        if (round > 0 && round < rounds && in.next() % 6 == 0) {
            Menu small;
            small.push_back(ids.make('C'));
            small.push_back(ids.make('S'));
            Put(another, FileOf(small));
            check(document.ParseMenuFile(platform::toWindowsPath(another)));
            std::vector<Shown> shown;
            ShownOf(document.mtvRootNode, -1, shown);
            check(shown.size() == 2 && shown[0].caption == small[0].caption);
            read(theirMenu);
            baseMenu = theirMenu;
            their = {};
            pending = false;
        }

        // The other program's edits in its file: in the first round always
        // a write (maybe only in its own form), later now and then.
        if (round == 0 || (round < rounds && in.next() % 3 != 0)) {
            EditTheirs(theirMenu, in, ids, their);
            Put(file, FileOf(theirMenu, (flags & 1) ? QStringLiteral("\t") : QStringLiteral("    "),
                             (flags & 2) ? QStringLiteral("\n") : QStringLiteral("\r\n")));
        }
        const QByteArray theirBytes = Get(file);
        Version base;
        Flatten(baseMenu, -1, base);
        Version theirs;
        Flatten(theirMenu, -1, theirs);

        // The user's edits in the tree.
        if (round < rounds)
            EditOurs(document, tree, in, ids, idOf, marks);
        {
            std::unordered_map<Node, int> live;
            for (const Node& node : nodesOf())
                live[node] = idOf.at(node);
            idOf = std::move(live);
        }
        Version ours;
        TreeVersion(document.mtvRootNode, idOf, -1, ours, document);
        std::vector<Shown> before;
        ShownOf(document.mtvRootNode, -1, before);
        document.mblnDocumentChanged = true;
        if (show) {
            std::fprintf(stderr, "=== round %d\n--- as read\n%s--- on disk\n%s--- ours\n", round,
                         FileOf(baseMenu).constData(), theirBytes.constData());
            for (const QString& line : document.BuildLines())
                std::fprintf(stderr, "%s\n", qPrintable(line));
        }

        // The save: its question answered from the input, its write now and
        // then failing.
        const uint8_t how = in.next();
        const bool failing = how % 4 == 3;
        if (failing) {
            constexpr platform::WriteStep steps[] = {platform::WriteStep::CreateTemp, platform::WriteStep::Write,
                                                     platform::WriteStep::Flush, platform::WriteStep::Rename};
            platform::failNextAtomicWriteOf(file, steps[(how >> 2) % 4]);
        }
        bool reopened = false;
        world.window.reopen = [&](const QString& strFile) {
            reopened = true;
            check(document.ParseMenuFile(strFile, true));
        };
        int questions = 0;
        int answer = 0; // 1 ours, 2 theirs, 3 cancelled
        document.AskClash = [&](const SectionClash& clash) {
            ++questions;
            const uint8_t b = in.next() % 3;
            answer = b + 1;
            if (show)
            {
                std::fprintf(stderr, "--- asked about %d, answer %d\n", clash.Count, answer);
                for (const ClashEntry& entry : clash.Entries)
                    std::fprintf(stderr, "    %s in %s: mine %s at %s %d, theirs %s at %s %d\n", qPrintable(entry.Name),
                                 qPrintable(entry.Section), qPrintable(entry.Ours), qPrintable(entry.OursPlace),
                                 entry.OursAt, qPrintable(entry.Theirs), qPrintable(entry.TheirsPlace), entry.TheirsAt);
            }
            return b == 0 ? ClashAnswer::Overwrite : b == 1 ? ClashAnswer::KeepTheirs : ClashAnswer::Cancel;
        };
        const drusk::SaveOutcome outcome = document.SaveMenuFile(platform::toWindowsPath(file), document.SaveMode);
        world.window.reopen = nullptr;
        if (failing) // a save that wrote nothing leaves the fault unspent
            platform::failNextAtomicWriteOf(world.dir.filePath(QStringLiteral("none")), platform::WriteStep::None);
        check(questions <= 1);
        const QByteArray written = Get(file);
        if (show)
            std::fprintf(stderr, "--- outcome %d\n--- written\n%s", int(outcome), written.constData());
        if (outcome != drusk::SaveOutcome::Saved) {
            // Nothing written, and the window keeps its edits for the next save.
            if (outcome == drusk::SaveOutcome::Failed) {
                check(failing);
                check(world.responder.messages == 1);
            } else {
                check(answer == 3 || (answer == 2 && theirBytes.isEmpty()));
                check(world.responder.messages == 0);
            }
            check(written == theirBytes);
            check(!reopened);
            std::vector<Shown> after;
            ShownOf(document.mtvRootNode, -1, after);
            check(after == before);
            for (const Node& node : nodesOf())
                check(idOf.count(node));
            pending = true;
            continue;
        }
        check(world.responder.messages == 0);
        // A save whose write was to fail wrote nothing.
        if (failing)
            check(written == theirBytes);

        // The file reads back as it nests, and the window shows it.
        Put(view, written);
        platform::ui::TreeView viewTree;
        drusk::MenuDocument viewDocument(viewTree, catalogue, world.window);
        viewDocument.Settings.CommentsInGroup = 0;
        check(viewDocument.ParseMenuFile(platform::toWindowsPath(view)));
        check(world.responder.messages == 0);
        check(written.count("POPUP") == 2 * written.count("END_POPUP"));
        std::vector<Shown> result;
        ShownOf(viewDocument.mtvRootNode, -1, result);
        {
            std::vector<Shown> shown;
            ShownOf(document.mtvRootNode, -1, shown);
            check(shown == result);
        }
        // An emptied file is asked about as a whole: Yes writes ours.
        if (!theirBytes.isEmpty())
            CheckMerge(base, ours, theirs, result, answer, questions);

        // The window's entries after the save: a node read again names the
        // entry of ours it stands for, and is that entry; one the other
        // program brought is known by its name where that tells it.
        if (reopened) {
            std::unordered_map<Node, int> next;
            QSet<int> carried;
            for (const auto& [old, id] : idOf) {
                const Node now = document.SuccessorOf(old);
                if (!now)
                    continue;
                check(now->isValid());
                check(!next.count(now));
                check(!carried.contains(id));
                next[now] = id;
                carried.insert(id);
                const Record& r = ours.at(id);
                const QString tag = now->tag().toString();
                const char kind = tag == drusk::TagCommand ? 'C' : tag == drusk::TagPopup ? 'P' : tag == drusk::TagSeparator ? 'S' : 'c';
                if (show)
                    std::fprintf(stderr, "--- carried %d %c%d (%s) to %s\n", id, r.kind, r.name, qPrintable(r.caption),
                                 qPrintable(now->text()));
                check(kind == r.kind);
                // Equal entries are paired by text alone, so which of them
                // the other program kept, moved or removed is the merge's
                // choice; the one left over between the same neighbours as
                // an entry the other program removed or added is that entry
                // changed.
                if (kind != 'S' && NameOf(now->text()) != r.name) {
                    const int name = NameOf(now->text());
                    const auto identities = [&](int n) {
                        QSet<int> seen;
                        for (const Version* v : {&base, &ours, &theirs})
                            for (const auto& [other, o] : *v)
                                if (o.kind == kind && o.name == n)
                                    seen.insert(other);
                        return seen;
                    };
                    // (Another entry may hold the name too: the other
                    // program's new one is among those it names.)
                    const QSet<int> nowIs = identities(name);
                    const bool added = std::any_of(nowIs.begin(), nowIs.end(), [&](int other) {
                        return theirs.count(other) && !base.count(other) && !ours.count(other);
                    });
                    check((identities(r.name).size() > 1 && added)
                          || (base.count(id) && !theirs.count(id) && nowIs.size() > 1));
                }
            }
            bool known = true;
            for (const Node& node : nodesOf()) {
                if (next.count(node))
                    continue;
                const QString tag = node->tag().toString();
                const char kind = tag == drusk::TagCommand ? 'C' : tag == drusk::TagPopup ? 'P' : tag == drusk::TagSeparator ? 'S' : 'c';
                const int name = kind == 'S' ? -1 : NameOf(node->text());
                QSet<int> candidates;
                for (const Version* v : {&theirs, &base, &ours})
                    for (const auto& [id, r] : *v)
                        if (r.kind == kind && (kind == 'S' || r.name == name) && !carried.contains(id))
                            candidates.insert(id);
                if (candidates.size() != 1) {
                    known = false;
                    break;
                }
                // An item of ours that only it can be lost its node.
                check(kind == 'S' || !ours.count(*candidates.begin()));
                next[node] = *candidates.begin();
                carried.insert(*candidates.begin());
            }
            // Entries told apart by nothing: the session ends.
            if (!known)
                return 0;
            idOf = std::move(next);
        } else {
            for (const Node& node : nodesOf())
                check(idOf.count(node));
        }
        baseMenu = MenuOf(document.mtvRootNode, idOf);
        theirMenu = baseMenu;
        their = {};
        pending = false;
    }
    return 0;
}
