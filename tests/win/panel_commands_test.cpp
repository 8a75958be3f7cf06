// Panel commands on the real main window: what a release of the left button does on the lit
// element, in the click order; starting and aborting runs of the real engine; the mode cycle.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>

#include "panel_support.h"

#include "about/about_win.h"
#include "app/state.h"
#include "app/window_state_win.h"
#include "compare/engine.h"
#include "compare/files.h"
#include "panel/panel_win.h"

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
    std::vector<uint32_t (*)(WindowHandle)> entries;
    bool succeed = true;
} launches;
bool recordLaunch(uint32_t (*entry)(WindowHandle), HWND) {
    launches.entries.push_back(entry);
    return launches.succeed;
}

int listRowCount() {
    return int(SendMessageA(win.resultList, LVM_GETITEMCOUNT, 0, 0));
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
        openInShell = recordShellTarget;
        folder = scratchFolder("commands");
    }
    void TearDown() override {
        // The open-file dialog takes the process's current folder along; give the scratch folder
        // back so that the next test can clear it.
        SetCurrentDirectoryA(std::filesystem::temp_directory_path().string().c_str());
        waitForIdle();
        pumpMessages(250); // the last tick brings back the Idle face and stops the timer
        launchWorker = keptLauncher;
        openInShell = keptShell;
        useMode(FileMode);
        darkenPanel();
    }
    // Runs go to `recordLaunch` instead of a thread.
    void fakeLaunches() { launchWorker = recordLaunch; }
    std::string at(const std::string& name) const { return folder + "\\" + name; }

    std::string folder;
    bool (*keptLauncher)(uint32_t (*)(WindowHandle), HWND) = launchWorker;
    void (*keptShell)(const char*, const char*) = openInShell;
};

TEST_F(PanelCommands, NothingActsOnAReleaseOverEmptySpaceOrAfterTheElementWentDark) {
    fakeLaunches();
    setFieldText(PathAId, at("a"));
    setFieldText(PathBId, at("b"));
    moveOver(OverStart);
    movePointer(200, 60);
    releaseButton();
    EXPECT_TRUE(launches.entries.empty());
    EXPECT_EQ(app.runState, Idle);
}

TEST_F(PanelCommands, TwoLitElementsActInTheClickOrder) {
    fakeLaunches();
    // The switch before Start: the mode changes and no run starts.
    setFieldText(PathAId, at("a"));
    setFieldText(PathBId, at("b"));
    moveOver(OverSwitch);
    moveOver(OverStart);
    releaseButton();
    EXPECT_EQ(app.compareMode, DirectoryMode);
    EXPECT_TRUE(launches.entries.empty());
    darkenPanel();
    useMode(FileMode);

    // Start before Help, and a release does not darken what it acted on.
    moveOver(OverHelp);
    moveOver(OverStart);
    releaseButton();
    EXPECT_EQ(launches.entries.size(), 1u);
    EXPECT_TRUE(shellTargets.empty());
    EXPECT_EQ(litElements(), "Help+Start");
    app.runState = Idle;
    darkenPanel();

    // About before Help.
    bool aboutShown = false;
    {
        DialogWatch watch("#32770", nullptr, [&](HWND about) {
            aboutShown = win.aboutOpen == 1;
            PostMessageA(about, WM_COMMAND, IDOK, 0);
        });
        moveOver(OverAbout);
        moveOver(OverHelp);
        releaseButton();
        EXPECT_TRUE(watch.answered());
    }
    EXPECT_TRUE(aboutShown);
    EXPECT_TRUE(shellTargets.empty());
    // With the About dialog already open, the same release goes on to Help.
    win.aboutOpen = 1;
    releaseButton();
    win.aboutOpen = 0;
    EXPECT_EQ(shellTargets,
              std::vector<std::string>{std::string(win.programFolder) + "ReadMe.htm"});
    darkenPanel();

    // Choose before the switch, and the first Choose button before the second.
    std::string picked = at("picked.txt");
    writeFile(picked, "x");
    strcpy(app.pathA, picked.c_str());
    {
        DialogWatch watch("#32770", "Pairmark 1.1",
                          [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDOK, 0); });
        moveOver(OverChooseB);
        moveOver(OverChooseA);
        moveOver(OverSwitch);
        releaseButton();
        EXPECT_TRUE(watch.answered());
    }
    EXPECT_EQ(app.compareMode, FileMode);
    EXPECT_EQ(windowText(GetDlgItem(mainWindow(), PathAId)), picked);
    EXPECT_EQ(windowText(GetDlgItem(mainWindow(), PathBId)), at("b"));
}

TEST_F(PanelCommands, TheSwitchStepsThroughTheModesWithTheirColumnsFieldsAndTips) {
    const std::vector<std::string> fileColumns = {"Position", "Length", "Details"};
    const std::vector<std::string> folderColumns = {"File A", "File B", "%"};
    const struct {
        uint32_t mode;
        const std::vector<std::string>* columns;
        bool fieldB;
        const char* tipA;
    } steps[] = {
        {DirectoryMode, &folderColumns, false, "Folder to check"},
        {QuickDirMode, &folderColumns, false, "Folder to check"},
        {FileMode, &fileColumns, true, "File to be compared"},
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
        EXPECT_EQ(tipText(fieldB), "File to be compared");
        RECT repaint = {};
        GetUpdateRect(mainWindow(), &repaint, FALSE);
        EXPECT_EQ(repaint.bottom, 120) << "the whole panel, for the new mode";
        EXPECT_EQ(repaint.right, 500);
    }
    EXPECT_EQ(windowText(fieldB), "kept");
    // During a run the switch does nothing, even if it was left lit.
    moveOver(OverSwitch);
    app.runState = Running;
    releaseButton();
    app.runState = Idle;
    EXPECT_EQ(app.compareMode, FileMode);
}

TEST_F(PanelCommands, StartWithAnEmptyFieldOnlyEmptiesTheList) {
    fakeLaunches();
    const struct {
        uint32_t mode;
        const char *fieldA, *fieldB;
    } cases[] = {
        {FileMode, "", ""},           {FileMode, "C:\\a", ""}, {FileMode, "", "C:\\b"},
        {DirectoryMode, "", "C:\\b"}, {QuickDirMode, "", ""},
    };
    for (const auto& start : cases) {
        useMode(start.mode);
        setFieldText(PathAId, start.fieldA);
        setFieldText(PathBId, start.fieldB);
        addListRow("old");
        clickAt(OverStart.x, OverStart.y);
        EXPECT_EQ(listRowCount(), 0);
        EXPECT_EQ(app.runState, Idle);
        EXPECT_TRUE(launches.entries.empty());
        EXPECT_FALSE(stopProgressTimer());
        darkenPanel();
    }
}

TEST_F(PanelCommands, StartReadsTheFieldsAndStartsTheWorkerOfTheMode) {
    fakeLaunches();
    const struct {
        uint32_t mode;
        uint32_t (*entry)(WindowHandle);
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
        strcpy(app.pathB, "left alone");
        app.similarityThreshold = 7;
        app.progressPercent = 55;
        app.abortRequested = 1; // left from an earlier run that ended before it saw it
        launches.entries.clear();
        addListRow("old");
        clickAt(OverStart.x, OverStart.y);
        ASSERT_EQ(launches.entries.size(), 1u);
        EXPECT_EQ(launches.entries[0], start.entry);
        EXPECT_EQ(app.runState, Running);
        EXPECT_EQ(app.progressPercent, 0u);
        EXPECT_EQ(app.abortRequested, 0u) << "an abort never carries into the next run";
        EXPECT_EQ(app.similarityThreshold, start.threshold);
        EXPECT_STREQ(app.pathA, "C:\\field A");
        EXPECT_STREQ(app.pathB, start.pathB);
        EXPECT_EQ(listRowCount(), 0);
        // The timer ticks while the run goes, and stops at the first tick that finds Idle.
        pumpMessages(250);
        EXPECT_EQ(app.runState, Running);
        app.runState = Idle;
        pumpMessages(250);
        EXPECT_FALSE(stopProgressTimer());
        darkenPanel();
    }
}

TEST_F(PanelCommands, AbortAnswersInEveryRunStateButMovesOnlyRunningToStopping) {
    fakeLaunches();
    const struct {
        RunState before, after;
    } cases[] = {
        {Running, Stopping},
        {Stopping, Stopping}, // between two pairs of a search, or the end of the data reached
        {Fault, Fault},
        {OpenError, OpenError},
    };
    for (const auto& abort : cases) {
        app.runState = abort.before;
        app.abortRequested = 0;
        clickAt(OverStart.x, OverStart.y);
        EXPECT_EQ(app.runState, abort.after) << abort.before;
        EXPECT_EQ(app.abortRequested, 1u) << abort.before;
    }
    app.runState = Idle;
    app.abortRequested = 0;
    EXPECT_TRUE(launches.entries.empty());
}

TEST_F(PanelCommands, AWorkerThatCannotStartLeavesTheProgramIdleAndSaysSo) {
    fakeLaunches();
    launches.succeed = false;
    setFieldText(PathAId, "C:\\a");
    setFieldText(PathBId, "C:\\b");
    std::string caption, text;
    {
        DialogWatch watch("#32770", "Pairmark.exe", [&](HWND box) {
            char title[64] = {};
            GetWindowTextA(box, title, sizeof title);
            caption = title;
            text = messageBoxText(box);
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        });
        clickAt(OverStart.x, OverStart.y);
        EXPECT_TRUE(watch.answered());
    }
    EXPECT_EQ(caption, "Pairmark.exe");
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(app.runState, Idle);
    EXPECT_FALSE(stopProgressTimer());
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(mainWindow(), PathAId)));
}

TEST_F(PanelCommands, HelpOpensThePageBesideTheProgramWhileIdleOnly) {
    clickAt(OverHelp.x, OverHelp.y);
    EXPECT_EQ(shellTargets,
              std::vector<std::string>{std::string(win.programFolder) + "ReadMe.htm"});
    darkenPanel();
    app.runState = Running;
    clickAt(OverHelp.x, OverHelp.y);
    app.runState = Idle;
    EXPECT_EQ(shellTargets.size(), 1u) << "Help does not light during a run";
}

TEST_F(PanelCommands, ANarrowWindowDrawsNoPanelButItsCommandsStillAct) {
    setClientSize(180, 300); // the column is at x 123..175
    clickAt(150, 30);
    EXPECT_EQ(shellTargets.size(), 1u);
    darkenPanel();
    bool aboutShown = false;
    {
        DialogWatch watch("#32770", nullptr, [&](HWND about) {
            aboutShown = win.aboutOpen == 1;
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

TEST_F(PanelCommands, AFileRunStartedWithStartEndsWithTheEnginesRowsAndTheIdleFace) {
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

TEST_F(PanelCommands, AFolderRunStartedWithStartEndsWithTheTwinsAndTheIdleFace) {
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
                              {"End", "1 twins found", ""},
                          }));
    EXPECT_EQ(differingPixels(capturePanel(), idleFace, 0, 0, 500, 120), 0);
}

// Holds the worker inside one call of the file layer, the first for which `when` holds, until the
// test has pressed Abort: the press then lands at a known point of the run.
struct WorkerPause {
    bool (*when)() = nullptr; // asked on the worker's thread
    std::atomic<bool> armed{false};
    HANDLE reached = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE resume = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    void hold() {
        if (!armed || !when()) return;
        armed = false;
        SetEvent(reached);
        WaitForSingleObject(resume, 20000);
    }
} pause;

int64_t (*realReadBytes)(FileHandle, uint8_t*, uint32_t) = fileLayer.readBytes;
bool (*realNextEntry)(ListingHandle, FolderEntry*) = fileLayer.nextEntry;
int readsSoFar = 0;
int blockReadsSoFar = 0; // reads into the comparison block of File A
int64_t pausingReadBytes(FileHandle file, uint8_t* into, uint32_t count) {
    ++readsSoFar;
    blockReadsSoFar += into == app.bufferA;
    pause.hold();
    return realReadBytes(file, into, count);
}
bool pausingNextEntry(ListingHandle listing, FolderEntry* entry) {
    pause.hold();
    return realNextEntry(listing, entry);
}

class PanelAbort : public PanelCommands {
  protected:
    void SetUp() override {
        PanelCommands::SetUp();
        readsSoFar = blockReadsSoFar = 0;
        ResetEvent(pause.reached);
        ResetEvent(pause.resume);
        fileLayer.readBytes = pausingReadBytes;
        fileLayer.nextEntry = pausingNextEntry;
    }
    void TearDown() override {
        pause.armed = false;
        SetEvent(pause.resume);
        PanelCommands::TearDown();
        fileLayer.readBytes = realReadBytes;
        fileLayer.nextEntry = realNextEntry;
    }
    // Starts the run of the fields, waits until the worker is held, presses Abort (Start is still
    // lit) and lets the worker go on; returns the run state the press met.
    RunState abortWhen(bool (*when)()) {
        pause.when = when;
        pause.armed = true;
        clickAt(OverStart.x, OverStart.y);
        bool held =
            pumpUntil([] { return WaitForSingleObject(pause.reached, 0) == WAIT_OBJECT_0; });
        EXPECT_TRUE(held);
        RunState met = RunState(app.runState.load());
        releaseButton();
        SetEvent(pause.resume);
        EXPECT_TRUE(waitForIdle());
        // The worker clears the request as its very last step, after Idle.
        EXPECT_TRUE(pumpUntil([] { return app.abortRequested == 0; }));
        return met;
    }
};

TEST_F(PanelAbort, AbortInTheMiddleOfAFileRunEndsItAfterTheBlockInHand) {
    // A hundred passes of 100,000 bytes (1% each), a differing byte every 500,000; the press
    // comes as the 31st pass is read.
    writePair(at("long-a.bin"), at("long-b.bin"), 10000000, 500000);
    setFieldText(PathAId, at("long-a.bin"));
    setFieldText(PathBId, at("long-b.bin"));
    EXPECT_EQ(abortWhen([] { return readsSoFar == 61; }), Running);
    std::vector<ListRow> rows = listRows();
    ASSERT_EQ(rows.size(), 1u + 6u + 1u) << "Start, the runs of 30 passes, the closing row";
    EXPECT_EQ(rows[6], (ListRow{"2750000", "1", "File A is \"x\", File B is \"y\""}));
    EXPECT_EQ(rows.back(), (ListRow{"Aborted", "", "Files have 99% in common"}));

    // The next run is not stopped by the last one's request.
    fileLayer.readBytes = realReadBytes;
    darkenPanel();
    clickAt(OverStart.x, OverStart.y);
    ASSERT_TRUE(waitForIdle());
    rows = listRows();
    EXPECT_EQ(rows.size(), 1u + 20u + 1u);
    EXPECT_EQ(rows.back()[0], "End");
}

TEST_F(PanelAbort, AbortDuringAPairOfAFolderSearchEndsTheSearchAfterThatPair) {
    // Three files of three blocks that differ only in length; the press comes while the first
    // pair is being read. That pair, compared as far as the block in hand, is still a twin.
    for (int extra : {0, 1, 2})
        writeFile(at(std::string(1, char('a' + extra))), std::string(3000000 + extra, 't'));
    useMode(DirectoryMode);
    setFieldText(PathAId, folder);
    EXPECT_EQ(abortWhen([] { return blockReadsSoFar == 1; }), Running);
    std::vector<ListRow> rows = listRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][2], "99");
    EXPECT_EQ(rows[1], (ListRow{"Aborted", "1 twins found", ""}));
}

TEST_F(PanelAbort, AbortWhileAFolderSearchListsTheFolderStopsItBeforeAnyPair) {
    for (const char* name : {"a", "b", "c", "d"}) writeFile(at(name), "same bytes");
    useMode(DirectoryMode);
    setFieldText(PathAId, folder);
    EXPECT_EQ(abortWhen([] { return true; }), Running); // at the listing's first next entry
    EXPECT_EQ(listRows(), (std::vector<ListRow>{{"Aborted", "0 twins found", ""}}));
}

} // namespace
