#include "common/cRecentFiles.h"
#include "common/cRegistry.h"
#include "common/globals.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/testing/scripted_responder.h"
#include "qorrin/mCommandResolution.h"
#include "qorrin/shared/IconChooserOwner.h"
#include "qorrin/shared/frmChooseIcon.h"
#include "qorrin/tests/QorrinTest.h"

#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using platform::ui::Answer;
using platform::ui::MessageIcon;
using platform::ui::ScriptedResponder;
using qorrin::frmChooseIcon;

// Qorrin's main window as the chooser sees it: its icon field and its own
// GetIconFile over the search folders.
class ChooserOwner : public qorrin::IconChooserOwner {
public:
    QString IconFileText() const override { return txtIconFile.text(); }
    void SetIconFileText(const QString& strText) override { txtIconFile.setText(strText); }
    QString GetIconFile(const QString& strFile) const override { return resolver.GetIconFile(strFile); }
    QString IconLibraryPath() const override { return QStringLiteral("%Commander_Path%\\wcmicons.dll"); }
    QString SettingsSection() const override { return section; }
    platform::ui::ImageList* ToolbarImages() const override { return const_cast<platform::ui::ImageList*>(&images); }
    QWidget* OwnerWindow() const override { return nullptr; }

    QLineEdit txtIconFile;
    qorrin::cCommandResolver resolver;
    QString section = QStringLiteral("Qorrin");
    platform::ui::ImageList images;
};

// Icon libraries in the sandbox: the host's wcmicons.dll (3 icons),
// C:\Icons\many.icl (5), C:\Icons\one.ico-like one.dll (1) and a library
// without icons; PATH names C:\Icons.
class IconChooser : public qorrin::test::QorrinTest {
protected:
    void SetUp() override
    {
        QorrinTest::SetUp();
        put("TC\\wcmicons.dll", qorrin::test::IconLibrary(3));
        put("Icons\\many.icl", qorrin::test::IconLibrary(5));
        put("Icons\\one.dll", qorrin::test::IconLibrary(1));
        put("Icons\\none.dll", qorrin::test::IconLibrary(0));
        platform::setEnvironmentValue("PATH", "C:\\Icons");
        owner.resolver.BuildPathFolderList();
        QPixmap picture(16, 16);
        for (const char* key : {"a", "b"})
            owner.images.add(key, picture);
    }
    // Opens the chooser as the browse button beside the icon field does,
    // without its modal loop.
    void open(const QString& reference)
    {
        owner.txtIconFile.setText(reference);
        chooser.PrepareShowing();
        chooser.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
    }
    QStringList rows() const
    {
        QStringList texts;
        for (const platform::ui::Item& item : chooser.ListView1->items())
            texts << item->text();
        return texts;
    }
    QString selectedRow() const
    {
        const platform::ui::Item item = chooser.ListView1->selectedItem();
        return item ? item->text() : QStringLiteral("none");
    }
    void clickRow(int index)
    {
        QTreeWidgetItem* row = chooser.ListView1->topLevelItem(index);
        ASSERT_NE(row, nullptr);
        const QRect rect = chooser.ListView1->visualItemRect(row);
        QTest::mouseClick(chooser.ListView1->viewport(), Qt::LeftButton, {}, rect.center());
    }
    QToolButton* browseButton() const
    {
        return qobject_cast<QToolButton*>(chooser.Toolbar1->button(1)->widget());
    }
    // Entry n (from 1) of the browse button's drop-down: the recent files, a
    // separator, "Clear List".
    void chooseRecent(int n) { browseButton()->menu()->actions().at(n - 1)->trigger(); }
    QStringList recentEntries() const
    {
        QStringList entries;
        for (int i = 1; i <= 20; ++i)
            if (const QString e = chooser.RecentFiles()->ListItems(i); !IsDataNotFound(e))
                entries << e;
        return entries;
    }
    QColor pictureOf(int row) const
    {
        const QModelIndex index = chooser.ListView1->model()->index(row, 0);
        return index.data(Qt::DecorationRole).value<QIcon>().pixmap(32, 32).toImage().pixelColor(16, 16);
    }

    ChooserOwner owner;
    frmChooseIcon chooser{owner};
};

TEST_F(IconChooser, ListsTheIconsAndWritesTheChosenReference)
{
    ScriptedResponder script;
    // An empty field lists the host's icon library at the first showing.
    open({});
    EXPECT_EQ(chooser.windowTitle(), "Change Icon");
    EXPECT_EQ(rows(), QStringList({"0", "1", "2"}));
    EXPECT_EQ(selectedRow(), "0");
    EXPECT_EQ(pictureOf(2), qorrin::test::IconColour(2));
    EXPECT_EQ(chooser.ListedFile(), "C:\\TC\\wcmicons.dll");
    EXPECT_FALSE(chooser.cmdOK->isEnabled());
    EXPECT_EQ(chooser.IconLimit(), 6000);

    clickRow(0); // the preselected row enables nothing
    EXPECT_FALSE(chooser.cmdOK->isEnabled());
    clickRow(2);
    EXPECT_TRUE(chooser.cmdOK->isEnabled());
    chooser.cmdOK->click();
    EXPECT_FALSE(chooser.isVisible());
    EXPECT_EQ(owner.txtIconFile.text(), "%Commander_Path%\\wcmicons.dll,2");

    // The listed file again keeps its list and selection, not the reference's index.
    open("%Commander_Path%\\wcmicons.dll,1");
    EXPECT_EQ(selectedRow(), "2");
    EXPECT_TRUE(chooser.cmdOK->isEnabled()); // as it was left
    clickRow(0);
    chooser.cmdOK->click();
    EXPECT_EQ(owner.txtIconFile.text(), "%Commander_Path%\\wcmicons.dll"); // no ",0"

    // A bare name comes through the search folders; the reference's index is preselected.
    open("many.icl,3");
    EXPECT_EQ(chooser.ListedFile(), "C:\\Icons\\many.icl");
    EXPECT_EQ(selectedRow(), "3");
    EXPECT_EQ(pictureOf(4), qorrin::test::IconColour(4));
    // Cancel leaves the field.
    clickRow(1);
    chooser.cmdCancel->click();
    EXPECT_FALSE(chooser.isVisible());
    EXPECT_EQ(owner.txtIconFile.text(), "many.icl,3");
    // The close box hides the chooser too; it stays loaded.
    chooser.close();
    EXPECT_FALSE(chooser.isVisible());
    EXPECT_EQ(chooser.LoadedFiles().ListCount(), 1);
}

TEST_F(IconChooser, MissingFilesAndFilesWithoutIcons)
{
    ScriptedResponder script;
    open("C:\\Icons\\many.icl");
    // A missing file is told; the list stays and OK gives the listed file.
    script.expectMessage("Cannot find this file\r\nC:\\Icons\\gone.dll", Answer::OK);
    open("C:\\Icons\\gone.dll,4");
    EXPECT_EQ(script.messages().back().icon, MessageIcon::Critical);
    EXPECT_EQ(rows().size(), 5);
    EXPECT_EQ(chooser.RequestedFile(), "");
    clickRow(1);
    chooser.cmdOK->click();
    EXPECT_EQ(owner.txtIconFile.text(), "C:\\Icons\\many.icl,1");

    // A bare name found nowhere is looked for in the host folder.
    script.expectMessage("Cannot find this file\r\nC:\\TC\\ghost.dll", Answer::OK);
    open("ghost.dll");

    // Through the field a file without icons lists nothing and says nothing.
    open("C:\\Icons\\none.dll");
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_FALSE(chooser.cmdOK->isEnabled());

    // Browsed to, the same file is told as having no icons; OK stays off.
    open("C:\\Icons\\many.icl");
    script.expectOpen(QString("C:\\Icons\\none.dll")).expectMessage("This file contains no icons", Answer::OK);
    browseButton()->click();
    EXPECT_EQ(script.messages().back().icon, MessageIcon::Exclamation);
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_FALSE(chooser.cmdOK->isEnabled());
    const platform::ui::FileRequest& request = script.files().back();
    EXPECT_EQ(request.initialFolder, "C:\\Icons\\");
    EXPECT_TRUE(request.fileMustExist);
    EXPECT_TRUE(request.filter.startsWith("Icon Files (*.exe;*.dll;*.ico;*.icl)|*.exe;*.dll;*.ico;*.icl"));

    // A browse to a file with icons selects icon 0 and enables OK; a
    // cancelled browse changes nothing.
    script.expectOpen(QString("C:\\Icons\\one.dll"));
    browseButton()->click();
    EXPECT_EQ(rows(), QStringList{"0"});
    EXPECT_EQ(selectedRow(), "0");
    EXPECT_TRUE(chooser.cmdOK->isEnabled());
    script.expectOpen(std::nullopt);
    browseButton()->click();
    EXPECT_EQ(chooser.ListedFile(), "C:\\Icons\\one.dll");
    chooser.cmdOK->click();
    EXPECT_EQ(owner.txtIconFile.text(), "C:\\Icons\\one.dll");
}

TEST_F(IconChooser, TheCacheIsDroppedAtTheLimitAndFilesLoadAgain)
{
    ScriptedResponder script;
    open({});
    EXPECT_EQ(chooser.ImageList1->count(), 3);
    open("C:\\Icons\\one.dll");
    EXPECT_EQ(chooser.ImageList1->count(), 4);
    // Shown again from the cache: nothing is read, the recent list keeps its order.
    const QStringList recentBefore = recentEntries();
    open("%Commander_Path%\\wcmicons.dll");
    EXPECT_EQ(chooser.ImageList1->count(), 4);
    EXPECT_EQ(recentEntries(), recentBefore);

    chooser.SetIconLimit(6);
    open("C:\\Icons\\many.icl"); // 5 + 4 above 6: the cache starts anew
    EXPECT_EQ(chooser.LoadedFiles().ListCount(), 0);
    EXPECT_EQ(chooser.LoadedFiles().List(0), "C:\\Icons\\many.icl");
    EXPECT_EQ(chooser.ImageList1->count(), 5);
    EXPECT_EQ(rows().size(), 5);
    open("%Commander_Path%\\wcmicons.dll,1"); // shown before, loaded again
    EXPECT_EQ(rows(), QStringList({"0", "1", "2"}));
    EXPECT_EQ(selectedRow(), "1");
    EXPECT_EQ(pictureOf(1), qorrin::test::IconColour(1));
    EXPECT_EQ(chooser.ImageList1->count(), 3);

    // A file above the limit on its own is loaded whole.
    chooser.SetIconLimit(2);
    open("C:\\Icons\\many.icl");
    EXPECT_EQ(rows().size(), 5);
    EXPECT_EQ(chooser.ImageList1->count(), 5);
}

TEST_F(IconChooser, TheLimitFollowsTheHandleQuota)
{
    const QString key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Windows";
    struct Row {
        std::optional<int> quota;
        int limit;
    };
    const Row rows[] = {{12000, 8000}, {10001, 6001}, {10000, 6000}, {500, 6000}, {std::nullopt, 6000}};
    for (const Row& row : rows) {
        if (row.quota)
            ASSERT_TRUE(cRegistry().WriteValue(key, "GDIProcessHandleQuota", *row.quota, 4).has_value());
        else
            ASSERT_TRUE(cRegistry().Deletekey(key).has_value());
        ChooserOwner another;
        frmChooseIcon fresh(another);
        another.txtIconFile.setText("C:\\Icons\\one.dll");
        fresh.PrepareShowing();
        EXPECT_EQ(fresh.IconLimit(), row.limit) << row.limit;
    }
}

TEST_F(IconChooser, RecentIconFiles)
{
    ScriptedResponder script;
    open("C:\\Icons\\many.icl");
    open("C:\\Icons\\none.dll"); // loaded, so remembered even without icons
    open({});                   // the listed file again: no load, no change
    EXPECT_EQ(recentEntries(), QStringList({"C:\\Icons\\none.dll", "C:\\Icons\\many.icl"}));
    EXPECT_EQ(stored("Qorrin", "IconLib1"), "C:\\Icons\\none.dll");
    EXPECT_EQ(stored("Qorrin", "IconLib2"), "C:\\Icons\\many.icl");

    // Twenty places: the oldest drops off.
    for (int i = 0; i < 19; ++i)
        put(QString("Icons\\lib%1.dll").arg(i), qorrin::test::IconLibrary(1));
    for (int i = 0; i < 19; ++i)
        open(QString("C:\\Icons\\lib%1.dll").arg(i));
    EXPECT_EQ(recentEntries().size(), 20);
    EXPECT_EQ(recentEntries().constFirst(), "C:\\Icons\\lib18.dll");
    EXPECT_EQ(recentEntries().constLast(), "C:\\Icons\\none.dll");
    EXPECT_FALSE(recentEntries().contains("C:\\Icons\\many.icl"));
    EXPECT_EQ(stored("Qorrin", "IconLib20"), "C:\\Icons\\none.dll");
    EXPECT_EQ(stored("Qorrin", "IconLib21"), kMarker);

    // An entry lists its file; the preselected index stays.
    open("C:\\Icons\\many.icl,2");
    chooseRecent(20);
    EXPECT_EQ(chooser.ListedFile(), "C:\\Icons\\none.dll");
    chooseRecent(3);
    EXPECT_EQ(chooser.ListedFile(), "C:\\Icons\\lib16.dll");
    EXPECT_EQ(chooser.RequestedFile(), "C:\\Icons\\lib16.dll");
    EXPECT_EQ(chooser.PreselectedIndex(), 2);
    EXPECT_EQ(recentEntries().constFirst(), "C:\\Icons\\lib18.dll"); // shown from the cache: no change

    // A missing entry is told and dropped; OK then gives the listed file.
    ASSERT_TRUE(QFile::remove(sandbox.path("c/Icons/lib18.dll")));
    script.expectMessage("Cannot find this file C:\\Icons\\lib18.dll\r\n\r\nPlease verify that the correct path "
                         "and file name are given.",
                         Answer::OK);
    chooseRecent(1);
    EXPECT_EQ(script.messages().back().icon, MessageIcon::Exclamation);
    EXPECT_EQ(recentEntries().size(), 19);
    EXPECT_FALSE(recentEntries().contains("C:\\Icons\\lib18.dll"));
    EXPECT_EQ(stored("Qorrin", "IconLib20"), kMarker);
    EXPECT_EQ(chooser.RequestedFile(), "C:\\Icons\\lib16.dll");
    clickRow(0);
    chooser.cmdOK->click();
    EXPECT_EQ(owner.txtIconFile.text(), "C:\\Icons\\lib16.dll");

    // Clear List asks; No keeps the list, Yes empties it in the settings too.
    open({});
    script.expectMessage("Are you sure?", Answer::No);
    chooseRecent(22);
    EXPECT_EQ(recentEntries().size(), 19);
    script.expectMessage("Are you sure?", Answer::Yes);
    chooseRecent(22);
    EXPECT_TRUE(recentEntries().isEmpty());
    EXPECT_EQ(stored("Qorrin", "IconLib1"), kMarker);
}

// Velmot's use: its own section, the file written as held, line feeds alone.
TEST_F(IconChooser, VelmotsVariant)
{
    ScriptedResponder script;
    ChooserOwner velmot;
    velmot.section = "Velmot";
    velmot.resolver.BuildPathFolderList();
    frmChooseIcon dialog(velmot, qorrin::IconChooserVariant::Velmot);
    velmot.txtIconFile.setText("C:\\TC\\wcmicons.dll,1");
    dialog.PrepareShowing();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(dialog.ListView1->viewport(), Qt::LeftButton, {},
                      dialog.ListView1->visualItemRect(dialog.ListView1->topLevelItem(2)).center());
    dialog.cmdOK->click();
    EXPECT_EQ(velmot.txtIconFile.text(), "C:\\TC\\wcmicons.dll,2");
    EXPECT_EQ(stored("Velmot", "IconLib1"), "%Commander_Path%\\wcmicons.dll");
    EXPECT_EQ(stored("Qorrin", "IconLib1"), kMarker);

    ASSERT_TRUE(QFile::remove(sandbox.path("c/TC/wcmicons.dll")));
    script.expectMessage("Cannot find this file C:\\TC\\wcmicons.dll\n\nPlease verify", Answer::OK);
    dialog.show();
    qobject_cast<QToolButton*>(dialog.Toolbar1->button(1)->widget())->menu()->actions().at(0)->trigger();
}

// The modal road: the chooser waits for the user, and a double click on a
// row ends it as OK does.
TEST_F(IconChooser, ShownModallyUntilOk)
{
    ScriptedResponder script;
    owner.txtIconFile.setText("C:\\Icons\\many.icl,4");
    script.expectDialog("frmChooseIcon", [&](QDialog& shown) {
        EXPECT_EQ(&shown, &chooser);
        if (const QByteArray dir = qgetenv("ORVANE_RENDER_DIR"); !dir.isEmpty())
            chooser.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/frmChooseIcon.png"), "PNG");
        EXPECT_EQ(selectedRow(), "4");
        clickRow(3);
        QTest::mouseDClick(chooser.ListView1->viewport(), Qt::LeftButton, {},
                           chooser.ListView1->visualItemRect(chooser.ListView1->topLevelItem(3)).center());
    });
    chooser.ShowChooser();
    EXPECT_FALSE(chooser.isVisible());
    EXPECT_EQ(owner.txtIconFile.text(), "C:\\Icons\\many.icl,3");
}

} // namespace

namespace {

// The recent list cannot be stored: the user is told why, the chooser goes on.
TEST_F(IconChooser, ARecentListTheSettingsFileRefusesIsTold)
{
    putSettings("[Qorrin]\r\n");
    QFile settings(sandbox.path("c/Program/orvane tc editors.ini"));
    ASSERT_TRUE(settings.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ScriptedResponder script;
    script.expectMessage("orvane tc editors.ini", Answer::OK);
    open("C:\\Icons\\one.dll");
    EXPECT_EQ(rows(), QStringList{"0"});
    EXPECT_EQ(recentEntries(), QStringList{"C:\\Icons\\one.dll"});
    ASSERT_TRUE(settings.setPermissions(settings.permissions() | QFileDevice::WriteOwner));
}

} // namespace
