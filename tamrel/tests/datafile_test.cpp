/*
 * Loads small XML data files into a DataDocument and checks the resulting tree, the run-time
 * attributes, the elements generated from host files and the bytes written on saving. A load gives
 * ids to the listed elements, expands section templates from the files named by WincmdIni and
 * WcxftpIni, and stamps key states, so tests that look at values set those globals before loading.
 * Ids go on counting over later loads of a document, which means that literal ids such as d5 hold
 * for the first load of a test. FakeWindow records what the document tells its window, and
 * ScriptedResponder answers the error messages. Reading changed host files takes
 * RemoveGeneratedElements first and ReadHostValues after it.
 */
#include "common/globals.h"
#include "platform/core/fileio.h"
#include "platform/ui/testing/scripted_responder.h"
#include "tamrel/cIniCache.h"
#include "tamrel/mDataFile.h"
#include "tamrel/mProgramSettings.h"
#include "tamrel/tests/TamrelTest.h"

#include <gtest/gtest.h>

#include <malloc.h>

namespace {

using namespace tamrel;
using platform::ui::Answer;
using platform::ui::ScriptedResponder;

// GoogleTest builds a new fixture object for each test, so a test starts with an empty document
// and an empty list of window calls.
class DataFile : public test::TamrelTest {
protected:
    // Asks the document and not the pugixml node: run-time attributes, and the texts of generated
    // keys, can be kept in records outside the tree, where node.attribute() would find nothing.
    QString attr(const QString& id, const char* name) const
    {
        return document.GetAttributeValue(document.GetXmlNodeByID(id), QString::fromUtf8(name));
    }
    // The element names and ids of the children of an element, in order.
    static QStringList children(const pugi::xml_node& node)
    {
        // Reads titles from the tree itself and skips text and comment nodes. An element with no
        // title there still gives an entry, its name and a blank, which is why expected lists
        // contain "key " and "section ".
        QStringList list;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
            if (child.type() == pugi::node_element)
                list << QString::fromUtf8(child.name()) + QLatin1Char(' ') +
                            QString::fromUtf8(child.attribute("title").value());
        return list;
    }
    QStringList attributeNames(const pugi::xml_node& node) const { return document.AttributeNames(node); }
    // The templates' file over host files with one connection, SrvB, of these
    // lines; the category of the templates.
    pugi::xml_node loadConnection(const char* srvBLines);
    // Turns a Windows path into the sandbox's form: mid(3) cuts the drive, so C:\Data\s.vorq
    // becomes c/Data/s.vorq. The path must therefore be an absolute one on drive C.
    QByteArray fileBytes(const QString& windowsPath)
    {
        return sandbox.readFile(QStringLiteral("c/") + windowsPath.mid(3).replace(QLatin1Char('\\'), QLatin1Char('/')));
    }

    // Declared before the document, which is constructed with it: members are destroyed in reverse
    // order, so the window is still there while the document goes away.
    test::FakeWindow window;
    DataDocument document{window};
};

// Eleven elements below the root get ids: two main categories, three categories, one section, four
// keys and one separator. A change here shifts the literal ids and the reload numbers in the tests
// that use it.
const QByteArray kIdsFile = "<?xml version=\"1.0\"?>\r\n"
                            "<orvane_tc_editors_data_file>\r\n"
                            " <main_category title=\"M1\">\r\n"
                            "  <category title=\"C1\"><key name=\"k1\" file=\"Wincmd.ini\" section=\"S\"/>"
                            "<key name=\"k2\" file=\"Wincmd.ini\" section=\"S\"/></category>\r\n"
                            "  <separator title=\"-\"/>\r\n"
                            "  <category title=\"C2\"><section name=\"[%Server_Type%]\" file=\"Wcx_ftp.ini\"/></category>\r\n"
                            " </main_category>\r\n"
                            " <main_category title=\"M2\">\r\n"
                            "  <category title=\"C3\"><key name=\"k3\" file=\"Wincmd.ini\" section=\"S\"/>"
                            "<key name=\"k4\" file=\"Wincmd.ini\" section=\"S\"/></category>\r\n"
                            " </main_category>\r\n"
                            "</orvane_tc_editors_data_file>\r\n";

TEST_F(DataFile, LoadingGivesRunTimeIdsByKindAndHigherOnesOnReload)
{
    const QString path = put(QStringLiteral("Data\\ids.vorq"), kIdsFile);
    ASSERT_TRUE(document.LoadDataFile(path));
    // The progress maximum is 0 because it counts full hundreds of keys and there are four. The
    // tree is announced last, when the undo list has already been reset for the new document.
    EXPECT_EQ(window.calls, (QStringList{"progress Reading... Please wait. 0", "finish", "undo reset", "tree"}));
    // One counter runs through the kinds in a fixed order: main categories a1 and a2, categories
    // b3 to b5, the section f6, keys d7 to d10, the separator e11. The number thus depends on the
    // kind first and on the place in the file second.
    const char* expected[][2] = {{"a1", "M1"}, {"a2", "M2"}, {"b3", "C1"}, {"b4", "C2"}, {"b5", "C3"},
                                 {"d7", ""},   {"d10", ""},  {"e11", "-"}};
    for (const auto& [id, title] : expected) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(document.GetXmlNodeByID(QString::fromUtf8(id)));
        EXPECT_EQ(attr(QString::fromUtf8(id), "title"), QString::fromUtf8(title));
    }
    EXPECT_EQ(attr(QStringLiteral("f6"), "name"), QStringLiteral("[%Server_Type%]"));
    EXPECT_EQ(attr(QStringLiteral("d7"), "name"), QStringLiteral("k1"));
    EXPECT_EQ(attr(QStringLiteral("d10"), "name"), QStringLiteral("k4"));
    EXPECT_EQ(document.KeyElements().size(), 4u);

    ASSERT_TRUE(document.LoadDataFile(path));
    // The counter goes on instead of starting again, so ids move up by the eleven of the first
    // load: a1 becomes a12 and e11 becomes e22. An id kept from before the reload finds nothing
    // and cannot hit another element by chance.
    EXPECT_FALSE(document.GetXmlNodeByID(QStringLiteral("a1")));
    EXPECT_EQ(attr(QStringLiteral("a12"), "title"), QStringLiteral("M1"));
    EXPECT_EQ(attr(QStringLiteral("e22"), "title"), QStringLiteral("-"));
}

TEST_F(DataFile, TheRootIsKnownByItsLocalNameInAnyCase)
{
    // The second root carries a namespace prefix, so comparing the full element name would refuse
    // it. The xmlns:x declaration is written for both roots, which lets one text serve both.
    for (const QByteArray& root : {QByteArray("ORVANE_TC_EDITORS_DATA_FILE"), QByteArray("x:Orvane_TC_Editors_Data_File")}) {
        SCOPED_TRACE(root.toStdString());
        const QString path = put(QStringLiteral("Data\\root.vorq"), "<" + root + " xmlns:x=\"urn:x\"><main_category title=\"M\"/></" + root + ">");
        ASSERT_TRUE(document.LoadDataFile(path));
        EXPECT_EQ(document.GetAttributeValue(document.Document().document_element().first_child(), QStringLiteral("title")),
                  QStringLiteral("M"));
    }
}

TEST_F(DataFile, AFileThatDoesNotLoadIsToldAndTheDocumentStays)
{
    // A good document is in place before the failures, so that the checks in the loop can tell a
    // document left alone from one emptied or half replaced.
    ASSERT_TRUE(document.LoadDataFile(put(QStringLiteral("Data\\good.vorq"), kIdsFile)));
    // Clearing the calls of the good load makes a progress bar or a tree refresh by a failing load
    // visible.
    window.calls.clear();
    struct Case {
        const char* name;
        QString path;
        QStringList messageParts;
    };
    // Positions count from 1 and point at what the parser stumbled on. In the syntax error the
    // third line is two blanks and </wrong>, so the name starts at column 5; the second root is
    // told at column 2, the first letter after its angle bracket.
    const Case cases[] = {
        {"missing", QStringLiteral("C:\\Data\\missing.vorq"), {"Line: 0\r\nPosition: 0\r\nReason: ", "missing.vorq"}},
        {"syntax error",
         put(QStringLiteral("Data\\bad.vorq"), "<orvane_tc_editors_data_file>\r\n <key name=\"a\">\r\n  </wrong>\r\n"),
         {"Line: 3\r\nPosition: 5\r\nReason: "}},
        {"two roots",
         put(QStringLiteral("Data\\two.vorq"), "<orvane_tc_editors_data_file/>\r\n<orvane_tc_editors_data_file/>\r\n"),
         {"Line: 2\r\nPosition: 2\r\nReason: Only one top level element is allowed"}},
        {"text outside the root", put(QStringLiteral("Data\\text.vorq"), "<orvane_tc_editors_data_file/>\nwords"),
         {"Line: 2\r\nPosition: 1\r\nReason: Text is not allowed outside the root element"}},
        {"another root", put(QStringLiteral("Data\\other.vorq"), "<?xml version=\"1.0\"?>\n<other><key/></other>"),
         {"The data file contains the following error:\r\n\r\nLine: 1\r\nPosition: 1\r\nReason: The root element "
          "<other> is invalid, it must be <orvane_tc_editors_data_file>\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedResponder script;
        script.expectMessage(QStringLiteral("The data file contains the following error:"), Answer::OK);
        EXPECT_FALSE(document.LoadDataFile(c.path));
        ASSERT_EQ(script.messages().size(), 1u);
        // The path is required in each message besides the parts of its case, because the user may
        // have named the file on the command line or picked it in a dialog.
        for (const QString& part : c.messageParts + QStringList{QStringLiteral("\r\nFile: ") + c.path})
            EXPECT_TRUE(script.messages().front().text.contains(part)) << script.messages().front().text.toStdString();
        EXPECT_EQ(script.messages().front().icon, platform::ui::MessageIcon::Critical);
        // Ids and the key list must still be those of the good document. A load that cleared them
        // before it knew the new file to be usable would fail here.
        EXPECT_EQ(attr(QStringLiteral("a1"), "title"), QStringLiteral("M1"));
        EXPECT_EQ(document.KeyElements().size(), 4u);
        EXPECT_TRUE(window.calls.isEmpty());
    }
}

TEST_F(DataFile, NestingFarBeyondRealFilesIsRefusedAndNestingUpToTheLimitLoads)
{
    // The depth counts the levels below the root: the main category, depth minus 2 categories and
    // the key. nested(999) has 997 categories, so with the root the key stands at level 1000, the
    // deepest that loads.
    const auto nested = [](int depth) {
        QByteArray text = "<orvane_tc_editors_data_file>\n<main_category title=\"M\">";
        for (int i = 2; i < depth; ++i)
            text += "<category title=\"C\">";
        text += "<key name=\"k\" file=\"Wincmd.ini\" section=\"S\"/>";
        for (int i = 2; i < depth; ++i)
            text += "</category>";
        return text + "</main_category>\n</orvane_tc_editors_data_file>\n";
    };
    // The root, the main category, the categories and the key: 1000 levels.
    ASSERT_TRUE(document.LoadDataFile(put(QStringLiteral("Data\\deepest.vorq"), nested(999))));
    EXPECT_EQ(document.KeyElements().size(), 1u);
    window.calls.clear();

    // This one is 100001 levels deep, where code that calls itself once per level could run out of
    // stack. The limit has to stop it while the text is still being read.
    const QString path = put(QStringLiteral("Data\\deep.vorq"), nested(100000));
    ScriptedResponder script;
    script.expectMessage(QStringLiteral("The data file contains the following error:"), Answer::OK);
    EXPECT_FALSE(document.LoadDataFile(path));
    ASSERT_EQ(script.messages().size(), 1u);
    const QString text = script.messages().front().text;
    // The whole nest is written on the second line of the file, so that is the line the message
    // must name.
    EXPECT_TRUE(text.contains(QStringLiteral("Line: 2\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Reason: The elements are nested deeper than 1000 levels"))) << text.toStdString();
    EXPECT_TRUE(text.contains(path)) << text.toStdString();
    // The single key is that of the document at the limit, which stays loaded after the refusal.
    EXPECT_EQ(document.KeyElements().size(), 1u);
    EXPECT_TRUE(window.calls.isEmpty());
}

TEST_F(DataFile, ADoctypeNeitherFetchesNorExpandsAnything)
{
    // The file exists and holds a text that can be recognised, so a parser that did fetch the
    // entity would show it in the title or the description.
    put(QStringLiteral("secret.txt"), "TOPSECRET");
    const QString path = put(QStringLiteral("Data\\dtd.vorq"),
                             "<?xml version=\"1.0\"?>\n"
                             "<!DOCTYPE orvane_tc_editors_data_file [\n"
                             "  <!ENTITY xxe SYSTEM \"file:///" + sandbox.path(QStringLiteral("c/secret.txt")).toUtf8() + "\">\n"
                             "  <!ENTITY word \"expanded\">\n"
                             "]>\n"
                             "<orvane_tc_editors_data_file><main_category title=\"&word;&xxe;\">"
                             "<description>&xxe; &amp; &#65;</description></main_category>"
                             "</orvane_tc_editors_data_file>\n");
    // The DOCTYPE is skipped, not refused. References to entities it declares stay as they are
    // written, while the predefined &amp; and the character reference &#65; are decoded, which
    // gives "&xxe; & A" below.
    ASSERT_TRUE(document.LoadDataFile(path));
    EXPECT_EQ(document.GetDescription(QStringLiteral("a1")), QStringLiteral("&xxe; & A"));
    EXPECT_FALSE(attr(QStringLiteral("a1"), "title").contains(QStringLiteral("expanded")));
    EXPECT_FALSE(attr(QStringLiteral("a1"), "title").contains(QStringLiteral("TOPSECRET")));
}

TEST_F(DataFile, RunTimeAttributesOfTheFileAreDropped)
{
    // The file brings attributes with the names the document uses for its own state. Taken over,
    // pid would hide the main category behind the id zz, pvalue would show a host value that does
    // not exist, and ptemp or psid would make elements of the file look generated.
    const QString path = put(QStringLiteral("Data\\rt.vorq"),
                             "<orvane_tc_editors_data_file><main_category title=\"M\" pid=\"zz\" ptemp=\"1\">"
                             "<key name=\"k\" file=\"Wincmd.ini\" section=\"S\" pvalue=\"fake\" pchanged=\"1\" psid=\"a1\"/>"
                             "</main_category></orvane_tc_editors_data_file>");
    ASSERT_TRUE(document.LoadDataFile(path));
    EXPECT_FALSE(document.GetXmlNodeByID(QStringLiteral("zz")));
    // The host file has no such key, so the value is the marker for a missing one and not the
    // "fake" of the file.
    EXPECT_EQ(attr(QStringLiteral("d2"), "pvalue"), kMarker);
    EXPECT_FALSE(document.HasAttribute(document.GetXmlNodeByID(QStringLiteral("d2")), QStringLiteral("pchanged")));
    document.RemoveGeneratedElements(); // the main category was never generated
    ASSERT_TRUE(document.GetXmlNodeByID(QStringLiteral("a1")));
    // AttributeNames gives the attributes that belong to the file. The id and the states given by
    // the load exist at this point but are left out.
    EXPECT_EQ(attributeNames(document.GetXmlNodeByID(QStringLiteral("d2"))), (QStringList{"name", "file", "section"}));
    // Taking away the id also takes the element out of the lookup. The element itself stays in the
    // tree.
    document.RemoveAttribute(document.GetXmlNodeByID(QStringLiteral("d2")), QStringLiteral("pid"));
    EXPECT_FALSE(document.GetXmlNodeByID(QStringLiteral("d2")));
    // Ids of any shape are found; one far beyond the run's counter too.
    const pugi::xml_node main = document.GetXmlNodeByID(QStringLiteral("a1"));
    // An id is its exact text: "d007" is not "d7", nor "D7" "d7".
    for (const QString& id : {QStringLiteral("x-7"), QStringLiteral("d999999999"), QStringLiteral("d007"),
                              QStringLiteral("D7"), QStringLiteral("\u00e97"), QStringLiteral("d0")}) {
        SCOPED_TRACE(id.toStdString());
        // The ids are shapes that a lookup by letter and number could mix up: leading zeros, a
        // capital, a letter outside ASCII, the number 0 and a number too large to serve as an
        // array size. Each assignment replaces the main category's previous id, so just the newest
        // may find it.
        document.SetAttributeValue(main, QStringLiteral("pid"), id);
        EXPECT_EQ(document.GetXmlNodeByID(id), main);
        EXPECT_EQ(document.GetAttributeValue(main, QStringLiteral("pid")), id);
        EXPECT_FALSE(document.GetXmlNodeByID(QStringLiteral("d7")));
    }
    // After the loop the main category goes by d0. Its first id and one from the middle of the
    // loop must both have been forgotten.
    EXPECT_FALSE(document.GetXmlNodeByID(QStringLiteral("x-7")));
    EXPECT_FALSE(document.GetXmlNodeByID(QStringLiteral("a1")));
}

TEST_F(DataFile, OnlyTheRunTimeNamesThemselvesAreDroppedFromTheFile)
{
    ASSERT_TRUE(document.LoadDataFile(
        put(QStringLiteral("Data\\n.vorq"),
            "<orvane_tc_editors_data_file><main_category title=\"M\">"
            "<key name=\"k\" pid=\"x\" psid=\"x\" ptemp=\"x\" pistate=\"x\" pcstate=\"x\" pvalue=\"x\" picon=\"x\""
            " pcolor=\"x\" pchanged=\"x\" p=\"1\" pi=\"2\" pidx=\"3\" Pid=\"4\" xpid=\"5\" pchange=\"6\"/>"
            "</main_category></orvane_tc_editors_data_file>")));
    const pugi::xml_node key = document.GetXmlNodeByID(QStringLiteral("d2"));
    // Names are compared whole and by case. Parts of a run-time name such as p and pi, longer ones
    // such as pidx and xpid, and the capital in Pid all make an attribute of the file, which has
    // to survive loading and saving.
    EXPECT_EQ(attributeNames(key), (QStringList{"name", "p", "pi", "pidx", "Pid", "xpid", "pchange"}));
    EXPECT_FALSE(document.HasAttribute(key, QStringLiteral("pchanged")));
}

TEST_F(DataFile, DescriptionsShowLineBreaksAndComeFromTheTemplate)
{
    const QString path = put(QStringLiteral("Data\\d.vorq"),
                             "<orvane_tc_editors_data_file><main_category title=\"M\">"
                             "<category title=\"C\"><description>One.\\nTwo.\\NThree.</description>"
                             "<key name=\"k\" file=\"Wincmd.ini\" section=\"S\"><description>  </description></key>"
                             "<section name=\"Layout\" title=\"L\" file=\"Wincmd.ini\"><description>T</description></section>"
                             "</category></main_category></orvane_tc_editors_data_file>");
    // The literal template is filled from this file during the load, so the path is set first.
    WincmdIni = put(QStringLiteral("TC\\wincmd.ini"), "[Layout]\r\nA=1\r\n");
    ASSERT_TRUE(document.LoadDataFile(path));
    // A backslash followed by n or N in the file's text is shown as a line break of two
    // characters, CR and LF.
    EXPECT_EQ(document.GetDescription(QStringLiteral("b2")), QStringLiteral("One.\r\nTwo.\r\nThree."));
    // A description of nothing but blanks counts as none.
    EXPECT_EQ(document.GetDescription(QStringLiteral("d4")), QStringLiteral("Description not available!"));
    // The literal template made c5 with its key d6.
    EXPECT_EQ(attr(QStringLiteral("c5"), "psid"), QStringLiteral("f3"));
    // The generated category has no description of its own. Its psid names the template f3, and
    // the text is looked up there.
    EXPECT_EQ(document.GetDescription(QStringLiteral("c5")), QStringLiteral("T"));
    // Writing goes the same way: d6 was generated from f3, so the text lands on the template and
    // is then seen from the category c5 as well. Stored on the key itself it would be lost when
    // the host files are read again.
    document.SetDescription(QStringLiteral("d6"), QStringLiteral("New\\ntext"));
    EXPECT_EQ(document.GetDescription(QStringLiteral("f3")), QStringLiteral("New\r\ntext"));
    EXPECT_EQ(document.GetDescription(QStringLiteral("c5")), QStringLiteral("New\r\ntext"));
}

// ---- Key states --------------------------------------------------------------------

TEST_F(DataFile, KeyStatesValuesIconsAndColoursFollowTheHostFiles)
{
    // One key of each kind: present with a number, present with a text, commented out with a
    // leading comma, and one in the section that the placeholder [%screen_resolution%] stands for,
    // here 1280x1024 (8x16).
    WincmdIni = put(QStringLiteral("TC\\wincmd.ini"), "[S]\r\nPresent=9\r\nText=abc\r\n,Commented=5\r\n"
                                                      "[1280x1024 (8x16)]\r\nmaximized=1\r\n");
    WcxftpIni = put(QStringLiteral("TC\\wcx_ftp.ini"), "[General]\r\nFirewallType=2\r\n");
    const QString path = put(QStringLiteral("Data\\k.vorq"),
                             "<orvane_tc_editors_data_file><main_category title=\"M\">"
                             "<key name=\"Zero\" file=\"Wincmd.ini\" section=\"S\" default=\"0\"/>"              // d2
                             "<key name=\"Letters\" file=\"WINCMD.INI\" section=\"S\" default=\"abc\"/>"        // d3
                             "<key name=\"ZeroZero\" file=\"Wincmd.ini\" section=\"S\" default=\"0.0\"/>"       // d4
                             "<key name=\"present\" file=\"Wincmd.ini\" section=\"s\" default=\"5\"/>"          // d5
                             "<key name=\"Text\" file=\"Wincmd.ini\" section=\"S\"/>"                           // d6
                             "<key name=\"Commented\" file=\"Wincmd.ini\" section=\"S\" default=\"1\"/>"        // d7
                             "<key name=\"Present\" file=\"Wincmd.ini\" section=\"S\" default=\"x\"/>"          // d8
                             "<key name=\"FirewallType\" file=\"Wcx_ftp.ini\" section=\"General\" default=\"0\"/>" // d9
                             "<key name=\"maximized\" file=\"Wincmd.ini\" section=\"[%screen_resolution%]\" default=\"0\"/>" // d10
                             "<key name=\"Other\" file=\"other.ini\" section=\"S\" default=\"0\"/>"             // d11
                             "</main_category></orvane_tc_editors_data_file>");
    ASSERT_TRUE(document.LoadDataFile(path));
    // Colours are decimal numbers with red in the lowest byte: 255 is pure red, and 16711680,
    // which is 255 times 65536, is pure blue.
    const QString blue = QStringLiteral("16711680"), red = QStringLiteral("255"), grey = QStringLiteral("8421504");
    struct Case {
        const char* id;
        const char* state;
        QString value;
        const char* icon;
        QString color;
    };
    // State 1 is a key present in the host file, 2 a missing one, 6 one commented out. Present
    // keys are blue for the main settings file and red for the FTP file; the rest are grey. The
    // default decides between number and text icons: d5 and d8 both hold 9, but d5 with default 5
    // gets icon 5 and d8 with default x gets icon 6.
    const Case cases[] = {
        {"d2", "2", kMarker, "7", grey},
        {"d3", "2", kMarker, "8", grey},
        {"d4", "2", kMarker, "8", grey},
        {"d5", "1", QStringLiteral("9"), "5", blue},
        {"d6", "1", QStringLiteral("abc"), "6", blue},
        {"d7", "6", QStringLiteral("5"), "4", grey},
        {"d8", "1", QStringLiteral("9"), "6", blue},
        {"d9", "1", QStringLiteral("2"), "5", red},
        {"d10", "1", QStringLiteral("1"), "5", blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromUtf8(c.id);
        EXPECT_EQ(attr(id, "pistate"), QString::fromUtf8(c.state));
        EXPECT_EQ(attr(id, "pcstate"), QString::fromUtf8(c.state));
        EXPECT_EQ(attr(id, "pvalue"), c.value);
        // A missing key's icon is 2 above that of a present one: default 0 gives 7, default abc
        // gives 8. "0.0" counts as text, so d4 gets 8 too. A commented key gets 4 here although
        // its default is a number.
        EXPECT_EQ(attr(id, "picon"), QString::fromUtf8(c.icon));
        EXPECT_EQ(attr(id, "pcolor"), c.color);
        EXPECT_FALSE(document.GetXmlNodeByID(id).attribute("pchanged"));
    }
    // A key of neither file keeps no state; run-time attributes stay out of the tree.
    EXPECT_EQ(attributeNames(document.GetXmlNodeByID(QStringLiteral("d11"))),
              (QStringList{"name", "file", "section", "default"}));
    EXPECT_FALSE(document.HasAttribute(document.GetXmlNodeByID(QStringLiteral("d11")), QStringLiteral("pcstate")));
    // Both elements of one key are found by file, section and name, in any case.
    const auto same = document.FindKeyElements(QStringLiteral("wincmd.ini"), QStringLiteral("S"), QStringLiteral("PRESENT"));
    // The file has "present" in section "s" as d5 and "Present" in section "S" as d8. Both stand
    // for one host key and carry the same value, so code that changes a key has to reach both.
    ASSERT_EQ(same.size(), 2u);
    EXPECT_EQ(document.GetAttributeValue(same.back(), QStringLiteral("pid")), QStringLiteral("d8"));
    EXPECT_EQ(attr(QStringLiteral("d5"), "pvalue"), attr(QStringLiteral("d8"), "pvalue"));
    // The lookup follows a renamed key.
    document.SetAttributeValue(document.GetXmlNodeByID(QStringLiteral("d5")), QStringLiteral("name"), QStringLiteral("Moved"));
    // After the rename just d8 answers to the old name and d5 to the new one. An index built at
    // load and not kept up to date would still give two here.
    EXPECT_EQ(document.FindKeyElements(QStringLiteral("Wincmd.ini"), QStringLiteral("s"), QStringLiteral("present")).size(), 1u);
    EXPECT_EQ(document.FindKeyElements(QStringLiteral("Wincmd.ini"), QStringLiteral("s"), QStringLiteral("moved")).size(), 1u);
}

TEST_F(DataFile, CorrectIconTellsNumbersFromText)
{
    // The cases fit one rule: a value is a number if it starts with one other than 0, or is
    // exactly "0". "12abc" and " 7" therefore count as numbers, while "00", "0.0" and a lone minus
    // sign are text.
    const std::pair<const char*, int> cases[] = {{"0", 5},   {"1", 5},   {"-3", 5},  {"12abc", 5}, {" 7", 5},
                                                 {"", 6},    {"abc", 6}, {"0.0", 6}, {"00", 6},    {"-", 6}};
    for (const auto& [value, icon] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(GetCorrectIcon(QString::fromUtf8(value), false), icon);
        // The flag asks for the icon of a missing key, which lies 2 above: 5 becomes 7 and 6
        // becomes 8.
        EXPECT_EQ(GetCorrectIcon(QString::fromUtf8(value), true), icon + 2);
    }
}

// The ids go on from document to document, but what finds an element by its
// id holds the loaded document's alone: reloading does not make it grow.
TEST_F(DataFile, ReloadsFindTheirOwnIdsAndLeaveNoIndexBehind)
{
    WincmdIni = put(QStringLiteral("TC\\wincmd.ini"), "[Layout]\r\nButtonBar=1\r\n");
    QByteArray text = "<orvane_tc_editors_data_file><main_category title=\"M\">";
    // Ten thousand keys make an index that kept old ids grow far more than the ordinary noise of
    // the allocator.
    for (int i = 0; i < 10000; ++i)
        text += "<key name=\"k" + QByteArray::number(i) + "\" file=\"Wincmd.ini\" section=\"S\"/>";
    // Generated keys take the path that stamps their states as they are made.
    text += "<section name=\"[%Entire_File_Sections%]\" file=\"Wincmd.ini\"/>";
    text += "</main_category></orvane_tc_editors_data_file>";
    const QString path = put(QStringLiteral("Data\\reload.vorq"), text);
    // Cuts the kind letter, so that d12 gives 12.
    const auto numberOf = [](const QString& id) { return QStringView(id).mid(1).toInt(); };
    QString firstKey;
    // How many ids one load uses up, measured on the second load. Here it is 10004: the main
    // category, the section, the 10000 listed keys, and the generated category with its key. The
    // third load's main category thus has number 1 + 2 * 10004 = 20009.
    int step = 0;
    // Bytes in use, also in blocks the C library maps apart.
    const auto inUseNow = [] {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    std::size_t inUse = 0;
    for (int load = 0; load < 25; ++load) {
        SCOPED_TRACE(load);
        ASSERT_TRUE(document.LoadDataFile(path));
        const pugi::xml_node main = document.Document().document_element().first_child();
        const QString mainId = document.GetIdAndTitle(main).first;
        const QString keyId = document.GetIdAndTitle(main.first_child()).first;
        // The first load's main category has number 1, so the distance to the second one is the
        // count of one load. It is measured and not written down, so more elements in the text
        // above need no change here.
        if (load == 1)
            step = numberOf(mainId) - 1;
        if (load > 0) {
            EXPECT_EQ(numberOf(mainId), 1 + load * step) << "ids go on by one document's count";
            EXPECT_FALSE(document.GetXmlNodeByID(firstKey)) << "an id of the document before";
        }
        EXPECT_EQ(document.GetXmlNodeByID(mainId), main);
        EXPECT_EQ(attr(keyId, "name"), QStringLiteral("k0"));
        // Listed keys are numbered in a row, so the last of the 10000 is 9999 above the first.
        // Looking it up shows that the lookup works at both ends of the range.
        EXPECT_EQ(attr(QStringLiteral("d%1").arg(numberOf(keyId) + 9999), "name"), QStringLiteral("k9999"));
        const std::vector<pugi::xml_node> generated =
            document.FindKeyElements(QStringLiteral("Wincmd.ini"), QStringLiteral("Layout"), QStringLiteral("ButtonBar"));
        // No listed key names Layout and ButtonBar, so the one found is the generated key.
        ASSERT_EQ(generated.size(), 1u);
        EXPECT_EQ(document.GetAttributeValue(generated[0], QStringLiteral("pistate")), QStringLiteral("1"));
        EXPECT_EQ(document.GetXmlNodeByID(document.GetIdAndTitle(generated[0]).first), generated[0]);
        firstKey = keyId;
        // The baseline is taken after five loads, when buffers that are kept for reuse have
        // reached their size. The remaining 20 loads may add less than 256 kB together, while
        // growth of 80 kB a load would add about 1600 kB.
        if (load == 4)
            inUse = inUseNow();
    }
    // Kept for every id ever given out, the index grew by 80 kB a load.
    EXPECT_LT(inUseNow(), inUse + (256 << 10));
}

// Reading the host files again makes the generated keys anew, with new ids;
// the index keeps to the ids in use.
TEST_F(DataFile, HostFilesReadAgainFindTheirIdsAndLeaveNoIndexBehind)
{
    QByteArray host = "[Layout]\r\n";
    // Key0 to Key4999 are generated on each reading. Key7 is listed in the data file as well, so
    // the same reading has to serve a listed key and the generated ones.
    for (int i = 0; i < 5000; ++i)
        host += "Key" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\n";
    WincmdIni = put(QStringLiteral("TC\\wincmd.ini"), host);
    ASSERT_TRUE(document.LoadDataFile(put(QStringLiteral("Data\\hosts.vorq"),
                                          "<orvane_tc_editors_data_file><main_category title=\"M\">"
                                          "<key name=\"Key7\" file=\"Wincmd.ini\" section=\"Layout\"/>"
                                          "<section name=\"[%Entire_File_Sections%]\" file=\"Wincmd.ini\"/>"
                                          "</main_category></orvane_tc_editors_data_file>")));
    pugi::xml_node main = document.Document().document_element().first_child();
    // A pugixml node is a handle to the element itself. Comparing later lookups with this one
    // shows that the same element is still there, not a new one with the same id.
    const pugi::xml_node listed = main.first_child();
    const QString listedId = document.GetIdAndTitle(listed).first;
    // An element made after the load, as the user's edits make them.
    pugi::xml_node added = main.append_child("separator");
    // The id comes from the document's own counter and is set through the document, not through
    // pugixml, so that the lookup learns of it.
    const QString addedId = document.NewRunTimeId(QStringLiteral("e"));
    document.SetAttributeValue(added, QStringLiteral("pid"), addedId);
    const auto inUseNow = [] {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    std::size_t inUse = 0;
    QString lastId;
    for (int reading = 0; reading < 30; ++reading) {
        SCOPED_TRACE(reading);
        // The old generated elements go first. Read without that, the new keys would stand beside
        // the old ones and Key4999 would be found more than once.
        document.RemoveGeneratedElements();
        document.ReadHostValues();
        EXPECT_EQ(document.GetXmlNodeByID(listedId), listed);
        // The added separator has no template behind it, so removing generated elements has to
        // spare it and its id.
        EXPECT_EQ(document.GetXmlNodeByID(addedId), added);
        const std::vector<pugi::xml_node> keys =
            document.FindKeyElements(QStringLiteral("Wincmd.ini"), QStringLiteral("Layout"), QStringLiteral("Key4999"));
        ASSERT_EQ(keys.size(), 1u);
        const QString id = document.GetIdAndTitle(keys[0]).first;
        EXPECT_NE(id, lastId) << "made anew";
        EXPECT_EQ(document.GetXmlNodeByID(id), keys[0]);
        EXPECT_EQ(document.GetAttributeValue(keys[0], QStringLiteral("pvalue")), QStringLiteral("4999"));
        if (!lastId.isEmpty()) {
            // The key of the reading before is gone, and its id with it. The element was freed, so
            // an index entry left behind would point to memory no longer in use.
            EXPECT_FALSE(document.GetXmlNodeByID(lastId));
        }
        lastId = id;
        // Measured after the fifth reading for the same reason as in the reload test. The other 25
        // would add about 1000 kB at 40 kB each, far over the 256 kB allowed.
        if (reading == 4)
            inUse = inUseNow();
    }
    // A slot kept for every key ever made grew the index by 40 kB a reading.
    EXPECT_LT(inUseNow(), inUse + (256 << 10));
    // Removing an element through the document also removes its id; the handle must not be used
    // afterwards.
    document.RemoveElement(added);
    EXPECT_FALSE(document.GetXmlNodeByID(addedId));
}

TEST_F(DataFile, ProgressAdvancesOncePerHundredKeys)
{
    QByteArray text = "<orvane_tc_editors_data_file><main_category title=\"M\">";
    for (int i = 0; i < 250; ++i)
        text += "<key name=\"k" + QByteArray::number(i) + "\" file=\"Wincmd.ini\" section=\"S\"/>";
    text += "</main_category></orvane_tc_editors_data_file>";
    ASSERT_TRUE(document.LoadDataFile(put(QStringLiteral("Data\\many.vorq"), text)));
    // 250 keys give 250 / 100 = 2 full steps. The maximum announced and the steps taken have to
    // agree, or the bar would stop short or run over; the last 50 keys make no step.
    EXPECT_EQ(window.calls.front(), QStringLiteral("progress Reading... Please wait. 2"));
    EXPECT_EQ(window.progressSteps, 2);
}

// ---- Section templates ----------------------------------------------------------------

const QByteArray kTemplates =
    "<orvane_tc_editors_data_file><main_category title=\"M\"><category title=\"C\">"
    "<key name=\"Fixed\" file=\"Wincmd.ini\" section=\"Layout\"/>"
    "<section name=\"[%Connection_Name%]\" file=\"Wcx_ftp.ini\" version=\"6.5\" advanced=\"Yes\" dialog=\"Open Folder\"/>"
    "<section name=\"[%customfields_wfx%]\" file=\"Wincmd.ini\"/>"
    "<section name=\"[%Server_Type%]\" file=\"Wcx_ftp.ini\"/>"
    "<section name=\"[%Entire_File_Sections%]\" file=\"WCX_FTP.INI\"/>"
    "<section name=\"Layout\" title=\"The layout\" file=\"Wincmd.ini\" version=\"4\"/>"
    "<section name=\"Nowhere\" title=\"Missing\" file=\"Wincmd.ini\"/>"
    "</category></main_category></orvane_tc_editors_data_file>";

// EXPECT_TRUE is used because ASSERT_TRUE returns without a value and cannot stand in a function
// that returns one. After a failed load the node is null, which is why the callers assert it
// before they go on.
pugi::xml_node DataFile::loadConnection(const char* srvBLines)
{
    WincmdIni = put(QStringLiteral("TC\\wincmd.ini"), "[Layout]\r\nButtonBar=1\r\n");
    WcxftpIni = put(QStringLiteral("TC\\wcx_ftp.ini"), QByteArray("[Connections]\r\n1=SrvB\r\n[SrvB]\r\n") + srvBLines);
    EXPECT_TRUE(document.LoadDataFile(put(QStringLiteral("Data\\t.vorq"), kTemplates)));
    return document.GetXmlNodeByID(QStringLiteral("b2"));
}

TEST_F(DataFile, TemplatesBecomeCategoriesWhereTheyStand)
{
    // The two plug-ins differ in one thing: WithFields has a section CustomFields_WithFields and
    // Without has none, so just the first gets a category.
    WincmdIni = put(QStringLiteral("TC\\wincmd.ini"), "[Layout]\r\nButtonBar=1\r\n,StatusBar=0\r\n"
                                                      "[FileSystemPlugins]\r\nWithFields=x.wfx\r\nWithout=y.wfx\r\n"
                                                      "[CustomFields_WithFields]\r\nField1=a\r\n");
    // The connections are numbered in another order than their sections stand in the file. The
    // template for connections follows the numbers, SrvB before SrvA, and the one for the entire
    // file follows the sections, SrvA before SrvB. The default entry adds no third connection.
    WcxftpIni = put(QStringLiteral("TC\\wcx_ftp.ini"), "[Connections]\r\n1=SrvB\r\ndefault=SrvA\r\n2=SrvA\r\n"
                                                       "[SrvA]\r\nhost=a\r\n[SrvB]\r\nhost=b\r\nport=21\r\n"
                                                       "[TypeX]\r\ntemplate1=x\r\n");
    // Besides the listed key this makes 14 keys: 3 for the two connections, 1 for the custom
    // fields, 1 for TypeX, 7 for the entire FTP file (3 in Connections, 1, 2 and 1 in the others)
    // and 2 for Layout.
    ASSERT_TRUE(document.LoadDataFile(put(QStringLiteral("Data\\t.vorq"), kTemplates)));
    const pugi::xml_node category = document.GetXmlNodeByID(QStringLiteral("b2"));
    // Generated categories stand directly before their template, which stays in place, since
    // saving and the next reading need it. The literal section without a host section still gives
    // its category, but an empty one.
    EXPECT_EQ(children(category),
              (QStringList{"key ", "category SrvB", "category SrvA", "section ", "category CustomFields_WithFields",
                           "section ", "category TypeX", "section ", "category Connections", "category SrvA",
                           "category SrvB", "category TypeX", "section ", "category The layout", "section The layout",
                           "category Missing", "section Missing"}));

    // The first category: ids taken before its keys' ids, attributes in order.
    const pugi::xml_node srvB = category.child("key").next_sibling();
    EXPECT_EQ(attributeNames(srvB), (QStringList{"title", "file", "section", "version"}));
    EXPECT_EQ(document.GetAttributeValue(srvB, QStringLiteral("version")), QStringLiteral("6.5"));
    // The listed elements use up nine ids first: a1, b2, the six sections f3 to f8 and the key d9.
    // The first generated category is therefore c10, and its two keys are d11 and d12.
    EXPECT_EQ(document.GetAttributeValue(srvB, QStringLiteral("pid")), QStringLiteral("c10"));
    EXPECT_EQ(document.GetAttributeValue(srvB, QStringLiteral("psid")), QStringLiteral("f3"));
    EXPECT_EQ(document.GetAttributeValue(srvB, QStringLiteral("ptemp")), QStringLiteral("0"));
    EXPECT_EQ(children(srvB).size(), 2);
    const pugi::xml_node port = srvB.last_child();
    // A key carries more than its category: the template's advanced and dialog are copied to the
    // keys alone, while version goes to both.
    EXPECT_EQ(attributeNames(port), (QStringList{"title", "name", "file", "section", "version", "advanced", "dialog"}));
    EXPECT_EQ(document.GetAttributeValue(port, QStringLiteral("psid")), QStringLiteral("f3"));
    EXPECT_EQ(document.GetAttributeValue(port, QStringLiteral("pistate")), QStringLiteral("1"));
    // The value 21 is a number, yet the icon is that for text, because a generated key has no
    // default to tell its kind.
    EXPECT_EQ(document.GetAttributeValue(port, QStringLiteral("picon")), QStringLiteral("6"));
    EXPECT_EQ(document.GetAttributeValue(port, QStringLiteral("pid")), QStringLiteral("d12"));
    EXPECT_EQ(document.GetAttributeValue(port, QStringLiteral("name")), QStringLiteral("port"));
    EXPECT_EQ(document.GetAttributeValue(port, QStringLiteral("dialog")), QStringLiteral("Open Folder"));
    EXPECT_EQ(document.GetAttributeValue(port, QStringLiteral("pvalue")), QStringLiteral("21"));
    EXPECT_EQ(document.GetAttributeValue(port, QStringLiteral("pcolor")), QStringLiteral("255"));

    // A literal section: ptemp 1 and the template's title; its commented key too.
    const pugi::xml_node layout = document.GetXmlNodeByID(QStringLiteral("f7")).previous_sibling();
    // f7 is the Layout template, and the element before it is what it produced. ptemp is 1 for
    // such a literal section and 0 for a category made from a placeholder like SrvB.
    EXPECT_EQ(document.GetAttributeValue(layout, QStringLiteral("ptemp")), QStringLiteral("1"));
    EXPECT_EQ(document.GetAttributeValue(layout, QStringLiteral("version")), QStringLiteral("4"));
    // StatusBar has a leading comma in the host file. It still becomes a key, in state 6, so the
    // user can see it and switch it on.
    EXPECT_EQ(document.GetAttributeValue(layout.last_child(), QStringLiteral("pcstate")), QStringLiteral("6"));
    EXPECT_EQ(children(document.GetXmlNodeByID(QStringLiteral("f8")).previous_sibling()).size(), 0);
    // Generated keys join the key list after the listed ones, in document order.
    EXPECT_EQ(document.KeyElements().size(), 1u + 2 + 1 + 1 + 0 + 1 + 2 + 1 + 1 + 2 + 1 + 2 + 0);
}

TEST_F(DataFile, IdAndTitleTogetherAreWhatEachGivesAlone)
{
    const pugi::xml_node category = loadConnection("host=b\r\nport=21\r\n");
    ASSERT_TRUE(category);
    // The listed key comes first in the category, so the element after it is what the first
    // template generated.
    const pugi::xml_node srvB = category.child("key").next_sibling();
    const pugi::xml_node port = srvB.last_child();
    using Pair = std::pair<QString, QString>;
    // A generated category, a key made in bulk (its title lives in its record)
    // and a category read from the file.
    EXPECT_EQ(document.GetIdAndTitle(srvB), (Pair{"c10", "SrvB"}));
    EXPECT_EQ(document.GetIdAndTitle(port), (Pair{"d12", "port"}));
    EXPECT_EQ(document.GetIdAndTitle(category), (Pair{"b2", "C"}));
    // Walks the whole tree without recursion and compares the combined call with the two single
    // ones on each node. Text nodes and the declaration are compared as well, where both sides
    // have nothing to give; the count returned is of elements alone.
    const auto sameAsAlone = [this] {
        int elements = 0;
        for (pugi::xml_node node = document.Document().first_child(); node;) {
            SCOPED_TRACE(node.name());
            elements += node.type() == pugi::node_element;
            EXPECT_EQ(document.GetIdAndTitle(node), (Pair{document.GetAttributeValue(node, QStringLiteral("pid")),
                                                          document.GetAttributeValue(node, QStringLiteral("title"))}));
            if (node.first_child()) {
                node = node.first_child();
                continue;
            }
            // Climbs until an ancestor has a next sibling. Above the document node parent() gives
            // a null node, on which pugixml calls do nothing, so the loop and the walk both end
            // there.
            while (node && !node.next_sibling())
                node = node.parent();
            if (node)
                node = node.next_sibling();
        }
        return elements;
    };
    // Guards against a walk that stops early and so compares almost nothing. This document has 21
    // elements: ten from the file and eleven generated ones.
    EXPECT_GT(sameAsAlone(), 20);
    // A key written out into the tree, an id that is no letter and number,
    // and an element without an id.
    document.SetAttributeValue(port, QStringLiteral("title"), QStringLiteral("Port number"));
    // These edits move each element off the quick way: the title no longer lives in the record
    // alone, "c010" has a leading zero that a stored number would lose, and the category has no id
    // left to report.
    document.SetAttributeValue(srvB, QStringLiteral("pid"), QStringLiteral("c010"));
    document.RemoveAttribute(category, QStringLiteral("pid"));
    EXPECT_EQ(document.GetIdAndTitle(port), (Pair{"d12", "Port number"}));
    EXPECT_EQ(document.GetIdAndTitle(srvB), (Pair{"c010", "SrvB"}));
    EXPECT_EQ(document.GetIdAndTitle(category), (Pair{QString(), "C"}));
    // The same comparison once more over the edited tree, where changed and unchanged elements
    // stand side by side.
    sameAsAlone();
}

TEST_F(DataFile, GeneratedKeysGetTheStatesOfListedKeysAlsoWhenTheHostFilesAreReadAgain)
{
    WincmdIni = put(QStringLiteral("TC\\wincmd.ini"), "[Layout]\r\nButtonBar=1\r\n,StatusBar=x\r\n");
    // The quotes around 21 belong to the notation of the host file; the states below expect the
    // bare value. The commented key stands after the present one, so the order of states differs
    // from that of the other file.
    WcxftpIni = put(QStringLiteral("TC\\wcx_ftp.ini"), "[SrvA]\r\nport=\"21\"\r\n,host=a\r\n");
    const QByteArray data = "<orvane_tc_editors_data_file><main_category title=\"M\"><category title=\"C\">"
                            "<key name=\"ButtonBar\" file=\"Wincmd.ini\" section=\"Layout\"/>"
                            "<key name=\"StatusBar\" file=\"Wincmd.ini\" section=\"Layout\"/>"
                            "<key name=\"port\" file=\"Wcx_ftp.ini\" section=\"SrvA\"/>"
                            "<key name=\"host\" file=\"Wcx_ftp.ini\" section=\"SrvA\"/>"
                            "<section name=\"[%Entire_File_Sections%]\" file=\"Wincmd.ini\"/>"
                            "<section name=\"[%Entire_File_Sections%]\" file=\"Wcx_ftp.ini\"/>"
                            "</category></main_category></orvane_tc_editors_data_file>";
    ASSERT_TRUE(document.LoadDataFile(put(QStringLiteral("Data\\g.vorq"), data)));
    const QString stateNames[] = {"pistate", "pcstate", "pvalue", "picon", "pcolor"};
    const QString inactive = QString::number(InactiveKeyColor);
    // Two keys of each host file, one present and one commented out. None has a default, so
    // present keys get icon 6 even for the values 1 and 21, and commented ones get 4.
    const struct {
        const char *file, *section, *name;
        QStringList states;
    } cases[] = {
        {"Wincmd.ini", "Layout", "ButtonBar", {"1", "1", "1", "6", QString::number(WincmdActiveKeyColor)}},
        {"Wincmd.ini", "Layout", "StatusBar", {"6", "6", "x", "4", inactive}},
        {"Wcx_ftp.ini", "SrvA", "port", {"1", "1", "21", "6", QString::number(WcxftpActiveKeyColor)}},
        {"Wcx_ftp.ini", "SrvA", "host", {"6", "6", "a", "4", inactive}},
    };
    // The host files read again, as after a change of the pair, more than once.
    for (int reading = 0; reading < 3; ++reading) {
        SCOPED_TRACE(reading);
        if (reading > 0) {
            document.RemoveGeneratedElements();
            document.ReadHostValues();
        }
        // Four listed and four generated keys. A reading that left old generated keys in the list
        // would give 12 in the second round.
        EXPECT_EQ(document.KeyElements().size(), 8u);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const std::vector<pugi::xml_node> keys = document.FindKeyElements(
                QString::fromUtf8(c.file), QString::fromUtf8(c.section), QString::fromUtf8(c.name));
            ASSERT_EQ(keys.size(), 2u); // the listed key, then the generated one
            // psid names the template a key came from, so a listed key has none. This also fixes
            // the order of the result: the listed key stands before the templates in the file and
            // is found first.
            EXPECT_FALSE(document.HasAttribute(keys[0], QStringLiteral("psid")));
            EXPECT_TRUE(document.HasAttribute(keys[1], QStringLiteral("psid")));
            for (const pugi::xml_node& key : keys) {
                QStringList states;
                for (const QString& name : stateNames)
                    states << document.GetAttributeValue(key, name);
                EXPECT_EQ(states, c.states);
            }
        }
        // The listed keys keep their ids and records.
        EXPECT_EQ(attr(QStringLiteral("d5"), "name"), QStringLiteral("ButtonBar"));
        // The ids of listed keys do not change with a reading; generated ones are numbered anew
        // each time.
        EXPECT_EQ(attr(QStringLiteral("d8"), "pvalue"), QStringLiteral("a"));
    }
}

TEST_F(DataFile, GeneratedKeysBesideOnesNotStampedAsTheyAreMadeAllGetTheirStates)
{
    // A name or section outside the Basic Multilingual Plane is not stamped
    // as its key is made but read by the key's own lookup; the keys after it
    // and the listed keys between them get their states all the same.
    const QByteArray smile = "\xF0\x9F\x98\x80";
    // The byte order mark makes the file be read as UTF-8. The unusual character is used once as a
    // key name and once as a section name, with ordinary keys before, between and after, so that a
    // key skipped by the fast way would shift the states of those behind it.
    WincmdIni = put(QStringLiteral("TC\\wincmd.ini"),
                    "\xEF\xBB\xBF[S]\r\na=1\r\n" + smile + "=2\r\n,b=3\r\n[" + smile + "]\r\nc=4\r\n[T]\r\nd=5\r\n");
    const QByteArray data = "<orvane_tc_editors_data_file><main_category title=\"M\"><category title=\"C\">"
                            "<key name=\"d\" file=\"Wincmd.ini\" section=\"T\"/>"
                            "<section name=\"[%Entire_File_Sections%]\" file=\"Wincmd.ini\"/>"
                            "<key name=\"a\" file=\"Wincmd.ini\" section=\"S\"/>"
                            "</category></main_category></orvane_tc_editors_data_file>";
    ASSERT_TRUE(document.LoadDataFile(put(QStringLiteral("Data\\u.vorq"), data)));
    // Each entry joins section, name, state, value and icon. "S b 6 3 4" is the key b of section
    // S, commented out, with value 3 and the icon of a commented key. Seven entries are due in
    // document order: the listed d, five generated keys and the listed a.
    QStringList seen;
    for (const pugi::xml_node& key : document.KeyElements()) {
        QStringList fields;
        for (const char* name : {"section", "name", "pistate", "pvalue", "picon"})
            fields << document.GetAttributeValue(key, QString::fromUtf8(name));
        seen << fields.join(QLatin1Char(' '));
    }
    const QString s = QString::fromUtf8(smile);
    EXPECT_EQ(seen, (QStringList{"T d 1 5 6", "S a 1 1 6", "S " + s + " 1 2 6", "S b 6 3 4", s + " c 1 4 6",
                                 "T d 1 5 6", "S a 1 1 6"}));
}

TEST_F(DataFile, AQueuedCategoryLeavesTheDocumentAndItsKeysWaitAsPresentKeys)
{
    // SrvB's keys: one present, one commented; both are queued as present.
    const pugi::xml_node category = loadConnection("host=b\r\n,port=21\r\n");
    ASSERT_TRUE(category);
    const pugi::xml_node srvB = category.child("key").next_sibling();
    ASSERT_EQ(document.GetAttributeValue(srvB, QStringLiteral("title")), QStringLiteral("SrvB"));
    // Read before the call below, because that takes the category out of the document and leaves
    // the node handle unusable.
    const QString srvBId = document.GetAttributeValue(srvB, QStringLiteral("pid"));
    // SrvB has two categories here, one as a connection and one from the entire file. Two keys
    // fewer afterwards means that just the category handed over was taken.
    const std::size_t keysBefore = document.KeyElements().size();

    // The queue has to hold copies of file, section and name, since the elements they came from no
    // longer exist after this call.
    document.QueueCategoryKeysForDeletion(srvB);
    ASSERT_EQ(document.DeletionQueue().size(), 2u);
    for (const auto& queued : document.DeletionQueue()) {
        EXPECT_EQ(queued.File, QStringLiteral("Wcx_ftp.ini"));
        EXPECT_EQ(queued.Section, QStringLiteral("SrvB"));
        // State 1 stands for present in the host file and 4 for waiting to be deleted. The
        // commented port is queued with 1 as well, so the save treats both lines alike and no
        // remainder of the section is left.
        EXPECT_EQ(queued.IniState, QStringLiteral("1"));
        EXPECT_EQ(queued.CurrentState, QStringLiteral("4"));
    }
    EXPECT_EQ(document.DeletionQueue()[0].Name, QStringLiteral("host"));
    EXPECT_EQ(document.DeletionQueue()[1].Name, QStringLiteral("port"));
    EXPECT_FALSE(document.GetXmlNodeByID(srvBId));
    EXPECT_EQ(document.KeyElements().size(), keysBefore - 2);

    // The queue does not empty itself when the category goes; until it is cleared it is all that
    // is left of the two keys.
    document.ClearDeletionQueue(); // the save's last step
    EXPECT_TRUE(document.DeletionQueue().empty());
}

TEST_F(DataFile, GeneratedKeysKeepTheMarkupCharactersOfTheirTexts)
{
    // The section and key names hold characters that mean something in XML: ampersand, angle
    // brackets, quotes and a tab. Keys made in bulk must keep them as plain text, neither read as
    // markup nor escaped twice.
    WincmdIni = put(QStringLiteral("TC\\wincmd.ini"), "[A&B <\"x\">\tC]\r\nk<1>=1\r\nk&2 'q'=2\r\n");
    const QByteArray data = "<orvane_tc_editors_data_file><main_category title=\"M\"><category title=\"C\">"
                            "<section name=\"[%Entire_File_Sections%]\" file=\"Wincmd.ini\" version=\"1&amp;2\"/>"
                            "</category></main_category></orvane_tc_editors_data_file>";
    ASSERT_TRUE(document.LoadDataFile(put(QStringLiteral("Data\\e.vorq"), data)));
    // f3 is the template; the category it made from the one section stands before it.
    const pugi::xml_node generated = document.GetXmlNodeByID(QStringLiteral("f3")).previous_sibling();
    const QString section = QStringLiteral("A&B <\"x\">\tC");
    EXPECT_EQ(document.GetAttributeValue(generated, QStringLiteral("section")), section);
    QStringList names;
    for (pugi::xml_node key = generated.first_child(); key; key = key.next_sibling()) {
        const QString name = document.GetAttributeValue(key, QStringLiteral("name"));
        names << name;
        EXPECT_EQ(attributeNames(key), (QStringList{"title", "name", "file", "section", "version"}));
        EXPECT_EQ(document.GetAttributeValue(key, QStringLiteral("title")), name);
        EXPECT_EQ(document.GetAttributeValue(key, QStringLiteral("file")), QStringLiteral("Wincmd.ini"));
        EXPECT_EQ(document.GetAttributeValue(key, QStringLiteral("section")), section);
        EXPECT_EQ(document.GetAttributeValue(key, QStringLiteral("version")), QStringLiteral("1&2"));
        // The name tells which value is due: "k<1>" ends in an angle bracket and has 1, the other
        // has 2.
        EXPECT_EQ(document.GetAttributeValue(key, QStringLiteral("pvalue")), name.right(1) == u'>' ? "1" : "2");
    }
    EXPECT_EQ(names, (QStringList{"k<1>", "k&2 'q'"}));
    // An attribute counts as there just when the template has it: version is copied, advanced was
    // not given.
    EXPECT_TRUE(document.HasAttribute(generated.last_child(), QStringLiteral("version")));
    EXPECT_FALSE(document.HasAttribute(generated.last_child(), QStringLiteral("advanced")));
    // Editing one key's copy leaves the others as they were.
    const pugi::xml_node first = generated.first_child(), last = generated.last_child();
    // The keys of one category have the same section text. Changing it for one key has to give
    // that key its own copy and leave its neighbour, the file name and the order of the attributes
    // alone.
    document.SetAttributeValue(first, QStringLiteral("section"), QStringLiteral("Other"));
    EXPECT_EQ(document.GetAttributeValue(last, QStringLiteral("section")), section);
    EXPECT_EQ(attributeNames(first), (QStringList{"title", "name", "file", "section", "version"}));
    EXPECT_EQ(document.GetAttributeValue(first, QStringLiteral("name")), QStringLiteral("k<1>"));
    EXPECT_EQ(document.GetAttributeValue(first, QStringLiteral("section")), QStringLiteral("Other"));
    // The index follows the edit: the first key is now found under "other" and, further down, no
    // longer under its old section. The names are passed in other letter cases on purpose.
    EXPECT_EQ(document.FindKeyElements(QStringLiteral("WINCMD.INI"), QStringLiteral("other"), QStringLiteral("K<1>")),
              std::vector<pugi::xml_node>{first});
    EXPECT_EQ(document.FindKeyElements(QStringLiteral("Wincmd.ini"), section, QStringLiteral("K&2 'Q'")),
              std::vector<pugi::xml_node>{last});
    EXPECT_TRUE(document.FindKeyElements(QStringLiteral("Wincmd.ini"), section, QStringLiteral("k<1>")).empty());
    document.RemoveAttribute(last, QStringLiteral("version"));
    // Removing version from the record of one key must not disturb the texts stored beside it, so
    // the title is read again afterwards.
    EXPECT_EQ(attributeNames(last), (QStringList{"title", "name", "file", "section"}));
    EXPECT_EQ(document.GetAttributeValue(last, QStringLiteral("title")), QStringLiteral("k&2 'q'"));
    // Generated elements and edits to them stay out of the saved text, and the template's
    // "1&amp;2" is written back in its escaped form.
    EXPECT_EQ(document.SavedText(), data);
}

TEST_F(DataFile, ReadOnlyListedKeysExpandsNothing)
{
    WincmdIni = put(QStringLiteral("TC\\wincmd.ini"), "[Layout]\r\nButtonBar=1\r\n");
    // Has to be set before the load, which is when templates are expanded.
    ReadOnlyListedKeys = 1;
    ASSERT_TRUE(document.LoadDataFile(put(QStringLiteral("Data\\t.vorq"), kTemplates)));
    EXPECT_EQ(children(document.GetXmlNodeByID(QStringLiteral("b2"))).count(QStringLiteral("category ")), 0);
    // The one key is the listed Fixed. Had the templates been expanded, ButtonBar from the Layout
    // section would be in the list too.
    EXPECT_EQ(document.KeyElements().size(), 1u);
}

TEST_F(DataFile, AnotherPairOfHostFilesLeavesNothingOfTheFirst)
{
    WcxftpIni = put(QStringLiteral("TC\\wcx_ftp.ini"), "[Connections]\r\n1=SrvA\r\n[SrvA]\r\nhost=a\r\n");
    ASSERT_TRUE(document.LoadDataFile(put(QStringLiteral("Data\\t.vorq"), kTemplates)));
    // The first template is f3 and the category before it came from SrvA. Its id starts with c,
    // the letter of generated categories, which shows that the node found is the right one and not
    // the listed key.
    const QString firstGenerated = document.GetAttributeValue(
        document.GetXmlNodeByID(QStringLiteral("f3")).previous_sibling(), QStringLiteral("pid"));
    ASSERT_TRUE(firstGenerated.startsWith(QLatin1Char('c')));

    // The path can change while elements of the old file are still in the document; they stay
    // until the removal in the next step.
    WcxftpIni = put(QStringLiteral("TC\\other_ftp.ini"), "[Connections]\r\n1=Second\r\n[Second]\r\nuser=me\r\n");
    document.RemoveGeneratedElements();
    EXPECT_FALSE(document.GetXmlNodeByID(firstGenerated));
    // Between removal and reading just the listed key is left. A check made after the reading
    // alone could not tell a missed key from a new one.
    EXPECT_EQ(document.KeyElements().size(), 1u);
    document.ReadHostValues();
    const QStringList now = children(document.GetXmlNodeByID(QStringLiteral("b2")));
    EXPECT_FALSE(now.contains(QStringLiteral("category SrvA")));
    EXPECT_EQ(now.count(QStringLiteral("category Second")), 2); // a connection and a section of the file
}

// ---- Saving ---------------------------------------------------------------------------

const QByteArray kSaved =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<!-- Our own data file -->\r\n"
    "<orvane_tc_editors_data_file extra=\"kept\">\r\n"
    "\t<main_category title=\"M &amp; N\">\r\n"
    "\t\t<category title=\"C\">\r\n"
    "\t\t\t<key name=\"ButtonBar\" file=\"Wincmd.ini\" section=\"Layout\" default=\"1\" own=\"x\">\r\n"
    "\t\t\t\t<description>Shows the bar.\\nOr not.</description>\r\n"
    "\t\t\t</key>\r\n"
    "\t\t\t<key name=\"Bare\" file=\"Wincmd.ini\" section=\"Layout\"/>\r\n"
    "\t\t\t<section name=\"[%Entire_File_Sections%]\" file=\"Wincmd.ini\">\r\n"
    "\t\t\t\t<description>Any section.</description>\r\n"
    "\t\t\t</section>\r\n"
    "\t\t</category>\r\n"
    "\t\t<separator title=\"-\"/>\r\n"
    "\t</main_category>\r\n"
    "</orvane_tc_editors_data_file>\r\n";

TEST_F(DataFile, SavingWritesTheFileAsReadPlusTheUsersChanges)
{
    // The host file has a section Other besides Layout. The template for the entire file makes a
    // category for each, the one for Other last and so directly before the template.
    WincmdIni = put(QStringLiteral("TC\\wincmd.ini"), "[Layout]\r\nButtonBar=0\r\n[Other]\r\nk=v\r\n");
    const QString path = put(QStringLiteral("Data\\s.vorq"), kSaved);
    ASSERT_TRUE(document.LoadDataFile(path));
    // A generated key's description goes to its template; a key without one gets one.
    const pugi::xml_node generated = document.GetXmlNodeByID(QStringLiteral("f3")).previous_sibling().first_child();
    // Confirms that the key reached is the one of section Other before its description is changed.
    ASSERT_EQ(document.GetAttributeValue(generated, QStringLiteral("name")), QStringLiteral("k"));
    // The typed text holds angle brackets, which have to be escaped in the file. It is set on the
    // generated key, but the expected file has it in the template, replacing "Any section."
    document.SetDescription(document.GetAttributeValue(generated, QStringLiteral("pid")), QStringLiteral("Typed <here>"));
    document.SetDescription(QStringLiteral("d5"), QStringLiteral("New"));

    ASSERT_TRUE(document.SaveDataFile(path));
    EXPECT_EQ(window.calls.back(), QStringLiteral("saved"));
    // Starting from the file as read and replacing two places shows that nothing else may differ:
    // the comment, the unknown attributes extra and own, the tabs and the line ends. The new
    // description gets a line break after it but no indentation.
    QByteArray expected = kSaved;
    expected.replace("<description>Any section.</description>", "<description>Typed &lt;here&gt;</description>");
    expected.replace("<key name=\"Bare\" file=\"Wincmd.ini\" section=\"Layout\"/>",
                     "<key name=\"Bare\" file=\"Wincmd.ini\" section=\"Layout\"><description>New</description>\r\n</key>");
    const QByteArray first = fileBytes(path);
    EXPECT_EQ(first.toStdString(), expected.toStdString());
    // The document in memory keeps its run-time state.
    EXPECT_EQ(attr(QStringLiteral("d4"), "pvalue"), QStringLiteral("0"));

    // A second save has to give the same bytes. It would not if the first one had left something
    // of its output in the document, such as a second line break.
    ASSERT_TRUE(document.SaveDataFile(path));
    EXPECT_EQ(fileBytes(path), first);
    // With the flag set but no definition really added, the text must still come out unchanged.
    document.KeyDefinitionsAdded = true;
    ASSERT_TRUE(document.SaveDataFile(path));
    EXPECT_EQ(fileBytes(path), first);
}

TEST_F(DataFile, ASavedFileKeepsItsEncoding)
{
    // The euro sign and the letters outside ASCII take different bytes in each encoding, so
    // writing in another one than was read would show.
    const QString text = QStringLiteral("<?xml version=\"1.0\"?>\r\n<orvane_tc_editors_data_file>"
                                        "<main_category title=\"Gr\u00fc\u00dfe \u20ac\"/></orvane_tc_editors_data_file>\r\n");
    QByteArray utf16("\xFF\xFE");
    // The code units are copied as raw memory, two bytes each, with an explicit length because the
    // text is full of zero bytes. This gives the order announced by the mark above on a
    // little-endian machine.
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    // The string literal is split after \xDF because the following e would otherwise be read as
    // another hexadecimal digit of the escape.
    const QByteArray latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<orvane_tc_editors_data_file>"
                              "<main_category title=\"Gr\xFC\xDF" "e \x80\"/></orvane_tc_editors_data_file>\r\n";
    const QByteArray cases[] = {text.toUtf8(), "\xEF\xBB\xBF" + text.toUtf8(), utf16, latin1};
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.left(3).toHex().toStdString());
        const QString path = put(QStringLiteral("Data\\enc.vorq"), bytes);
        ASSERT_TRUE(document.LoadDataFile(path));
        // ISO-8859-1 has no euro sign: its byte 0x80 is the control character U+0080 and must be
        // read as that. Taken for the euro sign, it could not be written back as the same byte in
        // this encoding.
        EXPECT_EQ(document.GetAttributeValue(document.Document().document_element().first_child(), QStringLiteral("title")),
                  bytes == latin1 ? QStringLiteral("Gr\u00fc\u00dfe \u0080") : QStringLiteral("Gr\u00fc\u00dfe \u20ac"));
        ASSERT_TRUE(document.SaveDataFile(path));
        // Compared in hexadecimal, so a failure shows marks, zero bytes and control characters
        // that would not be visible as text.
        EXPECT_EQ(fileBytes(path).toHex().toStdString(), bytes.toHex().toStdString());
    }
}

TEST_F(DataFile, AFailedSaveKeepsTheOldFileAndSaysWhy)
{
    const QString path = put(QStringLiteral("Data\\s.vorq"), kSaved);
    ASSERT_TRUE(document.LoadDataFile(path));
    // A real change is made first; otherwise old and new bytes would be the same and the file
    // check below would prove nothing.
    document.SetDescription(QStringLiteral("d5"), QStringLiteral("Changed"));
    window.calls.clear();
    ScriptedResponder script;
    script.expectMessage(QStringLiteral("s.vorq"), Answer::OK);
    // The failure is placed at the rename, when the new text has been written but has not yet
    // taken the place of the old file. Until that step succeeds the old file has to stay whole.
    platform::failNextAtomicWriteAt(platform::WriteStep::Rename);
    EXPECT_FALSE(document.SaveDataFile(path));
    EXPECT_EQ(script.messages().front().icon, platform::ui::MessageIcon::Critical);
    EXPECT_EQ(fileBytes(path), kSaved);
    // A successful save ends with the call "saved". Without it the window still takes the document
    // for changed, so the user can try again.
    EXPECT_TRUE(window.calls.isEmpty()); // still modified
}

TEST_F(DataFile, OurOwnDataFileLoadsOverTheExampleHost)
{
    // The environment variable lets the test run against a source tree elsewhere; without it the
    // path fixed when the test was built is used.
    const QByteArray env = qgetenv("ORVANE_SOURCE_DIR");
    const QString source = env.isEmpty() ? QStringLiteral(ORVANE_SOURCE_TREE) : QString::fromLocal8Bit(env);
    QFile vorq(source + QStringLiteral("/tamrel/data files/English.vorq"));
    ASSERT_TRUE(vorq.open(QIODevice::ReadOnly));
    const QByteArray text = vorq.readAll();
    // The example files are copied into the sandbox, so nothing the test does can change the
    // originals.
    for (const char* host : {"wincmd.ini", "wcx_ftp.ini"}) {
        QFile file(source + QStringLiteral("/examples/host/") + QString::fromUtf8(host));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        put(QStringLiteral("TC\\") + QString::fromUtf8(host), file.readAll());
    }
    WincmdIni = QStringLiteral("C:\\TC\\wincmd.ini");
    WcxftpIni = QStringLiteral("C:\\TC\\wcx_ftp.ini");
    // The load looks up keys with the resolution placeholder in the section named here, so it is
    // set before the load.
    ResolutionSectionName = QStringLiteral("AllResolutions");
    const QString path = put(QStringLiteral("Program\\data files\\English.vorq"), text);
    ASSERT_TRUE(document.LoadDataFile(path));
    // The key remembered by default is described.
    const auto lastKey = document.FindKeyElements(QStringLiteral("Wincmd.ini"), QStringLiteral("Layout"), QStringLiteral("ButtonBar"));
    ASSERT_EQ(lastKey.size(), 2u); // described, and generated from its section
    // The first hit is the described key of the data file, and state 1 shows that the example host
    // really has it.
    EXPECT_EQ(document.GetAttributeValue(lastKey.front(), QStringLiteral("pistate")), QStringLiteral("1"));
    // Found once: the data file has no entry for this server, so the key was generated from the
    // connection's section by a single template.
    EXPECT_EQ(document.FindKeyElements(QStringLiteral("Wcx_ftp.ini"), QStringLiteral("Example server"), QStringLiteral("host")).size(), 1u);
    ASSERT_TRUE(document.SaveDataFile(path));
    // The test keeps a real file, with all its categories expanded against the example host, equal
    // to its source byte for byte. A hand edit of the data file in a form that the saving code
    // would write differently fails here.
    EXPECT_EQ(fileBytes(path), text);
}

} // namespace
