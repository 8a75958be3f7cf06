// The folder search through the recording host: which pairs it lists, in which order, and how
// it closes, stops and copes with folders it cannot list.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

#include "base/progress.h"
#include "base/text.h"
#include "compare/engine.h"
#include "files/file_identity.h"
#include "files/folder_walk.h"
#include "results/extra_copies.h"
#include "results/row_store.h"
#include "twins/search.h"
#include "twins/threshold.h"
#include "twins/twins.h"
#include "fixtures.h"
#include "recorder.h"
#include "watched_files.h"

namespace {

const FileLayer realLayer = fileLayer;

RecordedRow twinRow(uint32_t index, const std::string& a, const std::string& b, int percent) {
    return {index, a, b, std::to_string(percent)};
}
// `searched` as the row says it, "3 files, 42 bytes".
RecordedRow closingRow(uint32_t twins, const std::string& searched, bool aborted = false,
                       const std::string& copies = "") {
    return {twins, aborted ? "Aborted" : "End",
            searched + " searched; " + std::to_string(twins) + " twins found", copies};
}

// Every pair of `names` in listing order, File A the one listed first, all with `percent`.
std::vector<RecordedRow> everyPair(const ScratchFolder& folder,
                                   const std::vector<std::string>& names, int percent) {
    std::vector<RecordedRow> rows;
    for (size_t first = 0; first < names.size(); ++first)
        for (size_t second = first + 1; second < names.size(); ++second)
            rows.push_back(twinRow(uint32_t(rows.size()), folder / names[first],
                                   folder / names[second], percent));
    return rows;
}

class SearchTest : public testing::Test {
  protected:
    ScratchFolder folder{"search"};
    void TearDown() override {
        fileLayer = realLayer;
        recorder.mostRows = -1;
        testRequest.subfolders = false;
    }
};

TEST_F(SearchTest, ListsEveryPairOfIdenticalFilesOnce) {
    for (const char* name : {"a", "b", "c"}) writeFile(folder / name, "the same bytes");
    std::vector<RecordedRow> rows = everyPair(folder, listedFiles(folder.path), 100);
    rows.push_back(closingRow(3, "3 files, 42 bytes", false,
                              "3 files in 1 set of copies; 28 bytes in extra copies"));
    EXPECT_EQ(runSearch(DirectoryMode, folder.path), 3u);
    EXPECT_EQ(recorder.rows, rows);
    EXPECT_EQ(recorder.twins,
              (std::vector<RecordedTwin>{{0, 1, 14, 14}, {1, 1, 14, 14}, {2, 1, 14, 14}}));
    EXPECT_EQ(testControl.progressPercent.load(), 100u);
    EXPECT_EQ(testControl.state.load(), Idle);
    EXPECT_EQ(recorder.calls.back(), (HostCall{"refreshControls", Idle, 0}));
}

// What the strip and its figures showed, and the file in hand, each time the search opened a
// file: one worker, so that the order is the search's own.
struct ProgressSeen {
    uint32_t percent;
    std::string figures, name;
};
std::vector<ProgressSeen> seenAtOpens;

FileHandle openSeeingProgress(const char* path, char* refusal) {
    const JobControl& control = testControl;
    char figures[ProgressFiguresSize];
    formatProgressFigures(
        {control.bytesDone, control.bytesTotal, control.filesDone, control.filesTotal}, 0, figures);
    seenAtOpens.push_back({control.progressPercent, figures, control.currentName});
    return realLayer.openForReading(path, refusal);
}

std::string nameAtListing; // the file in hand as the search began to list its folder

ListingHandle listSeeingName(const char* folder, FolderEntry* entry) {
    nameAtListing = testControl.currentName;
    return realLayer.firstEntry(folder, entry);
}

// From the second file opened on, in the pass of first opens, in every pass over the bytes
// (narrow windows force several) and in pairs judged without a read: the figures say something,
// the strip never moves back and has moved once every file was first opened, and the file in
// hand is never one of the search before.
TEST_F(SearchTest, TheProgressMovesFromTheFirstFileInEveryPathAndNamesOnlyThisSearchsFiles) {
    const struct {
        const char* path;
        SearchLimits limits;
        uint32_t sizes; // distinct sizes among the 40 files, so few pairs when many
    } paths[] = {
        {"indexed", {uint64_t(64) << 20, 0, 1, 0}, 1},
        {"several passes", {uint64_t(64) << 20, 512, 1, 0}, 1},
        {"judged first", {uint64_t(64) << 20, 0, 1, 0}, 40},
    };
    fileLayer.openForReading = openSeeingProgress;
    fileLayer.firstEntry = listSeeingName;
    for (const auto& path : paths) {
        SCOPED_TRACE(path.path);
        ScratchFolder files(std::string("progress ") + path.path);
        for (uint32_t file = 0; file < 40; ++file)
            writeFile(files / (std::string(path.path).substr(0, 3) + std::to_string(file)),
                      patternBytes(3000 + file % path.sizes * 100));
        seenAtOpens.clear();
        runSearchWith(DirectoryMode, files.path, path.limits);
        ASSERT_GE(seenAtOpens.size(), 40u);
        EXPECT_EQ(nameAtListing, "") << "the last search's file";
        for (size_t open = 1; open < seenAtOpens.size(); ++open) {
            const ProgressSeen& seen = seenAtOpens[open];
            EXPECT_NE(seen.figures, "") << "open " << open;
            EXPECT_GE(seen.percent, seenAtOpens[open - 1].percent) << "open " << open;
            EXPECT_EQ(seen.name.substr(0, 3), std::string(path.path).substr(0, 3)) << open;
        }
        EXPECT_GT(seenAtOpens[39].percent, 0u) << "the first opens move the strip";
        EXPECT_EQ(testControl.progressPercent.load(), 100u);
        EXPECT_NE(std::string(testControl.currentName), "");
    }
}

TEST_F(SearchTest, APairAtTheThresholdIsATwinAndOneBelowIsNot) {
    std::string base(100, 'b'), at95 = base, at94 = base;
    at95.replace(0, 5, "xxxxx");   // 5 of 100 bytes differ from base
    at94.replace(10, 6, "yyyyyy"); // 6 of 100 differ from base, 11 from at95
    writeFile(folder / "base", base);
    writeFile(folder / "at95", at95);
    writeFile(folder / "at94", at94);
    std::vector<std::string> twins;
    for (const std::string& name : listedFiles(folder.path))
        if (name != "at94") twins.push_back(name);
    std::vector<RecordedRow> rows = everyPair(folder, twins, 95);
    rows.push_back(closingRow(1, "3 files, 300 bytes"));
    runSearch(DirectoryMode, folder.path);
    EXPECT_EQ(recorder.rows, rows);
}

TEST_F(SearchTest, EmptyFilesAndSubFoldersNeverTakePart) {
    writeFile(folder / "empty1", "");
    writeFile(folder / "empty2", "");
    std::filesystem::create_directory(folder / "inner");
    writeFile(folder / "inner" + PathSeparator + "x", "twin bytes");
    writeFile(folder / "inner" + PathSeparator + "y", "twin bytes");
    runSearch(DirectoryMode, folder.path);
    EXPECT_EQ(recorder.rows, std::vector<RecordedRow>{closingRow(0, "0 files, 0 bytes")});
    EXPECT_EQ(testControl.progressPercent.load(), 0u); // no file counted
    writeFile(folder / "only", "twin bytes");
    runSearch(DirectoryMode, folder.path);
    EXPECT_EQ(recorder.rows, std::vector<RecordedRow>{closingRow(0, "1 file, 10 bytes")});
    EXPECT_EQ(testControl.progressPercent.load(), 100u);
}

int reads = 0;
int stopAtRead = 0;

// Counts reads; at read `stopAtRead` does what the Abort command does.
int64_t readCounted(FileHandle file, uint8_t* into, uint32_t count) {
    if (++reads == stopAtRead) {
        testControl.stopRequested = 1;
        uint32_t running = Running;
        testControl.state.compare_exchange_strong(running, Stopping);
    }
    return realLayer.readBytes(file, into, count);
}

TEST_F(SearchTest, QuickDirReadsNoPairOfUnequalSize) {
    std::string bytes(100, 'q');
    writeFile(folder / "shorter", bytes);
    writeFile(folder / "longer", bytes + "!");
    fileLayer.readBytes = readCounted;
    reads = stopAtRead = 0;
    runSearch(QuickDirMode, folder.path);
    EXPECT_EQ(recorder.rows, std::vector<RecordedRow>{closingRow(0, "2 files, 201 bytes")});
    EXPECT_EQ(reads, 0);
    std::vector<RecordedRow> rows = everyPair(folder, listedFiles(folder.path), 99);
    rows.push_back(closingRow(1, "2 files, 201 bytes"));
    runSearch(DirectoryMode, folder.path);
    EXPECT_EQ(recorder.rows, rows);
}

// A folder written with a separator at its end, as a drive's root always is, names its files
// with no second one, in its sub-folders too.
TEST_F(SearchTest, AFolderEndingInTheSeparatorGetsNoSecond) {
    std::filesystem::create_directory(folder / "sub");
    writeFile(folder / "a", "twin bytes");
    writeFile(folder / "sub" + PathSeparator + "b", "twin bytes");
    testRequest.subfolders = true;
    runSearch(DirectoryMode, folder.path + PathSeparator);
    ASSERT_EQ(recorder.rows.size(), 2u);
    std::set<std::string> paths = {recorder.rows[0].first, recorder.rows[0].second};
    EXPECT_EQ(paths, (std::set<std::string>{folder / "a", folder / "sub" + PathSeparator + "b"}));
    EXPECT_EQ(recorder.rows[1], closingRow(1, "2 files, 20 bytes", false,
                                           "2 files in 1 set of copies; 10 bytes in extra copies"));
}

// A tree deeper than a thousand characters is searched whole: every path is held as it is, and
// on Windows opened and listed past MAX_PATH (260 characters).
TEST_F(SearchTest, ATreeDeeperThanAThousandCharactersIsSearchedWhole) {
    const std::string far = makeDeepFile(folder.path, "far", "twin bytes");
    writeFile(folder / "near", "twin bytes");
    testRequest.subfolders = true;
    EXPECT_EQ(runSearch(DirectoryMode, folder.path), 1u);
    removeDeepFile(folder.path, far);
    ASSERT_EQ(recorder.rows.size(), 2u) << recorder.rows[0].second;
    std::set<std::string> paths = {recorder.rows[0].first, recorder.rows[0].second};
    EXPECT_EQ(paths, (std::set<std::string>{folder / "near", far}));
    EXPECT_EQ(recorder.rows[0].third, "100");
    EXPECT_EQ(recorder.rows[1], closingRow(1, "2 files, 20 bytes", false,
                                           "2 files in 1 set of copies; 10 bytes in extra copies"));
}

int blocksHeld = 0;
uint8_t* obtainCounted(uint32_t size) {
    ++blocksHeld;
    return realLayer.obtainBlock(size);
}
void releaseCounted(uint8_t* block) {
    --blocksHeld;
    realLayer.releaseBlock(block);
}

TEST_F(SearchTest, TwoSearchesInARowGiveTheSameRowsAndReturnTheirBlocks) {
    for (const char* name : {"a", "b", "c", "d"}) writeFile(folder / name, "four alike");
    writeFile(folder / "e", "four alike, not five");
    fileLayer.obtainBlock = obtainCounted;
    fileLayer.releaseBlock = releaseCounted;
    runSearch(DirectoryMode, folder.path);
    std::vector<RecordedRow> first = recorder.rows;
    EXPECT_EQ(blocksHeld, 0);
    runSearch(DirectoryMode, folder.path);
    EXPECT_EQ(recorder.rows, first);
    EXPECT_EQ(first.size(), 7u); // six pairs and the closing row
    EXPECT_EQ(blocksHeld, 0);
}

TEST_F(SearchTest, AStopEndsTheWalksAfterThePairInHand) {
    for (const char* name : {"a", "b", "c"}) writeFile(folder / name, "the same bytes");
    std::vector<RecordedRow> rows = everyPair(folder, listedFiles(folder.path), 100);
    rows.resize(1);
    rows.push_back(closingRow(1, "3 files, 42 bytes", true,
                              "2 files in 1 set of copies; 14 bytes in extra copies"));
    EXPECT_EQ(runSearch(DirectoryMode, folder.path, 1), 1u); // stopped as the first row is written
    EXPECT_EQ(recorder.rows, rows);
    // Forgotten before Idle, so that it cannot touch a job started the moment Idle shows.
    EXPECT_EQ(recorder.calls.back(), (HostCall{"refreshControls", Idle, 0}));
    EXPECT_EQ(testControl.stopRequested.load(), 0u);
}

TEST_F(SearchTest, AFolderThatCannotBeListedGivesOnlyTheClosingRow) {
    writeFile(folder / "file", "not a folder");
    for (const std::string& path :
         {folder / "missing", folder / "file", folder.path + std::string(600, 'x')}) {
        SCOPED_TRACE(path.substr(0, 80));
        EXPECT_EQ(runSearch(DirectoryMode, path.substr(0, TextSize - 1)), FolderNotListed);
        EXPECT_EQ(recorder.rows,
                  (std::vector<RecordedRow>{{0, "End", "Error listing folder", ""}}));
        EXPECT_EQ(testControl.state.load(), Idle);
    }
}

// Entries that the listings give after their own, with names no folder here could hold: what the
// search does with paths that do not fit a text.
std::vector<FolderEntry> madeUp;
size_t madeUpNext = 0;
ListingStep nextThenMadeUp(ListingHandle listing, FolderEntry* entry) {
    ListingStep step = realLayer.nextEntry(listing, entry);
    if (step != ListingStep::End || madeUpNext == madeUp.size()) return step;
    *entry = madeUp[madeUpNext++];
    return ListingStep::Entry;
}
FolderEntry madeUpEntry(const std::string& name, bool isFolder) {
    FolderEntry entry = {};
    copyText(name.c_str(), entry.name);
    entry.sizeLow = isFolder ? 0 : 10;
    entry.isFolder = isFolder;
    return entry;
}

// Folder, separator and name must fit one text: a file whose path fits to the last byte is
// opened, one a byte longer is compared with nothing and has its row, as has a sub-folder whose
// listing pattern would not fit; the rest of the folder is searched.
TEST_F(SearchTest, PathsThatDoNotFitAreNeverCompared) {
    writeFile(folder / "a", "twin bytes");
    writeFile(folder / "b", "twin bytes");
    const std::string prefix = folder / "";
    const uint32_t room = TextSize - 1 - uint32_t(prefix.size()); // the longest name that fits
    const std::string fits(room, 'f'), longer(room + 1, 'l'), sub(room - 3, 's');
    madeUp = {madeUpEntry(fits, false), madeUpEntry(longer, false), madeUpEntry(sub, true)};
    std::vector<std::string> names = listedFiles(folder.path);
    madeUpNext = 0;
    fileLayer.nextEntry = nextThenMadeUp;
    testRequest.subfolders = true;
    runSearch(DirectoryMode, folder.path);
    EXPECT_EQ(recorder.rows,
              (std::vector<RecordedRow>{twinRow(0, folder / names[0], folder / names[1], 100),
                                        {1, prefix + fits, "Error opening file", ""},
                                        {2, longer, "Path too long", ""},
                                        {3, prefix + sub, "Path too long", ""},
                                        {4, "End", "2 files, 20 bytes searched; 1 twins found",
                                         "2 files in 1 set of copies; 10 bytes in extra copies"}}));
    EXPECT_EQ(testControl.uncompared, 3u);
}

// Sub-folders whose listing the system refuses or cuts short; any listing may take the address a
// closed one had, so the one that fails is forgotten as it closes.
ListingHandle failingListing = 0;
ListingHandle firstSubRefusing(ListingHandle parent, const char* path, const char* name,
                               FileIdentity listed, FolderEntry* entry) {
    if (std::string(name) == "refused") return 0;
    ListingHandle listing = realLayer.firstSubEntry(parent, path, name, listed, entry);
    if (std::string(name) == "cut") failingListing = listing;
    return listing;
}
ListingStep nextFailingInCut(ListingHandle listing, FolderEntry* entry) {
    return listing == failingListing ? ListingStep::Failed : realLayer.nextEntry(listing, entry);
}
void closeForgettingCut(ListingHandle listing) {
    if (listing == failingListing) failingListing = 0;
    realLayer.closeListing(listing);
}

// A sub-folder that cannot be listed, or whose listing fails part way, has a row of its own, and
// the search lists every twin of the rest of the tree; the answer is not a clean one.
TEST_F(SearchTest, ASubFolderThatCannotBeListedHasItsRowAndTheRestIsSearched) {
    for (const char* sub : {"refused", "cut", "fine"})
        std::filesystem::create_directory(folder / sub);
    for (const char* sub : {"refused", "fine"})
        writeFile(folder / sub + PathSeparator + "x", "twin bytes");
    writeFile(folder / "top", "twin bytes");
    fileLayer.firstSubEntry = firstSubRefusing;
    fileLayer.nextEntry = nextFailingInCut;
    fileLayer.closeListing = closeForgettingCut;
    testRequest.subfolders = true;
    EXPECT_EQ(runSearch(DirectoryMode, folder.path), 1u);
    fileLayer = realLayer;
    ASSERT_EQ(recorder.rows.size(), 4u);
    std::set<std::string> twins = {recorder.rows[0].first, recorder.rows[0].second};
    EXPECT_EQ(twins,
              (std::set<std::string>{folder / "top", folder / "fine" + PathSeparator + "x"}));
    std::set<std::string> unlisted;
    for (size_t row = 1; row < 3; ++row) {
        EXPECT_EQ(recorder.rows[row].second, "Could not be listed");
        unlisted.insert(recorder.rows[row].first);
    }
    EXPECT_EQ(unlisted, (std::set<std::string>{folder / "refused", folder / "cut"}));
    EXPECT_EQ(recorder.rows[3],
              (RecordedRow{3, "End", "2 files, 20 bytes searched; 1 twins found",
                           "2 files in 1 set of copies; 10 bytes in extra copies"}));
    EXPECT_EQ(testControl.uncompared, 2u);
}

uint8_t* obtainNothing(uint32_t) {
    return nullptr;
}

TEST_F(SearchTest, NotEnoughMemoryEndsTheSearchWithItsClosingRow) {
    fileLayer.obtainBlock = obtainNothing;
    EXPECT_EQ(runSearch(DirectoryMode, folder.path), 0u);
    EXPECT_EQ(recorder.rows, (std::vector<RecordedRow>{{0, "End", "Not enough memory", ""}}));
    EXPECT_EQ(recorder.memoryReports, 1);
    EXPECT_EQ(testControl.state.load(), Idle);
}

// Rows the host cannot keep end the search for lack of memory, which is no Abort: it lists
// nothing (part of the twins is no answer, and its sets would end where memory did), and its
// closing row, alone, says so and counts the twins the host had taken. It once closed with
// "Aborted", its count taking in the twin refused, over the rows found.
TEST_F(SearchTest, RowsTheHostCannotKeepLeaveTheSearchListingNothing) {
    for (const char* name : {"a", "b", "c", "d", "e"}) writeFile(folder / name, "the same bytes");
    recorder.mostRows = 4; // of the ten twins
    EXPECT_EQ(runSearch(DirectoryMode, folder.path), 0u);
    recorder.mostRows = -1;
    EXPECT_EQ(recorder.rows, (std::vector<RecordedRow>{
                                 {0, "End", "Not enough memory: 4 twins found, none listed", ""}}));
    EXPECT_TRUE(recorder.twins.empty());
    EXPECT_EQ(recorder.memoryReports, 1);
    EXPECT_EQ(recorder.clears, 2); // as the search began, and as it gave its rows up
    EXPECT_EQ(recorder.calls.back(), (HostCall{"refreshControls", Idle, 0}));
    EXPECT_EQ(testControl.memoryRefused.load(), 0u) << "forgotten before Idle, as a stop is";
}

// The identity of the file at `path`, given `listed` as its listing's word; none when the
// system cannot vouch for one.
std::optional<FileIdentity> identityOf(const std::string& path, FileIdentity listed = {}) {
    FileHandle file = fileLayer.openForReading(path.c_str(), nullptr);
    EXPECT_NE(file, 0) << path;
    if (!file) return std::nullopt;
    FileIdentity identity;
    bool known = fileLayer.identify(file, listed, &identity);
    fileLayer.closeFile(file);
    return known ? std::optional(identity) : std::nullopt;
}

// Each file of `folder` (with `tree`, of its sub-folders too) that its walk reached, by its whole
// path, with the identity its listing gave it. A folder shared with other programs (/dev/shm)
// may hold what cannot be listed: the callers count the files they need.
bool noteListed(const FolderEntry& entry, void* listed) {
    auto& files = *static_cast<std::vector<std::pair<std::string, FileIdentity>>*>(listed);
    if (!entry.isFolder) files.push_back({entry.name, entry.identity});
    return true;
}
std::map<std::string, FileIdentity> listedIdentities(const std::string& folder, bool tree = true) {
    std::vector<std::pair<std::string, FileIdentity>> files;
    FolderEntry entry;
    walkFolder(folder.c_str(), tree, entry, noteListed, &files);
    std::map<std::string, FileIdentity> identities;
    for (const auto& [name, identity] : files) identities[folder + PathSeparator + name] = identity;
    return identities;
}

// Where a search takes its listing's word on a file's identity, the identity is the one the
// system gives the open file: in a sub-folder too, and for a hard link in another folder; and a
// file put in a name's place since the listing is known as itself, not as the file listed.
TEST_F(SearchTest, TheListingsWordOnIdentitiesIsTheSystemsOwn) {
    std::filesystem::create_directory(folder / "sub");
    const std::string top = folder / "top", sub = folder / "sub",
                      link = sub + PathSeparator + "link",
                      replaced = sub + PathSeparator + "replaced";
    writeFile(top, "bytes");
    writeFile(replaced, "bytes");
    std::filesystem::create_hard_link(top, link);
    std::map<std::string, FileIdentity> listed = listedIdentities(folder.path);
    ASSERT_EQ(listed.size(), 3u);
    writeFile(folder / "fresh", "bytes"); // renamed over `replaced`, so never of its number
    std::filesystem::rename(folder / "fresh", replaced);
    for (const auto& [path, word] : listed) {
        SCOPED_TRACE(path);
        std::optional<FileIdentity> asked = identityOf(path);
        ASSERT_TRUE(asked);
        EXPECT_EQ(identityOf(path, word), asked);
    }
    EXPECT_EQ(identityOf(link, listed[link]), identityOf(top, listed[top]));
    EXPECT_NE(identityOf(replaced, listed[replaced]), identityOf(top, listed[top]));
    EXPECT_NE(identityOf(replaced, listed[replaced]), listed[replaced]);
}

// Files on two volumes are two files, whatever numbers they have within their volumes; a hard
// link is still its file. Under Wine a mount whose serial it cannot tell (/dev/shm's tmpfs) has
// serial 0 in both queries, so its files have no identity the system vouches for, and none of
// them can pass for a file of the temporary folder with the same inode.
TEST_F(SearchTest, IdentitiesTellVolumesApartAndLinksAlike) {
    std::string other = PathSeparator[0] == '/' ? "/dev/shm" : "Z:\\dev\\shm";
    std::error_code missing;
    if (!std::filesystem::is_directory(other, missing))
        GTEST_SKIP() << "no second volume to compare with";
    std::string elsewhere = other + PathSeparator + "pairmark-identity-" + std::to_string(getpid());
    writeFile(folder / "here", "bytes");
    std::filesystem::create_hard_link(folder / "here", folder / "link");
    std::map<std::string, FileIdentity> listed = listedIdentities(folder.path);
    ASSERT_EQ(listed.size(), 2u);
    writeFile(elsewhere, "bytes");
    std::optional<FileIdentity> here = identityOf(folder / "here", listed[folder / "here"]),
                                there = identityOf(elsewhere,
                                                   listedIdentities(other, false)[elsewhere]);
    std::filesystem::remove(elsewhere);
    ASSERT_TRUE(here);
    EXPECT_EQ(identityOf(folder / "link", listed[folder / "link"]), here);
    if (there) {
        EXPECT_NE(there->volume, here->volume);
    }
}

// A sub-folder swapped between its listing and its walk: once the walk has been handed the
// entry "sub", it is renamed away and a link to a folder outside the tree (or that folder itself)
// takes its place, as a renamer racing the walk would do.
struct Swap {
    std::string sub, away, outside;
    bool asLink;
    bool done;
};
Swap swap;

void swapOnce(const FolderEntry& entry) {
    if (swap.done || std::string(entry.name) != "sub") return;
    swap.done = true;
    std::filesystem::rename(swap.sub, swap.away);
    if (swap.asLink)
        std::filesystem::create_directory_symlink(swap.outside, swap.sub);
    else
        std::filesystem::rename(swap.outside, swap.sub);
}
ListingHandle firstSwapping(const char* folder, FolderEntry* entry) {
    ListingHandle listing = realLayer.firstEntry(folder, entry);
    if (listing) swapOnce(*entry);
    return listing;
}
ListingStep nextSwapping(ListingHandle listing, FolderEntry* entry) {
    ListingStep step = realLayer.nextEntry(listing, entry);
    if (step == ListingStep::Entry) swapOnce(*entry);
    return step;
}

// Each entry's name, and "unlisted: " and the name when the walk reports a sub-folder it could
// not list.
bool noteName(const FolderEntry& entry, void* names) {
    std::string name = entry.name;
    if (entry.unlisted != Unlisted::No) name = "unlisted: " + name;
    static_cast<std::vector<std::string>*>(names)->push_back(name);
    return true;
}

bool symbolicLinksHere(const ScratchFolder& folder) {
    std::error_code refused;
    std::filesystem::create_directory_symlink(folder.path, folder / "probe", refused);
    if (refused) return false;
    std::filesystem::remove(folder / "probe");
    return true;
}

// What is put in the sub-folder's place is never entered: the sub-folder reads as one that
// cannot be listed, the walk goes on, and no file from outside the tree is visited.
TEST_F(SearchTest, ASubFolderSwappedDuringTheWalkIsNeverEntered) {
    const bool links = symbolicLinksHere(folder); // none under Wine
    for (bool asLink : {true, false}) {
        SCOPED_TRACE(asLink ? "a link in its place" : "another folder in its place");
        if (asLink && !links) continue;
        ScratchFolder outside{"swap-outside"};
        std::filesystem::create_directory(folder / "sub");
        writeFile(folder / "sub" + PathSeparator + "inner", "inside");
        swap = {folder / "sub", folder / "away", outside / "moved", asLink, false};
        std::filesystem::create_directory(swap.outside);
        writeFile(swap.outside + PathSeparator + "secret", "outside");
        fileLayer.firstEntry = firstSwapping;
        fileLayer.nextEntry = nextSwapping;
        std::vector<std::string> names;
        FolderEntry entry;
        WalkOutcome outcome = walkFolder(folder.path.c_str(), true, entry, noteName, &names);
        fileLayer = realLayer;
        ASSERT_TRUE(swap.done);
        EXPECT_EQ(outcome, Walked);
        EXPECT_NE(std::find(names.begin(), names.end(), "unlisted: sub"), names.end());
        for (const std::string& name : names) EXPECT_EQ(name.find("secret"), std::string::npos);
        std::filesystem::remove_all(folder / "sub");
        std::filesystem::remove_all(folder / "away");
    }
}

// Which reported identities are trusted, and that what is trusted keeps files apart by every
// part of it. The hollow forms are those of real systems: a network server that numbers every
// file 0, a file system without 128-bit ids, Wine's older query with serial 0 on every mount.
TEST(FileIdentities, OnlyWhatTheSystemCanVouchForIsKnown) {
    const struct {
        const char* what;
        IdentityReport report;
        bool known;
        FileIdentity identity;
    } cases[] = {
        {"128-bit id", {true, 9, 5, 6, true, 3, 5}, true, {9, 5, 6}},
        {"128-bit id, high half only", {true, 9, 0, 6, false, 0, 0}, true, {9, 0, 6}},
        {"128-bit id of 0, index", {true, 9, 0, 0, true, 3, 5}, true, {3, 5, 0}},
        {"128-bit id on volume 0, index", {true, 0, 5, 6, true, 3, 5}, true, {3, 5, 0}},
        {"no 128-bit id, index", {false, 0, 0, 0, true, 3, 5}, true, {3, 5, 0}},
        {"no 128-bit id, index 0", {false, 0, 0, 0, true, 3, 0}, false, {}},
        {"128-bit id of 0, index 0", {true, 9, 0, 0, true, 3, 0}, false, {}},
        {"no 128-bit id, serial 0", {false, 0, 0, 0, true, 0, 5}, false, {}},
        {"no answer", {false, 0, 0, 0, false, 0, 0}, false, {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        FileIdentity identity = {};
        EXPECT_EQ(vouchedIdentity(test.report, &identity), test.known);
        if (test.known) {
            EXPECT_EQ(identity, test.identity);
        }
    }
    const struct {
        const char* what;
        IdentityReport first, second;
        bool same;
    } pairs[] = {
        {"one 128-bit id", {true, 9, 5, 6, false, 0, 0}, {true, 9, 5, 6, false, 0, 0}, true},
        {"128-bit ids on two volumes",
         {true, 9, 5, 6, false, 0, 0},
         {true, 8, 5, 6, false, 0, 0},
         false},
        {"128-bit ids apart in the high half",
         {true, 9, 5, 6, false, 0, 0},
         {true, 9, 5, 7, false, 0, 0},
         false},
        {"one index", {false, 0, 0, 0, true, 3, 5}, {false, 0, 0, 0, true, 3, 5}, true},
        {"indexes on two volumes",
         {false, 0, 0, 0, true, 3, 5},
         {false, 0, 0, 0, true, 4, 5},
         false},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.what);
        FileIdentity first, second;
        ASSERT_TRUE(vouchedIdentity(pair.first, &first));
        ASSERT_TRUE(vouchedIdentity(pair.second, &second));
        EXPECT_EQ(first == second, pair.same);
    }
}

// A listing gives its entries its folder's volume only where a file's 64-bit number is its whole
// identity on a volume the system vouches for; elsewhere each file is asked in full.
TEST(FileIdentities, ListingsGiveVolumesOnlyWhereNumbersAreWhole) {
    const IdentityReport folder = {true, 9, 5, 0, true, 3, 5};
    const struct {
        const char* fileSystem;
        IdentityReport folder;
        uint64_t volume;
    } cases[] = {
        {"NTFS", folder, 9},
        {"ReFS", folder, 0},  // 64-bit numbers need not be unique
        {"FAT32", folder, 0}, // numbers that follow a file's place in its folder
        {"", folder, 0},      // the file system's name was not given
        {"NTFS", {true, 0, 5, 0, true, 0, 5}, 0},  // a serial of 0 (Wine's tmpfs)
        {"NTFS", {false, 0, 0, 0, true, 3, 5}, 0}, // no 128-bit ids (before Windows 8)
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.fileSystem);
        EXPECT_EQ(entriesVolume(test.folder, test.fileSystem), test.volume);
    }
}

// Two distinct files whose system gives each the same hollow identity, as a server that numbers
// every file 0 does: the file layer cannot vouch for it, so they are compared and found twins.
// The same numbers vouched for would make them one file, and no pair.
IdentityReport reported;
bool identifyAsReported(FileHandle, FileIdentity, FileIdentity* identity) {
    *identity = {reported.indexVolume, reported.index, 0}; // left as such a system leaves it
    return vouchedIdentity(reported, identity);
}

TEST_F(SearchTest, FilesOfUnknownIdentityAreStillCompared) {
    writeFile(folder / "a", "the same bytes");
    writeFile(folder / "b", "the same bytes");
    std::vector<std::string> names = listedFiles(folder.path);
    fileLayer.identify = identifyAsReported;
    for (bool vouched : {false, true}) {
        SCOPED_TRACE(vouched ? "numbered 5 on volume 3" : "numbered 0 on volume 3");
        reported = {false, 0, 0, 0, true, 3, vouched ? 5u : 0u};
        std::vector<RecordedRow> rows;
        if (!vouched) rows = everyPair(folder, names, 100);
        rows.push_back(vouched
                           ? closingRow(0, "2 files, 28 bytes")
                           : closingRow(1, "2 files, 28 bytes", false,
                                        "2 files in 1 set of copies; 14 bytes in extra copies"));
        runSearch(DirectoryMode, folder.path);
        EXPECT_EQ(recorder.rows, rows);
    }
}

// Searches on the watching file layer, whose hooks act on a file as the search reads it.
class WatchedSearch : public SearchTest {
  protected:
    void SetUp() override { watchFiles(realLayer); }
    void TearDown() override {
        afterRead = nullptr;
        SearchTest::TearDown();
    }
    // The search with `workers` workers (several read a large pair on several threads).
    uint32_t search(uint32_t workers) {
        SearchLimits limits = machineSearchLimits();
        limits.workers = workers;
        return runSearchWith(DirectoryMode, folder.path, limits);
    }
};

// Two files that differ only in their last byte, compared pair by pair (two files leave one pair,
// judged first): a stop well inside their comparison, on one thread or on several, leaves the
// pair with no verdict. It was listed with its percentage over the part compared, 100, and so
// as a set of copies, though the whole pair is 99.
TEST_F(WatchedSearch, AStopInsideALargePairListsNothingOfIt) {
    std::string bytes = patternBytes(20000000), other = bytes;
    other.back() = '#';
    writeFile(folder / "a", bytes);
    writeFile(folder / "c", other);
    std::vector<std::string> names = listedFiles(folder.path);
    for (uint32_t workers : {1u, 4u}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        EXPECT_EQ(search(workers), 1u);
        EXPECT_EQ(lastSearchStats().route,
                  JudgedFirst); // no read of the folder past the first bytes
        EXPECT_EQ(recorder.rows,
                  (std::vector<RecordedRow>{twinRow(0, folder / names[0], folder / names[1], 99),
                                            closingRow(1, "2 files, 40.0 MB")}));
        // Past what the first bytes of either file hold: only the pair's comparison reads there.
        afterRead = [](const std::string&, uint64_t reached) {
            if (reached > 4000000) requestStop();
        };
        EXPECT_EQ(search(workers), 0u);
        EXPECT_EQ(recorder.rows, std::vector<RecordedRow>{closingRow(0, "2 files, 40.0 MB", true)});
        EXPECT_TRUE(recorder.twins.empty());
        afterRead = nullptr;
    }
}

// A file written while the search reads it: appended to once its pair's comparison is under
// way (past the first bytes the search holds of it), on one thread or on several; appended to
// at every read, so that the read of the folder or of its first bytes sees it change; or
// written over in place, its size kept and only its write time telling. It gets a row of its
// own and no twin, and the search counts it as not compared. It was listed as an identical copy
// at its old size.
TEST_F(WatchedSearch, AFileWrittenWhileItIsReadIsNoCopy) {
#ifdef _WIN32
    GTEST_SKIP() << "read sharing only: no other program can write a file while it is read";
#endif
    struct Case {
        const char* name;
        size_t size;
        uint32_t workers;
        bool everyRead;       // else once, past 2 MB
        bool inPlace;         // the same size, a later write time
        const char* searched; // as the closing row says it, the sizes of the first opens
    };
    for (const Case& example :
         {Case{"appended in the pair", 3000000, 1, false, false, "2 files, 6.0 MB"},
          Case{"appended in a large pair", 20000000, 4, false, false, "2 files, 40.0 MB"},
          Case{"appended at every read", 1000, 4, true, false, "2 files, 2.0 KB"},
          Case{"written over in the pair", 3000000, 1, false, true, "2 files, 6.0 MB"}}) {
        SCOPED_TRACE(example.name);
        std::string bytes = patternBytes(example.size);
        writeFile(folder / "x", bytes);
        writeFile(folder / "y", bytes);
        std::string path = folder / "y";
        bool written = false;
        afterRead = [&](const std::string& read, uint64_t reached) {
            if (read != path || written || (!example.everyRead && reached <= 2000000)) return;
            written = !example.everyRead;
            if (!example.inPlace) {
                std::ofstream(path, std::ios::app) << "12345";
                return;
            }
            std::fstream(path, std::ios::in | std::ios::out | std::ios::binary) << '#';
            auto time = std::filesystem::last_write_time(path);
            std::filesystem::last_write_time(path, time + std::chrono::seconds(1));
        };
        EXPECT_EQ(search(example.workers), 0u);
        afterRead = nullptr;
        EXPECT_EQ(recorder.rows,
                  (std::vector<RecordedRow>{
                      {0, path, "Changed while compared", ""},
                      {1, "End", std::string(example.searched) + " searched; 0 twins found", ""}}));
        EXPECT_EQ(testControl.uncompared, 1u);
    }
}

uint32_t asShown(uint32_t shown) {
    return shown;
}

bool anyCopy(void*, const ExtraCopy&) {
    return true;
}

void keepPath(void* into, const ExtraCopy& copy) {
    static_cast<std::vector<std::string>*>(into)->push_back(copy.path);
}

// The extra copies that Ctrl+D and "Copy paths of extra copies" name for the recorded rows, kept
// as the window keeps them and in the order listed.
std::vector<std::string> extraCopiesOfRecordedRows() {
    auto store = std::make_unique<RowStore>();
    emptyStore(*store, TextRows, SIZE_MAX);
    for (size_t twin = 0; twin < recorder.twins.size(); ++twin) {
        const RecordedTwin& kept = recorder.twins[twin];
        const RecordedRow& row = recorder.rows[kept.index];
        const auto& [nameA, nameB] = recorder.copyNames[twin];
        EXPECT_TRUE(storeTwinRow(*store, {row.first.c_str(), row.second.c_str(),
                                          uint32_t(std::stoul(row.third)), kept.copySet, kept.sizeA,
                                          kept.sizeB, nameA, nameB}));
    }
    uint32_t count = shownRows(*store);
    std::vector<uint8_t> chosen(count);
    std::vector<std::string> extra;
    EXPECT_TRUE(chooseExtraCopyRows(*store, asShown, count, chosen.data(), anyCopy, nullptr));
    EXPECT_TRUE(listExtraCopies(*store, asShown, count, chosen.data(), keepPath, &extra));
    emptyStore(*store, TextRows, 0);
    return extra;
}

// What is left of `names` once the extra copies are deleted: how many files (not names) still
// hold the bytes, read through whatever name is left of each.
size_t copiesLeftAfterDeleting(const std::vector<std::string>& extra,
                               const std::vector<std::string>& names, const std::string& bytes) {
    for (const std::string& path : extra) std::filesystem::remove(path);
    std::set<std::pair<uintmax_t, uintmax_t>> files;
    for (const std::string& path : names) {
        std::error_code gone;
        if (std::filesystem::is_symlink(path) || !std::filesystem::exists(path, gone)) continue;
        EXPECT_EQ(readFile(path), bytes) << path;
        std::optional<FileIdentity> identity = identityOf(path);
        if (identity) files.insert({identity->file, identity->fileHigh});
    }
    return files.size();
}

// `real` and a true `copy` of it holding `bytes`, a symbolic link `link1` to `real` and, with
// `hardLink`, a hard link `hard` to it; the paths the search counts, in listing order, or none
// where the links cannot be made here.
std::vector<std::string> realCopyAndLinks(const ScratchFolder& folder, const std::string& bytes,
                                          bool hardLink) {
    writeFile(folder / "real", bytes);
    writeFile(folder / "copy", bytes);
    std::error_code refused;
    if (hardLink) std::filesystem::create_hard_link(folder / "real", folder / "hard", refused);
    if (!refused) std::filesystem::create_symlink(folder / "real", folder / "link1", refused);
    std::vector<std::string> names;
    for (const std::string& name : listedFiles(folder.path))
        if (!refused) names.push_back(folder / name);
    return names;
}

// Names of one file are one copy of its set: a file under a hard link and a symbolic link beside
// a true copy make a set of two files, 14 bytes to spare, whichever name is listed first. The
// rows tell each name's file, the link and the write time; the extra copies are every name of the
// other file, never the link nor a name of the file that stays, and deleting them leaves one file
// with the bytes.
TEST_F(SearchTest, NamesOfOneFileAreOneCopyOfTheirSet) {
    const std::string bytes = "the same bytes";
    std::vector<std::string> names = realCopyAndLinks(folder, bytes, true);
    if (names.empty()) GTEST_SKIP() << "no links here";
    ASSERT_EQ(names.size(), 4u);
    runSearch(DirectoryMode, folder.path);
    ASSERT_EQ(recorder.rows.size(), 4u); // the copy with each name of the file, and the end
    EXPECT_EQ(recorder.rows.back(),
              closingRow(3, "4 files, 56 bytes", false,
                         "2 files in 1 set of copies; 14 bytes in extra copies"));
    std::map<std::string, CopyName> told;
    for (size_t twin = 0; twin < recorder.twins.size(); ++twin) {
        const RecordedRow& row = recorder.rows[twin];
        told[row.first] = recorder.copyNames[twin].first;
        told[row.second] = recorder.copyNames[twin].second;
    }
    ASSERT_EQ(told.size(), 4u);
    EXPECT_EQ(told[folder / "real"].file, told[folder / "hard"].file);
    EXPECT_EQ(told[folder / "real"].file, told[folder / "link1"].file);
    EXPECT_NE(told[folder / "real"].file, told[folder / "copy"].file);
    for (const auto& [name, copy] : told) {
        EXPECT_EQ(copy.isLink, name == folder / "link1") << name;
        EXPECT_NE(copy.written, 0u) << name;
    }
    std::vector<std::string> extra = extraCopiesOfRecordedRows();
    std::set<std::string> extraNames(extra.begin(), extra.end());
    EXPECT_EQ(extraNames.size(), extra.size()) << "a name listed twice";
    bool copyStays = names[0] == folder / "copy";
    std::set<std::string> expected = {folder / "copy"};
    if (copyStays) expected = {folder / "real", folder / "hard"};
    EXPECT_EQ(extraNames, expected);
    EXPECT_EQ(copiesLeftAfterDeleting(extra, names, bytes), 1u);
}

bool identifyNothing(FileHandle, FileIdentity, FileIdentity*) {
    return false;
}

// Where the system cannot vouch for identities (under Wine, a volume of serial 0), a symbolic
// link and its file are two names of unknown identity, and are listed as a pair of copies; the
// link is still known as a link from the listing, so it is neither the copy that stays nor an
// extra one, and its file is never taken for an extra copy of the link.
TEST_F(SearchTest, ALinkOfUnknownIdentityNeverStaysNorGoes) {
    const std::string bytes = "the same bytes";
    std::vector<std::string> names = realCopyAndLinks(folder, bytes, false);
    if (names.empty()) GTEST_SKIP() << "no symbolic links here";
    fileLayer.identify = identifyNothing;
    runSearch(DirectoryMode, folder.path);
    ASSERT_EQ(recorder.rows.size(), 4u); // every pair of the three names, and the end
    EXPECT_EQ(recorder.rows.back(),
              closingRow(3, "3 files, 42 bytes", false,
                         "2 files in 1 set of copies; 14 bytes in extra copies"));
    std::vector<std::string> extra = extraCopiesOfRecordedRows();
    ASSERT_EQ(extra.size(), 1u);
    EXPECT_NE(extra[0], folder / "link1");
    fileLayer.identify = realLayer.identify; // to count what is left
    EXPECT_EQ(copiesLeftAfterDeleting(extra, names, bytes), 1u);
}

std::string openedInstead, openedName; // the name, and the file it opens instead of its own

FileHandle openSwapped(const char* path, char* refusal) {
    return realLayer.openForReading(path == openedName ? openedInstead.c_str() : path, refusal);
}

// A name that opens another file than the one listed under it (under Wine, two names whose bytes
// are not UTF-8 can open one file) has a row of its own, and is never paired as the file listed.
TEST_F(SearchTest, ANameThatOpensAnotherFileHasARowOfItsOwn) {
    for (const char* name : {"a", "b", "c"}) writeFile(folder / name, "the same bytes");
    std::vector<std::string> names = listedFiles(folder.path);
    openedName = folder / names[1];
    openedInstead = folder / names[0];
    fileLayer.openForReading = openSwapped;
    EXPECT_EQ(runSearch(DirectoryMode, folder.path), 1u);
    EXPECT_EQ(recorder.rows,
              (std::vector<RecordedRow>{twinRow(0, folder / names[0], folder / names[2], 100),
                                        {1, openedName, "Name opens another file", ""},
                                        {2, "End", "2 files, 28 bytes searched; 1 twins found",
                                         "2 files in 1 set of copies; 14 bytes in extra copies"}}));
    EXPECT_EQ(testControl.uncompared, 1u);
}

// The size test's arithmetic at every size a file system allows: exact, and never overflowing.
TEST(TwinSizes, TheSizeTestIsExactAtEverySize) {
#ifdef __SIZEOF_INT128__
    for (uint64_t size : {uint64_t(1), uint64_t(99), uint64_t(101), uint64_t(4294967297),
                          (uint64_t(1) << 62) + 7, uint64_t(INT64_MAX), UINT64_MAX / 3})
        for (uint32_t threshold : {1u, 50u, 94u, 95u, 99u, 100u}) {
            SCOPED_TRACE(std::to_string(size) + " at " + std::to_string(threshold));
            unsigned __int128 part = (unsigned __int128)threshold * size;
            unsigned __int128 most = (unsigned __int128)size * 100 / threshold;
            EXPECT_EQ(thresholdPart(threshold, size), uint64_t((part + 99) / 100));
            EXPECT_EQ(largestPartner(threshold, size),
                      most > UINT64_MAX ? UINT64_MAX : uint64_t(most));
        }
#else
    GTEST_SKIP() << "no 128-bit integers here to check against";
#endif
}

} // namespace
