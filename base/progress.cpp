// The progress figures. Sizes read as the result list's Size column reads them (base/size_text.h:
// 1 MB = 1,000,000 bytes, cut, never rounded up); the estimate assumes the rate so far holds for
// the rest.
#include "base/progress.h"

#include <cstdio>

#include "base/size_text.h"

namespace {

constexpr uint64_t ShortestEstimate = 1000; // ms: a rate over less time says little

int writeSize(char* text, int room, uint64_t bytes) {
    char size[SizeTextSize];
    formatSize(bytes, size);
    return std::snprintf(text, size_t(room), "%s", size);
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
    char amount[SizeTextSize];
    formatAmountAs(done, total, amount);
    int used = std::snprintf(text, size_t(room), "%s of ", amount);
    return used + writeSize(text + used, room - used, total);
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
        used += writeSize(text + used, room - used, uint64_t(rate));
        used += std::snprintf(text + used, size_t(room - used), "/s");
    }
    if (done < total) formatTimeLeft(text + used, room - used, (total - done) / rate);
}
