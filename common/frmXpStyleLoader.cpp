/*
 * Keeps at most one parentless helper window, which exists to start the main window from its load
 * step. Show() creates and loads it, Loaded() hands it out, and Unload() destroys it, all through
 * one shared guarded pointer.
 */
#include "common/frmXpStyleLoader.h"

#include "common/ProgramServices.h"
#include "common/mScreen.h"

#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QPointer<frmXpStyleLoader>& Instance()
{
    // QPointer turns null when the window is deleted, so Unload() needs no reset and Show() can
    // create a new one afterwards.
    static QPointer<frmXpStyleLoader> instance;
    return instance;
}

} // namespace

frmXpStyleLoader::frmXpStyleLoader(ProgramServices& program)
    : QWidget(nullptr, Qt::Tool)
    , m_Program(program)
{
    setObjectName(QStringLiteral("frmXpStyleLoader"));
    setAttribute(Qt::WA_QuitOnClose, false);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    ListView1 = new QListWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ProgressBar1);
    layout->addWidget(TreeView1);
    layout->addWidget(ListView1);
}

void frmXpStyleLoader::Show(ProgramServices& program)
{
    if (Instance())
        return;
    // Stored before Form_Load() runs, so Loaded() already finds the window while the main window
    // is being shown.
    Instance() = new frmXpStyleLoader(program);
    Instance()->Form_Load();
}

void frmXpStyleLoader::Unload()
{
    delete Instance().data();
}

frmXpStyleLoader* frmXpStyleLoader::Loaded()
{
    return Instance().data();
}

void frmXpStyleLoader::Form_Load()
{
    // -2,000,000 twips across and down: outside every screen.
    move(-2000000 / ScreenTwipsPerPixel(Qt::Horizontal), -2000000 / ScreenTwipsPerPixel(Qt::Vertical));
    m_Program.ShowMainWindow();
    hide();
}
