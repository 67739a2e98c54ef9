/*
 * Checks how version information is read from a library, both intact and damaged. A version block
 * is built in memory, wrapped as the resource of a library, opened from bytes and then parsed by
 * versionInfo. The damage is done to the block before wrapping, so the library itself still opens
 * and the error has to come from versionInfo.
 */
#include <gtest/gtest.h>

#include "platform/icons/iconfile.h"
#include "platform/icons/resourcewriter.h"
#include "platform/icons/tests/fixtures.h"

using platform::IconFile;
using platform::PeResource;
using platform::VersionInfo;

namespace {

// Type 16 is the Windows version resource.
QByteArray withVersion(const QByteArray& version)
{
    return platform::writePeResourceLibrary({{16, QString(), 1, 0x409, version}}, true);
}

QByteArray sampleVersion()
{
    // The table key joins two hexadecimal numbers: language 0409, US English, and code page 04B0,
    // which is 1200, Unicode.
    return iconfix::versionResource({1, 2, 3, 4}, {5, 6, 0, 7}, QStringLiteral("040904B0"),
                                    {{QStringLiteral("CompanyName"), QStringLiteral("Orvane")},
                                     {QStringLiteral("FileVersion"), QStringLiteral("1.2.3.4")},
                                     {QStringLiteral("Comments"), QString()}});
}

} // namespace

TEST(VersionInfo, FixedInfoAndStrings)
{
    IconFile file;
    ASSERT_TRUE(file.openBytes(withVersion(sampleVersion()), QStringLiteral("v.dll")));
    const platform::Result<VersionInfo> r = file.versionInfo();
    ASSERT_TRUE(r) << r.error().toStdString();
    const VersionInfo& info = *r;
    ASSERT_TRUE(info.hasFixedInfo);
    // The format packs the parts in pairs with the high word first, 1.2 as 0x00010002; reading the
    // low word first would give 2, 1, 4, 3.
    EXPECT_EQ(info.fileVersion, (std::array<quint16, 4>{1, 2, 3, 4}));
    EXPECT_EQ(info.productVersion, (std::array<quint16, 4>{5, 6, 0, 7}));
    EXPECT_EQ(info.fileType, 2u);
    EXPECT_EQ(info.fileOS, 0x40004u);
    ASSERT_EQ(info.stringTables.size(), 1);
    EXPECT_EQ(info.stringTables[0].language, QStringLiteral("040904B0"));
    // The empty Comments entry counts too, and the entries keep the order they were written in.
    ASSERT_EQ(info.stringTables[0].strings.size(), 3);
    EXPECT_EQ(info.stringTables[0].strings[1].first, QStringLiteral("FileVersion"));
    // Names are looked up without regard to case.
    EXPECT_EQ(info.value(QStringLiteral("companyname")), QStringLiteral("Orvane"));
    EXPECT_EQ(info.value(QStringLiteral("FileVersion")), QStringLiteral("1.2.3.4"));
    EXPECT_TRUE(info.value(QStringLiteral("Comments")).isEmpty());
}

TEST(VersionInfo, MissingOrDamaged)
{
    const QByteArray good = sampleVersion();
    // Changes a copy, low byte first, and leaves good intact for the next case.
    auto with16 = [&](qsizetype at, quint16 v) {
        QByteArray b = good;
        b[at] = char(v & 0xff);
        b[at + 1] = char(v >> 8);
        return b;
    };
    QByteArray badSignature = good;
    // Three 16-bit fields take 6 bytes and the key VS_VERSION_INFO with its terminator 32; 38 is
    // padded to 40, where the signature starts.
    badSignature[40] = 0; // inside the fixed information's signature
    struct Case {
        const char* what;
        QByteArray library;
        const char* reason;
    };
    // Offset 0 holds the block's length and offset 6 the first letter of its key. The header alone
    // needs more than 4 bytes, and the cut block still states its full length.
    const QList<Case> cases{
        {"no version resource", platform::writePeResourceLibrary({{3, QString(), 1, 0, QByteArray(8, 'x')}}, false),
         "no version information"},
        {"block longer than the resource", withVersion(with16(0, quint16(good.size() + 8))), "damaged"},
        {"block too short for its header", withVersion(with16(0, 4)), "damaged"},
        {"wrong key", withVersion(with16(6, 'X')), "damaged"},
        {"bad signature", withVersion(badSignature), "damaged"},
        {"cut in the middle", withVersion(good.left(good.size() / 2)), "damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IconFile file;
        ASSERT_TRUE(file.openBytes(c.library, QStringLiteral("v.dll")));
        const platform::Result<VersionInfo> r = file.versionInfo();
        ASSERT_FALSE(r);
        // The message opens with the name given to openBytes, so a user can tell which file it
        // concerns.
        EXPECT_TRUE(r.error().startsWith(QLatin1String("v.dll: "))) << r.error().toStdString();
        EXPECT_TRUE(r.error().contains(QLatin1String(c.reason))) << r.error().toStdString();
    }
}
