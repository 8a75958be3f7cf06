// Panel commands on the real main window: what a release of the left button does on the lit
// element, in the click order; starting and aborting runs of the real engine; the mode cycle.
#include <gtest/gtest.h>

#include <windows.h>
#include <commdlg.h>
#include <dlgs.h>

#include <atomic>
#include <cstring>
#include <filesystem>

#include "panel_support.h"

#include "about/about_win.h"
#include "app/state.h"
#include "app/layer_win.h"
#include "app/window_state_win.h"
#include "compare/engine.h"
#include "files/files.h"
#include "results/rows_win.h"
#include "compare/engine.h"
#include "twins/search.h"
#include "app/commands_win.h"
#include "app/job_face_win.h"

namespace {

// Pixels that light each element at a client width of 500.
constexpr POINT OverAbout = {460, 10}, OverHelp = {460, 30}, OverChooseA = {460, 80},
                OverChooseB = {460, 100}, OverSwitch = {30, 20}, OverStart = {350, 20};

void moveOver(POINT place) {
    movePointer(place.x, place.y);
}

// Every target the shell is asked to open.
std::vector<std::string> shellTargets;
void recordShellTarget(const char* target, const char*) {
    shellTargets.emplace_back(target);
}

// Worker starts, as the launcher sees them; none starts a thread.
struct Launches {
    std::vector<uint32_t (*)(const ::Job&)> entries;
    bool succeed = true;
} launches;
bool recordLaunch(uint32_t (*entry)(const ::Job&), HWND) {
    launches.entries.push_back(entry);
    return launches.succeed;
}

int listRowCount() {
    return int(SendMessageA(resultList, LVM_GETITEMCOUNT, 0, 0));
}

// Whether the progress timer is running; finding out stops it.
bool stopProgressTimer() {
    return KillTimer(mainWindow(), ProgressTimer);
}

class PanelCommands : public testing::Test {
  protected:
    void SetUp() override {
        settlePanel();
        setFieldText(PathAId, "");
        setFieldText(PathBId, "");
        shellTargets.clear();
        launches = {};
        uiLayer.openInShell = recordShellTarget;
        folder = scratchFolder("commands");
    }
    void TearDown() override {
        if (appLayer.launchWorker == recordLaunch) showState(Idle); // no worker will end the job
        // The open-file dialog takes the process's current folder along; give the scratch folder
        // back so that the next test can clear it.
        SetCurrentDirectoryA(std::filesystem::temp_directory_path().string().c_str());
        waitForIdle();
        pumpMessages(250); // the last tick brings back the Idle face and stops the timer
        appLayer.launchWorker = keptLauncher;
        uiLayer.openInShell = keptShell;
        useMode(FileMode);
        darkenPanel();
    }
    // Runs go to `recordLaunch` instead of a thread.
    void fakeLaunches() { appLayer.launchWorker = recordLaunch; }
    std::string at(const std::string& name) const { return folder + "\\" + name; }

    std::string folder;
    bool (*keptLauncher)(uint32_t (*)(const ::Job&), HWND) = appLayer.launchWorker;
    void (*keptShell)(const char*, const char*) = uiLayer.openInShell;
};

// The button must go down and come up on the same element; a press that moved away, a release
// with no press of its own (the press closed a dialog), and a release beyond the window do nothing.
TEST_F(PanelCommands, AClickActsOnlyWhenPressAndReleaseFallOnTheSameElement) {
    fakeLaunches();
    setFieldText(PathAId, at("a"));
    setFieldText(PathBId, at("b"));
    const struct {
        const char* name;
        POINT press, release; // a press at x -1 is no press at all
    } cases[] = {
        {"press on Start, release over empty space", OverStart, {200, 60}},
        {"press on Start, release on Help", OverStart, OverHelp},
        {"press over empty space, release on Start", {200, 60}, OverStart},
        {"a release on Start with no press", {-1, 0}, OverStart},
        {"press on Start, release left of the window", OverStart, {-20, 20}},
    };
    for (const auto& click : cases) {
        if (click.press.x >= 0) {
            moveOver(click.press);
            pressButton();
            EXPECT_EQ(GetCapture(), click.press.x == OverStart.x ? mainWindow() : nullptr)
                << click.name;
        }
        moveOver(click.release);
        releaseButton();
        EXPECT_EQ(GetCapture(), nullptr) << click.name;
        EXPECT_TRUE(launches.entries.empty()) << click.name;
        EXPECT_TRUE(shellTargets.empty()) << click.name;
        darkenPanel();
    }
    clickAt(OverStart.x, OverStart.y);
    EXPECT_EQ(launches.entries.size(), 1u) << "a whole click on Start starts";
}

// Seen: a release on Start opened the open-file dialog, the lower Choose still lit; after a mode
// switch a click on Start moved the switch again. Whatever else is lit, the click's element acts.
TEST_F(PanelCommands, AnElementLeftLitDoesNotTakeTheClickOfAnother) {
    fakeLaunches();
    setFieldText(PathAId, at("a"));
    setFieldText(PathBId, at("b"));
    {
        DialogWatch noDialog("#32770", nullptr,
                             [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
        moveOver(OverChooseB); // then straight onto a field, and from there onto Start
        clickAt(OverStart.x, OverStart.y);
        EXPECT_EQ(litElements(), "ChooseB+Start");
        pumpMessages(300);
        EXPECT_FALSE(noDialog.answered()) << "the open-file dialog came up";
    }
    ASSERT_EQ(launches.entries.size(), 1u);
    showState(Idle);
    darkenPanel();

    // The switch clicked, then Start clicked twice: a job starts and is asked to stop, and the
    // mode moves once.
    clickAt(OverSwitch.x, OverSwitch.y);
    EXPECT_EQ(app.compareMode, DirectoryMode);
    setFieldText(PathAId, folder); // the folder modes have a path of their own
    clickAt(OverStart.x, OverStart.y);
    EXPECT_EQ(app.compareMode, DirectoryMode);
    EXPECT_EQ(launches.entries.size(), 2u);
    clickAt(OverStart.x, OverStart.y);
    EXPECT_EQ(app.compareMode, DirectoryMode);
    EXPECT_EQ(app.control.state, Stopping);
    EXPECT_EQ(launches.entries.size(), 2u);
}

// Seen: the lower Choose wrote the chosen file into the upper field, both having been lit.
TEST_F(PanelCommands, TheChosenFileGoesToTheFieldOfTheButtonClicked) {
    std::string picked = at("picked.txt");
    writeFile(picked, "x");
    const struct {
        POINT litFirst, clicked;
        const char* title;
        bool intoA;
    } cases[] = {
        {OverChooseA, OverChooseB, "Choose File B", false},
        {OverChooseB, OverChooseA, "Choose File A", true},
    };
    for (const auto& choice : cases) {
        setFieldText(PathAId, at("kept A"));
        setFieldText(PathBId, at("kept B"));
        DialogWatch watch("#32770", choice.title, [&picked](HWND dialog) {
            SendMessageA(dialog, CDM_SETCONTROLTEXT, cmb13,
                         reinterpret_cast<LPARAM>(picked.c_str()));
            PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        });
        moveOver(choice.litFirst);
        clickAt(choice.clicked.x, choice.clicked.y);
        EXPECT_TRUE(watch.answered()) << choice.title;
        EXPECT_EQ(windowText(win.pathFieldA), choice.intoA ? picked : at("kept A"));
        EXPECT_EQ(windowText(win.pathFieldB), choice.intoA ? at("kept B") : picked);
        EXPECT_EQ(litElements(), "") << "the dialog took the pointer";
    }
}

// Seen: About, closed with Enter, stayed lit, and a click on Help 22 pixels below opened it again;
// a double-click on a file in the Choose dialog opened the dialog again with its second release.
TEST_F(PanelCommands, WhatADialogLeftLitDoesNotActAfterItReturns) {
    {
        DialogWatch about("#32770", nullptr,
                          [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDOK, 0); });
        clickAt(OverAbout.x, OverAbout.y);
        EXPECT_TRUE(about.answered());
    }
    EXPECT_EQ(litElements(), "");
    {
        DialogWatch secondAbout("#32770", nullptr,
                                [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDOK, 0); });
        clickAt(OverAbout.x, OverAbout.y + 22);
        pumpMessages(300);
        EXPECT_FALSE(secondAbout.answered()) << "About opened again";
    }
    EXPECT_EQ(shellTargets,
              std::vector<std::string>{std::string(win.programFolder) + "ReadMe.htm"});
    darkenPanel();

    setFieldText(PathAId, at("nothing here"));
    {
        DialogWatch choose("#32770", "Choose File A",
                           [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
        clickAt(OverChooseA.x, OverChooseA.y);
        EXPECT_TRUE(choose.answered());
    }
    DialogWatch again("#32770", nullptr,
                      [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
    releaseButton(); // the double-click's last release, after its press closed the dialog
    pumpMessages(300);
    EXPECT_FALSE(again.answered()) << "the dialog opened again";
}

// Seen: a release on the "Abort" still on screen just after a job ended started a new job.
TEST_F(PanelCommands, AReleaseOnTheAbortStillShownNeverStartsAJob) {
    fakeLaunches();
    setFieldText(PathAId, at("a"));
    setFieldText(PathBId, at("b"));
    clickAt(OverStart.x, OverStart.y);
    ASSERT_EQ(launches.entries.size(), 1u);
    EXPECT_EQ(panel.jobFaceShown, 1u) << "Abort shows as soon as the run starts";
    app.control.state = Idle; // the worker has ended; the window has not yet shown it
    clickAt(OverStart.x, OverStart.y);
    EXPECT_EQ(launches.entries.size(), 1u);
    EXPECT_EQ(app.control.state, Idle);
    EXPECT_EQ(app.control.stopRequested, 0u);
    showJobFace(mainWindow());
    clickAt(OverStart.x, OverStart.y);
    EXPECT_EQ(launches.entries.size(), 2u) << "once Start shows, it starts";
}

// The worker's end repaints the panel itself: no timer tick is needed for Start to come back.
TEST_F(PanelCommands, TheEndOfAJobShowsTheIdleFaceAtOnce) {
    writeFile(at("a.bin"), "0123456789");
    writeFile(at("b.bin"), "0123X56789");
    setFieldText(PathAId, at("a.bin"));
    setFieldText(PathBId, at("b.bin"));
    clickAt(OverStart.x, OverStart.y);
    KillTimer(mainWindow(), ProgressTimer);
    EXPECT_TRUE(pumpUntil([] { return app.control.state == Idle && !panel.jobFaceShown; }, 10000));
    RECT pending = {};
    EXPECT_FALSE(GetUpdateRect(mainWindow(), &pending, FALSE)) << "painted, not only asked for";
}

// The real pointer, moved on the screen: from Start straight onto field A, where the main window
// gets no move of its own. Start goes dark all the same.
TEST_F(PanelCommands, LitElementsGoDarkWhenThePointerLeavesForAField) {
    HWND window = mainWindow();
    SetForegroundWindow(window);
    POINT start = OverStart;
    ClientToScreen(window, &start);
    SetCursorPos(start.x, start.y);
    ASSERT_TRUE(pumpUntil([] { return panel.hotStart == 1; }, 10000));
    RECT field = childPlace(win.pathFieldA);
    POINT inField = {field.left + 20, field.top + 8};
    ClientToScreen(window, &inField);
    SetCursorPos(inField.x, inField.y);
    EXPECT_TRUE(pumpUntil([] { return litElements().empty(); }, 10000)) << litElements();
}

TEST_F(PanelCommands, TheSwitchStepsThroughTheModesWithTheirColumnsFieldsAndTips) {
    const std::vector<std::string> fileColumns = {"Position", "Length", "Details"};
    const std::vector<std::string> folderColumns = {"File A", "File B", "%", "Set", "Size"};
    const struct {
        uint32_t mode;
        const std::vector<std::string>* columns;
        bool fieldB;
        const char* tipA;
    } steps[] = {
        {DirectoryMode, &folderColumns, false,
         "The folder to search for twins (Ctrl+O chooses one, Enter starts)"},
        {QuickDirMode, &folderColumns, false,
         "The folder to search for twins (Ctrl+O chooses one, Enter starts)"},
        {FileMode, &fileColumns, true,
         "File A: the first file to compare (Ctrl+O chooses one, Enter starts)"},
    };
    setFieldText(PathBId, "kept");
    HWND fieldA = GetDlgItem(mainWindow(), PathAId), fieldB = GetDlgItem(mainWindow(), PathBId);
    for (const auto& step : steps) {
        addListRow("a row of the last mode");
        ValidateRect(mainWindow(), nullptr);
        clickAt(OverSwitch.x, OverSwitch.y);
        EXPECT_EQ(app.compareMode, step.mode);
        EXPECT_EQ(columnTitles(), *step.columns) << step.mode;
        EXPECT_EQ(listRowCount(), 0) << step.mode;
        EXPECT_EQ(IsWindowVisible(fieldB) != 0, step.fieldB) << step.mode;
        EXPECT_EQ(IsWindowEnabled(fieldB) != 0, step.fieldB) << step.mode;
        EXPECT_TRUE(IsWindowEnabled(fieldA));
        EXPECT_EQ(tipText(fieldA), step.tipA);
        EXPECT_EQ(tipText(fieldB),
                  "File B: the file to compare with File A (Ctrl+O chooses one, Enter starts)");
        RECT repaint = {};
        GetUpdateRect(mainWindow(), &repaint, FALSE);
        EXPECT_EQ(repaint.bottom, 120) << "the whole panel, for the new mode";
        EXPECT_EQ(repaint.right, 500);
    }
    EXPECT_EQ(windowText(fieldB), "kept");
    // During a job the switch does nothing, even if it was left lit.
    moveOver(OverSwitch);
    showState(Running);
    clickAt(OverSwitch.x, OverSwitch.y);
    showState(Idle);
    EXPECT_EQ(app.compareMode, FileMode);
}

// Each word of the switch is a click target: a click on it switches to its mode at once, and
// during a run it does nothing.
TEST_F(PanelCommands, EachWordOfTheSwitchSwitchesToItsMode) {
    const struct {
        POINT at; // inside the word, clear of the switch
        uint32_t mode;
    } words[] = {
        {{55, 12}, DirectoryMode}, {{60, 42}, QuickDirMode}, {{8, 12}, FileMode},
        {{110, 42}, QuickDirMode}, {{4, 18}, FileMode},
    };
    for (const auto& word : words) {
        clickAt(word.at.x, word.at.y);
        EXPECT_EQ(app.compareMode, word.mode) << word.at.x << "," << word.at.y;
        EXPECT_EQ(bool(IsWindowVisible(win.pathFieldB)), word.mode == FileMode);
    }
    showState(Running);
    clickAt(55, 12);
    EXPECT_EQ(app.compareMode, FileMode) << "no mode change during a run";
    showState(Idle);
}

TEST_F(PanelCommands, StartWithAnEmptyFieldKeepsTheRowsAndSaysWhichPathIsNeeded) {
    fakeLaunches();
    const struct {
        uint32_t mode;
        const char *fieldA, *fieldB;
        int emptyField;
        const char* named; // what the message asks for
    } cases[] = {
        {FileMode, "", "", PathAId, "File A"},
        {FileMode, "C:\\a", "", PathBId, "File B"},
        {FileMode, "", "C:\\b", PathAId, "File A"},
        {DirectoryMode, "", "C:\\b", PathAId, "the folder to search"},
        {QuickDirMode, "", "", PathAId, "the folder to search"},
    };
    for (const auto& start : cases) {
        useMode(start.mode);
        setFieldText(PathAId, start.fieldA);
        setFieldText(PathBId, start.fieldB);
        addListRow("old");
        std::string told;
        {
            DialogWatch watch("#32770", "Pairmark", [&](HWND box) {
                told = messageBoxText(box);
                PostMessageA(box, WM_COMMAND, IDOK, 0);
            });
            clickAt(OverStart.x, OverStart.y);
            EXPECT_TRUE(watch.answered());
        }
        EXPECT_NE(told.find(start.named), std::string::npos) << told;
        EXPECT_EQ(listRowCount(), 1) << "the rows stay";
        EXPECT_EQ(GetFocus(), GetDlgItem(mainWindow(), start.emptyField));
        EXPECT_EQ(app.control.state, Idle);
        EXPECT_TRUE(launches.entries.empty());
        EXPECT_FALSE(stopProgressTimer());
        darkenPanel();
    }
}

TEST_F(PanelCommands, StartReadsTheFieldsAndStartsTheWorkerOfTheMode) {
    fakeLaunches();
    const struct {
        uint32_t mode;
        uint32_t (*entry)(const ::Job&);
        const char* pathB; // what pathB holds afterwards
        uint32_t threshold;
    } cases[] = {
        {FileMode, compareFiles, "C:\\field B", 7},
        {DirectoryMode, searchFolder, "left alone", 95},
        {QuickDirMode, searchFolder, "left alone", 95},
    };
    for (const auto& start : cases) {
        useMode(start.mode);
        setFieldText(PathAId, "C:\\field A");
        setFieldText(PathBId, "C:\\field B");
        strcpy(app.request.pathB, "left alone");
        app.request.threshold = 7;
        app.control.progressPercent = 55;
        app.control.stopRequested = 1; // left from an earlier run that ended before it saw it
        launches.entries.clear();
        addListRow("old");
        clickAt(OverStart.x, OverStart.y);
        ASSERT_EQ(launches.entries.size(), 1u);
        EXPECT_EQ(launches.entries[0], start.entry);
        EXPECT_EQ(app.control.state, Running);
        EXPECT_EQ(app.control.progressPercent, 0u);
        EXPECT_EQ(app.control.stopRequested, 0u) << "an abort never carries into the next run";
        EXPECT_EQ(app.request.threshold, start.threshold);
        EXPECT_STREQ(app.request.pathA, "C:\\field A");
        EXPECT_STREQ(app.request.pathB, start.pathB);
        EXPECT_EQ(listRowCount(), 0);
        // The timer ticks while the job goes, and stops at the first tick that finds Idle.
        pumpMessages(250);
        EXPECT_EQ(app.control.state, Running);
        app.control.state = Idle;
        pumpMessages(250);
        EXPECT_FALSE(stopProgressTimer());
        darkenPanel();
    }
}

TEST_F(PanelCommands, AbortAnswersInEveryJobStateButMovesOnlyRunningToStopping) {
    fakeLaunches();
    const struct {
        JobState before, after;
    } cases[] = {
        {Running, Stopping},
        {Stopping, Stopping}, // between two pairs of a search, or the end of the data reached
        {Fault, Fault},
        {OpenError, OpenError},
    };
    for (const auto& abort : cases) {
        showState(abort.before);
        app.control.stopRequested = 0;
        clickAt(OverStart.x, OverStart.y);
        EXPECT_EQ(app.control.state, abort.after) << abort.before;
        EXPECT_EQ(app.control.stopRequested, 1u) << abort.before;
    }
    app.control.state = Idle;
    app.control.stopRequested = 0;
    EXPECT_TRUE(launches.entries.empty());
}

TEST_F(PanelCommands, AWorkerThatCannotStartLeavesTheProgramIdleAndSaysSo) {
    fakeLaunches();
    launches.succeed = false;
    setFieldText(PathAId, "C:\\a");
    setFieldText(PathBId, "C:\\b");
    std::string caption, text;
    {
        DialogWatch watch("#32770", "Pairmark", [&](HWND box) {
            char title[64] = {};
            GetWindowTextA(box, title, sizeof title);
            caption = title;
            text = messageBoxText(box);
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        });
        clickAt(OverStart.x, OverStart.y);
        EXPECT_TRUE(watch.answered());
    }
    EXPECT_EQ(caption, "Pairmark");
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(app.control.state, Idle);
    EXPECT_FALSE(stopProgressTimer());
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(mainWindow(), PathAId)));
}

TEST_F(PanelCommands, HelpOpensThePageBesideTheProgramWhileIdleOnly) {
    clickAt(OverHelp.x, OverHelp.y);
    EXPECT_EQ(shellTargets,
              std::vector<std::string>{std::string(win.programFolder) + "ReadMe.htm"});
    darkenPanel();
    showState(Running);
    clickAt(OverHelp.x, OverHelp.y);
    showState(Idle);
    EXPECT_EQ(shellTargets.size(), 1u) << "Help does not light during a run";
}

TEST_F(PanelCommands, ANarrowWindowDrawsNoPanelButItsCommandsStillAct) {
    tellClientSize(180, 300); // the column is at x 123..175
    clickAt(150, 30);
    EXPECT_EQ(shellTargets.size(), 1u);
    darkenPanel();
    bool aboutShown = false;
    {
        DialogWatch watch("#32770", nullptr, [&](HWND about) {
            aboutShown = aboutIsOpen();
            PostMessageA(about, WM_COMMAND, IDOK, 0);
        });
        clickAt(150, 10);
        EXPECT_TRUE(watch.answered());
    }
    EXPECT_TRUE(aboutShown);
}

// Two files that differ in one byte at every `gap`, `size` bytes each.
void writePair(const std::string& a, const std::string& b, size_t size, size_t gap) {
    std::string bytes(size, 'x');
    writeFile(a, bytes);
    for (size_t place = gap / 2; place < size; place += gap) bytes[place] = 'y';
    writeFile(b, bytes);
}

TEST_F(PanelCommands, AComparisonStartedWithStartEndsWithTheEnginesRowsAndTheIdleFace) {
    Pixels idleFace = capturePanel();
    writeFile(at("a.bin"), "0123456789");
    writeFile(at("b.bin"), "0123X56789");
    setFieldText(PathAId, at("a.bin"));
    setFieldText(PathBId, at("b.bin"));
    clickAt(OverStart.x, OverStart.y);
    darkenPanel();
    ASSERT_TRUE(waitForIdle());
    pumpMessages(250);
    EXPECT_EQ(listRows(), (std::vector<ListRow>{
                              {"Start", "", "Files are the same size"},
                              {"4", "1", "File A is \"4\", File B is \"X\""},
                              {"End", "", "Files have 90% in common"},
                          }));
    EXPECT_EQ(differingPixels(capturePanel(), idleFace, 0, 0, 500, 120), 0);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(mainWindow(), PathBId)));
    EXPECT_FALSE(stopProgressTimer());
}

TEST_F(PanelCommands, AFolderSearchStartedWithStartEndsWithTheTwinsAndTheIdleFace) {
    useMode(DirectoryMode);
    Pixels idleFace = capturePanel();
    writeFile(at("a"), std::string(1000, 'q'));
    writeFile(at("b"), std::string(1000, 'q'));
    writeFile(at("c"), std::string(1000, 'z'));
    setFieldText(PathAId, folder);
    clickAt(OverStart.x, OverStart.y);
    darkenPanel();
    ASSERT_TRUE(waitForIdle());
    pumpMessages(250);
    EXPECT_EQ(listRows(), (std::vector<ListRow>{
                              {at("a"), at("b"), "100"},
                              {"End", "3 files, 3.0 KB searched; 1 twins found",
                               "2 files in 1 set of copies; 1.0 KB in extra copies"},
                          }));
    EXPECT_EQ(differingPixels(capturePanel(), idleFace, 0, 0, 500, 120), 0);
}

// Holds the worker inside one call of the file layer, the first for which `when` holds (or, with
// `every`, each of them), until the test has pressed Abort: the press then lands at a known point
// of the job. The folder search calls the layer from several threads; only one of them is held.
struct WorkerPause {
    bool (*when)() = nullptr; // asked on the calling thread
    bool every = false;
    std::atomic<bool> armed{false};
    HANDLE reached = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE resume = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    void hold() {
        if (!armed || !when() || (!every && !armed.exchange(false))) return;
        SetEvent(reached);
        WaitForSingleObject(resume, 20000);
    }
} pause;

int64_t (*realReadBytes)(FileHandle, uint8_t*, uint32_t) = fileLayer.readBytes;
int64_t (*realReadAt)(FileHandle, uint64_t, uint8_t*, uint32_t) = fileLayer.readAt;
ListingStep (*realNextEntry)(ListingHandle, FolderEntry*) = fileLayer.nextEntry;
std::atomic<int> readsSoFar = 0;
thread_local uint32_t readCount = 0; // bytes asked for by this thread's read in hand
int64_t pausingReadBytes(FileHandle file, uint8_t* into, uint32_t count) {
    ++readsSoFar;
    readCount = count;
    pause.hold();
    return realReadBytes(file, into, count);
}
// A comparison's reads come from several threads: the pause is placed by offset instead.
thread_local uint64_t readOffset = 0; // where this thread's read in hand begins
int64_t pausingReadAt(FileHandle file, uint64_t offset, uint8_t* into, uint32_t count) {
    readOffset = offset;
    pause.hold();
    return realReadAt(file, offset, into, count);
}
ListingStep pausingNextEntry(ListingHandle listing, FolderEntry* entry) {
    pause.hold();
    return realNextEntry(listing, entry);
}

class PanelAbort : public PanelCommands {
  protected:
    void SetUp() override {
        PanelCommands::SetUp();
        readsSoFar = 0;
        pause.every = false;
        ResetEvent(pause.reached);
        ResetEvent(pause.resume);
        fileLayer.readBytes = pausingReadBytes;
        fileLayer.readAt = pausingReadAt;
        fileLayer.nextEntry = pausingNextEntry;
    }
    void TearDown() override {
        pause.armed = false;
        SetEvent(pause.resume);
        PanelCommands::TearDown();
        fileLayer.readBytes = realReadBytes;
        fileLayer.readAt = realReadAt;
        fileLayer.nextEntry = realNextEntry;
    }
    // Starts the run of the fields, waits until the worker is held (and `ready` holds), clicks
    // Abort (the pointer is still on it) and lets the worker go on; returns the job state the
    // click met.
    JobState abortWhen(
        bool (*when)(), bool (*ready)() = [] { return true; }) {
        pause.when = when;
        pause.armed = true;
        clickAt(OverStart.x, OverStart.y);
        bool held =
            pumpUntil([] { return WaitForSingleObject(pause.reached, 0) == WAIT_OBJECT_0; });
        EXPECT_TRUE(held);
        EXPECT_TRUE(pumpUntil(ready));
        JobState met = JobState(app.control.state.load());
        pressButton();
        releaseButton();
        SetEvent(pause.resume);
        EXPECT_TRUE(waitForIdle());
        // The worker clears the request as its very last step, after Idle.
        EXPECT_TRUE(pumpUntil([] { return app.control.stopRequested == 0; }));
        return met;
    }
};

TEST_F(PanelAbort, AbortInTheMiddleOfAComparisonEndsItAfterTheBlockInHand) {
    // A hundred passes of 100,000 bytes (1% each), a differing byte every 500,000. Every read from
    // the 31st pass on is held, whichever worker makes it, and the press comes once the job's
    // thread has taken the 30 passes before it, so it is waiting for the 31st.
    writePair(at("long-a.bin"), at("long-b.bin"), 10000000, 500000);
    setFieldText(PathAId, at("long-a.bin"));
    setFieldText(PathBId, at("long-b.bin"));
    pause.every = true;
    EXPECT_EQ(abortWhen([] { return readOffset >= 3000000; },
                        [] { return app.control.progressPercent == 30; }),
              Running);
    std::vector<ListRow> rows = listRows();
    ASSERT_EQ(rows.size(), 1u + 6u + 1u) << "Start, the runs of 30 passes, the closing row";
    EXPECT_EQ(rows[6], (ListRow{"2750000", "1", "File A is \"x\", File B is \"y\""}));
    EXPECT_EQ(rows.back(), (ListRow{"Aborted", "", "Files have 99% in common"}));

    // The next job is not stopped by the last one's request.
    fileLayer.readAt = realReadAt;
    darkenPanel();
    clickAt(OverStart.x, OverStart.y);
    ASSERT_TRUE(waitForIdle());
    rows = listRows();
    EXPECT_EQ(rows.size(), 1u + 20u + 1u);
    EXPECT_EQ(rows.back()[0], "End");
}

TEST_F(PanelAbort, AbortDuringAPairOfAFolderSearchEndsTheSearchBeforeThatPair) {
    // Three files of three blocks that differ only in length; the press comes while a pair is
    // being read (its second read: the first is the 172,846 bytes that the 5% a pair of
    // 3,000,000 bytes may differ in, an eighth more and 4,096 make, as are the first bytes held
    // of each file; the second is twice that). Pairs are judged on several cores at once, so
    // others may be done or in hand: the rows end before the first pair the press cut, which is
    // not listed, since the bytes it did not read could differ anywhere.
    for (int extra : {0, 1, 2})
        writeFile(at(std::string(1, char('a' + extra))), std::string(3000000 + extra, 't'));
    useMode(DirectoryMode);
    setFieldText(PathAId, folder);
    EXPECT_EQ(abortWhen([] { return readCount == 2 * 172846; }), Running);
    std::vector<ListRow> rows = listRows();
    ASSERT_GE(rows.size(), 1u);
    ASSERT_LE(rows.size(), 3u);
    for (size_t row = 0; row + 1 < rows.size(); ++row) EXPECT_EQ(rows[row][2], "99");
    EXPECT_EQ(rows.back(), (ListRow{"Aborted",
                                    "3 files, 9.0 MB searched; " + std::to_string(rows.size() - 1) +
                                        " twins found",
                                    ""}));
}

TEST_F(PanelAbort, AbortWhileAFolderSearchListsTheFolderStopsItBeforeAnyPair) {
    for (const char* name : {"a", "b", "c", "d"}) writeFile(at(name), "same bytes");
    useMode(DirectoryMode);
    setFieldText(PathAId, folder);
    EXPECT_EQ(abortWhen([] { return true; }), Running); // at the listing's first next entry
    EXPECT_EQ(listRows(),
              (std::vector<ListRow>{{"Aborted", "4 files, 40 bytes searched; 0 twins found", ""}}));
}

} // namespace
