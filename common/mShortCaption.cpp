#include "common/mShortCaption.h"

#include <QLineEdit>

#include "common/mLanguage.h"

QString ShortCaption(const QString& strText)
{
    if (strText.size() <= CaptionRoom)
        return strText;
    return strText.first(CaptionRoom) + QChar(0x2026);
}

void ShowValueInField(QLineEdit* field, const QString& value)
{
    const bool tooLong = value.size() > LongestShownValue;
    field->setReadOnly(tooLong);
    field->setToolTip(tooLong ? InsertText(GetResourceString(3710), QString::number(value.size())) : QString());
    field->setText(tooLong ? value.first(LongestShownValue) + QChar(0x2026) : value);
    // A cut value shows its beginning, not the ellipsis the cursor ends at.
    if (tooLong)
        field->setCursorPosition(0);
}
