/*
 * Checks cRegistry against registry content that the tests write and inspect through
 * platform::registry, so what the class reads, writes and deletes is confirmed by a second route.
 * The fixture puts a marker text into the global DataNotFoundString before each test, and
 * ReadValue answers with that text when it has nothing it can return. Writing and deleting report
 * refusal through their bool result instead. The tests work mostly below one key and step outside
 * it to show that neighbouring keys and roots stay untouched.
 */
#include "common/cRegistry.h"
#include "common/globals.h"
#include "common/tests/printers.h"
#include "platform/core/registry.h"
#include "testsupport/registryvalues.h"
#include "testsupport/sandbox.h"

#include <gtest/gtest.h>

namespace {

using orvane::test::SandboxTest;
using orvane::test::binaryValue;
using orvane::test::numberValue;
using orvane::test::textValue;
namespace reg = platform::registry;

// The root name is written in full because the tests expect the short form "HKCU" to be refused.
const QString kKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Orvane_TC_Editors\\Test");

class cRegistryTest : public SandboxTest {
protected:
    // The marker is a global, so TearDown clears it again and later tests in the same program do
    // not inherit it.
    void SetUp() override { DataNotFoundString = QStringLiteral("ABCDEF123456abcdef"); }
    void TearDown() override { DataNotFoundString.clear(); }
};

TEST_F(cRegistryTest, ReadValueOverTheStore)
{
    const QString longText(3000, QLatin1Char('x'));
    const reg::Value binary = binaryValue(QByteArray("\x01\x02\x03", 3));
    const QString hklm = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Orvane_TC_Editors\\Common");
    ASSERT_TRUE(reg::setValue(kKey, "Text", textValue("C:\\Totalcmd")));
    ASSERT_TRUE(reg::setValue(kKey, "Expand", textValue("%COMMANDER_PATH%\\wincmd.ini", reg::ValueType::ExpandString)));
    ASSERT_TRUE(reg::setValue(kKey, "Number", numberValue(42)));
    // All 32 bits are set, which read as a signed number is -1.
    ASSERT_TRUE(reg::setValue(kKey, "Negative", numberValue(0xFFFFFFFF)));
    ASSERT_TRUE(reg::setValue(kKey, "Binary", binary));
    ASSERT_TRUE(reg::setValue(kKey, "Long", textValue(longText)));
    ASSERT_TRUE(reg::setValue(kKey, "Empty", textValue("")));
    // The text carries its own null at the end, four characters in all, and must come back as the
    // three letters.
    ASSERT_TRUE(reg::setValue(kKey, "Terminated", textValue(QStringLiteral("abc") + QChar(0))));
    ASSERT_TRUE(reg::setValue(kKey, "", textValue("default value")));
    ASSERT_TRUE(reg::setValue(hklm, "InstallDir", textValue("C:\\Program Files\\TC")));

    // Spelled out instead of read from DataNotFoundString, so these rows fail if the global has
    // lost its text.
    const QVariant marker = QStringLiteral("ABCDEF123456abcdef");
    struct Row {
        const char* what;
        QString path;
        QString name;
        QVariant expected;
    };
    const std::vector<Row> rows = {
        {"text", kKey, "Text", QStringLiteral("C:\\Totalcmd")},
        {"expandable text, nothing expanded", kKey, "Expand", QStringLiteral("%COMMANDER_PATH%\\wincmd.ini")},
        {"number", kKey, "Number", 42},
        {"number is signed", kKey, "Negative", -1},
        {"binary: the marker", kKey, "Binary", marker},
        {"longer than the first query's room", kKey, "Long", longText},
        {"empty text is not missing", kKey, "Empty", QString()},
        {"a stored terminator is dropped", kKey, "Terminated", QStringLiteral("abc")},
        {"default value", kKey, "", QStringLiteral("default value")},
        {"value names ignore case", kKey, "TEXT", QStringLiteral("C:\\Totalcmd")},
        {"root name in small letters", "hkey_current_user\\Software\\Orvane_TC_Editors\\Test", "Text",
         QStringLiteral("C:\\Totalcmd")},
        {"local machine reads for every user", hklm, "InstallDir", QStringLiteral("C:\\Program Files\\TC")},
        {"missing value: the marker", kKey, "Nothing", marker},
        {"missing key: the marker", kKey + "\\Missing", "Text", marker},
        {"short root name: the marker", "HKCU\\Software\\Orvane_TC_Editors\\Test", "Text", marker},
        {"no backslash: the marker", "HKEY_CURRENT_USER", "Text", marker},
    };
    cRegistry registry;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QVariant value = registry.ReadValue(row.path, row.name);
        // Variants of different numeric types can compare equal, an int 42 and an unsigned 42 for
        // instance, so the type is checked apart from the value.
        EXPECT_EQ(value.typeId(), row.expected.typeId());
        EXPECT_EQ(value, row.expected);
    }
}

TEST_F(cRegistryTest, WriteValueCreatesTheKeyAndStoresTextOrNumber)
{
    struct Row {
        const char* what;
        QVariant value;
        int type;
        reg::ValueType storedType;
        QString storedText;
        // A row fills either storedText or storedNumber; storedType decides which of them is
        // compared.
        uint32_t storedNumber;
    };
    // Type 4 stores a 32-bit number: blanks around the digits are ignored, and -5 becomes
    // 4294967296 - 5 = 0xFFFFFFFB. Text that gives no fitting number stores 0 and the write still
    // succeeds.
    const std::vector<Row> rows = {
        {"type 1 text", QStringLiteral(".\\orvane tc editors.ini"), 1, reg::ValueType::String,
         ".\\orvane tc editors.ini", 0},
        {"other type: text as well", QStringLiteral("Version 1.00"), 0, reg::ValueType::String, "Version 1.00", 0},
        {"type 4 from text", QStringLiteral(" 40 "), 4, reg::ValueType::Dword, "", 40},
        {"type 4 from a number", -5, 4, reg::ValueType::Dword, "", 0xFFFFFFFBu},
        {"type 4, not a number: 0", QStringLiteral("forty"), 4, reg::ValueType::Dword, "", 0},
        {"type 4, out of range: 0", QStringLiteral("99999999999"), 4, reg::ValueType::Dword, "", 0},
    };
    cRegistry registry;
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row gets a key of its own, New0 to New5, with two missing levels that WriteValue
        // has to create.
        const QString key = kKey + QStringLiteral("\\New%1\\Deeper").arg(n++);
        ASSERT_FALSE(reg::keyExists(key));
        ASSERT_TRUE(registry.WriteValue(key, "Value", row.value, row.type));
        const auto stored = reg::queryValue(key, "Value");
        // Stops here if nothing was stored, since the checks below dereference the result.
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->type, row.storedType);
        if (row.storedType == reg::ValueType::Dword) {
            EXPECT_EQ(stored->number, row.storedNumber);
        } else {
            EXPECT_EQ(stored->text, row.storedText);
        }
        // What was written reads back unchanged.
        if (row.type != 4) {
            EXPECT_EQ(registry.ReadValue(key, "Value"), row.value);
        }
    }
    // New3 belongs to the fourth row, as n starts at 0. Its stored 0xFFFFFFFB must read back as a
    // signed -5.
    EXPECT_EQ(registry.ReadValue(kKey + "\\New3\\Deeper", "Value"), QVariant(-5));

    EXPECT_FALSE(registry.WriteValue("HKCU\\Software\\Orvane", "Value", "x", 1));
    // Looks under the full root name, to show that the refused short name was not quietly taken as
    // its alias.
    EXPECT_FALSE(reg::keyExists("HKEY_CURRENT_USER\\Software\\Orvane"));
}

TEST_F(cRegistryTest, DeletekeyRemovesTheKeyButNeverARoot)
{
    // The value sits two levels below kKey, so deleting kKey has to take a whole tree with it.
    ASSERT_TRUE(reg::setValue(kKey + "\\Shell\\Open", "Command", textValue("drusk \"%1\"")));
    ASSERT_TRUE(reg::setValue("HKEY_CURRENT_USER\\Software\\Other", "Keep", textValue("1")));
    cRegistry registry;

    // A root is refused both with an empty subkey after the backslash and with no backslash at
    // all; the short root name is refused as well. The tree must still stand after these three
    // calls.
    EXPECT_FALSE(registry.Deletekey("HKEY_CURRENT_USER\\"));
    EXPECT_FALSE(registry.Deletekey("HKEY_CURRENT_USER"));
    EXPECT_FALSE(registry.Deletekey("HKCU\\Software\\Orvane_TC_Editors\\Test"));
    EXPECT_TRUE(reg::keyExists(kKey + "\\Shell\\Open"));

    EXPECT_TRUE(registry.Deletekey(kKey));
    EXPECT_FALSE(reg::keyExists(kKey));
    EXPECT_EQ(registry.ReadValue(kKey + "\\Shell\\Open", "Command"), QVariant(DataNotFoundString));
    EXPECT_TRUE(reg::keyExists("HKEY_CURRENT_USER\\Software\\Other"));
}

} // namespace
