/*
 * Lets GoogleTest print Qt strings, string lists and variants as quoted text; the list and variant
 * versions hand their strings to the QString one.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

// Readable failure messages for Qt texts, with control characters shown.
inline void PrintTo(const QString& text, std::ostream* os)
{
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    shown.replace(QChar(0), QStringLiteral("\\0"));
    *os << '"' << shown.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '[';
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i)
            *os << ", ";
        PrintTo(list.at(i), os);
    }
    *os << ']';
}

inline void PrintTo(const QVariant& value, std::ostream* os)
{
    *os << value.typeName() << ' ';
    // Types without a text form give an empty string here, so the type name before it is what
    // identifies them.
    PrintTo(value.toString(), os);
}
