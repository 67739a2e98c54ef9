// A save writes what the user changed and keeps every other byte of the
// menu file.
#include "drusk/tests/DruskFixture.h"

#include "drusk/mMenuLines.h"
#include "platform/core/codec.h"
#include "platform/core/registry.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using orvane::test::DruskFixture;
using platform::ui::Answer;
using platform::ui::Node;
using platform::ui::Relation;

// Utf8 and Utf8Bom hold the same text bytes and differ only in the mark at the start. Ansi depends
// on the system code page set for the form.
enum class Enc { Ansi, Utf8, Utf8Bom, Utf16 };

// A fixture file: its lines, end and encoding.
struct Form {
    const char* what;
    QStringList lines;
    QString end = QStringLiteral("\r\n");
    Enc enc = Enc::Ansi;
    QString unit = QStringLiteral("    "); // the indentation of its menus' items
    // When false, the last line has no line end, so a save must not add one.
    bool finalEnd = true;
    // Matters for Ansi only: it is the code page in which the text is encoded and read back.
    int codePage = 1252;
};

QByteArray EncodeText(const QString& text, Enc enc)
{
    // Encodes the text without any mark; Mark() supplies that separately. The Ansi case follows
    // the code page in force at the time of the call, so SetCodePage comes first, and the text has
    // to be representable in it.
    switch (enc) {
    case Enc::Ansi: return *platform::Codec::systemAnsi()->encode(text, nullptr);
    case Enc::Utf8: return text.toUtf8();
    case Enc::Utf8Bom: return text.toUtf8();
    case Enc::Utf16: return *platform::Codec::utf16le()->encode(text, nullptr);
    }
    return {};
}

// The bytes in front of the first line: three for marked UTF-8, two for UTF-16, none for ANSI and
// unmarked UTF-8.
QByteArray Mark(Enc enc)
{
    return enc == Enc::Utf8Bom ? QByteArray("\xEF\xBB\xBF") : enc == Enc::Utf16 ? QByteArray("\xFF\xFE", 2) : QByteArray();
}

// The system code page the form's ANSI text is in.
void SetCodePage(int codePage)
{
    // The code page is a registry value and not an argument, so it stays in force for the forms
    // that follow until it is set again. Bytes() and useForm() both set it for that reason.
    platform::registry::Value acp;
    acp.text = QString::number(codePage);
    ASSERT_TRUE(platform::registry::setValue(
        QStringLiteral("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage"), QStringLiteral("ACP"),
        acp));
}

QByteArray Bytes(const Form& form)
{
    // Before encoding, since the ANSI bytes depend on it.
    SetCodePage(form.codePage);
    // join() puts ends only between lines; the last line gets its own end below if the form has
    // one. The lines A and B with CR LF give "A\r\nB\r\n", or "A\r\nB" without a final end.
    QString text = form.lines.join(form.end);
    if (form.finalEnd && !form.lines.isEmpty())
        text += form.end;
    return Mark(form.enc) + EncodeText(text, form.enc);
}

// The lines of a file with their ends, decoded.
QStringList Lines(const QByteArray& bytes, Enc enc)
{
    // Nothing in the bytes tells unmarked UTF-8 from ANSI, so the caller has to say it; a mark
    // speaks for itself.
    const drusk::MenuFileLines file = drusk::SplitMenuFile(bytes, enc == Enc::Utf8);
    QStringList out;
    // The end is decoded along with its line, so a line whose text stayed but whose line end
    // changed counts as a different line.
    for (const drusk::RawLine& line : file.Lines)
        out << drusk::DecodeMenuText(line.Bytes + line.End, file.Encoding);
    return out;
}

// Lines only in a (removed) and only in b (added), by a plain longest
// common subsequence.
std::pair<QStringList, QStringList> Difference(const QStringList& a, const QStringList& b)
{
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    // lcs[i][j] is the length of the longest common subsequence of a from i on and b from j on.
    // The extra row and column stay 0 and serve as the base, which is why the table is filled from
    // the end backwards.
    std::vector<std::vector<int>> lcs(n + 1, std::vector<int>(m + 1, 0));
    for (qsizetype i = n - 1; i >= 0; --i)
        for (qsizetype j = m - 1; j >= 0; --j)
            lcs[i][j] = a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    QStringList removed;
    QStringList added;
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < n || j < m) {
        // Walks forward through the table: equal lines are passed over, otherwise the step that
        // keeps the longer common rest is taken, on a tie the added line. When one list has run
        // out, the rest of the other is taken whole. From {x, y} to {x, z} this gives removed {y}
        // and added {z}.
        if (i < n && j < m && a[i] == b[j]) {
            ++i;
            ++j;
        } else if (j < m && (i == n || lcs[i][j + 1] >= lcs[i + 1][j])) {
            added << b[j++];
        } else {
            removed << a[i++];
        }
    }
    return {removed, added};
}

// Every form has a menu "&Files" holding "&Pack", "&Tree" and "&Brief"
// (commands by name, number or hexadecimal) and a separator, and a second
// menu; the forms differ in what a rewrite would lose.
std::vector<Form> Forms()
{
    const QStringList plain = {";; Menu of the tests",
                               "POPUP \"&Files\"",
                               "    MENUITEM \"&Pack\", cm_PackFiles",
                               "    MENUITEM \"&Tree\", 303",
                               "    MENUITEM \"&Brief\", $12D",
                               "    MENUITEM SEPARATOR",
                               "END_POPUP",
                               "",
                               "POPUP \"&Other\"",
                               "    MENUITEM \"Go\", cd c:\\",
                               "END_POPUP"};
    // The same menus, spelled in ways a writer would not choose: keywords in mixed case, tabs,
    // blanks around commas and after captions, a comment inside the menu and a line that is no
    // menu line. A line that is needlessly rewritten shows up here even if its meaning stays.
    QStringList odd = {"  ;comment without a blank",
                       "",
                       "",
                       "popup \"&Files\"   ",
                       "\tMENUITEM \"&Pack\",cm_PackFiles",
                       "\tMenuItem \"&Tree\" ,   303",
                       "\t;inside",
                       "\tMENUITEM \"&Brief\",\t$12d",
                       "\tmenuitem separator",
                       "end_popup",
                       "not a menu line",
                       "POPUP \"&Other\"",
                       "\tMENUITEM \"Go\",  cd c:\\",
                       "END_POPUP   "};
    QStringList cyrillic = plain;
    // Letters outside ASCII, so that the bytes really differ between code page 1251, UTF-8 and
    // UTF-16 and a wrong decoding cannot pass unseen.
    cyrillic[8] = QStringLiteral("POPUP \"&\u0414\u0440\u0443\u0433\u043E\u0435\"");
    // The first form has to stay the plain one with CR LF in ANSI: several tests take
    // Forms().front() and compare with lines spelled out for it. The indentation given for a form
    // has to match that of its lines, since expected new lines are built from it.
    return {
        {"CR LF, ANSI", plain},
        {"LF only", plain, "\n"},
        {"CR only, no final end", plain, "\r", Enc::Ansi, "    ", false},
        {"UTF-8 with the mark", cyrillic, "\r\n", Enc::Utf8Bom},
        {"UTF-8 without the mark", cyrillic, "\n", Enc::Utf8},
        {"UTF-16 LE", cyrillic, "\r\n", Enc::Utf16},
        {"cp1251 ANSI", cyrillic, "\r\n", Enc::Ansi, "    ", true, 1251},
        {"odd spacing, TABs, comments, a line that is no menu line", odd, "\r\n", Enc::Ansi, "\t"},
    };
}

class DruskKeepLines : public DruskFixture {
protected:
    void SetUp() override
    {
        DruskFixture::SetUp();
        // Takes the place of the question to the user: the clash is recorded and the prepared
        // answer returned. A test that expects no question checks that clashes stayed empty.
        document.AskClash = [this](const SectionClash& clash) {
            clashes.push_back(clash);
            return answer;
        };
    }

    void useForm(const Form& form)
    {
        // Both settings are global and outlive a form, so they are set again for each one. The
        // UTF-8 switch is needed only for the form without a mark, which would otherwise be read
        // as ANSI.
        SetCodePage(form.codePage);
        drusk::gblnUseUtf8 = form.enc == Enc::Utf8;
    }

    // Reads the form's file (answering OK to the invalid lines' message).
    QString open(const Form& form, const QByteArray& bytes)
    {
        // Before the file is read, because the reader decodes with these settings.
        useForm(form);
        const QString file = menuFile(bytes);
        // Only forms that hold such a line bring up the message, so it is announced only for them.
        if (form.lines.contains("not a menu line"))
            script.expectMessage("not a menu line", Answer::OK);
        EXPECT_TRUE(document.ParseMenuFile(file));
        return file;
    }

    Node find(const QString& text) const
    {
        // The first node with this caption in the tree's node order. Without a match the test is
        // marked failed and an empty node returned.
        for (const Node& node : tree.nodes())
            if (node->text() == text)
                return node;
        ADD_FAILURE() << "no item " << text.toStdString();
        return {};
    }

    std::vector<SectionClash> clashes;
    // The answer to any clash unless a test sets another one before it saves.
    ClashAnswer answer = ClashAnswer::Cancel;
};

TEST_F(DruskKeepLines, ASaveWithoutChangeKeepsEveryByte)
{
    // The forms run one after another on the same document and tree; each open() reads its own
    // file anew.
    for (const Form& form : Forms()) {
        SCOPED_TRACE(form.what);
        const QByteArray bytes = Bytes(form);
        const QString file = open(form, bytes);
        EXPECT_EQ(document.SaveMenuFile(file, document.SaveMode), drusk::SaveOutcome::Saved);
        EXPECT_EQ(bytesOf(file), bytes);
        // Renamed and renamed back is no change either.
        find("&Tree")->setText("&Trees");
        find("&Trees")->setText("&Tree");
        EXPECT_EQ(document.SaveMenuFile(file, document.SaveMode), drusk::SaveOutcome::Saved);
        EXPECT_EQ(bytesOf(file), bytes);
    }
    EXPECT_TRUE(clashes.empty());
}

// One edit and what it may do to the file: how many of the old lines go, which lines come, and how
// the menu reads afterwards.
struct Edit {
    const char* what;
    std::function<void()> apply;
    int removed;
    // The lines the edit adds, each after the form's indentation unit.
    QStringList added;
    QStringList menuAfter; // the captions of "&Files" read back
};

TEST_F(DruskKeepLines, OneEditChangesExactlyItsLines)
{
    // The renamed line names its command cm_SrcTree although most forms wrote 303: a changed item
    // is written in the current save mode, while untouched lines keep their own spelling. The new
    // item goes behind the separator as the last child. A separator's caption in the tree is a row
    // of dashes.
    const std::vector<Edit> edits = {
        {"rename", [this] { find("&Tree")->setText("T&rees"); }, 1,
         {"MENUITEM \"T&rees\", cm_SrcTree"}, {"&Pack", "T&rees", "&Brief", "--------------------------------"}},
        {"add",
         [this] {
             // The key of a command node is made from the command's row in the catalogue, not from
             // its number or name.
             const Node added = tree.add(find("&Files"), Relation::Child,
                                         document.MakeNodeKey(QString::number(catalogue.FindCommand("cm_SrcLong"))),
                                         "&Full");
             // The tag says what kind of entry the node is. add() does not take one, so it has to
             // be set before the save.
             added->setTag(drusk::TagCommand);
         },
         0, {"MENUITEM \"&Full\", cm_SrcLong"}, {"&Pack", "&Tree", "&Brief", "--------------------------------", "&Full"}},
        {"delete", [this] { tree.remove(find("&Brief")); }, 1, {},
         {"&Pack", "&Tree", "--------------------------------"}},
    };
    for (const Form& form : Forms()) {
        for (const Edit& edit : edits) {
            SCOPED_TRACE(std::string(form.what) + ", " + edit.what);
            // The form's file is written and read again for every edit, so no edit builds on the
            // one before.
            const QByteArray bytes = Bytes(form);
            const QString file = open(form, bytes);
            edit.apply();
            ASSERT_EQ(document.SaveMenuFile(file, document.SaveMode), drusk::SaveOutcome::Saved);
            // Both sides are compared as decoded lines with their ends; the mark is checked on its
            // own further down.
            const auto [removed, added] = Difference(Lines(bytes, form.enc), Lines(bytesOf(file), form.enc));
            EXPECT_EQ(removed.size(), edit.removed) << removed.join('|').toStdString();
            QStringList expected;
            // A new line has to take over the form's indentation and line end, for example a tab
            // in the oddly spaced form or a single CR in the CR form.
            for (const QString& line : edit.added)
                expected << form.unit + line + form.end;
            EXPECT_EQ(added, expected);
            // The mark stays.
            EXPECT_TRUE(bytesOf(file).startsWith(Mark(form.enc)));

            (void)open(form, bytesOf(file));
            QStringList captions;
            // Comment blocks are nodes of the tree too. The oddly spaced form has a comment inside
            // &Files, which would otherwise spoil the comparison of captions.
            for (const Node& child : find("&Files")->childNodes())
                if (child->tag().toString() != drusk::TagCommentBlock)
                    captions << child->text();
            EXPECT_EQ(captions, edit.menuAfter);
        }
    }
}

// A line the reader cannot use stays between the items around it when they
// are renamed, and where they stood when they are deleted; only a blank line
// between two deleted items goes with them.
TEST_F(DruskKeepLines, LinesBetweenChangedOrDeletedItemsStay)
{
    // The line that is no menu line and the blank line after it lie between the only two items, so
    // each edit below changes one or both of their neighbours.
    const Form form{"a line that is no menu line between two items",
                    {"POPUP \"&Files\"", "    MENUITEM \"&Pack\", cm_PackFiles", "not a menu line", "",
                     "    MENUITEM \"&Tree\", cm_SrcTree", "END_POPUP"}};
    struct Case {
        const char* what;
        std::function<void()> edit;
        QStringList after;
    };
    // In the second case the blank line stays because &Pack is still there in front of it; in the
    // third both neighbours are gone, and the blank line goes with them. The unreadable line is
    // kept in all three.
    const std::vector<Case> cases = {
        {"both renamed",
         [this] {
             find("&Pack")->setText("P&acked");
             find("&Tree")->setText("T&rees");
         },
         {"POPUP \"&Files\"", "    MENUITEM \"P&acked\", cm_PackFiles", "not a menu line", "",
          "    MENUITEM \"T&rees\", cm_SrcTree", "END_POPUP"}},
        {"one renamed, one deleted",
         [this] {
             find("&Pack")->setText("P&acked");
             tree.remove(find("&Tree"));
         },
         {"POPUP \"&Files\"", "    MENUITEM \"P&acked\", cm_PackFiles", "not a menu line", "", "END_POPUP"}},
        {"both deleted",
         [this] {
             tree.remove(find("&Pack"));
             tree.remove(find("&Tree"));
         },
         {"POPUP \"&Files\"", "not a menu line", "END_POPUP"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a file of its own, read anew; the message about the unreadable
        // line is answered inside open().
        const QString file = open(form, Bytes(form));
        c.edit();
        ASSERT_EQ(document.SaveMenuFile(file, document.SaveMode), drusk::SaveOutcome::Saved);
        // The expected bytes are built as a form like the one read, so they get the same line ends
        // and encoding.
        Form after = form;
        after.lines = c.after;
        EXPECT_EQ(QString::fromLatin1(bytesOf(file)), QString::fromLatin1(Bytes(after)));
    }
}

TEST_F(DruskKeepLines, AMoveChangesOnlyTheLinesOfWhatMoved)
{
    for (const Form& form : Forms()) {
        SCOPED_TRACE(form.what);
        const QByteArray bytes = Bytes(form);
        const QString file = open(form, bytes);
        // "&Pack" after "&Brief": one line goes, one comes.
        ASSERT_TRUE(tree.move(find("&Pack"), find("&Brief"), Relation::Next));
        ASSERT_EQ(document.SaveMenuFile(file, document.SaveMode), drusk::SaveOutcome::Saved);
        const auto [removed, added] = Difference(Lines(bytes, form.enc), Lines(bytesOf(file), form.enc));
        EXPECT_EQ(removed.size(), 1);
        ASSERT_EQ(added.size(), 1);
        // The comparison ends at the start of the caption, so it holds whether the moved line
        // keeps the file's spelling of the command or is written anew.
        EXPECT_TRUE(added[0].startsWith(form.unit + "MENUITEM \"&")) << added[0].toStdString();
        EXPECT_TRUE(added[0].endsWith(form.end));
    }
}

// A save mode other than the one read with touches only lines whose command it spells differently.
TEST_F(DruskKeepLines, AnotherSaveModeSpellsTheCommandsAnewAndNothingElse)
{
    const Form form = Forms().front();
    const QByteArray bytes = Bytes(form);
    const QString file = open(form, bytes);
    // Mode 2 writes decimal numbers. cm_PackFiles becomes 508 and $12D becomes 301, since 0x12D is
    // 256 + 45; &Tree already stood there as 303, so its line is not among the changed ones.
    ASSERT_EQ(document.SaveMenuFile(file, 2), drusk::SaveOutcome::Saved);
    const auto [removed, added] = Difference(Lines(bytes, form.enc), Lines(bytesOf(file), form.enc));
    EXPECT_EQ(removed, QStringList({"    MENUITEM \"&Pack\", cm_PackFiles\r\n", "    MENUITEM \"&Brief\", $12D\r\n"}));
    EXPECT_EQ(added, QStringList({"    MENUITEM \"&Pack\", 508\r\n", "    MENUITEM \"&Brief\", 301\r\n"}));
}

// Another program only rewrote the file's form: our change goes on in it,
// without a question.
TEST_F(DruskKeepLines, AnotherEncodingOrLineEndOnDiskIsNoChange)
{
    const Form form = Forms().front();
    // The same lines in three new forms: with a UTF-8 mark, with LF ends, and as UTF-16 with CR
    // ends.
    std::vector<Form> rewrites = {form, form, form};
    rewrites[0].enc = Enc::Utf8Bom;
    rewrites[1].end = QStringLiteral("\n");
    rewrites[2].enc = Enc::Utf16;
    rewrites[2].end = QStringLiteral("\r");
    for (const Form& theirs : rewrites) {
        const QString file = open(form, Bytes(form));
        find("&Tree")->setText("T&rees");
        // The other program's write falls between our edit and our save, so the save finds other
        // bytes than were read. put() takes the path below the drive, hence the three characters
        // of "C:\\" cut off.
        put(file.mid(3), Bytes(theirs));
        EXPECT_EQ(document.SaveMenuFile(file, document.SaveMode), drusk::SaveOutcome::Saved);
        // What we expect is their form with our one changed line. That line is written with the
        // command's name instead of 303, as a changed item is.
        Form ours = theirs;
        ours.lines[3] = "    MENUITEM \"T&rees\", cm_SrcTree";
        EXPECT_EQ(bytesOf(file), Bytes(ours));
        // The document takes over the encoding found on disk, so that later saves use it as well.
        EXPECT_EQ(document.FileEncoding, theirs.enc == Enc::Utf16     ? TextFileEncoding::Utf16LeBom
                                         : theirs.enc == Enc::Utf8Bom ? TextFileEncoding::Utf8Bom
                                                                      : TextFileEncoding::Ansi);
        // The next save keeps the new form too.
        find("&Pack")->setText("P&ack");
        // Saved again without reading the file in between. It passes only if the document
        // remembers the form it took over in the save before.
        EXPECT_EQ(document.SaveMenuFile(file, document.SaveMode), drusk::SaveOutcome::Saved);
        ours.lines[2] = "    MENUITEM \"P&ack\", cm_PackFiles";
        EXPECT_EQ(bytesOf(file), Bytes(ours));
    }
    EXPECT_TRUE(clashes.empty());
}

// A file cut short, also inside a line or a character, is no version of the
// menu: OK writes the document whole again.
TEST_F(DruskKeepLines, AFileCutShortIsAskedAboutInEveryForm)
{
    // Set before the first save, since the question is asked during it.
    answer = ClashAnswer::Overwrite;
    for (const Form& form : Forms()) {
        const QByteArray bytes = Bytes(form);
        // One of the two neighbouring cuts falls on an odd offset, which in UTF-16 splits a
        // character in two; the cut at a third gives yet another place.
        for (const qsizetype cut : {bytes.size() / 2, bytes.size() / 2 + 1, bytes.size() / 3}) {
            SCOPED_TRACE(std::string(form.what) + ", cut at " + std::to_string(cut));
            // Emptied for each cut, so the count below belongs to this save alone.
            clashes.clear();
            const QString file = open(form, bytes);
            put(file.mid(3), bytes.left(cut));
            EXPECT_EQ(document.SaveMenuFile(file, document.SaveMode), drusk::SaveOutcome::Saved);
            // One question for the whole file, not one for each entry that is missing from it.
            ASSERT_EQ(clashes.size(), 1u);
            EXPECT_EQ(clashes[0].What, OtherChange::FileTruncated);
            // Overwriting gives back the original bytes, including the comments and odd spellings,
            // and not a file in the writer's own form.
            EXPECT_EQ(bytesOf(file), bytes);
        }
    }
}

TEST_F(DruskKeepLines, ANewDocumentIsWrittenInTheWritersForm)
{
    const Form form = Forms().front();
    (void)open(form, Bytes(form));
    // Drops the tie to the file that was read, so its lines are no longer there to be kept and the
    // save has to write everything anew.
    document.ForgetFile();
    const QString copy = menuFile({});
    // Mode 1 writes command names: 303 comes out as cm_SrcTree and $12D as cm_SrcShort. Items are
    // indented by four blanks, and a blank line follows the comment and each menu except the last.
    ASSERT_EQ(document.SaveMenuFile(copy, 1), drusk::SaveOutcome::Saved);
    EXPECT_EQ(bytesOf(copy), QByteArray(";; Menu of the tests\r\n\r\nPOPUP \"&Files\"\r\n"
                                        "    MENUITEM \"&Pack\", cm_PackFiles\r\n    MENUITEM \"&Tree\", cm_SrcTree\r\n"
                                        "    MENUITEM \"&Brief\", cm_SrcShort\r\n    MENUITEM SEPARATOR\r\nEND_POPUP\r\n\r\n"
                                        "POPUP \"&Other\"\r\n    MENUITEM \"Go\", cd c:\\\r\nEND_POPUP\r\n"));
}

// A renamed item is made where its line stood: the blank lines around it
// stay as they were, however often it is renamed and saved.
TEST_F(DruskKeepLines, ARenamedMenuKeepsTheBlankLinesAroundIt)
{
    // Blank lines stand between the menus and also after the last one. An empty menu is among them
    // because it has no item lines between its two own lines.
    const QByteArray clean = "POPUP \"&Files\"\r\n"
                             "    MENUITEM \"&Pack\", cm_PackFiles\r\n"
                             "END_POPUP\r\n"
                             "\r\n"
                             "POPUP \"&Net\"\r\n"
                             "    MENUITEM \"&Tree\", cm_SrcTree\r\n"
                             "END_POPUP\r\n"
                             "\r\n"
                             "POPUP \"&Empty\"\r\n"
                             "END_POPUP\r\n"
                             "\r\n"
                             "POPUP \"&Help\"\r\n"
                             "END_POPUP\r\n"
                             "\r\n";
    QByteArray tight = clean;
    // Each pair of line ends becomes a single one, which takes out the blank lines and nothing
    // else.
    tight.replace("\r\n\r\n", "\r\n");
    struct Row {
        const char* what;
        QByteArray bytes;
        const char* caption;
    };
    for (const Row& row : {Row{"written by the writer, a menu with items", clean, "&Net"},
                           Row{"written by the writer, an empty menu", clean, "&Empty"},
                           Row{"written by the writer, the last menu", clean, "&Help"},
                           Row{"without blank lines", tight, "&Net"}, Row{"without blank lines, empty", tight, "&Empty"}}) {
        SCOPED_TRACE(row.what);
        const QString file = menuFile(row.bytes);
        ASSERT_TRUE(document.ParseMenuFile(file));
        QString caption = QString::fromLatin1(row.caption);
        // Two renames in a row without reading the file again: the second has to find the line the
        // first save wrote, not the one originally read.
        for (const char* renamed : {"N&etwork", "&Net 2"}) {
            find(caption)->setText(QString::fromLatin1(renamed));
            ASSERT_EQ(document.SaveMenuFile(file, document.SaveMode), drusk::SaveOutcome::Saved);
            // Built from the original bytes each time and not from the last save, so a blank line
            // gained or lost in one round is not carried into the expectation. The quotes are part
            // of the search, so only the whole caption is replaced.
            QByteArray expected = row.bytes;
            expected.replace("\"" + QByteArray(row.caption) + "\"", "\"" + QByteArray(renamed) + "\"");
            EXPECT_EQ(bytesOf(file), expected);
            caption = QString::fromLatin1(renamed);
        }
        // Read again and saved once more: nothing changes.
        ASSERT_TRUE(document.ParseMenuFile(file));
        // Taken after the file has been read again, so the last rename is measured against exactly
        // what the reader saw.
        const QByteArray before = bytesOf(file);
        find(caption)->setText(QStringLiteral("&Last"));
        ASSERT_EQ(document.SaveMenuFile(file, document.SaveMode), drusk::SaveOutcome::Saved);
        EXPECT_EQ(bytesOf(file), QByteArray(before).replace("\"" + caption.toLatin1() + "\"", "\"&Last\""));
    }
}

// The menus of a file as the host reads them: POPUP opens a menu, END_POPUP
// closes the innermost one (none outside every menu), comments, blank lines
// and other lines are passed over. One line per item, two blanks per level:
// a menu's caption, an item's caption and command name (as the catalogue
// names the command, or as written when it holds none), "-" for a
// separator.
QStringList HostReads(const QByteArray& bytes, const drusk::cIncFile& catalogue)
{
    // The false means that unmarked bytes are not taken for UTF-8; the files compared through this
    // function are plain ASCII, which reads the same either way.
    const drusk::MenuFileLines file = drusk::SplitMenuFile(bytes, false);
    QStringList out;
    // The number of menus open at this point, and with it the indentation of the next entry.
    int depth = 0;
    for (const drusk::RawLine& raw : file.Lines) {
        const QString line = drusk::DecodeMenuText(raw.Bytes, file.Encoding).trimmed();
        const QString indent(depth * 2, QLatin1Char(' '));
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        // Asked before the general MENUITEM branch, which would pass a separator over because it
        // has no caption in quotes.
        if (line.compare(QLatin1String("MENUITEM SEPARATOR"), Qt::CaseInsensitive) == 0) {
            out << indent + "-";
        } else if (line.compare(QLatin1String("STARTMENU"), Qt::CaseInsensitive) == 0
                   || line.compare(QLatin1String("HELP_BREAK"), Qt::CaseInsensitive) == 0) {
            out << indent + line.toUpper();
        } else if (line.startsWith(QLatin1String("POPUP"), Qt::CaseInsensitive)) {
            // From the first quote to the last, so quotes inside a caption stay part of it. A
            // POPUP without a caption is skipped before the depth grows, so it opens no menu here.
            const qsizetype open = line.indexOf('"');
            const qsizetype close = line.lastIndexOf('"');
            if (open < 0 || close <= open)
                continue;
            out << indent + "P " + line.mid(open + 1, close - open - 1);
            ++depth;
        } else if (line.startsWith(QLatin1String("END_POPUP"), Qt::CaseInsensitive)) {
            // An END_POPUP outside every menu leaves the depth at 0. This is what makes a stray
            // one visible: moved into a menu by a save, it would close that menu too early and
            // change the result.
            depth = std::max(depth - 1, 0);
        } else if (line.startsWith(QLatin1String("MENUITEM"), Qt::CaseInsensitive)) {
            const qsizetype open = line.indexOf('"');
            const qsizetype close = line.lastIndexOf('"');
            const qsizetype comma = line.lastIndexOf(',');
            // The comma that counts has to come after the closing quote; one inside the caption,
            // or none at all, makes the line unusable.
            if (open < 0 || close <= open || comma < close)
                continue;
            const QString command = line.mid(comma + 1).trimmed();
            // The name comes from the catalogue where it knows the command, so a number and a name
            // for the same command read alike. At depth 1 the line MENUITEM "a1", cm_SrcTree gives
            // "  C a1 = cm_srctree".
            const int row = catalogue.FindCommand(command);
            out << indent + "C " + line.mid(open + 1, close - open - 1) + " = "
                       + (row < 0 ? command : catalogue.GetCommandName(row)).toLower();
        }
    }
    return out;
}

// The tree in the same form.
QStringList TreeReads(const drusk::MenuDocument& document, const drusk::cIncFile& catalogue)
{
    QStringList out;
    // A stack of nodes still to be written, each with its depth, in place of recursion.
    std::vector<std::pair<Node, int>> todo;
    const auto push = [&](const Node& parent, int depth) {
        const std::vector<Node> children = parent->childNodes();
        // Pushed in reverse, since the last one pushed is taken first: the children then come out
        // in their order in the menu.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            todo.emplace_back(*it, depth);
    };
    // The root itself is not written; its children are the top level, at depth 0.
    push(document.mtvRootNode, 0);
    while (!todo.empty()) {
        // Copied out before pop_back(), which destroys the element.
        const auto [node, depth] = todo.back();
        todo.pop_back();
        const QString indent(depth * 2, QLatin1Char(' '));
        const QString tag = node->tag().toString();
        // Tags that match none of the branches, such as that of a comment block, give no line,
        // just as HostReads passes over comments.
        if (tag == drusk::TagSeparator) {
            out << indent + "-";
        } else if (tag == drusk::TagStartMenu || tag == drusk::TagHelpBreak) {
            out << indent + tag.toUpper();
        } else if (tag == drusk::TagPopup) {
            out << indent + "P " + node->text();
            // The children land on top of the stack, so they are written before the menu's next
            // sibling.
            push(node, depth + 1);
        } else if (tag == drusk::TagCommand) {
            // A negative row means the catalogue does not hold the command; the key then gives the
            // text as written, in step with what HostReads does.
            const int row = drusk::NodeKeyRow(node->key());
            out << indent + "C " + node->text() + " = "
                       + (row < 0 ? drusk::KeyCommandText(node->key()) : catalogue.GetCommandName(row)).toLower();
        }
    }
    return out;
}

// Lines the reader keeps without using them (an END_POPUP outside every
// menu above all) never change what a save's menus read as: the issue's
// two edits, then rounds of random edits, each saved and read back as the
// host reads the file.
TEST_F(DruskKeepLines, LinesOutsideTheMenusNeverChangeWhatTheMenusReadAs)
{
    // The second END_POPUP lies outside every menu. The reader reports such a line and keeps it.
    const QByteArray stray = "POPUP \"&A\"\r\n"
                             "MENUITEM \"a1\", cm_SrcTree\r\n"
                             "END_POPUP\r\n"
                             "END_POPUP\r\n"
                             "POPUP \"&B\"\r\n"
                             "MENUITEM \"b1\", cm_PackFiles\r\n"
                             "END_POPUP\r\n";
    // Hides the fixture's open(): these files are given as bytes without a form, and each brings
    // up the END_POPUP message.
    const auto open = [&](const QByteArray& bytes) {
        const QString file = menuFile(bytes);
        script.expectMessage("END_POPUP", Answer::OK);
        EXPECT_TRUE(document.ParseMenuFile(file));
        return file;
    };
    const auto expectReadsAsTheTree = [&](const QString& file) {
        // Taken from the tree after the save and compared with the file as the host would read it;
        // the file's text is printed when the two differ.
        const QStringList shown = TreeReads(document, catalogue);
        EXPECT_EQ(HostReads(bytesOf(file), catalogue), shown) << bytesOf(file).toStdString();
    };
    {
        SCOPED_TRACE("&B moved into &A");
        const QString file = open(stray);
        // The stray line stood between the two menus. Carried into &A in front of &B, it would
        // close &A and leave &B at the top level.
        ASSERT_TRUE(tree.move(find("&B"), find("&A"), Relation::Child));
        ASSERT_EQ(document.SaveMenuFile(file, document.SaveMode), drusk::SaveOutcome::Saved);
        expectReadsAsTheTree(file);
        // A fixed list as well, so that a wrong tree that agrees with a wrong file does not pass.
        EXPECT_EQ(HostReads(bytesOf(file), catalogue),
                  QStringList({"P &A", "  C a1 = cm_srctree", "  P &B", "    C b1 = cm_packfiles"}));
    }
    {
        SCOPED_TRACE("&A deleted, &B renamed to &N");
        const QString file = open(stray);
        // With &A gone the stray line no longer follows a menu, and it must not slip behind the
        // new POPUP line of &N either, where it would close that menu before b1.
        ASSERT_TRUE(tree.remove(find("&A")));
        find("&B")->setText("&N");
        ASSERT_EQ(document.SaveMenuFile(file, document.SaveMode), drusk::SaveOutcome::Saved);
        expectReadsAsTheTree(file);
        EXPECT_EQ(HostReads(bytesOf(file), catalogue), QStringList({"P &N", "  C b1 = cm_packfiles"}));
    }

    // Files with stray lines in several places; the edits a user makes.
    const std::vector<QByteArray> files = {
        stray,
        "END_POPUP\r\nPOPUP \"&A\"\r\n    MENUITEM \"a1\", cm_SrcTree\r\n    POPUP \"&S\"\r\n        MENUITEM \"s1\", "
        "cm_SrcLong\r\n    END_POPUP\r\nEND_POPUP\r\nend_popup\r\nnot a menu line\r\nPOPUP \"&B\"\r\n    MENUITEM "
        "\"b1\", cm_PackFiles\r\n    MENUITEM SEPARATOR\r\nEND_POPUP\r\n  END_POPUP  \r\n",
        "POPUP \"&A\"\r\nMENUITEM \"a1\", cm_SrcTree\r\nEND_POPUP\r\nEND_POPUP\r\nEND_POPUP\r\n\r\nPOPUP \"&B\"\r\nPOPUP "
        "\"&C\"\r\nMENUITEM \"c1\", cm_PackFiles\r\nEND_POPUP\r\nMENUITEM \"b1\", cm_SrcShort\r\n",
    };
    // The commands from which added items are drawn at random; each is looked up in the catalogue
    // to make a key.
    const QStringList commands = {"cm_SrcTree", "cm_PackFiles", "cm_SrcLong", "cm_Exit"};
    for (size_t f = 0; f < files.size(); ++f) {
        for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
            SCOPED_TRACE("file " + std::to_string(f) + ", seed " + std::to_string(seed));
            // The numbers mt19937 gives for a seed are fixed by the standard, and pick() reduces
            // them with a plain remainder instead of a library distribution, whose results may
            // differ between libraries. A failing file and seed can therefore be repeated.
            std::mt19937 random(seed);
            const auto pick = [&](int n) { return int(random() % unsigned(n)); };
            const QString file = open(files[f]);
            int made = 0;
            // Sixteen saves in a row without reading the file again, so a small error in what the
            // document remembers of its lines has time to show.
            for (int round = 0; round < 16; ++round) {
                const std::vector<Node>& all = tree.nodes();
                std::vector<Node> items;
                // The root is the first of the menus, so there is one to choose even when the tree
                // has been emptied; it is left out of the items, so it is not moved or deleted.
                std::vector<Node> menus = {document.mtvRootNode};
                for (const Node& node : all) {
                    if (node == document.mtvRootNode || !node->isValid())
                        continue;
                    items.push_back(node);
                    if (node->tag().toString() == drusk::TagPopup)
                        menus.push_back(node);
                }
                // One to three edits before each save, as pick(3) gives 0 to 2 and the loop runs
                // down to 0.
                for (int edit = pick(3); edit >= 0; --edit) {
                    const Node item = items.empty() ? Node() : items[size_t(pick(int(items.size())))];
                    const Node menu = menus[size_t(pick(int(menus.size())))];
                    // The lists were made at the start of the round, so an earlier edit of the
                    // same round may have removed this node, alone or along with its menu.
                    if (!item || !item->isValid() || !menu->isValid())
                        continue;
                    switch (pick(6)) {
                    // The result is not checked, since a random pair can ask for a move that makes
                    // no sense, such as a menu into its own child.
                    case 0: tree.move(item, menu, Relation::Child); break;
                    // The root has no siblings, so the item stands in for it as the target.
                    case 1: tree.move(item, menu == document.mtvRootNode ? item : menu, Relation::Next); break;
                    case 2:
                        if (item->previous())
                            tree.move(item, item->previous(), Relation::Previous);
                        break;
                    case 3: tree.remove(item); break;
                    case 4:
                        // Only menus and commands have a caption of their own to change;
                        // separators and the special entries are left alone.
                        if (item->tag().toString() == drusk::TagPopup || item->tag().toString() == drusk::TagCommand)
                            item->setText(item->text() + QString::number(pick(10)));
                        break;
                    case 5: {
                        const bool popup = pick(2) == 0;
                        // A menu's key is made from an empty text, a command's from its catalogue
                        // row; the tag set below has to agree with that choice.
                        const QString key
                            = popup ? document.MakeNodeKey(QString())
                                    : document.MakeNodeKey(QString::number(
                                          catalogue.FindCommand(commands[pick(int(commands.size()))])));
                        // The running number tells the added items of one run apart.
                        const Node added = tree.add(menu, Relation::Child, key, QStringLiteral("new %1").arg(++made));
                        added->setTag(popup ? drusk::TagPopup : drusk::TagCommand);
                        break;
                    }
                    }
                }
                ASSERT_EQ(document.SaveMenuFile(file, document.SaveMode), drusk::SaveOutcome::Saved);
                expectReadsAsTheTree(file);
                // After the first failure the tree and the file no longer agree, so later rounds
                // would only repeat it.
                if (HasFailure())
                    return;
            }
        }
    }
    EXPECT_TRUE(clashes.empty());
}

// Random edits on both sides of a save: ours in the tree, the other
// program's by a second document over the same file, saved first. Every
// item one side renamed is in the file afterwards unless the two sides
// clashed over it and the answer took the other side; the file reads as the
// tree shows it.
TEST_F(DruskKeepLines, RandomEditsOfTwoWritersAreMergedEntryByEntry)
{
    // Menus with a submenu, separators, a command used in two places, and an END_POPUP too many
    // after &A, so merging is tried together with a line outside the menus.
    const QByteArray menu = "POPUP \"&A\"\r\n    MENUITEM \"a1\", cm_SrcTree\r\n    MENUITEM \"a2\", cm_SrcLong\r\n"
                            "    POPUP \"&S\"\r\n        MENUITEM \"s1\", cm_SrcShort\r\n        MENUITEM SEPARATOR\r\n"
                            "        MENUITEM \"s2\", cm_Exit\r\n    END_POPUP\r\nEND_POPUP\r\nEND_POPUP\r\n\r\n"
                            "POPUP \"&B\"\r\n    MENUITEM \"b1\", cm_PackFiles\r\n    MENUITEM \"b2\", cm_SrcTree\r\n"
                            "    MENUITEM SEPARATOR\r\n    MENUITEM \"b3\", cm_SrcLong\r\nEND_POPUP\r\n\r\n"
                            "POPUP \"&C\"\r\n    MENUITEM \"c1\", cm_SrcShort\r\nEND_POPUP\r\n";
    const QStringList commands = {"cm_SrcTree", "cm_PackFiles", "cm_SrcLong", "cm_Exit"};
    // The other writer has its own window and tree; only the catalogue is shared between the two
    // documents.
    orvane::test::FakeWindow otherWindow;
    platform::ui::TreeView otherTree;
    // As the main window reads the file again after a save: without telling
    // of the line that is no menu line once more.
    window.reopen = [this](const QString& file) {
        catalogue.UncheckAllCommandList();
        if (document.ParseMenuFile(file, true))
            document.DecorateMenuTree();
    };
    // Random edits of one document; the nodes it renamed or added.
    const auto edit = [&](drusk::MenuDocument& doc, platform::ui::TreeView& view, std::mt19937& random, QChar side,
                          std::vector<Node>& named) {
        const auto pick = [&](int n) { return int(random() % unsigned(n)); };
        // One to four edits for each side. The nodes are collected anew for every edit, so none
        // chosen here was removed by the edit before.
        for (int edits = 1 + pick(4); edits > 0; --edits) {
            std::vector<Node> items;
            std::vector<Node> menus = {doc.mtvRootNode};
            for (const Node& node : view.nodes()) {
                if (node == doc.mtvRootNode || !node->isValid())
                    continue;
                items.push_back(node);
                if (node->tag().toString() == drusk::TagPopup)
                    menus.push_back(node);
            }
            // Everything may have been deleted by now, and pick() needs at least one item to
            // choose from.
            if (items.empty())
                return;
            const Node item = items[size_t(pick(int(items.size())))];
            const Node menu = menus[size_t(pick(int(menus.size())))];
            const QString tag = item->tag().toString();
            switch (pick(5)) {
            case 0: view.move(item, menu, Relation::Child); break;
            case 1: view.remove(item); break;
            // Two of the five numbers lead to a rename, which makes it the most frequent edit;
            // renames are what the check after the save relies on.
            case 2:
            case 3:
                if (tag == drusk::TagPopup || tag == drusk::TagCommand) {
                    // The side's letter and a number that only grows, as in o0 or t2, so a caption
                    // tells who wrote it and is not given twice. A node renamed twice stands in
                    // the list twice, with its latest caption.
                    item->setText(QStringLiteral("%1%2").arg(side).arg(named.size()));
                    named.push_back(item);
                }
                break;
            case 4: {
                const bool popup = pick(2) == 0;
                const QString key = popup ? doc.MakeNodeKey(QString())
                                          : doc.MakeNodeKey(QString::number(
                                                catalogue.FindCommand(commands[pick(int(commands.size()))])));
                const Node added
                    = view.add(menu, Relation::Child, key, QStringLiteral("%1%2").arg(side).arg(named.size()));
                added->setTag(popup ? drusk::TagPopup : drusk::TagCommand);
                named.push_back(added);
                break;
            }
            }
        }
    };
    // The generator starts from the same seed for both answers, so the same kinds of clash are
    // tried once in our favour and once in the other side's.
    for (const ClashAnswer taken : {ClashAnswer::Overwrite, ClashAnswer::KeepTheirs}) {
        for (unsigned seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE((taken == ClashAnswer::Overwrite ? "ours, seed " : "theirs, seed ") + std::to_string(seed));
            std::mt19937 random(seed);
            const QString file = menuFile(menu);
            script.expectMessage("END_POPUP", Answer::OK);
            ASSERT_TRUE(document.ParseMenuFile(file));
            // Both documents read the same file before either is edited; this common state is what
            // the merge later measures the two sides against.
            drusk::MenuDocument other(otherTree, catalogue, otherWindow);
            script.expectMessage("END_POPUP", Answer::OK);
            ASSERT_TRUE(other.ParseMenuFile(file));
            std::vector<Node> ourNames;
            std::vector<Node> theirNames;
            // One generator serves both calls in turn, so our edits and theirs differ within a
            // seed.
            edit(document, tree, random, u'o', ourNames);
            edit(other, otherTree, random, u't', theirNames);
            // The other side is saved first, so our save below finds a file that has changed since
            // it was read.
            ASSERT_EQ(other.SaveMenuFile(file, other.SaveMode), drusk::SaveOutcome::Saved);
            clashes.clear();
            answer = taken;
            // Captions that must be there, taken before the save reads the
            // file into the tree again.
            QStringList mustHave;
            QStringList ours;
            // Nodes that were renamed and later deleted are no longer valid and have no caption to
            // look for.
            for (const Node& node : ourNames)
                if (node->isValid())
                    ours << node->text();
            QStringList theirs;
            for (const Node& node : theirNames)
                if (node->isValid())
                    theirs << node->text();
            ASSERT_EQ(document.SaveMenuFile(file, document.SaveMode), drusk::SaveOutcome::Saved);
            // Without a question nothing may be lost, so the captions of both sides have to be
            // there. After a question only the side the answer chose is sure to be complete.
            const bool asked = !clashes.empty();
            if (!asked || taken == ClashAnswer::Overwrite)
                mustHave << ours;
            if (!asked || taken == ClashAnswer::KeepTheirs)
                mustHave << theirs;
            const QStringList read = HostReads(bytesOf(file), catalogue);
            for (const QString& caption : std::as_const(mustHave)) {
                bool found = false;
                // A menu is looked for as "P o1" and a command as "C o1 =". The lines are trimmed
                // first, because the depth at which an item ends up is not what is asked here.
                for (const QString& line : read)
                    found = found || line.trimmed().startsWith("P " + caption) || line.trimmed().startsWith("C " + caption + " =");
                EXPECT_TRUE(found) << caption.toStdString() << "\n" << bytesOf(file).toStdString();
            }
            // The tree was read again from the merged file, so this compares our reader with the
            // host's view of the same bytes.
            EXPECT_EQ(read, TreeReads(document, catalogue)) << bytesOf(file).toStdString();
            if (HasFailure())
                return;
        }
    }
}

// Checks the matching of two sequences on short strings, where the result can be followed by hand,
// and on one long pair with many changes.
TEST(DruskMenuLines, MatchingNeverGivesUp)
{
    // The matched characters, checked to be equal and in order.
    const auto match = [](const QString& a, const QString& b, int maxEdits = 2000) {
        // The matcher is given numbers for the elements and a function that compares two
        // positions; here each number is the character's code.
        std::vector<size_t> ha;
        std::vector<size_t> hb;
        for (const QChar c : a)
            ha.push_back(c.unicode());
        for (const QChar c : b)
            hb.push_back(c.unicode());
        QString out;
        // Starts below every valid position, so the first pair passes; after it both positions
        // have to grow strictly, so nothing is matched twice or crosswise.
        int lastI = -1;
        int lastJ = -1;
        for (const auto& [i, j] : drusk::MatchSequences(ha, hb, [&](int x, int y) { return a[x] == b[y]; }, maxEdits)) {
            EXPECT_EQ(a[i], b[j]);
            EXPECT_GT(i, lastI);
            EXPECT_GT(j, lastJ);
            lastI = i;
            lastJ = j;
            out += a[i];
        }
        return out;
    };
    // Several common subsequences of length 4 exist, "baba" and "cbba" among them, so only the
    // length is checked.
    EXPECT_EQ(match("abcabba", "cbabac").size(), 4);
    EXPECT_EQ(match("abc", "abc"), "abc");
    EXPECT_EQ(match("", "abc"), "");
    // The equal ends are matched although everything between them differs.
    EXPECT_EQ(match("axxxb", "ayyyb"), "ab");
    // Elements once on each side anchor the rest in order.
    EXPECT_EQ(match("xaybzc", "aqbrc"), "abc");
    // Past the edit bound equal elements are still matched, not taken as
    // replaced whole.
    EXPECT_EQ(match("abcabba", "cbabac", 0).size(), 3);
    EXPECT_EQ(match("aaaaaa", "bababa", 1), "aaa");

    // Thousands of changes between kept elements: each kept one matched.
    std::vector<size_t> a;
    std::vector<size_t> b;
    // Every third number differs, 1000000 + i against 2000000 + i, and the others are equal. That
    // leaves 4000 changed elements on each side and 8000 kept ones, the count expected below.
    for (size_t i = 0; i < 12000; ++i) {
        a.push_back(i % 3 ? i : 1000000 + i);
        b.push_back(i % 3 ? i : 2000000 + i);
    }
    const auto pairs = drusk::MatchSequences(a, b, [&](int i, int j) { return a[size_t(i)] == b[size_t(j)]; });
    EXPECT_EQ(pairs.size(), 8000u);
}

// Splitting and joining again has to give back the same bytes, whatever mixture of line ends,
// marks and encodings comes in, an empty file included.
TEST(DruskMenuLines, SplittingKeepsEveryByte)
{
    // The UTF-16 row gives its length of 14, because the text holds zero bytes at which a plain
    // string would end. The mark is a literal of its own where an "a" follows, as the letter would
    // otherwise be read as part of the hexadecimal escape.
    const std::vector<std::pair<QByteArray, bool>> rows = {
        {"a\r\nb\nc\rd", false},
        {"\r\n\r\n", false},
        {"\xEF\xBB\xBF" "a\r\n", false},
        {QByteArray("\xFF\xFE" "a\0\r\0\n\0\n\0\r\0b\0", 14), false},
        {"\xE2\x82\xAC\n", true},
        {"", false},
    };
    for (const auto& [bytes, utf8] : rows) {
        const drusk::MenuFileLines file = drusk::SplitMenuFile(bytes, utf8);
        EXPECT_EQ(drusk::JoinMenuFile(file), bytes);
    }
    const drusk::MenuFileLines utf16 = drusk::SplitMenuFile(QByteArray("\xFF\xFE" "a\0\r\0\n\0\n\0\r\0b\0", 14), false);
    // Four lines: "a" with CR LF, an empty one with LF, an empty one with CR, and "b" without an
    // end. An end is kept as raw bytes, two for each character in UTF-16.
    ASSERT_EQ(utf16.Lines.size(), 4u);
    EXPECT_EQ(utf16.Lines[1].End, QByteArray("\n\0", 2));
    // Two LF against one CR LF give LF. In the next row it is one against one, and the tie goes to
    // CR LF.
    EXPECT_EQ(drusk::MostUsedLineEnd(drusk::SplitMenuFile("a\nb\nc\r\n", false)), "\n");
    EXPECT_EQ(drusk::MostUsedLineEnd(drusk::SplitMenuFile("a\nb\r\n", false)), "\r\n");
}

} // namespace

namespace {

// A top-level menu moved keeps the file's own spacing: its lines keep their
// bytes, a save adds no blank line, and moved back it gives the file back
// byte for byte, however the file spaces its menus.
TEST_F(DruskKeepLines, AMenuMovedAndMovedBackGivesTheFileBack)
{
    const QByteArray a = "POPUP \"&A\"\r\n    MENUITEM \"a1\", cm_SrcTree\r\nEND_POPUP\r\n";
    // Spelled unevenly on purpose, with a blank line and an unreadable line inside the menu, so
    // moving it shows whether its lines are carried over or written anew.
    const QByteArray b = "popup  \"&B\"\r\n\tMENUITEM \"b1\",cm_PackFiles\r\n\r\n\tnot a menu line\r\n"
                         "    MENUITEM SEPARATOR\r\nEND_POPUP  \r\n";
    const QByteArray c = "POPUP \"&C\"\r\nEND_POPUP\r\n";
    const QByteArray d = "POPUP \"&D\"\r\n    MENUITEM \"d1\", cm_SrcLong\r\nEND_POPUP\r\n";
    struct Row {
        const char* what;
        QByteArray bytes;
    };
    // The files differ only in what stands between and around the menus: one blank line each,
    // nothing, or an uneven mixture that includes a line of blanks.
    const Row rows[] = {
        {"a blank line between menus", a + "\r\n" + b + "\r\n" + c + "\r\n" + d},
        {"no blank lines", a + b + c + d},
        {"spacing of every kind, a comment first, blank lines at the end",
         ";; the menu\r\n\r\n" + a + "\r\n\r\n" + b + c + "  \r\n" + d + "\r\n\r\n"},
    };
    for (const Row& row : rows) {
        // &D is left out because it is the last menu and has no next one to move behind.
        for (const char* caption : {"&A", "&B", "&C"}) {
            SCOPED_TRACE(std::string(row.what) + ", " + caption + " moved down");
            const QString file = menuFile(row.bytes);
            script.expectMessage("not a menu line", Answer::OK);
            ASSERT_TRUE(document.ParseMenuFile(file));
            const Node moved = find(caption);
            const Node after = moved->next();
            ASSERT_TRUE(tree.move(moved, after, Relation::Next));
            ASSERT_EQ(document.SaveMenuFile(file, document.SaveMode), drusk::SaveOutcome::Saved);
            // The same lines, the moved menu's whole, in another order.
            const QByteArray down = bytesOf(file);
            // Equal size and an equal number of blank lines show that the move neither added nor
            // lost any spacing.
            EXPECT_EQ(down.size(), row.bytes.size());
            EXPECT_EQ(down.count("\r\n\r\n"), row.bytes.count("\r\n\r\n")) << down.toStdString();
            QStringList before = Lines(row.bytes, Enc::Ansi);
            QStringList now = Lines(down, Enc::Ansi);
            // Sorted, the two lists match only if the file holds the same lines as before, each as
            // often, whatever their order.
            before.sort();
            now.sort();
            EXPECT_EQ(now, before);
            // Looked up again by caption after the save and put back in front of the menu it had
            // passed. The file is not read anew in between, so the document itself has to remember
            // its spacing.
            ASSERT_TRUE(tree.move(find(caption), find(after->text()), Relation::Previous));
            ASSERT_EQ(document.SaveMenuFile(file, document.SaveMode), drusk::SaveOutcome::Saved);
            EXPECT_EQ(bytesOf(file), row.bytes);
        }
    }
    EXPECT_TRUE(clashes.empty());
}

// A menu made anew between the file's menus, or after the last, gets the
// blank lines the file puts between its menus: none in a file without
// them, its own blank lines in one with them; saved again, nothing more.
TEST_F(DruskKeepLines, AMenuAddedTakesTheFilesSpacing)
{
    const QByteArray a = "POPUP \"&A\"\r\n    MENUITEM \"a1\", cm_SrcTree\r\nEND_POPUP\r\n";
    const QByteArray b = "POPUP \"&B\"\r\nEND_POPUP\r\n";
    const QByteArray n = "POPUP \"&New\"\r\n    MENUITEM \"n1\", cm_PackFiles\r\nEND_POPUP\r\n";
    struct Row {
        const char* what;
        QByteArray bytes;
        QByteArray between; // the file's spacing
    };
    // The spacing of the third file holds a tab, so the expected bytes show that the file's own
    // blank lines are taken over and not just their number.
    for (const Row& row : {Row{"no blank lines", a + b, ""}, Row{"a blank line", a + "\r\n" + b, "\r\n"},
                           Row{"two blank lines with blanks", a + "\t\r\n\r\n" + b, "\t\r\n\r\n"}}) {
        for (const bool last : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (last ? ", added last" : ", added between"));
            const QString file = menuFile(row.bytes);
            ASSERT_TRUE(document.ParseMenuFile(file));
            // As a child of the root the new menu comes after the last one; as the next of &A it
            // stands between the two.
            const Node added = last ? tree.add(document.mtvRootNode, Relation::Child, document.MakeNodeKey(QString()), "&New")
                                    : tree.add(find("&A"), Relation::Next, document.MakeNodeKey(QString()), "&New");
            // The node is a menu only once it has this tag, and its item below needs one of its
            // own.
            added->setTag(drusk::TagPopup);
            const Node item = tree.add(added, Relation::Child,
                                       document.MakeNodeKey(QString::number(catalogue.FindCommand("cm_PackFiles"))), "n1");
            item->setTag(drusk::TagCommand);
            ASSERT_EQ(document.SaveMenuFile(file, document.SaveMode), drusk::SaveOutcome::Saved);
            // Between two menus the new one gets the file's spacing on both sides; as the last one
            // it gets it only in front, and nothing follows it.
            const QByteArray expected = last ? a + row.between + b + row.between + n : a + row.between + n + row.between + b;
            EXPECT_EQ(bytesOf(file), expected);
            // A second save right after the first. Only the caption may change, so the spacing put
            // around the new menu must not be added once more.
            find("n1")->setText("n2");
            ASSERT_EQ(document.SaveMenuFile(file, document.SaveMode), drusk::SaveOutcome::Saved);
            EXPECT_EQ(bytesOf(file), QByteArray(expected).replace("\"n1\"", "\"n2\""));
        }
    }
}

// Another program added a menu without a blank line before it while the
// tree moved one: the merge and every save after it add no blank line.
TEST_F(DruskKeepLines, AMenuAnotherProgramAddedGetsNoBlankLine)
{
    // After a merge the window has the file read again, so the tree also shows what the other
    // program added. The moves below need that, as they look for &X in the tree.
    window.reopen = [this](const QString& file) {
        catalogue.UncheckAllCommandList();
        if (document.ParseMenuFile(file, true))
            document.DecorateMenuTree();
    };
    const QByteArray a = "POPUP \"&A\"\r\n    MENUITEM \"a1\", cm_SrcTree\r\nEND_POPUP\r\n";
    const QByteArray b = "POPUP \"&B\"\r\n    MENUITEM \"b1\", cm_PackFiles\r\nEND_POPUP\r\n";
    const QByteArray c = "POPUP \"&C\"\r\n    MENUITEM \"c1\", cm_SrcLong\r\nEND_POPUP\r\n";
    const QByteArray x = "POPUP \"&X\"\r\nEND_POPUP\r\n";
    const QString file = menuFile(a + b + c);
    ASSERT_TRUE(document.ParseMenuFile(file));
    // Ours puts &C first; the other program, still working from the old order, puts &X between &B
    // and &C.
    ASSERT_TRUE(tree.move(find("&C"), find("&A"), Relation::Previous));
    put(file.mid(3), a + b + x + c);
    ASSERT_EQ(document.SaveMenuFile(file, document.SaveMode), drusk::SaveOutcome::Saved);
    // Both edits hold: &C moves to the front, and &X stays behind &B, where it was added.
    EXPECT_EQ(bytesOf(file), c + a + b + x);
    // Each step moves one menu up by one place, from C A B X over C A X B and A C X B to A X C B.
    for (const char* moved : {"&X", "&A", "&X"}) {
        SCOPED_TRACE(moved);
        const Node node = find(moved);
        ASSERT_TRUE(node && node->previous());
        ASSERT_TRUE(tree.move(node, node->previous(), Relation::Previous));
        ASSERT_EQ(document.SaveMenuFile(file, document.SaveMode), drusk::SaveOutcome::Saved);
        EXPECT_FALSE(bytesOf(file).contains("\r\n\r\n")) << bytesOf(file).toStdString();
        // Only the order changes, so the size stays that of the four menus together.
        EXPECT_EQ(bytesOf(file).size(), (a + b + c + x).size());
    }
    EXPECT_TRUE(clashes.empty());
}

} // namespace

// Edits of both writers that a merge once wrote wrong, each as the file
// read, the user's edits in the tree (each node the entry it was read as),
// the other program's file, the answer to every question and the file
// written.
TEST_F(DruskKeepLines, BothWritersEditsMergeEntryByEntry)
{
    // Builds a file from its lines, each ended by CR LF.
    const auto file = [](std::initializer_list<const char*> lines) {
        QByteArray out;
        for (const char* line : lines)
            out += QByteArray(line) + "\r\n";
        return out;
    };
    // The n-th node (from 0) of this caption, in the order the tree walks.
    const auto nth = [this](const QString& text, int n = 0) {
        // Goes depth first, a node before its children. The count is shared by all levels of the
        // recursion and goes down only at a node with the right caption, so nth("Eta", 2) on the
        // etas file passes the outer and the nested menu and gives the first of the two empty ones
        // inside.
        const std::function<Node(const Node&, int&)> walk = [&](const Node& node, int& left) -> Node {
            for (const Node& child : node->childNodes()) {
                if (child->text() == text && left-- == 0)
                    return child;
                if (const Node found = walk(child, left))
                    return found;
            }
            return {};
        };
        int left = n;
        const Node found = walk(document.mtvRootNode, left);
        // A miss is reported here, and the empty node is still returned to the caller.
        EXPECT_TRUE(found) << text.toStdString();
        return found;
    };
    struct Row {
        const char* what;
        QByteArray read;
        std::function<void()> ours;
        QByteArray theirs;
        ClashAnswer taken;
        size_t asked; // questions
        QByteArray written;
    };
    // At the top level the tree holds Beta, the comment and &Alpha, in this order; the edits below
    // reach the comment as child 1 of the root.
    const QByteArray read = file({"MENUITEM \"Beta\", cm_PackFiles", ";note", "", "POPUP \"&Alpha\"",
                                  "    POPUP \"Zeta\"", "        MENUITEM \"Eps\", cm_SrcTree", "    END_POPUP",
                                  "END_POPUP"});
    // Eps out of &Alpha > Zeta after the comment here; there first at the
    // top and Beta moved into &Alpha.
    const auto epsHere = [&] { ASSERT_TRUE(tree.move(nth("Eps"), document.mtvRootNode->childNodes()[1], Relation::Next)); };
    const QByteArray epsThere = file({"MENUITEM \"Eps\", cm_SrcTree", ";note", "", "POPUP \"&Alpha\"",
                                      "    MENUITEM \"Beta\", cm_PackFiles", "    POPUP \"Zeta\"", "    END_POPUP",
                                      "END_POPUP"});
    // A comment block read from its header, of the default caption or
    // another: the header line goes with the block and stays with it.
    const auto blocked = [&](const char* caption) {
        // The header line and the note below it are read as one block with a child. The two edits
        // differ in what they take: takeBlock removes the block with everything in it, emptyBlock
        // only the note, so that the header line stays.
        return file({"MENUITEM \"Beta\", cm_PackFiles", caption, ";note", "MENUITEM \"Eps\", cm_SrcTree"});
    };
    const auto emptied = [&](const char* caption) {
        return file({"MENUITEM \"Beta\", cm_PackFiles", caption, "MENUITEM \"Eps\", cm_SrcTree"});
    };
    const auto takeBlock = [&] { tree.remove(document.mtvRootNode->childNodes()[1]); };
    const auto emptyBlock = [&] { tree.remove(nth("note")); };
    const QByteArray noBlock = file({"MENUITEM \"Beta\", cm_PackFiles", "MENUITEM \"Eps\", cm_SrcTree"});
    const QByteArray renamed = file({"MENUITEM \"Beta\", cm_PackFiles", "MENUITEM \"Epsilon\", cm_SrcTree"});
    // The same, both renamed there: Epx is Eps by its command, Betx Beta.
    const QByteArray renamedThere = file({"MENUITEM \"Epx\", cm_SrcTree", ";note", "", "POPUP \"&Alpha\"",
                                          "    MENUITEM \"Betx\", cm_PackFiles", "    POPUP \"Zeta\"",
                                          "    END_POPUP", "END_POPUP"});
    // Two nested menus share one caption and hold the same item, so caption and command alone do
    // not tell which of the two was edited; the nesting has to.
    const QByteArray gammas = file({"POPUP \"Beta\"", "    POPUP \"&Gamma\"", "        MENUITEM \"Zeta\", cm_SrcLong",
                                    "        POPUP \"&Gamma\"", "            MENUITEM \"Zeta\", cm_SrcLong",
                                    "        END_POPUP", "    END_POPUP", "END_POPUP"});
    // Empty menus of one caption give the merge no items to know them by.
    const QByteArray etas = file({"POPUP \"E&psilon\"", "END_POPUP", "POPUP \"Eta\"", "    POPUP \"Eta\"",
                                  "        POPUP \"Eta\"", "        END_POPUP", "        POPUP \"Eta\"",
                                  "        END_POPUP", "    END_POPUP", "END_POPUP"});
    // The number after the answer is how often the user may be asked. It is 0 where the edits of
    // the two sides do not touch each other, or where only one side changed something. With
    // KeepTheirs the file has to end up exactly as the other program wrote it.
    const std::vector<Row> rows = {
        {"a block of the default caption taken out", blocked(";... Comments"), takeBlock, blocked(";... Comments"),
         ClashAnswer::Overwrite, 0, noBlock},
        {"a block of another caption taken out", blocked(";... head"), takeBlock, blocked(";... head"),
         ClashAnswer::Overwrite, 0, noBlock},
        {"a block of the default caption emptied", blocked(";... Comments"), emptyBlock, blocked(";... Comments"),
         ClashAnswer::Overwrite, 0, emptied(";... Comments")},
        {"a block of another caption emptied", blocked(";... head"), emptyBlock, blocked(";... head"),
         ClashAnswer::Overwrite, 0, emptied(";... head")},
        {"a block of the default caption taken out here, an item renamed there", blocked(";... Comments"), takeBlock,
         file({"MENUITEM \"Beta\", cm_PackFiles", ";... Comments", ";note", "MENUITEM \"Epsilon\", cm_SrcTree"}),
         ClashAnswer::Overwrite, 0, renamed},
        {"an item renamed here, a block of the default caption taken out there", blocked(";... Comments"),
         [&] { nth("Eps")->setText("Epsilon"); }, noBlock, ClashAnswer::Overwrite, 0, renamed},
        // Two menus of one caption, the inner one's item deleted here; there
        // the outer one renamed and emptied, its item moved to the top: the
        // deletion of the inner item and the other program's edits are all
        // kept.
        {"an inner item deleted here, the outer menu of its caption renamed there", gammas,
         [&] { tree.remove(nth("Zeta", 1)); },
         file({"MENUITEM \"Zeta\", cm_SrcLong", "POPUP \"Beta\"", "    POPUP \"Beta\"", "        POPUP \"&Gamma\"",
               "            MENUITEM \"Zeta\", cm_SrcLong", "        END_POPUP", "    END_POPUP", "END_POPUP"}),
         ClashAnswer::Overwrite, 0,
         file({"MENUITEM \"Zeta\", cm_SrcLong", "POPUP \"Beta\"", "    POPUP \"Beta\"", "        POPUP \"&Gamma\"",
               "        END_POPUP", "    END_POPUP", "END_POPUP"})},
        // Empty menus of one caption: the user's move of one of them is that
        // menu's, whatever the other program did to the others.
        {"empty menus of one caption: one moved out here, the outer one emptied there", etas,
         [&] { ASSERT_TRUE(tree.move(nth("Eta", 2), nth("E&psilon"), Relation::Child)); },
         file({"POPUP \"E&psilon\"", "END_POPUP", "POPUP \"Eta\"", "END_POPUP"}), ClashAnswer::Overwrite, 1,
         file({"POPUP \"E&psilon\"", "    POPUP \"Eta\"", "    END_POPUP", "END_POPUP", "POPUP \"Eta\"", "END_POPUP"})},
        {"an item moved out of a menu on both sides, yes", read, epsHere, epsThere, ClashAnswer::Overwrite, 1,
         file({";note", "", "MENUITEM \"Eps\", cm_SrcTree", "", "POPUP \"&Alpha\"", "    MENUITEM \"Beta\", cm_PackFiles",
               "    POPUP \"Zeta\"", "    END_POPUP", "END_POPUP"})},
        {"an item moved out of a menu on both sides, no", read, epsHere, epsThere, ClashAnswer::KeepTheirs, 1, epsThere},
        {"an item moved out of a menu on both sides, renamed there, yes", read, epsHere, renamedThere,
         ClashAnswer::Overwrite, 1,
         file({";note", "", "MENUITEM \"Epx\", cm_SrcTree", "", "POPUP \"&Alpha\"", "    MENUITEM \"Betx\", cm_PackFiles",
               "    POPUP \"Zeta\"", "    END_POPUP", "END_POPUP"})},
        {"an item moved out of a menu on both sides, renamed there, no", read, epsHere, renamedThere,
         ClashAnswer::KeepTheirs, 1, renamedThere},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString path = menuFile(row.read);
        ASSERT_TRUE(document.ParseMenuFile(path));
        // Run on the tree just read, before the other program's file is put in place.
        row.ours();
        // The edits go straight to the tree and not through the window's commands, so the document
        // is marked as changed by hand.
        document.mblnDocumentChanged = true;
        sandbox.writeFile(QStringLiteral("c/") + path.mid(3).replace(QLatin1Char('\\'), QLatin1Char('/')), row.theirs);
        clashes.clear();
        answer = row.taken;
        ASSERT_EQ(document.SaveMenuFile(path, document.SaveMode), drusk::SaveOutcome::Saved);
        // The exact number is compared, so a question too many fails the row as much as one too
        // few, even when the file comes out right.
        EXPECT_EQ(clashes.size(), row.asked);
        // Compared as standard strings, which print as readable text when a row fails.
        EXPECT_EQ(bytesOf(path).toStdString(), row.written.toStdString());
    }
}
