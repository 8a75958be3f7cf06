// CSV cells as RFC 4180 writes them; see csv.h.
#include "base/csv.h"

#include <cstring>

const char CsvByteOrderMark[] = "\xEF\xBB\xBF";
const char CsvLineEnd[] = "\r\n";

namespace {

// RFC 4180 needs quotes for the comma, the quote and the line breaks; a tab is quoted too, so
// that a reader guessing the separator never takes it for one.
bool needsQuotes(const char* cell) {
    return std::strpbrk(cell, ",\"\t\r\n") != nullptr;
}

} // namespace

uint32_t csvCellLength(const char* cell) {
    if (!cell) return 0;
    uint32_t length = uint32_t(std::strlen(cell));
    if (!needsQuotes(cell)) return length;
    for (const char* at = cell; *at; ++at) length += *at == '"';
    return length + 2;
}

char* writeCsvCell(const char* cell, char* destination) {
    if (!cell) return destination;
    bool quoted = needsQuotes(cell);
    if (quoted) *destination++ = '"';
    for (const char* at = cell; *at; ++at) {
        if (*at == '"' && quoted) *destination++ = '"';
        *destination++ = *at;
    }
    if (quoted) *destination++ = '"';
    return destination;
}
