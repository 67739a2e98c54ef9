/*
 * Formats numbers stamped in by the build; without the major one, compilation stops at #error.
 */
#include "common/mAppVersion.h"

#ifndef ORVANE_VERSION_MAJOR
#error "the build stamps the program version through ORVANE_VERSION_MAJOR/MINOR/REVISION"
#endif

QString GetAppVersion()
{
    return QStringLiteral("%1.%2%3").arg(ORVANE_VERSION_MAJOR).arg(ORVANE_VERSION_MINOR).arg(ORVANE_VERSION_REVISION);
}
