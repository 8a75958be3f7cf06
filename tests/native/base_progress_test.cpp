// The progress figures: the units a size reads in, the rate and the time left, and what is left
// out while it cannot be told yet.
#include <gtest/gtest.h>

#include <string>

#include "base/progress.h"

namespace {

constexpr uint64_t KB = 1024, MB = KB * KB, GB = MB * KB, TB = GB * KB;

std::string figures(const ProgressCounts& counts, uint64_t elapsedMs) {
    std::string text(ProgressFiguresSize + 1, '#'); // one guard byte past the room
    formatProgressFigures(counts, elapsedMs, text.data());
    EXPECT_EQ(text.back(), '#') << "written past the room";
    return text.c_str();
}

TEST(ProgressFigures, SayWhatIsDoneOfTheTotalTheRateAndTheTimeLeft) {
    const struct {
        ProgressCounts counts;
        uint64_t elapsedMs;
        const char* shown;
    } cases[] = {
        {{0, 0, 0, 0}, 5000, ""},                       // nothing known yet
        {{0, 4 * GB, 0, 0}, 5000, "0.0 of 4.0 GB"},     // nothing done: no rate to tell
        {{1 * GB, 4 * GB, 0, 0}, 999, "1.0 of 4.0 GB"}, // too soon for a rate
        {{1 * GB, 4 * GB, 0, 0}, 4000, "1.0 of 4.0 GB, 256 MB/s, 0:12 left"},
        {{300, 1000, 0, 0}, 1000, "300 of 1000 bytes, 300 bytes/s, 0:02 left"},
        {{512 * KB, 20 * MB, 0, 0}, 2000, "0.5 of 20 MB, 256 KB/s, 1:18 left"},
        {{1 * TB, 3 * TB, 0, 0}, 1000000, "1.0 of 3.0 TB, 1.0 GB/s, 33:20 left"},
        {{10 * MB, 100 * GB, 0, 0}, 1000, "0.0 of 100 GB, 10 MB/s, 2:50:39 left"},
        {{4 * GB, 4 * GB, 0, 0}, 8000, "4.0 of 4.0 GB, 512 MB/s"}, // done: nothing left
        {{9 * GB, 9 * GB, 50, 200}, 2000, "50 of 200 files, 25 files/s, 0:06 left"},
        {{0, 0, 3, 400}, 10000, "3 of 400 files, 0.3 files/s, 22:03 left"},
        {{0, 0, 0, 400}, 10000, "0 of 400 files"},
    };
    for (const auto& shown : cases)
        EXPECT_EQ(figures(shown.counts, shown.elapsedMs), shown.shown)
            << shown.counts.bytesDone << " " << shown.counts.filesDone;
}

TEST(ProgressFigures, FitTheirRoomAtTheLargestCounts) {
    const ProgressCounts largest = {UINT64_MAX - 1, UINT64_MAX, 0, 0};
    EXPECT_EQ(figures(largest, UINT64_MAX).substr(0, 11), "16777216 of"); // in TB
    EXPECT_EQ(figures({1, 2, 4294967294u, 4294967295u}, 1000).substr(0, 10), "4294967294");
}

} // namespace
