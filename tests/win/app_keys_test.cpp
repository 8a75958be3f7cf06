// The main window from the keyboard: the focus at start, the keys through the message loop's key
// step, where the focus goes during a job, and paths longer than a field typed into it.
#include <gtest/gtest.h>

#include <windows.h>
#include <commdlg.h>
#include <dlgs.h>

#include <cstring>

#include "panel_support.h"
#include "window_runs.h"

#include "about/about_win.h"
#include "app/folder_options_win.h"
#include "app/keys_win.h"
#include "app/modes_win.h"
#include "app/layer_win.h"
#include "app/state.h"
#include "app/window_state_win.h"
#include "results/rows_win.h"
#include "app/commands_win.h"

namespace {

// A file-scope list, because the hook is a plain function pointer and can carry no fixture along;
// SetUp empties it so that a test sees its own calls alone.
std::vector<std::string> shellTargets;
void recordShellTarget(const char* target, const char*) {
    shellTargets.emplace_back(target);
}
int launchCount = 0;
// Reports a worker as started without starting one. The job the window then believes in never ends
// by itself, so the state stays Running, or Stopping after Esc, until the test changes it.
bool countLaunch(uint32_t (*)(const ::Job&), HWND) {
    ++launchCount;
    return true;
}

// Tests of this fixture count launches and record shell calls instead of making them. A test that
// needs a real job puts keptLauncher back itself.
class Keys : public testing::Test {
  protected:
    void SetUp() override {
        settlePanel();
        setFieldText(PathAId, "C:\\a");
        setFieldText(PathBId, "C:\\b");
        shellTargets.clear();
        launchCount = 0;
        appLayer.launchWorker = countLaunch;
        uiLayer.openInShell = recordShellTarget;
    }
    void TearDown() override {
        // A counted launch leaves the window in Running with no worker to end it, so the state is
        // put back here before the hooks and the mode are.
        showState(Idle);
        appLayer.launchWorker = keptLauncher;
        uiLayer.openInShell = keptShell;
        useMode(FileMode);
    }
    // Initialised when the fixture is constructed, which comes before SetUp, so these two hold the
    // program's own functions and not the replacements.
    bool (*keptLauncher)(uint32_t (*)(const ::Job&), HWND) = appLayer.launchWorker;
    void (*keptShell)(const char*, const char*) = uiLayer.openInShell;
};

struct Key {
    WPARAM code;
    bool control;
    const char* name;
};

TEST_F(Keys, TheFocusIsInFieldAAtStartAndComesBackThereWithTheWindow) {
    EXPECT_EQ(GetFocus(), win.pathFieldA);
    SetFocus(win.pathFieldB);
    // Activation is sent by hand, so the test doesn't depend on which window the desktop has in
    // front. Clearing the focus in between means that field B can get it back only from what the
    // window remembered on being left.
    SendMessageA(mainWindow(), WM_ACTIVATE, WA_INACTIVE, 0);
    SetFocus(nullptr);
    SendMessageA(mainWindow(), WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(GetFocus(), win.pathFieldB) << "where it was when the window was left";
    SetFocus(win.pathFieldA);
}

TEST_F(Keys, EnterInAFieldAndF5StartAJobEnterElsewhereDoesNot) {
    const struct {
        HWND focus;
        Key key;
        int runs;
    } cases[] = {
        {win.pathFieldA, {VK_RETURN, false, "Enter in field A"}, 1},
        {win.pathFieldB, {VK_RETURN, false, "Enter in field B"}, 1},
        {resultList, {VK_RETURN, false, "Enter in the list"}, 0},
        {resultList, {VK_F5, false, "F5 in the list"}, 1},
        {win.pathFieldA, {VK_F5, false, "F5 in field A"}, 1},
    };
    for (const auto& press : cases) {
        launchCount = 0;
        SetFocus(press.focus);
        // The key counts as taken in every case, even for Enter in the list, which starts nothing.
        // The launch count and the state tell the cases apart, not the return value.
        EXPECT_TRUE(offerKey(press.focus, press.key.code)) << press.key.name;
        EXPECT_EQ(launchCount, press.runs) << press.key.name;
        EXPECT_EQ(app.control.state, press.runs ? Running : Idle) << press.key.name;
        // A second press during the job starts nothing.
        offerKey(GetFocus(), press.key.code);
        EXPECT_EQ(launchCount, press.runs) << press.key.name;
        // No worker ends the counted job, and without this the next case would begin in Running,
        // where its key starts nothing.
        showState(Idle);
    }
}

TEST_F(Keys, EscAbortsAJobAndDoesNothingOtherwise) {
    SetFocus(win.pathFieldA);
    // Esc is taken while idle too, but it must leave the state, the stop flag and the window as
    // they were.
    EXPECT_TRUE(offerKey(win.pathFieldA, VK_ESCAPE));
    EXPECT_EQ(app.control.state, Idle);
    EXPECT_EQ(app.control.stopRequested, 0u);
    EXPECT_TRUE(IsWindowVisible(mainWindow()));
    offerKey(win.pathFieldA, VK_RETURN);
    ASSERT_EQ(app.control.state, Running);
    // The key goes to whichever window has the focus by now, as starting the job may have moved
    // it. With no worker to act on the flag, Stopping stays in place long enough to be checked.
    EXPECT_TRUE(offerKey(GetFocus(), VK_ESCAPE));
    EXPECT_EQ(app.control.state, Stopping);
    EXPECT_EQ(app.control.stopRequested, 1u);
    // No worker runs here to use up the request, so it is cleared by hand and can't stop a job of
    // a later test.
    app.control.stopRequested = 0;
}

TEST_F(Keys, F4AndCtrlMCycleTheModeWhileIdleOnly) {
    const Key keys[] = {{VK_F4, false, "F4"}, {'M', true, "Ctrl+M"}};
    for (const Key& key : keys) {
        SetFocus(win.pathFieldA);
        // The round starts and ends in File mode: File to Directory, to Quick Dir, and back to
        // File. The second key therefore finds the same start as the first, and the check during a
        // run expects File mode.
        for (uint32_t next : {DirectoryMode, QuickDirMode, FileMode}) {
            EXPECT_TRUE(offerKey(GetFocus(), key.code, false, key.control)) << key.name;
            EXPECT_EQ(app.compareMode, next) << key.name;
        }
        showState(Running);
        offerKey(GetFocus(), key.code, false, key.control);
        EXPECT_EQ(app.compareMode, FileMode) << key.name << " during a run";
        showState(Idle);
    }
    EXPECT_EQ(windowText(win.pathFieldA), "C:\\a") << "Ctrl+M is no character in the field";
}

TEST_F(Keys, F1OpensTheHelpPage) {
    SetFocus(win.pathFieldB);
    EXPECT_TRUE(offerKey(win.pathFieldB, VK_F1));
    // Compares the whole list, so a second opening would fail as well. The name is joined on
    // directly, which relies on programFolder ending in its separator.
    EXPECT_EQ(shellTargets,
              std::vector<std::string>{std::string(win.programFolder) + "ReadMe.htm"});
}

TEST_F(Keys, CtrlOChoosesForTheFieldThatHasTheFocus) {
    std::string picked = scratchFolder("keys") + "\\picked.txt";
    writeFile(picked, "x");
    for (HWND field : {win.pathFieldB, win.pathFieldA}) {
        setFieldText(PathAId, "kept");
        setFieldText(PathBId, "kept");
        SetFocus(field);
        {
            // The watch must exist before the key is offered: the dialog is modal, so offerKey
            // doesn't return until something has answered it. The title shows which field the
            // command chose for.
            DialogWatch watch("#32770", field == win.pathFieldA ? "Choose File A" : "Choose File B",
                              [&picked](HWND dialog) {
                                  // The name is sent, so it is in the dialog's file name box
                                  // before OK arrives. OK is posted, so this callback can return
                                  // without waiting for the dialog to close.
                                  SendMessageA(dialog, CDM_SETCONTROLTEXT, cmb13,
                                               reinterpret_cast<LPARAM>(picked.c_str()));
                                  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
                              });
            EXPECT_TRUE(offerKey(field, 'O', false, true));
            EXPECT_TRUE(watch.answered());
        }
        EXPECT_EQ(windowText(field), picked);
        EXPECT_EQ(windowText(field == win.pathFieldA ? win.pathFieldB : win.pathFieldA), "kept");
    }
}

// A job disables field A and hides field B; the window keeps the keys meanwhile, so Esc still
// aborts, and gives them back to field A at the end.
TEST_F(Keys, DuringAJobTheWindowKeepsTheKeysAndFieldAGetsThemBack) {
    // The two fields lose the focus in different ways, A by being disabled and B by being hidden,
    // yet both rounds must end in field A, even the one that began in B.
    for (HWND field : {win.pathFieldA, win.pathFieldB}) {
        SetFocus(field);
        offerKey(field, VK_F5);
        refreshControls(mainWindow()); // as the worker does once it runs
        EXPECT_EQ(GetFocus(), mainWindow());
        EXPECT_TRUE(offerKey(mainWindow(), VK_ESCAPE));
        EXPECT_EQ(app.control.state, Stopping);
        app.control.stopRequested = 0;
        // Set directly rather than through showState, so that the refreshControls call below is
        // what has to bring the focus back.
        app.control.state = Idle;
        refreshControls(mainWindow()); // the worker's end
        EXPECT_EQ(GetFocus(), win.pathFieldA);
    }
}

// A path far longer than the field is wide, typed key by key, arrives whole.
TEST_F(Keys, AFieldTakesATypedPathLongerThanItIsWide) {
    setFieldText(PathAId, "");
    std::string path = "C:\\";
    while (path.size() < 400) path += "a long folder name\\";
    // Each character goes straight to the field as its own message. The path comes to 402
    // characters: 3 for the drive, then 21 names of 19 with their backslashes. An edit control
    // that doesn't scroll sideways would refuse characters once its width was full.
    for (char character : path) SendMessageA(win.pathFieldA, WM_CHAR, WPARAM(character), 1);
    EXPECT_EQ(windowText(win.pathFieldA), path);
}

// Alt with the underlined letter, as the dialog keyboard handling of the loop's key step takes
// it: the check box toggles, the threshold's label hands the focus to its box.
TEST_F(Keys, AltKeysReachTheFolderOptions) {
    // The check box and the threshold belong to the folder modes, so their letters are tried
    // there.
    useMode(DirectoryMode);
    SetFocus(win.pathFieldA);
    auto altKey = [](WPARAM letter) {
        MSG message = {};
        message.hwnd = GetFocus();
        message.message = WM_SYSCHAR;
        message.wParam = letter;
        message.lParam = 1 | (1 << 29); // one stroke, Alt held
        return takeKey(&message);
    };
    // Read first, so the test holds whether the box starts checked or not, and the same value is
    // put back at the end.
    const LRESULT before = SendMessageA(win.subfoldersBox, BM_GETCHECK, 0, 0);
    EXPECT_TRUE(altKey('s'));
    EXPECT_NE(SendMessageA(win.subfoldersBox, BM_GETCHECK, 0, 0), before);
    EXPECT_TRUE(altKey('t'));
    EXPECT_EQ(GetFocus(), win.thresholdField);
    SendMessageA(win.subfoldersBox, BM_SETCHECK, WPARAM(before), 0);
    for (int id : {SubfoldersId, ThresholdId}) {
        std::string tip = tipText(GetDlgItem(mainWindow(), id));
        EXPECT_NE(tip.find(id == SubfoldersId ? "(Alt+S)" : "(Alt+T)"), std::string::npos) << tip;
    }
}

// Once a run has rows, the keys go to them, and the list shows which row has the focus.
TEST_F(Keys, AfterARunTheKeysGoToItsRowsWhichShowTheirFocus) {
    // This test needs rows from a real comparison, so the counting launcher of SetUp is taken out
    // again.
    appLayer.launchWorker = keptLauncher;
    std::string folder = scratchFolder("keys-rows");
    // The two texts differ in their last byte alone, at offset 21. That gives at least one row for
    // the difference besides the closing End row.
    writeFile(folder + "\\a", "the same start, then A");
    writeFile(folder + "\\b", "the same start, then B");
    SetFocus(win.pathFieldA);
    std::vector<ListRow> rows = runThroughWindow(FileMode, folder + "\\a", folder + "\\b");
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(GetFocus(), resultList);
    // The search starts before the first row and gives -1 when no row has the focus, so 0 or more
    // means that one has.
    EXPECT_GE(SendMessageA(resultList, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), 0);
    EXPECT_TRUE(GetWindowLongA(resultList, GWL_STYLE) & LVS_SHOWSELALWAYS)
        << "the selection shows while a field has the focus";
}

} // namespace
