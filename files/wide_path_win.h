// Paths as the wide calls take them, past MAX_PATH: the long-path form the file layer opens and
// lists by, for the few other places that ask the file system about a path.
#pragma once

#include <windows.h>

// A path in UTF-16, on the heap (a long one would take 64 KiB of a reader's stack); `text`
// points into `block`, past the room kept for a prefix.
struct WidePath {
    wchar_t* block = nullptr;
    wchar_t* text = nullptr;
    WidePath() = default;
    WidePath(const WidePath&) = delete;
    WidePath& operator=(const WidePath&) = delete;
    ~WidePath();
};

// The long-path form of `path` (in the program's code page): "\\?\C:\dir\name" or
// "\\?\UNC\server\share\name", which every Windows takes past MAX_PATH (260 characters) and passes
// on with no further rewriting. It is made from the full path, as the system makes the ordinary
// form's (separators, "." and "..", trailing dots and spaces), so both forms name the same file.
// A path already in that form or naming a device ("\\.\") is kept. False when the path is not
// valid text or has no full form.
bool longForm(const char* path, WidePath& form);
// GetFileAttributesW of the path's long form; INVALID_FILE_ATTRIBUTES when there is none.
DWORD attributesOf(const char* path);
