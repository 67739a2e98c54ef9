#pragma once

#include <Qt>

// The screen's twips per pixel as a whole number (15 at 96 dots per inch; 15
// without a screen).
int ScreenTwipsPerPixel(Qt::Orientation orientation);
