// The clipboard: text put on it for other programs.
#pragma once

#include <windows.h>

#include <cstddef>

// Puts `text` (UTF-8) on the clipboard as Unicode text; false when it could not.
bool putOnClipboard(HWND owner, const char* text, size_t length);
