// The cells of a File-mode row and of a twin row.
#include "compare/run_row.h"

#include <algorithm>

#include "base/size_text.h"
#include "base/text.h"

namespace {

void appendRunBytes(char* details, const uint8_t* first, uint64_t length) {
    char* end = details + textLength(details);
    if (length == 1)
        describeByte(first[0], end);
    else
        describeBytes(first, end, uint32_t(std::min<uint64_t>(length, RunDetailLimit)));
}

void formatSizeIn(CellForm form, uint64_t size, char* text) {
    if (form == ExactCell)
        formatDecimal(size, text);
    else
        formatSize(size, text);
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

namespace {

void formatPair(uint64_t first, uint64_t second, char* text) {
    char number[RunNumberSize];
    formatDecimal(first, text);
    formatDecimal(second, number);
    appendText(appendText(text, " / "), number);
}

} // namespace

void formatMovedCells(const MovedRow& row, char* position, char* length, char* details) {
    formatPair(row.positionA, row.positionB, position);
    formatPair(row.lengthA, row.lengthB, length);
    if (row.lengthB == 0) {
        copyText("Only in File A: ", details);
        return appendRunBytes(details, row.firstA, row.lengthA);
    }
    if (row.lengthA == 0) {
        copyText("Only in File B: ", details);
        return appendRunBytes(details, row.firstB, row.lengthB);
    }
    copyText("Changed: File A is ", details);
    appendRunBytes(details, row.firstA, row.lengthA);
    appendText(details, ", File B is ");
    appendRunBytes(details, row.firstB, row.lengthB);
}

void formatTwinCell(const TwinRow& row, int column, CellForm form, char* text) {
    text[0] = '\0';
    switch (column) {
    case FileAColumn: return copyText(row.fileA, text);
    case FileBColumn: return copyText(row.fileB, text);
    case PercentColumn: return formatDecimal(row.percent, text);
    case SetColumn:
        if (row.copySet) formatDecimal(row.copySet, text);
        return;
    case SizeColumn: break;
    default: return;
    }
    formatSizeIn(form, row.sizeA, text);
    if (row.sizeB == row.sizeA) return;
    char second[SizeTextSize];
    formatSizeIn(form, row.sizeB, second);
    appendText(appendText(text, " / "), second);
}
