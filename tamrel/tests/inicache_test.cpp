/*
 * Checks how INI files become sections and keys in the cache, and how the keyed collection beneath
 * it stores and finds them. A test writes its files, calls Read on the main one and compares
 * lookups or whole key lists with what is expected. Read follows redirections and the alternate
 * user file, so the keys of one section may come from another file. Which lines count as commented
 * depends on the shared CommentString and its length, which must be set before Read.
 */
#include "tamrel/cIniCache.h"
#include "tamrel/tests/TamrelTest.h"

#include <gtest/gtest.h>

namespace {

using namespace tamrel;

class IniCache : public test::TamrelTest {};

struct Expected {
    const char* section;
    const char* key;
    const char* name;  // nullptr: no such key
    // When this is nullptr although the name is given, the value is not compared in the table
    // check.
    const char* value;
    bool commented;
};

TEST_F(IniCache, ReadsKeysAsTheHostFileHoldsThem)
{
    const QString other = put(QStringLiteral("TC\\other.ini"),
                              "[Moved]\r\nfar=away\r\n");
    // The Layout part holds a repeated key, a commented key, a quoted value, a line without "="
    // and blanks around a name. The second [layout] is the same section in other letters. Moved is
    // redirected to the other file, while the redirection in Off is commented out.
    const QString ini = put(QStringLiteral("TC\\wincmd.ini"),
                            "[Layout]\r\n"
                            "ButtonBar=1\r\n"
                            "BUTTONBAR=0\r\n"
                            ",DriveBar1=5\r\n"
                            "Quoted= \"  two words \" \r\n"
                            "no equals sign here\r\n"
                            "  Spaced  = x \r\n"
                            "[layout]\r\n"
                            "Late=1\r\n"
                            "[Moved]\r\n"
                            "RedirectSection=" + other.toUtf8() + "\r\n"
                            "near=here\r\n"
                            "[Off]\r\n"
                            ",RedirectSection=1\r\n"
                            "k=v\r\n"
                            "[Configuration]\r\n"
                            ";AlternateUserIni=x.ini\r\n"
                            "UseIniInProgramDir=7\r\n");
    // With "," as the marker, DriveBar1 is found without it and reported as commented. ButtonBar
    // keeps its first value 1, not the later 0. Quotes are removed but the blanks inside them
    // stay. Late is missing because only the first section of a name is read. In Moved, far comes
    // from the other file and near is hidden, yet the redirection key itself is kept.
    const Expected comma[] = {
        {"layout", "buttonbar", "ButtonBar", "1", false},
        {"Layout", "DriveBar1", "DriveBar1", "5", true},
        {"Layout", ",DriveBar1", nullptr, nullptr, false},
        {"Layout", "Quoted", "Quoted", "  two words ", false},
        {"Layout", "no equals sign here", nullptr, nullptr, false},
        {"Layout", "Spaced", "Spaced", "x", false},
        {"Layout", "Late", nullptr, nullptr, false},
        {"Moved", "far", "far", "away", false},
        {"Moved", "near", nullptr, nullptr, false},
        {"Moved", "RedirectSection", "RedirectSection", nullptr, false},
        {"Off", "RedirectSection", "RedirectSection", "1", true},
        {"Off", "k", "k", "v", false},
        {"Configuration", "UseIniInProgramDir", "UseIniInProgramDir", "7", false},
        {"Configuration", "AlternateUserIni", nullptr, nullptr, false},
        {"Missing", "k", nullptr, nullptr, false},
    };
    // With ";" as the marker, the comma is an ordinary part of the name, and the line that starts
    // with ";" becomes a commented key.
    const Expected semicolon[] = {
        {"Layout", ",DriveBar1", ",DriveBar1", "5", false},
        {"Layout", "DriveBar1", nullptr, nullptr, false},
        {"Configuration", "AlternateUserIni", "AlternateUserIni", "x.ini", true},
    };
    const auto check = [](const cIniCache& cache, const Expected& e) {
        SCOPED_TRACE(std::string(e.section) + "/" + e.key);
        const cIniKey* key = cache.GetKey(QString::fromUtf8(e.section), QString::fromUtf8(e.key));
        if (!e.name) {
            EXPECT_EQ(key, nullptr);
            return;
        }
        // This leaves only the lambda, so the remaining rows are still checked. It also guards the
        // accesses to key below.
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->Name, QString::fromUtf8(e.name));
        if (e.value) {
            EXPECT_EQ(key->Value, QString::fromUtf8(e.value));
        }
        EXPECT_EQ(key->Commented, e.commented);
    };

    cIniCache cache;
    cache.Read(ini);
    for (const Expected& e : comma)
        check(cache, e);
    // The path is known only at run time, so the table leaves this value open and it is compared
    // here.
    EXPECT_EQ(cache.GetKey(QStringLiteral("Moved"), QStringLiteral("RedirectSection"))->Value, other);
    // One section of a name, in file order.
    QStringList names;
    for (const cIniSection& section : cache.Sections())
        names << section.Name();
    EXPECT_EQ(names, (QStringList{"Layout", "Moved", "Off", "Configuration"}));

    // The text and its length are separate variables and must be changed together. The same file
    // is then read again into the same cache, which replaces the earlier keys.
    CommentString = QStringLiteral(";");
    CommentStringLength = 1;
    cache.Read(ini);
    for (const Expected& e : semicolon)
        check(cache, e);
}

TEST_F(IniCache, NamesMatchInAnyCaseBeyondAscii)
{
    // A section long enough to be looked up by its table, a name again in
    // other letters (the first one stays), letters beyond ASCII.
    QByteArray text = "\xEF\xBB\xBF[L\xC3\xA4nder]\r\n\xC3\x84nderung=1\r\n";
    for (int i = 0; i < 40; ++i)
        text += "Key" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\n";
    text += "KEY7=again\r\n\xC3\xA4NDERUNG=2\r\n";
    cIniCache cache;
    cache.Read(put(QStringLiteral("TC\\wide.ini"), text));
    const QString section = QString::fromUtf8("L\xC3\x84NDER");
    ASSERT_NE(cache.GetSection(section), nullptr);
    // Key0 to Key39 make 40 and the key with the umlaut makes 41. KEY7 and the second umlaut
    // spelling add nothing.
    EXPECT_EQ(cache.GetSection(section)->Keys().Count(), 41);
    for (int i = 0; i < 40; ++i) {
        const cIniKey* key = cache.GetKey(section, QStringLiteral("kEy%1").arg(i));
        ASSERT_NE(key, nullptr) << i;
        EXPECT_EQ(key->Value, QString::number(i));
    }
    ASSERT_NE(cache.GetKey(section, QString::fromUtf8("\xC3\xA4nderUNG")), nullptr);
    EXPECT_EQ(cache.GetKey(section, QString::fromUtf8("\xC3\xA4nderUNG"))->Value, QStringLiteral("1"));
    EXPECT_EQ(cache.GetKey(section, QStringLiteral("Key40")), nullptr);
    // Ignoring case does not drop the umlaut: a plain A is a different letter.
    EXPECT_EQ(cache.GetKey(section, QStringLiteral("Anderung")), nullptr);
}

// A section's keys in order as "name=value", a commented one with "!".
QStringList KeysOf(const cIniCache& cache, const QString& strSection)
{
    QStringList keys;
    // A missing section gives the same empty list as one without keys, so tests that need the
    // difference compare the section names too.
    if (const cIniSection* section = cache.GetSection(strSection))
        for (const cIniKey& key : section->Keys())
            keys << (key.Commented ? QStringLiteral("!") : QString()) + key.Name + QLatin1Char('=') + key.Value;
    return keys;
}

TEST_F(IniCache, ReadsSectionsAsTheSectionListGivesThemCutAndSplitAtNuls)
{
    // A section list of at most 40 characters: the line that does not fit is
    // cut and ends it, odd lines count too. A NUL in a line or a section
    // name splits it as in the NUL-separated lists.
    putSettings("[Common]\r\nINISectionBufferSize=40\r\n");
    CreateProfile(QStringLiteral("Tamrel"));
    // In the Long section, "; note" and the first key take 7 and 17 characters with their NULs, 24
    // in all. Of the 16 left, two go to the closing NULs, so 14 remain: "second=abcdefg". The
    // third key is not reached.
    static const char kText[] = "[x\0Short]\r\na=1\r\n[Short]\r\nb=2\r\n"
                                "[Long]\r\n; note\r\nfirst=1234567890\r\nsecond=abcdefghijklmnop\r\nthird=x\r\n"
                                "[Nul]\r\nnul=a\0b=c\r\n,hid\0den=1\r\n";
    // The length is passed because the text holds NULs, at which a plain C string would end; the 1
    // taken off is the literal's own terminator.
    const QString ini = put(QStringLiteral("TC\\wincmd.ini"), QByteArray(kText, sizeof kText - 1));
    cIniCache cache;
    cache.Read(ini);
    QStringList names;
    for (const cIniSection& section : cache.Sections())
        names << section.Name();
    EXPECT_EQ(names, (QStringList{"x", "Short", "Long", "Nul"}));
    // The header with the NUL lists two names, but its line a=1 shows up under neither of them.
    // Short gets its key from the later header of exactly that name.
    EXPECT_EQ(KeysOf(cache, "x"), QStringList());
    EXPECT_EQ(KeysOf(cache, "Short"), QStringList({"b=2"}));
    EXPECT_EQ(KeysOf(cache, "Long"), QStringList({"first=1234567890", "second=abcdefg"}));
    // The part ",hid" has no "=" and is dropped. The part "den=1" stands by itself, so the marker
    // before the NUL does not make it commented.
    EXPECT_EQ(KeysOf(cache, "Nul"), QStringList({"nul=a", "b=c", "den=1"}));
}

TEST_F(IniCache, RedirectionKeysAndOddLinesAreFoundAsAReadFindsThem)
{
    // The first plain redirection key of a name counts, in any case and with
    // blanks around "="; a commented one only when no plain one is there.
    // A NUL anywhere in a line splits it, an "=" after it starts a key.
    const QString other = put(QStringLiteral("TC\\other.ini"), "[S]\r\nfar=away\r\n");
    const QByteArray o = other.toUtf8();
    struct Case {
        QByteArray lines;
        QStringList keys;
    };
    const QString moved = QStringLiteral("RedirectSection=") + other;
    // In the first three rows a plain key leads to the other file and is listed as RedirectSection
    // however the file spells it. In the next two only commented ones exist: the first is kept,
    // and the section is read where it stands. The last row gives its length of 40 bytes because
    // of the NULs; its parts "a", "abcde" and "x" have no "=" and vanish.
    const Case cases[] = {
        {",RedirectSection=nowhere.ini\r\nREDIRECTSECTION=" + o + "\r\n", {"far=away", moved}},
        {"redirectsection=" + o + "\r\nRedirectSection=nowhere.ini\r\n", {"far=away", moved}},
        {"  RedirectSection  =  " + o + "  \r\n", {"far=away", moved}},
        {",RedirectSection=" + o + "\r\nk=here\r\n", {"!RedirectSection=" + other, "k=here", }},
        {",RedirectSection=" + o + "\r\n,redirectsection=x\r\nk\r\n", {"!RedirectSection=" + other}},
        {QByteArray("a\0b=1\r\nabcde\0f=2\r\nabcdefgh=3\0x\r\nabcd=4\r\n", 40),
         {"b=1", "f=2", "abcdefgh=3", "abcd=4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.toStdString());
        cIniCache cache;
        cache.Read(put(QStringLiteral("TC\\wincmd.ini"), "[S]\r\n" + c.lines));
        QStringList keys = KeysOf(cache, QStringLiteral("S"));
        // Both lists are sorted, so this test does not fix where the redirection key stands among
        // the others.
        keys.sort();
        QStringList expected = c.keys;
        expected.sort();
        EXPECT_EQ(keys, expected);
    }
}

TEST_F(IniCache, SectionsOfTheAlternateUserFileAreReadThere)
{
    put(QStringLiteral("TC\\user.ini"), "[Configuration]\r\nx=1\r\n[Mine]\r\nk=there\r\n[Kept]\r\nk=there\r\n");
    const QString ini = put(QStringLiteral("TC\\wincmd.ini"), "[Configuration]\r\nAlternateUserIni=user.ini\r\n"
                                                              "[Layout]\r\nk=here\r\n"
                                                              "[Mine]\r\nk=here\r\n"
                                                              "[Kept]\r\nRedirectSection=0\r\nk=here\r\n");
    cIniCache cache;
    cache.Read(ini);
    // Configuration stays with the main file although the user file has one too. Layout stays
    // because the user file lacks it, and Mine is taken from there. In Kept, the value 0 for
    // RedirectSection holds the section in the main file.
    EXPECT_EQ(KeysOf(cache, "Configuration"), QStringList({"AlternateUserIni=user.ini"}));
    EXPECT_EQ(KeysOf(cache, "Layout"), QStringList({"k=here"}));
    EXPECT_EQ(KeysOf(cache, "Mine"), QStringList({"k=there"}));
    EXPECT_EQ(KeysOf(cache, "Kept"), QStringList({"RedirectSection=0", "k=here"}));
}

TEST_F(IniCache, AMissingFileGivesAnEmptyCache)
{
    cIniCache cache;
    cache.Read(put(QStringLiteral("TC\\wincmd.ini"), "[A]\r\nk=v\r\n"));
    ASSERT_EQ(cache.Sections().Count(), 1);
    // The same cache is used again, so this also shows that a failed read leaves nothing of the
    // earlier file behind.
    cache.Read(QStringLiteral("C:\\TC\\nothing.ini"));
    EXPECT_EQ(cache.Sections().Count(), 0);
    EXPECT_EQ(cache.GetKey(QStringLiteral("A"), QStringLiteral("k")), nullptr);
}


TEST(IniKeyedCollection, GrowsByAddingAndKeepsTheFirstOfAName)
{
    // Added one by one (no room made first), across several growths of the table.
    cKeyedCollection<cIniKey> keys;
    for (int i = 0; i < 300; ++i)
        EXPECT_TRUE(keys.Add({QStringLiteral("Key%1").arg(i), QString::number(i), false})) << i;
    // A name that differs only in case is refused, and the count below stays at 300.
    EXPECT_FALSE(keys.Add({QStringLiteral("KEY17"), QStringLiteral("again"), false}));
    ASSERT_EQ(keys.Count(), 300);
    for (int i = 0; i < 300; ++i) {
        const cIniKey* key = keys.Find(QStringLiteral("kEy%1").arg(i));
        ASSERT_NE(key, nullptr) << i;
        EXPECT_EQ(key->Value, QString::number(i));
        // Position follows the order of adding, whatever the growth of the table did to the
        // lookup.
        EXPECT_EQ(keys.At(i).Name, QStringLiteral("Key%1").arg(i));
    }
    EXPECT_EQ(keys.Find(QStringLiteral("Key300")), nullptr);
    // Room made after items were added keeps them found.
    keys.Reserve(5000);
    EXPECT_EQ(keys.Find(QStringLiteral("key299"))->Value, QStringLiteral("299"));
    // Clearing must empty the lookup as well as the items; otherwise Key1 would still be found, or
    // be refused as a duplicate when added again.
    keys.Clear();
    EXPECT_EQ(keys.Find(QStringLiteral("Key1")), nullptr);
    EXPECT_TRUE(keys.Add({QStringLiteral("Key1"), QStringLiteral("new"), false}));
}

} // namespace
