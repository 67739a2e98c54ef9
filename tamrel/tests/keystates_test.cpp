/*
 * Exercises KeyStates on real INI files in a sandbox: a small data file and two host files are
 * loaded, keys are edited, and the result is saved, exported or imported. The checks then look at
 * two sides, the attributes kept on the key elements and the exact bytes left in the files. An
 * edit moves a key's current state (pcstate) away from its initial one (pistate); a save acts on
 * the pair and normally brings the two level again. Paths, comment prefix and separator are
 * globals that outlive a loop round, so a round that changes one must set it again, and load() has
 * to run before keys are looked up.
 */
#include "common/globals.h"
#include "platform/core/fileio.h"
#include "tamrel/mDataFile.h"
#include "tamrel/mKeyStates.h"
#include "tamrel/tests/TamrelTest.h"

#include <QFile>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace tamrel;

// Keys of [S] (A twice), one of the resolution's section, and a category
// made from the connections of the FTP file.
const QByteArray kData = "<orvane_tc_editors_data_file><main_category title=\"M\">"
                         "<category title=\"C\">"
                         "<key name=\"A\" file=\"Wincmd.ini\" section=\"S\" default=\"0\"/>"
                         "<key name=\"B\" file=\"Wincmd.ini\" section=\"S\" default=\"0\"/>"
                         "<key name=\"C\" file=\"Wincmd.ini\" section=\"S\" default=\"abc\"/>"
                         "<key name=\"2\" file=\"Wincmd.ini\" section=\"S\"/>"
                         "<key name=\"RedirectSection\" file=\"Wincmd.ini\" section=\"S\"/>"
                         "<key name=\"maximized\" file=\"Wincmd.ini\" section=\"[%Screen_Resolution%]\" default=\"0\"/>"
                         "<key name=\"A\" file=\"Wincmd.ini\" section=\"S\" default=\"0\"/>"
                         "</category>"
                         "<category title=\"FTP\"><section name=\"[%Connection_Name%]\" file=\"Wcx_ftp.ini\" "
                         "dialog=\"Open File\" version=\"7\"/></category>"
                         "</main_category></orvane_tc_editors_data_file>";
// One section with the three ways a key can stand: A is a plain line (state 1), B is commented out
// by the leading comma (state 6) and C is missing (state 2). The key called 2 has the same text as
// the state of a missing key, so mixing up a name and a state would show in the file.
const QByteArray kWincmd = "[S]\r\nA=1\r\n,B=2\r\n2=two\r\n";
// The connection list names SrvA, so loading makes a category with that title from the data file's
// FTP section, holding one key, host. The data file itself has no such category.
const QByteArray kWcxftp = "[Connections]\r\n1=SrvA\r\n[SrvA]\r\nhost=a\r\n";

// Fixture with one document, the key states working on it and two undo lists. The helpers read
// attributes through the document and file contents through the sandbox, so a test can compare
// what is shown with what was written.
class KeyStatesTest : public test::TamrelTest {
protected:
    // Starts from scratch: both INI files are written again and the document is loaded anew, which
    // drops pending edits. Other files a test has put in the sandbox stay, and so do globals that
    // are not set here, CommentString among them.
    void load(const QByteArray& wincmd = kWincmd, const QByteArray& wcxftp = kWcxftp)
    {
        // The text of an undo record is a key's id, this separator and a value, as in the record
        // d999<>x used further down. The undo cases depend on it being exactly these two
        // characters.
        FavoriteSeparator = QStringLiteral("<>");
        // The two paths must be in the globals before the data file is loaded, because loading
        // also reads the keys' values and states from these files.
        WincmdIni = put(QStringLiteral("TC\\wincmd.ini"), wincmd);
        WcxftpIni = put(QStringLiteral("TC\\wcx_ftp.ini"), wcxftp);
        ASSERT_TRUE(document.LoadDataFile(put(QStringLiteral("Data\\k.vorq"), kData)));
    }
    // The key element of that name (the nth of them).
    pugi::xml_node key(const char* name, int nth = 0) const
    {
        // The counter moves only when the name matches, since && stops before seen++ otherwise. So
        // nth counts the elements of that name from zero: key("A", 1) is the second A, and a
        // number past the last match gives a null node.
        int seen = 0;
        for (const pugi::xml_node& k : document.KeyElements())
            if (document.GetAttributeValue(k, QStringLiteral("name")) == QString::fromUtf8(name) && seen++ == nth)
                return k;
        return {};
    }
    // Gives a null node when no category has the title, which the import test uses to check that a
    // category is gone.
    pugi::xml_node category(const char* title) const
    {
        // The title is put between single quotes inside the XPath text, so it must not hold an
        // apostrophe itself.
        return document.Document().select_node(
            (std::string("//category[@title='") + title + "']").c_str()).node();
    }
    QString at(const pugi::xml_node& k, const char* attribute) const
    {
        return document.GetAttributeValue(k, QString::fromUtf8(attribute));
    }
    // state, value, icon, colour, changed mark
    QStringList look(const pugi::xml_node& k) const
    {
        // The order matters to callers that cut out a part: mid(0, 3) is initial state, current
        // state and value, while mid(1, 4) is current state, value, icon and colour, without the
        // initial state and the changed mark.
        return {at(k, "pistate"), at(k, "pcstate"), at(k, "pvalue"), at(k, "picon"), at(k, "pcolor"), at(k, "pchanged")};
    }
    // Raw bytes, so line ends, quotes and trailing blanks all count in a comparison. The drive
    // part is cut off and replaced by the sandbox folder: C:\TC\red.ini becomes c/TC/red.ini.
    QByteArray bytes(const QString& windowsPath)
    {
        return sandbox.readFile(QStringLiteral("c/") + windowsPath.mid(3).replace(QLatin1Char('\\'), QLatin1Char('/')));
    }
    // Built from the globals at each call, so it follows the paths that load() has set last.
    HostFilePair pair() const { return {WincmdIni, WcxftpIni}; }

    // Members are built in the order they are declared: the document needs the window, and the key
    // states need both. Keep this order.
    test::FakeWindow window;
    DataDocument document{window};
    KeyStates states{document, window};
    UndoRecords undo, redo;
    // Colours are decimal numbers with blue in the high byte: 16711680 is 0xFF0000, 255 is
    // 0x0000FF and 8421504 is 0x808080.
    const QString blue = QStringLiteral("16711680"), red = QStringLiteral("255"), grey = QStringLiteral("8421504");
};

// Each row makes one edit on a freshly loaded document and compares all six attributes. The first
// one, pistate, keeps telling how the key stood in the file, whatever the edit: only a save or an
// import moves it. The second tells the edit: 5 for a value, 4 for a deletion, 6 for a comment.
TEST_F(KeyStatesTest, EditsSetStatesValuesIconsAndColours)
{
    struct Case {
        const char* what;
        const char* name;
        std::function<void(pugi::xml_node)> edit;
        QStringList expected; // pistate, pcstate, pvalue, picon, pcolor, pchanged
    };
    const Case cases[] = {
        {"value on an absent key", "C", [&](pugi::xml_node k) { states.SetValue(k, QStringLiteral("v")); },
         {"2", "5", "v", "6", blue, "1"}},
        {"value on a present key", "A", [&](pugi::xml_node k) { states.SetValue(k, QStringLiteral("9")); },
         {"1", "5", "9", "5", blue, "1"}},
        {"value on a commented key", "B", [&](pugi::xml_node k) { states.SetValue(k, QStringLiteral("9")); },
         {"6", "5", "9", "5", blue, "1"}},
        {"delete of a commented key", "B", [&](pugi::xml_node k) { states.Delete(k); }, {"6", "4", "", "7", grey, "1"}},
        {"delete of a present text key", "C",
         [&](pugi::xml_node k) {
             // C is missing from the file, so pistate stays 2 through both calls while pcstate
             // goes to 5 and then to 4. The pair 2 and 4 is what lets a save see that there is no
             // line to remove.
             states.SetValue(k, QStringLiteral("v"));
             states.Delete(k);
         },
         {"2", "4", "", "8", grey, "1"}},
        {"comment keeps the value", "A", [&](pugi::xml_node k) { states.Comment(k); }, {"1", "6", "1", "4", grey, "1"}},
        {"comment after delete", "A",
         [&](pugi::xml_node k) {
             // The deletion has emptied the value, so the comment that follows keeps an empty one.
             // Without the deletion the value 1 would be kept, as the row before shows.
             states.Delete(k);
             states.Comment(k);
         },
         {"1", "6", "", "4", grey, "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load();
        // The key is looked up after load(), not before, because a node handle belongs to the tree
        // it was taken from.
        c.edit(key(c.name));
        EXPECT_EQ(look(key(c.name)), c.expected);
    }
    // A value reaches the other element of the key, whose state stays.
    load();
    states.SetValue(key("A"), QStringLiteral("7"));
    // The second A shows the new 7, but its current state is still 1 and it has no changed mark.
    // The edit therefore counts as one changed key, not two.
    EXPECT_EQ(look(key("A", 1)), (QStringList{"1", "1", "7", "5", blue, ""}));
}

// Follows two keys of a category made from a connection: a new one that never gets a value, and
// the existing host, which is renamed twice, given a value and saved. The save must then tell the
// file's old name from the shown one.
TEST_F(KeyStatesTest, NewKeyAndRenameInAGeneratedCategory)
{
    load();
    const pugi::xml_node srvA = category("SrvA");
    ASSERT_TRUE(srvA);
    NameCheck check;
    // The blanks around the name are trimmed before it is checked and stored, so the element is
    // called port.
    const pugi::xml_node port = states.NewKey(srvA, QStringLiteral(" port "), &check);
    ASSERT_EQ(check, NameCheck::Accepted);
    EXPECT_EQ(port, srvA.last_child());
    // File and section come from the category and the dialog from the section element it was made
    // from. The version 7 of that section element is not passed on to a new key.
    for (const auto& [attribute, value] : {std::pair{"name", "port"}, {"title", "port"}, {"file", "Wcx_ftp.ini"},
                                           {"section", "SrvA"}, {"dialog", "Open File"}, {"version", ""}})
        EXPECT_EQ(at(port, attribute), QString::fromUtf8(value)) << attribute;
    // Initial state 2 and current state 1 is the pair of a key that was added and has no value
    // yet. It stays that way after the save below, so here the two states do not become level.
    EXPECT_EQ(at(port, "pistate"), "2");
    EXPECT_EQ(at(port, "pcstate"), "1");
    EXPECT_EQ(at(port, "pchanged"), "1");
    EXPECT_EQ(at(port, "psid"), at(srvA, "psid"));
    // key() and the loops over all keys go through this list and not through the tree, so an
    // element that was only appended to the category would not be found by them.
    EXPECT_NE(std::find(document.KeyElements().begin(), document.KeyElements().end(), port), document.KeyElements().end());

    // Names refused: taken in any case, blank, holding "=".
    struct Refused {
        const char* name;
        NameCheck check;
    };
    // Both ways of giving a name must refuse with the same answer. The variable still holds the
    // answer of the call before, at first Accepted, so a refusal that did not fill it in would
    // fail the comparison.
    for (const Refused& r : {Refused{"HOST", NameCheck::Taken}, Refused{"  ", NameCheck::Nothing},
                             Refused{"a=b", NameCheck::Nothing}}) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(states.NewKey(srvA, QString::fromUtf8(r.name), &check));
        EXPECT_EQ(check, r.check);
        EXPECT_EQ(states.Rename(port, QString::fromUtf8(r.name)), r.check);
    }
    // Renamed twice: the file's name is the first one; a value keeps it.
    const pugi::xml_node host = srvA.first_child();
    // The key's own name in another case is no clash with itself, so the answer is Nothing. For
    // port the same text was Taken, because there host is a different key.
    EXPECT_EQ(states.Rename(host, QStringLiteral("HOST")), NameCheck::Nothing);
    EXPECT_EQ(states.Rename(host, QStringLiteral("server")), NameCheck::Accepted);
    EXPECT_EQ(states.Rename(host, QStringLiteral("machine")), NameCheck::Accepted);
    EXPECT_EQ(at(host, "name"), "machine");
    EXPECT_EQ(at(host, "title"), "machine");
    EXPECT_EQ(at(host, "pcstate"), "7");
    EXPECT_EQ(at(host, "pistate"), "1");
    // The old name is the one in the file, host, and not the one in between, server. The save
    // needs it to find the line that has to go.
    EXPECT_EQ(document.OldName(host), "host");
    // The value replaces state 7 by 5, so from here on only the remembered old name tells that the
    // key was renamed.
    states.SetValue(host, QStringLiteral("b"));
    EXPECT_EQ(at(host, "pcstate"), "5");

    // The save takes out host=a and writes machine=b. After that the states are level, and the old
    // name is cleared, because the file now holds the key under its shown name.
    ASSERT_TRUE(states.SaveChangedKeys(pair()));
    EXPECT_EQ(bytes(WcxftpIni), QByteArray("[Connections]\r\n1=SrvA\r\n[SrvA]\r\nmachine=b\r\n"));
    EXPECT_EQ(look(host), (QStringList{"1", "1", "b", "6", red, ""}));
    EXPECT_EQ(document.OldName(host), "");
    // The new key without a value wrote nothing; its mark went.
    EXPECT_EQ(look(port).mid(0, 3), (QStringList{"2", "1", DataNotFoundString}));
    EXPECT_EQ(at(port, "pchanged"), "");
}

// One replay takes the newest record off the first list, applies it to its key and puts the
// opposite record on the second list. Undo and redo are thus the same call with the lists swapped.
// Each case checks the look after one step back and after one step forward.
TEST_F(KeyStatesTest, UndoAndRedoRestoreWhatTheEditChanged)
{
    struct Case {
        const char* what;
        const char* name;
        std::function<void(pugi::xml_node)> edit;
        QStringList afterUndo; // pcstate, pvalue, picon, pcolor
        QStringList afterRedo;
    };
    // The record has to be pushed before the edit, since it keeps the value the key has at that
    // moment. Pushed afterwards, it would hold the new value and undo would change nothing.
    const auto value = [&](pugi::xml_node k, const char* v) {
        states.PushUndoRecord(undo, redo, k, false);
        states.SetValue(k, QString::fromUtf8(v));
    };
    const Case cases[] = {
        {"value", "A", [&](pugi::xml_node k) { value(k, "9"); }, {"5", "1", "5", blue}, {"5", "9", "5", blue}},
        {"delete", "A",
         [&](pugi::xml_node k) {
             states.PushUndoRecord(undo, redo, k, false);
             states.Delete(k);
         },
         {"5", "1", "5", blue},
         {"4", "", "7", grey}},
        {"comment", "A",
         [&](pugi::xml_node k) {
             // A comment is recorded the other way round: first the edit, then the record with
             // true as the last argument. Undo still brings back state 5 with the value 1.
             states.Comment(k);
             states.PushUndoRecord(undo, redo, k, true);
         },
         {"5", "1", "5", blue},
         {"6", "1", "4", grey}},
        {"the separator in a value", "A",
         [&](pugi::xml_node k) {
             // Two edits and one step back, so undo has to bring back x<>y from a record that
             // itself contains the separator. Only the first separator ends the id; the rest
             // belongs to the value.
             value(k, "x<>y");
             value(k, "z");
         },
         {"5", "x<>y", "5", blue},
         {"5", "z", "5", blue}},
        {"an absent key's value", "C", [&](pugi::xml_node k) { value(k, "v"); }, {"4", DataNotFoundString, "8", grey},
         {"5", "v", "6", blue}},
        {"an empty value", "A",
         [&](pugi::xml_node k) {
             // An empty value is a value: undo returns to state 5 with an empty text. The absent
             // key in the row before goes back to state 4 and the not found text instead.
             value(k, "");
             value(k, "x");
         },
         {"5", "", "5", blue},
         {"5", "x", "5", blue}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load();
        // The lists are members of the fixture, and records left from the round before would name
        // keys of a document that is no longer loaded.
        undo.clear();
        redo.clear();
        const pugi::xml_node k = key(c.name);
        c.edit(k);
        EXPECT_EQ(states.ReplayUndoRecord(undo, redo), k);
        EXPECT_EQ(look(k).mid(1, 4), c.afterUndo);
        // The changed mark stays after undo even where the value is the file's again, so the next
        // save still looks at the key.
        EXPECT_EQ(at(k, "pchanged"), "1");
        ASSERT_EQ(redo.size(), 1u);
        EXPECT_EQ(states.ReplayUndoRecord(redo, undo), k);
        EXPECT_EQ(look(k).mid(1, 4), c.afterRedo);
        EXPECT_TRUE(redo.empty());
    }
    // An absent key's value undone: Save writes nothing, the key reads absent again.
    load();
    // C goes from 2 to 5 by the value and to 4 by the undo. A save of initial state 2 with current
    // state 4 has no line to write or remove, and it sets both states to 2.
    value(key("C"), "v");
    (void)states.ReplayUndoRecord(undo, redo);
    ASSERT_TRUE(states.SaveChangedKeys(pair()));
    EXPECT_EQ(bytes(WincmdIni), kWincmd);
    EXPECT_EQ(look(key("C")).mid(0, 2), (QStringList{"2", "2"}));
    // A new edit empties the redo list.
    ASSERT_EQ(redo.size(), 1u);
    // The redo record was left by the undo above and has survived the save. Pushing a new record
    // is what drops it, which is why the push is given both lists.
    value(key("A"), "3");
    EXPECT_TRUE(redo.empty());
    // A record of a key that left the document changes nothing.
    undo = {{QStringLiteral("d999<>x"), UndoKind::Value}};
    EXPECT_FALSE(states.ReplayUndoRecord(undo, redo));
    // The record is used up although its key could not be found, so a replay always gets further
    // down the list.
    EXPECT_TRUE(undo.empty());
}

// A table of what a save makes of each pair of initial and current state. The file is compared
// byte by byte, so the place of a line counts as well as its text.
TEST_F(KeyStatesTest, SaveWritesEachKeyByItsTwoStates)
{
    struct Case {
        const char* what;
        std::function<void()> edit;
        QByteArray wincmd;
        // The file as it is before the edit. Rows that leave it out start from the common one.
        QByteArray before = kWincmd;
    };
    const auto set = [&](const char* name, const char* v, int nth = 0) { states.SetValue(key(name, nth), QString::fromUtf8(v)); };
    // A plain line that only gets a new value is changed where it stands. A line that changes its
    // kind or its name is removed and written anew at the end of the section: ,B=2 with the value
    // 9 becomes B=9 after 2=two. A renamed commented key is the exception, its old line stays and
    // Y=2 is added.
    const Case cases[] = {
        {"delete present", [&] { states.Delete(key("A")); }, "[S]\r\n,B=2\r\n2=two\r\n"},
        {"delete commented", [&] { states.Delete(key("B")); }, "[S]\r\nA=1\r\n2=two\r\n"},
        {"delete absent", [&] { states.Delete(key("C")); }, kWincmd},
        {"value present", [&] { set("A", "9"); }, "[S]\r\nA=9\r\n,B=2\r\n2=two\r\n"},
        {"value commented", [&] { set("B", "9"); }, "[S]\r\nA=1\r\n2=two\r\nB=9\r\n"},
        {"value absent", [&] { set("C", "v"); }, "[S]\r\nA=1\r\n,B=2\r\n2=two\r\nC=v\r\n"},
        {"value the key has already: its line stays as it is", [&] { set("A", "1"); },
         "[S]\r\nA=1 \r\n,B=2\r\n2=two\r\n", "[S]\r\nA=1 \r\n,B=2\r\n2=two\r\n"},
        {"value of a renamed key the new name has already",
         [&] {
             (void)states.Rename(key("A"), QStringLiteral("Z"));
             set("Z", "1");
         },
         "[S]\r\n,B=2\r\n2=two\r\nZ=\"1\" \r\n", "[S]\r\nA=1\r\n,B=2\r\n2=two\r\nZ=\"1\" \r\n"},
        {"comment present", [&] { states.Comment(key("A")); }, "[S]\r\n,B=2\r\n2=two\r\n,A=1\r\n"},
        {"comment a valued absent key",
         [&] {
             set("C", "v");
             states.Comment(key("C"));
         },
         "[S]\r\nA=1\r\n,B=2\r\n2=two\r\n,C=v\r\n"},
        {"prefix of two characters",
         [&] {
             // The prefix changes after the file was read with the comma. The new commented line
             // takes the two slashes, and the old ,B=2 is left as it is.
             CommentString = QStringLiteral("//");
             states.Comment(key("A"));
         },
         "[S]\r\n,B=2\r\n2=two\r\n//A=1\r\n"},
        {"rename present", [&] { (void)states.Rename(key("A"), QStringLiteral("Z")); }, "[S]\r\n,B=2\r\n2=two\r\nZ=1\r\n"},
        {"rename absent keeps the key named 2",
         [&] {
             set("C", "v");
             (void)states.Rename(key("C"), QStringLiteral("Y"));
         },
         "[S]\r\nA=1\r\n,B=2\r\n2=two\r\nY=v\r\n"},
        {"rename commented leaves its line", [&] { (void)states.Rename(key("B"), QStringLiteral("Y")); },
         "[S]\r\nA=1\r\n,B=2\r\n2=two\r\nY=2\r\n"},
        {"renamed then value",
         [&] {
             (void)states.Rename(key("A"), QStringLiteral("Z"));
             set("Z", "3");
         },
         "[S]\r\n,B=2\r\n2=two\r\nZ=3\r\n"},
        {"renamed then comment",
         [&] {
             (void)states.Rename(key("A"), QStringLiteral("Z"));
             // The element now answers to the name Z, while the file still has A. The save removes
             // A=1 and adds ,Z=1, so the value goes along with the new name.
             states.Comment(key("Z"));
         },
         "[S]\r\n,B=2\r\n2=two\r\n,Z=1\r\n"},
        {"renamed then delete",
         [&] {
             (void)states.Rename(key("A"), QStringLiteral("Z"));
             // Deleting the renamed key must remove the line under its old name, A, and must leave
             // none under Z.
             states.Delete(key("Z"));
         },
         "[S]\r\n,B=2\r\n2=two\r\n"},
        {"the resolution's section", [&] { set("maximized", "1"); },
         "[S]\r\nA=1\r\n,B=2\r\n2=two\r\n[1280x1024 (8x16)]\r\nmaximized=1\r\n"},
        {"one key twice: the second write stays",
         [&] {
             set("A", "x");
             set("A", "y", 1);
         },
         "[S]\r\nA=y\r\n,B=2\r\n2=two\r\n"},
        {"redirection first, whatever the order",
         [&] {
             set("A", "5");
             set("RedirectSection", "red.ini");
         },
         "[S]\r\nA=1\r\n,B=2\r\n2=two\r\nRedirectSection=red.ini\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before load(), as loading uses the prefix to recognise commented lines, and set in
        // each round because one row replaces it.
        CommentString = QStringLiteral(",");
        load(c.before);
        c.edit();
        // Counted before the save, which clears the marks. The save must make one progress step
        // for each changed key, also for those that need no write, such as the deletion of the
        // absent C.
        const std::size_t changed = states.ChangedKeys().size();
        window.progressSteps = 0;
        ASSERT_TRUE(states.SaveChangedKeys(pair()));
        EXPECT_EQ(bytes(WincmdIni), c.wincmd);
        EXPECT_EQ(window.progressSteps, int(changed));
        EXPECT_TRUE(states.ChangedKeys().empty());
        for (const pugi::xml_node& k : document.KeyElements())
            EXPECT_EQ(at(k, "pistate"), at(k, "pcstate")) << qPrintable(at(k, "name"));
        // A second save writes nothing: the file changed by hand stays.
        const QByteArray byHand = "[S]\r\nhand=1\r\n";
        put(QStringLiteral("TC\\wincmd.ini"), byHand);
        ASSERT_TRUE(states.SaveChangedKeys(pair()));
        EXPECT_EQ(bytes(WincmdIni), byHand);
    }
    // Left by the last row. The redirection is written first although it was set second, so A=5
    // goes to red.ini and the A=1 in wincmd.ini stays.
    EXPECT_EQ(bytes(QStringLiteral("C:\\TC\\red.ini")), "[S]\r\nA=5\r\n");
}

// The queued deletion and the new element mean the same line, host in [SrvA]. If the deletion ran
// last, it would take away the host=b that was just written.
TEST_F(KeyStatesTest, QueuedDeletionsGoBeforeTheChangedKeys)
{
    load("[S]\r\nA=1\r\n", kWcxftp);
    // The category's old key is queued; a new element of the same key is written.
    document.QueueCategoryKeysForDeletion(category("SrvA"));
    // The caller does not want to know why a name is refused, so it passes no place for the
    // answer.
    const pugi::xml_node again = states.NewKey(category("FTP"), QStringLiteral("host"), nullptr);
    // A key made in the FTP category has to be pointed at [SrvA] by hand to name the same key as
    // the queued one.
    document.SetAttributeValue(again, QStringLiteral("section"), QStringLiteral("SrvA"));
    states.SetValue(again, QStringLiteral("b"));
    window.calls.clear();
    ASSERT_TRUE(states.SaveChangedKeys(pair()));
    EXPECT_EQ(bytes(WcxftpIni), QByteArray("[Connections]\r\n1=SrvA\r\n[SrvA]\r\nhost=b\r\n"));
    // The progress range is 2: one queued deletion and one changed key.
    EXPECT_EQ(window.calls.first(), "progress Saving... Please wait. 2");
    EXPECT_TRUE(document.DeletionQueue().empty());
    // Reading the host values again drops what was queued.
    load();
    document.QueueCategoryKeysForDeletion(category("SrvA"));
    ASSERT_FALSE(document.DeletionQueue().empty());
    document.ReadHostValues();
    EXPECT_TRUE(document.DeletionQueue().empty());
}

// Changes are pending for both files and only one of them is read-only. The save has to refuse
// before it writes either, since otherwise the FTP file would be saved and the other not.
TEST_F(KeyStatesTest, AFailedWriteKeepsTheKeysChangedAndNamesTheFile)
{
    load();
    states.SetValue(key("A"), QStringLiteral("9"));
    states.Delete(key("C"));
    states.SetValue(category("SrvA").first_child(), QStringLiteral("b"));
    ASSERT_TRUE(QFile::setPermissions(sandbox.path(QStringLiteral("c/TC/wincmd.ini")), QFile::ReadOwner));
    const platform::Result<> saved = states.SaveChangedKeys(pair());
    ASSERT_FALSE(saved);
    // Refused whole before any file is written: the reason names the file,
    // and that neither was written.
    EXPECT_TRUE(saved.error().startsWith(QStringLiteral("Cannot save \"C:\\TC\\wincmd.ini\": the file is read-only.")))
        << qPrintable(saved.error());
    EXPECT_TRUE(saved.error().contains(QStringLiteral("These files were not written and are as they were: ")))
        << qPrintable(saved.error());
    EXPECT_TRUE(saved.error().contains(QStringLiteral("wcx_ftp.ini"))) << qPrintable(saved.error());
    EXPECT_EQ(bytes(WincmdIni), kWincmd);
    // The failed save has moved neither state: initial 1, current 5 and the value 9 are all there
    // for the next try.
    EXPECT_EQ(look(key("A")).mid(0, 3), (QStringList{"1", "5", "9"}));
    EXPECT_EQ(at(key("A"), "pchanged"), "1");
    EXPECT_EQ(bytes(WcxftpIni), kWcxftp);
    EXPECT_EQ(at(category("SrvA").first_child(), "pchanged"), "1");
    // Once the file can be written, the same save completes.
    ASSERT_TRUE(QFile::setPermissions(sandbox.path(QStringLiteral("c/TC/wincmd.ini")), QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(states.SaveChangedKeys(pair()));
    EXPECT_EQ(bytes(WincmdIni), QByteArray("[S]\r\nA=9\r\n,B=2\r\n2=two\r\n"));
    EXPECT_EQ(bytes(WcxftpIni), QByteArray("[Connections]\r\n1=SrvA\r\n[SrvA]\r\nhost=b\r\n"));

    // A key of an unknown resolution's section is not written and is told.
    ResolutionSectionName = DataNotFoundString;
    states.SetValue(key("maximized"), QStringLiteral("1"));
    EXPECT_FALSE(states.SaveChangedKeys(pair()));
    EXPECT_EQ(at(key("maximized"), "pchanged"), "1");
}

// A clash needs three values: what was read, what Tamrel wants and what the file holds now. For A
// these are 1, 9 and 77, for 2 they are two, deux and zwei. C was missing when read and is still
// missing, so it is written without being part of the question.
TEST_F(KeyStatesTest, AKeyAnotherProgramChangedTooIsAskedOnceForTheSave)
{
    // Tamrel sets A and 2 and adds C; meanwhile the host changes A and 2.
    const QByteArray theirs = "[S]\r\nA=77\r\n,B=2\r\n2=zwei\r\n";
    struct Case {
        ClashAnswer answer;
        QByteArray file;
        QStringList shown; // A's and 2's value afterwards
    };
    const Case cases[] = {
        {ClashAnswer::KeepTheirs, "[S]\r\nA=77\r\n,B=2\r\n2=zwei\r\nC=v\r\n", {"77", "zwei"}},
        {ClashAnswer::Overwrite, "[S]\r\nA=9\r\n,B=2\r\n2=deux\r\nC=v\r\n", {"9", "deux"}},
        {ClashAnswer::Cancel, theirs, {"9", "deux"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        CommentString = QStringLiteral(",");
        load();
        std::vector<SectionClash> asked;
        // The question refers to variables of this round, so each round has to set a new one
        // before it saves.
        states.SetClashQuestion([&](const SectionClash& clash) {
            asked.push_back(clash);
            return c.answer;
        });
        states.SetValue(key("A"), QStringLiteral("9"));
        states.SetValue(key("2"), QStringLiteral("deux"));
        states.SetValue(key("C"), QStringLiteral("v"));
        // The other program's write comes after load(), so the document still takes A=1 and 2=two
        // as the last known contents.
        put(QStringLiteral("TC\\wincmd.ini"), theirs);
        const platform::Result<> saved = states.SaveChangedKeys(pair());
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].Count, 2);
        EXPECT_EQ(bytes(WincmdIni), c.file);
        EXPECT_EQ((QStringList{at(key("A"), "pvalue"), at(key("2"), "pvalue")}), c.shown);
        if (c.answer == ClashAnswer::Cancel) {
            // Nothing written, nothing told, the keys stay changed.
            ASSERT_FALSE(saved);
            // A cancelled save fails with an empty error text. That is how the caller tells it
            // from a real failure, which has something to show.
            EXPECT_TRUE(saved.error().isEmpty());
            EXPECT_EQ(states.ChangedKeys().size(), 3u);
            continue;
        }
        ASSERT_TRUE(saved);
        EXPECT_TRUE(states.ChangedKeys().empty());
        EXPECT_EQ(at(key("A"), "pistate"), "1");
        // The answer reaches the second element of A too: 77 when the file's value is kept, 9 when
        // it is overwritten.
        EXPECT_EQ(at(key("A", 1), "pvalue"), c.shown[0]);
        if (c.answer == ClashAnswer::KeepTheirs)
            EXPECT_TRUE(states.SaveTookFileValues()); // the window redraws its rows
        // The next save writes its own edit and leaves the kept keys alone.
        states.SetValue(key("C"), QStringLiteral("w"));
        ASSERT_TRUE(states.SaveChangedKeys(pair()));
        EXPECT_EQ(asked.size(), 1u);
        QByteArray next = c.file;
        next.replace("C=v", "C=w");
        EXPECT_EQ(bytes(WincmdIni), next);
    }
}

// The base moves with each save. A is read as 1 and saved as 9, then the other program writes 77
// and undo asks for 1 again. Compared with the first reading the undone value would look
// unchanged; compared with the saved 9 both sides have changed, and the question must come.
TEST_F(KeyStatesTest, UndoThenSaveAsksAboutAnotherProgramsChange)
{
    load();
    std::vector<SectionClash> asked;
    states.SetClashQuestion([&](const SectionClash& clash) {
        asked.push_back(clash);
        return ClashAnswer::KeepTheirs;
    });
    states.PushUndoRecord(undo, redo, key("A"), false);
    states.SetValue(key("A"), QStringLiteral("9"));
    ASSERT_TRUE(states.SaveChangedKeys(pair()));
    EXPECT_TRUE(asked.empty());
    // The host changes A; Undo takes Tamrel's A back to 1.
    put(QStringLiteral("TC\\wincmd.ini"), "[S]\r\nA=77\r\n,B=2\r\n2=two\r\n");
    ASSERT_TRUE(states.ReplayUndoRecord(undo, redo));
    EXPECT_EQ(at(key("A"), "pvalue"), "1");
    ASSERT_TRUE(states.SaveChangedKeys(pair()));
    ASSERT_EQ(asked.size(), 1u);
    ASSERT_EQ(asked[0].Entries.size(), 1u);
    EXPECT_EQ(asked[0].Entries[0].Name, "A");
    EXPECT_EQ(asked[0].Entries[0].Theirs, "77");
    EXPECT_EQ(asked[0].Entries[0].Ours, "1");
    // The file's value was kept, so nothing is written, and the key takes over 77 in place of the
    // undone 1.
    EXPECT_EQ(bytes(WincmdIni), QByteArray("[S]\r\nA=77\r\n,B=2\r\n2=two\r\n"));
    EXPECT_EQ(at(key("A"), "pvalue"), "77");
}

// A save that redirects a section to a file Tamrel never read takes that
// file as it is as the base: its other keys stay and nothing there is a
// clash; a key of a file that was read keeps the check.
TEST_F(KeyStatesTest, ARedirectingSaveChecksReadFilesAndKeepsTheNewFilesKeys)
{
    CommentString = QStringLiteral(",");
    // The section [T] behind [S] shows where a new line goes: RedirectSection must land at the end
    // of [S] and leave [T] as it is.
    load("[S]\r\nA=1\r\n,B=2\r\n2=two\r\n[T]\r\nx=1\r\n");
    put(QStringLiteral("TC\\red.ini"), "[S]\r\nA=5\r\nkeep=1\r\n");
    std::vector<SectionClash> asked;
    states.SetClashQuestion([&](const SectionClash& clash) {
        asked.push_back(clash);
        return ClashAnswer::KeepTheirs;
    });
    states.SetValue(key("A"), QStringLiteral("9"));
    states.SetValue(key("RedirectSection"), QStringLiteral("red.ini"));
    states.SetValue(key("2"), QStringLiteral("deux"));
    states.SetValue(category("SrvA").first_child(), QStringLiteral("b"));
    // Another program changes 2 in the file that was read (2 now goes to
    // red.ini) and the FTP file's host, which stays where it was read.
    put(QStringLiteral("TC\\wincmd.ini"), "[S]\r\nA=1\r\n,B=2\r\n2=zwei\r\n[T]\r\nx=1\r\n");
    put(QStringLiteral("TC\\wcx_ftp.ini"), "[Connections]\r\n1=SrvA\r\n[SrvA]\r\nhost=z\r\n");
    ASSERT_TRUE(states.SaveChangedKeys(pair()));
    // Only the key host is asked about: read as a, wanted as b, found as z. The 2 changed in
    // wincmd.ini does not count, because its new value goes to red.ini.
    ASSERT_EQ(asked.size(), 1u);
    ASSERT_EQ(asked[0].Entries.size(), 1u);
    EXPECT_EQ(asked[0].Entries[0].Name, "host");
    EXPECT_EQ(asked[0].Count, 1);
    EXPECT_EQ(bytes(WcxftpIni), QByteArray("[Connections]\r\n1=SrvA\r\n[SrvA]\r\nhost=z\r\n"));
    EXPECT_EQ(at(category("SrvA").first_child(), "pvalue"), "z");
    // The 5 in red.ini is overwritten without a question, as that file was never read and so has
    // no earlier value to compare with. The line keep=1 stays, and 2 is added behind it.
    EXPECT_EQ(bytes(QStringLiteral("C:\\TC\\red.ini")), QByteArray("[S]\r\nA=9\r\nkeep=1\r\n2=deux\r\n"));
    EXPECT_EQ(bytes(WincmdIni), QByteArray("[S]\r\nA=1\r\n,B=2\r\n2=zwei\r\nRedirectSection=red.ini\r\n[T]\r\nx=1\r\n"));
    EXPECT_TRUE(states.ChangedKeys().empty());
}

// An export into the open files is what the next save takes as read.
TEST_F(KeyStatesTest, ExportIntoTheOpenFileThenSaveAsksNothing)
{
    CommentString = QStringLiteral(",");
    load();
    std::vector<SectionClash> asked;
    states.SetClashQuestion([&](const SectionClash& clash) {
        asked.push_back(clash);
        return ClashAnswer::KeepTheirs;
    });
    states.SetValue(key("A"), QStringLiteral("9"));
    states.Comment(key("2"));
    std::vector<TransferNode> nodes{{document.GetAttributeValue(category("C"), QStringLiteral("pid")), true, -1}};
    // The default options export both active and inactive keys: the result has the plain A=9 as
    // well as the commented ,2=two.
    TransferOptions options;
    ASSERT_TRUE(states.Export(nodes, pair(), options));
    EXPECT_EQ(bytes(WincmdIni), QByteArray("[S]\r\nA=9\r\n,B=2\r\n,2=two\r\n"));
    // The file now holds 9 where 1 was read at first. If the export did not renew the base, this
    // save would take its own 9 for another program's change and ask.
    states.SetValue(key("A"), QStringLiteral("10"));
    ASSERT_TRUE(states.SaveChangedKeys(pair()));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(bytes(WincmdIni), QByteArray("[S]\r\nA=10\r\n,B=2\r\n,2=two\r\n"));
    EXPECT_EQ(at(key("A"), "pvalue"), "10");
    EXPECT_EQ(at(key("2"), "pcstate"), "6");
}

// A generated category exported into the open file empties its section of
// what the document read there and did not export (the user's deleted key):
// a key another program added since stays.
TEST_F(KeyStatesTest, AGeneratedCategoryExportedIntoTheOpenFileKeepsAnotherProgramsKeys)
{
    load(kWincmd, "[Connections]\r\n1=SrvA\r\n[SrvA]\r\nhost=a\r\nuser=me\r\n");
    std::vector<SectionClash> asked;
    states.SetClashQuestion([&](const SectionClash& clash) {
        asked.push_back(clash);
        return ClashAnswer::Cancel;
    });
    const pugi::xml_node user = category("SrvA").last_child();
    ASSERT_EQ(at(user, "name"), "user");
    states.Delete(user);
    put(QStringLiteral("TC\\wcx_ftp.ini"), "[Connections]\r\n1=SrvA\r\n[SrvA]\r\nhost=a\r\nuser=me\r\nport=21\r\n");
    // host is exported, user was read and then deleted, so its line goes, and port came later and
    // is unknown to the document, so it stays.
    ASSERT_TRUE(states.Export({{at(category("SrvA"), "pid"), true, -1}}, pair(), {true, false, true}));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(bytes(WcxftpIni).toStdString(), "[Connections]\r\n1=SrvA\r\n[SrvA]\r\nhost=a\r\nport=21\r\n");
}

TEST_F(KeyStatesTest, ExportWritesTheChosenStatesIntoTheOtherPair)
{
    const QString targetWincmd = QStringLiteral("C:\\X\\wincmd.ini"), targetWcxftp = QStringLiteral("C:\\X\\wcx_ftp.ini");
    // The target has plain and commented lines of the same keys, so a row shows whether an export
    // replaces one kind or both.
    const QByteArray target = "[S]\r\nA=old\r\n,A=c\r\nB=old\r\nC=old\r\n,C=c\r\n";
    struct Case {
        const char* what;
        // The three flags are active keys, inactive keys and leaving out RedirectSection, in this
        // order.
        TransferOptions options;
        QByteArray wincmd;
        QByteArray red; // the target's red.ini
    };
    // With active keys, A=1 replaces both A=old and ,A=c, while B, which is commented in the
    // source, stays old. With inactive keys, A is left alone and ,B=2 replaces B=old. C is missing
    // in the source and goes with the inactive keys: both its lines are removed then, but kept
    // when only active keys are exported.
    const Case cases[] = {
        {"active only", {true, false, true}, "[S]\r\nA=1\r\nB=old\r\nC=old\r\n,C=c\r\n2=two\r\n", ""},
        {"inactive only", {false, true, true}, "[S]\r\nA=old\r\n,A=c\r\n,B=2\r\n", ""},
        {"both", {true, true, true}, "[S]\r\nA=1\r\n,B=2\r\n2=two\r\n", ""},
        {"redirection first", {true, false, false},
         "[S]\r\nA=old\r\n,A=c\r\nB=old\r\nC=old\r\n,C=c\r\nRedirectSection=red.ini\r\n", "[S]\r\nA=1\r\n2=two\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load();
        states.SetValue(key("RedirectSection"), QStringLiteral("red.ini"));
        put(QStringLiteral("X\\wincmd.ini"), target);
        put(QStringLiteral("X\\red.ini"), "");
        const std::vector<TransferNode> nodes = {{at(category("C"), "pid"), true, -1}};
        ASSERT_TRUE(states.Export(nodes, {targetWincmd, targetWcxftp}, c.options));
        EXPECT_EQ(bytes(targetWincmd), c.wincmd);
        // The redirection is resolved in the target's folder, so its name leads to C:\X\red.ini
        // and not to a file beside the open one.
        EXPECT_EQ(bytes(QStringLiteral("C:\\X\\red.ini")), c.red);
        // The one changed key is RedirectSection. An export reads pending edits but neither clears
        // their marks nor counts as a save.
        EXPECT_EQ(states.ChangedKeys().size(), 1u); // the document is as it was
    }
    // Keys the target already holds with the value keep their bytes (the trailing blank too).
    load();
    const QByteArray same = "[S]\r\nA=1 \r\nB=old\r\nC=old\r\n,C=c\r\n2=two\r\n";
    put(QStringLiteral("X\\wincmd.ini"), same);
    ASSERT_TRUE(states.Export({{at(category("C"), "pid"), true, -1}}, {targetWincmd, targetWcxftp}, {true, false, true}));
    EXPECT_EQ(bytes(targetWincmd), same);
    // A generated category's section goes first, so it ends with the exported keys.
    load();
    put(QStringLiteral("X\\wcx_ftp.ini"), "[SrvA]\r\nold=1\r\n");
    // The document has never read this target, so the whole section is emptied first and old=1
    // goes. In the open file only keys that the document has read there are removed.
    ASSERT_TRUE(states.Export({{at(category("SrvA"), "pid"), true, -1}}, {targetWincmd, targetWcxftp}, {}));
    EXPECT_EQ(bytes(targetWcxftp), QByteArray("[SrvA]\r\nhost=a\r\n"));
    // A file left out of the pair is not written.
    ASSERT_TRUE(states.Export({{at(category("SrvA"), "pid"), true, -1}}, {targetWincmd, QString()}, {}));
}

// An export copies each key's line as the open file holds it, so that the
// host reads the same there; a typed value goes as the host must read it.
TEST_F(KeyStatesTest, AnExportCopiesTheLinesAsTheHostReadsThem)
{
    // Reading a value strips one pair of matching quotes around it, so the quotes in these lines
    // are part of how they read. Copying only the read values would lose them.
    const QByteArray lines = "[S]\r\nA='q'\r\nB=\"\"x\" \"y\"\"\r\nC=\" c \"\r\n2=\"\"\"t\"\"\"\r\n";
    load(lines);
    const QString target = put(QStringLiteral("X\\wincmd.ini"), "");
    const std::vector<TransferNode> nodes = {{at(category("C"), "pid"), true, -1}};
    ASSERT_TRUE(states.Export(nodes, {target, QString()}, {true, false, true}));
    EXPECT_EQ(bytes(target), lines);
    // A typed value that is itself in quotes needs one more pair to survive the reading: 'q' is
    // written as "'q'", and a c in two pairs gets a third. Keys that were not edited keep their
    // lines.
    states.SetValue(key("A"), QStringLiteral("'q'"));
    states.SetValue(key("C"), QStringLiteral("\"\"c\"\""));
    ASSERT_TRUE(states.Export(nodes, {target, QString()}, {true, false, true}));
    EXPECT_EQ(bytes(target), QByteArray(lines).replace("A='q'", "A=\"'q'\"").replace("C=\" c \"", "C=\"\"\"c\"\"\""));
}

// An import writes nothing to the files. It turns what the source holds into edits of the
// document, which a later save carries out.
TEST_F(KeyStatesTest, ImportTurnsTheSourceIntoPendingChanges)
{
    const QString source = put(QStringLiteral("S\\wincmd.ini"), "[S]\r\nA=src\r\n,C=csrc\r\n");
    const QString sourceFtp = put(QStringLiteral("S\\wcx_ftp.ini"), "[Connections]\r\n1=SrvB\r\n[SrvB]\r\nhost=b\r\n");
    load();
    std::vector<TransferNode> nodes = {{at(category("C"), "pid"), true, -1}};
    ASSERT_TRUE(states.Import(nodes, {source, QString()}, {false, true, true}));
    // Inactive only: the present key stays as it was.
    EXPECT_EQ(look(key("A")), (QStringList{"1", "1", "1", "5", blue, ""}));
    // An import sets the initial state to 1, whatever the open file holds: B was commented and C
    // missing. The current state follows the source: 4 for B, which the source lacks, and 6 for C,
    // which is commented there.
    EXPECT_EQ(look(key("B")), (QStringList{"1", "4", DataNotFoundString, "7", grey, "1"}));
    EXPECT_EQ(look(key("C")), (QStringList{"1", "6", "csrc", "4", grey, "1"}));
    EXPECT_EQ(at(key("RedirectSection"), "pchanged"), ""); // excluded

    // The second import adds the active keys to what the first left pending, so the save below
    // carries out both.
    ASSERT_TRUE(states.Import(nodes, {source, QString()}, {true, false, true}));
    EXPECT_EQ(look(key("A")), (QStringList{"1", "5", "src", "5", blue, "1"}));
    ASSERT_TRUE(states.SaveChangedKeys(pair()));
    // Keys the source lacks lose their plain lines (they count as present).
    EXPECT_EQ(bytes(WincmdIni), QByteArray("[S]\r\nA=src\r\n,B=2\r\n,C=csrc\r\n"));

    // A ticked generated category is made again from the source; its old
    // keys are deleted at Save before the source's are written.
    load();
    const QString srvA = at(category("SrvA"), "pid");
    // The last number is the place of the parent in this list: SrvA belongs to entry 0, the FTP
    // category, and -1 stands for no parent.
    nodes = {{at(category("FTP"), "pid"), true, -1}, {srvA, true, 0}};
    ASSERT_TRUE(states.Import(nodes, {source, sourceFtp}, {}));
    EXPECT_FALSE(category("SrvA"));
    ASSERT_TRUE(category("SrvB"));
    // The import changes the list it is given: the entry of SrvA is unticked, as its category has
    // left the document.
    EXPECT_FALSE(nodes[1].Checked);
    EXPECT_EQ(look(category("SrvB").first_child()), (QStringList{"1", "5", "b", "6", red, "1"}));
    ASSERT_EQ(document.DeletionQueue().size(), 1u);
    ASSERT_TRUE(states.SaveChangedKeys(pair()));
    // The deletion takes out the key but leaves the empty [SrvA] header, and the connection list
    // is not touched.
    EXPECT_EQ(bytes(WcxftpIni), QByteArray("[Connections]\r\n1=SrvA\r\n[SrvA]\r\n[SrvB]\r\nhost=b\r\n"));

    // With active keys off no category is retired or made anew.
    load();
    nodes = {{at(category("FTP"), "pid"), true, -1}, {at(category("SrvA"), "pid"), true, 0}};
    ASSERT_TRUE(states.Import(nodes, {source, sourceFtp}, {false, true, true}));
    EXPECT_TRUE(category("SrvA"));
    EXPECT_FALSE(category("SrvB"));
    EXPECT_TRUE(document.DeletionQueue().empty());
    EXPECT_TRUE(nodes[1].Checked);

    // A missing source is refused before anything changes.
    load();
    const platform::Result<> refused =
        states.Import(nodes, {QStringLiteral("C:\\S\\none.ini"), QString()}, {});
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().startsWith(QStringLiteral("Cannot find this file C:\\S\\none.ini")));
    // The source is checked before the document is touched, so a refused import leaves no half of
    // its edits behind.
    EXPECT_TRUE(states.ChangedKeys().empty());
}

} // namespace

namespace {

// A path inside the host's folder is stored with the folder's placeholder. The comparison ignores
// case, and it includes the closing backslash, so C:\TCX\a is not taken for a path in C:\TC. With
// the flags at 1 the same path stays as it was typed.
TEST_F(KeyStatesTest, ValuesTakeTheFormTheHostReads)
{
    CommanderPath = QStringLiteral("C:\\TC\\");
    ProgramFolder = QStringLiteral("C:\\Program\\");
    struct Case {
        int flags;
        const char* value;
        const char* stored;
    };
    const Case cases[] = {
        {3, "C:\\TC\\default.bar", "%Commander_Path%\\default.bar"},
        {3, "c:\\tc\\x.bar", "%Commander_Path%\\x.bar"},
        {3, "C:\\Program\\y.ini", "C:\\Program\\y.ini"}, // never the program folder's form
        {1, "C:\\TC\\default.bar", "C:\\TC\\default.bar"},
        {3, "C:\\TCX\\a", "C:\\TCX\\a"},
    };
    for (const Case& c : cases) {
        UnExpandPaths = c.flags;
        EXPECT_EQ(KeyStates::HostValueForm(QString::fromUtf8(c.value)), QString::fromUtf8(c.stored)) << c.value;
    }
    // Only the editor's text loses its name; a value may hold "=".
    EXPECT_EQ(KeyStates::EditorValue(QStringLiteral("Key=a=b")), QStringLiteral("a=b"));
    EXPECT_EQ(KeyStates::EditorValue(QStringLiteral("plain")), QStringLiteral("plain"));
}

} // namespace

namespace {

// A redirection to a new file and a key of the section it sends: each file
// failing in turn (at a step of its write, or refused as read-only). The
// host never meets a redirection to a file that is not there, the failure
// names the file, and the next save (after the other program changed the
// section's file) finishes the job asking nothing and telling of no deletion.
TEST_F(KeyStatesTest, ARedirectionIsWrittenOnlyOnceItsFileIsThere)
{
    using platform::WriteStep;
    struct Row {
        const char* fails; // the file, in the sandbox
        WriteStep step;    // None: read-only (for the new file: its folder)
    };
    const Row rows[] = {
        {"c/TC/zredir.ini", WriteStep::CreateTemp}, {"c/TC/zredir.ini", WriteStep::Write},
        {"c/TC/zredir.ini", WriteStep::Rename},     {"c/TC/zredir.ini", WriteStep::None},
        {"c/TC/wincmd.ini", WriteStep::CreateTemp}, {"c/TC/wincmd.ini", WriteStep::Write},
        {"c/TC/wincmd.ini", WriteStep::Rename},     {"c/TC/wincmd.ini", WriteStep::None},
    };
    // The new file does not exist yet and cannot be made read-only, so its folder is closed for
    // writing instead.
    const QString folder = sandbox.path(QStringLiteral("c/TC"));
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.fails) + " fails at " + std::to_string(int(row.step)));
        CommentString = QStringLiteral(",");
        // load() writes only the two host files again, so the redirected file of the round before
        // has to be removed here.
        QFile::remove(sandbox.path(QStringLiteral("c/TC/zredir.ini")));
        load();
        std::vector<SectionClash> asked;
        // Answering Cancel makes an unexpected question visible twice: it is recorded, and it
        // would also stop the second save.
        states.SetClashQuestion([&](const SectionClash& clash) {
            asked.push_back(clash);
            return ClashAnswer::Cancel;
        });
        states.SetValue(key("RedirectSection"), QStringLiteral("zredir.ini"));
        states.SetValue(key("A"), QStringLiteral("5"));
        const QString failing = sandbox.path(QString::fromLatin1(row.fails));
        const bool toNew = failing.endsWith(QLatin1String("zredir.ini"));
        if (row.step != WriteStep::None)
            platform::failNextAtomicWriteOf(failing, row.step);
        else
            ::chmod(QFile::encodeName(toNew ? folder : failing).constData(), 0555);
        // The permissions are put back right after the save and before the first check, because a
        // failed ASSERT leaves the test at once and the folder would stay closed.
        const platform::Result<> saved = states.SaveChangedKeys(pair());
        ::chmod(QFile::encodeName(toNew ? folder : failing).constData(), toNew ? 0755 : 0644);
        ASSERT_FALSE(saved);
        EXPECT_TRUE(saved.error().contains(toNew ? QStringLiteral("zredir.ini") : QStringLiteral("wincmd.ini"), Qt::CaseInsensitive))
            << qPrintable(saved.error());
        // Nothing points into nothing.
        const bool redirected = bytes(WincmdIni).contains("RedirectSection=zredir.ini");
        EXPECT_TRUE(!redirected || QFile::exists(sandbox.path(QStringLiteral("c/TC/zredir.ini"))))
            << bytes(WincmdIni).constData();
        EXPECT_FALSE(redirected);
        EXPECT_EQ(bytes(WincmdIni), kWincmd);
        EXPECT_TRUE(asked.empty());
        // Both keys keep their marks whichever file failed, so the next save carries out the
        // redirection and the value together.
        EXPECT_EQ(at(key("RedirectSection"), "pchanged"), "1");
        EXPECT_EQ(at(key("A"), "pchanged"), "1");

        // The other program changes the section; the next save asks nothing.
        put(QStringLiteral("TC\\wincmd.ini"), QByteArray(kWincmd).replace("2=two", "2=zwei"));
        const platform::Result<> again = states.SaveChangedKeys(pair());
        ASSERT_TRUE(again) << qPrintable(again.error());
        EXPECT_TRUE(asked.empty());
        EXPECT_EQ(bytes(WincmdIni), "[S]\r\nA=1\r\n,B=2\r\n2=zwei\r\nRedirectSection=zredir.ini\r\n");
        // A's new value is only in the redirected file, while wincmd.ini keeps A=1 next to the
        // redirection.
        EXPECT_EQ(bytes(QStringLiteral("C:\\TC\\zredir.ini")), "[S]\r\nA=5\r\n");
        EXPECT_TRUE(states.ChangedKeys().empty());
    }
}

} // namespace
