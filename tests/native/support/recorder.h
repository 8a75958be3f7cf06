// The engine's host in the native tests: rows are recorded for the tests to read back.
#pragma once

#include <string>
#include <vector>

#include "compare/host.h"

struct RecordedRow {
    uint32_t index;
    std::string first, second, third;
    RowView view;
    bool operator==(const RecordedRow&) const = default;
};

struct Recorder {
    std::vector<RecordedRow> rows;
    int clears = 0;
    int refreshes = 0;
    int memoryReports = 0;
    int finishes = 0;
};

extern Recorder recorder;
