// libFuzzer target for whole sessions of a bar with its sub-bars against
// another program's changes, against a model whose buttons carry hidden
// identities. The input builds a main bar linking sub-bars (one nested in
// another), each in its own file, read as Velmot reads them. Then rounds:
// the other program edits the files (field changes, keeping a button's
// command or tooltip where it changes one, moves, the host's move to the
// top, removals, insertions, equal copies); the user edits the tree as the
// window does (the same kinds, and Cut and Paste of buttons and of sub-bar
// buttons with their sub-bars, within and across bars and across saves);
// the round ends with a save answered Yes, No or Cancel, a save whose file
// fails part way (answered Yes or No, then saved again), or an Open of
// another bar and back without saving (also after a save). Velmot has no Undo. Each save is
// checked against the identities:
// - no button twice, none gone unless a side removed it;
// - every field change a side made kept, a field both changed differently
//   as the answer says; a command and its parameters are one field;
// - a question where the rule asks one (a field both changed differently,
//   moves into different bars, a change or move against a removal), and
//   none where the rule asks none;
// - each answer giving that side's version of the buttons asked about;
// - the files read back as the merged document, and the tree is the files;
//   Cancel leaves every file as the other program wrote it and the tree
//   as the user left it; a failed write leaves its file so and the user's
//   edits in the window, and the next save finishes the job;
// - a cut pastes as the same button while its document stands, as a new
//   one after a save or an Open; the tree holds the user's model field for
//   field (absent keys absent) after every step.
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mSettings.h"
#include "platform/core/fileio.h"
#include "platform/ini/profile.h"
#include "platform/ui/treeview.h"
#include "testsupport/editor/TestProgram.h"
#include "testsupport/fuzz.h"
#include "velmot/cDefaultStrings.h"
#include "velmot/mButtonBar.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

using platform::ui::Node;
using platform::ui::Relation;

using orvane::fuzz::Bytes;

struct World {
    QApplication* app = nullptr;
    QTemporaryDir dir;
    orvane::fuzz::AgreeingResponder responder;
    orvane::test::TestProgram program;
    World()
    {
        static int argc = 1;
        static char name[] = "velmot_barmerge_fuzz";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The saves' locks and backup records stay in the run's own folder.
        qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("state"))));
        app = new QApplication(argc, argv);
        platform::ui::setResponder(&responder);
        DataNotFoundString = QStringLiteral("QzXwTr004217mnbvcx");
        WindowsNT = true;
        program.section = program.title = QStringLiteral("Velmot");
        const velmot::cDefaultStrings texts;
        for (int id = 3850; id <= 3855; ++id)
            program.defaultStrings[id] = texts.GetDefaultString(id);
        ProgramFolder = windows(dir.path()) + QLatin1Char('\\');
        SuiteSettingsFile = ProgramFolder + QStringLiteral("orvane tc editors.ini");
        CreateProfile(program.section);
    }
    static QString windows(const QString& host) { return QStringLiteral("Z:") + QString(host).replace(QLatin1Char('/'), QLatin1Char('\\')); }
    QString host(int bar) const { return dir.filePath(bar == 0 ? QStringLiteral("main.bar") : QStringLiteral("s%1.bar").arg(bar)); }
    QString file(int bar) const { return windows(host(bar)); }
};

World& TheWorld()
{
    static World world;
    return world;
}

// The six fields in the order a bar lists them.
constexpr int kFields = 6;
const char* const kNames[kFields] = {"button", "cmd", "param", "path", "iconic", "menu"};
enum { Icon, Cmd, Param, Path, Iconic, Menu };

// A button; every value of a button (not a separator) starts with a letter
// of its field and the id it was made with, so the id is read back from the
// file. Null: no such key.
struct Btn {
    int Id = 0;
    QString F[kFields];
    int Link = -1;     // the sub-bar it opens
    QString Key;       // the user's side: its tree item
    bool Sep() const { return F[Icon].isEmpty(); }
};
using Bar = std::vector<Btn>;
using Doc = std::vector<Bar>; // 0: the main bar

// A value that is there, empty or not (never null).
QString Present(const QString& value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

int IdOf(const QString& icon)
{
    if (icon.size() < 2 || icon[0] != QLatin1Char('i'))
        return -1;
    int id = 0;
    int k = 1;
    for (; k < icon.size() && icon[k].isDigit(); ++k)
        id = id * 10 + icon[k].digitValue();
    return k > 1 ? id : -1;
}

struct Where {
    int Bar = -1;
    int Pos = -1;
    const Btn* B = nullptr;
};
QHash<int, Where> Places(const Doc& doc)
{
    QHash<int, Where> out;
    for (int b = 0; b < int(doc.size()); ++b)
        for (int p = 0; p < int(doc[std::size_t(b)].size()); ++p)
            out.insert(doc[std::size_t(b)][std::size_t(p)].Id, {b, p, &doc[std::size_t(b)][std::size_t(p)]});
    return out;
}

QByteArray BarFile(const Bar& bar)
{
    QByteArray out = "[Buttonbar]\r\nButtoncount=" + QByteArray::number(qsizetype(bar.size())) + "\r\n";
    for (std::size_t k = 0; k < bar.size(); ++k)
        for (int f = 0; f < kFields; ++f)
            if (!bar[k].F[f].isNull())
                out += QByteArray(kNames[f]) + QByteArray::number(qsizetype(k + 1)) + "=" + bar[k].F[f].toUtf8() + "\r\n";
    return out;
}

void WriteFile(const QString& host, const QByteArray& bytes)
{
    // A new file in its place, so that the settings engine sees it changed.
    QSaveFile f(host);
    check(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    check(f.commit());
}

QByteArray ReadFile(const QString& host)
{
    QFile f(host);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A file's buttons as the host reads them (the first key of a name wins).
Bar ReadBack(const QString& file)
{
    QHash<QString, QString> values;
    for (const QString& line : platform::profile::readSectionLines(QStringLiteral("Buttonbar"), file)) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0 && !values.contains(line.left(equals).trimmed().toLower()))
            values.insert(line.left(equals).trimmed().toLower(), line.mid(equals + 1));
    }
    Bar bar;
    const int count = values.value(QStringLiteral("buttoncount")).toInt();
    for (int n = 1; n <= count; ++n) {
        Btn b;
        for (int f = 0; f < kFields; ++f) {
            const auto it = values.constFind(QLatin1String(kNames[f]) + QString::number(n));
            if (it != values.constEnd())
                b.F[f] = Present(*it);
        }
        b.Id = IdOf(b.F[Icon]);
        bar.push_back(b);
    }
    return bar;
}

struct Model {
    int NextId = 0;
    int Bars = 1;
    QSet<int> Ambiguous;
    // By side (0 ours, 1 theirs): ids it moved, bars it moved any button
    // within, out of or into, ids it inserted and removed.
    QSet<int> Moved[2];
    QSet<int> MovedWithin[2];
    QSet<int> Inserted[2];
    QSet<int> Removed[2];
    // The user's bars out of the tree: their link is cut and not pasted yet.
    QSet<int> Detached;

    void Forget()
    {
        for (int side = 0; side < 2; ++side) {
            Moved[side].clear();
            MovedWithin[side].clear();
            Inserted[side].clear();
            Removed[side].clear();
        }
    }

    Btn Make(Bytes& in)
    {
        Btn b;
        b.Id = NextId++;
        if (in.next(6) == 0) {
            b.F[Icon] = QStringLiteral("");
            b.F[Iconic] = QStringLiteral("0");
            return b;
        }
        const QString id = QString::number(b.Id);
        b.F[Icon] = QStringLiteral("i") + id + QStringLiteral("x");
        b.F[Cmd] = QStringLiteral("c") + id + QStringLiteral("x");
        if (in.next(2))
            b.F[Param] = QStringLiteral("p") + id + QStringLiteral("x");
        if (in.next(3) == 0)
            b.F[Path] = QStringLiteral("h") + id + QStringLiteral("x");
        if (in.next(2))
            b.F[Iconic] = QString::number(in.next(3) - 1);
        b.F[Menu] = QStringLiteral("m") + id + QStringLiteral("x");
        return b;
    }
};

// The tree as the window holds it, linked to the user's model by key.
struct Window {
    platform::ui::TreeView tree;
    velmot::cButtonBars bars{tree};
    Node root;
    std::vector<Node> barNodes; // by model bar

    velmot::ButtonItem& Record(const Node& node) { return *bars.Record(node); }
    void Mark(const Node& bar) { Record(bar).Changed = -1; }
};

// Reads every bar linked from the ones read, as expanding the tree does.
void ReadAllBars(Window& w)
{
    std::vector<Node> pending{w.root};
    for (std::size_t i = 0; i < pending.size(); ++i) {
        w.bars.ReadSubBars(pending[i]);
        for (const Node& child : pending[i]->childNodes())
            if (child->tag().toString() == velmot::TagSubBar && child->children() > 0)
                pending.push_back(child);
    }
}

// The bar node whose file is model bar `b`.
Node BarNode(Window& w, int b)
{
    const QString file = TheWorld().file(b);
    if (w.bars.Record(w.root)->CmdExpanded.compare(file, Qt::CaseInsensitive) == 0)
        return w.root;
    return w.bars.FindBarNode(file);
}

// One edit of a side; the user's also made in the tree.
void Edit(Doc& doc, Bytes& in, Model& model, int side, Window* w)
{
    const int kind = in.next(8);
    const int b = in.next(int(doc.size()));
    Bar& bar = doc[std::size_t(b)];
    if (bar.empty() || (side == 0 && model.Detached.contains(b)))
        return;
    const int p = in.next(int(bar.size()));
    Btn& btn = bar[std::size_t(p)];
    const QString mark = (side == 0 ? QStringLiteral("o") : QStringLiteral("t")) + QString::number(in.next(3));
    if (qEnvironmentVariableIsSet("FUZZ_SHOW"))
        std::fprintf(stderr, "edit of side %d: kind %d, bar %d, button %d\n", side, kind, b, btn.Id);
    auto nodeOf = [&](const Btn& x) { return w->tree.node(x.Key); };
    auto barNode = [&](int of) { return w->barNodes[std::size_t(of)]; };
    // Puts a node at position `to` of bar `into` (its own place taken out first).
    auto place = [&](const Node& node, int into, int to) {
        std::vector<Node> others;
        for (const Node& child : barNode(into)->childNodes())
            if (child != node)
                others.push_back(child);
        if (std::size_t(to) < others.size())
            w->tree.move(node, others[std::size_t(to)], Relation::Previous);
        else if (!others.empty())
            w->tree.move(node, others.back(), Relation::Next);
        else
            w->tree.move(node, barNode(into), Relation::Child);
    };
    switch (kind) {
    case 0:   // a field changed
    case 1: {
        if (btn.Sep())
            return;
        const int field = in.next(kFields);
        if (field == Cmd && btn.Link >= 0)
            return;
        // The other program keeps the command or the tooltip of a button it
        // changes (a link's command never changes).
        if (side == 1 && btn.Link < 0 && (field == Cmd || field == Menu)) {
            const int other = field == Cmd ? Menu : Cmd;
            if (btn.F[other] != QStringLiteral("%1%2x").arg(QLatin1Char(other == Cmd ? 'c' : 'm')).arg(btn.Id))
                return;
        }
        QString& value = btn.F[field];
        if (field == Iconic)
            value = value.isNull() ? QStringLiteral("1") : value == QLatin1String("1") ? QStringLiteral("-1") : QStringLiteral("0");
        else if (value.isNull())
            value = QStringLiteral("%1%2").arg(QLatin1Char("icphim"[field])).arg(btn.Id) + mark;
        else
            value += mark;
        if (w) {
            velmot::ButtonItem& r = w->Record(nodeOf(btn));
            QString* fields[kFields] = {&r.Button, &r.Cmd, &r.Param, &r.Path, &r.Iconic, &r.Menu};
            *fields[field] = value;
            r.ButtonExpanded = velmot::ExpandItemPath(r.Button);
            r.CmdExpanded = velmot::ExpandItemPath(r.Cmd);
            w->Mark(barNode(b));
        }
        return;
    }
    case 2: { // moved within its bar
        const int to = in.next(int(bar.size()));
        Btn moved = btn;
        bar.erase(bar.begin() + p);
        bar.insert(bar.begin() + to, moved);
        model.Moved[side].insert(moved.Id);
        model.MovedWithin[side].insert(b);
        if (w) {
            place(nodeOf(moved), b, to);
            w->Mark(barNode(b));
        }
        return;
    }
    case 3: { // moved into another bar (a link stays in its own)
        const int into = in.next(int(doc.size()));
        if (into == b || btn.Link >= 0 || bar.size() < 2 || (side == 0 && model.Detached.contains(into)))
            return;
        Bar& target = doc[std::size_t(into)];
        const int to = in.next(int(target.size()) + 1);
        Btn moved = btn;
        bar.erase(bar.begin() + p);
        target.insert(target.begin() + to, moved);
        model.Moved[side].insert(moved.Id);
        // Moved back later, it may stand elsewhere in its bar as read.
        model.MovedWithin[side].insert(b);
        model.MovedWithin[side].insert(into);
        if (w) {
            place(nodeOf(moved), into, to);
            w->Mark(barNode(b));
            w->Mark(barNode(into));
        }
        return;
    }
    case 4: { // removed
        if (btn.Link >= 0 || bar.size() < 2)
            return;
        model.Removed[side].insert(btn.Id);
        const Btn gone = btn;
        bar.erase(bar.begin() + p);
        if (w) {
            const Node node = nodeOf(gone);
            w->Record(node).Key.clear();
            w->tree.remove(node);
            w->Mark(barNode(b));
        }
        return;
    }
    case 5:   // a new button
    case 6: { // an equal copy of one, a new one
        const bool copy = kind == 6;
        if (copy && btn.Link >= 0)
            return;
        Btn made = model.Make(in);
        if (copy) {
            for (int f = 0; f < kFields; ++f)
                made.F[f] = btn.F[f];
            model.Ambiguous.insert(made.Id);
            model.Ambiguous.insert(btn.Id);
            // Taken for the original, the copy may be a move of it.
            model.MovedWithin[side].insert(b);
        }
        const int to = in.next(int(bar.size()) + 1);
        model.Inserted[side].insert(made.Id);
        if (w) {
            made.Key = w->bars.NewItemKey();
            const Node anchor = nodeOf(bar[std::size_t(std::min(to, int(bar.size()) - 1))]);
            const Node node = w->tree.add(anchor, to < int(bar.size()) ? Relation::Previous : Relation::Next, made.Key,
                                          QStringLiteral("new"));
            check(node);
            node->setTag(made.Sep() ? velmot::TagSeparator : velmot::TagButton);
            w->bars.NewItemRecord(made.Key);
            velmot::ButtonItem& r = w->bars.ItemTable[std::size_t(w->bars.LastItemIndex)];
            QString* fields[kFields] = {&r.Button, &r.Cmd, &r.Param, &r.Path, &r.Iconic, &r.Menu};
            for (int f = 0; f < kFields; ++f)
                *fields[f] = made.F[f].isNull() ? DataNotFoundString : made.F[f];
            r.ButtonExpanded = velmot::ExpandItemPath(r.Button);
            r.CmdExpanded = velmot::ExpandItemPath(r.Cmd);
            w->Mark(barNode(b));
        }
        bar.insert(bar.begin() + to, made);
        return;
    }
    default: { // the host's move to the top of the main bar
        if (side == 0 || (btn.Link >= 0 && b != 0) || (b != 0 && bar.size() < 2))
            return;
        Btn moved = btn;
        bar.erase(bar.begin() + p);
        doc[0].insert(doc[0].begin(), moved);
        model.Moved[side].insert(moved.Id);
        model.MovedWithin[side].insert(0);
        model.MovedWithin[side].insert(b);
        return;
    }
    }
}

// The tree's bar as a model bar: its records' fields.
Bar TreeBar(Window& w, const Node& bar)
{
    Bar out;
    for (const Node& child : bar->childNodes()) {
        const velmot::ButtonItem& r = w.Record(child);
        Btn b;
        const QString* fields[kFields] = {&r.Button, &r.Cmd, &r.Param, &r.Path, &r.Iconic, &r.Menu};
        for (int f = 0; f < kFields; ++f)
            if (!IsDataNotFound(*fields[f]))
                b.F[f] = Present(*fields[f]);
        b.Id = IdOf(b.F[Icon]);
        out.push_back(b);
    }
    return out;
}

bool SameButtons(const Bar& a, const Bar& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        for (int f = 0; f < kFields; ++f)
            if (a[k].F[f] != b[k].F[f] || a[k].F[f].isNull() != b[k].F[f].isNull())
                return false;
    return true;
}

// A command and its parameters are one field: a side that changed either
// changed both.
unsigned FieldsChanged(const Btn& was, const Btn& now)
{
    unsigned bits = 0;
    for (int f = 0; f < kFields; ++f)
        if (was.F[f] != now.F[f] || was.F[f].isNull() != now.F[f].isNull())
            bits |= 1u << f;
    constexpr unsigned command = (1u << Cmd) | (1u << Param);
    return bits & command ? bits | command : bits;
}

// Each link of the document knows the bar it opens by its command.
void SetLinks(Doc& doc)
{
    for (Bar& bar : doc)
        for (Btn& b : bar) {
            b.Link = -1;
            for (int s = 1; s < int(doc.size()); ++s)
                if (b.F[Cmd] == TheWorld().file(s))
                    b.Link = s;
        }
}

// The bars the user's document reaches from the main bar; the others are
// out of the tree with a cut link.
QSet<int> Detached(const Doc& doc)
{
    std::vector<int> reached{0};
    for (std::size_t i = 0; i < reached.size(); ++i)
        for (const Btn& b : doc[std::size_t(reached[i])])
            if (b.Link >= 0 && std::find(reached.begin(), reached.end(), b.Link) == reached.end())
                reached.push_back(b.Link);
    QSet<int> out;
    for (int b = 0; b < int(doc.size()); ++b)
        if (std::find(reached.begin(), reached.end(), b) == reached.end())
            out.insert(b);
    return out;
}

// The window's main bar read again, as Open does: a fresh table and tree.
void OpenDocument(Window& w, const QString& file)
{
    w.tree.clear();
    w.bars.ResetItemTable();
    check(!w.bars.HoldsCut());
    w.bars.mstrMainBarFile = file;
    w.root = w.tree.add({}, Relation::Last, QStringLiteral("i1"), QStringLiteral("Main"), QStringLiteral("i1"));
    w.root->setTag(velmot::TagRoot);
    w.bars.NewItemRecord(QStringLiteral("i1"));
    w.bars.ItemTable[0].Cmd = w.bars.ItemTable[0].CmdExpanded = file;
    check(w.bars.ReadButtonBar(file, w.root));
    ReadAllBars(w);
}

// The user's model bound to the tree: each bar in the tree holds the
// model's buttons, field for field (absent keys absent), and each button
// knows its item. False when a bar is no longer in the tree.
bool Bind(Window& w, Doc& ours, const QSet<int>& detached)
{
    w.barNodes.assign(ours.size(), Node());
    for (int b = 0; b < int(ours.size()); ++b) {
        if (detached.contains(b))
            continue;
        const Node node = BarNode(w, b);
        if (!node)
            return false;
        w.barNodes[std::size_t(b)] = node;
        if (qEnvironmentVariableIsSet("FUZZ_SHOW") && !SameButtons(TreeBar(w, node), ours[std::size_t(b)]))
            std::fprintf(stderr, "bar %d\nmodel: %s\ntree:  %s\n", b, BarFile(ours[std::size_t(b)]).constData(),
                         BarFile(TreeBar(w, node)).constData());
        check(SameButtons(TreeBar(w, node), ours[std::size_t(b)]));
        const std::vector<Node> children = node->childNodes();
        for (std::size_t k = 0; k < children.size(); ++k)
            ours[std::size_t(b)][k].Key = children[k]->key();
    }
    return true;
}

// A button given a new identity: the id in its values follows (those of
// an equal copy name the button it copies).
void Renew(Btn& b, int id)
{
    const QString old = QString::number(IdOf(b.F[Icon]));
    for (int f = 0; f < kFields; ++f) {
        QString& v = b.F[f];
        if (f == Iconic || v.size() < old.size() + 1 || v[0] != QLatin1Char("icphim"[f]) || v.mid(1, old.size()) != old)
            continue;
        if (v.size() > old.size() + 1 && v[old.size() + 1].isDigit())
            continue;
        v = QLatin1Char("icphim"[f]) + QString::number(id) + v.mid(old.size() + 1);
    }
    b.Id = id;
}

struct Session {
    Model model;
    Doc base, ours, theirs;
    Window w;
    std::optional<Btn> clip; // the button the user cut, not pasted yet
    int clipFrom = -1;       // the bar it was cut from
    int clipEpoch = 0;
    int epoch = 0; // saves and Opens so far: a cut from an earlier one is a new button
};

// The user's Cut of a button (a link with its sub-bar), as the window makes
// it: held, then deleted.
void Cut(Session& s, Bytes& in)
{
    const int b = in.next(int(s.ours.size()));
    Bar& bar = s.ours[std::size_t(b)];
    if (s.model.Detached.contains(b) || bar.size() < 2)
        return; // an emptied bar gets a button of its own
    const int p = in.next(int(bar.size()));
    const Btn cut = bar[std::size_t(p)];
    if (qEnvironmentVariableIsSet("FUZZ_SHOW"))
        std::fprintf(stderr, "cut of bar %d, button %d\n", b, cut.Id);
    const Node node = s.w.tree.node(cut.Key);
    check(node);
    s.w.bars.HoldCut(node);
    std::vector<Node> subtree{node};
    for (std::size_t i = 0; i < subtree.size(); ++i)
        for (const Node& child : subtree[i]->childNodes())
            subtree.push_back(child);
    for (const Node& n : subtree)
        if (velmot::ButtonItem* r = s.w.bars.Record(n))
            r->Key.clear();
    s.w.tree.remove(node);
    s.w.Mark(s.w.barNodes[std::size_t(b)]);
    bar.erase(bar.begin() + p);
    s.clip = cut;
    s.clipFrom = b;
    s.clipEpoch = s.epoch;
    s.model.Removed[0].insert(cut.Id);
    s.model.Detached = Detached(s.ours);
}

// The paste of what was cut into a bar of the tree: the same button (a move)
// while its document stands, else a new one. `into`: the bar, when given.
void Paste(Session& s, Bytes& in, int into = -1)
{
    if (into < 0)
        into = in.next(int(s.ours.size()));
    if (s.model.Detached.contains(into))
        into = 0;
    Bar& bar = s.ours[std::size_t(into)];
    const int to = in.next(int(bar.size()) + 1);
    Window& w = s.w;
    const QString key = w.bars.NewItemKey();
    const Node holder = w.barNodes[std::size_t(into)];
    Node node;
    if (bar.empty())
        node = w.tree.add(holder, Relation::Child, key, QStringLiteral("new"));
    else
        node = w.tree.add(w.tree.node(bar[std::size_t(std::min(to, int(bar.size()) - 1))].Key),
                          to < int(bar.size()) ? Relation::Previous : Relation::Next, key, QStringLiteral("new"));
    check(node);
    node->setTag(velmot::TagButton);
    w.bars.NewItemRecord(key);
    check(w.bars.PasteHeld(node));
    check(!w.bars.HoldsCut());
    Btn pasted = *s.clip;
    s.clip.reset();
    const bool moved = s.clipEpoch == s.epoch;
    if (qEnvironmentVariableIsSet("FUZZ_SHOW"))
        std::fprintf(stderr, "paste of %d into bar %d at %d, %s\n", pasted.Id, into, to, moved ? "a move" : "new");
    if (moved) {
        s.model.Removed[0].remove(pasted.Id);
        s.model.Moved[0].insert(pasted.Id);
        s.model.MovedWithin[0].insert(s.clipFrom);
        s.model.MovedWithin[0].insert(into);
    } else {
        // The entry it was cut from is another's now, or gone.
        velmot::ButtonItem& r = w.Record(node);
        check(r.FromBar.isEmpty() && r.FromEntry < 0);
        check(pasted.Link < 0);
        if (!pasted.Sep()) {
            Renew(pasted, s.model.NextId++);
            QString* fields[kFields] = {&r.Button, &r.Cmd, &r.Param, &r.Path, &r.Iconic, &r.Menu};
            for (int f = 0; f < kFields; ++f)
                *fields[f] = pasted.F[f].isNull() ? DataNotFoundString : pasted.F[f];
            r.ButtonExpanded = velmot::ExpandItemPath(r.Button);
            r.CmdExpanded = velmot::ExpandItemPath(r.Cmd);
        }
        s.model.Inserted[0].insert(pasted.Id);
    }
    w.Mark(holder);
    bar.insert(bar.begin() + to, pasted);
    s.model.Detached = Detached(s.ours);
}

using Answers = std::vector<ClashAnswer>;

struct SaveRun {
    platform::Result<SectionWriteOutcome> Outcome = SectionWriteOutcome::Unchanged;
    int Questions = 0;
};

// One save of the window, the question answered as given; the buttons asked
// about go into `asked`.
SaveRun SaveOnce(Window& w, ClashAnswer answer, QSet<int>& asked)
{
    SaveRun run;
    run.Outcome = w.bars.WriteButtonBars(w.tree.nodes(), [&](const SectionClash& clash) {
        ++run.Questions;
        check(clash.What == OtherChange::Entries);
        for (const ClashEntry& e : clash.Entries) {
            const int id = e.Name.startsWith(QLatin1Char('m')) ? IdOf(QLatin1Char('i') + e.Name.mid(1)) : -1;
            asked.insert(id);
            if (qEnvironmentVariableIsSet("FUZZ_SHOW"))
                std::fprintf(stderr, "asked %d: %s mine %s (%u), theirs %s (%u)\n", id, qPrintable(e.Name), qPrintable(e.Ours),
                             e.OursDid, qPrintable(e.Theirs), e.TheirsDid);
        }
        return answer;
    });
    check(run.Questions <= 1);
    return run;
}

enum class Ended { Saved, Kept, Over };

// The save that ends a round: answered Yes, No or Cancel, or one whose file
// `failBar` fails (then saved again); checked against the identities.
Ended SaveAndCheck(Session& s, Bytes& in, ClashAnswer answer, int failBar)
{
    World& world = TheWorld();
    Model& model = s.model;
    Window& w = s.w;
    const Doc& base = s.base;
    const Doc& ours = s.ours;
    const Doc& theirs = s.theirs;
    const int bars = int(base.size());
    std::vector<QByteArray> theirsBytes;
    for (int b = 0; b < bars; ++b)
        theirsBytes.push_back(ReadFile(world.host(b)));

    // The other program's removal and insertion in one bar (the bar a
    // removed button was read in, the one a new button stands in) may be
    // taken for a change of one button: those are not held to their identities.
    {
        const QHash<int, Where> read = Places(base);
        const QHash<int, Where> there = Places(theirs);
        std::vector<std::vector<int>> removed(static_cast<std::size_t>(bars)), inserted(static_cast<std::size_t>(bars));
        for (auto it = read.cbegin(); it != read.cend(); ++it)
            if (!there.contains(it.key()))
                removed[std::size_t(it->Bar)].push_back(it.key());
        for (auto it = there.cbegin(); it != there.cend(); ++it)
            if (!read.contains(it.key()))
                inserted[std::size_t(it->Bar)].push_back(it.key());
        for (int b = 0; b < bars; ++b) {
            if (removed[std::size_t(b)].empty() || inserted[std::size_t(b)].empty())
                continue;
            for (const std::vector<int>* ids : {&removed[std::size_t(b)], &inserted[std::size_t(b)]})
                for (const int id : *ids)
                    model.Ambiguous.insert(id);
            // And the new one, taken for the removed one, as moved.
            model.MovedWithin[1].insert(b);
        }
    }

    std::vector<bool> markedBefore;
    for (int b = 0; b < bars; ++b)
        markedBefore.push_back(w.Record(w.barNodes[std::size_t(b)]).Changed == -1);
    QSet<int> asked;
    // A button pasted between a failed save and the save again: what the
    // failed save asked of it was asked of the user's edits then.
    int pastedBetween = -1;
    QSet<int> askedBefore;
    if (failBar >= 0)
        platform::failNextAtomicWriteOf(world.host(failBar), platform::WriteStep::Rename);
    SaveRun run = SaveOnce(w, answer, asked);
    platform::failNextAtomicWriteOf(QString(), platform::WriteStep::None);
    int questions = run.Questions;
    if (qEnvironmentVariableIsSet("FUZZ_SHOW"))
        std::fprintf(stderr, "outcome %d, %d question(s), answer %d\n", run.Outcome ? int(*run.Outcome) : -1, questions,
                     int(answer));
    if (qEnvironmentVariableIsSet("FUZZ_SHOW"))
        for (int b = 0; b < bars; ++b)
            std::fprintf(stderr, "bar %d\nbase:   %s\nours:   %s\ntheirs: %s\nnow:    %s\n", b,
                         BarFile(base[std::size_t(b)]).constData(), BarFile(ours[std::size_t(b)]).constData(),
                         theirsBytes[std::size_t(b)].constData(), ReadFile(world.host(b)).constData());
    if (!run.Outcome) {
        // Only the fault stops a save; its file stays as the other program
        // wrote it, and the window keeps the user's edits in it (a bar
        // written is the file now, or still the user's), but for a button
        // the merge put into a bar written: it stands there alone.
        check(failBar >= 0);
        check(ReadFile(world.host(failBar)) == theirsBytes[std::size_t(failBar)]);
        ReadAllBars(w);
        // The buttons the files written hold (and bar b's, with `self`), by
        // the id their values carry, counted: an equal copy carries its
        // original's id, and one of two equal is either.
        auto idsIn = [&](int b, bool self) {
            QHash<int, int> ids;
            for (int other = 0; other < bars; ++other)
                if (other == b ? self : ReadFile(world.host(other)) != theirsBytes[std::size_t(other)])
                    for (const Btn& x : ReadBack(world.file(other)))
                        if (!x.Sep())
                            ++ids[x.Id];
            return ids;
        };
        auto takeFrom = [](QHash<int, int>& ids, const Btn& x) {
            const auto it = ids.find(IdOf(x.F[Icon]));
            if (it == ids.end() || *it == 0)
                return false;
            --*it;
            return true;
        };
        auto oursKept = [&](int b) {
            QHash<int, int> there = idsIn(b, false);
            Bar kept;
            for (const Btn& x : ours[std::size_t(b)])
                if (x.Sep() || x.Link >= 0 || !takeFrom(there, x))
                    kept.push_back(x);
            return kept;
        };
        // A bar written is its file, with the user's buttons no file written
        // holds after its own (the merge put them into a bar not written,
        // whose file holds the other program's version: the next save puts
        // them there).
        // A button the other program removed is gone, not staying. A
        // separator may stay so too, past as many as the file holds (one
        // the other program moved into a bar not written), or not (one it
        // removed): separators carry no identity here.
        auto fileAndStaying = [&](int b, bool separators = false) {
            QHash<int, int> held = idsIn(b, true);
            const QHash<int, Where> readAt = Places(base);
            const QHash<int, Where> thereAt = Places(theirs);
            Bar bar = ReadBack(world.file(b));
            qsizetype inFile = std::count_if(bar.begin(), bar.end(), [](const Btn& x) { return x.Sep(); });
            for (const Btn& x : ours[std::size_t(b)])
                if (x.Sep() ? separators && inFile-- <= 0
                            : !takeFrom(held, x) && !(readAt.contains(x.Id) && !thereAt.contains(x.Id)))
                    bar.push_back(x);
            return bar;
        };
        // A button the user moved into bar b out of a bar written, where the
        // other program held it in a bar written: those writes took it out
        // of the one file holding the other program's changes of it, which
        // it now carries merged (a field both changed differently as answered).
        auto withTheirs = [&](int b, Bar bar) {
            const QHash<int, Where> readAt = Places(base);
            const QHash<int, Where> thereAt = Places(theirs);
            for (Btn& x : bar) {
                if (x.Sep() || !readAt.contains(x.Id) || !thereAt.contains(x.Id))
                    continue;
                const int from = readAt[x.Id].Bar;
                const int held = thereAt[x.Id].Bar;
                if (from == b || held == b || ReadFile(world.host(from)) == theirsBytes[std::size_t(from)] ||
                    ReadFile(world.host(held)) == theirsBytes[std::size_t(held)])
                    continue;
                const Btn& was = *readAt[x.Id].B;
                const Btn& there = *thereAt[x.Id].B;
                const unsigned oc = FieldsChanged(was, x);
                const unsigned tc = FieldsChanged(was, there);
                const unsigned apart = oc & tc & FieldsChanged(x, there);
                for (int f = 0; f < kFields; ++f)
                    if ((tc & (1u << f)) && (!(oc & (1u << f)) || ((apart & (1u << f)) && answer != ClashAnswer::Overwrite)))
                        x.F[f] = there.F[f];
            }
            return bar;
        };
        auto oursLeft = [&](const Bar& tree, int b) {
            return SameButtons(tree, ours[std::size_t(b)]) || SameButtons(tree, oursKept(b)) ||
                   SameButtons(tree, withTheirs(b, ours[std::size_t(b)])) || SameButtons(tree, withTheirs(b, oursKept(b)));
        };
        for (int b = 0; b < bars; ++b) {
            const Node node = BarNode(w, b);
            check(node);
            const Bar tree = TreeBar(w, node);
            if (qEnvironmentVariableIsSet("FUZZ_SHOW"))
                std::fprintf(stderr, "tree of bar %d after the failure:\n%s\n", b, BarFile(tree).constData());
            check(oursLeft(tree, b) ||
                  (b != failBar && (SameButtons(tree, ReadBack(world.file(b))) || SameButtons(tree, fileAndStaying(b)) ||
                                    SameButtons(tree, fileAndStaying(b, true)))));
        }
        check(oursLeft(TreeBar(w, BarNode(w, failBar)), failBar));
        // A cut held across the failure may be pasted before the save again,
        // into a bar that still shows the user's buttons: the button still
        // where its bar as read was not written or where the other program
        // holds it in a bar not written, else a new one (its entry as read
        // no longer is the file's).
        if (s.clip && in.next(2)) {
            std::vector<int> into;
            for (int b = 0; b < bars; ++b)
                if (!model.Detached.contains(b) && SameButtons(TreeBar(w, BarNode(w, b)), ours[std::size_t(b)]))
                    into.push_back(b);
            if (!into.empty()) {
                const int to = into[std::size_t(in.next(int(into.size())))];
                // Only that bar's items are known: the others may have been read again.
                auto bindOne = [&] {
                    const Node node = BarNode(w, to);
                    w.barNodes[std::size_t(to)] = node;
                    check(SameButtons(TreeBar(w, node), s.ours[std::size_t(to)]));
                    const std::vector<Node> children = node->childNodes();
                    for (std::size_t k = 0; k < children.size(); ++k)
                        s.ours[std::size_t(to)][k].Key = children[k]->key();
                };
                bindOne();
                auto written = [&](int b) { return ReadFile(world.host(b)) != theirsBytes[std::size_t(b)]; };
                const QHash<int, Where> readAt = Places(base);
                const QHash<int, Where> thereAt = Places(theirs);
                const int id = s.clip->Id;
                pastedBetween = id;
                askedBefore = asked;
                if (s.clipEpoch == s.epoch && readAt.contains(id) && written(readAt[id].Bar) &&
                    !(thereAt.contains(id) && !written(thereAt[id].Bar)))
                    s.clipEpoch = -1;
                Paste(s, in, to);
                bindOne();
            }
        }
        // The next save works: the same save, as the user sees it.
        run = SaveOnce(w, answer, asked);
        questions += run.Questions;
        check(run.Outcome.has_value());
        if (qEnvironmentVariableIsSet("FUZZ_SHOW"))
            for (int b = 0; b < bars; ++b)
                std::fprintf(stderr, "saved again, bar %d: %s\n", b, ReadFile(world.host(b)).constData());
    }
    check(run.Outcome.has_value());
    const SectionWriteOutcome outcome = *run.Outcome;

    const QHash<int, Where> baseAt = Places(base);
    const QHash<int, Where> oursAt = Places(ours);
    const QHash<int, Where> theirsAt = Places(theirs);
    // What the rule says of each button as read: a question it must ask,
    // one it may ask (a move it cannot see from here: an order within a bar).
    QSet<int> mustAsk, mayAsk;
    auto maybeMoved = [&](int side, int id, const Where& was, const Where& now) {
        return now.Bar != was.Bar || model.Moved[side].contains(id) || model.MovedWithin[side].contains(was.Bar) ||
               model.MovedWithin[side].contains(now.Bar);
    };
    for (auto it = baseAt.cbegin(); it != baseAt.cend(); ++it) {
        const int id = it.key();
        if (model.Ambiguous.contains(id) || it->B->Sep())
            continue;
        const bool o = oursAt.contains(id);
        const bool t = theirsAt.contains(id);
        if (o && t) {
            const Btn& ob = *oursAt[id].B;
            const Btn& tb = *theirsAt[id].B;
            const unsigned oc = FieldsChanged(*it->B, ob);
            const unsigned tc = FieldsChanged(*it->B, tb);
            const unsigned apart = oc & tc & FieldsChanged(ob, tb);
            const bool om = maybeMoved(0, id, *it, oursAt[id]);
            const bool tm = maybeMoved(1, id, *it, theirsAt[id]);
            if (apart || (oursAt[id].Bar != it->Bar && theirsAt[id].Bar != it->Bar && oursAt[id].Bar != theirsAt[id].Bar))
                mustAsk.insert(id);
            if (apart || (om && tm))
                mayAsk.insert(id);
        } else if (o != t) {
            const Where& holder = o ? oursAt[id] : theirsAt[id];
            const bool changed = FieldsChanged(*it->B, *holder.B) != 0;
            if (changed || holder.Bar != it->Bar)
                mustAsk.insert(id);
            if (changed || maybeMoved(o ? 0 : 1, id, *it, holder))
                mayAsk.insert(id);
        }
    }
    for (const int id : mustAsk)
        check(asked.contains(id));
    for (const int id : asked)
        if (id >= 0 && !model.Ambiguous.contains(id) && !(id == pastedBetween && askedBefore.contains(id)))
            check(mayAsk.contains(id));

    if (outcome == SectionWriteOutcome::Cancelled) {
        // Nothing written; the window keeps the user's edits for the next save.
        check(answer == ClashAnswer::Cancel && questions == 1);
        for (int b = 0; b < bars; ++b) {
            check(ReadFile(world.host(b)) == theirsBytes[std::size_t(b)]);
            check(SameButtons(TreeBar(w, w.barNodes[std::size_t(b)]), ours[std::size_t(b)]));
        }
        return Ended::Kept;
    }

    // The merged document as the files hold it.
    Doc merged;
    for (int b = 0; b < bars; ++b)
        merged.push_back(ReadBack(world.file(b)));
    QHash<int, int> seen;
    QHash<int, Where> mergedAt;
    for (int b = 0; b < bars; ++b)
        for (int p = 0; p < int(merged[std::size_t(b)].size()); ++p) {
            const Btn& btn = merged[std::size_t(b)][std::size_t(p)];
            if (btn.Sep())
                continue;
            check(btn.Id >= 0);
            ++seen[btn.Id];
            mergedAt.insert(btn.Id, {b, p, &btn});
        }
    // No button twice.
    bool twice = false;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        if (!model.Ambiguous.contains(it.key()))
            check(it.value() == 1);
        twice = twice || it.value() > 1;
    }
    const bool oursAnswer = answer == ClashAnswer::Overwrite;
    for (auto it = baseAt.cbegin(); it != baseAt.cend(); ++it) {
        const int id = it.key();
        if (model.Ambiguous.contains(id) || it->B->Sep())
            continue;
        const bool o = oursAt.contains(id);
        const bool t = theirsAt.contains(id);
        const bool a = asked.contains(id);
        if (!o && !t) {
            check(!mergedAt.contains(id));
            continue;
        }
        if (o != t) {
            // Gone with the removal unless asked, then as answered.
            const bool kept = a && (oursAnswer ? o : t);
            check(mergedAt.contains(id) == kept);
            if (kept) {
                const Where& holder = o ? oursAt[id] : theirsAt[id];
                check(mergedAt[id].Bar == holder.Bar);
                check(FieldsChanged(*holder.B, *mergedAt[id].B) == 0);
            }
            continue;
        }
        // Both hold it: there, each side's change of a field kept; a command
        // and its parameters both from one side.
        check(mergedAt.contains(id));
        const Btn& ob = *oursAt[id].B;
        const Btn& tb = *theirsAt[id].B;
        const Btn& mb = *mergedAt[id].B;
        const unsigned oc = FieldsChanged(*it->B, ob);
        const unsigned tc = FieldsChanged(*it->B, tb);
        const unsigned apart = oc & tc & FieldsChanged(ob, tb);
        if (apart)
            check(a);
        for (int f = 0; f < kFields; ++f) {
            const unsigned bit = 1u << f;
            const QString& expected = apart & bit ? (oursAnswer ? ob.F[f] : tb.F[f]) : oc & bit ? ob.F[f] : tb.F[f];
            check(mb.F[f] == expected && mb.F[f].isNull() == expected.isNull());
        }
        // In the bar a side moved it into (as answered where both moved it
        // apart; where both moved it, one into another bar and one within
        // its bar, the question may be about its fields alone).
        const int ob2 = oursAt[id].Bar;
        const int tb2 = theirsAt[id].Bar;
        int bar = it->Bar;
        if (ob2 != it->Bar && tb2 != it->Bar && ob2 != tb2)
            bar = oursAnswer ? ob2 : tb2;
        else if (ob2 != it->Bar)
            bar = ob2;
        else if (tb2 != it->Bar)
            bar = tb2;
        const bool bothMoved = maybeMoved(0, id, *it, oursAt[id]) && maybeMoved(1, id, *it, theirsAt[id]);
        check(mergedAt[id].Bar == bar || (a && bothMoved && ob2 != tb2 && mergedAt[id].Bar == (oursAnswer ? ob2 : tb2)));
    }
    // Each side's new buttons are there, in the bar it put them.
    for (int side = 0; side < 2; ++side)
        for (const int id : model.Inserted[side]) {
            if (model.Ambiguous.contains(id))
                continue;
            const QHash<int, Where>& at = side == 0 ? oursAt : theirsAt;
            if (!at.contains(id) || at[id].B->Sep())
                continue; // removed again by its side
            if (qEnvironmentVariableIsSet("FUZZ_SHOW") && !mergedAt.contains(id))
                std::fprintf(stderr, "side %d's new %d is missing\n", side, id);
            check(mergedAt.contains(id));
            check(mergedAt[id].Bar == at[id].Bar);
        }

    // The tree is the files, every bar read: those merged, each bar where the
    // user changed any (a bar marked but changed back is looked at, one left
    // alone is not when nothing is merged).
    ReadAllBars(w);
    bool oursChanged = false;
    for (int b = 0; b < bars; ++b)
        oursChanged = oursChanged || !SameButtons(ours[std::size_t(b)], base[std::size_t(b)]);
    std::vector<bool> isFile;
    for (int b = 0; b < bars; ++b) {
        const Node node = BarNode(w, b);
        if (!node)
            return Ended::Over; // its link gone with an answer
        if (qEnvironmentVariableIsSet("FUZZ_SHOW"))
            std::fprintf(stderr, "tree of bar %d:\n%s\n", b, BarFile(TreeBar(w, node)).constData());
        isFile.push_back(SameButtons(TreeBar(w, node), merged[std::size_t(b)]));
        if (oursChanged || markedBefore[std::size_t(b)])
            check(isFile.back());
        else
            check(isFile.back() || SameButtons(TreeBar(w, node), ours[std::size_t(b)]));
    }
    // And a second save without an edit writes nothing.
    std::vector<QByteArray> after;
    for (int b = 0; b < bars; ++b)
        after.push_back(ReadFile(world.host(b)));
    const auto again = w.bars.WriteButtonBars(w.tree.nodes(), [](const SectionClash&) {
        check(false);
        return ClashAnswer::Cancel;
    });
    check(again.has_value());
    for (int b = 0; b < bars; ++b)
        check(ReadFile(world.host(b)) == after[std::size_t(b)]);

    // The next round starts from the files: where the tree was read again,
    // the file is the baseline of the next save; a bar nothing touched keeps
    // its own.
    if (twice)
        return Ended::Over; // equal buttons: which is which is not known
    SetLinks(merged);
    bool whole = true;
    for (int b = 0; b < bars; ++b) {
        if (!isFile[std::size_t(b)]) {
            whole = false;
            continue;
        }
        s.base[std::size_t(b)] = s.ours[std::size_t(b)] = s.theirs[std::size_t(b)] = merged[std::size_t(b)];
        // Its buttons are as read now, none new any more.
        for (const Btn& x : merged[std::size_t(b)])
            for (QSet<int>& inserted : model.Inserted)
                inserted.remove(x.Id);
    }
    if (whole)
        model.Forget();
    ++s.epoch;
    model.Detached = Detached(s.ours);
    check(model.Detached.isEmpty());
    return Bind(w, s.ours, model.Detached) ? Ended::Saved : Ended::Over;
}

// Open of another bar and back to the main bar: the window holds the files.
// False when the files hold equal buttons (which is which is not known).
bool OpenAndBack(Session& s)
{
    World& world = TheWorld();
    WriteFile(world.dir.filePath(QStringLiteral("other.bar")), BarFile({}));
    OpenDocument(s.w, world.windows(world.dir.filePath(QStringLiteral("other.bar"))));
    OpenDocument(s.w, world.file(0));
    for (int b = 0; b < int(s.base.size()); ++b)
        s.base[std::size_t(b)] = ReadBack(world.file(b));
    SetLinks(s.base);
    s.ours = s.theirs = s.base;
    s.model.Forget();
    s.model.Detached.clear();
    s.clip.reset();
    ++s.epoch;
    QSet<int> ids;
    for (const Bar& bar : s.base)
        for (const Btn& b : bar)
            if (!b.Sep() && (b.Id < 0 || ids.contains(b.Id)))
                return false;
            else if (!b.Sep())
                ids.insert(b.Id);
    return Bind(s.w, s.ours, {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World& world = TheWorld();
    Bytes in{data, size};
    Session s;
    Model& model = s.model;
    check(platform::profile::flushAll().has_value());
    platform::profile::discardAll();

    // The document as read: a main bar linking its sub-bars, the last sub-bar
    // perhaps linked from the first.
    model.Bars = 2 + in.next(2);
    const bool nested = model.Bars == 3 && in.next(2);
    Doc& base = s.base;
    base.assign(std::size_t(model.Bars), Bar());
    for (int b = 0; b < model.Bars; ++b) {
        const int count = 1 + in.next(5);
        for (int k = 0; k < count; ++k)
            base[std::size_t(b)].push_back(model.Make(in));
    }
    for (int sub = 1; sub < model.Bars; ++sub) {
        Btn link;
        link.Id = model.NextId++;
        const QString id = QString::number(link.Id);
        link.F[Icon] = QStringLiteral("i") + id + QStringLiteral("x");
        link.F[Cmd] = world.file(sub);
        link.F[Menu] = QStringLiteral("m") + id + QStringLiteral("x");
        link.Link = sub;
        Bar& holder = base[std::size_t(nested && sub == 2 ? 1 : 0)];
        holder.insert(holder.begin() + in.next(int(holder.size()) + 1), link);
    }
    for (int b = 0; b < 4; ++b)
        QFile::remove(world.host(b));
    for (int b = 0; b < model.Bars; ++b)
        WriteFile(world.host(b), BarFile(base[std::size_t(b)]));

    // Read as the window reads a main bar and expands its sub-bars.
    OpenDocument(s.w, world.file(0));
    s.ours = s.theirs = base;
    check(Bind(s.w, s.ours, {}));

    // A session: rounds of the other program's edits and the user's, each
    // ended by a save the user answers Yes, No or Cancel, one whose file
    // fails part way (and the save again), or an Open without saving.
    const int rounds = 1 + in.next(4);
    for (int round = 0; round < rounds && in.more(); ++round) {
        const int theirsEdits = in.next(5);
        const int oursOps = (round == 0 ? 1 : 0) + in.next(7);
        for (int i = 0; i < theirsEdits && in.more(); ++i)
            Edit(s.theirs, in, model, 1, nullptr);
        for (int b = 0; b < model.Bars; ++b)
            if (!SameButtons(ReadBack(world.file(b)), s.theirs[std::size_t(b)]))
                WriteFile(world.host(b), BarFile(s.theirs[std::size_t(b)]));
        for (int i = 0; i < oursOps && in.more(); ++i) {
            if (in.next(4) == 0) {
                if (s.clip)
                    Paste(s, in);
                else
                    Cut(s, in);
            } else {
                Edit(s.ours, in, model, 0, &s.w);
            }
            check(Bind(s.w, s.ours, model.Detached));
        }
        // A link held goes back before the round ends: its sub-bar is not
        // saved while out of the tree.
        if (s.clip && s.clip->Link >= 0) {
            Paste(s, in);
            check(Bind(s.w, s.ours, model.Detached));
        }
        check(model.Detached.isEmpty());

        const int action = in.next(5);
        if (action == 4) {
            // Open without saving: the edits go, the files stay.
            std::vector<QByteArray> before;
            for (int b = 0; b < model.Bars; ++b)
                before.push_back(ReadFile(world.host(b)));
            const bool known = OpenAndBack(s);
            for (int b = 0; b < model.Bars; ++b)
                check(ReadFile(world.host(b)) == before[std::size_t(b)]);
            if (!known)
                break;
            continue;
        }
        const int failBar = action == 3 ? in.next(model.Bars) : -1;
        // A save that fails is answered Yes or No.
        const ClashAnswer answer = action == 1 || (action == 3 && in.next(2)) ? ClashAnswer::KeepTheirs
                                   : action == 2                               ? ClashAnswer::Cancel
                                                                               : ClashAnswer::Overwrite;
        const Ended ended = SaveAndCheck(s, in, answer, failBar);
        if (ended == Ended::Over)
            break;
        // Open after the save, and back.
        if (ended == Ended::Saved && in.next(4) == 0 && !OpenAndBack(s))
            break;
    }
    return 0;
}
