// Makes the folders of the twins benchmark's large cases, the same bytes for the same arguments,
// and prints the twin pairs it constructed (pairs of 95% or more by construction):
//   random  N files of random bytes, 980,000 to 1,020,000 bytes each, and 10 near copies (every
//           100th byte changed) and 10 exact copies of some of them: 20 twins;
//   camera  N files of 1.9 to 2.1 MB that share an 8 KiB header in which a few bytes vary per
//           file, random bodies, 10 near copies (4 KiB of the body changed) and 5 exact copies:
//           15 twins;
//   text    N text files of 290 to 310 lines of 64 bytes from a vocabulary of 16 lines, so that
//           most pairs share many segments, and 10 near copies (5 lines changed): at least 10;
//   near    N files that are all near copies of one 100,000-byte file (1% of the bytes changed
//           at random in each): every pair, N × (N - 1) / 2 twins.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

uint64_t state;
uint64_t nextRandom() { // splitmix64: fixed, portable, and fast
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

using Bytes = std::vector<uint8_t>;

Bytes randomBytes(size_t size) {
    Bytes bytes(size);
    for (size_t at = 0; at + 8 <= size; at += 8) {
        uint64_t word = nextRandom();
        std::memcpy(&bytes[at], &word, 8);
    }
    for (size_t at = size & ~size_t(7); at < size; ++at) bytes[at] = uint8_t(nextRandom());
    return bytes;
}

std::string folder;

void save(const char* kind, int number, const Bytes& bytes) {
    char name[64];
    std::snprintf(name, sizeof name, "/%s%05d.bin", kind, number);
    FILE* file = std::fopen((folder + name).c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fclose(file) != 0) {
        std::perror(name);
        std::exit(1);
    }
}

uint64_t randomCase(int files) {
    for (int original = 0; original < files; ++original) {
        Bytes bytes = randomBytes(980000 + nextRandom() % 40001);
        save("file", original, bytes);
        if (original < 10) save("copy", original, bytes);
        if (original >= 10 && original < 20) {
            for (size_t at = 0; at < bytes.size(); at += 100) bytes[at] ^= 0x5A;
            save("near", original, bytes);
        }
    }
    return 20;
}

uint64_t cameraCase(int files) {
    Bytes header = randomBytes(8192);
    for (int original = 0; original < files; ++original) {
        Bytes bytes = randomBytes(1900000 + nextRandom() % 200001);
        std::memcpy(bytes.data(), header.data(), header.size());
        std::memcpy(&bytes[16], &original, sizeof original); // a number and a time per file
        uint64_t time = nextRandom();
        std::memcpy(&bytes[200], &time, sizeof time);
        save("img", original, bytes);
        if (original < 5) save("copy", original, bytes);
        if (original >= 5 && original < 15) {
            for (size_t at = 500000; at < 504096; ++at) bytes[at] = uint8_t(nextRandom());
            save("near", original, bytes);
        }
    }
    return 15;
}

uint64_t textCase(int files) {
    std::vector<Bytes> lines;
    for (int line = 0; line < 16; ++line) {
        Bytes text(64);
        for (int at = 0; at < 63; ++at) text[at] = uint8_t('a' + nextRandom() % 26);
        text[63] = '\n';
        lines.push_back(text);
    }
    for (int original = 0; original < files; ++original) {
        Bytes bytes;
        std::vector<int> chosen(290 + nextRandom() % 21);
        for (int& line : chosen) line = int(nextRandom() % 16);
        for (int line : chosen) bytes.insert(bytes.end(), lines[line].begin(), lines[line].end());
        save("text", original, bytes);
        if (original < 10) {
            for (int change = 0; change < 5; ++change) {
                size_t line = nextRandom() % chosen.size();
                chosen[line] = (chosen[line] + 1) % 16;
            }
            bytes.clear();
            for (int line : chosen)
                bytes.insert(bytes.end(), lines[line].begin(), lines[line].end());
            save("near", original, bytes);
        }
    }
    return 10;
}

uint64_t nearCase(int files) {
    Bytes base = randomBytes(100000);
    for (int file = 0; file < files; ++file) {
        Bytes bytes = base;
        for (int change = 0; change < 1000; ++change) bytes[nextRandom() % bytes.size()] ^= 0x5A;
        save("near", file, bytes);
    }
    return uint64_t(files) * (files - 1) / 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: twins_cases random|camera|text|near FOLDER FILES SEED\n");
        return 2;
    }
    folder = argv[2];
    int files = std::atoi(argv[3]);
    state = std::strtoull(argv[4], nullptr, 10);
    std::string kind = argv[1];
    uint64_t twins = kind == "random"   ? randomCase(files)
                     : kind == "camera" ? cameraCase(files)
                     : kind == "text"   ? textCase(files)
                     : kind == "near"   ? nearCase(files)
                                        : UINT64_MAX;
    if (twins == UINT64_MAX) return 2;
    std::printf("%llu\n", static_cast<unsigned long long>(twins));
    return 0;
}
