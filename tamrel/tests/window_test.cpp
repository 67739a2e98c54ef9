#include "tamrel/tests/TamrelFixture.h"

#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"

namespace {

using namespace orvane::test;

class TamrelWindow : public TamrelFixture {};

TEST_F(TamrelWindow, StartsOnTheExampleHostWithTreeListAndRememberedKey)
{
    start();
    tamrel::frmMain* w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->DataFile(), QStringLiteral("C:\\Program\\data files\\English.vorq"));
    EXPECT_GT(w->TreeView1->count(), 0);
    EXPECT_EQ(w->TreeView1->node(1)->text(), QStringLiteral("Appearance"));
    EXPECT_EQ(rows(), QStringList());
}

} // namespace
