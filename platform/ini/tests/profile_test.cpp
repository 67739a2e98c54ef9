/*
 * Runs the INI profile functions against real files in a sandbox and compares both what reads
 * return and the exact bytes left on disk. The fixture writes a file by its host path and hands
 * the functions the Windows form; reads go through a cache that also shows queued writes. A write
 * changes the cached copy and waits until a flush, a turn of the event loop or the end of the
 * process brings it to disk, while discardAll drops it. A helper program plays the other process.
 * The cache outlives a test body, so the fixture clears it after each test.
 */
#include "platform/ini/profile.h"

#include "platform/core/environment.h"
#include "platform/core/fileio.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "testsupport/otheruser.h"
#include "testsupport/sandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringEncoder>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

using namespace platform::profile;
using orvane::test::SandboxTest;

// "a|b|" -> "a\0b\0": the lists the read functions return.
QString nul(QString s)
{
    // A text literal turned into a QString ends at its first NUL, so expected lists are spelled
    // with "|" and converted here. An expected text can therefore hold no real "|".
    return s.replace(u'|', QChar(0));
}

class IniTest : public SandboxTest {
protected:
    // Only resets the cache; each test checks the flushes it cares about.
    void TearDown() override { (void)clearCache(); }

    // A file in the sandbox with these bytes; its Windows-form path.
    QString file(const QString& name, const QByteArray& bytes)
    {
        // Writing goes through the host path; the result is the Windows form that the profile
        // functions take. Calling it again with the same name overwrites the file behind the
        // cache's back, which several tests rely on.
        return platform::toWindowsPath(sandbox.writeFile(name, bytes));
    }
    QString missing(const QString& name) { return platform::toWindowsPath(sandbox.path(name)); }
    QByteArray bytesOf(const QString& name) { return sandbox.readFile(name); }
    bool exists(const QString& name) { return QFile::exists(sandbox.path(name)); }
};

// One file with the oddities the read tests look for. "Late" stands only in the second [main], so
// a read that finds it has merged two sections; "Dup" and "dup" differ in value, so the result
// shows which line was taken; "orphan" precedes the first header and must not turn up in the
// nameless section.
const QByteArray kSample =
    "; comment\r\n"
    "orphan=before any section\r\n"
    "[Main]\r\n"
    "Key1=value1\r\n"
    "  Key2  =   spaced value   \r\n"
    "Quoted=\"  in quotes  \"\r\n"
    "Single='single'\r\n"
    "Mismatch=\"abc'\r\n"
    "OnlyOpen=\"abc\r\n"
    "Empty=\r\n"
    ";Commented=hidden value\r\n"
    "NoEquals line\r\n"
    "Dup=first\r\n"
    "dup=second\r\n"
    "\r\n"
    "[ Spaced Section ]\r\n"
    "a=1\r\n"
    "[main]\r\n"
    "Key1=from second main\r\n"
    "Late=late\r\n"
    "[Other]\r\n"
    "x==y\r\n"
    "[]\r\n"
    "nameless=1\r\n";

// `room` works like the size of a C buffer with one place taken by the terminator: for "value1",
// room 7 gives all six characters, room 6 gives "value", and rooms 1 and 0 both give an empty
// text, so the length must not go negative.
struct ReadCase {
    const char* section;
    const char* key;
    const char* defaultValue;
    int room;
    const char* expected;
};

TEST_F(IniTest, ReadStringFollowsTheProfileRules)
{
    const QString ini = file("sample.ini", kSample);
    // Quotes go only as a matching pair: "Mismatch" opens with one kind and ends with the other,
    // and "OnlyOpen" has no second one, so both keep theirs. Blanks inside the pair stay, as
    // "Quoted" shows. A default of "-" makes a missing key distinct from the empty value of
    // "Empty".
    const ReadCase cases[] = {
        {"Main", "Key1", "-", 4096, "value1"},
        {"MAIN", "key1", "-", 4096, "value1"},              // names ignore case
        {" Main ", "  Key1 ", "-", 4096, "value1"},         // blanks around names do not count
        {"Main", "Key2", "-", 4096, "spaced value"},        // blanks around the value go
        {"Main", "Quoted", "-", 4096, "  in quotes  "},     // one pair of quotes goes
        {"Main", "Single", "-", 4096, "single"},
        {"Main", "Mismatch", "-", 4096, "\"abc'"},
        {"Main", "OnlyOpen", "-", 4096, "\"abc"},
        {"Main", "Empty", "-", 4096, ""},                   // empty is a value, not missing
        {"Main", ";Commented", "-", 4096, "hidden value"},  // a ";" name is a key
        {"Main", "Commented", "-", 4096, "-"},
        {"Main", "NoEquals line", "-", 4096, "-"},
        {"Main", "Dup", "-", 4096, "first"},                // first key wins
        {"Main", "Late", "-", 4096, "-"},                   // first section wins
        {"Spaced Section", "a", "-", 4096, "1"},
        {"Other", "x", "-", 4096, "=y"},
        {"", "nameless", "-", 4096, "1"},
        {"", "orphan", "-", 4096, "-"},                     // keys before the first section belong nowhere
        {"Nowhere", "Key1", "def  \t ", 4096, "def"},       // the default loses its trailing blanks
        {"Main", "Key1", "-", 7, "value1"},
        {"Main", "Key1", "-", 6, "value"},                  // at most room - 1 characters
        {"Main", "Key1", "-", 1, ""},
        {"Main", "Key1", "-", 0, ""},
        {"Main", "Nothing", "default", 4, "def"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key + " room " + std::to_string(c.room));
        EXPECT_EQ(readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QString::fromUtf8(c.defaultValue),
                             c.room, ini),
                  QString::fromUtf8(c.expected));
    }
}

// A list ends in two NULs in a C buffer, which is why a cut costs two places. Room 8 leaves 6:
// "Key1", its NUL and "K". Room 12 for the section names leaves 10: "Main", a NUL and "Space". A
// cut list loses the closing NUL that a whole one carries.
TEST_F(IniTest, ListsAreNulSeparatedAndCutAtTheRoom)
{
    const QString ini = file("sample.ini", kSample);
    struct ListCase {
        QString got;
        QString expected;
    };
    // The calls run while this table is built. Key names leave out "NoEquals line", which has no
    // "=", but the section read keeps it, since it lists lines. There the blanks around names and
    // values are gone and the quotes stay, unlike with readString.
    const ListCase cases[] = {
        {readKeyNames("Main", "", 4096, ini), nul("Key1|Key2|Quoted|Single|Mismatch|OnlyOpen|Empty|;Commented|Dup|dup|")},
        {readKeyNames("Spaced Section", "", 4096, ini), nul("a|")},
        {readKeyNames("Main", "", 8, ini), nul("Key1|K")}, // room - 2 characters, the last name cut
        {readKeyNames("Main", "", 5, ini), nul("Key")},
        {readKeyNames("Main", "", 2, ini), ""},
        {readKeyNames("Nowhere", "none ", 4096, ini), "none"}, // a missing section gives the default
        {readSectionNames(4096, ini), nul("Main|Spaced Section|main|Other|")},
        {readSectionNames(12, ini), nul("Main|Space")},
        {readSection("Main", 4096, ini),
         nul("Key1=value1|Key2=spaced value|Quoted=\"  in quotes  \"|Single='single'|Mismatch=\"abc'|OnlyOpen=\"abc|"
             "Empty=|;Commented=hidden value|NoEquals line|Dup=first|dup=second|")},
        {readSection("other", 4096, ini), nul("x==y|")},
        {readSection("Main", 16, ini), nul("Key1=value1|Ke")},
        {readSection("Nowhere", 4096, ini), ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].got, cases[i].expected);
    }
}

TEST_F(IniTest, MissingFileReadsEmptyAndIsNotCreated)
{
    const QString ini = missing("absent.ini");
    EXPECT_EQ(readString("s", "k", "d", 10, ini), "d");
    EXPECT_EQ(readSectionNames(100, ini), "");
    EXPECT_EQ(readSection("s", 100, ini), "");
    EXPECT_TRUE(deleteKey("s", "k", ini).has_value());
    EXPECT_TRUE(deleteSection("s", ini).has_value());
    EXPECT_TRUE(flushAll().has_value());
    EXPECT_FALSE(exists("absent.ini"));
}

// `before` tells a null array from an empty one: null means the file does not exist, so the loops
// test isNull() and not isEmpty(). `write` receives the Windows-form path and only queues the
// change; the loop flushes it.
struct WriteCase {
    const char* name;
    QByteArray before; // null: no file
    std::function<platform::Result<>(const QString&)> write;
    QByteArray after;
};

TEST_F(IniTest, WritesChangeOnlyTheLinesTheyTarget)
{
    // Replacing keeps the text up to the old value and drops what follows it: "  Key =  old  "
    // becomes "  Key =  new". A new key goes behind the last line with "=", so before a closing
    // comment and the blank line that parts the sections. Where a section is written whole, that
    // parting line survives too: the given "" and the old blank line make the two blank lines in
    // the result.
    const WriteCase cases[] = {
        {"new file", QByteArray(), [](const QString& f) { return writeString("S", "k", "v", f); }, "[S]\r\nk=v\r\n"},
        {"value replaced, spacing and name kept", "[s]\r\n  Key =  old  \r\nz=1\r\n",
         [](const QString& f) { return writeString("S", "KEY", "new", f); }, "[s]\r\n  Key =  new\r\nz=1\r\n"},
        {"empty value", "[s]\r\nk = old\r\n", [](const QString& f) { return writeString("s", "k", "", f); }, "[s]\r\nk =\r\n"},
        {"value stored as given", "[s]\n", [](const QString& f) { return writeString("s", "k", " \"q\" ", f); },
         "[s]\nk= \"q\" \n"},
        {"new key after the last key line", "[a]\r\nx=1\r\n; note\r\n\r\n[b]\r\ny=2\r\n",
         [](const QString& f) { return writeString("a", "z", "3", f); }, "[a]\r\nx=1\r\nz=3\r\n; note\r\n\r\n[b]\r\ny=2\r\n"},
        {"new key right after a named key", "[a]\r\nx=1\r\n; note\r\ny=2\r\n",
         [](const QString& f) { return writeString("a", "z", "3", f, " X "); }, "[a]\r\nx=1\r\nz=3\r\n; note\r\ny=2\r\n"},
        {"new key after a named key the section lacks: after the last key line", "[a]\r\nx=1\r\ny=2\r\n",
         [](const QString& f) { return writeString("a", "z", "3", f, "w"); }, "[a]\r\nx=1\r\ny=2\r\nz=3\r\n"},
        {"a key that exists stays in place", "[a]\r\nz=0\r\nx=1\r\n",
         [](const QString& f) { return writeString("a", "z", "3", f, "x"); }, "[a]\r\nz=3\r\nx=1\r\n"},
        {"new key in a section without keys", "[a]\r\n; only a comment\r\n[b]\r\n",
         [](const QString& f) { return writeString("a", "k", "v", f); }, "[a]\r\nk=v\r\n; only a comment\r\n[b]\r\n"},
        {"new section at the end, own line end", "[a]\nx=1", [](const QString& f) { return writeString("b", "k", "v", f); },
         "[a]\nx=1\n[b]\nk=v\n"},
        {"lone CR line ends", "[a]\rx=1\r", [](const QString& f) { return writeString("a", "y", "2", f); }, "[a]\rx=1\ry=2\r"},
        {"first of two sections written", "[a]\r\nk=1\r\n[A]\r\nk=2\r\n",
         [](const QString& f) { return writeString("a", "k", "9", f); }, "[a]\r\nk=9\r\n[A]\r\nk=2\r\n"},
        {"key deleted with its duplicates", "[a]\r\nk=1\r\nx=0\r\nK=2\r\n[b]\r\nk=3\r\n",
         [](const QString& f) { return deleteKey("A", "k", f); }, "[a]\r\nx=0\r\n[b]\r\nk=3\r\n"},
        {"section deleted with all its lines", "top\r\n[a]\r\nk=1\r\n; c\r\n\r\n[b]\r\nk=2\r\n[A]\r\nq=1\r\n",
         [](const QString& f) { return deleteSection("a", f); }, "top\r\n[b]\r\nk=2\r\n"},
        {"section written in its place, parting blank lines kept", "[a]\r\nk=1\r\n;c\r\n\r\n[b]\r\nx=1\r\n",
         [](const QString& f) { return writeSection("A", {"n=1", "odd line", ""}, f); },
         "[a]\r\nn=1\r\nodd line\r\n\r\n\r\n[b]\r\nx=1\r\n"},
        {"missing section written at the end", "[a]\r\nk=1\r\n",
         [](const QString& f) { return writeSection("b", {"x=1", "y=2"}, f); }, "[a]\r\nk=1\r\n[b]\r\nx=1\r\ny=2\r\n"},
        {"section emptied keeps its header", "[a]\r\nk=1\r\n[b]\r\n", [](const QString& f) { return writeSection("a", {}, f); },
         "[a]\r\n[b]\r\n"},
        {"keys before the first section stay", "k=0\r\n[a]\r\n", [](const QString& f) { return writeString("a", "k", "1", f); },
         "k=0\r\n[a]\r\nk=1\r\n"},
    };
    int n = 0;
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("w%1.ini").arg(++n);
        const QString ini = c.before.isNull() ? missing(name) : file(name, c.before);
        const platform::Result<> r = c.write(ini);
        ASSERT_TRUE(r.has_value()) << r.error().toStdString();
        const platform::Result<> f = flush(ini);
        ASSERT_TRUE(f.has_value()) << f.error().toStdString();
        EXPECT_EQ(bytesOf(name), c.after);
    }
}

TEST_F(IniTest, AddedLinesTakeTheLineEndTheFileUsesMost)
{
    // Little-endian UTF-16 with its mark, taken from the QString's own memory, so it holds on a
    // little-endian machine. Each unit is two bytes, hence size() * 2.
    auto utf16 = [](const char* text) {
        const QString s = QString::fromLatin1(text);
        return QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
    };
    auto addKey = [](const QString& f) { return writeString("a", "z", "3", f); };
    auto addSection = [](const QString& f) { return writeString("b", "k", "v", f); };
    // The line ends of the whole file are counted and the added line uses the winner; existing
    // ends stay mixed. "[a]\rx=1\ny=2\n" has one CR and two LF, so LF wins. The ties here give CR
    // LF, even in "[a]\rx=1\n", which holds none. An unended last line first gets the winning end,
    // so that the new header starts a line of its own.
    const WriteCase cases[] = {
        {"a stray lone CR on the first line", "[a]\rx=1\ny=2\n", addKey, "[a]\rx=1\ny=2\nz=3\n"},
        {"one LF among CR LF", "[a]\nx=1\r\ny=2\r\n", addKey, "[a]\nx=1\r\ny=2\r\nz=3\r\n"},
        {"lone CR the most used", "[a]\rx=1\ry=2\r\n", addKey, "[a]\rx=1\ry=2\r\nz=3\r"},
        {"a tie of LF and CR LF", "[a]\nx=1\r\n", addKey, "[a]\nx=1\r\nz=3\r\n"},
        {"a tie of LF and lone CR", "[a]\rx=1\n", addKey, "[a]\rx=1\nz=3\r\n"},
        {"unended last line, new section", "[a]\rx=1\ny=2\n[c]", addSection, "[a]\rx=1\ny=2\n[c]\n[b]\nk=v\n"},
        {"UTF-16", utf16("[a]\r\nx=1\ny=2\n"), addKey, utf16("[a]\r\nx=1\ny=2\nz=3\n")},
        {"a new file", QByteArray(), addKey, "[a]\r\nz=3\r\n"},
    };
    int n = 0;
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("e%1.ini").arg(++n);
        const QString ini = c.before.isNull() ? missing(name) : file(name, c.before);
        const platform::Result<> r = c.write(ini);
        ASSERT_TRUE(r.has_value()) << r.error().toStdString();
        const platform::Result<> f = flush(ini);
        ASSERT_TRUE(f.has_value()) << f.error().toStdString();
        EXPECT_EQ(bytesOf(name), c.after);
    }
}

TEST_F(IniTest, WritesThatWouldBreakTheFileAreRefused)
{
    // Each refused text would read back as something else: a value with a line break becomes a
    // second line, and the key "b=c" becomes key "b" with the value "c=1". A refusal must leave
    // nothing queued, which the flush and the unchanged bytes at the end prove.
    const QByteArray before = "[a]\r\nk=1\r\n";
    const QString ini = file("a.ini", before);
    EXPECT_FALSE(writeString("a", "k", "x\r\ny=2", ini).has_value());
    EXPECT_FALSE(writeString("a", "b=c", "1", ini).has_value());
    EXPECT_FALSE(writeString("a", "[b]", "1", ini).has_value());
    EXPECT_FALSE(writeString("a", "[b", "1", ini).has_value());  // any line opening with "[" is a header
    EXPECT_FALSE(writeString("a]b", "k", "1", ini).has_value()); // "[a]b]" reads as section "a"
    EXPECT_FALSE(writeString("a\nb", "k", "1", ini).has_value());
    EXPECT_FALSE(writeSection("a", {"x=1", "[b]"}, ini).has_value());
    EXPECT_FALSE(writeSection("a", {"x=1\ny=2"}, ini).has_value());
    EXPECT_TRUE(flushAll().has_value());
    EXPECT_EQ(bytesOf("a.ini"), before);
    EXPECT_EQ(readString("a", "k", "", 100, ini), "1");
}

// Headers as the system reads them: the name ends at the first "]", a line
// opening with "[" and holding no "]" is a header too, and vertical tabs are
// blanks. Each file is read, listed and written; the write changes one line.
TEST_F(IniTest, SectionHeadersReadAsTheSystemReadsThem)
{
    const auto utf16 = [](const QString& s) {
        return QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
    };
    // One row drives the reads and one write. `absent` is a name that a reader taking the wrong
    // "]" would find; it is null where the row has no such name.
    struct HeaderCase {
        const char* name;
        QByteArray before;
        const char* section; // read here: key "k", its lines, and "absent" is no section
        const char* value;
        QString names;
        QString lines;
        const char* absent;
        const char* writeSection; // writeString(writeSection, "n", "2")
        QByteArray after;
    };
    // In "[sec]whoops]" the name stops at the first "]", and the rest of the line is kept in the
    // file but ignored. A lone "[" opens a section with an empty name: it can be read as "", is
    // left out of the names, and ends the one before it, so the key added to "x" lands above the
    // "[" line and not below k=1.
    const HeaderCase cases[] = {
        {"a second ] ends nothing", "[sec]whoops]\r\nk=1\r\n", "sec", "1", nul("sec|"), nul("k=1|"), "sec]whoops", "sec",
         "[sec]whoops]\r\nk=1\r\nn=2\r\n"},
        {"a note behind the header", "[Colors] ; was [Colours]\r\nk=1\r\n", "colors", "1", nul("Colors|"), nul("k=1|"),
         "Colours", "Colors", "[Colors] ; was [Colours]\r\nk=1\r\nn=2\r\n"},
        {"no ], name to the end, trimmed", "[a]\r\nx=1\r\n[SectionName   \r\nk=1\r\n", "SectionName", "1",
         nul("a|SectionName|"), nul("k=1|"), nullptr, "a", "[a]\r\nx=1\r\nn=2\r\n[SectionName   \r\nk=1\r\n"},
        {"text after the ]", "[a]b\r\nk=1\r\n", "a", "1", nul("a|"), nul("k=1|"), "a]b", "a", "[a]b\r\nk=1\r\nn=2\r\n"},
        {"empty name, not listed", "[]\r\nk=1\r\n", "", "1", "", nul("k=1|"), nullptr, "", "[]\r\nk=1\r\nn=2\r\n"},
        {"blanks inside the brackets", "[ a ]\r\nk=1\r\n", "a", "1", nul("a|"), nul("k=1|"), nullptr, "a",
         "[ a ]\r\nk=1\r\nn=2\r\n"},
        {"a lone [ ends the section before", "[x]\r\nq=0\r\n[\r\nk=1\r\n", "", "1", nul("x|"), nul("k=1|"), nullptr, "x",
         "[x]\r\nq=0\r\nn=2\r\n[\r\nk=1\r\n"},
        {"vertical tabs around a name and a value", "[\vV\v]\r\n\vk\v=\v1\v\r\n", "v", "1", nul("V|"), nul("k=1|"),
         nullptr, "V", "[\vV\v]\r\n\vk\v=\v1\v\r\nn=2\r\n"},
        {"vertical tabs around a header without ]", "\v[\vW \v\r\nk=1\r\n", "W", "1", nul("W|"), nul("k=1|"), nullptr, "W",
         "\v[\vW \v\r\nk=1\r\nn=2\r\n"},
        {"UTF-16", utf16("[s]t]\r\nk=0\r\n[u\r\nk=1\r\n"), "u", "1", nul("s|u|"), nul("k=1|"), "s]t", "s",
         utf16("[s]t]\r\nk=0\r\nn=2\r\n[u\r\nk=1\r\n")},
    };
    int n = 0;
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("h%1.ini").arg(++n);
        const QString ini = file(name, c.before);
        const QString section = QString::fromUtf8(c.section);
        EXPECT_EQ(readString(section, "k", "-", 100, ini), QString::fromUtf8(c.value));
        EXPECT_EQ(readKeyNames(section, "-", 100, ini), nul("k|"));
        EXPECT_EQ(readSection(section, 100, ini), c.lines);
        EXPECT_EQ(readSectionNames(100, ini), c.names);
        if (c.absent) {
            EXPECT_EQ(readSection(QString::fromUtf8(c.absent), 100, ini), "");
            EXPECT_EQ(readString(QString::fromUtf8(c.absent), "k", "-", 100, ini), "-");
        }
        ASSERT_TRUE(writeString(QString::fromUtf8(c.writeSection), "n", "2", ini).has_value());
        ASSERT_TRUE(flush(ini).has_value());
        EXPECT_EQ(bytesOf(name), c.after);
        EXPECT_EQ(readString(section, "k", "-", 100, ini), QString::fromUtf8(c.value));
    }
}

TEST_F(IniTest, WritesAreReadBackBeforeAndAfterTheFlush)
{
    const QString ini = file("a.ini", "[a]\r\nk=1\r\n");
    ASSERT_TRUE(writeString("a", "k", "2", ini).has_value());
    ASSERT_TRUE(writeString("b", "n", "3", ini).has_value());
    // `pending` turns true on the write and false on the flush; between the two, reads must answer
    // from the cached copy, which includes the section [b] that the disk does not have yet.
    EXPECT_TRUE(cacheInfo(ini).pending);
    EXPECT_EQ(readString("a", "k", "", 100, ini), "2");
    EXPECT_EQ(readString("b", "n", "", 100, ini), "3");
    ASSERT_TRUE(flush(ini).has_value());
    EXPECT_FALSE(cacheInfo(ini).pending);
    EXPECT_EQ(bytesOf("a.ini"), "[a]\r\nk=2\r\n[b]\r\nn=3\r\n");
}

// A change refused halfway is dropped whole, in every file it touched.
TEST_F(IniTest, DiscardedWritesNeverReachTheDiskAndReadsShowTheFiles)
{
    const QString a = file("a.ini", "[a]\r\nk=1\r\n");
    const QString b = file("b.ini", "[b]\r\nn=1\r\n");
    ASSERT_TRUE(writeString("a", "k", "2", a).has_value());
    ASSERT_TRUE(deleteSection("b", b).has_value());
    ASSERT_TRUE(writeString("c", "new", "3", b).has_value());
    // Without a mark the file is read as windows-1252, which has no Cyrillic letters, so the write
    // fails. The caller then gives up the whole change: discardAll takes back the new value of
    // "k", the deleted section and the added one.
    EXPECT_FALSE(writeString("a", "k", QStringLiteral("Жук"), a).has_value()); // the refused write
    discardAll();
    EXPECT_FALSE(cacheInfo(a).pending);
    EXPECT_FALSE(cacheInfo(b).pending);
    EXPECT_EQ(readString("a", "k", "", 100, a), "1");
    EXPECT_EQ(readSectionNames(100, b), nul("b|"));
    EXPECT_TRUE(flushAll().has_value());
    QCoreApplication::processEvents();
    EXPECT_EQ(bytesOf("a.ini"), "[a]\r\nk=1\r\n");
    EXPECT_EQ(bytesOf("b.ini"), "[b]\r\nn=1\r\n");

    // Writes after the discard are queued as usual.
    ASSERT_TRUE(writeString("a", "k", "4", a).has_value());
    ASSERT_TRUE(flush(a).has_value());
    EXPECT_EQ(bytesOf("a.ini"), "[a]\r\nk=4\r\n");
}

TEST_F(IniTest, QueuedWritesReachTheDiskWhenTheEventLoopRuns)
{
    const QString ini = file("a.ini", "[a]\r\n");
    ASSERT_TRUE(writeString("a", "k", "1", ini).has_value());
    // Still the old bytes: writeString only queues, and the save happens in the next turn of the
    // event loop. Code that needs the file on disk earlier has to call flush.
    EXPECT_EQ(bytesOf("a.ini"), "[a]\r\n");
    QCoreApplication::processEvents();
    EXPECT_EQ(bytesOf("a.ini"), "[a]\r\nk=1\r\n");
}

// A question in the middle of a change runs the event loop: while a hold
// lives, nothing queued reaches the disk there; a discard drops it, a flush
// writes it, and what is still queued when the hold ends goes at the next turn.
TEST_F(IniTest, AHeldQueueWaitsForTheFlushOrTheDiscard)
{
    const QString ini = file("a.ini", "[a]\r\nk=1\r\n");
    {
        // The hold works by scope: queued saves wait from its construction to its destruction. The
        // value 2 is discarded, 3 is written by an explicit flush, which a hold does not stop, and
        // 4 is left over for after the hold.
        QueuedFlushHold hold;
        ASSERT_TRUE(writeString("a", "k", "2", ini).has_value());
        QCoreApplication::processEvents();
        EXPECT_EQ(bytesOf("a.ini"), "[a]\r\nk=1\r\n");
        discardAll();
        EXPECT_EQ(readString("a", "k", "", 100, ini), "1");
        ASSERT_TRUE(writeString("a", "k", "3", ini).has_value());
        {
            // Ending the inner hold must not release the queue, or the value 3 would reach the
            // disk at the processEvents below.
            QueuedFlushHold inner; // holds nest: the outer one still holds
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(bytesOf("a.ini"), "[a]\r\nk=1\r\n");
        ASSERT_TRUE(flush(ini).has_value());
        EXPECT_EQ(bytesOf("a.ini"), "[a]\r\nk=3\r\n");
        ASSERT_TRUE(writeString("a", "k", "4", ini).has_value());
        QCoreApplication::processEvents();
        EXPECT_EQ(bytesOf("a.ini"), "[a]\r\nk=3\r\n");
    }
    EXPECT_TRUE(cacheInfo(ini).pending);
    QCoreApplication::processEvents();
    EXPECT_EQ(bytesOf("a.ini"), "[a]\r\nk=4\r\n");
}

// Files in each encoding with odd content; writing a key changes its line
// only, and writing the old value back gives the original bytes.
TEST_F(IniTest, RoundTripsKeepEveryByteInEachEncoding)
{
    // The text mixes CR LF, LF and a lone CR and has no end after its last line, so a writer that
    // normalises line ends or adds a final one fails the byte comparison. The "€" and the umlauts
    // exist in windows-1252, so all three encodings can hold it.
    const QString text = QStringLiteral(
        "; Grüße – comment\r\n"
        "\r\n"
        "[Main] ; trailing\r\n"
        "  Spaced   =   Wert mit Ümlaut  \n"
        "Target=alt\r\n"
        "\todd line without equals\r"
        "[Zweite]\r\n"
        "k=\"quoted €\"");
    struct Enc {
        const char* name;
        QByteArray bom;
        std::function<QByteArray(const QString&)> encode;
    };
    const Enc encodings[] = {
        {"ANSI 1252", "",
         [](const QString& s) {
             QStringEncoder encoder("windows-1252");
             return QByteArray(encoder.encode(s));
         }},
        {"UTF-8 BOM", "\xEF\xBB\xBF", [](const QString& s) { return s.toUtf8(); }},
        {"UTF-16 LE BOM", "\xFF\xFE",
         [](const QString& s) { return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2); }},
    };
    for (const Enc& enc : encodings) {
        SCOPED_TRACE(enc.name);
        const QByteArray original = enc.bom + enc.encode(text);
        // The name stays the same on each turn, so the cached text of the encoding before must be
        // dropped once the bytes on disk differ.
        const QString ini = file("enc.ini", original);
        EXPECT_EQ(readString("Main", "Spaced", "", 100, ini), QStringLiteral("Wert mit Ümlaut"));
        EXPECT_EQ(readString("zweite", "K", "", 100, ini), QStringLiteral("quoted €"));
        EXPECT_EQ(readSectionNames(100, ini), nul("Main|Zweite|"));

        ASSERT_TRUE(writeString("Main", "Target", QStringLiteral("neu €"), ini).has_value());
        ASSERT_TRUE(flush(ini).has_value());
        QString changed = text;
        changed.replace(QStringLiteral("Target=alt"), QStringLiteral("Target=neu €"));
        const QByteArray written = bytesOf("enc.ini");
        ASSERT_TRUE(written.startsWith(enc.bom));
        EXPECT_EQ(readString("Main", "Target", "", 100, ini), QStringLiteral("neu €"));
        EXPECT_EQ(written, enc.bom + enc.encode(changed));

        // The names are in another case on purpose: the lookup ignores it and the line keeps
        // "Target" as spelled in the file, or the original bytes would not come back.
        ASSERT_TRUE(writeString("main", "target", "alt", ini).has_value());
        ASSERT_TRUE(flush(ini).has_value());
        EXPECT_EQ(bytesOf("enc.ini"), original);
    }
}

TEST_F(IniTest, AnsiFilesUseTheCodePageOfTheRegistryAndRefuseWhatItCannotHold)
{
    // Without the setting: windows-1252.
    const QString ini = file("a.ini", "[s]\r\nk=\x80\r\n");
    EXPECT_EQ(readString("s", "k", "", 10, ini), QStringLiteral("€"));
    // The refusal names the character that does not fit, and nothing is queued: the flush succeeds
    // and the bytes stay.
    const platform::Result<> r = writeString("s", "k", QStringLiteral("Жук"), ini);
    EXPECT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().contains(QStringLiteral("Ж"))) << r.error().toStdString();
    EXPECT_TRUE(flushAll().has_value());
    EXPECT_EQ(bytesOf("a.ini"), "[s]\r\nk=\x80\r\n");
    (void)clearCache(); // nothing is queued: only the cache is emptied

    // The code page comes from the ACP value in the registry, given as text. With 1251 the same
    // word that was refused above can be stored, and the Japanese one is refused instead, so the
    // check follows the setting and not a fixed table.
    platform::registry::Value acp;
    acp.text = QStringLiteral("1251");
    ASSERT_TRUE(platform::registry::setValue(
        QStringLiteral("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage"), QStringLiteral("ACP"), acp).has_value());
    const QString cyr = file("b.ini", "[\xD0\xE0\xE7\xE4\xE5\xEB]\r\nk=1\r\n"); // [Раздел]
    EXPECT_EQ(readSectionNames(100, cyr), nul(QStringLiteral("Раздел|")));
    ASSERT_TRUE(writeString(QStringLiteral("раздел"), QStringLiteral("Жук"), QStringLiteral("ёж"), cyr).has_value());
    ASSERT_TRUE(flush(cyr).has_value());
    EXPECT_EQ(bytesOf("b.ini"), "[\xD0\xE0\xE7\xE4\xE5\xEB]\r\nk=1\r\n\xC6\xF3\xEA=\xB8\xE6\r\n");
    EXPECT_FALSE(writeString(QStringLiteral("раздел"), "k", QStringLiteral("日本"), cyr).has_value());
}

TEST_F(IniTest, DoubleByteCodePagesKeepTheirSecondBytes)
{
    platform::registry::Value acp;
    acp.text = QStringLiteral("932");
    ASSERT_TRUE(platform::registry::setValue(
        QStringLiteral("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage"), QStringLiteral("ACP"), acp).has_value());
    // 0x83 0x5D is one character whose second byte is "]": the first header
    // ends at the real "]", the second holds none and runs to the line end.
    const QString ini = file("sjis.ini", "[\x83\x5D]\r\nk=1\r\n[x\x83\x5D\r\nj=2\r\n");
    // A search of the raw bytes for "]" would cut the first name after 0x83 and close the second
    // header inside its last character.
    EXPECT_EQ(readSectionNames(100, ini), nul(QStringLiteral("ゾ|xゾ|")));
    EXPECT_EQ(readSection(QStringLiteral("ゾ"), 100, ini), nul(QStringLiteral("k=1|")));
    EXPECT_EQ(readString(QStringLiteral("xゾ"), "j", "", 100, ini), "2");
    ASSERT_TRUE(writeString(QStringLiteral("ゾ"), QStringLiteral("名"), QStringLiteral("値"), ini).has_value());
    ASSERT_TRUE(flush(ini).has_value());
    EXPECT_EQ(bytesOf("sjis.ini"), "[\x83\x5D]\r\nk=1\r\n\x96\xBC=\x92\x6C\r\n[x\x83\x5D\r\nj=2\r\n");

    // A first byte cut off by the line end: the names listed still find
    // their section and key.
    const QString cut = file("cut.ini", "[z \x83\r\nk \x83=1\r\n");
    // What the half character turns into is left open; what counts is that a listed name, passed
    // back unchanged, leads to the same line. A list ends in a NUL, so split needs SkipEmptyParts
    // or it would yield an empty last name.
    const QStringList names = readSectionNames(100, cut).split(QChar(0), Qt::SkipEmptyParts);
    ASSERT_EQ(names.size(), 1);
    const QStringList keys = readKeyNames(names[0], "", 100, cut).split(QChar(0), Qt::SkipEmptyParts);
    ASSERT_EQ(keys.size(), 1);
    EXPECT_EQ(readString(names[0], keys[0], "-", 100, cut), "1");
}

TEST_F(IniTest, BadInputNeverCostsALine)
{
    // The length is given because the text contains a NUL, at which the plain constructor would
    // stop: 3 letters, 4 odd bytes, "=", the NUL, "zero" and the line end make 15.
    QByteArray bad("bin\x01\x02\xFF\xFE=\0zero\r\n", 15);
    bad += QByteArray(100000, 'x') + "=long\r\n";
    bad += "[unclosed\r\nlone\rcr\r";
    bad += "[sec]\r\n";
    bad += QByteArray("a\0b=c\0d\r\n", 9);
    bad += "[\r\n";
    bad += "k=old\r\n";
    // Not valid UTF-8: 0xC3 asks for a continuation byte and 0x28 is none. Behind the UTF-8 mark
    // the file still has to keep these bytes, and decoding the line and encoding it again would
    // lose them.
    bad += QByteArray("\xC3\x28\x80\x00", 4) + "\r\n";
    bad += "tail without end";
    for (const QByteArray& bom : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
        SCOPED_TRACE(bom.isEmpty() ? "ANSI" : "UTF-8");
        const QByteArray original = bom + bad;
        const QString ini = file("bad.ini", original);
        // "[unclosed" is a section, and the lone "[" opens one without a name.
        EXPECT_EQ(readString("", "k", "", 100, ini), "old");
        EXPECT_EQ(readString("sec", QString::fromUtf8("a\0b", 3), "", 100, ini), QString::fromUtf8("c\0d", 3));
        EXPECT_EQ(readSectionNames(100, ini), nul("unclosed|sec|"));
        ASSERT_TRUE(writeString("", "k", "new", ini).has_value());
        ASSERT_TRUE(flush(ini).has_value());
        QByteArray expected = original;
        expected.replace("k=old", "k=new");
        EXPECT_EQ(bytesOf("bad.ini"), expected);
        // The key goes straight behind "k": that is the last line with "=" in the nameless
        // section, since neither the broken bytes nor the tail hold one. The tail stays without a
        // line end.
        ASSERT_TRUE(writeString("", "added", "1", ini).has_value());
        ASSERT_TRUE(flush(ini).has_value());
        expected.replace("k=new\r\n", "k=new\r\nadded=1\r\n");
        EXPECT_EQ(bytesOf("bad.ini"), expected);
        (void)clearCache(); // nothing is queued: only the cache is emptied
    }
}

TEST_F(IniTest, AFailureAtEachWriteStepLeavesTheFileAndIsReported)
{
    const QByteArray before = "[a]\r\nk=1\r\n";
    // The save makes a temporary file, fills it, flushes it and renames it over the old one, so a
    // failure at any of these steps must leave the old file whole. The armed failure counts for
    // one write and is set anew on each turn.
    for (platform::WriteStep step : {platform::WriteStep::CreateTemp, platform::WriteStep::Write,
                                     platform::WriteStep::Flush, platform::WriteStep::Rename}) {
        SCOPED_TRACE(int(step));
        const QString ini = file("a.ini", before);
        ASSERT_TRUE(writeString("a", "k", "2", ini).has_value());
        platform::failNextAtomicWriteAt(step);
        const platform::Result<> r = flush(ini);
        EXPECT_FALSE(r.has_value());
        EXPECT_TRUE(r.error().contains(ini)) << r.error().toStdString();
        EXPECT_EQ(bytesOf("a.ini"), before);
        EXPECT_EQ(readString("a", "k", "", 10, ini), "1"); // the cache shows what is stored
        EXPECT_EQ(QDir(sandbox.root()).entryList({"*.tmp*"}, QDir::Hidden | QDir::Files), QStringList());
    }
}

TEST_F(IniTest, AFailedQueuedWriteGoesToTheHandlerAndTheNextFlush)
{
    const QByteArray before = "[a]\r\nk=1\r\n";
    const QString ini = file("a.ini", before);
    QStringList reported;
    // A save from the event loop has no caller to return its error to, so it goes to this handler
    // and is also kept for the next flush. The lambda refers to the local list, so the handler is
    // taken out again before the list is checked and goes out of scope.
    setWriteFailureHandler([&](const QString& f, const QString& why) { reported << f + " " + why; });
    ASSERT_TRUE(writeString("a", "k", "2", ini).has_value());
    platform::failNextAtomicWriteAt(platform::WriteStep::Rename);
    QCoreApplication::processEvents();
    setWriteFailureHandler({});
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].startsWith(ini));
    EXPECT_EQ(bytesOf("a.ini"), before);
    // This flush has nothing left to write: it fails with the stored error of the earlier save,
    // and handing that out clears it, so the second call succeeds.
    EXPECT_FALSE(flush(ini).has_value());
    EXPECT_TRUE(flush(ini).has_value()); // reported once
}

TEST_F(IniTest, ReadOnlyFileAndFolderAndMissingFolderAreRefused)
{
    const QByteArray before = "[a]\r\nk=1\r\n";
    const QString ro = file("ro.ini", before);
    // A file without write permission is refused at the write itself, not at the flush, so a
    // caller learns of it before anything is queued. Reading is unaffected.
    ASSERT_EQ(::chmod(QFile::encodeName(sandbox.path("ro.ini")).constData(), 0444), 0);
    EXPECT_FALSE(writeString("a", "k", "2", ro).has_value());
    EXPECT_FALSE(deleteSection("a", ro).has_value());
    EXPECT_EQ(readString("a", "k", "", 10, ro), "1");

    // A folder that takes no new file: its existing file is saved (in
    // place), a new file there is refused, also when the folder turns
    // read-only between the write and the flush.
    const QString inLocked = file("locked/a.ini", before);
    const QByteArray locked = QFile::encodeName(sandbox.path("locked"));
    const QString fresh = missing("locked/new.ini");
    // Queued while the folder still accepts new files; the chmod below then takes that away, so
    // this failure can come only from the flush. The next write to the same path is refused at
    // once, with the folder given as the reason.
    ASSERT_TRUE(writeString("a", "k", "3", fresh).has_value());
    ASSERT_EQ(::chmod(locked.constData(), 0555), 0);
    EXPECT_FALSE(flush(fresh).has_value());
    const platform::Result<> r = writeString("a", "k", "2", fresh);
    EXPECT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().contains(QStringLiteral("its folder is read-only"))) << r.error().toStdString();
    EXPECT_TRUE(writeString("a", "k", "2", inLocked).has_value());
    EXPECT_TRUE(flush(inLocked).has_value());
    ::chmod(locked.constData(), 0755);
    EXPECT_EQ(bytesOf("locked/a.ini"), "[a]\r\nk=2\r\n");
    EXPECT_FALSE(exists("locked/new.ini"));

    EXPECT_FALSE(writeString("a", "k", "1", missing("nofolder/a.ini")).has_value());
    EXPECT_TRUE(flushAll().has_value());
    EXPECT_EQ(bytesOf("ro.ini"), before);
    EXPECT_FALSE(exists("nofolder"));
}

// A settings file the user may write but could not give a new file's owner
// or group (another user's file shared with everyone, the user's own file of
// a group they are not in) is saved, keeping its owner, group and mode.
TEST_F(IniTest, AFileTheUserMayWriteButCannotOwnIsSaved)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make files of another user";
    // The first row is writable through the permission for others, the second through the owner's,
    // with a group the user does not belong to. In both, a new file renamed over the old one could
    // not be given the same owner and group by an ordinary user.
    const struct {
        const char* name;
        uid_t uid;
        gid_t gid;
        mode_t mode;
    } rows[] = {
        {"shared/shared.ini", 12345, 12346, 0666},
        {"shared/group.ini", orvane::test::kOtherUid, 12346, 0660},
    };
    // A folder everyone may write in, as /tmp.
    ASSERT_TRUE(QDir().mkpath(sandbox.path("shared")));
    ASSERT_EQ(::chmod(QFile::encodeName(sandbox.path("shared")).constData(), 01777), 0);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString ini = file(QString::fromLatin1(row.name), "[a]\r\nk=1\r\n");
        const QByteArray host = QFile::encodeName(sandbox.path(QString::fromLatin1(row.name)));
        ASSERT_EQ(::chown(host.constData(), row.uid, row.gid), 0);
        ASSERT_EQ(::chmod(host.constData(), row.mode), 0);
        // The lambda counts as saved only once the flush succeeded, since the write alone just
        // queues the change. Root would pass the permission checks of the system, so the work has
        // to run under the other user.
        const auto saved = orvane::test::runAsOtherUser(sandbox.root(), sandbox.path("runtime-other"), [&](QString* why) {
            platform::Result<> r = writeString("a", "k", "2", ini);
            if (r)
                r = flush(ini);
            *why = r.error();
            return r.has_value();
        });
        ASSERT_TRUE(saved.has_value());
        EXPECT_TRUE(saved->ok) << saved->text.toStdString();
        EXPECT_EQ(bytesOf(QString::fromLatin1(row.name)), "[a]\r\nk=2\r\n");
        struct stat st {};
        ASSERT_EQ(::stat(host.constData(), &st), 0);
        EXPECT_EQ(st.st_uid, row.uid);
        EXPECT_EQ(st.st_gid, row.gid);
        EXPECT_EQ(st.st_mode & 07777, row.mode);
    }
}

// The reason says what is in the way, judged by the modes (so also for root):
// a file nobody may read, or a folder nobody may enter, is no read-only one.
TEST_F(IniTest, AFileOrFolderThatCannotBeWrittenSaysWhy)
{
    // A mode of 0200 lets bytes be written but not read, and the file is still refused, since a
    // save has to keep the other lines and must know them. For folders the missing bit is x: 0644
    // can be listed by its owner, but nothing in it can be opened.
    const struct {
        const char* what;
        mode_t file;
        mode_t folder;
        const char* reason;
    } rows[] = {
        {"file without write permission", 0444, 0755, "the file is read-only."},
        {"file without read or write permission", 0000, 0755, "permission denied: the file cannot be read."},
        {"file without read permission", 0200, 0755, "permission denied: the file cannot be read."},
        {"folder that cannot be entered", 0644, 0644, "permission denied: its folder cannot be entered."},
        {"folder without any permission", 0644, 0000, "permission denied: its folder cannot be entered."},
    };
    const QByteArray before = "[a]\r\nk=1\r\n";
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString folder = QStringLiteral("modes%1").arg(n++);
        const QString ini = file(folder + "/a.ini", before);
        const QByteArray hostFile = QFile::encodeName(sandbox.path(folder + "/a.ini"));
        const QByteArray hostFolder = QFile::encodeName(sandbox.path(folder));
        // The file's mode is set before the folder's, as a path below a folder without x is out of
        // reach for an ordinary user. Undoing it runs the other way round, and before the checks,
        // so that the file can be read again.
        ASSERT_EQ(::chmod(hostFile.constData(), row.file), 0);
        ASSERT_EQ(::chmod(hostFolder.constData(), row.folder), 0);
        const platform::Result<> r = writeString("a", "k", "2", ini);
        ::chmod(hostFolder.constData(), 0755);
        ::chmod(hostFile.constData(), 0644);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.error(), QStringLiteral("Cannot save \"%1\": %2").arg(ini, QString::fromLatin1(row.reason)));
        EXPECT_EQ(bytesOf(folder + "/a.ini"), before);
    }
}

TEST_F(IniTest, WritingThroughALinkWritesItsTarget)
{
    file("real.ini", "[a]\r\nk=1\r\n");
    ASSERT_TRUE(QFile::link(sandbox.path("real.ini"), sandbox.path("link.ini")));
    // `missing` only builds the path here; the link exists already. A save that renamed its new
    // file onto this path would replace the link and leave real.ini with the old value, which is
    // what the two checks at the end tell apart.
    const QString link = missing("link.ini");
    ASSERT_TRUE(writeString("a", "k", "2", link).has_value());
    ASSERT_TRUE(flush(link).has_value());
    EXPECT_TRUE(QFileInfo(sandbox.path("link.ini")).isSymLink());
    EXPECT_EQ(bytesOf("real.ini"), "[a]\r\nk=2\r\n");
}

TEST_F(IniTest, PathsResolveIgnoringCase)
{
    file("Host/WinCmd.ini", "[Configuration]\r\nx=1\r\n");
    // Both the folder and the file differ in case from what is on disk, so each part of the path
    // has to be matched, not just the last one.
    const QString upper = platform::toWindowsPath(sandbox.path("HOST/WINCMD.INI"));
    EXPECT_EQ(readString("configuration", "X", "", 10, upper), "1");
}

QString writerPath()
{
    // The path comes in as a macro from the build. The program's first argument picks its job:
    // "set" changes a key, "queue" and "late" leave work for its exit, and "keys" writes a run of
    // keys.
    return QStringLiteral(ORVANE_INI_WRITER);
}

TEST_F(IniTest, AChangeByAnotherProcessIsSeenByTheNextRead)
{
    const QString ini = file("a.ini", "[a]\r\nk=1\r\n");
    EXPECT_EQ(readString("a", "k", "", 10, ini), "1");
    ASSERT_EQ(QProcess::execute(writerPath(), {"set", ini, "a", "k", "2"}), 0);
    EXPECT_EQ(readString("a", "k", "", 10, ini), "2");
    // Also when our own change waits for the disk: both survive.
    ASSERT_TRUE(writeString("a", "mine", "x", ini).has_value());
    ASSERT_EQ(QProcess::execute(writerPath(), {"set", ini, "a", "theirs", "y"}), 0);
    EXPECT_EQ(readString("a", "theirs", "", 10, ini), "y");
    EXPECT_EQ(readString("a", "mine", "", 10, ini), "x");
    ASSERT_TRUE(flush(ini).has_value());
    // The order shows how the two changes are merged: "mine" was queued first but is applied again
    // to the file as it now stands, where "theirs" is the last key, so it lands behind it.
    EXPECT_EQ(bytesOf("a.ini"), "[a]\r\nk=2\r\ntheirs=y\r\nmine=x\r\n");
}

// The flush applies the queued write again to what another program wrote:
// a new key still follows the key it was placed after.
TEST_F(IniTest, ANewKeyPlacedAfterAKeyStaysThereWhenAnotherProcessChangedTheFile)
{
    const QString ini = file("a.ini", "[a]\r\nk1=1\r\nlast=x\r\n");
    EXPECT_EQ(readString("a", "k1", "", 10, ini), "1");
    // Two queued writes with different places: "more" names none and goes to the end, "k2" names
    // "k1". On the changed file "more" follows "theirs", the new last key, while "k2" still
    // follows "k1".
    ASSERT_TRUE(writeString("a", "more", "0", ini).has_value());
    ASSERT_TRUE(writeString("a", "k2", "2", ini, "k1").has_value());
    ASSERT_EQ(QProcess::execute(writerPath(), {"set", ini, "a", "theirs", "y"}), 0);
    ASSERT_TRUE(flush(ini).has_value());
    EXPECT_EQ(bytesOf("a.ini"), "[a]\r\nk1=1\r\nk2=2\r\nlast=x\r\ntheirs=y\r\nmore=0\r\n");
}

TEST_F(IniTest, QueuedWritesReachTheDiskAtExit)
{
    const QString ini = file("a.ini", "[a]\r\n");
    ASSERT_EQ(QProcess::execute(writerPath(), {"queue", ini, "a", "k", "1"}), 0);
    EXPECT_EQ(bytesOf("a.ini"), "[a]\r\nk=1\r\n");
    // A write from a destructor that runs after the exit flush still lands.
    const QString late = file("late.ini", "[a]\r\n");
    ASSERT_EQ(QProcess::execute(writerPath(), {"late", late, "a", "k", "1"}), 0);
    EXPECT_EQ(bytesOf("late.ini"), "[a]\r\nk=1\r\nlate=1\r\n");
}

// Deletes queued behind other writes of the file: the key or section that
// another program added meanwhile goes, as the delete asked.
TEST_F(IniTest, ADeleteBehindQueuedWritesReachesWhatAnotherProcessAdded)
{
    const QString ini = file("a.ini", "[a]\r\nk=1\r\n");
    EXPECT_EQ(readString("a", "k", "", 10, ini), "1");
    ASSERT_TRUE(writeString("a", "mine", "x", ini).has_value());
    ASSERT_EQ(QProcess::execute(writerPath(), {"set", ini, "a", "theirs", "y"}), 0);
    ASSERT_EQ(QProcess::execute(writerPath(), {"set", ini, "b", "z", "1"}), 0);
    // The cached copy may not yet hold "theirs" or [b], as they came from the other process after
    // our write. A delete must thus not be skipped for finding nothing in the cache; it has to be
    // queued and applied to the file as it is.
    ASSERT_TRUE(deleteKey("a", "theirs", ini).has_value());
    ASSERT_TRUE(deleteSection("b", ini).has_value());
    ASSERT_TRUE(flush(ini).has_value());
    EXPECT_EQ(bytesOf("a.ini"), "[a]\r\nk=1\r\nmine=x\r\n");
}

TEST_F(IniTest, AFileCreatedAfterAReadIsFoundIgnoringCase)
{
    const QString upper = platform::toWindowsPath(sandbox.path("NEW.INI"));
    // The first read finds no file. Remembering that answer, or the spelling NEW.INI, would hide
    // the file that then appears as new.ini, so a miss has to be looked up again.
    EXPECT_EQ(readString("a", "k", "none", 10, upper), "none");
    file("new.ini", "[a]\r\nk=1\r\n");
    EXPECT_EQ(readString("a", "k", "none", 10, upper), "1");
}

// The mapping of C:\ is remembered between calls; whatever changes the
// environment that decides it is seen at the next read, by any road.
TEST_F(IniTest, ADriveMapChangedInTheEnvironmentIsFollowedAtTheNextRead)
{
    sandbox.writeFile("one/s.ini", "[s]\r\nk=one\r\n");
    sandbox.writeFile("two/s.ini", "[s]\r\nk=two\r\n");
    sandbox.writeFile("prefix/system.reg", "");
    sandbox.writeFile("prefix/drive_c/s.ini", "[s]\r\nk=prefix\r\n");
    const QString ini = QStringLiteral("C:\\s.ini");
    const QString other = file("other.ini", "[s]\r\nk=other\r\n");
    // The steps share one environment and run in order, each starting from what the last one left:
    // the prefix counts only once the map is gone, and "mapped again" must win over a prefix that
    // leads nowhere.
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* expected;
    };
    const Step steps[] = {
        {"mapped", [&] { sandbox.mapDrive('C', sandbox.path("one")); }, "one"},
        {"unchanged", [] {}, "one"},
        {"qputenv", [&] { qputenv("ORVANE_DRIVE_MAP", QFile::encodeName("C:=" + sandbox.path("two"))); }, "two"},
        {"the platform's setter",
         [&] { platform::setEnvironmentValue("ORVANE_DRIVE_MAP", "C:=" + sandbox.path("one")); }, "one"},
        {"unmapped, the prefix's drive_c",
         [&] {
             qunsetenv("ORVANE_DRIVE_MAP");
             qputenv("WINEPREFIX", QFile::encodeName(sandbox.path("prefix")));
         },
         "prefix"},
        {"no prefix: no C:", [&] { qputenv("WINEPREFIX", QFile::encodeName(sandbox.path("none"))); }, "default"},
        {"mapped again", [&] { ::setenv("ORVANE_DRIVE_MAP", qPrintable("C:=" + sandbox.path("two")), 1); }, "two"},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(readString("s", "k", "default", 20, ini), step.expected) << step.what;
        // Another file read between keeps the two apart.
        EXPECT_EQ(readString("s", "k", "default", 20, other), "other") << step.what;
        // The read of other.ini in between must not leave its mapping or its cached text to answer
        // for C:\s.ini.
        EXPECT_EQ(readString("s", "k", "default", 20, ini), step.expected) << step.what;
    }
}

// A long section is searched through a table of its keys; every change of
// its lines must show at the next read, and the first of two names still wins.
TEST_F(IniTest, ReadsOfALongSectionFollowEveryChangeOfItsLines)
{
    // Names such as Key3 and Key30 share a beginning, so a lookup or a delete that compares only
    // part of a name shows. The two "Dup" lines come last, behind a comment, to check that the
    // table keeps the first of them.
    QByteArray text = "[Long]\r\n";
    for (int i = 0; i < 40; ++i)
        text += "Key" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\n";
    text += "; a comment line\r\nDup=first\r\ndup=second\r\n";
    const QString ini = file("long.ini", text);
    auto read = [&](const char* key) { return readString("long", key, "none", 20, ini); };
    EXPECT_EQ(read("KEY7"), "7");
    EXPECT_EQ(read("Key39"), "39");
    EXPECT_EQ(read("dUP"), "first");
    EXPECT_EQ(read("Key40"), "none");

    ASSERT_TRUE(writeString("Long", "Key40", "added", ini).has_value());
    EXPECT_EQ(read("key40"), "added");
    EXPECT_EQ(read("Key39"), "39");
    ASSERT_TRUE(writeString("Long", "Key7", "changed", ini).has_value());
    EXPECT_EQ(read("Key7"), "changed");
    ASSERT_TRUE(deleteKey("Long", "Key3", ini).has_value());
    EXPECT_EQ(read("Key3"), "none");
    EXPECT_EQ(read("Key30"), "30");
    ASSERT_TRUE(deleteKey("Long", "DUP", ini).has_value()); // every line of the name
    EXPECT_EQ(read("Dup"), "none");
    ASSERT_TRUE(flush(ini).has_value());
    EXPECT_EQ(read("Key40"), "added");

    QStringList lines;
    for (int i = 0; i < 30; ++i)
        lines << QStringLiteral("New%1=n%1").arg(i);
    // The whole list of lines is replaced, so a table still pointing at the old ones would find
    // Key5 or miss New29.
    ASSERT_TRUE(writeSection("Long", lines, ini).has_value());
    EXPECT_EQ(read("Key5"), "none");
    EXPECT_EQ(read("New29"), "n29");
    ASSERT_TRUE(flush(ini).has_value());

    // Another program's version of the file.
    ASSERT_EQ(QProcess::execute(writerPath(), {"set", ini, "Long", "Theirs", "t"}), 0);
    EXPECT_EQ(read("theirs"), "t");
    EXPECT_EQ(read("New0"), "n0");
}

// Sections are found through a table of their names that grows with the
// file and is made again when sections go.
TEST_F(IniTest, ReadsOfManySectionsFollowSectionsAddedAndRemoved)
{
    QByteArray text;
    for (int i = 0; i < 50; ++i)
        text += "[S" + QByteArray::number(i) + "]\r\nk=" + QByteArray::number(i) + "\r\n";
    // A second section of a name already there. "only" exists in it alone, so finding it under S10
    // would mean that the table led to the last of the two or joined them.
    text += "[s10]\r\nk=second\r\nonly=second\r\n";
    const QString ini = file("many.ini", text);
    auto read = [&](const QString& section, const char* key = "k") { return readString(section, key, "none", 20, ini); };
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(read(QStringLiteral("s%1").arg(i)), QString::number(i)) << i;
    EXPECT_EQ(read("S10", "only"), "none"); // the first section of a name is the one read
    for (int i = 50; i < 120; ++i)
        ASSERT_TRUE(writeString(QStringLiteral("S%1").arg(i), "k", QString::number(i), ini).has_value());
    // Taking away just one of the two would bring "second" to light. The sections behind a removed
    // one move up, so the loop below reads all the others again.
    ASSERT_TRUE(deleteSection("S10", ini).has_value()); // both of that name
    ASSERT_TRUE(deleteSection("S0", ini).has_value());
    EXPECT_EQ(read("S10"), "none");
    EXPECT_EQ(read("S0"), "none");
    for (int i = 1; i < 120; ++i)
        ASSERT_EQ(read(QStringLiteral("S%1").arg(i)), i == 10 ? "none" : QString::number(i)) << i;
    ASSERT_TRUE(writeSection("S10", {"k=back"}, ini).has_value());
    EXPECT_EQ(read("s10"), "back");
    ASSERT_TRUE(flush(ini).has_value());
    EXPECT_EQ(read("S119"), "119");
}

// Reads right after a change and reads in a long run without one take
// different roads (a run makes an index of every key); both must agree in
// each encoding, with owned lines, long lines and names given twice.
TEST_F(IniTest, ReadsInALongRunAgreeWithReadsBetweenChanges)
{
    const QByteArray longValue(70000, 'v');
    const QString text = QStringLiteral("[A]\r\nk=1\r\nK=dup\r\nlong=") + QString::fromLatin1(longValue)
                         + QStringLiteral("\r\n[B]\r\nk=2\r\n[a]\r\nk=second\r\nonly=second\r\n[\u00c4rger]\r\n\u00e4=\u00fc\r\n[Kelvin]\r\nk=3\r\n");
    const QByteArray utf16 = QByteArray("\xFF\xFE", 2)
                             + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    for (const QString& ini : {file("ansi.ini", text.toLatin1()), file("utf16.ini", utf16)}) {
        SCOPED_TRACE(ini.toStdString());
        // Forty rounds of the same reads with no change between let the index be built and used.
        // An ASSERT inside the lambda ends just the lambda, so a failure in one state does not
        // keep the later states from running.
        auto runOfReads = [&](const QString& state) {
            SCOPED_TRACE(state.toStdString());
            for (int round = 0; round < 40; ++round) {
                ASSERT_EQ(readString("a", "K", "-", 10, ini), "1");
                ASSERT_EQ(readString("A", "only", "-", 10, ini), "-");
                ASSERT_EQ(readString("A", "long", "-", 80000, ini), QString::fromLatin1(longValue));
                ASSERT_EQ(readString("B", "k", "-", 10, ini), "2");
                ASSERT_EQ(readString(QStringLiteral("\u00e4RGER"), QStringLiteral("\u00c4"), "-", 10, ini),
                          QStringLiteral("\u00fc"));
                // The Kelvin sign folds to "k".
                ASSERT_EQ(readString(QStringLiteral("\u212Aelvin"), QStringLiteral("\u212A"), "-", 10, ini), "3");
                // The key appears only from the write on: "fresh" expects the default, which makes
                // the index answer for a missing key as well.
                ASSERT_EQ(readString("B", "new", "-", 10, ini), state == "fresh" ? "-" : "n");
            }
        };
        runOfReads("fresh");
        ASSERT_TRUE(writeString("B", "new", "n", ini).has_value());
        ASSERT_TRUE(writeString("B", "k", "2", ini).has_value()); // an owned line of the same value
        runOfReads("written");
        ASSERT_TRUE(flush(ini).has_value());
        runOfReads("flushed");
    }
}

TEST_F(IniTest, AValueChangedByItsReaderStaysWholeForTheNextRead)
{
    // Reads in a long run hand out the text they kept from the first read.
    const QString ini = file("kept.ini", "[a]\r\nk=\"value\"\r\nw=wide\r\n");
    for (int round = 0; round < 40; ++round) {
        // The first read has room for just two characters. What is kept for later reads must be
        // the whole value, or the next read would get "va" as well.
        ASSERT_EQ(readString("a", "k", "-", 3, ini), "va");
        QString mine = readString("A", "K", "-", 100, ini);
        ASSERT_EQ(mine, "value");
        // The returned QString may share its characters with the kept text. Changing it must
        // detach the caller's copy, as QString does on a write; if the text were handed out as a
        // view of the cache's own memory, the change would spoil the next read.
        mine[0] = u'X';
        mine += QStringLiteral("tail");
        readFile(ini, [&](const FileView& view) { mine = view.readString("a", "w", "-", 100); });
        mine.replace(u'w', u'W');
        ASSERT_EQ(readString("a", "k", "-", 100, ini), "value");
        ASSERT_EQ(readString("a", "w", "-", 100, ini), "wide");
    }
}

TEST_F(IniTest, KeptReadsTellNamesApartByEveryCharacter)
{
    // Reads again compare names several characters at a time: a difference
    // past the first few, names one character longer or shorter, and the
    // characters next to the letters ("@[`{", which case never joins) must
    // each tell two names apart, as the first read does.
    const QString ini = file("names.ini", "[Long Section Name]\r\nEdgeKey@=at\r\nEdgeKey[=bracket\r\n"
                                          "EdgeKey`=grave\r\nEdgeKey{=brace\r\nabcdefghIJKL=twelve\r\n"
                                          "abcdefghIJK=eleven\r\nZ=z\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // Upper and lower case letters differ in the bit 0x20, and so do "@" and "`", and "[" and "{".
    // A comparison that simply ignores that bit would take "EdgeKey@" for "EdgeKey`".
    // "abcdefghIJK" and "abcdefghIJKL" differ only after eight characters, and "abcdefgh" is the
    // shared beginning alone, which is no key.
    const Case cases[] = {
        {"long section name", "EDGEKEY@", "at"},
        {"LONG SECTION NAME", "edgekey[", "bracket"},
        {"Long Section Name", "edgekey`", "grave"},
        {"long SECTION name", "EDGEKEY{", "brace"},
        {"long section name", "EDGEKEY]", "-"},
        {"long section name", "ABCDEFGHijkl", "twelve"},
        {"long section name", "abcdefghijk", "eleven"},
        {"long section name", "abcdefghijkm", "-"},
        {"long section name", "abcdefghijklm", "-"},
        {"long section name", "abcdefgh", "-"},
        {"long section name", "z", "z"},
        {"long section nam", "z", "-"},
        {"long section namex", "z", "-"},
        {"long section n\u00e4me", "z", "-"},
    };
    for (int round = 0; round < 4; ++round) {
        for (const Case& c : cases)
            ASSERT_EQ(readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), "-", 20, ini),
                      QString::fromUtf8(c.value))
                << c.section << "/" << c.key << " in round " << round;
    }
}

TEST_F(IniTest, KeysReadOnceAreNotKeptAKeyReadAgainIs)
{
    // A program reading every key once at its start holds no second copy of
    // the values; a key read again is kept and still reads right.
    QByteArray bytes = "[s]\r\n";
    for (int i = 0; i < 500; ++i)
        bytes += "key" + QByteArray::number(i) + "=a value long enough to be seen " + QByteArray::number(i) + "\r\n";
    const QString ini = file("once.ini", bytes);
    ASSERT_EQ(readString("s", "key0", "-", 100, ini), "a value long enough to be seen 0");
    const std::size_t cold = cacheInfo(ini).heapBytes;
    // A run of reads makes the read index; the first read alone does not pay
    // for it.
    for (int i = 1; i < 40; ++i)
        ASSERT_EQ(readString("s", QStringLiteral("key%1").arg(i), "-", 100, ini),
                  QStringLiteral("a value long enough to be seen %1").arg(i));
    const std::size_t first = cacheInfo(ini).heapBytes;
    EXPECT_GT(first, cold);
    for (int i = 40; i < 500; ++i)
        ASSERT_EQ(readString("s", QStringLiteral("key%1").arg(i), "-", 100, ini),
                  QStringLiteral("a value long enough to be seen %1").arg(i));
    // The 460 further keys were each read once, and the count must be exactly the same: neither
    // their values nor a mark for each of them may cost memory.
    EXPECT_EQ(cacheInfo(ini).heapBytes, first);
    // Steps of 7 reach 72 of the 500 keys, each read three times more and in another case; their
    // values are kept now, so the count has to rise.
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 500; i += 7)
            ASSERT_EQ(readString("s", QStringLiteral("KEY%1").arg(i), "-", 100, ini),
                      QStringLiteral("a value long enough to be seen %1").arg(i));
    EXPECT_GT(cacheInfo(ini).heapBytes, first);
}

TEST_F(IniTest, ReadsAgainTellApartNamesOfOneHash)
{
    // "k32728" and "k261234" fold to names of one hash.
    const QString ini = file("hash.ini", "[S]\r\nk32728=first\r\nK261234=second\r\n[k32728]\r\nx=third\r\n"
                                         "[K261234]\r\nx=fourth\r\n[only]\r\nk32728=fifth\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // The pair is used as keys in one section and as names of two sections, so both lookups meet
    // it. In [only] there is just the first of them: asking for the other must give the default,
    // although its hash is that of the line with "fifth".
    const Case cases[] = {{"s", "K32728", "first"}, {"S", "k261234", "second"}, {"K32728", "x", "third"},
                          {"k261234", "X", "fourth"}, {"only", "k32728", "fifth"}, {"only", "k261234", "-"}};
    for (int round = 0; round < 40; ++round) {
        for (const Case& c : cases)
            ASSERT_EQ(readString(c.section, c.key, "-", 100, ini), c.value) << c.section << "/" << c.key;
    }
}

TEST_F(IniTest, AViewReadsTheFileAsItIsAtTheCall)
{
    const QString ini = file("v.ini", "[a]\r\nk=1\r\n[b]\r\nq = \"quoted\" \r\n");
    // Four reads in one callback: a plain value, a quoted one found ignoring case, a default that
    // loses its trailing blanks, and a value cut to 3 characters by room 4. The callback also runs
    // for a file that does not exist, or the list would stay empty below.
    auto both = [&](const QString& f) {
        QStringList out;
        readFile(f, [&](const FileView& view) {
            out << view.readString("a", "k", "none", 10) << view.readString("B", "Q", "none", 10)
                << view.readString("b", "missing", "dflt  ", 10) << view.readString("b", "q", "", 4);
        });
        return out;
    };
    EXPECT_EQ(both(ini), QStringList({"1", "quoted", "dflt", "quo"}));
    // Our own queued write and another program's change alike.
    ASSERT_TRUE(writeString("a", "k", "mine", ini).has_value());
    EXPECT_EQ(both(ini).first(), "mine");
    ASSERT_TRUE(flush(ini).has_value());
    ASSERT_EQ(QProcess::execute(writerPath(), {"set", ini, "a", "k", "theirs"}), 0);
    EXPECT_EQ(both(ini).first(), "theirs");
    // A file that is missing or cannot be mapped reads as empty.
    EXPECT_EQ(both(missing("none.ini")), QStringList({"none", "none", "dflt", ""}));
    EXPECT_EQ(both("Q:\\unmapped.ini"), QStringList({"none", "none", "dflt", ""}));
}

TEST_F(IniTest, TwoProcessesWritingAtOnceLoseNoKey)
{
    const QString ini = file("shared.ini", "[Keys]\r\n");
    // Each writes its keys one save at a time as fast as it can, so one may
    // wait for the other's whole run on a loaded machine: what counts here
    // is that no key is lost, not how long the lock was waited for.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The helpers may wait 100 seconds for the lock, less than the 120 seconds the test waits for
    // them. A lock that never comes free can thus end as an error code with a message and not as a
    // bare timeout.
    env.insert(QStringLiteral("ORVANE_LOCK_WAIT_MS"), QStringLiteral("100000"));
    QProcess a;
    QProcess b;
    a.setProcessEnvironment(env);
    b.setProcessEnvironment(env);
    a.start(writerPath(), {"keys", ini, "A", "500"});
    b.start(writerPath(), {"keys", ini, "B", "500"});
    ASSERT_TRUE(a.waitForFinished(120000));
    ASSERT_TRUE(b.waitForFinished(120000));
    ASSERT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    ASSERT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
    // A room of 1048576 characters is far more than the 1000 names need at no more than four
    // characters and a NUL each, so a missing name is a lost key and not a cut list.
    const QStringList names = readKeyNames("Keys", "", 1 << 20, ini).split(QChar(0), Qt::SkipEmptyParts);
    EXPECT_EQ(names.size(), 1000);
    for (const char* prefix : {"A", "B"}) {
        for (int i = 1; i <= 500; ++i) {
            const QString key = QString::fromLatin1(prefix) + QString::number(i);
            ASSERT_EQ(readString("Keys", key, "", 100, ini), "v" + key);
        }
    }
    // The lock left nothing beside the user's file.
    EXPECT_EQ(QDir(sandbox.root()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"shared.ini"});
}

TEST_F(IniTest, ReadsAgainFollowEachFileAndEveryChangeOfIt)
{
    // Keys read again are answered from what the last file's reads left;
    // reads of another file, our own writes and another program's change
    // each count.
    const QString a = file("a.ini", "[s]\r\nk=a1\r\n");
    const QString b = file("b.ini", "[s]\r\nk=b1\r\n");
    // Each call reads four times in a row: the first may have to look the key up, the later ones
    // can be answered from what it left. A stale answer thus shows at the first read and a wrongly
    // kept one at the next.
    auto reads = [&](const QString& ini, const char* key, const QString& expected) {
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(readString("S", key, "-", 100, ini), expected) << ini.toStdString() << " " << key << " " << i;
    };
    reads(a, "k", "a1");
    // A missing key is asked for repeatedly on purpose. If the miss is kept, it has to be
    // forgotten when "new" is written further down.
    reads(a, "new", "-");
    reads(b, "k", "b1");
    reads(a, "k", "a1");
    ASSERT_EQ(QProcess::execute(writerPath(), {"set", a, "s", "k", "a2"}), 0);
    reads(a, "k", "a2");
    ASSERT_TRUE(writeString("s", "new", "mine", a).has_value());
    reads(a, "new", "mine");
    ASSERT_TRUE(writeString("s", "k", "a3", a).has_value());
    reads(a, "k", "a3");
    ASSERT_TRUE(flush(a).has_value());
    reads(a, "k", "a3");
    ASSERT_TRUE(deleteKey("s", "k", a).has_value());
    reads(a, "k", "-");
    ASSERT_TRUE(flush(a).has_value());
    reads(b, "k", "b1");
    // The file goes away without any call to the profile functions, so the next read has to look
    // at the disk to notice.
    ASSERT_TRUE(QFile::remove(sandbox.path("b.ini")));
    reads(b, "k", "-");
    reads(a, "new", "mine");
    ASSERT_TRUE(clearCache().has_value());
    reads(a, "new", "mine");
}

TEST_F(IniTest, ThreadsReadingAndWritingOneFileSeeWholeValues)
{
    const QString ini = file("threads.ini", "[t]\r\nfixed=constant\r\nmoving=v0\r\n");
    ASSERT_EQ(readString("t", "fixed", "", 100, ini), "constant");
    // The threads count faults instead of using ASSERT, which would end just the function of its
    // own thread. The count is atomic because four threads may raise it, and it is read after the
    // joins.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 3000; ++i) {
                if (readString("t", "fixed", "", 100, ini) != QLatin1String("constant"))
                    ++wrong;
                const QString moving = readString("T", "MOVING", "", 100, ini);
                // The writer stores "v0" to "v9", so a whole value has two characters and begins
                // with "v"; anything else was read halfway through a change.
                if (moving.size() != 2 || moving[0] != u'v')
                    ++wrong;
            }
        });
    }
    threads.emplace_back([&] {
        for (int i = 0; i < 1000; ++i) {
            if (!writeString("t", "moving", QStringLiteral("v%1").arg(i % 10), ini))
                ++wrong;
        }
    });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    ASSERT_TRUE(flush(ini).has_value());
    EXPECT_EQ(bytesOf("threads.ini"), "[t]\r\nfixed=constant\r\nmoving=v9\r\n");
}

} // namespace

namespace {

// What a view hands out of a section: "name=value" for a key line (the
// halves apart, in brackets), the text of any other line.
QStringList viewedLines(const FileView& view, const QString& section)
{
    // The brackets show where each half begins and ends, so a stray blank at an edge is seen. A
    // key without a name comes out as "[]=[...]" and differs from a line without "=", for which
    // `key` is false and the text is in `name`.
    QStringList out;
    view.readSectionLines(section, [&](QString&& name, QString&& value, bool key) {
        out << (key ? "[" + name + "]=[" + value + "]" : name);
    });
    return out;
}

} // namespace

// A value a caller holds compares with a read only through valueAsRead: it
// drops what the reader drops and nothing else.
TEST_F(IniTest, AValueAsReadIsWhatTheReaderGivesOfItsLine)
{
    // QString::trimmed would strip the no-break space, the full-width space and the form feed
    // alike; these rows show when one side takes another set of characters for blanks than the
    // other.
    const QString values[] = {
        QStringLiteral("plain"),        QStringLiteral("  spaced\t\v"),   QStringLiteral("\"quoted\""),
        QStringLiteral(" 'single' "),   QStringLiteral("nbsp\u00A0"),      QStringLiteral("\u3000full-width\u3000"),
        QStringLiteral("feed\f"),       QStringLiteral("\"\u00A0inside \""), QStringLiteral("\"open"),
        QStringLiteral(""),
    };
    // UTF-8 with its mark holds every one of them.
    const QString ini = file("asread.ini", "\xEF\xBB\xBF[s]\r\n");
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        ASSERT_TRUE(writeString(QStringLiteral("s"), QStringLiteral("k"), value, ini).has_value());
        ASSERT_TRUE(flush(ini).has_value());
        // The cache is emptied so that the value is parsed from the saved bytes and not taken from
        // the text just written.
        ASSERT_TRUE(clearCache().has_value());
        EXPECT_EQ(readString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("-"), 1000, ini),
                  valueAsRead(value).toString());
        const QStringList lines = readSectionLines(QStringLiteral("s"), ini);
        ASSERT_EQ(lines.size(), 1);
        // sliced(2) cuts off "k=". Section lines have lost their outer blanks but keep their
        // quotes, so valueAsRead must give the same text from either form.
        EXPECT_EQ(valueAsRead(QStringView(lines.front()).sliced(2)), valueAsRead(value));
    }
}

TEST_F(IniTest, AViewHandsOutEverySectionsLinesAsTheSectionReadGivesThem)
{
    // In each encoding: the same names and lines as readSectionNames and
    // readSectionLines, quotes kept, a ";" name a key like any other, the
    // first section of a name, nothing for a missing one.
    const QString text = QString::fromUtf8(kSample) + QStringLiteral("[Grüße]\r\n  Schlüssel = \"Wert €\" \r\n=ohne Namen\r\n");
    const std::function<QByteArray(const QString&)> encodings[] = {
        [](const QString& s) { return QByteArray(QStringEncoder("windows-1252").encode(s)); },
        [](const QString& s) { return "\xEF\xBB\xBF" + s.toUtf8(); },
        [](const QString& s) {
            return "\xFF\xFE" + QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
        },
    };
    for (const auto& encode : encodings) {
        const QString ini = file("lines.ini", encode(text));
        SCOPED_TRACE(bytesOf("lines.ini").left(2).toHex().toStdString());
        readFile(ini, [&](const FileView& view) {
            EXPECT_EQ(view.sectionNames().join(QChar(0)) + QChar(0), readSectionNames(100000, ini));
            EXPECT_EQ(viewedLines(view, "MAIN"),
                      QStringList({"[Key1]=[value1]", "[Key2]=[spaced value]", "[Quoted]=[\"  in quotes  \"]",
                                   "[Single]=['single']", "[Mismatch]=[\"abc']", "[OnlyOpen]=[\"abc]", "[Empty]=[]",
                                   "[;Commented]=[hidden value]", "NoEquals line", "[Dup]=[first]",
                                   "[dup]=[second]"}));
            EXPECT_EQ(viewedLines(view, " GRÜßE "), QStringList({"[Schlüssel]=[\"Wert €\"]", "[]=[ohne Namen]"}));
            EXPECT_EQ(viewedLines(view, "Nowhere"), QStringList());
            // Every section's lines joined, and each key's value as a read of
            // the first key of its name gives it.
            for (const QString& section : view.sectionNames()) {
                // `seen` limits the value check to the first key of a name, because
                // view.readString answers with that one: "Dup" is compared and "dup" is skipped.
                // Keys with an empty name are left out.
                QStringList joined, seen;
                view.readSectionLines(section, [&](QString&& name, QString&& value, bool key) {
                    joined << (key ? name + "=" + value : name);
                    if (key && !name.isEmpty() && !seen.contains(name, Qt::CaseInsensitive)) {
                        seen << name;
                        // The lines carry their quotes and readString drops them, so one side goes
                        // through unquotedValue first.
                        EXPECT_EQ(unquotedValue(value), view.readString(section, name, "-", 100000)) << name.toStdString();
                    }
                });
                EXPECT_EQ(joined, readSectionLines(section, ini)) << section.toStdString();
            }
        });
    }
    readFile(missing("none.ini"), [&](const FileView& view) {
        EXPECT_EQ(view.sectionNames(), QStringList());
        EXPECT_EQ(viewedLines(view, "Main"), QStringList());
    });
}
