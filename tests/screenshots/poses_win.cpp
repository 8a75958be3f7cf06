// Poses the real main window in the faces the README shows and saves each as a BMP in the folder
// given on the command line: the Idle face in File mode, the open-file dialog of field A, a
// finished Directory search, a comparison caught halfway with its figures, the byte view of a
// run of a binary pair, the Start button under the pointer, the row menu of a twin row, and the row
// menu of a pair's comparison with its way back to the search.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/drilldown_win.h"
#include "app/folder_options_win.h"
#include "app/startup_win.h"
#include "app/modes_win.h"
#include "app/keys_win.h"
#include "app/state.h"
#include "app/window_state_win.h"
#include "bytes/byte_view_win.h"
#include "files/files.h"
#include "pump.h"
#include "results/rows_win.h"

namespace {

// The user's hand: the pointer over a client pixel, the left button pressed and released there.
void moveTo(int x, int y) {
    SendMessageA(win.mainWindow, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
}
void clickAt(int x, int y) {
    moveTo(x, y);
    SendMessageA(win.mainWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageA(win.mainWindow, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    moveTo(scaled(200), scaled(60)); // over empty space again: the lit groups go dark one per move
    moveTo(scaled(200), scaled(60));
    moveTo(scaled(200), scaled(60));
}
// Pixels over the Start button and the mode switch, wherever the window's width and density put
// them.
POINT startButton() {
    return {LONG(win.clientWidth) - scaled(120), scaled(25)};
}
POINT modeSwitch() {
    return {scaled(37), scaled(27)};
}

void setField(int id, const std::string& text) {
    SetDlgItemTextA(win.mainWindow, id, text.c_str());
}

void writeFile(const std::string& path, const std::vector<char>& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// A file of `size` bytes of text-like content from `seed`, so that the Details of its rows read
// well; with every `gap`-th byte changed when `gap` is given: an edited copy.
std::vector<char> sampleFile(size_t size, unsigned seed, size_t gap = 0) {
    static const char letters[] = "etaoin shrdlu cmfwyp vbgkqj xz ETAOIN 0123456789,.";
    std::vector<char> bytes(size);
    for (size_t place = 0; place < size; ++place) {
        seed = seed * 1103515245u + 12345u;
        bytes[place] = letters[(seed >> 16) % (sizeof letters - 1)];
    }
    if (gap)
        for (size_t place = gap / 3; place < size; place += gap)
            bytes[place] = bytes[place] == 'e' ? 'a' : 'e';
    return bytes;
}

// The pixels of `area` of `source` (a context whose origin is the area's reference) as a 24-bit
// BMP.
bool saveArea(const std::string& path, HDC source, const RECT& area) {
    const int width = area.right - area.left, height = area.bottom - area.top;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height; // bottom-up, as a BMP file keeps it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    HDC memory = CreateCompatibleDC(source);
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ kept = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, width, height, source, area.left, area.top, SRCCOPY);
    GdiFlush();
    const DWORD stride = DWORD((width * 3 + 3) & ~3), imageSize = stride * DWORD(height);
    BITMAPFILEHEADER header = {};
    header.bfType = 0x4D42; // "BM"
    header.bfOffBits = sizeof header + sizeof info.bmiHeader;
    header.bfSize = header.bfOffBits + imageSize;
    FILE* out = std::fopen(path.c_str(), "wb");
    bool saved = out && std::fwrite(&header, sizeof header, 1, out) == 1 &&
                 std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
                 std::fwrite(bits, 1, imageSize, out) == imageSize;
    if (out) std::fclose(out);
    SelectObject(memory, kept);
    DeleteObject(dib);
    DeleteDC(memory);
    return saved;
}

// A window as the screen shows it, frame and children included: the main window unless named.
bool saveWindow(const std::string& path, HWND window = win.mainWindow) {
    RECT outer;
    GetWindowRect(window, &outer);
    HDC windowDc = GetWindowDC(window);
    bool saved =
        saveArea(path, windowDc, {0, 0, outer.right - outer.left, outer.bottom - outer.top});
    ReleaseDC(window, windowDc);
    return saved;
}

// Holds the worker in a read of the file layer once `readsBeforeHold` reads are done, until the
// picture of the job is taken.
int64_t (*realReadBytes)(FileHandle, uint8_t*, uint32_t) = nullptr;
int readsBeforeHold = -1;
HANDLE held, resume;
int64_t holdingReadBytes(FileHandle file, uint8_t* into, uint32_t count) {
    if (readsBeforeHold-- == 0) {
        SetEvent(held);
        WaitForSingleObject(resume, 30000);
    }
    return realReadBytes(file, into, count);
}

const std::string Photos = "C:\\Photos\\Holiday 2006\\";
const std::string Films = "C:\\Films\\";
const std::string Icons = "C:\\Icons\\"; // a binary pair, outside the searched tree
const std::string Backup = "C:\\Photos\\Backup\\";

// A holiday folder with three pairs of twins among its photos, and two large films.
void makeSampleFiles() {
    CreateDirectoryA("C:\\Photos", nullptr);
    CreateDirectoryA(Photos.c_str(), nullptr);
    writeFile(Photos + "beach.jpg", sampleFile(180000, 1));
    writeFile(Photos + "beach (copy).jpg", sampleFile(180000, 1));
    writeFile(Photos + "harbour.jpg", sampleFile(240000, 2));
    writeFile(Photos + "harbour-retouched.jpg", sampleFile(240000, 2, 60));
    writeFile(Photos + "market.jpg", sampleFile(210000, 3));
    writeFile(Photos + "sunset.jpg", sampleFile(150000, 4));
    writeFile(Photos + "sunset.jpg.bak", sampleFile(150000, 4));
    std::vector<char> settings = sampleFile(3000, 6), edited = settings;
    for (size_t place = 1000; place < 1011; ++place) edited[place] = char(edited[place] ^ 0x20);
    edited[1093] = '\n';
    edited.resize(2980);
    writeFile(Photos + "album.dat", settings);
    writeFile(Photos + "album (edited).dat", edited);
    // Copies kept elsewhere in the tree, for the search over all of C:\Photos.
    CreateDirectoryA(Backup.c_str(), nullptr);
    writeFile(Backup + "beach.jpg", sampleFile(180000, 1));
    writeFile(Backup + "sunset.jpg", sampleFile(150000, 4));
    writeFile(Backup + "market (2).jpg", sampleFile(210000, 3));
    CreateDirectoryA(Films.c_str(), nullptr);
    writeFile(Films + "Holiday 2006.avi", sampleFile(20000000, 5));
    writeFile(Films + "Holiday 2006 (re-encoded).avi", sampleFile(20000000, 5, 997));
    // Two versions of an image: a PNG's signature, then bytes that are no text, a few changed.
    std::vector<char> logo(4000);
    const char signature[] = "\x89PNG\r\n\x1A\n";
    unsigned seed = 7;
    for (size_t place = 0; place < logo.size(); ++place) {
        seed = seed * 1103515245u + 12345u;
        logo[place] = place < 8 ? signature[place] : char(seed >> 16);
    }
    std::vector<char> older = logo;
    for (size_t place = 1200; place < 1206; ++place) older[place] = char(~older[place]);
    older[2500] = char(older[2500] + 1);
    CreateDirectoryA(Icons.c_str(), nullptr);
    writeFile(Icons + "logo.png", logo);
    writeFile(Icons + "logo (old).png", older);
}

// File mode at rest with two photos named, then with the pointer over Start.
bool poseFileMode(const std::string& shots) {
    setField(PathAId, Photos + "harbour.jpg");
    setField(PathBId, Photos + "harbour-retouched.jpg");
    pumpMessages(300);
    bool saved = saveWindow(shots + "file-mode.bmp");
    moveTo(startButton().x, startButton().y);
    pumpMessages(300);
    saved &= saveWindow(shots + "start-hot.bmp");
    moveTo(scaled(200), scaled(60));
    return saved;
}

// A File-mode run of the two films caught halfway: the worker waits in a read until the picture
// is taken, then the job goes on to its end.
bool poseComparison(const std::string& shots) {
    setField(PathAId, Films + "Holiday 2006.avi");
    setField(PathBId, Films + "Holiday 2006 (re-encoded).avi");
    held = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    resume = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    realReadBytes = fileLayer.readBytes;
    fileLayer.readBytes = holdingReadBytes;
    readsBeforeHold = 2 * 9; // nine of the twenty blocks compared, two reads each
    clickAt(startButton().x, startButton().y);
    pumpUntil([] { return WaitForSingleObject(held, 0) == WAIT_OBJECT_0; }, 30000);
    // The timer's ticks and the rows held back; past a second the figures give the rate and the
    // time left.
    pumpMessages(1500);
    bool saved = saveWindow(shots + "file-run.bmp");
    SetEvent(resume);
    bool ended = waitForIdle();
    fileLayer.readBytes = realReadBytes;
    return saved && ended;
}

// The byte view of a run, opened on it as Enter opens it, after a File-mode comparison of two
// versions of a binary file (Details in hexadecimal, the text column in dots and symbols).
bool poseByteView(const std::string& shots) {
    setField(PathAId, Icons + "logo.png");
    setField(PathBId, Icons + "logo (old).png");
    clickAt(startButton().x, startButton().y);
    bool ended = waitForIdle();
    pumpMessages(300);
    HWND view = showRowBytes(win.mainWindow, 1) ? FindWindowA(ByteViewClass, nullptr) : nullptr;
    if (!view) return false;
    // Wide enough for both files: beside the main window it has room for File A's side only.
    SetWindowPos(view, nullptr, 0, 0, 1245, 500, SWP_NOZORDER);
    pumpMessages(300);
    bool saved = saveWindow(shots + "byte-view.bmp", view);
    DestroyWindow(view);
    return saved && ended;
}

// Directory mode after a search of the holiday photos.
bool poseDirectorySearch(const std::string& shots) {
    clickAt(modeSwitch().x, modeSwitch().y);
    setField(PathAId, Photos.substr(0, Photos.size() - 1));
    clickAt(startButton().x, startButton().y);
    bool ended = waitForIdle();
    pumpMessages(600);
    return saveWindow(shots + "directory-twins.bmp") && ended;
}

// Takes the picture of the top-level window of `className` and `title` (and of the main window
// around it) from the screen once it is drawn, from a thread of its own, then lets `close` end it.
std::thread photographPopup(const char* className, const char* title, const std::string& path,
                            bool* saved, void (*close)(HWND)) {
    return std::thread([=] {
        HWND popup = nullptr;
        for (int tries = 0; tries < 250 && !(popup = FindWindowA(className, title)); ++tries)
            Sleep(20);
        Sleep(600); // drawn
        RECT outer, place;
        GetWindowRect(win.mainWindow, &outer);
        if (popup && GetWindowRect(popup, &place)) {
            UnionRect(&outer, &outer, &place);
            HDC screen = GetDC(nullptr);
            *saved = saveArea(path, screen, outer);
            ReleaseDC(nullptr, screen);
        }
        if (popup) close(popup);
    });
}

// The row menu of row `row`, opened with a right-click on it, photographed while it is up and then
// closed with Escape.
bool poseRowMenu(const std::string& path, int row) {
    LVITEMA state = {};
    state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(resultList, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
    RECT place = {LVIR_BOUNDS, 0, 0, 0};
    SendMessageA(resultList, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&place));
    POINT at = {place.left + scaled(120), (place.top + place.bottom) / 2};
    ClientToScreen(resultList, &at);
    bool saved = false;
    std::thread photographer = photographPopup("#32768", nullptr, path, &saved, [](HWND menu) {
        PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    SendMessageA(win.mainWindow, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(resultList),
                 MAKELPARAM(at.x, at.y));
    photographer.join();
    return saved;
}

// The open-file dialog of field A, named for its field and opened at the folder of its file.
bool poseChooseDialog(const std::string& shots) {
    bool saved = false;
    std::thread photographer =
        photographPopup("#32770", "Choose File A", shots + "choose-file-a.bmp", &saved,
                        [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
    HWND fieldA = GetDlgItem(win.mainWindow, PathAId);
    SetFocus(fieldA);
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    MSG key = {fieldA, WM_KEYDOWN, 'O', 1, GetTickCount(), {}};
    takeKey(&key); // Ctrl+O in field A
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    photographer.join();
    return saved;
}

// A pair of the search compared in File mode (Enter on its row), and the row menu there with
// the step back to the search.
bool poseBackStep(const std::string& shots) {
    SetFocus(resultList);
    MSG enter = {resultList, WM_KEYDOWN, VK_RETURN, 1, GetTickCount(), {}};
    takeKey(&enter);
    bool ended = waitForIdle();
    pumpMessages(600);
    return poseRowMenu(shots + "back-step.bmp", 1) && ended;
}

// Directory mode over the whole of C:\Photos with its sub-folders: the sets of copies, the sizes
// and what the extra copies take, in a window wide enough for the paths.
bool poseTreeSearch(const std::string& shots) {
    RECT outer;
    GetWindowRect(win.mainWindow, &outer);
    SetWindowPos(win.mainWindow, nullptr, 0, 0, scaled(860), scaled(400),
                 SWP_NOMOVE | SWP_NOZORDER);
    changeMode(win.mainWindow, DirectoryMode);
    SendMessageA(win.subfoldersBox, BM_SETCHECK, BST_CHECKED, 0);
    setField(PathAId, "C:\\Photos");
    clickAt(startButton().x, startButton().y);
    bool ended = waitForIdle();
    pumpMessages(600);
    bool saved = saveWindow(shots + "tree-sets.bmp");
    SetWindowPos(win.mainWindow, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    return saved && ended;
}

// The backup as the reference beside the holiday photos, in a window wide enough for the names:
// its copies as File A, then the photos it lacks.
bool poseReference(const std::string& shots) {
    RECT outer;
    GetWindowRect(win.mainWindow, &outer);
    SetWindowPos(win.mainWindow, nullptr, 0, 0, scaled(760), scaled(360),
                 SWP_NOMOVE | SWP_NOZORDER);
    changeMode(win.mainWindow, DirectoryMode);
    SendMessageA(win.subfoldersBox, BM_SETCHECK, BST_UNCHECKED, 0);
    setField(PathAId,
             Backup.substr(0, Backup.size() - 1) + "; " + Photos.substr(0, Photos.size() - 1));
    bool saved = true, ended = true;
    for (const char* pose : {"reference-twins.bmp", "unique-list.bmp"}) {
        SendMessageA(win.mainWindow, WM_COMMAND, pose[0] == 'r' ? ReferenceCommand : UniqueCommand,
                     0);
        clickAt(startButton().x, startButton().y);
        ended &= waitForIdle();
        pumpMessages(600);
        saved &= saveWindow(shots + pose);
    }
    win.referenceFirst = win.uniqueOnly = false;
    SetWindowPos(win.mainWindow, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    return saved && ended;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pairmark-poses FOLDER\n");
        return 2;
    }
    const std::string shots = std::string(argv[1]) + "\\";
    makeSampleFiles();
    startUp();
    pumpMessages(500);
    bool posed = poseFileMode(shots);
    posed &= poseChooseDialog(shots);
    posed &= poseComparison(shots);
    posed &= poseByteView(shots);
    posed &= poseDirectorySearch(shots);
    posed &= poseRowMenu(shots + "row-menu.bmp", 1);
    posed &= poseBackStep(shots);
    posed &= poseTreeSearch(shots);
    posed &= poseReference(shots);
    DestroyWindow(win.mainWindow);
    if (!posed) std::fprintf(stderr, "pairmark-poses: a picture could not be taken\n");
    return posed ? 0 : 1;
}
