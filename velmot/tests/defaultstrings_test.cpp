/*
 * Checks the built-in text table twice: fixed ids against their expected texts, then ids collected
 * by regular expression from the window's source files, which are read from disk when the test
 * runs.
 */
#include "velmot/cDefaultStrings.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

TEST(VelmotTexts, StoredTextsAndUnknownIds)
{
    const velmot::cDefaultStrings texts;
    // Adding or removing a row in the table fails here until this number is changed with it.
    EXPECT_EQ(texts.RowCount(), 226);
    EXPECT_EQ(texts.GetDefaultString(2003), QStringLiteral("Button %i"));
    EXPECT_EQ(texts.GetDefaultString(2153), QStringLiteral("Cannot find linked button bar \"%s\""));
    EXPECT_EQ(texts.GetDefaultString(3601), QStringLiteral("?  as the first parameter: invokes dialog to enter parameters"));
    EXPECT_EQ(texts.GetDefaultString(2002), QStringLiteral("Change with Orvane TC Velmot"));
    for (int id : {0, 102, 999, 4000, -1})
        EXPECT_EQ(texts.GetDefaultString(id), QString()) << id;
}

// Every text id the window's code names has its row.
TEST(VelmotTexts, EveryIdInUseHasARow)
{
    const velmot::cDefaultStrings texts;
    // Group 1 of each pattern must be the id, as the loop below reads captured(1):
    // GetResourceString(2151) gives 2151. The bare QStringLiteral pattern takes any quoted number
    // of three or four digits for an id.
    const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral(R"re(GetResourceString\((\d+)\))re")),
        QRegularExpression(QStringLiteral(R"re(Item\([a-zA-Z]+, "\w+", (\d+))re")),
        QRegularExpression(QStringLiteral(R"re(Caption\(\w+, "\w+", (\d+)\))re")),
        QRegularExpression(QStringLiteral(R"re(check\("\w+", (\d+),)re")),
        QRegularExpression(QStringLiteral(R"re(QStringLiteral\("(\d{3,4})"\))re")),
        QRegularExpression(QStringLiteral(R"re([a-z],[05],\d+,(\d+),1)re")),
    };
    int seen = 0;
    for (const char* name : {"frmMain.cpp", "frmMainDocument.cpp", "frmMainView.cpp"}) {
        QFile file(QStringLiteral(ORVANE_VELMOT_SOURCE "/") + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QString code = QString::fromUtf8(file.readAll());
        for (const QRegularExpression& pattern : patterns)
            for (auto it = pattern.globalMatch(code); it.hasNext();) {
                const int id = it.next().captured(1).toInt();
                ++seen;
                EXPECT_FALSE(texts.GetDefaultString(id).isEmpty()) << name << " " << id;
            }
    }
    // Counts matches, repeats included; without this floor, patterns that stopped matching the
    // sources would let the test pass with nothing checked.
    EXPECT_GT(seen, 60);
}

} // namespace
