// What the main window shows in each mode and run state: the result columns, the fields' tips,
// which field shows and takes input, and moving between the fields with the keyboard.
#include <gtest/gtest.h>

#include "harness.h"

#include "app/frame_win.h"
#include "app/state.h"
#include "app/window_state_win.h"

namespace {

// Drives the main window through its compare modes and run states and reads back what its controls
// show. The mode and run state live in the shared app object: a test writes them there first, then
// has the window lay itself out from them, and checks the real controls through window messages.
// Because that state and the window outlive each test, both are restored before and after every
// one, so no test depends on what another left behind.
class Modes : public testing::Test {
  protected:
    void SetUp() override { restoreMainWindow(); }
    void TearDown() override { restoreMainWindow(); }
};

using Titles = std::vector<std::string>;
const Titles fileTitles = {"Position", "Length", "Details"};
const Titles folderTitles = {"File A", "File B", "%"};

// Widths in column order, as the list control itself reports them; the number of columns is taken
// from the titles, so none gives an empty result.
std::vector<int> columnWidths() {
    std::vector<int> widths;
    for (int column = 0; column < int(columnTitles().size()); ++column)
        widths.push_back(int(SendMessageA(win.resultList, LVM_GETCOLUMNWIDTH, column, 0)));
    return widths;
}

// Sets the mode before the columns are set up, since the setup works from app.compareMode; the
// tests expect it to empty the list and update the tips and fields too.
void switchTo(CompareMode mode) {
    app.compareMode = mode;
    setupResultColumns(mainWindow());
}

TEST_F(Modes, EachModeHasItsColumnsAndFieldATipAndEmptiesTheList) {
    struct Case {
        CompareMode mode;
        Titles titles;
        std::vector<int> widths;
        std::string tipA;
    };
    const Case cases[] = {
        {DirectoryMode, folderTitles, {230, 230, 40}, "Folder to check"},
        {QuickDirMode, folderTitles, {230, 230, 40}, "Folder to check"},
        {FileMode, fileTitles, {65, 65, 360}, "File to be compared"},
    };
    for (const Case& expected : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << expected.mode);
        // Without a row to lose, the check for an empty list would pass even if the switch cleared
        // nothing.
        addListRow("left from before");
        switchTo(expected.mode);
        EXPECT_EQ(columnTitles(), expected.titles);
        EXPECT_EQ(columnWidths(), expected.widths);
        EXPECT_TRUE(listRows().empty());
        EXPECT_EQ(tipText(win.pathFieldA), expected.tipA);
        EXPECT_EQ(tipText(win.pathFieldB), "File to be compared");
    }
    // Each field keeps the one tool it was given, its text replaced in place.
    EXPECT_EQ(SendMessageA(win.tooltipWindow, TTM_GETTOOLCOUNT, 0, 0), 2);
}

TEST_F(Modes, EveryStepPutsBackTheDefaultWidths) {
    switchTo(DirectoryMode);
    SendMessageA(win.resultList, LVM_SETCOLUMNWIDTH, 0, 100); // as a user's drag leaves it
    // Both folder modes share titles and widths, so a setup that skipped equal columns would leave
    // the first at 100 instead of 230.
    switchTo(QuickDirMode);
    EXPECT_EQ(columnWidths(), (std::vector<int>{230, 230, 40}));
}

struct FieldState {
    bool aVisible, aEnabled, bVisible, bEnabled;
};

FieldState fieldState() {
    // IsWindowVisible also looks at the parents, so field A counts as visible only while the main
    // window is shown. The casts are needed because braces refuse to narrow BOOL to bool.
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
        for (RunState state : {Idle, Running, Stopping, Fault, OpenError}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", run state " << state);
            // Set before the switch, which lays out the fields by run state as well as mode.
            app.runState = state;
            switchTo(mode);
            // Any state but Idle outweighs the mode: Fault in FileMode expects field B hidden and
            // A disabled, while Idle in DirectoryMode leaves A enabled.
            expectFields(state != Idle ? running : mode == FileMode ? idleFile : idleFolder);
            // The worker calls refreshControls alone at a run's start and end.
            app.runState = Idle;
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

TEST_F(Modes, TabAndShiftTabMoveBetweenTheTwoFields) {
    SetFocus(win.pathFieldA);
    EXPECT_TRUE(offerKey(win.pathFieldA, VK_TAB));
    EXPECT_EQ(GetFocus(), win.pathFieldB);
    EXPECT_TRUE(offerKey(win.pathFieldB, VK_TAB)); // the list is no tab stop: round to field A
    EXPECT_EQ(GetFocus(), win.pathFieldA);
    // With two stops, both directions lead to the other field; two presses each way also cover the
    // wrap at either end.
    EXPECT_TRUE(offerKey(win.pathFieldA, VK_TAB, true));
    EXPECT_EQ(GetFocus(), win.pathFieldB);
    EXPECT_TRUE(offerKey(win.pathFieldB, VK_TAB, true));
    EXPECT_EQ(GetFocus(), win.pathFieldA);
}

TEST_F(Modes, TabStaysInFieldAWhileFieldBIsHiddenOrDisabled) {
    switchTo(DirectoryMode);
    SetFocus(win.pathFieldA);
    EXPECT_TRUE(offerKey(win.pathFieldA, VK_TAB));
    EXPECT_EQ(GetFocus(), win.pathFieldA);
    switchTo(FileMode);
    // Disabled directly while still visible, so this half tests the disabled case apart from the
    // hidden one.
    EnableWindow(win.pathFieldB, FALSE);
    SetFocus(win.pathFieldA);
    EXPECT_TRUE(offerKey(win.pathFieldA, VK_TAB));
    EXPECT_EQ(GetFocus(), win.pathFieldA);
}

TEST_F(Modes, EnterAndEscapeInAFieldDoNothing) {
    HWND window = mainWindow();
    setFieldText(PathAId, "C:\\one.bin");
    addListRow("a row");
    for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
        SetFocus(win.pathFieldA);
        // The result is ignored: whether the key is taken or passed on doesn't matter, only that
        // nothing changes.
        offerKey(win.pathFieldA, key);
        // Lets posted messages arrive first, as a close or a run started through one would show
        // only afterwards.
        pumpMessages(50);
        EXPECT_TRUE(IsWindow(window));
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_EQ(GetFocus(), win.pathFieldA);
        EXPECT_EQ(windowText(win.pathFieldA), "C:\\one.bin");
        EXPECT_EQ(listRows().size(), 1u);
        EXPECT_EQ(app.runState, Idle);
    }
}

} // namespace
