// The folder search with moved bytes allowed against every pair compared in full both ways (the
// plain comparison's share and the alignment's): the same twins in the same order, each with the
// larger share, whatever the mode, threshold, memory and workers; and its ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/size_text.h"
#include "base/text.h"
#include "compare/alignment.h"
#include "compare/engine.h"
#include "compare/moved.h"
#include "fixtures.h"
#include "plain_search.h"
#include "twins/moved.h"
#include "twins/search.h"

namespace {

std::string randomBytes(uint32_t seed, size_t size) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = char(random());
    return bytes;
}

std::string csvRows(int count) {
    std::string rows;
    for (int row = 0; row < count; ++row)
        rows.append(std::to_string(row * 37 % 1009))
            .append(",2027-01-04,Tarrow,")
            .append(std::to_string(row % 13))
            .append(",ok\n");
    return rows;
}

uint32_t sharedPercentOf(const std::string& pathA, const std::string& pathB) {
    FileHandle a = fileLayer.openForReading(pathA.c_str(), nullptr),
               b = fileLayer.openForReading(pathB.c_str(), nullptr);
    uint64_t sizeA = 0, sizeB = 0;
    fileLayer.fileSize(a, &sizeA);
    fileLayer.fileSize(b, &sizeB);
    Alignment found =
        alignSources(fileSource(a, sizeA), fileSource(b, sizeB), ProgramAlignment, nullptr);
    uint32_t percent = sharedPercent(found.shared, sizeA, sizeB);
    releaseAlignment(found);
    fileLayer.closeFile(a);
    fileLayer.closeFile(b);
    return percent;
}

void startMoved(CompareMode mode, const std::string& folder, uint32_t threshold) {
    recorder = Recorder();
    testRequest.mode = mode;
    testRequest.movedBytes = true;
    testRequest.subfolders = false;
    testRequest.threshold = threshold;
    copyText(folder.c_str(), testRequest.pathA);
    prepareJob(testControl);
}

class TwinsMoved : public ::testing::Test {
  protected:
    ScratchFolder folder{"twins-moved"};

    // The twin rows every pair compared in full gives, in listing order.
    std::vector<RecordedRow> everyPair(CompareMode mode, uint32_t threshold) {
        std::vector<std::string> names = listedFiles(folder.path);
        std::vector<RecordedRow> rows;
        for (size_t one = 0; one < names.size(); ++one)
            for (size_t other = one + 1; other < names.size(); ++other) {
                std::string a = folder / names[one], b = folder / names[other];
                if (mode == QuickDirMode && readFile(a).size() != readFile(b).size()) continue;
                if (std::filesystem::equivalent(a, b)) continue; // one file, two names
                uint32_t plain = plainPairPercent(testJob(), a.c_str(), b.c_str(), BlockSize);
                uint32_t percent = std::max(plain, sharedPercentOf(a, b));
                if (percent >= threshold)
                    rows.push_back({uint32_t(rows.size()), a, b, std::to_string(percent)});
            }
        return rows;
    }
};

// One byte inserted, a header added, a row inserted, a copy, a pair alike by position only (every
// 25th byte changed: no shared run of 32 bytes), an unrelated file, and a hard and a symbolic link
// to one of them (names of one file, never twins of it).
TEST_F(TwinsMoved, ListsEveryPairEitherShareMakesTwins) {
    const std::string first = randomBytes(1, 6000), second = randomBytes(2, 9000),
                      rows = csvRows(300);
    std::string inserted = first, scattered = second, moreRows = rows;
    inserted.insert(4000, "!");
    for (size_t at = 0; at < scattered.size(); at += 25) scattered[at] = char(~scattered[at]);
    moreRows.insert(rows.find('\n', rows.size() / 2) + 1, "999,2027-01-05,Tarrow,4,late\n");
    writeFile(folder / "first", first);
    writeFile(folder / "first inserted", inserted);
    writeFile(folder / "first headed", randomBytes(3, 100) + first);
    writeFile(folder / "first copy", first);
    writeFile(folder / "second", second);
    writeFile(folder / "second scattered", scattered);
    writeFile(folder / "rows", rows);
    writeFile(folder / "rows inserted", moreRows);
    writeFile(folder / "unrelated", randomBytes(4, 6000));
    // Where the system makes no links (Wine has no symbolic links through the C++ library), the
    // folder goes without them.
    std::error_code unmade;
    std::filesystem::create_hard_link(folder / "first inserted", folder / "first inserted link",
                                      unmade);
    std::filesystem::create_symlink(folder / "rows", folder / "rows link", unmade);
    // What the closing row says was searched: every name listed, the links where the system
    // made them (Wine makes no symbolic ones).
    uint64_t bytes = 0;
    for (const std::string& name : listedFiles(folder.path))
        bytes += readFile(folder / name).size();
    char size[SizeTextSize];
    formatSize(bytes, size);
    const std::string searched =
        std::to_string(listedFiles(folder.path).size()) + " files, " + size;
    SearchLimits machine = machineSearchLimits();
    for (CompareMode mode : {DirectoryMode, QuickDirMode})
        for (uint32_t threshold : {95u, 60u}) {
            std::vector<RecordedRow> expected = everyPair(mode, threshold);
            for (const SearchLimits& limits :
                 {machine, SearchLimits{1 << 16, 0, 1, 0}, SearchLimits{1 << 20, 0, 3, 0}}) {
                SCOPED_TRACE("mode " + std::to_string(mode) + ", threshold " +
                             std::to_string(threshold) + ", workers " +
                             std::to_string(limits.workers));
                startMoved(mode, folder.path, threshold);
                uint32_t twins = searchMovedFolderWith(testJob(), limits, ProgramAlignment);
                ASSERT_EQ(twins, expected.size());
                std::vector<RecordedRow> found(recorder.rows.begin(), recorder.rows.end() - 1);
                EXPECT_EQ(found, expected);
                EXPECT_EQ(recorder.rows.back().first, "End");
                EXPECT_EQ(recorder.rows.back().second,
                          searched + " searched; " + std::to_string(twins) + " twins found");
                // The copy and its original keep their set; no other pair is one.
                for (const RecordedTwin& twin : recorder.twins)
                    EXPECT_EQ(twin.copySet != 0, recorder.rows[twin.index].third == "100");
                EXPECT_EQ(testControl.state.load(), uint32_t(Idle));
                EXPECT_EQ(testControl.progressPercent.load(), 100u);
            }
        }
}

TEST_F(TwinsMoved, EndsAsThePlainSearchEnds) {
    writeFile(folder / "one", randomBytes(1, 5000));
    writeFile(folder / "two", randomBytes(1, 5000) + "x");
    startMoved(DirectoryMode, folder / "none", 95);
    EXPECT_EQ(searchMovedFolder(testJob()), FolderNotListed);
    EXPECT_EQ(recorder.rows, (std::vector<RecordedRow>{{0, "End", "Error listing folder", ""}}));
    startMoved(DirectoryMode, folder.path, 95);
    requestStop(testControl);
    searchMovedFolder(testJob());
    EXPECT_EQ(recorder.rows.back().first, "Aborted");
    EXPECT_EQ(testControl.state.load(), uint32_t(Idle));
    EXPECT_EQ(testControl.stopRequested.load(), 0u);
}

} // namespace
