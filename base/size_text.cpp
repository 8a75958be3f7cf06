// File sizes in a few digits and a decimal unit.
#include "base/size_text.h"

#include "base/text.h"

void formatSize(uint64_t bytes, char* text) {
    if (bytes < 1000) {
        formatDecimal(bytes, text);
        appendText(text, bytes == 1 ? " byte" : " bytes");
        return;
    }
    static const char* const units[] = {" KB", " MB", " GB", " TB", " PB", " EB"};
    uint32_t unit = 0;
    uint64_t scale = 1000; // bytes in one of `units[unit]`
    while (unit < 5 && bytes / scale >= 1000) scale *= 1000, ++unit;
    uint64_t whole = bytes / scale;
    formatDecimal(whole, text);
    if (whole < 100) {
        char tenth[2] = {char('0' + bytes % scale / (scale / 10)), '\0'};
        appendText(text, ".");
        appendText(text, tenth);
    }
    appendText(text, units[unit]);
}
