// libFuzzer target for the section writer's merge of numbered lists, against
// a model whose entries carry hidden identities. The first byte picks the
// shape family:
//   0 a history (ListShape::History);
//   1 folder tabs whose active tab's folder is the panel's path (ActiveFolderIn);
//   2 a start menu coded flat ("-Name" opens a submenu, "--" closes it);
//   3 a bar with sub-bars, each in its own file, made one document (OneDocument).
// A document is made from the bytes and written as the host writes it; the
// editor reads it (cProfile::SectionLines) and edits it, telling the writer
// its entries' origins (KnownAs); the other program's version goes to disk;
// the save is committed with each answer. Checked against the identities: no
// entry twice, none gone unless a side removed it, every field change of one
// side kept, a question exactly where the rule asks one, each answer giving
// that side's version of the entries asked about and keeping all others,
// Cancel writes nothing, the file reads back (and nests) as the merged
// document, and a second save on what the window shows asks nothing.
//
// Every value holds its entry's token ("k<id>z") and the marks of the edits
// made to it, so an entry read back is known by its values. The other
// program's entries are paired by the writer from their content: where the
// model's edits make entries indistinguishable (values another entry shares,
// an entry it removed beside one it put in or renamed wholly, between the
// same neighbours in the same container) the checks of those entries are
// relaxed.
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mEntryMerge.h"
#include "common/mSectionWriter.h"
#include "platform/core/fileio.h"
#include "platform/ini/profile.h"
#include "testsupport/fuzz.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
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

struct World {
    QCoreApplication* app = nullptr;
    QTemporaryDir dir;
    World()
    {
        static int argc = 1;
        static char name[] = "common_sectionwriter_model_fuzz";
        static char* argv[] = {name, nullptr};
        app = new QCoreApplication(argc, argv);
        DataNotFoundString = QStringLiteral("QzXwTr004217mnbvcx");
        WindowsNT = true;
        SuiteSettingsFile = windows(QStringLiteral("suite.ini"));
    }
    QString host(const QString& name) const { return dir.filePath(name); }
    // The file's Windows name (drive Z: is the root).
    QString windows(const QString& name) const
    {
        return QStringLiteral("Z:") + dir.filePath(name).replace(QLatin1Char('/'), QLatin1Char('\\'));
    }
};

using orvane::fuzz::Disk;
using orvane::fuzz::Put;

using orvane::fuzz::Bytes;

enum class Mode { History, Tabs, Menu, Bar };

// ---- The model ----------------------------------------------------------------

struct Node {
    int Id = 0;
    QStringList Fields; // by the shape's fields; null: no such key
    bool Container = false;
    std::vector<Node> Held;
};
using Tree = std::vector<Node>;

struct Doc {
    Tree Top;        // a bar: one container per bar file
    int Active = -1; // tabs: the active tab
    bool OpenAtEnd = false; // a menu: no closing lines at its end (the host closes what is open)
};

int FieldCount(Mode mode)
{
    return mode == Mode::History ? 1 : mode == Mode::Tabs ? 3 : 6;
}

// The fields an entry is known by wherever it stands.
bool IdentityField(Mode mode, int f)
{
    switch (mode) {
    case Mode::History:
    case Mode::Tabs:
        return f == 0;
    case Mode::Menu:
        return f == 0 || f == 1;
    case Mode::Bar:
        return f == 1 || f == 5;
    }
    return false;
}

QString Token(int id)
{
    return QStringLiteral("k%1z").arg(id);
}

// The id whose token a value holds; -1 none.
int TokenId(const QString& value)
{
    for (qsizetype at = value.indexOf(QLatin1Char('k')); at >= 0; at = value.indexOf(QLatin1Char('k'), at + 1)) {
        qsizetype end = at + 1;
        while (end < value.size() && value[end].isDigit())
            ++end;
        if (end > at + 1 && end < value.size() && value[end] == QLatin1Char('z'))
            return value.mid(at + 1, end - at - 1).toInt();
    }
    return -1;
}

// A value with an edit's mark (before a folder's closing backslash).
QString Marked(const QString& value, const QString& mark)
{
    if (value.endsWith(QLatin1Char('\\')))
        return value.left(value.size() - 1) + mark + QLatin1Char('\\');
    return value + mark;
}

const char kMenuPrefix[] = "ABCDEF";
const char kBarPrefix[] = "IBCDFM";

// A field's value made new for an entry.
QString FieldFor(Mode mode, int f, int id)
{
    switch (mode) {
    case Mode::History:
        return QStringLiteral("C:\\") + Token(id) + QLatin1Char('\\');
    case Mode::Tabs:
        return f == 0 ? QStringLiteral("C:\\") + Token(id) : f == 1 ? QStringLiteral("T") + Token(id) : QStringLiteral("1");
    case Mode::Menu:
        return QLatin1Char(kMenuPrefix[f]) + Token(id);
    case Mode::Bar:
        return QLatin1Char(kBarPrefix[f]) + Token(id);
    }
    return {};
}

struct Model {
    Mode M = Mode::History;
    int NextId = 0;
    QSet<int> Copies;     // ids made as equal copies, and their originals
    QStringList Texts;    // history texts made so far (for equal texts)

    Node Make(bool container, Bytes& in)
    {
        Node n;
        n.Id = NextId++;
        const int fields = FieldCount(M);
        for (int f = 0; f < fields; ++f)
            n.Fields << QString();
        n.Container = container;
        switch (M) {
        case Mode::History:
            n.Fields[0] = FieldFor(M, 0, n.Id);
            Texts << n.Fields[0];
            break;
        case Mode::Tabs:
            n.Fields[0] = FieldFor(M, 0, n.Id);
            n.Fields[1] = in.next(2) ? FieldFor(M, 1, n.Id) : QStringLiteral("");
            n.Fields[2] = in.next(4) == 0 ? QStringLiteral("1") : QStringLiteral("0");
            break;
        case Mode::Menu:
            if (container) {
                n.Fields[0] = QStringLiteral("-S") + Token(n.Id);
                break;
            }
            n.Fields[0] = FieldFor(M, 0, n.Id);
            n.Fields[1] = FieldFor(M, 1, n.Id);
            for (int f = 2; f < fields; ++f)
                if (in.next(3) == 0)
                    n.Fields[f] = FieldFor(M, f, n.Id);
            break;
        case Mode::Bar:
            n.Fields[0] = FieldFor(M, 0, n.Id);
            n.Fields[1] = FieldFor(M, 1, n.Id);
            n.Fields[5] = FieldFor(M, 5, n.Id);
            for (int f = 2; f < 5; ++f)
                if (in.next(3) == 0)
                    n.Fields[f] = FieldFor(M, f, n.Id);
            break;
        }
        return n;
    }
};

// Every node in document order, with its container's place (-1 the top).
struct Flat {
    std::vector<const Node*> At;
    std::vector<int> Parent;
    QHash<int, int> Pos; // by id

    explicit Flat(const Tree& top) { Add(top, -1); }
    void Add(const Tree& nodes, int parent)
    {
        for (const Node& n : nodes) {
            Pos.insert(n.Id, int(At.size()));
            At.push_back(&n);
            Parent.push_back(parent);
            Add(n.Held, int(At.size()) - 1);
        }
    }
    bool Holds(int id) const { return Pos.contains(id); }
    const Node* Of(int id) const { return At[std::size_t(Pos.value(id))]; }
    // The id of the container the entry stands in; -1 the top.
    int ParentId(int id) const
    {
        const int p = Parent[std::size_t(Pos.value(id))];
        return p < 0 ? -1 : At[std::size_t(p)]->Id;
    }
    // The ids of a container's entries in order (-1: the top).
    std::vector<int> Children(int id) const
    {
        std::vector<int> out;
        for (std::size_t k = 0; k < At.size(); ++k)
            if ((Parent[k] < 0 ? -1 : At[std::size_t(Parent[k])]->Id) == id)
                out.push_back(At[k]->Id);
        return out;
    }
};

// The lists a node stands in: (list, index) of each node, in document order.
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
    return std::any_of(n.Held.begin(), n.Held.end(), [&](const Node& h) { return Holds(h, id); });
}
Tree* ListOf(Tree& top, int id)
{
    if (id < 0)
        return &top;
    for (Node& n : top) {
        if (n.Id == id)
            return &n.Held;
        if (Tree* found = ListOf(n.Held, id))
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

// One edit of a side, of the kinds users and the host make.
void Edit(Model& model, Doc& doc, Bytes& in, bool blnTheirs, int& marks)
{
    const Mode mode = model.M;
    std::vector<std::pair<Tree*, int>> all;
    Lists(doc.Top, all);
    if (mode == Mode::Bar) // the bars themselves are no entries
        all.erase(std::remove_if(all.begin(), all.end(), [&](const auto& at) { return at.first == &doc.Top; }), all.end());
    std::vector<int> containers;
    if (mode == Mode::Menu)
        containers.push_back(-1);
    ContainerIds(doc.Top, containers);
    const int kind = in.next(12);
    // Marks: the side's own, or one both sides use (the same change).
    const QString mark = (in.next(6) == 0 ? QStringLiteral("s") : blnTheirs ? QStringLiteral("t") : QStringLiteral("o")) +
                         QString::number(in.next(3));
    ++marks;
    auto insertAt = [&](Tree& list, Node node) {
        const int at = in.next(int(list.size()) + 1);
        list.insert(list.begin() + at, std::move(node));
    };
    if (kind == 6 || all.empty()) { // a new entry
        if (mode == Mode::History && blnTheirs) {
            doc.Top.insert(doc.Top.begin(), model.Make(false, in));
            return;
        }
        const bool container = mode == Mode::Menu && in.next(4) == 0;
        Tree* list = mode == Mode::History || mode == Mode::Tabs
                         ? &doc.Top
                         : ListOf(doc.Top, containers[std::size_t(in.next(int(containers.size())))]);
        if (!list)
            return;
        insertAt(*list, model.Make(container, in));
        return;
    }
    auto [list, index] = all[std::size_t(in.next(int(all.size())))];
    Node* node = &(*list)[std::size_t(index)];
    switch (kind) {
    case 0: // rename: the field it is named by
    case 1: { // another field
        int f = 0;
        if (mode == Mode::Menu)
            f = node->Container || kind == 0 ? 0 : 1 + in.next(5);
        else if (mode == Mode::Bar)
            f = kind == 0 ? 5 : in.next(5);
        else if (mode == Mode::Tabs)
            f = kind == 0 ? 1 : 2;
        if (mode == Mode::Tabs && f == 2) {
            node->Fields[2] = node->Fields[2] == QLatin1String("0") ? QStringLiteral("1") : QStringLiteral("0");
            return;
        }
        if (node->Fields[f].isNull() || node->Fields[f].isEmpty())
            node->Fields[f] = FieldFor(mode, f, node->Id) + mark;
        else
            node->Fields[f] = Marked(node->Fields[f], mark);
        if (mode == Mode::History)
            model.Texts << node->Fields[0];
        return;
    }
    case 2: { // a field taken out (a key deleted; a tab's caption emptied)
        if (mode == Mode::History || node->Container)
            return;
        if (mode == Mode::Tabs) {
            node->Fields[1] = QStringLiteral("");
            return;
        }
        const int f = mode == Mode::Menu ? 1 + in.next(5) : in.next(5);
        node->Fields[f] = QString();
        return;
    }
    case 3: { // a move within its list
        Node moved = std::move(*node);
        list->erase(list->begin() + index);
        insertAt(*list, std::move(moved));
        return;
    }
    case 4: { // a move into another list
        if (containers.empty())
            return;
        const int into = containers[std::size_t(in.next(int(containers.size())))];
        if (into >= 0 && Holds(*node, into))
            return;
        Node moved = std::move(*node);
        list->erase(list->begin() + index);
        insertAt(*ListOf(doc.Top, into), std::move(moved));
        return;
    }
    case 5: { // removed, with what it holds; a tab list keeps a tab
        if (mode == Mode::Tabs && doc.Top.size() < 2)
            return;
        const int id = node->Id;
        list->erase(list->begin() + index);
        if (mode == Mode::Tabs && doc.Active == id)
            doc.Active = doc.Top[std::size_t(std::min<int>(index, int(doc.Top.size()) - 1))].Id;
        return;
    }
    case 7: { // an equal entry: a copy, or a history entry renamed to another's text
        if (node->Container)
            return;
        if (mode == Mode::History) {
            node->Fields[0] = model.Texts[in.next(int(model.Texts.size()))];
            model.Copies.insert(node->Id);
            model.Copies.insert(TokenId(node->Fields[0]));
            return;
        }
        Node copy = *node;
        copy.Id = model.NextId++;
        if (mode == Mode::Tabs && in.next(2))
            copy.Fields[1] = QStringLiteral(""); // another tab of one folder
        model.Copies.insert(copy.Id);
        model.Copies.insert(node->Id);
        insertAt(*list, std::move(copy));
        return;
    }
    case 8: { // the host's move to the top
        Node moved = std::move(*node);
        list->erase(list->begin() + index);
        Tree* top = mode == Mode::Bar ? &doc.Top.front().Held : &doc.Top;
        top->insert(top->begin(), std::move(moved));
        return;
    }
    case 9: // tabs: another tab active; a menu: a new submenu holding the entry
        if (mode == Mode::Tabs) {
            doc.Active = (*list)[std::size_t(index)].Id;
        } else if (mode == Mode::Menu) {
            int into = containers[std::size_t(in.next(int(containers.size())))];
            if (into >= 0 && Holds(*node, into))
                into = -1;
            Node made = model.Make(true, in);
            made.Held.push_back(std::move(*node));
            list->erase(list->begin() + index);
            insertAt(*ListOf(doc.Top, into), std::move(made));
        }
        return;
    case 10: // tabs: the panel's folder changed (the active tab goes elsewhere); else the other field it is known by
        if (mode == Mode::Tabs) {
            for (Node& tab : doc.Top)
                if (tab.Id == doc.Active)
                    tab.Fields[0] = Marked(tab.Fields[0], mark);
        } else if (mode == Mode::Menu && !node->Container) {
            node->Fields[1] = node->Fields[1].isNull() ? FieldFor(mode, 1, node->Id) + mark : Marked(node->Fields[1], mark);
        } else if (mode == Mode::Bar) {
            node->Fields[1] = node->Fields[1].isNull() ? FieldFor(mode, 1, node->Id) + mark : Marked(node->Fields[1], mark);
        } else if (mode == Mode::History) {
            node->Fields[0] = Marked(node->Fields[0], mark);
            model.Texts << node->Fields[0];
        }
        return;
    default: // a tab's folder edited; else a move to the end of its list
        if (mode == Mode::Tabs) {
            node->Fields[0] = Marked(node->Fields[0], mark);
            return;
        }
        Node moved = std::move(*node);
        list->erase(list->begin() + index);
        list->push_back(std::move(moved));
        return;
    }
}

// ---- The files as the host writes them ---------------------------------------

const char* const kMenuKeys[] = {"menu", "cmd", "param", "path", "key", "iconic"};
const char* const kBarKeys[] = {"button", "cmd", "param", "path", "iconic", "menu"};

// A tab's options with its lock state.
QString Options(const QString& lock)
{
    return QStringLiteral("1|0|0|0|0|%1|0").arg(lock);
}

// A list entry as the host reads it: a node's id, or -1 for a menu's closing line.
void MenuLines(const Tree& nodes, QStringList& lines, std::vector<int>& entries)
{
    for (const Node& n : nodes) {
        const int number = int(entries.size()) + 1;
        entries.push_back(n.Id);
        for (int f = 0; f < 6; ++f)
            if (!n.Fields[f].isNull())
                lines << QStringLiteral("%1%2=%3").arg(QLatin1StringView(kMenuKeys[f])).arg(number).arg(n.Fields[f]);
        if (n.Container) {
            MenuLines(n.Held, lines, entries);
            lines << QStringLiteral("menu%1=--").arg(entries.size() + 1);
            entries.push_back(-1);
        }
    }
}

// One section's lines and its list's entries (ids, -1 a closing line).
// Part: a bar's file; for tabs, part 0 is the panel, part 1 the tabs.
QStringList SectionOf(Mode mode, const Doc& doc, int part, std::vector<int>* entries = nullptr)
{
    QStringList lines;
    std::vector<int> ids;
    switch (mode) {
    case Mode::History:
        for (const Node& n : doc.Top) {
            lines << QStringLiteral("%1=%2").arg(ids.size()).arg(n.Fields[0]);
            ids.push_back(n.Id);
        }
        break;
    case Mode::Menu:
        MenuLines(doc.Top, lines, ids);
        while (doc.OpenAtEnd && !ids.empty() && ids.back() < 0) {
            lines.removeLast();
            ids.pop_back();
        }
        break;
    case Mode::Bar: {
        const Tree& bar = doc.Top[std::size_t(part)].Held;
        lines << QStringLiteral("Buttoncount=%1").arg(bar.size());
        for (const Node& n : bar) {
            ids.push_back(n.Id);
            for (int f = 0; f < 6; ++f)
                if (!n.Fields[f].isNull())
                    lines << QStringLiteral("%1%2=%3").arg(QLatin1StringView(kBarKeys[f])).arg(ids.size()).arg(n.Fields[f]);
        }
        break;
    }
    case Mode::Tabs: {
        if (part == 0) {
            for (const Node& n : doc.Top)
                if (n.Id == doc.Active)
                    lines << QStringLiteral("path=") + n.Fields[0];
            lines << QStringLiteral("SortOrder=0");
            break;
        }
        QStringList active;
        int number = 0;
        for (std::size_t at = 0; at < doc.Top.size(); ++at) {
            const Node& n = doc.Top[at];
            ids.push_back(n.Id);
            if (n.Id == doc.Active) {
                active << QStringLiteral("ActiveTab=%1").arg(at) << QStringLiteral("ActiveCaption=") + n.Fields[1];
                if (n.Fields[2] != QLatin1String("0"))
                    active << QStringLiteral("ActiveLocked=") + n.Fields[2];
                continue;
            }
            lines << QStringLiteral("%1_path=%2").arg(number).arg(n.Fields[0])
                  << QStringLiteral("%1_options=%2").arg(number).arg(Options(n.Fields[2]));
            if (!n.Fields[1].isEmpty())
                lines << QStringLiteral("%1_caption=%2").arg(number).arg(n.Fields[1]);
            ++number;
        }
        lines += active;
        break;
    }
    }
    if (entries)
        *entries = ids;
    return lines;
}

struct Section {
    QString Name;
    QString FileName; // in the world's folder
    ListShape Shape = ListShape::None;
    int Part = 0;
};

std::vector<Section> SectionsOf(Mode mode, int bars)
{
    switch (mode) {
    case Mode::History:
        return {{QStringLiteral("MkDirHistory"), QStringLiteral("wincmd.ini"), ListShape::History, 0}};
    case Mode::Menu:
        return {{QStringLiteral("user"), QStringLiteral("wincmd.ini"), ListShape::Menu, 0}};
    case Mode::Tabs:
        return {{QStringLiteral("Left"), QStringLiteral("wincmd.ini"), ListShape::None, 0},
                {QStringLiteral("LeftTabs"), QStringLiteral("wincmd.ini"), ListShape::Tabs, 1}};
    case Mode::Bar: {
        std::vector<Section> out;
        for (int b = 0; b < bars; ++b)
            out.push_back({QStringLiteral("Buttonbar"), QStringLiteral("bar%1.bar").arg(b), ListShape::Bar, b});
        return out;
    }
    }
    return {};
}

// Every file of the document as the host writes it.
QMap<QString, QByteArray> FilesOf(Mode mode, const Doc& doc, const std::vector<Section>& sections)
{
    QMap<QString, QByteArray> files;
    for (const Section& s : sections) {
        QByteArray& text = files[s.FileName];
        if (text.isEmpty() && mode != Mode::Bar)
            text = "[Configuration]\r\nkeep=1\r\n";
        text += "[" + s.Name.toLatin1() + "]\r\n";
        for (const QString& line : SectionOf(mode, doc, s.Part))
            text += line.toLatin1() + "\r\n";
    }
    return files;
}

// ---- The files read back as the host reads them --------------------------------

// A section's keys as the host reads them: the first line of a name counts.
QHash<QString, QString> KeysAsRead(const QStringList& lines)
{
    QHash<QString, QString> keys;
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString name = platform::profile::withoutBlanks(QStringView(line).left(eq)).toString().toLower();
        if (name.isEmpty() || name.startsWith(QLatin1Char(';')) || keys.contains(name))
            continue;
        keys.insert(name, platform::profile::valueAsRead(QStringView(line).mid(eq + 1)).toString());
    }
    return keys;
}

int LeadingNumber(const QString& text)
{
    int n = 0;
    for (const QChar c : text) {
        if (!c.isDigit() || n > 100000)
            break;
        n = n * 10 + c.digitValue();
    }
    return n;
}

// The entry a node read back is: the token of the first field it is known by, else of any.
int IdOfFields(Mode mode, const QStringList& fields)
{
    for (int f = 0; f < fields.size(); ++f)
        if (IdentityField(mode, f) && TokenId(fields[f]) >= 0)
            return TokenId(fields[f]);
    for (const QString& field : fields)
        if (TokenId(field) >= 0)
            return TokenId(field);
    return -1;
}

struct ReadBack {
    Doc D;
    int StrayCloses = 0; // closing lines the host passes over at the top
    bool Unknown = false; // an entry no token names
};

// `lines`: by section, the file's lines now.
ReadBack ReadDocument(Mode mode, const std::vector<Section>& sections, const std::vector<QStringList>& lines)
{
    ReadBack out;
    auto node = [&](const QStringList& fields, bool container) {
        Node n;
        n.Fields = fields;
        n.Container = container;
        n.Id = IdOfFields(mode, fields);
        if (n.Id < 0)
            out.Unknown = true;
        return n;
    };
    auto value = [](const QHash<QString, QString>& keys, const QString& name) {
        const auto it = keys.find(name.toLower());
        return it == keys.end() ? QString() : it.value();
    };
    switch (mode) {
    case Mode::History: {
        const QHash<QString, QString> keys = KeysAsRead(lines[0]);
        for (int n = 0; keys.contains(QString::number(n)); ++n)
            out.D.Top.push_back(node({keys.value(QString::number(n))}, false));
        break;
    }
    case Mode::Menu: {
        const QHash<QString, QString> keys = KeysAsRead(lines[0]);
        std::vector<Tree*> open{&out.D.Top};
        for (int n = 1; keys.contains(QStringLiteral("menu%1").arg(n)); ++n) {
            const QString caption = keys.value(QStringLiteral("menu%1").arg(n));
            if (caption.startsWith(QLatin1String("--"))) {
                if (open.size() > 1)
                    open.pop_back();
                else
                    ++out.StrayCloses;
                continue;
            }
            QStringList fields;
            for (int f = 0; f < 6; ++f)
                fields << value(keys, QStringLiteral("%1%2").arg(QLatin1StringView(kMenuKeys[f])).arg(n));
            const bool container = caption.size() > 1 && caption.startsWith(QLatin1Char('-'));
            open.back()->push_back(node(fields, container));
            if (container)
                open.push_back(&open.back()->back().Held);
        }
        break;
    }
    case Mode::Bar:
        for (std::size_t s = 0; s < sections.size(); ++s) {
            Node bar;
            bar.Id = int(s);
            bar.Container = true;
            const QHash<QString, QString> keys = KeysAsRead(lines[s]);
            int count = 0;
            if (keys.contains(QStringLiteral("buttoncount")))
                count = LeadingNumber(keys.value(QStringLiteral("buttoncount")));
            for (int n = 1; n <= count; ++n) {
                QStringList fields;
                for (int f = 0; f < 6; ++f)
                    fields << value(keys, QStringLiteral("%1%2").arg(QLatin1StringView(kBarKeys[f])).arg(n));
                bar.Held.push_back(node(fields, false));
            }
            out.D.Top.push_back(std::move(bar));
        }
        break;
    case Mode::Tabs: {
        const QHash<QString, QString> panel = KeysAsRead(lines[0]);
        const QHash<QString, QString> keys = KeysAsRead(lines[1]);
        for (int n = 0; keys.contains(QStringLiteral("%1_path").arg(n)); ++n) {
            const QString options = value(keys, QStringLiteral("%1_options").arg(n));
            const QStringList parts = options.split(QLatin1Char('|'));
            const QString caption = value(keys, QStringLiteral("%1_caption").arg(n));
            out.D.Top.push_back(node({keys.value(QStringLiteral("%1_path").arg(n)), caption.isNull() ? QStringLiteral("") : caption,
                                      QString::number(parts.size() > 5 ? LeadingNumber(parts[5]) : 0)},
                                     false));
        }
        if (keys.contains(QStringLiteral("activetab"))) {
            const int at = std::clamp(LeadingNumber(keys.value(QStringLiteral("activetab"))), 0, int(out.D.Top.size()));
            const QString caption = value(keys, QStringLiteral("ActiveCaption"));
            Node active = node({value(panel, QStringLiteral("path")), caption.isNull() ? QStringLiteral("") : caption,
                                QString::number(LeadingNumber(value(keys, QStringLiteral("ActiveLocked"))))},
                               false);
            out.D.Active = active.Id;
            out.D.Top.insert(out.D.Top.begin() + at, std::move(active));
        }
        break;
    }
    }
    return out;
}

// ---- What the rule says of each entry -----------------------------------------

enum Tri : std::uint8_t { No = 0, Yes = 1, Maybe = 2 };

Tri Or(Tri a, Tri b)
{
    return a == Yes || b == Yes ? Yes : a == Maybe || b == Maybe ? Maybe : No;
}

// Which entries of a run (base ranks in a side's order, with weights) are in
// every heaviest increasing run (Yes), in none (No), or in some (Maybe).
std::vector<Tri> InEveryHeaviestRun(const std::vector<int>& ranks, const std::vector<std::int64_t>& weights)
{
    const std::size_t n = ranks.size();
    using Count = unsigned __int128;
    std::vector<std::int64_t> fwd(n), bwd(n);
    std::vector<Count> cf(n), cb(n);
    for (std::size_t k = 0; k < n; ++k) {
        std::int64_t best = 0;
        Count count = 1;
        for (std::size_t j = 0; j < k; ++j)
            if (ranks[j] < ranks[k]) {
                if (fwd[j] > best) {
                    best = fwd[j];
                    count = cf[j];
                } else if (fwd[j] == best && best > 0) {
                    count += cf[j];
                }
            }
        fwd[k] = best + weights[k];
        cf[k] = count;
    }
    for (std::size_t k = n; k-- > 0;) {
        std::int64_t best = 0;
        Count count = 1;
        for (std::size_t j = k + 1; j < n; ++j)
            if (ranks[j] > ranks[k]) {
                if (bwd[j] > best) {
                    best = bwd[j];
                    count = cb[j];
                } else if (bwd[j] == best && best > 0) {
                    count += cb[j];
                }
            }
        bwd[k] = best + weights[k];
        cb[k] = count;
    }
    std::int64_t top = 0;
    for (std::size_t k = 0; k < n; ++k)
        top = std::max(top, fwd[k]);
    Count total = 0;
    for (std::size_t k = 0; k < n; ++k)
        if (fwd[k] == top)
            total += cf[k];
    std::vector<Tri> out(n, No);
    for (std::size_t k = 0; k < n; ++k)
        if (fwd[k] + bwd[k] - weights[k] == top)
            out[k] = cf[k] * cb[k] == total ? Yes : Maybe;
    return out;
}

struct Analysis {
    Mode M;
    const Flat& Base;
    const Flat* Side[2]; // ours, theirs
    QSet<int> Relaxed;   // ids whose pairing (or whose container's) the checks cannot know
    QSet<int> Shared;    // of them, those with values another entry shares
    QHash<int, int> GapAnchor; // of them, an entry as read: the entry before its gap that the other program kept
    QHash<int, int> AddedGap;  // an entry the other program put in or renamed wholly: the same
    // By base id and side: the fields it changed, whether it moved, whether
    // it holds what that side touched (a container).
    QHash<int, std::uint64_t> Changed[2];
    QHash<int, Tri> Moved[2];
    QHash<int, Tri> Inside[2];
    QSet<int> Frame;        // entries as read both hold and neither moved, surely
    QSet<int> ExactIn;      // containers whose frame is known whole (-1 the top)
    QHash<int, Tri> Ask;    // base ids: whether the rule asks about them
    QSet<int> OnCycle;      // entries whose containers' moves make a circle

    Analysis(Mode mode, const Flat& base, const Flat& ours, const Flat& theirs)
        : M(mode)
        , Base(base)
        , Side{&ours, &theirs}
    {
    }
};

std::uint64_t FieldsChanged(const Node& a, const Node& b)
{
    std::uint64_t mask = 0;
    for (int f = 0; f < a.Fields.size(); ++f)
        if (a.Fields[f].isNull() != b.Fields[f].isNull() || a.Fields[f] != b.Fields[f])
            mask |= std::uint64_t(1) << f;
    return mask;
}

// A menu item's or button's command and parameters are one field: a side
// that changed either changed both.
std::uint64_t Grouped(Mode mode, std::uint64_t mask)
{
    constexpr std::uint64_t command = (std::uint64_t(1) << 1) | (std::uint64_t(1) << 2);
    return (mode == Mode::Menu || mode == Mode::Bar) && (mask & command) ? mask | command : mask;
}

// A side's version only takes fields out of the entry as read (a removal
// agrees with it).
bool OnlyTakesOut(Mode mode, const Node& version, const Node& base, bool blnActiveThere, bool blnActiveRead)
{
    if (mode == Mode::History)
        return false;
    if (mode == Mode::Tabs)
        return !blnActiveThere && !blnActiveRead && version.Fields[0] == base.Fields[0] &&
               version.Fields[2] == base.Fields[2] && version.Fields[1].isEmpty();
    for (int f = 0; f < version.Fields.size(); ++f)
        if (!version.Fields[f].isNull() && (base.Fields[f].isNull() || version.Fields[f] != base.Fields[f]))
            return false;
    return true;
}

void Analyse(Analysis& a, const Doc& baseDoc, const Doc& oursDoc, const Doc& theirsDoc, const QSet<int>& copies)
{
    const Flat& base = a.Base;
    const Flat& theirs = *a.Side[1];
    const Mode mode = a.M;
    const bool bars = mode == Mode::Bar;
    auto isBar = [&](int id) { return bars && id >= 0 && id < int(baseDoc.Top.size()); };

    // Values another entry shares, in any version: the entries are told apart by nothing.
    {
        QHash<QString, QSet<int>> byValue;
        for (const Flat* f : {&base, a.Side[0], a.Side[1]})
            for (const Node* n : f->At)
                for (int k = 0; k < n->Fields.size(); ++k)
                    if (IdentityField(mode, k) && !n->Fields[k].isEmpty())
                        byValue[QString::number(k) + QLatin1Char(':') + n->Fields[k].toCaseFolded()].insert(n->Id);
        for (const QSet<int>& ids : std::as_const(byValue))
            if (ids.size() > 1)
                a.Shared.unite(ids);
        a.Shared.unite(copies);
        a.Relaxed = a.Shared;
    }
    // The other program's entries it removed beside ones it put in, or
    // renamed wholly, between the same neighbours: paired by likeness.
    {
        // Equal entries are paired first and part the rest into gaps; an
        // entry that keeps a value it is known by is paired anywhere; the
        // rest are paired by likeness within their gap.
        auto both = [&](int id) { return base.Holds(id) && theirs.Holds(id) && !a.Shared.contains(id); };
        auto anchored = [&](int id) { return isBar(id) || (both(id) && base.Of(id)->Fields == theirs.Of(id)->Fields); };
        auto strong = [&](int id) {
            if (!both(id))
                return false;
            const Node* b = base.Of(id);
            const Node* t = theirs.Of(id);
            for (int f = 0; f < b->Fields.size(); ++f)
                if (IdentityField(mode, f) && !b->Fields[f].isEmpty() && b->Fields[f] == t->Fields[f])
                    return true;
            return false;
        };
        QHash<int, QSet<int>> removed, added; // by the anchor before them
        int last = -1;
        for (const Node* n : base.At) {
            if (anchored(n->Id))
                last = n->Id;
            else if (!strong(n->Id)) {
                removed[last].insert(n->Id);
                a.GapAnchor[n->Id] = last;
            }
        }
        last = -1;
        for (const Node* n : theirs.At) {
            if (anchored(n->Id))
                last = n->Id;
            else if (!strong(n->Id)) {
                added[last].insert(n->Id);
                a.AddedGap[n->Id] = last;
            }
        }
        // Equal entries may be paired with either copy, so where a gap ends is unsure beside them.
        const bool blnAnyShared = !a.Shared.isEmpty();
        // Within a gap, alike alone pairs only entries whose containers are
        // paired together: both at the top, the same container, or one whose
        // pairing is itself unsure. Entries of containers surely apart are
        // never taken for each other: one removed from a submenu is removed,
        // a look-alike put after it or into the next is new.
        auto mayPair = [&](int gone, int put) {
            const int pb = base.ParentId(gone);
            const int pt = theirs.ParentId(put);
            return pb == pt || a.Relaxed.contains(pb) || a.Relaxed.contains(pt);
        };
        // A container found unsure makes what it holds unsure: to a fixed point.
        for (bool grew = true; grew;) {
            grew = false;
            auto relax = [&](int id) {
                if (!a.Relaxed.contains(id)) {
                    a.Relaxed.insert(id);
                    grew = true;
                }
            };
            for (auto it = removed.cbegin(); it != removed.cend(); ++it) {
                const QList<int> gone = it.value().values();
                const QList<int> put = added.value(it.key()).values();
                if (blnAnyShared) {
                    for (const int id : gone)
                        relax(id);
                    for (const int id : put)
                        relax(id);
                    continue;
                }
                // The entries of the gap that may be taken for each other, in
                // groups: a group is sure alone, or as one entry and itself.
                std::vector<int> root(std::size_t(gone.size() + put.size()));
                for (std::size_t k = 0; k < root.size(); ++k)
                    root[k] = int(k);
                const std::function<int(int)> find = [&](int k) {
                    return root[std::size_t(k)] == k ? k : root[std::size_t(k)] = find(root[std::size_t(k)]);
                };
                for (int g = 0; g < gone.size(); ++g)
                    for (int t = 0; t < put.size(); ++t)
                        if (mayPair(gone[g], put[t]))
                            root[std::size_t(find(g))] = find(int(gone.size()) + t);
                QHash<int, std::vector<int>> groups; // root: members (put ones after gone.size())
                for (int k = 0; k < int(root.size()); ++k)
                    groups[find(k)].push_back(k);
                for (const std::vector<int>& members : std::as_const(groups)) {
                    if (members.size() == 1)
                        continue;
                    auto idOf = [&](int k) { return k < gone.size() ? gone[k] : put[k - int(gone.size())]; };
                    if (members.size() == 2 && members[0] < gone.size() && members[1] >= gone.size() &&
                        idOf(members[0]) == idOf(members[1]))
                        continue;
                    for (const int k : members)
                        relax(idOf(k));
                }
            }
            // One it renamed wholly and put elsewhere (another gap, or a
            // container apart from its own) reads as removed and made anew.
            for (auto it = added.cbegin(); it != added.cend(); ++it)
                for (const int id : it.value())
                    if (blnAnyShared ||
                        (base.Holds(id) && !(removed.value(it.key()).contains(id) && mayPair(id, id))))
                        relax(id);
        }
    }

    // What each side did, moves within a container aside.
    std::vector<int> ids;
    for (const Node* n : base.At)
        if (!isBar(n->Id))
            ids.push_back(n->Id);
    QHash<int, Tri> movedOut[2];
    for (int s = 0; s < 2; ++s) {
        const Flat& side = *a.Side[s];
        for (const int id : ids) {
            if (!side.Holds(id))
                continue;
            a.Changed[s][id] = Grouped(mode, FieldsChanged(*base.Of(id), *side.Of(id)));
            const int pb = base.ParentId(id);
            const int ps = side.ParentId(id);
            // Another container of theirs may be taken for the one as read only where that one's pairing is unsure.
            movedOut[s][id] = s == 1 && a.Relaxed.contains(pb) ? Maybe : pb != ps ? Yes : No;
        }
    }
    // Moves within a container: each side keeps in place its heaviest run in
    // the order as read, an entry the other side moved or removed weighing
    // more (a field change weighs nothing: of two swapped entries, the one
    // taken as moved must not follow an edit); the other program's first.
    auto touched = [&](int s, int id, const QHash<int, Tri>& moved) -> Tri {
        const Flat& side = *a.Side[s];
        if (s == 1 && a.Relaxed.contains(id))
            return Maybe;
        if (!side.Holds(id))
            return Yes;
        return Or(movedOut[s].value(id), moved.value(id, No));
    };
    std::vector<int> containers{-1};
    for (const Node* n : base.At)
        if (n->Container)
            containers.push_back(n->Id);
    QHash<int, Tri> within[2];
    for (const int s : {1, 0}) {
        const Flat& side = *a.Side[s];
        for (const int c : containers) {
            const std::vector<int> children = base.Children(c);
            auto rankOf = [&](int id) { return int(std::find(children.begin(), children.end(), id) - children.begin()); };
            // The side's entries as read that stay in the container, in its order.
            std::vector<int> run;
            std::vector<int> ranks;
            if (c < 0 || side.Holds(c))
                for (const int id : side.Children(c)) {
                    if (rankOf(id) == int(children.size()) || isBar(id) || (s == 1 && a.Relaxed.contains(id)))
                        continue;
                    run.push_back(id);
                    ranks.push_back(rankOf(id));
                }
            // Where the other program's pairing is unsure: an entry as read
            // of this container it may have paired with an entry it put in
            // the same gap, standing where that one stands, or with none.
            const std::vector<int> order = s == 1 && (c < 0 || side.Holds(c)) ? side.Children(c) : std::vector<int>();
            std::vector<std::pair<int, std::vector<int>>> optional; // id, the entries it may be
            bool unknown = s == 1 && a.Relaxed.contains(c);
            if (s == 1)
                for (const int id : children) {
                    if (!a.Relaxed.contains(id))
                        continue;
                    if (a.Shared.contains(id)) {
                        unknown = true;
                        continue;
                    }
                    std::vector<int> may;
                    for (const int other : order)
                        if (a.AddedGap.contains(other) && a.AddedGap.value(other) == a.GapAnchor.value(id, -2))
                            may.push_back(other);
                    if (!may.empty())
                        optional.emplace_back(id, may);
                }
            for (const int id : order)
                unknown = unknown || a.Shared.contains(id);
            // The other side's touches, where unsure, taken every way.
            std::vector<std::size_t> unsure;
            std::vector<Tri> otherTouched;
            for (const int id : run) {
                otherTouched.push_back(touched(1 - s, id, s == 0 ? within[1] : QHash<int, Tri>()));
                if (otherTouched.back() == Maybe)
                    unsure.push_back(otherTouched.size() - 1);
            }
            std::size_t ways = std::size_t(1) << std::min<std::size_t>(unsure.size(), 16);
            for (const auto& [id, may] : optional)
                ways = std::min<std::size_t>(ways * (may.size() + 1), 1000);
            std::vector<Tri> kept(run.size(), No);
            if (unknown || ways > 256) {
                kept.assign(run.size(), Maybe);
            } else {
                for (std::size_t way = 0; way < ways; ++way) {
                    // This way's touches and pairings.
                    std::size_t rest = way;
                    std::vector<bool> touch(run.size());
                    for (std::size_t k = 0; k < run.size(); ++k)
                        touch[k] = otherTouched[k] == Yes;
                    for (const std::size_t u : unsure) {
                        touch[u] = rest & 1;
                        rest >>= 1;
                    }
                    std::vector<int> chosen; // by optional entry: the entry it is, -1 none
                    for (const auto& [id, may] : optional) {
                        const std::size_t pick = rest % (may.size() + 1);
                        rest /= may.size() + 1;
                        chosen.push_back(pick == 0 ? -1 : may[pick - 1]);
                    }
                    std::vector<int> wayRanks;
                    std::vector<std::int64_t> weights;
                    std::vector<int> at(run.size(), -1); // by entry of the run, its place here
                    std::size_t next = 0;
                    auto addRun = [&](std::size_t k) {
                        at[k] = int(wayRanks.size());
                        wayRanks.push_back(ranks[k]);
                        weights.push_back((std::int64_t(1) << 32) + (touch[k] ? 1 : 0));
                    };
                    if (s == 1) {
                        for (const int id : order) {
                            if (next < run.size() && run[next] == id)
                                addRun(next++);
                            for (std::size_t o = 0; o < optional.size(); ++o)
                                if (chosen[o] == id) {
                                    wayRanks.push_back(rankOf(optional[o].first));
                                    weights.push_back((std::int64_t(1) << 32) + (touched(0, optional[o].first, {}) != No ? 1 : 0));
                                }
                        }
                    }
                    while (next < run.size())
                        addRun(next++);
                    const std::vector<Tri> in = InEveryHeaviestRun(wayRanks, weights);
                    for (std::size_t k = 0; k < run.size(); ++k) {
                        const Tri here = in[std::size_t(at[k])];
                        kept[k] = way == 0 ? here : kept[k] == here ? kept[k] : Maybe;
                    }
                }
            }
            for (std::size_t k = 0; k < run.size(); ++k)
                within[s][run[k]] = kept[k] == Yes ? No : kept[k] == No ? Yes : Maybe;
        }
    }
    for (int s = 0; s < 2; ++s)
        for (const int id : ids)
            if (a.Side[s]->Holds(id))
                a.Moved[s][id] = a.Relaxed.contains(id) && s == 1 ? Maybe : Or(movedOut[s].value(id), within[s].value(id, No));

    // The frame, and the containers whose frame is known whole.
    for (const int c : containers) {
        bool exact = true;
        for (const int id : base.Children(c)) {
            if (isBar(id))
                continue;
            const bool both = a.Side[0]->Holds(id) && a.Side[1]->Holds(id);
            if (a.Relaxed.contains(id) || (both && (a.Moved[0].value(id) == Maybe || a.Moved[1].value(id) == Maybe))) {
                exact = false;
                continue;
            }
            if (both && a.Moved[0].value(id) == No && a.Moved[1].value(id) == No)
                a.Frame.insert(id);
        }
        if (exact && !a.Relaxed.contains(c))
            a.ExactIn.insert(c);
    }

    // What a side holds inside a container: an entry it put in, changed or moved there.
    for (int s = 0; s < 2; ++s) {
        const Flat& side = *a.Side[s];
        std::function<Tri(int)> inside = [&](int id) -> Tri {
            Tri t = No;
            for (const int child : side.Children(id)) {
                if (!base.Holds(child))
                    t = Or(t, a.Relaxed.contains(child) ? Maybe : Yes);
                else if (a.Changed[s].value(child) || a.Moved[s].value(child) == Yes)
                    t = Or(t, Yes);
                else if (a.Moved[s].value(child) == Maybe || a.Relaxed.contains(child))
                    t = Or(t, Maybe);
                t = Or(t, inside(child));
            }
            return t;
        };
        for (const int id : ids)
            if (side.Holds(id) && base.Of(id)->Container)
                a.Inside[s][id] = inside(id);
    }

    // Containers moved into each other: a circle, asked about.
    for (int answer = 0; answer < 2; ++answer) {
        QHash<int, int> parent;
        for (const int id : ids) {
            const bool o = a.Side[0]->Holds(id), t = a.Side[1]->Holds(id);
            if (!o && !t)
                continue;
            const int pb = base.ParentId(id);
            const int po = o ? a.Side[0]->ParentId(id) : pb;
            const int pt = t ? a.Side[1]->ParentId(id) : pb;
            parent[id] = po != pb && pt != pb ? (answer == 0 ? po : pt) : po != pb ? po : pt;
        }
        // Each side's new containers stand where it put them.
        for (int s = 0; s < 2; ++s)
            for (const Node* n : a.Side[s]->At)
                if (!base.Holds(n->Id))
                    parent[n->Id] = a.Side[s]->ParentId(n->Id);
        for (auto it = parent.cbegin(); it != parent.cend(); ++it) {
            std::vector<int> walk;
            for (int at = it.key(); at >= 0 && parent.contains(at) && walk.size() <= std::size_t(parent.size());
                 at = parent.value(at)) {
                if (std::find(walk.begin(), walk.end(), at) != walk.end()) {
                    for (auto w = std::find(walk.begin(), walk.end(), at); w != walk.end(); ++w)
                        a.OnCycle.insert(*w);
                    break;
                }
                walk.push_back(at);
            }
        }
    }

    // Where the rule asks.
    auto gapIn = [&](const Flat& f, int id) {
        int gap = 0;
        for (const int sibling : f.Children(f.ParentId(id))) {
            if (sibling == id)
                break;
            if (a.Frame.contains(sibling))
                ++gap;
        }
        return gap;
    };
    const int activeRead = baseDoc.Active;
    for (const int id : ids) {
        const bool o = a.Side[0]->Holds(id), t = a.Side[1]->Holds(id);
        Tri ask = No;
        if (a.Relaxed.contains(id)) {
            ask = Maybe;
        } else if (o && t) {
            const std::uint64_t co = a.Changed[0].value(id), ct = a.Changed[1].value(id);
            if (co & ct & FieldsChanged(*a.Side[0]->Of(id), *a.Side[1]->Of(id)))
                ask = Yes;
            const Tri mo = a.Moved[0].value(id), mt = a.Moved[1].value(id);
            if (mo != No && mt != No) {
                const int po = a.Side[0]->ParentId(id), pt = a.Side[1]->ParentId(id);
                Tri apart = Maybe;
                if (mo == Yes && mt == Yes) {
                    if (po != pt)
                        apart = Yes;
                    else if (gapIn(*a.Side[0], id) != gapIn(*a.Side[1], id))
                        apart = Yes;
                    else if (a.ExactIn.contains(po))
                        apart = No;
                }
                if (a.Relaxed.contains(po) || a.Relaxed.contains(pt))
                    apart = Maybe;
                ask = Or(ask, apart);
            }
            // A container whose pairing is unsure may make a move one into another.
            if (a.OnCycle.contains(id) || a.Relaxed.contains(base.ParentId(id)) || a.Relaxed.contains(a.Side[0]->ParentId(id)) ||
                a.Relaxed.contains(a.Side[1]->ParentId(id)))
                ask = Or(ask, Maybe);
        } else if (o || t) {
            const int s = o ? 0 : 1;
            const Tri moved = a.Moved[s].value(id);
            const Tri inside = a.Inside[s].value(id, No);
            const std::uint64_t changed = a.Changed[s].value(id);
            const Doc& sideDoc = s == 0 ? oursDoc : theirsDoc;
            if (moved == Yes || inside == Yes)
                ask = Yes;
            else if (changed && !OnlyTakesOut(mode, *a.Side[s]->Of(id), *base.Of(id), sideDoc.Active == id, activeRead == id))
                ask = Yes;
            else if (changed) // it only took fields out: agrees with the removal, unless it moved it too
                ask = moved == No && inside == No ? No : Maybe;
            else
                ask = Or(moved, inside);
            // An entry in a removed container goes with it: its removal is
            // the container's (unsure where the container's pairing is).
            if (a.Relaxed.contains(base.ParentId(id)) || a.Relaxed.contains(a.Side[s]->ParentId(id)))
                ask = Or(ask, Maybe);
        }
        a.Ask[id] = ask;
    }
}

// ---- One save -----------------------------------------------------------------

struct Case {
    Mode M;
    Model Mod;
    Doc Base, Ours, Theirs;
    std::vector<Section> Sections;
};

QString Show(Mode mode, const Doc& doc)
{
    QString out;
    std::function<void(const Tree&, int)> walk = [&](const Tree& nodes, int depth) {
        for (const Node& n : nodes) {
            out += QString(2 * depth + 2, QLatin1Char(' ')) + QLatin1Char('#') + QString::number(n.Id) + QLatin1Char(' ');
            for (const QString& f : n.Fields)
                out += (f.isNull() ? QStringLiteral("~") : f) + QLatin1Char('|');
            if (n.Id == doc.Active && mode == Mode::Tabs)
                out += QStringLiteral(" (active)");
            out += QLatin1Char('\n');
            walk(n.Held, depth + 1);
        }
    };
    walk(doc.Top, 0);
    return out;
}

struct Run {
    std::vector<SectionClash> Asked;
    SectionWriteOutcome Outcome = SectionWriteOutcome::Unchanged;
    bool Failed = false;     // the write failed (a fault put in)
    QStringList Flushed;     // the files put on disk
    std::vector<std::size_t> Index;
    std::vector<std::vector<ListOrigin>> Written;
    std::vector<bool> Differs;
    std::vector<QStringList> NewLines;
    QMap<QString, QByteArray> Theirs;
};

World& TheWorld()
{
    static World world;
    return world;
}

// The editor's save: the document as read from the file, ours as its lines
// with our entries' origins; the other program's version on disk first.
Run Save(const Case& c, ClashAnswer answer, cProfile*& kept, std::unique_ptr<cProfile>& owner,
         const QString& failing = {})
{
    World& world = TheWorld();
    Run run;
    check(platform::profile::flushAll().has_value());
    const QMap<QString, QByteArray> baseFiles = FilesOf(c.M, c.Base, c.Sections);
    for (auto it = baseFiles.cbegin(); it != baseFiles.cend(); ++it)
        Put(world.host(it.key()), it.value());
    owner = std::make_unique<cProfile>(QStringLiteral("Fuzz"));
    cProfile& profile = *owner;
    kept = &profile;
    std::vector<QStringList> read;
    for (const Section& s : c.Sections)
        read.push_back(profile.SectionLines(s.Name, world.windows(s.FileName)));
    // What the editor read is the file as the host wrote it.
    for (std::size_t k = 0; k < c.Sections.size(); ++k)
        check(read[k] == SectionOf(c.M, c.Base, c.Sections[k].Part));
    run.Theirs = FilesOf(c.M, c.Theirs, c.Sections);
    check(platform::profile::flushAll().has_value());
    for (auto it = run.Theirs.cbegin(); it != run.Theirs.cend(); ++it)
        Put(world.host(it.key()), it.value());

    cSectionWriter writer(profile, [&](const SectionClash& clash) {
        run.Asked.push_back(clash);
        return answer;
    });
    std::vector<std::size_t> index;
    // Where each entry as read stands: (section, entry of its list).
    QHash<int, std::pair<std::size_t, int>> origin;
    for (std::size_t k = 0; k < c.Sections.size(); ++k) {
        std::vector<int> entries;
        SectionOf(c.M, c.Base, c.Sections[k].Part, &entries);
        for (std::size_t e = 0; e < entries.size(); ++e)
            if (entries[e] >= 0)
                origin.insert(entries[e], {k, int(e)});
    }
    for (std::size_t k = 0; k < c.Sections.size(); ++k) {
        const Section& s = c.Sections[k];
        run.NewLines.push_back(SectionOf(c.M, c.Ours, s.Part));
        index.push_back(writer.Add(s.Name, read[k], run.NewLines.back(), world.windows(s.FileName), s.Shape));
    }
    for (std::size_t k = 0; k < c.Sections.size(); ++k) {
        if (c.Sections[k].Shape == ListShape::None)
            continue;
        std::vector<int> entries;
        SectionOf(c.M, c.Ours, c.Sections[k].Part, &entries);
        std::vector<ListOrigin> origins;
        for (const int id : entries) {
            // A copy is a new entry; a closing line is looked at by nobody.
            const auto it = origin.find(id);
            if (id < 0 || it == origin.end())
                origins.push_back({-1, index[k]});
            else
                origins.push_back({it->second, index[it->first]});
        }
        writer.KnownAs(index[k], std::move(origins));
    }
    if (c.M == Mode::Tabs)
        writer.ActiveFolderIn(index[1], index[0], QStringLiteral("path"));
    if (c.M == Mode::Bar)
        writer.OneDocument(index);
    if (!failing.isEmpty())
        platform::failNextAtomicWriteOf(failing, platform::WriteStep::Write);
    const auto outcome = writer.Commit();
    if (!failing.isEmpty())
        platform::failNextAtomicWriteOf(failing, platform::WriteStep::None);
    run.Flushed = writer.FilesFlushed();
    run.Index = index;
    if (!outcome) {
        check(!failing.isEmpty());
        run.Failed = true;
        return run;
    }
    run.Outcome = *outcome;
    for (const std::size_t i : index) {
        run.Differs.push_back(writer.FileDiffers(i));
        run.Written.push_back(writer.WrittenAs(i));
    }
    return run;
}

bool Show()
{
    static const bool show = qEnvironmentVariableIsSet("FUZZ_SHOW");
    return show;
}

void Check(Case& c)
{
    World& world = TheWorld();
    const Mode mode = c.M;
    const Flat base(c.Base.Top), ours(c.Ours.Top), theirs(c.Theirs.Top);
    Analysis a(mode, base, ours, theirs);
    Analyse(a, c.Base, c.Ours, c.Theirs, c.Mod.Copies);
    if (Show()) {
        std::fprintf(stderr, "base:\n%s\nours:\n%s\ntheirs:\n%s\nrelaxed:", qPrintable(Show(mode, c.Base)),
                     qPrintable(Show(mode, c.Ours)), qPrintable(Show(mode, c.Theirs)));
        for (const int id : a.Relaxed)
            std::fprintf(stderr, " %d", id);
        std::fprintf(stderr, "\nrule asks:");
        for (auto it = a.Ask.cbegin(); it != a.Ask.cend(); ++it)
            if (it.value() != No)
                std::fprintf(stderr, " %d%s", it.key(), it.value() == Maybe ? "?" : "");
        std::fprintf(stderr, "\nmoved ours:");
        for (auto it = a.Moved[0].cbegin(); it != a.Moved[0].cend(); ++it)
            if (it.value() != No)
                std::fprintf(stderr, " %d%s", it.key(), it.value() == Maybe ? "?" : "");
        std::fprintf(stderr, " theirs:");
        for (auto it = a.Moved[1].cbegin(); it != a.Moved[1].cend(); ++it)
            if (it.value() != No)
                std::fprintf(stderr, " %d%s", it.key(), it.value() == Maybe ? "?" : "");
        std::fprintf(stderr, "\n");
    }

    QSet<int> askedIds;
    std::optional<std::vector<QString>> askedOnce;
    // The other program left a list's section without a line, ours holds some.
    // (Where we only took keys out of it, both wanted them gone.)
    bool gone = false;
    for (const Section& s : c.Sections) {
        const QStringList read = SectionOf(mode, c.Base, s.Part);
        const QStringList mine = SectionOf(mode, c.Ours, s.Part);
        const bool takesOut = std::all_of(mine.begin(), mine.end(), [&](const QString& line) { return read.contains(line); });
        gone = gone || (SectionOf(mode, c.Theirs, s.Part).isEmpty() && !read.isEmpty() && !mine.isEmpty() && mine != read && !takesOut);
    }
    bool anyQuestion = true;
    for (const ClashAnswer answer : {ClashAnswer::Overwrite, ClashAnswer::KeepTheirs, ClashAnswer::Cancel}) {
        if (!anyQuestion)
            break; // the answer is never asked for
        cProfile* profile = nullptr;
        std::unique_ptr<cProfile> owner;
        const Run run = Save(c, answer, profile, owner);
        anyQuestion = !run.Asked.empty();
        std::vector<QByteArray> disk;
        std::vector<QStringList> now;
        for (const Section& s : c.Sections) {
            disk.push_back(Disk(world.host(s.FileName)));
            now.push_back(profile->SectionLines(s.Name, world.windows(s.FileName)));
        }
        if (Show()) {
            std::fprintf(stderr, "answer %d: outcome %d, %d question(s)\n", int(answer), int(run.Outcome), int(run.Asked.size()));
            for (const SectionClash& q : run.Asked)
                for (const ClashEntry& e : q.Entries)
                    std::fprintf(stderr, "  asked [%s] %s: ours %s (%u) theirs %s (%u)\n", qPrintable(e.Section), qPrintable(e.Name),
                                 qPrintable(e.Ours), e.OursDid, qPrintable(e.Theirs), e.TheirsDid);
            for (std::size_t k = 0; k < c.Sections.size(); ++k)
                std::fprintf(stderr, "  [%s] differs %d: %s\n", qPrintable(c.Sections[k].FileName), int(run.Differs[k]),
                             qPrintable(now[k].join(QLatin1Char(' '))));
        }
        // A section the other program left without a line: written whole as ours, or nothing.
        if (gone) {
            check(run.Asked.size() == 1 && run.Asked[0].What != OtherChange::Entries);
            if (answer != ClashAnswer::Overwrite) {
                check(run.Outcome == SectionWriteOutcome::Cancelled);
                for (std::size_t k = 0; k < c.Sections.size(); ++k)
                    check(disk[k] == run.Theirs.value(c.Sections[k].FileName));
                break;
            }
        }
        // One question at most, naming each entry once.
        check(run.Asked.size() <= 1);
        std::vector<QString> names;
        QSet<int> asked;
        for (const SectionClash& q : run.Asked) {
            if (gone)
                break;
            check(q.What == OtherChange::Entries);
            check(!q.Entries.empty());
            for (const ClashEntry& e : q.Entries) {
                check(!e.WholeList);
                names.push_back(e.Section + QLatin1Char(' ') + e.Name);
                int id = TokenId(e.Name);
                // An entry an earlier merge made of two sides' fields is known
                // by another field's token: the one named so.
                if (!base.Holds(id))
                    for (const Node* n : base.At)
                        if (n->Fields.contains(e.Name))
                            id = n->Id;
                check(id >= 0 && base.Holds(id));
                check(!asked.contains(id) || a.Relaxed.contains(id));
                asked.insert(id);
                if (a.Relaxed.contains(id))
                    continue;
                // What each side did, as the question tells it, and where a move put it.
                for (int s = 0; s < 2; ++s) {
                    const Flat& side = s == 0 ? ours : theirs;
                    const unsigned did = s == 0 ? e.OursDid : e.TheirsDid;
                    check(bool(did & EntryRemoved) == !side.Holds(id));
                    check((s == 0 ? e.Ours : e.Theirs).isNull() == !side.Holds(id));
                    const int parent = side.Holds(id) ? side.ParentId(id) : -1;
                    if (!side.Holds(id) || !(did & EntryMoved) || a.Relaxed.contains(parent))
                        continue;
                    const std::vector<int> siblings = side.Children(parent);
                    const int at = int(std::find(siblings.begin(), siblings.end(), id) - siblings.begin()) + 1;
                    QString in;
                    if (parent >= 0)
                        in = mode == Mode::Bar ? QStringLiteral("bar%1.bar").arg(parent) : side.Of(parent)->Fields[0].mid(1);
                    check((s == 0 ? e.OursAt : e.TheirsAt) == at);
                    check((s == 0 ? e.OursPlace : e.TheirsPlace) == in);
                }
            }
        }
        // The question is the same whatever the answer will be.
        if (askedOnce)
            check(*askedOnce == names);
        askedOnce = names;
        askedIds = asked;
        for (auto it = a.Ask.cbegin(); it != a.Ask.cend() && !gone; ++it) {
            if (it.value() == Yes)
                check(asked.contains(it.key()));
            if (it.value() == No)
                check(!asked.contains(it.key()));
        }
        if (answer == ClashAnswer::Cancel) {
            check(run.Outcome == SectionWriteOutcome::Cancelled);
            for (std::size_t k = 0; k < c.Sections.size(); ++k)
                check(disk[k] == run.Theirs.value(c.Sections[k].FileName));
            break;
        }
        check(run.Outcome != SectionWriteOutcome::Cancelled);
        const bool oursAnswer = answer == ClashAnswer::Overwrite;

        // The window is the file: a section the writer says holds our lines does.
        for (std::size_t k = 0; k < c.Sections.size(); ++k)
            if (!run.Differs[k])
                check(KeysAsRead(now[k]) == KeysAsRead(run.NewLines[k]));

        if (!gone) {
            const ReadBack back = ReadDocument(mode, c.Sections, now);
            check(!back.Unknown);
            check(back.StrayCloses == 0);
            const Flat merged(back.D.Top);
            if (Show())
                std::fprintf(stderr, "merged:\n%s\n", qPrintable(Show(mode, back.D)));

            // No entry twice: a value an entry is known by stands once (a value
            // another entry shares aside).
            {
                QHash<int, int> seen;
                for (const Node* n : merged.At) {
                    for (int f = 0; f < n->Fields.size(); ++f) {
                        const int id = TokenId(n->Fields[f]);
                        if (!IdentityField(mode, f) || id < 0 || a.Relaxed.contains(id))
                            continue;
                        check(++seen[id * 8 + f] == 1);
                    }
                }
            }
            // Which of our entries each entry of the file is, as the window
            // needs it to keep its selection and edits on their entries.
            for (std::size_t k = 0; k < c.Sections.size(); ++k) {
                const std::vector<ListOrigin>& written = run.Written[k];
                if (c.Sections[k].Shape == ListShape::None || written.empty())
                    continue;
                std::vector<int> fileIds;
                SectionOf(mode, back.D, c.Sections[k].Part, &fileIds);
                for (std::size_t j = 0; j < written.size() && j < fileIds.size(); ++j) {
                    const int id = fileIds[j];
                    if (id < 0 || a.Relaxed.contains(id) || c.Mod.Copies.contains(id))
                        continue;
                    const ListOrigin& w = written[j];
                    if (w.Entry < 0) {
                        check(!(ours.Holds(id) && base.Holds(id)));
                        continue;
                    }
                    const auto at = std::find(run.Index.begin(), run.Index.end(), w.Section);
                    check(at != run.Index.end());
                    std::vector<int> oursIds;
                    SectionOf(mode, c.Ours, c.Sections[std::size_t(at - run.Index.begin())].Part, &oursIds);
                    check(std::size_t(w.Entry) < oursIds.size());
                    const int mine = oursIds[std::size_t(w.Entry)];
                    check(mine == id || a.Relaxed.contains(mine) || c.Mod.Copies.contains(mine));
                }
            }
            // Each entry as read: there as the rule and the answer say, with each side's changes.
            auto expectPresent = [&](int id) -> std::optional<bool> {
                const bool o = ours.Holds(id), t = theirs.Holds(id);
                if (o && t)
                    return true;
                if (!o && !t)
                    return false;
                if (asked.contains(id))
                    return oursAnswer == o;
                return std::nullopt; // decided below: gone unless a container asked about holds it
            };
            auto expectedFields = [&](int id) {
                const bool o = ours.Holds(id), t = theirs.Holds(id);
                if (!o || !t)
                    return (o ? ours : theirs).Of(id)->Fields;
                const Node* b = base.Of(id);
                QStringList fields = b->Fields;
                const std::uint64_t co = a.Changed[0].value(id), ct = a.Changed[1].value(id);
                for (int f = 0; f < fields.size(); ++f) {
                    const QString& mine = ours.Of(id)->Fields[f];
                    const QString& other = theirs.Of(id)->Fields[f];
                    const bool om = co >> f & 1, tm = ct >> f & 1;
                    if (om && tm && mine != other)
                        fields[f] = oursAnswer ? mine : other;
                    else if (om)
                        fields[f] = mine;
                    else if (tm)
                        fields[f] = other;
                }
                return fields;
            };
            // Tabs read back: an absent caption reads as an empty one.
            auto sameFields = [&](QStringList x, QStringList y) {
                if (mode == Mode::Tabs)
                    for (QStringList* l : {&x, &y})
                        if ((*l)[1].isNull())
                            (*l)[1] = QStringLiteral("");
                if (x.size() != y.size())
                    return false;
                for (int f = 0; f < x.size(); ++f)
                    if (x[f].isNull() != y[f].isNull() || x[f] != y[f])
                        return false;
                return true;
            };
            for (const Node* bn : base.At) {
                const int id = bn->Id;
                if (mode == Mode::Bar && id < int(c.Base.Top.size()))
                    continue;
                if (a.Relaxed.contains(id))
                    continue;
                if (Show())
                    std::fprintf(stderr, "checking #%d\n", id);
                const bool o = ours.Holds(id), t = theirs.Holds(id);
                const std::optional<bool> expected = expectPresent(id);
                if (expected) {
                    check(merged.Holds(id) == *expected);
                } else if (merged.Holds(id)) {
                    // Kept only with a container asked about that stands.
                    const Flat& holder = o ? ours : theirs;
                    bool follows = false;
                    for (int p = holder.ParentId(id); p >= 0 && !follows; p = holder.Holds(p) ? holder.ParentId(p) : -1)
                        follows = asked.contains(p) && merged.Holds(p);
                    check(follows);
                }
                if (!merged.Holds(id))
                    continue;
                check(sameFields(merged.Of(id)->Fields, expectedFields(id)));
                // Its container: where a side moved it (where the answer puts it, asked about both moves).
                if (mode != Mode::Menu && mode != Mode::Bar)
                    continue;
                const int pb = base.ParentId(id);
                const int po = o ? ours.ParentId(id) : pb;
                const int pt = t ? theirs.ParentId(id) : pb;
                int expectedParent = pb;
                if (o && !t)
                    expectedParent = po;
                else if (t && !o)
                    expectedParent = pt;
                else if (asked.contains(id) && a.Moved[0].value(id) == Yes && a.Moved[1].value(id) == Yes)
                    expectedParent = oursAnswer ? po : pt; // both moved it, asked: where the answer has it
                else if (asked.contains(id) && a.Moved[0].value(id) != No && a.Moved[1].value(id) != No && po != pt)
                    continue; // unsure whether both moved it
                else if (po != pb && pt != pb)
                    expectedParent = po == pt ? po : -3;
                else
                    expectedParent = po != pb ? po : pt;
                if (expectedParent == -3) {
                    // Both moved it into different containers: asked, unless a container's pairing is unsure.
                    check(a.Relaxed.contains(po) || a.Relaxed.contains(pt) || a.OnCycle.contains(id));
                    continue;
                }
                if (a.OnCycle.contains(id) || a.Relaxed.contains(expectedParent) || (expectedParent >= 0 && !merged.Holds(expectedParent)))
                    continue;
                check(merged.ParentId(id) == expectedParent);
            }
            // Each side's new entries: there, in the container it put them in, where that stands.
            for (const Flat* side : {&ours, &theirs})
                for (const Node* n : side->At) {
                    const int id = n->Id;
                    if (base.Holds(id) || a.Relaxed.contains(id))
                        continue;
                    if (Show())
                        std::fprintf(stderr, "checking new #%d\n", id);
                    const int parent = side->ParentId(id);
                    if (a.Relaxed.contains(parent) || a.OnCycle.contains(parent))
                        continue;
                    const bool stands = parent < 0 || merged.Holds(parent);
                    if (parent >= 0 && base.Holds(parent) && !merged.Holds(parent))
                        ; // its container is gone: it goes with it, or is put elsewhere
                    else
                        check(merged.Holds(id) == stands);
                    if (!merged.Holds(id))
                        continue;
                    check(sameFields(merged.Of(id)->Fields, n->Fields));
                    if (stands && (mode == Mode::Menu || mode == Mode::Bar))
                        check(merged.ParentId(id) == parent);
                }
            // A history holds a text no more often than a version does.
            if (mode == Mode::History) {
                QHash<QString, int> most;
                for (const Flat* f : {&base, &ours, &theirs}) {
                    QHash<QString, int> count;
                    for (const Node* n : f->At)
                        ++count[n->Fields[0]];
                    for (auto it = count.cbegin(); it != count.cend(); ++it)
                        most[it.key()] = std::max(most.value(it.key()), it.value());
                }
                QHash<QString, int> count;
                for (const Node* n : merged.At)
                    check(++count[n->Fields[0]] <= most.value(n->Fields[0], 1));
            }
            // Which tab is active: the other program's, unless only we switched.
            // Closing the active tab makes another active: where the answer
            // brought the closed tab back, that is no switch of ours.
            if (mode == Mode::Tabs && !back.D.Top.empty()) {
                // A list with tabs has an active one where a version had one;
                // tabs the window added to a list a save emptied (as the editor
                // adds them, none active) are written as it holds them.
                check(back.D.Active >= 0 || (!ours.Holds(c.Ours.Active) && !theirs.Holds(c.Theirs.Active)));
                const bool oursSwitched = c.Ours.Active != c.Base.Active &&
                                          !(c.Base.Active >= 0 && !ours.Holds(c.Base.Active) && merged.Holds(c.Base.Active));
                const bool theirsSwitched = c.Theirs.Active != c.Base.Active;
                const int wanted = oursSwitched && !theirsSwitched ? c.Ours.Active : c.Theirs.Active;
                // Unsure where a version's active tab is paired unsurely (its folder changed wholly).
            const bool unsure = a.Relaxed.contains(c.Base.Active) || a.Relaxed.contains(c.Ours.Active) ||
                                a.Relaxed.contains(c.Theirs.Active);
            if (!unsure && merged.Holds(wanted))
                    check(back.D.Active == wanted);
            }
            // Entries neither side moved keep their order; a moved or new entry
            // stands among them where the side that placed it put it.
            std::vector<int> containers{-1};
            for (const Node* n : base.At)
                if (n->Container)
                    containers.push_back(n->Id);
            for (const int container : containers) {
                if (container >= 0 && !merged.Holds(container))
                    continue;
                std::vector<int> frame;
                for (const int id : merged.Children(container))
                    if (a.Frame.contains(id))
                        frame.push_back(id);
                std::vector<int> expectedFrame;
                for (const int id : base.Children(container))
                    if (a.Frame.contains(id) && merged.Holds(id) && merged.ParentId(id) == container)
                        expectedFrame.push_back(id);
                check(frame == expectedFrame);
            }
            auto gapOf = [&](const Flat& f, int id) {
                int gap = 0;
                for (const int sibling : f.Children(f.ParentId(id))) {
                    if (sibling == id)
                        break;
                    if (a.Frame.contains(sibling) && merged.Holds(sibling))
                        ++gap;
                }
                return gap;
            };
            for (const Node* n : merged.At) {
                const int id = n->Id;
                if (a.Relaxed.contains(id) || a.Frame.contains(id) || a.OnCycle.contains(id) || (mode == Mode::Bar && id < int(c.Base.Top.size())))
                    continue;
                const bool o = ours.Holds(id), t = theirs.Holds(id);
                const Flat* placer = nullptr;
                if (!base.Holds(id) || o != t) {
                    placer = o ? &ours : &theirs;
                } else {
                    const Tri mo = a.Moved[0].value(id), mt = a.Moved[1].value(id);
                    if (mo == Yes && mt == No)
                        placer = &ours;
                    else if (mt == Yes && mo == No)
                        placer = &theirs;
                    else if (mo == Yes && mt == Yes && asked.contains(id))
                        placer = oursAnswer ? &ours : &theirs;
                    else if (mo == Yes && mt == Yes && gapOf(ours, id) == gapOf(theirs, id) && ours.ParentId(id) == theirs.ParentId(id))
                        placer = &ours;
                }
                if (!placer || placer->ParentId(id) != merged.ParentId(id))
                    continue;
                if (a.Relaxed.contains(merged.ParentId(id)))
                    continue;
                check(gapOf(merged, id) == gapOf(*placer, id));
            }

        }

        // A second save, on what the window shows (the file read again where
        // it differs from our lines): asks nothing and ends as the window.
        std::vector<QStringList> shown;
        for (std::size_t k = 0; k < c.Sections.size(); ++k)
            shown.push_back(run.Differs[k] ? now[k] : run.NewLines[k]);
        {
            cSectionWriter second(*profile, [&](const SectionClash&) {
                check(false);
                return ClashAnswer::Cancel;
            });
            std::vector<QStringList> again = shown;
            // One more edit: a new entry at the end of the first list (the active tab captioned anew).
            const std::size_t edited = mode == Mode::Tabs ? 1 : 0;
            QStringList& lines = again[edited];
            const QHash<QString, QString> keys = KeysAsRead(lines);
            switch (mode) {
            case Mode::History: {
                int n = 0;
                while (keys.contains(QString::number(n)))
                    ++n;
                lines << QStringLiteral("%1=C:\\second\\").arg(n);
                break;
            }
            case Mode::Menu: {
                int n = 1;
                while (keys.contains(QStringLiteral("menu%1").arg(n)))
                    ++n;
                lines << QStringLiteral("menu%1=second").arg(n) << QStringLiteral("cmd%1=second.exe").arg(n);
                break;
            }
            case Mode::Bar: {
                const int count = LeadingNumber(keys.value(QStringLiteral("buttoncount")));
                for (QString& line : lines)
                    if (line.startsWith(QLatin1String("Buttoncount="), Qt::CaseInsensitive))
                        line = QStringLiteral("Buttoncount=%1").arg(count + 1);
                lines << QStringLiteral("button%1=second.ico").arg(count + 1) << QStringLiteral("cmd%1=second.exe").arg(count + 1);
                break;
            }
            case Mode::Tabs: {
                bool found = false;
                for (QString& line : lines)
                    if (line.startsWith(QLatin1String("ActiveCaption="), Qt::CaseInsensitive)) {
                        line = QStringLiteral("ActiveCaption=second");
                        found = true;
                    }
                if (!found)
                    lines << QStringLiteral("ActiveCaption=second");
                break;
            }
            }
            std::vector<std::size_t> index;
            for (std::size_t k = 0; k < c.Sections.size(); ++k)
                index.push_back(second.Add(c.Sections[k].Name, shown[k], again[k], world.windows(c.Sections[k].FileName),
                                           c.Sections[k].Shape));
            // Every entry is the one read at its place; the new one is new.
            for (std::size_t k = 0; k < c.Sections.size(); ++k) {
                if (c.Sections[k].Shape == ListShape::None)
                    continue;
                const ReadBack before = ReadDocument(mode, c.Sections, shown);
                std::vector<ListOrigin> origins;
                int count = 0;
                if (mode == Mode::Bar) {
                    count = int(before.D.Top[k].Held.size());
                } else {
                    // Entries of the list as the host reads it, closing lines counted.
                    const QHash<QString, QString> read = KeysAsRead(shown[k]);
                    if (mode == Mode::History)
                        while (read.contains(QString::number(count)))
                            ++count;
                    else if (mode == Mode::Menu)
                        while (read.contains(QStringLiteral("menu%1").arg(count + 1)))
                            ++count;
                    else
                        count = int(before.D.Top.size());
                }
                for (int e = 0; e < count; ++e)
                    origins.push_back({e, index[k]});
                if (k == edited && mode != Mode::Tabs)
                    origins.push_back({-1, index[k]});
                second.KnownAs(index[k], std::move(origins));
            }
            if (mode == Mode::Tabs)
                second.ActiveFolderIn(index[1], index[0], QStringLiteral("path"));
            if (mode == Mode::Bar)
                second.OneDocument(index);
            const auto outcome = second.Commit();
            check(outcome.has_value());
            for (std::size_t k = 0; k < c.Sections.size(); ++k) {
                check(!second.FileDiffers(index[k]));
                check(KeysAsRead(profile->SectionLines(c.Sections[k].Name, world.windows(c.Sections[k].FileName))) ==
                      KeysAsRead(again[k]));
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)TheWorld();
    Bytes in{data, size};
    Case c;
    c.M = Mode(in.next(4));
    c.Mod.M = c.M;
    const int bars = 2 + in.next(2);
    c.Sections = SectionsOf(c.M, bars);
    if (c.M == Mode::Bar) {
        c.Mod.NextId = bars;
        for (int b = 0; b < bars; ++b) {
            Node bar;
            bar.Id = b;
            bar.Container = true;
            c.Base.Top.push_back(std::move(bar));
        }
    }
    // The document as read.
    const int count = (c.M == Mode::Tabs ? 1 : 0) + in.next(c.M == Mode::Tabs ? 6 : 10);
    for (int i = 0; i < count; ++i) {
        switch (c.M) {
        case Mode::History:
        case Mode::Tabs:
            c.Base.Top.push_back(c.Mod.Make(false, in));
            break;
        case Mode::Menu: {
            std::vector<int> lists{-1};
            ContainerIds(c.Base.Top, lists);
            ListOf(c.Base.Top, lists[std::size_t(in.next(int(lists.size())))])->push_back(c.Mod.Make(in.next(4) == 0, in));
            break;
        }
        case Mode::Bar:
            c.Base.Top[std::size_t(in.next(bars))].Held.push_back(c.Mod.Make(false, in));
            break;
        }
    }
    // Equal entries as read (two buttons, two tabs of one folder).
    if (c.M != Mode::History && in.next(4) == 0) {
        std::vector<std::pair<Tree*, int>> all;
        Lists(c.Base.Top, all);
        all.erase(std::remove_if(all.begin(), all.end(),
                                 [&](const auto& at) { return (*at.first)[std::size_t(at.second)].Container; }),
                  all.end());
        if (!all.empty()) {
            const auto [list, index] = all[std::size_t(in.next(int(all.size())))];
            Node copy = (*list)[std::size_t(index)];
            copy.Id = c.Mod.NextId++;
            c.Mod.Copies.insert(copy.Id);
            c.Mod.Copies.insert((*list)[std::size_t(index)].Id);
            list->insert(list->begin() + index + 1 + in.next(int(list->size()) - index), std::move(copy));
        }
    }
    if (c.M == Mode::Tabs)
        c.Base.Active = c.Base.Top[std::size_t(in.next(int(c.Base.Top.size())))].Id;
    // The other program's edits first (our equal texts may take its texts), then ours.
    c.Base.OpenAtEnd = c.M == Mode::Menu && in.next(3) == 0;
    c.Ours = c.Base;
    c.Theirs = c.Base;
    c.Ours.OpenAtEnd = c.M == Mode::Menu && in.next(3) == 0;
    c.Theirs.OpenAtEnd = c.M == Mode::Menu && in.next(3) == 0;
    // A session: rounds of the other program's edits and the user's, each
    // ended by a save the user answers (or cancels, or that fails part way);
    // the window holds what the file holds after a save, and its entries are
    // the ones as read by their hidden identities through every Undo, Redo,
    // cut and paste.
    int marks = 0;
    std::vector<Doc> undo{c.Ours};
    std::size_t undoAt = 0;
    std::optional<Node> clipboard;
    int clipEpoch = 0;
    int epoch = 0;
    auto holdsAny = [](const Doc& doc, const Node& n) {
        std::function<bool(const Node&)> any = [&](const Node& x) {
            const Flat f(doc.Top);
            if (f.Holds(x.Id))
                return true;
            return std::any_of(x.Held.begin(), x.Held.end(), any);
        };
        return any(n);
    };
    // An entry whose document is gone (cut before a save) or that stands
    // already is pasted as new: new identities, new tokens (a copy's values
    // carry its original's token, not its own).
    std::function<void(Node&)> renew = [&](Node& n) {
        const int id = c.Mod.NextId++;
        for (QString& f : n.Fields)
            if (!f.isNull() && TokenId(f) >= 0)
                f.replace(Token(TokenId(f)), Token(id));
        if (c.M == Mode::History)
            c.Mod.Texts << n.Fields[0];
        n.Id = id;
        for (Node& held : n.Held)
            renew(held);
    };
    const int rounds = 1 + in.next(4);
    for (int round = 0; round < rounds; ++round) {
        const int theirsEdits = in.next(5);
        const int oursOps = (round == 0 ? 1 : 0) + in.next(6);
        for (int i = 0; i < theirsEdits && in.more(); ++i)
            Edit(c.Mod, c.Theirs, in, true, marks);
        for (int i = 0; i < oursOps && in.more(); ++i) {
            const int op = in.next(10);
            if (op == 7 && undoAt > 0) { // Undo: the window as it was
                c.Ours = undo[--undoAt];
                continue;
            }
            if (op == 8 && undoAt + 1 < undo.size()) { // Redo
                c.Ours = undo[++undoAt];
                continue;
            }
            if (op == 9) { // cut, or paste what was cut
                std::vector<std::pair<Tree*, int>> all;
                Lists(c.Ours.Top, all);
                if (c.M == Mode::Bar)
                    all.erase(std::remove_if(all.begin(), all.end(), [&](const auto& at) { return at.first == &c.Ours.Top; }),
                              all.end());
                std::vector<int> containers;
                if (c.M != Mode::Bar)
                    containers.push_back(-1);
                ContainerIds(c.Ours.Top, containers);
                if (!clipboard) {
                    if (all.empty() || (c.M == Mode::Tabs && c.Ours.Top.size() < 2))
                        continue;
                    auto [list, index] = all[std::size_t(in.next(int(all.size())))];
                    if (c.M == Mode::Tabs && (*list)[std::size_t(index)].Id == c.Ours.Active)
                        continue;
                    clipboard = std::move((*list)[std::size_t(index)]);
                    list->erase(list->begin() + index);
                    clipEpoch = epoch;
                } else {
                    if (containers.empty())
                        continue;
                    Node pasted = *clipboard;
                    if (clipEpoch != epoch || holdsAny(c.Ours, pasted))
                        renew(pasted);
                    if (c.M != Mode::Menu && c.M != Mode::Bar)
                        pasted.Held.clear();
                    Tree* list = c.M == Mode::Menu || c.M == Mode::Bar
                                     ? ListOf(c.Ours.Top, containers[std::size_t(in.next(int(containers.size())))])
                                     : &c.Ours.Top;
                    if (!list)
                        continue;
                    list->insert(list->begin() + in.next(int(list->size()) + 1), std::move(pasted));
                }
            } else {
                Edit(c.Mod, c.Ours, in, false, marks);
            }
            undo.resize(undoAt + 1);
            undo.push_back(c.Ours);
            ++undoAt;
        }
        Check(c);

        // The save the user makes of it: Yes, No, Cancel, or one whose last file fails.
        const int action = in.next(4);
        const ClashAnswer answer = action == 0 ? ClashAnswer::Overwrite : action == 1 ? ClashAnswer::KeepTheirs
                                 : action == 2 ? ClashAnswer::Cancel : ClashAnswer::Overwrite;
        World& world = TheWorld();
        const QString failing = action == 3 ? world.host(c.Sections.back().FileName) : QString();
        cProfile* profile = nullptr;
        std::unique_ptr<cProfile> owner;
        const Run run = Save(c, answer, profile, owner, failing);
        if (run.Failed) {
            // Whole or none per file: a file not flushed keeps the other program's bytes.
            profile->Discard();
            for (const Section& s : c.Sections)
                if (!run.Flushed.contains(world.windows(s.FileName), Qt::CaseInsensitive))
                    check(Disk(world.host(s.FileName)) == run.Theirs.value(s.FileName));
            continue; // the window keeps its edits
        }
        if (run.Outcome == SectionWriteOutcome::Cancelled)
            continue; // nothing written; the window keeps its edits
        std::vector<QStringList> now;
        for (const Section& s : c.Sections)
            now.push_back(profile->SectionLines(s.Name, world.windows(s.FileName)));
        ReadBack back = ReadDocument(c.M, c.Sections, now);
        // The window is the file. Where the checks could not know the
        // pairing (entries told apart by nothing), the session ends.
        const Flat merged(back.D.Top);
        if (back.Unknown || back.StrayCloses || merged.Pos.size() != int(merged.At.size()))
            break;
        c.Base = back.D;
        c.Ours = back.D;
        c.Theirs = back.D;
        undo[undoAt] = c.Ours;
        ++epoch;
    }
    return 0;
}
