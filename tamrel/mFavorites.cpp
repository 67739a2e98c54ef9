/*
 * Stores favorites as numbered keys of one section in the suite's settings file, each value being
 * fields joined by a separator. One part rewrites the older list section into that form and then
 * deletes it; the other is a modal dialog that appends a single favorite under a name the user
 * types. The dialog works from the default name, data and count held in its members, which must be
 * set before Form_Load and OK use them, and leaves its outcome in mblnCancelled.
 */
#include "tamrel/mFavorites.h"

#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "platform/ui/controls.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"
#include "tamrel/mProgramSettings.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tamrel {

namespace {

const QString kOldSection = QStringLiteral("FavoritesList");

// Falls back to "<>" when the setting is empty, since an empty text could not divide a value into
// its fields.
QString Separator()
{
    return FavoriteSeparator.isEmpty() ? QStringLiteral("<>") : FavoriteSeparator;
}

} // namespace

// Keeps a typed name from being split when the stored value is divided again: with "<>" as
// separator, "a<>b" becomes "a b".
QString CleanFavoriteName(const QString& strName)
{
    QString name = strName;
    return name.replace(Separator(), QStringLiteral(" "), Qt::CaseInsensitive);
}

platform::Result<> ConvertOldFavorites()
{
    cProfile& profile = ProgramProfile();
    // 1.
    profile.ReadSectionKeysNameAndValue(kOldSection, SuiteSettingsFile, cProfile::WholeSectionRoom);
    QStringList lines;
    // The count is the highest index, not the number of lines, so index 0 is read even when it is
    // 0, and only a negative count leaves the list empty.
    for (int i = 0; i <= profile.SectionKeysNameAndValueCount; ++i)
        lines << profile.SectionKeysNameAndValueList(i);
    if (lines.isEmpty())
        return {};
    // 3. The new keys first: the old list goes only once they are on disk.
    const QString s = Separator();
    platform::FirstFailure written;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        platform::ui::doEvents();
        QString value = lines.at(i);
        if (value.startsWith(QLatin1String("sp"), Qt::CaseInsensitive)) {
            value = QStringLiteral("--");
        } else {
            // With "<>" as separator, "Colors=wincmd][Configuration][Key" becomes
            // "Colors<>Wincmd.ini<>Configuration<>Key".
            value.replace(QLatin1String("]["), s, Qt::CaseInsensitive);
            value.replace(QLatin1String("="), s, Qt::CaseInsensitive);
            value.replace(QLatin1String("wincmd"), QLatin1String("Wincmd.ini"), Qt::CaseInsensitive);
            value.replace(QLatin1String("wcx_ftp"), QLatin1String("Wcx_ftp.ini"), Qt::CaseInsensitive);
        }
        // Keys count from 1 while the lines count from 0. A failed write does not stop the loop;
        // the result is looked at once, after the flush.
        written.keep(profile.WriteValue(FavoritesSection, QString::number(i + 1), value, SuiteSettingsFile));
    }
    written.keep(profile.Flush());
    // Returning here leaves the old section in place, so a later call can convert it again from
    // the start.
    if (!written.result())
        return written.result();
    // 2.
    written.keep(profile.DeleteSection(kOldSection, SuiteSettingsFile));
    written.keep(profile.Flush());
    return written.result();
}

// ---- The add dialog ---------------------------------------------------------------

frmFavoriteAdd::frmFavoriteAdd(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmFavoriteAdd"));
    platform::ui::setTag(this, 205);
    setWindowTitle(QStringLiteral("Add Favorite"));
    // Fixed border, no minimise or maximise box; owned, so not in the task bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFixedSize(platform::ui::twipsToPixelsX(4680), platform::ui::twipsToPixelsY(1500));

    Text1 = platform::ui::makeControl<QLineEdit>(this, "Text1");
    Label1 = platform::ui::makeControl<QLabel>(this, "Label1");
    Label1->setText(QStringLiteral("&Favorite name:"));
    platform::ui::setTag(Label1, 203);
    Label1->setBuddy(Text1);
    platform::ui::placeTwips(Label1, 120, 120, 4440, 255);
    platform::ui::placeTwips(Text1, 120, 405, 4440, 315);
    cmdOK = platform::ui::makeControl<QPushButton>(this, "cmdOK");
    cmdOK->setText(QStringLiteral("OK"));
    platform::ui::setTag(cmdOK, 1008);
    cmdOK->setDefault(true);
    platform::ui::placeTwips(cmdOK, 1920, 900, 1275, 375);
    cmdCancel = platform::ui::makeControl<QPushButton>(this, "cmdCancel");
    cmdCancel->setText(QStringLiteral("Cancel"));
    platform::ui::setTag(cmdCancel, 1009);
    // Enter then goes to the default OK button even while Cancel has the focus.
    cmdCancel->setAutoDefault(false);
    platform::ui::placeTwips(cmdCancel, 3285, 900, 1275, 375);

    connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    cmdOK->setEnabled(false);
}

frmFavoriteAdd::~frmFavoriteAdd() = default;

void frmFavoriteAdd::Form_Load()
{
    ApplyLanguageToForm(this);
    // Below and right of the main window's corner.
    if (QWidget* owner = parentWidget()) {
        const QPoint corner = owner->window()->frameGeometry().topLeft();
        move(corner + QPoint(platform::ui::twipsToPixelsX(1400), platform::ui::twipsToPixelsY(1800)));
    }
    Text1->setText(mstrFavoriteDefaultName);
    Text1->selectAll();
    // Called directly because setText emits no textChanged when the text stays the same, as with
    // an empty default name.
    Text1_Change();
}

void frmFavoriteAdd::Text1_Change()
{
    const QString text = Text1->text();
    cmdOK->setEnabled(!text.isEmpty() && text != QLatin1String("-"));
}

void frmFavoriteAdd::cmdOK_Click()
{
    if (!cmdOK->isEnabled())
        return;
    const QString name = CleanFavoriteName(Text1->text());
    cProfile& profile = ProgramProfile();
    platform::FirstFailure written;
    // The new key follows the last one: a count of 4 writes key "5". The count is not changed
    // here, so another try after a failure writes the same key.
    written.keep(profile.WriteValue(FavoritesSection, QString::number(mlngFavoritesCount + 1),
                                    mstrFavoriteData + Separator() + name, SuiteSettingsFile));
    written.keep(profile.Flush());
    if (!written.result()) {
        // Not stored: the user is told, and the dialog stays for another try or Cancel.
        platform::ui::msgBox(written.result().error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical);
        return;
    }
    mblnCancelled = false;
    done(QDialog::Accepted);
}

void frmFavoriteAdd::cmdCancel_Click()
{
    mblnCancelled = true;
    done(QDialog::Rejected);
}

// Escape and the title bar's close button arrive here, so they set mblnCancelled too. The Cancel
// handler ends with done, as calling reject there would recurse.
void frmFavoriteAdd::reject()
{
    cmdCancel_Click();
}

} // namespace tamrel
