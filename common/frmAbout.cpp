/*
 * Builds the About dialog, fills in its texts and places its parts. The constructor makes the
 * widgets and connects them, then calls Form_Load, which applies language and fonts, sets the
 * texts that are known only at run time, and measures the result to size the window. Clicks on the
 * web link and focus on the mail box arrive through eventFilter, the buttons through their
 * signals.
 */
#include "common/frmAbout.h"

#include "common/ProgramServices.h"
#include "common/cRegistry.h"
#include "common/globals.h"
#include "common/mAppVersion.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mStartup.h"
#include "platform/core/paths.h"
#include "platform/host/process.h"
#include "platform/ui/controls.h"
#include "platform/ui/responder.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Put together at run time, so that the mail address is not lying in the
// program file as one text.
QString MakerName()
{
    return QStringList{QStringLiteral("Orvane"), QStringLiteral("TC Editors"), QStringLiteral("team")}.join(
        QLatin1Char(' '));
}
QString WebAddress()
{
    return QStringLiteral("https://") + QStringLiteral("orvane.example.org") + QStringLiteral("/tc-editors/");
}
QString MailAddress()
{
    return QStringLiteral("tc-editors") + QLatin1Char('@') + QStringLiteral("orvane.example.org");
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int lngTextId = 0)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Labels that Form_Load fills with run-time text, such as the version number, pass no id and
    // so carry no tag.
    if (lngTextId > 0)
        platform::ui::setTag(label, lngTextId);
    return label;
}

} // namespace

frmAbout::frmAbout(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmAbout"));
    platform::ui::setFixedDialog(this);
    setWindowTitle(QStringLiteral("About"));
    platform::ui::setTag(this, 1501);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    lblProgrammedBy = MakeLabel(Frame1, "lblProgrammedBy", QStringLiteral("Programmed by:"), 1502);
    lblAuthorName = MakeLabel(Frame1, "lblAuthorName", QString());
    lblVersion = MakeLabel(Frame1, "lblVersion", QStringLiteral("Version:"), 1503);
    lblVersionNo = MakeLabel(Frame1, "lblVersionNo", QString());
    lblRegisteredTo = MakeLabel(Frame1, "lblRegisteredTo", QStringLiteral("This program is registered to:"), 1504);
    lblUserName = MakeLabel(Frame1, "lblUserName", QString());
    Label4 = MakeLabel(Frame1, "Label4",
                       QStringLiteral("For the latest information on this program please visit the program home page."),
                       1505);
    Label4->setWordWrap(true);
    lblWebAddress = MakeLabel(Frame1, "lblWebAddress", QStringLiteral("Web site:"), 1506);
    lblURL = MakeLabel(Frame1, "lblURL", QStringLiteral("Visit now"), 1508);
    lblURL->setCursor(Qt::PointingHandCursor);
    QPalette blue = lblURL->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    lblURL->setPalette(blue);
    // A QLabel has no clicked signal, so the mouse release is caught in eventFilter.
    lblURL->installEventFilter(this);
    lblEmail = MakeLabel(Frame1, "lblEmail", QStringLiteral("e-mail:"), 1507);
    txtMailAddress = new QLineEdit(Frame1);
    txtMailAddress->setObjectName(QStringLiteral("txtMailAddress"));
    txtMailAddress->setReadOnly(true);
    txtMailAddress->setFrame(false);
    QPalette face = txtMailAddress->palette();
    // With no frame and the button colour behind it, the read-only box looks like a label, yet its
    // text can still be selected and copied.
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    txtMailAddress->setPalette(face);
    txtMailAddress->installEventFilter(this);

    auto* grid = new QGridLayout(Frame1);
    grid->addWidget(lblProgrammedBy, 0, 0);
    grid->addWidget(lblAuthorName, 0, 1);
    grid->addWidget(lblVersion, 1, 0);
    grid->addWidget(lblVersionNo, 1, 1);
    grid->addWidget(lblRegisteredTo, 2, 0);
    grid->addWidget(lblUserName, 2, 1);
    grid->addWidget(Label4, 3, 0, 1, 2);
    grid->addWidget(lblWebAddress, 4, 0);
    grid->addWidget(lblURL, 4, 1);
    grid->addWidget(lblEmail, 5, 0);
    grid->addWidget(txtMailAddress, 5, 1);

    // Fixed English: the button is about this suite's own file.
    cmdIniFile = new QPushButton(QStringLiteral("INI-File?"), this);
    cmdIniFile->setObjectName(QStringLiteral("cmdIniFile"));
    // Buttons in a QDialog are auto-default unless told otherwise; this one would then take over
    // the Enter key from OK whenever it had the focus.
    cmdIniFile->setAutoDefault(false);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    platform::ui::setTag(cmdOK, 1008);
    cmdOK->setDefault(true);
    // The window opens on OK, not on the address box.
    cmdOK->setFocus();

    connect(cmdIniFile, &QPushButton::clicked, this, &frmAbout::cmdIniFile_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);

    // This comes last because Form_Load uses every widget made above, down to the size hints of
    // both buttons.
    Form_Load();
}

void frmAbout::Form_Load()
{
    // Language and fonts go first, since the sizes measured further down depend on the final
    // texts.
    ApplyLanguageToForm(this);

    // The mail box is no QLabel, so the loop below does not reach it and its font is set
    // separately.
    ApplyFontToControl(txtMailAddress, false, 10);
    for (QLabel* label : Frame1->findChildren<QLabel*>()) {
        QFont font = label->font();
        font.setPointSize(10);
        label->setFont(font);
    }

    // Built before the layout: the frame takes the size its texts need.
    lblAuthorName->setText(MakerName());
    txtMailAddress->setText(MailAddress());
    // Measured after the font is set, with 8 pixels added so that the address does not touch the
    // edges of the box.
    txtMailAddress->setMinimumWidth(txtMailAddress->fontMetrics().horizontalAdvance(MailAddress()) + 8);
    lblVersionNo->setText(GetAppVersion());

    // The registered owner of this Windows, when the host's system says who.
    const cRegistry registry;
    const QString windows = registry
                                .ReadValue(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion"),
                                           QStringLiteral("RegisteredOwner"))
                                .toString();
    const QString windowsNT =
        registry
            .ReadValue(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"),
                       QStringLiteral("RegisteredOwner"))
            .toString();
    // The value from the first key wins, then the one from the Windows NT key; "You" remains when
    // neither is found.
    QString owner = QStringLiteral("You");
    if (!IsDataNotFound(windows))
        owner = windows;
    else if (!IsDataNotFound(windowsNT))
        owner = windowsNT;
    lblUserName->setText(owner);

    // Layout in pixels: the frame, the buttons under it, the window around
    // both. Qt sizes the inside of the window, without its borders and
    // caption, so the margin around the content is the frame's 7 pixels.
    constexpr int kMargin = 7;
    // A label with word wrap can shrink to a narrow column. The minimum width has to be set before
    // adjustSize, which works out the frame's height from it.
    Label4->setMinimumWidth(320);
    Frame1->adjustSize();
    Frame1->move(kMargin, kMargin);
    const QSize ok = cmdOK->sizeHint();
    // For example, a frame of 340 by 200 at 7, 7 puts the buttons at 7 + 200 + 6 = 213. An OK
    // button of 75 by 23 then starts at 7 + 340 - 75 = 272, flush with the frame's right edge, and
    // the window becomes 354 by 243.
    const int buttonsTop = Frame1->y() + Frame1->height() + 6;
    cmdOK->setGeometry(Frame1->x() + Frame1->width() - ok.width(), buttonsTop, ok.width(), ok.height());
    // The height is taken from OK, so that both buttons line up even if their own hints differ.
    cmdIniFile->setGeometry(Frame1->x(), buttonsTop, cmdIniFile->sizeHint().width(), ok.height());
    setFixedSize(Frame1->x() + Frame1->width() + kMargin, buttonsTop + ok.height() + kMargin);

    // The program title is added to the caption as the language step left it, so this must come
    // after that step and run only once per dialog; a second run would add the title again.
    setWindowTitle(windowTitle() + QLatin1Char(' ') + LinkedProgramTitle());
    // Centring needs the final size, so it follows setFixedSize.
    CenterForm(this);

    // Only a settings file other than the default one is worth pointing at.
    // The default one lives in the suite's config folder, not the program's.
    const bool defaultName =
        GetFileNameFromPath(SuiteSettingsFile).compare(DefaultSettingsFileName, Qt::CaseInsensitive) == 0;
    // Both folders get a closing backslash before they are compared, so that one written without
    // it still matches.
    const bool inDefaultFolder = AddBackslash(GetFolderFromPath(SuiteSettingsFile))
                                     .compare(AddBackslash(platform::suiteConfigFolder()), Qt::CaseInsensitive) == 0;
    // The button is hidden only when name and folder both match; a file with the default name in
    // another folder still shows it.
    cmdIniFile->setVisible(!defaultName || !inDefaultFolder);

    // Without a linked program or a main window the dialog keeps the icon it has.
    if (QWidget* main = LinkedProgram ? LinkedProgram->MainWindow() : nullptr)
        setWindowIcon(main->windowIcon());
}

void frmAbout::cmdIniFile_Click()
{
    platform::ui::msgBox(QStringLiteral("INI-File:\r\n") + SuiteSettingsFile, platform::ui::Buttons::OK,
                         platform::ui::MessageIcon::Information, 1, LinkedProgramTitle());
}

void frmAbout::cmdOK_Click()
{
    accept();
}

void frmAbout::lblURL_Click()
{
    // The address is opened by the system, not by this dialog; a failure is reported with the
    // error text that came back.
    const platform::Result<> opened = platform::process::openDocument(WebAddress());
    if (!opened)
        platform::ui::msgBox(opened.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical, 1, LinkedProgramTitle());
}

void frmAbout::txtMailAddress_GotFocus()
{
    // The whole address is selected on entering the box, ready for copying.
    txtMailAddress->selectAll();
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event)
{
    // The constructor installs this filter on the link label and the mail box, and each is checked
    // with its own event type.
    if (watched == lblURL && event->type() == QEvent::MouseButtonRelease)
        lblURL_Click();
    else if (watched == txtMailAddress && event->type() == QEvent::FocusIn)
        txtMailAddress_GotFocus();
    // The event is passed on after handling, so the label and the box still do their own work with
    // it; returning true here would keep the mail box from handling its focus.
    return QDialog::eventFilter(watched, event);
}
