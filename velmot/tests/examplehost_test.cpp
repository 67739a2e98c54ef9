// The example host shows pictures: its bars refer only to icons of its own
// icon library, built from the suite's theme, and Velmot on the example
// draws every button from it, none as the broken-link picture.
#include "velmot/tests/VelmotFixture.h"

#include "platform/icons/iconfile.h"

#include <QDir>
#include <QRegularExpression>

namespace {

using velmot::test::VelmotWindowTest;

// An unreadable file gives an empty array instead of failing here, so it is left to the callers'
// checks to notice.
QByteArray ReadLibrary()
{
    QFile file(QStringLiteral(ORVANE_EXAMPLE_ICON_LIBRARY));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ExampleHost, ItsBarsReferOnlyToIconsThatExist)
{
    platform::IconFile library;
    ASSERT_TRUE(library.openBytes(ReadLibrary(), QStringLiteral("wcmicons.dll")).has_value());
    // Velmot's own references into the host's library: new buttons, sub-bars, the way back.
    for (const int index : {0, 14, 15})
        EXPECT_TRUE(library.images(index).has_value()) << index;

    // Anchored at both ends with one run of digits captured: "%commander_path%\wcmicons.dll,15"
    // matches and yields 15, while a negative resource id or a reference without an index fails
    // the test.
    static const QRegularExpression reference(QStringLiteral("^%COMMANDER_PATH%\\\\WCMICONS\\.DLL,([0-9]+)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QDir host(QStringLiteral(ORVANE_SOURCE_TREE "/examples/host"));
    const QStringList bars = host.entryList({QStringLiteral("*.bar")}, QDir::Files);
    ASSERT_FALSE(bars.isEmpty());
    int references = 0;
    for (const QString& name : bars) {
        QFile file(host.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        for (const QString& line : QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"))) {
            // The final dot demands a character after the equals sign, so an empty "button3=" is
            // skipped rather than reported as a foreign icon.
            static const QRegularExpression icon(QStringLiteral("^button[0-9]+=."), QRegularExpression::CaseInsensitiveOption);
            if (!icon.match(line).hasMatch())
                continue;
            const QString value = line.mid(line.indexOf(QLatin1Char('=')) + 1);
            SCOPED_TRACE((name + QStringLiteral(": ") + line).toStdString());
            const QRegularExpressionMatch m = reference.match(value);
            ASSERT_TRUE(m.hasMatch()) << "an icon outside the example's library";
            const int index = m.captured(1).toInt();
            EXPECT_LT(index, library.count());
            EXPECT_TRUE(library.images(index).has_value());
            ++references;
        }
    }
    // Keeps the test from passing on bars in which no icon line was recognised; at least six must
    // have been checked.
    EXPECT_GT(references, 5);
}

TEST_F(VelmotWindowTest, TheExampleHostShowsNoBrokenPictures)
{
    put("TC\\wcmicons.dll", ReadLibrary());
    velmot::frmMain& w = start();
    // Expanded first so that the loop also meets the items inside sub-bars.
    w.mnuViewExpandAll_Click();
    int buttons = 0;
    for (const platform::ui::Node& node : w.TreeView1->nodes()) {
        if (node->tag().toString() != velmot::TagButton && node->tag().toString() != velmot::TagSubBar)
            continue;
        ++buttons;
        EXPECT_NE(node->image().toString(), "i8") << node->text().toStdString();
        // Stricter than the check above: keys with "k" name pictures taken from files, so a button
        // showing any of the built-in "i" pictures fails too, not just one showing i8.
        EXPECT_TRUE(node->image().toString().startsWith("k")) << node->text().toStdString();
    }
    EXPECT_GT(buttons, 8);
}

} // namespace
