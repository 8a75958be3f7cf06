// Makes the twins benchmark's folder, the same bytes for the same arguments: of N files, five
// sixths hold random bytes and random sizes from 900,000 to 1,100,000; a twelfth are exact
// copies of the first originals and a twelfth near copies (every 100th byte changed) of the
// next ones, so that the folder holds N / 6 twin pairs. Prints how many pairs pass the size
// test at 95% (the smaller at least 95% of the larger), the pairs a search cannot rule out
// without reading.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "random.h"

namespace {

bool save(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: twins_folder FOLDER FILES SEED\n");
        return 2;
    }
    std::string folder = argv[1];
    int files = std::atoi(argv[2]);
    randomState = std::strtoull(argv[3], nullptr, 10);
    int copies = files / 12, originals = files - 2 * copies;
    std::vector<std::vector<uint8_t>> made;
    std::vector<size_t> sizes;
    char name[64];
    for (int original = 0; original < originals; ++original) {
        std::vector<uint8_t> bytes(900000 + nextRandom() % 200001);
        for (uint8_t& byte : bytes) byte = uint8_t(nextRandom());
        std::snprintf(name, sizeof name, "/file%04d.bin", original);
        if (!save(folder + name, bytes)) return 1;
        sizes.push_back(bytes.size());
        made.push_back(std::move(bytes));
    }
    for (int copy = 0; copy < copies; ++copy) {
        std::snprintf(name, sizeof name, "/copy%04d.bin", copy);
        if (!save(folder + name, made[copy])) return 1;
        std::vector<uint8_t> near = made[copies + copy];
        for (size_t place = 0; place < near.size(); place += 100) near[place] ^= 0x5A;
        std::snprintf(name, sizeof name, "/near%04d.bin", copy);
        if (!save(folder + name, near)) return 1;
        sizes.push_back(made[copy].size());
        sizes.push_back(near.size());
    }
    uint64_t passing = 0;
    for (size_t one = 0; one < sizes.size(); ++one)
        for (size_t other = one + 1; other < sizes.size(); ++other) {
            size_t smaller = std::min(sizes[one], sizes[other]);
            size_t larger = std::max(sizes[one], sizes[other]);
            passing += smaller * 100 >= larger * 95;
        }
    std::printf("%llu\n", static_cast<unsigned long long>(passing));
    return 0;
}
