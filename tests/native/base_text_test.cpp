// The text helpers against their contracts, edge cases first.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>

#include "app/folders.h"
#include "base/limits.h"
#include "base/text.h"

namespace {

// Checks the text helpers: number formatting, searching, copying and joining, the descriptions of
// bytes, and cutting a path to its folder. The tests are independent tables or short sequences,
// each writing into a local buffer that the helper fills and terminates. Many rows sit on a limit,
// such as the smallest integer, the last start that can match, or a join that fills the buffer
// exactly.
std::string decimal(int32_t value) {
    // The longest result, "-2147483648", takes 12 characters with its terminator.
    char text[16];
    formatDecimal(value, text);
    return text;
}

TEST(FormatDecimal, GivesExactDigitsAtTheEdges) {
    const struct {
        int32_t value;
        const char* text;
    } cases[] = {{0, "0"},
                 {7, "7"},
                 {-7, "-7"},
                 {10, "10"},
                 {-10, "-10"},
                 {std::numeric_limits<int32_t>::max(), "2147483647"},
                 {std::numeric_limits<int32_t>::min(), "-2147483648"}};
    for (const auto& c : cases) EXPECT_EQ(decimal(c.value), c.text) << c.value;
}

TEST(FormatDecimal, MatchesTheLibraryAcrossTheRange) {
    // The counter is 64 bits wide because the last step goes past the largest int32_t, which would
    // overflow a 32-bit one. A step of 733,103 gives 5,859 values.
    for (int64_t value = std::numeric_limits<int32_t>::min();
         value <= std::numeric_limits<int32_t>::max(); value += 104729 * 7)
        ASSERT_EQ(decimal(int32_t(value)), std::to_string(value));
}

TEST(FormatDecimal, UnsignedPositionsHaveNoSign) {
    char text[16];
    // This value is 2^31, which would come out negative if it were formatted as signed.
    formatDecimal(uint32_t(2147483648u), text);
    EXPECT_STREQ(text, "2147483648");
    formatDecimal(std::numeric_limits<uint32_t>::max(), text);
    EXPECT_STREQ(text, "4294967295");
}

// Positions and sizes past 4 GiB, up to the largest a 64-bit count holds, in full digits.
TEST(FormatDecimal, SixtyFourBitValuesGiveAllTheirDigits) {
    // The largest value has 20 digits, so the buffer of 24 below leaves room for the terminator.
    const struct {
        uint64_t value;
        const char* text;
    } cases[] = {{uint64_t(1) << 32, "4294967296"},
                 {(uint64_t(1) << 32) + 1, "4294967297"},
                 {100000000000, "100000000000"},
                 {uint64_t(INT64_MAX), "9223372036854775807"},
                 {UINT64_MAX, "18446744073709551615"}};
    for (const auto& c : cases) {
        char text[24];
        formatDecimal(c.value, text);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(FormatGrouped, PutsACommaBeforeEachGroupOfThree) {
    const struct {
        uint64_t value;
        const char* text;
    } cases[] = {{0, "0"},
                 {999, "999"},
                 {1000, "1,000"},
                 {12345, "12,345"},
                 {100000, "100,000"},
                 {1234567, "1,234,567"},
                 {UINT64_MAX, "18,446,744,073,709,551,615"}};
    for (const auto& c : cases) {
        // The longest result has 20 digits and 6 commas, 27 characters with the terminator.
        char text[32];
        formatGrouped(c.value, text);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(FormatHex32, AlwaysEightUpperCaseDigits) {
    const struct {
        uint32_t value;
        const char* text;
    } cases[] = {{0, "00000000"}, {10, "0000000A"}, {255, "000000FF"}, {0xDEADBEEF, "DEADBEEF"}};
    for (const auto& c : cases) {
        char text[9];
        formatHex32(c.value, text);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(FindText, CountsPlacesFromOneAndTellsBadStarts) {
    // A place above zero is a match, 0 means none was found, -1 that the pattern is not shorter
    // than the source, and -2 that the start is out of range. "C:\dir\name" has 11 characters, so
    // a one-character pattern may start at 11 and gets 0, while 12 gets -2.
    const struct {
        int32_t start;
        const char* source;
        const char* pattern;
        int32_t place;
    } cases[] = {
        {1, "C:\\dir\\name", "\\", 3},
        {3, "C:\\dir\\name", "\\", 3},
        {4, "C:\\dir\\name", "\\", 7},
        {8, "C:\\dir\\name", "\\", 0},
        {11, "C:\\dir\\name", "\\", 0},
        {0, "C:\\dir\\name", "\\", -2},
        {-5, "C:\\dir\\name", "\\", -2},
        {12, "C:\\dir\\name", "\\", -2},
        {1, "ab", "ab", -1},
        {1, "ab", "abc", -1},
        {1, "a", "a", -1},
        {0, "a", "ab", -2}, // the start is tested first
        {1, "abcabc", "bc", 2},
        {3, "abcabc", "bc", 5},
        {1, "aab", "ab", 2},
        {1, "file.txt", ".", 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findText(c.start, c.source, c.pattern), c.place)
            << c.source << " / " << c.pattern << " from " << c.start;
}

TEST(CopyAndJoin, CopyLeftKeepsZeroBytesButAppendStopsAtThem) {
    const char source[] = {'a', '\0', 'c', '\0'};
    // Filled with x so that the zero at index 3 can only come from copyLeft, which terminates
    // after the three bytes it was asked for.
    char copy[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    copyLeft(source, copy, 3);
    EXPECT_EQ(std::string(copy, 4), std::string("a\0c\0", 4));
    char joined[16] = "start:";
    appendText(joined, copy);
    EXPECT_STREQ(joined, "start:a");
}

TEST(CopyAndJoin, CountedCopiesAndReversal) {
    char text[16] = "unchanged";
    // A count of 0 still writes the terminator, so the old text must be gone.
    copyLeft("abc", text, 0);
    EXPECT_STREQ(text, "");
    EXPECT_STREQ(copyTail("abcdef", text, 2), "ef");
    // A tail longer than the text gives the whole text and does not read before its start.
    EXPECT_STREQ(copyTail("abc", text, 10), "abc");
    copyText("copied", text);
    EXPECT_STREQ(text, "copied");
    EXPECT_EQ(textLength("copied"), 6u);
    EXPECT_EQ(textLength(""), 0u);
}

TEST(CopyAndJoin, JoinRefusesWhatDoesNotFitATextBuffer) {
    char text[TextSize];
    // The nine characters of "\name.txt" bring this to TextSize - 1, which leaves one place for
    // the terminator.
    std::string folder(TextSize - 10, 'f');
    EXPECT_TRUE(joinTexts(text, folder.c_str(), "\\name.txt")); // TextSize - 1 characters fit
    EXPECT_EQ(textLength(text), TextSize - 1);
    EXPECT_FALSE(joinTexts(text, folder.c_str(), "\\name.txtx")); // TextSize do not
    // A refused join leaves an empty text, not the earlier path or a cut one.
    EXPECT_STREQ(text, "");
    copyText("C:\\dir", text);
    EXPECT_TRUE(joinTexts(text, text, "\\*.*")); // joining onto itself
    EXPECT_STREQ(text, "C:\\dir\\*.*");
}

TEST(DescribeByte, ControlBytesInHexOthersQuoted) {
    // Below 32 the byte is shown in hexadecimal, from 32 on as a quoted character. Bytes from 128
    // up become UTF-8, and a place without a character, such as 0x81, keeps its own number as C2
    // 81.
    const struct {
        uint8_t value;
        const char* text;
    } cases[] = {
        {0, "00h"},
        {10, "0Ah"},
        {13, "0Dh"},
        {31, "1Fh"},
        {32, "\" \""},
        {'"', "\"\"\""},
        {'a', "\"a\""},
        {127, "\"\x7f\""},
        {0x80, "\"€\""},
        {0x81, "\"\xc2\x81\""},
        {0x9D, "\"\xc2\x9d\""},
        {0x9F, "\"Ÿ\""},
        {0xA0, "\"\xc2\xa0\""},
        {0xE9, "\"é\""},
        {0xFF, "\"ÿ\""},
    };
    for (const auto& c : cases) {
        char text[16];
        describeByte(c.value, text);
        EXPECT_STREQ(text, c.text) << int(c.value);
    }
}

TEST(DescribeByte, NoTwoBytesLookAlike) {
    std::set<std::string> seen;
    for (int value = 0; value < 256; ++value) {
        char text[16];
        describeByte(uint8_t(value), text);
        // insert() reports false in second when the text was already there, which would mean two
        // values share a description.
        EXPECT_TRUE(seen.insert(text).second) << value;
    }
}

// A run's bytes stay quoted only while both files' bytes are all text; else both sides are in
// hexadecimal, where a control byte, DEL or a place the code page leaves empty would otherwise
// pass for another byte or for none (a zero byte ended the quote, a line end broke the row).
TEST(DescribeRun, TextQuotedAnythingElseInHexOnBothSides) {
    // Both sides of a row need the same length, because only the size of a is passed. The fields
    // are std::string, and the row with a zero byte gives its length, so that byte is part of the
    // run.
    const struct {
        std::string a, b;
        const char* shownA;
        const char* shownB;
    } cases[] = {
        {"Ann", "Emm", "\"Ann\"", "\"Emm\""},
        {"caf\xE9", "cafe", "\"caf\xc3\xa9\"", "\"cafe\""}, // Western letters are text
        {"\x80x", "\x9Fy", "\"\xe2\x82\xacx\"", "\"\xc5\xb8y\""},
        {"\x89PNG\r\n", "\x89PNH\r\n", "89 50 4E 47 0D 0A", "89 50 4E 48 0D 0A"},
        {std::string("PNG\0", 4), "PNGX", "50 4E 47 00", "50 4E 47 58"}, // a zero byte
        {"a\nb", "a\rb", "61 0A 62", "61 0D 62"},                        // line ends
        {"ab\x7F", "abc", "61 62 7F", "61 62 63"},                       // DEL
        {"x\x81", "xy", "78 81", "78 79"},                               // an empty place
        {"\n", "\r", "0Ah", "0Dh"},                                      // one byte as ever
    };
    for (const auto& c : cases) {
        char shownA[64], shownB[64];
        describeRun(reinterpret_cast<const uint8_t*>(c.a.data()),
                    reinterpret_cast<const uint8_t*>(c.b.data()), uint32_t(c.a.size()), shownA,
                    shownB);
        EXPECT_STREQ(shownA, c.shownA) << c.a;
        EXPECT_STREQ(shownB, c.shownB) << c.b;
    }
    uint8_t widest[20];
    for (uint8_t& byte : widest) byte = 0x80; // the euro sign, three bytes of UTF-8, the most
    // Twenty characters of three bytes, two quotes and the terminator make 63. The hexadecimal
    // form is shorter, at 59 characters and a terminator.
    char shownA[3 * 20 + 3], shownB[3 * 20 + 3];
    describeRun(widest, widest, 20, shownA, shownB);
    EXPECT_EQ(textLength(shownA), 3 * 20 + 2u);
}

TEST(DescribeBytes, QuotedUpToNAndStopsAtZero) {
    const uint8_t xyz[] = {'x', 'y', 'z'};
    const uint8_t withZero[] = {'a', 0, 'c'};
    // Unlike describeRun, describeBytes keeps the quotes here and passes the line feed through as
    // it is.
    const uint8_t controls[] = {'\n', 'q', 0xE9};
    char text[80];
    describeBytes(xyz, text, 2);
    EXPECT_STREQ(text, "\"xy\"");
    describeBytes(withZero, text, 3);
    EXPECT_STREQ(text, "\"a\"");
    describeBytes(controls, text, 3);
    EXPECT_STREQ(text, "\"\nqé\"");
    uint8_t high[20];
    for (uint8_t& byte : high) byte = 0x80;
    describeBytes(high, text, 20); // the longest rendering: 20 three-byte characters
    EXPECT_EQ(textLength(text), 62u);
}

TEST(StripFileName, KeepsEverythingUpToTheLastBackslash) {
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {{"C:\\A\\B.exe", "C:\\A\\"},
                 {"B.exe", "B.exe"},
                 {"C:\\", "C:\\"},
                 {"", ""},
                 {"C:\\Tools\\Pairmark.exe", "C:\\Tools\\"}};
    for (const auto& c : cases) {
        // stripFileName shortens the text in place, so it needs a writable copy and not the
        // literal. Without a backslash the path stays whole: "B.exe" is not emptied.
        char path[TextSize];
        copyText(c.path, path);
        stripFileName(path);
        EXPECT_STREQ(path, c.folder);
    }
}

} // namespace
