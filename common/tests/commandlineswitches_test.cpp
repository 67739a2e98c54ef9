#include "common/mCommandLineSwitches.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLineSwitches, JoinedSwitchesComeApartAndPathsStayWhole)
{
    struct Case {
        QStringList arguments;
        QStringList switches;
    };
    const Case cases[] = {
        {{"/s/i=C:\\x.ini"}, {"/s", "/i=C:\\x.ini"}},
        {{"/I=C:\\x.ini/S"}, {"/I=C:\\x.ini", "/S"}},
        {{"/sox/d"}, {"/sox", "/d"}},
        {{"/s", "/i=C:\\x.ini"}, {"/s", "/i=C:\\x.ini"}},
        // A host-form value runs to the end, whatever switch-like parts it holds.
        {{"/s/i=/srv/data/wincmd.ini"}, {"/s", "/i=/srv/data/wincmd.ini"}},
        {{"/i=\"/home/d/s x.ini\"/s"}, {"/i=\"/home/d/s x.ini\"/s"}},
        // A "/" before what is no switch stays inside its piece.
        {{"/i=C:\\My Files/a.ini/d"}, {"/i=C:\\My Files/a.ini", "/d"}},
        {{"/i=C:\\TC/start/s"}, {"/i=C:\\TC/start", "/s"}},
        // A name that stands alone must end where the next switch begins.
        {{"/i=C:\\a/sx/d"}, {"/i=C:\\a/sx", "/d"}},
        // What does not begin with a switch is left alone.
        {{"/srv/data/x.ini", "/d/x", "C:\\a/s", "/"}, {"/srv/data/x.ini", "/d/x", "C:\\a/s", "/"}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitJoinedSwitches(c.arguments, {{"i="}, {"so", true}, {"s"}, {"d"}}), c.switches)
            << c.arguments.join(QLatin1Char(' ')).toStdString();
}

} // namespace
