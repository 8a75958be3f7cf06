// CSV cells as RFC 4180 writes them, for every writer of results as CSV (the window's saved
// results, the console companion's --csv). Plain bytes in, plain bytes out: the cells' text is
// UTF-8 already, so nothing here converts it.
#pragma once

#include <cstdint>

// What a CSV file of results begins with when a spreadsheet is to open it: the UTF-8
// byte-order mark, without which spreadsheets read the names in the local code page.
extern const char CsvByteOrderMark[];
// What ends each record: RFC 4180 asks for CR LF.
extern const char CsvLineEnd[];

// Bytes `cell` takes as one CSV field (no terminator); a null cell is an empty field.
uint32_t csvCellLength(const char* cell);
// Writes `cell` as one CSV field at `destination`, which must have csvCellLength(cell) bytes of
// room, and returns where the next byte goes (nothing is terminated). A cell holding a comma, a
// double quote, a tab, a CR or a LF goes between double quotes, each quote in it doubled; any
// other cell is written as it is.
char* writeCsvCell(const char* cell, char* destination);
