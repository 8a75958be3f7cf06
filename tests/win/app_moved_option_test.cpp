// "Allow moved bytes" through the real window: the box in every mode, clear of the fields, and
// the runs it changes, File mode's rows between shared runs and the folder modes' twins.
#include <gtest/gtest.h>

#include <random>

#include "panel_support.h"
#include "window_runs.h"

#include "app/moved_option_win.h"
#include "app/state.h"
#include "app/window_state_win.h"
#include "results/rows_win.h"

namespace {

class MovedOption : public testing::Test {
  protected:
    void SetUp() override {
        mainWindow();
        setClientSize(500, 300); // the width the pointer helpers press Start at
        folder = scratchFolder("moved-option");
        box = GetDlgItem(GetParent(win.pathFieldA), MovedBytesId);
    }
    void TearDown() override {
        // A job still running is waited for before the box is touched. The box is then cleared by
        // a click, which notifies its parent as a user's click does, where setting the check mark
        // alone would not.
        waitForIdle();
        if (SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED) SendMessageA(box, BM_CLICK, 0, 0);
        restoreMainWindow();
    }
    std::string at(const std::string& name) const { return folder + "\\" + name; }
    std::string folder;
    HWND box = nullptr;
};

// The seed is fixed, so each call gives the same letters and a shorter text is the start of a
// longer one. They are all lower case, so an inserted "XY" can't also occur by chance.
std::string letters(size_t size) {
    std::mt19937 random(11);
    std::string text(size, ' ');
    for (char& letter : text) letter = char('a' + random() % 26);
    return text;
}

// IntersectRect needs a shared area, so rectangles that only touch along an edge don't overlap.
bool overlap(const RECT& one, const RECT& other) {
    RECT both;
    return IntersectRect(&both, &one, &other);
}

TEST_F(MovedOption, TheBoxStandsInEveryModeClearOfTheFields) {
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(windowText(box), "Allow moved bytes");
    EXPECT_NE(tipText(box).find("32 bytes"), std::string::npos);
    // File mode comes twice, to check the box again on the way back from the folder modes.
    for (uint32_t mode : {FileMode, DirectoryMode, QuickDirMode, FileMode}) {
        SCOPED_TRACE(mode);
        switchModeTo(mode);
        EXPECT_TRUE(IsWindowVisible(box));
        EXPECT_TRUE(IsWindowEnabled(box));
        // Places are compared whether or not a field is showing in this mode.
        for (HWND field : {win.pathFieldA, win.pathFieldB, win.subfoldersBox})
            EXPECT_FALSE(overlap(childPlace(box), childPlace(field)));
    }
}

TEST_F(MovedOption, FileModeListsWhatDiffersBetweenSharedRuns) {
    const std::string small = letters(3000), base = letters(1000000);
    writeFile(at("a"), small);
    writeFile(at("b"), small.substr(0, 100) + "XY" + small.substr(100));
    std::vector<ListRow> plain = runThroughWindow(FileMode, at("a"), at("b"));
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(plain.back()[2].find("shared"), std::string::npos);
    // The box stays checked from here on, so the second pair of files is compared with moved bytes
    // too.
    SendMessageA(box, BM_CLICK, 0, 0);
    // The two extra bytes stand after 100 shared ones, hence 100 in both files and lengths 0 and
    // 2. Sharing 3,000 of 3,002 bytes is 99.9%, which must show as 99 and not as 100.
    EXPECT_EQ(
        runThroughWindow(FileMode, at("a"), at("b")),
        (std::vector<ListRow>{{"Start", "", "Files are not the same size: 3,000 and 3,002 bytes"},
                              {"100 / 100", "0 / 2", "Only in File B: \"XY\""},
                              {"End", "", "Files have 99% shared content"}}));
    // Position has room for both files' places, wider than its heading.
    writeFile(at("c"), base);
    writeFile(at("d"), base.substr(0, 500000) + "XY" + base.substr(500000));
    std::vector<ListRow> moved = runThroughWindow(FileMode, at("c"), at("d"));
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_EQ(moved[1][0], "500000 / 500000");
    // The column must be at least as wide as the text of this 15-character cell.
    EXPECT_GE(int(SendMessageA(resultList, LVM_GETCOLUMNWIDTH, 0, 0)),
              int(SendMessageA(resultList, LVM_GETSTRINGWIDTHA, 0,
                               reinterpret_cast<LPARAM>(moved[1][0].c_str()))));
    // The finished job's request still shows that the box's state reached it.
    EXPECT_TRUE(app.request.movedBytes);
}

TEST_F(MovedOption, TheFolderModesListThePairsSharedContentMakesTwins) {
    const std::string base = letters(20000);
    writeFile(at("a"), base);
    // Six bytes in front shift all the rest, so b has the content of a but at other places.
    writeFile(at("b"), "header" + base);
    writeFile(at("c"), letters(20000) + "x"); // the same start as a: 99% at the same place
    for (uint32_t mode : {DirectoryMode, QuickDirMode}) {
        SCOPED_TRACE(mode);
        std::vector<ListRow> rows = runThroughWindow(mode, folder);
        ASSERT_FALSE(rows.empty());
        // The sizes 20,000, 20,006 and 20,001 add up to 60,007 bytes, shown as 60.0 KB at 1,000
        // bytes each. Without the option, Directory mode finds only a with c.
        EXPECT_EQ(rows.back()[1], std::string("3 files, 60.0 KB searched; ") +
                                      (mode == DirectoryMode ? "1" : "0") + " twins found");
    }
    SendMessageA(box, BM_CLICK, 0, 0);
    std::vector<ListRow> rows = runThroughWindow(DirectoryMode, folder);
    ASSERT_FALSE(rows.empty());
    // All three pairs count now: a with b, a with c, and b with c.
    EXPECT_EQ(rows.back()[1], "3 files, 60.0 KB searched; 3 twins found");
    for (const ListRow& row : rows) {
        if (row[0] == "End") continue;
        EXPECT_EQ(row[2], "99") << row[0] << " " << row[1];
    }
    // The box is still checked, yet Quick Dir mode finds no more twins than before.
    rows = runThroughWindow(QuickDirMode, folder);
    EXPECT_EQ(rows.back()[1], "3 files, 60.0 KB searched; 0 twins found");
}

} // namespace
