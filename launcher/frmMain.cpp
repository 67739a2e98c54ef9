#include "launcher/frmMain.h"

#include "common/NumberText.h"
#include "common/cRegistry.h"
#include "common/frmXpStyleLoader.h"
#include "common/globals.h"
#include "common/mAppVersion.h"
#include "common/mCutOffSave.h"
#include "common/mPaths.h"
#include "common/mStartup.h"
#include "common/mStoredPaths.h"
#include "launcher/Module1.h"
#include "launcher/cCommonDialog.h"
#include "launcher/cDefaultStrings.h"
#include "platform/core/environment.h"
#include "platform/core/paths.h"
#include "platform/host/process.h"
#include "platform/icons/iconfile.h"
#include "platform/ini/profile.h"
#include "platform/instance/instance.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QKeyEvent>
#include <QPainter>
#include <QRandomGenerator>

#include <cmath>
#include <limits>

namespace launcher {

namespace {

const QString kSection = QStringLiteral("OrvaneTCEditors");
const QString kProgramPrefix = QStringLiteral("kelvaro:\\");
const QString kIconLibrary = QStringLiteral("Orvane TC Editors.icl");
// The room of every settings read, in characters.
constexpr int kReadRoom = 2048;

// One editor button: its key, letter, text id, settings key, default
// program and switch (Qorrin's mode switches get an "o" while Shift alone is held).
struct Editor {
    const char* button;
    int keyCode;
    int textId;
    const char* settingsKey;
    const char* program;
    const char* modeSwitch;
    int icon;       // picture in the suite's icon library
    QRgb colour;    // of the picture drawn when the library is missing
};

const Editor kEditors[] = {
    {"main", 'M', 3301, "DruskPath", "Drusk", "", 23, qRgb(0x1f, 0x6f, 0xb4)},
    {"start", 'S', 3302, "QorrinPath", "Qorrin", "/s", 34, qRgb(0x2e, 0x8b, 0x57)},
    {"directory", 'D', 3303, "QorrinPath", "Qorrin", "/d", 35, qRgb(0xc8, 0x8a, 0x12)},
    {"extended", 'E', 3304, "QorrinPath", "Qorrin", "/e", 36, qRgb(0x8e, 0x44, 0xad)},
    {"velmot", 'B', 3309, "VelmotPath", "Velmot", "", 42, qRgb(0xc0, 0x39, 0x2b)},
    {"history", 'H', 3305, "WendryPath", "Wendry", "", 25, qRgb(0x16, 0xa0, 0x85)},
    {"configuration", 'C', 3306, "TamrelPath", "Tamrel", "", 24, qRgb(0x5d, 0x6d, 0x7e)},
    {"hotkeys", 'K', 3307, "FennoxPath", "Fennox", "", 29, qRgb(0xd3, 0x54, 0x00)},
};

// The always-on-top button's two pictures: released, pressed.
constexpr int kTopIcons[] = {33, 32};
constexpr int kTopKeyCode = 'A';
constexpr int kTopTextId = 3308;

const Editor* editorOfKey(int keyCode)
{
    for (const Editor& e : kEditors)
        if (e.keyCode == keyCode)
            return &e;
    return nullptr;
}

// The number a text begins with; 0 when it begins with none.
double Val(const QString& text)
{
    return LeadingNumber(text).value_or(0);
}

// A text as a 16-bit integer, halves to even; nothing for a text that is
// no number or out of range.
std::optional<int> ToInteger16(const QString& text)
{
    const std::optional<int> n = WholeNumber(text);
    if (!n || *n < std::numeric_limits<qint16>::min() || *n > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return n;
}

// A stored position number without its appended digit. Cut toward zero, so
// a position left of or above the screen comes back as it was written.
double DropDigit(const QString& text)
{
    return std::trunc(Val(text) / 10);
}

QIcon DrawnPicture(QRgb colour, QChar letter, bool outlined = false)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = QColor::fromRgb(colour);
    p.setPen(QPen(c.darker(140), 2));
    p.setBrush(outlined ? QBrush(Qt::white) : QBrush(c));
    p.drawRoundedRect(QRectF(2, 2, 28, 28), 6, 6);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(20);
    p.setFont(f);
    p.setPen(outlined ? c.darker(140) : QColor(Qt::white));
    p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QString(letter));
    return QIcon(pixmap);
}

} // namespace

frmMain::frmMain(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmMain"));
    setFocusPolicy(Qt::StrongFocus);

    ImageList1 = new platform::ui::ImageList(this, 24);
    ImageList1->setObjectName(QStringLiteral("ImageList1"));
    ImageList2 = new platform::ui::ImageList(this, 24);
    ImageList2->setObjectName(QStringLiteral("ImageList2"));

    using platform::ui::ButtonStyle;
    Toolbar1 = new platform::ui::Toolbar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    for (const char* key : {"main", "", "start", "directory", "extended", "", "velmot", "", "history",
                            "configuration", "hotkeys", ""}) {
        const bool separator = *key == '\0';
        Toolbar1->add(0, QString::fromLatin1(key), {}, separator ? ButtonStyle::Separator : ButtonStyle::Default);
    }
    // Beside the first toolbar, at the window's right end.
    Toolbar2 = new platform::ui::Toolbar(this);
    Toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    Toolbar2->add(0, QStringLiteral("top"), {}, ButtonStyle::Check);

    // The window keeps the keyboard, so its letters always reach Form_KeyDown.
    for (platform::ui::Toolbar* bar : {Toolbar1, Toolbar2})
        for (int i = 1; i <= bar->count(); ++i)
            if (QWidget* w = bar->button(i)->widget())
                w->setFocusPolicy(Qt::NoFocus);

    connect(Toolbar1, &platform::ui::Toolbar::buttonClick, this, &frmMain::Toolbar1_ButtonClick);
    connect(Toolbar2, &platform::ui::Toolbar::buttonClick, this, &frmMain::Toolbar2_ButtonClick);
    qApp->installEventFilter(this);
}

frmMain::~frmMain() = default;

// ---------------------------------------------------------------- Loading

bool frmMain::Form_Load()
{
    // One launcher at a time; a later one reads and writes nothing.
    m_Instance = new platform::instance::SingleInstance(QStringLiteral("launcher"), this);
    if (!m_Instance->claim()) {
        platform::ui::msgBox(QStringLiteral("Already running!"), platform::ui::Buttons::OK,
                             platform::ui::MessageIcon::None, 1, AppTitle);
        return false;
    }
    m_Instance->setWindow(this);

    // Pictures: Toolbar2's button image 1, Toolbar1's buttons numbered in order.
    LoadToolbarPictures();
    Toolbar2->setImageList(ImageList2);
    Toolbar2->button(QStringLiteral("top"))->setImage(1);
    Toolbar1->setImageList(ImageList1);
    int image = 0;
    for (int i = 1; i <= Toolbar1->count(); ++i) {
        const platform::ui::Button b = Toolbar1->button(i);
        if (b->style() != platform::ui::ButtonStyle::Separator)
            b->setImage(++image);
    }

    m_DefaultStrings = std::make_unique<cDefaultStrings>();
    CreateDataNotFoundString();
    // Its section is written into the suite settings file: a save of that
    // file cut off is told of before it is read.
    OfferCutOffSaveRestore(m_SettingsFile);

    m_LanguageFile = ExpandPath(ReadIniValue(QStringLiteral("Common"), QStringLiteral("LanguageFile"),
                                             DataNotFoundString, m_SettingsFile));
    // A value that is no 16-bit number leaves no flags; more than 3 counts as 3.
    m_UnExpandPaths = 0;
    if (const auto flags = ToInteger16(ReadIniValue(QStringLiteral("Common"), QStringLiteral("UnExpandPaths"),
                                                    QStringLiteral("3"), m_SettingsFile)))
        m_UnExpandPaths = std::min(*flags, 3);

    RestoreWindowPosition();

    const bool onTop = Val(ReadIniValue(kSection, QStringLiteral("AlwaysOnTop"), QStringLiteral("1"),
                                        m_SettingsFile)) == 1;
    m_TopMost = onTop ? -1 : -2;
    Toolbar2->button(QStringLiteral("top"))->setValue(onTop);

    move(platform::ui::twipsToPixelsX(m_WindowLeft), platform::ui::twipsToPixelsY(m_WindowTop));
    SizeWindow();

    ApplyAlwaysOnTop();

    PlaceToolbar2();

    m_CommonDialog = std::make_unique<cCommonDialog>();
    m_CommonDialog->Setup();

    // Tooltips: the text and the key letter.
    for (const Editor& e : kEditors)
        Toolbar1->button(QString::fromLatin1(e.button))
            ->setToolTipText(GetResourceString(e.textId) + QStringLiteral(" (%1)").arg(QChar(e.keyCode)));
    Toolbar2->button(QStringLiteral("top"))
        ->setToolTipText(GetResourceString(kTopTextId) + QStringLiteral(" (%1)").arg(QChar(kTopKeyCode)));

    setWindowTitle(AppTitle + QLatin1Char(' ') + GetAppVersion());
    return true;
}

void frmMain::SizeWindow()
{
    // 5900 twips across with the frame; inside, 40 pixels of toolbar and a
    // margin of 120 twips. Before the window is first shown its frame is not
    // known yet and counts as none.
    const int frameWidth = frameGeometry().width() - geometry().width();
    const int inner = platform::ui::twipsToPixelsX(5900) - frameWidth;
    setFixedSize(inner, 40 + platform::ui::twipsToPixelsY(120)); // a fixed single border
    Toolbar1->setGeometry(0, 0, inner - platform::ui::twipsToPixelsX(120), 40);
}

void frmMain::PlaceToolbar2()
{
    // Side by side with the first toolbar at its height, so that neither
    // clips the other's buttons.
    Toolbar2->adjustSize();
    const double frameWidth = platform::ui::geometryTwips(this).width;
    const int left =
        platform::ui::twipsToPixelsX(frameWidth - platform::ui::pixelsToTwipsX(Toolbar2->width()) - 300);
    Toolbar2->setGeometry(left, Toolbar1->y(), Toolbar2->width(), Toolbar1->height());
    Toolbar1->resize(left - Toolbar1->x(), Toolbar1->height());
}

void frmMain::LoadToolbarPictures()
{
    // The suite's icon library beside the program; pictures of our own when
    // it is missing.
    platform::IconFile library;
    const bool haveLibrary = bool(library.open(AddBackslash(LauncherFolder()) + kIconLibrary));
    auto picture = [&](int icon, QRgb colour, QChar letter, bool outlined) {
        if (haveLibrary) {
            const platform::Result<QIcon> i = library.icon(icon);
            if (i && !i->isNull())
                return *i;
        }
        return DrawnPicture(colour, letter, outlined);
    };
    ImageList1->clear();
    for (const Editor& e : kEditors)
        ImageList1->add(QString::fromLatin1(e.button), picture(e.icon, e.colour, QChar(e.keyCode), false));
    ImageList2->clear();
    ImageList2->add(QStringLiteral("off"), picture(kTopIcons[0], qRgb(0x70, 0x70, 0x70), QChar(kTopKeyCode), true));
    ImageList2->add(QStringLiteral("on"), picture(kTopIcons[1], qRgb(0x1f, 0x6f, 0xb4), QChar(kTopKeyCode), false));
}

void frmMain::Form_Activate()
{
    if (m_Activated)
        return;
    m_Activated = true;
    setFocus();
}

bool frmMain::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return QWidget::event(e);
}

bool frmMain::eventFilter(QObject* watched, QEvent* e)
{
    // The window sees every key before its controls do.
    if (e->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == this) {
        const auto* key = static_cast<QKeyEvent*>(e);
        Form_KeyDown(platform::ui::keyCodeFromQt(key->key()), platform::ui::shiftState(key->modifiers()));
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

// ------------------------------------------------------------ Keys and buttons

void frmMain::Form_KeyDown(int KeyCode, int Shift)
{
    // Shift alone turns Qorrin's mode switch into its "mode switching hidden" form.
    const QString extra = Shift == platform::ui::ShiftMask ? QStringLiteral("o") : QString();
    if (const Editor* e = editorOfKey(KeyCode)) {
        QString modeSwitch = QString::fromLatin1(e->modeSwitch);
        // Only Qorrin has a switch to extend; Shift with any other key starts the editor plainly.
        if (!modeSwitch.isEmpty())
            modeSwitch += extra;
        const QString key = QString::fromLatin1(e->button);
        m_TaskIds[key] = StartEditor(modeSwitch, m_TaskIds.value(key), QString::fromLatin1(e->program),
                                     QString::fromLatin1(e->settingsKey));
    } else if (KeyCode == kTopKeyCode) {
        const platform::ui::Button top = Toolbar2->button(QStringLiteral("top"));
        top->setValue(!top->value());
        ApplyAlwaysOnTop();
    }
    setFocus();
}

void frmMain::Toolbar1_ButtonClick(const platform::ui::Button& Button)
{
    platform::ui::doEvents();
    for (const Editor& e : kEditors)
        if (Button->key() == QLatin1String(e.button)) {
            // A click never adds the Shift form of a switch.
            Form_KeyDown(e.keyCode, 0);
            return;
        }
}

void frmMain::Toolbar2_ButtonClick(const platform::ui::Button&)
{
    // The check button has already changed its own state.
    ApplyAlwaysOnTop();
}

void frmMain::ApplyAlwaysOnTop()
{
    const platform::ui::Button top = Toolbar2->button(QStringLiteral("top"));
    const bool on = top->value();
    top->setImage(on ? 2 : 1);
    m_TopMost = on ? -1 : -2;
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) != on) {
        const bool shown = isVisible();
        // Changing the flags of a shown window hides it.
        setWindowFlag(Qt::WindowStaysOnTopHint, on);
        if (shown)
            show();
    }
}

// ---------------------------------------------------------- Starting editors

qint64 frmMain::StartEditor(const QString& Switch, qint64 TaskId, const QString& DefaultProgram,
                            const QString& SettingsKey)
{
    const QString path = ExpandPath(ReadIniValue(kSection, SettingsKey, m_ProgramFolder + DefaultProgram, m_SettingsFile));

    auto start = [&](const QString& program) -> qint64 {
        const QStringList args = Switch.isEmpty() ? QStringList() : QStringList{Switch};
        qint64 processId = 0;
        if (!platform::process::startProgram(program, args, {}, &processId) || processId <= 0) {
            platform::ui::beep();
            return 0;
        }
        // Remembered so that a later process with the same id is never taken for it.
        m_StartTimes.insert(processId, platform::instance::processStartTime(processId));
        return processId;
    };
    // Asks for the missing program; the chosen one is remembered and started,
    // cancelling leaves the task id as it was.
    auto ask = [&]() -> qint64 {
        m_CommonDialog->ShowOpenDialog(this, RemoveBackslash(m_ProgramFolder), {}, 9, {}, true);
        if (!m_CommonDialog->Success)
            return TaskId;
        const QString chosen = m_CommonDialog->FileName;
        platform::Result<> stored = WriteIniValue(kSection, SettingsKey, UnExpandPath(chosen), m_SettingsFile);
        if (stored)
            stored = platform::profile::flush(m_SettingsFile);
        if (!stored)
            ReportWriteFailure(stored);
        return start(chosen);
    };

    if (!FileExists(path))
        return ask();
    if (TaskId == 0)
        return start(path);
    switch (platform::instance::activateProcess(TaskId, m_StartTimes.value(TaskId))) {
    case platform::instance::ActivateResult::Activated:
        return TaskId;
    case platform::instance::ActivateResult::NoSuchProcess:
        // The editor was closed since.
        return start(path);
    case platform::instance::ActivateResult::NoAnswer:
        break;
    }
    platform::ui::beep();
    return 0;
}

// ------------------------------------------------- Settings file and paths

void frmMain::CreateDataNotFoundString()
{
    QRandomGenerator* random = QRandomGenerator::global();
    QString capitals, smalls;
    for (int i = 0; i < 6; ++i) {
        capitals += QChar(u'A' + random->bounded(26));
        smalls += QChar(u'a' + random->bounded(26));
    }
    DataNotFoundString = capitals + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")) + smalls;
    // The registry class answers a missing value with the program's marker.
    ::DataNotFoundString = DataNotFoundString;
    LocateSettingsFile();
}

void frmMain::LocateSettingsFile()
{
    m_ProgramFolder = AddBackslash(LauncherFolder());
    // The program folder may be a build folder or one the user cannot
    // write: the default file lives in the user's config folder.
    const QString fallback = platform::suiteConfigFolder() + DefaultSettingsFileName;

    const cRegistry registry;
    const QString value = registry.ReadValue(SuiteRegistryKey, QStringLiteral("IniFileName")).toString();
    if (value == DataNotFoundString) {
        // Unstored, the value is only missing again at the next start, with
        // the same outcome.
        (void)registry.WriteValue(SuiteRegistryKey, QStringLiteral("IniFileName"), fallback, 1);
        m_SettingsFile = fallback;
        return;
    }
    QString file;
    if (value.left(2).trimmed() == QLatin1String(".\\")) {
        const QString rest = value.mid(2).trimmed();
        if (!rest.isEmpty())
            file = m_ProgramFolder + rest;
    } else {
        file = ExpandPath(value);
    }
    // A value that names no file, or a folder, counts as a failure to locate one.
    m_SettingsFile = file.trimmed().isEmpty() || platform::folderExists(file) ? fallback : file;
}

QString frmMain::ExpandPath(const QString& Path) const
{
    if (Path.isEmpty())
        return Path;
    if (Path.startsWith(kProgramPrefix, Qt::CaseSensitive))
        return m_ProgramFolder + Path.mid(kProgramPrefix.size());
    QString expanded = platform::expandEnvironmentStrings(Path);
    expanded.remove(QChar(0));
    return expanded;
}

QString frmMain::UnExpandPath(const QString& Path) const
{
    if (Path == DataNotFoundString || !(m_UnExpandPaths & 1))
        return Path;
    if (!m_ProgramFolder.isEmpty() && Path.startsWith(m_ProgramFolder, Qt::CaseInsensitive))
        return kProgramPrefix + Path.mid(m_ProgramFolder.size());
    return Path;
}

QString frmMain::ReadIniValue(const QString& Section, const QString& Key, const QString& Default,
                              const QString& File) const
{
    return platform::profile::readString(Section, Key, Default, kReadRoom, File);
}

platform::Result<> frmMain::WriteIniValue(const QString& Section, const QString& Key, const QString& Value,
                                        const QString& File) const
{
    return platform::profile::writeString(Section, Key, Value, File);
}

QString frmMain::GetResourceString(int StringID) const
{
    if (m_LanguageFile != DataNotFoundString && FileExists(m_LanguageFile)) {
        const QString text = ReadIniValue(QStringLiteral("UserLanguage"), QString::number(StringID), {}, m_LanguageFile);
        // Shown as written: no "\n" or "\t" conversion here.
        if (!text.isEmpty() && text.trimmed() != QLatin1String("/e"))
            return text;
    }
    return m_DefaultStrings ? m_DefaultStrings->GetDefaultString(StringID) : QString();
}

void frmMain::RestoreWindowPosition()
{
    const QString fallback = QStringLiteral("41500,40000");
    QStringList numbers =
        ReadIniValue(kSection, QStringLiteral("MainWindowPosition"), fallback, m_SettingsFile).split(QLatin1Char(','));
    // A number whose twips do not fit 32 bits would wrap at the move and
    // leave the window off-screen for good: the editors' check, and their
    // answer, the default. A piece without a number still counts as 0.
    auto fits = [](const QString& piece) { return !LeadingNumber(piece) || StoredPositionTwips(piece); };
    if (!fits(numbers.value(0)) || !fits(numbers.value(1)))
        numbers = fallback.split(QLatin1Char(','));
    m_WindowTop = DropDigit(numbers.value(0));
    m_WindowLeft = numbers.size() > 1 ? DropDigit(numbers.at(1)) : 0;
}

bool frmMain::FileExists(const QString& Path)
{
    return !Path.isEmpty() && platform::fileExists(Path);
}

QString frmMain::AddBackslash(const QString& Path)
{
    return ::AddBackslash(Path);
}

// ------------------------------------------------------------------ Unloading

void frmMain::closeEvent(QCloseEvent* e)
{
    Form_Unload();
    QWidget::closeEvent(e);
}

void frmMain::Form_Unload()
{
    if (m_Unloaded || !m_DefaultStrings)
        return;
    m_Unloaded = true;

    platform::FirstFailure stored;
    if (!(windowState() & Qt::WindowMinimized)) {
        // Each number gets a digit 0 to 8 appended, which reading drops again.
        const platform::ui::TwipsRect g = platform::ui::geometryTwips(this);
        QRandomGenerator* random = QRandomGenerator::global();
        const QString position = QStringLiteral("%1%2,%3%4")
                                     .arg(qint64(std::floor(g.top)))
                                     .arg(random->bounded(9))
                                     .arg(qint64(std::floor(g.left)))
                                     .arg(random->bounded(9));
        stored.keep(WriteIniValue(kSection, QStringLiteral("MainWindowPosition"), position, m_SettingsFile));
    }
    stored.keep(WriteIniValue(kSection, QStringLiteral("AlwaysOnTop"),
                              m_TopMost == -1 ? QStringLiteral("1") : QStringLiteral("0"), m_SettingsFile));
    stored.keep(platform::profile::flushAll());
    if (!stored.result())
        ReportWriteFailure(stored.result());

    m_CommonDialog.reset();
    m_DefaultStrings.reset();
    // The program ends here: the next launcher may start.
    delete m_Instance;
    m_Instance = nullptr;
    frmXpStyleLoader::Unload();
}

void frmMain::ReportWriteFailure(const platform::Result<>& result)
{
    platform::ui::msgBox(result.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation, 1, AppTitle);
}

} // namespace launcher
