// Sizes in a few digits and a unit: the boundaries of each unit, and figures cut, never rounded.
#include <gtest/gtest.h>

#include "base/size_text.h"

namespace {

TEST(SizeText, EachUnitFromItsFirstByteToItsLast) {
    const struct {
        uint64_t bytes;
        const char* shown;
    } cases[] = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {999, "999 bytes"},
        {1000, "1.0 KB"},
        {1499, "1.4 KB"},
        {99999, "99.9 KB"},
        {100000, "100 KB"},
        {999999, "999 KB"},
        {1000000, "1.0 MB"},
        {1468006, "1.4 MB"},
        {1400000000, "1.4 GB"},
        {999999999999, "999 GB"},
        {uint64_t(5) << 40, "5.4 TB"},
        {UINT64_MAX, "18.4 EB"},
    };
    for (const auto& c : cases) {
        char text[SizeTextSize];
        formatSize(c.bytes, text);
        EXPECT_STREQ(text, c.shown) << c.bytes;
    }
}

} // namespace
