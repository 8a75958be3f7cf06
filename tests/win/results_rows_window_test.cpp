// The report list as jobs fill it: every row in order, read back through the list's own
// messages; the newest row followed only while the user stays at the end; the closing row in
// view; a million rows emptied at once; a job that runs out of memory for its rows; and the
// window answering the pointer and Abort while the rows come.
#include <gtest/gtest.h>

#include <atomic>

#include "panel_support.h"

#include "app/modes_win.h"
#include "app/search_figures_win.h"
#include "app/state.h"
#include "app/window_state_win.h"
#include "files/files.h"
#include "results/layer_win.h"
#include "results/rows_win.h"
#include "base/text.h"
#include "app/workers_win.h"
#include "compare/engine.h"
#include "twins/search.h"
#include "panel/panel_win.h"

namespace {

// Reads of the two files, held at a gate: a read from `bytesAllowed` on waits until the test
// lets it through, so a job is known to be under way while the test acts. The workers read
// ahead in any order, but the job takes the passes in file order, so once it has taken every
// pass before the gate (its progress says how many: each is 1%) it waits there.
std::atomic<uint64_t> bytesAllowed;
uint64_t passBytes; // a pass of the pair being compared
HANDLE gateMoved = CreateEventA(nullptr, TRUE, FALSE, nullptr);
int64_t (*const realRead)(FileHandle, uint64_t, uint8_t*, uint32_t) = fileLayer.readAt;

int64_t gatedRead(FileHandle file, uint64_t offset, uint8_t* into, uint32_t count) {
    // A test that failed lets its job end after a minute.
    for (int waits = 0; offset >= bytesAllowed && waits < 600; ++waits)
        WaitForSingleObject(gateMoved, 100);
    return realRead(file, offset, into, count);
}

void allowPasses(uint64_t more) {
    bytesAllowed += more * passBytes;
    SetEvent(gateMoved); // every waiting reader looks again
    ResetEvent(gateMoved);
}

class RowsWindow : public testing::Test {
  protected:
    void SetUp() override {
        restoreMainWindow();
        bytesAllowed = UINT64_MAX;
    }
    void TearDown() override {
        bytesAllowed = UINT64_MAX;
        SetEvent(gateMoved);
        waitForIdle();
        ResetEvent(gateMoved);
        fileLayer.readAt = realRead;
        resultsLayer.rowMemoryBound = SIZE_MAX;
        restoreMainWindow();
    }

    // Two files of `size` bytes that differ in every 100th byte, from the first: a row each.
    void writePair(size_t size) {
        std::string bytes(size, 'a'), other = bytes;
        for (size_t place = 0; place < size; place += 100) other[place] = 'b';
        writeFile(fileA, bytes);
        writeFile(fileB, other);
        passBytes = size / 100;
    }
    // Starts a File-mode run of the pair as the Start command does, without waiting for it.
    void startJob() {
        copyText(fileA.c_str(), app.request.pathA);
        copyText(fileB.c_str(), app.request.pathB);
        app.control.progressPercent = 0;
        app.control.stopRequested = 0;
        app.control.state = Running;
        SetTimer(mainWindow(), ProgressTimer, 100, nullptr);
        ASSERT_TRUE(startWorker(compareFiles, mainWindow()));
    }
    // Waits until the job has taken every pass before the gate and the list shows every row it
    // has written.
    void waitAtGate() {
        ASSERT_TRUE(pumpUntil([&] {
            return app.control.progressPercent == bytesAllowed / passBytes &&
                   rowCount() == int(shownRows(shownView->rows));
        }));
    }
    // Starts a job whose reads stop after the first `passes` passes over both files.
    void startHeldJob(int passes) {
        bytesAllowed = passes * passBytes;
        fileLayer.readAt = gatedRead;
        startJob();
        waitAtGate();
    }
    // Lets `passes` more passes through and waits until their rows show.
    void runPasses(int passes) {
        allowPasses(passes);
        waitAtGate();
    }
    int rowCount() { return int(SendMessageA(resultList, LVM_GETITEMCOUNT, 0, 0)); }
    int topRow() { return int(SendMessageA(resultList, LVM_GETTOPINDEX, 0, 0)); }
    bool lastRowInView() {
        int perPage = int(SendMessageA(resultList, LVM_GETCOUNTPERPAGE, 0, 0));
        return topRow() + perPage >= rowCount();
    }
    void pressKeyInList(WPARAM key) {
        SendMessageA(resultList, WM_KEYDOWN, key, 0);
        SendMessageA(resultList, WM_KEYUP, key, 0);
    }
    std::string folder = scratchFolder("rows-window");
    std::string fileA = folder + "\\a.bin", fileB = folder + "\\b.bin";
};

TEST_F(RowsWindow, AJobOfManyRowsListsThemAllInOrder) {
    writePair(2000000);
    startJob();
    ASSERT_TRUE(waitForIdle());
    std::vector<ListRow> rows = listRows();
    ASSERT_EQ(rows.size(), 20002u);
    EXPECT_EQ(rows.front(), (ListRow{"Start", "", "Files are the same size"}));
    for (size_t run = 0; run < 20000; ++run)
        ASSERT_EQ(rows[run + 1],
                  (ListRow{std::to_string(run * 100), "1", "File A is \"a\", File B is \"b\""}))
            << run;
    EXPECT_EQ(rows.back(), (ListRow{"End", "", "Files have 99% in common"}));
    EXPECT_TRUE(lastRowInView());
}

// Home takes the user away from the end: new rows no longer scroll the list. End brings the end
// back into view, and the list follows again.
TEST_F(RowsWindow, TheListFollowsTheNewestRowOnlyWhileTheUserStaysAtTheEnd) {
    writePair(6000000);
    startHeldJob(2);
    EXPECT_TRUE(lastRowInView());
    EXPECT_GT(topRow(), 0);

    pressKeyInList(VK_HOME);
    ASSERT_EQ(topRow(), 0);
    int before = rowCount();
    // The tick that counts the new rows is the one that would scroll to them.
    runPasses(1);
    ASSERT_GT(rowCount(), before);
    EXPECT_EQ(topRow(), 0) << "the list went back to the end";

    pressKeyInList(VK_END);
    before = rowCount();
    runPasses(1);
    ASSERT_GT(rowCount(), before);
    EXPECT_TRUE(lastRowInView());

    allowPasses(100);
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(lastRowInView());
    EXPECT_EQ(listRows().back()[0], "End");
}

// A WM_MOUSEMOVE and a click posted to the window, as the pointer posts them, are handled
// while a job is under way: Start lights, and Abort ends the job early.
TEST_F(RowsWindow, TheWindowAnswersThePointerAndAbortWhileRowsArrive) {
    writePair(10000000);
    startHeldJob(2);
    EXPECT_TRUE(lastRowInView());
    PostMessageA(mainWindow(), WM_MOUSEMOVE, 0, MAKELPARAM(win.clientWidth - 120, 25));
    ASSERT_TRUE(pumpUntil([] { return panel.hotStart != 0; }));
    EXPECT_NE(app.control.state.load(), Idle);
    PostMessageA(mainWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(win.clientWidth - 120, 25));
    PostMessageA(mainWindow(), WM_LBUTTONUP, 0, MAKELPARAM(win.clientWidth - 120, 25));
    ASSERT_TRUE(pumpUntil([] { return app.control.stopRequested != 0; }));
    allowPasses(100);
    ASSERT_TRUE(waitForIdle());
    int count = rowCount();
    EXPECT_LT(count, 100002);
    std::vector<ListRow> rows = listRows();
    EXPECT_EQ(rows.back()[0], "Aborted");
    EXPECT_EQ(rows[count - 2][0], std::to_string((count - 3) * 100)); // the rows up to the stop
    EXPECT_TRUE(lastRowInView());
}

// The closing row of a folder search shows whole, above a horizontal scroll bar.
TEST_F(RowsWindow, TheClosingRowOfAFolderSearchIsScrolledIntoView) {
    for (int file = 0; file < 30; ++file)
        writeFile(folder + "\\twin" + std::to_string(file) + ".txt", "the same bytes");
    app.compareMode = DirectoryMode;
    setupResultColumns(mainWindow());
    SendMessageA(resultList, LVM_SETCOLUMNWIDTH, 0, 3000); // wider than the list
    copyText(folder.c_str(), app.request.pathA);
    app.request.threshold = 95;
    app.control.stopRequested = 0;
    app.control.state = Running;
    SetTimer(mainWindow(), ProgressTimer, 100, nullptr);
    ASSERT_TRUE(startWorker(searchFolder, mainWindow()));
    ASSERT_TRUE(waitForIdle());
    pumpMessages(200);
    ASSERT_EQ(rowCount(), 436);
    EXPECT_TRUE(GetWindowLongA(resultList, GWL_STYLE) & WS_HSCROLL);
    EXPECT_TRUE(lastRowInView());
    EXPECT_EQ(listRows().back(),
              (ListRow{"End", "30 files, 420 bytes searched; 435 twins found",
                       "30 files in 1 set of copies; 406 bytes in extra copies"}));
}

// Rows kept in the program: a million read back through LVM_GETITEMTEXTA, and gone at once
// with the mode switch, their memory given back.
TEST_F(RowsWindow, AMillionRowsReadBackAndEmptyAtOnce) {
    for (uint32_t row = 0; row < 1000000; ++row) {
        RunRow run = {uint64_t(row) * 3, 2, {'x', 'y'}, {'p', 'q'}};
        ASSERT_TRUE(storeRunRow(shownView->rows, run));
    }
    showNewRows(true);
    ASSERT_EQ(rowCount(), 1000000);
    EXPECT_EQ(cellText(999999, 0), "2999997");
    EXPECT_EQ(cellText(999999, 2), "File A is \"xy\", File B is \"pq\"");
    EXPECT_EQ(cellText(500000, 0), "1500000");

    app.compareMode = DirectoryMode;
    setupResultColumns(mainWindow());
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(shownRows(shownView->rows), 0u);
    EXPECT_EQ(shownView->rows.rows[0], nullptr) << "the blocks of rows given back";
}

// Rows that find no more memory end a file comparison as any lack of memory does: the user is
// told, the runs found stay, and the closing row comes last and says "Not enough memory" (it said
// "Aborted", as if the user had pressed Abort).
TEST_F(RowsWindow, AJobOutOfMemoryForItsRowsKeepsTheRowsFoundAndSaysSo) {
    writePair(10000000);
    resultsLayer.rowMemoryBound =
        2 * RowBlockBytes + 2 * TextBlockBytes; // taken when the job empties the list
    std::string message;
    {
        DialogWatch watch("#32770", "Pairmark", [&](HWND box) {
            message = messageBoxText(box);
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        });
        startJob();
        ASSERT_TRUE(waitForIdle());
        EXPECT_TRUE(watch.answered());
    }
    EXPECT_EQ(message, "Not enough memory");
    std::vector<ListRow> rows = listRows();
    ASSERT_GT(rows.size(), 30000u);
    EXPECT_LT(rows.size(), 100002u);
    EXPECT_EQ(rows.front()[0], "Start");
    EXPECT_EQ(rows[rows.size() - 2][0], std::to_string((rows.size() - 3) * 100));
    EXPECT_EQ(rows.back()[0], "End");
    EXPECT_EQ(rows.back()[2], "Not enough memory");
    EXPECT_TRUE(lastRowInView());
}

// A search whose rows find no more memory lists nothing, as the help page says: 300 copies of one
// file make 44,850 twins, and rows for only 32,768 of them fit one block of rows, the most the
// bound allows. The box tells the user once; the closing row, alone, says "Not enough memory",
// not "Aborted", with the twins the list had taken; and the panel shows no figures of sets for a
// search that lists none. The rows used to stay, under "Aborted" and a count one too high, with
// the panel's figures of sets.
TEST_F(RowsWindow, ASearchOutOfMemoryForItsRowsListsNothing) {
    std::string folder = scratchFolder("rows-memory");
    for (int file = 0; file < 300; ++file)
        writeFile(folder + "\\f" + std::to_string(1000 + file), "one file's bytes, 300 times");
    app.compareMode = DirectoryMode;
    setupResultColumns(mainWindow());
    // One block of rows, with room for the text index (4 KiB) and for the table of the set's 300
    // names (16 KiB of 1,024 slots while the 512 before them are moved in).
    resultsLayer.rowMemoryBound = RowBlockBytes + TextBlockBytes + 8192 + 24576;
    int boxes = 0;
    std::string message;
    {
        DialogWatch watch("#32770", "Pairmark", [&](HWND box) {
            ++boxes;
            message = messageBoxText(box);
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        });
        copyText(folder.c_str(), app.request.pathA);
        app.request.mode = DirectoryMode;
        app.request.threshold = 95;
        prepareJob(app.control);
        ASSERT_TRUE(startWorker(searchFolder, mainWindow()));
        ASSERT_TRUE(waitForIdle());
        EXPECT_TRUE(watch.answered());
    }
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(message, "Not enough memory");
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(mainWindow(), SearchFiguresId)));
    app.request.mode = FileMode;
    std::vector<ListRow> rows = listRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "End");
    EXPECT_EQ(rows[0][1], "Not enough memory: 32768 twins found, none listed");
    EXPECT_EQ(rows[0][2], "");
}

uint8_t* refuseBlock(uint32_t) {
    return nullptr;
}

// A worker without its blocks tells the user as every other lack of memory does: a box owned by
// the main window, shown by the interface thread, so that it stays above an On Top window. Shown
// from the worker without an owner, it could sit behind the window while the worker waited in it.
TEST_F(RowsWindow, NotEnoughMemoryForTheBlocksIsABoxOfTheMainWindow) {
    writePair(1000);
    uint8_t* (*kept)(uint32_t) = fileLayer.obtainBlock;
    fileLayer.obtainBlock = refuseBlock;
    HWND owner = nullptr;
    DWORD boxThread = 0;
    std::string message;
    {
        DialogWatch watch("#32770", "Pairmark", [&](HWND box) {
            owner = GetWindow(box, GW_OWNER);
            boxThread = GetWindowThreadProcessId(box, nullptr);
            message = messageBoxText(box);
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        });
        startJob();
        ASSERT_TRUE(waitForIdle());
        ASSERT_TRUE(pumpUntil([&] { return watch.answered(); }));
    }
    fileLayer.obtainBlock = kept;
    EXPECT_EQ(message, "Not enough memory");
    EXPECT_EQ(owner, mainWindow());
    EXPECT_EQ(boxThread, GetWindowThreadProcessId(mainWindow(), nullptr));
    EXPECT_EQ(listRows(), (std::vector<ListRow>{{"End", "", "Not enough memory"}}));
}

} // namespace
