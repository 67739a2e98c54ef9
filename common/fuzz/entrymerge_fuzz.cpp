// libFuzzer target for the three-way merge of documents, against a model
// whose entries carry hidden identities. A document (a tree of entries of a
// caption and a command, some of them containers) is made from the fuzzed
// bytes, and both sides edit it as users and the host do: renames, command
// changes, moves within and across containers, the host's move to the top,
// removals, insertions, equal copies, new containers. Our side is told to
// the merge by identity; the other program's must be paired by the merge.
// Checked against the identities: no entry twice, none gone unless a side
// removed it, every field change made by one side kept, a clash exactly
// where both changed a field differently or one removed what the other
// changed, each answer giving that side's version, and the result a tree.
#include "common/mEntryMerge.h"
#include "testsupport/fuzz.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using orvane::fuzz::Bytes;

struct Node {
    int Id = 0;
    QString Caption, Command;
    bool Container = false;
    std::vector<Node> Held;
};

using Tree = std::vector<Node>; // the top

// Every node of a tree in document order, with its container's place (-1 the top).
struct Flat {
    std::vector<const Node*> At;
    std::vector<int> Parent;
};
void Flatten(const Tree& nodes, int parent, Flat& out)
{
    for (const Node& n : nodes) {
        out.At.push_back(&n);
        out.Parent.push_back(parent);
        Flatten(n.Held, int(out.At.size()) - 1, out);
    }
}

// The lists a node stands in, found by walking: (list, index) of each node.
void Lists(Tree& nodes, std::vector<std::pair<Tree*, int>>& out)
{
    for (int i = 0; i < int(nodes.size()); ++i) {
        out.emplace_back(&nodes, i);
        Lists(nodes[std::size_t(i)].Held, out);
    }
}
bool Holds(const Node& n, int id)
{
    if (n.Id == id)
        return true;
    for (const Node& held : n.Held)
        if (Holds(held, id))
            return true;
    return false;
}
// The list a container holds (-1: the top), found anew after an edit moved nodes.
Tree* ListOf(Tree& top, int id)
{
    if (id < 0)
        return &top;
    for (Node& n : top) {
        if (n.Id == id)
            return &n.Held;
        if (Tree* found = ListOf(n.Held, id); found)
            return found;
    }
    return nullptr;
}
void ContainerIds(const Tree& nodes, std::vector<int>& out)
{
    for (const Node& n : nodes)
        if (n.Container) {
            out.push_back(n.Id);
            ContainerIds(n.Held, out);
        }
}

struct Model {
    int NextId = 0;
    // Ids whose caption or command another entry shares, and containers the
    // other program renamed (a caption is all a container is known by).
    QSet<int> Ambiguous;
    QHash<int, bool> IsContainer; // by id

    Node Make(bool container)
    {
        Node n;
        n.Id = NextId++;
        n.Caption = QStringLiteral("c%1").arg(n.Id);
        // A container has a second field too (a sub-bar button's command),
        // so that the other program's rename leaves it known.
        n.Command = (container ? QStringLiteral("s%1") : QStringLiteral("m%1")).arg(n.Id);
        n.Container = container;
        IsContainer[n.Id] = container;
        return n;
    }

    // One edit of a side. `blnTheirs`: the other program keeps one of caption
    // and command of each entry it changes, so the merge can know it again.
    void Edit(Tree& top, Bytes& in, bool blnTheirs, QHash<int, int>& changedFields)
    {
        std::vector<std::pair<Tree*, int>> all;
        Lists(top, all);
        std::vector<int> containers{-1};
        ContainerIds(top, containers);
        const int kind = in.next(10);
        if (all.empty() && kind != 5)
            return;
        auto [list, index] = all.empty() ? std::pair<Tree*, int>{&top, 0} : all[std::size_t(in.next(int(all.size())))];
        Node* node = all.empty() ? nullptr : &(*list)[std::size_t(index)];
        const QString mark = blnTheirs ? QStringLiteral("t") : QStringLiteral("o");
        switch (kind) {
        case 0: // rename
        case 1: // another command
            if (kind == 0) {
                if (blnTheirs && (changedFields[node->Id] & 2))
                    return;
                changedFields[node->Id] |= 1;
                node->Caption += mark + QString::number(in.next(3));
                if (blnTheirs && node->Container)
                    Ambiguous.insert(node->Id);
            } else {
                if (blnTheirs && (changedFields[node->Id] & 1))
                    return;
                changedFields[node->Id] |= 2;
                node->Command += mark + QString::number(in.next(3));
            }
            return;
        case 2: { // move within its list
            Node moved = std::move(*node);
            list->erase(list->begin() + index);
            list->insert(list->begin() + in.next(int(list->size()) + 1), std::move(moved));
            return;
        }
        case 3: { // move into another list, never into itself
            const int into = containers[std::size_t(in.next(int(containers.size())))];
            if (into >= 0 && Holds(*node, into))
                return;
            Node moved = std::move(*node);
            list->erase(list->begin() + index);
            Tree* target = ListOf(top, into);
            target->insert(target->begin() + in.next(int(target->size()) + 1), std::move(moved));
            return;
        }
        case 4: // remove, with what it holds
            list->erase(list->begin() + index);
            return;
        case 5: { // a new entry or container
            Tree* target = ListOf(top, containers[std::size_t(in.next(int(containers.size())))]);
            target->insert(target->begin() + in.next(int(target->size()) + 1), Make(in.next(4) == 0));
            return;
        }
        case 6: { // an equal copy of an entry, a new one
            if (node->Container)
                return;
            Node copy = Make(false);
            copy.Caption = node->Caption;
            copy.Command = node->Command;
            Ambiguous.insert(copy.Id);
            Ambiguous.insert(node->Id);
            list->insert(list->begin() + in.next(int(list->size()) + 1), std::move(copy));
            return;
        }
        case 7: { // the host's move to the top
            Node moved = std::move(*node);
            list->erase(list->begin() + index);
            top.insert(top.begin(), std::move(moved));
            return;
        }
        case 8: { // a new container, an entry moved into it
            int into = containers[std::size_t(in.next(int(containers.size())))];
            if (into >= 0 && Holds(*node, into))
                into = -1;
            Node made = Make(true);
            Node moved = std::move(*node);
            list->erase(list->begin() + index);
            made.Held.push_back(std::move(moved));
            Tree* target = ListOf(top, into);
            target->insert(target->begin() + in.next(int(target->size()) + 1), std::move(made));
            return;
        }
        default: { // a rename by both fields (ours only: known anyway)
            if (blnTheirs)
                return;
            changedFields[node->Id] |= 3;
            node->Caption += mark;
            node->Command += mark;
            return;
        }
        }
    }
};

MergeVersion VersionOf(const Flat& flat)
{
    MergeVersion v;
    for (std::size_t k = 0; k < flat.At.size(); ++k) {
        const Node& n = *flat.At[k];
        v.Texts << n.Caption + QLatin1Char('|') + n.Command;
        v.Parent.push_back(flat.Parent[k]);
        v.Fields.push_back({n.Caption, n.Command});
    }
    return v;
}

void Check(const Tree& baseTree, const Tree& oursTree, const Tree& theirsTree, const Model& model)
{
    Flat base, ours, theirs;
    Flatten(baseTree, -1, base);
    Flatten(oursTree, -1, ours);
    Flatten(theirsTree, -1, theirs);
    QHash<int, int> baseAt, oursAt, theirsAt; // id: place
    for (std::size_t k = 0; k < base.At.size(); ++k)
        baseAt[base.At[k]->Id] = int(k);
    for (std::size_t k = 0; k < ours.At.size(); ++k)
        oursAt[ours.At[k]->Id] = int(k);
    for (std::size_t k = 0; k < theirs.At.size(); ++k)
        theirsAt[theirs.At[k]->Id] = int(k);
    // Ids whose caption or command some other entry of any version shares.
    QSet<int> ambiguous = model.Ambiguous;
    {
        QHash<QString, QSet<int>> byCaption, byCommand;
        for (const Flat* f : {&base, &ours, &theirs})
            for (const Node* n : f->At) {
                byCaption[n->Caption].insert(n->Id);
                if (!n->Command.isEmpty())
                    byCommand[n->Command].insert(n->Id);
            }
        for (const auto* table : {&byCaption, &byCommand})
            for (const QSet<int>& ids : *table)
                if (ids.size() > 1)
                    ambiguous.unite(ids);
    }

    MergeInput in;
    in.Base = VersionOf(base);
    in.Ours = VersionOf(ours);
    in.Theirs = VersionOf(theirs);
    for (const Node* n : ours.At)
        in.OursBase.push_back(baseAt.value(n->Id, -1));
    auto nodeOf = [&](MergeSide side, int k) {
        return (side == MergeSide::Base ? base : side == MergeSide::Ours ? ours : theirs).At[std::size_t(k)];
    };
    in.Likeness = [&](int b, MergeSide side, int k) {
        const Node* x = nodeOf(MergeSide::Base, b);
        const Node* y = nodeOf(side, k);
        if (x->Container != y->Container)
            return 0;
        const bool known = x->Caption == y->Caption || (!x->Command.isEmpty() && x->Command == y->Command);
        return (known ? kStrongLikeness : 0) + 1 + TextLikeness(x->Caption, y->Caption);
    };
    in.Keys = [&](MergeSide side, int k, std::vector<size_t>& keys) {
        const Node* n = nodeOf(side, k);
        keys.push_back(qHash(n->Caption, 1));
        if (!n->Command.isEmpty())
            keys.push_back(qHash(n->Command, 2));
    };
    const MergeResult r = MergeDocuments(in);
    const bool blnShow = qEnvironmentVariableIsSet("FUZZ_SHOW");
    if (blnShow) {
        // The case, for a finding: each version as a tree with its ids, the clashes.
        for (const auto& [name, f] : {std::pair("base", &base), std::pair("ours", &ours), std::pair("theirs", &theirs)}) {
            std::fprintf(stderr, "%s:\n", name);
            for (std::size_t k = 0; k < f->At.size(); ++k) {
                int depth = 0;
                for (int p = f->Parent[k]; p >= 0; p = f->Parent[std::size_t(p)])
                    ++depth;
                std::fprintf(stderr, "  %*s#%d %s|%s%s\n", 2 * depth, "", f->At[k]->Id, qPrintable(f->At[k]->Caption),
                             qPrintable(f->At[k]->Command), f->At[k]->Container ? " [c]" : "");
            }
        }
        for (const MergeClash& c : r.Clashes)
            std::fprintf(stderr, "clash base %d ours %d theirs %d did %u/%u place %d fields %llx\n", c.Base, c.Ours, c.Theirs,
                         c.OursDid, c.TheirsDid, int(c.PlaceClash), (unsigned long long)c.Fields);
    }
    check(r.OursBase.size() == ours.At.size());
    check(r.TheirsBase.size() == theirs.At.size());
    for (std::size_t k = 0; k < ours.At.size(); ++k)
        check(r.OursBase[k] == in.OursBase[k]);

    auto idOf = [&](const Flat& f, int k) { return k < 0 ? -1 : f.At[std::size_t(k)]->Id; };
    // The other program's entries are paired as they are, but for one it
    // removed with one it put in its place, alike: that reads as the entry
    // changed, and is taken so (both relaxed from here on).
    for (std::size_t k = 0; k < theirs.At.size(); ++k) {
        const int id = theirs.At[k]->Id;
        const int paired = idOf(base, r.TheirsBase[k]);
        if (paired == id || (paired < 0 && !baseAt.contains(id)))
            continue;
        const bool blnInserted = !baseAt.contains(id) || ambiguous.contains(id);
        const bool blnRemoved = paired < 0 || !theirsAt.contains(paired) || ambiguous.contains(paired);
        check(blnInserted && blnRemoved);
        ambiguous.insert(id);
        if (paired >= 0)
            ambiguous.insert(paired);
    }
    auto parentId = [&](const Flat& f, const QHash<int, int>& at, int id) {
        return idOf(f, f.Parent[std::size_t(at.value(id))]);
    };
    // Which clash is about each entry as read.
    QHash<int, const MergeClash*> clashOf;
    for (const MergeClash& c : r.Clashes) {
        check(c.Base >= 0 && c.Base < int(base.At.size()));
        const int id = idOf(base, c.Base);
        check(!clashOf.contains(id));
        clashOf[id] = &c;
        check(c.Ours == oursAt.value(id, -1));
        if (ambiguous.contains(id))
            continue;
        // A clash is asked only where the rule asks one.
        const bool both = c.Ours >= 0 && c.Theirs >= 0;
        check(c.Ours >= 0 || c.Theirs >= 0);
        if (both && !c.PlaceClash)
            check(c.Fields != 0);
        if (c.Fields) {
            const Node* b = base.At[std::size_t(c.Base)];
            const Node* o = ours.At[std::size_t(c.Ours)];
            const Node* t = theirs.At[std::size_t(c.Theirs)];
            if (c.Fields & FieldBit(0))
                check(o->Caption != b->Caption && t->Caption != b->Caption && o->Caption != t->Caption);
            if (c.Fields & FieldBit(1))
                check(o->Command != b->Command && t->Command != b->Command && o->Command != t->Command);
        }
    }

    for (const int answer : {1, 0, 2}) {
        // 1: every clash ours, 0: every clash theirs, 2: mixed.
        auto oursFor = [&](int c) { return answer == 2 ? (c % 2 == 0) : answer == 1; };
        const std::vector<MergedEntry> merged = MergedEntries(r, oursFor);
        if (blnShow) {
            std::fprintf(stderr, "answer %d:\n", answer);
            for (const MergedEntry& e : merged) {
                const Node* n = nodeOf(e.Side, e.Index);
                std::fprintf(stderr, "  #%d %s|%s parent %d side %s other %d from %llx\n", n->Id, qPrintable(n->Caption),
                             qPrintable(n->Command), e.Parent, e.Side == MergeSide::Ours ? "ours" : "theirs", e.Other,
                             (unsigned long long)e.FromOther);
            }
        }
        QHash<int, int> at;             // id: merged place
        std::vector<int> mergedIds;
        for (std::size_t k = 0; k < merged.size(); ++k) {
            const MergedEntry& e = merged[k];
            check(e.Side != MergeSide::Base);
            const Flat& side = e.Side == MergeSide::Ours ? ours : theirs;
            check(e.Index >= 0 && e.Index < int(side.At.size()));
            check(e.Parent < int(k));
            const int id = idOf(side, e.Index);
            // A container is what holds entries.
            if (e.Parent >= 0)
                check(model.IsContainer.value(mergedIds[std::size_t(e.Parent)]));
            if (e.Other >= 0) {
                const Flat& other = e.Side == MergeSide::Ours ? theirs : ours;
                check(e.Other < int(other.At.size()));
                if (!ambiguous.contains(id))
                    check(idOf(other, e.Other) == id);
            }
            // No entry twice.
            if (!ambiguous.contains(id))
                check(!at.contains(id));
            at[id] = int(k);
            mergedIds.push_back(id);
        }
        auto fieldsOf = [&](const MergedEntry& e) {
            const Node* n = nodeOf(e.Side, e.Index);
            QStringList f{n->Caption, n->Command};
            if (e.Other >= 0) {
                const Node* o = nodeOf(e.Side == MergeSide::Ours ? MergeSide::Theirs : MergeSide::Ours, e.Other);
                if (e.FromOther & FieldBit(0))
                    f[0] = o->Caption;
                if (e.FromOther & FieldBit(1))
                    f[1] = o->Command;
            }
            return f;
        };
        auto mergedParent = [&](int id) {
            const int k = at.value(id, -1);
            return k < 0 || merged[std::size_t(k)].Parent < 0 ? -1 : mergedIds[std::size_t(merged[std::size_t(k)].Parent)];
        };
        // Each entry as read both hold: there, with each side's field
        // changes, where the sides put it.
        for (const Node* b : base.At) {
            const int id = b->Id;
            if (ambiguous.contains(id))
                continue;
            const bool o = oursAt.contains(id);
            const bool t = theirsAt.contains(id);
            const MergeClash* c = clashOf.value(id, nullptr);
            const bool answeredOurs = c && oursFor(int(c - r.Clashes.data()));
            if (!o && !t) {
                check(!at.contains(id));
                continue;
            }
            if (o != t) {
                // One side removed it: gone unless asked about (and then as answered),
                // or it stands in a container whose removal is asked about.
                if (c && answer != 2)
                    check(at.contains(id) == (answeredOurs == o));
                continue;
            }
            check(at.contains(id));
            const Node* on = ours.At[std::size_t(oursAt[id])];
            const Node* tn = theirs.At[std::size_t(theirsAt[id])];
            const QStringList f = fieldsOf(merged[std::size_t(at[id])]);
            const QString* fields[3][2] = {{&b->Caption, &b->Command}, {&on->Caption, &on->Command}, {&tn->Caption, &tn->Command}};
            for (int k = 0; k < 2; ++k) {
                const QString& was = *fields[0][k];
                const QString& mine = *fields[1][k];
                const QString& other = *fields[2][k];
                if (mine != was && other != was && mine != other) {
                    check(c && (c->Fields & FieldBit(k)));
                    check(f[k] == (answeredOurs ? mine : other));
                } else {
                    check(f[k] == (mine != was ? mine : other));
                }
            }
            // Its container: where a side moved it into another, unless both
            // did so apart (asked), or that container is gone.
            const int pb = idOf(base, base.Parent[std::size_t(baseAt[id])]);
            const int po = parentId(ours, oursAt, id);
            const int pt = parentId(theirs, theirsAt, id);
            // A container the other program's pairing may take for another: where it stands is relaxed.
            if (ambiguous.contains(pb) || ambiguous.contains(po) || ambiguous.contains(pt))
                continue;
            int expected = pb;
            if (po != pb && pt != pb && po != pt) {
                check(c && c->PlaceClash);
                expected = answeredOurs ? po : pt;
            } else if (po != pb) {
                expected = po;
            } else if (pt != pb) {
                expected = pt;
            }
            if (c && c->PlaceClash)
                expected = answeredOurs ? po : pt;
            if ((expected < 0 || (at.contains(expected) && !ambiguous.contains(expected))) && answer != 2)
                check(mergedParent(id) == expected);
        }
        // Each side's insertions stand where that side's answer is taken.
        for (const bool blnOurs : {true, false}) {
            const Flat& side = blnOurs ? ours : theirs;
            if (answer != (blnOurs ? 1 : 0))
                continue;
            for (const Node* n : side.At)
                if (!baseAt.contains(n->Id) && !ambiguous.contains(n->Id) &&
                    (model.IsContainer.value(n->Id) == false || !n->Held.empty()))
                    check(at.contains(n->Id) || (blnOurs ? theirsAt : oursAt).contains(n->Id));
        }
    }

    // One side alone changed the document: no clash, the other side's document.
    auto same = [](const Flat& a, const Flat& b) {
        if (a.At.size() != b.At.size() || a.Parent != b.Parent)
            return false;
        for (std::size_t k = 0; k < a.At.size(); ++k)
            if (a.At[k]->Id != b.At[k]->Id || a.At[k]->Caption != b.At[k]->Caption || a.At[k]->Command != b.At[k]->Command)
                return false;
        return true;
    };
    if (same(ours, base) || same(theirs, base)) {
        check(r.Clashes.empty());
        const Flat& expected = same(ours, base) ? theirs : ours;
        const std::vector<MergedEntry> merged = MergedEntries(r, true);
        check(merged.size() == expected.At.size());
        for (std::size_t k = 0; k < merged.size(); ++k) {
            const Node* n = nodeOf(merged[k].Side, merged[k].Index);
            check(n->Caption == expected.At[k]->Caption && n->Command == expected.At[k]->Command);
            check(merged[k].Parent == expected.Parent[k]);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bytes in{data, size};
    Model model;
    Tree base;
    // The document as read: entries and containers, some nested.
    const int count = in.next(24);
    for (int i = 0; i < count; ++i) {
        const bool container = in.next(5) == 0;
        std::vector<int> lists{-1};
        ContainerIds(base, lists);
        ListOf(base, lists[std::size_t(in.next(int(lists.size())))])->push_back(model.Make(container));
    }
    Tree ours = base;
    Tree theirs = base;
    QHash<int, int> oursChanged, theirsChanged;
    const int oursEdits = in.next(6);
    const int theirsEdits = in.next(6);
    for (int i = 0; i < oursEdits && in.more(); ++i)
        model.Edit(ours, in, false, oursChanged);
    for (int i = 0; i < theirsEdits && in.more(); ++i)
        model.Edit(theirs, in, true, theirsChanged);
    Check(base, ours, theirs, model);
    return 0;
}
