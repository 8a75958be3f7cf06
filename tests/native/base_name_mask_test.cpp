// Name masks and typed sizes, as the search's filters read them.
#include <gtest/gtest.h>

#include "base/name_mask.h"

namespace {

// Checks the two parsers behind the search filters: name masks separated by semicolons, and sizes
// typed with a unit. Both tests run tables of inputs with the answer expected, and the size test
// also looks at the output value after a refusal.
TEST(NameMasks, MatchNamesOrRelativePaths) {
    // A mask with a separator is held against the relative path, one without against the name. The
    // long run of a's and b's almost matches but lacks the final d, so it makes a matcher try many
    // ways to place the stars before it may answer no.
    struct Case {
        const char *masks, *name, *path;
        bool matches;
    } cases[] = {
        {"*.jpg", "a.jpg", "a.jpg", true},
        {"*.jpg", "IMG_01.JPG", "IMG_01.JPG", true}, // either case
        {"*.jpg", "a.jpg.txt", "a.jpg.txt", false},  // the whole name
        {"*.jpg; *.png", "b.png", "b.png", true},    // spaces around a mask
        {"*.jpg;;", "b.png", "b.png", false},
        {"a?c", "abc", "abc", true},
        {"a?c", "ac", "ac", false},
        {"*a*b*c*", "xxaxxbxxcxx", "xxaxxbxxcxx", true},
        {"*a*b*c*d", "aaaaaaaaaaaaaaaaaaaaaaaabbbbbbbbbbbbbbbc", "-", false},
        {"*", "anything", "anything", true},
        {"", "anything", "anything", false}, // no mask matches nothing
        {".git", ".git", "sub/.git", true},  // a name at any depth
        {"sub/*.tmp", "x.tmp", "sub/x.tmp", true},
        {"sub\\*.tmp", "x.tmp", "sub/x.tmp", true}, // either separator
        {"sub/*.tmp", "x.tmp", "other/x.tmp", false},
    };
    for (const Case& test : cases)
        EXPECT_EQ(matchesMasks(test.masks, test.name, test.path), test.matches)
            << test.masks << " / " << test.path;
    // Blank pieces between semicolons do not count as masks.
    EXPECT_FALSE(anyMask(" ; ;"));
    EXPECT_TRUE(anyMask(" ;x"));
}

TEST(TypedSizes, TakeDecimalAndBinaryUnitsUpToTheLimit) {
    // K is 1,000 and Ki is 1,024. 16777216T still fits in 64 bits, but 18446745T is just past the
    // largest value and must be refused, not wrapped. A space may stand before the unit but not
    // after it.
    struct Case {
        const char* text;
        bool read;
        uint64_t bytes;
    } cases[] = {
        {"0", true, 0},
        {"123", true, 123},
        {"10K", true, 10000},
        {"10k", true, 10000},
        {"5M", true, 5000000},
        {"5 MB", true, 5000000},
        {"1G", true, 1000000000},
        {"2T", true, 2000000000000},
        {"10KiB", true, 10240},
        {"1Gi", true, uint64_t(1) << 30},
        {"18446744073709551615", true, UINT64_MAX},
        {"18446744073709551616", false, 0},
        {"16777216T", true, 16777216000000000000ull},
        {"18446745T", false, 0},
        {"", false, 0},
        {"K", false, 0},
        {"-1", false, 0},
        {"1.5M", false, 0},
        {"10X", false, 0},
        {"10KB ", false, 0},
    };
    for (const Case& test : cases) {
        // Reset for each row, so a value left from the row before cannot hide a write.
        uint64_t bytes = 0;
        EXPECT_EQ(readSize(test.text, &bytes), test.read) << test.text;
        EXPECT_EQ(bytes, test.read ? test.bytes : 0) << test.text; // untouched when refused
    }
}

} // namespace
