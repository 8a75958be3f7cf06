// Pairmark.exe started as Explorer's Send To or a difference tool starts it: a process of its own
// with paths on its command line. Its window is found among the windows of that process and read
// back through messages, as another program would read it, and closed as a user closes it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "panel_support.h"

#include "app/folder_options_win.h"
#include "app/search_figures_win.h"
#include "app/window_state_win.h"

namespace {

// Every wait here polls another process, whose first start in a fresh Wine prefix is slow.
constexpr int Bound = 60000;

// Pairmark.exe of the same build tree: the test programs are built one folder below it.
std::string programPath() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    folder.resize(folder.find_last_of('\\') + 1);
    return folder + "..\\Pairmark.exe";
}

struct WindowSearch {
    DWORD process;
    const char* className;
    HWND found;
};

BOOL CALLBACK takeWindowOf(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<WindowSearch*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if (process != search.process || std::string(name) != search.className ||
        !IsWindowVisible(window))
        return TRUE;
    search.found = window;
    return FALSE;
}

// The top-level window of class `className` that process `id` shows; null while there is none.
HWND windowOf(DWORD id, const char* className) {
    WindowSearch search = {id, className, nullptr};
    EnumWindows(takeWindowOf, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// WM_GETTEXT, which the system carries across processes.
std::string textOf(HWND window) {
    char text[TextSize] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                        SMTO_NORMAL, Bound, &copied);
    return text;
}

// Pairmark.exe with `arguments`, in a process of its own until the test is done with it.
class StartedProgram {
  public:
    explicit StartedProgram(const std::string& arguments) {
        std::string line = "\"" + programPath() + "\" " + arguments;
        std::vector<char> commandLine(line.begin(), line.end());
        commandLine.push_back('\0');
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        started = CreateProcessA(programPath().c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                                 0, nullptr, nullptr, &startup, &process);
    }
    // Closed as a user closes it; a program that does not end is ended, and the test fails.
    ~StartedProgram() {
        if (!started) return;
        if (HWND box = windowOf(process.dwProcessId, "#32770"))
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        if (window) PostMessageA(window, WM_CLOSE, 0, 0);
        bool ended = WaitForSingleObject(process.hProcess, Bound) == WAIT_OBJECT_0;
        EXPECT_TRUE(ended) << "closing the window ends the program";
        if (!ended) TerminateProcess(process.hProcess, 1);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    // The main window, once it and its list are there.
    bool findWindow() {
        return started && waitUntil(
                              [&] {
                                  window = windowOf(process.dwProcessId, "PairmarkBox");
                                  list = window
                                             ? FindWindowExA(window, nullptr, WC_LISTVIEWA, nullptr)
                                             : nullptr;
                                  return list != nullptr;
                              },
                              Bound);
    }
    int rowCount() const { return int(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }
    // One cell of the list, through a record placed in the other process's memory.
    std::string cell(int row, int column) const {
        struct Remote {
            LVITEMA item;
            char text[TextSize];
        };
        auto* remote = static_cast<Remote*>(
            VirtualAllocEx(process.hProcess, nullptr, sizeof(Remote), MEM_COMMIT, PAGE_READWRITE));
        if (!remote) return "(no memory in the other process)";
        Remote local = {};
        local.item.iSubItem = column;
        local.item.cchTextMax = TextSize;
        local.item.pszText = remote->text;
        WriteProcessMemory(process.hProcess, remote, &local, sizeof local, nullptr);
        SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&remote->item));
        ReadProcessMemory(process.hProcess, remote, &local, sizeof local, nullptr);
        VirtualFreeEx(process.hProcess, remote, 0, MEM_RELEASE);
        return local.text;
    }
    // Waits until the job is over as the window shows it: the list ends in a closing row and
    // field A, disabled while a job goes, is enabled again. The worker writes the closing row
    // before it sets Idle, and the window shows Idle (field A, then field B, the options and the
    // panel) in one message, which a message sent once field A is enabled waits out.
    bool waitForJobEnd() const {
        DWORD_PTR answer = 0;
        return waitUntil(
                   [&] {
                       int rows = rowCount();
                       return rows > 0 && cell(rows - 1, 0) == "End" &&
                              IsWindowEnabled(child(PathAId));
                   },
                   Bound) &&
               SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, Bound, &answer);
    }
    HWND child(int id) const { return GetDlgItem(window, id); }

    bool started = false;
    PROCESS_INFORMATION process = {};
    HWND window = nullptr, list = nullptr;
};

class CommandLine : public testing::Test {
  protected:
    void SetUp() override { folder = scratchFolder("command line"); }
    std::string at(const std::string& name) const { return folder + "\\" + name; }
    static std::string quoted(const std::string& path) { return "\"" + path + "\""; }
    std::string folder;
};

} // namespace

TEST_F(CommandLine, TwoFilesAreComparedInFileMode) {
    writeFile(at("file a.txt"), "the same start, then A");
    writeFile(at("file b.txt"), "the same start, then B");
    StartedProgram program(quoted(at("file a.txt")) + " " + quoted(at("file b.txt")));
    ASSERT_TRUE(program.started) << programPath();
    ASSERT_TRUE(program.findWindow());
    ASSERT_TRUE(program.waitForJobEnd());
    EXPECT_EQ(textOf(program.child(PathAId)), at("file a.txt"));
    EXPECT_EQ(textOf(program.child(PathBId)), at("file b.txt"));
    EXPECT_TRUE(IsWindowVisible(program.child(PathBId))) << "field B shows in File mode alone";
    EXPECT_EQ(program.cell(0, 0), "Start");
    EXPECT_EQ(program.cell(1, 0), "21"); // the one byte that differs, at 21
    EXPECT_EQ(program.cell(program.rowCount() - 1, 2), "Files have 95% in common");
}

// A folder given alone stands for its tree: "Include sub-folders" is on, and a copy below is found.
TEST_F(CommandLine, AFolderIsSearchedWithItsSubFoldersInDirectoryMode) {
    writeFile(at("one"), "two copies of this");
    CreateDirectoryA(at("below").c_str(), nullptr);
    writeFile(at("below\\two"), "two copies of this");
    writeFile(at("other"), "something else entirely");
    StartedProgram program(quoted(folder));
    ASSERT_TRUE(program.started) << programPath();
    ASSERT_TRUE(program.findWindow());
    ASSERT_TRUE(program.waitForJobEnd());
    EXPECT_EQ(textOf(program.child(PathAId)), folder);
    EXPECT_FALSE(IsWindowVisible(program.child(PathBId)));
    EXPECT_TRUE(IsWindowVisible(program.child(SubfoldersId)));
    EXPECT_EQ(SendMessageA(program.child(SubfoldersId), BM_GETCHECK, 0, 0), BST_CHECKED);
    ASSERT_EQ(program.rowCount(), 2);
    EXPECT_EQ(program.cell(0, 0) + "|" + program.cell(0, 1) + "|" + program.cell(0, 2),
              at("below\\two") + "|" + at("one") + "|100");
    EXPECT_EQ(program.cell(1, 1), "3 files, 59 bytes searched; 1 twins found");
    // The figures of the copies, whole beside Start.
    EXPECT_TRUE(waitUntil([&] { return IsWindowVisible(program.child(SearchFiguresId)); }, Bound));
    EXPECT_EQ(textOf(program.child(SearchFiguresId)), "2\xC2\xA0"
                                                      "files in 1\xC2\xA0"
                                                      "set of copies; 18\xC2\xA0"
                                                      "bytes in extra copies")
        << "a figure and its word never parted by the line's wrapping";
}

// Every start opens the window alike, nothing of a last session kept: on the 1280 x 1024 screen
// 860 by 600 near its top left corner, within the work area, with every column of a search
// whole and room enough for readable names.
TEST_F(CommandLine, TheWindowOpensAlikeWithEveryColumnOfASearchWhole) {
    writeFile(at("one"), "two copies of this");
    writeFile(at("two"), "two copies of this");
    RECT work = {};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    for (int start = 0; start < 2; ++start) {
        StartedProgram program(quoted(folder));
        ASSERT_TRUE(program.findWindow());
        ASSERT_TRUE(program.waitForJobEnd());
        RECT outer, list;
        GetWindowRect(program.window, &outer);
        EXPECT_EQ(outer, (RECT{24, 24, 884, 624})) << "start " << start;
        EXPECT_TRUE(outer.left >= work.left && outer.right <= work.right && outer.top >= work.top &&
                    outer.bottom <= work.bottom);
        GetClientRect(program.list, &list);
        int columns = 0;
        for (int column = 0; column < 5; ++column) {
            int width = int(SendMessageA(program.list, LVM_GETCOLUMNWIDTH, column, 0));
            if (column < 2) {
                EXPECT_GE(width, 250) << "File A and File B readable";
            }
            columns += width;
        }
        EXPECT_LE(columns, list.right) << "every column whole";
    }
}

// One file is File A of a comparison yet to be made: File B has the focus, and nothing runs.
TEST_F(CommandLine, OneFileFillsFileAAndLeavesTheFocusOnFileB) {
    writeFile(at("lone file"), "a file waiting for its pair");
    StartedProgram program(quoted(at("lone file")));
    ASSERT_TRUE(program.started) << programPath();
    ASSERT_TRUE(program.findWindow());
    ASSERT_TRUE(
        waitUntil([&] { return textOf(program.child(PathAId)) == at("lone file"); }, Bound));
    EXPECT_TRUE(IsWindowVisible(program.child(PathBId))) << "File mode";
    EXPECT_EQ(textOf(program.child(PathBId)), "");
    GUITHREADINFO thread = {};
    thread.cbSize = sizeof thread;
    EXPECT_TRUE(waitUntil(
        [&] {
            return GetGUIThreadInfo(program.process.dwThreadId, &thread) &&
                   thread.hwndFocus == program.child(PathBId);
        },
        Bound));
    EXPECT_EQ(program.rowCount(), 0);
    EXPECT_EQ(windowOf(program.process.dwProcessId, "#32770"), nullptr) << "no message";
}

TEST_F(CommandLine, AWrongArgumentIsToldAndNothingRuns) {
    StartedProgram program(quoted(at("nothing here")));
    ASSERT_TRUE(program.started) << programPath();
    HWND box = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (box = windowOf(program.process.dwProcessId, "#32770")) != nullptr; }, Bound));
    std::string message = messageBoxText(box);
    EXPECT_NE(message.find("This path names nothing that exists:"), std::string::npos) << message;
    EXPECT_NE(message.find(at("nothing here")), std::string::npos) << message;
    char title[64] = {};
    GetWindowTextA(box, title, sizeof title);
    EXPECT_STREQ(title, "Pairmark");
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(program.findWindow());
    // Once the window takes messages again, the box is answered and nothing started.
    ASSERT_TRUE(waitUntil(
        [&] { return windowOf(program.process.dwProcessId, "#32770") == nullptr; }, Bound));
    DWORD_PTR answer = 0;
    ASSERT_TRUE(SendMessageTimeoutA(program.window, WM_NULL, 0, 0, SMTO_NORMAL, Bound, &answer));
    EXPECT_EQ(program.rowCount(), 0);
    EXPECT_EQ(textOf(program.child(PathAId)), "");
    EXPECT_TRUE(IsWindowVisible(program.child(PathBId))) << "the window opens in File mode";
    EXPECT_TRUE(IsWindowEnabled(program.window));
}
