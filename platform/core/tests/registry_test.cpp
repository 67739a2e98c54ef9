/*
 * A registry kept as a text file in the .reg format is written and read through its functions,
 * while the tests also look at the raw bytes of the file. The environment variable
 * ORVANE_REGISTRY_FILE names the store; the fixture points it at a copy to force a fresh parse, so
 * a test can tell what was saved from what was merely remembered. Small helpers build values, and
 * read() fetches one that must exist. Later tests hand the store damaged, foreign, read-only and
 * concurrently changed files and check that a save loses nothing.
 */
#include "platform/core/fileio.h"
#include "platform/core/registry.h"
#include "testsupport/registryvalues.h"
#include "testsupport/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using orvane::test::SandboxTest;
using orvane::test::binaryValue;
using orvane::test::numberValue;
using orvane::test::textValue;
namespace reg = platform::registry;

// No test has to create this key first: setValue makes it together with the missing keys above it.
const QString kKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Orvane_TC_Editors\\Common");

// A value that must be there.
reg::Value read(const QString& key, const QString& name)
{
    // The fatal assertions of the test library work in functions returning void, so a missing
    // value is recorded as a plain failure and an empty value is returned. The calling test goes
    // on and may report a second mismatch.
    const auto v = reg::queryValue(key, name);
    if (!v) {
        ADD_FAILURE() << "missing value " << name.toStdString() << " of " << key.toStdString();
        return {};
    }
    return *v;
}

// Tests reach the store through the environment variable, so switching files takes no more than
// setting it.
class RegistryTest : public SandboxTest {
protected:
    // Reads the store afresh from a copy of its file, so what is checked is
    // what the file holds, not what is cached.
    void reopenFromCopy()
    {
        // QFile::copy refuses to overwrite, hence a new number for each copy: copy-1.reg, then
        // copy-2.reg.
        const QString copy = sandbox.path(QStringLiteral("copy-%1.reg").arg(++m_copies));
        // registryFile() follows the variable, so a second call copies the first copy along with
        // changes made to it since. A failure here ends this helper but not the test that called
        // it.
        ASSERT_TRUE(QFile::copy(sandbox.registryFile(), copy));
        qputenv("ORVANE_REGISTRY_FILE", QFile::encodeName(copy));
    }
    // Goes straight to the disk, past the registry functions. A file that cannot be opened gives
    // an empty array, so a content check fails instead of crashing.
    QByteArray storeBytes() const
    {
        QFile f(qEnvironmentVariable("ORVANE_REGISTRY_FILE"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    // The test library builds a new fixture object per test, so the numbering starts again at 1 in
    // each.
    int m_copies = 0;
};

TEST_F(RegistryTest, RoundTripThroughTheFile)
{
    const QString weird = QStringLiteral("HKEY_CURRENT_USER\\Software\\Ünïcode \"quoted\" ключ\\Sub");
    // 6 + 100 = 106 bytes, three characters each in the file, is far beyond one line of 80, so
    // this value forces continuation lines.
    const QByteArray bytes = QByteArray::fromHex("00ff10207f80") + QByteArray(100, '\x5a');
    const QString longText(3000, QLatin1Char('L'));
    ASSERT_TRUE(reg::setValue(kKey, QStringLiteral("IniFileName"), textValue(QStringLiteral(".\\orvane tc editors.ini"))).has_value());
    ASSERT_TRUE(reg::setValue(kKey, QStringLiteral("Quote\"And\\Slash"), textValue(QStringLiteral("C:\\Path \"with\" quotes\\"))).has_value());
    ASSERT_TRUE(reg::setValue(kKey, QString(), textValue(QStringLiteral("default"))).has_value());
    // Must stay apart from the default value set just before: the file writes that one as a bare @
    // and this one as "@" in quotes.
    ASSERT_TRUE(reg::setValue(kKey, QStringLiteral("@"), textValue(QStringLiteral("a value named @"))).has_value());
    ASSERT_TRUE(reg::setValue(kKey, QStringLiteral("Empty"), textValue(QString())).has_value());
    // A line break cannot stand inside a quoted string of a format made of lines, so this text has
    // to be stored as bytes while still being of type String.
    ASSERT_TRUE(reg::setValue(kKey, QStringLiteral("Lines"), textValue(QStringLiteral("one\r\ntwo"))).has_value());
    ASSERT_TRUE(reg::setValue(kKey, QStringLiteral("Long"), textValue(longText)).has_value());
    ASSERT_TRUE(reg::setValue(kKey, QStringLiteral("Zero"), numberValue(0)).has_value());
    ASSERT_TRUE(reg::setValue(kKey, QStringLiteral("Ten"), numberValue(10)).has_value());
    ASSERT_TRUE(reg::setValue(kKey, QStringLiteral("Max"), numberValue(0xffffffffu)).has_value());
    ASSERT_TRUE(reg::setValue(kKey, QStringLiteral("Bin"), binaryValue(bytes)).has_value());
    ASSERT_TRUE(reg::setValue(kKey, QStringLiteral("NoBytes"), binaryValue(QByteArray())).has_value());
    ASSERT_TRUE(reg::setValue(kKey, QStringLiteral("Exp"), textValue(QStringLiteral("%APPDATA%\\Ünï"), reg::ValueType::ExpandString)).has_value());
    ASSERT_TRUE(reg::setValue(weird, QStringLiteral("Wert äöü €"), textValue(QStringLiteral("Größe 😀"))).has_value());
    const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    ASSERT_TRUE(reg::setValue(weird, QStringLiteral("Nul"), textValue(withNul)).has_value());
    ASSERT_TRUE(reg::setValue(weird, QStringLiteral("ExpNul"), textValue(withNul, reg::ValueType::ExpandString)).has_value());
    // The stored form adds a terminator of its own, so these 4 characters become 5. Reading must
    // remove one character 0 and not strip the whole run, or the text would come back as ab.
    const QString endsInNul = QStringLiteral("ab") + QChar(0) + QChar(0);
    ASSERT_TRUE(reg::setValue(weird, QStringLiteral("EndNul"), textValue(endsInNul)).has_value());
    // Values can sit directly on a root key, without a subkey.
    ASSERT_TRUE(reg::setValue(QStringLiteral("HKEY_LOCAL_MACHINE"), QStringLiteral("AtRoot"), numberValue(1)).has_value());

    // A store started from nothing is written as UTF-8; the names in Cyrillic and the emoji rely
    // on it.
    const QString file = QString::fromUtf8(storeBytes());
    EXPECT_TRUE(file.startsWith(QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"))) << file.toStdString();
    // Values appear in the order they were first set. Backslashes and quotes are escaped in names
    // as well as in data, and the default value has an empty name outside but @ in the file.
    EXPECT_TRUE(file.contains(QStringLiteral("\r\n[HKEY_CURRENT_USER\\Software\\Orvane_TC_Editors\\Common]\r\n"
                                             "\"IniFileName\"=\".\\\\orvane tc editors.ini\"\r\n"
                                             "\"Quote\\\"And\\\\Slash\"=\"C:\\\\Path \\\"with\\\" quotes\\\\\"\r\n"
                                             "@=\"default\"\r\n"
                                             "\"@\"=\"a value named @\"\r\n"
                                             "\"Empty\"=\"\"\r\n")))
        << file.toStdString();
    // Numbers are written as eight hexadecimal digits in lower case, so 10 becomes 0000000a.
    EXPECT_TRUE(file.contains(QStringLiteral("\"Ten\"=dword:0000000a\r\n\"Max\"=dword:ffffffff\r\n")));
    EXPECT_TRUE(file.contains(QStringLiteral("\"Bin\"=hex:00,ff,10,20,7f,80,5a,")));
    EXPECT_TRUE(file.contains(QStringLiteral("\"NoBytes\"=hex:\r\n")));
    EXPECT_TRUE(file.contains(QStringLiteral("\"Exp\"=hex(2):25,00,41,00,50,00")));
    // One, a line break and two make 8 characters; with the terminator that is 9 units of UTF-16,
    // low byte first, or 18 bytes.
    EXPECT_TRUE(file.contains(QStringLiteral("\"Lines\"=hex(1):6f,00,6e,00,65,00,0d,00,0a,00,74,00,77,00,6f,00,00,00\r\n")));
    EXPECT_TRUE(file.contains(QStringLiteral("\r\n[HKEY_LOCAL_MACHINE]\r\n\"AtRoot\"=dword:00000001\r\n")));
    // Byte lists wrap within 80 characters. A quoted string has no way to continue on another
    // line, so the one of 3000 characters is exempt.
    for (const QString& line : file.split(QStringLiteral("\r\n"))) {
        if (!line.startsWith(QStringLiteral("\"Long\"="))) { // a string stays on one line
            EXPECT_LE(line.size(), 80) << line.toStdString();
        }
    }
    EXPECT_TRUE(file.contains(QStringLiteral(",\\\r\n  ")));

    // From here on the answers come from parsing the copy, so a value that was held in memory but
    // saved wrongly is caught.
    reopenFromCopy();
    EXPECT_TRUE(reg::loadError().isEmpty()) << reg::loadError().toStdString();
    EXPECT_EQ(read(kKey, QStringLiteral("IniFileName")).text, QStringLiteral(".\\orvane tc editors.ini"));
    EXPECT_EQ(read(kKey, QStringLiteral("quote\"and\\slash")).text, QStringLiteral("C:\\Path \"with\" quotes\\"));
    EXPECT_EQ(read(kKey, QString()).text, QStringLiteral("default"));
    EXPECT_EQ(read(kKey, QStringLiteral("@")).text, QStringLiteral("a value named @"));
    // The type is checked as well as the text, because an empty string that exists differs from a
    // value that is missing.
    EXPECT_EQ(read(kKey, QStringLiteral("Empty")).type, reg::ValueType::String);
    EXPECT_TRUE(read(kKey, QStringLiteral("Empty")).text.isEmpty());
    EXPECT_EQ(read(kKey, QStringLiteral("Lines")).text, QStringLiteral("one\r\ntwo"));
    // Although the file holds hex(1), the caller sees an ordinary string and cannot tell which
    // form was used.
    EXPECT_EQ(read(kKey, QStringLiteral("Lines")).type, reg::ValueType::String);
    EXPECT_EQ(read(kKey, QStringLiteral("Long")).text, longText);
    EXPECT_EQ(read(kKey, QStringLiteral("Zero")).number, 0u);
    EXPECT_EQ(read(kKey, QStringLiteral("Ten")).type, reg::ValueType::Dword);
    EXPECT_EQ(read(kKey, QStringLiteral("Ten")).number, 10u);
    EXPECT_EQ(read(kKey, QStringLiteral("Max")).number, 0xffffffffu);
    EXPECT_EQ(read(kKey, QStringLiteral("Bin")).type, reg::ValueType::Binary);
    EXPECT_EQ(read(kKey, QStringLiteral("Bin")).bytes, bytes);
    EXPECT_TRUE(read(kKey, QStringLiteral("NoBytes")).bytes.isEmpty());
    EXPECT_EQ(read(kKey, QStringLiteral("Exp")).type, reg::ValueType::ExpandString);
    EXPECT_EQ(read(kKey, QStringLiteral("Exp")).text, QStringLiteral("%APPDATA%\\Ünï")); // not expanded
    EXPECT_EQ(read(weird, QStringLiteral("WERT ÄÖÜ €")).text, QStringLiteral("Größe 😀"));
    EXPECT_EQ(read(weird, QStringLiteral("Nul")).text, withNul); // a character 0 inside is kept
    EXPECT_EQ(read(weird, QStringLiteral("ExpNul")).text, withNul);
    EXPECT_EQ(read(weird, QStringLiteral("EndNul")).text, endsInNul); // only the terminator goes
    // A backslash at the end of a key is tolerated, here on a root name in lower case.
    EXPECT_EQ(read(QStringLiteral("hkey_local_machine\\"), QStringLiteral("atroot")).number, 1u);
    // The order survives the trip through the file, and the default value is listed under the
    // empty name.
    EXPECT_EQ(reg::valueNames(kKey),
              (QStringList{QStringLiteral("IniFileName"), QStringLiteral("Quote\"And\\Slash"), QString(), QStringLiteral("@"),
                           QStringLiteral("Empty"), QStringLiteral("Lines"), QStringLiteral("Long"), QStringLiteral("Zero"),
                           QStringLiteral("Ten"), QStringLiteral("Max"), QStringLiteral("Bin"), QStringLiteral("NoBytes"),
                           QStringLiteral("Exp")}));
    EXPECT_EQ(reg::subkeyNames(QStringLiteral("HKEY_CURRENT_USER\\Software")),
              (QStringList{QStringLiteral("Orvane_TC_Editors"), QStringLiteral("Ünïcode \"quoted\" ключ")}));
    EXPECT_FALSE(reg::queryValue(kKey, QStringLiteral("Missing")).has_value());
    EXPECT_FALSE(reg::queryValue(kKey + QStringLiteral("\\Missing"), QStringLiteral("IniFileName")).has_value());

    // Writing the copy back gives the same text: nothing drifts on a rewrite.
    const QByteArray before = storeBytes();
    // Sets the number it already has. The file must stay the same byte for byte, so parsing and
    // writing have to agree on order, wrapping and escaping.
    ASSERT_TRUE(reg::setValue(kKey, QStringLiteral("Ten"), numberValue(10)).has_value());
    EXPECT_EQ(storeBytes(), before);
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirFirstCase)
{
    ASSERT_TRUE(reg::setValue(QStringLiteral("HKEY_CURRENT_USER\\Software\\MixedCase"), QStringLiteral("ValueName"), numberValue(1)).has_value());
    // Another spelling of key and value must find the existing ones, not add a second pair beside
    // them.
    ASSERT_TRUE(reg::setValue(QStringLiteral("hkey_current_user\\SOFTWARE\\MIXEDCASE"), QStringLiteral("VALUENAME"), textValue(QStringLiteral("two"))).has_value());
    // The lists give back the spelling of the first write, although the second write changed both
    // type and data.
    EXPECT_EQ(reg::subkeyNames(QStringLiteral("HKEY_CURRENT_USER\\software")), QStringList{QStringLiteral("MixedCase")});
    EXPECT_EQ(reg::valueNames(QStringLiteral("HKEY_CURRENT_USER\\Software\\MixedCase")), QStringList{QStringLiteral("ValueName")});
    const auto v = reg::queryValue(QStringLiteral("HKEY_CURRENT_USER\\software\\mixedcase"), QStringLiteral("valuename"));
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->type, reg::ValueType::String); // the type follows the last write
    EXPECT_EQ(v->text, QStringLiteral("two"));
    EXPECT_TRUE(QString::fromUtf8(storeBytes()).contains(QStringLiteral("[HKEY_CURRENT_USER\\Software\\MixedCase]\r\n\"ValueName\"=\"two\"")));
}

TEST_F(RegistryTest, OnlyTheSixRootNames)
{
    // One root is given in lower case, as these names ignore case too.
    for (const char* root : {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "hkey_local_machine", "HKEY_USERS",
                             "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"}) {
        const QString key = QString::fromUtf8(root) + QStringLiteral("\\Test");
        EXPECT_TRUE(reg::isRootName(QString::fromUtf8(root)));
        EXPECT_TRUE(reg::setValue(key, QStringLiteral("v"), numberValue(7)).has_value()) << root;
        EXPECT_EQ(read(key, QStringLiteral("v")).number, 7u) << root;
    }
    // Near misses: the short form HKCU, one letter too many, a path without a root, an empty key,
    // and a leading backslash, which makes the first component empty.
    for (const char* bad : {"HKCU\\Software", "HKEY_CURRENT_USERS\\Software", "Software\\Orvane", "", "\\HKEY_CURRENT_USER"}) {
        const QString key = QString::fromUtf8(bad);
        EXPECT_FALSE(reg::isRootName(key.section(QLatin1Char('\\'), 0, 0))) << bad;
        // The writing calls must fail with a message, while the reading calls that follow simply
        // report that nothing is there.
        const platform::Result<> r = reg::setValue(key, QStringLiteral("v"), numberValue(1));
        EXPECT_FALSE(r.has_value()) << bad;
        EXPECT_FALSE(r.error().isEmpty());
        EXPECT_FALSE(reg::createKey(key).has_value()) << bad;
        EXPECT_FALSE(reg::keyExists(key)) << bad;
        EXPECT_FALSE(reg::queryValue(key, QStringLiteral("v")).has_value()) << bad;
    }
    // Two backslashes in a row would make a key with an empty name.
    EXPECT_FALSE(reg::setValue(QStringLiteral("HKEY_CURRENT_USER\\a\\\\b"), QStringLiteral("v"), numberValue(1)).has_value());
    // A line break in a name would split its entry in the file in two. Names have no byte form to
    // fall back on, unlike string data, so it is refused.
    EXPECT_FALSE(reg::setValue(kKey, QStringLiteral("line\nbreak"), numberValue(1)).has_value());
    EXPECT_TRUE(reg::keyExists(QStringLiteral("HKEY_USERS")));
}

TEST_F(RegistryTest, CreateDeleteValueAndDeleteKeyWithSubkeys)
{
    const QString base = QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes\\.mnu");
    // Creates the keys in between too, as the next check on Shell shows.
    ASSERT_TRUE(reg::createKey(base + QStringLiteral("\\shell\\open\\command")).has_value());
    EXPECT_TRUE(reg::keyExists(base + QStringLiteral("\\Shell")));
    EXPECT_TRUE(reg::valueNames(base).isEmpty());
    ASSERT_TRUE(reg::setValue(base + QStringLiteral("\\shell\\open\\command"), QString(), textValue(QStringLiteral("\"/usr/bin/drusk\" \"%1\""))).has_value());
    ASSERT_TRUE(reg::setValue(base, QString(), textValue(QStringLiteral("Drusk.Menu"))).has_value());
    // This name begins with the same text as .mnu but is a separate key. Deletion must take .mnu
    // and what lies below it, not whatever starts with those letters.
    ASSERT_TRUE(reg::setValue(QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes\\.mnuX"), QStringLiteral("keep"), numberValue(1)).has_value());

    ASSERT_TRUE(reg::deleteValue(base, QString()).has_value());
    EXPECT_FALSE(reg::queryValue(base, QString()).has_value());
    // Deleting something absent is an error, so a caller learns that nothing was removed; the
    // repeated deleteKey below behaves the same.
    EXPECT_FALSE(reg::deleteValue(base, QString()).has_value()); // already gone

    const platform::Result<> r = reg::deleteKey(QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\classes\\.MNU"));
    ASSERT_TRUE(r.has_value()) << r.error().toStdString();
    EXPECT_FALSE(reg::keyExists(base));
    EXPECT_FALSE(reg::keyExists(base + QStringLiteral("\\shell\\open\\command")));
    EXPECT_FALSE(reg::deleteKey(base).has_value());
    // A root key cannot be deleted.
    EXPECT_FALSE(reg::deleteKey(QStringLiteral("HKEY_CURRENT_USER")).has_value());
    EXPECT_TRUE(reg::flush().has_value());

    reopenFromCopy();
    EXPECT_FALSE(reg::keyExists(base));
    // The backslash at the end limits the search to keys below .mnu, since .mnuX rightly stays in
    // the file.
    EXPECT_FALSE(QString::fromUtf8(storeBytes()).contains(QStringLiteral(".mnu\\")));
    EXPECT_EQ(reg::subkeyNames(QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes")), QStringList{QStringLiteral(".mnuX")});
    // Keys without values persist too.
    ASSERT_TRUE(reg::createKey(QStringLiteral("HKEY_CURRENT_USER\\Empty\\Inner")).has_value());
    // The key was created in the first copy. This second copy is made from that one, so it
    // contains the new key.
    reopenFromCopy();
    EXPECT_TRUE(reg::keyExists(QStringLiteral("HKEY_CURRENT_USER\\Empty\\Inner")));
}

TEST_F(RegistryTest, ReadsARegeditUtf16File)
{
    // The sample mixes what such exports may hold: a comment, a root in lower case, byte lists
    // over several lines, a type without special handling, and two kinds of removal. "Gone"=-
    // takes back the value set a line earlier, and a key with a leading minus removes that key
    // with its subkeys, after which values listed under it belong nowhere.
    const QString text = QStringLiteral(
        "Windows Registry Editor Version 5.00\r\n"
        "\r\n"
        "; exported\r\n"
        "[hkey_current_user\\Control Panel\\Desktop\\WindowMetrics]\r\n"
        "\"ScrollWidth\"=\"-255\"\r\n"
        "\r\n"
        "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage]\r\n"
        "\"ACP\"=\"1251\"\r\n"
        "@=dword:00000010\r\n"
        "\"Path\"=hex(2):25,00,53,00,79,00,73,00,74,00,65,00,6d,00,52,00,6f,00,6f,00,74,\\\r\n"
        "  00,25,00,5c,00,78,00,00,00\r\n"
        "\"Multi\"=hex(7):61,00,00,00,00,00\r\n"
        "\"Raw\"=hex:de,ad,\\\r\n"
        "  be,ef\r\n"
        "\"Gone\"=\"x\"\r\n"
        "\"Gone\"=-\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Removed\\Sub]\r\n"
        "\"a\"=\"b\"\r\n"
        "[-HKEY_CURRENT_USER\\Removed]\r\n"
        "\"ignored\"=\"under a deleted key\"\r\n");
    QStringEncoder enc(QStringEncoder::Utf16LE);
    // The encoder adds no byte order mark by default, so ff fe is put in front by hand; it tells
    // the reader that UTF-16 with the low byte first follows.
    sandbox.writeFile(QStringLiteral("config/registry.reg"), QByteArray("\xff\xfe", 2) + QByteArray(enc(text)));

    EXPECT_TRUE(reg::loadError().isEmpty()) << reg::loadError().toStdString();
    EXPECT_EQ(read(QStringLiteral("HKEY_CURRENT_USER\\Control Panel\\Desktop\\WindowMetrics"), QStringLiteral("scrollwidth")).text,
              QStringLiteral("-255"));
    const QString cp = QStringLiteral("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage");
    EXPECT_EQ(read(cp, QStringLiteral("ACP")).text, QStringLiteral("1251"));
    // dword data is hexadecimal: 00000010 is 16, not 10.
    EXPECT_EQ(read(cp, QString()).number, 16u);
    EXPECT_EQ(read(cp, QStringLiteral("Path")).type, reg::ValueType::ExpandString);
    // The line break falls inside a character: the last t has its byte 74 on one line and its 00
    // on the next. The lines must be joined before bytes are paired into characters.
    EXPECT_EQ(read(cp, QStringLiteral("Path")).text, QStringLiteral("%SystemRoot%\\x"));
    EXPECT_EQ(static_cast<uint32_t>(read(cp, QStringLiteral("Multi")).type), 7u);
    // The length is given because the data contains zero bytes, at which a plain C string would
    // end. Bytes of such a type come back unchanged, terminators included.
    EXPECT_EQ(read(cp, QStringLiteral("Multi")).bytes, QByteArray("a\0\0\0\0\0", 6));
    EXPECT_EQ(read(cp, QStringLiteral("Raw")).bytes, QByteArray::fromHex("deadbeef"));
    EXPECT_FALSE(reg::queryValue(cp, QStringLiteral("Gone")).has_value());
    EXPECT_FALSE(reg::keyExists(QStringLiteral("HKEY_CURRENT_USER\\Removed")));

    // A rewrite keeps the encoding and the value of a type it does not know.
    ASSERT_TRUE(reg::setValue(cp, QStringLiteral("OEMCP"), textValue(QStringLiteral("866"))).has_value());
    const QByteArray after = storeBytes();
    // Checked fatally, because the next step skips two bytes on the assumption that the mark is
    // there.
    ASSERT_TRUE(after.startsWith("\xff\xfe"));
    // Skips the two bytes of the mark and halves the rest, since the length counts units of two
    // bytes: a file of 102 bytes holds 50.
    const QString afterText = QString::fromUtf16(reinterpret_cast<const char16_t*>(after.constData() + 2), (after.size() - 2) / 2);
    EXPECT_TRUE(afterText.contains(QStringLiteral("\"Multi\"=hex(7):61,00,00,00,00,00\r\n"))) << afterText.toStdString();
    EXPECT_TRUE(afterText.contains(QStringLiteral("\"OEMCP\"=\"866\"\r\n")));
    reopenFromCopy();
    EXPECT_EQ(read(cp, QStringLiteral("acp")).text, QStringLiteral("1251"));
}

TEST_F(RegistryTest, DamagedFileIsReportedAndKeptBeforeARewrite)
{
    const QByteArray damaged =
        "Windows Registry Editor Version 5.00\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\A]\r\n"
        "\"Before\"=\"ok\"\r\n"
        "\"Broken\"=dword:xyz\r\n"
        "\r\n"
        "[HKCU\\Software\\Bad]\r\n"
        "\"UnderBadKey\"=\"lost\"\r\n"
        "[HKEY_CURRENT_USER\\Software\\B]\r\n"
        "\"After\"=\"ok too\"\r\n"
        "\"Cut\"=hex:01,02,\\\r\n"            // continued by nothing
        "[HKEY_CURRENT_USER\\Software\\C]\r\n"
        "\"InC\"=\"c\"\r\n";
    sandbox.writeFile(QStringLiteral("config/registry.reg"), damaged);
    const QString error = reg::loadError();
    EXPECT_TRUE(error.contains(sandbox.registryFile())) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("line 5"))) << error.toStdString();
    // Good lines on both sides of the bad ones are read.
    EXPECT_EQ(read(QStringLiteral("HKEY_CURRENT_USER\\Software\\A"), QStringLiteral("Before")).text, QStringLiteral("ok"));
    EXPECT_EQ(read(QStringLiteral("HKEY_CURRENT_USER\\Software\\B"), QStringLiteral("After")).text, QStringLiteral("ok too"));
    // A value under a refused key must not slip into the key before it, which is A.
    EXPECT_FALSE(reg::queryValue(QStringLiteral("HKEY_CURRENT_USER\\Software\\A"), QStringLiteral("UnderBadKey")).has_value());
    EXPECT_FALSE(reg::queryValue(QStringLiteral("HKEY_CURRENT_USER\\Software\\B"), QStringLiteral("Cut")).has_value());
    // Cut ends with a continuation mark, yet the next line is a key. It must be read as one and
    // not swallowed by the list, or InC would land in B or vanish.
    EXPECT_EQ(read(QStringLiteral("HKEY_CURRENT_USER\\Software\\C"), QStringLiteral("InC")).text, QStringLiteral("c"));
    EXPECT_TRUE(error.contains(QStringLiteral("2 more lines"))) << error.toStdString();
    EXPECT_EQ(sandbox.readFile(QStringLiteral("config/registry.reg")), damaged); // reading changes nothing
    const auto problem = reg::loadProblem();
    ASSERT_TRUE(problem.has_value());
    EXPECT_TRUE(problem->damaged);
    EXPECT_EQ(problem->file, sandbox.registryFile());
    // Both calls describe the same problem: loadProblem adds the file and a flag to the text that
    // loadError returns.
    EXPECT_EQ(problem->reason, error);

    // Saving writes back just what could be read, so the bad lines would be gone for good. The
    // original is therefore set aside first, byte for byte.
    ASSERT_TRUE(reg::setValue(QStringLiteral("HKEY_CURRENT_USER\\Software\\A"), QStringLiteral("New"), numberValue(1)).has_value());
    const QStringList copies = QDir(sandbox.path(QStringLiteral("config"))).entryList({QStringLiteral("registry.reg.damaged-*")});
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(sandbox.readFile(QStringLiteral("config/") + copies.first()), damaged);
    // After the save the file consists of entries that could be read, so the complaint ends.
    EXPECT_TRUE(reg::loadError().isEmpty());
    EXPECT_FALSE(reg::loadProblem().has_value());
    reopenFromCopy();
    EXPECT_EQ(read(QStringLiteral("HKEY_CURRENT_USER\\Software\\A"), QStringLiteral("Before")).text, QStringLiteral("ok"));
    EXPECT_EQ(read(QStringLiteral("HKEY_CURRENT_USER\\Software\\B"), QStringLiteral("After")).text, QStringLiteral("ok too"));
    EXPECT_EQ(read(QStringLiteral("HKEY_CURRENT_USER\\Software\\A"), QStringLiteral("New")).number, 1u);
}

TEST_F(RegistryTest, FileOfAnotherFormatIsNotTakenApartAndNotLost)
{
    // The first line decides: the key below it looks well formed, but under another header nothing
    // is read from it.
    const QByteArray other = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n\"x\"=\"y\"\r\n";
    sandbox.writeFile(QStringLiteral("config/registry.reg"), other);
    EXPECT_TRUE(reg::loadError().contains(QStringLiteral("line 1"))) << reg::loadError().toStdString();
    EXPECT_FALSE(reg::keyExists(QStringLiteral("HKEY_CURRENT_USER\\Software\\A")));

    // A store that cannot be read at all is never written over.
    const QString dirStore = sandbox.path(QStringLiteral("config/a-folder.reg"));
    // A folder at the store's path can be neither read nor sensibly replaced, whoever runs the
    // test. The variable is pointed at it next.
    QDir().mkpath(dirStore);
    qputenv("ORVANE_REGISTRY_FILE", QFile::encodeName(dirStore));
    EXPECT_FALSE(reg::loadError().isEmpty());
    EXPECT_FALSE(reg::setValue(kKey, QStringLiteral("v"), numberValue(1)).has_value());
    EXPECT_TRUE(QFileInfo(dirStore).isDir());

    // A failed save leaves the file and what reads see as they were.
    qputenv("ORVANE_REGISTRY_FILE", QFile::encodeName(sandbox.registryFile().replace(QStringLiteral("a-folder.reg"), QStringLiteral("registry.reg"))));
    // Arms one failure at the rename step. The line above derives the path from registryFile(),
    // which still names a-folder.reg at this point, hence the replacement of the name.
    platform::failNextAtomicWriteAt(platform::WriteStep::Rename);
    const platform::Result<> r = reg::setValue(kKey, QStringLiteral("v"), numberValue(1));
    EXPECT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().contains(QStringLiteral("registry.reg"))) << r.error().toStdString();
    // The new value must disappear from memory as well, or reads would show something that the
    // file does not have.
    EXPECT_FALSE(reg::queryValue(kKey, QStringLiteral("v")).has_value());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("config/registry.reg")), other);
}

TEST_F(RegistryTest, RemovingFromTheMiddleKeepsOrderAndLookups)
{
    // The placeholder is filled with 0 to 4, giving five subkeys beside the five values.
    const QString keyOf = kKey + QStringLiteral("\\%1");
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(reg::setValue(kKey, QStringLiteral("V%1").arg(i), numberValue(uint32_t(i))).has_value());
        ASSERT_TRUE(reg::createKey(keyOf.arg(i)).has_value());
    }
    // Removing V1 moves V2 to V4 one place forward, so a lookup by remembered position would now
    // return a neighbour. The values equal their numbers, which makes such a slip visible.
    ASSERT_TRUE(reg::deleteValue(kKey, QStringLiteral("v1")).has_value());
    ASSERT_TRUE(reg::deleteKey(keyOf.arg(2)).has_value());
    ASSERT_TRUE(reg::setValue(kKey, QStringLiteral("V1"), numberValue(11)).has_value()); // goes to the end now
    for (int i : {0, 2, 3, 4})
        EXPECT_EQ(read(kKey, QStringLiteral("v%1").arg(i)).number, uint32_t(i)) << i;
    EXPECT_EQ(read(kKey, QStringLiteral("V1")).number, 11u);
    // V1 comes last because it was deleted and set again; an overwrite without deletion would have
    // kept its place.
    EXPECT_EQ(reg::valueNames(kKey), (QStringList{QStringLiteral("V0"), QStringLiteral("V2"), QStringLiteral("V3"),
                                                  QStringLiteral("V4"), QStringLiteral("V1")}));
    // Subkeys close up in the same way: 2 is gone and the others keep their order.
    EXPECT_EQ(reg::subkeyNames(kKey), (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4")}));
    for (int i : {0, 1, 3, 4})
        EXPECT_TRUE(reg::keyExists(keyOf.arg(i))) << i;
    EXPECT_FALSE(reg::keyExists(keyOf.arg(2)));
}

TEST_F(RegistryTest, ReadOnlyStoreIsRefusedNotOverwritten)
{
    ASSERT_TRUE(reg::setValue(kKey, QStringLiteral("Kept"), numberValue(1)).has_value());
    const QByteArray before = storeBytes();
    const QByteArray native = QFile::encodeName(sandbox.registryFile());
    // Replacing a file by rename needs write permission on the folder, not on the file, so this
    // mode would not stop a save by itself. The refusal has to come from the store.
    ASSERT_EQ(::chmod(native.constData(), 0444), 0);

    const platform::Result<> r = reg::setValue(kKey, QStringLiteral("New"), numberValue(2));
    EXPECT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().contains(sandbox.registryFile())) << r.error().toStdString();
    EXPECT_TRUE(r.error().contains(QStringLiteral("read-only"))) << r.error().toStdString();
    EXPECT_FALSE(reg::deleteValue(kKey, QStringLiteral("Kept")).has_value());
    EXPECT_EQ(storeBytes(), before);
    // The refused change must not be visible to reads either, and the refused deletion must leave
    // Kept in place.
    EXPECT_FALSE(reg::queryValue(kKey, QStringLiteral("New")).has_value());
    EXPECT_EQ(read(kKey, QStringLiteral("Kept")).number, 1u);
    EXPECT_TRUE(reg::loadError().isEmpty()); // reading it is fine

    // The refusal is not remembered: once the mode allows writing again, the same call succeeds.
    ASSERT_EQ(::chmod(native.constData(), 0644), 0);
    EXPECT_TRUE(reg::setValue(kKey, QStringLiteral("New"), numberValue(2)).has_value());
}

TEST_F(RegistryTest, ChangesByAnotherWriterAreSeenAndKept)
{
    ASSERT_TRUE(reg::setValue(kKey, QStringLiteral("Mine"), numberValue(1)).has_value());
    // This read lets the store remember the file's content, which the next steps then make out of
    // date.
    EXPECT_EQ(read(kKey, QStringLiteral("Mine")).number, 1u);

    // Another program replaces the file; the next read sees its change, and
    // the next write keeps it.
    QByteArray file = storeBytes();
    // Changes one value and adds another, so the checks cover both a stale value and a lost one.
    file.replace("\"Mine\"=dword:00000001", "\"Mine\"=dword:00000002\r\n\"Theirs\"=\"t\"");
    sandbox.writeFile(QStringLiteral("config/registry.reg"), file);
    EXPECT_EQ(read(kKey, QStringLiteral("Mine")).number, 2u);
    // A save must start from the file as it is now. Writing out the content remembered from before
    // would drop Theirs.
    ASSERT_TRUE(reg::setValue(kKey, QStringLiteral("Third"), numberValue(3)).has_value());
    reopenFromCopy();
    EXPECT_EQ(read(kKey, QStringLiteral("Theirs")).text, QStringLiteral("t"));
    EXPECT_EQ(read(kKey, QStringLiteral("Third")).number, 3u);

    // A different store file named by the environment is used at once.
    qputenv("ORVANE_REGISTRY_FILE", QFile::encodeName(sandbox.path(QStringLiteral("other.reg"))));
    // other.reg does not exist, so the store is empty and nothing from the previous file shows
    // through.
    EXPECT_FALSE(reg::keyExists(kKey));
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing)
{
    // Done before the fork, so both children find the key in place and compete over its values.
    ASSERT_TRUE(reg::createKey(kKey).has_value());
    constexpr int kEach = 60;
    // A pipe that carries no data: the children wait on its reading end until the writing ends are
    // closed.
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(gate[1]);
            char c;
            // A read of 0 means the end of the pipe and ends the wait; a negative result, as after
            // a signal, tries again. The end is not seen while a writing end is open, so a child
            // closes its own copy first. The two colons pick the system call over the helper
            // read() above.
            while (::read(gate[0], &c, 1) < 0) {
            } // both start together when the gate closes
            bool ok = true;
            // The call stands before && ok, so that it is still made after an earlier failure.
            // _exit then leaves without running the parent's cleanup or test reporting in the
            // child.
            for (int i = 0; i < kEach; ++i)
                ok = reg::setValue(kKey, QStringLiteral("p%1_%2").arg(p).arg(i), numberValue(static_cast<uint32_t>(i))).has_value() && ok;
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    // The parent has just closed its writing end, which releases both children. A child that
    // crashed fails the check below as surely as one that reported a failed write.
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // 2 × 60 = 120 names. If one process could save between the other's read and write, its value
    // would be overwritten and the count would fall short.
    EXPECT_EQ(reg::valueNames(kKey).size(), 2 * kEach);
    EXPECT_EQ(read(kKey, QStringLiteral("P1_59")).number, 59u);
}

} // namespace
