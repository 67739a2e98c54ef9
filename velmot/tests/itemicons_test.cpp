/*
 * Checks how velmot::cItemIcons turns an icon reference or a command into a picture key, and that
 * the picture stored under that key is the right one. The helpers build icon files and libraries
 * of plain colours in memory, so one centre pixel tells which icon was loaded. SetUp writes these
 * into the sandbox and sets the global icon settings, which cItemIcons works from; TearDown puts
 * those settings back. Tests that look at pictures call ClearfrmMainIcons first, since it fills
 * the tree and button bar image lists that later lookups add to.
 */
#include "testsupport/editor/SuiteSettingsTest.h"
#include "common/cRegistry.h"
#include "common/tests/printers.h"
#include "platform/icons/resourcewriter.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/toolbar.h"
#include "velmot/mCommandResolution.h"
#include "velmot/mItemIcons.h"
#include "velmot/mProgramSettings.h"

#include <QGuiApplication>
#include <QPainter>
#include <QStyleHints>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

using velmot::cItemIcons;

QImage Filled(int side, QRgb colour)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// An icon file (type 1) of one 32-pixel picture.
QByteArray IcoOf(QRgb colour)
{
    // The picture data starts at offset 22: 6 bytes of file header plus one 16-byte directory
    // entry. Adding a second entry would move that offset.
    const QByteArray dib = platform::encodeDib32(Filled(32, colour));
    QByteArray b;
    platform::put16(b, 0);
    platform::put16(b, 1);
    platform::put16(b, 1);
    b.append(char(32)).append(char(32)).append(char(0)).append(char(0));
    platform::put16(b, 1);
    platform::put16(b, 32);
    platform::put32(b, quint32(dib.size()));
    platform::put32(b, 22);
    return b + dib;
}

// A library or program whose icons are plain pictures of these colours; a
// console program when console is set, else a Windows program.
QByteArray PeWithIcons(const QList<QRgb>& colours, bool console = false)
{
    // Type 3 holds the pictures and type 14 the group that ties the 16 and 32 pixel sizes
    // together. Group ids start at 1 and picture ids derive from them, so the second colour gets
    // group 2 with pictures 20 and 21, and no two pictures share an id.
    QList<platform::PeResource> resources;
    for (int i = 0; i < colours.size(); ++i) {
        const quint16 id = quint16(i + 1);
        const QByteArray dib16 = platform::encodeDib32(Filled(16, colours[i]));
        const QByteArray dib32 = platform::encodeDib32(Filled(32, colours[i]));
        resources.append({3, {}, quint16(id * 10), 0, dib16});
        resources.append({3, {}, quint16(id * 10 + 1), 0, dib32});
        resources.append({14, {}, id, 0,
                          platform::groupIconDirectory({{quint16(id * 10), dib16, 16, 16, 32},
                                                        {quint16(id * 10 + 1), dib32, 32, 32, 32}})});
    }
    QByteArray pe = platform::writePeResourceLibrary(resources, false);
    // Offset 0x3c holds the position of the PE header; 24 bytes of signature and file header
    // follow, and the subsystem field lies 68 bytes into the optional header. The value 3 marks a
    // console program.
    if (console)
        platform::set16(pe, qFromLittleEndian<quint32>(pe.constData() + 0x3c) + 24 + 68, 3);
    return pe;
}

constexpr QRgb kRed = 0xffc00000, kGreen = 0xff00a000, kBlue = 0xff0000c0, kYellow = 0xffd0d000;

// Host folder C:\TC\ with a three-icon library; programs, icon files and
// documents in C:\Files\.
class ItemIcons : public orvane::test::SuiteSettingsTest {
protected:
    // The globals are saved before they are changed, as they outlive the test and would otherwise
    // leak into later ones. The base class goes first because the sandbox is used here.
    void SetUp() override
    {
        SuiteSettingsTest::SetUp();
        m_saved = {velmot::ShowFileIcon, velmot::UseDefaultIcons, velmot::IconsSize, velmot::ButtonBarIconsSize};
        m_icons = velmot::UserIcons;
        velmot::ShowFileIcon = 1;
        velmot::UseDefaultIcons = 1;
        velmot::IconsSize = 16;
        velmot::ButtonBarIconsSize = 32;
        velmot::UserIcons.fill(DataNotFoundString);
        CommanderPath = "C:\\TC\\";
        sandbox.writeFile("c/TC/wcmicons.dll", PeWithIcons({kRed, kGreen, kBlue}));
        sandbox.writeFile("c/Files/one.exe", PeWithIcons({kGreen}));
        sandbox.writeFile("c/Files/two.exe", PeWithIcons({kBlue}));
        sandbox.writeFile("c/Files/con1.exe", PeWithIcons({kRed}, true));
        sandbox.writeFile("c/Files/con2.exe", PeWithIcons({}, true));
        sandbox.writeFile("c/Files/a.ico", IcoOf(kYellow));
        sandbox.writeFile("c/Files/b.ico", IcoOf(kBlue));
        sandbox.writeFile("c/Files/readme.txt", "text");
        sandbox.writeFile("c/Files/notes.txt", "text");
        sandbox.writeFile("c/Files/tool.lnk", "not followed");
        sandbox.writeFile("c/Files/README", "text");
        // Comes after CommanderPath is set, since tests expect a bare "wcmicons.dll" to be found
        // in that folder.
        m_resolution.BuildSearchFolders();
    }
    void TearDown() override
    {
        std::tie(velmot::ShowFileIcon, velmot::UseDefaultIcons, velmot::IconsSize, velmot::ButtonBarIconsSize) = m_saved;
        velmot::UserIcons = m_icons;
        SuiteSettingsTest::TearDown();
    }
    static QRgb Centre(const platform::ui::ImageList* list, const QString& key)
    {
        const QImage image = list->picture(key).toImage();
        return image.pixel(image.width() / 2, image.height() / 2);
    }
    // Both sides are brought to one pixel format first, because QImage also counts images of
    // different formats as unequal.
    static bool SamePicture(const QPixmap& a, const QPixmap& b)
    {
        return a.toImage().convertToFormat(QImage::Format_ARGB32) == b.toImage().convertToFormat(QImage::Format_ARGB32);
    }

    velmot::cCommandResolution m_resolution;
    platform::ui::TreeView tree;

private:
    // The order must match both the list in SetUp and the std::tie in TearDown: all four are plain
    // ints, so a swap would compile and restore the wrong settings.
    std::tuple<int, int, int, int> m_saved;
    std::array<QString, 8> m_icons;
};

TEST_F(ItemIcons, ImageKeysOfReferencesAndFiles)
{
    cItemIcons icons(m_resolution);
    icons.ClearfrmMainIcons(&tree, nullptr);
    const platform::ui::Node item = tree.add({}, platform::ui::Relation::Last, "k1", "item", "i6");
    struct Row {
        const char* reference;
        QString key;  // DataNotFoundString: the shared picture of other programs
        QRgb centre;  // of the 32-pixel picture; 0: not checked
    };
    const QString marker = DataNotFoundString;
    // The order of the rows matters. Icon files and shortcuts draw on one running number, so a.ico
    // gets 1, b.ico 2 and tool.lnk 3, and readme.txt has to come before the other text files that
    // reuse its picture. An index counts from 0 but a negative number is a resource id: ",2" and
    // ",-3" both reach the third, blue icon, under separate keys.
    const Row rows[] = {
        {"wcmicons.dll,1", "kc:\\tc\\wcmicons.dll|1", kGreen}, // found in the host folder
        {"wcmicons.dll", "kc:\\tc\\wcmicons.dll|0", kRed},     // a library without index: icon 0
        {"C:\\TC\\WCMICONS.DLL,-3", "kc:\\tc\\wcmicons.dll|-3", kBlue}, // a resource id
        {"wcmicons.dll,2x", "kc:\\tc\\wcmicons.dll|2", kBlue},  // the number the index begins with
        {"wcmicons.dll,7", "i8", 0},                            // no such icon
        {"missing.dll,1", "i8", 0},
        {"C:\\Files\\missing.exe", "i8", 0},
        {"C:\\Files\\con1.exe", "kc:\\files\\con1.exe|0", kRed}, // a program's own icon by reference
        {"C:\\Files\\readme.txt", "ktxt", 0},
        {"C:\\Files\\notes.txt", "ktxt", 0}, // shared: no second picture
        {"C:\\Files\\gone.txt", "ktxt", 0},
        {"C:\\Files\\README", "k", 0},
        {"C:\\Files\\a.ico", "kico1", kYellow}, // every icon file its own
        {"C:\\Files\\b.ico", "kico2", kBlue},
        {"C:\\Files\\tool.lnk", "k3tool.lnk", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reference);
        const int before = icons.ilsTreeView->count();
        // The command cm_x would give i5 by its kind, yet no row expects that: with ShowFileIcon
        // on, the reference decides.
        ASSERT_TRUE(icons.SetItemImage(item, row.reference, "cm_x").has_value());
        EXPECT_EQ(item->image().toString(), row.key);
        if (row.centre) {
            EXPECT_EQ(Centre(icons.ilsButtonBar, row.key), row.centre);
            EXPECT_EQ(Centre(icons.ilsTreeView, row.key), row.centre);
        }
        // A "k" key adds one picture, except for the two text files that find "ktxt" already
        // there. i8 is among the built-in pictures, so failed references add nothing.
        const bool isNew = row.key.startsWith('k') && QString(row.reference) != "C:\\Files\\notes.txt" &&
                           QString(row.reference) != "C:\\Files\\gone.txt";
        EXPECT_EQ(icons.ilsTreeView->count(), before + (isNew ? 1 : 0));
        // Both lists must grow together, as one key is looked up in either of them.
        EXPECT_EQ(icons.ilsButtonBar->count(), icons.ilsTreeView->count());
    }
    EXPECT_EQ(icons.ilsButtonBar->imageWidth(), 32);
    EXPECT_EQ(icons.ilsTreeView->imageWidth(), 16);
}

// Two Windows programs get a picture each, from their own icon; console
// programs share one; the counter goes on across clears.
TEST_F(ItemIcons, ProgramsByType)
{
    // Keys here are "k", the running number and the file name in lower case, so One.exe becomes
    // k1one.exe.
    cItemIcons icons(m_resolution);
    icons.ClearfrmMainIcons(&tree, nullptr);
    EXPECT_EQ(icons.GetFileTypeImageKey("C:\\Files\\One.exe"), "k1one.exe");
    EXPECT_EQ(icons.GetFileTypeImageKey("C:\\Files\\two.exe"), "k2two.exe");
    EXPECT_EQ(Centre(icons.ilsButtonBar, "k1one.exe"), kGreen);
    EXPECT_EQ(Centre(icons.ilsButtonBar, "k2two.exe"), kBlue);
    const int count = icons.ilsTreeView->count();
    // con1.exe has a red icon of its own, but by type it gets the shared key, as do a console
    // program without icons and a file that does not exist. The three calls together add a single
    // picture.
    EXPECT_EQ(icons.GetFileTypeImageKey("C:\\Files\\con1.exe"), DataNotFoundString);
    EXPECT_EQ(icons.GetFileTypeImageKey("C:\\Files\\con2.exe"), DataNotFoundString);
    EXPECT_EQ(icons.GetFileTypeImageKey("C:\\Files\\none.exe"), DataNotFoundString);
    EXPECT_EQ(icons.ilsTreeView->count(), count + 1);
    EXPECT_NE(icons.ilsTreeView->picture(DataNotFoundString).toImage().pixel(8, 8), 0u) << "never a blank picture";
    icons.ClearfrmMainIcons(&tree, nullptr);
    EXPECT_EQ(icons.ilsTreeView->count(), 7);
    // The clear dropped the earlier picture of two.exe, so it is loaded again under a new number:
    // 3, as 1 and 2 were used before the clear and the shared programs took none.
    EXPECT_EQ(icons.GetFileTypeImageKey("C:\\Files\\two.exe"), "k3two.exe");
}

// With file icons off the reference is ignored and the command alone picks the picture, regardless
// of case. "cd" counts only with a space after it, so "cdx" falls to i6 like programs, em_
// commands and an empty command.
TEST_F(ItemIcons, KindsWithoutFileIcons)
{
    velmot::ShowFileIcon = 0;
    cItemIcons icons(m_resolution);
    icons.ClearfrmMainIcons(&tree, nullptr);
    const platform::ui::Node item = tree.add({}, platform::ui::Relation::Last, "k1", "item", "i6");
    const std::pair<const char*, const char*> rows[] = {
        {"cm_Copy", "i5"}, {"CM_copy", "i5"}, {"cd c:\\temp", "i7"}, {"CD C:\\", "i7"},
        {"cdx", "i6"},     {"notepad.exe", "i6"}, {"em_x", "i6"},    {"", "i6"},
    };
    for (const auto& [command, key] : rows) {
        ASSERT_TRUE(icons.SetItemImage(item, "wcmicons.dll,1", command).has_value());
        EXPECT_EQ(item->image().toString(), key) << command;
    }
    // Only the seven built-in pictures are left, so wcmicons.dll was never loaded into the list.
    EXPECT_EQ(icons.ilsTreeView->count(), 7);
    // An empty node is reported as an error through the return value.
    EXPECT_FALSE(icons.SetItemImage({}, "", "cm_x").has_value());
}

// User kind pictures where their file loads; the built-in one for a missing
// file and for a file that is no picture. Sizes follow the settings.
TEST_F(ItemIcons, UserIconsAndSizes)
{
    // Slot 4 supplies i5. The next three slots cover the ways a user picture can be unusable: a
    // missing file, a file that is no picture and an empty name.
    velmot::UseDefaultIcons = 0;
    velmot::UserIcons[4] = "C:\\Files\\a.ico";
    velmot::UserIcons[5] = "C:\\Files\\missing.ico";
    velmot::UserIcons[6] = "C:\\Files\\readme.txt";
    velmot::UserIcons[7] = "";
    platform::ui::Toolbar preview;
    cItemIcons icons(m_resolution);
    icons.ClearfrmMainIcons(&tree, &preview);
    EXPECT_EQ(Centre(icons.ilsTreeView, "i5"), kYellow);
    EXPECT_EQ(Centre(icons.ilsButtonBar, "i5"), kYellow);
    for (const char* key : {"i1", "i4", "i9", "i6", "i7", "i8"}) {
        EXPECT_TRUE(SamePicture(icons.ilsTreeView->picture(key), icons.ilsDefault16->picture(key))) << key;
        EXPECT_TRUE(SamePicture(icons.ilsButtonBar->picture(key), icons.ilsDefault32->picture(key))) << key;
    }
    EXPECT_EQ(tree.imageList(), icons.ilsTreeView);
    EXPECT_EQ(preview.imageList(), icons.ilsButtonBar);

    velmot::UseDefaultIcons = 1;
    velmot::IconsSize = 32;
    velmot::ButtonBarIconsSize = 16;
    icons.ClearfrmMainIcons(&tree, &preview);
    EXPECT_EQ(icons.ilsTreeView->imageWidth(), 32);
    EXPECT_EQ(icons.ilsButtonBar->imageWidth(), 16);
    // The sizes are now swapped, and the preview follows the 32-pixel list: that was ilsButtonBar
    // before and is ilsTreeView here.
    EXPECT_EQ(preview.imageList(), icons.ilsTreeView);
    EXPECT_TRUE(SamePicture(icons.ilsTreeView->picture("i5"), icons.ilsDefault32->picture("i5")));
    // The path goes into the key as given, without the folder that SetItemImage puts in after
    // finding the file, yet the icon itself is still found.
    EXPECT_EQ(icons.ExtractItemIcon("wcmicons.dll", 1), "kwcmicons.dll|1");
    EXPECT_EQ(Centre(icons.ilsTreeView, "kwcmicons.dll|1"), kGreen);
}

TEST_F(ItemIcons, ShellSettings)
{
    const cRegistry registry;
    {
        // Nothing has been written to the registry yet, so this covers the fallbacks: type names
        // not found, and Qt's double-click interval turned from milliseconds into seconds.
        cItemIcons icons(m_resolution);
        icons.ReadShellSettings();
        EXPECT_EQ(icons.mstrProgramTypeName, DataNotFoundString);
        EXPECT_EQ(icons.mstrShortcutTypeName, DataNotFoundString);
        EXPECT_FLOAT_EQ(icons.msngDoubleClickTime,
                        float(QGuiApplication::styleHints()->mouseDoubleClickInterval()) / 1000.0f);
    }
    // A type name takes two steps: .exe leads to the class exefile, whose default value is the
    // name. For .lnk only the first step exists, so its name stays not found.
    ASSERT_TRUE(registry.WriteValue("HKEY_CLASSES_ROOT\\.exe", "", "exefile", 1).has_value());
    ASSERT_TRUE(registry.WriteValue("HKEY_CLASSES_ROOT\\exefile", "", "Application", 1).has_value());
    ASSERT_TRUE(registry.WriteValue("HKEY_CLASSES_ROOT\\.lnk", "", "lnkfile", 1).has_value());
    ASSERT_TRUE(registry.WriteValue("HKEY_CURRENT_USER\\Control Panel\\Mouse", "DoubleClickSpeed", "300", 1).has_value());
    cItemIcons icons(m_resolution);
    icons.ReadShellSettings();
    EXPECT_EQ(icons.mstrProgramTypeName, "Application");
    EXPECT_EQ(icons.mstrShortcutTypeName, DataNotFoundString); // its class is missing
    EXPECT_FLOAT_EQ(icons.msngDoubleClickTime, 0.3f);
    // A value that is present but not a number reads as 0; Qt's interval stands in only when the
    // value is absent.
    ASSERT_TRUE(registry.WriteValue("HKEY_CURRENT_USER\\Control Panel\\Mouse", "DoubleClickSpeed", "slow", 1).has_value());
    cItemIcons other(m_resolution);
    other.ReadShellSettings();
    EXPECT_FLOAT_EQ(other.msngDoubleClickTime, 0.0f);
}

} // namespace
