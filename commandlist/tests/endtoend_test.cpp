#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "commandlist/frmChooseCommand.h"
#include "commandlist/frmChooseParameter.h"
#include "commandlist/frmEditParam.h"
#include "commandlist/tests/ControlFixture.h"
#include "commandlist/tests/ParameterTexts.h"
#include "common/tests/printers.h"
#include "platform/ui/responder.h"
#include "platform/ui/testing/scripted_responder.h"

namespace {

using platform::ui::Item;
using platform::ui::ScriptedResponder;

class EndToEnd : public orvane::test::ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        orvane::test::AddParameterTexts(program.defaultStrings);
        sandbox.writeFile("c/TC/WCMICONS.INC", "[mappings]\r\n533=41\r\n");
    }
    void TearDown() override
    {
        parameters.reset();
        chooser.reset();
        ControlFixture::TearDown();
    }

    // Velmot's command button: the chooser opened over a fresh check of the
    // commands in use, modally, its own always-on-top state off meanwhile.
    void OpenChooserAsVelmot()
    {
        if (!chooser)
            chooser = std::make_unique<frmChooseCommand>(owner);
        owner.SetMePos(false);
        TotalcmdInc& list = *chooser->TcInc;
        if (!list.ListLoaded()) {
            list.ReadIncFile(true);
            list.SetCategoryColumnWidth();
        }
        list.CheckExistedCommands();
        list.SetChanged(true);
        list.RefreshView();
        platform::ui::showModal(chooser.get());
        owner.SetMePos(true);
    }
    // Velmot's parameter button (pick) and its menu command (edit).
    void OpenParametersAsVelmot(bool edit)
    {
        if (!parameters)
            parameters = std::make_unique<frmChooseParameter>(owner);
        if (edit && owner.menuReads == 0)
            owner.ReadParametersList();
        parameters->Init(edit);
        owner.SetMePos(false);
        if (edit) {
            platform::ui::showModal(parameters.get());
            owner.SetMePos(true);
        } else {
            parameters->show();
            QApplication::processEvents();
        }
    }

    std::unique_ptr<frmChooseCommand> chooser;
    std::unique_ptr<frmChooseParameter> parameters;
};

TEST_F(EndToEnd, ACommandAndAParameterPickedAndTheListEdited)
{
    putSettings("[Common]\r\nx=1\r\n[Velmot]\r\nParamIDs=3602,-,3603\r\n");
    owner.items = {{"b1", "cm_SrcThumbs"}};
    ScriptedResponder script;

    // A command found with the find box and picked with a double click.
    script.expectDialog("frmChooseCommand", [&](QDialog&) {
        EXPECT_EQ(chooser->TcInc->CommandStatus(chooser->TcInc->FindCommand("cm_SrcThumbs")), StatusUsed);
        QTest::keyClicks(chooser->Text1, "compare");
        QTest::keyClick(chooser->Text1, Qt::Key_Return);
        platform::ui::ListView* list = chooser->TcInc->ListView1;
        const Item hit = list->selectedItem();
        ASSERT_TRUE(hit);
        const QPoint at = list->visualItemRect(list->topLevelItem(hit->index() - 1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    });
    OpenChooserAsVelmot();
    EXPECT_EQ(owner.added, QStringList{"cm_CompareDirs|Compare the folders of both panels|wcmicons.dll,41"});

    // The list edited: the user's own list instead of the built-in one, %T added after %P.
    script.expectDialog("frmChooseParameter", [&](QDialog&) {
        EXPECT_TRUE(parameters->chkDefault->isChecked());
        QTest::mouseClick(parameters->chkDefault, Qt::LeftButton);
        script.expectDialog("frmEditParam", [](QDialog& shown) {
            auto& editor = static_cast<frmEditParam&>(shown);
            QTest::keyClicks(editor.Text1, "%T");
            QTest::keyClicks(editor.Text2, "target path");
            QTest::mouseClick(editor.cmdOK, Qt::LeftButton);
        });
        QTest::keyClick(parameters->ListView1, Qt::Key_N, Qt::ControlModifier);
        QTest::mouseClick(parameters->cmdOK, Qt::LeftButton);
    });
    OpenParametersAsVelmot(true);
    EXPECT_EQ(owner.menu, (QStringList{"%P\tinserts actual source path", "%T\ttarget path", "-",
                                       "%N\tinserts file name under the cursor"}));

    // A parameter picked from the new list with Enter.
    owner.checkedMenuItems = {1};
    OpenParametersAsVelmot(false);
    EXPECT_TRUE(parameters->ListView1->item(1)->bold());
    parameters->ListView1->setFocus();
    QTest::keyClick(parameters->ListView1, Qt::Key_Down);
    QTest::keyClick(parameters->ListView1, Qt::Key_Return);
    EXPECT_EQ(owner.inserted, QStringList{"%T"});
    EXPECT_FALSE(parameters->isVisible());
    // Off and on around each modal opening, on again when frmEditParam took
    // the focus from the list, off for the picker.
    EXPECT_EQ(owner.zOrder, (QList<bool>{false, true, false, true, true, false}));

    // The program ends: both dialogs store their settings.
    ASSERT_TRUE(parameters->Form_Unload().has_value());
    ASSERT_TRUE(chooser->Form_Unload().has_value());
    QString text = QString::fromUtf8(settingsOnDisk());
    // The random digits of the chooser's position.
    text.replace(QRegularExpression("(ChooseCmdWindowPosition=\\d+)[0-8],(\\d+)[0-8],(\\d+)[0-8],(\\d+)[0-8]"),
                 "\\1#,\\2#,\\3#,\\4#");
    EXPECT_EQ(text.toStdString(),
              "[Common]\r\nx=1\r\n"
              "[Velmot]\r\nParamIDs=3602,-,3603\r\n"
              "EditParametersPos=555,555,5550,10935\r\n" // frmEditParam took the focus
              "ParamHeadersSize=1200,7995\r\n"
              "ChooseCmdWindowPosition=1695#,1650#,5040#,9135#\r\n"
              "SplitPosition2=2500\r\nColumnHeadersPosition=1,2,3\r\nColumnHeadersSize=3000,1995,1005\r\n"
              "[BbParametersList]\r\nDefault=0\r\n1=%P inserts actual source path\r\n2=%T target path\r\n3=-\r\n"
              "4=%N inserts file name under the cursor\r\n");
}

} // namespace
