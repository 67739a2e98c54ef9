#include "platform/host/process.h"

#include "platform/core/paths.h"
#include "platform/ini/profile.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace platform::process {

namespace {

// How long openDocument waits for the desktop's open command to answer.
constexpr int openerWaitMs = 3000;

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Argument rules from position i on, appended to out. Follows the parser
// Windows programs get from the system (as Wine implements it), including
// its handling of runs of quotes: inside a quoted part, a third quote in a
// row is a literal quote and ends the quoted part.
void splitFrom(const QString& s, qsizetype i, QStringList& out)
{
    const qsizetype n = s.size();
    QString cur;
    bool inArg = false;
    int backslashes = 0;
    int quotes = 0; // 1 while inside a quoted part
    while (i < n) {
        const QChar c = s.at(i);
        if (isBlank(c) && quotes == 0) {
            if (inArg)
                out << cur;
            cur.clear();
            inArg = false;
            backslashes = 0;
            ++i;
        } else if (c == QLatin1Char('\\')) {
            cur += c;
            ++backslashes;
            inArg = true;
            ++i;
        } else if (c == QLatin1Char('"')) {
            inArg = true;
            if (backslashes % 2 == 0) {
                cur.chop(backslashes / 2);
                ++quotes;
            } else {
                cur.chop(backslashes / 2 + 1);
                cur += QLatin1Char('"');
            }
            backslashes = 0;
            ++i;
            while (i < n && s.at(i) == QLatin1Char('"')) {
                if (++quotes == 3) {
                    cur += QLatin1Char('"');
                    quotes = 0;
                }
                ++i;
            }
            if (quotes == 2)
                quotes = 0;
        } else {
            cur += c;
            backslashes = 0;
            inArg = true;
            ++i;
        }
    }
    if (inArg)
        out << cur;
}

qsizetype skipBlanks(const QString& s, qsizetype i)
{
    while (i < s.size() && isBlank(s.at(i)))
        ++i;
    return i;
}

} // namespace

QStringList splitCommandLine(const QString& commandLine)
{
    QStringList out;
    qsizetype i = skipBlanks(commandLine, 0);
    if (i >= commandLine.size())
        return out;
    QString program;
    if (commandLine.at(i) == QLatin1Char('"')) {
        const qsizetype close = commandLine.indexOf(QLatin1Char('"'), i + 1);
        const qsizetype end = close < 0 ? commandLine.size() : close;
        program = commandLine.mid(i + 1, end - i - 1);
        i = close < 0 ? commandLine.size() : close + 1;
    } else {
        const qsizetype start = i;
        while (i < commandLine.size() && !isBlank(commandLine.at(i)))
            ++i;
        program = commandLine.mid(start, i - start);
    }
    out << program;
    splitFrom(commandLine, skipBlanks(commandLine, i), out);
    return out;
}

QStringList splitArguments(const QString& arguments)
{
    QStringList out;
    splitFrom(arguments, 0, out);
    return out;
}

bool isWindowsExecutable(const QString& hostPath)
{
    const QString suffix = QFileInfo(hostPath).suffix().toLower();
    if (suffix == QLatin1String("exe") || suffix == QLatin1String("com") || suffix == QLatin1String("bat") ||
        suffix == QLatin1String("cmd"))
        return true;
    QFile f(hostPath);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(2) == "MZ";
}

Result<> startProgram(const QString& windowsProgramPath, const QStringList& arguments,
                    const QString& windowsWorkingFolder, qint64* processId)
{
    const auto hostProgram = resolveHostPath(windowsProgramPath);
    if (!hostProgram)
        return Result<>::failure(hostProgram.error());
    const QFileInfo info(*hostProgram);
    if (!info.isFile())
        return Result<>::failure(QStringLiteral("Cannot find the program %1.").arg(windowsProgramPath));

    QString workingFolder;
    if (!windowsWorkingFolder.isEmpty()) {
        const auto hostFolder = resolveHostPath(windowsWorkingFolder);
        if (!hostFolder)
            return Result<>::failure(hostFolder.error());
        if (!QFileInfo(*hostFolder).isDir())
            return Result<>::failure(QStringLiteral("Cannot find the folder %1.").arg(windowsWorkingFolder));
        workingFolder = *hostFolder;
    }

    QString program = *hostProgram;
    QStringList args = arguments;
    QProcess starter;
    if (isWindowsExecutable(*hostProgram)) {
        const QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
        if (wine.isEmpty())
            return Result<>::failure(
                QStringLiteral("%1 is a Windows program, and Wine, which runs Windows programs on this "
                               "system, is not installed. Install Wine (the package \"wine\") and try again.")
                    .arg(windowsProgramPath));
        // The program sees its own path in Windows form, spelled as it is on disk.
        args.prepend(toWindowsPath(*hostProgram));
        program = wine;
        // The prefix whose registry and drives the suite reads, so that the
        // program sees what the suite sees.
        if (const QString prefix = winePrefixHost(); !prefix.isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("WINEPREFIX"), prefix);
            starter.setProcessEnvironment(env);
        }
    } else if (!info.isExecutable()) {
        return Result<>::failure(QStringLiteral("%1 is not a program that can be started.").arg(windowsProgramPath));
    }

    // The program may read our settings files: what we wrote must be on disk first.
    if (const Result<> saved = profile::flushAll(); !saved)
        return Result<>::failure(QStringLiteral("%1 was not started, because the settings could not be saved "
                                              "first. %2").arg(windowsProgramPath, saved.error()));
    starter.setProgram(program);
    starter.setArguments(args);
    starter.setWorkingDirectory(workingFolder);
    if (!starter.startDetached(processId))
        return Result<>::failure(QStringLiteral("Cannot start %1.").arg(windowsProgramPath));
    return Result<>::success();
}

Result<> openDocument(const QString& windowsPathOrUrl)
{
    // A scheme of two letters or more is an address; "C:" is a drive.
    static const QRegularExpression url(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:(//|[^\\\\/])"));
    QString target;
    if (url.match(windowsPathOrUrl).hasMatch()) {
        target = windowsPathOrUrl;
    } else {
        const auto hostPath = resolveHostPath(windowsPathOrUrl);
        if (!hostPath)
            return Result<>::failure(hostPath.error());
        if (!QFileInfo::exists(*hostPath))
            return Result<>::failure(QStringLiteral("Cannot find %1.").arg(windowsPathOrUrl));
        target = *hostPath;
    }
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return Result<>::failure(
            QStringLiteral("No program to open %1 is available: the desktop's open command (xdg-open) "
                           "is not installed.").arg(windowsPathOrUrl));
    // xdg-open hands the document on and ends at once; its exit code tells
    // whether anything could open it. One that keeps running (an opener
    // running in the foreground) is left alone and reaped when it ends.
    auto* p = new QProcess;
    p->setProgram(opener);
    p->setArguments({target});
    QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
    p->start();
    if (!p->waitForStarted()) {
        delete p;
        return Result<>::failure(QStringLiteral("Cannot open %1.").arg(windowsPathOrUrl));
    }
    if (p->waitForFinished(openerWaitMs) &&
        (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0))
        return Result<>::failure(QStringLiteral("Nothing on this system can open %1.").arg(windowsPathOrUrl));
    return Result<>::success();
}

} // namespace platform::process
