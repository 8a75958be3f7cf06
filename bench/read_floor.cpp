// The floor of the comparison benchmark: reads two files side by side in 1 MB blocks, as the
// engine does, and looks at nothing. No comparison can be faster than this.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: read_floor FILE_A FILE_B\n");
        return 2;
    }
    int fileA = open(argv[1], O_RDONLY), fileB = open(argv[2], O_RDONLY);
    if (fileA < 0 || fileB < 0) return 2;
    std::vector<char> blockA(1000000), blockB(1000000);
    for (;;) {
        ssize_t gotA = read(fileA, blockA.data(), blockA.size());
        ssize_t gotB = read(fileB, blockB.data(), blockB.size());
        if (gotA <= 0 && gotB <= 0) break;
    }
    return 0;
}
