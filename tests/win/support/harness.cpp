// The window tests' shared support and their entry.
#include "harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <algorithm>
#include <fstream>
#include <iterator>

#include "pump.h"
#include "app/startup_win.h"
#include "app/modes_win.h"
#include "app/keys_win.h"
#include "app/state.h"
#include "app/window_state_win.h"
#include "results/rows_win.h"
#include "ui/tips_win.h"

// The first call runs the start-up and pumps messages before returning the window; later calls
// find the handle in win.mainWindow and return it. Helpers such as setFieldText, capturePanel and
// setClientSize read win.mainWindow directly, so a test must have called this, or
// restoreMainWindow, before them.
HWND mainWindow() {
    if (!win.mainWindow) {
        startUp();
        pumpMessages(100);
    }
    return win.mainWindow;
}

void chooseRowCommand(UINT command) {
    SendMessageA(mainWindow(), WM_COMMAND, command, 0);
}

// The zeroed buffer makes a cell the list doesn't answer for come back as an empty string. Text
// that doesn't fit in TextSize, terminator included, is cut.
std::string cellText(int row, int column) {
    char text[TextSize] = {};
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = TextSize;
    SendMessageA(resultList, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
    return text;
}

std::vector<ListRow> listRows() {
    std::vector<ListRow> rows;
    // The count is taken once, so rows added while the cells are being read are left out. Wait for
    // the job to end when the whole list matters.
    int count = int(SendMessageA(resultList, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        ListRow cells;
        for (int column = 0; column < 3; ++column) cells.push_back(cellText(row, column));
        rows.push_back(cells);
    }
    return rows;
}

void addListRow(const char* first) {
    storeTextRow(shownView->rows, first, nullptr, nullptr);
    showNewRows(false);
}

// No column count is asked for: the index rises until the list refuses one. With three columns, 0
// to 2 succeed and the refusal of 3 ends the loop.
std::vector<std::string> columnTitles() {
    std::vector<std::string> titles;
    for (int column = 0;; ++column) {
        char text[64] = {};
        LVCOLUMNA record = {};
        record.mask = LVCF_TEXT;
        record.pszText = text;
        record.cchTextMax = sizeof text;
        if (!SendMessageA(resultList, LVM_GETCOLUMNA, column, reinterpret_cast<LPARAM>(&record)))
            break;
        titles.emplace_back(text);
    }
    return titles;
}

// Read through the wide message: the ANSI one gives at most 80 bytes under Wine.
std::string tipText(HWND control) {
    wchar_t text[1024] = {};
    TTTOOLINFOW tip = {};
    // The V2 size leaves out the structure's last field, which older versions of the common
    // controls reject.
    tip.cbSize = TTTOOLINFOW_V2_SIZE;
    // The tool is looked up by window and id together, so both must match the values it was
    // registered with; here both are the control's own handle.
    tip.hwnd = control;
    tip.uId = reinterpret_cast<UINT_PTR>(control);
    tip.lpszText = text;
    SendMessageW(tipWindow, TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&tip));
    char narrow[4096] = {};
    WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
    return narrow;
}

std::string windowText(HWND window) {
    char text[TextSize] = {};
    GetWindowTextA(window, text, TextSize);
    return text;
}

void setFieldText(int id, const std::string& text) {
    SetDlgItemTextA(win.mainWindow, id, text.c_str());
}

// The DIB section gives GDI and this code the same memory, so whatever `draw` paints can be read
// straight from `bits`. Rows of 32-bit pixels need no padding, which is why one running index
// covers the whole picture.
Pixels drawnPixels(int width, int height, const std::function<void(HDC)>& draw) {
    Pixels pixels;
    pixels.width = width;
    pixels.height = height;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ kept = SelectObject(memory, dib);
    draw(memory);
    // GDI may batch drawing calls; without the flush the memory could be read before the last of
    // them has reached it.
    GdiFlush();
    const uint32_t* source = static_cast<const uint32_t*>(bits);
    pixels.rgb.resize(size_t(width) * size_t(height));
    for (size_t place = 0; place < pixels.rgb.size(); ++place) {
        uint32_t bgra = source[place];
        // A DIB pixel holds blue in its lowest byte, a COLORREF red. 0x00112233 is red 0x11, green
        // 0x22, blue 0x33, and becomes 0x00332211.
        pixels.rgb[place] = RGB((bgra >> 16) & 0xFF, (bgra >> 8) & 0xFF, bgra & 0xFF);
    }
    // A bitmap can't be deleted while a context has it selected, so the context gets its first
    // bitmap back before the DIB goes.
    SelectObject(memory, kept);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

Pixels capturePanel() {
    RECT client;
    GetClientRect(win.mainWindow, &client);
    return drawnPixels(client.right, client.bottom, [](HDC dc) {
        SendMessageA(win.mainWindow, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc),
                     PRF_CLIENT | PRF_ERASEBKGND);
    });
}

Pixels bitmapPixels(HBITMAP bitmap) {
    Pixels pixels;
    BITMAP shape = {};
    // A handle that isn't a bitmap gives an empty result of 0 by 0, on which at() must not be
    // called.
    if (!GetObjectA(bitmap, sizeof shape, &shape)) return pixels;
    pixels.width = shape.bmWidth;
    pixels.height = shape.bmHeight;
    BITMAPINFO request = {};
    request.bmiHeader.biSize = sizeof request.bmiHeader;
    request.bmiHeader.biWidth = pixels.width;
    request.bmiHeader.biHeight = -pixels.height; // top-down
    request.bmiHeader.biPlanes = 1;
    request.bmiHeader.biBitCount = 32;
    request.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> bgra(size_t(pixels.width) * size_t(pixels.height));
    HDC screen = GetDC(nullptr);
    // GetDIBits converts from whatever depth the bitmap has. The bitmap must not be selected into
    // a device context at this point.
    GetDIBits(screen, bitmap, 0, UINT(pixels.height), bgra.data(), &request, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    for (uint32_t value : bgra)
        pixels.rgb.push_back(RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF));
    return pixels;
}

void setClientSize(int width, int height) {
    RECT outer = {0, 0, width, height};
    // Grows the rectangle by the frame and caption, so left and top turn negative. If the frame
    // took 8 pixels each side, a width of 500 would give -8 to 508, and right minus left the outer
    // width of 516.
    AdjustWindowRectEx(&outer, DWORD(GetWindowLongPtrA(win.mainWindow, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongPtrA(win.mainWindow, GWL_EXSTYLE)));
    SetWindowPos(win.mainWindow, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    // An unchanged size sends no WM_SIZE, so a size a test only told the layout would stay.
    RECT client;
    GetClientRect(win.mainWindow, &client);
    tellClientSize(client.right, client.bottom);
    pumpMessages(50);
}

void tellClientSize(int width, int height) {
    // Only the message is sent: the window keeps its real size, and GetClientRect still reports
    // that. Each dimension travels in 16 bits.
    SendMessageA(mainWindow(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
}

// Setting the state to Idle doesn't stop a worker, so a test that started one must wait for it to
// end first, as the RowsWindow teardown does with waitForIdle.
void restoreMainWindow() {
    HWND window = mainWindow();
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    if (win.onTop) SendMessageA(window, WM_SYSCOMMAND, OnTopCommand, 0);
    SetWindowPos(window, nullptr, 100, 100, 520, 400, SWP_NOZORDER);
    app.control.state = Idle;
    // The mode is set before the columns are set up, the order the tests also use to switch modes.
    app.compareMode = FileMode;
    setupResultColumns(window);
    setFieldText(PathAId, "");
    setFieldText(PathBId, "");
    SendMessageA(win.subfoldersBox, BM_SETCHECK, BST_UNCHECKED, 0);
    SetWindowTextA(win.thresholdField, "95");
    win.threshold = 95;
    pumpMessages(50);
}

RECT childPlace(HWND child) {
    RECT place;
    GetWindowRect(child, &place);
    // A RECT is treated as two points, its top-left and bottom-right corners; the null source
    // window means screen coordinates.
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

// This and PrintTo stand in the global namespace, where RECT lives, so that GoogleTest's templates
// find them by argument-dependent lookup.
bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void PrintTo(const RECT& rect, std::ostream* out) {
    *out << "(" << rect.left << ", " << rect.top << ")-(" << rect.right << ", " << rect.bottom
         << ")";
}

// Reads the real screen, so the window must be visible and uncovered at that point.
COLORREF screenPixel(HWND window, int x, int y) {
    POINT point = {x, y};
    ClientToScreen(window, &point);
    HDC screen = GetDC(nullptr);
    COLORREF colour = GetPixel(screen, point.x, point.y);
    ReleaseDC(nullptr, screen);
    return colour;
}

bool withModifiers(bool shift, bool control, const std::function<bool()>& press) {
    BYTE keys[256];
    GetKeyboardState(keys);
    BYTE kept[256];
    std::copy(std::begin(keys), std::end(keys), kept);
    // The high bit, 0x80, marks a key as held. Both the general code and the left-hand one are
    // set, so code asking for either sees the same. Only this thread's key table changes, which
    // GetKeyState reads and GetAsyncKeyState doesn't.
    keys[VK_SHIFT] = keys[VK_LSHIFT] = shift ? 0x80 : 0;
    keys[VK_CONTROL] = keys[VK_LCONTROL] = control ? 0x80 : 0;
    SetKeyboardState(keys);
    bool taken = press();
    SetKeyboardState(kept);
    return taken;
}

bool offerKey(HWND target, WPARAM key, bool shift, bool control) {
    // The key step reads Shift and Ctrl from the thread's key state, not from the message.
    return withModifiers(shift, control, [&] {
        MSG message = {};
        message.hwnd = target;
        message.message = WM_KEYDOWN;
        message.wParam = key;
        message.lParam = 1; // one stroke, the key was up before
        message.time = GetTickCount();
        return takeKey(&message);
    });
}

namespace {
std::vector<std::filesystem::path> scratchFolders; // made by this program, removed at its end
} // namespace

std::string scratchFolder(const std::string& name) {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("pairmark-" + std::to_string(GetCurrentProcessId()) + "-" + name);
    // Asking for the same name again empties the folder, so every RowsWindow test starts without
    // the files of the one before. This form throws on failure, so earlier files must be closed by
    // then.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    scratchFolders.push_back(folder);
    return folder.string();
}

void writeFile(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the caller goes on. Binary mode keeps line feeds from becoming two bytes.
    std::ofstream(path, std::ios::binary) << bytes;
}

bool runOnLinux(const std::string& command) {
    static int runs = 0;
    // The process id and the running number keep markers apart: the second call in process 40
    // waits for /tmp/pairmark-shell-40-2.
    std::string marker = "/tmp/pairmark-shell-" + std::to_string(GetCurrentProcessId()) + "-" +
                         std::to_string(++runs);
    // The marker is created only if the command succeeds, because of the &&. The command stands
    // inside double quotes, so it can't contain plain double quotes itself.
    std::string line = "Z:\\bin\\sh -c \"" + command + " && : >" + marker + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started))
        return false;
    if (started.hThread) CloseHandle(started.hThread);
    if (started.hProcess) CloseHandle(started.hProcess);
    std::string windowsMarker = "Z:" + marker;
    std::replace(windowsMarker.begin(), windowsMarker.end(), '/', '\\');
    // A failed command leaves no marker, so the result is then false, once pumpUntil gives up.
    bool done = pumpUntil(
        [&] { return GetFileAttributesA(windowsMarker.c_str()) != INVALID_FILE_ATTRIBUTES; });
    DeleteFileA(windowsMarker.c_str());
    return done;
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    int failed = RUN_ALL_TESTS();
    std::error_code ignored; // a folder a test still holds open stays behind
    // A name used by several tests is listed several times; removing a folder that is already gone
    // does no harm.
    for (const std::filesystem::path& folder : scratchFolders)
        std::filesystem::remove_all(folder, ignored);
    return failed;
}
