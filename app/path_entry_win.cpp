// The ways a path reaches the fields besides typing: the open-file dialog, the folder browser and
// files or folders dropped on the main window.
#include "app/path_entry_win.h"

#include <shlobj.h>

#include <cstring>

#include "app/folders.h"
#include "app/state.h"
#include "ui/message_box_win.h"
#include "ui/wide_text_win.h"
#include "app/window_state_win.h"
#include "base/text.h"
#include "files/wide_path_win.h"

namespace {

// Asked of the file system's attributes, not by opening: an open without sharing would make
// another program's save fail while the test lasts.
bool namesExistingFile(const char* path) {
    DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder browser is a shell object and needs COM on the calling thread; the interface thread
// keeps it for the rest of the process.
void startCom() {
    static const HRESULT started = CoInitialize(nullptr);
    (void)started;
}

bool namesExistingFolder(const char* path) {
    DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder a path names, or the existing folder it lies in; false for neither.
bool folderOfPath(const char* path, char* folder) {
    if (!path[0]) return false;
    if (namesExistingFolder(path)) {
        copyText(path, folder);
        return true;
    }
    const char* cut = std::strrchr(path, '\\');
    if (!cut) return false;
    copyLeft(path, folder, uint32_t(cut - path + (cut == path || cut[-1] == ':')));
    return namesExistingFolder(folder);
}

// The browser opens at the folder the field names, under its own title.
int CALLBACK startBrowser(HWND browser, UINT message, LPARAM, LPARAM start) {
    if (message != BFFM_INITIALIZED) return 0;
    SetWindowTextA(browser, "Choose a folder");
    const char* folder = reinterpret_cast<const char*>(start);
    if (folder[0]) SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, start);
    return 0;
}

void takeDroppedFolder(HWND window, const char* name) {
    if (app.compareMode != FileMode) SetDlgItemTextA(window, PathAId, name);
}

// In FileMode dropped files fill field A and field B in turn.
void takeDroppedFile(HWND window, const char* name) {
    if (app.compareMode != FileMode) return;
    if (win.nextDropToB) {
        SetDlgItemTextA(window, PathBId, name);
        win.nextDropToB = 0;
    } else {
        win.nextDropToB = 1;
        SetDlgItemTextA(window, PathAId, name);
    }
}

// Where a dialog with nothing to go by starts: where the user last found a file, else in the
// user's documents, which is where a user looks first (the program's own folder holds nothing
// anyone compares).
void usualFolder(char* folder) {
    if (namesExistingFolder(win.lastChosenFolder)) return copyText(win.lastChosenFolder, folder);
    wchar_t documents[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents) != S_OK ||
        !textFromWide(documents, folder))
        folder[0] = '\0';
}

// The folder of the chosen file, for the next dialog that has nothing else to go by.
void rememberChosenFolder(const char* path, WORD nameOffset) {
    if (nameOffset == 0) return;
    bool root =
        nameOffset >= 2 && path[nameOffset - 2] == ':'; // a drive's root keeps its backslash
    copyLeft(path, win.lastChosenFolder, nameOffset - (root ? 0 : 1));
}

} // namespace

int chooseFile(HWND owner, char* path, const char* filter, const char* title,
               const char* neighbour) {
    char folder[TextSize] = {};
    if (!namesExistingFile(path)) {
        if (!folderOfPath(path, folder) && !(neighbour && folderOfPath(neighbour, folder)))
            usualFolder(folder);
        path[0] = '\0';
    }
    win.openFileRecord = {};
    win.openFileRecord.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    win.openFileRecord.hwndOwner = owner;
    win.openFileRecord.hInstance = win.instance;
    win.openFileRecord.lpstrFilter = filter;
    win.openFileRecord.lpstrFile = path;
    win.openFileRecord.nMaxFile = TextSize;
    win.openFileRecord.lpstrInitialDir = folder[0] ? folder : nullptr;
    win.openFileRecord.lpstrTitle = title;
    // Without OFN_NOCHANGEDIR the process's current folder follows the dialog, and any relative
    // path taken before would name another file afterwards.
    win.openFileRecord.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST |
                               OFN_EXPLORER | OFN_LONGNAMES | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameA(&win.openFileRecord)) return 0;
    rememberChosenFolder(path, win.openFileRecord.nFileOffset);
    return 1;
}

int chooseFolder(HWND owner, char* path) {
    startCom();
    char start[TextSize] = {};
    folderOfPath(path, start);
    BROWSEINFOA request = {};
    request.hwndOwner = owner;
    request.lpszTitle = "Directory to look in:";
    request.ulFlags = BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN | BIF_EDITBOX;
    request.lpfn = startBrowser;
    request.lParam = reinterpret_cast<LPARAM>(start);
    PIDLIST_ABSOLUTE item = SHBrowseForFolderA(&request);
    if (!item) return 0;
    // The path comes through the wide call: in the UTF-8 code page the ANSI one cuts a long
    // non-Latin name at MAX_PATH bytes, which can name a sibling folder. An item without a
    // file-system path, or one that does not fit the text, counts as no choice, so the buffer is
    // written only with a real folder. The Ex call takes a path past MAX_PATH.
    wchar_t folder[TextSize] = {};
    BOOL converted = SHGetPathFromIDListEx(item, folder, TextSize, GPFIDL_DEFAULT);
    CoTaskMemFree(item);
    return converted && textFromWide(folder, path) ? 1 : 0;
}

namespace {

void tellTooLong(HWND window) {
    MessageBoxA(window, "Path too long: the dropped item's path does not fit Pairmark's field.",
                MessageBoxTitle, MB_OK | MB_ICONERROR);
}

// The dropped item at `place` into `name`; false, the user told, when its path does not fit.
bool droppedName(HWND window, HDROP drop, UINT place, char* name) {
    // Read wide, so that the length is the platform's and nothing is cut on the way.
    wchar_t wide[TextSize] = {};
    UINT length = DragQueryFileW(drop, place, nullptr, 0);
    bool fits = length < TextSize && DragQueryFileW(drop, place, wide, TextSize) == length;
    if (fits && textFromWide(wide, name)) return true;
    tellTooLong(window);
    return false;
}

// In the folder modes several folders dropped at once are the field's list, in their order.
void takeDroppedFolders(HWND window, HDROP drop, UINT count) {
    static char list[TextSize], name[TextSize];
    list[0] = '\0';
    for (UINT place = 0; place < count; ++place) {
        if (!droppedName(window, drop, place, name)) return;
        DWORD attributes = attributesOf(name);
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        if (!appendListedFolder(list, name)) return tellTooLong(window);
    }
    if (list[0]) SetDlgItemTextA(window, PathAId, list);
}

} // namespace

void takeDroppedPath(HWND window, HDROP drop) {
    UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    if (app.compareMode != FileMode && count > 1) {
        takeDroppedFolders(window, drop, count);
        return DragFinish(drop);
    }
    char name[TextSize];
    bool named = droppedName(window, drop, 0, name);
    DragFinish(drop);
    if (!named) return;
    // What the item is, the file system says: a dot may stand in a folder's name, and a file may
    // have none. An item that is gone by now is ignored.
    DWORD attributes = attributesOf(name);
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        takeDroppedFolder(window, name);
    else
        takeDroppedFile(window, name);
}

void takeFolderOfFile(HWND window) {
    char path[TextSize];
    GetDlgItemTextA(window, PathAId, path, TextSize);
    char* cut = std::strrchr(path, '\\');
    if (!namesExistingFile(path) || !cut) return;
    cut[cut == path || cut[-1] == ':' ? 1 : 0] = '\0'; // a drive's root keeps its backslash
    SetDlgItemTextA(window, PathAId, path);
}
