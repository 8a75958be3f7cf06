// The POSIX file layer on a file system that fails under it: a directory stream that breaks part
// way (readdir interposed in this program), a folder that can be listed but not entered (the
// test takes another user's file-system identity, or is one already), and fewer descriptors
// than the folder has files (the test lowers its own limit).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "compare/engine.h"
#include "files/files.h"
#include "twins/search.h"
#include "fixtures.h"
#include "recorder.h"

namespace fs = std::filesystem;

#ifndef _WIN32

namespace {

// Entries every directory stream gives before it fails with EIO; -1: none fails. Only the
// search's listings run while it is set.
int entriesBeforeFailure = -1;

} // namespace

// Calls from the file layer (and from the C++ library) reach this definition before the C
// library's, which it forwards to.
extern "C" struct dirent* readdir(DIR* folder) {
    static auto* real = reinterpret_cast<struct dirent* (*)(DIR*)>(dlsym(RTLD_NEXT, "readdir"));
    if (entriesBeforeFailure == 0) {
        errno = EIO;
        return nullptr;
    }
    if (entriesBeforeFailure > 0) --entriesBeforeFailure;
    return real(folder);
}

namespace {

RecordedRow notListed() {
    return {0, "End", "Error listing folder", ""};
}

class FailingSystem : public testing::Test {
  protected:
    ScratchFolder folder{"failing-system"};
    void TearDown() override {
        entriesBeforeFailure = -1;
        testRequest.subfolders = false;
    }
};

TEST_F(FailingSystem, AStreamThatBreaksPartWayIsAFolderNotListed) {
    ScratchFolder sub("failing-system/sub");
    for (int twin = 0; twin < 20; ++twin) {
        writeFile(folder / ("twin" + std::to_string(twin)), "twin bytes");
        writeFile(sub / ("twin" + std::to_string(twin)), "twin bytes");
    }
    for (bool recursive : {false, true})
        for (CompareMode mode : {DirectoryMode, QuickDirMode}) {
            SCOPED_TRACE(std::to_string(mode) + (recursive ? " recursive" : ""));
            testRequest.subfolders = recursive;
            entriesBeforeFailure = 4;
            EXPECT_EQ(runSearch(mode, folder.path), FolderNotListed);
            EXPECT_EQ(recorder.rows, std::vector<RecordedRow>{notListed()});
        }
}

// Runs `run` with the file-system identity of an unprivileged user when the test is root, whom
// no permission bits stop. The search's threads start within and take the identity with them.
template <typename Run> void asUnprivileged(Run run) {
    bool root = geteuid() == 0;
    if (root) setfsuid(65534);
    run();
    if (root) setfsuid(0);
}

// Read permission without execute: the names list, but every status is refused. Each file gets
// a row, in both modes and in a sub-folder, never a silent "0 twins found".
TEST_F(FailingSystem, AFolderThatCannotBeEnteredGivesEachFileItsRow) {
    ScratchFolder locked("failing-system/locked");
    for (const char* name : {"one", "two"}) writeFile(locked / name, "twin bytes");
    fs::permissions(locked.path,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    for (bool recursive : {false, true})
        for (CompareMode mode : {DirectoryMode, QuickDirMode}) {
            SCOPED_TRACE(std::to_string(mode) + (recursive ? " recursive" : ""));
            testRequest.subfolders = recursive;
            std::string searched = recursive ? folder.path : locked.path;
            std::string prefix = recursive ? folder / "locked" + PathSeparator : locked / "";
            uint32_t found = 0;
            asUnprivileged([&] { found = runSearch(mode, searched); });
            EXPECT_EQ(found, 0u);
            std::vector<std::string> reasons;
            for (const RecordedRow& row : recorder.rows) reasons.push_back(row.second);
            EXPECT_EQ(reasons,
                      (std::vector<std::string>{"Error examining file", "Error examining file",
                                                "0 files, 0 bytes searched; 0 twins found"}));
            if (recorder.rows.size() == 3) {
                EXPECT_EQ(recorder.rows[0].first.rfind(prefix, 0), 0u) << recorder.rows[0].first;
            }
            EXPECT_EQ(testControl.uncompared, 2u);
        }
    fs::permissions(locked.path, fs::perms::owner_all);
}

// The descriptors this process holds now.
int descriptorsOpen() {
    auto listing = fs::directory_iterator("/proc/self/fd");
    return int(std::distance(fs::begin(listing), fs::end(listing))) - 1; // the listing's own
}

// Lowers the soft limit on descriptors to `room` past those open now and holds `held` of that
// room itself, as other programs of a Wine session hold its server's descriptors; all of it
// is given back with the object.
struct FewDescriptors {
    rlimit before{};
    std::vector<int> holding;
    FewDescriptors(int room, int held) {
        getrlimit(RLIMIT_NOFILE, &before);
        rlimit lowered = before;
        lowered.rlim_cur = rlim_t(descriptorsOpen() + room);
        setrlimit(RLIMIT_NOFILE, &lowered);
        for (int count = 0; count < held; ++count) holding.push_back(open("/dev/null", O_RDONLY));
    }
    ~FewDescriptors() {
        for (int descriptor : holding) close(descriptor);
        setrlimit(RLIMIT_NOFILE, &before);
    }
};

// As many files as the Windows layer promises, whatever the system grants.
uint32_t promiseMany(uint32_t) {
    return 8192;
}

// A folder of more files than the process may open: the search keeps open what the system still
// grants, and an open refused for want of descriptors closes the files kept and is tried again,
// whether the limit is nearly taken already or the layer promises more than the system grants.
// The rows are those without the limit, and every file is compared.
TEST_F(FailingSystem, FewerDescriptorsThanFilesGiveTheSameRows) {
    std::string bytes = patternBytes(8000);
    for (int family = 0; family < 300; ++family) { // each size within 5% of its neighbours'
        std::string base = bytes.substr(family % 7, 2000 + 20 * family);
        base[family] = char('a' + family % 26);
        writeFile(folder / ("f" + std::to_string(family)), base);
        base[base.size() / 2] ^= 0x55;
        writeFile(folder / ("f" + std::to_string(family) + "-near"), base);
        if (family % 30 == 0) writeFile(folder / ("f" + std::to_string(family) + "-copy"), base);
    }
    const FileLayer real = fileLayer;
    const struct {
        const char* name;
        int room, held;
        bool promised;
    } cases[] = {{"the limit nearly taken", 300, 250, false},
                 {"more promised than granted", 300, 0, true}};
    for (SearchLimits limits : {machineSearchLimits(), SearchLimits{1 << 20, 4096, 3, 0}}) {
        runSearchWith(DirectoryMode, folder.path, limits);
        std::vector<RecordedRow> unlimited = recorder.rows;
        ASSERT_GT(unlimited.size(), 300u);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", window " + std::to_string(limits.windowBytes));
            if (c.promised) fileLayer.openFilesAllowed = promiseMany;
            {
                FewDescriptors few(c.room, c.held);
                runSearchWith(DirectoryMode, folder.path, limits);
            }
            fileLayer = real;
            EXPECT_EQ(recorder.rows, unlimited);
            EXPECT_EQ(testControl.uncompared, 0u);
        }
    }
}

// A sub-folder of mode 000, as a user without rights to it meets it: its row says so, and the
// rest of the tree is searched. The folder searched itself stays "Error listing folder".
TEST_F(FailingSystem, ASubFolderWithoutPermissionHasItsRowAndTheRestIsSearched) {
    ScratchFolder closed("failing-system/closed");
    writeFile(closed / "inside", "twin bytes");
    writeFile(folder / "one", "twin bytes");
    writeFile(folder / "two", "twin bytes");
    fs::permissions(closed.path, fs::perms::none);
    testRequest.subfolders = true;
    uint32_t found = 0, alone = 0;
    std::vector<RecordedRow> rows;
    asUnprivileged([&] {
        found = runSearch(DirectoryMode, folder.path);
        rows = recorder.rows;
        alone = runSearch(DirectoryMode, closed.path);
    });
    fs::permissions(closed.path, fs::perms::owner_all);
    EXPECT_EQ(found, 1u);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(std::set<std::string>({rows[0].first, rows[0].second}),
              std::set<std::string>({folder / "one", folder / "two"}));
    EXPECT_EQ(rows[1], (RecordedRow{1, closed.path, "Could not be listed", ""}));
    EXPECT_EQ(rows[2], (RecordedRow{2, "End", "2 files, 20 bytes searched; 1 twins found",
                                    "2 files in 1 set of copies; 10 bytes in extra copies"}));
    EXPECT_EQ(alone, FolderNotListed);
    EXPECT_EQ(recorder.rows, std::vector<RecordedRow>{notListed()});
}

} // namespace

#else

TEST(FailingSystem, IsPosixOnly) {
    GTEST_SKIP() << "readdir and permission bits are the POSIX layer's; the Win32 listing reports "
                    "its failures through FindNextFileA's last error";
}

#endif
