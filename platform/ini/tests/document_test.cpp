// The parse of a file of single-byte characters finds the headers first and
// makes each section's lines at its first use; what it reads must be what a
// parse of every line at once gives (the way files of double-byte characters
// still go).
#include "platform/core/codec.h"
#include "platform/ini/document.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using platform::Codec;
using platform::ini::Document;

// Every section's name and lines, and a few values, as the reader sees them.
QStringList contents(const Document& d)
{
    QStringList out;
    for (const QString& section : d.sectionNames()) {
        out << u'[' + section + u']';
        out += d.sectionLines(section);
        for (const QString& key : d.keyNames(section))
            out << key + QStringLiteral(" -> ") + d.value(section, key).value_or(QStringLiteral("(none)"));
    }
    return out;
}

TEST(DocumentParse, SectionsMadeAtFirstUseReadAsAParseOfEveryLine)
{
    // Shapes that decide where a header is: "[" after blanks, after a lone
    // CR or LF, inside a value, without "]", at the file's start and end.
    const char* const pieces[] = {"[a]", "  [b] after", "\t[c", "k=[not a header]", "x = [y]", "[", "[]", " ",
                                  "key=value", "KEY = other", "; [comment]", "=", "[a]x=1", "\v[d]"};
    const char* const ends[] = {"\r\n", "\n", "\r", ""};
    std::mt19937 rng(5);
    // The reference: a code page of double-byte characters parses every line
    // at once; both read ASCII alike.
    const auto lazy = Codec::forCodePage(1252);
    const auto eager = Codec::forCodePage(932);
    for (int round = 0; round < 400; ++round) {
        QByteArray bytes;
        const int lines = int(rng() % 12);
        for (int i = 0; i < lines; ++i) {
            bytes += pieces[rng() % std::size(pieces)];
            bytes += ends[rng() % (i + 1 == lines ? 4 : 3)];
        }
        const Document a = Document::parse(bytes, lazy);
        const Document b = Document::parse(bytes, eager);
        ASSERT_EQ(contents(a), contents(b)) << bytes.toStdString();
        ASSERT_EQ(a.serialize(), bytes);
        // A change goes where the whole parse puts it, with the file's line end.
        Document ca = Document::parse(bytes, lazy);
        Document cb = Document::parse(bytes, eager);
        ASSERT_TRUE(ca.setValue(u"c", u"k", u"new").has_value());
        ASSERT_TRUE(cb.setValue(u"c", u"k", u"new").has_value());
        ASSERT_TRUE(ca.setValue(u"added", u"n", u"v").has_value());
        ASSERT_TRUE(cb.setValue(u"added", u"n", u"v").has_value());
        ASSERT_EQ(ca.serialize(), cb.serialize()) << bytes.toStdString();
    }
}

// A read of one key makes the lines of its section only.
TEST(DocumentParse, AReadMakesTheLinesOfItsSectionOnly)
{
    QByteArray bytes;
    for (int s = 0; s < 100; ++s) {
        bytes += "[Group" + QByteArray::number(s) + "]\r\n";
        for (int k = 0; k < 100; ++k)
            bytes += "Key" + QByteArray::number(k) + "=value " + QByteArray::number(k) + "\r\n";
    }
    const Document d = Document::parse(bytes, Codec::forCodePage(1252));
    EXPECT_EQ(d.value(u"Group50", u"Key7"), QStringLiteral("value 7"));
    const std::size_t afterOne = d.memoryUsage() - std::size_t(bytes.capacity());
    for (int s = 0; s < 100; ++s)
        EXPECT_EQ(d.keyNames(QStringLiteral("Group%1").arg(s)).size(), 100);
    const std::size_t afterAll = d.memoryUsage() - std::size_t(bytes.capacity());
    EXPECT_LT(afterOne * 10, afterAll) << afterOne << " " << afterAll;
}

} // namespace

namespace {

// A line added in a file of lone CR line ends before a blank line of LF
// (files some programs leave), or left before one by a removal, ends in CR
// LF: with a lone CR the two ends would read as one, and the blank line
// would be gone.
TEST(DocumentWrite, ANewLineNeverRunsIntoTheNextOne)
{
    for (const char* name : {"windows-1252", "UTF-16LE"}) {
        SCOPED_TRACE(name);
        const bool wide = QByteArray(name) == "UTF-16LE";
        auto encode = [&](const char* text) {
            const QString s = QString::fromLatin1(text);
            return wide ? QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2)
                        : s.toLatin1();
        };
        Document added = Document::parse(encode("[s]\n\nx\ry\rz\r"), Codec::forCodePage(1252));
        ASSERT_TRUE(added.setValue(u"s", u"k", u"v").has_value());
        EXPECT_EQ(added.serialize(), encode("[s]\nk=v\r\n\nx\ry\rz\r"));
        Document replaced = Document::parse(encode("[s]\nold=1\n\n[t]\rx\ry\rz\r"), Codec::forCodePage(1252));
        ASSERT_TRUE(replaced.replaceSection(u"s", {QStringLiteral("k=v")}).has_value());
        EXPECT_EQ(replaced.serialize(), encode("[s]\nk=v\r\n\n[t]\rx\ry\rz\r"));
        // A key taken from between the two: the line before it keeps them apart.
        Document removed = Document::parse(encode("[s]\nnote\rk=v\n\nx\ry\rz\r"), Codec::forCodePage(1252));
        ASSERT_TRUE(removed.removeKey(u"s", u"k"));
        EXPECT_EQ(removed.serialize(), encode("[s]\nnote\r\n\nx\ry\rz\r"));
    }
}

} // namespace
