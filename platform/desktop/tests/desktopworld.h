#pragma once

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace orvane::test {

// The system's data folders inside a test's sandbox (XDG_DATA_DIRS), and a
// desktop whose file types come from shared-mime-info through GIO
// (XDG_CURRENT_DESKTOP), so that the desktop's own tools answer from the
// sandbox alone. The variables come back when the object ends.
class DesktopWorld {
public:
    explicit DesktopWorld(const QString& systemDataFolder)
    {
        for (const char* name : {"XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP", "PATH"})
            m_saved.emplace_back(name, std::pair{qEnvironmentVariableIsSet(name), qgetenv(name)});
        QDir().mkpath(systemDataFolder + QStringLiteral("/mime"));
        qputenv("XDG_DATA_DIRS", systemDataFolder.toUtf8());
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    }
    ~DesktopWorld()
    {
        for (const auto& [name, value] : m_saved) {
            if (value.first)
                qputenv(name, value.second);
            else
                qunsetenv(name);
        }
    }
    DesktopWorld(const DesktopWorld&) = delete;
    DesktopWorld& operator=(const DesktopWorld&) = delete;

    // A tool's output, trimmed; its exit code in *exitCode.
    static QString run(const QString& tool, const QStringList& arguments, int* exitCode = nullptr)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(tool, arguments);
        if (!process.waitForStarted())
            ADD_FAILURE() << "cannot start " << qPrintable(tool);
        process.waitForFinished(60000);
        if (exitCode)
            *exitCode = process.exitCode();
        return QString::fromUtf8(process.readAll()).trimmed();
    }
    // What a file manager asks: the type of a file, the default program of a type.
    static QString filetype(const QString& hostPath)
    {
        return run(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("filetype"), hostPath});
    }
    static QString defaultFor(const QString& type)
    {
        return run(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type});
    }
    // Whether desktop-file-validate accepts a desktop entry (its complaints otherwise).
    static ::testing::AssertionResult valid(const QString& entryPath)
    {
        int code = -1;
        const QString said = run(QStringLiteral("desktop-file-validate"), {entryPath}, &code);
        if (code == 0 && said.isEmpty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << qPrintable(said);
    }

private:
    std::vector<std::pair<const char*, std::pair<bool, QByteArray>>> m_saved;
};

} // namespace orvane::test
