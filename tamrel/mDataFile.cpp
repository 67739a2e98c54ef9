#include "tamrel/mDataFile.h"

#include "common/NumberText.h"
#include "common/ProgramServices.h"
#include "common/globals.h"
#include "common/mHostRestart.h"
#include "common/mLanguage.h"
#include "platform/core/fileio.h"
#include "platform/ui/responder.h"
#include "tamrel/cIniCache.h"
#include "tamrel/mProgramSettings.h"

#include <cstring>
#include <functional>
#include <string_view>

namespace tamrel {

namespace {

// pugixml's safe defaults (no DTD, predefined entities and character
// references only) plus everything that lets the text be written back as read.
// As a fragment, so that the line ends between the declaration, comments and
// the root are kept too; CheckSingleRoot asks what a document asks.
constexpr unsigned kParseOptions = (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_comments |
                                   pugi::parse_declaration | pugi::parse_ws_pcdata | pugi::parse_pi |
                                   pugi::parse_doctype | pugi::parse_fragment;
// Written as read: no indentation added, the document's own declaration.
constexpr unsigned kSaveOptions = pugi::format_raw | pugi::format_no_declaration;

const char* const kRunTimeKeyAttributes[] = {"pvalue", "pistate", "pcstate", "picon", "pcolor", "pchanged"};

QString Q(const char* text)
{
    return QString::fromUtf8(text);
}

std::string U(const QString& text)
{
    return text.toStdString();
}

bool Same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString PathKey(const QString& file, const QString& section, const QString& name)
{
    return (file + QLatin1Char('\n') + section + QLatin1Char('\n') + name).toCaseFolded();
}

// Every element below the node (not the node itself) in document order.
template <class F>
void ForEachElement(const pugi::xml_node& node, F&& f)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        f(child);
        ForEachElement(child, f);
    }
}

// Removes every element with a ptemp attribute, the last in document order first.
void RemovePtempElements(pugi::xml_node root, const std::function<void(const pugi::xml_node&)>& before)
{
    std::vector<pugi::xml_node> generated;
    ForEachElement(root, [&](const pugi::xml_node& e) {
        if (e.attribute("ptemp"))
            generated.push_back(e);
    });
    for (auto it = generated.rbegin(); it != generated.rend(); ++it) {
        if (before)
            before(*it);
        it->parent().remove_child(*it);
    }
}

class ByteWriter : public pugi::xml_writer {
public:
    void write(const void* data, size_t size) override { bytes.append(static_cast<const char*>(data), qsizetype(size)); }
    QByteArray bytes;
};

QString Title()
{
    return LinkedProgram ? LinkedProgram->ProgramTitle() : QString();
}

// Line (from 1) and position in the line (from 1, in characters) of a byte
// offset of UTF-8 text.
std::pair<int, int> LineAndPosition(const QByteArray& utf8, qsizetype offset)
{
    offset = qBound<qsizetype>(0, offset, utf8.size());
    int line = 1;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < offset; ++i) {
        const char c = utf8.at(i);
        if (c == '\n' || (c == '\r' && (i + 1 >= utf8.size() || utf8.at(i + 1) != '\n'))) {
            ++line;
            lineStart = i + 1;
        }
    }
    return {line, int(QString::fromUtf8(utf8.mid(lineStart, offset - lineStart)).size()) + 1};
}

// A document holds one element at its top, and nothing but markup and
// blanks besides. Gives the offset and the reason of a fault.
std::optional<std::pair<std::ptrdiff_t, QString>> CheckSingleRoot(const pugi::xml_document& doc)
{
    bool rootSeen = false;
    for (pugi::xml_node node = doc.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_element) {
            if (rootSeen)
                return std::pair{node.offset_debug(), QStringLiteral("Only one top level element is allowed")};
            rootSeen = true;
        } else if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            const std::string_view text = node.value();
            const size_t first = text.find_first_not_of(" \t\r\n");
            if (first != std::string_view::npos)
                return std::pair{node.offset_debug() + std::ptrdiff_t(first),
                                 QStringLiteral("Text is not allowed outside the root element")};
        }
    }
    if (!rootSeen)
        return std::pair{std::ptrdiff_t(0), QStringLiteral("No document element found")};
    return std::nullopt;
}

} // namespace

int GetCorrectIcon(const QString& strValue, bool blnGhosted)
{
    const std::optional<double> number = LeadingNumber(strValue);
    const bool isNumber = strValue == QStringLiteral("0") || (number && *number != 0.0);
    return (isNumber ? 5 : 6) + (blnGhosted ? 2 : 0);
}

DataDocument::DataDocument(DataFileWindow& window)
    : m_window(window)
    , m_doc(std::make_unique<pugi::xml_document>())
{
}

DataDocument::~DataDocument() = default;

// ---- Loading -------------------------------------------------------------------

void DataDocument::ShowLoadError(int lngLine, int lngPosition, const QString& strReason) const
{
    const QString text = InsertText(InsertNumber(InsertNumber(GetResourceString(3149), lngLine), lngPosition), strReason);
    platform::ui::msgBox(text, platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical, 1, Title());
}

bool DataDocument::LoadDataFile(const QString& strPath)
{
    const platform::Result<QByteArray> bytes = platform::readFile(strPath);
    if (!bytes) {
        ShowLoadError(0, 0, bytes.error());
        return false;
    }
    auto doc = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result parsed =
        doc->load_buffer(bytes->constData(), size_t(bytes->size()), kParseOptions, pugi::encoding_auto);
    std::optional<std::pair<std::ptrdiff_t, QString>> fault;
    if (!parsed)
        fault = std::pair{parsed.offset, Q(parsed.description())};
    else
        fault = CheckSingleRoot(*doc);
    if (fault) {
        // The offset counts in the parser's UTF-8 text, which is the file's
        // own bytes only when the file is UTF-8.
        QByteArray utf8 = *bytes;
        if (parsed.encoding == pugi::encoding_latin1)
            utf8 = QString::fromLatin1(*bytes).toUtf8();
        else if (parsed.encoding == pugi::encoding_utf16_le || parsed.encoding == pugi::encoding_utf16_be ||
                 parsed.encoding == pugi::encoding_utf16)
            utf8 = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes->constData()), bytes->size() / 2).toUtf8();
        const auto [line, position] = LineAndPosition(utf8, qsizetype(qMax<std::ptrdiff_t>(0, fault->first)));
        ShowLoadError(line, position, fault->second);
        return false;
    }
    QString root = Q(doc->document_element().name());
    root = root.mid(root.indexOf(QLatin1Char(':')) + 1);
    if (!Same(root, Q(RootName))) {
        ShowLoadError(1, 1, QStringLiteral("The root element <") + root + QStringLiteral("> is invalid, it must be <") +
                                Q(RootName) + QStringLiteral(">"));
        return false;
    }

    m_doc = std::move(doc);
    m_encoding = parsed.encoding;
    m_bom = bytes->startsWith("\xEF\xBB\xBF") || bytes->startsWith("\xFF\xFE") || bytes->startsWith("\xFE\xFF");
    m_byId.clear();
    m_keys.clear();
    m_byPath.clear();
    m_byPathStale = true;
    AssignRunTimeIds();
    ReadHostValues();
    m_window.BuildCategoryTree();
    return true;
}

void DataDocument::AssignRunTimeIds()
{
    static const std::pair<const char*, const char*> kinds[] = {
        {"main_category", "a"}, {"category", "b"}, {"section", "f"}, {"key", "d"}, {"separator", "e"}};
    for (const auto& [name, letter] : kinds) {
        ForEachElement(*m_doc, [&](const pugi::xml_node& e) {
            if (std::strcmp(e.name(), name) == 0)
                SetAttributeValue(e, QStringLiteral("pid"), NewRunTimeId(Q(letter)));
        });
    }
    // Elements of other names may carry a pid of their own; the first in
    // document order is the one found.
    m_byId.clear();
    IndexSubtree(*m_doc);
}

QString DataDocument::NewRunTimeId(const QString& strLetter)
{
    return strLetter + QString::number(++m_idCounter);
}

// ---- Access ----------------------------------------------------------------------

QString DataDocument::GetAttributeValue(const pugi::xml_node& xNode, const QString& strAttributeName)
{
    return Q(xNode.attribute(U(strAttributeName).c_str()).value());
}

void DataDocument::SetAttributeValue(pugi::xml_node xNode, const QString& strName, const QString& strValue)
{
    if (!xNode || xNode.type() != pugi::node_element)
        return;
    const std::string name = U(strName);
    pugi::xml_attribute attribute = xNode.attribute(name.c_str());
    if (!attribute)
        attribute = xNode.append_attribute(name.c_str());
    if (strName == QStringLiteral("pid")) {
        const QString old = Q(attribute.value());
        if (m_byId.value(old) == xNode)
            m_byId.remove(old);
        if (!m_byId.contains(strValue))
            m_byId.insert(strValue, xNode);
    } else if (std::strcmp(xNode.name(), "key") == 0 &&
               (strName == QStringLiteral("file") || strName == QStringLiteral("section") ||
                strName == QStringLiteral("name"))) {
        m_byPathStale = true;
    }
    attribute.set_value(U(strValue).c_str());
}

pugi::xml_node DataDocument::GetXmlNodeByID(const QString& strID) const
{
    return m_byId.value(strID);
}

QString DataDocument::GetChildText(const pugi::xml_node& xNode, const QString& strChildName)
{
    return Q(xNode.child(U(strChildName).c_str()).text().get());
}

void DataDocument::SetChildText(const QString& strID, const QString& strChildName, const QString& strText)
{
    pugi::xml_node element = GetXmlNodeByID(strID);
    if (!element)
        return;
    const std::string name = U(strChildName);
    pugi::xml_node child = element.child(name.c_str());
    if (!child) {
        child = element.append_child(name.c_str());
        element.append_child(pugi::node_pcdata).set_value("\r\n");
    }
    child.text().set(U(strText).c_str());
}

QString DataDocument::GetDescription(const QString& strID) const
{
    pugi::xml_node element = GetXmlNodeByID(strID);
    const QString templateId = GetAttributeValue(element, QStringLiteral("psid"));
    if (!templateId.isEmpty())
        element = GetXmlNodeByID(templateId);
    QString text = GetChildText(element, QStringLiteral("description"));
    text.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"), Qt::CaseInsensitive);
    if (text.trimmed().isEmpty())
        return GetResourceString(3080);
    return text;
}

void DataDocument::SetDescription(const QString& strID, const QString& strText)
{
    const QString templateId = GetAttributeValue(GetXmlNodeByID(strID), QStringLiteral("psid"));
    SetChildText(templateId.isEmpty() ? strID : templateId, QStringLiteral("description"), strText);
}

QString DataDocument::ResolveSectionName(const QString& strSection)
{
    if (!Same(strSection, QStringLiteral("[%Screen_Resolution%]")))
        return strSection;
    return IsDataNotFound(ResolutionSectionName) ? QString() : ResolutionSectionName;
}

void DataDocument::IndexSubtree(const pugi::xml_node& xNode)
{
    const auto add = [this](const pugi::xml_node& e) {
        const QString id = Q(e.attribute("pid").value());
        if (!id.isEmpty() && !m_byId.contains(id))
            m_byId.insert(id, e);
    };
    if (xNode.type() == pugi::node_element)
        add(xNode);
    ForEachElement(xNode, add);
}

void DataDocument::UnindexSubtree(const pugi::xml_node& xNode)
{
    const auto drop = [this](const pugi::xml_node& e) {
        const QString id = Q(e.attribute("pid").value());
        if (m_byId.value(id) == e)
            m_byId.remove(id);
    };
    drop(xNode);
    ForEachElement(xNode, drop);
}

// ---- Key states ---------------------------------------------------------------------

void DataDocument::CollectKeyElements()
{
    m_keys.clear();
    ForEachElement(*m_doc, [this](const pugi::xml_node& e) {
        if (std::strcmp(e.name(), "key") == 0)
            m_keys.push_back(e);
    });
    m_byPathStale = true;
}

std::vector<pugi::xml_node> DataDocument::FindKeyElements(const QString& strFile, const QString& strSection,
                                                          const QString& strName) const
{
    if (m_byPathStale) {
        m_byPath.clear();
        ForEachElement(*m_doc, [this](const pugi::xml_node& e) {
            if (std::strcmp(e.name(), "key") == 0)
                m_byPath[PathKey(Q(e.attribute("file").value()), Q(e.attribute("section").value()),
                                 Q(e.attribute("name").value()))]
                    .push_back(e);
        });
        m_byPathStale = false;
    }
    return m_byPath.value(PathKey(strFile, strSection, strName));
}

const cIniCache* DataDocument::CacheOf(const QString& strFile, const cIniCache& wincmd, const cIniCache& wcxftp) const
{
    if (Same(strFile, QStringLiteral("Wincmd.ini")))
        return &wincmd;
    if (Same(strFile, QStringLiteral("Wcx_ftp.ini")))
        return &wcxftp;
    return nullptr;
}

void DataDocument::ReadHostValues()
{
    cIniCache wincmd;
    cIniCache wcxftp;
    if (!WincmdIni.isEmpty())
        wincmd.Read(WincmdIni);
    if (!WcxftpIni.isEmpty())
        wcxftp.Read(WcxftpIni);
    if (ReadOnlyListedKeys != 1)
        ExpandSectionTemplates(wincmd, wcxftp);
    CollectKeyElements();

    m_window.ProgressStart(GetResourceString(3250), int(m_keys.size() / 100));
    const QString present = QStringLiteral("1");
    int count = 0;
    for (pugi::xml_node& key : m_keys) {
        const QString name = GetAttributeValue(key, QStringLiteral("name"));
        const QString file = GetAttributeValue(key, QStringLiteral("file"));
        const QString section = ResolveSectionName(GetAttributeValue(key, QStringLiteral("section")));
        const cIniCache* cache = CacheOf(file, wincmd, wcxftp);
        if (!cache)
            continue;
        const int activeColor = cache == &wincmd ? WincmdActiveKeyColor : WcxftpActiveKeyColor;
        if (++count % 100 == 0)
            m_window.ProgressIncrease();

        const QString defaultValue = GetAttributeValue(key, QStringLiteral("default"));
        QString state = present;
        QString value;
        int icon = 0;
        int color = activeColor;
        const cIniKey* hostKey = cache->GetKey(section, name);
        if (!hostKey) {
            state = QStringLiteral("2");
            value = DataNotFoundString;
            icon = GetCorrectIcon(defaultValue, true);
            color = InactiveKeyColor;
        } else if (hostKey->Commented) {
            state = QStringLiteral("6");
            value = hostKey->Value;
            icon = 4;
            color = InactiveKeyColor;
        } else {
            value = hostKey->Value;
            icon = GetCorrectIcon(defaultValue, false);
        }
        SetAttributeValue(key, QStringLiteral("pistate"), state);
        SetAttributeValue(key, QStringLiteral("pcstate"), state);
        SetAttributeValue(key, QStringLiteral("pvalue"), value);
        SetAttributeValue(key, QStringLiteral("picon"), QString::number(icon));
        SetAttributeValue(key, QStringLiteral("pcolor"), QString::number(color));
    }
    m_window.ProgressFinish();
    m_window.ResetUndoRedo();
}

// ---- Section templates --------------------------------------------------------------------

void DataDocument::ExpandSectionTemplates(const cIniCache& wincmd, const cIniCache& wcxftp)
{
    std::vector<pugi::xml_node> templates;
    ForEachElement(*m_doc, [&](const pugi::xml_node& e) {
        if (std::strcmp(e.name(), "section") == 0)
            templates.push_back(e);
    });
    for (const pugi::xml_node& t : templates)
        ExpandSectionTemplate(t, wincmd, wcxftp);
}

TemplateFields DataDocument::ReadTemplateFields(const pugi::xml_node& xTemplate)
{
    TemplateFields fields;
    fields.Title = GetAttributeValue(xTemplate, QStringLiteral("title"));
    fields.Name = GetAttributeValue(xTemplate, QStringLiteral("name"));
    fields.File = GetAttributeValue(xTemplate, QStringLiteral("file"));
    fields.Section = fields.Name;
    fields.Version = GetAttributeValue(xTemplate, QStringLiteral("version"));
    fields.Advanced = GetAttributeValue(xTemplate, QStringLiteral("advanced"));
    fields.Dialog = GetAttributeValue(xTemplate, QStringLiteral("dialog"));
    fields.Pid = GetAttributeValue(xTemplate, QStringLiteral("pid"));
    return fields;
}

void DataDocument::ExpandSectionTemplate(pugi::xml_node xTemplate, const cIniCache& wincmd, const cIniCache& wcxftp)
{
    TemplateFields fields = ReadTemplateFields(xTemplate);
    const QString generated = QStringLiteral("0");
    const auto add = [&](const QString& section) {
        fields.Title = fields.Section = section;
        AddGeneratedCategory(fields, xTemplate, generated, wincmd, wcxftp);
    };

    if (Same(fields.Name, QStringLiteral("[%Connection_Name%]"))) {
        if (const cIniSection* connections = wcxftp.GetSection(QStringLiteral("Connections")))
            for (const cIniKey& key : connections->Keys())
                if (!Same(key.Name, QStringLiteral("default")))
                    add(key.Value);
    } else if (Same(fields.Name, QStringLiteral("[%CustomFields_WFX%]"))) {
        if (const cIniSection* plugins = wincmd.GetSection(QStringLiteral("FileSystemPlugins")))
            for (const cIniKey& key : plugins->Keys()) {
                const QString section = QStringLiteral("CustomFields_") + key.Name;
                if (wincmd.GetSection(section))
                    add(section);
            }
    } else if (Same(fields.Name, QStringLiteral("[%Server_Type%]"))) {
        for (const cIniSection& section : wcxftp.Sections())
            if (section.GetKey(QStringLiteral("template1")))
                add(section.Name());
    } else if (Same(fields.Name, QStringLiteral("[%Entire_File_Sections%]"))) {
        const cIniCache& cache = Same(fields.File, QStringLiteral("Wincmd.ini")) ? wincmd : wcxftp;
        for (const cIniSection& section : cache.Sections())
            add(section.Name());
    } else {
        AddGeneratedCategory(fields, xTemplate, QStringLiteral("1"), wincmd, wcxftp);
    }
}

QString DataDocument::AddGeneratedCategory(const TemplateFields& fields, pugi::xml_node xTemplate,
                                           const QString& strTemp, const cIniCache& wincmd, const cIniCache& wcxftp)
{
    pugi::xml_node parent = xTemplate.parent();
    if (!parent)
        return QString();
    pugi::xml_node category = parent.insert_child_before("category", xTemplate);
    const QString id = NewRunTimeId(QStringLiteral("c"));
    SetAttributeValue(category, QStringLiteral("title"), fields.Title);
    SetAttributeValue(category, QStringLiteral("file"), fields.File);
    SetAttributeValue(category, QStringLiteral("section"), fields.Section);
    SetAttributeValue(category, QStringLiteral("version"), fields.Version);
    SetAttributeValue(category, QStringLiteral("psid"), fields.Pid);
    SetAttributeValue(category, QStringLiteral("pid"), id);
    SetAttributeValue(category, QStringLiteral("ptemp"), strTemp);
    AddGeneratedKeys(category, fields, wincmd, wcxftp);
    return id;
}

void DataDocument::AddGeneratedKeys(pugi::xml_node xCategory, const TemplateFields& fields, const cIniCache& wincmd,
                                    const cIniCache& wcxftp)
{
    const cIniCache* cache = CacheOf(fields.File, wincmd, wcxftp);
    const cIniSection* section = cache ? cache->GetSection(fields.Section) : nullptr;
    if (!section)
        return;
    for (const cIniKey& key : section->Keys())
        NewGeneratedKey(xCategory, fields, key.Name);
}

pugi::xml_node DataDocument::NewGeneratedKey(pugi::xml_node xParent, const TemplateFields& fields,
                                             const QString& strKeyName, pugi::xml_node xBefore)
{
    pugi::xml_node key = xBefore ? xParent.insert_child_before("key", xBefore) : xParent.append_child("key");
    SetAttributeValue(key, QStringLiteral("title"), strKeyName);
    SetAttributeValue(key, QStringLiteral("name"), strKeyName);
    SetAttributeValue(key, QStringLiteral("file"), fields.File);
    SetAttributeValue(key, QStringLiteral("section"), fields.Section);
    SetAttributeValue(key, QStringLiteral("version"), fields.Version);
    SetAttributeValue(key, QStringLiteral("advanced"), fields.Advanced);
    SetAttributeValue(key, QStringLiteral("dialog"), fields.Dialog);
    SetAttributeValue(key, QStringLiteral("pid"), NewRunTimeId(QStringLiteral("d")));
    SetAttributeValue(key, QStringLiteral("psid"), fields.Pid);
    SetAttributeValue(key, QStringLiteral("pistate"), QStringLiteral("2"));
    SetAttributeValue(key, QStringLiteral("pcstate"), QStringLiteral("1"));
    // A generated key has no default: the text image.
    SetAttributeValue(key, QStringLiteral("picon"), QString::number(GetCorrectIcon(QString(), false)));
    m_byPathStale = true;
    return key;
}

void DataDocument::RemoveGeneratedElements()
{
    RemovePtempElements(*m_doc, [this](const pugi::xml_node& e) { UnindexSubtree(e); });
    // The list must not hold keys that no longer exist.
    CollectKeyElements();
}

// ---- Saving -----------------------------------------------------------------------------

QByteArray DataDocument::SavedText() const
{
    pugi::xml_document copy;
    copy.reset(*m_doc);
    RemovePtempElements(copy, {});
    ForEachElement(copy, [](pugi::xml_node e) {
        if (!e.attribute("pid"))
            return;
        e.remove_attribute("pid");
        if (QString::fromUtf8(e.name()).compare(QStringLiteral("key"), Qt::CaseInsensitive) == 0)
            for (const char* name : kRunTimeKeyAttributes)
                e.remove_attribute(name);
    });
    ByteWriter writer;
    copy.save(writer, "", kSaveOptions | (m_bom ? pugi::format_write_bom : 0u), m_encoding);
    return writer.bytes;
}

platform::Result<> DataDocument::WriteText(const QString& strPath, const QByteArray& text) const
{
    return platform::writeFileAtomic(strPath, text);
}

bool DataDocument::SaveDataFile(const QString& strPath)
{
    platform::Result<> written = WriteText(strPath, SavedText());
    if (written && KeyDefinitionsAdded) {
        // Written, read back and written again, as the file is after a reload.
        Delay(250);
        const platform::Result<QByteArray> back = platform::readFile(strPath);
        pugi::xml_document reloaded;
        if (!back) {
            written = platform::Result<>::failure(back.error());
        } else if (const pugi::xml_parse_result parsed = reloaded.load_buffer(
                       back->constData(), size_t(back->size()), kParseOptions, pugi::encoding_auto);
                   !parsed) {
            written = platform::Result<>::failure(strPath + QStringLiteral(": ") + Q(parsed.description()));
        } else {
            Delay(250);
            ByteWriter writer;
            reloaded.save(writer, "", kSaveOptions | (m_bom ? pugi::format_write_bom : 0u), m_encoding);
            written = WriteText(strPath, writer.bytes);
        }
    }
    if (!written) {
        platform::ui::msgBox(written.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical, 1,
                             Title());
        return false;
    }
    m_window.ClearDataFileModified();
    return true;
}

} // namespace tamrel
