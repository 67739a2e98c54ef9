#include "common/mShortCaption.h"

#include <QLineEdit>

#include "common/mLanguage.h"
#include "platform/ui/responder.h"

void ShowValueInField(QLineEdit* field, const QString& value)
{
    const bool tooLong = value.size() > LongestShownValue;
    field->setReadOnly(tooLong);
    field->setToolTip(tooLong ? InsertText(GetResourceString(3710), QString::number(value.size())) : QString());
    field->setText(tooLong ? value.first(LongestShownValue) + QChar(0x2026) : value);
    // A value wider than its field shows its beginning (as a text box given
    // a text does), not its end where the cursor would stand; a cut one
    // not the ellipsis.
    field->setCursorPosition(0);
}

bool TooLongToEditInPlace(const QString& text, const QString& title, EditedText what)
{
    if (text.size() <= LongestEditedCaption)
        return false;
    const int id = what == EditedText::Value ? 3710 : 3711;
    platform::ui::msgBox(InsertText(GetResourceString(id), QString::number(text.size())), platform::ui::Buttons::OK,
                         platform::ui::MessageIcon::Information, 1, title);
    return true;
}

bool GiveWholeCaptionToEditor(const platform::ui::Node& node, const QString& whole, const QString& title,
                              bool& refused)
{
    if (!node || whole == node->text() || ShortCaption(whole) != node->text())
        return false;
    if (TooLongToEditInPlace(whole, title)) {
        refused = true;
        return false;
    }
    node->setText(whole);
    return true;
}
