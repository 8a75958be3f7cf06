// Runs of the engine on the real main window: the rows the report list shows, files that other
// programs hold open, and inputs left exactly as they were.
#include <gtest/gtest.h>

#include "harness.h"
#include "panel_support.h"
#include "window_runs.h"

#include <winioctl.h>

#include <filesystem>

#include "app/modes_win.h"
#include "app/state.h"
#include "app/window_state_win.h"
#include "base/text.h"
#include "app/workers_win.h"
#include "results/rows_win.h"
#include "compare/engine.h"
#include "twins/search.h"

namespace {

// What a file looks like from outside: its bytes and its last write time.
struct Snapshot {
    std::string bytes;
    FILETIME written;
    bool operator==(const Snapshot& other) const {
        return bytes == other.bytes && CompareFileTime(&written, &other.written) == 0;
    }
};

std::string readBytes(const std::string& path) {
    std::string bytes;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    char block[4096];
    DWORD arrived = 0;
    while (ReadFile(file, block, sizeof block, &arrived, nullptr) && arrived)
        bytes.append(block, arrived);
    CloseHandle(file);
    return bytes;
}

Snapshot snapshot(const std::string& path) {
    Snapshot taken = {readBytes(path), {}};
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        taken.written = data.ftLastWriteTime;
    return taken;
}

// The names the search pairs, in the order the platform lists them.
std::vector<std::string> listedFiles(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE listing = FindFirstFileA((folder + "\\*.*").c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE) return names;
    do
        if (found.nFileSizeLow != 0) names.push_back(found.cFileName);
    while (FindNextFileA(listing, &found));
    FindClose(listing);
    return names;
}

class EngineWindow : public testing::Test {
  protected:
    void SetUp() override { restoreMainWindow(); }
    void TearDown() override { restoreMainWindow(); }

    // Sets up the job as the Start command does and waits for the worker to end it.
    void run(CompareMode mode, const std::string& pathA, const std::string& pathB = "") {
        if (mode != app.compareMode) {
            app.compareMode = mode;
            setupResultColumns(mainWindow());
        }
        copyText(pathA.c_str(), app.request.pathA);
        copyText(pathB.c_str(), app.request.pathB);
        app.request.threshold = 95;
        app.control.progressPercent = 0;
        app.control.stopRequested = 0;
        app.control.state = Running;
        ASSERT_TRUE(startWorker(mode == FileMode ? compareFiles : searchFolder, mainWindow()));
        ASSERT_TRUE(waitForIdle());
    }
    std::string folder = scratchFolder("engine-window");
};

TEST_F(EngineWindow, AComparisonFillsTheListAndLeavesTheFilesAlone) {
    std::string a = folder + "\\a.txt", b = folder + "\\b.txt";
    writeFile(a, "hello world\n");
    writeFile(b, "hellX wOrld\r");
    Snapshot beforeA = snapshot(a), beforeB = snapshot(b);
    run(FileMode, a, b);
    EXPECT_EQ(listRows(), (std::vector<ListRow>{{"Start", "", "Files are the same size"},
                                                {"4", "1", "File A is \"o\", File B is \"X\""},
                                                {"7", "1", "File A is \"o\", File B is \"O\""},
                                                {"11", "1", "File A is 0Ah, File B is 0Dh"},
                                                {"End", "", "Files have 75% in common"}}));
    EXPECT_EQ(app.control.progressPercent.load(), 100u);
    EXPECT_TRUE(snapshot(a) == beforeA);
    EXPECT_TRUE(snapshot(b) == beforeB);
}

TEST_F(EngineWindow, ADirectorySearchListsTheTwinsAndLeavesTheFilesAlone) {
    for (const char* name : {"one", "two"}) writeFile(folder + "\\" + name, "twin bytes");
    writeFile(folder + "\\three", "not a twin at all");
    std::vector<std::string> twins;
    for (const std::string& name : listedFiles(folder))
        if (name != "three") twins.push_back(folder + "\\" + name);
    std::vector<Snapshot> before;
    for (const char* name : {"one", "two", "three"})
        before.push_back(snapshot(folder + "\\" + name));
    run(DirectoryMode, folder);
    EXPECT_EQ(listRows(),
              (std::vector<ListRow>{{twins[0], twins[1], "100"},
                                    {"End", "3 files, 37 bytes searched; 1 twins found",
                                     "2 files in 1 set of copies; 10 bytes in extra copies"}}));
    EXPECT_EQ(app.control.progressPercent.load(), 100u);
    int place = 0;
    for (const char* name : {"one", "two", "three"})
        EXPECT_TRUE(snapshot(folder + "\\" + name) == before[place++]) << name;
}

TEST_F(EngineWindow, AFileHeldOpenWithoutSharingCannotBeOpened) {
    std::string a = folder + "\\a.bin", b = folder + "\\b.bin";
    writeFile(a, "bytes");
    writeFile(b, "bytes");
    HANDLE held = CreateFileA(b.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    run(FileMode, a, b);
    CloseHandle(held);
    EXPECT_EQ(listRows(), (std::vector<ListRow>{{"End", "", "Error opening file B"}}));
    run(FileMode, a, b); // and once let go, it opens again
    EXPECT_EQ(listRows(), (std::vector<ListRow>{{"Start", "", "Files are the same size"},
                                                {"End", "", "Same"}}));
}

// A run of many rows: every other byte differs, so the list takes 2,000 rows from the worker.
// They all arrive, the list draws again at the end and shows the closing row.
TEST_F(EngineWindow, AJobOfManyRowsShowsThemAll) {
    std::string a = folder + "\\a.bin", b = folder + "\\b.bin";
    std::string bytesA(4000, 'a'), bytesB = bytesA;
    for (size_t place = 0; place < bytesB.size(); place += 2) bytesB[place] = 'b';
    writeFile(a, bytesA);
    writeFile(b, bytesB);
    run(FileMode, a, b);
    std::vector<ListRow> rows = listRows();
    ASSERT_EQ(rows.size(), 2002u);
    EXPECT_EQ(rows[1000], (ListRow{"1998", "1", "File A is \"a\", File B is \"b\""}));
    EXPECT_EQ(rows.back(), (ListRow{"End", "", "Files have 50% in common"}));
    EXPECT_TRUE(IsWindowVisible(resultList)); // redrawing off hides a window
    int top = int(SendMessageA(resultList, LVM_GETTOPINDEX, 0, 0));
    int perPage = int(SendMessageA(resultList, LVM_GETCOUNTPERPAGE, 0, 0));
    EXPECT_GE(top + perPage, 2002);
}

// A sparse file of `size` bytes, zeros but for `bytes` at `place`; false when the file system
// cannot hold it without taking its size from the free room.
bool makeSparse(const std::string& path, uint64_t size, uint64_t place, const std::string& bytes) {
    ULARGE_INTEGER before = {}, after = {};
    GetDiskFreeSpaceExA(path.substr(0, 3).c_str(), &before, nullptr, nullptr);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD done = 0;
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &done, nullptr);
    LARGE_INTEGER at;
    at.QuadPart = LONGLONG(size);
    bool made = SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    at.QuadPart = LONGLONG(place);
    made = made && SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
           WriteFile(file, bytes.data(), DWORD(bytes.size()), &done, nullptr);
    CloseHandle(file);
    GetDiskFreeSpaceExA(path.substr(0, 3).c_str(), &after, nullptr, nullptr);
    return made && after.QuadPart + (uint64_t(1) << 30) > before.QuadPart;
}

// A pair past 4 GiB through the window, as a user runs it: positions above 4,294,967,295 in full,
// and the percentage over sizes no 32-bit count holds. Both files are read to their end: 8 GiB
// of holes, the slowest test here, which the wait allows for.
TEST(EngineWindowPast4GiB, ListsFullPositionsAndTheirPercentage) {
    mainWindow();
    setClientSize(500, 300);
    darkenPanel();
    std::string folder = scratchFolder("engine-window-big");
    std::string a = folder + "\\a.img", b = folder + "\\b.img";
    constexpr uint64_t size = (uint64_t(1) << 32) + 4096;
    if (!makeSparse(a, size, (uint64_t(1) << 32) - 1, "ab") ||
        !makeSparse(b, size, (uint64_t(1) << 32) + 100, "c"))
        GTEST_SKIP() << "the temporary folder's file system cannot hold sparse files of 4 GiB";
    switchModeTo(FileMode);
    setFieldText(PathAId, a);
    setFieldText(PathBId, b);
    pressStartButton();
    darkenPanel();
    ASSERT_TRUE(waitForIdle(600000));
    EXPECT_EQ(listRows(),
              (std::vector<ListRow>{{"Start", "", "Files are the same size"},
                                    {"4294967295", "2", "File A is 61 62, File B is 00 00"},
                                    {"4294967396", "1", "File A is 00h, File B is \"c\""},
                                    {"End", "", "Files have 99% in common"}}));
    std::filesystem::remove(a);
    std::filesystem::remove(b);
    restoreMainWindow();
}

} // namespace
