/*
 * Turns a description text into check boxes and converts between their ticks and one number.
 * CheckBits prepares the dialog: it splits the value, has BuildBitCheckBoxes make the boxes, and
 * ticks them while mblnReady is false, so that only later clicks compute a new sum. Each box
 * carries its flag as digits in its tag, and the current sum lives in Label1's text, which
 * chkBitSum_Click writes and cmdOK_Click compares with the opening number. The caption option and
 * the window position are read in the constructor and written back once.
 */
#include "tamrel/frmBitsSum.h"

#include "common/cCommonDialog.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "common/NumberText.h"
#include "platform/ui/controls.h"
#include "platform/ui/screen.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace tamrel {

namespace {

const QString kSection = QStringLiteral("Tamrel");
const QString kOptionKey = QStringLiteral("BitsSumOption");
const QString kPositionKey = QStringLiteral("BitsSumWindowPosition");

// The leading decimal number of a text, 0 when it has none.
qint64 NumberOf(const QString& text)
{
    const std::optional<double> number = LeadingNumber(text);
    // The limit lies just below 2^53, up to which a double holds every whole number, so the
    // conversion to qint64 cannot overflow. A larger number counts as 0. The fraction is cut off
    // towards zero: 12.7 gives 12.
    if (!number || !std::isfinite(*number) || std::abs(*number) > 9.0e15)
        return 0;
    return qint64(std::trunc(*number));
}

// A power of two shares no bit with the number one below it: 8 & 7 is 0, while 12 & 11 is 8. The
// test for more than 0 comes first because 0 would pass the bit test too.
bool IsSingleBit(qint64 flag) { return flag > 0 && (flag & (flag - 1)) == 0; }

// The text broken at blanks into lines no wider than lngLimit pixels.
QString WrapText(const QString& text, const QFontMetrics& metrics, int lngLimit)
{
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '))) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // A break needs a line that already holds something, so a single word wider than the limit
        // gets a line to itself and is not cut.
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > lngLimit) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    // The loop stores a line only when the next one starts, so the last one is still pending here.
    lines << line;
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString BitLineCaption(const QString& strLine, int lngOption, QString* strFlag)
{
    QString line = strLine;
    line.replace(QLatin1Char('\t'), QLatin1Char(' '));
    line = line.trimmed();
    qsizetype separator = 0;
    while (separator < line.size() && line.at(separator) >= QLatin1Char('0') && line.at(separator) <= QLatin1Char('9'))
        ++separator;
    const QString digits = line.left(separator);
    // True for a line without leading digits, where both counts are 0, and for one with zeros
    // only, such as "00". strFlag is then left untouched, which is how BuildBitCheckBoxes knows
    // that the line gets no box.
    if (digits.count(QLatin1Char('0')) == digits.size())
        return {};
    if (strFlag)
        *strFlag = digits;
    if (lngOption == 1)
        return digits;
    // Exactly one separator is dropped: "4: Read" becomes "Read", but "4 = Read" becomes "= Read",
    // as the blank is the separator there. "4x" has none and keeps the whole line, as does a lone
    // "4".
    if (lngOption == 2 && separator < line.size()) {
        const QChar c = line.at(separator);
        if (c == QLatin1Char(':') || c == QLatin1Char('=') || c == QLatin1Char(' '))
            return line.mid(separator + 1).trimmed();
    }
    return line;
}

frmBitsSum::frmBitsSum(Applier applier, QWidget* owner) : QDialog(owner), m_applier(std::move(applier))
{
    setObjectName(QStringLiteral("frmBitsSum"));
    // A fixed tool window without minimise and maximise boxes.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    platform::ui::setTag(this, 3148);
    setWindowTitle(QStringLiteral("Bits Sum"));

    Label1 = new QLabel(QStringLiteral("0"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Label1->setAlignment(Qt::AlignCenter);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->hide();
    // The first box exists from the start, hidden. BuildBitCheckBoxes takes the font and the top
    // left corner of the column from it and uses it for the first flag.
    auto* first = new QCheckBox(this);
    first->setObjectName(QStringLiteral("chkBitSum(0)"));
    first->hide();
    connect(first, &QCheckBox::toggled, this, [this] { chkBitSum_Click(); });
    chkBitSum.push_back(first);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    platform::ui::setTag(cmdOK, 1008);
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    // Esc closes through an invisible cancel button.
    Command1 = new QPushButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(-20000, -20000, 10, 10);
    connect(Command1, &QPushButton::clicked, this, [this] { reject(); });

    ApplyLanguageToForm(this);
    Label1->setGeometry(8, 8, 120, 22);
    first->move(12, Label1->geometry().bottom() + 9);
    cmdOK->resize(81, 25);
    resize(platform::ui::twipsToPixelsX(2000), 120);
    CenterForm(this);
    // Comes after the centring, so that a stored position replaces it.
    RestoreBitsSumWindowPosition();
}

frmBitsSum::~frmBitsSum()
{
    SaveSettings();
}

void frmBitsSum::RestoreBitsSumWindowPosition()
{
    mlngBitsSumOption = WholeNumber(ProgramProfile().ReadValue(kSection, kOptionKey, QStringLiteral("2"), SuiteSettingsFile, 256))
                            .value_or(2);
    if (mlngBitsSumOption != 1)
        return;
    const QStringList parts =
        ProgramProfile().ReadValue(kSection, kPositionKey, QStringLiteral("0,0"), SuiteSettingsFile, 256).split(QLatin1Char(','));
    // Fewer than two numbers leave the window centred.
    if (parts.size() < 2 || !LeadingNumber(parts.at(0)) || !LeadingNumber(parts.at(1)))
        return;
    // The stored order is top, then left, as SaveSettings writes it; hence part 1 is the x and
    // part 0 the y.
    move(platform::ui::twipsToPixelsX(*LeadingNumber(parts.at(1))), platform::ui::twipsToPixelsY(*LeadingNumber(parts.at(0))));
    m_placed = true;
}

void frmBitsSum::SaveSettings()
{
    // Both closeEvent and the destructor come here. The first call writes and the second does
    // nothing, while a dialog that gets no close event is still saved by the destructor.
    if (m_saved)
        return;
    m_saved = true;
    if (mlngBitsSumOption == 1) {
        const QString place = QString::number(int(platform::ui::pixelsToTwipsY(y()))) + QLatin1Char(',') +
                              QString::number(int(platform::ui::pixelsToTwipsX(x())));
        (void)ProgramProfile().WriteValue(kSection, kPositionKey, place, SuiteSettingsFile);
    }
    (void)ProgramProfile().WriteValue(kSection, kOptionKey, QString::number(mlngBitsSumOption), SuiteSettingsFile);
}

void frmBitsSum::CheckBits(const QString& strValue, const QString& strDescription)
{
    // 1.
    const qsizetype comma = strValue.indexOf(QLatin1Char(','));
    mblnHasSuffix = comma >= 0;
    // The suffix keeps its comma: "5,1" gives the number "5" and the suffix ",1", so cmdOK_Click
    // only has to join the two again.
    mstrValueSuffix = mblnHasSuffix ? strValue.mid(comma) : QString();
    const QString number = mblnHasSuffix ? strValue.left(comma) : strValue;
    // 2.
    platform::ui::setTag(Label1, number);
    Label1->setText(number);
    // Label1 shows the text as given until the first click, while this is its numeric reading; a
    // text without a number opens as 0.
    m_opening = NumberOf(number);
    // 3.
    BuildBitCheckBoxes(strDescription);
    // 4. Single-bit flags are ticked by bit test, so bits no box stands for
    // stay in the sum; other lists are split from the largest flag down.
    mblnReady = false;
    // Only boxes with a flag in their tag take part. The hidden first box is in chkBitSum even
    // when no line of the description gave a flag.
    std::vector<QCheckBox*> boxes;
    for (QCheckBox* box : chkBitSum)
        if (!platform::ui::tag(box).toString().isEmpty())
            boxes.push_back(box);
    // all_of is true for an empty list, so the test for emptiness is what sends a dialog without
    // boxes down the other branch, where m_unlisted stays 0.
    const bool singleBits = !boxes.empty() && std::all_of(boxes.begin(), boxes.end(), [](QCheckBox* box) {
        return IsSingleBit(NumberOf(platform::ui::tag(box).toString()));
    });
    m_unlisted = 0;
    if (singleBits) {
        qint64 listed = 0;
        for (QCheckBox* box : boxes) {
            const qint64 flag = NumberOf(platform::ui::tag(box).toString());
            listed |= flag;
            box->setChecked(m_opening > 0 && (m_opening & flag) != 0);
        }
        // With flags 1, 2 and 4 and the value 21, boxes 1 and 4 are ticked, listed is 7 and 21 &
        // ~7 leaves 16. Ticking 2 then shows 16 + 1 + 2 + 4 = 23. A negative value ticks nothing
        // and keeps nothing.
        m_unlisted = m_opening > 0 ? m_opening & ~listed : 0;
    } else {
        qint64 rest = m_opening;
        for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
            const qint64 flag = NumberOf(platform::ui::tag(*it).toString());
            (*it)->setChecked(flag <= rest);
            if (flag <= rest)
                rest -= flag;
        }
    }
    // 5.
    mblnReady = true;
}

void frmBitsSum::BuildBitCheckBoxes(const QString& strDescription)
{
    const QStringList lines = strDescription.split(QStringLiteral("\r\n"));
    const int limit = platform::ui::screenSizePixels().width() - 90;
    const QFontMetrics metrics(chkBitSum.front()->font());
    int widest = 0;
    int built = 0;
    for (const QString& line : lines) {
        QString digits;
        const QString caption = BitLineCaption(line, mlngBitsSumOption, &digits);
        // The digits decide, not the caption: with option 2 a line "8:" has an empty caption and
        // still gets its box.
        if (digits.isEmpty())
            continue;
        QCheckBox* box = nullptr;
        if (built == 0) {
            box = chkBitSum.front();
        } else {
            box = new QCheckBox(this);
            box->setObjectName(QStringLiteral("chkBitSum(%1)").arg(built));
            connect(box, &QCheckBox::toggled, this, [this] { chkBitSum_Click(); });
            chkBitSum.push_back(box);
        }
        ++built;
        // A caption wider than the screen wraps into several lines.
        const QString text = metrics.horizontalAdvance(caption) > limit ? WrapText(caption, metrics, limit) : caption;
        Label2->setText(text);
        Label2->adjustSize();
        const QSize size = metrics.size(0, text);
        widest = std::max(widest, size.width());
        box->setText(text);
        platform::ui::setTag(box, digits);
        // A wrapped caption can be taller than the box's own hint, so the larger of the two
        // heights counts.
        box->resize(box->width(), std::max(size.height(), box->sizeHint().height()) + 2);
        box->show();
    }
    // Layout: the boxes one below the other, OK centred below them.
    const int width = std::max(widest + 50 + 32, platform::ui::twipsToPixelsX(2000));
    const int left = chkBitSum.front()->x();
    int top = chkBitSum.front()->y();
    for (int i = 0; i < built; ++i) {
        QCheckBox* box = chkBitSum.at(std::size_t(i));
        box->setGeometry(left, top, widest + 32, box->height());
        top += box->height() + 4;
    }
    Label1->setGeometry(8, 8, width - 16, Label1->height());
    // After the loop, top is one gap of 4 pixels past the last box; taking that back and adding 10
    // puts OK 10 pixels below it. Without boxes OK takes the hidden first box's place.
    const int okTop = built > 0 ? top - 4 + 10 : chkBitSum.front()->y();
    cmdOK->move((width - cmdOK->width()) / 2, okTop);
    setFixedSize(width, okTop + cmdOK->height() + 16);
    // The size has just changed, so a centred window has to be centred anew; one placed from the
    // settings stays where it is.
    if (!m_placed)
        CenterForm(this);
}

void frmBitsSum::chkBitSum_Click()
{
    // Ticks set by CheckBits fire the same signal. Without this guard they would overwrite the
    // opening text in Label1 with half-made sums.
    if (!mblnReady)
        return;
    qint64 sum = m_unlisted;
    for (QCheckBox* box : chkBitSum)
        if (box->isChecked())
            sum += NumberOf(platform::ui::tag(box).toString());
    Label1->setText(QString::number(sum));
}

QString frmBitsSum::Sum() const
{
    return Label1->text();
}

void frmBitsSum::cmdOK_Click()
{
    hide();
    // Numbers are compared, not texts, so ticking a box and clearing it again counts as no change:
    // the applier is not called and Success keeps the value it had.
    if (NumberOf(Label1->text()) != m_opening) {
        if (m_applier)
            m_applier(mblnHasSuffix ? Label1->text() + mstrValueSuffix : Label1->text());
        ProgramCommonDialog().Success = true;
    }
    accept();
}

void frmBitsSum::closeEvent(QCloseEvent* event)
{
    SaveSettings();
    QDialog::closeEvent(event);
}

} // namespace tamrel
