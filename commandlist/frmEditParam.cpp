/*
 * Builds a small modal dialog of fixed size and lets the emptiness of Text1 carry the answer back
 * to the caller. The text and button signals run the handlers below. Cancelling clears Text1 and
 * leaves Text2 as typed: the Cancel button and Escape meet in cmdCancel_Click, while the close box
 * clears Text1 in closeEvent before the base class goes on.
 */
#include "commandlist/frmEditParam.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/mLanguage.h"
#include "platform/ui/controls.h"
#include "platform/ui/screen.h"

frmEditParam::frmEditParam(QWidget* parent) : QDialog(parent)
{
    using namespace platform::ui;
    setObjectName(QStringLiteral("frmEditParam"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    // Positions are given in twips and converted by axis; at 15 twips to the pixel, a width of
    // 1395 becomes 93 pixels.
    const auto place = [](QWidget* w, int left, int top, int width, int height) {
        w->setGeometry(twipsToPixelsX(left), twipsToPixelsY(top), twipsToPixelsX(width), twipsToPixelsY(height));
    };
    Label1 = new QLabel(QStringLiteral("&Parameter:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    setTag(Label1, 1291);
    place(Label1, 90, 180, 1395, 345);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    place(Text1, 1530, 120, 7845, 345);
    Label1->setBuddy(Text1);
    Label2 = new QLabel(QStringLiteral("&Description:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    setTag(Label2, 1292);
    place(Label2, 90, 615, 1395, 345);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    place(Text2, 1530, 555, 7845, 345);
    Label2->setBuddy(Text2);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    setTag(cmdOK, 1008);
    cmdOK->setDefault(true);
    place(cmdOK, 6900, 1050, 1200, 345);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    setTag(cmdCancel, 1009);
    cmdCancel->setAutoDefault(false);
    place(cmdCancel, 8190, 1050, 1200, 345);
    setFixedSize(twipsToPixelsX(9495), twipsToPixelsY(1485));

    connect(Text1, &QLineEdit::textChanged, this, [this] { Text_Change(); });
    connect(Text2, &QLineEdit::textChanged, this, [this] { Text_Change(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    ApplyLanguageToForm(this);
    CenterForm(this);
}

void frmEditParam::Text_Change()
{
    // Clearing a filled Text1 on cancel also comes through here, by textChanged, and leaves OK
    // disabled.
    cmdOK->setEnabled(!Text1->text().isEmpty());
}

void frmEditParam::cmdOK_Click()
{
    accept();
}

void frmEditParam::cmdCancel_Click()
{
    Text1->clear();
    // The base version is named outright because the override of reject() calls this method; a
    // plain reject() would recurse without end.
    QDialog::reject();
}

void frmEditParam::reject()
{
    cmdCancel_Click();
}

void frmEditParam::closeEvent(QCloseEvent* event)
{
    Text1->clear();
    QDialog::closeEvent(event);
}
