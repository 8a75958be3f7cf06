// Runs and aborts under stress through the real window: Start and Abort pressed in quick
// succession hundreds of times in every mode. Every job ends with its closing row and the program
// Idle, an abort is neither lost nor carried into the next job, and nothing is kept: no block,
// no handle, no memory.
#include <gtest/gtest.h>

#include <atomic>
#include <regex>

#include "panel_support.h"

#include <psapi.h>

#include "app/state.h"
#include "app/window_state_win.h"
#include "files/files.h"
#include "panel/panel_win.h"

namespace {

// Pixels that light the elements at a client width of 500.
constexpr POINT OverSwitch = {30, 20}, OverStart = {350, 20};

const FileLayer realLayer = fileLayer;
std::atomic<int> blocksHeld{0};

uint8_t* obtainCounted(uint32_t size) {
    uint8_t* block = realLayer.obtainBlock(size);
    if (block) ++blocksHeld;
    return block;
}
void releaseCounted(uint8_t* block) {
    --blocksHeld;
    realLayer.releaseBlock(block);
}

void pressStart() {
    clickAt(OverStart.x, OverStart.y);
}

// Handles one message at a time until the worker has set Idle and the panel shows Start, and not
// one message more: the worker may still be finishing its job, as it is when a quick user presses
// Start the moment it shows.
void handleUntilIdle() {
    DWORD until = GetTickCount() + 60000;
    while ((app.control.state != Idle || panel.jobFaceShown) && int(until - GetTickCount()) > 0) {
        MSG message;
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        } else {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        }
    }
}

// Waits until the job is over: Idle, the request forgotten.
bool waitForTheEnd() {
    return waitForIdle() && pumpUntil([] { return app.control.stopRequested == 0; });
}

SIZE_T privateBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                         sizeof counters);
    return counters.PrivateUsage;
}

DWORD handleCount() {
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    return count;
}

class Stress : public testing::Test {
  protected:
    void SetUp() override {
        mainWindow();
        setClientSize(500, 300);
        darkenPanel();
        fileLayer.obtainBlock = obtainCounted;
        fileLayer.releaseBlock = releaseCounted;
        makeFiles();
    }
    void TearDown() override {
        waitForTheEnd();
        pumpMessages(250);
        fileLayer = realLayer;
        restoreMainWindow();
    }

    // File mode: three blocks, one differing byte in each. The folder: three copies of one file
    // and a fourth with ten bytes more, a twin of each in Directory mode but not in Quick Dir.
    void makeFiles() {
        std::string a(3000000, 'p'), b = a;
        for (size_t place : {10u, 1500000u, 2999990u}) b[place] = 'q';
        writeFile(folder + "\\a.bin", a);
        writeFile(folder + "\\b.bin", b);
        CreateDirectoryA(twins.c_str(), nullptr);
        std::string twin(1200000, 't');
        for (const char* name : {"one", "two", "three"}) writeFile(twins + "\\" + name, twin);
        writeFile(twins + "\\longer", twin + std::string(10, 't'));
    }

    // Moves the switch on to `mode` as a user does, and fills the fields for its jobs.
    void switchTo(uint32_t mode) {
        while (app.compareMode != mode) {
            clickAt(OverSwitch.x, OverSwitch.y);
            pumpMessages(0);
        }
        darkenPanel();
        setFieldText(PathAId, mode == FileMode ? folder + "\\a.bin" : twins);
        setFieldText(PathBId, mode == FileMode ? folder + "\\b.bin" : "");
    }

    // Whether the list ends as every job must: with a closing row that fits the mode.
    bool endsWithClosingRow(uint32_t mode) {
        std::vector<ListRow> rows = listRows();
        if (rows.empty()) return false;
        const ListRow& last = rows.back();
        if (last[0] != "End" && last[0] != "Aborted") return false;
        if (mode == FileMode)
            return std::regex_match(last[2], std::regex("Same|Files have [0-9]+% in common"));
        return std::regex_match(last[1],
                                std::regex("[0-9,]+ files?, [0-9.]+ [A-Za-z]+ searched; " +
                                           std::to_string(rows.size() - 1) + " twins found"));
    }

    // The rows with what a search went through left out of its closing row: how far a search
    // stopped at once has got in opening its files is the worker's timing.
    static std::vector<ListRow> withoutSearched(std::vector<ListRow> rows) {
        if (!rows.empty())
            rows.back()[1] = std::regex_replace(rows.back()[1], std::regex("^.* searched; "), "");
        return rows;
    }

    // What a run of `mode` lists when Abort is pressed before its worker has read anything: a
    // file comparison stops after its first block, a search before its first pair.
    std::vector<ListRow> abortedAtOnceRows(uint32_t mode) {
        if (mode != FileMode)
            return {{"Aborted", "0 twins found", ""}}; // what was searched left out
        return {{"Start", "", "Files are the same size"},
                {"10", "1", "File A is \"p\", File B is \"q\""},
                {"Aborted", "", "Files have 99% in common"}};
    }

    // What a run of `mode` that nobody stopped lists: in the folder modes every pair in the
    // platform's listing order, the copies 100% alike, the longer file 99% like each of them.
    std::vector<ListRow> completeRows(uint32_t mode) {
        if (mode == FileMode)
            return {{"Start", "", "Files are the same size"},
                    {"10", "1", "File A is \"p\", File B is \"q\""},
                    {"1500000", "1", "File A is \"p\", File B is \"q\""},
                    {"2999990", "1", "File A is \"p\", File B is \"q\""},
                    {"End", "", "Files have 99% in common"}};
        std::vector<std::string> names;
        WIN32_FIND_DATAA found;
        HANDLE listing = FindFirstFileA((twins + "\\*.*").c_str(), &found);
        do
            if (found.nFileSizeLow != 0) names.push_back(found.cFileName);
        while (FindNextFileA(listing, &found));
        FindClose(listing);
        std::vector<ListRow> rows;
        for (size_t first = 0; first < names.size(); ++first) {
            for (size_t second = first + 1; second < names.size(); ++second) {
                bool longer = names[first] == "longer" || names[second] == "longer";
                if (longer && mode == QuickDirMode) continue;
                rows.push_back({twins + "\\" + names[first], twins + "\\" + names[second],
                                longer ? "99" : "100"});
            }
        }
        // one, two and three are the same 1,200,000 bytes; longer is a near copy.
        rows.push_back({"End",
                        "4 files, 4.8 MB searched; " + std::to_string(rows.size()) + " twins found",
                        "3 files in 1 set of copies; 2.4 MB in extra copies"});
        return rows;
    }

    // One round of three jobs: a Start and an Abort pressed a varying moment apart; a Start
    // pressed the moment the last job set Idle, and an Abort at once; a Start left to run to its
    // end, which no earlier Abort may stop.
    void pressRound(uint32_t mode, uint32_t round) {
        SCOPED_TRACE("mode " + std::to_string(mode) + ", round " + std::to_string(round));
        pressStart();
        pumpMessages(int(round * 7 % 23)); // from at once to a few blocks in
        pressStart();                      // Abort while it runs; a new job once it has ended
        handleUntilIdle();
        EXPECT_TRUE(endsWithClosingRow(mode)) << "a run ended without its closing row";

        pressStart();
        pressStart();
        ASSERT_TRUE(waitForTheEnd());
        EXPECT_EQ(withoutSearched(listRows()), abortedAtOnceRows(mode))
            << "an Abort pressed at once was lost";
        EXPECT_EQ(blocksHeld.load(), 0);

        pressStart();
        ASSERT_TRUE(waitForTheEnd());
        EXPECT_EQ(listRows(), completeRows(mode)) << "a run nobody stopped did not run to its end";
        EXPECT_EQ(blocksHeld.load(), 0);
    }

    std::string folder = scratchFolder("stress");
    std::string twins = folder + "\\twins";
};

TEST_F(Stress, StartAndAbortInQuickSuccessionNeverLeaveTheProgramStuckOrHoldingMemory) {
    for (uint32_t mode : {FileMode, DirectoryMode, QuickDirMode}) { // warm every path up first
        switchTo(mode);
        pressRound(mode, 0);
    }
    switchTo(FileMode);
    SIZE_T bytesBefore = privateBytes();
    DWORD handlesBefore = handleCount();
    for (uint32_t mode : {FileMode, DirectoryMode, QuickDirMode}) {
        switchTo(mode);
        for (uint32_t round = 1; round <= 40; ++round) pressRound(mode, round);
        EXPECT_EQ(app.control.state.load(), Idle);
    }
    switchTo(FileMode);
    pumpMessages(250);
    EXPECT_EQ(blocksHeld.load(), 0);
    // A block is a megabyte, and 480 jobs obtained two each: keeping even a few would show.
    EXPECT_LT(privateBytes(), bytesBefore + 4 * 1024 * 1024) << "memory grew over the runs";
    EXPECT_LE(handleCount(), handlesBefore + 8) << "handles were kept over the runs";
}

} // namespace
