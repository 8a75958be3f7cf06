// Bad input to the comparison and the folder search, case by case: each gives a clear closing
// row, every file and folder it touches is left exactly as it was, nothing new appears, and every
// block and file the engine obtained is given back.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#ifdef _WIN32
#include <windows.h>
#endif

#include "compare/engine.h"
#include "twins/search.h"
#include "fixtures.h"
#include "recorder.h"

namespace fs = std::filesystem;

namespace {

const FileLayer realLayer = fileLayer;

// What one entry of a folder tree looks like from outside. Sparse files of 4 GiB cannot be read
// whole in a test, so a file is known by its size, its last write time and its first bytes.
struct EntryLook {
    bool folder;
    uintmax_t size;
    fs::file_time_type written;
    std::string firstBytes;
    bool operator==(const EntryLook&) const = default;
};
using TreeLook = std::map<std::string, EntryLook>;

std::string firstBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::string bytes(65536, '\0');
    file.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(size_t(file.gcount()));
    return bytes;
}

TreeLook lookAt(const std::string& root) {
    TreeLook look;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        bool folder = entry.is_directory();
        uintmax_t size = folder ? 0 : entry.file_size();
        look[entry.path().string()] = {folder, size, entry.last_write_time(),
                                       size == 0 ? "" : firstBytes(entry.path())};
    }
    return look;
}

// Blocks and files the engine holds through the file layer; both must be 0 after every job. The
// search's workers open and obtain at once, and the file comparison's readers open and close
// handles on threads of their own.
std::atomic<int> blocksHeld = 0;
std::atomic<int> filesHeld = 0;
std::atomic<int> filesOpened = 0;

uint8_t* obtainCounted(uint32_t size) {
    uint8_t* block = realLayer.obtainBlock(size);
    blocksHeld += block != nullptr;
    return block;
}
void releaseCounted(uint8_t* block) {
    --blocksHeld;
    realLayer.releaseBlock(block);
}
// Opens of one path that succeed before every later one fails; -1: none fails.
std::string failingPath;
int opensBeforeFailure = -1;
std::map<std::string, int> opensOf; // opens asked for, by path
int opensRefused = 0;               // of failingPath
std::mutex opensLock;

FileHandle openCounted(const char* path, char* refusal) {
    std::unique_lock<std::mutex> counting(opensLock);
    int opensSoFar = opensOf[path]++;
    bool refused =
        path == failingPath && opensBeforeFailure >= 0 && opensSoFar >= opensBeforeFailure;
    opensRefused += refused;
    counting.unlock();
    if (refused) return 0;
    FileHandle file = realLayer.openForReading(path, refusal);
    filesHeld += file != 0;
    filesOpened += file != 0;
    return file;
}
FileHandle reopenCounted(FileHandle file) {
    FileHandle again = realLayer.reopenForReading(file);
    filesHeld += again != 0;
    return again;
}
void closeCounted(FileHandle file) {
    --filesHeld;
    realLayer.closeFile(file);
}

int readsBeforeFailure = -1; // reads that succeed before every later one fails; -1: none fails

int64_t readUntilFailure(FileHandle file, uint8_t* into, uint32_t count) {
    if (readsBeforeFailure == 0) return -1;
    if (readsBeforeFailure > 0) --readsBeforeFailure;
    return realLayer.readBytes(file, into, count);
}

uint64_t failingFrom = UINT64_MAX; // every read from this offset on fails

int64_t readAtUntilFailure(FileHandle file, uint64_t offset, uint8_t* into, uint32_t count) {
    return offset >= failingFrom ? -1 : realLayer.readAt(file, offset, into, count);
}

int entriesBeforeFailure = -1; // entries a listing gives before it fails; -1: it never fails

ListingStep nextEntryUntilFailure(ListingHandle listing, FolderEntry* entry) {
    if (entriesBeforeFailure == 0) return ListingStep::Failed;
    if (entriesBeforeFailure > 0) --entriesBeforeFailure;
    return realLayer.nextEntry(listing, entry);
}

std::string growingPath; // a file another program appends to once the comparison reads

int64_t readWhileAnotherWrites(FileHandle file, uint64_t offset, uint8_t* into, uint32_t count) {
    if (!growingPath.empty()) std::ofstream(growingPath, std::ios::app) << "more";
    growingPath.clear();
    return realLayer.readAt(file, offset, into, count);
}

// A sparse file: any size, no room on disk.
void makeSparse(const std::string& path, uint64_t size) {
    writeFile(path, "");
    fs::resize_file(path, size);
}

RecordedRow closingRow(uint32_t index, const std::string& outcome) {
    return {index, "End", "", outcome};
}
// `searched` as the row says it, "3 files, 30 bytes".
RecordedRow searchClosingRow(uint32_t twins, const std::string& searched,
                             const std::string& copies = "") {
    return {twins, "End", searched + " searched; " + std::to_string(twins) + " twins found",
            copies};
}

class BadInput : public testing::Test {
  protected:
    ScratchFolder folder{"bad-input"};

    void SetUp() override {
        fileLayer.obtainBlock = obtainCounted;
        fileLayer.releaseBlock = releaseCounted;
        fileLayer.openForReading = openCounted;
        fileLayer.closeFile = closeCounted;
        fileLayer.readBytes = readUntilFailure;
        fileLayer.readAt = readAtUntilFailure;
        fileLayer.reopenForReading = reopenCounted;
        fileLayer.nextEntry = nextEntryUntilFailure;
        blocksHeld = filesHeld = filesOpened = 0;
        readsBeforeFailure = entriesBeforeFailure = opensBeforeFailure = -1;
        failingFrom = UINT64_MAX;
        opensOf.clear();
    }
    void TearDown() override {
        fileLayer = realLayer;
        testRequest.subfolders = false;
    }

    // Runs `run` and checks that it left the folder's tree as it was and gave everything back.
    void leavesEverythingAlone(const std::function<void()>& run) {
        TreeLook before = lookAt(folder.path);
        run();
        EXPECT_EQ(lookAt(folder.path), before) << "a file was changed, or one was made";
        EXPECT_EQ(blocksHeld, 0) << "a block was kept";
        EXPECT_EQ(filesHeld, 0) << "a file was left open";
        EXPECT_EQ(testControl.state.load(), Idle);
        EXPECT_EQ(testControl.stopRequested.load(), 0u);
    }
};

// A file comparison that cannot run to the end, and the closing row that says why.
struct FileCase {
    const char* name;
    std::function<void(const ScratchFolder&)> make; // makes "a" and "b" in the folder, or not
    std::vector<RecordedRow> rows;
    JobState folderModeState; // what a folder mode's call leaves for the search
};

const std::string someBytes = "some bytes";

const FileCase fileCases[] = {
    {"a missing file",
     [](const ScratchFolder& in) { writeFile(in / "a", someBytes); },
     {closingRow(0, "Error opening file B")},
     OpenError},
    {"an empty file",
     [](const ScratchFolder& in) {
         writeFile(in / "a", "");
         writeFile(in / "b", someBytes);
     },
     {closingRow(0, "Fault")},
     Fault},
    {"a folder named as a file",
     [](const ScratchFolder& in) {
         writeFile(in / "a", someBytes);
         fs::create_directory(in / "b");
     },
     {closingRow(0, "Error opening file B")},
     OpenError},
};

TEST_F(BadInput, FilesThatCannotBeComparedSaySoAndStayAsTheyWere) {
    for (const FileCase& bad : fileCases) {
        SCOPED_TRACE(bad.name);
        ScratchFolder in("bad-input/case");
        bad.make(in);
        leavesEverythingAlone([&] { runComparison(FileMode, in / "a", in / "b", BlockSize); });
        EXPECT_EQ(recorder.rows, bad.rows);
        for (CompareMode mode : {DirectoryMode, QuickDirMode}) {
            TreeLook before = lookAt(folder.path);
            EXPECT_EQ(runComparison(mode, in / "a", in / "b", BlockSize), 0u);
            EXPECT_EQ(testControl.state.load(), bad.folderModeState);
            EXPECT_TRUE(recorder.rows.empty());
            EXPECT_EQ(lookAt(folder.path), before);
            EXPECT_EQ(filesHeld, 0);
            EXPECT_EQ(blocksHeld, 0);
        }
    }
}

TEST_F(BadInput, AReadThatFailsSaysSoAfterTheRowsFoundBeforeIt) {
    std::string a = patternBytes(40), b = a;
    b[3] = '#';  // in the first block of 7
    b[30] = '#'; // in a block never read
    writeFile(folder / "a", a);
    writeFile(folder / "b", b);
    failingFrom = 7; // both first blocks are read; the second blocks fail
    leavesEverythingAlone([&] { runComparison(FileMode, folder / "a", folder / "b", 7); });
    EXPECT_EQ(recorder.rows,
              (std::vector<RecordedRow>{
                  startRow(1, 1),
                  {1, "3", "1", "File A is \"" + a.substr(3, 1) + "\", File B is \"#\""},
                  closingRow(2, "Error reading file")}));
}

// Its bytes past the size taken at the start were never compared: "Same" would be a guess.
TEST_F(BadInput, AFileThatGrowsWhileItIsComparedIsNotSame) {
#ifdef _WIN32
    GTEST_SKIP() << "read sharing only: no other program can write a file while it is compared";
#endif
    writeFile(folder / "a", someBytes);
    writeFile(folder / "b", someBytes);
    growingPath = folder / "b";
    fileLayer.readAt = readWhileAnotherWrites;
    runComparison(FileMode, folder / "a", folder / "b", 7);
    EXPECT_EQ(recorder.rows,
              (std::vector<RecordedRow>{startRow(1, 1), closingRow(1, "Error reading file")}));
}

TEST_F(BadInput, AFileHeldOpenWithoutSharingCannotBeOpened) {
#ifdef _WIN32
    writeFile(folder / "a", someBytes);
    writeFile(folder / "b", someBytes);
    HANDLE held = CreateFileA((folder / "b").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    leavesEverythingAlone([&] { runComparison(FileMode, folder / "a", folder / "b", BlockSize); });
    EXPECT_EQ(recorder.rows, std::vector<RecordedRow>{closingRow(0, "Error opening file B")});
    leavesEverythingAlone([&] { runSearch(DirectoryMode, folder.path); });
    EXPECT_EQ(recorder.rows, (std::vector<RecordedRow>{
                                 {0, folder / "b", "Error opening file", ""},
                                 {1, "End", "1 file, 10 bytes searched; 0 twins found", ""}}));
    CloseHandle(held);
    runComparison(FileMode, folder / "a", folder / "b", BlockSize);
    EXPECT_EQ(recorder.rows.back(), closingRow(1, "Same"));
#else
    GTEST_SKIP() << "POSIX has no share modes: any program may open a file another holds open";
#endif
}

// The longest path a text holds, naming a file that exists: the folder, "." steps to fill, and
// the name. Windows opens it in the long form, the "." steps taken out; POSIX refuses any path
// past PATH_MAX (4,096 bytes) with ENAMETOOLONG. Either way nothing is cut or overrun.
TEST_F(BadInput, TheLongestPathATextHoldsOpensOrSaysItCannot) {
    std::string separator = PathSeparator, longPath = folder.path;
    while (longPath.size() + 4 <= TextSize - 1) longPath += separator + ".";
    std::string name(TextSize - 2 - longPath.size(), 'a');
    longPath += separator + name;
    ASSERT_EQ(longPath.size(), TextSize - 1);
    writeFile(folder / name, someBytes);
    writeFile(folder / "b", someBytes);
    std::vector<RecordedRow> rows = {closingRow(0, "Error opening file A")};
    if (separator == "\\") rows = {startRow(1, 1), closingRow(1, "Same")};
    leavesEverythingAlone([&] { runComparison(FileMode, longPath, folder / "b", BlockSize); });
    EXPECT_EQ(recorder.rows, rows);
}

// A file of 4 GiB and 10 zero bytes is counted, whatever the low
// half of its size, and is no twin of a file of 10 zero bytes.
TEST_F(BadInput, AFileOf4GiBIsCountedButNeverATwin) {
    makeSparse(folder / "huge", (uint64_t(1) << 32) + 10);
    writeFile(folder / "small", std::string(10, '\0'));
    writeFile(folder / "copy", std::string(10, '\0'));
    std::vector<std::string> pair;
    for (const std::string& name : listedFiles(folder.path))
        if (name != "huge") pair.push_back(folder / name);
    for (CompareMode mode : {DirectoryMode, QuickDirMode}) {
        leavesEverythingAlone([&] { runSearch(mode, folder.path); });
        EXPECT_EQ(recorder.rows,
                  (std::vector<RecordedRow>{
                      {0, pair[0], pair[1], "100"},
                      searchClosingRow(1, "3 files, 4.2 GB",
                                       "2 files in 1 set of copies; 10 bytes in extra copies")}));
    }
}

TEST_F(BadInput, FilesThatCannotBeReadHaveRowsAndTheSearchGoesOn) {
    for (const char* name : {"one", "two", "three"}) writeFile(folder / name, "twin bytes");
    readsBeforeFailure = 0; // every read fails
    leavesEverythingAlone([&] { runSearch(DirectoryMode, folder.path); });
    std::vector<RecordedRow> rows;
    for (const std::string& name : listedFiles(folder.path))
        rows.push_back({uint32_t(rows.size()), folder / name, "Error reading file", ""});
    rows.push_back({3, "End", "3 files, 30 bytes searched; 0 twins found", ""});
    EXPECT_EQ(recorder.rows, rows);
    EXPECT_EQ(testControl.progressPercent.load(),
              100u); // every file's pairs were tried
}

// The entries before the failure are not the folder: a search of them would miss its twins.
TEST_F(BadInput, AListingThatFailsPartWayIsAFolderNotListed) {
    for (const char* name : {"one", "two", "three", "four"}) writeFile(folder / name, "twin bytes");
    for (bool recursive : {false, true})
        for (CompareMode mode : {DirectoryMode, QuickDirMode}) {
            SCOPED_TRACE(std::to_string(mode) + (recursive ? " recursive" : ""));
            testRequest.subfolders = recursive;
            entriesBeforeFailure = 2; // the listing fails after its first three entries
            uint32_t found = 0;
            leavesEverythingAlone([&] { found = runSearch(mode, folder.path); });
            EXPECT_EQ(found, FolderNotListed);
            EXPECT_EQ(recorder.rows,
                      (std::vector<RecordedRow>{{0, "End", "Error listing folder", ""}}));
        }
}

// A file that opened when the folder was read may fail to open later (removed, held by another
// program, no descriptor left). Whichever of its opens fails first, it gets its row and the
// pairs of the other files are still listed.
TEST_F(BadInput, AFileThatStopsOpeningPartWayHasItsRow) {
    std::string bytes = patternBytes(300000), almost = bytes;
    for (int place = 0; place < 10; ++place) almost[size_t(place) * 25000 + 17] = '#';
    writeFile(folder / "a", bytes);
    writeFile(folder / "copy", bytes);
    writeFile(folder / "near", almost);
    runSearch(DirectoryMode, folder.path);
    ASSERT_EQ(recorder.rows.size(), 4u) << "near is a twin of both";
    const std::vector<RecordedRow> unfailed = recorder.rows;
    int opens = opensOf[folder / "near"];
    failingPath = folder / "near";
    for (opensBeforeFailure = 0; opensBeforeFailure < opens; ++opensBeforeFailure) {
        SCOPED_TRACE("opens before the failure: " + std::to_string(opensBeforeFailure));
        opensOf.clear();
        opensRefused = 0;
        leavesEverythingAlone([&] { runSearch(DirectoryMode, folder.path); });
        const std::vector<RecordedRow>& rows = recorder.rows;
        // near's pair with one copy is known without a read once its pair with the other copy is
        // judged, so how often near is opened depends on the workers' timing: a job that never
        // came to the failing open lists what a job without failures lists.
        if (opensRefused == 0) {
            EXPECT_EQ(rows, unfailed);
            continue;
        }
        ASSERT_GE(rows.size(), 3u);
        // A pair of near read before the failure is still its twin; a and copy always are.
        uint32_t twins = uint32_t(rows.size() - 2);
        std::set<std::string> paired;
        for (uint32_t twin = 0; twin < twins; ++twin) {
            EXPECT_NE(rows[twin].third, "");
            if (rows[twin].third == "100") paired = {rows[twin].first, rows[twin].second};
        }
        EXPECT_EQ(paired, (std::set<std::string>{folder / "a", folder / "copy"}));
        EXPECT_EQ(rows[twins], (RecordedRow{twins, folder / "near", "Error opening file", ""}));
        EXPECT_EQ(
            rows.back(),
            (RecordedRow{twins + 1, "End",
                         // near, once its first open failed, was not searched
                         (opensBeforeFailure ? "3 files, 900 KB" : "2 files, 600 KB") +
                             std::string(" searched; ") + std::to_string(twins) + " twins found",
                         "2 files in 1 set of copies; 300 KB in extra copies"}));
        EXPECT_EQ(testControl.uncompared, 1u);
    }
}

TEST_F(BadInput, AFolderThatCannotBeListedGivesOnlyTheClosingRow) {
    writeFile(folder / "file", someBytes);
    for (const std::string& path : {folder / "missing", folder / "file"}) {
        SCOPED_TRACE(path);
        leavesEverythingAlone([&] { runSearch(DirectoryMode, path); });
        EXPECT_EQ(recorder.rows,
                  (std::vector<RecordedRow>{{0, "End", "Error listing folder", ""}}));
    }
}

// Many entries, none of which takes part: no file is opened, and
// nothing is read. What is asserted holds for any count; 300 of
// each take a second under Wine, where 5,000 took a minute.
TEST_F(BadInput, AFolderOfManyEmptyFilesAndSubFoldersHasNoTwins) {
    ScratchFolder crowd("bad-input/crowd");
    for (int entry = 0; entry < 300; ++entry) {
        writeFile(crowd / ("empty" + std::to_string(entry)), "");
        fs::create_directory(crowd / ("folder" + std::to_string(entry)));
    }
    for (CompareMode mode : {DirectoryMode, QuickDirMode}) {
        leavesEverythingAlone([&] { runSearch(mode, crowd.path); });
        EXPECT_EQ(recorder.rows, std::vector<RecordedRow>{searchClosingRow(0, "0 files, 0 bytes")});
        EXPECT_EQ(testControl.progressPercent.load(), 0u);
    }
    EXPECT_EQ(filesOpened, 0);
}

// Names outside the Western code page, made and checked on the
// POSIX side. The Win32 build of this test has no UTF-8
// manifest, so there the window tests check such names instead.
TEST_F(BadInput, NamesOutsideTheWesternCodePageAreListedAndCompared) {
    if (PathSeparator[0] == '\\')
        GTEST_SKIP() << "without the program's UTF-8 manifest "
                        "the ANSI calls cannot name them";
    const std::vector<std::string> names = {
        "\xCE\xB1\xCE\xB2\xCE\xB3.txt", // Greek alpha beta gamma
        "\xE6\xBC\xA2\xE5\xAD\x97.txt", // CJK: kanji
        "\xF0\x9F\x98\x80.bin"};        // an emoji
    for (const std::string& name : names) writeFile(folder / name, "twin bytes");
    std::vector<std::string> listed = listedFiles(folder.path);
    ASSERT_EQ(std::multiset<std::string>(listed.begin(), listed.end()),
              std::multiset<std::string>(names.begin(), names.end()));
    std::vector<RecordedRow> rows;
    for (size_t first = 0; first < listed.size(); ++first)
        for (size_t second = first + 1; second < listed.size(); ++second)
            rows.push_back(
                {uint32_t(rows.size()), folder / listed[first], folder / listed[second], "100"});
    rows.push_back(searchClosingRow(3, "3 files, 30 bytes",
                                    "3 files in 1 set of copies; 20 bytes in extra copies"));
    leavesEverythingAlone([&] { runSearch(DirectoryMode, folder.path); });
    EXPECT_EQ(recorder.rows, rows);
    for (size_t twin = 0; twin + 1 < rows.size(); ++twin) // the rows name files that exist
        EXPECT_TRUE(fs::exists(rows[twin].first) && fs::exists(rows[twin].second));
    leavesEverythingAlone(
        [&] { runComparison(FileMode, folder / names[0], folder / names[2], 7); });
    EXPECT_EQ(recorder.rows, (std::vector<RecordedRow>{startRow(1, 1), closingRow(1, "Same")}));
}

} // namespace
