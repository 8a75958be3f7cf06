// The window keeps the user's place and says what it is doing, through real messages on the real
// window: Back from a pair's comparison to the search as it was left, each mode's own paths, the
// progress figures under the strip, the tips of the fields and the painted buttons, the number
// columns sized to the files, and the switch naming the mode in force.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "panel_support.h"
#include "window_runs.h"

#include "app/drilldown_win.h"
#include "app/modes_win.h"
#include "app/keys_win.h"
#include "app/state.h"
#include "app/window_state_win.h"
#include "base/progress.h"
#include "results/list_commands_win.h"
#include "results/rows_win.h"
#include "app/job_face_win.h"
#include "results/save_win.h"
#include "ui/tips_win.h"

namespace {

// A key as the keyboard sends it to `target`, Alt held or not, offered to the message loop's key
// step; whether the step took it.
bool offerKeyWithAlt(HWND target, WPARAM key) {
    BYTE keys[256], kept[256];
    GetKeyboardState(keys);
    std::memcpy(kept, keys, sizeof keys);
    keys[VK_MENU] = keys[VK_LMENU] = 0x80;
    SetKeyboardState(keys);
    MSG message = {};
    message.hwnd = target;
    message.message = WM_SYSKEYDOWN;
    message.wParam = key;
    message.lParam = 1 | (1 << 29); // one stroke, Alt down
    message.time = GetTickCount();
    bool taken = takeKey(&message);
    SetKeyboardState(kept);
    return taken;
}

void clickHeading(int column) {
    NMLISTVIEW click = {};
    click.hdr.hwndFrom = resultList;
    click.hdr.code = LVN_COLUMNCLICK;
    click.iItem = -1;
    click.iSubItem = column;
    SendMessageA(mainWindow(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
}

void setRowState(int row, UINT state, UINT mask) {
    LVITEMA item = {};
    item.state = state;
    item.stateMask = mask;
    SendMessageA(resultList, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

std::vector<int> selectedRows() {
    std::vector<int> rows;
    for (int row = -1;
         (row = int(SendMessageA(resultList, LVM_GETNEXTITEM, row, LVNI_SELECTED))) >= 0;)
        rows.push_back(row);
    return rows;
}

int focusedRow() {
    return int(SendMessageA(resultList, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
}

int topRow() {
    return int(SendMessageA(resultList, LVM_GETTOPINDEX, 0, 0));
}

int headingArrow(int column) {
    HWND header = reinterpret_cast<HWND>(SendMessageA(resultList, LVM_GETHEADER, 0, 0));
    HDITEMA item = {};
    item.mask = HDI_FORMAT;
    SendMessageA(header, HDM_GETITEMA, column, reinterpret_cast<LPARAM>(&item));
    return item.fmt & (HDF_SORTUP | HDF_SORTDOWN);
}

std::string fieldText(int id) {
    return windowText(GetDlgItem(mainWindow(), id));
}

std::vector<std::string> rowMenuTexts() {
    HMENU menu = makeRowMenu(canGoBack());
    std::vector<std::string> texts;
    for (int place = 0; place < GetMenuItemCount(menu); ++place) {
        char text[128] = {};
        GetMenuStringA(menu, place, text, sizeof text, MF_BYPOSITION);
        if (text[0]) texts.push_back(text);
    }
    DestroyMenu(menu);
    return texts;
}

bool contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The tip the tool-tip control finds under client point `at` of the main window, as it does for
// the pointer resting there.
std::string tipAt(POINT at) {
    TTHITTESTINFOA hit = {};
    hit.hwnd = mainWindow();
    hit.pt = at;
    hit.ti.cbSize = TTTOOLINFOA_V2_SIZE;
    if (!SendMessageA(tipWindow, TTM_HITTESTA, 0, reinterpret_cast<LPARAM>(&hit)))
        return "(no tool)";
    char text[256] = {};
    hit.ti.lpszText = text;
    SendMessageA(tipWindow, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&hit.ti));
    return text;
}

int columnWidth(int column) {
    return int(SendMessageA(resultList, LVM_GETCOLUMNWIDTH, column, 0));
}

int textWidth(const char* text) {
    return int(SendMessageA(resultList, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(text)));
}

class Place : public testing::Test {
  protected:
    void SetUp() override {
        mainWindow();
        setClientSize(500, 300);
        darkenPanel();
        folder = scratchFolder("place");
    }
    void TearDown() override {
        waitForJobEnd();
        restoreMainWindow();
    }
    std::string at(const std::string& name) const { return folder + "\\" + name; }
    // `count` identical files: every pair is a twin, more rows than the list shows at once.
    void writeTwins(int count) {
        for (int file = 0; file < count; ++file)
            writeFile(at("f" + std::to_string(100 + file)), "the same bytes in every file");
    }
    std::string folder;
};

TEST_F(Place, BackShowsTheSearchAsTheUserLeftItWithoutSearchingAgain) {
    writeTwins(12); // 66 twin rows and the closing row
    runThroughWindow(DirectoryMode, folder);
    clickHeading(0);
    clickHeading(0); // File A, Z to A
    const std::vector<ListRow> shown = listRows();
    ASSERT_EQ(shown.size(), 67u);
    setRowState(20, LVIS_SELECTED, LVIS_SELECTED);
    setRowState(21, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SendMessageA(resultList, LVM_ENSUREVISIBLE, 40, FALSE);
    const int top = topRow();
    ASSERT_GT(top, 0);

    SetFocus(resultList);
    ASSERT_TRUE(offerKey(resultList, VK_RETURN)); // Compare these two
    ASSERT_TRUE(waitForJobEnd());
    EXPECT_EQ(app.compareMode, FileMode);
    EXPECT_EQ(fieldText(PathAId), shown[21][0]);
    EXPECT_EQ(fieldText(PathBId), shown[21][1]);
    EXPECT_TRUE(contains(rowMenuTexts(), "&Back to the search\tAlt+Left"));

    // Files written now would show in a new search; Back shows the rows it had.
    writeFile(at("f999"), "the same bytes in every file");
    ASSERT_TRUE(offerKey(resultList, VK_BACK));
    EXPECT_EQ(app.control.state, Idle) << "no search runs again";
    EXPECT_EQ(app.compareMode, DirectoryMode);
    EXPECT_EQ(columnTitles(), (std::vector<std::string>{"File A", "File B", "%", "Set", "Size"}));
    EXPECT_EQ(listRows(), shown);
    EXPECT_EQ(selectedRows(), (std::vector<int>{20, 21}));
    EXPECT_EQ(focusedRow(), 21);
    EXPECT_EQ(topRow(), top);
    EXPECT_EQ(headingArrow(0), HDF_SORTDOWN);
    EXPECT_EQ(fieldText(PathAId), folder);
    EXPECT_EQ(GetFocus(), resultList);
    EXPECT_FALSE(contains(rowMenuTexts(), "&Back to the search\tAlt+Left"));
    offerKeyWithAlt(resultList, VK_LEFT);
    EXPECT_EQ(app.compareMode, DirectoryMode) << "Back from the search itself goes nowhere";
    EXPECT_EQ(listRows(), shown);

    // Alt+Left and the row menu step back the same way, after Quick Dir too.
    runThroughWindow(QuickDirMode, folder);
    const std::vector<ListRow> quick = listRows();
    setRowState(3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    chooseRowCommand(ComparePairCommand);
    ASSERT_TRUE(waitForJobEnd());
    ASSERT_EQ(app.compareMode, FileMode);
    ASSERT_TRUE(offerKeyWithAlt(GetDlgItem(mainWindow(), PathAId), VK_LEFT));
    EXPECT_EQ(app.compareMode, QuickDirMode);
    EXPECT_EQ(listRows(), quick);
    chooseRowCommand(ComparePairCommand);
    ASSERT_TRUE(waitForJobEnd());
    chooseRowCommand(BackCommand);
    EXPECT_EQ(app.compareMode, QuickDirMode);
    EXPECT_EQ(listRows(), quick);
}

// What Back shows is the search's for what comes next too: a click on the ordered heading
// reverses the order the search had, Save results names the search, not the pair, and a second
// drill-down from it is kept with the selection it had then.
TEST_F(Place, AfterBackTheNextClickAndSaveResultsTakeTheSearch) {
    writeTwins(4);
    runThroughWindow(DirectoryMode, folder);
    clickHeading(0); // File A, A to Z
    const std::vector<ListRow> upward = listRows();
    ASSERT_EQ(upward.size(), 7u);
    setRowState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    chooseRowCommand(ComparePairCommand);
    ASSERT_TRUE(waitForJobEnd());
    char name[TextSize];
    suggestSaveName(name);
    EXPECT_STREQ(name, "Pairmark runs of f100.csv");

    ASSERT_TRUE(offerKey(resultList, VK_BACK));
    suggestSaveName(name);
    const std::string searched = folder.substr(folder.find_last_of('\\') + 1);
    EXPECT_EQ(std::string(name), "Pairmark twins of " + searched + ".csv");
    clickHeading(0);
    std::vector<ListRow> downward(upward.rbegin() + 1, upward.rend());
    downward.push_back(upward.back()); // the closing row stays last
    EXPECT_EQ(listRows(), downward);
    EXPECT_EQ(headingArrow(0), HDF_SORTDOWN);

    setRowState(-1, 0, LVIS_SELECTED);
    setRowState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    chooseRowCommand(ComparePairCommand);
    ASSERT_TRUE(waitForJobEnd());
    ASSERT_TRUE(offerKey(resultList, VK_BACK));
    EXPECT_EQ(listRows(), downward);
    EXPECT_EQ(selectedRows(), (std::vector<int>{2}));
    EXPECT_EQ(focusedRow(), 2);
}

TEST_F(Place, ANewSearchReplacesTheOneBackWouldShow) {
    writeTwins(3);
    runThroughWindow(DirectoryMode, folder);
    setRowState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    chooseRowCommand(ComparePairCommand);
    ASSERT_TRUE(waitForJobEnd());
    ASSERT_TRUE(offerKey(resultList, VK_BACK));
    writeTwins(4);
    runThroughWindow(DirectoryMode, folder); // a new search: Back shows it, not the old one
    const std::vector<ListRow> searched = listRows();
    EXPECT_EQ(searched.size(), 7u);
    switchModeTo(FileMode);
    EXPECT_TRUE(listRows().empty());
    offerKey(resultList, VK_BACK);
    EXPECT_EQ(app.compareMode, DirectoryMode);
    EXPECT_EQ(listRows(), searched);
}

TEST_F(Place, EachModeKeepsItsOwnPathsAndAFileStandsForItsFolder) {
    switchModeTo(DirectoryMode);
    setFieldText(PathAId, folder);
    switchModeTo(FileMode);
    setFieldText(PathAId, at("one.bin"));
    setFieldText(PathBId, at("two.bin"));
    const struct {
        uint32_t mode;
        std::string fieldA;
    } steps[] = {{DirectoryMode, folder},
                 {QuickDirMode, folder},
                 {FileMode, at("one.bin")},
                 {DirectoryMode, folder}};
    for (const auto& step : steps) {
        ASSERT_TRUE(offerKey(GetDlgItem(mainWindow(), PathAId), VK_F4));
        EXPECT_EQ(app.compareMode, step.mode);
        EXPECT_EQ(fieldText(PathAId), step.fieldA) << "mode " << step.mode;
        EXPECT_EQ(fieldText(PathBId), at("two.bin")) << "field B keeps File B";
    }

    // After a drill-down File mode holds the pair, and the folder modes still their folder.
    writeTwins(2);
    setFieldText(PathAId, at("f100")); // a file where the folder belongs: its folder is searched
    pressStartButton();
    ASSERT_TRUE(waitForJobEnd());
    EXPECT_EQ(fieldText(PathAId), folder);
    ASSERT_EQ(listRows(),
              (std::vector<ListRow>{{at("f100"), at("f101"), "100"},
                                    {"End", "2 files, 56 bytes searched; 1 twins found",
                                     "2 files in 1 set of copies; 28 bytes in extra copies"}}));
    setRowState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    chooseRowCommand(ComparePairCommand);
    ASSERT_TRUE(waitForJobEnd());
    EXPECT_EQ(fieldText(PathAId), at("f100"));
    switchModeTo(QuickDirMode);
    EXPECT_EQ(fieldText(PathAId), folder);
}

TEST_F(Place, TheFiguresUnderTheStripSayWhatIsDoneTheRateAndTheTimeLeft) {
    useMode(FileMode);
    showState(Running);
    win.jobStartedAt = GetTickCount64() - 4000;
    app.control.bytesDone = 1000000000;
    app.control.bytesTotal = 4000000000;
    char figures[ProgressFiguresSize] = {};
    progressFigures(panelScene(), figures);
    EXPECT_STREQ(figures, "1.0 of 4.0 GB, 250 MB/s, 0:12 left");
    Pixels withFigures = capturePanel();
    app.control.bytesDone = app.control.bytesTotal = 0;
    Pixels without = capturePanel();
    // The line under the strip, left of Start.
    EXPECT_GT(differingPixels(withFigures, without, 3, 30, 325, 50), 40);

    // In the folder modes the files judged, then the file in hand.
    useMode(DirectoryMode);
    showState(Running);
    win.jobStartedAt = GetTickCount64() - 2000;
    app.control.filesDone = 50;
    app.control.filesTotal = 200;
    progressFigures(panelScene(), figures);
    EXPECT_STREQ(figures, "50 of 200 files, 25 files/s, 0:06 left");
    showState(Idle);
}

TEST_F(Place, EveryFieldAndPaintedButtonHasATipOfItsOwn) {
    HWND fieldA = GetDlgItem(mainWindow(), PathAId), fieldB = GetDlgItem(mainWindow(), PathBId);
    useMode(FileMode);
    EXPECT_EQ(tipText(fieldA),
              "File A: the first file to compare (Ctrl+O chooses one, Enter starts)");
    EXPECT_EQ(tipText(fieldB),
              "File B: the file to compare with File A (Ctrl+O chooses one, Enter starts)");
    const struct {
        POINT at;
        const char *idle, *running;
    } buttons[] = {
        {{350, 20}, "Start (F5, Enter)", "Abort (Esc)"},
        {{460, 10}, "About Pairmark", ""},
        {{460, 30}, "Help: the help page (F1)", ""},
        {{460, 80}, "Choose File A (Ctrl+O in field A)", ""},
        {{460, 100}, "Choose File B (Ctrl+O in field B)", ""},
        {{30, 20}, "Next mode: File, Directory, Quick Dir (F4, Ctrl+M)", ""},
        {{8, 12}, "File mode: compare two files", ""},
        {{70, 12}, "Directory mode: search a folder for twins", ""},
        {{70, 42}, "Quick Dir mode: only files of one size are twins", ""},
    };
    for (const auto& button : buttons) EXPECT_EQ(tipAt(button.at), button.idle);
    app.control.state = Running;
    refreshControls(mainWindow());
    for (const auto& button : buttons) EXPECT_EQ(tipAt(button.at), button.running);
    showState(Idle);
    refreshControls(mainWindow());

    useMode(DirectoryMode);
    EXPECT_EQ(tipText(fieldA), "The folder to search for twins (Ctrl+O chooses one, Enter starts)");
    EXPECT_EQ(tipAt({460, 80}), "Choose a folder (Ctrl+O)");
    EXPECT_EQ(tipAt({460, 100}), "") << "no second Choose in the folder modes";

    // The tips follow the layout.
    setClientSize(700, 300);
    EXPECT_EQ(tipAt({550, 20}), "Start (F5, Enter)");
    EXPECT_EQ(tipAt({660, 30}), "Help: the help page (F1)");
}

TEST_F(Place, PositionAndLengthHoldEveryDigitOfTheFilesAndPercentItsArrow) {
    // A sparse file of 10 GB: a position of eleven digits.
    const std::string large = at("large.img");
    HANDLE file = CreateFileA(large.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    size.QuadPart = 10000000000LL;
    SetFilePointerEx(file, size, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    CloseHandle(file);
    writeFile(at("small"), "x");

    useMode(FileMode);
    setFieldText(PathAId, large);
    setFieldText(PathBId, at("small"));
    const int before = columnWidth(0);
    pressStartButton();
    EXPECT_GE(columnWidth(0), textWidth("10000000000") + 12);
    EXPECT_GE(columnWidth(1), textWidth("10000000000") + 12);
    EXPECT_GT(columnWidth(0), before);
    ASSERT_TRUE(waitForJobEnd());

    writeTwins(2);
    runThroughWindow(DirectoryMode, folder);
    clickHeading(2);
    EXPECT_EQ(headingArrow(2), HDF_SORTDOWN);
    // The heading's margins and the arrow beside "%".
    EXPECT_GE(columnWidth(2), textWidth("%") + 12 + GetSystemMetrics(SM_CXVSCROLL) + 12);
}

// Size shows two sizes whole, whatever their units, in the window as it opens and narrowed.
TEST_F(Place, SizeShowsBothSizesWhole) {
    const struct { size_t a, b; } pairs[] = {{2900, 3000}, {999, 1000}, {99900, 99990}};
    for (const auto& pair : pairs) {
        std::string common(pair.a, 'x');
        writeFile(at("a"), common);
        writeFile(at("b"), common + std::string(pair.b - pair.a, 'y'));
        std::vector<ListRow> rows = runThroughWindow(DirectoryMode, folder);
        ASSERT_EQ(rows.size(), 2u) << pair.a;
        for (int width : {520, 320}) {
            setClientSize(width, 300);
            std::string size = cellText(0, SizeColumn);
            EXPECT_NE(size.find(" / "), std::string::npos) << size;
            EXPECT_LE(textWidth(size.c_str()) + 12, columnWidth(SizeColumn))
                << size << " at " << width;
        }
        restoreMainWindow();
    }
}

TEST_F(Place, TheSwitchNamesTheModeInForceInBold) {
    Pixels seen[3];
    for (uint32_t mode : {FileMode, DirectoryMode, QuickDirMode}) {
        useMode(mode);
        seen[mode] = capturePanel();
    }
    // The labels' places, clear of the switch between them.
    const RECT labels[] = {{3, 5, 24, 15}, {51, 5, 120, 20}, {51, 35, 120, 50}};
    for (uint32_t mode = 0; mode < 3; ++mode) {
        const RECT& label = labels[mode];
        const uint32_t other = (mode + 1) % 3;
        EXPECT_GT(differingPixels(seen[mode], seen[other], label.left, label.top, label.right,
                                  label.bottom),
                  10)
            << "label " << mode;
        const RECT& unlit = labels[(mode + 2) % 3];
        EXPECT_EQ(differingPixels(seen[mode], seen[other], unlit.left, unlit.top, unlit.right,
                                  unlit.bottom),
                  0)
            << "a label of neither mode " << mode;
    }
}

// The help page's table of the row menu names every item the menu offers, in either mode; a
// pair of items for File A and File B stands as one "... File A / File B" line.
TEST_F(Place, TheHelpPageNamesEveryItemOfTheRowMenu) {
    std::ifstream in(std::string(win.programFolder) + "ReadMe.htm", std::ios::binary);
    const std::string page(std::istreambuf_iterator<char>(in), {});
    ASSERT_FALSE(page.empty());
    writeTwins(2);
    std::vector<std::string> items;
    runThroughWindow(DirectoryMode, folder);
    setRowState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    for (const std::string& item : rowMenuTexts()) items.push_back(item);
    chooseRowCommand(ComparePairCommand);
    ASSERT_TRUE(waitForJobEnd());
    for (const std::string& item : rowMenuTexts()) items.push_back(item);
    for (std::string item : items) {
        item = item.substr(0, item.find('\t'));
        item.erase(std::remove(item.begin(), item.end(), '&'), item.end());
        if (item.ends_with("File A") || item.ends_with("File B"))
            item.replace(item.size() - 6, 6, "File A / File B");
        EXPECT_NE(page.find("<td>" + item + "</td>"), std::string::npos) << item;
    }
}

} // namespace
