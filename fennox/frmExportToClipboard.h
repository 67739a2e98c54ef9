#pragma once

#include <QDialog>
#include <QString>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace fennox {

class frmMain;

// The command list as a text table or an HTML page: the columns, the rows,
// the kind, a preview of the first rows; Save writes the whole list through
// the main window's ExportToClipboard. Shown modeless beside the main window.
class frmExportToClipboard : public QDialog {
    Q_OBJECT
public:
    explicit frmExportToClipboard(frmMain* owner);
    ~frmExportToClipboard() override;

    // The last rendering, and the file chosen on Save (extension completed).
    QString mstrList;
    QString mstrFile;

    // Renders the first lngLimit rows (all when fewer) into mstrList.
    void RenderList(int lngLimit);
    // Every text the page shows with "&", "<", ">" and '"' escaped.
    static QString HtmlText(const QString& text);
    static QString HtmlTableLine();

    QPlainTextEdit* txtPreview = nullptr;
    // 0 Description, 1 Command, 2 Code, 3 Default hotkey, 4 User-defined
    // hotkey, 5 export all, 6 add separator, 7 Alias, 8 as HTML.
    std::array<QCheckBox*, 9> chkColumn{};
    QLineEdit* Text2 = nullptr;
    QComboBox* Combo1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdSave_Click();
    void cmdCancel_Click();
    void SaveDialogPosition();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void Form_Load();
    void Form_Activate();
    void FillFontList();
    void Combo1_Click();
    void chkColumn_Click();
    void UpdateSeparatorBox();
    void RenderTextList(int lngLimit);
    void RenderHtmlList(int lngLimit);

    frmMain* m_Owner;
    QWidget* Picture1 = nullptr;
    int mintFontIndex = 0;
    bool mblnLoaded = false;
    bool m_Rendering = false;
};

} // namespace fennox
