// File sizes in a few digits and a decimal unit.
#include "base/size_text.h"

#include "base/text.h"

namespace {

constexpr const char* Units[] = {"bytes", "KB", "MB", "GB", "TB", "PB", "EB"};

struct SizeUnit {
    uint64_t scale; // bytes in one of the unit
    uint32_t index; // into Units
};

// The unit `bytes` reads in: the largest of which it holds at least one, bytes below 1,000.
SizeUnit unitOf(uint64_t bytes) {
    SizeUnit unit = {1, 0};
    while (unit.index < 6 && bytes / unit.scale >= 1000) unit.scale *= 1000, ++unit.index;
    return unit;
}

} // namespace

void formatAmountAs(uint64_t bytes, uint64_t like, char* text) {
    SizeUnit unit = unitOf(like);
    formatDecimal(bytes / unit.scale, text);
    if (unit.scale == 1 || like / unit.scale >= 100) return;
    char tenth[3] = {'.', char('0' + bytes % unit.scale / (unit.scale / 10)), '\0'};
    appendText(text, tenth);
}

void formatSize(uint64_t bytes, char* text) {
    formatAmountAs(bytes, bytes, text);
    appendText(text, " ");
    appendText(text, bytes == 1 ? "byte" : Units[unitOf(bytes).index]);
}
