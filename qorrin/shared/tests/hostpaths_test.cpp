/*
 * Checks path contraction on a table of paths with the host folder set to C:\TC\, then once with
 * no host folder known. Both inputs are process-wide globals, so the test saves them first and
 * puts them back last.
 */
#include "common/globals.h"
#include "common/tests/printers.h"
#include "qorrin/shared/mHostPaths.h"

#include <gtest/gtest.h>

namespace {

// Paths under the host folder take the host's variable whatever
// UnExpandPaths says; others, and every path while no host is known, stay.
TEST(ContractHostPath, ALeadingHostFolderBecomesTheVariable)
{
    const QString saved = CommanderPath;
    const QString savedUnExpand = QString::number(UnExpandPaths);
    CommanderPath = QStringLiteral("C:\\TC\\");
    UnExpandPaths = 0;
    struct Row {
        const char* path;
        const char* expected;
    };
    // The near misses matter most: "C:\TCX\a" differs from "C:\TC\" at its sixth character and
    // stays, while "C:\TC" matches once its backslash is added.
    const Row rows[] = {
        {"c:\\tc\\wcmicons.dll", "%Commander_Path%\\wcmicons.dll"},
        {"C:\\TC", "%Commander_Path%"},
        {"C:\\TC\\", "%Commander_Path%\\"},
        {"C:\\TC\\Plugins\\wfx", "%Commander_Path%\\Plugins\\wfx"},
        {"C:\\TCX\\a", "C:\\TCX\\a"},
        {"D:\\TC\\a", "D:\\TC\\a"},
        {"C:\\T", "C:\\T"},
        {"", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(qorrin::ContractHostPath(QString::fromLatin1(row.path)), QString::fromLatin1(row.expected)) << row.path;

    CommanderPath = DataNotFoundString;
    EXPECT_EQ(qorrin::ContractHostPath("C:\\TC\\x"), "C:\\TC\\x");
    CommanderPath = saved;
    UnExpandPaths = savedUnExpand.toInt();
}

} // namespace
