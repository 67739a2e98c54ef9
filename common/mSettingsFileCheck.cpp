#include "common/mSettingsFileCheck.h"

#include "common/globals.h"
#include "common/mLanguage.h"
#include "platform/core/codec.h"
#include "platform/core/fileio.h"
#include "platform/ini/document.h"
#include "platform/ui/responder.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>

const QStringList& HostSettingsSections()
{
    static const QStringList sections{
        QStringLiteral("Configuration"),  QStringLiteral("Layout"),          QStringLiteral("Left"),
        QStringLiteral("Right"),          QStringLiteral("LeftTabs"),        QStringLiteral("RightTabs"),
        QStringLiteral("Colors"),         QStringLiteral("Lister"),          QStringLiteral("Packer"),
        QStringLiteral("Tabstops"),       QStringLiteral("user"),            QStringLiteral("DirMenu"),
        QStringLiteral("Shortcuts"),      QStringLiteral("ShortcutsWin"),    QStringLiteral("Alias"),
        QStringLiteral("Command line history"), QStringLiteral("CmdLineHistory"), QStringLiteral("Selection"),
        QStringLiteral("SearchName"),     QStringLiteral("SearchIn"),        QStringLiteral("SearchText"),
        QStringLiteral("Searches"),       QStringLiteral("RenameTemplates"), QStringLiteral("RenameSearchFind"),
        QStringLiteral("RenameSearchReplace"), QStringLiteral("Rename"),     QStringLiteral("LeftHistory"),
        QStringLiteral("RightHistory"),   QStringLiteral("MkDirHistory"),    QStringLiteral("SyncOptions"),
        QStringLiteral("AttrPlugin"),     QStringLiteral("SplitPerFile"),    QStringLiteral("Font"),
        QStringLiteral("AllResolutions"),
    };
    return sections;
}

namespace {

// How much of a file the check reads: far more than the start of any
// settings file needs to show a section, and no more for a huge file.
constexpr qint64 kLookedAt = 1024 * 1024;

// Where the start of a file holds its first NUL: a byte of value 0, or in a
// UTF-16 file (byte-order mark FF FE), whose characters hold such bytes, a
// character of value 0. -1 when it holds none.
qsizetype FirstNul(const QByteArray& start)
{
    if (!start.startsWith("\xFF\xFE"))
        return start.indexOf('\0');
    for (qsizetype i = 2; i + 1 < start.size(); i += 2)
        if (start[i] == '\0' && start[i + 1] == '\0')
            return i;
    return -1;
}

// A settings file not yet written, as the host starts one: blanks and a
// byte-order mark at most.
bool Blank(const QByteArray& start)
{
    QByteArrayView rest(start);
    while (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    const bool utf16 = rest.startsWith("\xFF\xFE");
    while (rest.startsWith("\xFF\xFE"))
        rest = rest.sliced(2);
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (utf16 && i % 2 == 1 ? c != '\0' : !QByteArrayView("\r\n\t ").contains(c))
            return false;
    }
    return true;
}

// The start of the file as a document: whole lines only, so that a cut in
// the middle of a line makes no section of its own.
platform::ini::Document StartAsDocument(QByteArray start, qint64 fileSize)
{
    if (fileSize > start.size()) {
        const qsizetype end = std::max(start.lastIndexOf('\n'), start.lastIndexOf('\r'));
        qsizetype cut = end < 0 ? 0 : end + 1;
        // A UTF-16 line end is two bytes.
        if (start.startsWith("\xFF\xFE") && cut % 2 == 1)
            ++cut;
        start.truncate(cut);
    }
    return platform::ini::Document::parse(std::move(start), platform::Codec::systemAnsi());
}

// Whether the file's [Buttonbar] is the host settings file's: it holds the
// bar the host shows or its look (which Velmot writes there), and none of
// the keys of a bar file's own [Buttonbar].
bool HostButtonbarSection(const platform::ini::Document& document)
{
    static const QStringList appearance{QStringLiteral("Buttonbar"),     QStringLiteral("Buttonheight"),
                                        QStringLiteral("PopupIconSize"), QStringLiteral("SmallIconSize"),
                                        QStringLiteral("XPstyle"),       QStringLiteral("FlatIcons"),
                                        QStringLiteral("SmallIcons")};
    static const QRegularExpression barKey(QStringLiteral("^(buttoncount|(button|cmd|param|path|iconic|menu)\\d+)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (!document.hasSection(u"Buttonbar"))
        return false;
    const QStringList keys = document.keyNames(u"Buttonbar");
    const auto trimmed = [](const QString& key) { return key.trimmed(); };
    return std::any_of(keys.begin(), keys.end(),
                       [&](const QString& key) { return appearance.contains(trimmed(key), Qt::CaseInsensitive); })
        && std::none_of(keys.begin(), keys.end(),
                        [&](const QString& key) { return barKey.match(trimmed(key)).hasMatch(); });
}

// A section the host keeps per screen resolution ("1920x1080 (8x16)").
bool ResolutionSection(const QString& name)
{
    static const QRegularExpression resolution(QStringLiteral("^\\d+x\\d+( \\(\\d+x\\d+\\))?$"));
    return resolution.match(name).hasMatch();
}

using KindTest = std::function<bool(const platform::ini::Document&)>;

platform::Result<> CheckKind(const QString& strPath, const KindTest& ofKind, const QString& strNotOfKind)
{
    // Names the file and why: missing, not a regular file, not readable.
    const platform::Result<QByteArray> start = platform::readFileStart(strPath, kLookedAt + 1);
    if (!start)
        return platform::Result<>::failure(start.error());
    const qint64 size = start->size();
    // What a crash or a full disk leaves (blocks of zeros) is no empty
    // settings file: a save would write after the zeros. Said so, after the
    // program's own text where the text before them shows no settings file.
    if (const qsizetype nul = FirstNul(*start); nul >= 0) {
        if (ofKind(StartAsDocument(start->left(nul), size)))
            return platform::Result<>::failure(InsertText(GetResourceString(kNulBytesText), strPath));
        return platform::Result<>::failure(InsertText(strNotOfKind, strPath) + QStringLiteral("\r\n\r\n")
                                           + GetResourceString(kNulBytesNote));
    }
    // A settings file not yet written, as the host starts one, is one;
    // anything else shows itself by a section of the host's.
    if (size <= kLookedAt && Blank(*start))
        return platform::Result<>::success();
    if (ofKind(StartAsDocument(start->left(kLookedAt), size)))
        return platform::Result<>::success();
    return platform::Result<>::failure(InsertText(strNotOfKind, strPath));
}

bool HoldsSectionOf(const platform::ini::Document& document, const QStringList& sections)
{
    const QStringList names = document.sectionNames();
    return std::any_of(names.begin(), names.end(),
                       [&](const QString& name) { return sections.contains(name.trimmed(), Qt::CaseInsensitive); });
}

} // namespace

platform::Result<> CheckSettingsFileKind(const QString& strPath, const QStringList& sections,
                                         const QString& strNotOfKind)
{
    const auto ofKind = [&](const platform::ini::Document& document) { return HoldsSectionOf(document, sections); };
    return CheckKind(strPath, ofKind, strNotOfKind);
}

platform::Result<> CheckHostSettingsFile(const QString& strPath, int lngNotOfKindId)
{
    const auto hostSettings = [](const platform::ini::Document& document) {
        if (HoldsSectionOf(document, HostSettingsSections()) || HostButtonbarSection(document))
            return true;
        const QStringList names = document.sectionNames();
        return std::any_of(names.begin(), names.end(),
                           [](const QString& name) { return ResolutionSection(name.trimmed()); });
    };
    return CheckKind(strPath, hostSettings, GetResourceString(lngNotOfKindId));
}

QString TakeFoundSettingsFile(const QString& strPath, int lngNotOfKindId)
{
    if (strPath.isEmpty())
        return strPath;
    const platform::Result<> usable = CheckHostSettingsFile(strPath, lngNotOfKindId);
    if (usable)
        return strPath;
    platform::ui::msgBox(usable.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation, 1,
                         LinkedProgramTitle());
    if (WincmdIni.compare(strPath, Qt::CaseInsensitive) == 0)
        WincmdIni.clear();
    return QString();
}

platform::Result<> CheckFtpSettingsFileKind(const QString& strPath)
{
    if (strPath.isEmpty())
        return platform::Result<>::success();
    const platform::Result<QByteArray> start = platform::readFileStart(strPath, kLookedAt);
    if (!start)
        return platform::Result<>::failure(start.error());
    if (FirstNul(*start) >= 0)
        return platform::Result<>::failure(InsertText(GetResourceString(kNulBytesText), strPath));
    return platform::Result<>::success();
}
