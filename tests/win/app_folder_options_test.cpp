// The folder modes' options and the paths a command line gives, through the real window: the
// check box and the threshold box where field B stands, each driving a job (a tree with a link
// back to its top among them), a threshold the search cannot take, and Pairmark.exe started
// with a pair of files, a folder and wrong arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "panel_support.h"
#include "window_runs.h"

#include "app/command_line_win.h"
#include "app/folder_options_win.h"
#include "app/state.h"
#include "app/window_state_win.h"

namespace {

// Each test drives the one main window that the program's global state stands behind, so a test's
// mode, fields and rows would reach the next one if the fixture did not put the window back.
class FolderOptions : public testing::Test {
  protected:
    void SetUp() override {
        mainWindow();
        setClientSize(500, 300); // the width the pointer helpers press Start at
        folder = scratchFolder("folder-options");
    }
    void TearDown() override {
        // The wait comes first because a failed assertion can leave a test while its worker still
        // runs, and the window must not be reset under a running job.
        waitForIdle();
        restoreMainWindow();
    }
    std::string at(const std::string& name) const { return folder + "\\" + name; }
    std::string folder;
};

// The scratch folder's paths are plain ASCII.
std::wstring wide(const std::string& path) {
    // Each byte becomes one wide character with no decoding, which gives the right path for ASCII
    // only.
    return std::wstring(path.begin(), path.end());
}

TEST_F(FolderOptions, TheyStandWhereFieldBStandsInTheFolderModesOnly) {
    // File mode comes at both ends so that the way back from the folder modes is checked too, not
    // just the way in.
    for (uint32_t mode : {FileMode, DirectoryMode, QuickDirMode, FileMode}) {
        SCOPED_TRACE(mode);
        switchModeTo(mode);
        for (HWND control : {win.subfoldersBox, win.thresholdField}) {
            // BOOL is an int, so the cast makes any nonzero answer equal to true.
            EXPECT_EQ(bool(IsWindowVisible(control)), mode != FileMode);
            EXPECT_EQ(bool(IsWindowEnabled(control)), mode != FileMode);
        }
        EXPECT_EQ(bool(IsWindowVisible(win.pathFieldB)), mode == FileMode);
    }
    // The loop ended in File mode, so the check box is hidden here; a hidden child still has a
    // place to compare.
    EXPECT_EQ(childPlace(win.subfoldersBox).top, childPlace(win.pathFieldB).top);
    EXPECT_EQ(windowText(win.subfoldersBox), "Include &sub-folders");
    EXPECT_EQ(windowText(win.thresholdField), "95");
    EXPECT_NE(tipText(win.thresholdField).find("1 to 100"), std::string::npos);
}

TEST_F(FolderOptions, SubFoldersAreSearchedWhenCheckedAndALinkBackUpIsNeverEntered) {
    CreateDirectoryA(at("sub").c_str(), nullptr);
    CreateDirectoryA(at("sub\\deeper").c_str(), nullptr);
    for (const char* name : {"top", "sub\\same", "sub\\deeper\\file"}) writeFile(at(name), "T");
    // A link from deep inside back to the top: a search that entered it would never end.
    bool looped = CreateSymbolicLinkA(at("sub\\deeper\\loop").c_str(), folder.c_str(),
                                      SYMBOLIC_LINK_FLAG_DIRECTORY);
    std::vector<ListRow> rows = runThroughWindow(DirectoryMode, folder);
    // With the box clear only "top" counts, since the two other files lie in sub-folders: one
    // file, one byte, no pair.
    EXPECT_EQ(rows, (std::vector<ListRow>{{"End", "1 file, 1 byte searched; 0 twins found", ""}}));

    // BM_CLICK acts as a user's click and notifies the parent, where BM_SETCHECK would change the
    // mark alone.
    SendMessageA(win.subfoldersBox, BM_CLICK, 0, 0);
    ASSERT_EQ(SendMessageA(win.subfoldersBox, BM_GETCHECK, 0, 0), BST_CHECKED);
    for (uint32_t mode : {DirectoryMode, QuickDirMode}) {
        SCOPED_TRACE(mode);
        rows = runThroughWindow(mode, folder);
        std::set<std::pair<std::string, std::string>> expected;
        const std::vector<std::string> files = {at("top"), at("sub\\same"),
                                                at("sub\\deeper\\file")};
        // Three equal files make 3 pairs. The smaller path goes first to match the order pairsOf
        // gives, whichever file the search lists as File A.
        for (size_t a = 0; a < files.size(); ++a)
            for (size_t b = a + 1; b < files.size(); ++b)
                expected.insert({std::min(files[a], files[b]), std::max(files[a], files[b])});
        EXPECT_EQ(pairsOf(rows), expected) << (looped ? "with" : "without") << " a loop";
        ASSERT_FALSE(rows.empty());
        // One of the three one-byte copies counts as the original, which leaves 2 bytes in extra
        // copies.
        EXPECT_EQ(rows.back(), (ListRow{"End", "3 files, 3 bytes searched; 3 twins found",
                                        "3 files in 1 set of copies; 2 bytes in extra copies"}));
        // A file reached through the link would carry "loop" in its path.
        for (const ListRow& row : rows) EXPECT_EQ(row[0].find("loop"), std::string::npos);
    }
    // The tree's rows open as a folder's do: a pair deep in it drills down to File mode.
    switchModeTo(DirectoryMode);
    // The loop above ended in the other folder mode, hence the switch and a new run: three pairs
    // and the closing row make 4.
    rows = runThroughWindow(DirectoryMode, folder);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(cellText(0, 3), "1");
}

TEST_F(FolderOptions, TheThresholdChoosesTheTwinsAndAWrongOneKeepsTheOldAndStartsNothing) {
    // Place by place, base and p97 agree in 97 of 100 bytes, and p90 agrees with each of them in
    // 90, as its last ten bytes are all "c". So 95 lists one pair, 100 none, and 90 all three,
    // because a pair exactly at the threshold counts.
    const std::string base(100, 'a');
    writeFile(at("base"), base);
    writeFile(at("p97"), std::string(97, 'a') + "bbb");
    writeFile(at("p90"), std::string(90, 'a') + std::string(10, 'c'));
    const struct {
        const char* threshold;
        size_t twins;
    } cases[] = {{"95", 1}, {"100", 0}, {"90", 3}, {"1", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.threshold);
        setFieldText(ThresholdId, c.threshold);
        std::vector<ListRow> rows = runThroughWindow(DirectoryMode, folder);
        // The closing row is there even when no twins are found, hence the one more.
        EXPECT_EQ(rows.size(), c.twins + 1);
        EXPECT_EQ(app.request.threshold, uint32_t(std::stoi(c.threshold)));
    }
    setFieldText(ThresholdId, "90");
    // These rows are the mark to compare with: a refused start must leave them in the list.
    const std::vector<ListRow> before = runThroughWindow(DirectoryMode, folder);
    // One below the range, one above it, an empty field, and a number with a letter after it.
    for (const char* wrong : {"0", "101", "", "5x"}) {
        SCOPED_TRACE(wrong);
        setFieldText(ThresholdId, wrong);
        std::string message = messageOf([] { pressStartButton(); });
        EXPECT_NE(message.find("from 1 to 100"), std::string::npos) << message;
        EXPECT_EQ(app.control.state.load(), Idle);
        EXPECT_EQ(listRows(), before) << "no run started";
        EXPECT_EQ(windowText(win.thresholdField), "90") << "the last good threshold is back";
    }
}

TEST_F(FolderOptions, PathsOnTheCommandLineOpenTheirModeAndStart) {
    writeFile(at("a"), "same start, then A");
    writeFile(at("b"), "same start, then B");
    std::string refused; // a message box would mean the paths were refused
    DialogWatch watch("#32770", "Pairmark", [&](HWND box) {
        refused = messageBoxText(box);
        // The answer is posted so that a refusal ends as a failed expectation below instead of a
        // box that holds the test up.
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    });
    openFromCommandLine(
        mainWindow(),
        (L"Pairmark.exe \"" + wide(at("a")) + L"\" \"" + wide(at("b")) + L"\"").c_str());
    // The job runs on a worker, so the rows are complete only once it has ended.
    ASSERT_TRUE(waitForJobEnd());
    EXPECT_EQ(refused, "");
    EXPECT_EQ(app.compareMode.load(), FileMode);
    EXPECT_EQ(windowText(win.pathFieldA), at("a"));
    EXPECT_EQ(windowText(win.pathFieldB), at("b"));
    std::vector<ListRow> rows = listRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front()[0], "Start");
    EXPECT_EQ(rows.back()[0], "End");

    // The new file equals a. File b shares 17 of 18 bytes with them, about 94%, which is under the
    // threshold of 95, so only a and c pair up.
    writeFile(at("c"), "same start, then A");
    openFromCommandLine(mainWindow(), (L"Pairmark.exe " + wide(folder)).c_str());
    ASSERT_TRUE(waitForJobEnd());
    EXPECT_EQ(app.compareMode.load(), DirectoryMode);
    EXPECT_EQ(windowText(win.pathFieldA), folder);
    EXPECT_EQ(listRows().size(), 2u); // a and c, then the closing row
}

TEST_F(FolderOptions, WrongPathsOnTheCommandLineSaySoAndStartNothing) {
    writeFile(at("a"), "a file");
    // Both paths exist, so the first case fails for mixing a file with a folder and the third for
    // its count alone.
    const std::wstring file = wide(at("a")), dir = wide(folder);
    const struct {
        std::wstring line;
        const char* says;
    } cases[] = {
        {L"Pairmark.exe " + file + L" " + dir, "Two paths must be two files"},
        {L"Pairmark.exe " + dir + L"\\missing", "names nothing that exists"},
        {L"Pairmark.exe " + file + L" " + file + L" " + file, "more than two paths"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        // A fresh window for each case, so that the empty field and File mode checked below are
        // this case's own result.
        restoreMainWindow();
        std::string message = messageOf([&] { openFromCommandLine(mainWindow(), c.line.c_str()); });
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_EQ(app.control.state.load(), Idle);
        EXPECT_EQ(app.compareMode.load(), FileMode);
        EXPECT_EQ(windowText(win.pathFieldA), "");
    }
    openFromCommandLine(mainWindow(), L"Pairmark.exe"); // no paths: the window as it opens
    EXPECT_EQ(app.control.state.load(), Idle);
    EXPECT_TRUE(listRows().empty());
}

} // namespace
