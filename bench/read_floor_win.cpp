// The floor of the Windows companion's folder search: lists the folder named on the command line
// with FindFirstFileA and FindNextFileA, and opens, reads whole and closes each file it lists,
// with the fewest calls a file allows (CreateFileA, one ReadFile of the size the listing gave,
// CloseHandle). Prints the files and bytes read. Under Wine it tells what the system's own calls
// cost, so that the companion's time there is judged against it rather than against Linux alone.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: read_floor_win FOLDER\n");
        return 2;
    }
    std::vector<char> pattern(std::strlen(argv[1]) + 5);
    std::snprintf(pattern.data(), pattern.size(), "%s\\*.*", argv[1]);
    WIN32_FIND_DATAA found;
    HANDLE listing = FindFirstFileA(pattern.data(), &found);
    if (listing == INVALID_HANDLE_VALUE) return 2;
    std::vector<char> path(MAX_PATH + std::strlen(argv[1]) + 2);
    std::vector<char> bytes(1 << 20);
    unsigned long long files = 0, total = 0;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        std::snprintf(path.data(), path.size(), "%s\\%s", argv[1], found.cFileName);
        HANDLE file = CreateFileA(path.data(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (file == INVALID_HANDLE_VALUE) continue;
        DWORD want = found.nFileSizeHigh || found.nFileSizeLow > bytes.size() ? DWORD(bytes.size())
                                                                              : found.nFileSizeLow,
              arrived = 0;
        while (ReadFile(file, bytes.data(), want, &arrived, nullptr) && arrived == want &&
               want == bytes.size())
            total += arrived; // a file larger than the buffer: the rest, a buffer at a time
        total += arrived;
        ++files;
        CloseHandle(file);
    } while (FindNextFileA(listing, &found));
    FindClose(listing);
    std::printf("%llu files, %llu bytes\n", files, total);
    return 0;
}
