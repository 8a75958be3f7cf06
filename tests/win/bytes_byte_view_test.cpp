// The byte view on the real main window: opened from a run row, the tail row and the row menu, it
// shows both files around the run with the differing bytes marked; F7 and Shift+F7 go from run
// to run across read blocks, Ctrl+G goes past 4 GiB in a sparse pair, Esc stops a long search and
// else closes the view, Ctrl+C copies the selected bytes, and a file changed since the comparison,
// or cut short, written or deleted by another program while shown, is pointed out and stays
// pointed out. At 96 and 144 dpi every byte has a cell of its own in columns that never move, and
// the view opens beside the main window within the screen; the heading counts the differences.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <windows.h>
#include <winioctl.h>

#include "panel_support.h"
#include "window_runs.h"

#include "app/state.h"
#include "app/window_state_win.h"
#include "bytes/byte_view_win.h"
#include "results/list_commands_win.h"
#include "results/rows_win.h"

namespace {

namespace fs = std::filesystem;

// The views open now, each an owned window of the main window.
std::vector<HWND> openViews() {
    std::vector<HWND> views;
    for (HWND view = FindWindowExA(nullptr, nullptr, ByteViewClass, nullptr); view;
         view = FindWindowExA(nullptr, view, ByteViewClass, nullptr))
        if (GetWindow(view, GW_OWNER) == mainWindow()) views.push_back(view);
    return views;
}

void closeViews() {
    for (HWND view : openViews()) DestroyWindow(view);
}

ByteViewLook lookAt(HWND view) {
    ByteViewLook look = {};
    SendMessageA(view, ByteViewLookMessage, 0, reinterpret_cast<LPARAM>(&look));
    return look;
}

ByteViewLine lineOf(HWND view, int line) {
    ByteViewLine shown = {};
    EXPECT_TRUE(SendMessageA(view, ByteViewLineMessage, line, reinterpret_cast<LPARAM>(&shown)))
        << "line " << line;
    return shown;
}

// A key pressed in the view with Shift and Ctrl held or not.
void pressInView(HWND view, WPARAM key, bool shift = false, bool control = false) {
    withModifiers(shift, control, [&] { return SendMessageA(view, WM_KEYDOWN, key, 1) == 0; });
}

// F7 (Shift+F7 backward), then the search's end; the caret where it ended.
uint64_t nextRun(HWND view, bool backward = false) {
    pressInView(view, VK_F7, backward);
    EXPECT_TRUE(pumpUntil([&] { return !lookAt(view).searching; }));
    return lookAt(view).caret;
}

// Only `row` selected, and focused.
void focusRow(int row) {
    LVITEMA state = {};
    state.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
    SendMessageA(resultList, LVM_SETITEMSTATE, WPARAM(-1), reinterpret_cast<LPARAM>(&state));
    state.state = LVIS_FOCUSED | LVIS_SELECTED;
    SendMessageA(resultList, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
}

// A double-click on `row`, as the list reports it; the view it opened, or null.
HWND doubleClickRow(int row) {
    focusRow(row);
    size_t before = openViews().size();
    NMITEMACTIVATE activation = {};
    activation.hdr.hwndFrom = resultList;
    activation.hdr.code = UINT(NM_DBLCLK);
    activation.iItem = row;
    SendMessageA(mainWindow(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&activation));
    std::vector<HWND> views = openViews();
    return views.size() > before ? views.front() : nullptr;
}

std::string clipboardText() {
    std::string text;
    if (!OpenClipboard(nullptr)) return "(no clipboard)";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        char bytes[1 << 12] = {};
        WideCharToMultiByte(CP_UTF8, 0, static_cast<const wchar_t*>(GlobalLock(data)), -1, bytes,
                            sizeof bytes, nullptr, nullptr);
        GlobalUnlock(data);
        text = bytes;
    }
    CloseClipboard();
    return text;
}

std::string patterned(size_t size) {
    std::string bytes(size, ' ');
    for (size_t place = 0; place < size; ++place) bytes[place] = char('a' + place * 7 % 251 % 26);
    return bytes;
}

class ByteViewWindow : public testing::Test {
  protected:
    void SetUp() override {
        mainWindow();
        restoreMainWindow();
        folder = scratchFolder("byte-view");
    }
    void TearDown() override {
        closeViews();
        restoreMainWindow();
    }
    std::string at(const std::string& name) const { return folder + "\\" + name; }
    // Compares the pair through the window and gives the rows it listed.
    std::vector<ListRow> compare(const std::string& a, const std::string& b) {
        writeFile(at("a"), a);
        writeFile(at("b"), b);
        return runThroughWindow(FileMode, at("a"), at("b"));
    }
    std::string folder;
};

// 105 bytes against 100: a run of 3 at 70, and 5 bytes only File B has.
TEST_F(ByteViewWindow, ARunRowOpensTheViewAtItsRunWithTheDifferencesMarked) {
    std::string a = patterned(100), b = a + "TAIL!";
    b[70] = b[71] = b[72] = '#';
    ASSERT_EQ(compare(a, b),
              (std::vector<ListRow>{
                  {"Start", "", "Files are not the same size: 100 and 105 bytes"},
                  {"70", "3", "File A is \"" + a.substr(70, 3) + "\", File B is \"###\""},
                  {"100", "5", "Only in File B"},
                  {"End", "", "Files have 92% in common"}}));
    HWND view = doubleClickRow(1);
    ASSERT_TRUE(view);
    ByteViewLook look = lookAt(view);
    EXPECT_EQ(look.caret, 70u);
    EXPECT_EQ(look.top, 0u); // the whole pair fits: its start stays in view
    EXPECT_STREQ(look.notice, "");
    // Line 4 holds offsets 64 to 79; the last line the tail, File A's side blank there.
    ByteViewLine run = lineOf(view, 4), tail = lineOf(view, 6);
    EXPECT_EQ(std::string(run.text).substr(0, 16), "00000040   64   ");
    EXPECT_NE(std::string(run.text).find(a.substr(64, 16)), std::string::npos) << run.text;
    EXPECT_NE(std::string(run.text).find(b.substr(64, 16)), std::string::npos) << run.text;
    EXPECT_NE(std::string(run.text).find("23 23 23"), std::string::npos) << run.text;
    EXPECT_EQ(run.marks, 0x1C0u);  // bytes 6, 7 and 8 of the line
    EXPECT_EQ(tail.marks, 0x1F0u); // 100 to 104, in File B alone
    EXPECT_NE(std::string(tail.text).find("54 41 49 4C 21  "), std::string::npos) << tail.text;
    EXPECT_EQ(lineOf(view, 3).marks, 0u);
    ByteViewLine past = {};
    EXPECT_FALSE(SendMessageA(view, ByteViewLineMessage, 7, reinterpret_cast<LPARAM>(&past)))
        << "no line past the longer file";

    // The marked bytes are drawn on amber, and only they; the caret's side is in view, so on
    // File B's side, which alone has the bytes past 100.
    pressInView(view, VK_TAB);
    RECT client;
    GetClientRect(view, &client);
    Pixels drawn = drawnPixels(client.right, client.bottom, [&](HDC dc) {
        SendMessageA(view, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    });
    auto amberIn = [&](int line) {
        int found = 0;
        for (int y = look.firstLineY + line * look.lineHeight;
             y < look.firstLineY + (line + 1) * look.lineHeight && y < drawn.height; ++y)
            for (int x = 0; x < drawn.width; ++x) found += drawn.at(x, y) == MarkedByteBack;
        return found;
    };
    EXPECT_GT(amberIn(4), 0);
    EXPECT_GT(amberIn(6), 0);
    EXPECT_EQ(amberIn(3), 0);

    // The tail row opens a second view, from the row menu's Show bytes.
    focusRow(2);
    chooseRowCommand(ShowBytesCommand);
    ASSERT_EQ(openViews().size(), 2u);
    EXPECT_EQ(lookAt(openViews().front()).caret, 100u);
    EXPECT_TRUE(IsWindow(view));
    // Enter on a run row, as the window's keys take it.
    focusRow(1);
    SetFocus(resultList);
    EXPECT_TRUE(offerKey(resultList, VK_RETURN));
    ASSERT_EQ(openViews().size(), 3u);
    EXPECT_EQ(lookAt(openViews().front()).caret, 70u);
    EXPECT_FALSE(doubleClickRow(0)) << "the Start row has no bytes to show";
    EXPECT_FALSE(doubleClickRow(3)) << "nor the closing row";
}

TEST_F(ByteViewWindow, F7AndShiftF7GoFromRunToRunAcrossReadBlocks) {
    std::string a = patterned(3000000), b = a;
    for (size_t place : {size_t(10), size_t(1500000), size_t(1500001), size_t(2999990)})
        b[place] = '#';
    ASSERT_EQ(compare(a, b).size(), 5u);
    HWND view = doubleClickRow(1);
    ASSERT_TRUE(view);
    EXPECT_EQ(nextRun(view), 1500000u);
    EXPECT_EQ(nextRun(view), 2999990u);
    ByteViewLook last = lookAt(view);
    EXPECT_LE(last.top, 2999984u);
    EXPECT_GT(last.top + last.lines * 16, 2999990u) << "the run is in view";
    EXPECT_EQ(nextRun(view), 2999990u);
    EXPECT_STREQ(lookAt(view).notice, "No run of differing bytes after this one.");
    EXPECT_EQ(nextRun(view, true), 1500000u);
    EXPECT_EQ(nextRun(view, true), 10u);
    EXPECT_EQ(nextRun(view, true), 10u);
    EXPECT_STREQ(lookAt(view).notice, "No run of differing bytes before this one.");
    // Keys that move: End, then Home; the page keys by a screenful.
    pressInView(view, VK_END);
    EXPECT_EQ(lookAt(view).caret, 2999999u);
    pressInView(view, VK_HOME);
    EXPECT_EQ(lookAt(view).caret, 0u);
    EXPECT_EQ(lookAt(view).top, 0u);
    pressInView(view, VK_NEXT);
    ByteViewLook paged = lookAt(view);
    EXPECT_EQ(paged.top, uint64_t(paged.lines) * 16);
    EXPECT_EQ(paged.caret, paged.top);
}

TEST_F(ByteViewWindow, CtrlCCopiesTheSelectedBytesOfTheCaretsFile) {
    std::string a = patterned(64), b = a;
    b[20] = '#';
    compare(a, b);
    HWND view = doubleClickRow(1);
    ASSERT_TRUE(view);
    for (int step = 0; step < 3; ++step) pressInView(view, VK_RIGHT, true);
    pressInView(view, 'C', false, true);
    EXPECT_EQ(clipboardText(), "6B 72 79 66"); // File A, 20 to 23
    pressInView(view, VK_TAB);
    pressInView(view, 'C', false, true);
    EXPECT_EQ(clipboardText(), "23 72 79 66");
    ByteViewLook look = lookAt(view);
    EXPECT_TRUE(look.onFileB);
    EXPECT_EQ(look.selectionFirst, 20u);
    EXPECT_EQ(look.selectionCount, 4u);
}

TEST_F(ByteViewWindow, AFileChangedAfterTheComparisonIsPointedOutAndStaysSo) {
    std::string a = patterned(200), b = a;
    b[150] = '#';
    compare(a, b);
    writeFile(at("b"), b + "grown since");
    HWND view = doubleClickRow(1);
    ASSERT_TRUE(view);
    const char changed[] = "File B has changed since the comparison (size or write time): the "
                           "rows may no longer match the bytes shown.";
    EXPECT_STREQ(lookAt(view).change, changed);
    // The view reads what the file holds now.
    bool grown = false;
    for (int line = 0; line < int(lookAt(view).lines); ++line) {
        ByteViewLine shown = {};
        if (SendMessageA(view, ByteViewLineMessage, line, reinterpret_cast<LPARAM>(&shown)))
            grown |= std::string(shown.text).find("grown si") != std::string::npos;
    }
    EXPECT_TRUE(grown);
    nextRun(view, true);
    EXPECT_STREQ(lookAt(view).notice, "No run of differing bytes before this one.");
    EXPECT_STREQ(lookAt(view).change, changed) << "no later message takes its place";
}

// A file open in a view is another program's to save, cut short or delete; the view then says so
// until it closes, and shows the bytes a file lost as lost, not as the other file's own.
TEST_F(ByteViewWindow, OthersMayCutShortWriteOrDeleteAFileWhileShownAndTheViewSaysSo) {
    std::string a = patterned(200), b = a;
    b[150] = '#';
    compare(a, b);
    HWND view = doubleClickRow(1);
    ASSERT_TRUE(view);
    EXPECT_STREQ(lookAt(view).change, "");
    // As an editor saves: write access, sharing only reading with the view.
    auto openToWrite = [&](const char* name) {
        HANDLE file = CreateFileA(at(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE) << name << ": error " << GetLastError();
        return file;
    };
    auto cutTo = [&](const char* name, LONG size) {
        HANDLE file = openToWrite(name);
        EXPECT_NE(SetFilePointer(file, size, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
        EXPECT_TRUE(SetEndOfFile(file)) << GetLastError();
        CloseHandle(file);
    };
    cutTo("b", 100);
    EXPECT_TRUE(pumpUntil([&] { return lookAt(view).change[0] != '\0'; }));
    const char cut[] = "File B has changed while shown: the rows may no longer match the bytes "
                       "shown, and -- marks bytes a file no longer has.";
    EXPECT_STREQ(lookAt(view).change, cut);
    ByteViewLine lost = lineOf(view, 6); // 96 to 111
    EXPECT_EQ(lost.marks, 0u) << lost.text;
    EXPECT_NE(std::string(lost.text).find(" -- -- -- -- -- -- -- -- -- -- -- --"),
              std::string::npos)
        << lost.text;
    nextRun(view);
    EXPECT_STREQ(lookAt(view).notice, "A file changed while shown: the search stopped.");
    EXPECT_STREQ(lookAt(view).change, cut) << "no later message takes its place";

    HANDLE fileA = openToWrite("a"); // the size kept, the bytes and the write time new
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(fileA, "XYZ", 3, &written, nullptr));
    CloseHandle(fileA);
    EXPECT_TRUE(pumpUntil([&] { return lookAt(view).change[4] == 's'; }));
    EXPECT_STREQ(lookAt(view).change,
                 "Files A and B have changed while shown: the rows may no longer match the bytes "
                 "shown, and -- marks bytes a file no longer has.");
    EXPECT_TRUE(DeleteFileA(at("a").c_str())) << GetLastError();
    EXPECT_TRUE(DeleteFileA(at("b").c_str())) << GetLastError();
    EXPECT_EQ(lineOf(view, 0).marks, 7u) << "A's new bytes, read once the change was found";
}

ByteViewCells cellsOf(HWND view, int line) {
    ByteViewCells shown = {};
    EXPECT_TRUE(SendMessageA(view, ByteViewCellsMessage, line, reinterpret_cast<LPARAM>(&shown)))
        << "line " << line;
    return shown;
}

// The view of the pair at `at("a")` and `at("b")` at this density, as compared just now.
class ByteViewAtDensity : public ByteViewWindow, public testing::WithParamInterface<uint32_t> {
  protected:
    HWND openAtDensity(const std::string& a, const std::string& b) {
        writeFile(at("a"), a);
        writeFile(at("b"), b);
        pathA = at("a");
        pathB = at("b");
        ByteViewRequest request = {
            pathA.c_str(), pathB.c_str(), stampOfPath(pathA.c_str()), stampOfPath(pathB.c_str()), 0,
            GetParam()};
        return openByteView(mainWindow(), request);
    }
    std::string pathA, pathB;
};

// What the view must show of a byte as text, by the system's own Western code page: its
// character from 0x20 up, a dot for controls and for the places the code page leaves empty.
wchar_t westernShown(int value) {
    char byte = char(value);
    wchar_t shown = 0;
    MultiByteToWideChar(1252, 0, &byte, 1, &shown, 1);
    bool control = value < 0x20 || value == 0x7F || (shown >= 0x80 && shown < 0xA0);
    return control ? L'.' : shown;
}

// Every byte from 0x00 to 0xFF, in both files: one cell each, its Western character or a dot,
// every column at the same place on every line, and no ink between File A's text and File B's
// bytes, where a character drawn wider than its cell would spill.
TEST_P(ByteViewAtDensity, EveryByteHasACellOfItsOwnAndTheColumnsNeverMove) {
    std::string bytes(256, '\0');
    for (int value = 0; value < 256; ++value) bytes[size_t(value)] = char(value);
    HWND view = openAtDensity(bytes, bytes.substr(0, 255) + "#");
    ASSERT_TRUE(view);
    SetWindowPos(view, nullptr, 0, 0, 1280, 1000, SWP_NOZORDER); // every line in view
    pressInView(view, VK_HOME);
    ByteViewLook look = lookAt(view);
    ASSERT_GE(look.lines, 16u);
    LineLayout layout = layoutFor(256);
    // Sideways to File A's bytes, so that the gap after its text is in view too.
    for (int step = 0; step < 200 && cellsOf(view, 0).x[layout.sideA] > look.cellWidth; ++step)
        SendMessageA(view, WM_HSCROLL, SB_LINERIGHT, 0);
    ByteViewCells first = cellsOf(view, 0);
    RECT client;
    GetClientRect(view, &client);
    const uint32_t gap = layout.sideA + SideTextAt + LineBytes; // three blank cells
    ASSERT_LE(first.x[layout.sideB], client.right);
    Pixels drawn = drawnPixels(client.right, client.bottom, [&](HDC dc) {
        SendMessageA(view, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    });
    for (int line = 0; line < 16; ++line) {
        SCOPED_TRACE("line " + std::to_string(line));
        ByteViewCells shown = cellsOf(view, line);
        ASSERT_EQ(shown.count, layout.cells);
        for (uint32_t place = 0; place < LineBytes; ++place) {
            int value = line * 16 + int(place);
            EXPECT_EQ(shown.cells[layout.sideA + SideTextAt + place], westernShown(value)) << value;
            wchar_t inB = value == 255 ? L'#' : westernShown(value);
            EXPECT_EQ(shown.cells[layout.sideB + SideTextAt + place], inB) << value;
        }
        for (uint32_t cell = 0; cell <= layout.cells; ++cell)
            ASSERT_EQ(shown.x[cell], first.x[cell]) << "cell " << cell;
        EXPECT_EQ(shown.x[1] - shown.x[0], look.cellWidth);
        EXPECT_EQ(shown.x[layout.cells] - shown.x[0], int(layout.cells) * look.cellWidth);
        int ink = 0;
        for (int y = shown.y; y < shown.y + look.lineHeight && y < drawn.height; ++y)
            for (int x = shown.x[gap]; x < shown.x[layout.sideB]; ++x)
                ink += drawn.at(x, y) != GetSysColor(COLOR_WINDOW);
        EXPECT_EQ(ink, 0) << "pixels inked between File A's text and File B's bytes";
    }
}

// Beside the main window, never over its list, within the screen at any density: narrowed to the
// room there, the lines scroll sideways, and Tab brings the caret's side into view.
TEST_P(ByteViewAtDensity, TheViewOpensBesideTheMainWindowWithinTheScreen) {
    HWND view = openAtDensity(patterned(300), patterned(299) + "#");
    ASSERT_TRUE(view);
    RECT viewPlace, mainPlace, overlap;
    GetWindowRect(view, &viewPlace);
    GetWindowRect(mainWindow(), &mainPlace);
    EXPECT_FALSE(IntersectRect(&overlap, &viewPlace, &mainPlace))
        << viewPlace.left << "," << viewPlace.top << " " << viewPlace.right << ","
        << viewPlace.bottom;
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoA(MonitorFromWindow(view, MONITOR_DEFAULTTONEAREST), &monitor);
    EXPECT_GE(viewPlace.left, monitor.rcWork.left);
    EXPECT_LE(viewPlace.right, monitor.rcWork.right);
    EXPECT_LE(viewPlace.bottom, monitor.rcWork.bottom);
    SCROLLINFO sideways = {};
    sideways.cbSize = sizeof sideways;
    sideways.fMask = SIF_RANGE | SIF_PAGE;
    ASSERT_TRUE(GetScrollInfo(view, SB_HORZ, &sideways));
    EXPECT_LT(int(sideways.nPage), sideways.nMax + 1) << "the lines are wider than the room";
    RECT client;
    GetClientRect(view, &client);
    LineLayout layout = layoutFor(300);
    auto inView = [&](uint32_t cell) {
        ByteViewCells shown = cellsOf(view, 0);
        return shown.x[cell] >= 0 && shown.x[cell + 1] <= client.right;
    };
    EXPECT_TRUE(inView(layout.sideA)) << "the caret's byte, 0 of File A";
    pressInView(view, VK_TAB);
    EXPECT_TRUE(inView(layout.sideB)) << "the caret's byte, 0 of File B";
    EXPECT_TRUE(inView(layout.sideB + SideTextAt)) << "and its text";
    pressInView(view, VK_END);
    EXPECT_TRUE(inView(layout.sideB + SideTextAt + 299 % 16));
    pressInView(view, VK_TAB);
    EXPECT_TRUE(inView(layout.sideA + (299 % 16) * 3));
}

INSTANTIATE_TEST_SUITE_P(Dpi, ByteViewAtDensity, testing::Values(96u, 144u));

// 300 bytes against 310: runs at 10, 50 and 90, and 10 bytes only File B has.
TEST_F(ByteViewWindow, TheHeadingSaysWhichDifferenceOfHowManyTheCaretIsAt) {
    std::string a = patterned(300), b = a + "0123456789";
    for (size_t place : {size_t(10), size_t(50), size_t(51), size_t(90)}) b[place] = '#';
    ASSERT_EQ(compare(a, b).size(), 6u);
    HWND view = doubleClickRow(2);
    ASSERT_TRUE(view);
    EXPECT_STREQ(lookAt(view).place, "Difference 2 of 4");
    EXPECT_EQ(nextRun(view), 90u);
    EXPECT_STREQ(lookAt(view).place, "Difference 3 of 4");
    EXPECT_EQ(nextRun(view), 300u);
    EXPECT_STREQ(lookAt(view).place, "Difference 4 of 4");
    pressInView(view, VK_HOME);
    EXPECT_STREQ(lookAt(view).place, "Before difference 1 of 4");
}

// A view opened before its pair was compared learns the count once the comparison has ended.
TEST_F(ByteViewWindow, TheCountComesOnceTheComparisonOfThePairHasEnded) {
    std::string a = patterned(100), b = a + "tail";
    b[10] = '#';
    writeFile(at("a"), a);
    writeFile(at("b"), b);
    std::string pathA = at("a"), pathB = at("b");
    ByteViewRequest request = {pathA.c_str(),
                               pathB.c_str(),
                               stampOfPath(pathA.c_str()),
                               stampOfPath(pathB.c_str()),
                               10,
                               96};
    HWND view = openByteView(mainWindow(), request);
    ASSERT_TRUE(view);
    EXPECT_STREQ(lookAt(view).place, "") << "no comparison of the pair yet";
    ASSERT_EQ(runThroughWindow(FileMode, pathA, pathB).size(), 4u);
    EXPECT_TRUE(pumpUntil([&] { return lookAt(view).place[0] != '\0'; }));
    EXPECT_STREQ(lookAt(view).place, "Difference 1 of 2");
}

// Two sparse files of 5 GiB, zero but for one byte of File B just past 4 GiB.
class ByteViewSparse : public ByteViewWindow {
  protected:
    static constexpr uint64_t Size = uint64_t(5) << 30;
    static constexpr uint64_t Mark = (uint64_t(1) << 32) + 0x20;
    void SetUp() override {
        ByteViewWindow::SetUp();
        for (const char* name : {"a", "b"}) {
            writeFile(at(name), "");
            // NTFS allocates every byte of an extended file unless it is marked sparse first.
            HANDLE file = CreateFileA(at(name).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            DWORD returned = 0;
            DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
            CloseHandle(file);
            fs::resize_file(at(name), Size);
        }
        std::fstream(at("b"), std::ios::in | std::ios::out | std::ios::binary).seekp(Mark) << '!';
        pathA = at("a");
        pathB = at("b");
        ByteViewRequest request = {pathA.c_str(),
                                   pathB.c_str(),
                                   stampOfPath(pathA.c_str()),
                                   stampOfPath(pathB.c_str()),
                                   0,
                                   96};
        view = openByteView(mainWindow(), request);
        ASSERT_TRUE(view);
    }
    // Ctrl+G, the offset typed, Enter.
    void goTo(const char* offset) {
        pressInView(view, 'G', false, true);
        HWND field = FindWindowExA(view, nullptr, "Edit", nullptr);
        ASSERT_TRUE(field && IsWindowVisible(field));
        SetWindowTextA(field, offset);
        SendMessageA(field, WM_KEYDOWN, VK_RETURN, 1);
        EXPECT_FALSE(IsWindowVisible(field));
    }
    std::string pathA, pathB;
    HWND view = nullptr;
};

TEST_F(ByteViewSparse, CtrlGGoesPast4GiBInDecimalOrHex) {
    goTo("0x100000020");
    ByteViewLook look = lookAt(view);
    EXPECT_EQ(look.caret, Mark);
    EXPECT_EQ(look.top, Mark - 3 * 16);
    ByteViewLine marked = lineOf(view, 3);
    EXPECT_EQ(std::string(marked.text).substr(0, 24), "100000020  4294967328   ");
    EXPECT_EQ(marked.marks, 1u);
    goTo("4294967296");
    EXPECT_EQ(lookAt(view).caret, uint64_t(1) << 32);
    goTo("0x14000000G");
    EXPECT_STREQ(lookAt(view).notice,
                 "Not an offset: type a decimal number, or 0x and hexadecimal digits.");
    EXPECT_EQ(lookAt(view).caret, uint64_t(1) << 32);
    goTo("5368709120");
    EXPECT_STREQ(lookAt(view).notice, "Past the end: the longer file has 5,368,709,120 bytes.");
    EXPECT_EQ(nextRun(view), Mark);
}

TEST_F(ByteViewSparse, EscStopsALongSearchAndElseClosesTheView) {
    pressInView(view, VK_F7);
    ASSERT_TRUE(lookAt(view).searching) << "4 GiB of equal bytes take more than one step";
    pressInView(view, VK_ESCAPE);
    ByteViewLook look = lookAt(view);
    EXPECT_FALSE(look.searching);
    EXPECT_STREQ(look.notice, "Search stopped.");
    EXPECT_EQ(look.caret, 0u);
    ASSERT_TRUE(IsWindow(view));
    pressInView(view, VK_ESCAPE);
    EXPECT_FALSE(IsWindow(view));
}

TEST_F(ByteViewSparse, TheViewFollowsItsWindowsDensity) {
    int height = lookAt(view).lineHeight;
    RECT place;
    GetWindowRect(view, &place);
    SendMessageA(view, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&place));
    EXPECT_GE(lookAt(view).lineHeight, height * 14 / 10);
    SendMessageA(view, WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&place));
    EXPECT_EQ(lookAt(view).lineHeight, height);
}

} // namespace
