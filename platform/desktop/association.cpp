/*
 * Makes the program the default handler for a set of file types on a freedesktop system, and takes
 * that back. associate puts the program's entry first in the user's mimeapps.list, writes a
 * desktop entry, an icon and, for globs no other type claims, a MIME package, then refreshes the
 * databases. What was added to mimeapps.list is recorded in a group of its own inside the desktop
 * entry. dissociate undoes the additions from that record, so it must read it before the entry is
 * deleted.
 */
#include "platform/desktop/association.h"

#include "platform/core/codec.h"
#include "platform/core/environment.h"
#include "platform/core/fileio.h"
#include "platform/ini/document.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <functional>
#include <optional>

namespace platform::desktop {

namespace {

const QString kEntryGroup = QStringLiteral("Desktop Entry");
const QString kRecordGroup = QStringLiteral("X-Orvane Association");
const QString kDefaults = QStringLiteral("Default Applications");
// The system tools may take a while on a large database; a hung one must
// not hold the program for ever.
constexpr int kToolWaitMs = 60000;

QString xdgFolder(const char* variable, const QString& fallback)
{
    // A relative value is invalid by the base-directory rules and ignored.
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::homePath() + fallback;
}

QString dataHome()
{
    return xdgFolder("XDG_DATA_HOME", QStringLiteral("/.local/share"));
}

QString configHome()
{
    return xdgFolder("XDG_CONFIG_HOME", QStringLiteral("/.config"));
}

QStringList dataDirs()
{
    QString value = qEnvironmentVariable("XDG_DATA_DIRS");
    if (value.isEmpty())
        value = QStringLiteral("/usr/local/share:/usr/share");
    QStringList dirs;
    // Order is kept, since earlier folders take precedence. Relative parts are dropped, and a
    // variable holding nothing else gives an empty list, not the default.
    for (const QString& dir : value.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir))
            dirs << QDir::cleanPath(dir);
    return dirs;
}

QString mimeFolder()
{
    return dataHome() + QStringLiteral("/mime");
}

// The id is the file name stem of the package, the entry and the icon, and with .desktop the item
// in mimeapps.list. An association made under one id cannot be found or removed under another.
QString packagePath(const Association& a)
{
    return mimeFolder() + QStringLiteral("/packages/") + a.id + QStringLiteral(".xml");
}

QString applicationsFolder()
{
    return dataHome() + QStringLiteral("/applications");
}

QString entryPath(const Association& a)
{
    return applicationsFolder() + QLatin1Char('/') + a.id + QStringLiteral(".desktop");
}

QString iconPath(const Association& a)
{
    return applicationsFolder() + QLatin1Char('/') + a.id + QStringLiteral(".png");
}

QString mimeappsPath()
{
    return configHome() + QStringLiteral("/mimeapps.list");
}

QString entryFileName(const Association& a)
{
    return a.id + QStringLiteral(".desktop");
}

// A string value of a desktop entry: backslashes and line ends escaped.
QString entryString(QString text)
{
    // Backslashes go first: done later, this would double the ones that the other replacements put
    // in.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    text.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return text;
}

// One argument of Exec= by the desktop entry rules: quoted when it holds a
// reserved character, with ", `, $ and \ escaped inside the quotes; "%"
// doubled unless it is a field code of ours.
QString execArgument(const QString& argument, bool fieldCodes)
{
    QString text = argument;
    // A literal percent in the program's path must not be read as a field code: /opt/5%/app
    // becomes /opt/5%%/app. With fieldCodes set the text passes as it is, so the association's
    // arguments must already have literal percents doubled.
    if (!fieldCodes)
        text.replace(QLatin1Char('%'), QStringLiteral("%%"));
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = text.isEmpty();
    for (const QChar c : text)
        quote = quote || reserved.contains(c);
    if (!quote)
        return text;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

QString execLine(const Association& a)
{
    QStringList parts{execArgument(QCoreApplication::applicationFilePath(), false)};
    for (const QString& argument : a.arguments)
        parts << execArgument(argument, true);
    // Two layers of escaping, in this order: the quoting for Exec, then the one for string values.
    // An argument $x becomes "\$x" and ends up in the file as "\\$x".
    return entryString(parts.join(QLatin1Char(' ')));
}

QString xmlText(QString text)
{
    // The ampersand goes first, or those in the entities made below would be escaped a second
    // time.
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    text.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return text;
}

struct Plan {
    QStringList types;       // per file type: the type that gets our entry
    QList<FileType> declare; // the types our package declares
};

// A glob that some other type already claims keeps that type: our entry is attached to it and
// nothing is declared. Otherwise our own type is used and goes into the package. The list of types
// has one item for each of a.types, in the same order; declare may stay empty.
Plan plan(const Association& a)
{
    Plan p;
    for (const FileType& type : a.types) {
        const QString system = systemTypeOfGlob(type.glob, type.mimeType);
        p.types << (system.isEmpty() ? type.mimeType : system);
        if (system.isEmpty())
            p.declare << type;
    }
    return p;
}

QByteArray packageBytes(const QList<FileType>& types)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
    for (const FileType& type : types) {
        xml += QStringLiteral("  <mime-type type=\"%1\">\n").arg(xmlText(type.mimeType));
        if (!type.comment.isEmpty())
            xml += QStringLiteral("    <comment>%1</comment>\n").arg(xmlText(type.comment));
        xml += QStringLiteral("    <glob pattern=\"%1\"/>\n").arg(xmlText(type.glob));
        xml += QStringLiteral("  </mime-type>\n");
    }
    xml += QStringLiteral("</mime-info>\n");
    return xml.toUtf8();
}

// What the entry's record says was added to mimeapps.list.
struct Record {
    QStringList types;
    bool addedSection = false;
    bool createdFile = false;
};

// isAssociated compares the file on disk with this text, so a change of wording or order here
// makes entries written earlier count as not associated. The Icon line is the one part that
// comparison leaves out.
QString entryGroupText(const Association& a, const QStringList& types, bool withIcon)
{
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\n");
    text += QStringLiteral("Name=") + entryString(a.name) + QLatin1Char('\n');
    text += QStringLiteral("Exec=") + execLine(a) + QLatin1Char('\n');
    if (withIcon)
        text += QStringLiteral("Icon=") + entryString(iconPath(a)) + QLatin1Char('\n');
    text += QStringLiteral("MimeType=") + types.join(QLatin1Char(';')) + QStringLiteral(";\n");
    if (a.hidden)
        text += QStringLiteral("NoDisplay=true\n");
    text += QStringLiteral("Terminal=false\n");
    return text;
}

QByteArray entryBytes(const Association& a, const QStringList& types, const Record& record, bool withIcon)
{
    // The entry group has to come first, as isAssociated matches the start of the file. The types
    // passed in are what the entry serves now; record.types can hold more, left from earlier
    // associations.
    QString text = entryGroupText(a, types, withIcon);
    text += QStringLiteral("\n[") + kRecordGroup + QStringLiteral("]\n");
    text += QStringLiteral("Defaults=") + record.types.join(QLatin1Char(';')) + QStringLiteral(";\n");
    text += QStringLiteral("AddedSection=") + QLatin1String(record.addedSection ? "true" : "false") + QLatin1Char('\n');
    text += QStringLiteral("CreatedFile=") + QLatin1String(record.createdFile ? "true" : "false") + QLatin1Char('\n');
    return text.toUtf8();
}

std::optional<Record> readRecord(const Association& a)
{
    if (!QFileInfo(entryPath(a)).isFile())
        return std::nullopt;
    const Result<QByteArray> bytes = readFileHost(entryPath(a));
    if (!bytes)
        return std::nullopt;
    const ini::Document doc = ini::Document::parse(*bytes, Codec::utf8());
    if (!doc.hasSection(kRecordGroup))
        return std::nullopt;
    Record record;
    record.types = doc.value(kRecordGroup, u"Defaults").value_or(QString()).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    record.addedSection = doc.value(kRecordGroup, u"AddedSection") == QStringLiteral("true");
    record.createdFile = doc.value(kRecordGroup, u"CreatedFile") == QStringLiteral("true");
    return record;
}

// A list of desktop entries without ours; its separators stay as they were,
// so taking out what withOurs put in gives the old text back.
QString withoutOurs(const QString& list, const QString& ours)
{
    // "ours;a;" splits into ours, a and an empty item, and rejoins as "a;", while "ours;a" gives
    // "a". "ours;" leaves an empty text, and a rest made of separators alone, such as ";", is
    // turned into one too.
    QStringList items = list.split(QLatin1Char(';'));
    items.removeAll(ours);
    QString rest = items.join(QLatin1Char(';'));
    return rest.count(QLatin1Char(';')) == rest.size() ? QString() : rest;
}

QString withOurs(const QString& list, const QString& ours)
{
    // Ours is taken out first, so it is never listed twice and moves to the front, where the
    // preferred program stands: "a;ours;" becomes "ours;a;".
    const QString rest = withoutOurs(list, ours);
    return rest.isEmpty() ? ours + QLatin1Char(';') : ours + QLatin1Char(';') + rest;
}

Result<> ensureFolder(const QString& folder)
{
    if (QDir().mkpath(folder))
        return {};
    return Result<>::failure(QStringLiteral("Cannot create the folder \"%1\".").arg(folder));
}

Result<> removeFile(const QString& path)
{
    QFile file(path);
    if (!file.exists() || file.remove())
        return {};
    return Result<>::failure(QStringLiteral("Cannot remove \"%1\": %2").arg(path, file.errorString()));
}

// Why a file or folder cannot be written; empty when it can.
QString writeProblem(const QFileInfo& info, const QString& what)
{
    constexpr auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // The mode is read from the file a symbolic link leads to. The path must exist, since a
    // missing one has no canonical path and would be called read-only; changeDefaults makes the
    // folder and tests info.exists() first.
    if (!(QFileInfo(info.canonicalFilePath()).permissions() & anyWrite))
        return QStringLiteral("%1 is read-only.").arg(what);
    if (!info.isWritable())
        return QStringLiteral("permission denied: %1 cannot be written.").arg(what);
    return {};
}

// Changes the default lists of mimeapps.list in place under its lock:
// `change` edits the parsed file (a failure leaves the file as it was).
// Adding makes a missing file; removing leaves a missing file alone and
// removes one that `removeIfEmpty` lets go when nothing is left in it.
using Change = std::function<Result<>(ini::Document&, bool created)>;
Result<> changeDefaults(const Change& change, bool adding, bool removeIfEmpty)
{
    const QString path = mimeappsPath();
    if (!adding && !QFileInfo::exists(path))
        return {};
    if (Result<> made = ensureFolder(QFileInfo(path).path()); !made)
        return made;
    const QFileInfo info(path);
    // An atomic replacement would go round a read-only file: the mode is the
    // user's refusal, also for a user (root) the system would let through.
    if (const QString problem = writeProblem(QFileInfo(info.path()), QStringLiteral("its folder")); !problem.isEmpty())
        return Result<>::failure(QStringLiteral("Cannot change \"%1\": %2").arg(path, problem));
    if (info.exists())
        if (const QString problem = writeProblem(info, QStringLiteral("the file")); !problem.isEmpty())
            return Result<>::failure(QStringLiteral("Cannot change \"%1\": %2").arg(path, problem));
    FileLock lock(path);
    if (!lock.locked())
        return Result<>::failure(QStringLiteral("Cannot change \"%1\": %2").arg(path, lock.error()));
    // Looked up again under the lock, since another program may have made or removed the file in
    // the meantime.
    const bool created = !QFileInfo::exists(path);
    if (created && !adding)
        return {};
    QByteArray old;
    if (!created) {
        Result<QByteArray> bytes = readFileHost(path);
        // A file that cannot be read ends the change here; going on with empty text would replace
        // the user's lists.
        if (!bytes)
            return Result<>::failure(bytes.error());
        old = *bytes;
    }
    ini::Document doc = ini::Document::parse(old, Codec::utf8());
    if (Result<> changed = change(doc, created); !changed)
        return changed;
    const QByteArray now = doc.serialize();
    if (removeIfEmpty && now.isEmpty())
        return removeFile(path);
    if (now == old && !created)
        return {};
    return writeFileAtomicHost(path, now);
}

Result<Record> addDefaults(const QStringList& types, const QString& ours)
{
    Record record;
    record.types = types;
    const Result<> done = changeDefaults(
        [&](ini::Document& doc, bool created) -> Result<> {
            record.createdFile = created;
            if (!doc.hasSection(kDefaults)) {
                record.addedSection = true;
                // A new or empty file: its lines end as this system's do.
                if (doc.source().isEmpty())
                    doc = ini::Document::parse(QByteArray("[Default Applications]\n"), Codec::utf8());
            }
            // Each type is tried, but one refusal fails the whole change, and changeDefaults then
            // writes none of them.
            FirstFailure outcome;
            for (const QString& type : types)
                outcome.keep(doc.setValue(kDefaults, type, withOurs(doc.value(kDefaults, type).value_or(QString()), ours)));
            return outcome.result();
        },
        true, false);
    if (!done)
        return Result<Record>::failure(done.error());
    return record;
}

Result<> removeDefaults(const Record& record, const QString& ours)
{
    return changeDefaults(
        [&](ini::Document& doc, bool) -> Result<> {
            for (const QString& type : record.types) {
                const std::optional<QString> list = doc.value(kDefaults, type);
                if (!list)
                    continue;
                // A list that no longer names our entry comes back unchanged and is skipped, so a
                // choice the user has made since then stays.
                const QString rest = withoutOurs(*list, ours);
                if (rest == *list)
                    continue;
                if (rest.isEmpty())
                    doc.removeKey(kDefaults, type);
                else if (Result<> set = doc.setValue(kDefaults, type, rest); !set)
                    return set;
            }
            // Only a section we added goes, and only when nothing is left in it.
            if (record.addedSection && doc.hasSection(kDefaults) && doc.sectionLines(kDefaults).isEmpty())
                doc.removeSection(kDefaults);
            return {};
        },
        false, record.createdFile);
}

// Runs a system tool with these arguments, never through a shell. An empty
// text when it ran and succeeded, else what went wrong.
QString runTool(const QString& tool, const QString& package, const QStringList& arguments)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return QStringLiteral("The program %1 (package %2) is not installed, so the desktop does not know of "
                              "the change yet.").arg(tool, package);
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    if (!process.waitForStarted() || !process.waitForFinished(kToolWaitMs)) {
        // After the kill the wait collects the process, so that QProcess is not destroyed while
        // the tool still runs.
        process.kill();
        process.waitForFinished();
        return QStringLiteral("The program %1 did not run to its end.").arg(tool);
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("The program %1 failed: %2")
            .arg(tool, QString::fromLocal8Bit(process.readAll()).trimmed());
    return {};
}

QString refreshMime()
{
    return runTool(QStringLiteral("update-mime-database"), QStringLiteral("shared-mime-info"), {mimeFolder()});
}

QString refreshApplications()
{
    return runTool(QStringLiteral("update-desktop-database"), QStringLiteral("desktop-file-utils"),
                   {applicationsFolder()});
}

QString joinNotes(const QStringList& notes)
{
    QStringList kept;
    for (const QString& note : notes)
        if (!note.isEmpty())
            kept << note;
    return kept.join(QLatin1Char('\n'));
}

Result<QByteArray> pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return Result<QByteArray>::failure(QStringLiteral("The program's icon cannot be stored as a PNG picture."));
    return bytes;
}

// Removes the files of the association; true in *packageGone when there
// was a package to remove.
Result<> removeFiles(const Association& a, bool* packageGone)
{
    *packageGone = QFileInfo::exists(packagePath(a));
    // Each removal is tried even after another has failed; the first reason is the one returned.
    FirstFailure outcome;
    outcome.keep(removeFile(entryPath(a)));
    outcome.keep(removeFile(iconPath(a)));
    outcome.keep(removeFile(packagePath(a)));
    return outcome.result();
}

} // namespace

QString systemTypeOfGlob(const QString& glob, const QString& ours)
{
    // The user's folder is searched before the system ones, and the first matching line decides;
    // weights are not compared. A folder whose globs2 cannot be opened is skipped.
    QStringList dirs{dataHome()};
    dirs << dataDirs();
    for (const QString& dir : dirs) {
        QFile file(dir + QStringLiteral("/mime/globs2"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Lines "weight:type:glob[:flags]"; a glob is matched ignoring case.
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (line.startsWith(QLatin1Char('#')))
                continue;
            const QStringList fields = line.split(QLatin1Char(':'));
            // Our own type is passed over: after an earlier association globs2 lists it, and
            // taking it for the system's would drop our package the next time. "50:text/x-a:*.a"
            // gives the fields 50, text/x-a and *.a; lines with fewer than three are ignored.
            if (fields.size() < 3 || fields.at(1) == ours)
                continue;
            if (fields.at(2).compare(glob, Qt::CaseInsensitive) == 0)
                return fields.at(1);
        }
    }
    return {};
}

bool isAssociated(const Association& a)
{
    const Result<QByteArray> bytes = readFileHost(entryPath(a));
    if (!bytes)
        return false;
    // The icon is left out, so a.icon need not be called to learn whether there is one. Splitting
    // text that ends in a line feed yields one more empty line, which does not matter, as only the
    // start is compared.
    QByteArray withoutIcon;
    for (const QByteArray& line : bytes->split('\n'))
        if (!line.startsWith("Icon="))
            withoutIcon += line + '\n';
    const Plan p = plan(a);
    // The text holds the program's path, its arguments and the types, so a moved program or a
    // changed plan counts as not associated. mimeapps.list is not looked at.
    if (!withoutIcon.startsWith(entryGroupText(a, p.types, false).toUtf8()))
        return false;
    return p.declare.isEmpty() || QFileInfo::exists(packagePath(a));
}

Result<QString> associate(const Association& a)
{
    const Plan p = plan(a);
    const std::optional<Record> before = readRecord(a);
    const QString ours = entryFileName(a);

    for (const QString& folder : {applicationsFolder(), mimeFolder() + QStringLiteral("/packages")})
        if (Result<> made = ensureFolder(folder); !made)
            return Result<QString>::failure(made.error());
    QByteArray icon;
    // The picture is converted before mimeapps.list is touched, so a failed conversion changes no
    // file. Without a picture the entry simply gets no Icon line.
    if (const QImage picture = a.icon ? a.icon() : QImage(); !picture.isNull()) {
        Result<QByteArray> png = pngBytes(picture);
        if (!png)
            return Result<QString>::failure(png.error());
        icon = *png;
    }

    // mimeapps.list first: it is the one file of the user's that may refuse,
    // and then nothing else has been written.
    Result<Record> added = addDefaults(p.types, ours);
    if (!added)
        return Result<QString>::failure(added.error());
    Record record = *added;
    if (before) {
        // What an earlier association added is still ours to take out.
        record.addedSection = record.addedSection || before->addedSection;
        // A first run that made mimeapps.list records true; a second one finds the file there and
        // would record false, and dissociate would then leave an empty file behind.
        record.createdFile = record.createdFile || before->createdFile;
        // With types a and b before and a alone now, b stays in the record: our item may still be
        // in its list, and only the record tells dissociate to take it out.
        for (const QString& type : before->types)
            if (!record.types.contains(type))
                record.types << type;
    }

    // An icon or package left from before is removed when there is none this time. All the steps
    // run even if one fails.
    FirstFailure outcome;
    if (!icon.isEmpty())
        outcome.keep(writeFileAtomicHost(iconPath(a), icon));
    else
        outcome.keep(removeFile(iconPath(a)));
    if (!p.declare.isEmpty())
        outcome.keep(writeFileAtomicHost(packagePath(a), packageBytes(p.declare)));
    else
        outcome.keep(removeFile(packagePath(a)));
    outcome.keep(writeFileAtomicHost(entryPath(a), entryBytes(a, p.types, record, !icon.isEmpty())));
    // The undo works from the merged record, so it takes out an earlier association as well
    // instead of leaving a mixture of old and new.
    if (Result<> written = outcome.result(); !written) {
        bool packageGone = false;
        (void)removeDefaults(record, ours); // the failure below is the one to tell
        (void)removeFiles(a, &packageGone);
        if (packageGone)
            (void)refreshMime();
        return Result<QString>::failure(written.error());
    }
    // A tool that is missing or fails undoes nothing: the files are in place, and its message is
    // returned as a note in a successful result. Empty text means that both tools succeeded.
    return joinNotes({refreshMime(), refreshApplications()});
}

Result<QString> dissociate(const Association& a)
{
    // Without a record the types are worked out afresh and both flags stay false, so an emptied
    // section or file is kept.
    Record record;
    if (const std::optional<Record> before = readRecord(a))
        record = *before;
    else
        record.types = plan(a).types;
    // The lists come first: if mimeapps.list refuses, the entry and its record are still there for
    // another try.
    if (Result<> removed = removeDefaults(record, entryFileName(a)); !removed)
        return Result<QString>::failure(removed.error());
    // Asked before the files go, as it could not be told afterwards. Where there was no entry or
    // no package, the tool for it is not run.
    const bool entryThere = QFileInfo::exists(entryPath(a));
    bool packageGone = false;
    if (Result<> removed = removeFiles(a, &packageGone); !removed)
        return Result<QString>::failure(removed.error());
    return joinNotes({packageGone ? refreshMime() : QString(), entryThere ? refreshApplications() : QString()});
}

} // namespace platform::desktop
