// The result rows kept in the program: every row reads back as written across block edges, texts
// are kept once, a File-mode row is a few dozen bytes, and a store that runs out of memory keeps
// what it has and the latest row. Ordered by a column, the rows keep their fixed ones in place,
// and each set of copies keeps its first listed file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "results/extra_copies.h"
#include "results/row_store.h"

namespace {

using Cells = std::vector<std::string>;

Cells cellsOf(const RowStore& store, uint32_t row) {
    Cells cells;
    for (int column = 0; column < 3; ++column) {
        char text[TextSize];
        rowCell(store, row, column, text);
        cells.emplace_back(text);
    }
    return cells;
}

size_t bytesTaken(const RowStore& store) {
    return SIZE_MAX - store.bytesLeft;
}

// The store is large (its block tables) and lives as the program's does, outside the stack; it
// gives its blocks back when the test is done with it.
struct GiveBack {
    void operator()(RowStore* store) const {
        emptyStore(*store, TextRows, 0);
        delete store;
    }
};
using Store = std::unique_ptr<RowStore, GiveBack>;

Store freshStore(RowShape shape, size_t bound = SIZE_MAX) {
    Store store(new RowStore());
    emptyStore(*store, shape, bound);
    return store;
}

RunRow runAt(uint64_t position, uint64_t length, const std::string& a, const std::string& b) {
    RunRow run = {position, length, {}, {}};
    a.copy(reinterpret_cast<char*>(run.firstA), RunDetailLimit);
    b.copy(reinterpret_cast<char*>(run.firstB), RunDetailLimit);
    return run;
}

TEST(RowStore, TwinRowsReadBackAcrossBlocksWithEachNameKeptOnce) {
    auto store = freshStore(TextRows);
    const uint32_t rows = 200000, names = 3000; // rows span seven blocks, names many text blocks
    auto name = [](uint32_t n) {
        return "C:\\a folder with a long name\\file number " + std::to_string(n) + ".bin";
    };
    auto sizeOf = [](uint32_t n) { return uint64_t(n) * 1000003; }; // past 4 GiB from n = 4295
    for (uint32_t row = 0; row < rows; ++row) {
        std::string a = name(row % names), b = name((row * 7 + 1) % names);
        uint32_t set = row % 3 == 0 ? row / 3 + 1 : 0; // near twins in between
        TwinRow twin = {a.c_str(), b.c_str(),   95 + row % 6,
                        set,       sizeOf(row), sizeOf(row + (set ? 0 : 1)),
                        {},        {}};
        ASSERT_TRUE(storeTwinRow(*store, twin));
    }
    ASSERT_TRUE(storeTextRow(*store, "End", "200000 twins found", nullptr));
    ASSERT_EQ(shownRows(*store), rows + 1);
    for (uint32_t row = 0; row < rows; row += 997) {
        uint32_t set = row % 3 == 0 ? row / 3 + 1 : 0;
        ASSERT_EQ(cellsOf(*store, row), (Cells{name(row % names), name((row * 7 + 1) % names),
                                               std::to_string(95 + row % 6)}))
            << row;
        char text[TextSize];
        rowCell(*store, row, 3, text);
        EXPECT_EQ(text, set ? std::to_string(set) : "");
        rowCell(*store, row, 4, text, ExactCell);
        EXPECT_EQ(text, std::to_string(sizeOf(row)) +
                            (set ? "" : " / " + std::to_string(sizeOf(row + 1))));
        EXPECT_EQ(storedCopySet(*store, row), set);
        EXPECT_EQ(storedSize(*store, row), sizeOf(row + (set ? 0 : 1)));
    }
    char shown[TextSize];
    rowCell(*store, 1501, 4, shown); // 1,501,004,503 and 1,502,004,506 bytes
    EXPECT_STREQ(shown, "1.5 GB / 1.5 GB");
    rowCell(*store, rows, 4, shown); // a row of texts has no size
    EXPECT_STREQ(shown, "");
    EXPECT_EQ(storedSize(*store, rows), 0u);
    // 32 bytes a row (three places, the set, two sizes), and the names once with their index;
    // the names of the sets' rows once more, in a table of 16 bytes a slot kept half full.
    EXPECT_LT(bytesTaken(*store),
              7 * RowBlockBytes + 4 * TextBlockBytes + 32768 + 8192 * sizeof(StoredName));
}

TEST(RowStore, RunRowsKeepSixtyFourBitPlacesAndMixWithTextRows) {
    auto store = freshStore(RunRows);
    ASSERT_TRUE(storeTextRow(*store, "Start", nullptr, "Files are the same size"));
    const uint64_t far = 0x1234567890ull; // past 4 GiB
    const uint32_t runs = 200000;         // eleven blocks, so that the blocks' slack does not count
    for (uint32_t row = 0; row < runs; ++row)
        ASSERT_TRUE(storeRunRow(*store, runAt(far + row * 100ull, 1, "a", "\x01")));
    ASSERT_TRUE(storeRunRow(*store, runAt(far, far, "abc\0def", "xyzxyzxyzxyzxyzxyzxyzxyz")));
    ASSERT_TRUE(storeTextRow(*store, "End", "", "Files have 99% in common"));
    ASSERT_EQ(shownRows(*store), runs + 3);
    EXPECT_EQ(cellsOf(*store, 0), (Cells{"Start", "", "Files are the same size"}));
    EXPECT_EQ(cellsOf(*store, 1), (Cells{"78187493520", "1", "File A is \"a\", File B is 01h"}));
    EXPECT_EQ(cellsOf(*store, runs)[0], std::to_string(far + (runs - 1) * 100ull));
    EXPECT_EQ(
        cellsOf(*store, runs + 1),
        (Cells{"78187493520", "78187493520",
               "File A is 61 62 63 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00, File B "
               "is 78 79 7A 78 79 7A 78 79 7A 78 79 7A 78 79 7A 78 79 7A 78 79"}));
    EXPECT_EQ(cellsOf(*store, runs + 2), (Cells{"End", "", "Files have 99% in common"}));
    EXPECT_LE(bytesTaken(*store) / (runs + 3), 64u) << "bytes a File-mode row takes";
}

TEST(RowStore, ATextLongerThanAnyTheProgramKeepsIsCutAsShown) {
    auto store = freshStore(TextRows);
    std::string longName(2 * TextSize, 'n');
    ASSERT_TRUE(
        storeTextRow(*store, longName.c_str(), longName.substr(0, TextSize - 1).c_str(), ""));
    Cells cells = cellsOf(*store, 0);
    EXPECT_EQ(cells[0], std::string(TextSize - 1, 'n'));
    EXPECT_EQ(cells[1], cells[0]);
    EXPECT_EQ(store->indexUsed, 1u) << "the cut text and the same text are one";
}

// Past the bound every row is refused and held in turn: the rows stored stay, and the latest
// held (a job's closing row) shows after them once the job ends.
TEST(RowStore, AFullStoreKeepsItsRowsAndTheLatestRefusedOne) {
    for (RowShape shape : {RunRows, TextRows}) {
        SCOPED_TRACE(shape);
        auto store = freshStore(shape, RowBlockBytes + 2 * TextBlockBytes + 4096);
        uint32_t stored = 0;
        while (storeTextRow(*store, "a twin", ("partner " + std::to_string(stored)).c_str(), "100"))
            ++stored;
        ASSERT_GT(stored, 1000u);
        EXPECT_TRUE(store->full);
        EXPECT_FALSE(storeRunRow(*store, runAt(1, 1, "a", "b")))
            << "no row after the first refusal";
        EXPECT_FALSE(storeTextRow(*store, "End", "7 twins found", nullptr));
        EXPECT_EQ(shownRows(*store), stored);
        store->heldShown = true;
        ASSERT_EQ(shownRows(*store), stored + 1);
        EXPECT_EQ(cellsOf(*store, stored), (Cells{"End", "7 twins found", ""}));
        EXPECT_EQ(cellsOf(*store, stored - 1)[1], "partner " + std::to_string(stored - 1));

        emptyStore(*store, shape, SIZE_MAX);
        EXPECT_EQ(shownRows(*store), 0u);
        EXPECT_EQ(bytesTaken(*store), 0u) << "every block given back";
        EXPECT_TRUE(storeTextRow(*store, "again", nullptr, nullptr));
    }
}

std::vector<uint32_t> ordered(const RowStore& store, RowOrder by, bool reversed) {
    std::vector<uint32_t> order(shownRows(store));
    orderRows(store, by, reversed, order.data(), uint32_t(order.size()));
    return order;
}

// Ties keep the order listed, whichever way; the first File-mode row and every closing row stay,
// and the row of the bytes past the shorter file goes by its Length cell.
TEST(RowOrder, ColumnsOrderTheRowsBetweenTheFixedOnes) {
    auto twins = freshStore(TextRows);
    storeTextRow(*twins, "b", "x", "96");
    storeTextRow(*twins, "a", "z", "100");
    storeTextRow(*twins, "A", "y", "96");
    storeTextRow(*twins, "a", "w", "100");
    storeTextRow(*twins, "End", "4 twins found", nullptr);
    auto runs = freshStore(RunRows);
    storeTextRow(*runs, "Start", nullptr, "Files are the same size");
    for (uint64_t length : {1, 5, 1, 7}) storeRunRow(*runs, runAt(length * 10, length, "a", "b"));
    storeTextRow(*runs, "80", "6", "Only in File B"); // a text row that has a length
    storeTextRow(*runs, "End", nullptr, "Files have 90% in common");
    const struct {
        const RowStore& store;
        RowOrder by;
        bool reversed;
        std::vector<uint32_t> order;
    } cases[] = {
        {*twins, FileOrder, false, {0, 1, 2, 3, 4}},
        {*twins, ByFileA, false, {2, 3, 1, 0, 4}}, // A before a, then by File B
        {*twins, ByFileA, true, {0, 1, 3, 2, 4}},
        {*twins, ByFileB, false, {3, 0, 2, 1, 4}},
        {*twins, ByPercent, false, {1, 3, 0, 2, 4}},
        {*twins, ByPercent, true, {0, 2, 1, 3, 4}},
        {*runs, ByLength, false, {0, 4, 5, 2, 1, 3, 6}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ordered(c.store, c.by, c.reversed), c.order) << c.by << " " << c.reversed;
}

std::vector<uint32_t> shownPlaces; // the order the extra copies are chosen in

uint32_t shownPlaceOf(uint32_t shown) {
    return shownPlaces[shown];
}

using Pairs = std::set<std::pair<std::string, std::string>>;
using Names = std::set<std::string>;

// How the names of the sets' rows stand to files: a name of `sameFile` opens the file of the
// name it maps to, every other name its own; a name of `links` is a symbolic link.
struct Files {
    std::map<std::string, std::string> sameFile;
    Names links;
};

// Three sets of copies (the letter is the content) and a pair of near twins, each pair of a set
// in a row as a search lists them: every later name with each earlier one. `skipped` pairs are
// left out, as a search leaves out two names of one file, or the pairs after a stop.
Store copiesStore(const Pairs& skipped, const Files& files = {}) {
    const std::vector<std::string> names = {"a1", "a2", "a3", "b1", "b2", "c1", "c2", "c3", "c4"};
    auto nameOf = [&](const std::string& name) {
        auto same = files.sameFile.find(name);
        const std::string& opened = same == files.sameFile.end() ? name : same->second;
        uint32_t file = uint32_t(std::find(names.begin(), names.end(), opened) - names.begin());
        return CopyName{file + 1, files.links.count(name) > 0, 1000 + uint64_t(file)};
    };
    auto store = freshStore(TextRows);
    std::map<char, uint32_t> sets;
    for (size_t first = 0; first < names.size(); ++first)
        for (size_t second = first + 1; second < names.size(); ++second) {
            const std::string &a = names[first], &b = names[second];
            if (a[0] != b[0] || skipped.count({a, b})) continue;
            uint32_t set = sets.emplace(a[0], uint32_t(sets.size() + 1)).first->second;
            EXPECT_TRUE(storeTwinRow(
                *store, {a.c_str(), b.c_str(), 100, set, 10, 10, nameOf(a), nameOf(b)}));
        }
    storeTwinRow(*store, {"n1", "n2", 97, 0, 10, 10, {}, {}});
    storeTextRow(*store, "End", "12 twins found",
                 "9 files in 3 sets of copies; 60 bytes in extra copies");
    return store;
}

bool takeEvery(void*, const ExtraCopy&) {
    return true;
}

void listInto(void* into, const ExtraCopy& copy) {
    static_cast<std::multiset<std::string>*>(into)->insert(copy.path);
}

// Per set, the file that stays is the file of its first name shown that has a name other than a
// symbolic link; every name of every other file but links is an extra copy. The rows chosen name
// every extra copy and never leave the set, and when every pair is listed each pairs a name of
// the file that stays with one extra copy. The chosen rows list exactly the extra copies, once.
TEST(ExtraCopies, EachSetKeepsTheFileOfItsFirstNameAndTheChosenRowsNameEveryOtherCopy) {
    const struct {
        const char* what;
        Pairs skipped;
        Files files;
        RowOrder by;
        bool reversed;
        Names extra;
        bool everyPair; // every pair of two files is listed
    } cases[] = {
        {"as listed", {}, {}, FileOrder, false, {"a2", "a3", "b2", "c2", "c3", "c4"}, true},
        {"by File A", {}, {}, ByFileA, false, {"a2", "a3", "b2", "c2", "c3", "c4"}, true},
        {"by File A, reversed", {}, {}, ByFileA, true, {"a1", "a3", "b2", "c1", "c2", "c4"}, true},
        {"by File B, reversed", {}, {}, ByFileB, true, {"a1", "a3", "b2", "c1", "c2", "c4"}, true},
        {"by size, reversed", {}, {}, BySize, true, {"a2", "a3", "b2", "c2", "c3", "c4"}, true},
        {"a second name of the file kept",
         {{"c1", "c2"}},
         {{{"c2", "c1"}}, {}},
         FileOrder,
         false,
         {"a2", "a3", "b2", "c3", "c4"},
         true},
        {"a second name of the file kept, reversed",
         {{"c1", "c3"}},
         {{{"c3", "c1"}}, {}},
         ByFileA,
         true,
         {"a1", "a3", "b2", "c2", "c4"},
         true},
        {"both names of an extra file",
         {{"c3", "c4"}},
         {{{"c4", "c3"}}, {}},
         FileOrder,
         false,
         {"a2", "a3", "b2", "c2", "c3", "c4"},
         true},
        {"a symbolic link listed first stands for its file",
         {{"a1", "a2"}},
         {{{"a1", "a2"}}, {"a1"}},
         FileOrder,
         false,
         {"a3", "b2", "c2", "c3", "c4"},
         true},
        {"a link whose file is not told is never kept nor named",
         {},
         {{}, {"a1"}},
         FileOrder,
         false,
         {"a3", "b2", "c2", "c3", "c4"},
         true},
        {"a set of links only keeps and names nothing",
         {},
         {{}, {"b1", "b2"}},
         FileOrder,
         false,
         {"a2", "a3", "c2", "c3", "c4"},
         true},
        {"stopped before the last pairs",
         {{"c2", "c4"}, {"c3", "c4"}},
         {},
         ByFileA,
         true,
         {"a1", "a3", "b2", "c1", "c3", "c4"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto store = copiesStore(c.skipped, c.files);
        uint32_t count = shownRows(*store);
        shownPlaces = ordered(*store, c.by, c.reversed);
        std::vector<uint8_t> chosen(count, 1);
        ASSERT_TRUE(
            chooseExtraCopyRows(*store, shownPlaceOf, count, chosen.data(), takeEvery, nullptr));
        Names named;
        uint32_t rows = 0;
        for (uint32_t shown = 0; shown < count; ++shown) {
            if (!chosen[shown]) continue;
            uint32_t row = shownPlaces[shown];
            ASSERT_NE(storedCopySet(*store, row), 0u) << "a row in no set is never chosen";
            std::string a = storedText(*store, row, 0), b = storedText(*store, row, 1);
            ++rows;
            if (c.everyPair) {
                EXPECT_NE(c.extra.count(a), c.extra.count(b)) << a << " " << b;
            }
            for (const std::string& name : {a, b})
                if (c.extra.count(name)) named.insert(name);
        }
        EXPECT_EQ(named, c.extra);
        if (c.everyPair) {
            EXPECT_EQ(rows, c.extra.size());
        }
        std::multiset<std::string> listed;
        ASSERT_TRUE(listExtraCopies(*store, shownPlaceOf, count, chosen.data(), listInto, &listed));
        EXPECT_EQ(listed, (std::multiset<std::string>(c.extra.begin(), c.extra.end())));
    }
}

// Each extra copy is checked once, with the size and write time the search saw; one the check
// refuses (it changed since) has no row of its own chosen.
TEST(ExtraCopies, ACopyTheCheckRefusesHasNoRowChosen) {
    auto store = copiesStore({});
    uint32_t count = shownRows(*store);
    shownPlaces = ordered(*store, FileOrder, false);
    std::vector<uint8_t> chosen(count, 0);
    std::vector<std::string> checked;
    ASSERT_TRUE(chooseExtraCopyRows(
        *store, shownPlaceOf, count, chosen.data(),
        [](void* into, const ExtraCopy& copy) {
            EXPECT_EQ(copy.size, 10u);
            EXPECT_EQ(copy.written, 1000 + std::string("a1a2a3b1b2c1c2c3c4").find(copy.path) / 2);
            static_cast<std::vector<std::string>*>(into)->push_back(copy.path);
            return std::string(copy.path) != "c3";
        },
        &checked));
    EXPECT_EQ(checked, (std::vector<std::string>{"a2", "a3", "b2", "c2", "c3", "c4"}));
    std::multiset<std::string> listed;
    ASSERT_TRUE(listExtraCopies(*store, shownPlaceOf, count, chosen.data(), listInto, &listed));
    EXPECT_EQ(listed, (std::multiset<std::string>{"a2", "a3", "b2", "c2", "c4"}));
}

// Only the selected rows' extra copies are listed, and a selection of only the rows that name a
// set's copy that stays lists each of its other files once.
TEST(ExtraCopies, TheSelectedRowsListTheirExtraCopiesOnce) {
    auto store = copiesStore({});
    uint32_t count = shownRows(*store);
    shownPlaces = ordered(*store, FileOrder, false);
    std::vector<uint8_t> selected(count, 0);
    for (uint32_t shown = 0; shown < count; ++shown) // (c1, c2) (c1, c3) (c2, c3), and n1 with n2
        if (storedText(*store, shown, 0)[0] == 'n' ||
            (storedText(*store, shown, 0)[0] == 'c' && storedText(*store, shown, 1)[1] != '4'))
            selected[shown] = 1;
    std::multiset<std::string> listed;
    ASSERT_TRUE(listExtraCopies(*store, shownPlaceOf, count, selected.data(), listInto, &listed));
    EXPECT_EQ(listed, (std::multiset<std::string>{"c2", "c3"}));
}

} // namespace
