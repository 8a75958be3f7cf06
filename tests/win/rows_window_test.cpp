// The report list as a long run fills it: every row in order and the closing row in view at the
// end, the newest row in view along the way, and the window answering the pointer and Abort
// while the rows come.
#include <gtest/gtest.h>

#include "harness.h"

#include "app/frame_win.h"
#include "app/state.h"
#include "app/window_state_win.h"
#include "compare/text.h"
#include "compare/workers_win.h"

namespace {

class RowsWindow : public testing::Test {
  protected:
    void SetUp() override { restoreMainWindow(); }
    void TearDown() override { restoreMainWindow(); }

    // Two files of `size` bytes that differ in every 100th byte, from the first: a row each.
    void writePair(size_t size) {
        std::string bytes(size, 'a'), other = bytes;
        for (size_t place = 0; place < size; place += 100) other[place] = 'b';
        writeFile(fileA, bytes);
        writeFile(fileB, other);
    }
    // Starts a File-mode run of the pair as the Start command does, without waiting for it.
    void startRun() {
        copyText(fileA.c_str(), app.pathA);
        copyText(fileB.c_str(), app.pathB);
        app.progressPercent = 0;
        app.abortRequested = 0;
        app.runState = Running;
        ASSERT_TRUE(startWorker(compareFiles, mainWindow()));
    }
    int rowCount() { return int(SendMessageA(win.resultList, LVM_GETITEMCOUNT, 0, 0)); }
    bool lastRowInView() {
        int top = int(SendMessageA(win.resultList, LVM_GETTOPINDEX, 0, 0));
        int perPage = int(SendMessageA(win.resultList, LVM_GETCOUNTPERPAGE, 0, 0));
        return top + perPage >= rowCount();
    }
    std::string folder = scratchFolder("rows-window");
    std::string fileA = folder + "\\a.bin", fileB = folder + "\\b.bin";
};

TEST_F(RowsWindow, ARunOfManyRowsListsThemAllInOrder) {
    writePair(2000000);
    startRun();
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

// A WM_MOUSEMOVE and a click posted to the window, as the pointer posts them, are handled
// while the rows of a long run arrive: Start lights, and Abort ends the run early.
TEST_F(RowsWindow, TheWindowAnswersThePointerAndAbortWhileRowsArrive) {
    writePair(10000000);
    startRun();
    int scrolledAlong = 0;
    ASSERT_TRUE(pumpUntil([&] {
        if (rowCount() > 1 && app.runState != Idle) scrolledAlong += lastRowInView();
        return rowCount() > 1000 || app.runState == Idle;
    }));
    ASSERT_NE(app.runState.load(), Idle) << "the run ended before the test could act";
    EXPECT_GT(scrolledAlong, 0);
    PostMessageA(mainWindow(), WM_MOUSEMOVE, 0, MAKELPARAM(win.clientWidth - 120, 25));
    ASSERT_TRUE(pumpUntil([] { return win.hotStart || app.runState == Idle; }));
    EXPECT_EQ(win.hotStart, 1u);
    EXPECT_NE(app.runState.load(), Idle) << "the pointer was answered only after the run";
    PostMessageA(mainWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(win.clientWidth - 120, 25));
    PostMessageA(mainWindow(), WM_LBUTTONUP, 0, MAKELPARAM(win.clientWidth - 120, 25));
    ASSERT_TRUE(waitForIdle());
    int count = rowCount();
    EXPECT_LT(count, 100002);
    std::vector<ListRow> rows = listRows();
    EXPECT_EQ(rows.back()[0], "Aborted");
    EXPECT_EQ(rows[count - 2][0], std::to_string((count - 3) * 100)); // the rows up to the stop
    EXPECT_TRUE(lastRowInView());
}

} // namespace
