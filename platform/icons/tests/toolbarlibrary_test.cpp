#include <gtest/gtest.h>

#include "platform/icons/iconfile.h"
#include "testsupport/result.h"
#include "testsupport/sandbox.h"

// The toolbar icon library the build packed beside the programs.
class ToolbarLibrary : public orvane::test::SandboxTest {};

TEST_F(ToolbarLibrary, HoldsEveryPictureTheToolbarsNumberInTwoSizes)
{
    const QString host = QStringLiteral(ORVANE_TOOLBAR_ICON_LIBRARY);
    ASSERT_TRUE(host.endsWith(QLatin1String("/Orvane TC Editors.icl")));
    const QString windows = QStringLiteral("Z:") + QString(host).replace(QLatin1Char('/'), QLatin1Char('\\'));
    platform::IconFile file;
    const platform::Result<> r = file.open(windows);
    ASSERT_TRUE(r) << r.error().toStdString();
    // The programs' icon lists name pictures 0 to 61.
    ASSERT_EQ(file.count(), 62);
    for (int i = 0; i < file.count(); ++i) {
        SCOPED_TRACE(i);
        QList<platform::IconImage> images;
        ASSERT_TRUE(takeValue(file.images(i), &images));
        ASSERT_EQ(images.size(), 2);
        EXPECT_EQ(images[0].image.size(), QSize(16, 16));
        EXPECT_EQ(images[1].image.size(), QSize(32, 32));
        int visible = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) visible += qAlpha(images[1].image.pixel(x, y)) > 0;
        EXPECT_GT(visible, 20); // a drawn picture, not an empty square
        EXPECT_LT(visible, 32 * 32);
    }
    // A disabled twin is fainter than its picture: save (2) and disabled save (3).
    QImage save, disabledSave;
    ASSERT_TRUE(takeValue(file.image(2, QSize(32, 32)), &save));
    ASSERT_TRUE(takeValue(file.image(3, QSize(32, 32)), &disabledSave));
    qint64 a = 0, b = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            a += qAlpha(save.pixel(x, y));
            b += qAlpha(disabledSave.pixel(x, y));
        }
    EXPECT_LT(b, a);
}
