/*
 * Shows a modeless-style tool window with a command list above a find bar and hands the picked
 * command, with an icon reference worked out from its name, to the owner. The constructor builds
 * the parts, loads icons, language and stored position, and only then starts filtering key events
 * for the dialog and its widgets. Esc, the close box and a pick all just hide the window, so its
 * state lives on between openings. Position and list layout are written by a separate unload call.
 */
#include "commandlist/frmChooseCommand.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>

#include <cmath>

#include "commandlist/CommandListOwner.h"
#include "commandlist/TotalcmdInc.h"
#include "common/NumberText.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "common/mStoredPaths.h"
#include "platform/ui/controls.h"
#include "platform/ui/screen.h"

namespace {

constexpr int kBuffer = 4096;
const QString kPositionKey = QStringLiteral("ChooseCmdWindowPosition");

// The prefix must be three characters long, because just the first three of the text are compared.
// "CM_Copy" matches "cm_"; a text of two characters never does.
bool HasPrefix(const QString& text, const char* prefix)
{
    return text.left(3).compare(QLatin1String(prefix), Qt::CaseInsensitive) == 0;
}

} // namespace

// Top, left, height, width, in that order. The restore step dereferences the parsed result
// unchecked, so this text must always parse.
const QString DefaultChooseCmdWindowPosition = QStringLiteral("16956,16504,50404,91354");

// Gives nothing if there are fewer than four parts or one of the first four can't be read; parts
// after the fourth are ignored.
std::optional<std::array<int, 4>> ParseChooseCmdWindowPosition(const QString& strValue)
{
    const QStringList parts = strValue.split(QLatin1Char(','));
    if (parts.size() < 4)
        return std::nullopt;
    std::array<int, 4> twips{};
    for (int i = 0; i < 4; ++i) {
        const std::optional<double> t = StoredPositionTwips(parts[i]);
        if (!t)
            return std::nullopt;
        // Fractions are cut toward zero: 1695.6 becomes 1695 and -1695.6 becomes -1695.
        twips[size_t(i)] = int(std::trunc(*t));
    }
    return twips;
}

// Appends one digit to the end of each number, so 1695 with the digit 6 is written as "16956". The
// digit source is called once per number and has to return 0 to 9, or the text grows by more than
// one character.
QString FormatChooseCmdWindowPosition(const std::array<int, 4>& twips, const std::function<int()>& digit)
{
    QStringList numbers;
    for (int t : twips)
        numbers << QString::number(t) + QString::number(digit());
    return numbers.join(QLatin1Char(','));
}

frmChooseCommand::frmChooseCommand(CommandListOwner& owner, QWidget* parent) : QDialog(parent), m_owner(owner)
{
    using namespace platform::ui;
    setObjectName(QStringLiteral("frmChooseCommand"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Choose Command"));
    setTag(this, 315);
    // While the dialog is hidden Qt holds back the resize event until it is shown, so resizeEvent
    // doesn't run here, before TcInc and Picture1 exist.
    resize(twipsToPixelsX(7005), twipsToPixelsY(5595));

    TcInc = new TotalcmdInc(owner, this);
    TcInc->setObjectName(QStringLiteral("TcInc"));
    TcInc->resize(twipsToPixelsX(6915), twipsToPixelsY(3915));
    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->resize(twipsToPixelsX(6705), twipsToPixelsY(465));
    Label2 = new QLabel(QStringLiteral("&Find:"), Picture1);
    Label2->setObjectName(QStringLiteral("Label2"));
    setTag(Label2, 263);
    Label2->setGeometry(twipsToPixelsX(120), twipsToPixelsY(150), twipsToPixelsX(1065), twipsToPixelsY(210));
    Text1 = new QLineEdit(Picture1);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(twipsToPixelsX(1290), twipsToPixelsY(60), twipsToPixelsX(2565), twipsToPixelsY(345));
    Label2->setBuddy(Text1);
    cmdFindNext = new QPushButton(QStringLiteral("Find &Next"), Picture1);
    cmdFindNext->setObjectName(QStringLiteral("cmdFindNext"));
    setTag(cmdFindNext, 252);
    // Push buttons in a QDialog are auto-default otherwise, and Enter pressed in another control
    // could then start a search.
    cmdFindNext->setAutoDefault(false);
    cmdFindNext->setGeometry(twipsToPixelsX(3900), twipsToPixelsY(60), twipsToPixelsX(1500), twipsToPixelsY(345));

    connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
    connect(cmdFindNext, &QPushButton::clicked, this, [this] { cmdFindNext_Click(); });
    connect(TcInc, &TotalcmdInc::ItemAdding, this, &frmChooseCommand::TcInc_ItemAdding);

    // Runs before WatchKeys so that widgets created while the list control is set up are already
    // in the tree that gets walked.
    Form_Load();
    // Tab and Esc reach the dialog before any of its controls.
    WatchKeys(this);
}

// Installs the filter on the object and, recursively, on its child widgets. Repeating it for the
// same object does no harm: Qt keeps one entry per filter object, so a key isn't handled twice.
void frmChooseCommand::WatchKeys(QObject* object)
{
    object->installEventFilter(this);
    for (QObject* child : object->children())
        if (child->isWidgetType())
            WatchKeys(child);
}

void frmChooseCommand::Form_Load()
{
    using namespace platform::ui;
    TcInc->SetListViewIcons(m_owner.CommandListPicture(1), m_owner.CommandListPicture(2),
                            m_owner.CommandListPicture(3));
    TcInc->InitializeTheControl();
    SwitchLanguage();
    RestoreChooseCmdWindowPosition();
    Text1->clear();
    // Clearing an already empty field emits no textChanged, so the handler is called directly to
    // disable the button and reset the search.
    Text1_Change();
    TcInc->move(2, 2);
    Picture1->move(2, Picture1->y());
}

void frmChooseCommand::SwitchLanguage()
{
    ApplyLanguageToForm(this);
    ApplyFontToControl(Text1, true, 0);
}

void frmChooseCommand::RestoreChooseCmdWindowPosition()
{
    const QString stored = ProgramProfile().ReadValue(m_owner.OwnerSection(), kPositionKey,
                                                      DefaultChooseCmdWindowPosition, SuiteSettingsFile, kBuffer);
    // A value with fewer than four numbers has nothing to give the rest.
    const std::array<int, 4> p = ParseChooseCmdWindowPosition(stored).value_or(
        *ParseChooseCmdWindowPosition(DefaultChooseCmdWindowPosition));
    // The stored order is top, left, height, width, while the rectangle takes left, top, width,
    // height; hence the indexes 1, 0, 3, 2.
    platform::ui::setGeometryTwips(this, {double(p[1]), double(p[0]), double(p[3]), double(p[2])});
}

void frmChooseCommand::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Sizes that would be negative are skipped.
    const int width = this->width() - 4;
    // Leaves 2 pixels above the list, 6 between list and find bar and 4 below. With a height of
    // 400 and a bar of 31, the list gets 357 and ends at 359, and the bar starts at 365.
    const int height = this->height() - 12 - Picture1->height();
    if (width >= 0)
        TcInc->resize(width, TcInc->height());
    if (height >= 0)
        TcInc->resize(TcInc->width(), height);
    Picture1->move(Picture1->x(), this->height() - Picture1->height() - 4);
}

void frmChooseCommand::Text1_Change()
{
    cmdFindNext->setEnabled(!Text1->text().isEmpty());
    // A new text is searched from row 1 again.
    LastFoundIndex = 0;
}

void frmChooseCommand::cmdFindNext_Click()
{
    // Continues after the last hit: a hit in row 7 makes the next search start at row 8. When
    // nothing is found the result is 0, so the following click starts over at row 1.
    LastFoundIndex = TcInc->QuickSearch(Text1->text(), LastFoundIndex + 1);
}

// Returning true swallows the event, so neither the watched control nor its parents see that key.
bool frmChooseCommand::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            TcInc->ToggleFocus();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            hide();
            return true;
        }
        if (watched == Text1 && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            if (cmdFindNext->isEnabled())
                cmdFindNext_Click();
            // Enter is swallowed even when the find field is empty, so it never goes on to the
            // dialog's own Enter handling.
            return true;
        }
    } else if (event->type() == QEvent::FocusIn && watched == Text1) {
        // After the focus change has placed the caret.
        QMetaObject::invokeMethod(Text1, &QLineEdit::selectAll, Qt::QueuedConnection);
    } else if (event->type() == QEvent::ChildAdded) {
        // Widgets added after construction are picked up here, since their parent is already being
        // watched.
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType())
            WatchKeys(child);
    }
    return QDialog::eventFilter(watched, event);
}

// For cm_ names strCmdCode is a command code to be looked up; for em_ names it is already the icon
// reference. Other names pass an empty reference.
void frmChooseCommand::TcInc_ItemAdding(const QString& strCmdText, const QString& strCmdDescription,
                                        const QString& strCmdCode)
{
    QString iconReference;
    if (HasPrefix(strCmdText, "cm_")) {
        const QString library = m_owner.IconLibraryPath();
        // The icon map lies beside the icon library under the same name with the extension .inc.
        // If code 300 maps to 12, a library icons.dll gives "icons.dll,12"; a code without an
        // entry gets icon 0.
        const QString mapFile = ExpandPath(RemoveExtension(library) + QStringLiteral(".inc"));
        const QString number =
            ProgramProfile().ReadValue(QStringLiteral("mappings"), strCmdCode, QStringLiteral("0"), mapFile, kBuffer);
        iconReference = GetFileNameFromPath(library) + QLatin1Char(',') + number;
    } else if (HasPrefix(strCmdText, "em_")) {
        iconReference = strCmdCode;
    }
    hide();
    m_owner.AddInternalCommand(strCmdText, strCmdDescription, iconReference);
}

void frmChooseCommand::closeEvent(QCloseEvent* event)
{
    // The close box only hides: the find text and the selection stay for the next opening.
    event->ignore();
    hide();
}

// Replaces QDialog's version, so no result is set and no rejected or finished signal is sent.
void frmChooseCommand::reject()
{
    hide();
}

// Hiding the window doesn't lead here, so a moved window or changed columns are stored only when
// this is called.
platform::Result<> frmChooseCommand::Form_Unload()
{
    const platform::ui::TwipsRect r = platform::ui::geometryTwips(this);
    // Must keep the order that RestoreChooseCmdWindowPosition reads back.
    const std::array<int, 4> twips = {int(std::floor(r.top)), int(std::floor(r.left)), int(std::floor(r.height)),
                                      int(std::floor(r.width))};
    platform::FirstFailure outcome;
    outcome.keep(ProgramProfile().WriteValue(
        m_owner.OwnerSection(), kPositionKey,
        FormatChooseCmdWindowPosition(twips, [] { return int(QRandomGenerator::global()->bounded(9)); }),
        SuiteSettingsFile));
    // Runs even if writing the position failed, so one failure doesn't lose the column layout too.
    outcome.keep(TcInc->SaveControlSetting());
    return outcome.result();
}
