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
//   bignear the same of one 1,000,000-byte file: every pair, N × (N - 1) / 2 twins.
//   spread  N files of random bytes with sizes spread log-uniformly from 100 bytes to 20 MB (to
//           200 MB the 3,000 files of the benchmark would take 41 GB, past this machine), and
//           an exact and a near copy (every 100th byte changed) of every 300th: 2 × N / 300;
//   bigpair two files of 800 MB (N MB when N is not 0) one byte apart and 20 small files of
//           random bytes: 1 twin;
//   small   N files of 600 to 4,096 random bytes and 10 exact copies: 10 twins.
//   tiny    N files of 100 to 2,000 random bytes and 10 exact copies: 10 twins.
//   onesize N distinct files of 17 random bytes, one size: no twins.
//   onecopy N files of 17 random bytes, every 1,000th with two exact copies: 3 twins each.
//   tencopy N files of 17 random bytes, every 10th with two exact copies: 3 twins each.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "random.h"

namespace {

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

uint64_t nearCase(int files, size_t size) {
    Bytes base = randomBytes(size);
    for (int file = 0; file < files; ++file) {
        Bytes bytes = base;
        for (size_t change = 0; change < size / 100; ++change)
            bytes[nextRandom() % bytes.size()] ^= 0x5A;
        save("near", file, bytes);
    }
    return uint64_t(files) * (files - 1) / 2;
}

// Writes `bytes` in pieces of up to 64 MiB drawn afresh, so that large files need little memory.
void saveRandom(const char* kind, int number, uint64_t size, uint64_t changedAt = UINT64_MAX) {
    char name[64];
    std::snprintf(name, sizeof name, "/%s%05d.bin", kind, number);
    FILE* file = std::fopen((folder + name).c_str(), "wb");
    for (uint64_t done = 0; file && done < size;) {
        Bytes piece = randomBytes(size_t(std::min<uint64_t>(size - done, 64 << 20)));
        if (changedAt >= done && changedAt < done + piece.size()) piece[changedAt - done] ^= 1;
        if (std::fwrite(piece.data(), 1, piece.size(), file) != piece.size()) break;
        done += piece.size();
    }
    if (!file || std::ferror(file) || std::fclose(file) != 0) {
        std::perror(name);
        std::exit(1);
    }
}

uint64_t spreadCase(int files) {
    uint64_t twins = 0;
    for (int original = 0; original < files; ++original) {
        // 100 × 200,000^u bytes for u uniform in [0, 1): log-uniform from 100 B to 20 MB.
        double u = double(nextRandom() >> 11) / double(uint64_t(1) << 53);
        size_t size = size_t(100.0 * std::pow(200000.0, u));
        if (original % 300 != 0) {
            uint64_t state = randomState;
            saveRandom("file", original, size);
            randomState = state + 1;
            continue;
        }
        Bytes bytes = randomBytes(size);
        save("file", original, bytes);
        save("copy", original, bytes);
        for (size_t at = 0; at < bytes.size(); at += 100) bytes[at] ^= 0x5A;
        save("near", original, bytes);
        twins += 3; // file-copy, and the near copy with each of them
    }
    return twins;
}

uint64_t bigPairCase(int megabytes) {
    uint64_t size = uint64_t(megabytes ? megabytes : 800) * 1000000;
    uint64_t state = randomState;
    saveRandom("big", 0, size);
    randomState = state; // the same bytes again, one of them changed
    saveRandom("big", 1, size, size / 2);
    for (int small = 0; small < 20; ++small) save("small", small, randomBytes(1000 + 997 * small));
    return 1;
}

uint64_t smallCase(int files, uint64_t least, uint64_t most) {
    for (int original = 0; original < files; ++original) {
        Bytes bytes = randomBytes(least + nextRandom() % (most - least + 1));
        save("small", original, bytes);
        if (original < 10) save("copy", original, bytes);
    }
    return 10;
}

// Files of one size defeat the size test: every pair is a candidate for the grouping and the index.
uint64_t oneSizeCase(int files, int copiesEvery) {
    uint64_t twins = 0;
    for (int original = 0; original < files; ++original) {
        Bytes bytes = randomBytes(17);
        save("one", original, bytes);
        if (copiesEvery == 0 || original % copiesEvery != 0) continue;
        save("copy-a", original, bytes);
        save("copy-b", original, bytes);
        twins += 3;
    }
    return twins;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: twins_cases "
                     "random|camera|text|near|bignear|spread|bigpair|small|tiny|onesize|onecopy "
                     "FOLDER FILES SEED\n");
        return 2;
    }
    folder = argv[2];
    int files = std::atoi(argv[3]);
    randomState = std::strtoull(argv[4], nullptr, 10);
    std::string kind = argv[1];
    uint64_t twins = kind == "random"    ? randomCase(files)
                     : kind == "camera"  ? cameraCase(files)
                     : kind == "text"    ? textCase(files)
                     : kind == "near"    ? nearCase(files, 100000)
                     : kind == "bignear" ? nearCase(files, 1000000)
                     : kind == "spread"  ? spreadCase(files)
                     : kind == "bigpair" ? bigPairCase(files)
                     : kind == "small"   ? smallCase(files, 600, 4096)
                     : kind == "tiny"    ? smallCase(files, 100, 2000)
                     : kind == "onesize" ? oneSizeCase(files, 0)
                     : kind == "onecopy" ? oneSizeCase(files, 1000)
                     : kind == "tencopy" ? oneSizeCase(files, 10)
                                         : UINT64_MAX;
    if (twins == UINT64_MAX) return 2;
    std::printf("%llu\n", static_cast<unsigned long long>(twins));
    return 0;
}
