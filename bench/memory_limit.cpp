// The physical limit of the comparison benchmark: both files read whole into memory first
// (untimed), then compared with memcmp on one core and on every core; prints the median seconds
// of each. No comparison that must also bring the bytes in from the page cache or a drive can be
// faster than the all-core figure. Then, third, the median seconds of reading both files on
// every core (pread of 128 KiB pieces into buffers of each thread's own, looking at nothing): the
// floor of any comparison that reads the files rather than mapping them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

bool readWhole(const char* path, std::vector<char>& into) {
    int file = open(path, O_RDONLY);
    struct stat status;
    if (file < 0 || fstat(file, &status) != 0) return false;
    into.resize(size_t(status.st_size));
    size_t arrived = 0;
    while (arrived < into.size()) {
        ssize_t got = read(file, into.data() + arrived, into.size() - arrived);
        if (got <= 0) break;
        arrived += size_t(got);
    }
    close(file);
    return arrived == into.size();
}

// Runs `work` on `threads` threads at once, this one among them; returns the seconds taken.
template <typename Work> double timeOn(unsigned threads, Work work) {
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (unsigned worker = 1; worker < threads; ++worker) workers.emplace_back(work);
    work();
    for (std::thread& worker : workers) worker.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Compares the bytes in slices of one megabyte taken from a common counter by `threads`
// threads; returns the seconds taken and whether any slice differed.
double compareOn(unsigned threads, const std::vector<char>& a, const std::vector<char>& b,
                 bool* differ) {
    constexpr size_t slice = 1 << 20;
    size_t length = std::min(a.size(), b.size());
    std::atomic<size_t> next{0};
    std::atomic<bool> found{false};
    auto work = [&] {
        for (size_t at; (at = next.fetch_add(slice)) < length;)
            if (std::memcmp(a.data() + at, b.data() + at, std::min(slice, length - at)) != 0)
                found = true;
    };
    double seconds = timeOn(threads, work);
    *differ = found;
    return seconds;
}

// Reads both files in slices of one megabyte taken from a common counter by `threads` threads,
// 128 KiB at a time; returns the seconds taken.
double readOn(unsigned threads, int fileA, int fileB, size_t length) {
    constexpr size_t slice = 1 << 20, piece = 128 << 10;
    std::atomic<size_t> next{0};
    auto work = [&] {
        std::vector<char> bytes(piece);
        for (size_t at; (at = next.fetch_add(slice)) < length;)
            for (size_t from = at; from < std::min(at + slice, length); from += piece)
                for (int file : {fileA, fileB})
                    if (pread(file, bytes.data(), std::min(piece, length - from), off_t(from)) < 0)
                        return;
    };
    return timeOn(threads, work);
}

// The median of `runs` timings of `timed`, as the other figures of the benchmark are medians.
template <typename Timed> double medianOf(int runs, Timed timed) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) times.push_back(timed());
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: memory_limit FILE_A FILE_B RUNS\n");
        return 2;
    }
    std::vector<char> a, b;
    if (!readWhole(argv[1], a) || !readWhole(argv[2], b)) return 2;
    int runs = std::max(1, std::atoi(argv[3]));
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    bool differ = false;
    double one = medianOf(runs, [&] { return compareOn(1, a, b, &differ); });
    double all = medianOf(runs, [&] { return compareOn(cores, a, b, &differ); });
    int fileA = open(argv[1], O_RDONLY), fileB = open(argv[2], O_RDONLY);
    if (fileA < 0 || fileB < 0) return 2;
    size_t length = std::min(a.size(), b.size());
    double read = medianOf(runs, [&] { return readOn(cores, fileA, fileB, length); });
    std::printf("%.3f %.3f %.3f\n", one, all, read);
    return 0;
}
