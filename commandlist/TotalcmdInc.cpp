/*
 * Reads the host's command list and its translations into rows and shows them in two lists,
 * categories in ListView2 and commands in ListView1. ParseCommandList fills m_rows from the files,
 * makes a category of each bracketed header, applies the translations and then shows all rows. A
 * category's tag is the row of its header and a command item's key is "i" and its row, which is
 * how clicks, searches and the category menu get back to the data. Row 0 is a placeholder, so 0
 * means "not found" or "All". The view is filled from the rows, so status changes made there show
 * when it is filled again.
 */
#include "commandlist/TotalcmdInc.h"

#include <QApplication>
#include <QFrame>
#include <QMenu>
#include <QResizeEvent>

#include <cmath>

#include "commandlist/CommandListOwner.h"
#include "common/NumberText.h"
#include "common/cProfile.h"
#include "common/cSplitter.h"
#include "common/globals.h"
#include "common/mPaths.h"
#include "common/mCommonSubsLines.h"
#include "common/mHostLocation.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "common/mTextLines.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/menus.h"
#include "platform/ui/screen.h"

using platform::ui::Item;

namespace {

// Number of rows by which the room in m_rows is extended at a time.
constexpr int kBlock = 1000;
constexpr int kBuffer = 4096;

// The number a text begins with; 0 when it begins with none.
double NumberValue(const QString& text)
{
    return LeadingNumber(text).value_or(0.0);
}

bool StartsWithCommandPrefix(const QString& text, const char* prefix)
{
    // The prefixes are three characters long, and a shorter text does not match.
    return text.left(3).compare(QLatin1String(prefix), Qt::CaseInsensitive) == 0;
}

// A whole text that is a number, blanks around it allowed.
bool IsNumber(const QString& text)
{
    // Unlike LeadingNumber this takes the text as a whole: "12abc" is refused, and so is an empty
    // text.
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

// "$" and hexadecimal digits to the decimal text of their value.
QString HexToDecimalText(const QString& digits)
{
    // The digits are taken up to the first character that is not hexadecimal: "12C" runs through
    // 1, 18 and 300. An empty text gives "0".
    qint64 value = 0;
    for (QChar c : digits) {
        const int d = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
        // The limit is tested before the multiplication, so the value stays below about 2 to the
        // power of 44 and cannot overflow, however long the text is.
        if (d < 0 || value > (qint64(1) << 40))
            break;
        value = value * 16 + d;
    }
    return QString::number(value);
}

// The three numbers of a stored column layout; none when the value does not
// hold three numbers.
std::optional<std::vector<double>> ThreeNumbers(const QString& value)
{
    const QStringList parts = value.split(QLatin1Char(','));
    // Parts after the third are ignored; one bad part, as in "3000,20x,1000", refuses the whole
    // value.
    if (parts.size() < 3)
        return std::nullopt;
    std::vector<double> numbers;
    for (int i = 0; i < 3; ++i) {
        const std::optional<double> n = LeadingNumber(parts[i]);
        if (!n || !IsNumber(parts[i]))
            return std::nullopt;
        numbers.push_back(*n);
    }
    return numbers;
}

} // namespace

QString StripCategoryBrackets(const QString& strText)
{
    return GetCategoryCaption(strText);
}

QString TrimAndUnquote(const QString& strText)
{
    const QString t = strText.trimmed();
    // The length test keeps a single quotation mark from counting as both the opening and the
    // closing one. Blanks inside the quotes are kept.
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"')))
        return t.mid(1, t.size() - 2);
    return t;
}

// The parts are children of this widget, which deletes them. The owner is held by reference and
// must outlive the control. Columns, icons and the splitter's panels come later, in
// InitializeTheControl.
TotalcmdInc::TotalcmdInc(CommandListOwner& owner, QWidget* parent) : QWidget(parent), m_owner(owner)
{
    setObjectName(QStringLiteral("TotalcmdInc"));
    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    ListView1 = new platform::ui::ListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView2 = new platform::ui::ListView(this);
    ListView2->setObjectName(QStringLiteral("ListView2"));
    ilsListView = new platform::ui::ImageList(this, 16);
    ilsListView->setObjectName(QStringLiteral("ilsListView"));

    mnuCategory = new QMenu(QStringLiteral("Category"), this);
    mnuCategory->setObjectName(QStringLiteral("mnuCategory"));
    mnuCategoryItems = new platform::ui::MenuArray(mnuCategory, QStringLiteral("mnuCategoryItems"),
                                                   QStringLiteral("Category Items"), this);
    // The array's first item has the index 2; element 0 only carries the looks.
    mnuCategoryItems->item(0)->setVisible(false);
    mnuCategoryItems->load(2)->setVisible(true);

    cSp = new cSplitter(this);

    connect(ListView1, &platform::ui::ItemView::dblClick, this, &TotalcmdInc::ListView1_DblClick);
    connect(ListView1, &platform::ui::ListView::itemClick, this, &TotalcmdInc::ListView1_ItemClick);
    // keyUp hands its key code over by reference, while the handler takes a plain number, so a
    // lambda stands between them.
    connect(ListView1, &platform::ui::ItemView::keyUp, this,
            [this](int& code, int shift) { ListView1_KeyUp(code, shift); });
    connect(ListView1, &platform::ui::ItemView::mouseUp, this, &TotalcmdInc::ListView1_MouseUp);
    connect(ListView2, &platform::ui::ListView::itemClick, this, &TotalcmdInc::ListView2_ItemClick);
    connect(mnuCategoryItems, &platform::ui::MenuArray::click, this, &TotalcmdInc::mnuCategoryItems_Click);
    // cSplitter also has a Resize that takes sizes; qOverload<> picks the one without arguments.
    connect(cSp, qOverload<>(&cSplitter::Resize), this, &TotalcmdInc::cSp_Resize);
}

TotalcmdInc::~TotalcmdInc() = default;

// ---- Set-up and stored layout -------------------------------------------------

void TotalcmdInc::SetListViewIcons(const QPixmap& icoChecked, const QPixmap& icoUnChecked,
                                   const QPixmap& icoCategory)
{
    // The order is fixed: a row's Status is used directly as its picture number, and a picked row
    // is given picture 1. Swapping two of these pictures would show the wrong state.
    ilsListView->clear();
    ilsListView->setImageSize(16, 16);
    ilsListView->add(QString(), icoChecked);
    ilsListView->add(QString(), icoUnChecked);
    ilsListView->add(QString(), icoCategory);
}

// Call this before the list is used: it creates the splitter's panels and the columns that the
// stored layout, SwitchLanguage and the width of the category column rely on.
void TotalcmdInc::InitializeTheControl()
{
    const int pixel = TwipsPerPixelX;
    // A stored value that is no number gives the default, as a missing one does.
    const QString stored = Profile->ReadValue(m_owner.OwnerSection(), QStringLiteral("SplitPosition2"),
                                              QStringLiteral("2500"), SuiteSettingsFile, kBuffer);
    double position = IsNumber(stored) ? NumberValue(stored) : 2500.0;
    // The splitter stays at least one pixel from the left edge, also with a stored 0 or a negative
    // value.
    if (position < pixel)
        position = pixel;

    cSp->MinRightPanelWidth = 180 * pixel;
    cSp->CreateSplitter(Picture1, Frame1, ListView2, ListView1, 1, int(std::lround(position)), 60, 0,
                        0, 0, 0);
    cSp->Move(0, 0);
    UserControl_Resize();

    ListView1->setSmallIcons(ilsListView);
    ListView1->setAllowColumnReorder(true);
    // Clearing first keeps a second call from adding the three columns twice.
    ListView1->clearColumns();
    ListView1->addColumn(GetResourceString(3003));
    ListView1->addColumn(GetResourceString(3004));
    ListView1->addColumn(GetResourceString(3005));
    ListView1->setLabelEdit(platform::ui::ItemView::Manual);
    ListView1->setFullRowSelect(true);

    ListView2->setFullRowSelect(true);
    ListView2->clearColumns();
    ListView2->addColumn(GetResourceString(3220));
    ListView2->setLabelEdit(platform::ui::ItemView::Manual);
    ListView2->setAllowColumnReorder(false);

    // The stored order and widths are applied by column number, so the three columns must exist by
    // now.
    ReadColumnLayout();
    SetBorderStyle();
    SetCategoryColumnWidth();
}

void TotalcmdInc::ReadColumnLayout()
{
    // Each key stands alone: a value that is short, not numbers or out of
    // range gives that key's default, and the set-up goes on.
    const QString section = m_owner.OwnerSection();
    std::vector<double> positions{1, 2, 3};
    if (auto p = ThreeNumbers(Profile->ReadValue(section, QStringLiteral("ColumnHeadersPosition"),
                                                 QStringLiteral("1,2,3"), SuiteSettingsFile, kBuffer))) {
        std::vector<long> rounded;
        for (double n : *p)
            rounded.push_back(std::lround(n));
        std::vector<long> sorted = rounded;
        std::sort(sorted.begin(), sorted.end());
        // Only an arrangement of 1, 2 and 3 is taken. "2,3,1" sorts to 1,2,3 and is used; "1,1,3"
        // would put two columns in one place and leaves the default order.
        if (sorted == std::vector<long>{1, 2, 3})
            positions.assign(rounded.begin(), rounded.end());
    }
    std::vector<double> widths{3000, 2000, 1000};
    if (auto w = ThreeNumbers(Profile->ReadValue(section, QStringLiteral("ColumnHeadersSize"),
                                                 QStringLiteral("3000,2000,1000"), SuiteSettingsFile, kBuffer))) {
        // A width of 0 is accepted, which is a column drawn shut; one negative width drops all
        // three.
        if (std::all_of(w->begin(), w->end(), [](double n) { return n >= 0; }))
            widths = *w;
    }
    for (int c = 1; c <= 3; ++c)
        ListView1->setColumnPosition(c, int(positions[size_t(c - 1)]));
    for (int c = 1; c <= 3; ++c)
        ListView1->setColumnWidthTwips(c, widths[size_t(c - 1)]);
}

// Writes the same keys that InitializeTheControl and ReadColumnLayout read. Widths lose their
// fraction, so that each value is a plain whole number between the commas.
platform::Result<> TotalcmdInc::SaveControlSetting()
{
    const QString section = m_owner.OwnerSection();
    QStringList positions, widths;
    for (int c = 1; c <= 3; ++c) {
        positions << QString::number(ListView1->columnPosition(c));
        widths << QString::number(qint64(std::floor(ListView1->columnWidthTwips(c))));
    }
    const std::pair<QString, QString> values[] = {
        {QStringLiteral("SplitPosition2"), QString::number(cSp->SplitPosition())},
        {QStringLiteral("ColumnHeadersPosition"), positions.join(QLatin1Char(','))},
        {QStringLiteral("ColumnHeadersSize"), widths.join(QLatin1Char(','))},
    };
    platform::Result<> outcome = platform::Result<>::success();
    for (const auto& [key, value] : values) {
        platform::Result<> r = Profile->WriteValue(section, key, value, SuiteSettingsFile);
        // The remaining values are still written after a failure; the caller gets the first one.
        if (!r.has_value() && outcome.has_value())
            outcome = r;
    }
    return outcome;
}

// ---- Reading ------------------------------------------------------------------

void TotalcmdInc::ReadIncFile(bool ReadExtendedCmd)
{
    // The override cursor is kept on a stack by Qt, so each set needs its restore at the end; a
    // return in between would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString incFile = FindTotalcmdInc();
    const QString hostIni = WincmdIni.isEmpty() ? FindWincmdIni() : WincmdIni;
    const QString usercmd = GetFolderFromPath(hostIni) + QStringLiteral("Usercmd.ini");
    const QString menuIni = GetHostMenuOrLanguageFile(true, false);
    // The translation lies beside the language file under the same name with the extension .inc:
    // WCMD_DEU.LNG leads to WCMD_DEU.inc.
    const QString translation = RemoveExtension(GetHostMenuOrLanguageFile(false, true)) + QStringLiteral(".inc");
    ParseCommandList(incFile, usercmd, menuIni, translation, ReadExtendedCmd);
    // Lets the next RefreshView fill the view again; without it that call returns at once.
    m_changed = true;
    ShowAllRows();
    QApplication::restoreOverrideCursor();
}

// Replaces the whole list. Row numbers and items kept from an earlier reading mean nothing after
// this.
void TotalcmdInc::ParseCommandList(const QString& strIncFile, const QString& strUsercmdFile,
                                   const QString& strMenuIniFile, const QString& strTranslationFile,
                                   bool blnReadExtendedCmd)
{
    m_commandCount = 0;
    m_rows.clear();
    m_indexed = false;
    m_rows.reserve(kBlock + 1);
    // Row 0 stays empty, so that rows count from 1 and m_rows holds one element more than
    // m_commandCount.
    m_rows.resize(1);
    // The current category refers to an item of ListView2, so it is let go before the items are
    // cleared.
    m_currentCategory.reset();
    ListView2->clear();

    // Without a command file the reading goes on with no lines, so the All category and any
    // extended commands still appear.
    const QStringList lines = strIncFile.isEmpty() ? QStringList() : ReadTextLinesUtf8Aware(strIncFile, false);
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        // Both marks are looked for from the left, and a missing one counts as the line's end. In
        // "cm_A=300;Foo text" they are at 4 and 8, which gives the name "cm_A", the code "300" and
        // the description "Foo text".
        const qsizetype e = line.contains(QLatin1Char('=')) ? line.indexOf(QLatin1Char('=')) : line.size();
        const qsizetype s = line.contains(QLatin1Char(';')) ? line.indexOf(QLatin1Char(';')) : line.size();
        const QString description = line.mid(s + 1).trimmed();
        const QString name = line.left(e).trimmed();
        // When the semicolon comes before the equals sign there is no code between them, and the
        // length would be negative.
        const QString code = s > e ? line.mid(e + 1, s - e - 1).trimmed() : QString();
        if (StartsWithCommandPrefix(line, "cm_")) {
            GrowCommandList(false);
            SetCommandEntry(description, name, code, StatusUnused);
        } else if (NumberValue(code) < 0) {
            GrowCommandList(false);
            const qsizetype blank = name.indexOf(QLatin1Char(' '));
            SetCommandEntry(description, blank < 0 ? name : name.left(blank), code, StatusUnused);
        } else {
            GrowCommandList(false);
            SetCommandEntry(line, QString(), QString(), StatusHeader);
        }
    }

    // The extended commands come before the categories are made, since their header rows become
    // categories too.
    if (blnReadExtendedCmd) {
        LoadExtendedCommand(strUsercmdFile, true);
        LoadExtendedCommand(strMenuIniFile, false);
    }
    GrowCommandList(true);

    Item all = ListView2->add(0, QString(), QStringLiteral("All"));
    all->setTag(QStringLiteral("0"));
    for (int row = 1; row <= m_commandCount; ++row) {
        const CommandEntry& r = m_rows[size_t(row)];
        // A header that does not begin with a bracket gets no category of its own, but it still
        // ends the category above it.
        if (r.Status == StatusHeader && r.Description.startsWith(QLatin1Char('['))) {
            Item category = ListView2->add(0, QString(), StripCategoryBrackets(r.Description));
            category->setTag(QString::number(row));
        }
    }

    // The captions are matched against the items of ListView2, so those must exist by now; the
    // menu copies the captions and has to come after.
    ApplyCommandTranslations(strTranslationFile);
    CreateCategoryMenu(*mnuCategoryItems);
    m_listLoaded = true;

    ListView2_ItemClick(all);
    ListView2->setSelectedItem(all);
    all->ensureVisible();
}

// Adds one empty row at the end, or with blnCut gives back the spare room once reading is over.
// The vector may move while it grows, so no reference to a row may be kept across this call.
void TotalcmdInc::GrowCommandList(bool blnCut)
{
    if (blnCut) {
        if (m_commandCount > 0) {
            m_rows.resize(size_t(m_commandCount) + 1);
            m_rows.shrink_to_fit();
        }
        return;
    }
    ++m_commandCount;
    m_indexed = false;
    if (m_commandCount % kBlock == 0)
        m_rows.reserve(size_t(m_commandCount) + kBlock + 1);
    m_rows.resize(size_t(m_commandCount) + 1);
}

// Fills the last row, so GrowCommandList(false) must run first; otherwise the row before is
// overwritten, or the placeholder at 0. Button is not set here.
void TotalcmdInc::SetCommandEntry(const QString& strDescription, const QString& strName,
                                  const QString& strCode, int enmStatus)
{
    CommandEntry& r = m_rows[size_t(m_commandCount)];
    r.Description = strDescription;
    r.Name = strName;
    r.Code = strCode;
    r.Status = enmStatus;
}

void TotalcmdInc::LoadExtendedCommand(const QString& strFileName, bool blnUsercmdINI)
{
    // The header is added before the file is looked for, so a missing file still shows as a
    // category without commands.
    GrowCommandList(false);
    SetCommandEntry(blnUsercmdINI ? QStringLiteral("[____Usercmd.ini____]")
                                  : QStringLiteral("[____") + GetFileNameFromPath(strFileName) + QStringLiteral("____]"),
                    QString(), QString(), StatusHeader);
    if (strFileName.isEmpty() || !FileExists(strFileName))
        return;

    Profile->ReadFileSectionsName(strFileName);
    QStringList sections;
    // FileSectionsNameCount is the index of the last name. The names are copied first, because the
    // reads below go through the same Profile object.
    for (int i = 0; i <= Profile->FileSectionsNameCount; ++i)
        sections << Profile->FileSectionsNameList(i);
    for (const QString& section : sections) {
        GrowCommandList(false);
        CommandEntry& r = m_rows[size_t(m_commandCount)];
        r.Name = section;
        // The description is the "menu" text, or the command itself when there is none. A section
        // without "cmd" still gets its row, with an empty description. Code stays empty, so these
        // rows are found by name.
        const QString cmd = Profile->ReadValue(section, QStringLiteral("cmd"), DataNotFoundString, strFileName, kBuffer);
        if (cmd != DataNotFoundString)
            r.Description = Profile->ReadValue(section, QStringLiteral("menu"), cmd, strFileName, kBuffer);
        if (m_owner.ExtendedRowsKeepButton())
            r.Button = Profile->ReadValue(section, QStringLiteral("button"), QString(), strFileName, kBuffer);
    }
}

void TotalcmdInc::ApplyCommandTranslations(const QString& strFileName)
{
    if (strFileName.isEmpty() || !FileExists(strFileName))
        return;
    const QStringList lines = ReadTextLinesUtf8Aware(strFileName, IsHostLanguageUtf8());
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        // Only the first equals sign divides the line; later ones belong to the text.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (line.isEmpty() || eq < 0)
            continue;
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        // A value of one lone quotation mark holds no text and would otherwise replace a
        // description with that mark.
        if (value.trimmed() == QLatin1String("\""))
            continue;
        // A numeric key is a command code and any other key is a category caption, so a caption
        // made of digits alone cannot be translated.
        if (IsNumber(key))
            TranslateCommandDescription(key, value);
        else
            TranslateCategoryCaption(key, value);
    }
}

// Names and codes only change while the rows are read, so the indexes are
// made at the first lookup after a reading: a lookup per item or per
// translated line then costs no walk of the rows.
void TotalcmdInc::IndexRows() const
{
    if (m_indexed)
        return;
    m_byName.clear();
    m_byCode.clear();
    m_byName.reserve(m_commandCount);
    m_byCode.reserve(m_commandCount);
    for (int row = m_commandCount; row >= 1; --row) {
        const CommandEntry& r = m_rows[size_t(row)];
        m_byName.insert(r.Name.toCaseFolded(), row); // the first row of a name wins
        // Header rows and extended commands share the empty code key. The keys are case-folded, so
        // each lookup must fold its text in the same way.
        m_byCode.insert(r.Code.toCaseFolded(), row);
    }
    m_indexed = true;
}

int TotalcmdInc::FindRowByCode(const QString& strCode) const
{
    IndexRows();
    // Codes are compared as text, not by value: "0300" does not find a row whose code is "300".
    return m_byCode.value(strCode.toCaseFolded(), 0);
}

void TotalcmdInc::TranslateCommandDescription(const QString& strKey, const QString& strValue)
{
    // When several commands have the same code, only the first is translated. The description is
    // in no index, so the indexes stay valid.
    if (const int row = FindRowByCode(strKey.trimmed()))
        m_rows[size_t(row)].Description = TrimAndUnquote(strValue);
}

void TotalcmdInc::TranslateCategoryCaption(const QString& strKey, const QString& strValue)
{
    const QString k = strKey.trimmed();
    const QString v = TrimAndUnquote(strValue);
    // This key means the first item even if a category of the file bears the same caption.
    if (k.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
        if (Item all = ListView2->item(1))
            all->setText(v);
        return;
    }
    for (int i = 2; i <= ListView2->count(); ++i) {
        Item category = ListView2->item(i);
        if (category->text().compare(k, Qt::CaseInsensitive) != 0)
            continue;
        category->setText(v);
        const int row = int(NumberValue(category->tag().toString()));
        // The caption is replaced inside the header's description, so "[__File__]=0" becomes
        // "[__Datei__]=0". An empty key is kept out, because replacing an empty text would insert
        // the caption between all characters.
        if (row >= 1 && row <= m_commandCount && !k.isEmpty())
            m_rows[size_t(row)].Description.replace(k, v, Qt::CaseInsensitive);
        // One line changes one category. Its caption then differs from the key, so a second line
        // with the same key reaches the next category of that name: with two called File,
        // "File=Datei" and "File=Akte" take one each.
        return;
    }
}

// ---- Lookups and accessors ----------------------------------------------------

int TotalcmdInc::FindCommand(const QString& strCmd) const
{
    auto byName = [this](const QString& name) {
        IndexRows();
        return m_byName.value(name.toCaseFolded(), 0);
    };
    if (StartsWithCommandPrefix(strCmd, "em_") || StartsWithCommandPrefix(strCmd, "cm_"))
        return byName(strCmd);
    QString cmd = strCmd;
    if (cmd.startsWith(QLatin1Char('$')))
        cmd = HexToDecimalText(cmd.mid(1));
    if (NumberValue(cmd) != 0)
        return FindRowByCode(cmd);
    const qsizetype blank = cmd.indexOf(QLatin1Char(' '));
    return byName(blank < 0 ? cmd : cmd.left(blank));
}

// at() throws for an index beyond the last row, while 0 gives the empty placeholder. The caller
// gets a copy that later readings do not change.
CommandEntry TotalcmdInc::Entry(int lngIndex) const { return m_rows.at(size_t(lngIndex)); }
QString TotalcmdInc::CommandText(int lngIndex) const { return m_rows.at(size_t(lngIndex)).Name; }
QString TotalcmdInc::CommandCode(int lngIndex) const { return m_rows.at(size_t(lngIndex)).Code; }

QString TotalcmdInc::CommandHexCode(int lngIndex) const
{
    // The reverse of the "$" form that FindCommand accepts: code "300" gives "$12C", and a row
    // without a code gives "$0".
    const qint64 code = qint64(NumberValue(m_rows.at(size_t(lngIndex)).Code));
    return QStringLiteral("$") + QString::number(code, 16).toUpper();
}

int TotalcmdInc::CommandStatus(int lngIndex) const { return m_rows.at(size_t(lngIndex)).Status; }

void TotalcmdInc::SetCommandStatus(int lngIndex, int enmStatus)
{
    // Only the data changes; an item already in ListView1 keeps its picture until the rows are
    // shown again.
    m_rows.at(size_t(lngIndex)).Status = enmStatus;
}

// Searches from lngIndex onwards, that row included, and does not start over at the top; passing
// the found row plus 1 finds the next one. Header rows can match too, and an empty text matches
// the first row looked at. The result is 0 when nothing is found.
int TotalcmdInc::QuickSearch(const QString& strCmd, int lngIndex)
{
    for (int row = std::max(1, lngIndex); row <= m_commandCount; ++row) {
        const CommandEntry& r = m_rows[size_t(row)];
        if (!r.Description.contains(strCmd, Qt::CaseInsensitive) && !r.Name.contains(strCmd, Qt::CaseInsensitive) &&
            !r.Code.contains(strCmd, Qt::CaseInsensitive))
            continue;
        // The found row's own item; when the category shown does not hold
        // it, all rows are shown first.
        const QString key = QStringLiteral("i") + QString::number(row);
        Item item = ListView1->item(key);
        if (!item) {
            SelectAllCategory();
            item = ListView1->item(key);
        }
        if (item) {
            // A pick takes its command from m_currentCommand, so that is set along with the
            // visible selection.
            setCurrentCommandItem(item);
            ListView1->setSelectedItem(item);
            item->ensureVisible();
        }
        return row;
    }
    return 0;
}

void TotalcmdInc::CheckExistedCommands()
{
    // The marks are built anew, so that a command the owner no longer uses loses its mark.
    for (int row = 1; row <= m_commandCount; ++row)
        if (m_rows[size_t(row)].Status != StatusHeader)
            m_rows[size_t(row)].Status = StatusUnused;
    for (int i = 0; i <= m_owner.ItemLastIndex(); ++i) {
        if (m_owner.ItemNodeKey(i).isEmpty())
            continue;
        const int row = FindCommand(m_owner.ItemCommand(i));
        // An empty command text finds a row with an empty name, which can be a header; the test
        // keeps that header from being marked as a command.
        if (row > 0 && m_rows[size_t(row)].Status != StatusHeader)
            m_rows[size_t(row)].Status = StatusUsed;
    }
}

// ---- The view -----------------------------------------------------------------

void TotalcmdInc::ShowAllRows()
{
    // The current command refers to an item that the clearing below removes, so it is let go
    // first.
    setCurrentCommandItem({});
    ListView1->beginUpdate();
    ListView1->clear();
    // Headers are added as well, so an item's position equals its row number.
    // mnuCategoryItems_Click depends on this.
    for (int row = 1; row <= m_commandCount; ++row)
        AddCommandRow(row);
    ListView1->endUpdate();
}

void TotalcmdInc::ShowCategoryRows(int lngStartRow)
{
    setCurrentCommandItem({});
    ListView1->beginUpdate();
    ListView1->clear();
    // Begins below the header and ends at the next one: with headers in rows 1 and 5, a start of 2
    // shows rows 2 to 4.
    for (int row = std::max(1, lngStartRow); row <= m_commandCount; ++row) {
        if (m_rows[size_t(row)].Status == StatusHeader)
            break;
        AddCommandRow(row);
    }
    ListView1->endUpdate();
}

void TotalcmdInc::AddCommandRow(int lngRow)
{
    const CommandEntry& r = m_rows[size_t(lngRow)];
    // The key keeps the row number when a category is shown and positions no longer match the
    // rows. A Status of 0 gets no picture.
    Item item = ListView1->add(0, QStringLiteral("i") + QString::number(lngRow), r.Description,
                               r.Status > 0 ? platform::ui::ImageRef(r.Status) : platform::ui::ImageRef());
    if (!item)
        return;
    item->setSubItem(1, r.Name);
    // A code that is empty, 0 or negative leaves the column blank.
    item->setSubItem(2, NumberValue(r.Code) > 0 ? r.Code : QString());
    if (r.Status == StatusHeader) {
        item->setBold(true);
        // The stored header line may carry more than its caption, such as "=0", so the text shown
        // is put together again around the caption alone.
        item->setText(QStringLiteral("[____") + StripCategoryBrackets(r.Description) + QStringLiteral("____]"));
        item->setForeColor(m_owner.HeaderRowColor());
    }
}

void TotalcmdInc::setCurrentCommandItem(const Item& item)
{
    m_currentCommand = item;
}

void TotalcmdInc::ListView2_ItemClick(const Item& item)
{
    if (!item)
        return;
    m_currentCategory = item;
    // The tag is the header's row, so the category begins one row below it; All has the tag 0.
    const int tag = int(NumberValue(item->tag().toString()));
    if (tag == 0)
        ShowAllRows();
    else
        ShowCategoryRows(tag + 1);
}

void TotalcmdInc::ListView1_ItemClick(const Item& item)
{
    setCurrentCommandItem(item);
}

void TotalcmdInc::ListView1_DblClick()
{
    if (ListView1->count() == 0) {
        platform::ui::beep();
        return;
    }
    // A copy of the handle, because a handler of ItemAdding may read the list again, which resets
    // m_currentCommand.
    const Item item = m_currentCommand;
    if (!item || !item->isValid())
        return;
    const int row = int(NumberValue(item->key().mid(1)));
    if (row < 1 || row > m_commandCount || m_rows[size_t(row)].Status == StatusHeader)
        return;
    // The row is copied for the same reason: a reference into m_rows would dangle once the rows
    // are replaced.
    const CommandEntry r = m_rows[size_t(row)];
    // A cm_ command hands on its code. Other rows hand on their button, or their code when the
    // owner keeps no buttons.
    const bool code = StartsWithCommandPrefix(r.Name, "cm_") || !m_owner.ExtendedRowsKeepButton();
    emit ItemAdding(r.Name, r.Description, code ? r.Code : r.Button);
    // The handler may have read the list anew.
    if (row <= m_commandCount && m_rows[size_t(row)].Status == StatusUnused) {
        m_rows[size_t(row)].Status = StatusUsed;
        // The one picture is changed in place, which spares filling the list again and keeps the
        // scroll position.
        if (item->isValid())
            item->setSmallIcon(1);
    }
}

void TotalcmdInc::ListView1_KeyUp(int KeyCode, int)
{
    const bool allShown = m_currentCategory && m_currentCategory->tag().toString() == QLatin1String("0");
    // Keys 32 and 13 pick a command like a double click. Key 93 opens the category menu and sets
    // m_appsKey, which keeps a following 32 or 13, such as one that chooses in the menu, from
    // picking a command as well. Another key clears the flag.
    if (KeyCode == 32 || KeyCode == 13) {
        if (!m_appsKey)
            ListView1_DblClick();
    } else if (KeyCode == 93 && allShown) {
        m_appsKey = true;
        platform::ui::popupMenu(mnuCategory);
    } else {
        m_appsKey = false;
    }
}

void TotalcmdInc::ListView1_MouseUp(int Button, int, double, double)
{
    // The menu leads to header rows, which ListView1 holds only while All is shown.
    if (Button == platform::ui::RightButton && m_currentCategory &&
        m_currentCategory->tag().toString() == QLatin1String("0"))
        platform::ui::popupMenu(mnuCategory);
}

void TotalcmdInc::CreateCategoryMenu(platform::ui::MenuArray& TargetMenu)
{
    // Goes down from the highest index and stops above 2, the element made in the constructor and
    // used again below.
    for (int i = TargetMenu.upperBound(); i > 2; --i)
        TargetMenu.unload(i);
    // Menu index and category position are the same number; item 1 is All, which has no header to
    // go to and so gets no entry.
    for (int i = 2; i <= ListView2->count(); ++i) {
        QAction* a = TargetMenu.item(i) ? TargetMenu.item(i) : TargetMenu.load(i);
        if (!a)
            continue;
        // Loaded elements copy element 0, which is hidden and so disabled.
        a->setVisible(true);
        a->setEnabled(true);
        const Item category = ListView2->item(i);
        platform::ui::setTag(a, category->tag());
        a->setText(category->text());
    }
}

void TotalcmdInc::mnuCategoryItems_Click(int Index)
{
    QAction* a = mnuCategoryItems->item(Index);
    if (!a)
        return;
    const int row = int(NumberValue(platform::ui::tag(a).toString()));
    // The tag is a row number but is used as a position here, which fits because the menu opens
    // only while all rows are shown.
    const Item item = row > 0 ? ListView1->item(row) : Item();
    if (!item)
        return;
    setCurrentCommandItem(item);
    // The list scrolls to its end first, so that the way back up brings the header to the top of
    // the view with its commands below it, not to the bottom edge.
    if (Item last = ListView1->item(ListView1->count()))
        last->ensureVisible();
    ListView1->setSelectedItem(item);
    item->ensureVisible();
}

void TotalcmdInc::RefreshView()
{
    if (!m_changed)
        return;
    // The position is noted before the refill, which removes the items and clears the current
    // command. The same category is shown again, so the position leads back to the same command.
    const int p = m_currentCommand && m_currentCommand->isValid() ? m_currentCommand->index() : 0;
    ListView2_ItemClick(m_currentCategory);
    const Item item = p > 0 ? ListView1->item(p) : Item();
    setCurrentCommandItem(item);
    if (item) {
        ListView1->setSelectedItem(item);
        item->ensureVisible();
    }
    m_changed = false;
}

void TotalcmdInc::SelectAllCategory()
{
    const Item all = ListView2->item(1);
    if (!all)
        return;
    ListView2->setSelectedItem(all);
    all->ensureVisible();
    // Called directly so that ListView1 holds all rows on return; QuickSearch looks for its item
    // right afterwards.
    ListView2_ItemClick(all);
}

// ---- Looks and layout ---------------------------------------------------------

void TotalcmdInc::SetForeColor(const QColor& colour)
{
    // Sets the general text colour of both lists. Header rows were given their own colour when
    // they were added.
    for (QWidget* list : {static_cast<QWidget*>(ListView1), static_cast<QWidget*>(ListView2)}) {
        QPalette p = list->palette();
        p.setColor(QPalette::Text, colour);
        list->setPalette(p);
    }
}

void TotalcmdInc::SetBackColor(const QColor& colour)
{
    for (QWidget* list : {static_cast<QWidget*>(ListView1), static_cast<QWidget*>(ListView2)}) {
        QPalette p = list->palette();
        p.setColor(QPalette::Base, colour);
        list->setPalette(p);
    }
}

void TotalcmdInc::SetFont(const QFont& fntNewFont)
{
    ListView1->setFont(fntNewFont);
    ListView2->setFont(fntNewFont);
}

void TotalcmdInc::ShowGridLines(bool blnValue)
{
    ListView1->setGridLines(blnValue);
}

void TotalcmdInc::SwitchLanguage()
{
    // Uses the same text ids as InitializeTheControl, which must have made the columns. Category
    // captions come from the translation file and change with the next reading.
    ListView1->setColumnText(1, GetResourceString(3003));
    ListView1->setColumnText(2, GetResourceString(3004));
    ListView1->setColumnText(3, GetResourceString(3005));
    ListView2->setColumnText(1, GetResourceString(3220));
}

void TotalcmdInc::SetBorderStyle()
{
    for (platform::ui::ListView* list : {ListView1, ListView2}) {
        if (FixedBorders == 0) {
            // FlatUserInterface 0 gives 1 and the sunken frame; 1 gives 0 and the plain thin box.
            list->setFrameStyle(QFrame::NoFrame);
        } else if ((FlatUserInterface + 1) % 2 == 1) {
            list->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            list->setLineWidth(2);
        } else {
            list->setFrameStyle(QFrame::Box | QFrame::Plain);
            list->setLineWidth(1);
        }
    }
}

void TotalcmdInc::SetCategoryColumnWidth()
{
    const int pixel = TwipsPerPixelX;
    // The column fills the list less its scroll bar and 8 pixels. At 15 twips per pixel, a list of
    // 200 pixels without a scroll bar gets 3000 - 120 = 2880 twips. In a list too narrow for that
    // the column keeps its width.
    const double width = platform::ui::pixelsToTwipsX(ListView2->width()) -
                         (ScrollBarWidthIfNeeded(ListView2, ListView2->count()) + 8) * pixel;
    if (width >= 0)
        ListView2->setColumnWidthTwips(1, width);
}

void TotalcmdInc::ToggleFocus()
{
    // The control's active part, also while its window is not the active one.
    QWidget* active = focusWidget();
    // The focus may lie on a widget inside the list, so its children count as well. With no focus
    // yet, ListView1 gets it.
    if (active && (active == ListView1 || ListView1->isAncestorOf(active)))
        ListView2->setFocus();
    else
        ListView1->setFocus();
}

void TotalcmdInc::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UserControl_Resize();
}

void TotalcmdInc::UserControl_Resize()
{
    // The splitter takes the height first and then the width, both in twips.
    cSp->Resize(platform::ui::pixelsToTwipsY(height()), platform::ui::pixelsToTwipsX(width()));
}

void TotalcmdInc::cSp_Resize()
{
    // Moving the splitter changes the width of ListView2, so its single column is fitted again.
    SetCategoryColumnWidth();
}
