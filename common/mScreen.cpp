/*
 * Divides 1440 twips per inch by the primary screen's logical dots per inch, falling back to 15.
 */
#include "common/mScreen.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

int ScreenTwipsPerPixel(Qt::Orientation orientation)
{
    // The cast gives null without an application or with one that has no GUI.
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    if (!screen)
        return 15;
    const double dpi = orientation == Qt::Horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
    if (dpi <= 0)
        return 15;
    // 144 dots per inch give 10.
    return std::max(1, static_cast<int>(std::lround(1440.0 / dpi)));
}
