// The File-mode run with moved bytes allowed: the rows between the shared runs, each with its
// place in both files, the closing share, and the ends a failure or a stop gives it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/text.h"
#include "compare/moved.h"
#include "fixtures.h"

namespace {

// Tiny pages and an anchor at every place, so that 300-byte files show what megabytes do.
constexpr AlignmentSettings Small = {1, 64, AlignmentMemory};

// The seed fixes the letters, so each run of the tests sees the same texts, and a longer text
// starts with the shorter one of the same seed: letters(1, 301) is letters(1, 300) and one letter
// more.
std::string letters(uint32_t seed, size_t size) {
    std::mt19937 random(seed);
    std::string text(size, ' ');
    for (char& letter : text) letter = char('a' + random() % 26);
    return text;
}

uint32_t runMoved(const std::string& pathA, const std::string& pathB, bool stopFirst = false) {
    recorder = Recorder();
    testRequest.mode = FileMode;
    testRequest.movedBytes = true;
    copyText(pathA.c_str(), testRequest.pathA);
    copyText(pathB.c_str(), testRequest.pathB);
    prepareJob(testControl);
    // The stop comes after the job is prepared and before the comparison begins, so the comparison
    // meets it from its very first step.
    if (stopFirst) requestStop(testControl);
    return compareMovedFilesWith(testJob(), Small);
}

struct MovedCase {
    const char* name;
    std::string a, b;
    // Shared bytes times 100 over the size of the larger file, rounded down. With 50 of 300 bytes
    // deleted, 250 * 100 / 300 gives 83; with ten bytes put in front and one changed, 299 * 100 /
    // 310 gives 96.
    uint32_t percent;
    // Each row holds its number, its places in File A and File B, its lengths in both, and its
    // text. The deletion reads "40 / 40" and "50 / 0": the places agree, File B has no bytes
    // there, and the text quotes just the first 20 of the 50.
    std::vector<RecordedRow> between; // the rows between Start and End
    std::string outcome;
};

TEST(CompareMoved, ListsWhatDiffersBetweenTheSharedRuns) {
    ScratchFolder folder("compare_moved");
    const std::string base = letters(1, 300), other = letters(2, 300);
    const std::vector<MovedCase> cases = {
        {"inserted",
         base,
         base.substr(0, 100) + "XYZ" + base.substr(100),
         99,
         {{1, "100 / 100", "0 / 3", "Only in File B: \"XYZ\""}},
         "Files have 99% shared content"},
        {"deleted",
         base,
         base.substr(0, 40) + base.substr(90),
         83,
         {{1, "40 / 40", "50 / 0", "Only in File A: \"" + base.substr(40, 20) + "\""}},
         "Files have 83% shared content"},
        {"changed",
         base,
         base.substr(0, 150) + "12345" + base.substr(155),
         98,
         {{1, "150 / 150", "5 / 5",
           "Changed: File A is \"" + base.substr(150, 5) + "\", File B is \"12345\""}},
         "Files have 98% shared content"},
        {"a short tail added",
         base,
         base + "tail",
         98,
         {{1, "300 / 300", "0 / 4", "Only in File B: \"tail\""}},
         "Files have 98% shared content"},
        {"header added, one byte changed",
         base,
         "0123456789" + base.substr(0, 200) + "\n" + base.substr(201),
         96,
         {{1, "0 / 0", "0 / 10", "Only in File B: \"0123456789\""},
          {2, "200 / 210", "1 / 1",
           "Changed: File A is \"" + base.substr(200, 1) + "\", File B is 0Ah"}},
         "Files have 96% shared content"},
        {"identical", base, base, 100, {}, "Same"},
        {"disjoint",
         base,
         other,
         0,
         {{1, "0 / 0", "300 / 300",
           "Changed: File A is \"" + base.substr(0, 20) + "\", File B is \"" + other.substr(0, 20) +
               "\""}},
         "Files have 0% shared content"},
    };
    for (const MovedCase& moved : cases) {
        SCOPED_TRACE(moved.name);
        writeFile(folder / "a", moved.a);
        writeFile(folder / "b", moved.b);
        EXPECT_EQ(runMoved(folder / "a", folder / "b"), moved.percent);
        std::vector<RecordedRow> rows = {startRow(moved.a.size(), moved.b.size())};
        rows.insert(rows.end(), moved.between.begin(), moved.between.end());
        // Start is row 0, so the count of rows so far is the closing row's number: 1 for identical
        // files, 2 after a single row between.
        rows.push_back({uint32_t(rows.size()), "End", "", moved.outcome});
        EXPECT_EQ(recorder.rows, rows);
        EXPECT_EQ(testControl.state.load(), uint32_t(Idle));
        // The bytes of both files count as done, 603 for 300 against 303, whether they were shared
        // or not.
        EXPECT_EQ(testControl.bytesDone.load(), moved.a.size() + moved.b.size());
    }
}

int64_t (*layerReadAt)(FileHandle, uint64_t, uint8_t*, uint32_t) = fileLayer.readAt;
int64_t failingRead(FileHandle, uint64_t, uint8_t*, uint32_t) {
    return -1;
}

TEST(CompareMoved, EndsAsThePlainComparisonEndsOnFailureOrStop) {
    ScratchFolder folder("compare_moved_ends");
    writeFile(folder / "a", letters(1, 300));
    writeFile(folder / "b", letters(1, 301));
    writeFile(folder / "empty", "");
    struct End {
        const char* name;
        std::string pathA, pathB;
        std::string closing;
    };
    // None of these runs gets as far as a Start row: the closing row stands alone with number 0,
    // and the share returned is 0.
    for (const End& end : std::vector<End>{
             {"missing", folder / "a", folder / "none", "Error opening file B"},
             {"both missing", folder / "none", folder / "none", "Error opening files A and B"},
             {"empty", folder / "a", folder / "empty", "Fault"}}) {
        SCOPED_TRACE(end.name);
        EXPECT_EQ(runMoved(end.pathA, end.pathB), 0u);
        EXPECT_EQ(recorder.rows, (std::vector<RecordedRow>{{0, "End", "", end.closing}}));
    }
    fileLayer.readAt = failingRead;
    EXPECT_EQ(runMoved(folder / "a", folder / "b"), 0u);
    // The layer is shared with whatever runs next, so the real function goes back at once; the
    // stopped run below would otherwise have a second reason to end early.
    fileLayer.readAt = layerReadAt;
    EXPECT_EQ(recorder.rows, (std::vector<RecordedRow>{{0, "End", "", "Error reading file"}}));
    EXPECT_EQ(runMoved(folder / "a", folder / "b", true), 0u);
    EXPECT_EQ(recorder.rows, (std::vector<RecordedRow>{{0, "Aborted", "", ""}}));
    EXPECT_EQ(testControl.state.load(), uint32_t(Idle));
}

} // namespace
