// The engine's host in the console companion: each row a line on standard output, its cells
// separated by tabs and escaped so that no cell holds a tab, a line break or a control byte.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/state.h"
#include "cli/console.h"
#include "compare/host.h"
#include "compare/run_row.h"

ConsoleRun consoleRun;

namespace {

bool isC1Control(const unsigned char* at) { // U+0080 to U+009F in UTF-8
    return at[0] == 0xC2 && at[1] >= 0x80 && at[1] <= 0x9F;
}

void appendEscaped(std::string& text, unsigned char byte) {
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
    text += escaped;
}

} // namespace

// Control bytes, and C1 controls as UTF-8 writes them, could drive the terminal: they are shown
// as \xNN. In Details a backslash is doubled, so that a \xNN there always means a file byte.
std::string escapedCell(const char* cell, bool escapeBackslashes) {
    std::string text;
    for (const unsigned char* at = reinterpret_cast<const unsigned char*>(cell); at && *at; ++at) {
        if (*at < 32 || *at == 127) {
            appendEscaped(text, *at);
        } else if (isC1Control(at)) {
            appendEscaped(text, at[0]);
            appendEscaped(text, *++at);
        } else if (*at == '\\' && escapeBackslashes) {
            text += "\\\\";
        } else {
            text += char(*at);
        }
    }
    return text;
}

namespace {

bool lastRowAborted = false; // the latest row began with "Aborted"

} // namespace

void wipeProgressLine() {
    if (!consoleRun.progressLineVisible) return;
    std::fprintf(stderr, "\r%79s\r", "");
    consoleRun.progressLineVisible = false;
}

void clearRows() {}

void writeRow(uint32_t, const char* first, const char* second, const char* third, RowView) {
    std::lock_guard<std::mutex> hold(consoleRun.terminal);
    wipeProgressLine();
    std::string line = escapedCell(first, false) + '\t' + escapedCell(second, false) + '\t' +
                       escapedCell(third, consoleRun.escapeBackslashes) + '\n';
    std::fputs(line.c_str(), stdout);
    if (consoleRun.showingProgress) std::fflush(stdout); // rows and progress share the terminal
    lastRowAborted = first && std::strcmp(first, "Aborted") == 0;
}

void writeRunRow(uint32_t index, const RunRow& row) {
    char position[RunNumberSize], length[RunNumberSize], details[TextSize];
    formatRunCells(row, position, length, details);
    writeRow(index, position, length, details, RowScrolledTo);
}

void refreshControls(WindowHandle) {}

void reportNotEnoughMemory() {
    consoleRun.memoryRefused = true;
}

// The closing row is the last row before this call; the run state still holds how it ended.
void finishRows() {
    std::fflush(stdout);
    consoleRun.ended = true;
    consoleRun.aborted = lastRowAborted;
    consoleRun.endState = app.runState;
}
