#include "qorrin/QorrinCommandList.h"

#include <QPainter>
#include <QPainterPath>

#include "commandlist/ParameterLists.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/menus.h"
#include "platform/ui/screen.h"
#include "qorrin/frmMain.h"
#include "qorrin/mProgramSettings.h"

namespace qorrin {

QString QorrinCommandListOwner::OwnerSection() const
{
    return m_window.SettingsSection;
}

int QorrinCommandListOwner::ItemLastIndex() const
{
    const MenuDocument* document = m_window.Document();
    return document ? std::min(document->MenuItemsCount, int(document->MenuItems.size()) - 1) : -1;
}

QString QorrinCommandListOwner::ItemNodeKey(int index) const
{
    return m_window.Document()->MenuItems[size_t(index)].NodeKey;
}

QString QorrinCommandListOwner::ItemCommand(int index) const
{
    return m_window.Document()->MenuItems[size_t(index)].Cmd;
}

QColor QorrinCommandListOwner::HeaderRowColor() const
{
    return platform::ui::colorFromValue(Settings.CommentForeColor);
}

void QorrinCommandListOwner::AddInternalCommand(const QString& strCmdText, const QString& strCmdDescription,
                                                const QString& strIconFile)
{
    m_window.AddInternalCommand(strCmdText, strCmdDescription, strIconFile);
}

QPixmap QorrinCommandListOwner::CommandListPicture(int lngIndex) const
{
    return m_window.ilsCommandList ? m_window.CommandListPicture(lngIndex) : DrawCommandListPicture(lngIndex);
}

QString QorrinCommandListOwner::IconLibraryPath() const
{
    return m_window.IconLibraryPath;
}

void QorrinCommandListOwner::InsertParam(const QString& strParam)
{
    m_window.InsertParam(strParam);
}

void QorrinCommandListOwner::ReadParametersList()
{
    m_window.ReadParametersList();
}

bool QorrinCommandListOwner::ParaListChecked(int lngIndex) const
{
    const QAction* entry = m_window.mnuParaList->item(lngIndex - 1);
    return entry && entry->isChecked();
}

void QorrinCommandListOwner::SetMePos(bool blnTopmost)
{
    m_window.SetMePos(blnTopmost);
}

QString QorrinCommandListOwner::ParameterListSection() const
{
    return m_window.ParamListSection;
}

QString QorrinCommandListOwner::ParamIDsDefault() const
{
    return m_window.Mode == 3 ? ExtendedParamIDs : BaseParamIDs;
}

QString QorrinCommandListOwner::ParameterPositionDefault() const
{
    return QStringLiteral("555,555,6405,10935");
}

QPixmap DrawCommandListPicture(int lngIndex)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    switch (lngIndex) {
    case 1: {
        p.setPen(QPen(QColor(0x2e, 0x8b, 0x57), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(3, 8.5);
        tick.lineTo(6.5, 12);
        tick.lineTo(13, 4);
        p.drawPath(tick);
        break;
    }
    case 2:
        p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 3.5, 9, 9));
        break;
    default:
        p.setPen(QPen(QColor(0x8a, 0x6d, 0x1c), 1));
        p.setBrush(QColor(0xf0, 0xc8, 0x4a));
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        p.drawRect(QRectF(1.5, 2.5, 5, 2));
        break;
    }
    return picture;
}

QStringList UsedParameterTokens(const QString& strParameters)
{
    QStringList tokens;
    if (!strParameters.contains(QLatin1Char('%')))
        return tokens;
    QString text = strParameters;
    text.replace(QStringLiteral("%%"), QStringLiteral("%\t"));
    const QStringList pieces = text.split(QLatin1Char('%'));
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        QString piece = pieces[i];
        if (piece.isEmpty())
            piece = QStringLiteral("\r");
        else if (piece == QLatin1String("\t"))
            piece = QStringLiteral("%");
        const QChar first = piece.at(0).toLower();
        piece = piece.left(first == QLatin1Char('u') || first == QLatin1Char('w') ? 2 : 1);
        tokens << QLatin1Char('%') + piece;
    }
    return tokens;
}

} // namespace qorrin
