#pragma once

#include "common/mSettings.h"
#include "testsupport/editor/SuiteSettingsTest.h"
#include "common/tests/printers.h"
#include "platform/core/environment.h"
#include "platform/icons/resourcewriter.h"

#include <QColor>
#include <QImage>

#include <optional>

namespace qorrin::test {

// The suite's sandboxed settings world with the texts Qorrin's pieces show
// and a host folder C:\TC\; PATH and windir come back as they were.
class QorrinTest : public orvane::test::SuiteSettingsTest {
protected:
    void SetUp() override
    {
        SuiteSettingsTest::SetUp();
        program.section = QStringLiteral("Qorrin");
        program.title = QStringLiteral("Orvane TC Qorrin");
        const std::pair<int, const char*> texts[] = {
            {107, "&Recent Files"}, {108, "No Recent Files"}, {109, "Clear List"},
            {301, "&Command:"}, {302, "&Parameters:"}, {303, "&Start path:"}, {304, "&Target path:"},
            {305, "Shortcut &key:"}, {307, "&Icon file:"}, {308, "&Tooltip:"}, {311, "Change Icon"},
            {312, "This file contains no icons, Please specify different file."}, {1008, "OK"}, {1009, "Cancel"},
            {3009, "Are you sure?"}, {3021, "Cannot find this file"},
            {3022, "Please verify that the correct path and file name are given."},
        };
        for (const auto& [id, text] : texts)
            program.defaultStrings.insert(id, QString::fromUtf8(text));
        m_useDefaultLanguage = UseDefaultLanguage;
        UseDefaultLanguage = 1;
        for (const char* name : {"PATH", "windir"})
            m_env.emplace_back(name, platform::environmentValue(QString::fromLatin1(name)));
        platform::setEnvironmentValue(QStringLiteral("windir"), QStringLiteral("C:\\Windows"));
        sandbox.writeFile(QStringLiteral("c/TC/.keep"), {});
        CommanderPath = QStringLiteral("C:\\TC\\");
        CurrentCommanderPath = QStringLiteral("C:\\TC");
    }
    void TearDown() override
    {
        for (const auto& [name, value] : m_env) {
            if (value)
                platform::setEnvironmentValue(QString::fromLatin1(name), *value);
            else
                qunsetenv(name);
        }
        UseDefaultLanguage = m_useDefaultLanguage;
        SuiteSettingsTest::TearDown();
    }

private:
    int m_useDefaultLanguage = 0;
    std::vector<std::pair<const char*, std::optional<QString>>> m_env;
};

// The colour of icon i in the libraries below.
inline QColor IconColour(int i)
{
    return QColor(i % 256, (i / 256) % 256, 200);
}

// A resource-only icon library of `count` icons; icon i is 32 x 32 pixels of
// one colour that tells it apart (red i % 256, green i / 256, blue 200).
inline QByteArray IconLibrary(int count)
{
    QList<platform::PeResource> resources;
    for (int i = 0; i < count; ++i) {
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(IconColour(i));
        const QByteArray dib = platform::encodeDib32(image);
        const quint16 id = quint16(i + 1);
        resources.append({3, QString(), id, 0x0409, dib});
        resources.append({14, QString(), id, 0x0409, platform::groupIconDirectory({{id, dib, 32, 32, 32}})});
    }
    return platform::writePeResourceLibrary(resources, false);
}

} // namespace qorrin::test
