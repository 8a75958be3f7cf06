// What the main window shows in each mode and job state: the result columns, the fields' tips,
// which field shows and takes input, and moving between the fields with the keyboard.
#include <gtest/gtest.h>

#include <numeric>

#include <cstdlib>

#include "harness.h"
#include "window_runs.h"

#include "app/drilldown_win.h"
#include "app/modes_win.h"
#include "app/moved_option_win.h"
#include "app/state.h"
#include "app/window_state_win.h"
#include "results/rows_win.h"
#include "ui/tips_win.h"

namespace {

class Modes : public testing::Test {
  protected:
    void SetUp() override { restoreMainWindow(); }
    void TearDown() override { restoreMainWindow(); }
};

using Titles = std::vector<std::string>;
const Titles fileTitles = {"Position", "Length", "Details"};
const Titles folderTitles = {"File A", "File B", "%", "Set", "Size"};

std::vector<int> columnWidths() {
    std::vector<int> widths;
    for (int column = 0; column < int(columnTitles().size()); ++column)
        widths.push_back(int(SendMessageA(resultList, LVM_GETCOLUMNWIDTH, column, 0)));
    return widths;
}

void switchTo(CompareMode mode) {
    app.compareMode = mode;
    setupResultColumns(mainWindow());
}

TEST_F(Modes, EachModeHasItsColumnsAndFieldATipAndEmptiesTheList) {
    struct Case {
        CompareMode mode;
        Titles titles;
        std::string tipA;
    };
    const Case cases[] = {
        {DirectoryMode, folderTitles,
         "The folder to search for twins (Ctrl+O chooses one, Enter starts)"},
        {QuickDirMode, folderTitles,
         "The folder to search for twins (Ctrl+O chooses one, Enter starts)"},
        {FileMode, fileTitles,
         "File A: the first file to compare (Ctrl+O chooses one, Enter starts)"},
    };
    for (const Case& expected : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << expected.mode);
        addListRow("left from before");
        switchTo(expected.mode);
        EXPECT_EQ(columnTitles(), expected.titles);
        EXPECT_TRUE(listRows().empty());
        EXPECT_EQ(tipText(win.pathFieldA), expected.tipA);
        EXPECT_EQ(tipText(win.pathFieldB),
                  "File B: the file to compare with File A (Ctrl+O chooses one, Enter starts)");
    }
    // Each field, each of the panel's six elements and each word of the switch keeps the one tool
    // it was given, its text replaced in place; the folder options (sub-folders, threshold,
    // Options) and "Allow moved bytes" have one each.
    EXPECT_EQ(SendMessageA(tipWindow, TTM_GETTOOLCOUNT, 0, 0), 2 + 6 + 3 + 3 + 1);
}

// A mode switch keeps the rows of the mode left aside, as a drill-down keeps its search: the
// switch set to that mode again, or Back from File mode, shows them as they were; a run of
// another mode keeps them too, and a new run of their mode replaces them.
TEST_F(Modes, ASwitchKeepsTheRowsOfTheModeLeftForTheWayBack) {
    std::string folder = scratchFolder("modes-kept");
    writeFile(folder + "\\a", "the same bytes");
    writeFile(folder + "\\b", "the same bytes");
    const std::vector<ListRow> searched = runThroughWindow(DirectoryMode, folder);
    ASSERT_EQ(searched.size(), 2u);
    changeMode(mainWindow(), QuickDirMode);
    EXPECT_TRUE(listRows().empty());
    changeMode(mainWindow(), FileMode);
    EXPECT_TRUE(listRows().empty()) << "Quick Dir had no rows to keep";
    changeMode(mainWindow(), DirectoryMode);
    EXPECT_EQ(listRows(), searched) << "the switch back to the search's mode";
    changeMode(mainWindow(), FileMode);
    const std::vector<ListRow> compared =
        runThroughWindow(FileMode, folder + "\\a", folder + "\\b");
    ASSERT_FALSE(compared.empty());
    EXPECT_TRUE(goBack(mainWindow())) << "a comparison made after the switch keeps the search";
    EXPECT_EQ(listRows(), searched);
}

TEST_F(Modes, EveryStepPutsBackTheDefaultWidths) {
    switchTo(DirectoryMode);
    const std::vector<int> filled = columnWidths();
    SendMessageA(resultList, LVM_SETCOLUMNWIDTH, 0, 100); // as a user's drag leaves it
    switchTo(QuickDirMode);
    EXPECT_EQ(columnWidths(), filled);
}

// The width the columns may take: the list's inside, less room for a vertical scroll bar while
// it has none, so that one coming with the rows brings no horizontal one.
int roomForColumns() {
    RECT inside;
    GetClientRect(resultList, &inside);
    bool scrolls = GetWindowLongPtrA(resultList, GWL_STYLE) & WS_VSCROLL;
    return inside.right - (scrolls ? 0 : GetSystemMetrics(SM_CXVSCROLL));
}

TEST_F(Modes, TheColumnsFillTheListInEveryModeAtEverySize) {
    const SIZE sizes[] = {{0, 0}, {300, 200}, {1200, 900}}; // as it opens, the least, large
    for (const SIZE& size : sizes)
        for (CompareMode mode : {FileMode, DirectoryMode, QuickDirMode}) {
            SCOPED_TRACE(testing::Message() << size.cx << " x " << size.cy << ", mode " << mode);
            switchTo(mode);
            if (size.cx) setClientSize(size.cx, size.cy);
            for (int row = 0; row < 40; ++row) addListRow("a row");
            pumpMessages(20);
            std::vector<int> widths = columnWidths();
            ASSERT_EQ(widths.size(), mode == FileMode ? 3u : 5u);
            EXPECT_EQ(std::accumulate(widths.begin(), widths.end(), 0), roomForColumns());
            if (mode == FileMode) {
                EXPECT_EQ(widths[0], 65);
                EXPECT_EQ(widths[1], 65);
            } else {
                EXPECT_LE(std::abs(widths[0] - widths[1]), 1) << "the two paths share the room";
                EXPECT_EQ(widths[2], 60);
                EXPECT_EQ(widths[3], 50);
                EXPECT_GE(widths[4], 75) << "Size as wide as its widest cell, at least";
                // Beside %, Set and Size.
                EXPECT_TRUE(size.cx < 1200 || widths[0] > 450) << "twin paths use a wide window";
            }
            EXPECT_FALSE(GetWindowLongPtrA(resultList, GWL_STYLE) & WS_HSCROLL);
        }
}

struct FieldState {
    bool aVisible, aEnabled, bVisible, bEnabled;
};

FieldState fieldState() {
    return {bool(IsWindowVisible(win.pathFieldA)), bool(IsWindowEnabled(win.pathFieldA)),
            bool(IsWindowVisible(win.pathFieldB)), bool(IsWindowEnabled(win.pathFieldB))};
}

void expectFields(FieldState expected) {
    FieldState shown = fieldState();
    EXPECT_EQ(shown.aVisible, expected.aVisible);
    EXPECT_EQ(shown.aEnabled, expected.aEnabled);
    EXPECT_EQ(shown.bVisible, expected.bVisible);
    EXPECT_EQ(shown.bEnabled, expected.bEnabled);
}

TEST_F(Modes, FieldBShowsOnlyInFileModeWhileIdleAndFieldAIsNeverHidden) {
    const FieldState idleFile = {true, true, true, true}, idleFolder = {true, true, false, false},
                     running = {true, false, false, false};
    for (CompareMode mode : {FileMode, DirectoryMode, QuickDirMode}) {
        for (JobState state : {Idle, Running, Stopping, Fault, OpenError}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", run state " << state);
            app.control.state = state;
            switchTo(mode);
            expectFields(state != Idle ? running : mode == FileMode ? idleFile : idleFolder);
            // The worker calls refreshControls alone at a job's start and end.
            app.control.state = Idle;
            refreshControls(win.mainWindow);
            expectFields(mode == FileMode ? idleFile : idleFolder);
        }
    }
}

TEST_F(Modes, AHiddenFieldBKeepsItsTextForItsReturn) {
    setFieldText(PathAId, "C:\\one.bin");
    setFieldText(PathBId, "C:\\two.bin");
    switchTo(DirectoryMode);
    EXPECT_FALSE(IsWindowVisible(win.pathFieldB));
    switchTo(FileMode);
    EXPECT_TRUE(IsWindowVisible(win.pathFieldB));
    EXPECT_EQ(windowText(win.pathFieldA), "C:\\one.bin");
    EXPECT_EQ(windowText(win.pathFieldB), "C:\\two.bin");
}

// Tab goes round the fields, "Allow moved bytes" and the list in their order, Shift+Tab the other
// way.
TEST_F(Modes, TabAndShiftTabGoRoundTheFieldsAndTheList) {
    const HWND round[] = {win.pathFieldA, win.pathFieldB, GetDlgItem(win.mainWindow, MovedBytesId),
                          resultList};
    for (bool shift : {false, true})
        for (int step = 0; step < 4; ++step) {
            HWND from = round[shift ? 3 - step : step];
            HWND to = round[shift ? (6 - step) % 4 : (step + 1) % 4];
            SetFocus(from);
            EXPECT_TRUE(offerKey(from, VK_TAB, shift));
            EXPECT_EQ(GetFocus(), to) << (shift ? "Shift+Tab" : "Tab") << " from " << step;
        }
}

TEST_F(Modes, TabPassesOverFieldBWhileItIsHiddenOrDisabled) {
    switchTo(DirectoryMode); // the folder options stand in its place
    SetFocus(win.pathFieldA);
    const HWND movedBox = GetDlgItem(win.mainWindow, MovedBytesId);
    for (HWND next :
         {win.subfoldersBox, win.thresholdField, movedBox, win.optionsButton, resultList}) {
        EXPECT_TRUE(offerKey(GetFocus(), VK_TAB));
        EXPECT_EQ(GetFocus(), next);
    }
    switchTo(FileMode);
    EnableWindow(win.pathFieldB, FALSE);
    SetFocus(win.pathFieldA);
    EXPECT_TRUE(offerKey(win.pathFieldA, VK_TAB));
    EXPECT_EQ(GetFocus(), movedBox);
    EnableWindow(win.pathFieldB, TRUE);
}

} // namespace
