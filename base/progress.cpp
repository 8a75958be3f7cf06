// The progress figures. Sizes use the units Windows shows (1 KB = 1,024 bytes), one decimal below
// ten of a unit; the estimate assumes the rate so far holds for the rest.
#include "base/progress.h"

#include <cstdio>

namespace {

constexpr uint64_t ShortestEstimate = 1000; // ms: a rate over less time says little

struct Unit {
    const char* name;
    double bytes;
};

// The unit a size of `bytes` reads best in: the largest it has at least one of.
Unit unitFor(double bytes) {
    static constexpr Unit units[] = {
        {"TB", 1099511627776.0}, {"GB", 1073741824.0}, {"MB", 1048576.0}, {"KB", 1024.0}};
    for (const Unit& unit : units)
        if (bytes >= unit.bytes) return unit;
    return {"bytes", 1.0};
}

// `bytes` in `unit`, without the unit's name.
int formatAmount(char* text, int room, double bytes, const Unit& unit) {
    double amount = bytes / unit.bytes;
    if (unit.bytes > 1.0 && amount < 9.95) return std::snprintf(text, size_t(room), "%.1f", amount);
    return std::snprintf(text, size_t(room), "%.0f", amount);
}

int formatSize(char* text, int room, double bytes) {
    Unit unit = unitFor(bytes);
    int used = formatAmount(text, room, bytes, unit);
    return used + std::snprintf(text + used, size_t(room - used), " %s", unit.name);
}

int formatTimeLeft(char* text, int room, double seconds) {
    uint64_t whole = uint64_t(seconds + 0.5);
    if (whole >= 3600)
        return std::snprintf(
            text, size_t(room), ", %llu:%02llu:%02llu left", (unsigned long long)(whole / 3600),
            (unsigned long long)(whole / 60 % 60), (unsigned long long)(whole % 60));
    return std::snprintf(text, size_t(room), ", %llu:%02llu left", (unsigned long long)(whole / 60),
                         (unsigned long long)(whole % 60));
}

// "done of total": the total's unit for both, so the two read alike.
int formatBytesDone(char* text, int room, uint64_t done, uint64_t total) {
    Unit unit = unitFor(double(total));
    int used = formatAmount(text, room, double(done), unit);
    used += std::snprintf(text + used, size_t(room - used), " of ");
    return used + formatSize(text + used, room - used, double(total));
}

} // namespace

void formatProgressFigures(const ProgressCounts& counts, uint64_t elapsedMs, char* text) {
    const int room = int(ProgressFiguresSize);
    const bool files = counts.filesTotal > 0;
    const double done = files ? counts.filesDone : double(counts.bytesDone);
    const double total = files ? counts.filesTotal : double(counts.bytesTotal);
    text[0] = '\0';
    if (total <= 0) return;
    int used = files ? std::snprintf(text, size_t(room), "%u of %u files", counts.filesDone,
                                     counts.filesTotal)
                     : formatBytesDone(text, room, counts.bytesDone, counts.bytesTotal);
    if (elapsedMs < ShortestEstimate || done <= 0) return;
    const double seconds = double(elapsedMs) / 1000.0, rate = done / seconds;
    if (files) {
        used += std::snprintf(text + used, size_t(room - used),
                              rate < 9.95 ? ", %.1f files/s" : ", %.0f files/s", rate);
    } else {
        used += std::snprintf(text + used, size_t(room - used), ", ");
        used += formatSize(text + used, room - used, rate);
        used += std::snprintf(text + used, size_t(room - used), "/s");
    }
    if (done < total) formatTimeLeft(text + used, room - used, (total - done) / rate);
}
