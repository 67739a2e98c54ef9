#include "tamrel/mKeyStates.h"

#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mCommonSubsLines.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "tamrel/cIniCache.h"
#include "tamrel/mCommandLine.h"
#include "tamrel/mDataFile.h"
#include "tamrel/mProgramSettings.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

namespace tamrel {

namespace {

const QString kName = QStringLiteral("name");
const QString kTitle = QStringLiteral("title");
const QString kFile = QStringLiteral("file");
const QString kSectionAttr = QStringLiteral("section");
const QString kDefault = QStringLiteral("default");
const QString kPid = QStringLiteral("pid");
const QString kPsid = QStringLiteral("psid");
const QString kPtemp = QStringLiteral("ptemp");
const QString kPistate = QStringLiteral("pistate");
const QString kPcstate = QStringLiteral("pcstate");
const QString kPvalue = QStringLiteral("pvalue");
const QString kPicon = QStringLiteral("picon");
const QString kPcolor = QStringLiteral("pcolor");
const QString kPchanged = QStringLiteral("pchanged");
const QString kOne = QStringLiteral("1");

// The separator of undo records: the favourites' one, never empty.
QString Separator()
{
    return FavoriteSeparator.isEmpty() ? QStringLiteral("<>") : FavoriteSeparator;
}

bool Same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool IsWincmd(const QString& strFile)
{
    return Same(strFile, QStringLiteral("Wincmd.ini"));
}

const QStringList& PlaceholderKinds()
{
    static const QStringList kinds = {QStringLiteral("[%Server_Type%]"), QStringLiteral("[%Connection_Name%]"),
                                      QStringLiteral("[%CustomFields_WFX%]"), QStringLiteral("[%Entire_File_Sections%]")};
    return kinds;
}

// The placeholder kind's index, -1 for a plain template.
int PlaceholderIndex(const QString& strName)
{
    const QStringList& kinds = PlaceholderKinds();
    for (int i = 0; i < kinds.size(); ++i)
        if (Same(kinds.at(i), strName))
            return i;
    return -1;
}

QString Inactive()
{
    return QString::number(InactiveKeyColor);
}

// Keeps each failure's text once, in the order met.
void Note(QStringList& errors, const platform::Result<>& result)
{
    if (!result && !errors.contains(result.error()))
        errors << result.error();
}

platform::Result<> Collected(const QStringList& errors)
{
    if (errors.isEmpty())
        return {};
    return platform::Result<>::failure(errors.join(QStringLiteral("\r\n")));
}

} // namespace

KeyStates::KeyStates(DataDocument& document, DataFileWindow& window)
    : m_document(document)
    , m_window(window)
{
}

// ---- Colours and values -----------------------------------------------------------------

QString KeyStates::ActiveColor(const pugi::xml_node& key) const
{
    return QString::number(IsWincmd(m_document.GetAttributeValue(key, kFile)) ? WincmdActiveKeyColor
                                                                               : WcxftpActiveKeyColor);
}

QString KeyStates::HostValueForm(const QString& strValue)
{
    // The host folder may be the marker when nothing gave it; no path lies under that.
    if (!IsDataNotFound(strValue) && (UnExpandPaths & 2) && CommanderPath.endsWith(QLatin1Char('\\')) &&
        strValue.startsWith(CommanderPath, Qt::CaseInsensitive))
        return QStringLiteral("%Commander_Path%") + strValue.mid(CommanderPath.size() - 1);
    return strValue;
}

QString KeyStates::EditorValue(const QString& strText)
{
    const qsizetype equals = strText.indexOf(QLatin1Char('='));
    return equals >= 0 ? strText.mid(equals + 1) : strText;
}

bool KeyStates::IsRedirectionKey(const QString& strName)
{
    return Same(strName, QStringLiteral("RedirectSection")) || Same(strName, QStringLiteral("AlternateUserIni"));
}

// ---- Edits --------------------------------------------------------------------------------

void KeyStates::RememberAsRead(const pugi::xml_node& key)
{
    // An unchanged key holds what its file held; a key changed without a
    // record (an import) has no file value left to remember.
    if (m_document.KeyAsRead(key) || m_document.HasAttribute(key, kPchanged))
        return;
    m_document.SetKeyAsRead(key, m_document.GetAttributeValue(key, kPistate) == kOne,
                            m_document.GetAttributeValue(key, kPvalue));
}

void KeyStates::SetValue(pugi::xml_node key, const QString& strValue)
{
    RememberAsRead(key);
    DataDocument& doc = m_document;
    doc.SetAttributeValue(key, kPvalue, strValue);
    doc.SetAttributeValue(key, kPicon, QString::number(GetCorrectIcon(doc.GetAttributeValue(key, kDefault), false)));
    doc.SetAttributeValue(key, kPcolor, ActiveColor(key));
    doc.SetAttributeValue(key, kPcstate, QStringLiteral("5"));
    doc.SetAttributeValue(key, kPchanged, kOne);
    // The other elements of the key show the new value; their states stay.
    const QString icon = doc.GetAttributeValue(key, kPicon);
    const QString color = doc.GetAttributeValue(key, kPcolor);
    for (const pugi::xml_node& other : doc.FindKeyElements(doc.GetAttributeValue(key, kFile),
                                                           doc.GetAttributeValue(key, kSectionAttr),
                                                           doc.GetAttributeValue(key, kName))) {
        if (other == key)
            continue;
        doc.SetAttributeValue(other, kPvalue, strValue);
        doc.SetAttributeValue(other, kPicon, icon);
        doc.SetAttributeValue(other, kPcolor, color);
    }
}

void KeyStates::Delete(pugi::xml_node key)
{
    RememberAsRead(key);
    DataDocument& doc = m_document;
    doc.SetAttributeValue(key, kPchanged, kOne);
    doc.SetAttributeValue(key, kPcstate, QStringLiteral("4"));
    doc.SetAttributeValue(key, kPvalue, QString());
    doc.SetAttributeValue(key, kPcolor, Inactive());
    doc.SetAttributeValue(key, kPicon, QString::number(GetCorrectIcon(doc.GetAttributeValue(key, kDefault), true)));
}

void KeyStates::Comment(pugi::xml_node key)
{
    RememberAsRead(key);
    DataDocument& doc = m_document;
    doc.SetAttributeValue(key, kPchanged, kOne);
    doc.SetAttributeValue(key, kPcstate, QStringLiteral("6"));
    doc.SetAttributeValue(key, kPcolor, Inactive());
    doc.SetAttributeValue(key, kPicon, QStringLiteral("4"));
}

NameCheck KeyStates::CheckKeyName(const pugi::xml_node& category, const QString& strName,
                                  const pugi::xml_node& except) const
{
    const QString name = strName.trimmed();
    // A name the host would read otherwise is no name.
    if (name.isEmpty() || name.contains(QLatin1Char('=')))
        return NameCheck::Nothing;
    // Every key of the category counts, also one the filter hides: Save
    // would write over it.
    for (pugi::xml_node child = category.child("key"); child; child = child.next_sibling("key"))
        if (child != except && Same(m_document.GetAttributeValue(child, kName), name))
            return NameCheck::Taken;
    return NameCheck::Accepted;
}

NameCheck KeyStates::Rename(pugi::xml_node key, const QString& strName)
{
    DataDocument& doc = m_document;
    const QString oldName = doc.GetAttributeValue(key, kName);
    const QString name = strName.trimmed();
    if (Same(name, oldName))
        return NameCheck::Nothing;
    const NameCheck check = CheckKeyName(key.parent(), name, key);
    if (check != NameCheck::Accepted)
        return check;
    RememberAsRead(key);
    // Only a key the file holds under its name has an old name to delete;
    // the first one is the file's.
    if (doc.GetAttributeValue(key, kPistate) == kOne && doc.OldName(key).isEmpty())
        doc.SetOldName(key, oldName);
    doc.SetAttributeValue(key, kPcstate, QStringLiteral("7"));
    doc.SetAttributeValue(key, kName, name);
    doc.SetAttributeValue(key, kTitle, name);
    doc.SetAttributeValue(key, kPchanged, kOne);
    return NameCheck::Accepted;
}

pugi::xml_node KeyStates::NewKey(pugi::xml_node category, const QString& strName, NameCheck* check)
{
    DataDocument& doc = m_document;
    const NameCheck result = CheckKeyName(category, strName, {});
    if (check)
        *check = result;
    if (result != NameCheck::Accepted)
        return {};
    const pugi::xml_node templ = doc.GetXmlNodeByID(doc.GetAttributeValue(category, kPsid));
    TemplateFields fields = doc.ReadTemplateFields(templ);
    fields.Section = doc.GetAttributeValue(category, kSectionAttr);
    fields.Version.clear();
    fields.Advanced.clear();
    fields.Pid = doc.GetAttributeValue(category, kPsid);
    const pugi::xml_node key = doc.NewGeneratedKey(category, fields, strName.trimmed());
    doc.SetAttributeValue(key, kPistate, QStringLiteral("2"));
    doc.SetAttributeValue(key, kPcstate, kOne);
    doc.SetAttributeValue(key, kPvalue, DataNotFoundString); // no value until one is given
    doc.SetAttributeValue(key, kPchanged, kOne);
    doc.SetAttributeValue(key, kPcolor, ActiveColor(key));
    doc.RefreshKeyElements();
    return key;
}

// ---- Undo and redo ------------------------------------------------------------------------

void KeyStates::PushUndoRecord(UndoRecords& undo, UndoRecords& redo, const pugi::xml_node& key,
                               bool blnComment) const
{
    UndoRecord record;
    record.Text = m_document.GetAttributeValue(key, kPid) + Separator();
    if (blnComment) {
        record.Kind = UndoKind::Comment;
    } else {
        const QString state = m_document.GetAttributeValue(key, kPcstate);
        record.Kind = state == QLatin1String("2") || state == QLatin1String("4") ? UndoKind::AbsentValue
                                                                                 : UndoKind::Value;
        record.Text += m_document.GetAttributeValue(key, kPvalue);
    }
    undo.push_back(std::move(record));
    redo.clear();
}

void KeyStates::RestoreAbsent(pugi::xml_node key)
{
    DataDocument& doc = m_document;
    doc.SetAttributeValue(key, kPcstate, QStringLiteral("4"));
    doc.SetAttributeValue(key, kPicon, QString::number(GetCorrectIcon(doc.GetAttributeValue(key, kDefault), true)));
    doc.SetAttributeValue(key, kPcolor, Inactive());
}

pugi::xml_node KeyStates::ReplayUndoRecord(UndoRecords& source, UndoRecords& target)
{
    if (source.empty())
        return {};
    DataDocument& doc = m_document;
    const UndoRecord record = source.back();
    source.pop_back();
    const QString separator = Separator();
    const qsizetype at = record.Text.indexOf(separator, 0, Qt::CaseInsensitive);
    const QString id = at < 0 ? record.Text : record.Text.left(at);
    const QString oldValue = at < 0 ? QString() : record.Text.mid(at + separator.size());
    const pugi::xml_node key = doc.GetXmlNodeByID(id);
    // A key that left the document (a regenerated category) changes nothing.
    if (!key)
        return {};
    RememberAsRead(key);
    if (record.Kind == UndoKind::Comment) {
        target.push_back({id + separator, UndoKind::Comment});
        if (doc.GetAttributeValue(key, kPicon).toInt() == 4) {
            doc.SetAttributeValue(key, kPicon, QString::number(GetCorrectIcon(doc.GetAttributeValue(key, kDefault), false)));
            doc.SetAttributeValue(key, kPcolor, ActiveColor(key));
            doc.SetAttributeValue(key, kPcstate, QStringLiteral("5"));
        } else {
            doc.SetAttributeValue(key, kPicon, QStringLiteral("4"));
            doc.SetAttributeValue(key, kPcolor, Inactive());
            doc.SetAttributeValue(key, kPcstate, QStringLiteral("6"));
        }
    } else {
        const QString state = doc.GetAttributeValue(key, kPcstate);
        target.push_back({id + separator + doc.GetAttributeValue(key, kPvalue),
                          state == QLatin1String("2") || state == QLatin1String("4") ? UndoKind::AbsentValue
                                                                                     : UndoKind::Value});
        doc.SetAttributeValue(key, kPvalue, oldValue);
        if (record.Kind == UndoKind::AbsentValue) {
            RestoreAbsent(key);
        } else {
            doc.SetAttributeValue(key, kPcstate, QStringLiteral("5"));
            doc.SetAttributeValue(key, kPicon, QString::number(GetCorrectIcon(doc.GetAttributeValue(key, kDefault), false)));
            doc.SetAttributeValue(key, kPcolor, ActiveColor(key));
        }
    }
    doc.SetAttributeValue(key, kPchanged, kOne);
    return key;
}

// ---- Save ----------------------------------------------------------------------------------

std::vector<pugi::xml_node> KeyStates::ChangedKeys() const
{
    std::vector<pugi::xml_node> changed;
    const pugi::xpath_node_set keys = m_document.Document().select_nodes("//key");
    for (const pugi::xpath_node& node : keys)
        if (m_document.HasAttribute(node.node(), kPchanged))
            changed.push_back(node.node());
    return changed;
}

KeyStates::Outcome KeyStates::SaveKeyToHost(cProfile& profile, const QString& strName, const QString& strOldName,
                                            const QString& strFile, const QString& strSection, const QString& strValue,
                                            const QString& strIniState, const QString& strCurrentState,
                                            const HostFilePair& pair, QStringList& errors)
{
    m_window.ProgressIncrease();
    const QString& cur = strCurrentState;
    const QString& ini = strIniState;
    const bool noChange = cur == QLatin1String("1") || cur == QLatin1String("2");
    if (noChange || (cur == QLatin1String("4") && ini == QLatin1String("2") && strOldName.isEmpty()))
        return {true, noChange ? QString() : QStringLiteral("2")};
    const QString file = IsWincmd(strFile) ? pair.Wincmd : pair.Wcxftp;
    const QString section = DataDocument::ResolveSectionName(strSection);
    // Nowhere to write: the key stays changed and the user hears of it.
    if (file.isEmpty() || section.isEmpty()) {
        const QString why = file.isEmpty() ? QStringLiteral("%1: no file is open for [%2] %3")
                                                 .arg(strFile, strSection, strName)
                                           : QStringLiteral("%1: the section of this screen resolution is not known "
                                                            "for %2")
                                                 .arg(file, strName);
        if (!errors.contains(why))
            errors << why;
        return {false, QString()};
    }
    const QString prefixed = CommentString + strName;
    bool written = true;
    const auto remove = [&](const QString& name) {
        const platform::Result<> done = profile.DeleteValue(section, name, file);
        Note(errors, done);
        written = written && done;
    };
    const auto write = [&](const QString& name) {
        // A key that reads as the value already keeps its line's bytes.
        const platform::Result<> done = profile.WriteValueIfChanged(section, name, strValue, file);
        Note(errors, done);
        written = written && done;
    };
    QString state;
    if (!strOldName.isEmpty()) {
        // Renamed from a key the file holds: the old name goes first, then
        // the key is written as its current state asks.
        remove(strOldName);
        if (cur == QLatin1String("4")) {
            state = QStringLiteral("2");
        } else if (cur == QLatin1String("6")) {
            write(prefixed);
            state = QStringLiteral("6");
        } else {
            write(strName);
            state = kOne;
        }
    } else if (cur == QLatin1String("4")) {
        remove(ini == QLatin1String("6") ? prefixed : strName);
        state = QStringLiteral("2");
    } else if (cur == QLatin1String("5") || cur == QLatin1String("7")) {
        if (cur == QLatin1String("5") && ini == QLatin1String("6"))
            remove(prefixed);
        write(strName);
        state = kOne;
    } else if (cur == QLatin1String("6")) {
        if (ini == kOne)
            remove(strName);
        write(prefixed);
        state = QStringLiteral("6");
    } else {
        return {true, QString()};
    }
    return {written, state};
}

void KeyStates::TakeFileValue(pugi::xml_node key, bool blnPresent, const QString& strValue)
{
    DataDocument& doc = m_document;
    const QString state = blnPresent ? kOne : QStringLiteral("2");
    doc.SetAttributeValue(key, kPistate, state);
    doc.SetAttributeValue(key, kPcstate, state);
    doc.SetAttributeValue(key, kPvalue, blnPresent ? strValue : QString());
    doc.SetAttributeValue(key, kPicon,
                          QString::number(GetCorrectIcon(doc.GetAttributeValue(key, kDefault), !blnPresent)));
    doc.SetAttributeValue(key, kPcolor, blnPresent ? ActiveColor(key) : Inactive());
    for (const pugi::xml_node& other : doc.FindKeyElements(doc.GetAttributeValue(key, kFile),
                                                           doc.GetAttributeValue(key, kSectionAttr),
                                                           doc.GetAttributeValue(key, kName))) {
        if (other == key || doc.HasAttribute(other, kPchanged))
            continue;
        doc.SetAttributeValue(other, kPistate, state);
        doc.SetAttributeValue(other, kPcstate, state);
        doc.SetAttributeValue(other, kPvalue, doc.GetAttributeValue(key, kPvalue));
        doc.SetAttributeValue(other, kPicon, doc.GetAttributeValue(key, kPicon));
        doc.SetAttributeValue(other, kPcolor, doc.GetAttributeValue(key, kPcolor));
    }
}

platform::Result<> KeyStates::SaveChangedKeys(const HostFilePair& pair)
{
    DataDocument& doc = m_document;
    cProfile& profile = ProgramProfile();
    // Earlier writes of the run reach the disk first, so a failure of this
    // save is its own.
    if (platform::Result<> earlier = profile.Flush(); !earlier)
        return earlier;
    m_tookFileValues = false;
    const std::vector<pugi::xml_node> changed = ChangedKeys();
    const std::vector<DataDocument::QueuedDeletion> queue = doc.DeletionQueue();
    m_window.ProgressStart(GetResourceString(3251), int(changed.size() + queue.size()));
    QStringList errors;
    // The queued deletions first: a regenerated category's old keys go
    // before its new values are written.
    std::vector<bool> queueDone(queue.size(), false);
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const DataDocument::QueuedDeletion& q = queue[i];
        queueDone[i] = SaveKeyToHost(profile, q.Name, QString(), q.File, q.Section, QString(), q.IniState,
                                     q.CurrentState, pair, errors)
                           .Written;
    }
    // Redirection keys before the others, so that the others follow the
    // new redirection.
    std::vector<pugi::xml_node> ordered;
    for (const bool redirection : {true, false})
        for (const pugi::xml_node& key : changed)
            if (IsRedirectionKey(doc.GetAttributeValue(key, kName)) == redirection)
                ordered.push_back(key);
    // A key set or deleted since its file was read is a key-value unit of
    // the section writer, checked against what another program did to the
    // file meanwhile. Its group is the section (file and section) it goes to.
    struct Group {
        QString File, Section;
        QStringList OldLines, NewLines;
        QSet<QString> Names; // folded
        std::size_t Index = 0;
    };
    std::vector<Group> groups;
    QHash<QString, std::size_t> groupAt; // folded "file\nsection"
    std::vector<int> groupOf(ordered.size(), -1);
    // A new redirection moves sections to other files than the ones read:
    // such a save writes key by key, as it asks.
    const bool redirected = !ordered.empty() && IsRedirectionKey(doc.GetAttributeValue(ordered.front(), kName));
    for (std::size_t i = 0; i < ordered.size() && !redirected; ++i) {
        const pugi::xml_node& key = ordered[i];
        const DataDocument::ReadValue* read = doc.KeyAsRead(key);
        const QString name = doc.GetAttributeValue(key, kName);
        const QString cur = doc.GetAttributeValue(key, kPcstate);
        const QString ini = doc.GetAttributeValue(key, kPistate);
        if (!read || !doc.OldName(key).isEmpty() || IsRedirectionKey(name) ||
            (cur != QLatin1String("5") && cur != QLatin1String("4")) || (ini != kOne && ini != QLatin1String("2")))
            continue;
        const QString file = IsWincmd(doc.GetAttributeValue(key, kFile)) ? pair.Wincmd : pair.Wcxftp;
        const QString section = DataDocument::ResolveSectionName(doc.GetAttributeValue(key, kSectionAttr));
        if (file.isEmpty() || section.isEmpty())
            continue;
        const QString where = (file + QLatin1Char('\n') + section).toCaseFolded();
        auto found = groupAt.constFind(where);
        if (found == groupAt.constEnd()) {
            found = groupAt.insert(where, groups.size());
            groups.push_back({file, section, {}, {}, {}, 0});
        }
        Group& group = groups[*found];
        groupOf[i] = int(*found);
        // Another element of the same key holds the same value: one unit.
        const QString folded = name.toCaseFolded();
        if (group.Names.contains(folded))
            continue;
        group.Names.insert(folded);
        if (read->Present)
            group.OldLines << name + QLatin1Char('=') + read->Value;
        if (cur == QLatin1String("5"))
            group.NewLines << name + QLatin1Char('=') + doc.GetAttributeValue(key, kPvalue);
    }
    std::vector<Outcome> outcomes(ordered.size());
    const auto oldPath = [&](std::size_t i) {
        const pugi::xml_node& key = ordered[i];
        outcomes[i] = SaveKeyToHost(profile, doc.GetAttributeValue(key, kName), doc.OldName(key),
                                    doc.GetAttributeValue(key, kFile), doc.GetAttributeValue(key, kSectionAttr),
                                    doc.GetAttributeValue(key, kPvalue), doc.GetAttributeValue(key, kPistate),
                                    doc.GetAttributeValue(key, kPcstate), pair, errors);
    };
    std::size_t next = 0;
    for (; next < ordered.size() && IsRedirectionKey(doc.GetAttributeValue(ordered[next], kName)); ++next)
        oldPath(next);
    // One writer for the save: one question for all its clashes. A file
    // that refuses a write does not hold back the others: they are
    // committed again without it, under the answer already given.
    bool asked = false;
    ClashAnswer given = ClashAnswer::Cancel;
    const ClashQuestion ask = [&](const SectionClash& clash) {
        if (!asked) {
            given = m_ask ? m_ask(clash) : ClashAnswer::Cancel;
            asked = true;
        }
        return given;
    };
    std::vector<std::unique_ptr<cSectionWriter>> writers;
    std::vector<int> writerOf(groups.size(), -1); // -1: not written
    std::vector<std::size_t> pending(groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g)
        pending[g] = g;
    while (!pending.empty()) {
        writers.push_back(std::make_unique<cSectionWriter>(profile, ask));
        cSectionWriter& writer = *writers.back();
        for (const std::size_t g : pending)
            groups[g].Index = writer.Add(groups[g].Section, groups[g].OldLines, groups[g].NewLines, groups[g].File);
        const platform::Result<SectionWriteOutcome> committed = writer.Commit();
        if (committed && *committed == SectionWriteOutcome::Cancelled) {
            profile.Discard();
            m_window.ProgressFinish();
            return platform::Result<>::failure(QString());
        }
        if (committed) {
            for (const std::size_t g : pending)
                writerOf[g] = int(writers.size()) - 1;
            break;
        }
        if (!errors.contains(committed.error()))
            errors << committed.error();
        std::vector<std::size_t> left;
        for (const std::size_t g : pending)
            if (!committed.error().contains(groups[g].File, Qt::CaseInsensitive))
                left.push_back(g);
        if (left.size() == pending.size())
            break;
        pending = std::move(left);
    }
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        if (groupOf[i] < 0) {
            if (i >= next)
                oldPath(i);
            continue;
        }
        m_window.ProgressIncrease();
        const bool set = doc.GetAttributeValue(ordered[i], kPcstate) == QLatin1String("5");
        outcomes[i] = {true, set ? kOne : QStringLiteral("2")};
    }
    // Nothing counts as written before it is on disk. A failed flush leaves
    // every key of this save changed: saving again repeats writes that
    // reach the same lines.
    const platform::Result<> flushed = profile.Flush();
    Note(errors, flushed);
    if (flushed) {
        std::vector<DataDocument::QueuedDeletion> left;
        for (std::size_t i = 0; i < queue.size(); ++i)
            if (!queueDone[i])
                left.push_back(queue[i]);
        doc.ReplaceDeletionQueue(std::move(left));
        // The sections the file holds other than Tamrel gave them, as they are now.
        // After a refused write, a key counts as written only where its file holds it as given.
        std::vector<QStringList> reread(groups.size());
        std::vector<bool> differs(groups.size(), false);
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const bool committed = writerOf[g] >= 0;
            if (!committed || writers[std::size_t(writerOf[g])]->FileDiffers(groups[g].Index)) {
                differs[g] = committed;
                reread[g] = profile.SectionLines(groups[g].Section, groups[g].File);
            }
        }
        const auto fileValue = [&](const pugi::xml_node& key, const QStringList& lines, QString& value) {
            const QString name = doc.GetAttributeValue(key, kName);
            for (const QString& line : lines) {
                QStringView lineName, lineValue;
                if (SplitLine(line, lineName, lineValue) && lineName.compare(name, Qt::CaseInsensitive) == 0) {
                    value = lineValue.toString();
                    return true;
                }
            }
            value.clear();
            return false;
        };
        for (std::size_t i = 0; i < ordered.size(); ++i) {
            if (groupOf[i] >= 0 && writerOf[std::size_t(groupOf[i])] < 0) {
                QString value;
                const bool present = fileValue(ordered[i], reread[std::size_t(groupOf[i])], value);
                const bool set = outcomes[i].NewState == kOne;
                outcomes[i].Written = present == set && (!set || value == doc.GetAttributeValue(ordered[i], kPvalue));
            }
            if (!outcomes[i].Written)
                continue;
            const pugi::xml_node& key = ordered[i];
            if (!outcomes[i].NewState.isEmpty()) {
                doc.SetAttributeValue(key, kPistate, outcomes[i].NewState);
                doc.SetAttributeValue(key, kPcstate, outcomes[i].NewState);
            }
            doc.SetOldName(key, QString());
            doc.RemoveAttribute(key, kPchanged);
            if (groupOf[i] < 0) {
                // Its next edit remembers what this save left.
                doc.ForgetKeyAsRead(key);
                continue;
            }
            bool present = outcomes[i].NewState == kOne;
            QString value = present ? doc.GetAttributeValue(key, kPvalue) : QString();
            if (differs[std::size_t(groupOf[i])]) {
                present = fileValue(key, reread[std::size_t(groupOf[i])], value);
                TakeFileValue(key, present, value);
                m_tookFileValues = true;
            }
            doc.SetKeyAsRead(key, present, value);
        }
    }
    m_window.ProgressFinish();
    return Collected(errors);
}

// ---- Export ----------------------------------------------------------------------------------

void KeyStates::ExportKey(cProfile& profile, const pugi::xml_node& key, const HostFilePair& target,
                          QStringList& errors)
{
    m_window.ProgressIncrease();
    const DataDocument& doc = m_document;
    const QString file = IsWincmd(doc.GetAttributeValue(key, kFile)) ? target.Wincmd : target.Wcxftp;
    const QString section = DataDocument::ResolveSectionName(doc.GetAttributeValue(key, kSectionAttr));
    if (file.isEmpty() || section.isEmpty())
        return;
    const QString name = doc.GetAttributeValue(key, kName);
    const QString prefixed = CommentString + name;
    const QString value = doc.GetAttributeValue(key, kPvalue);
    const QString state = doc.GetAttributeValue(key, kPcstate);
    // A key the target already holds with the value keeps its line's bytes.
    if (state == QLatin1String("2") || state == QLatin1String("4")) {
        Note(errors, profile.DeleteValue(section, prefixed, file));
        Note(errors, profile.DeleteValue(section, name, file));
    } else if (state == QLatin1String("6")) {
        Note(errors, profile.DeleteValue(section, name, file));
        Note(errors, profile.WriteValueIfChanged(section, prefixed, value, file));
    } else if (state == kOne || state == QLatin1String("5") || state == QLatin1String("7")) {
        Note(errors, profile.DeleteValue(section, prefixed, file));
        Note(errors, profile.WriteValueIfChanged(section, name, value, file));
    }
}

platform::Result<> KeyStates::Export(const std::vector<TransferNode>& nodes, const HostFilePair& target,
                                     const TransferOptions& options)
{
    DataDocument& doc = m_document;
    cProfile& profile = ProgramProfile();
    if (platform::Result<> earlier = profile.Flush(); !earlier)
        return earlier;
    UseInstallDirOfIni(target.Wincmd);
    QStringList errors;
    std::vector<pugi::xml_node> redirection, ordinary;
    for (const TransferNode& node : nodes) {
        if (!node.Checked)
            continue;
        const pugi::xml_node element = doc.GetXmlNodeByID(node.Key);
        if (!element)
            continue;
        if (node.Key.startsWith(QLatin1Char('c')) && options.Active) {
            const QString file = IsWincmd(doc.GetAttributeValue(element, kFile)) ? target.Wincmd : target.Wcxftp;
            if (!file.isEmpty())
                Note(errors, profile.DeleteSection(doc.GetAttributeValue(element, kSectionAttr), file));
        }
        for (pugi::xml_node key = element.child("key"); key; key = key.next_sibling("key")) {
            const QString state = doc.GetAttributeValue(key, kPcstate);
            const bool active = state == kOne || state == QLatin1String("5") || state == QLatin1String("7");
            const bool inactive = state == QLatin1String("2") || state == QLatin1String("4") || state == QLatin1String("6");
            if ((active && !options.Active) || (inactive && !options.Inactive) || (!active && !inactive))
                continue;
            (IsRedirectionKey(doc.GetAttributeValue(key, kName)) ? redirection : ordinary).push_back(key);
        }
    }
    const bool withRedirection = !options.ExcludeRedirection;
    m_window.ProgressStart(GetResourceString(3253), int((withRedirection ? redirection.size() : 0) + ordinary.size()));
    if (withRedirection)
        for (const pugi::xml_node& key : redirection)
            ExportKey(profile, key, target, errors);
    for (const pugi::xml_node& key : ordinary)
        ExportKey(profile, key, target, errors);
    Note(errors, profile.Flush());
    m_window.ProgressFinish();
    RestoreCommanderPath();
    return Collected(errors);
}

// ---- Import ----------------------------------------------------------------------------------

platform::Result<> KeyStates::Import(std::vector<TransferNode>& nodes, const HostFilePair& source,
                                     const TransferOptions& options)
{
    DataDocument& doc = m_document;
    // A missing source would read as empty and mark every key for deletion.
    for (const QString& path : {source.Wincmd, source.Wcxftp})
        if (!path.isEmpty() && !FileExists(path))
            return platform::Result<>::failure(GetResourceString(3021) + QLatin1Char(' ') + path +
                                               QStringLiteral("\r\n\r\n") + GetResourceString(3022));
    cIniCache wincmd, wcxftp;
    UseInstallDirOfIni(source.Wincmd);
    if (!source.Wincmd.isEmpty())
        wincmd.Read(source.Wincmd);
    if (!source.Wcxftp.isEmpty())
        wcxftp.Read(source.Wcxftp);

    bool regenerated[4] = {false, false, false, false};
    const auto placeholderOf = [&](const pugi::xml_node& templ) {
        return PlaceholderIndex(doc.GetAttributeValue(templ, kName));
    };
    // A placeholder template made anew replaces its old categories: those
    // the dialog did not tick leave without a deletion (the import puts
    // nothing in their place to delete for), so the tree holds no copies.
    const auto regenerate = [&](pugi::xml_node templ) {
        const QString templId = doc.GetAttributeValue(templ, kPid);
        std::vector<pugi::xml_node> old;
        for (pugi::xml_node child = templ.parent().first_child(); child; child = child.next_sibling())
            if (doc.HasAttribute(child, kPtemp) && doc.GetAttributeValue(child, kPsid) == templId)
                old.push_back(child);
        for (const pugi::xml_node& category : old)
            doc.RemoveElement(category);
        doc.ExpandSectionTemplate(templ, wincmd, wcxftp);
    };
    // With active keys off nothing new would be written for a retired
    // category's keys, so none is retired.
    if (options.Active) {
        // First pass: the ticked generated categories.
        for (TransferNode& node : nodes) {
            if (!node.Checked || !node.Key.startsWith(QLatin1Char('c')))
                continue;
            const pugi::xml_node category = doc.GetXmlNodeByID(node.Key);
            if (!category) { // gone with an earlier regeneration of its kind
                node.Checked = false;
                continue;
            }
            const pugi::xml_node templ = doc.GetXmlNodeByID(doc.GetAttributeValue(category, kPsid));
            if (!templ)
                continue;
            doc.QueueCategoryKeysForDeletion(category);
            const int kind = placeholderOf(templ);
            if (kind >= 0) {
                node.Checked = false;
                if (!regenerated[kind]) {
                    if (kind == 3 && node.Parent >= 0)
                        nodes[std::size_t(node.Parent)].Checked = false;
                    regenerated[kind] = true;
                    regenerate(templ);
                }
            } else {
                node.Key = doc.AddGeneratedCategory(doc.ReadTemplateFields(templ), templ, kOne, wincmd, wcxftp);
            }
        }
        // Second pass: placeholder templates inside ticked categories.
        if (!(regenerated[0] && regenerated[1] && regenerated[2] && regenerated[3]))
            for (const TransferNode& node : nodes) {
                if (!node.Checked)
                    continue;
                const pugi::xml_node element = doc.GetXmlNodeByID(node.Key);
                std::vector<pugi::xml_node> templates;
                for (pugi::xml_node templ = element.child("section"); templ; templ = templ.next_sibling("section"))
                    templates.push_back(templ);
                for (const pugi::xml_node& templ : templates) {
                    const int kind = placeholderOf(templ);
                    if (kind >= 0 && !regenerated[kind]) {
                        regenerated[kind] = true;
                        regenerate(templ);
                    }
                }
            }
    }
    // The keys to import, in this order.
    std::vector<pugi::xml_node> keys;
    const auto collect = [&](const pugi::xml_node& element) {
        for (pugi::xml_node key = element.child("key"); key; key = key.next_sibling("key"))
            keys.push_back(key);
    };
    if (regenerated[0] || regenerated[1] || regenerated[2] || regenerated[3]) {
        const pugi::xpath_node_set categories = doc.Document().select_nodes("//category");
        for (const pugi::xpath_node& found : categories) {
            const pugi::xml_node category = found.node();
            if (doc.HasAttribute(category, kPtemp) &&
                placeholderOf(doc.GetXmlNodeByID(doc.GetAttributeValue(category, kPsid))) >= 0)
                collect(category);
        }
    }
    for (const TransferNode& node : nodes)
        if (node.Checked)
            collect(doc.GetXmlNodeByID(node.Key));

    m_window.ProgressStart(GetResourceString(3252), int(std::lround(double(keys.size()) / 100.0)));
    std::size_t count = 0;
    for (const pugi::xml_node& key : keys) {
        if (++count % 100 == 0)
            m_window.ProgressIncrease();
        const QString file = doc.GetAttributeValue(key, kFile);
        // A file left out of the pair is not imported.
        if ((IsWincmd(file) ? source.Wincmd : source.Wcxftp).isEmpty())
            continue;
        const QString state = doc.GetAttributeValue(key, kPcstate);
        bool wanted;
        if (IsRedirectionKey(doc.GetAttributeValue(key, kName)))
            wanted = !options.ExcludeRedirection;
        else if (state == QLatin1String("2") || state == QLatin1String("4") || state == QLatin1String("6"))
            wanted = options.Inactive;
        else if (state == kOne || state == QLatin1String("5") || state == QLatin1String("7"))
            wanted = options.Active;
        else
            wanted = false;
        if (!wanted)
            continue;
        const cIniKey* found = (IsWincmd(file) ? wincmd : wcxftp)
                                   .GetKey(DataDocument::ResolveSectionName(doc.GetAttributeValue(key, kSectionAttr)),
                                           doc.GetAttributeValue(key, kName));
        const QString defaultValue = doc.GetAttributeValue(key, kDefault);
        doc.SetAttributeValue(key, kPcolor, ActiveColor(key));
        doc.SetAttributeValue(key, kPchanged, kOne);
        doc.SetAttributeValue(key, kPistate, kOne);
        doc.SetAttributeValue(key, kPcstate, QStringLiteral("5"));
        if (!found) {
            doc.SetAttributeValue(key, kPcolor, Inactive());
            doc.SetAttributeValue(key, kPcstate, QStringLiteral("4"));
            doc.SetAttributeValue(key, kPvalue, DataNotFoundString);
            doc.SetAttributeValue(key, kPicon, QString::number(GetCorrectIcon(defaultValue, true)));
        } else if (found->Commented) {
            doc.SetAttributeValue(key, kPicon, QStringLiteral("4"));
            doc.SetAttributeValue(key, kPcolor, Inactive());
            doc.SetAttributeValue(key, kPcstate, QStringLiteral("6"));
            doc.SetAttributeValue(key, kPvalue, found->Value);
        } else {
            doc.SetAttributeValue(key, kPicon, QString::number(GetCorrectIcon(defaultValue, false)));
            doc.SetAttributeValue(key, kPvalue, found->Value);
        }
    }
    doc.RefreshKeyElements();
    m_window.ProgressFinish();
    RestoreCommanderPath();
    return {};
}

} // namespace tamrel
