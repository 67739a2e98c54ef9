/*
 * Builds small icon files, cursor files and programs in memory, puts them in a sandbox and checks
 * which picture key cItemIcons gives for a reference, a path or a command. Each test makes a
 * cItemIcons over the fixture's resolver and calls ClearfrmMainIcons, which fills the list with
 * the pictures i1 to i8, before it asks for keys. The keys, the size of the list and the colour at
 * a picture's centre together show whether a picture was added, shared or replaced. The settings
 * are global, so the fixture saves and restores them.
 */
#include "qorrin/tests/QorrinTest.h"

#include "common/cRegistry.h"
#include "common/globals.h"
#include "platform/icons/iconfile.h"
#include "platform/icons/resourcewriter.h"
#include "platform/ui/imagelist.h"
#include "qorrin/mItemIcons.h"
#include "qorrin/mProgramSettings.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {

using qorrin::cItemIcons;

QImage Filled(int side, QRgb colour)
{
    // A new QImage has undefined pixels, so the fill is what makes the picture plain. The colours
    // used here are opaque, and in this format pixel() gives back the same value.
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// An icon file of one 32-pixel picture; a cursor file when type is 2.
QByteArray IcoOf(QRgb colour, int type = 1)
{
    // The picture is encoded first because its byte count goes into the directory entry ahead of
    // it.
    const QByteArray dib = platform::encodeDib32(Filled(32, colour));
    QByteArray b;
    platform::put16(b, 0);
    platform::put16(b, quint16(type));
    platform::put16(b, 1);
    b.append(char(32)).append(char(32)).append(char(0)).append(char(0));
    platform::put16(b, 1);
    platform::put16(b, 32);
    platform::put32(b, quint32(dib.size()));
    // The picture's offset: 6 bytes of file header and 16 bytes for the single directory entry
    // make 22. A second entry would move it to 38.
    platform::put32(b, 22);
    return b + dib;
}

// A program or library whose icons are plain pictures of these colours; a
// console program when console is set, else a Windows program.
QByteArray PeWithIcons(const QList<QRgb>& colours, bool console = false)
{
    // Each colour gives two icon resources (type 3) and one group (type 14) that joins them. The
    // second colour has group 2 with icons 20 at 16 pixels and 21 at 32. An index in a reference
    // counts groups from 0, so ",1" means that second colour. An empty list gives a file that is a
    // proper library yet has no icons.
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
    // The dword at 0x3c is the offset of the PE header. The optional header starts 24 bytes after
    // it, past the signature and the file header, and its subsystem word lies at 68 in it; 3
    // stands for a console program.
    if (console)
        platform::set16(pe, qFromLittleEndian<quint32>(pe.constData() + 0x3c) + 24 + 68, 3);
    return pe;
}

// The colours must differ from each other and be opaque, as a test tells one icon from another by
// a single pixel.
constexpr QRgb kRed = 0xffc00000, kGreen = 0xff00a000, kBlue = 0xff0000c0, kYellow = 0xffd0d000, kGrey = 0xff606060;

// Host folder C:\TC\; a library of four icons in C:\Tools\ (on PATH);
// programs, icon files and documents in C:\Files\.
class QorrinItemIcons : public qorrin::test::QorrinTest {
protected:
    void SetUp() override
    {
        QorrinTest::SetUp();
        // The whole structure is kept before the first change, so TearDown can put back whatever a
        // test alters, including the entries of Icon.
        m_saved = qorrin::Settings;
        qorrin::Settings.ShowFileIcon = 1;
        qorrin::Settings.UseDefaultIcons = 1;
        qorrin::Settings.IconsSize = 16;
        for (QString& icon : qorrin::Settings.Icon)
            icon = DataNotFoundString;
        sandbox.writeFile("c/Tools/App.dll", PeWithIcons({kRed, kGreen, kBlue, kYellow}));
        sandbox.writeFile("c/TC/Host.dll", PeWithIcons({kGrey}));
        sandbox.writeFile("c/Files/one.exe", PeWithIcons({kGreen}));
        sandbox.writeFile("c/Files/two.exe", PeWithIcons({kBlue}));
        sandbox.writeFile("c/Files/con1.exe", PeWithIcons({kRed}, true));
        sandbox.writeFile("c/Files/con2.exe", PeWithIcons({}, true));
        sandbox.writeFile("c/Files/bare.exe", "MZ");
        sandbox.writeFile("c/Files/plain.dll", PeWithIcons({}));
        sandbox.writeFile("c/Files/a.ico", IcoOf(kYellow));
        sandbox.writeFile("c/Files/b.ico", IcoOf(kBlue));
        sandbox.writeFile("c/Files/c.cur", IcoOf(kGreen, 2));
        sandbox.writeFile("c/Files/readme.txt", "text");
        sandbox.writeFile("c/Files/notes.txt", "text");
        sandbox.writeFile("c/Files/tool.lnk", "never followed");
        sandbox.writeFile("c/Files/README", "text");
        // PATH has to be set before the folder list is built from it; otherwise a bare "App.dll"
        // would not be found in C:\Tools\.
        platform::setEnvironmentValue(QStringLiteral("PATH"), QStringLiteral("C:\\Tools"));
        resolver.BuildPathFolderList();
    }
    void TearDown() override
    {
        // The global settings go back before the base class takes its own set-up down.
        qorrin::Settings = m_saved;
        QorrinTest::TearDown();
    }
    static QRgb Centre(const platform::ui::ImageList* list, const QString& key)
    {
        // The centre is enough because the test icons have one colour. The size is taken from the
        // picture itself, so this works for 16 and 32 pixels alike.
        const QImage image = list->picture(key).toImage();
        return image.pixel(image.width() / 2, image.height() / 2);
    }
    static bool SamePicture(const QPixmap& a, const QPixmap& b)
    {
        // QImage's comparison also looks at the format, so both sides are brought to one format
        // first and only the pixels decide.
        return a.toImage().convertToFormat(QImage::Format_ARGB32) == b.toImage().convertToFormat(QImage::Format_ARGB32);
    }

    qorrin::cCommandResolver resolver;
    platform::ui::TreeView tree;

private:
    qorrin::ProgramSettings m_saved;
};

TEST_F(QorrinItemIcons, ImageKeysOfReferences)
{
    cItemIcons icons(resolver);
    // Loads the pictures i1 to i8. The counts below are taken relative to what this leaves in the
    // list.
    icons.ClearfrmMainIcons(&tree);
    const platform::ui::Node item = tree.add({}, platform::ui::Relation::Last, "k1", "item", "i6");
    struct Row {
        const char* reference;
        QString key;
        QRgb centre; // 0: not checked
        bool adds;   // a new picture in the list
    };
    // The order of the rows matters, since the adds column depends on what earlier rows put in the
    // list. The second row adds nothing only because the first has already stored
    // kc:\tools\app.dll3. A key is "k", the full path in small letters and the icon index, so
    // different spellings of one file meet in one picture.
    const Row rows[] = {
        {"C:\\Tools\\App.dll,3", "kc:\\tools\\app.dll3", kYellow, true},
        {"App.dll,3", "kc:\\tools\\app.dll3", kYellow, false}, // found along the search folders: the same picture
        {"c:\\tools\\APP.DLL,1", "kc:\\tools\\app.dll1", kGreen, true},
        {"C:\\Tools\\App.dll,2x", "kc:\\tools\\app.dll2", kBlue, true}, // the number the index begins with
        {"C:\\Tools\\App.dll", "kc:\\tools\\app.dll0", kRed, true},     // a library without a number: icon 0
        {"Host.dll,0", "kc:\\tc\\host.dll0", kGrey, true},             // search folder 0 is the host folder
        {"C:\\Tools\\App.dll,9", "i8", 0, false},                       // no such icon
        {"C:\\Files\\plain.dll,0", "i8", 0, false},                     // a file without icons
        {"missing.dll,1", "i8", 0, false},
        {"C:\\Files\\readme.txt", "ktxt", 0, true}, // a number-less reference of another type: its type's picture
        {"C:\\Files\\notes.txt", "ktxt", 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reference);
        const int before = icons.ilsTreeView->count();
        // The command is a cm_ one in each row, which would give i5 with file icons switched off.
        // Here the reference decides, and one that yields no picture gives i8 whatever the
        // command.
        EXPECT_EQ(icons.SetItemIconFromReference(item, row.reference, "cm_x"), row.key);
        EXPECT_EQ(item->image().toString(), row.key);
        if (row.centre) {
            EXPECT_EQ(Centre(icons.ilsTreeView, row.key), row.centre);
        }
        EXPECT_EQ(icons.ilsTreeView->count(), before + (row.adds ? 1 : 0));
    }
    EXPECT_EQ(icons.ilsTreeView->imageWidth(), 16);
    // A file named without a folder is the host folder's.
    EXPECT_EQ(icons.ExtractItemIcon("Host.dll", 0), "khost.dll0");
    EXPECT_EQ(Centre(icons.ilsTreeView, "khost.dll0"), kGrey);
    // The index is what follows the last comma: "a,b,3" gives "3", not "b,3". With no comma the
    // result is the not-found marker, not an empty string.
    EXPECT_EQ(cItemIcons::GetIconIndex("a,b,3"), "3");
    EXPECT_EQ(cItemIcons::GetIconIndex("a.dll"), DataNotFoundString);
}

// One picture per type, of each icon file, of each Windows program; one
// shared by every other program; the counter goes on across a rebuild.
TEST_F(QorrinItemIcons, FileImagesByType)
{
    cItemIcons icons(resolver);
    icons.ClearfrmMainIcons(&tree);
    const QString shared = DataNotFoundString;
    struct Row {
        const char* path;
        QString key;
        QRgb centre;
        bool adds;
    };
    // Rows build on one another here too. The counter goes up for a Windows program, an icon or
    // cursor file and a shortcut: one.exe takes 1, two.exe 2, the two uses of a.ico 3 and 4, b.ico
    // 5, c.cur 6 and tool.lnk 7. Documents take none. The file need not exist for its type's
    // picture: gone.txt gets ktxt. A console program shares the common picture even when it has an
    // icon of its own, as con1.exe does.
    const Row rows[] = {
        {"C:\\Files\\readme.txt", "ktxt", 0, true},
        {"C:\\Files\\notes.txt", "ktxt", 0, false},
        {"C:\\Files\\gone.txt", "ktxt", 0, false},
        {"C:\\Files\\README", "k", 0, true},
        {"C:\\Files\\One.exe", "k1one.exe", kGreen, true},
        {"C:\\Files\\two.exe", "k2two.exe", kBlue, true},
        {"C:\\Files\\con1.exe", shared, 0, true},
        {"C:\\Files\\con2.exe", shared, 0, false},
        {"C:\\Files\\bare.exe", shared, 0, false},
        {"C:\\Files\\none.exe", shared, 0, false},
        {"C:\\Files\\a.ico", "kico3", kYellow, true},
        {"C:\\Files\\a.ico", "kico4", kYellow, true}, // every use its own
        {"C:\\Files\\b.ico", "kico5", kBlue, true},
        {"C:\\Files\\c.cur", "kcur6", kGreen, true},
        {"C:\\Files\\tool.lnk", "k7tool.lnk", 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        const int before = icons.ilsTreeView->count();
        EXPECT_EQ(icons.GetItemFileIcon(row.path), row.key);
        if (row.centre) {
            EXPECT_EQ(Centre(icons.ilsTreeView, row.key), row.centre);
        }
        EXPECT_EQ(icons.ilsTreeView->count(), before + (row.adds ? 1 : 0));
    }
    EXPECT_EQ(icons.mlngIconKeyCounter, 7);
    icons.ClearfrmMainIcons(&tree);
    // The rebuild drops the added pictures and leaves the eight standard ones, yet the next
    // program is k8 and not k1, so a key from before the rebuild is not given to another picture.
    EXPECT_EQ(icons.ilsTreeView->count(), 8);
    EXPECT_EQ(icons.GetItemFileIcon("C:\\Files\\two.exe"), "k8two.exe");
}

TEST_F(QorrinItemIcons, KindsWithoutFileIcons)
{
    // Switched off before the object is made and the list is filled.
    qorrin::Settings.ShowFileIcon = 0;
    cItemIcons icons(resolver);
    icons.ClearfrmMainIcons(&tree);
    const platform::ui::Node item = tree.add({}, platform::ui::Relation::Last, "k1", "item", "i8");
    // The prefixes are matched without regard to case, and "cd" needs the blank after it: "cdx" is
    // an ordinary command. An em_ name and an empty command also count as ordinary and get i6.
    const std::pair<const char*, const char*> rows[] = {
        {"cm_Copy", "i5"}, {"CM_copy", "i5"}, {"cd c:\\temp", "i7"}, {"CD C:\\", "i7"},
        {"cdx", "i6"},     {"notepad.exe", "i6"}, {"em_x", "i6"},    {"", "i6"},
    };
    for (const auto& [command, key] : rows) {
        // This reference would yield an icon if it were followed. The key comes from the command
        // alone, and the count after the loop shows that no picture was taken from the library.
        EXPECT_EQ(icons.SetItemIconFromReference(item, "C:\\Tools\\App.dll,1", command), key) << command;
        EXPECT_EQ(item->image().toString(), key) << command;
    }
    EXPECT_EQ(icons.ilsTreeView->count(), 8);
}

// Our kind pictures at either size, from the suite's icon library; the
// user's picture where its file exists, ours where it is missing.
TEST_F(QorrinItemIcons, KindPicturesOursOrTheUsers)
{
    const QString library = QStringLiteral("Z:") + QStringLiteral(ORVANE_TOOLBAR_ICON_LIBRARY).replace('/', '\\');
    putSettings(QByteArray("[Common]\r\nToolbarIconLib=") + library.toUtf8() + "\r\n");
    // The test opens the same library by itself, so the expected pictures do not come from the
    // code under test.
    platform::IconFile file;
    ASSERT_TRUE(file.open(library).has_value());

    for (const int size : {16, 32}) {
        SCOPED_TRACE(size);
        qorrin::Settings.IconsSize = size;
        cItemIcons icons(resolver);
        icons.ClearfrmMainIcons(&tree);
        EXPECT_EQ(tree.imageList(), icons.ilsTreeView);
        ASSERT_EQ(icons.ilsTreeView->count(), 8);
        EXPECT_EQ(icons.ilsTreeView->imageWidth(), size);
        for (int k = 1; k <= 8; ++k) {
            const QString key = QStringLiteral("i%1").arg(k);
            EXPECT_EQ(icons.ilsTreeView->key(k), key);
            // The library's picture: opaque where the icon is drawn.
            const QImage shown = icons.ilsTreeView->picture(key).toImage();
            // Picture i1 is compared with icon 54 of the library and i8 with icon 61. An icon that
            // cannot be read becomes a null image, which the next line stops on before any pixel
            // is asked for.
            const QImage source = file.image(53 + k, QSize(size, size)).value_or(QImage());
            ASSERT_FALSE(source.isNull());
            // Counts the clearly opaque pixels of the source and those of them that are also
            // visible in the list. At least eight in ten must agree, so 100 drawn pixels need 80.
            // The lower bound on drawn keeps an empty icon from passing with 0 out of 0.
            int drawn = 0, agree = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const bool inSource = qAlpha(source.pixel(x, y)) > 200;
                    const bool inShown = qAlpha(shown.pixel(x, y)) > 100;
                    drawn += inSource;
                    agree += inSource && inShown;
                }
            EXPECT_GT(drawn, 4) << key.toStdString();
            EXPECT_GE(agree * 10, drawn * 8) << key.toStdString();
        }
        // Kept before the user's pictures are switched on, to recognise the fallback later. It
        // comes from the default list of the size in use.
        const QPixmap ours3 = (size == 16 ? icons.ilsDefault16 : icons.ilsDefault32)->picture("i3");
        EXPECT_TRUE(SamePicture(icons.ilsTreeView->picture("i3"), ours3));

        qorrin::Settings.UseDefaultIcons = 0;
        qorrin::Settings.Icon[3] = "C:\\Files\\a.ico";
        icons.ClearfrmMainIcons(&tree);
        EXPECT_EQ(Centre(icons.ilsTreeView, "i3"), kYellow);
        qorrin::Settings.Icon[3] = "C:\\Files\\missing.ico";
        // A missing file and a file without a picture are treated differently: i3 falls back to
        // the default, while i4 disappears from the list.
        qorrin::Settings.Icon[4] = "C:\\Files\\readme.txt"; // no picture: left out
        icons.ClearfrmMainIcons(&tree);
        EXPECT_TRUE(SamePicture(icons.ilsTreeView->picture("i3"), ours3));
        // Positions in the list start at 1, so 0 means the key is absent. Eight pictures less i4
        // leave seven.
        EXPECT_EQ(icons.ilsTreeView->indexOf(QStringLiteral("i4")), 0);
        EXPECT_EQ(icons.ilsTreeView->count(), 7);
        // Put back for the second size, which begins by demanding all eight default pictures.
        qorrin::Settings.UseDefaultIcons = 1;
        qorrin::Settings.Icon[4] = DataNotFoundString;
    }
}

TEST_F(QorrinItemIcons, TypeNamesFromTheRegistryStore)
{
    const cRegistry registry;
    {
        // This first object works on a store without the entries. The later checks use a new
        // object, so nothing it has read can carry over.
        cItemIcons icons(resolver);
        icons.ReadProgramTypeNames();
        EXPECT_EQ(icons.mstrProgramTypeName, DataNotFoundString);
        EXPECT_EQ(icons.mstrShortcutTypeName, DataNotFoundString);
    }
    ASSERT_TRUE(registry.WriteValue("HKEY_CLASSES_ROOT\\.exe", "", "exefile", 1).has_value());
    // The name is found in two steps: .exe gives the class exefile, and that class's default value
    // is the name. The value has a null character inside it, and what follows, the "x", must not
    // reach the result.
    ASSERT_TRUE(registry.WriteValue("HKEY_CLASSES_ROOT\\exefile", "", QStringLiteral("Application") + QChar(0) + "x", 1)
                    .has_value());
    ASSERT_TRUE(registry.WriteValue("HKEY_CLASSES_ROOT\\.lnk", "", "lnkfile", 1).has_value());
    cItemIcons icons(resolver);
    icons.ReadProgramTypeNames();
    EXPECT_EQ(icons.mstrProgramTypeName, "Application");
    EXPECT_EQ(icons.mstrShortcutTypeName, DataNotFoundString); // its class is missing
    EXPECT_EQ(cItemIcons::CutAtNullChar(QStringLiteral("ab") + QChar(0) + "cd"), "ab");
    EXPECT_EQ(cItemIcons::CutAtNullChar("abc"), "abc");
}

} // namespace
