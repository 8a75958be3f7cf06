// The inputs stay untouched: after every kind of job, through the window and through the console
// companion, every file read has its bytes and last write time as before, and nothing was made
// in the fixture or beside the program (the data folder was made at start-up, before any job).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "panel_support.h"
#include "window_runs.h"

#include "app/state.h"
#include "app/window_state_win.h"
#include "results/rows_win.h"

namespace fs = std::filesystem;

namespace {

fs::path programFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return fs::path(path).parent_path();
}

// The names directly in `folder`.
std::set<fs::path> namesIn(const fs::path& folder) {
    std::set<fs::path> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

// Runs the built console companion with `arguments` and returns its exit status, or -1.
int runCompanion(const std::string& arguments) {
    std::string program = (programFolder().parent_path() / "pairmark-cli.exe").string();
    std::string line = "\"" + program + "\" " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES; // its rows go nowhere: only the files matter here
    PROCESS_INFORMATION started = {};
    if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &started))
        return -1;
    DWORD status = DWORD(-1);
    if (WaitForSingleObject(started.hProcess, 30000) == WAIT_OBJECT_0)
        GetExitCodeProcess(started.hProcess, &status);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return int(status);
}

// A double-click on `row`: the row takes the focus, then the list tells the window.
LRESULT doubleClickRow(int row) {
    LVITEMA focus = {};
    focus.stateMask = focus.state = LVIS_FOCUSED | LVIS_SELECTED;
    SendMessageA(resultList, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&focus));
    NMITEMACTIVATE activation = {};
    activation.hdr.hwndFrom = resultList;
    activation.hdr.code = NM_DBLCLK;
    activation.iItem = row;
    return SendMessageA(mainWindow(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&activation));
}

class Untouched : public testing::Test {
  protected:
    void SetUp() override {
        mainWindow();
        setClientSize(500, 300);
        darkenPanel();
        writeFile(at("same-a"), "the same bytes");
        writeFile(at("same-b"), "the same bytes");
        writeFile(at("different-a"), std::string(2500000, 'x') + "tail one");
        writeFile(at("different-b"), std::string(2500000, 'y') + "tail two");
        writeFile(at("empty"), "");
        fs::create_directory(twins);
        for (const char* name : {"one", "two", "three"})
            writeFile(twins + "\\" + name, "twin bytes, a few of them");
        writeFile(twins + "\\other", "not the same at all, and longer");
    }
    void TearDown() override { restoreMainWindow(); }
    std::string at(const std::string& name) const { return folder + "\\" + name; }

    std::string folder = scratchFolder("untouched");
    std::string twins = folder + "\\twins";
};

TEST_F(Untouched, NoJobChangesOrMakesAnything) {
    TreeLook before = lookAtTree(folder);
    std::set<fs::path> besideProgram = namesIn(programFolder());
    // A write from now on stamps a time later than every time the fixture holds.
    fs::file_time_type newest = fs::file_time_type::min();
    for (const auto& [path, entry] : before) newest = std::max(newest, entry.written);
    ASSERT_TRUE(waitUntil([&] { return fs::file_time_type::clock::now() > newest; }));

    EXPECT_EQ(runThroughWindow(FileMode, at("same-a"), at("same-b")).back(),
              (ListRow{"End", "", "Same"}));
    EXPECT_EQ(runThroughWindow(FileMode, at("different-a"), at("different-b")).back(),
              (ListRow{"End", "", "Files have 0% in common"}));
    EXPECT_EQ(runThroughWindow(FileMode, at("empty"), at("same-a")).back(),
              (ListRow{"End", "", "Fault"}));
    EXPECT_EQ(runThroughWindow(FileMode, at("same-a"), at("missing")).back(),
              (ListRow{"End", "", "Error opening file B"}));
    const ListRow end = {"End", "4 files, 106 bytes searched; 3 twins found",
                         "3 files in 1 set of copies; 50 bytes in extra copies"};
    EXPECT_EQ(runThroughWindow(QuickDirMode, twins).back(), end);
    EXPECT_EQ(runThroughWindow(DirectoryMode, twins).back(), end);
    doubleClickRow(0);
    ASSERT_TRUE(waitForJobEnd());
    EXPECT_EQ(listRows().back(), (ListRow{"End", "", "Same"})) << "the drill-down ran";
    EXPECT_EQ(runCompanion("compare \"" + at("different-a") + "\" \"" + at("different-b") + "\""),
              1);
    EXPECT_EQ(runCompanion("twins \"" + twins + "\""), 1);
    EXPECT_EQ(runCompanion("twins --quick \"" + twins + "\""), 1);

    EXPECT_EQ(lookAtTree(folder), before) << "a file was changed, or one was made";
    EXPECT_EQ(namesIn(programFolder()), besideProgram) << "something was made beside the program";
    EXPECT_TRUE(fs::is_directory(win.dataFolder)) << "the data folder is the one thing made";
}

} // namespace
