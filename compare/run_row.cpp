// The cells of a File-mode row.
#include "compare/run_row.h"

#include <algorithm>

#include "base/text.h"

namespace {

void appendRunBytes(char* details, const uint8_t* first, uint64_t length) {
    char* end = details + textLength(details);
    if (length == 1)
        describeByte(first[0], end);
    else
        describeBytes(first, end, uint32_t(std::min<uint64_t>(length, RunDetailLimit)));
}

} // namespace

void formatRunCells(const RunRow& row, char* position, char* length, char* details) {
    formatDecimal(row.position, position);
    formatDecimal(row.length, length);
    copyText("File A is ", details);
    appendRunBytes(details, row.firstA, row.length);
    appendText(details, ", File B is ");
    appendRunBytes(details, row.firstB, row.length);
}
