#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tamrel {

// The bit-sum dialog: every line of a key's description that begins with a
// non-zero number becomes a check box for that flag; the boxes are ticked
// from the key's value and the sum of the ticked flags is shown on top. OK
// hands a changed sum (with the value's part from its first comma on) to
// the applier and sets the common dialog's Success.
class frmBitsSum : public QDialog {
    Q_OBJECT
public:
    using Applier = std::function<void(const QString&)>;
    // The load step: translated, placed by BitsSumWindowPosition.
    explicit frmBitsSum(Applier applier, QWidget* owner = nullptr);
    ~frmBitsSum() override;

    // Prepares the dialog for one key: its value (or default) and its
    // description, lines separated by CR LF.
    void CheckBits(const QString& strValue, const QString& strDescription);
    // The sum shown now, as text.
    QString Sum() const;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    std::vector<QCheckBox*> chkBitSum;
    QPushButton* cmdOK = nullptr;
    QPushButton* Command1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildBitCheckBoxes(const QString& strDescription);
    void chkBitSum_Click();
    void cmdOK_Click();
    void RestoreBitsSumWindowPosition();
    // The unload step: writes the option (and the place with option 1).
    void SaveSettings();

    Applier m_applier;
    QString mstrValueSuffix;
    bool mblnHasSuffix = false;
    bool mblnReady = false;
    int mlngBitsSumOption = 2;
    // The number the dialog opened with.
    qint64 m_opening = 0;
    // Bits of the opening number no box stands for, kept in the sum when
    // every flag is a single bit.
    qint64 m_unlisted = 0;
    bool m_saved = false;
    // Placed by the stored position (option 1 with two numbers).
    bool m_placed = false;
};

// The caption of a description line's box by the caption option (1 the
// flag alone, 2 the text after one separator, else the whole line); empty
// when the line gets no box. The flag's digits go to strFlag.
QString BitLineCaption(const QString& strLine, int lngOption, QString* strFlag);

} // namespace tamrel
