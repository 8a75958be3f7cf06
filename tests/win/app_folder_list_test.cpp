// Several folders in field A through the real window: dropped at once, added by Choose, typed
// with ";", searched as one; the Options menu's reference folder and its unique files; and the
// rule of the copy that stays, from the row menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "panel_support.h"
#include "window_runs.h"

#include "app/filters_win.h"
#include "app/folder_options_win.h"
#include "app/state.h"
#include "app/window_state_win.h"
#include "results/extra_copies.h"
#include "results/list_commands_win.h"
#include "results/rows_win.h"

namespace {

class FolderList : public testing::Test {
  protected:
    void SetUp() override {
        mainWindow();
        setClientSize(500, 300); // the width the pointer helpers press Start at
        folder = scratchFolder("folder-list");
        for (const char* name : {"A", "B", "Backup"}) CreateDirectoryA(at(name).c_str(), nullptr);
        writeFile(at("A\\photo"), "the photo's bytes");
        writeFile(at("B\\photo copy"), "the photo's bytes");
        writeFile(at("A\\report"), "only in A");
        writeFile(at("Backup\\photo"), "the photo's bytes");
        writeFile(at("Backup\\photo again"), "the photo's bytes");
    }
    void TearDown() override {
        waitForIdle();
        win.referenceFirst = win.withinReference = win.uniqueOnly = false;
        SetWindowTextA(win.optionsButton, "Options");
        SendMessageA(win.subfoldersBox, BM_SETCHECK, BST_UNCHECKED, 0);
        keptCopyRule = KeepFirst;
        restoreMainWindow();
    }
    std::string at(const std::string& name) const { return folder + "\\" + name; }
    std::string folder;
};

// A file of a search of several folders as its row shows it: its name, then its place.
std::string shownAs(const std::string& name, const std::string& where) {
    return name + " \xE2\x80\x94 " + where;
}

std::string clipboardText() {
    std::string text;
    if (!OpenClipboard(nullptr)) return "(no clipboard)";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        const auto* wide = static_cast<const wchar_t*>(GlobalLock(data));
        static char bytes[1 << 16];
        WideCharToMultiByte(CP_UTF8, 0, wide, -1, bytes, sizeof bytes, nullptr, nullptr);
        GlobalUnlock(data);
        text = bytes;
    }
    CloseClipboard();
    return text;
}

void sendOption(WORD command) {
    SendMessageA(mainWindow(), WM_COMMAND, command, 0);
}

TEST_F(FolderList, FoldersDroppedChosenOrTypedAreSearchedAsOne) {
    switchModeTo(DirectoryMode);
    dropPaths({at("A"), at("A\\photo"), at("B")}); // the file among them is no folder
    EXPECT_EQ(windowText(win.pathFieldA), at("A") + "; " + at("B"));
    std::string title;
    { // under Wine a test program's browser takes one pick only (panel_support.h)
        DialogWatch watch = answerFolderBrowser(at("Backup"), &title);
        clickAt(460, 80);
        EXPECT_TRUE(watch.answered());
        darkenPanel();
    }
    EXPECT_EQ(windowText(win.pathFieldA), at("A") + "; " + at("B") + "; " + at("Backup"));

    const std::set<std::pair<std::string, std::string>> acrossAB = {
        {shownAs("photo copy", "B"), shownAs("photo", "A")}};
    // Typed, one named twice, a file standing for its folder, spaces around the separators.
    for (const std::string& typed :
         {at("A") + ";" + at("B"), at("A") + " ;  " + at("B\\photo copy") + "; " + at("A")}) {
        SCOPED_TRACE(typed);
        std::vector<ListRow> rows = runThroughWindow(DirectoryMode, typed);
        EXPECT_EQ(pairsOf(rows), acrossAB);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.back()[1], "3 files, 43 bytes searched; 1 twins found");
        EXPECT_EQ(windowText(win.pathFieldA).find(at("B\\photo copy")), std::string::npos)
            << "the field names the file's folder";
    }
}

TEST_F(FolderList, TheReferenceComesFirstAndListsWhatItLacks) {
    switchModeTo(DirectoryMode);
    EXPECT_TRUE(IsWindowVisible(win.optionsButton));
    EXPECT_NE(tipText(win.optionsButton).find("reference"), std::string::npos);
    setFieldText(PathAId, at("A"));
    EXPECT_EQ(windowText(win.optionsButton), "Options");
    sendOption(ReferenceCommand);
    EXPECT_EQ(windowText(win.optionsButton), "Options \xE2\x9C\x93") << "a mark while in force";
    EXPECT_NE(messageOf([] { pressStartButton(); }).find("reference"), std::string::npos);
    EXPECT_EQ(app.control.state.load(), Idle);

    const std::string fields = at("Backup") + "; " + at("A") + "; " + at("B");
    std::vector<ListRow> rows = runThroughWindow(DirectoryMode, fields);
    // Each backup copy with each other copy, the backup's as File A; not the backup's own pair.
    std::set<std::pair<std::string, std::string>> expected;
    for (const char* kept : {"photo", "photo again"})
        for (const std::string& other : {shownAs("photo", "A"), shownAs("photo copy", "B")})
            expected.insert({shownAs(kept, "Backup"), other});
    expected.insert({shownAs("photo", "A"), shownAs("photo copy", "B")});
    std::set<std::pair<std::string, std::string>> listed;
    for (const ListRow& row : rows)
        if (row[0] != "End") listed.insert({row[0], row[1]}); // File A, then File B
    EXPECT_EQ(listed, expected);

    // However the rows are ordered, each set keeps a reference copy: the extra copies are the
    // other three.
    orderByColumn(FileAColumn); // A\photo's row on top
    runRowCommand(mainWindow(), SelectCopiesCommand);
    runRowCommand(mainWindow(), CopyExtraCopiesCommand);
    std::string extra = clipboardText();
    EXPECT_NE(extra.find(at("A\\photo\r\n")), std::string::npos) << extra;
    EXPECT_NE(extra.find(at("B\\photo copy\r\n")), std::string::npos) << extra;
    EXPECT_EQ(extra.find(at("Backup\\photo\r\n")) == std::string::npos,
              extra.find(at("Backup\\photo again\r\n")) != std::string::npos)
        << "one backup copy stays: " << extra;

    sendOption(WithinReferenceCommand);
    rows = runThroughWindow(DirectoryMode, fields);
    EXPECT_EQ(pairsOf(rows).count({shownAs("photo again", "Backup"), shownAs("photo", "Backup")}),
              1u); // in the order pairsOf gives a pair

    sendOption(WithinReferenceCommand);
    sendOption(UniqueCommand);
    rows = runThroughWindow(DirectoryMode, fields);
    EXPECT_EQ(rows, (std::vector<ListRow>{
                        {at("A\\report"), "9", ""},
                        {"End", "1 file with no twin in the reference", "9 bytes in 1 file"}}));
}

// The copy that stays, chosen in the row menu: the rows Ctrl+D marks pair it with each extra
// copy, so it is in every one of them.
TEST_F(FolderList, TheRowMenuChoosesTheCopyThatStays) {
    std::vector<ListRow> rows =
        runThroughWindow(DirectoryMode, at("A") + "; " + at("B") + "; " + at("Backup"));
    const struct {
        KeepRule rule;
        std::string kept;
    } cases[] = {{KeepFirst, shownAs("photo", "A")},
                 {KeepLongest, shownAs("photo again", "Backup")},
                 {KeepShortest, shownAs("photo", "A")}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.kept);
        runRowCommand(mainWindow(), KeepFirstCommand + uint32_t(test.rule));
        EXPECT_EQ(keptCopyRule, test.rule);
        std::vector<int> marked;
        for (int row = 0; row < int(rows.size()); ++row)
            if (rowMarked(uint32_t(row))) marked.push_back(row);
        ASSERT_EQ(marked.size(), 3u); // four copies, one stays
        for (int row : marked)
            EXPECT_TRUE(rows[row][0] == test.kept || rows[row][1] == test.kept)
                << rows[row][0] << " / " << rows[row][1];
    }
}

// The Filters dialog of the Options menu: a size it cannot read is refused and the dialog stays;
// what OK keeps filters the next searches, and the closing row counts what they left out.
TEST_F(FolderList, TheFiltersDialogFiltersTheSearch) {
    switchModeTo(DirectoryMode);
    std::string refusal;
    bool stayed = false;
    DialogWatch box("#32770", "Pairmark", [&](HWND message) {
        refusal = messageBoxText(message);
        PostMessageA(message, WM_COMMAND, IDOK, 0);
    });
    DialogWatch dialog("#32770", "Filters", [&](HWND filters) {
        auto set = [filters](int id, const char* text) {
            SendMessageA(GetDlgItem(filters, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
        };
        set(IncludeMasksId, "photo*");
        set(ExcludeMasksId, "backup");
        set(LeastSizeId, "10X");
        SendMessageA(filters, WM_COMMAND, IDOK, 0); // refused: the box is answered meanwhile
        stayed = IsWindow(filters);
        set(LeastSizeId, "10");
        PostMessageA(filters, WM_COMMAND, IDOK, 0);
    });
    sendOption(FiltersCommand);
    EXPECT_TRUE(dialog.answered());
    EXPECT_TRUE(stayed);
    EXPECT_NE(refusal.find("10K, 5M, 1G"), std::string::npos) << refusal;
    EXPECT_TRUE(filtersSet());

    SendMessageA(win.subfoldersBox, BM_SETCHECK, BST_CHECKED, 0);
    std::vector<ListRow> rows = runThroughWindow(DirectoryMode, folder);
    EXPECT_EQ(rows, (std::vector<ListRow>{
                        {at("A\\photo"), at("B\\photo copy"), "100"},
                        {"End", "2 files, 34 bytes searched; 1 twins found",
                         "2 files in 1 set of copies; 17 bytes in extra copies; 2 files searched; "
                         "1 left out by the filters"}}));
    DialogWatch clear("#32770", "Filters", [](HWND filters) {
        for (int id : {IncludeMasksId, ExcludeMasksId, LeastSizeId})
            SendMessageA(GetDlgItem(filters, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
        PostMessageA(filters, WM_COMMAND, IDOK, 0);
    });
    sendOption(FiltersCommand);
    EXPECT_FALSE(filtersSet());
}

// The row's tip as the list asks for it when the pointer rests on the row.
std::string rowTip(int row) {
    char text[1024] = {};
    NMLVGETINFOTIPA tip = {};
    tip.hdr = {resultList, 0, UINT(LVN_GETINFOTIPA)};
    tip.pszText = text;
    tip.cchTextMax = sizeof text;
    tip.iItem = row;
    SendMessageA(mainWindow(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip));
    return text;
}

// A search of several folders names each file first, then its place from the folder it came
// from; the tip, the copied path and the saved text keep the full path.
TEST_F(FolderList, SeveralFoldersShowEachNameFirstAndKeepFullPathsElsewhere) {
    CreateDirectoryA(at("B\\deeper").c_str(), nullptr);
    writeFile(at("B\\deeper\\report"), "only in A");
    SendMessageA(win.subfoldersBox, BM_SETCHECK, BST_CHECKED, 0);
    std::vector<ListRow> rows = runThroughWindow(DirectoryMode, at("A") + "; " + at("B"));
    const std::string dash = " \xE2\x80\x94 ";
    std::set<std::pair<std::string, std::string>> shown;
    for (const ListRow& row : rows)
        if (row[0] != "End") shown.insert({row[0], row[1]});
    EXPECT_EQ(shown, (std::set<std::pair<std::string, std::string>>{
                         {"photo" + dash + "A", "photo copy" + dash + "B"},
                         {"report" + dash + "A", "report" + dash + "B\\deeper"}}));
    int reportRow = rows[0][0].rfind("report", 0) == 0 ? 0 : 1;
    EXPECT_EQ(rowTip(reportRow),
              "File A: " + at("A\\report") + "\r\nFile B: " + at("B\\deeper\\report"));
    LVITEMA state = {};
    state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(resultList, LVM_SETITEMSTATE, reportRow, reinterpret_cast<LPARAM>(&state));
    runRowCommand(mainWindow(), CopyPathBCommand);
    EXPECT_EQ(clipboardText(), at("B\\deeper\\report") + "\r\n");
    // One folder: full paths, as before.
    rows = runThroughWindow(DirectoryMode, at("A"));
    EXPECT_EQ(rows.back()[1], "2 files, 26 bytes searched; 0 twins found");
}

} // namespace
