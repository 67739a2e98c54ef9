#pragma once

#include <QPixmap>
#include <QTest>

#include <memory>
#include <utility>
#include <vector>

#include "commandlist/CommandListOwner.h"
#include "commandlist/ParameterLists.h"
#include "commandlist/TotalcmdInc.h"
#include "common/mSettings.h"
#include "testsupport/editor/HostFixture.h"

namespace orvane::test {

// The owner window as the control and its dialogs see it: a section, an item
// table of (node key, command) pairs, a colour for header rows, Velmot's
// sections and defaults for the parameter lists, and a record of the calls
// the dialogs make on the main window.
class FakeOwner : public CommandListOwner {
public:
    QString OwnerSection() const override { return section; }
    int ItemLastIndex() const override { return int(items.size()) - 1; }
    QString ItemNodeKey(int index) const override { return items.at(size_t(index)).first; }
    QString ItemCommand(int index) const override { return items.at(size_t(index)).second; }
    QColor HeaderRowColor() const override { return headerColour; }
    bool ExtendedRowsKeepButton() const override { return keepButton; }

    QString section = QStringLiteral("Velmot");
    std::vector<std::pair<QString, QString>> items;
    QColor headerColour = QColor(0, 128, 0);
    bool keepButton = true;

    void AddInternalCommand(const QString& strCmdText, const QString& strCmdDescription,
                            const QString& strIconFile) override
    {
        added << strCmdText + "|" + strCmdDescription + "|" + strIconFile;
    }
    QPixmap CommandListPicture(int lngIndex) const override
    {
        QPixmap p(16, 16);
        p.fill(lngIndex == 1 ? Qt::blue : lngIndex == 2 ? Qt::gray : Qt::darkGreen);
        return p;
    }
    QString IconLibraryPath() const override { return iconLibrary; }
    void InsertParam(const QString& strParam) override { inserted << strParam; }
    // Rebuilds the menu the way the main windows do, from the list in force.
    void ReadParametersList() override
    {
        ++menuReads;
        menu = ReadParametersInForce(listSection, section, paramIds);
    }
    bool ParaListChecked(int lngIndex) const override { return checkedMenuItems.contains(lngIndex); }
    void SetMePos(bool blnTopmost) override { zOrder << blnTopmost; }
    QString ParameterListSection() const override { return listSection; }
    QString ParamIDsDefault() const override { return paramIds; }
    QString ParameterPositionDefault() const override { return positionDefault; }

    QString iconLibrary = QStringLiteral("%Commander_Path%\\wcmicons.dll");
    QString listSection = QStringLiteral("BbParametersList");
    QString paramIds = BaseParamIDs;
    QString positionDefault = QStringLiteral("555,555,5550,10935");
    QList<int> checkedMenuItems;
    QStringList added;
    QStringList inserted;
    QStringList menu;
    int menuReads = 0;
    QList<bool> zOrder;
};

// The example host as C:\TC\ with its settings file in use, and a control
// made as the Choose Command dialog makes it.
class ControlFixture : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        program.section = QStringLiteral("Velmot");
        program.defaultStrings.insert(3003, QStringLiteral("Description"));
        program.defaultStrings.insert(3004, QStringLiteral("Command"));
        program.defaultStrings.insert(3005, QStringLiteral("Code"));
        program.defaultStrings.insert(3220, QStringLiteral("Category"));
        WincmdIni = QStringLiteral("C:\\TC\\wincmd.ini");
        m_saved = {FixedBorders, FlatUserInterface, UseDefaultLanguage};
        FixedBorders = 1;
        FlatUserInterface = 1;
        UseDefaultLanguage = 1;
    }
    void TearDown() override
    {
        control.reset();
        FixedBorders = m_saved[0];
        FlatUserInterface = m_saved[1];
        UseDefaultLanguage = m_saved[2];
        HostFixture::TearDown();
    }

    static QPixmap square(const QColor& c)
    {
        QPixmap p(16, 16);
        p.fill(c);
        return p;
    }

    // The control, 600 by 300 pixels, set up (the stored layout read) and shown.
    TotalcmdInc& make()
    {
        control = std::make_unique<TotalcmdInc>(owner);
        control->resize(600, 300);
        control->SetListViewIcons(square(Qt::blue), square(Qt::gray), square(Qt::darkGreen));
        control->InitializeTheControl();
        control->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(control.get()));
        return *control;
    }

    // The user's mouse and keys on a list.
    static QPoint centreOf(platform::ui::ListView* list, const platform::ui::Item& item)
    {
        list->scrollTo(list->model()->index(item->index() - 1, 0));
        return list->visualRect(list->model()->index(item->index() - 1, 0)).center();
    }
    static void click(platform::ui::ListView* list, const platform::ui::Item& item,
                      Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(list->viewport(), button, {}, centreOf(list, item));
    }
    static void doubleClick(platform::ui::ListView* list, const platform::ui::Item& item)
    {
        click(list, item);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centreOf(list, item));
    }
    static void key(platform::ui::ListView* list, Qt::Key k) { QTest::keyClick(list, k); }

    FakeOwner owner;
    std::unique_ptr<TotalcmdInc> control;

private:
    std::vector<int> m_saved;
};

} // namespace orvane::test
