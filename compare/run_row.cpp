// The cells of a File-mode row and of a twin row.
#include "compare/run_row.h"

#include <algorithm>

#include "base/size_text.h"
#include "base/text.h"

namespace {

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
    char shownA[3 * RunDetailLimit + 3], shownB[3 * RunDetailLimit + 3]; // room for describeRun
    describeRun(row.firstA, row.firstB, uint32_t(std::min<uint64_t>(row.length, RunDetailLimit)),
                shownA, shownB);
    copyText("File A is ", details);
    appendText(appendText(appendText(details, shownA), ", File B is "), shownB);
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
