// Bad input through the real window, case by case: the fields set as a user sets them, Start
// pressed with pointer messages, and the rows the list shows read back. Each case ends with a
// clear closing row and leaves every file of the fixture exactly as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include "panel_support.h"
#include "window_runs.h"

#include "app/state.h"
#include "files/files.h"

#include <winioctl.h>

namespace fs = std::filesystem;

namespace {

const FileLayer realLayer = fileLayer;

int64_t failingRead(FileHandle, uint8_t*, uint32_t) {
    return -1;
}
int64_t failingReadAt(FileHandle, uint64_t, uint8_t*, uint32_t) {
    return -1;
}

// A path of exactly `length` characters to `name` in `folder`, made long with "." steps and
// at least one backslash before the name (a "." step joined to it would name ".name").
std::string paddedPath(const std::string& folder, const std::string& name, size_t length) {
    std::string path = folder;
    while (path.size() + 2 + name.size() + 2 <= length) path += "\\.";
    return path + std::string(length - path.size() - name.size() - 1, '\\') + name;
}

const ListRow openErrorA = {"End", "", "Error opening file A"};
const ListRow openErrorB = {"End", "", "Error opening file B"};
const ListRow fault = {"End", "", "Fault"};
// The closing row of a search of `searched` ("3 files, 30 bytes") that found no twins.
ListRow noTwins(const std::string& searched) {
    return {"End", searched + " searched; 0 twins found", ""};
}
const ListRow notListed = {"End", "Error listing folder", ""};

class BadInputWindow : public testing::Test {
  protected:
    void SetUp() override {
        mainWindow();
        setClientSize(500, 300);
        darkenPanel();
        writeFile(at("a"), "some bytes");
        writeFile(at("empty"), "");
        fs::create_directory(at("folder"));
        HANDLE sparse = CreateFileA(at("huge").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD returned = 0;
        DeviceIoControl(sparse, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
        LARGE_INTEGER size;
        size.QuadPart = (LONGLONG(1) << 32) + 10; // the low half reads 10
        SetFilePointerEx(sparse, size, nullptr, FILE_BEGIN);
        SetEndOfFile(sparse);
        CloseHandle(sparse);
    }
    void TearDown() override {
        fileLayer = realLayer;
        restoreMainWindow();
    }
    std::string at(const std::string& name) const { return folder + "\\" + name; }

    // Runs the case through the window and checks that it left the fixture as it was.
    std::vector<ListRow> runUntouched(uint32_t mode, const std::string& fieldA,
                                      const std::string& fieldB = "") {
        TreeLook before = lookAtTree(folder);
        std::vector<ListRow> rows = runThroughWindow(mode, fieldA, fieldB);
        EXPECT_EQ(lookAtTree(folder), before) << "a file was changed, or one was made";
        EXPECT_EQ(app.control.state.load(), Idle);
        return rows;
    }

    std::string folder = scratchFolder("bad-input-window");
};

TEST_F(BadInputWindow, FilesThatCannotBeComparedSaySo) {
    struct FileCase {
        const char* name;
        std::string a, b;
        std::vector<ListRow> rows;
    };
    const FileCase fileCases[] = {
        {"a missing file", at("a"), at("missing"), {openErrorB}},
        {"an empty file", at("empty"), at("a"), {fault}},
        {"a folder named as a file", at("a"), at("folder"), {openErrorB}},
        {"a path of 599 characters, past MAX_PATH: opened in the long form",
         paddedPath(folder, "a", 599),
         at("a"),
         {{"Start", "", "Files are the same size"}, {"End", "", "Same"}}},
        {"a path longer than a field's text",
         at("a"),
         paddedPath(folder, "a", TextSize + 50),
         {openErrorB}},
        // No longer a fault: it is compared as far as the shorter file goes, like any other.
        {"a file of 4 GiB and 10 bytes",
         at("huge"),
         at("a"),
         {{"Start", "", "Files are not the same size: 4,294,967,306 and 10 bytes"},
          {"0", "10",
           "File A is 00 00 00 00 00 00 00 00 00 00, File B is 73 6F 6D 65 20 62 79 74 65 73"},
          {"10", "4294967296", "Only in File A"},
          {"End", "", "Files have 0% in common"}}},
    };
    ASSERT_EQ(fs::file_size(at("huge")), (uintmax_t(1) << 32) + 10);
    for (const FileCase& bad : fileCases) {
        SCOPED_TRACE(bad.name);
        EXPECT_EQ(runUntouched(FileMode, bad.a, bad.b), bad.rows);
    }
}

TEST_F(BadInputWindow, AFileHeldOpenWithoutSharingCannotBeOpened) {
    std::string pair = at("held");
    fs::create_directory(pair);
    writeFile(pair + "\\a", "some bytes");
    writeFile(pair + "\\b", "some bytes");
    HANDLE held = CreateFileA((pair + "\\b").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(runUntouched(FileMode, pair + "\\a", pair + "\\b"), std::vector<ListRow>{openErrorB});
    EXPECT_EQ(runUntouched(DirectoryMode, pair),
              (std::vector<ListRow>{{pair + "\\b", "Error opening file", ""},
                                    noTwins("1 file, 10 bytes")}));
    CloseHandle(held);
    std::vector<ListRow> rows = runUntouched(DirectoryMode, pair);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][2], "100");
    EXPECT_EQ(rows[1], (ListRow{"End", "2 files, 20 bytes searched; 1 twins found",
                                "2 files in 1 set of copies; 10 bytes in extra copies"}));
}

TEST_F(BadInputWindow, AReadThatFailsSaysSo) {
    writeFile(at("b"), "some bytes");
    fileLayer.readBytes = failingRead;
    fileLayer.readAt = failingReadAt;
    EXPECT_EQ(runUntouched(FileMode, at("a"), at("b")),
              (std::vector<ListRow>{{"Start", "", "Files are the same size"},
                                    {"End", "", "Error reading file"}}));
    // Each file that has a partner by size gets a row of its own, in the order listed.
    std::vector<ListRow> rows = runUntouched(DirectoryMode, folder);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), noTwins("3 files, 4.2 GB"));
    std::sort(rows.begin(), rows.end() - 1);
    EXPECT_EQ(rows, (std::vector<ListRow>{{at("a"), "Error reading file", ""},
                                          {at("b"), "Error reading file", ""},
                                          noTwins("3 files, 4.2 GB")}));
}

TEST_F(BadInputWindow, FoldersThatCannotBeListedGiveOnlyTheClosingRow) {
    for (uint32_t mode : {DirectoryMode, QuickDirMode}) {
        // A file stands for its folder in the window, so it is no case here.
        for (const std::string& path : {at("missing"), at("missing\\" + std::string(300, 'm'))}) {
            SCOPED_TRACE(path.substr(0, 60) + " in mode " + std::to_string(mode));
            EXPECT_EQ(runUntouched(mode, path), std::vector<ListRow>{notListed});
        }
    }
}

// Names outside the Western code page reach the program as UTF-8, which its manifest asks for.
// They are made and checked through the wide calls, so a garbled name cannot pass for a right one.
TEST_F(BadInputWindow, NamesOutsideTheWesternCodePageAreListedComparedAndShown) {
    fs::path twins = fs::path(folder) / "names";
    fs::create_directory(twins);
    const std::vector<std::wstring> names = {L"\u03b1\u03b2\u03b3.txt", L"\u6f22\u5b57.txt",
                                             L"\U0001F600.bin"};
    for (const std::wstring& name : names) {
        HANDLE file = CreateFileW((twins / name).wstring().c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(file, "twin bytes", 10, &written, nullptr);
        CloseHandle(file);
    }
    std::vector<ListRow> rows = runUntouched(DirectoryMode, folder + "\\names");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows.back(), (ListRow{"End", "3 files, 30 bytes searched; 3 twins found",
                                    "3 files in 1 set of copies; 20 bytes in extra copies"}));
    std::multiset<std::wstring> shown;
    for (size_t twin = 0; twin < 3; ++twin) {
        for (size_t column = 0; column < 2; ++column) {
            fs::path path(std::u8string(rows[twin][column].begin(), rows[twin][column].end()));
            EXPECT_NE(GetFileAttributesW(path.wstring().c_str()), INVALID_FILE_ATTRIBUTES)
                << "a row names no file";
            shown.insert(path.filename().wstring());
        }
        EXPECT_EQ(rows[twin][2], "100");
    }
    std::multiset<std::wstring> expected;
    for (const std::wstring& name : names) expected.insert({name, name}); // each in two pairs
    EXPECT_EQ(shown, expected);

    std::string greek = rows[0][0], other = rows[0][1];
    EXPECT_EQ(
        runUntouched(FileMode, greek, other),
        (std::vector<ListRow>{{"Start", "", "Files are the same size"}, {"End", "", "Same"}}));
}

} // namespace
