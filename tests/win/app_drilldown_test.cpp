// The drill-down on the real main window: a double-click (NM_DBLCLK from the list) on a twin row
// of a folder search compares that pair in File mode; everywhere else it does nothing.
#include <gtest/gtest.h>

#include "panel_support.h"

#include "app/drilldown_win.h"
#include "app/search_figures_win.h"
#include "app/state.h"
#include "app/layer_win.h"
#include "app/window_state_win.h"
#include "results/rows_win.h"
#include "app/commands_win.h"

namespace {

// What the list sends the main window for a double-click on `row` (-1: below the rows).
LRESULT notifyFromList(UINT code, int row) {
    // Zeroed first, so the fields not set here reach the handler as 0. The struct can live on the
    // stack because SendMessage returns only once the main window has handled the notification;
    // the tests can check the outcome right after.
    NMITEMACTIVATE activation = {};
    activation.hdr.hwndFrom = resultList;
    activation.hdr.idFrom = 0;
    activation.hdr.code = code;
    activation.iItem = row;
    return SendMessageA(mainWindow(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&activation));
}

// Gives the row focus and selection, as a real click would. Drilling down needs it: the tests
// expect the focused row, not iItem, to decide which pair is compared. The mask names the bits to
// change and the state their new values.
void focusRow(int row) {
    LVITEMA state = {};
    state.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
    state.state = LVIS_FOCUSED | LVIS_SELECTED;
    SendMessageA(resultList, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
}

// Worker starts, as the launcher sees them; none starts a thread.
int launchCount = 0;
// What countLaunch reports back; false plays a worker that could not be started.
bool launchSucceeds = true;
// Stands in for appLayer.launchWorker, so it must keep that signature. After a counted launch that
// succeeds the state stays Running with nobody to end it, so the test has to set it back to Idle
// itself.
bool countLaunch(uint32_t (*)(const ::Job&), HWND) {
    ++launchCount;
    return launchSucceeds;
}

std::string fieldText(int id) {
    return windowText(GetDlgItem(mainWindow(), id));
}

// Every test starts from a folder with one pair of twins and one odd file, and gives back the
// launcher and File mode at the end.
class DrillDown : public testing::Test {
  protected:
    void SetUp() override {
        mainWindow();
        // Fixes where Start lies for the clicks at (350, 20): its left edge is 255 pixels from the
        // right at 144 dpi, hence 170 at 96 dpi, or x = 330 in a client area 500 wide.
        setClientSize(500, 300);
        darkenPanel();
        launchCount = 0;
        launchSucceeds = true;
        folder = scratchFolder("drilldown");
        writeFile(at("a"), "twin bytes");
        writeFile(at("b"), "twin bytes");
        writeFile(at("c"), "other one");
    }
    void TearDown() override {
        // appLayer outlives the test, so a counting launcher left in it would keep later tests
        // from starting real workers.
        appLayer.launchWorker = keptLauncher;
        waitForIdle();
        pumpMessages(250);
        useMode(FileMode);
    }
    std::string at(const std::string& name) const { return folder + "\\" + name; }
    // A finished search of the folder in `mode`, started with the Start button.
    void search(uint32_t mode) {
        useMode(mode);
        setFieldText(PathAId, folder);
        clickAt(350, 20);
        darkenPanel();
        // A failed ASSERT in this helper leaves only search(); the calling test is marked as
        // failed but runs on.
        ASSERT_TRUE(waitForIdle());
        pumpMessages(250);
        // The figures follow from SetUp: 10 + 10 + 9 = 29 bytes in 3 files, with the second twin's
        // 10 bytes as the extra copy.
        ASSERT_EQ(listRows(),
                  (std::vector<ListRow>{{at("a"), at("b"), "100"},
                                        {"End", "3 files, 29 bytes searched; 1 twins found",
                                         "2 files in 1 set of copies; 10 bytes in extra copies"}}));
    }

    std::string folder;
    // Read when the fixture is constructed, before any test body can replace the launcher.
    bool (*keptLauncher)(uint32_t (*)(const ::Job&), HWND) = appLayer.launchWorker;
};

TEST_F(DrillDown, ADoubleClickOnATwinRowComparesThatPairInFileMode) {
    useMode(FileMode);
    // Taken before the search, as the reference for the panel after the drill-down.
    Pixels fileIdleFace = capturePanel();
    search(DirectoryMode);
    focusRow(0);
    notifyFromList(NM_DBLCLK, 0);
    EXPECT_EQ(app.compareMode, FileMode);
    EXPECT_EQ(columnTitles(), (std::vector<std::string>{"Position", "Length", "Details"}));
    EXPECT_EQ(fieldText(PathAId), at("a"));
    EXPECT_EQ(fieldText(PathBId), at("b"));
    ASSERT_TRUE(waitForIdle());
    pumpMessages(250);
    EXPECT_EQ(listRows(), (std::vector<ListRow>{{"Start", "", "Files are the same size"},
                                                {"End", "", "Same"}}));
    EXPECT_STREQ(app.request.pathA, at("a").c_str());
    EXPECT_STREQ(app.request.pathB, at("b").c_str());
    // Only the top 120 pixels are compared: the list starts at 180 at 144 dpi, so at 120 here, and
    // its rows do differ.
    EXPECT_EQ(differingPixels(capturePanel(), fileIdleFace, 0, 0, 500, 120), 0)
        << "the Idle face of File mode, the switch at File";
    // The panel says the search is kept, and how to get back; back there, it shows its figures.
    HWND line = GetDlgItem(mainWindow(), SearchFiguresId);
    EXPECT_TRUE(IsWindowVisible(line));
    EXPECT_NE(windowText(line).find("Alt+Left"), std::string::npos) << windowText(line);
    ASSERT_TRUE(goBack(mainWindow()));
    EXPECT_EQ(windowText(line).find("Alt+Left"), std::string::npos) << windowText(line);
    EXPECT_NE(windowText(line).find("set of copies"), std::string::npos) << windowText(line);
}

TEST_F(DrillDown, BelowTheRowsItTakesTheRowThatHadTheFocus) {
    search(DirectoryMode);
    // Swapped in only after the search, which needs a real worker to finish.
    appLayer.launchWorker = countLaunch;
    focusRow(0);
    notifyFromList(NM_DBLCLK, -1);
    EXPECT_EQ(launchCount, 1);
    EXPECT_EQ(fieldText(PathAId), at("a"));
    // Without this, TearDown would wait for a job that no thread will ever end.
    app.control.state = Idle;
}

// The closing row and a row of a file that could not be compared hold two cells but no pair:
// taking them for one threw the search's rows away for a comparison of "End" with its count.
TEST_F(DrillDown, OnlyATwinRowDrillsDown) {
    // Share mode 0 keeps every other open of the file from succeeding while the handle is held,
    // which yields the error row.
    HANDLE held = CreateFileA(at("held").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(held, "held bytes", 10, &written, nullptr);
    // The steps of search() are repeated here because that helper insists on exactly two rows, and
    // this folder gives three.
    useMode(DirectoryMode);
    setFieldText(PathAId, folder);
    clickAt(350, 20);
    darkenPanel();
    ASSERT_TRUE(waitForIdle());
    pumpMessages(250);
    const std::vector<ListRow> rows = {{at("a"), at("b"), "100"},
                                       {at("held"), "Error opening file", ""},
                                       {"End", "3 files, 29 bytes searched; 1 twins found",
                                        "2 files in 1 set of copies; 10 bytes in extra copies"}};
    ASSERT_EQ(listRows(), rows);
    appLayer.launchWorker = countLaunch;
    for (int row : {1, 2}) {
        focusRow(row);
        notifyFromList(NM_DBLCLK, row);
        EXPECT_EQ(app.compareMode, DirectoryMode) << row;
        EXPECT_EQ(listRows(), rows) << row;
    }
    EXPECT_EQ(launchCount, 0);
    EXPECT_EQ(fieldText(PathAId), folder);
    CloseHandle(held);
}

TEST_F(DrillDown, AQuickDirRowIsAPairToo) {
    search(QuickDirMode);
    appLayer.launchWorker = countLaunch;
    focusRow(0);
    notifyFromList(NM_DBLCLK, 0);
    EXPECT_EQ(app.compareMode, FileMode);
    EXPECT_EQ(launchCount, 1);
    EXPECT_EQ(fieldText(PathAId), at("a"));
    EXPECT_EQ(fieldText(PathBId), at("b"));
    app.control.state = Idle;
}

TEST_F(DrillDown, ItDoesNothingDuringAJobOrWithoutAFocusedRow) {
    search(DirectoryMode);
    appLayer.launchWorker = countLaunch;
    notifyFromList(NM_DBLCLK, 0);
    EXPECT_EQ(app.compareMode, DirectoryMode) << "no row has had the focus";

    focusRow(0);
    notifyFromList(NM_CLICK, 0);
    EXPECT_EQ(app.compareMode, DirectoryMode) << "a single click";

    // Set by hand, with no worker behind it; the notification is handled before the next line
    // restores Idle.
    app.control.state = Running;
    notifyFromList(NM_DBLCLK, 0);
    app.control.state = Idle;
    EXPECT_EQ(app.compareMode, DirectoryMode) << "during a run";

    emptyResultRows(app.compareMode);
    notifyFromList(NM_DBLCLK, -1);
    EXPECT_EQ(app.compareMode, DirectoryMode) << "an empty list";
    // One count covers all four attempts above.
    EXPECT_EQ(launchCount, 0);
    EXPECT_EQ(fieldText(PathAId), folder);
}

TEST_F(DrillDown, ItClearsAnOldAbortAndAWorkerThatCannotStartLeavesItIdle) {
    search(DirectoryMode);
    appLayer.launchWorker = countLaunch;
    // Plays an abort left over from an earlier job; the new launch has to clear it.
    app.control.stopRequested = 1;
    focusRow(0);
    notifyFromList(NM_DBLCLK, 0);
    EXPECT_EQ(launchCount, 1);
    EXPECT_EQ(app.control.state, Running);
    EXPECT_EQ(app.control.stopRequested, 0u);
    app.control.state = Idle;

    // The second search needs the real launcher again, and it also brings the mode back from File
    // to folder search.
    appLayer.launchWorker = keptLauncher;
    search(DirectoryMode);
    appLayer.launchWorker = countLaunch;
    launchSucceeds = false;
    std::string caption;
    {
        // Must be in place before the double-click: a modal box holds up notifyFromList until
        // someone answers it, which the posted IDOK does.
        DialogWatch watch("#32770", "Pairmark", [&](HWND box) {
            char title[64] = {};
            GetWindowTextA(box, title, sizeof title);
            caption = title;
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        });
        focusRow(0);
        notifyFromList(NM_DBLCLK, 0);
        EXPECT_TRUE(watch.answered());
    }
    EXPECT_EQ(caption, "Pairmark") << "the program's name, not its file's";
    EXPECT_EQ(app.control.state, Idle);
    // KillTimer fails when there is no such timer, so false shows that none was left ticking.
    EXPECT_FALSE(KillTimer(mainWindow(), ProgressTimer));
}

} // namespace
