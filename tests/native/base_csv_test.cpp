// CSV cells: which cells are quoted, how quotes inside are written, and that the length given
// beforehand is the room the cell takes.
#include <gtest/gtest.h>

#include <string>

#include "base/csv.h"

namespace {

std::string field(const char* cell) {
    std::string text(csvCellLength(cell) + 1, '#'); // one guard byte past the announced room
    char* end = writeCsvCell(cell, text.data());
    EXPECT_EQ(end - text.data(), std::ptrdiff_t(csvCellLength(cell))) << cell;
    EXPECT_EQ(text.back(), '#') << "written past the announced room";
    text.pop_back();
    return text;
}

TEST(CsvCell, QuotesOnlyWhatRfc4180NeedsAndTabs) {
    const struct {
        const char* cell;
        const char* field;
    } cases[] = {
        {"", ""},
        {"plain name.txt", "plain name.txt"},
        {"C:\\dir\\caf\xC3\xA9.txt", "C:\\dir\\caf\xC3\xA9.txt"}, // bytes pass unchanged
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"tab\there", "\"tab\there\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
        {" padded ", " padded "},
    };
    for (const auto& c : cases) EXPECT_EQ(field(c.cell), c.field) << c.cell;
}

TEST(CsvCell, ANullCellIsAnEmptyField) {
    EXPECT_EQ(csvCellLength(nullptr), 0u);
    char room[1] = {'#'};
    EXPECT_EQ(writeCsvCell(nullptr, room), room);
    EXPECT_EQ(room[0], '#');
}

} // namespace
