// Open in host: the selected button's folder or file handed to the host's
// command line, or the bar a bar-file button runs opened in the tree.
#include "velmot/frmMain.h"

#include "common/ProgramServices.h"
#include "common/globals.h"
#include "common/mCommonSubsLines.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mStoredPaths.h"
#include "platform/host/hostcontrol.h"
#include "platform/ui/responder.h"

#include <QLineEdit>

namespace velmot {

using platform::ui::Node;

namespace {
} // namespace

QString frmMain::NormalizeOpenParam(const QString& strText)
{
    QString panel;
    QString out;
    for (const QString& raw : strText.split(QLatin1Char('/'))) {
        const QString piece = raw.trimmed();
        if (piece.compare(QLatin1String("L"), Qt::CaseInsensitive) == 0
            || piece.compare(QLatin1String("R"), Qt::CaseInsensitive) == 0) {
            panel = piece;
            continue;
        }
        if (!piece.isEmpty())
            out += QLatin1Char('/') + piece + QLatin1Char(' ');
    }
    return out + QLatin1Char('/') + (panel.isEmpty() ? QStringLiteral("L") : panel);
}

QStringList frmMain::OpenInHostArguments(const QString& strOpenParam, const QString& strPath)
{
    // One element per switch, no shell and no quoting: a path can add no
    // switch of its own.
    QStringList out;
    for (const QString& raw : strOpenParam.split(QLatin1Char('/'))) {
        const QString piece = raw.trimmed();
        if (!piece.isEmpty())
            out << QLatin1Char('/') + piece;
    }
    if (!out.isEmpty())
        out.last() += QLatin1Char('=') + strPath;
    return out;
}

void frmMain::mnuEditOpenInTC_Click()
{
    if (!txtCommand->isEnabled())
        return;
    const Node selected = TreeView1->selectedItem();
    if (selected && selected->tag().toString() == TagRoot) {
        if (const Node first = selected->child()) {
            TreeView1_NodeClick(first);
            TreeView1->setSelectedItem(first);
            first->ensureVisible();
        }
        return;
    }
    const QString command = txtCommand->text();
    if (command.left(3).compare(QLatin1String("cm_"), Qt::CaseInsensitive) == 0
        || command.left(3).compare(QLatin1String("em_"), Qt::CaseInsensitive) == 0)
        return;
    if (mtvSelectedNode && mtvSelectedNode->tag().toString() == TagSubBar)
        return;
    QString s = CutAtSlash(command);
    if (s.isEmpty())
        return;
    if (mstrOpenParam.isEmpty())
        mstrOpenParam = NormalizeOpenParam(OpenInTCParam);
    const qsizetype blank = s.indexOf(QLatin1Char(' '));
    const QString word = blank < 0 ? s : s.left(blank);
    for (const QString& pathCommand : PathCommands)
        if (!pathCommand.isEmpty() && word.compare(pathCommand, Qt::CaseInsensitive) == 0) {
            s = blank < 0 ? QString() : s.mid(blank + 1).trimmed();
            break;
        }
    s = ExpandPath(RemoveQuotes(s));

    if (!IsBarFile(s)) {
        // A quote left inside would end the path early on the host's side.
        if (s.contains(QLatin1Char('"')) || CommanderPath == DataNotFoundString)
            return;
        (void)platform::host::hostControl().start(AddBackslash(CommanderPath) + QStringLiteral("Totalcmd.exe"),
                                                  OpenInHostArguments(mstrOpenParam, s)); // no message, as a failed start has none
        return;
    }
    if (const Node bar = Bars.FindBarNode(s)) {
        mtvSelectedNode = bar;
        OpenLinkedBar(bar);
    } else if (!Bars.IsMainBar(s)) {
        platform::ui::msgBox(InsertText(GetResourceString(2153), s), platform::ui::Buttons::OK,
                             platform::ui::MessageIcon::Exclamation, 1, Title());
    } else {
        OpenLinkedBar(mtvRootNode);
    }
}

} // namespace velmot
