/*
 * Clears chosen history sections of the host's settings file and FTP settings file from
 * command-line switches, optionally saving their text to a backup file first. ProcessCommandLine
 * drives it: switches are parsed, section numbers and paths are checked, and then sections are
 * read, backed up, deleted and read again to confirm. Checks come before deletion, and a failed
 * backup stops the deletion. Errors pass through ShowError, which sets a status shared across the
 * file; the caller reads it with BatchExitStatus once ProcessCommandLine has returned.
 */
#include "wendry/mBatch.h"

#include "common/NumberText.h"
#include "common/ProgramServices.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mCommandLineSwitches.h"
#include "common/mHostLocation.h"
#include "common/mHostRestart.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "common/mSettingsFileCheck.h"
#include "common/mStoredPaths.h"
#include "platform/core/codec.h"
#include "platform/core/fileio.h"
#include "platform/core/paths.h"
#include "platform/ui/responder.h"
#include "tamrel/shared/mWcxFtpIni.h"
#include "wendry/cSectionsData.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>

namespace wendry {

namespace {

// Line end for the section text and the backup block, so a backup has the same line ends
// throughout.
const QString kCrLf = QStringLiteral("\r\n");

// Holds the replaceable time source for the backup heading. While the function is empty,
// ProcessCommandLine takes the current system time.
std::function<QDateTime()>& Clock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

// One status per process: ShowError raises it to 1, and ProcessCommandLine puts it back to 0 when
// it starts on a non-blank command line.
int& ExitStatus()
{
    static int status = 0;
    return status;
}

// A batch runs from scripts too: each failure also goes to standard error
// and into the exit status.
void ShowError(const QString& strText)
{
    ExitStatus() = 1;
    // Standard error gets plain line feeds, while the message box below gets the text as it was
    // passed.
    std::cerr << QString(strText).replace(QLatin1String("\r\n"), QLatin1String("\n")).toLocal8Bit().constData()
              << std::endl;
    platform::ui::msgBox(strText, platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical, 1, LinkedProgramTitle());
}

// The first part of a "s=" value that names no section (empty parts aside);
// none when every part does.
std::optional<QString> BadSectionPart(const QString& strValue)
{
    // "all" counts only as the entire value; within a list it is treated like any other part and
    // has to be a number.
    if (strValue.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    for (const QString& part : strValue.split(QLatin1Char(';'))) {
        if (part.trimmed().isEmpty())
            continue;
        // Numbers run from 1 to SectionsCount, so 0 is as bad as text. The part is returned as
        // typed, for quoting in the error message.
        const std::optional<int> number = WholeNumber(part);
        if (!number || *number < 1 || *number > cSectionsData::SectionsCount)
            return part;
    }
    return std::nullopt;
}

// The system's general date form: short date, a blank, long time (without
// the time zone Qt's long form adds).
QString GeneralDate(const QDateTime& when)
{
    const QLocale locale;
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    QString withoutZone;
    // Text between apostrophes in a Qt time format is literal, so a "t" there is kept. Outside
    // them "t" stands for the time zone: "HH:mm:ss t" becomes "HH:mm:ss " and is trimmed below. A
    // doubled apostrophe flips the flag twice and leaves it as it was.
    bool quoted = false;
    for (const QChar c : std::as_const(timeFormat)) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted || c != QLatin1Char('t'))
            withoutZone += c;
    }
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(when.time(), withoutZone.trimmed());
}

// The chosen a "s=" value names, in its order, each once: "all" is the
// nineteen host sections; numbers are chosen plus one; anything else is skipped.
QList<int> ChosenSlots(const QString& strValue)
{
    // Holds zero-based slots in the order typed: "3;1;3" gives 2, 0. Skipping bad parts silently
    // is acceptable here because ProcessCommandLine has already refused them through
    // BadSectionPart.
    QList<int> chosen;
    if (strValue.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
        for (int i = 0; i < cSectionsData::SectionsCount; ++i)
            chosen << i;
        return chosen;
    }
    for (const QString& part : strValue.split(QLatin1Char(';'))) {
        const std::optional<int> number = WholeNumber(part);
        if (number && *number >= 1 && *number <= cSectionsData::SectionsCount && !chosen.contains(*number - 1))
            chosen << *number - 1;
    }
    return chosen;
}

} // namespace

// Turns the arguments into a BatchCommandLine without touching files. Arguments that don't start
// with a slash and unknown switches are ignored, and a repeated switch keeps its last value. A
// switch given with nothing after "=" still counts as given, with an empty value.
BatchCommandLine ParseBatchCommandLine(const QStringList& arguments)
{
    BatchCommandLine line;
    const QStringList switches =
        SplitJoinedSwitches(arguments, {{"i="}, {"f="}, {"s="}, {"b="}, {"m="}, {"r"}, {"o"}});
    for (const QString& argument : switches) {
        if (!argument.startsWith(QLatin1Char('/')))
            continue;
        const QString part = argument.mid(1).trimmed();
        // Two characters cover both kinds of switch: "/m=500" gives the name "m=" and the value
        // "500", while "/r" gives just "r". A longer word such as "/restart" gives "re" and
        // matches nothing.
        const QString name = part.left(2).toLower();
        const QString value = part.mid(2).trimmed();
        if (name == QLatin1String("i="))
            line.wincmd = value;
        else if (name == QLatin1String("f="))
            line.wcxftp = value;
        else if (name == QLatin1String("s="))
            line.sections = value;
        else if (name == QLatin1String("b="))
            line.backup = value;
        else if (name == QLatin1String("m=")) {
            // A value without a leading number counts as 0 and is raised to the minimum below. The
            // upper bound is tested before rounding because the largest qint64 becomes 2^63 as a
            // double, which llround could not return.
            const double number = LeadingNumber(value).value_or(0);
            line.sizeLimit = number >= double(std::numeric_limits<qint64>::max())
                                 ? std::numeric_limits<qint64>::max()
                                 : qint64(std::llround(number));
        } else if (name == QLatin1String("r"))
            line.restart = true;
        else if (name == QLatin1String("o"))
            line.overwrite = true;
    }
    line.sizeLimit = std::max(line.sizeLimit, MinimumBackupLimit);
    return line;
}

// Builds the section as it would stand in the file: heading, entries, blank line. An empty result
// means there is no file or nothing was read; ProcessCommandLine relies on that both to leave a
// section out of the backup and to confirm that it was cleared.
QString GetSectionAsText(const QString& strSection, const QString& strFile)
{
    if (strFile.isEmpty())
        return QString();
    cProfile& profile = ProgramProfile();
    profile.ReadSectionKeysNameAndValue(strSection, strFile, cProfile::WholeSectionRoom);
    if (profile.SectionKeysNameAndValueCount < 0)
        return QString();
    QString text = QLatin1Char('[') + strSection + QLatin1Char(']') + kCrLf;
    // SectionKeysNameAndValueCount serves as the highest index, not as a number of entries: 0
    // means one entry, and a negative value, handled above, means none.
    for (int i = 0; i <= profile.SectionKeysNameAndValueCount; ++i)
        text += profile.SectionKeysNameAndValueList(i) + kCrLf;
    return text + kCrLf;
}

// Frames the section texts with a dated heading and a closing rule, all in lines starting with a
// semicolon, so that successive blocks in one file can be told apart.
QString BackupBlock(const QString& strText, const QDateTime& when)
{
    return QStringLiteral("; ===") + kCrLf + QStringLiteral("; === Total Commander history [") + GeneralDate(when) +
           QLatin1Char(']') + kCrLf + QStringLiteral("; ===") + kCrLf + strText + kCrLf + QStringLiteral("; ") +
           QString(90, QLatin1Char('|')) + kCrLf + kCrLf;
}

// Adds the block to the backup file or starts the file anew. The complete new content is built in
// memory and written once at the end, so a failed read or encoding leaves the existing file as it
// was.
platform::Result<> WriteBackupBlock(const QString& strPath, const QString& strBlock, bool blnReplace,
                                    qint64 lngSizeLimit)
{
    static const QByteArray utf8Mark("\xEF\xBB\xBF");
    static const QByteArray utf16Mark("\xFF\xFE");
    QByteArray bytes;
    // From here on blnReplace says whether old content is kept: a missing file, an empty one or
    // one at the limit sets it to true.
    if (!blnReplace && platform::fileExists(strPath)) {
        platform::Result<QByteArray> old = platform::readFile(strPath);
        if (!old)
            return platform::Result<>::failure(old.error());
        // A file that has reached the limit is replaced by a new one; an
        // empty one is as good as new.
        if (!old->isEmpty() && old->size() < lngSizeLimit)
            bytes = *old;
        else
            blnReplace = true;
    } else {
        blnReplace = true;
    }

    QString unencodable;
    if (!blnReplace) {
        // An added block has to use the encoding the file already has, or the file would mix two.
        // The leading mark decides; without one the system code page is assumed.
        const bool utf8 = bytes.startsWith(utf8Mark);
        const bool utf16 = !utf8 && bytes.startsWith(utf16Mark);
        const auto codec = utf8    ? platform::Codec::utf8()
                           : utf16 ? platform::Codec::utf16le()
                                   : platform::Codec::systemAnsi();
        const std::optional<QByteArray> block = codec->encode(strBlock, &unencodable);
        if (!block)
            return platform::Result<>::failure(
                QStringLiteral("%1 was not changed: its code page (%2) cannot hold these characters: %3")
                    .arg(strPath, codec->name(), unencodable));
        // The old bytes, mark included, stay in front of the block.
        bytes += *block;
    } else if (const std::optional<QByteArray> ansi = platform::Codec::systemAnsi()->encode(strBlock, &unencodable)) {
        bytes = *ansi;
    } else {
        // A new file keeps every character: UTF-8 with its mark.
        const std::optional<QByteArray> utf8 = platform::Codec::utf8()->encode(strBlock, nullptr);
        if (!utf8)
            return platform::Result<>::failure(QStringLiteral("%1: the text cannot be encoded").arg(strPath));
        bytes = utf8Mark + *utf8;
    }
    return platform::writeFileAtomic(strPath, bytes);
}

// Replaces the time source for later batches; passing an empty function returns to the system
// time.
void SetBatchClock(std::function<QDateTime()> clock)
{
    Clock() = std::move(clock);
}

// Meaningful after ProcessCommandLine has returned true; a blank command line leaves the earlier
// value in place.
int BatchExitStatus()
{
    return ExitStatus();
}

// Returns false only for a blank command line, when there is no batch to run. True means the
// command line was dealt with, even if an error was shown, so the outcome has to be taken from
// BatchExitStatus.
bool ProcessCommandLine(const QStringList& arguments, const cSectionsData& sections)
{
    if (arguments.join(QString()).trimmed().isEmpty())
        return false;
    ExitStatus() = 0;
    const BatchCommandLine line = ParseBatchCommandLine(arguments);
    const QString notFound = QStringLiteral(": ") + GetResourceString(3021);

    // A mistyped section number clears nothing rather than part of what was meant.
    if (line.sections) {
        if (const std::optional<QString> bad = BadSectionPart(*line.sections)) {
            ShowError(InsertText(InsertText(GetResourceString(3954), *line.sections), *bad));
            return true;
        }
    }

    QString wincmd;
    if (line.wincmd) {
        wincmd = CommandLinePath(*line.wincmd);
        if (!platform::fileExists(wincmd)) {
            ShowError(wincmd + notFound);
            return true;
        }
        WincmdIni = wincmd;
    } else {
        wincmd = FindWincmdIni();
        if (wincmd.isEmpty()) {
            ShowError(GetResourceString(3046));
            return true;
        }
        WincmdIni = wincmd;
    }
    if (const platform::Result<> usable = CheckHostSettingsFile(wincmd, 3953); !usable) {
        ShowError(usable.error());
        return true;
    }

    QString wcxftp;
    if (line.wcxftp) {
        wcxftp = CommandLinePath(*line.wcxftp);
        if (!platform::fileExists(wcxftp)) {
            ShowError(wcxftp + notFound);
            return true;
        }
    } else {
        // Without an f= switch a missing FTP file is no error: the check below is skipped, and an
        // empty path makes the later steps pass over the FTP sections.
        wcxftp = tamrel::LocateWcxFtpIni(StandbyWcxftpName, WcxftpDialogFilter);
    }
    if (platform::fileExists(wcxftp)) {
        if (const platform::Result<> usable = CheckFtpSettingsFileKind(wcxftp); !usable) {
            ShowError(usable.error());
            return true;
        }
    }
    tamrel::WcxftpIni = wcxftp;

    // The backup's folder must be there before anything is touched.
    QString backup;
    if (line.backup) {
        backup = CommandLinePath(*line.backup);
        const QString folder = GetFolderFromPath(backup);
        if (backup.isEmpty()) {
            ShowError(backup + notFound);
            return true;
        }
        // A bare file name has no folder part to look for.
        if (backup.contains(QLatin1Char('\\')) && !platform::folderExists(folder)) {
            ShowError(backup + QStringLiteral(": ") + InsertText(GetResourceString(3952), folder));
            return true;
        }
    }

    // With r the host closes first, so that its last writes are in the sections.
    if (!line.restart || CloseCommander(-1) != CloseCommanderResult::Cancelled) {
        // Without s= nothing is chosen, so nothing is backed up or deleted, though r still
        // restarts the host.
        const QList<int> chosen = line.sections ? ChosenSlots(*line.sections) : QList<int>();
        const auto fileOf = [&](int slot) { return sections.InFtpFile(slot) ? wcxftp : wincmd; };
        QString text;
        // All texts are gathered before the first deletion, since afterwards there would be
        // nothing left to back up.
        for (int slot : chosen)
            text += GetSectionAsText(sections.SectionsList(slot), fileOf(slot));

        // Starts as success so that a run without b=, or with nothing to save, goes straight on to
        // the deletion.
        platform::Result<> backedUp = platform::Result<>::success();
        if (line.backup && !text.isEmpty()) {
            const QDateTime now = Clock() ? Clock()() : QDateTime::currentDateTime();
            backedUp = WriteBackupBlock(backup, BackupBlock(text, now), line.overwrite, line.sizeLimit);
            if (!backedUp)
                ShowError(backedUp.error());
        }

        if (backedUp) {
            cProfile& profile = ProgramProfile();
            // Collects the results so that one section's failure doesn't keep the others from
            // being deleted.
            platform::FirstFailure deleted;
            for (int slot : chosen)
                if (!fileOf(slot).isEmpty())
                    deleted.keep(profile.DeleteSection(sections.SectionsList(slot), fileOf(slot)));
            // Flushing has to come before the sections are read again below, because that check is
            // about what reached the files.
            deleted.keep(profile.Flush());
            // What the files now hold is what counts.
            for (int slot : chosen)
                if (!GetSectionAsText(sections.SectionsList(slot), fileOf(slot)).isEmpty())
                    deleted.keep(platform::Result<>::failure(
                        QStringLiteral("The section [%1] of %2 could not be cleared.")
                            .arg(sections.SectionsList(slot), fileOf(slot))));
            if (const platform::Result<> result = deleted.result(); !result)
                ShowError(result.error());
        }
    }

    if (line.restart) {
        // The host is started with the same settings files this batch worked on.
        QStringList parameters{QStringLiteral("/i=") + wincmd};
        if (!wcxftp.isEmpty())
            parameters << QStringLiteral("/f=") + wcxftp;
        // StartCommander tells the user itself why a start failed.
        (void)StartCommander(parameters, -1);
    }
    return true;
}

} // namespace wendry
