// A search of several folders as one: folders named twice or inside another, a reference folder
// and the files with no twin in it, and the filters of the listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>

#include "base/text.h"
#include "files/files.h"
#include "twins/search.h"
#include "fixtures.h"
#include "recorder.h"

namespace {

const FileLayer realLayer = fileLayer;

using Pair = std::set<std::string>; // a twin row's two paths, whichever is File A

// The twin rows the search wrote, each as its two paths; a pair listed twice fails the test.
std::set<Pair> listedPairs() {
    std::set<Pair> pairs;
    for (size_t row = 0; row < recorder.twins.size(); ++row) {
        const RecordedRow& cells = recorder.rows[recorder.twins[row].index];
        EXPECT_NE(cells.first, cells.second) << "a file paired with itself";
        EXPECT_TRUE(pairs.insert({cells.first, cells.second}).second) << cells.first;
    }
    return pairs;
}

class FoldersTest : public testing::Test {
  protected:
    ScratchFolder top{"folders"};
    std::string a = top / "a", b = top / "b", sub = top / "a" + PathSeparator + "sub";
    std::string in(const std::string& folder, const std::string& name) const {
        return folder + PathSeparator + name;
    }
    void SetUp() override {
        std::filesystem::create_directories(sub);
        std::filesystem::create_directory(b);
        for (const std::string& path : {in(a, "one"), in(sub, "two"), in(b, "three")})
            writeFile(path, "the same bytes");
    }
    void TearDown() override { fileLayer = realLayer; }
};

// However the folders overlap, each file is listed once and paired once with every other.
TEST_F(FoldersTest, FoldersNamedTwiceOrInsideAnotherAreSearchedOnce) {
    const Pair oneThree = {in(a, "one"), in(b, "three")}, oneTwo = {in(a, "one"), in(sub, "two")},
               twoThree = {in(sub, "two"), in(b, "three")};
    struct Case {
        const char* what;
        std::vector<std::string> folders;
        bool subfolders;
        std::set<Pair> pairs;
    } cases[] = {
        {"two folders", {a, b}, false, {oneThree}},
        {"one folder twice", {a, b, a}, false, {oneThree}},
        {"a trailing separator is the same folder", {a, a + PathSeparator, b}, false, {oneThree}},
        {"a folder inside another", {a, sub, b}, true, {oneTwo, oneThree, twoThree}},
        {"the inner one first", {sub, a, b}, true, {oneTwo, oneThree, twoThree}},
        {"inside, without sub-folders", {a, sub}, false, {oneTwo}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        uint32_t twins = runFolders(DirectoryMode, test.folders, [&](JobRequest& request) {
            request.subfolders = test.subfolders;
        });
        EXPECT_EQ(listedPairs(), test.pairs);
        EXPECT_EQ(twins, test.pairs.size());
        // Each file searched once: the closing row counts the files of the pairs, 14 bytes each.
        std::set<std::string> files;
        for (const Pair& pair : test.pairs) files.insert(pair.begin(), pair.end());
        EXPECT_EQ(recorder.rows.back().second,
                  std::to_string(files.size()) + " files, " + std::to_string(14 * files.size()) +
                      " bytes searched; " + std::to_string(test.pairs.size()) + " twins found");
    }
}

#ifndef _WIN32
// A folder reached by a second name (a symbolic link to it) lists the same files, which are one
// file each, never twins of themselves.
TEST_F(FoldersTest, AFolderUnderTwoNamesNeverPairsAFileWithItself) {
    std::filesystem::create_directory_symlink(b, top / "b-link");
    runFolders(DirectoryMode, {b, top / "b-link"});
    EXPECT_EQ(listedPairs(), std::set<Pair>{});
}
#endif

// One folder of several that cannot be listed has its row; the others are searched.
TEST_F(FoldersTest, AFolderOfSeveralThatCannotBeListedHasItsRow) {
    runFolders(DirectoryMode, {a, top / "missing", b});
    EXPECT_EQ(listedPairs(), (std::set<Pair>{{in(a, "one"), in(b, "three")}}));
    ASSERT_EQ(recorder.rows.size(), 3u);
    EXPECT_EQ(recorder.rows[1], (RecordedRow{1, top / "missing", "Could not be listed", ""}));
    EXPECT_EQ(testControl.uncompared, 1u);
}

class ReferenceTest : public FoldersTest {
  protected:
    std::string reference = top / "reference";
    void SetUp() override {
        FoldersTest::SetUp();
        std::filesystem::create_directory(reference);
        writeFile(in(reference, "kept"), "the same bytes");
        writeFile(in(reference, "only-here-1"), "a set all in the reference");
        writeFile(in(reference, "only-here-2"), "a set all in the reference");
        writeFile(in(a, "new-1"), "a set with no reference copy");
        writeFile(in(a, "new-2"), "a set with no reference copy");
    }
    uint32_t search(bool within, bool unique = false) {
        return runFolders(DirectoryMode, {a, b, reference}, [&](JobRequest& request) {
            request.reference = 2;
            request.withinReference = within;
            request.uniqueOnly = unique;
        });
    }
};

// Pairs of two reference files are left out unless asked for; a pair with one has it as File A,
// and the sets' first listed file, the one that stays, is a reference file wherever it has one.
TEST_F(ReferenceTest, PairsWithinTheReferenceAreLeftOutAndItsFilesComeFirst) {
    const Pair withinReference = {in(reference, "only-here-1"), in(reference, "only-here-2")};
    for (bool within : {false, true}) {
        SCOPED_TRACE(within ? "within the reference too" : "not within the reference");
        search(within);
        std::set<Pair> pairs = listedPairs();
        EXPECT_EQ(pairs.count(withinReference), within ? 1u : 0u);
        EXPECT_EQ(pairs.count({in(a, "new-1"), in(a, "new-2")}), 1u); // no reference copy
        EXPECT_EQ(pairs.count({in(reference, "kept"), in(b, "three")}), 1u);
        for (size_t row = 0; row < recorder.twins.size(); ++row) {
            const RecordedRow& cells = recorder.rows[recorder.twins[row].index];
            bool aInReference = cells.first.rfind(reference, 0) == 0;
            bool bInReference = cells.second.rfind(reference, 0) == 0;
            EXPECT_TRUE(aInReference || !bInReference) << cells.first << " " << cells.second;
            EXPECT_EQ(recorder.copyNames[row].first.inReference, aInReference);
            EXPECT_EQ(recorder.copyNames[row].second.inReference, bInReference);
        }
        // The set of "the same bytes" begins with the reference's copy.
        auto first =
            std::find_if(recorder.rows.begin(), recorder.rows.end(),
                         [&](const RecordedRow& row) { return row.second == in(b, "three"); });
        ASSERT_NE(first, recorder.rows.end());
        EXPECT_EQ(first->first, in(reference, "kept"));
    }
}

// The files of the other folders with no twin in the reference: a file whose only twin is in
// another folder is one of them, one with a twin there is not, reference files never are.
TEST_F(ReferenceTest, UniqueFilesAreThoseWithNoTwinInTheReference) {
    std::string nearCopy(100, 'n'), near = nearCopy;
    near[0] = 'x'; // 99% in common: a twin at the threshold
    writeFile(in(reference, "near"), nearCopy);
    writeFile(in(b, "near"), near);
    EXPECT_EQ(search(false, true), 2u);
    std::set<std::pair<std::string, std::string>> rows; // path and size, in any order
    for (auto row = recorder.rows.begin(); row + 1 < recorder.rows.end(); ++row)
        rows.insert({row->first, row->second});
    EXPECT_EQ(rows, (std::set<std::pair<std::string, std::string>>{{in(a, "new-1"), "28"},
                                                                   {in(a, "new-2"), "28"}}));
    EXPECT_EQ(recorder.rows.back(), (RecordedRow{2, "End", "2 files with no twin in the reference",
                                                 "56 bytes in 2 files"}));
    EXPECT_TRUE(recorder.twins.empty());
}

// Every file the filters leave out is never opened, and the closing row counts them.
TEST_F(FoldersTest, FilteredFilesAreNeverOpenedAndTheClosingRowCountsThem) {
    static std::mutex lock; // the search opens files on every worker
    static std::set<std::string> opened;
    opened.clear();
    fileLayer.openForReading = [](const char* path, char* refusal) {
        std::lock_guard<std::mutex> hold(lock);
        opened.insert(path);
        return realLayer.openForReading(path, refusal);
    };
    writeFile(in(b, "nine.jpg"), std::string(9, 'x'));
    writeFile(in(b, "ten.jpg"), std::string(10, 'x'));
    writeFile(in(b, "twenty.JPG"), std::string(20, 'x'));
    writeFile(in(b, "twenty-one.jpg"), std::string(21, 'x'));
    writeFile(in(b, "ten-too.jpg"), std::string(10, 'x'));
    writeFile(in(b, "skip-ten.jpg"), std::string(10, 'x')); // matches both masks: left out
    runFolders(DirectoryMode, {a, b}, [](JobRequest& request) {
        request.subfolders = true;
        copyText("*.jpg", request.include);
        copyText("skip-*; sub", request.exclude);
        request.leastSize = 10;
        request.mostSize = 20;
    });
    std::set<std::string> kept = {in(b, "ten.jpg"), in(b, "ten-too.jpg"), in(b, "twenty.JPG")};
    for (const std::string& path : opened) EXPECT_EQ(kept.count(path), 1u) << path;
    EXPECT_EQ(listedPairs(), (std::set<Pair>{{in(b, "ten.jpg"), in(b, "ten-too.jpg")}}));
    EXPECT_EQ(recorder.rows.back().third,
              "2 files in 1 set of copies; 10 bytes in extra copies; 3 files searched; 5 left out "
              "by the filters");
    EXPECT_EQ(lastSearchStats().leftOut, 5u); // one, three, nine, twenty-one, skip-ten; sub unseen
}

} // namespace
