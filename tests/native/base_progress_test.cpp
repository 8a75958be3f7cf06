// The progress figures: the units a size reads in, the rate and the time left, and what is left
// out while it cannot be told yet.
#include <gtest/gtest.h>

#include <string>

#include "base/progress.h"

namespace {

// The Size column's units, which the figures share: 1 KB = 1,000 bytes.
constexpr uint64_t KB = 1000, MB = KB * KB, GB = MB * KB, TB = GB * KB;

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
        {{1 * GB, 4 * GB, 0, 0}, 4000, "1.0 of 4.0 GB, 250 MB/s, 0:12 left"},
        {{300, 999, 0, 0}, 1000, "300 of 999 bytes, 300 bytes/s, 0:02 left"},
        {{300, 1000, 0, 0}, 1000, "0.3 of 1.0 KB, 300 bytes/s, 0:02 left"},
        {{512 * KB, 20 * MB, 0, 0}, 2000, "0.5 of 20.0 MB, 256 KB/s, 1:16 left"},
        {{1 * TB, 3 * TB, 0, 0}, 1000000, "1.0 of 3.0 TB, 1.0 GB/s, 33:20 left"},
        {{10 * MB, 100 * GB, 0, 0}, 1000, "0 of 100 GB, 10.0 MB/s, 2:46:39 left"},
        {{4 * GB, 4 * GB, 0, 0}, 8000, "4.0 of 4.0 GB, 500 MB/s"}, // done: nothing left
        // as the Size column shows the same bytes, never rounded up to the next unit
        {{954 * MB, 999999999, 0, 0}, 1000, "954 of 999 MB, 954 MB/s, 0:00 left"},
        {{1 * GB, 1 * GB, 0, 0}, 1000, "1.0 of 1.0 GB, 1.0 GB/s"},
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
    EXPECT_EQ(figures(largest, UINT64_MAX).substr(0, 10), "18.4 of 18"); // in EB
    EXPECT_EQ(figures({1, 2, 4294967294u, 4294967295u}, 1000).substr(0, 10), "4294967294");
}

} // namespace
