#pragma once

#include <QString>

class QLineEdit;

// A tree or list caption of an item's text: the text, or its first
// CaptionRoom characters and an ellipsis. A caption of megabytes would be
// measured and drawn whole at every repaint; the item's record keeps the
// whole text, and everything but the display reads it from there.
constexpr int CaptionRoom = 260;
QString ShortCaption(const QString& strText);

// The longest text a one-line editor holds: a longer caption cannot be
// renamed in place without being cut.
constexpr int LongestEditedCaption = 32767;

// A value in a one-line field: whole up to LongestShownValue characters;
// longer, shown cut, read-only and its length in the tooltip, since an edit
// would store the cut text over the whole value.
constexpr int LongestShownValue = 4096;
void ShowValueInField(QLineEdit* field, const QString& value);
