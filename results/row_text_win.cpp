// The rows as text. Tab-separated lines keep each row on one line: a tab or a line break inside a
// cell (a file's bytes in Details may hold them) becomes a space. CSV quotes such cells instead.
#include "results/row_text_win.h"

#include <commctrl.h>

#include <cstdlib>
#include <cstring>

#include "base/csv.h"
#include "results/rows_win.h"

namespace {

// Cells go through putCell, which fits them to the sink's form, and on to putText, which adds the
// bytes to the buffer. With a file, the buffer is written out when full and reused; without one,
// it grows to hold the whole text. A failure stays set in the sink, so a caller can check once, at
// the last flushSink. That flush must come before closeSink, which frees the buffer without
// writing the rest.
constexpr size_t FileBuffer = 1 << 16;

} // namespace

void putText(TextSink& sink, const char* text, size_t length) {
    if (sink.failed) return;
    // A file's buffer keeps its size, so there `length` must not exceed `room`.
    if (sink.used + length > sink.room) {
        if (sink.file && !flushSink(sink)) return;
        if (!sink.file) {
            // Doubles, or takes the exact need if larger: 65,536 full bytes plus 100,000 more give
            // 165,536, not 131,072.
            size_t room = sink.room * 2 > sink.used + length ? sink.room * 2 : sink.used + length;
            char* grown = static_cast<char*>(std::realloc(sink.bytes, room));
            // The old block is still in `bytes`, for closeSink to free.
            if (!grown) {
                sink.failed = true;
                return;
            }
            sink.bytes = grown;
            sink.room = room;
        }
    }
    std::memcpy(sink.bytes + sink.used, text, length);
    sink.used += length;
}

namespace {

void putCell(TextSink& sink, const char* cell, bool last) {
    if (sink.form == CsvText) {
        char quoted[2 * TextSize + 2];
        putText(sink, quoted, size_t(writeCsvCell(cell, quoted) - quoted));
        putText(sink, last ? CsvLineEnd : ",", last ? std::strlen(CsvLineEnd) : 1);
        return;
    }
    char flat[TextSize];
    size_t length = 0;
    // Each byte gives one byte, so `flat` needs no more room than the cell; CR LF becomes two
    // spaces.
    for (; cell[length]; ++length)
        flat[length] = std::strchr("\t\r\n", cell[length]) ? ' ' : cell[length];
    putText(sink, flat, length);
    putText(sink, last ? "\r\n" : "\t", last ? 2 : 1);
}

} // namespace

bool openSink(TextSink& sink, TextForm form, HANDLE file) {
    sink = {form, file, static_cast<char*>(std::malloc(FileBuffer)), 0, FileBuffer, false};
    return sink.bytes != nullptr;
}

void putHeader(TextSink& sink, bool withMarks) {
    const int columns = rowColumns(shownView->rows.shape);
    for (int column = 0; column < columns; ++column) {
        char title[64] = {};
        LVCOLUMNA record = {};
        record.mask = LVCF_TEXT;
        record.pszText = title;
        record.cchTextMax = sizeof title;
        SendMessageA(resultList, LVM_GETCOLUMNA, column, reinterpret_cast<LPARAM>(&record));
        putCell(sink, title, column + 1 == columns && !withMarks);
    }
    if (withMarks) putCell(sink, "Marked", true);
}

// Sizes in bytes: the text is for reading by programs as much as by people.
void putRow(TextSink& sink, uint32_t shown, bool withMarks) {
    const int columns = rowColumns(shownView->rows.shape);
    for (int column = 0; column < columns; ++column) {
        char cell[TextSize];
        rowCell(shownView->rows, storedRowAt(shown), column, cell, ExactCell);
        putCell(sink, cell, column + 1 == columns && !withMarks);
    }
    // rowMarked takes the shown place and maps it to the stored row itself.
    if (withMarks) putCell(sink, rowMarked(shown) ? "yes" : "", true);
}

bool flushSink(TextSink& sink) {
    if (sink.failed || !sink.file) return !sink.failed;
    DWORD written = 0;
    // A write that succeeds but takes fewer bytes counts as a failure too.
    if (sink.used && (!WriteFile(sink.file, sink.bytes, DWORD(sink.used), &written, nullptr) ||
                      written != sink.used))
        sink.failed = true;
    sink.used = 0;
    return !sink.failed;
}

void closeSink(TextSink& sink) {
    // The file handle stays open, for the caller to close.
    std::free(sink.bytes);
    sink.bytes = nullptr;
}
