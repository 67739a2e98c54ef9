// The window's rows and tree items as lines of Tamrel's script language on
// the clipboard, and the report of a data-file key whose definition lacks a
// field.
#include "tamrel/frmMain.h"

#include "common/globals.h"
#include "common/mLanguage.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"
#include "tamrel/mProgramSettings.h"

#include <QAction>
#include <QApplication>

namespace tamrel {

namespace {

// A "\" that belongs to a name, and an "=", as the script reader takes them back.
const QString kBackslashToken = QStringLiteral("[OrvaneTCEditors0x5C]");
// Neither token contains "\" or "=", so text that has been escaped once is not altered by the
// other replacement.
const QString kEqualsToken = QStringLiteral("[OrvaneTCEditors0x3D]");

// Only "\".
QString EscapeBackslash(QString text)
{
    // The parameter is a copy, so replacing in place leaves the caller's string alone.
    return text.replace(QLatin1Char('\\'), kBackslashToken);
}

// "\" and then "=".
QString EscapeBoth(const QString& text)
{
    // A section named a\b=c comes out as a[OrvaneTCEditors0x5C]b[OrvaneTCEditors0x3D]c, which
    // leaves the path's own "\" and "=" as the only bare ones around it.
    return EscapeBackslash(text).replace(QLatin1Char('='), kEqualsToken);
}

bool Same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

namespace {

// What a key's script path is made of, as the document holds it.
struct ScriptKey {
    QString File, Section, Name, Value;
};

// Returns the raw fields; escaping is left to the callers, because section and name are escaped
// differently.
ScriptKey ReadScriptKey(const DataDocument& doc, const pugi::xml_node& key)
{
    ScriptKey k;
    k.File = doc.GetAttributeValue(key, QStringLiteral("file"));
    k.Section = doc.GetAttributeValue(key, QStringLiteral("section"));
    k.Name = doc.GetAttributeValue(key, QStringLiteral("name"));
    // An absent key has no value to give.
    k.Value = doc.GetAttributeValue(key, QStringLiteral("pvalue"));
    // The marker is cut out wherever it occurs, in any letter case, so an absent key ends as
    // "path=" with nothing after the sign.
    k.Value.replace(DataNotFoundString, QString(), Qt::CaseInsensitive);
    return k;
}

// The section element a generated category was made from.
pugi::xml_node TemplateOf(const DataDocument& doc, const QString& strCategoryId)
{
    // Two lookups: the row's id finds the generated category, and that element's psid finds the
    // section. Callers must test the result, since a null node comes back when the category is not
    // in the document.
    const pugi::xml_node category = doc.GetXmlNodeByID(strCategoryId);
    if (!category)
        return {};
    return doc.GetXmlNodeByID(doc.GetAttributeValue(category, QStringLiteral("psid")));
}

} // namespace

// The first letter of the id picks the form: "c" gives file\section, "d" gives
// file\section\name=value. Any other id, or an element that is not found, leaves strWord alone on
// the clipboard. No space is added after strWord, so the caller has to include one.
void frmMain::CopyItemAsScriptText(const QString& strId, const QString& strWord)
{
    platform::ui::clearClipboard();
    QString path;
    if (m_Document && strId.startsWith(QLatin1Char('c'))) {
        if (const pugi::xml_node section = TemplateOf(*m_Document, strId))
            path = m_Document->GetAttributeValue(section, QStringLiteral("file")) + QLatin1Char('\\') +
                   EscapeBoth(m_Document->GetAttributeValue(section, QStringLiteral("name")));
    } else if (m_Document && strId.startsWith(QLatin1Char('d'))) {
        if (const pugi::xml_node key = m_Document->GetXmlNodeByID(strId)) {
            const ScriptKey k = ReadScriptKey(*m_Document, key);
            // File and value go in unescaped; the first bare "\" ends the file part.
            path = k.File + QLatin1Char('\\') + EscapeBoth(k.Section) + QLatin1Char('\\') + EscapeBackslash(k.Name) +
                   QLatin1Char('=') + k.Value;
        }
    }
    platform::ui::setClipboardText(strWord + path);
}

// Builds one line per row. With blnValueForm, categories give "Import file\section" and keys give
// "Set file\section\name=value"; without it both become "Delete" lines that carry no value.
void frmMain::CopyListAsScript(bool blnValueForm)
{
    platform::ui::clearClipboard();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString text;
    const QString lineEnd = QStringLiteral("\r\n");
    for (const platform::ui::Item& row : ListView1->items()) {
        const QString id = row->key();
        // Leaves the loop rather than the method, so the wait cursor is still restored below.
        if (!m_Document)
            break;
        if (id.startsWith(QLatin1Char('c'))) {
            const pugi::xml_node section = TemplateOf(*m_Document, id);
            // A row whose element can't be found is passed over and adds no empty line.
            if (!section)
                continue;
            const QString file = m_Document->GetAttributeValue(section, QStringLiteral("file"));
            const QString name = m_Document->GetAttributeValue(section, QStringLiteral("name"));
            text += blnValueForm ? QStringLiteral("Import ") + file + QLatin1Char('\\') + EscapeBoth(name)
                                 : QStringLiteral("Delete ") + file + QLatin1Char('\\') + EscapeBackslash(name);
            text += lineEnd;
        } else if (id.startsWith(QLatin1Char('d'))) {
            const pugi::xml_node key = m_Document->GetXmlNodeByID(id);
            if (!key)
                continue;
            const ScriptKey k = ReadScriptKey(*m_Document, key);
            const QString path = k.File + QLatin1Char('\\') + EscapeBoth(k.Section) + QLatin1Char('\\') + EscapeBackslash(k.Name);
            text += blnValueForm ? QStringLiteral("Set ") + path + QLatin1Char('=') + k.Value : QStringLiteral("Delete ") + path;
            text += lineEnd;
        }
    }
    // Every line, the last included, ends in CR LF. If no row gave a line, the text set here is
    // empty.
    platform::ui::setClipboardText(text);
    // Qt stacks override cursors, so the one set above needs exactly this one restore; a return
    // added in between would leave the wait cursor showing.
    QApplication::restoreOverrideCursor();
}

// Looks only at a selected "d" row whose key has an empty psid. Each field that fails its test
// adds one line; if there are any, they are shown in a message and ModifyDataKeyDefinition is
// called once the message closes.
void frmMain::ReportMissingKeyFields()
{
    // 1.
    if (!m_Document || !mlvSelectedItem || !mlvSelectedItem->isValid() || !mlvSelectedItem->key().startsWith(QLatin1Char('d')) ||
        !m_CurrentKey || !m_Document->GetAttributeValue(m_CurrentKey, QStringLiteral("psid")).isEmpty())
        return;
    // 2.
    const QString name = m_Document->GetAttributeValue(m_CurrentKey, QStringLiteral("name"));
    const QString file = m_Document->GetAttributeValue(m_CurrentKey, QStringLiteral("file"));
    const QString section = m_Document->GetAttributeValue(m_CurrentKey, QStringLiteral("section"));
    QString lines;
    if (name.trimmed().isEmpty())
        lines += QStringLiteral("name=\"\"\r\n");
    // Any file other than these two counts as a failure, an empty one too. The line shows the name
    // that was found, so "other.ini" is reported as file="other.ini".
    if (!Same(file, QStringLiteral("Wcx_ftp.ini")) && !Same(file, QStringLiteral("Wincmd.ini")))
        lines += QStringLiteral("file=\"") + file + QStringLiteral("\"\r\n");
    if (section.trimmed().isEmpty())
        lines += QStringLiteral("section=\"\"\r\n");
    // 3.
    if (lines.isEmpty())
        return;
    // 4.
    platform::ui::msgBox(GetResourceString(3142) + QStringLiteral("\r\n") + GetResourceString(3143) + QStringLiteral("\r\n\r\n") + lines,
                         platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical);
    // 5.
    ModifyDataKeyDefinition();
}

} // namespace tamrel
