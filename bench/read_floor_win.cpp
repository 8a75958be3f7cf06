// The floor of the Windows companion's folder search: lists the folder named on the command line
// with FindFirstFileA and FindNextFileA, then opens, reads whole and closes each file it listed,
// with the fewest calls a file allows (CreateFileA, ReadFile of the size the listing gave, a
// buffer at a time, CloseHandle), on THREADS threads (default: one per core) taking the files
// from a common counter, as the companion reads on every core. Prints the files and bytes read.
// Under Wine it tells what the system's own calls cost, so that the companion's time there is
// judged against it rather than against Linux alone.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

struct Listed {
    std::string path;
    unsigned long long size;
};

std::vector<Listed> listFolder(const char* folder) {
    std::vector<Listed> files;
    std::string pattern = std::string(folder) + "\\*.*";
    WIN32_FIND_DATAA found;
    HANDLE listing = FindFirstFileA(pattern.c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE) return files;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        files.push_back({std::string(folder) + "\\" + found.cFileName,
                         (unsigned long long)found.nFileSizeHigh << 32 | found.nFileSizeLow});
    } while (FindNextFileA(listing, &found));
    FindClose(listing);
    return files;
}

struct Reading {
    const std::vector<Listed>* files;
    std::atomic<size_t> next{0};
    std::atomic<unsigned long long> read{0}, bytes{0};
};

void readFiles(Reading& reading) {
    std::vector<char> buffer(1 << 20);
    for (size_t at; (at = reading.next++) < reading.files->size();) {
        const Listed& listed = (*reading.files)[at];
        HANDLE file = CreateFileA(listed.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (file == INVALID_HANDLE_VALUE) continue;
        unsigned long long left = listed.size;
        DWORD arrived = 0;
        while (left > 0 &&
               ReadFile(file, buffer.data(), DWORD(left < buffer.size() ? left : buffer.size()),
                        &arrived, nullptr) &&
               arrived > 0) {
            left -= arrived;
            reading.bytes += arrived;
        }
        ++reading.read;
        CloseHandle(file);
    }
}

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: read_floor_win FOLDER [THREADS]\n");
        return 2;
    }
    std::vector<Listed> files = listFolder(argv[1]);
    unsigned threads =
        argc == 3 ? unsigned(std::atoi(argv[2])) : std::thread::hardware_concurrency();
    Reading reading;
    reading.files = &files;
    std::vector<std::thread> others;
    for (unsigned thread = 1; thread < (threads ? threads : 1); ++thread)
        others.emplace_back(readFiles, std::ref(reading));
    readFiles(reading);
    for (std::thread& other : others) other.join();
    std::printf("%llu files, %llu bytes\n", reading.read.load(), reading.bytes.load());
    return 0;
}
