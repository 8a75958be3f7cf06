// Files the engine's tests make for themselves, and runs of the engine set up as the Start
// command sets them up, with the rows going to the recording host.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "compare/job.h"
#include "files/files.h"
#include "recorder.h"

// A fresh, empty folder under the system's temporary folder, removed again with the object.
struct ScratchFolder {
    explicit ScratchFolder(const std::string& name);
    ~ScratchFolder();
    // `name` inside the folder, joined with the separator the search uses.
    std::string operator/(const std::string& name) const;
    std::string path;
};

void writeFile(const std::string& path, const std::string& bytes);

// A tree of five sub-folders of 250 characters each under `top`, one inside the other, holding
// one file `name` with `bytes`: a path of 1,250 characters and more, past Windows' MAX_PATH. The
// tree is made and removed through the long form ("\\?\") on Windows, one level at a time (the
// C++ library's walks up and down such a path never end there). Returns the file's path.
std::string makeDeepFile(const std::string& top, const std::string& name, const std::string& bytes);
void removeDeepFile(const std::string& top, const std::string& path);
std::string readFile(const std::string& path);
// `size` bytes of printable text that never repeats within a few hundred bytes.
std::string patternBytes(size_t size);

// Empties the recorder, sets the state as Start does and runs compareFilesOn with `workers` (0:
// as the program chooses); in the folder modes, the percentage the plain search gives the pair.
// With `stopAtRow`, it does what the Abort command does once that many rows are written.
uint32_t runComparison(CompareMode mode, const std::string& pathA, const std::string& pathB,
                       uint32_t blockSize, uint32_t workers = 0, int stopAtRow = -1);
// Empties the recorder, sets the state as Start does in a folder mode and runs searchFolder;
// with `stopAtRow`, it does what the Abort command does once that many rows are written.
uint32_t runSearch(CompareMode mode, const std::string& folder, int stopAtRow = -1);
// The same with the limits given rather than the machine's.
uint32_t runSearchWith(CompareMode mode, const std::string& folder, const SearchLimits& limits);
// Empties the recorder and runs searchFolder over `folders` (DefaultThreshold, no sub-folders,
// no reference, no filters), after `adjust` has changed the request as a test wants it.
uint32_t runFolders(CompareMode mode, const std::vector<std::string>& folders,
                    const std::function<void(JobRequest&)>& adjust = nullptr);
// The search with `limits`, on the index's route wherever they narrow its window
// (twinsLayer.indexFewPairs): only an index has windows, and the small folders of the tests leave
// so few pairs that the search would judge them unindexed.
uint32_t searchFolderLimited(const Job& job, const SearchLimits& limits);
// What the Abort command does: the request, and Stopping if the job is Running.
void requestStop();
// The names of the files the search counts, in the order the file layer lists them.
std::vector<std::string> listedFiles(const std::string& folder);
