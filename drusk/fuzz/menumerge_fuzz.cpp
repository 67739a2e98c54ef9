// libFuzzer target for the save against another program's change: the input
// builds a menu (the file as read) and two edits of it (the user's tree and
// the other program's file, both sharing most entries and differing by moves,
// renames, deletions, insertions and moves into other menus). The save merges
// them, every question answered from the input, and then:
// - the file written reads back without a line the reader cannot use, and
//   the tree is the file;
// - an entry both sides kept where it was read is there exactly once, and
//   no entry is there more often than the side holding it most often has it;
// - where the other program changed nothing the file is the user's menu, and
//   where the user changed nothing the other program's file keeps its bytes;
// - a cancelled save leaves the other program's file as it was.
#include "drusk/IconKeySource.h"
#include "drusk/MenuWindow.h"
#include "drusk/cIncFile.h"
#include "drusk/mGlobals.h"
#include "drusk/mMenuFile.h"
#include "platform/core/paths.h"
#include "platform/ui/responder.h"
#include "platform/ui/treeview.h"
#include "testsupport/fuzz.h"
#include "drusk/fuzz/QuietMenuWindow.h"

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
#include <vector>

namespace {

using platform::ui::Node;
using platform::ui::Relation;

using drusk::fuzzing::Icons;
using drusk::fuzzing::QuietWindow;

// Every message answered OK and counted: a file the merge wrote must read
// back without the invalid lines' message.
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

// The input, read a byte at a time; zeros once it runs out.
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

// A menu as the fuzzer builds it: items, separators, comments and menus.
struct Item {
    char kind = 'C'; // C item, S separator, c comment, P menu
    QString caption;
    QString command;
    std::vector<Item> items;
    bool made = false; // inserted, renamed or given another command by a side
    bool leaving = false; // the original of an item being moved
};
using Menu = std::vector<Item>;

constexpr int kDepth = 4;

// Few names, so that the versions share most entries and an insertion may
// well be an entry the other side has too.
QString Caption(uint8_t b)
{
    static const char* const names[] = {"&Alpha", "Beta", "&Gamma", "Delta", "E&psilon", "Zeta", "Eta", "Theta"};
    return QString::fromLatin1(names[b % 8]);
}
QString Command(uint8_t b)
{
    static const char* const commands[] = {"cm_one", "cm_two", "cm_three", "cm_four", "cd c:\\", "notepad.exe"};
    return QString::fromLatin1(commands[b % 6]);
}
QString Comment(uint8_t b)
{
    // A block's header (";...") with the default caption (empty here, where
    // no texts are loaded) and with another.
    static const char* const comments[] = {"note", "another note", "...", "... head"};
    return QString::fromLatin1(comments[b % 4]);
}

Item MakeItem(uint8_t op, uint8_t arg)
{
    switch (op % 8) {
    case 4: return {'S', {}, {}, {}};
    case 5: return {'c', Comment(arg), {}, {}};
    case 6:
    case 7: return {'P', Caption(arg), {}, {Item{'C', Caption(arg >> 3), Command(arg >> 5), {}}}};
    default: return {'C', Caption(arg), Command(arg >> 3), {}};
    }
}

// The base menu: items added at the innermost open menu, menus opened and
// closed by the input.
Menu BuildBase(Input& in)
{
    Menu menu;
    std::vector<Menu*> open{&menu};
    const int count = in.next() % 24;
    for (int i = 0; i < count; ++i) {
        const uint8_t op = in.next();
        const uint8_t arg = in.next();
        switch (op % 8) {
        case 6: // a menu opened
            if (int(open.size()) < kDepth) {
                open.back()->push_back({'P', Caption(arg), {}, {}});
                open.push_back(&open.back()->back().items);
            }
            break;
        case 7: // the innermost menu closed
            if (open.size() > 1)
                open.pop_back();
            break;
        default: open.back()->push_back(MakeItem(op, arg));
        }
    }
    return menu;
}

// A place in a menu: the list an item stands in and its index there.
struct Place {
    Menu* list;
    size_t index;
};
void Places(Menu& menu, std::vector<Place>& out)
{
    for (size_t i = 0; i < menu.size(); ++i) {
        out.push_back({&menu, i});
        if (menu[i].kind == 'P')
            Places(menu[i].items, out);
    }
}
bool Holds(const Item& item, const Menu* list)
{
    if (&item.items == list)
        return true;
    return std::any_of(item.items.begin(), item.items.end(), [&](const Item& inner) { return Holds(inner, list); });
}
// Takes out the item marked as leaving.
bool TakeLeaving(Menu& menu)
{
    for (auto it = menu.begin(); it != menu.end(); ++it) {
        if (it->leaving) {
            menu.erase(it);
            return true;
        }
        if (TakeLeaving(it->items))
            return true;
    }
    return false;
}
int DepthOf(const Menu& menu)
{
    int depth = 0;
    for (const Item& item : menu)
        if (item.kind == 'P')
            depth = std::max(depth, 1 + DepthOf(item.items));
    return depth;
}
int LevelOf(const Menu& root, const Menu* list, int level = 0)
{
    if (&root == list)
        return level;
    for (const Item& item : root)
        if (item.kind == 'P')
            if (const int found = LevelOf(item.items, list, level + 1); found >= 0)
                return found;
    return -1;
}

// One side's edits of the base: each names items by their place in a walk
// of the menu as it stands.
Menu Edit(const Menu& base, Input& in)
{
    Menu menu = base;
    const int count = in.next() % 6;
    for (int e = 0; e < count; ++e) {
        const uint8_t op = in.next();
        const uint8_t a = in.next();
        const uint8_t b = in.next();
        std::vector<Place> places;
        Places(menu, places);
        // The top level's end is a place too.
        places.push_back({&menu, menu.size()});
        const Place at = places[a % places.size()];
        const bool real = at.index < at.list->size();
        switch (op % 8) {
        case 0: // deleted
            if (real)
                at.list->erase(at.list->begin() + std::ptrdiff_t(at.index));
            break;
        case 1: // renamed
            if (real && (*at.list)[at.index].kind != 'S') {
                Item& item = (*at.list)[at.index];
                item.caption = item.kind == 'c' ? Comment(b) : Caption(b);
                item.made = true;
            }
            break;
        case 2: // another command
            if (real && (*at.list)[at.index].kind == 'C') {
                (*at.list)[at.index].command = Command(b);
                (*at.list)[at.index].made = true;
            }
            break;
        case 3: { // inserted
            Item item = MakeItem(b, uint8_t(b * 37 + op));
            item.made = true;
            for (Item& inner : item.items)
                inner.made = true;
            at.list->insert(at.list->begin() + std::ptrdiff_t(at.index), std::move(item));
            break;
        }
        case 4:   // moved before another place, maybe in another menu
        case 5: { // moved to the end of a menu
            if (!real)
                break;
            const Place to = places[b % places.size()];
            Menu* into = to.list;
            size_t index = to.index;
            if (op % 8 == 5) {
                if (!(to.index < to.list->size() && (*to.list)[to.index].kind == 'P'))
                    break;
                into = &(*to.list)[to.index].items;
                index = into->size();
            }
            const Item moved = (*at.list)[at.index];
            if (Holds(moved, into) || LevelOf(menu, into) + 1 + DepthOf(moved.items) > kDepth
                || (moved.kind == 'P' && LevelOf(menu, into) + 1 + DepthOf(moved.items) + 1 > kDepth))
                break;
            // Put in first, while the places found still stand, then the
            // original taken out wherever that left it.
            (*at.list)[at.index].leaving = true;
            into->insert(into->begin() + std::ptrdiff_t(std::min(index, into->size())), moved);
            check(TakeLeaving(menu));
            break;
        }
        case 6: // two neighbours swapped
            if (real && at.index + 1 < at.list->size())
                std::swap((*at.list)[at.index], (*at.list)[at.index + 1]);
            break;
        case 7: // an item inserted into a menu
            if (real && (*at.list)[at.index].kind == 'P') {
                Menu& inner = (*at.list)[at.index].items;
                inner.insert(inner.begin() + std::ptrdiff_t(b % (inner.size() + 1)),
                             Item{'C', Caption(b >> 2), Command(b >> 5), {}, true});
            }
            break;
        }
    }
    return menu;
}

// A menu file in the writer's form: a blank line before each top-level
// menu but the first, four blanks of indentation per level.
void Write(const Menu& menu, int level, const QString& unit, QString& out, const QString& end)
{
    const QString indent = unit.repeated(level);
    bool first = true;
    for (const Item& item : menu) {
        switch (item.kind) {
        case 'S': out += indent + QStringLiteral("MENUITEM SEPARATOR") + end; break;
        case 'c': out += QLatin1Char(';') + item.caption + end; break;
        case 'C': out += indent + QStringLiteral("MENUITEM \"") + item.caption + QStringLiteral("\", ") + item.command + end; break;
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

// A tree entry as the checks compare them: the menus it is in, its kind,
// caption and command.
struct Shown {
    QString path;
    QString kind;
    QString text;
    QString command;
    int depth;
    bool headed = false; // a comment block read from its header line
    // Whether a block owns a header line shows only in the file.
    bool operator==(const Shown& other) const
    {
        return path == other.path && kind == other.kind && text == other.text && command == other.command
            && depth == other.depth;
    }
};
QString CommandOf(const drusk::MenuDocument& document, const QString& key)
{
    return key.startsWith(QLatin1Char('x'), Qt::CaseInsensitive) ? drusk::KeyCommandText(key)
                                                                  : document.GetCommandTextBySaveMode(key);
}
void Walk(const drusk::MenuDocument& document, const Node& node, const QString& path, int depth,
          std::vector<Shown>& out)
{
    for (const Node& child : node->childNodes()) {
        const QString tag = child->tag().toString();
        const bool command = tag == drusk::TagCommand;
        out.push_back({path, tag, child->text(), command ? CommandOf(document, child->key()) : QString(), depth,
                       tag == drusk::TagCommentBlock && drusk::GetKeySuffix(child->key()) == QLatin1String("...")});
        // Comment lines count in the menu their block is in.
        const QString inner = tag == drusk::TagPopup ? path + QChar(0x1F) + child->text() : path;
        Walk(document, child, inner, depth + 1, out);
    }
}
std::vector<Shown> TreeOf(const drusk::MenuDocument& document)
{
    std::vector<Shown> out;
    if (document.mtvRootNode && document.mtvRootNode->isValid())
        Walk(document, document.mtvRootNode, QString(), 0, out);
    return out;
}

// The entries of a tree counted by what they are, with the menus they are
// in (`placed`) or wherever they are. A comment line is one whether it
// reads as a block's header (";..." first in a run of comments) or as a
// line in a block: the block counts as its header's line, and not at all
// without one (the default caption, empty here, where no texts are loaded).
QHash<QString, int> Counts(const std::vector<Shown>& tree, bool placed)
{
    QHash<QString, int> out;
    for (const Shown& shown : tree) {
        if (shown.kind == drusk::TagCommentBlock && shown.text.isEmpty() && !shown.headed)
            continue;
        QStringList key{shown.kind, shown.text, shown.command};
        if (shown.kind == drusk::TagCommentBlock)
            key = QStringList{drusk::TagCommentLine,
                              shown.text.isEmpty() ? QStringLiteral("...") : QStringLiteral("... ") + shown.text,
                              QString()};
        if (placed)
            key << shown.path;
        ++out[key.join(QChar(0x1E))];
    }
    return out;
}

// What the entries a side made (inserted, renamed or given another
// command) are known by: their kind with their caption, and with their
// command.
void MadeKeys(const Menu& menu, QSet<QString>& out)
{
    for (const Item& item : menu) {
        if (item.made) {
            const QString kind = item.kind == 'C' ? drusk::TagCommand
                               : item.kind == 'P' ? drusk::TagPopup
                               : item.kind == 'S' ? drusk::TagSeparator
                                                  : drusk::TagCommentLine;
            out.insert(kind + QChar(0x1E) + item.caption);
            if (item.kind == 'C')
                out.insert(kind + QChar(0x1D) + item.command);
            // The entry whole, as Counts names it wherever it is.
            out.insert(QStringList{kind, item.caption, item.kind == 'C' ? item.command : QString()}.join(QChar(0x1E)));
        }
        MadeKeys(item.items, out);
    }
}
// Whether an entry (a key of Counts) shares its caption or its command
// with an entry made.
bool SharesWithMade(const QString& key, const QSet<QString>& made)
{
    const QStringList parts = key.split(QChar(0x1E));
    return made.contains(parts[0] + QChar(0x1E) + parts[1])
        || (parts[0] == drusk::TagCommand && made.contains(parts[0] + QChar(0x1D) + parts[2]));
}

// The user's tree: the document's own nodes below the root replaced by
// those of the user's menu, read in a second document.
void CopyInto(platform::ui::TreeView& tree, const Node& to, const Node& from)
{
    for (const Node& child : from->childNodes()) {
        const Node made = tree.add(to, Relation::Child, child->key(), child->text());
        check(made);
        made->setTag(child->tag());
        CopyInto(tree, made, child);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    Input in{data, size};
    const uint8_t flags = in.next();
    const Menu base = BuildBase(in);
    const Menu ours = Edit(base, in);
    const Menu theirs = Edit(base, in);

    const QByteArray baseBytes = FileOf(base);
    const QByteArray ourBytes = FileOf(ours);
    // The other program may also write its own line ends or indentation.
    const QByteArray theirBytes = FileOf(theirs, (flags & 1) ? QStringLiteral("\t") : QStringLiteral("    "),
                                         (flags & 2) ? QStringLiteral("\n") : QStringLiteral("\r\n"));

    // MENUMERGE_SHOW=1 prints the versions, for reducing a finding.
    static const bool show = qEnvironmentVariableIsSet("MENUMERGE_SHOW");
    if (show)
        std::fprintf(stderr, "--- read\n%s--- ours\n%s--- theirs\n%s", baseBytes.constData(), ourBytes.constData(),
                     theirBytes.constData());

    const QString file = world.dir.filePath(QStringLiteral("menu.mnu"));
    const QString oursFile = world.dir.filePath(QStringLiteral("ours.mnu"));
    const QString view = world.dir.filePath(QStringLiteral("view.mnu"));
    drusk::gblnUseUtf8 = false;
    drusk::cIncFile catalogue(world.icons);
    const int commentsInGroup = (flags & 4) ? 0 : 1;
    world.responder.messages = 0;

    // The user's version, read on its own.
    Put(oursFile, ourBytes);
    platform::ui::TreeView ourTree;
    drusk::MenuDocument ourDocument(ourTree, catalogue, world.window);
    ourDocument.Settings.CommentsInGroup = commentsInGroup;
    check(ourDocument.ParseMenuFile(platform::toWindowsPath(oursFile)));
    const std::vector<Shown> ourShown = TreeOf(ourDocument);

    // The document reads the file, the user brings its tree to their
    // version, the other program writes its own.
    Put(file, baseBytes);
    platform::ui::TreeView tree;
    drusk::MenuDocument document(tree, catalogue, world.window);
    document.Settings.CommentsInGroup = commentsInGroup;
    check(document.ParseMenuFile(platform::toWindowsPath(file)));
    check(world.responder.messages == 0);
    for (const Node& child : document.mtvRootNode->childNodes())
        tree.remove(child);
    CopyInto(tree, document.mtvRootNode, ourDocument.mtvRootNode);
    document.mlngNodeKeyCounter = std::max(document.mlngNodeKeyCounter, ourDocument.mlngNodeKeyCounter);
    document.mblnDocumentChanged = true;
    check(TreeOf(document) == ourShown);
    Put(file, theirBytes);

    world.window.reopen = [&](const QString& strFile) {
        if (show)
            std::fprintf(stderr, "--- read again\n");
        check(document.ParseMenuFile(strFile, true));
    };
    bool cancelled = false;
    bool oursTaken = false;   // a question answered Yes
    bool theirsTaken = false; // a question answered No
    document.AskClash = [&](const SectionClash&) {
        const uint8_t answer = in.next() % 4;
        if (show)
            std::fprintf(stderr, "--- asked, answer %d\n", answer);
        switch (answer) {
        case 1: theirsTaken = true; return ClashAnswer::KeepTheirs;
        case 3: cancelled = true; return ClashAnswer::Cancel;
        default: oursTaken = true; return ClashAnswer::Overwrite;
        }
    };
    const drusk::SaveOutcome outcome = document.SaveMenuFile(platform::toWindowsPath(file), document.SaveMode);
    world.window.reopen = nullptr;
    check(outcome != drusk::SaveOutcome::Failed);
    const QByteArray written = Get(file);
    if (show) {
        std::fprintf(stderr, "--- written\n%s--- tree\n", written.constData());
        for (const Shown& shown : TreeOf(document))
            std::fprintf(stderr, "%*s%s %s %s\n", 2 * shown.depth, "", qPrintable(shown.kind), qPrintable(shown.text),
                         qPrintable(shown.command));
    }
    if (outcome == drusk::SaveOutcome::Cancelled) {
        // An emptied file is asked about with Yes and Cancel only: No is Cancel.
        check(cancelled || (theirsTaken && theirBytes.isEmpty()));
        check(written == theirBytes);
        return 0;
    }
    check(world.responder.messages == 0);

    // The file reads back whole, and the tree is the file.
    Put(view, written);
    platform::ui::TreeView viewTree;
    drusk::MenuDocument viewDocument(viewTree, catalogue, world.window);
    viewDocument.Settings.CommentsInGroup = commentsInGroup;
    check(viewDocument.ParseMenuFile(platform::toWindowsPath(view)));
    check(world.responder.messages == 0);
    check(written.count("POPUP") == 2 * written.count("END_POPUP"));
    const std::vector<Shown> result = TreeOf(viewDocument);
    if (show) {
        std::fprintf(stderr, "--- the file's tree\n");
        for (const Shown& shown : result)
            std::fprintf(stderr, "%*s%s %s %s\n", 2 * shown.depth, "", qPrintable(shown.kind), qPrintable(shown.text),
                         qPrintable(shown.command));
    }
    check(TreeOf(document) == result);

    if (theirBytes == baseBytes)
        check(result == ourShown);
    // (Emptied, the file is asked about as a whole and Yes writes ours.)
    if (ourBytes == baseBytes && !theirBytes.isEmpty())
        check(written == theirBytes);

    // What both sides kept where it was read is there once; nothing is
    // there more often than on the side that holds it most often.
    platform::ui::TreeView baseTree;
    drusk::MenuDocument baseDocument(baseTree, catalogue, world.window);
    baseDocument.Settings.CommentsInGroup = commentsInGroup;
    Put(view, baseBytes);
    check(baseDocument.ParseMenuFile(platform::toWindowsPath(view)));
    Put(view, theirBytes);
    platform::ui::TreeView theirTree;
    drusk::MenuDocument theirDocument(theirTree, catalogue, world.window);
    theirDocument.Settings.CommentsInGroup = commentsInGroup;
    check(theirDocument.ParseMenuFile(platform::toWindowsPath(view)));
    const std::vector<Shown> baseShown = TreeOf(baseDocument);
    const std::vector<Shown> theirShown = TreeOf(theirDocument);
    // (An entry a side made, or changed and moved, can be equal to it and
    // stand in that menu too: the two are two entries.)
    QSet<QString> made;
    MadeKeys(ours, made);
    MadeKeys(theirs, made);
    {
        const QHash<QString, int> b = Counts(baseShown, true);
        const QHash<QString, int> o = Counts(ourShown, true);
        const QHash<QString, int> t = Counts(theirShown, true);
        const QHash<QString, int> r = Counts(result, true);
        for (auto it = b.cbegin(); it != b.cend(); ++it)
            if (it.value() == 1 && o.value(it.key()) == 1 && t.value(it.key()) == 1) {
                if (made.contains(it.key().section(QChar(0x1E), 0, 2)))
                    check(r.value(it.key()) >= 1);
                else
                    check(r.value(it.key()) == 1);
            }
    }
    // An entry one side made can equal one the other side holds or made
    // elsewhere: the merge keeps both, as two entries, and so a side's
    // count is no bound there. Nor where it shares only a caption or a
    // command with one: the merge may take the one made for the entry as
    // read changed in place, and the entry itself, moved elsewhere, for an
    // insertion. Separators are all alike: one moved into
    // another menu is one removed and one made there. Of the others every one is an entry as read,
    // written once at most: no more than read, no more than ours where
    // only ours was taken, no more than theirs where only theirs was.
    {
        const QHash<QString, int> b = Counts(baseShown, false);
        const QHash<QString, int> o = Counts(ourShown, false);
        const QHash<QString, int> t = Counts(theirShown, false);
        const QHash<QString, int> r = Counts(result, false);
        for (auto it = r.cbegin(); it != r.cend(); ++it) {
            if (show)
                std::fprintf(stderr, "--- %s: %d written, %d read, %d ours, %d theirs\n",
                             qPrintable(QString(it.key()).replace(QChar(0x1E), QLatin1Char('|'))), it.value(),
                             b.value(it.key()), o.value(it.key()), t.value(it.key()));
            check(it.value() <= o.value(it.key()) + t.value(it.key()));
            if (SharesWithMade(it.key(), made) || it.key().startsWith(drusk::TagSeparator))
                continue;
            check(it.value() <= b.value(it.key()));
            if (!theirsTaken)
                check(it.value() <= o.value(it.key()));
            if (!oursTaken)
                check(it.value() <= t.value(it.key()));
        }
    }
    return 0;
}
