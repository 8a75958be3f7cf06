// Texts that the platform's wide calls give, taken into the program's texts.
#include "ui/wide_text_win.h"

#include "base/limits.h"
#include "base/text.h"

bool textFromWide(const wchar_t* wide, char* text) {
    char converted[TextSize];
    BOOL replaced = FALSE;
    // The UTF-8 code page writes every character and takes no replacement flag.
    BOOL* lossy = GetACP() == CP_UTF8 ? nullptr : &replaced;
    if (WideCharToMultiByte(CP_ACP, 0, wide, -1, converted, TextSize, nullptr, lossy) == 0 ||
        replaced)
        return false;
    copyText(converted, text);
    return true;
}
