/*
 * Translates between Windows-form paths such as "C:\dir\x" and host paths, and answers questions
 * about files, folders and drives in Windows terms. Both directions build the current drive map
 * anew for each call: splitWindowsPath turns a drive path into a host root plus components, and
 * toWindowsPath picks the drive whose root fits best. resolveHostPath takes the split path further
 * and matches its names, ignoring case, with what is on disk; the existence checks and listFiles
 * go through it. The two map sources read from disk sit in process-wide caches, each behind its
 * own mutex and checked by stat, while PathProbe keeps folder listings for its own lifetime
 * without a lock.
 */
#include "platform/core/paths.h"

#include "platform/core/posixfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cerrno>
#include <mutex>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

namespace {

const QChar kBackslash = QLatin1Char('\\');

using posix::errnoText;

QByteArray encodeHost(const QString& path)
{
    return posix::encodeName(path);
}

// A host folder as a drive root: absolute, cleaned, no trailing slash
// (except "/" itself). Anything else is not a usable mapping.
std::optional<QString> normaliseRoot(QString folder)
{
    // Trimming comes first so that quotes with blanks around them are still seen at both ends. One
    // pair is removed, and the size test keeps a lone quote from counting as both.
    folder = folder.trimmed();
    if (folder.size() >= 2 && folder.startsWith(QLatin1Char('"')) && folder.endsWith(QLatin1Char('"')))
        folder = folder.mid(1, folder.size() - 2);
    // A relative folder would mean something else after each change of the current folder, so it
    // gives no mapping.
    if (!folder.startsWith(QLatin1Char('/')))
        return std::nullopt;
    return QDir::cleanPath(folder);
}

// Gives 0 to 25 for a drive letter in either case ("c" gives 2) and -1 for what is no drive
// letter. The result indexes arrays of 26, so a caller must rule out -1 first.
int driveIndex(QChar c)
{
    const char16_t u = c.toUpper().unicode();
    if (u < u'A' || u > u'Z')
        return -1;
    return u - u'A';
}

// Host roots by drive (empty = unmapped) and the type each drive reports.
struct DriveMap {
    std::array<QString, 26> roots;
    std::array<DriveType, 26> types;
    // A source that gives no types, such as the dosdevices links, therefore reports its drives as
    // fixed.
    DriveMap() { types.fill(DriveType::Fixed); }
    QString& operator[](int i) { return roots[size_t(i)]; }
    const QString& operator[](int i) const { return roots[size_t(i)]; }
    // Takes drive i of another map, root and type.
    void take(const DriveMap& other, int i)
    {
        // Root and type move together; copying the root alone would leave the type of the source
        // that was overridden.
        roots[size_t(i)] = other.roots[size_t(i)];
        types[size_t(i)] = other.types[size_t(i)];
    }
};

// Looks the name up ignoring case. An empty result tells applyMapText to drop the whole entry
// rather than fall back to fixed.
std::optional<DriveType> driveTypeNamed(const QString& name)
{
    static const std::pair<const char*, DriveType> names[] = {
        {"fixed", DriveType::Fixed},   {"removable", DriveType::Removable}, {"cdrom", DriveType::CdRom},
        {"network", DriveType::Network}, {"ramdisk", DriveType::RamDisk},
    };
    for (const auto& [text, type] : names)
        if (name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
            return type;
    return std::nullopt;
}

// "C:=/host/a;D:cdrom=/host/b" (also "C=/host/a"). The type after the colon
// is optional (fixed when absent); an entry with an unknown type is skipped.
void applyMapText(DriveMap& map, const QString& text, QChar separator)
{
    // Entries are applied in order onto the map given, so of two usable entries for one letter the
    // later wins, and drives that the text does not name stay as they were.
    for (const QString& rawEntry : text.split(separator, Qt::SkipEmptyParts)) {
        const QString entry = rawEntry.trimmed();
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        // Covers both a missing "=" (-1) and one with nothing before it (0).
        if (eq < 1)
            continue;
        QString letter = entry.left(eq).trimmed();
        DriveType type = DriveType::Fixed;
        // "D:cdrom=/host/b" arrives here as "D:cdrom": the colon is at 1, so the type name is
        // "cdrom" and the letter is cut to "D". In "C:=/host/a" the type name is empty and the
        // drive stays fixed.
        if (const qsizetype colon = letter.indexOf(QLatin1Char(':')); colon >= 0) {
            const QString typeName = letter.mid(colon + 1).trimmed();
            letter.truncate(colon);
            if (!typeName.isEmpty()) {
                const auto named = driveTypeNamed(typeName);
                if (!named)
                    continue;
                type = *named;
            }
        }
        if (letter.size() != 1)
            continue;
        const int idx = driveIndex(letter.at(0));
        if (idx < 0 || idx == 'Z' - 'A') // Z: is always the root
            continue;
        // The map is touched only once the folder proves usable, so an entry with a relative
        // folder leaves an earlier mapping of that letter in force.
        if (const auto root = normaliseRoot(entry.mid(eq + 1))) {
            map[idx] = *root;
            map.types[size_t(idx)] = type;
        }
    }
}

// drives.ini is read through a cache checked against the file's identity at
// every call, so an edit is seen at once.
struct DrivesFileCache {
    // Held by drivesFileMap from the comparison to the copy of the map it returns, so that no
    // thread sees a map half replaced.
    std::mutex mutex;
    QString path;
    bool present = false;
    // Device, inode, size and time together identify the file: replacing it by renaming a new one
    // over it changes the inode, even when size and time agree.
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    DriveMap map;
};

DrivesFileCache& drivesFileCache()
{
    // Being local, it is built on the first call, and the language makes that first call sound
    // with several threads.
    static DrivesFileCache cache;
    return cache;
}

// Gathers the lines of every [Drives] section, in file order, and hands them to applyMapText in
// one go, so a later section overrides an earlier one for the same letter.
DriveMap parseDrivesIni(const QByteArray& bytes)
{
    DriveMap map;
    QString text = QString::fromUtf8(bytes);
    // A byte order mark left in the text would keep the first line from beginning with "[", and a
    // section header there would go unnoticed.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    bool inDrives = false;
    QString entries;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // This also takes the carriage return off lines that end in CR LF.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // The name may have blanks around it and be in either case, as in "[ drives ]".
            // Another section's header, or one without its "]", switches collecting off until the
            // next [Drives].
            inDrives = close > 0 && line.mid(1, close - 1).trimmed().compare(QLatin1String("Drives"), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (inDrives)
            entries += line + QLatin1Char('\n');
    }
    applyMapText(map, entries, QLatin1Char('\n'));
    return map;
}

// Returns a copy of the cached map, reading the file again only when its path, presence or
// identity differs from the last call. The path is compared too, because the environment variable
// it depends on may change while the program runs.
DriveMap drivesFileMap()
{
    const QString path = suiteConfigFolderHost() + QStringLiteral("/drives.ini");
    DrivesFileCache& cache = drivesFileCache();
    std::lock_guard<std::mutex> guard(cache.mutex);
    // stat follows links, so for a linked drives.ini it is the target whose identity is watched.
    // Something that is not a regular file counts as absent.
    struct stat st {};
    const bool present = ::stat(encodeHost(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
    if (path == cache.path && present == cache.present
        && (!present
            || (st.st_dev == cache.dev && st.st_ino == cache.ino && st.st_size == cache.size
                && st.st_mtim.tv_sec == cache.mtime.tv_sec && st.st_mtim.tv_nsec == cache.mtime.tv_nsec)))
        return cache.map;
    // The old map is dropped before the read, so a file that has vanished or cannot be read gives
    // no drives instead of the previous ones.
    cache.path = path;
    cache.present = present;
    cache.map = DriveMap{};
    if (present) {
        cache.dev = st.st_dev;
        cache.ino = st.st_ino;
        cache.size = st.st_size;
        cache.mtime = st.st_mtim;
        QByteArray bytes;
        QString why;
        // When the read fails, "present" is set back to false. The next call then finds the file
        // present while the cache says absent, which counts as a change and leads to another
        // attempt.
        if (posix::readRegularFile(path, &bytes, posix::kOwnFileLimit, &why))
            cache.map = parseDrivesIni(bytes);
        else
            cache.present = false; // try again next time
    }
    return cache.map;
}

// The result may still be a relative path when WINEPREFIX holds one; callers test for a leading
// "/" before they use it.
QString winePrefixFolder()
{
    QString prefix = qEnvironmentVariable("WINEPREFIX");
    if (prefix.isEmpty())
        prefix = QDir::homePath() + QStringLiteral("/.wine");
    return QDir::cleanPath(prefix);
}

// Works like the cache for drives.ini, but for a folder, which has no useful size to compare; the
// change time is kept beside the modification time.
struct DosDevicesCache {
    std::mutex mutex;
    QString folder;
    bool present = false;
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{};
    timespec ctime{};
    DriveMap map;
};

DosDevicesCache& dosDevicesCache()
{
    static DosDevicesCache c;
    return c;
}

// Wine's own drive map: the links "c:" -> "../drive_c", "z:" -> "/" in the
// prefix's dosdevices folder (links such as "com1" or "d::" are devices, not
// drives). Read again when the folder changes (a link made, removed or
// replaced).
DriveMap dosDevicesMap()
{
    // Empty when the prefix has no system.reg. Then no links are read, and the empty folder name
    // with "present" false is a state the cache can hold like any other.
    const QString prefix = winePrefixHost();
    const QString folder = prefix.isEmpty() ? QString() : prefix + QStringLiteral("/dosdevices");
    DosDevicesCache& cache = dosDevicesCache();
    std::lock_guard<std::mutex> guard(cache.mutex);
    struct stat st {};
    const bool present = !folder.isEmpty() && ::stat(encodeHost(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode);
    if (folder == cache.folder && present == cache.present
        && (!present
            || (st.st_dev == cache.dev && st.st_ino == cache.ino && st.st_mtim.tv_sec == cache.mtime.tv_sec
                && st.st_mtim.tv_nsec == cache.mtime.tv_nsec && st.st_ctim.tv_sec == cache.ctime.tv_sec
                && st.st_ctim.tv_nsec == cache.ctime.tv_nsec)))
        return cache.map;
    cache.folder = folder;
    cache.present = present;
    cache.map = DriveMap{};
    if (!present)
        return cache.map;
    cache.dev = st.st_dev;
    cache.ino = st.st_ino;
    cache.mtime = st.st_mtim;
    cache.ctime = st.st_ctim;
    // Asks for the 26 names directly instead of listing the folder, so device links such as "com1"
    // are not met at all.
    for (int i = 0; i < 26; ++i) {
        const QString link = folder + QLatin1Char('/') + QChar(u'a' + i) + QLatin1Char(':');
        char target[4096];
        const ssize_t n = ::readlink(encodeHost(link).constData(), target, sizeof target);
        // readlink adds no terminator and does not report a cut. A result that fills the buffer
        // may be incomplete, so such a link is left out, as is a name that is missing or no link.
        if (n <= 0 || size_t(n) >= sizeof target)
            continue;
        QString t = QFile::decodeName(QByteArray(target, qsizetype(n)));
        // A relative target counts from the folder that holds the link: "../drive_c" becomes
        // "<prefix>/dosdevices/../drive_c", which cleanPath shortens to "<prefix>/drive_c".
        if (!t.startsWith(QLatin1Char('/')))
            t = folder + QLatin1Char('/') + t;
        cache.map[i] = QDir::cleanPath(t);
    }
    return cache.map;
}

// The drive map in force now: the environment overrides drives.ini, which
// overrides the Wine prefix's dosdevices links (or, without them, its
// drive_c for C:). Z: is always "/".
DriveMap currentDriveMap()
{
    // The layers go from weakest to strongest, each laid over the one before. This function must
    // not call toWindowsPath, which itself calls it.
    DriveMap map = dosDevicesMap();
    const DriveMap fromFile = drivesFileMap();
    for (int i = 0; i < 26; ++i) {
        // An empty root means that the file says nothing about this drive, so the link's mapping
        // stays.
        if (!fromFile[i].isEmpty())
            map.take(fromFile, i);
    }
    // Tried only when neither the links nor drives.ini gave C:. It asks for an existing drive_c
    // folder but not for system.reg, so it can also serve a prefix that winePrefixHost turns down.
    if (map['C' - 'A'].isEmpty()) {
        const QString driveC = winePrefixFolder() + QStringLiteral("/drive_c");
        struct stat st {};
        if (driveC.startsWith(QLatin1Char('/')) && ::stat(encodeHost(driveC).constData(), &st) == 0 && S_ISDIR(st.st_mode))
            map['C' - 'A'] = driveC;
    }
    // Parsed into a map of its own first, so that just the drives it names replace those below.
    // The variable is read at each call.
    DriveMap fromEnv;
    applyMapText(fromEnv, qEnvironmentVariable("ORVANE_DRIVE_MAP"), QLatin1Char(';'));
    for (int i = 0; i < 26; ++i) {
        if (!fromEnv[i].isEmpty())
            map.take(fromEnv, i);
    }
    // Comes last so that a "z:" link in the prefix cannot move it. toWindowsPath relies on this
    // root to give a drive to host paths that no other root covers.
    map['Z' - 'A'] = QStringLiteral("/");
    map.types['Z' - 'A'] = DriveType::Fixed;
    return map;
}

struct SplitPath {
    QString hostRoot;       // the drive's host folder
    QStringList components; // below it, no "." or ".." left
};

// Adds a slash only where one is missing, so root "/" with "a" and "b" gives "/a/b" and not
// "//a/b". Without components the root comes back unchanged.
QString joinHost(const QString& root, const QStringList& components)
{
    QString out = root;
    for (const QString& c : components) {
        if (!out.endsWith(QLatin1Char('/')))
            out += QLatin1Char('/');
        out += c;
    }
    return out;
}

// Works on the text, apart from looking up the drives and the current folder. With C: on
// "/host/a", the path "C:\x\..\y.txt" gives that root and the single component "y.txt". Whether
// the entry exists is not asked.
Result<SplitPath> splitWindowsPath(const QString& windowsPath)
{
    auto fail = [](const QString& why) { return Result<SplitPath>::failure(why); };
    QString p = windowsPath;
    p.replace(QLatin1Char('/'), kBackslash);
    if (p.isEmpty())
        return fail(QStringLiteral("The path is empty."));
    // The host calls take zero-terminated strings, so a character 0 would silently cut the path
    // short and name another entry.
    if (p.contains(QChar(0)))
        return fail(QStringLiteral("The path \"%1\" holds a character 0.").arg(windowsPath));
    // Tested after the slashes are turned, so "//server/x" is caught as well as "\\server\x".
    if (p.startsWith(QStringLiteral("\\\\")))
        return fail(QStringLiteral("The network or device path \"%1\" is not supported; only drive paths are.").arg(windowsPath));

    // Without this, "1:\x" would have no drive and would be taken as a name relative to the
    // current folder.
    if (p.size() >= 2 && p.at(1) == QLatin1Char(':') && driveIndex(p.at(0)) < 0)
        return fail(QStringLiteral("\"%1\" does not begin with a valid drive letter.").arg(windowsPath));

    const DriveMap map = currentDriveMap();
    int drive = -1;
    QString rest;
    QStringList base; // components the path is relative to
    const bool hasDrive = p.size() >= 2 && p.at(1) == QLatin1Char(':') && driveIndex(p.at(0)) >= 0;

    // The current folder in Windows form, for relative paths.
    auto currentFolder = [&]() {
        // toWindowsPath returns a letter, a colon and a backslash before the rest, so position 0
        // is the drive and the components start at 3.
        const QString cwd = toWindowsPath(QDir::currentPath());
        const int d = driveIndex(cwd.at(0));
        QStringList comps = cwd.mid(3).split(kBackslash, Qt::SkipEmptyParts);
        return std::make_pair(d, comps);
    };

    if (hasDrive) {
        drive = driveIndex(p.at(0));
        rest = p.mid(2);
        if (!rest.startsWith(kBackslash)) {
            // "C:name": relative to the current folder when that is on C:,
            // else to the drive's root.
            const auto [d, comps] = currentFolder();
            if (d == drive)
                base = comps;
        }
    } else {
        const auto [d, comps] = currentFolder();
        drive = d;
        rest = p;
        // "\x" takes just the drive from the current folder, while "x" takes its components too.
        if (!rest.startsWith(kBackslash))
            base = comps;
    }

    if (map[drive].isEmpty())
        return fail(QStringLiteral("The drive %1: of \"%2\" has no mapping to a host folder.")
                        .arg(QChar(u'A' + drive))
                        .arg(windowsPath));

    // With "C:\a\b" as the current folder, "..\c" starts from a and b, drops b and adds c, giving
    // a, c. Since ".." is resolved on the names here, links on the host play no part in it.
    QStringList comps = base;
    for (const QString& c : rest.split(kBackslash, Qt::SkipEmptyParts)) {
        if (c == QLatin1String("."))
            continue;
        if (c == QLatin1String("..")) {
            if (!comps.isEmpty()) // ".." at the root stays at the root
                comps.removeLast();
            continue;
        }
        comps << c;
    }
    return SplitPath{map[drive], comps};
}

bool entryExists(const QString& hostPath)
{
    // lstat does not follow links, so a link whose target is gone still counts as an entry.
    struct stat st {};
    return ::lstat(encodeHost(hostPath).constData(), &st) == 0;
}

// A folder, or a link to one: what a path component with more after it needs.
bool isFolder(const QString& hostPath)
{
    struct stat st {};
    return ::stat(encodeHost(hostPath).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of a folder whose name equals `name` ignoring case; the first
// in byte order when several do. With `folderOnly`, entries that are not
// folders do not count.
std::optional<QString> findIgnoringCase(const QString& folder, const QString& name, bool folderOnly)
{
    // A folder that is missing or cannot be read gives the same answer as one without a match.
    DIR* dir = ::opendir(encodeHost(folder).constData());
    if (!dir)
        return std::nullopt;
    std::optional<QByteArray> best;
    while (dirent* e = ::readdir(dir)) {
        const QByteArray raw(e->d_name);
        if (raw == "." || raw == "..")
            continue;
        // readdir returns entries in no fixed order, so the smallest match is kept to make the
        // choice repeatable: of "data" and "DATA" the second wins, as "D" sorts before "d". The
        // stat in isFolder comes last, for those that would win.
        if (posix::decodeName(raw).compare(name, Qt::CaseInsensitive) != 0 || (best && raw >= *best))
            continue;
        if (folderOnly && !isFolder(joinHost(folder, {posix::decodeName(raw)})))
            continue;
        best = raw;
    }
    ::closedir(dir);
    if (!best)
        return std::nullopt;
    return posix::decodeName(*best);
}

} // namespace

// The presence of system.reg is what makes a folder count as a prefix. The result is an empty
// string when there is none or when the folder's path is relative.
QString winePrefixHost()
{
    const QString folder = winePrefixFolder();
    struct stat st {};
    if (folder.startsWith(QLatin1Char('/')) && ::stat(encodeHost(folder + QStringLiteral("/system.reg")).constData(), &st) == 0
        && S_ISREG(st.st_mode))
        return folder;
    return {};
}

QString suiteConfigFolderHost()
{
    // A value that is not absolute is treated like an unset one.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!base.startsWith(QLatin1Char('/')))
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base) + QStringLiteral("/orvane-tc-editors");
}

// Keeps the case as given and does not look for the entry, so it also suits a name that is yet to
// be created; resolveHostPath is the one that matches existing names.
Result<QString> toHostPath(const QString& windowsPath)
{
    const auto split = splitWindowsPath(windowsPath);
    if (!split)
        return Result<QString>::failure(split.error());
    return joinHost(split->hostRoot, split->components);
}

Result<QString> resolveHostPath(const QString& windowsPath)
{
    const auto split = splitWindowsPath(windowsPath);
    if (!split)
        return Result<QString>::failure(split.error());
    // The exact spelling is tried first: it wins over entries that differ in case, and it saves
    // the walk through the folders below.
    const QString exact = joinHost(split->hostRoot, split->components);
    if (entryExists(exact))
        return exact;
    // Nothing is cached here: each call looks at the folders as they are now.
    QString current = split->hostRoot;
    const QStringList& comps = split->components;
    for (qsizetype i = 0; i < comps.size(); ++i) {
        // A component with more after it must be a folder: a file "data"
        // does not hide the folder "DATA" that "data\x.ini" means.
        const bool last = i + 1 == comps.size();
        const QString candidate = joinHost(current, {comps.at(i)});
        if (last ? entryExists(candidate) : isFolder(candidate)) {
            current = candidate;
            continue;
        }
        // If the disk holds "/host/a/Data" and "data\new.ini" is asked for on that root, the first
        // step continues in "Data". Nothing matches the second, so the result is
        // "/host/a/Data/new.ini".
        if (const auto found = findIgnoringCase(current, comps.at(i), !last)) {
            current = joinHost(current, {*found});
            continue;
        }
        // Missing everywhere: the rest keeps the case given.
        return joinHost(current, comps.mid(i));
    }
    return current;
}

// The longest root that contains the path decides. With C: on "/h" and D: on "/h/d", the path
// "/h/d/x" becomes "D:\x" and "/h/e" becomes "C:\e".
QString toWindowsPath(const QString& hostPath)
{
    QString p = hostPath;
    if (!p.startsWith(QLatin1Char('/')))
        p = QDir::currentPath() + QLatin1Char('/') + p;
    p = QDir::cleanPath(p);
    const DriveMap map = currentDriveMap();
    int best = 'Z' - 'A';
    // The length of "/", the root of Z:. Another drive mapped to "/" is thus not chosen, and of
    // two drives with equal roots the first letter wins.
    qsizetype bestLength = 1;
    for (int i = 0; i < 26; ++i) {
        const QString& root = map[i];
        if (root.isEmpty() || root.size() <= bestLength)
            continue;
        // The slash test keeps "/home/ab" from counting as inside "/home/a". The index is in
        // range: a path that starts with the root but is not equal to it must be longer.
        if (p == root || (p.startsWith(root) && p.at(root.size()) == QLatin1Char('/'))) {
            best = i;
            bestLength = root.size();
        }
    }
    // One character more than the root is dropped, for the slash after it. Z: is handled apart
    // because its root is that slash. A path equal to the root leaves nothing, giving "C:\".
    QString rest = best == 'Z' - 'A' ? p.mid(1) : p.mid(map[best].size() + 1);
    rest.replace(QLatin1Char('/'), kBackslash);
    return QString(QChar(u'A' + best)) + QStringLiteral(":\\") + rest;
}

QString programFolder()
{
    QString folder;
    // applicationDirPath needs the application object; before there is one, the link in /proc
    // names the running program, and the current folder is the last resort.
    if (QCoreApplication::instance()) {
        folder = QCoreApplication::applicationDirPath();
    } else {
        char buf[4096];
        const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n > 0) {
            const QString exe = posix::decodeName(QByteArray(buf, static_cast<int>(n)));
            folder = exe.left(exe.lastIndexOf(QLatin1Char('/')));
            // A program directly in "/" leaves nothing before its last slash.
            if (folder.isEmpty())
                folder = QStringLiteral("/");
        } else {
            folder = QDir::currentPath();
        }
    }
    QString win = toWindowsPath(folder);
    // A drive's root already ends in a backslash, other folders do not; callers can append a file
    // name either way.
    if (!win.endsWith(kBackslash))
        win += kBackslash;
    return win;
}

// Uses or makes a private folder and returns it with a closing backslash. A folder that fails one
// of the checks is reported as a failure; there is no second choice of place after that.
Result<QString> tempFolder()
{
    auto fail = [](const QString& why) { return Result<QString>::failure(why); };
    QString folder;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat st {};
    if (runtime.startsWith(QLatin1Char('/')) && ::stat(encodeHost(runtime).constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
        folder = QDir::cleanPath(runtime) + QStringLiteral("/orvane-tc-editors");
    } else {
        QString tmp = qEnvironmentVariable("TMPDIR");
        if (!tmp.startsWith(QLatin1Char('/')))
            tmp = QStringLiteral("/tmp");
        // The fallback is commonly shared between users, so the user's number in the name keeps
        // their folders apart.
        folder = QDir::cleanPath(tmp) + QStringLiteral("/orvane-tc-editors-%1").arg(::getuid());
    }
    const QByteArray native = encodeHost(folder);
    // Remembers whether this call made the folder, because only then may its mode be corrected
    // further down. An existing entry is no error yet; what it is gets decided on the open
    // descriptor.
    bool created = false;
    if (::mkdir(native.constData(), 0700) == 0)
        created = true;
    else if (errno != EEXIST)
        return fail(QStringLiteral("Cannot create the temporary folder \"%1\": %2").arg(folder, errnoText(errno)));

    // Open without following a link, then check what was opened: a link, a
    // file, someone else's folder or an open mode is refused.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, since building the message may change errno.
        const int err = errno;
        if (err == ELOOP || err == ENOTDIR)
            return fail(QStringLiteral("The temporary folder \"%1\" is not a real folder (a link or a file is in its place).").arg(folder));
        return fail(QStringLiteral("Cannot open the temporary folder \"%1\": %2").arg(folder, errnoText(err)));
    }
    // Asks about the open descriptor rather than the path, so the answer concerns the very folder
    // that was opened even if the name is given to something else meanwhile.
    struct stat fst {};
    if (::fstat(fd, &fst) != 0) {
        const int err = errno;
        ::close(fd);
        return fail(QStringLiteral("Cannot examine the temporary folder \"%1\": %2").arg(folder, errnoText(err)));
    }
    if (fst.st_uid != ::geteuid()) {
        ::close(fd);
        return fail(QStringLiteral("The temporary folder \"%1\" belongs to another user.").arg(folder));
    }
    // The mask takes in the set-id and sticky bits as well as the permissions, so a folder with
    // mode 01700 is refused too. The message shows the mode as four octal digits, such as 0755.
    if ((fst.st_mode & 07777) != 0700) {
        // A folder we just made may carry the umask's cut; ours to fix.
        if (!created || ::fchmod(fd, 0700) != 0) {
            ::close(fd);
            return fail(QStringLiteral("The temporary folder \"%1\" has mode %2; it must be 0700.")
                            .arg(folder)
                            .arg(fst.st_mode & 07777, 4, 8, QLatin1Char('0')));
        }
    }
    ::close(fd);
    QString win = toWindowsPath(folder);
    if (!win.endsWith(kBackslash))
        win += kBackslash;
    return win;
}

DriveType driveType(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('/'), kBackslash);
    if (p.startsWith(QStringLiteral("\\\\")))
        return DriveType::Network;
    // Needs the full root form: "C:\" and "C:\x" get an answer, while "C:" and relative paths give
    // NoRoot.
    if (p.size() < 3 || p.at(1) != QLatin1Char(':') || p.at(2) != kBackslash)
        return DriveType::NoRoot;
    const int idx = driveIndex(p.at(0));
    if (idx < 0)
        return DriveType::NoRoot;
    const DriveMap map = currentDriveMap();
    // An unmapped drive still holds the default type in the map, so the root must be tested before
    // the type is used.
    return map[idx].isEmpty() ? DriveType::NoRoot : map.types[size_t(idx)];
}

namespace {

// The entry a Windows-form path names, links followed; nullopt when there is none.
std::optional<mode_t> modeOf(const QString& windowsPath)
{
    const auto host = resolveHostPath(windowsPath);
    struct stat st {};
    if (!host || ::stat(encodeHost(*host).constData(), &st) != 0)
        return std::nullopt;
    return st.st_mode;
}

} // namespace

bool fileExists(const QString& windowsPath)
{
    const auto mode = modeOf(windowsPath);
    // Whatever is not a folder counts, including a device or a socket. A link counts as what it
    // points to, and one without a target does not exist here.
    return mode && !S_ISDIR(*mode);
}

bool folderExists(const QString& windowsPath)
{
    const auto mode = modeOf(windowsPath);
    return mode && S_ISDIR(*mode);
}

bool pathExists(const QString& windowsPath)
{
    return modeOf(windowsPath).has_value();
}

namespace {

// A name folded code point by code point, as a comparison ignoring case
// folds it, so that equal folds are exactly the names that compare equal.
QString foldedName(QStringView name)
{
    // Most names are ASCII, whose folding is A-Z to a-z.
    QString ascii(name.size(), Qt::Uninitialized);
    // Fills the buffer from the front and gives it up at the first character outside ASCII; the
    // slower loop then begins again at the start of the name.
    char16_t* d = reinterpret_cast<char16_t*>(ascii.data());
    qsizetype n = 0;
    for (; n < name.size(); ++n) {
        const char16_t c = name[n].unicode();
        if (c >= 0x80)
            break;
        d[n] = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    }
    if (n == name.size())
        return ascii;
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name[i].unicode();
        // A surrogate pair is folded as one code point, and the extra increment steps over its
        // second half. An unpaired half passes through as a single unit.
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), name[++i].unicode());
        const char32_t f = QChar::toCaseFolded(c);
        if (QChar::requiresSurrogates(f))
            out.append(QChar(QChar::highSurrogate(f))).append(QChar(QChar::lowSurrogate(f)));
        else
            out.append(QChar(char16_t(f)));
    }
    return out;
}

} // namespace

struct PathProbe::Parts {
    // Per folder as written: its entries' folded names; none when
    // the folder could not be read (every path in it gets the full check).
    QHash<QString, std::optional<QSet<QString>>> folders;
    // Keyed by the folded first three characters of the path, so "c:/" and "C:\" share one entry.
    QHash<QString, DriveType> drives;
    // Fetched at the first relative name and then kept, so a later change of the current folder
    // does not show in this object.
    std::optional<QString> current; // the current folder in Windows form
};

PathProbe::PathProbe() : m_parts(std::make_unique<Parts>()) {}
// Defined here, where Parts is complete, since unique_ptr cannot destroy an incomplete type.
PathProbe::~PathProbe() = default;

// False means that the listing, taken when the folder was first asked about, lacks the name. True
// means only that the full check must decide, so every case this function cannot judge returns
// true.
bool PathProbe::mayExist(const QString& windowsPath)
{
    QString p = windowsPath;
    p.replace(QLatin1Char('/'), kBackslash);
    // "C:\folder\" asks about the folder itself.
    while (p.size() > 3 && p.endsWith(kBackslash))
        p.chop(1);
    const bool absolute = p.size() >= 3 && p.at(1) == QLatin1Char(':') && p.at(2) == kBackslash && driveIndex(p.at(0)) >= 0;
    if (!absolute) {
        // Only a plain relative name is taken against the current folder here.
        if (p.isEmpty() || p.startsWith(kBackslash) || p.contains(QLatin1Char(':')))
            return true;
        if (!m_parts->current)
            m_parts->current = toWindowsPath(QDir::currentPath());
        // When the current folder is a drive's root this yields two backslashes in a row, as in
        // "C:\\x"; that does no harm, because splitWindowsPath skips empty parts.
        p = *m_parts->current + kBackslash + p;
    }
    const qsizetype slash = p.lastIndexOf(kBackslash);
    const QString folder = p.left(slash + 1);
    const QString name = p.mid(slash + 1);
    // The listing is looked up by the last name as written, so names that stand for another folder
    // and paths with dot components still inside them go to the full check.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || p.contains(QChar(0))
        || folder.contains(QLatin1String("\\.\\")) || folder.contains(QLatin1String("\\..\\")))
        return true;
    // Two spellings of one folder are read once each: rare, and cheaper than
    // folding the folder's name at every question.
    const QString& key = folder;
    auto it = m_parts->folders.constFind(key);
    if (it == m_parts->folders.constEnd()) {
        // Has three outcomes: a set of names, an empty set for a folder that does not exist, and
        // no set when it could not be resolved or read. The last must stay distinct from the empty
        // set, or existing files would be denied.
        std::optional<QSet<QString>> entries;
        if (const auto host = resolveHostPath(folder)) {
            if (DIR* dir = ::opendir(encodeHost(*host).constData())) {
                entries.emplace();
                while (dirent* e = ::readdir(dir))
                    entries->insert(foldedName(posix::decodeName(QByteArray(e->d_name))));
                ::closedir(dir);
            } else if (errno == ENOENT || errno == ENOTDIR) {
                entries.emplace(); // no folder: nothing below it
            }
        }
        it = m_parts->folders.insert(key, entries);
    }
    return !it->has_value() || (*it)->contains(foldedName(name));
}

// The listing only weeds out names that are absent. A name found there is still looked up on disk,
// so a file deleted since the listing was taken is reported as missing, while one created since is
// not noticed.
bool PathProbe::fileExists(const QString& windowsPath)
{
    return mayExist(windowsPath) && platform::fileExists(windowsPath);
}

bool PathProbe::folderExists(const QString& windowsPath)
{
    return mayExist(windowsPath) && platform::folderExists(windowsPath);
}

bool PathProbe::pathExists(const QString& windowsPath)
{
    return mayExist(windowsPath) && platform::pathExists(windowsPath);
}

DriveType PathProbe::driveType(const QString& path)
{
    // Three characters are as much as the answer depends on: driveType looks at a leading double
    // slash or at the letter, the colon and the slash.
    const QString key = foldedName(QStringView(path).left(3)).replace(QLatin1Char('/'), kBackslash);
    auto it = m_parts->drives.constFind(key);
    if (it == m_parts->drives.constEnd())
        it = m_parts->drives.insert(key, platform::driveType(path.left(3)));
    return *it;
}

// Compares whole names, ignoring case. For "abcc" and "a*c" the star first covers nothing, then
// "b", which lets "c" match too early with one character left over; it is then widened to "bc" and
// the last "c" fits.
bool matchesPattern(const QString& name, const QString& pattern)
{
    // Iterative wildcard match: the last "*" seen is the one to widen.
    qsizetype n = 0, p = 0, starP = -1, starN = 0;
    auto same = [](QChar a, QChar b) { return a == b || a.toCaseFolded() == b.toCaseFolded(); };
    while (n < name.size()) {
        // A "*" in the pattern is kept out of the literal comparison, or it would be used up by a
        // "*" in the name.
        if (p < pattern.size() && (pattern.at(p) == QLatin1Char('?') || (pattern.at(p) != QLatin1Char('*') && same(pattern.at(p), name.at(n))))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern.at(p) == QLatin1Char('*')) {
            starP = p++;
            starN = n;
        } else if (starP >= 0) {
            // Goes back to just after the star and lets it cover one more character. Earlier stars
            // need no second try, since what the latest one can still cover includes what widening
            // them would give.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up, so what remains of the pattern may only be stars, which can stand for
    // nothing.
    while (p < pattern.size() && pattern.at(p) == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

Result<QStringList> listFiles(const QString& windowsFolder, const QString& patterns)
{
    const auto host = resolveHostPath(windowsFolder);
    if (!host)
        return Result<QStringList>::failure(host.error());
    DIR* dir = ::opendir(encodeHost(*host).constData());
    if (!dir)
        return Result<QStringList>::failure(windowsFolder + QStringLiteral(": ") + errnoText(errno));
    // With no pattern in the text nothing is listed, since a name must match at least one. "*.*"
    // asks for a real dot, so a name such as "readme" needs "*".
    const QStringList wanted = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QStringList names;
    while (dirent* e = ::readdir(dir)) {
        const QByteArray raw(e->d_name);
        if (raw == "." || raw == "..")
            continue;
        const QString name = posix::decodeName(raw);
        if (std::none_of(wanted.begin(), wanted.end(), [&](const QString& p) { return matchesPattern(name, p.trimmed()); }))
            continue;
        struct stat st {};
        // stat follows links, so a link to a regular file is listed; folders and links without a
        // target are left out.
        if (::stat(encodeHost(joinHost(*host, {name})).constData(), &st) == 0 && S_ISREG(st.st_mode))
            names << name;
    }
    ::closedir(dir);
    // Names that differ only in case are put in order by a plain comparison, so the result does
    // not depend on the order in which readdir gave them.
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

QString suiteConfigFolder()
{
    // The mode is narrowed to the owner only when this call made the folder; one that was already
    // there keeps its permissions.
    const QString host = suiteConfigFolderHost();
    // A failure shows at the first write, naming the file.
    if (!QFileInfo(host).isDir() && QDir().mkpath(host))
        QFile::setPermissions(host, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QString win = toWindowsPath(host);
    if (!win.endsWith(kBackslash))
        win += kBackslash;
    return win;
}

} // namespace platform
