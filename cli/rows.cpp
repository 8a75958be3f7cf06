// The engine's host in the console companion: each row a line on standard output, its cells
// separated by tabs and escaped so that no cell holds a tab, a line break or a control byte.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/console.h"
#include "cli/json.h"
#include "base/csv.h"
#include "base/text.h"
#include "compare/run_row.h"

ConsoleJob consoleJob;

namespace {

void appendEscaped(std::string& text, unsigned char byte) {
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
    text += escaped;
}

} // namespace

uint32_t characterLength(const unsigned char* at) {
    unsigned char lead = at[0];
    auto follows = [&](uint32_t place, unsigned char low, unsigned char high) {
        return at[place] >= low && at[place] <= high; // a terminator fails every range
    };
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return follows(1, 0x80, 0xBF) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        unsigned char low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
        return follows(1, low, high) && follows(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        unsigned char low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
        return follows(1, low, high) && follows(2, 0x80, 0xBF) && follows(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

// Only well-formed UTF-8 printing characters pass: a C0 control, DEL, a C1 control (U+0080 to
// U+009F) or a byte outside well-formed UTF-8 could drive the terminal (0x9B alone is the 8-bit
// CSI), so each is written as \xNN. Details shows a file byte from 0x80 to 0x9F that the
// Western code page leaves undefined as that C1 control: there \xNN names the file's byte, as
// for every other control byte of Details. The backslash itself is doubled, so that a \xNN
// never reads like text of the cell.
std::string escapedCell(const char* cell, CellKind kind, bool keepingBreaks) {
    std::string text;
    for (const unsigned char* at = reinterpret_cast<const unsigned char*>(cell); at && *at;) {
        uint32_t length = characterLength(at);
        bool aBreak = *at == '\t' || *at == '\r' || *at == '\n';
        if (aBreak && keepingBreaks) {
            text += char(*at++);
        } else if (length == 0 || *at < 32 || *at == 127) {
            appendEscaped(text, *at++);
        } else if (at[0] == 0xC2 && at[1] <= 0x9F) { // a C1 control
            if (kind == NameCell) appendEscaped(text, at[0]);
            appendEscaped(text, at[1]);
            at += 2;
        } else if (*at == '\\') {
            text += "\\\\";
            ++at;
        } else {
            text.append(reinterpret_cast<const char*>(at), length);
            at += length;
        }
    }
    return text;
}

namespace {

bool lastRowAborted = false; // the latest row began with "Aborted"

// One row as a CSV record: the cells escaped as on the terminal, but with their tabs and line
// breaks kept, since CSV's quotes carry those.
std::string csvRecord(const char* const* cells, uint32_t count) {
    std::string record;
    for (uint32_t place = 0; place < count; ++place) {
        std::string cell =
            escapedCell(cells[place], place == 2 ? consoleJob.thirdCell : NameCell, true);
        size_t at = record.size();
        record.resize(at + csvCellLength(cell.c_str()));
        writeCsvCell(cell.c_str(), record.data() + at);
        record += place + 1 == count ? CsvLineEnd : ",";
    }
    return record;
}

std::string tabbedLine(const char* const* cells, uint32_t count) {
    std::string line;
    for (uint32_t place = 0; place < count; ++place)
        line += escapedCell(cells[place], place == 2 ? consoleJob.thirdCell : NameCell, false) +
                (place + 1 == count ? '\n' : '\t');
    return line;
}

// The first failure of standard output is kept with its reason; the job then stops, since its
// rows can no longer reach anyone.
void noteOutput(bool written) {
    if (written || consoleJob.outputError != 0) return;
    consoleJob.outputError = errno != 0 ? errno : EIO;
    requestStop(consoleJob.control);
}

} // namespace

void writeCsvHeader(uint32_t mode) {
    const ModeColumns& columns = modeColumns(mode);
    writeOutput(csvRecord(columns.headings, uint32_t(columns.count)));
}

void writeOutput(const std::string& text) {
    errno = 0;
    noteOutput(std::fwrite(text.data(), 1, text.size(), stdout) == text.size());
}

void flushOutput() {
    errno = 0;
    noteOutput(std::fflush(stdout) == 0 && !std::ferror(stdout));
}

void wipeProgressLine() {
    if (!consoleJob.progressLineVisible) return;
    std::fprintf(stderr, "\r%79s\r", "");
    consoleJob.progressLineVisible = false;
}

namespace {

void clearRows(const JobRequest&) {}

void printCells(const char* const* cells, uint32_t count) {
    std::lock_guard<std::mutex> hold(consoleJob.terminal);
    wipeProgressLine();
    writeOutput(consoleJob.csv ? csvRecord(cells, count) : tabbedLine(cells, count));
    if (consoleJob.showingProgress) flushOutput(); // rows and progress share the terminal
}

// With --sets a row that is not a twin row is a file that could not be compared (its reason goes
// to standard error, so that no failure is lost) or the closing row, which prints nothing.
void reportUncompared(const char* path, const char* reason) {
    std::lock_guard<std::mutex> hold(consoleJob.terminal);
    wipeProgressLine();
    std::fprintf(stderr, "pairmark-cli: %s: %s\n", escapedCell(path, NameCell, false).c_str(),
                 escapedCell(reason, NameCell, false).c_str());
}

bool isClosing(const char* first) {
    return first && (std::strcmp(first, "End") == 0 || std::strcmp(first, "Aborted") == 0);
}

// Adds a name to its file in the set, the file to the set when it is new there.
void keepName(PrintedSet& set, const char* path, const CopyName& name) {
    auto file = std::find_if(set.files.begin(), set.files.end(),
                             [&](const PrintedFile& kept) { return kept.number == name.file; });
    if (file == set.files.end())
        file = set.files.insert(set.files.end(), {name.file, {}, 0, name.written, false});
    file->inReference = file->inReference || (name.inReference && !name.isLink);
    auto& names = file->names;
    if (std::find(names.begin(), names.end(), path) != names.end()) return;
    names.insert(name.isLink ? names.end() : names.end() - file->links, path);
    file->links += name.isLink;
}

void keepInSet(const TwinRow& row) {
    auto& sets = consoleJob.copySets;
    auto set = std::find_if(sets.begin(), sets.end(),
                            [&](const PrintedSet& kept) { return kept.number == row.copySet; });
    if (set == sets.end()) set = sets.insert(sets.end(), {row.copySet, row.sizeA, {}});
    keepName(*set, row.fileA, row.nameA);
    keepName(*set, row.fileB, row.nameB);
}

} // namespace

// A file named only through symbolic links is no copy here: the link keeps no data.
bool isCopy(const PrintedFile& file) {
    return file.number != 0 && file.links < file.names.size();
}

bool holdsCopies(const PrintedSet& set) {
    return std::count_if(set.files.begin(), set.files.end(), isCopy) >= 2;
}

namespace {

KeepCandidate candidateOf(const PrintedFile& file) {
    return {file.written, uint32_t(file.names.front().size()), file.inReference};
}

// Puts the copy that stays first, the others in the order the rows named them.
void putKeptFirst(PrintedSet& set) {
    auto kept = std::find_if(set.files.begin(), set.files.end(), isCopy);
    for (auto file = kept; file != set.files.end(); ++file)
        if (isCopy(*file) && keepsOver(consoleJob.keep, candidateOf(*file), candidateOf(*kept)))
            kept = file;
    if (kept != set.files.end()) std::rotate(set.files.begin(), kept, kept + 1);
}

} // namespace

std::vector<const PrintedSet*> setsToPrint() {
    auto& sets = consoleJob.copySets;
    std::stable_sort(sets.begin(), sets.end(),
                     [](const PrintedSet& a, const PrintedSet& b) { return a.size > b.size; });
    std::vector<const PrintedSet*> printed;
    for (PrintedSet& set : sets) {
        if (!holdsCopies(set)) continue;
        putKeptFirst(set);
        printed.push_back(&set);
    }
    return printed;
}

namespace {

// One file of a set: its names on one line, separated by tabs; as CSV, a record per name, the
// file numbered within its set.
void printFile(const PrintedSet& set, const PrintedFile& file, uint32_t place) {
    char number[24], size[24], within[24];
    formatDecimal(set.number, number);
    formatDecimal(set.size, size);
    formatDecimal(place, within);
    std::string line;
    for (const std::string& name : file.names) {
        const char* const cells[4] = {number, within, size, name.c_str()};
        if (consoleJob.csv)
            writeOutput(csvRecord(cells, 4));
        else
            line.append(line.empty() ? "" : "\t")
                .append(escapedCell(name.c_str(), NameCell, false));
    }
    if (!consoleJob.csv) writeOutput(line + '\n');
}

// The sets, one file a line and a blank line between sets, as fdupes prints them; as CSV, a
// record per name.
void printSets() {
    std::lock_guard<std::mutex> hold(consoleJob.terminal);
    wipeProgressLine();
    bool first = true;
    for (const PrintedSet* set : setsToPrint()) {
        if (!consoleJob.csv && !first) writeOutput("\n");
        first = false;
        uint32_t place = 0;
        for (const PrintedFile& file : set->files)
            if (isCopy(file)) printFile(*set, file, ++place);
    }
}

// A failed write has stopped the job already, with its reason kept, so every row is taken.
bool writeRow(uint32_t, const char* first, const char* second, const char* third) {
    lastRowAborted = first && std::strcmp(first, "Aborted") == 0;
    if (consoleJob.json) {
        std::lock_guard<std::mutex> hold(consoleJob.terminal);
        wipeProgressLine();
        writeJsonRow(first, second, third, isClosing(first));
        return true;
    }
    if (consoleJob.sets) {
        if (!isClosing(first)) reportUncompared(first, second);
        return true;
    }
    const char* const cells[MostColumns] = {first, second, third, nullptr, nullptr};
    // A file with no twin in the reference is its path and size; the closing row adds figures.
    printCells(cells, consoleJob.unique ? (third ? 3 : 2) : consoleJob.columns);
    return true;
}

// Sizes in bytes, as the saved text has them.
bool writeTwinRow(uint32_t, const TwinRow& row) {
    lastRowAborted = false;
    if (consoleJob.sets || consoleJob.json) keepInSet(row);
    if (consoleJob.json) {
        std::lock_guard<std::mutex> hold(consoleJob.terminal);
        wipeProgressLine();
        writeJsonTwinRow(row);
    }
    if (consoleJob.sets || consoleJob.json) return true;
    char cells[TwinColumns][TextSize];
    const char* shown[TwinColumns];
    for (int column = 0; column < TwinColumns; ++column) {
        formatTwinCell(row, column, ExactCell, cells[column]);
        shown[column] = cells[column];
    }
    printCells(shown, TwinColumns);
    return true;
}

bool writeRunRow(uint32_t index, const RunRow& row) {
    char position[RunNumberSize], length[RunNumberSize], details[TextSize];
    formatRunCells(row, position, length, details);
    return writeRow(index, position, length, details);
}

void refreshControls() {}

void reportNotEnoughMemory() {
    consoleJob.memoryRefused = true;
}

// The closing row is the last row before this call; the job state still holds how it ended.
void finishRows() {
    if (consoleJob.sets) printSets();
    if (consoleJob.json) {
        std::lock_guard<std::mutex> hold(consoleJob.terminal);
        wipeProgressLine();
        writeJsonEnd();
    }
    flushOutput();
    consoleJob.ended = true;
    consoleJob.aborted = lastRowAborted;
    consoleJob.endState = consoleJob.control.state;
}

} // namespace

const JobHost consoleHost = {refreshControls,       clearRows, writeRow, writeRunRow, writeTwinRow,
                             reportNotEnoughMemory, finishRows};
