// The clipboard: text put on it for other programs.
#include "ui/clipboard_win.h"

// Converts the text to zero-terminated UTF-16 in a movable global block, then opens, empties and
// fills the clipboard with it.
bool putOnClipboard(HWND owner, const char* text, size_t length) {
    // Zero length skips the call, which would fail on it; empty text is still placed, as a lone
    // terminator.
    int wide = length ? MultiByteToWideChar(CP_UTF8, 0, text, int(length), nullptr, 0) : 0;
    if (length && wide == 0) return false;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (size_t(wide) + 1) * sizeof(wchar_t));
    if (!block) return false;
    auto* characters = static_cast<wchar_t*>(GlobalLock(block));
    if (wide) MultiByteToWideChar(CP_UTF8, 0, text, int(length), characters, wide);
    characters[wide] = L'\0';
    GlobalUnlock(block);
    if (!OpenClipboard(owner)) {
        GlobalFree(block);
        return false;
    }
    // Drops the old contents in their other formats too, which would otherwise stay beside the new
    // text.
    EmptyClipboard();
    bool placed = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    CloseClipboard();
    if (!placed) GlobalFree(block); // once placed, the clipboard owns it
    return placed;
}
