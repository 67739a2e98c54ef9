/*
 * Renders the main window's command list as padded plain text or as an HTML table, with tick boxes
 * choosing columns and format. RenderList builds the result in mstrList: activating the window or
 * changing an option renders the first 50 rows for the preview, while saving renders the whole
 * list and passes control to the owner's ExportToClipboard. mblnLoaded holds rendering back while
 * Form_Load sets the controls, and m_Rendering marks a render in progress. Options and window
 * place are kept in the settings as comma-separated lists whose field order Form_Load and the
 * writing methods must share.
 */
#include "fennox/frmExportToClipboard.h"

#include "catalogue/cIncFile.h"
#include "common/AnsiText.h"
#include "common/NumberText.h"
#include "common/cCommonDialog.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "fennox/Module1.h"
#include "fennox/frmMain.h"
#include "platform/ui/controls.h"
#include "platform/ui/modellistview.h"
#include "platform/ui/responder.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace fennox {

namespace {

constexpr int kTwips = 15; // twips per pixel
constexpr int kTextFilter = 11;
constexpr int kHtmlFilter = 12;
// Export columns by box: list column and title text.
struct ExportColumn {
    int box;
    int listColumn;
    int title;
};
// Box and column numbers part at the end: list column 6 belongs to box 7, because boxes 5 and 6
// are the options for all rows and for separator lines. Box 8 selects HTML.
constexpr ExportColumn kColumns[6] = {{0, 1, 3003}, {1, 2, 3004}, {2, 3, 3005},
                                      {3, 4, 3200}, {4, 5, 3201}, {7, 6, 3221}};

// Each value is divided on its own and the remainder dropped, so 5655 twips become 377 pixels.
QRect Twips(int left, int top, int width, int height)
{
    return QRect(left / kTwips, top / kTwips, width / kTwips, height / kTwips);
}

QString Setting(const QString& key, const QString& defaultValue)
{
    return ProgramProfile().ReadValue(ProgramSectionName, key, defaultValue, SuiteSettingsFile, 4096);
}

// A text longer than width is kept whole, not cut. "ab" at width 5 becomes "ab", three spaces and
// a tab.
QString PadTextCell(const QString& text, int width)
{
    return text.leftJustified(width, QLatin1Char(' ')) + QLatin1Char('\t');
}

// Expects text that HtmlText has already escaped, since it adds markup without escaping. Blank
// text becomes a non-breaking space so that the cell is not empty.
QString MakeHtmlCell(const QString& text)
{
    return QStringLiteral("<td>") + (text.trimmed().isEmpty() ? QStringLiteral("&nbsp;") : text) + QStringLiteral("</td>");
}

// Category rows are recognised by the tag "ci" in any letter case, not by their text.
bool IsCategoryRow(const platform::ui::Item& row)
{
    return row->tag().toString().compare(QLatin1String("ci"), Qt::CaseInsensitive) == 0;
}

} // namespace

// The ampersand has to be replaced first. "<a" becomes "&lt;a"; with the ampersand last, the one
// just written would be escaped again, giving "&amp;lt;a".
QString frmExportToClipboard::HtmlText(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    out.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return out;
}

// The controls must exist before Form_Load, which ticks the boxes and fills the font list.
frmExportToClipboard::frmExportToClipboard(frmMain* owner) : QDialog(owner), m_Owner(owner)
{
    setObjectName(QStringLiteral("frmExportToClipboard"));
    platform::ui::setTag(this, 3238);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMaximizeButtonHint);
    setModal(false);
    BuildControls();
    Form_Load();
}

frmExportToClipboard::~frmExportToClipboard() = default;

void frmExportToClipboard::BuildControls()
{
    using platform::ui::setTag;
    resize(5880 / kTwips, 7410 / kTwips);
    setMinimumSize(6000 / kTwips, 6030 / kTwips);
    auto* label1 = new QLabel(this);
    label1->setObjectName(QStringLiteral("Label1"));
    setTag(label1, 408);
    label1->setGeometry(Twips(90, 120, 5655, 315));
    txtPreview = new QPlainTextEdit(this);
    txtPreview->setObjectName(QStringLiteral("txtPreview"));
    txtPreview->setReadOnly(true);
    txtPreview->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtPreview->setGeometry(Twips(90, 360, 5670, 2400));
    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(Twips(30, 3810, 5865, 2955));
    auto* frame1 = new QGroupBox(Picture1);
    frame1->setObjectName(QStringLiteral("Frame1"));
    setTag(frame1, 407);
    frame1->setGeometry(Twips(60, 60, 5700, 1395));
    auto* frame2 = new QGroupBox(Picture1);
    frame2->setObjectName(QStringLiteral("Frame2"));
    setTag(frame2, 1000);
    frame2->setGeometry(Twips(60, 1530, 5700, 1395));
    // Places are in twips relative to Picture1, and second tells which of the two frames holds the
    // box. The index is the box's slot in chkColumn, which differs from its place in this table.
    struct Box {
        int index, text, left, top, width;
        bool second;
    };
    const Box boxes[9] = {{0, 3241, 210, 405, 2685, false}, {1, 3242, 210, 720, 2685, false},
                          {2, 3243, 210, 1035, 2685, false}, {3, 3244, 2925, 405, 2745, false},
                          {4, 3245, 2925, 720, 2745, false}, {7, 3246, 2925, 1035, 2745, false},
                          {5, 3247, 210, 1860, 3075, true},  {8, 3239, 210, 2175, 3075, true},
                          {6, 3249, 210, 2490, 2760, true}};
    for (const Box& b : boxes) {
        QWidget* parent = b.second ? frame2 : frame1;
        // Turns a panel position into one inside the second frame, whose top is at 1530. For box
        // 5, 1860 becomes 330, and less 60 it is 270 twips, or 18 pixels.
        const int top = b.second ? b.top - 1530 : b.top;
        auto* box = new QCheckBox(parent);
        box->setObjectName(QStringLiteral("chkColumn(%1)").arg(b.index));
        setTag(box, b.text);
        box->setGeometry(Twips(b.left - 60, top - 60, b.width, 285));
        chkColumn[b.index] = box;
        // toggled also fires when the code ticks a box, so Form_Load reaches this handler too;
        // mblnLoaded keeps it from rendering then.
        connect(box, &QCheckBox::toggled, this, [this] { chkColumn_Click(); });
    }
    Text2 = new QLineEdit(frame2);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setGeometry(Twips(3030 - 60, 2505 - 1590, 270, 285));
    Text2->installEventFilter(this);
    connect(Text2, &QLineEdit::textChanged, this, [this] {
        // Skips the "-" that Form_Load puts in, and any change to the box made while a render is
        // running.
        if (mblnLoaded && !m_Rendering) {
            RenderList(50);
            txtPreview->setPlainText(mstrList);
        }
    });
    auto* label2 = new QLabel(frame2);
    label2->setObjectName(QStringLiteral("Label2"));
    setTag(label2, 3248);
    label2->setGeometry(Twips(3345, 690 - 460, 2280, 285));
    Combo1 = new QComboBox(frame2);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setGeometry(Twips(3390, 2505 - 1590, 2235, 315));
    label2->setBuddy(Combo1);
    // activated fires for a choice by the user, not for setCurrentIndex, which is why FillFontList
    // calls Combo1_Click itself.
    connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
    ProgressBar1 = new platform::ui::ProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(Twips(90, 6990, 2640, 210));
    cmdSave = new QPushButton(this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    setTag(cmdSave, 1205);
    cmdSave->setGeometry(Twips(3270, 6930, 1200, 345));
    cmdSave->setDefault(true);
    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    setTag(cmdCancel, 1009);
    cmdCancel->setGeometry(Twips(4590, 6930, 1200, 345));
    connect(cmdSave, &QPushButton::clicked, this, &frmExportToClipboard::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmExportToClipboard::cmdCancel_Click);
}

// Restores the stored options and window place. Missing or malformed values fall back to unticked
// boxes, font 0 and the place the window already has.
void frmExportToClipboard::Form_Load()
{
    CenterForm(this);
    ApplyLanguageToForm(this);
    // Fields 1 to 7 are boxes 0 to 6, field 8 is the font index, and fields 9 and 10 are boxes 7
    // and 8. The default therefore ticks boxes 1 to 4, 7 and 8, which starts in HTML format.
    const QStringList options =
        Setting(QStringLiteral("ClipOptions"), QStringLiteral("0,1,1,1,1,0,0,0,1,1")).split(QLatin1Char(','));
    const QStringList position =
        Setting(QStringLiteral("ClipPosition"), QStringLiteral("2000,2000,6150,6030")).split(QLatin1Char(','));
    mblnLoaded = false;
    // Counts fields from 1. A list that is too short gives no value, and tick then leaves the box
    // unticked.
    const auto field = [&](int n) -> std::optional<int> {
        if (n > options.size())
            return std::nullopt;
        return WholeNumber(options[n - 1]);
    };
    const auto tick = [&](int box, int n) {
        const std::optional<int> value = field(n);
        chkColumn[box]->setChecked(value && *value == 1);
    };
    for (int i = 0; i <= 6; ++i)
        tick(i, i + 1);
    tick(7, 9);
    tick(8, 10);
    const std::optional<int> font = field(8);
    // An index outside the four combo entries would select nothing, so a stored 5 becomes 0.
    mintFontIndex = font && *font >= 0 && *font <= 3 ? *font : 0;
    if (position.size() >= 4) {
        int values[4] = {};
        // The place is used only if all four numbers parse; one bad field discards them all.
        // Negative left or top values are raised to 0, and the default 2000,2000,6150,6030 gives
        // 410 by 402 pixels at 133, 133.
        bool ok = true;
        for (int i = 0; i < 4 && ok; ++i) {
            const std::optional<int> v = WholeNumber(position[i]);
            ok = v.has_value();
            values[i] = v.value_or(0);
        }
        if (ok)
            setGeometry(std::max(values[0], 0) / kTwips, std::max(values[1], 0) / kTwips, values[2] / kTwips,
                        values[3] / kTwips);
    }
    FillFontList();
    // Called directly because toggled does not fire for a box whose state stays the same, so the
    // handler may not have run.
    UpdateSeparatorBox();
    // The separator character is not part of ClipOptions, so it starts as a dash at each load.
    Text2->setText(QStringLiteral("-"));
    ProgressBar1->hide();
    mblnLoaded = true;
    setWindowIcon(m_Owner->windowIcon());
}

// Refreshes the preview whenever the window becomes active, so changes made to the list in the
// main window show on return.
bool frmExportToClipboard::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        Form_Activate();
    return QDialog::event(event);
}

// Fonts and colours are taken from the globals again, as they may have changed since the last
// activation.
void frmExportToClipboard::Form_Activate()
{
    FillFontList();
    QPalette palette = txtPreview->palette();
    palette.setColor(QPalette::Text, ColorOf(ForegroundColor));
    palette.setColor(QPalette::Base, ColorOf(BackgroundColor));
    txtPreview->setPalette(palette);
    RenderList(50);
    txtPreview->setPlainText(mstrList);
}

void frmExportToClipboard::FillFontList()
{
    const QSignalBlocker quiet(Combo1);
    Combo1->clear();
    Combo1->addItems({QStringLiteral("Courier New"), QStringLiteral("Fixedsys"), QStringLiteral("Terminal"), FontName});
    // clear() has dropped the combo's selection; mintFontIndex still holds it, since Combo1_Click
    // is what changes it after loading.
    Combo1->setCurrentIndex(mintFontIndex);
    Combo1_Click();
}

// Changes the look of the preview, not the exported text. The last entry is the program's own font
// and takes FontSize when that is above 0; the three fixed ones use 10 points.
void frmExportToClipboard::Combo1_Click()
{
    mintFontIndex = std::max(Combo1->currentIndex(), 0);
    QFont font = txtPreview->font();
    font.setFamily(Combo1->currentText());
    font.setPointSize(mintFontIndex == 3 && FontSize > 0 ? FontSize : 10);
    txtPreview->setFont(font);
}

// Shared by all nine boxes. The separator box is disabled while HTML is ticked, because
// RenderHtmlList writes no separator lines.
void frmExportToClipboard::chkColumn_Click()
{
    UpdateSeparatorBox();
    chkColumn[6]->setEnabled(!chkColumn[8]->isChecked());
    if (mblnLoaded) {
        RenderList(50);
        txtPreview->setPlainText(mstrList);
        txtPreview->moveCursor(QTextCursor::Start);
    }
}

// The character can be edited only when it has an effect: text format with separator lines ticked.
void frmExportToClipboard::UpdateSeparatorBox()
{
    Text2->setEnabled(!chkColumn[8]->isChecked() && chkColumn[6]->isChecked());
}

bool frmExportToClipboard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Text2) {
        // Selecting is put off to the next turn of the event loop, because the box's own handling
        // of the focus event or click comes after this filter and could undo the selection.
        if (event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, Text2, [this] { Text2->selectAll(); });
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // One character: a typed one replaces what the box holds.
            if (key->key() != Qt::Key_Backspace && !Text2->text().isEmpty() && !key->text().isEmpty()
                && key->text().at(0).isPrint()) {
                // setText fires textChanged, which redraws the preview. Returning true then keeps
                // the box from inserting the same key a second time; an empty box takes the key
                // the normal way.
                Text2->setText(key->text().left(1));
                Text2->setCursorPosition(1);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Keeps the panel and buttons at the bottom and gives the preview what is left. At height 494,
// with a panel of 197 and buttons of 23, the panel starts at 264 and the buttons at 466; the
// preview, starting at 24, is 234 high.
void frmExportToClipboard::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int w = width(), h = height();
    txtPreview->resize(w - 2 * txtPreview->x() - 2, txtPreview->height());
    const int panelTop = h - Picture1->height() - cmdSave->height() - 10;
    Picture1->move(Picture1->x(), panelTop);
    cmdSave->move(cmdSave->x(), panelTop + Picture1->height() + 5);
    cmdCancel->move(cmdCancel->x(), cmdSave->y());
    ProgressBar1->move(ProgressBar1->x(), cmdSave->y() + 6);
    // Runs last since it needs panelTop, and stops at 0 so that a very low window does not ask for
    // a negative height.
    txtPreview->resize(txtPreview->width(), std::max(panelTop - txtPreview->y() - 6, 0));
}

// Asks for a file, renders the full list, stores the options and hands over to the owner.
// Cancelling, or refusing to replace a file, returns before mstrFile, mstrList or the settings are
// touched.
void frmExportToClipboard::cmdSave_Click()
{
    const bool html = chkColumn[8]->isChecked();
    cCommonDialog& dialog = ProgramCommonDialog();
    dialog.ShowSaveDialog(this, QString(), QString(), html ? kHtmlFilter : kTextFilter, QString());
    if (!dialog.Success)
        return;
    QString file = dialog.FileName;
    const auto endsWith = [&](const char* ext) { return file.endsWith(QLatin1String(ext), Qt::CaseInsensitive); };
    // Only an extension of the chosen format counts, so "list.txt" saved as HTML becomes
    // "list.txt.htm".
    const bool complete = html ? (endsWith(".htm") || endsWith(".html")) : endsWith(".txt");
    if (!complete) {
        file += html ? QStringLiteral(".htm") : QStringLiteral(".txt");
        // The save dialog asked about the name as typed, not this one.
        if (FileExists(file)
            && platform::ui::msgBox(file + QStringLiteral(" already exists.\r\nDo you want to replace it?"),
                                    platform::ui::Buttons::YesNo, platform::ui::MessageIcon::Exclamation, 2)
                   != platform::ui::Answer::Yes)
            return;
    }
    mstrFile = file;
    // Paints the dialog at once, because the render that follows keeps the event loop from doing
    // so.
    repaint();
    // Replaces the 50-row preview text in mstrList with the full list; txtPreview itself is left
    // as it is.
    RenderList(m_Owner->ListView1->count());
    QStringList fields;
    // The order must match what Form_Load reads: boxes 0 to 6, the font index, then boxes 7 and 8.
    // A new option has to go at the end, or stored lists would be misread.
    for (int box : {0, 1, 2, 3, 4, 5, 6})
        fields << (chkColumn[box]->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    fields << QString::number(mintFontIndex);
    fields << (chkColumn[7]->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    fields << (chkColumn[8]->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    if (ProgramProfile().WriteValue(ProgramSectionName, QStringLiteral("ClipOptions"), fields.join(QLatin1Char(',')),
                                    SuiteSettingsFile))
        (void)ProgramProfile().Flush();
    m_Owner->ExportToClipboard();
}

// Hides the dialog instead of closing it. The cleared text is rebuilt by Form_Activate when the
// window is shown and activated again.
void frmExportToClipboard::cmdCancel_Click()
{
    SaveDialogPosition();
    mstrList.clear();
    mstrFile.clear();
    hide();
}

// The dialog outlives a click on its close button: the event is refused and the window hidden,
// unless the owner reports that it is closing the dialog itself.
void frmExportToClipboard::closeEvent(QCloseEvent* event)
{
    SaveDialogPosition();
    if (!m_Owner->ClosingExportList()) {
        event->ignore();
        hide();
        return;
    }
    QDialog::closeEvent(event);
}

void frmExportToClipboard::SaveDialogPosition()
{
    // A minimized or maximized window has no useful geometry to restore, so the place stored
    // earlier is kept.
    if (isMinimized() || isMaximized())
        return;
    const QRect place = geometry();
    // Writes twips, the unit Form_Load divides by. A stored 2000 is loaded as 133 pixels and saved
    // as 1995, which then stays stable.
    const QString value = QStringLiteral("%1,%2,%3,%4")
                              .arg(place.x() * kTwips)
                              .arg(place.y() * kTwips)
                              .arg(place.width() * kTwips)
                              .arg(place.height() * kTwips);
    if (ProgramProfile().WriteValue(ProgramSectionName, QStringLiteral("ClipPosition"), value, SuiteSettingsFile))
        (void)ProgramProfile().Flush();
}

// ---- Rendering -----------------------------------------------------------------

void frmExportToClipboard::RenderList(int lngLimit)
{
    // Leaves its result in mstrList; callers that want it on screen copy it to txtPreview.
    // lngLimit caps the rows examined, not those written, so a preview of 50 may show fewer when
    // rows are filtered out. The override cursor is a stack in Qt, so each set needs its restore.
    m_Rendering = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_Owner->SetDummyColmunWidth();
    mstrList.clear();
    if (chkColumn[8]->isChecked())
        RenderHtmlList(lngLimit);
    else
        RenderTextList(lngLimit);
    ProgressBar1->hide();
    QApplication::restoreOverrideCursor();
    m_Rendering = false;
}

namespace {

// One written row's cells by list column (1 to 6), raw texts; the Command
// slot also carries a category row's text when Description is unticked.
struct RowCells {
    QString cell[7];
    bool categoryInCommandSlot = false;
};

} // namespace

// Works in two passes: the first finds the column widths, the second writes the lines. Cells are
// gathered by their position on screen, so the export follows the order the user has dragged the
// columns into.
void frmExportToClipboard::RenderTextList(int lngLimit)
{
    platform::ui::ModelListView* list = m_Owner->ListView1;
    const std::vector<platform::ui::Item> rows = list->items();
    const QString mark = Setting(QStringLiteral("ExportRedefinedHotkeyMarkChr"), QStringLiteral(" (*)"));
    // Maps a list column to its place on screen. If column 2 is shown first, position[2] is 1 and
    // its cells go to slot 1.
    int position[7] = {};
    for (int c = 1; c <= 6; ++c)
        position[c] = list->columnPosition(c);
    // Widths start at the title lengths and grow with the cells of all rows, not only those within
    // lngLimit, so preview and full export line up alike. Category rows are left out, as a long
    // heading would widen its column for every row.
    int width[7] = {};
    for (const ExportColumn& column : kColumns)
        width[column.listColumn] = int(GetResourceString(column.title).size());
    for (const platform::ui::Item& row : rows)
        if (!IsCategoryRow(row))
            for (int c = 1; c <= 6; ++c)
                width[c] = std::max(width[c], int(row->subItem(c - 1).size()));

    // Goes from list column to tick box through kColumns, since the numbers differ: ticked(6)
    // reads box 7, not box 6.
    const auto ticked = [&](int listColumn) {
        for (const ExportColumn& column : kColumns)
            if (column.listColumn == listColumn)
                return chkColumn[column.box]->isChecked();
        return false;
    };
    // An unticked column leaves its slot empty and so adds neither spaces nor a tab.
    const auto joinSlots = [&](const QString* slotTexts) {
        QString line;
        for (int p = 1; p <= 7; ++p)
            line += slotTexts[p];
        return line;
    };
    QString header[8];
    for (const ExportColumn& column : kColumns)
        if (chkColumn[column.box]->isChecked() && position[column.listColumn] >= 1 && position[column.listColumn] <= 7)
            header[position[column.listColumn]] = PadTextCell(GetResourceString(column.title), width[column.listColumn]);
    const QString h = joinSlots(header);
    // Counts each tab as one character and adds 20. Two columns of width 10 make a header of 22
    // characters and a rule of 42.
    const int length = int(h.size()) + 20;
    const QString rule(length, QLatin1Char('='));
    mstrList = rule + QStringLiteral("\r\n") + h + QStringLiteral("\r\n") + rule + QStringLiteral("\r\n");

    {
        // The trimmed text is written back with signals blocked, so the textChanged handler is not
        // called from inside the render.
        const QSignalBlocker quiet(Text2);
        Text2->setText(Text2->text().trimmed());
    }
    const QString separatorText = Text2->text();
    // Repeats the first character over the length of the rule. An empty box leaves just the line
    // break, so the separator becomes a blank line.
    const QString separatorLine =
        (separatorText.isEmpty() ? QString() : QString(length, separatorText.at(0))) + QStringLiteral("\r\n");
    const bool all = chkColumn[5]->isChecked(), addSeparator = chkColumn[6]->isChecked();
    const int n = std::min(lngLimit, int(rows.size()));
    // With no rows the maximum is still 1, which keeps the bar's range from being empty.
    ProgressBar1->setMaximum(std::max(n, 1));
    ProgressBar1->show();
    for (int r = 0; r < n; ++r) {
        ProgressBar1->setValue(r + 1);
        const platform::ui::Item& row = rows[size_t(r)];
        const bool category = IsCategoryRow(row);
        // Unless box 5 asks for all rows, category rows are dropped, and so are commands for which
        // the owner finds no value in the ticked columns among 4, 5 and 6.
        if (!all && (category || !m_Owner->ExportRowHasValue(row, ticked(4), ticked(5), ticked(6))))
            continue;
        QString slotTexts[8];
        for (int c = 1; c <= 6; ++c) {
            if (!ticked(c))
                continue;
            QString text;
            // A category row has its text in column 1; its other ticked columns are padded blanks
            // that keep the line's layout.
            if (!category) {
                text = c == 4 ? m_Owner->ExportDefaultHotkeys(row) : row->subItem(c - 1);
            } else if (c == 1) {
                text = row->text();
            }
            QString cell = PadTextCell(text, width[c]);
            // Default hotkeys are the one column where a line feed carries meaning: it is replaced
            // by the configured mark, " (*)" unless set otherwise.
            if (c == 4)
                cell.replace(QLatin1Char('\n'), mark);
            slotTexts[position[c]] = cell;
        }
        // With column 1 unticked the heading would be lost, so it takes the slot of column 2, even
        // if that column is unticked as well.
        if (category && !ticked(1) && position[2] >= 1)
            slotTexts[position[2]] = PadTextCell(row->text(), width[1]);
        if (all && category)
            mstrList += QStringLiteral("\r\n");
        mstrList += joinSlots(slotTexts) + QStringLiteral("\r\n");
        if (addSeparator)
            mstrList += separatorLine;
    }
}

// Writes each row's opening tag ahead of the row, since its class depends on what comes next, and
// cuts the unused last one at the end. Column order and row filter are the same as in
// RenderTextList, and a change to either belongs in both.
void frmExportToClipboard::RenderHtmlList(int lngLimit)
{
    platform::ui::ModelListView* list = m_Owner->ListView1;
    const std::vector<platform::ui::Item> rows = list->items();
    const QString mark = Setting(QStringLiteral("ExportRedefinedHotkeyMarkChr"), QStringLiteral(" (*)"));
    int position[7] = {};
    for (int c = 1; c <= 6; ++c)
        position[c] = list->columnPosition(c);
    const auto ticked = [&](int listColumn) {
        for (const ExportColumn& column : kColumns)
            if (column.listColumn == listColumn)
                return chkColumn[column.box]->isChecked();
        return false;
    };
    const QString title = HtmlText(GetResourceString(3236));
    // The page declares the ANSI code page as its charset, so the text has to be written to the
    // file in that encoding.
    const QStringList page = {
        QStringLiteral("<html>"), QStringLiteral("<head>"),
        QStringLiteral("<meta charset=\"%1\">").arg(AnsiCodePageName()),
        QStringLiteral("<title>") + title + QStringLiteral("</title>"), QStringLiteral("<style>"),
        QStringLiteral("td {"), QStringLiteral("    font-size: 12px;"),
        QStringLiteral("    font-family: Tahoma, Verdana, Arial, Helvetica, sans-serif;"),
        QStringLiteral("    font-weight: normal;"), QStringLiteral("    color: #000;"),
        QStringLiteral("    padding: 4px 12px;"), QStringLiteral("}"), QStringLiteral("span {"),
        QStringLiteral("    font-weight: bold;"), QStringLiteral("    color: #F00;"), QStringLiteral("}"),
        QStringLiteral(".header, .header td {"), QStringLiteral("    font-weight: bold;"),
        QStringLiteral("    line-height: 2em;"), QStringLiteral("    color: #FFF;"),
        QStringLiteral("    background-color: #00C;"), QStringLiteral("}"),
        QStringLiteral(".category, .category td {"), QStringLiteral("    font-weight: bold;"),
        QStringLiteral("    color: #FFF;"), QStringLiteral("    background-color: #000;"),
        QStringLiteral("    border: 0 solid;"), QStringLiteral("}"), QStringLiteral(".dark {"),
        QStringLiteral("    background-color: #F0F0F0;"), QStringLiteral("}"), QStringLiteral(".light {"),
        QStringLiteral("    background-color: #FFFFFF;"), QStringLiteral("}"), QStringLiteral("</style>"),
        QStringLiteral("</head>"), QStringLiteral("<body>"),
        QStringLiteral("<h2 align=\"center\">") + title + QStringLiteral("</h2>"), HtmlTableLine()};
    mstrList = page.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    QString header[8];
    for (const ExportColumn& column : kColumns)
        if (chkColumn[column.box]->isChecked() && position[column.listColumn] >= 1 && position[column.listColumn] <= 7)
            header[position[column.listColumn]] = MakeHtmlCell(HtmlText(GetResourceString(column.title)));
    QString headerRow = QStringLiteral("<tr class=\"header\">");
    for (int p = 1; p <= 7; ++p)
        headerRow += header[p];
    mstrList += headerRow + QStringLiteral("</tr>\r\n");

    const bool all = chkColumn[5]->isChecked();
    const QString dark = QStringLiteral("<tr class=\"dark\">"), light = QStringLiteral("<tr class=\"light\">"),
                  categoryTag = QStringLiteral("<tr class=\"category\">");
    // Opens the first data row, which is dark unless it is a category row that will be written.
    mstrList += all && !rows.empty() && IsCategoryRow(rows.front()) ? categoryTag : dark;
    int counter = 0;
    const int n = std::min(lngLimit, int(rows.size()));
    ProgressBar1->setMaximum(std::max(n, 1));
    ProgressBar1->show();
    for (int r = 0; r < n; ++r) {
        ProgressBar1->setValue(r + 1);
        const platform::ui::Item& row = rows[size_t(r)];
        const bool category = IsCategoryRow(row);
        // A skipped row adds no tag, so the one already open waits for the next row that is
        // written.
        if (!all && (category || !m_Owner->ExportRowHasValue(row, ticked(4), ticked(5), ticked(6))))
            continue;
        QString slotTexts[8];
        for (int c = 1; c <= 6; ++c) {
            if (!ticked(c))
                continue;
            QString text;
            if (!category)
                text = c == 4 ? m_Owner->ExportDefaultHotkeys(row) : row->subItem(c - 1);
            else if (c == 1)
                text = row->text();
            // Order matters: the text is escaped first, then wrapped in its cell, and the span for
            // the mark is put in last. Escaping after that would turn the tags into visible text.
            QString cell = MakeHtmlCell(HtmlText(text));
            if (c == 4)
                cell.replace(QLatin1Char('\n'), QStringLiteral("<span>") + HtmlText(mark) + QStringLiteral("</span>"));
            slotTexts[position[c]] = cell;
        }
        if (category && !ticked(1) && position[2] >= 1)
            slotTexts[position[2]] = MakeHtmlCell(HtmlText(row->text()));
        for (int p = 1; p <= 7; ++p)
            mstrList += slotTexts[p];
        mstrList += QStringLiteral("</tr>\r\n");
        // Looks at the whole list, not just the first n rows; a tag opened for a row beyond the
        // limit is cut off below.
        const bool nextCategory = r + 1 < int(rows.size()) && IsCategoryRow(rows[size_t(r + 1)]);
        if (all && nextCategory) {
            mstrList += categoryTag;
        } else {
            // Alternates the shading: the first row is dark, the counter at 1 makes the next
            // light, and 2 makes the one after dark. Opening a category row does not advance it.
            ++counter;
            mstrList += counter % 2 == 1 ? light : dark;
        }
    }
    // Removes the last opening tag, for which no row followed. Cell text cannot match, because
    // HtmlText has turned its "<" into "&lt;". If no row was written, the tag from before the loop
    // is cut and the header row stays.
    const int open = int(mstrList.lastIndexOf(QLatin1String("<tr"), -1, Qt::CaseInsensitive));
    if (open >= 0)
        mstrList.truncate(open);
    mstrList += QStringLiteral("</table>\r\n");
}

QString frmExportToClipboard::HtmlTableLine()
{
    return QStringLiteral("<table width=\"100%\"  border=\"1\" bordercolor=\"#cccccc\" cellspacing=\"0\">");
}

} // namespace fennox
