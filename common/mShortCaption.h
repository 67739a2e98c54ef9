#pragma once

#include <QString>

#include "platform/ui/itemdelegate.h"
#include "platform/ui/treeview.h"

class QLineEdit;

// A tree or list caption of an item's text: the text, or its first
// CaptionRoom characters and an ellipsis, as the views show a long text.
// An item whose node holds it short keeps the whole text in its record,
// and everything but the display reads it from there.
constexpr int CaptionRoom = platform::ui::kCaptionRoom;
inline QString ShortCaption(const QString& strText) { return platform::ui::shortCaption(strText); }

// The longest text a one-line editor holds: a longer caption cannot be
// renamed in place without being cut.
constexpr int LongestEditedCaption = platform::ui::kLongestLabel;

// Before an in-place edit of a text shown whole: true, with a message
// naming its length (a caption's, text 3711, or a value's, 3710), when it is
// longer than an editor holds; the edit is then to be refused, since the
// editor would cut it and the edit keep the cut text.
enum class EditedText { Caption, Value };
bool TooLongToEditInPlace(const QString& text, const QString& title, EditedText what = EditedText::Caption);

// Before an in-place rename of a node that shows `whole` shortened: the node
// takes the whole text, so that what is typed replaces it and nothing is
// cut, and true is returned (the owner shows it short again when the editor
// closes). False, and nothing changed, when the node shows its text whole.
// Longer than an editor holds, the edit is refused with a message naming
// the length and `refused` is set; it is never cleared here.
bool GiveWholeCaptionToEditor(const platform::ui::Node& node, const QString& whole, const QString& title,
                              bool& refused);

// A value in a one-line field: whole up to LongestShownValue characters;
// longer, shown cut, read-only and its length in the tooltip, since an edit
// would store the cut text over the whole value.
constexpr int LongestShownValue = 4096;
void ShowValueInField(QLineEdit* field, const QString& value);
