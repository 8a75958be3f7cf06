// Files the engine's tests make for themselves, and runs of the engine through the recorder.
#include "fixtures.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#ifdef _WIN32
#include <process.h>
// Windows' process.h declares the call with a leading underscore; the define lets the constructor
// below use one spelling on both systems.
#define getpid _getpid
#else
#include <unistd.h>
#endif

#include "base/text.h"
#include "compare/engine.h"
#include "files/files.h"
#include "plain_search.h"
#include "recorder.h"
#include "twins/layer.h"
#include "twins/search.h"

// The process id keeps apart the folders of test runs from other trees at the same time.
ScratchFolder::ScratchFolder(const std::string& name)
    : path((std::filesystem::temp_directory_path() /
            ("pairmark-" + std::to_string(getpid()) + "-" + name))
               .string()) {
    // A process id can come round again, so a folder left by an earlier run may already be here.
    // Both calls throw on failure, so a test doesn't start in a folder that could not be emptied
    // or made.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
}

ScratchFolder::~ScratchFolder() {
    // With an error code given, a failed removal is reported there instead of thrown, which
    // matters because an exception leaving a destructor ends the process.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::string ScratchFolder::operator/(const std::string& name) const {
    return path + PathSeparator + name;
}

void writeFile(const std::string& path, const std::string& bytes) {
    // Binary mode keeps Windows from turning "\n" into "\r\n", which would change sizes. The
    // stream is a temporary, so the file is closed by the end of the statement and can be opened
    // by the engine at once.
    std::ofstream(path, std::ios::binary) << bytes;
}

namespace {

// The "\\?\" prefix switches off Windows' own path clean-up, so `path` must be absolute and use
// backslashes only. Elsewhere the path passes unchanged.
std::filesystem::path longForm(const std::string& path) {
    return std::filesystem::path(PathSeparator[0] == '\\' ? "\\\\?\\" + path : path);
}

} // namespace

std::string makeDeepFile(const std::string& top, const std::string& name,
                         const std::string& bytes) {
    std::string deep = top;
    // Runs from 'a' to 'e', so each level adds 251 characters with its separator: 5 * 251 = 1,255
    // beyond `top`.
    for (char level = 'a'; level < 'f'; ++level) {
        deep += PathSeparator + std::string(250, level);
        std::filesystem::create_directory(longForm(deep));
    }
    const std::string path = deep + PathSeparator + name;
    std::ofstream(longForm(path), std::ios::binary) << bytes;
    return path;
}

void removeDeepFile(const std::string& top, const std::string& path) {
    std::error_code ignored;
    // Removes the file first, then cuts the path at its last separator and removes each folder, by
    // then empty. It stops once the path is no longer than `top`, which itself stays.
    for (std::string deep = path; deep.size() > top.size(); deep.resize(deep.rfind(PathSeparator)))
        std::filesystem::remove(longForm(deep), ignored);
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string patternBytes(size_t size) {
    std::string bytes(size, ' ');
    // Place 40 gives 280 % 251 = 29, then 29 % 26 = 3, so 'd'. As 251 is prime, the sequence
    // starts over only after 251 bytes.
    for (size_t place = 0; place < size; ++place) bytes[place] = char('a' + place * 7 % 251 % 26);
    return bytes;
}

namespace {

void startAs(CompareMode mode, const std::string& pathA) {
    int mostRows = recorder.mostRows; // a bound the test set stays for its jobs
    recorder = Recorder();
    recorder.mostRows = mostRows;
    testRequest.mode = mode;
    copyText(pathA.c_str(), testRequest.pathA);
    // A search of one folder, without a reference or filters, unless the test sets them.
    testRequest.folderCount = 0;
    testRequest.reference = NoReference;
    testRequest.withinReference = testRequest.uniqueOnly = false;
    testRequest.include[0] = testRequest.exclude[0] = '\0';
    testRequest.leastSize = testRequest.mostSize = 0;
    prepareJob(testControl);
}

void stopAt(int stopAtRow) {
    // Call this after startAs, whose fresh recorder would drop the hook. The row number is
    // captured by value because the hook outlives this call; -1 matches no row count, so the run
    // is never stopped.
    recorder.afterRow = [stopAtRow] {
        if (int(recorder.rows.size()) == stopAtRow) requestStop();
    };
}

} // namespace

uint32_t runComparison(CompareMode mode, const std::string& pathA, const std::string& pathB,
                       uint32_t blockSize, uint32_t workers, int stopAtRow) {
    startAs(mode, pathA);
    stopAt(stopAtRow);
    copyText(pathB.c_str(), testRequest.pathB);
    // Only FileMode uses `workers`; the other modes compare the one pair through the plain search.
    if (mode == FileMode) return compareFilesOn(testJob(), blockSize, workers);
    return plainPairPercent(testJob(), pathA.c_str(), pathB.c_str(), blockSize);
}

uint32_t runSearch(CompareMode mode, const std::string& folder, int stopAtRow) {
    startAs(mode, folder);
    stopAt(stopAtRow);
    testRequest.threshold = DefaultThreshold;
    return searchFolder(testJob());
}

uint32_t runSearchWith(CompareMode mode, const std::string& folder, const SearchLimits& limits) {
    startAs(mode, folder);
    testRequest.threshold = DefaultThreshold;
    return searchFolderLimited(testJob(), limits);
}

uint32_t searchFolderLimited(const Job& job, const SearchLimits& limits) {
    // The flag is shared by later searches, so it is cleared again once this one returns.
    twinsLayer.indexFewPairs = limits.windowBytes != 0;
    uint32_t twins = searchFolderWith(job, limits);
    twinsLayer.indexFewPairs = false;
    return twins;
}

uint32_t runFolders(CompareMode mode, const std::vector<std::string>& folders,
                    const std::function<void(JobRequest&)>& adjust) {
    startAs(mode, "");
    stopAt(-1);
    testRequest.threshold = DefaultThreshold;
    testRequest.subfolders = false;
    for (const std::string& folder : folders) addFolder(testRequest, folder.c_str());
    // Runs last, so a test can override any of the settings above, the folder list included.
    if (adjust) adjust(testRequest);
    return searchFolder(testJob());
}

void requestStop() {
    requestStop(testControl);
}

std::vector<std::string> listedFiles(const std::string& folder) {
    std::vector<std::string> names;
    FolderEntry entry;
    ListingHandle listing = fileLayer.firstEntry(folder.c_str(), &entry);
    // A folder that cannot be listed gives an empty list, just as one without counted files does.
    if (!listing) return names;
    do
        if (entry.sizeLow != 0) names.push_back(entry.name);
    while (fileLayer.nextEntry(listing, &entry) == ListingStep::Entry);
    fileLayer.closeListing(listing);
    return names;
}
