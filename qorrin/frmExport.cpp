#include "qorrin/frmExport.h"

#include "common/NumberText.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "common/mShortCaption.h"
#include "platform/core/result.h"
#include "platform/ui/controls.h"
#include "platform/ui/responder.h"
#include "qorrin/frmMain.h"
#include "qorrin/mExport.h"
#include "qorrin/mProgramSettings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace qorrin {

namespace {

template <class T>
T* Named(QWidget* parent, const char* name, int textId = 0)
{
    auto* control = platform::ui::makeControl<T>(parent, name);
    if (textId > 0)
        platform::ui::setTag(control, textId);
    return control;
}

QString ReadText(const QString& section, const QString& key, const QString& defaultValue)
{
    const QString value = ProgramProfile().ReadValue(section, key, defaultValue, SuiteSettingsFile, 4096);
    // A stored empty prefix or category would take every line of the file
    // for the old block: it counts as the default.
    return value.trimmed().isEmpty() ? defaultValue : value;
}

int ReadFlag(const QString& section, const QString& key, int defaultValue)
{
    return WholeNumber(ReadText(section, key, QString::number(defaultValue))).value_or(defaultValue);
}

QString Flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// A character typed into a box: the text it becomes, or nothing when refused.
// Keys that type nothing (arrows, Delete, Backspace) pass as they are.
bool IsTypedCharacter(const QKeyEvent* key)
{
    const QString text = key->text();
    return !text.isEmpty() && text[0].unicode() >= 0x20 && text[0].unicode() != 0x7F;
}

} // namespace

frmExport::frmExport(frmMain& owner) : QDialog(&owner), m_Owner(owner)
{
    setObjectName(QStringLiteral("frmExport"));
    platform::ui::setTag(this, 320);
    platform::ui::setFixedDialog(this);
    BuildControls();
    Form_Load();
}

void frmExport::BuildControls()
{
    setFixedSize(460, 470);
    Label1 = Named<QLabel>(this, "Label1", 321);
    Label1->setGeometry(10, 8, 440, 18);
    Label2 = Named<QLabel>(this, "Label2", 322);
    Label2->setGeometry(10, 26, 440, 18);
    Frame1 = Named<QGroupBox>(this, "Frame1", 408);
    Frame1->setGeometry(8, 48, 444, 210);
    List1 = Named<QListWidget>(Frame1, "List1");
    List1->setGeometry(10, 20, 424, 180);
    Frame2 = Named<QGroupBox>(this, "Frame2", 1000);
    Frame2->setGeometry(8, 264, 444, 162);
    Label3 = Named<QLabel>(Frame2, "Label3", 326);
    Label3->setGeometry(10, 22, 130, 22);
    txtCmdPrefix = Named<QLineEdit>(Frame2, "txtCmdPrefix");
    txtCmdPrefix->setGeometry(144, 22, 290, 22);
    Label3->setBuddy(txtCmdPrefix);
    Label4 = Named<QLabel>(Frame2, "Label4", 327);
    Label4->setGeometry(10, 50, 130, 22);
    txtCmdCategory = Named<QLineEdit>(Frame2, "txtCmdCategory");
    txtCmdCategory->setGeometry(144, 50, 290, 22);
    Label4->setBuddy(txtCmdCategory);
    chkExportCommandOnly = Named<QCheckBox>(Frame2, "chkExportCommandOnly", 323);
    chkExportCommandOnly->setGeometry(10, 80, 424, 22);
    chkAddCodeToDescription = Named<QCheckBox>(Frame2, "chkAddCodeToDescription", 1213);
    chkAddCodeToDescription->setGeometry(10, 104, 424, 22);
    chkUpdateMainHotkeys = Named<QCheckBox>(Frame2, "chkUpdateMainHotkeys", 325);
    chkUpdateMainHotkeys->setGeometry(10, 128, 424, 22);
    cmdOk = Named<QPushButton>(this, "cmdOk", 1008);
    cmdOk->setGeometry(276, 436, 84, 26);
    cmdOk->setDefault(true);
    cmdCancel = Named<QPushButton>(this, "cmdCancel", 1009);
    cmdCancel->setGeometry(368, 436, 84, 26);

    for (QLineEdit* box : {txtCmdPrefix, txtCmdCategory})
        box->installEventFilter(this);
    connect(txtCmdPrefix, &QLineEdit::textChanged, this, &frmExport::txtCmdPrefix_Change);
    connect(txtCmdCategory, &QLineEdit::textChanged, this, &frmExport::txtCmdCategory_Change);
    connect(chkExportCommandOnly, &QCheckBox::clicked, this, &frmExport::chkOption_Click);
    connect(chkAddCodeToDescription, &QCheckBox::clicked, this, &frmExport::chkOption_Click);
    connect(cmdOk, &QPushButton::clicked, this, &frmExport::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmExport::cmdCancel_Click);
}

void frmExport::Form_Load()
{
    // 1.
    m_Loaded = false;
    ApplyLanguageToForm(this);
    CenterForm(this);
    // 2.
    const QString section = m_Owner.SettingsSection;
    m_ExportCommandOnly = ReadFlag(section, QStringLiteral("ExportCommandOnly"), 1) != 0 ? 1 : 0;
    m_AddCode = ReadFlag(section, QStringLiteral("AddCodeToDescription"), 0) != 0 ? 1 : 0;
    Settings.UserCommandPrefix = ReadText(section, QStringLiteral("UserCommandPrefix"), DefaultUserCommandPrefix);
    Settings.UserCommandCategory = ReadText(section, QStringLiteral("UserCommandCategory"), DefaultUserCommandCategory);
    m_PrefixAtLoad = Settings.UserCommandPrefix;
    chkExportCommandOnly->setChecked(m_ExportCommandOnly == 1);
    chkAddCodeToDescription->setChecked(m_AddCode == 1);
    // 3.
    m_CodeBase = ReadFlag(section, QStringLiteral("StartMenuCodeStart"), 701) - 1;
    // 4.
    const bool found = m_Owner.HotkeyRefs.Found;
    chkUpdateMainHotkeys->setChecked(found && Settings.UpdateMainHotkeys != 0);
    chkUpdateMainHotkeys->setEnabled(found);
    // 5.
    txtCmdPrefix->setText(Settings.UserCommandPrefix);
    txtCmdCategory->setText(Settings.UserCommandCategory);
    m_CategoryRow = Settings.UserCommandCategory;
    m_Loaded = true;
    AddUserMenu();
}

void frmExport::AddUserMenu()
{
    List1->hide();
    List1->clear();
    List1->addItem(m_CategoryRow);
    m_Rows.clear();
    const MenuDocument* document = m_Owner.Document();
    const platform::ui::Node root = document ? document->mtvRootNode : platform::ui::Node();
    const bool hasItems = root && root->child();
    if (hasItems) {
        ExportLineOptions options;
        options.Prefix = Settings.UserCommandPrefix;
        options.CommandOnly = m_ExportCommandOnly != 0;
        options.AddCode = m_AddCode != 0;
        options.CodeBase = m_CodeBase;
        options.LinesBefore = [document](const platform::ui::Node& node) { return document->LinesBefore(node); };
        options.Caption = [document](const platform::ui::Node& node) { return document->Caption(node); };
        m_Owner.HotkeyRefs.BeginNumbering();
        const QStringList rows = BuildExportLines(root, options, [this, document, &options](const platform::ui::Node& node, int n) {
            m_Owner.HotkeyRefs.Renumber(document->FindItemIndex(node->key()), n, options.Prefix, options.CodeBase);
        });
        m_Rows = rows;
        for (const QString& row : rows)
            List1->addItem(ShortCaption(row));
    }
    List1->show();
    chkAddCodeToDescription->setEnabled(hasItems);
    chkExportCommandOnly->setEnabled(hasItems);
    txtCmdPrefix->setEnabled(hasItems);
}

QStringList frmExport::BlockRows() const
{
    return m_Rows;
}

bool frmExport::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!IsTypedCharacter(key))
            return false;
        const QChar c = key->text()[0];
        if (c == QLatin1Char(' ')) {
            box->insert(QStringLiteral("_"));
            return true;
        }
        if (box == txtCmdPrefix) {
            const bool letter = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
            return !(letter || c == QLatin1Char('_'));
        }
        return c == QLatin1Char('=');
    }
    if (event->type() == QEvent::FocusIn) {
        QTimer::singleShot(0, box, [this, box] {
            const QString text = box->text();
            if (box == txtCmdPrefix) {
                box->setSelection(3, int(text.size()) - 3);
                return;
            }
            // The name inside its frame of brackets and underscores.
            qsizetype from = 0;
            while (from < text.size() && (text[from] == QLatin1Char('[') || text[from] == QLatin1Char('_')))
                ++from;
            qsizetype to = text.size();
            while (to > from && (text[to - 1] == QLatin1Char(']') || text[to - 1] == QLatin1Char('_')))
                --to;
            box->setSelection(int(from), int(to - from));
        });
    }
    return false;
}

void frmExport::txtCmdPrefix_Change()
{
    const QString text = txtCmdPrefix->text();
    if (text.isEmpty()) {
        // Refilling raises the change again, which takes the prefix.
        txtCmdPrefix->setText(DefaultUserCommandPrefix);
        txtCmdPrefix->setCursorPosition(int(txtCmdPrefix->text().size()));
        return;
    }
    Settings.UserCommandPrefix = text.startsWith(QLatin1String("cm_"), Qt::CaseInsensitive) ? text : QStringLiteral("cm_") + text;
    if (m_Loaded)
        AddUserMenu();
}

void frmExport::txtCmdCategory_Change()
{
    if (!m_Loaded)
        return;
    QString text = txtCmdCategory->text().trimmed();
    if (text.isEmpty())
        text = Settings.UserCommandCategory;
    if (!text.startsWith(QLatin1Char('[')))
        text = QStringLiteral("[____") + text;
    if (!text.endsWith(QLatin1Char(']')))
        text += QStringLiteral("____]");
    m_CategoryRow = text;
    if (List1->count() > 0)
        List1->item(0)->setText(text);
}

void frmExport::chkOption_Click()
{
    m_ExportCommandOnly = chkExportCommandOnly->isChecked() ? 1 : 0;
    m_AddCode = chkAddCodeToDescription->isChecked() ? 1 : 0;
    if (m_Loaded)
        AddUserMenu();
}

void frmExport::cmdOk_Click()
{
    Settings.UserCommandCategory = m_CategoryRow;
    mblnCancel = false;
    hide();
    const QString section = m_Owner.SettingsSection;
    platform::FirstFailure stored;
    const auto store = [&](const char* key, const QString& value) {
        stored.keep(ProgramProfile().WriteValue(section, QLatin1String(key), value, SuiteSettingsFile));
    };
    store("ExportCommandOnly", Flag(m_ExportCommandOnly != 0));
    store("AddCodeToDescription", Flag(m_AddCode != 0));
    store("UserCommandPrefix", Settings.UserCommandPrefix);
    store("UserCommandCategory", Settings.UserCommandCategory);
    if (m_Owner.HotkeyRefs.Found) {
        Settings.UpdateMainHotkeys = chkUpdateMainHotkeys->isChecked() ? 1 : 0;
        store("UpdateMainHotkeys", Flag(Settings.UpdateMainHotkeys != 0));
    }
    // The export goes on; the options simply were not kept.
    if (!stored.result())
        platform::ui::msgBox(stored.result().error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation, 1,
                             m_Owner.WindowTitle);
    accept();
}

void frmExport::cmdCancel_Click()
{
    reject();
}

// Cancel, Esc and the close box.
void frmExport::reject()
{
    // The prefix typed into the box does not outlive a cancelled dialog.
    Settings.UserCommandPrefix = m_PrefixAtLoad;
    mblnCancel = true;
    QDialog::reject();
}

} // namespace qorrin
