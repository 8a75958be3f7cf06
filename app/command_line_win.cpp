// Paths from the command line: into the fields of the mode they call for, then Start.
#include "app/command_line_win.h"

#include <shellapi.h>

#include "app/commands_win.h"
#include "app/modes_win.h"
#include "app/state.h"
#include "ui/message_box_win.h"
#include "ui/wide_text_win.h"
#include "app/window_state_win.h"
#include "base/text.h"
#include "files/files.h"
#include "files/wide_path_win.h"

namespace {

// Missing covers every failed attribute query, so a path that exists but can't be queried counts
// as missing too.
enum PathKind { Missing, AFile, AFolder };

PathKind kindOf(const char* path) {
    DWORD attributes = attributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return Missing;
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? AFolder : AFile;
}

void refuse(HWND window, const char* reason, const char* path) {
    char text[2 * TextSize];
    copyText(reason, text);
    if (path) appendText(appendText(appendText(text, "\n\n\""), path), "\"");
    appendText(text, "\n\nPairmark compares two files (Pairmark.exe FILE_A FILE_B) or searches "
                     "one folder for twins (Pairmark.exe FOLDER).");
    MessageBoxA(window, text, MessageBoxTitle, MB_OK | MB_ICONERROR);
}

// The paths' kinds decide the mode; the first path of the wrong kind is named.
bool checkPaths(HWND window, char (*paths)[TextSize], int count) {
    if (count > 2) {
        refuse(window, "Pairmark was given more than two paths.", nullptr);
        return false;
    }
    for (int place = 0; place < count; ++place) {
        PathKind kind = kindOf(paths[place]);
        if (kind == Missing) {
            refuse(window, "This path names nothing that exists:", paths[place]);
            return false;
        }
        if (count == 2 && kind != AFile) {
            refuse(window, "Two paths must be two files; this is a folder:", paths[place]);
            return false;
        }
    }
    return true;
}

// One file is File A of a comparison still missing its File B, which gets the focus; a folder is
// searched with its sub-folders, since one given alone stands for the tree under it.
void startWith(HWND window, char (*paths)[TextSize], int count) {
    bool oneFile = count == 1 && kindOf(paths[0]) == AFile;
    changeMode(window, count == 2 || oneFile ? FileMode : DirectoryMode);
    SetDlgItemTextA(window, PathAId, paths[0]);
    SetDlgItemTextA(window, PathBId, count == 2 ? paths[1] : "");
    if (oneFile) {
        win.focusKept = GetDlgItem(window, PathBId); // also once the window is activated
        SetFocus(win.focusKept);
        return;
    }
    if (count == 1) SendMessageA(win.subfoldersBox, BM_SETCHECK, BST_CHECKED, 0);
    carryOut(window, StartButton);
}

// The argument as the path it stands for, made full: the rows, a copied path and a drill-down
// must name the same file whatever the current folder is by then (a dialog may move it, and a
// pasted path is read elsewhere). A folder given in quotes with its backslash at the end gets the
// backslash back. False when it is too long or holds a character the code page cannot write.
bool takeArgument(const wchar_t* argument, char* path) {
    char given[TextSize];
    if (!textFromWide(argument, given)) return false;
    mendQuotedFolder(given);
    return makeFullPath(given, path);
}

} // namespace

void openFromCommandLine(HWND window, const wchar_t* commandLine) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(commandLine, &count);
    if (!arguments) return;
    static char paths[3][TextSize];
    int given = count - 1;
    bool fits = true;
    for (int place = 0; place < given && place < 3; ++place)
        if (!takeArgument(arguments[place + 1], paths[place])) {
            refuse(window,
                   "A path given to Pairmark is too long, or holds a character it cannot "
                   "use.",
                   nullptr);
            fits = false;
            break;
        }
    LocalFree(arguments);
    if (given > 0 && fits && checkPaths(window, paths, given)) startWith(window, paths, given);
}
