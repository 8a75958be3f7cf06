// Several folders in field A; see folder_list_win.h.
#include "app/folder_list_win.h"

#include <cstring>

#include "app/folders.h"
#include "app/state.h"
#include "app/window_state_win.h"
#include "base/text.h"
#include "files/files.h"
#include "files/wide_path_win.h"
#include "ui/message_box_win.h"

namespace {

bool exists(const char* path) {
    return attributesOf(path) != INVALID_FILE_ATTRIBUTES;
}

// A listed folder made full, and a file named there made its folder.
bool fullFolder(const char* folder, char* full) {
    if (!makeFullPath(folder, full)) return false;
    DWORD attributes = attributesOf(full);
    // For a file, the text is cut at its last backslash: "C:\d\a.txt" becomes "C:\d", while
    // "C:\a.txt" becomes "C:\", because "C:" alone would mean the drive's current folder. A path
    // that does not exist stays whole.
    char* cut = std::strrchr(full, '\\');
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) && cut)
        cut[cut == full || cut[-1] == ':' ? 1 : 0] = '\0'; // a drive's root keeps its backslash
    return true;
}

struct Taking {
    char field[TextSize]; // the field's text anew, each folder full
};

// Fills the request and the field's new text together, so both hold the same folders in the same
// order. Either one refusing ends the walk, which takeFolderList reads as too many folders.
bool takeOne(const char* folder, void* context) {
    char full[TextSize];
    if (!fullFolder(folder, full)) copyText(folder, full); // its run says what became of it
    return addFolder(app.request, full) &&
           appendListedFolder(static_cast<Taking*>(context)->field, full);
}

bool isListed(const char* folder, void* context) {
    return std::strcmp(folder, static_cast<const char*>(context)) != 0; // stops at a match
}

bool existingFolder(const char* folder, void*) {
    DWORD attributes = attributesOf(folder);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool keepLast(const char* folder, void* context) {
    copyText(folder, static_cast<char*>(context));
    return true;
}

} // namespace

bool fieldListsFolders(HWND window) {
    char text[TextSize];
    // A longer text would be read cut off, and a cut list must not be judged.
    if (GetWindowTextLengthA(GetDlgItem(window, PathAId)) >= int(TextSize)) return false;
    GetDlgItemTextA(window, PathAId, text, TextSize);
    return std::strchr(text, ';') && !exists(text);
}

bool takeFolderList(HWND window) {
    char text[TextSize];
    GetDlgItemTextA(window, PathAId, text, TextSize);
    static Taking taking; // off the stack: a text and more
    taking.field[0] = '\0';
    // Folders are added one by one, so those of an earlier Start must go first.
    app.request.folderCount = 0;
    if (!eachListedFolder(text, takeOne, &taking)) {
        MessageBoxA(window,
                    "Too many folders: Pairmark searches up to 63 folders, whose paths together "
                    "fit 32,767 characters.",
                    MessageBoxTitle, MB_OK | MB_ICONERROR);
        return false;
    }
    if (std::strcmp(text, taking.field) != 0) SetDlgItemTextA(window, PathAId, taking.field);
    // A field of nothing but separators passes the walk without a folder; pathA is then empty.
    copyText(app.request.folderCount ? folderAt(app.request, 0) : "", app.request.pathA);
    return true;
}

void addFolderToField(HWND window, const char* folder) {
    char list[TextSize];
    GetDlgItemTextA(window, PathAId, list, TextSize);
    // The whole field is tried as one folder first, since a folder's name may hold a ";". With
    // "C:\a" in the field and existing, "C:\b" makes it "C:\a; C:\b"; if one listed folder is
    // missing, "C:\b" replaces the text.
    bool adding = list[0] && (existingFolder(list, nullptr) ||
                              eachListedFolder(list, existingFolder, nullptr));
    if (!adding) return (void)SetDlgItemTextA(window, PathAId, folder);
    // isListed answers false at a match, so a walk that ends early means the folder is there
    // already. The comparison is exact, letter case included.
    bool named = existingFolder(list, nullptr)
                     ? std::strcmp(list, folder) == 0
                     : !eachListedFolder(list, isListed, const_cast<char*>(folder));
    if (named) return;
    if (appendListedFolder(list, folder)) SetDlgItemTextA(window, PathAId, list);
}

void lastListedFolder(HWND window, char* folder) {
    GetDlgItemTextA(window, PathAId, folder, TextSize);
    if (!fieldListsFolders(window)) return;
    // The walk reads this copy because keepLast writes each item into `folder`, which would
    // otherwise overwrite the list while it is being read.
    static char list[TextSize]; // off the stack
    copyText(folder, list);
    eachListedFolder(list, keepLast, folder);
}
