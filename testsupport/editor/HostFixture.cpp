/*
 * Copies the example host's folder tree into a test's sandbox, reading each file whole and writing
 * it under the same relative path.
 */
#include "testsupport/editor/HostFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace orvane::test {

void copyExampleHost(const Sandbox& sandbox, const QString& relative)
{
    const QByteArray env = qgetenv("ORVANE_SOURCE_DIR");
    const QString source = env.isEmpty() ? QStringLiteral(ORVANE_SOURCE_TREE) : QString::fromLocal8Bit(env);
    const QDir host(source + QStringLiteral("/examples/host"));
    // A failed ASSERT_TRUE returns from this function alone; HostFixture::SetUp still goes on with
    // its next lines.
    ASSERT_TRUE(host.exists()) << host.path().toStdString();
    QDirIterator it(host.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << file.toStdString();
        sandbox.writeFile(relative + QLatin1Char('/') + host.relativeFilePath(file), in.readAll());
    }
}

} // namespace orvane::test
