// The model description reader: statements split into keyword, tokens and value,
// bad statements dropped, the file version scanned.

#include "core/model/model_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/model/model_parse_tree.h"
#include "platform/codepage.h"
#include "platform/heap.h"
#include "tests/support/machine_fixture.h"

namespace {

struct Statement {
    std::string keyword, token1, token2, value;
    bool operator==(const Statement&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Statement& s) {
    return out << "{" << s.keyword << "|" << s.token1 << "|" << s.token2 << "|" << s.value << "}";
}

std::string Text(const StatementBuffer& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.bytes), buffer.length);
}

class ModelReader : public MachineTest {
protected:
    const char16_t* Write(const std::string& text) {
        EXPECT_TRUE(WriteMachineFile(path_, text));
        return path_.c_str();
    }

    // Every statement of `text` that the reader accepts, in order.
    std::vector<Statement> Read(const std::string& text) {
        std::vector<Statement> statements;
        ModelFileReader* reader = OpenModelFileReader(Write(text));
        EXPECT_NE(reader, nullptr);
        if (reader == nullptr) return statements;
        ModelStatementBuffers* buffers = CreateStatementBuffers();
        for (int result; (result = ReadModelStatement(buffers, reader)) != STATEMENT_END_OF_DATA;) {
            if (result == STATEMENT_OK) {
                statements.push_back({Text(buffers->keyword), Text(buffers->token1), Text(buffers->token2),
                                      Text(buffers->value)});
            }
        }
        lastValueCapacity_ = buffers->value.capacity;
        FreeStatementBuffers(buffers);
        CloseModelFileReader(reader);
        return statements;
    }

    std::u16string path_ = u"C:\\models\\TEST.QPD";
    DWORD lastValueCapacity_ = 0;
};

TEST_F(ModelReader, SplitsStatementsIntoTheirFourParts) {
    auto read = Read(
        "*FileVersion: \"7.99\"\n"
        "*OpenUI *QPD_PaperSize: PickOne\n"
        "*QPD_PaperSize A4: \"a4\"\r\n"
        "*CloseUI\n"
        "*Foo\n");
    std::vector<Statement> expected = {{"FileVersion", "", "", "\"7.99\""},
                                       {"OpenUI", "*QPD_PaperSize", "", "PickOne"},
                                       {"QPD_PaperSize", "A4", "", "\"a4\""},
                                       {"CloseUI", "", "", ""},
                                       {"Foo", "", "", ""}};
    EXPECT_EQ(read, expected);
}

TEST_F(ModelReader, DropsWhatBreaksTheGrammarAndGoesOn) {
    auto read = Read(
        "*% a comment line\n"
        " *Indented: 1\n"
        "*Blank \n"
        "*OpenUI *QPD_Tray/Paper source: PickOne\n"
        "*Paren: (a{b})\n"
        "*InQuotes: \"(\"\n"
        "*Escaped: \"%(\"\n"
        "*Braces: {a(b)c}\n"
        "*Kept: yes\n");
    std::vector<Statement> expected = {
        {"Escaped", "", "", "\"%(\""}, {"Braces", "", "", "{a(b)c}"}, {"Kept", "", "", "yes"}};
    EXPECT_EQ(read, expected);
}

TEST_F(ModelReader, KeepsLineEndsInsideQuotesAndBraces) {
    auto read = Read("*Cmd: \"line1\nline2\"\n*Group: {\r\n a\n}\n");
    std::vector<Statement> expected = {{"Cmd", "", "", "\"line1\nline2\""}, {"Group", "", "", "{\r\n a\n}"}};
    EXPECT_EQ(read, expected);
}

// A value longer than the buffer grows it once, to whole steps that hold it and at
// least twice the old size, so a long statement costs in proportion to its length.
TEST_F(ModelReader, LongValueGrowsItsBufferOnceAtLeastTwofold) {
    struct Case {
        size_t length;
        DWORD capacity;
    };
    const Case cases[] = {{kFirstValueCapacity, kFirstValueCapacity},
                          {kFirstValueCapacity + 1, 2 * kFirstValueCapacity},
                          {20000, 20480}};
    for (const Case& c : cases) {
        std::string value(c.length, 'x');
        value[c.length / 2] = '"';  // a quote in the middle: the rest is read in it
        value.back() = '"';
        auto read = Read("*Long: " + value + "\n*Next: 1\n");
        ASSERT_EQ(read.size(), 2u) << c.length;
        EXPECT_EQ(read[0].value, value);
        EXPECT_EQ(read[1].value, "1");
        EXPECT_EQ(lastValueCapacity_, c.capacity) << c.length;
    }
}

TEST_F(ModelReader, LastStatementWithoutLineEndIsNeverDispatched) {
    auto read = Read("*First: 1\n*Second: 2");
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].keyword, "First");
}

TEST_F(ModelReader, DoubleByteTrailBytesDoNotChangeQuoteOrBraceState) {
    QvexSetAnsiCodePage(932);
    // 0x81 0x22 and 0x81 0x7B: the second byte is a quote and a brace.
    auto read = Read("*Text: \"\x81\x22\" and \x81\x7B\n*Next: 1\n");
    std::vector<Statement> expected = {{"Text", "", "", "\"\x81\x22\" and \x81\x7B"}, {"Next", "", "", "1"}};
    EXPECT_EQ(read, expected);
}

// Keywords, tokens and values are scanned many bytes at a time: every byte value, at
// every place of a scan's block and at the very end of the text (the reader's block
// is exactly as long as the text), ends a keyword or token exactly where its class
// says, and passes into a quoted value unchanged.
TEST_F(ModelReader, EveryByteEndsARunWhereItsClassSays) {
    QvexSetAnsiCodePage(932);  // bytes from 0x80 on: some are lead bytes, some not
    ModelStatementBuffers* buffers = CreateStatementBuffers();
    ASSERT_NE(buffers, nullptr);
    auto read = [&](const std::string& text) {
        std::vector<BYTE> bytes(text.begin(), text.end());
        ModelFileReader reader{bytes.data(), bytes.data(), static_cast<DWORD>(bytes.size())};
        return ReadModelStatement(buffers, &reader);
    };
    for (int b = 1; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        const bool keyword = (kModelCharClassTable[b] & CC_KEYWORD) != 0;
        const bool token = (kModelCharClassTable[b] & CC_TOKEN) != 0;
        const bool lead = b >= 0x80 && IsDBCSLeadByteEx(932, static_cast<BYTE>(b));
        for (size_t at : {0u, 1u, 14u, 15u, 16u, 17u, 31u, 40u}) {
            const std::string head(at, 'K'), tail(40 - at, 'z');
            read("*" + head + byte + tail + " x: 1\n");
            EXPECT_EQ(Text(buffers->keyword), keyword ? head + byte + tail : head) << b << " at " << at;
            read("*" + head + byte);  // the keyword runs to the end of the text
            EXPECT_EQ(Text(buffers->keyword), keyword ? head + byte : head) << b << " at " << at;
            read("*Key T" + head + byte + tail + ": 1\n");
            EXPECT_EQ(Text(buffers->token1), token ? "T" + head + byte + tail : "T" + head) << b << " at " << at;
            if (std::string("(){}\"%").find(byte) != std::string::npos || lead) continue;
            const std::string value = "\"" + head + byte + tail + "\"";
            EXPECT_EQ(read("*Key: " + value + "\n"), STATEMENT_OK) << b << " at " << at;
            EXPECT_EQ(Text(buffers->value), value) << b << " at " << at;
        }
    }
    FreeStatementBuffers(buffers);
}

// A value is scanned sixteen bytes at a time, and the buffer is filled as it goes:
// a byte that makes the next one plain (an escape within quotes, a lead byte of the
// code page) may stand last in a block, at the end of the text or at the end of the
// buffer, and the byte it passes over still belongs to the value.
TEST_F(ModelReader, PassedOverBytesHoldAtEveryPlaceOfTheScan) {
    ModelStatementBuffers* buffers = CreateStatementBuffers();
    ASSERT_NE(buffers, nullptr);
    auto read = [&](const std::string& text, Statement* statement) {
        std::vector<BYTE> bytes(text.begin(), text.end());
        ModelFileReader reader{bytes.data(), bytes.data(), static_cast<DWORD>(bytes.size())};
        const int result = ReadModelStatement(buffers, &reader);
        *statement = {Text(buffers->keyword), Text(buffers->token1), Text(buffers->token2), Text(buffers->value)};
        return result;
    };
    std::vector<size_t> places;
    for (size_t at = 0; at < 40; ++at) places.push_back(at);
    for (size_t at = 1000; at < 1040; ++at) places.push_back(at);  // around the first buffer's end
    Statement got;
    for (size_t at : places) {
        const std::string pad(at, 'x');
        QvexSetAnsiCodePage(932);
        // An escaped quote leaves the value quoted, so its line end does not end it.
        std::string value = "\"" + pad + "%\"\n\"";
        EXPECT_EQ(read("*Key: " + value + "\n*Next: 1\n", &got), STATEMENT_OK) << at;
        EXPECT_EQ(got.value, value) << at;
        // A trail byte that is a line end, a quote or a brace is none of them.
        for (const char* trail : {"\n", "\"", "{", "}"}) {
            value = pad + "\x81" + trail + "y";
            EXPECT_EQ(read("*Key: " + value + "\n*Next: 1\n", &got), STATEMENT_OK) << at << trail;
            EXPECT_EQ(got.value, value) << at << trail;
        }
        // Without a byte left to pass over, the statement is cut off.
        EXPECT_EQ(read("*Key: " + pad + "\x81", &got), STATEMENT_END_OF_DATA) << at;
        EXPECT_EQ(read("*Key: \"" + pad + "%", &got), STATEMENT_END_OF_DATA) << at;
        EXPECT_EQ(read("*Key: " + pad + "\x81\n", &got), STATEMENT_END_OF_DATA) << at;
        // An escaped line end is refused.
        EXPECT_EQ(read("*Key: \"" + pad + "%\n\"\n", &got), STATEMENT_SYNTAX_ERROR) << at;
        EXPECT_EQ(got.value, "") << at;
        QvexSetAnsiCodePage(1252);
        // No byte leads a pair here: the line end after 0x81 ends the value.
        value = pad + "\x81";
        EXPECT_EQ(read("*Key: " + value + "\ny\n", &got), STATEMENT_OK) << at;
        EXPECT_EQ(got.value, value) << at;
    }
    FreeStatementBuffers(buffers);
}

TEST_F(ModelReader, ScansTheFileVersionAsRawText) {
    WCHAR version[15];
    EXPECT_EQ(ReadModelFileVersion(Write("*% header\n*FileVersion: \"1.20\"\n*FileVersion: 9\n"), version), 1);
    EXPECT_EQ(std::u16string(version), u"\"1.20\"");

    EXPECT_EQ(ReadModelFileVersion(Write("*FileVersion: 123456789012345678\n"), version), 1);
    EXPECT_EQ(std::u16string(version), u"12345678901234");

    EXPECT_EQ(ReadModelFileVersion(Write("*% only comments\n"), version), 0);
    EXPECT_EQ(version[0], 0);
    EXPECT_EQ(ReadModelFileVersion(u"C:\\models\\MISSING.QPD", version), 0);
}

TEST_F(ModelReader, ParseFailsOnlyForAFileThatCannotBeRead) {
    ModelParseTree* tree = ParseModelDescription(Write("*% only comments\n"));
    EXPECT_NE(tree, nullptr);
    FreeModelParseTree(tree);
    EXPECT_EQ(ParseModelDescription(Write("")), nullptr);  // an empty file cannot be mapped
    EXPECT_EQ(ParseModelDescription(u"C:\\models\\MISSING.QPD"), nullptr);
}

TEST_F(ModelReader, FindsTheDataFileOfAnInstalledPrinter) {
    HANDLE printer = InstallPrinter(LineoModel::Lineo630, Brand::Kolvane);
    LPWSTR path = GetModelDataFileName(printer);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(std::u16string(path), std::u16string(kDriverFilesFolder) + u"\\QVL630.QPD");
    GlobalFree(path);
    EXPECT_EQ(GetModelDataFileName(nullptr), nullptr);
}

}  // namespace
