// Start-up: the program and data folders, the resources, the window class and the main window.
#include "app/startup_win.h"

#include <shlobj.h>

#include <algorithm>

#include "app/folders.h"
#include "app/keys_win.h"
#include "app/window_state_win.h"
#include "app/window_win.h"
#include "base/text.h"
#include "ui/dpi_win.h"

namespace {

// The window as it opens, the same at every start (nothing of a last session is kept): at 96 dpi
// wide enough for every column of a search whole with room for readable names, on a 1280 x 1024
// screen with room beside it for the byte view, and never larger than a smaller screen's work
// area, where it moves in to fit.
constexpr int OpenWidth = 860, OpenHeight = 600, OpenMargin = 24;

RECT openingPlace() {
    RECT work = {0, 0, 1280, 1024};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    int width = std::min(scaled(OpenWidth), int(work.right - work.left));
    int height = std::min(scaled(OpenHeight), int(work.bottom - work.top));
    int left = std::min(int(work.left) + OpenMargin, int(work.right) - width);
    int top = std::min(int(work.top) + OpenMargin, int(work.bottom) - height);
    return {left, top, left + width, top + height};
}

bool onRemovableDrive(const char* folder) {
    char root[4] = {};
    copyLeft(folder, root, textLength(folder) < 3 ? textLength(folder) : 3);
    return GetDriveTypeA(root) == DRIVE_REMOVABLE;
}

bool markerBesideProgram() {
    char marker[TextSize];
    if (!joinTexts(marker, win.programFolder, "DefSet.txt")) return false;
    HANDLE file = CreateFileA(marker, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// The per-user application-data folder followed by \Tarrow\Pairmark\, each level made if missing.
void usePerUserDataFolder() {
    char folder[MAX_PATH + 1] = {};
    // S_FALSE (the folder does not exist yet) still names it; the creation below then fails and
    // dataFolder names folders that are not there, as the later users of it expect to meet.
    HRESULT found = SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder);
    if (FAILED(found) || folder[0] == '\0') return;
    if (!joinTexts(win.dataFolder, folder, "\\Tarrow")) return;
    CreateDirectoryA(win.dataFolder, nullptr);
    appendText(win.dataFolder, "\\Pairmark");
    CreateDirectoryA(win.dataFolder, nullptr);
    appendText(win.dataFolder, "\\");
}

} // namespace

void locateFolders() {
    // The folder of this very executable: a search along the path could find another copy, or a
    // file planted in the current folder.
    DWORD length = GetModuleFileNameA(nullptr, win.programFolder, TextSize);
    if (length == 0 || length >= TextSize) win.programFolder[0] = '\0';
    stripFileName(win.programFolder);
    copyText(win.programFolder, win.dataFolder);
    if (win.programFolder[0] == '\0' || onRemovableDrive(win.programFolder)) return;
    if (markerBesideProgram()) usePerUserDataFolder();
}

void startUp() {
    win.instance = GetModuleHandleA(nullptr);
    locateFolders();
    win.smallIcon = static_cast<HICON>(
        LoadImageA(win.instance, MAKEINTRESOURCEA(500), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
    win.largeIcon = static_cast<HICON>(
        LoadImageA(win.instance, MAKEINTRESOURCEA(500), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR));

    win.windowClass.cbSize = sizeof(WNDCLASSEXA);
    win.windowClass.style = CS_HREDRAW | CS_VREDRAW;
    win.windowClass.lpfnWndProc = windowProcedure;
    win.windowClass.hInstance = win.instance;
    win.windowClass.hIcon = win.largeIcon;
    win.windowClass.hIconSm = win.smallIcon;
    win.windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    win.windowClass.lpszClassName = "PairmarkBox";

    // The panel's skins are loaded with the window, for its density (createChildren).
    win.backgroundBitmap = LoadBitmapA(win.instance, "BackBMP");
    win.windowClass.hbrBackground = CreatePatternBrush(win.backgroundBitmap);
    RegisterClassExA(&win.windowClass);
    win.keys = createKeys();

    // Sized for the system's density; the window learns its own as it is created.
    win.dpi = windowDpi(nullptr);
    RECT place = openingPlace();
    win.mainWindow =
        CreateWindowExA(WS_EX_ACCEPTFILES, "PairmarkBox", "Pairmark 1.1", WS_OVERLAPPEDWINDOW,
                        place.left, place.top, place.right - place.left, place.bottom - place.top,
                        nullptr, nullptr, win.instance, nullptr);
    ShowWindow(win.mainWindow, SW_SHOW);
}
