/*
 * Turns the program's arguments into a mode, the visibility of the mode switch and the host
 * settings file. It goes through the separated switches in one pass and writes each recognised one
 * straight into the result, so a later switch overrides an earlier one of its kind.
 */
#include "qorrin/mCommandLine.h"

#include "common/mCommandLineSwitches.h"
#include "common/mStoredPaths.h"
#include "platform/core/paths.h"

namespace qorrin {

CommandLineChoice ParseCommandLine(const QStringList& arguments)
{
    CommandLineChoice choice;
    const QStringList switches =
        SplitJoinedSwitches(arguments, {{"i="}, {"so", true}, {"do", true}, {"eo", true}, {"s"}, {"d"}, {"e"}});
    for (const QString& argument : switches) {
        if (!argument.startsWith(QLatin1Char('/')))
            continue;
        const QString part = argument.mid(1);
        // Two characters are enough to tell the switches apart: "/so" has the head "so", while
        // "/s" followed by a blank is trimmed to "s". An unknown switch such as "/x" matches no
        // entry and changes nothing.
        const QString head = part.left(2).trimmed().toLower();
        if (head == QLatin1String("i=")) {
            QString path = part.trimmed().mid(2).trimmed();
            // The desktop hands over host paths; inside, paths are in Windows form.
            if (path.startsWith(QLatin1Char('/')))
                path = platform::toWindowsPath(path);
            choice.HostSettingsFile = ExpandPath(path);
            continue;
        }
        const std::pair<const char*, std::pair<int, bool>> switches[] = {
            {"s", {1, true}}, {"so", {1, false}}, {"d", {2, true}},
            {"do", {2, false}}, {"e", {3, true}}, {"eo", {3, false}},
        };
        for (const auto& [name, effect] : switches)
            if (head == QLatin1String(name)) {
                choice.Mode = effect.first;
                choice.ModeSwitchVisible = effect.second;
            }
    }
    return choice;
}

} // namespace qorrin
