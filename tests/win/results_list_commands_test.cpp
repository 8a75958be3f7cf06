// What the user does with the result list's rows, through real messages on the real window:
// selecting several rows and copying them, the row menu per mode and what its items hand to the
// shell, saving the results as CSV and as text, and ordering by a column before a drill-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "panel_support.h"
#include "window_runs.h"

#include "about/about_win.h"
#include "app/drilldown_win.h"
#include "app/search_figures_win.h"
#include "app/state.h"
#include "app/window_state_win.h"
#include "results/layer_win.h"
#include "results/list_commands_win.h"
#include "results/rows_win.h"
#include "results/save_win.h"

namespace {

namespace fs = std::filesystem;

struct ShellCall {
    std::string target, parameters;
    bool operator==(const ShellCall&) const = default;
};
std::vector<ShellCall> shellCalls;
void recordShell(const char* target, const char* parameters) {
    shellCalls.push_back({target, parameters ? parameters : ""});
}

std::string saveTarget, suggestedName;
bool chooseTarget(HWND, char* path) {
    suggestedName = path;
    std::strcpy(path, saveTarget.c_str());
    return true;
}

std::string readBytes(const std::string& path) {
    std::ifstream in(fs::u8path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(fs::u8path(path), std::ios::binary) << bytes;
}

std::string clipboardText() {
    std::string text;
    if (!OpenClipboard(nullptr)) return "(no clipboard)";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        const auto* wide = static_cast<const wchar_t*>(GlobalLock(data));
        char bytes[1 << 16] = {};
        WideCharToMultiByte(CP_UTF8, 0, wide, -1, bytes, sizeof bytes, nullptr, nullptr);
        GlobalUnlock(data);
        text = bytes;
    }
    CloseClipboard();
    return text;
}

// A key pressed in the list with Ctrl and Shift held or not, as the keyboard sends it.
void pressInList(WPARAM key, bool control = false, bool shift = false) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = control ? 0x80 : 0;
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    SendMessageA(resultList, WM_KEYDOWN, key, 0);
    SendMessageA(resultList, WM_KEYUP, key, 0);
    keys[VK_CONTROL] = keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
}

void selectOnly(int row) {
    LVITEMA state = {};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(resultList, LVM_SETITEMSTATE, WPARAM(-1), reinterpret_cast<LPARAM>(&state));
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(resultList, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
}

// The check box a row shows: 0 none, 1 unchecked, 2 checked (the row marked).
int checkBoxOf(int row) {
    return int(SendMessageA(resultList, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK) >> 12);
}

// The rows shown marked, top to bottom.
std::vector<int> markedRows() {
    std::vector<int> marked;
    int rows = int(SendMessageA(resultList, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row)
        if (checkBoxOf(row) == 2) marked.push_back(row);
    return marked;
}

struct MenuItem {
    std::string text;
    bool enabled;
    bool operator==(const MenuItem&) const = default;
};
void PrintTo(const MenuItem& item, std::ostream* out) {
    *out << item.text << (item.enabled ? "" : " (grayed)");
}

std::vector<MenuItem> menuItems() {
    HMENU menu = makeRowMenu(canGoBack());
    std::vector<MenuItem> items;
    for (int place = 0; place < GetMenuItemCount(menu); ++place) {
        char text[128] = {};
        GetMenuStringA(menu, place, text, sizeof text, MF_BYPOSITION);
        if (!text[0]) continue; // a separator
        items.push_back({text, !(GetMenuState(menu, place, MF_BYPOSITION) & MF_GRAYED)});
    }
    DestroyMenu(menu);
    return items;
}

// A click on the header of `column`, as the pointer makes it.
void clickHeader(int column) {
    HWND header = reinterpret_cast<HWND>(SendMessageA(resultList, LVM_GETHEADER, 0, 0));
    RECT place;
    SendMessageA(header, HDM_GETITEMRECT, column, reinterpret_cast<LPARAM>(&place));
    LPARAM at = MAKELPARAM((place.left + place.right) / 2, (place.top + place.bottom) / 2);
    SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(header, WM_LBUTTONUP, 0, at);
}

int headerArrow(int column) {
    HWND header = reinterpret_cast<HWND>(SendMessageA(resultList, LVM_GETHEADER, 0, 0));
    HDITEMA item = {};
    item.mask = HDI_FORMAT;
    SendMessageA(header, HDM_GETITEMA, column, reinterpret_cast<LPARAM>(&item));
    return item.fmt & (HDF_SORTUP | HDF_SORTDOWN);
}

class ListCommands : public testing::Test {
  protected:
    void SetUp() override {
        mainWindow();
        setClientSize(500, 300); // the width the pointer helpers press Start at
        uiLayer.openInShell = recordShell;
        resultsLayer.chooseSaveTarget = chooseTarget;
        shellCalls.clear();
        folder = scratchFolder("list-commands");
    }
    void TearDown() override {
        uiLayer.openInShell = keptShell;
        resultsLayer.chooseSaveTarget = keptChooser;
        waitForIdle();
        restoreMainWindow();
    }
    std::string at(const std::string& name) const { return folder + "\\" + name; }

    // A folder of three files whose pairs have 100, 98 and 98 percent in common, one named in
    // Greek and one in Japanese, searched in `mode`; the rows as listed.
    std::vector<ListRow> searchTwins(uint32_t mode = DirectoryMode) {
        std::string bytes(100, 'q'), nearCopy = bytes;
        nearCopy[0] = nearCopy[1] = 'x';
        writeBytes(at("καλημέρα.bin"), bytes);
        writeBytes(at("日本.bin"), bytes);
        writeBytes(at("near, copy.bin"), nearCopy);
        std::vector<ListRow> rows = runThroughWindow(mode, folder);
        EXPECT_EQ(rows.size(), 4u);
        return rows;
    }
    // A File-mode run of two files that differ in one run of quote and comma bytes.
    std::vector<ListRow> compareQuoted() {
        writeBytes(at("a.bin"), "one \"two\" three");
        writeBytes(at("b.bin"), "one ,,,,, three");
        return runThroughWindow(FileMode, at("a.bin"), at("b.bin"));
    }
    std::string folder;
    void (*keptShell)(const char*, const char*) = uiLayer.openInShell;
    bool (*keptChooser)(HWND, char*) = resultsLayer.chooseSaveTarget;
};

TEST_F(ListCommands, SeveralRowsAreSelectedWithTheKeysAndCopiedAsShown) {
    std::vector<ListRow> rows = searchTwins();
    auto line = [&](size_t row) { // sizes in bytes: every file has 100
        bool twin = row + 1 < rows.size();
        return rows[row][0] + "\t" + rows[row][1] + "\t" + rows[row][2] + "\t" +
               cellText(int(row), 3) + "\t" + (twin ? "100" : "") + "\r\n";
    };
    selectOnly(0);
    pressInList(VK_DOWN, false, true); // Shift extends the selection
    pressInList('C', true);
    EXPECT_EQ(clipboardText(), line(0) + line(1));

    pressInList('A', true);
    EXPECT_EQ(SendMessageA(resultList, LVM_GETSELECTEDCOUNT, 0, 0), 4);
    pressInList('C', true);
    EXPECT_EQ(clipboardText(), line(0) + line(1) + line(2) + line(3));
    EXPECT_NE(clipboardText().find("日本.bin"), std::string::npos) << "names outside the code page";
}

TEST_F(ListCommands, TheMenuOffersWhatAppliesInEachMode) {
    std::vector<MenuItem> fileItems = {{"Select &all\tCtrl+A", true},
                                       {"&Copy\tCtrl+C", true},
                                       {"Show &bytes\tEnter", true},
                                       {"Open containing &folder of File A", true},
                                       {"Open containing fo&lder of File B", true},
                                       {"&Open File A", true},
                                       {"O&pen File B", true},
                                       {"&Save results...\tCtrl+S", true}};
    compareQuoted();
    selectOnly(1);
    EXPECT_EQ(menuItems(), fileItems);
    selectOnly(0); // the Start row has no bytes to show
    fileItems[2].enabled = false;
    EXPECT_EQ(menuItems(), fileItems);

    searchTwins();
    selectOnly(0);
    std::vector<MenuItem> twinItems = {
        {"Select &all\tCtrl+A", true},
        {"&Copy\tCtrl+C", true},
        {"Copy pat&h of File A", true},
        {"Copy pa&th of File B", true},
        {"Copy paths of mar&ked files", false}, // nothing marked yet
        {"Open containing &folder of File A", true},
        {"Open containing fo&lder of File B", true},
        {"&Open File A", true},
        {"O&pen File B", true},
        {"Co&mpare these two\tEnter", true},
        {"Mark e&xtra copies (each set keeps the first listed)\tCtrl+D", true},
        {"The copy that sta&ys", true},
        {"&Save results...\tCtrl+S", true}};
    EXPECT_EQ(menuItems(), twinItems);
    // Each item's key letter is its own and lies within its words: a mark under the last letter
    // reads as a stray underscore after the name ("Copy path of File A_").
    for (const std::vector<MenuItem>* items : {&fileItems, &twinItems}) {
        std::set<char> letters;
        for (const MenuItem& item : *items) {
            std::string name = item.text.substr(0, item.text.find('\t'));
            size_t mark = name.find('&');
            ASSERT_NE(mark, std::string::npos) << name;
            EXPECT_LT(mark + 2, name.size()) << name;
            EXPECT_TRUE(letters.insert(char(std::tolower(name[mark + 1]))).second) << name;
        }
    }
    selectOnly(3); // the closing row names no files
    std::vector<MenuItem> closingItems = twinItems;
    for (size_t item = 2; item < 10; ++item) closingItems[item].enabled = false;
    EXPECT_EQ(menuItems(), closingItems);

    searchTwins(QuickDirMode);
    selectOnly(0);
    EXPECT_EQ(menuItems(), twinItems) << "Quick Dir rows are pairs too";
    runRowCommand(mainWindow(), SelectAllCommand);
    EXPECT_EQ(SendMessageA(resultList, LVM_GETSELECTEDCOUNT, 0, 0), 4);
}

TEST_F(ListCommands, TheMenuHandsTheRowsFilesToTheShellAndCopiesTheirPaths) {
    std::vector<ListRow> rows = searchTwins();
    selectOnly(1);
    for (UINT command :
         {OpenFolderACommand, OpenFolderBCommand, OpenFileACommand, OpenFileBCommand})
        runRowCommand(mainWindow(), command);
    EXPECT_EQ(shellCalls,
              (std::vector<ShellCall>{{"explorer.exe", "/select,\"" + rows[1][0] + "\""},
                                      {"explorer.exe", "/select,\"" + rows[1][1] + "\""},
                                      {rows[1][0], ""},
                                      {rows[1][1], ""}}));
    pressInList('A', true);
    runRowCommand(mainWindow(), CopyPathBCommand);
    EXPECT_EQ(clipboardText(), rows[0][1] + "\r\n" + rows[1][1] + "\r\n" + rows[2][1] + "\r\n")
        << "a path per twin row, none for the closing row";

    shellCalls.clear();
    compareQuoted();
    selectOnly(1);
    runRowCommand(mainWindow(), OpenFolderBCommand);
    runRowCommand(mainWindow(), OpenFileACommand);
    EXPECT_EQ(shellCalls,
              (std::vector<ShellCall>{{"explorer.exe", "/select,\"" + at("b.bin") + "\""},
                                      {at("a.bin"), ""}}));
}

// The menu opens from the keyboard, with the Menu key and with Shift+F10, as the keys arrive;
// Enter on a twin row compares it, as "Compare these two" does.
TEST_F(ListCommands, TheMenuOpensFromTheKeyboardAndEnterComparesATwinRow) {
    std::vector<ListRow> rows = searchTwins();
    selectOnly(2);
    for (bool menuKey : {true, false}) {
        SCOPED_TRACE(menuKey ? "the Menu key" : "Shift+F10");
        DialogWatch watch("#32768", nullptr,
                          [](HWND menu) { PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0); });
        if (menuKey) {
            pressInList(VK_APPS);
        } else {
            BYTE keys[256];
            GetKeyboardState(keys);
            keys[VK_SHIFT] = 0x80;
            SetKeyboardState(keys);
            SendMessageA(resultList, WM_SYSKEYDOWN, VK_F10, 0);
            SendMessageA(resultList, WM_SYSKEYUP, VK_F10, 0);
            keys[VK_SHIFT] = 0;
            SetKeyboardState(keys);
        }
        EXPECT_TRUE(watch.answered());
    }
    SetFocus(resultList);
    EXPECT_TRUE(offerKey(resultList, VK_RETURN));
    EXPECT_EQ(app.compareMode, FileMode);
    EXPECT_EQ(windowText(win.pathFieldA), rows[2][0]);
    EXPECT_EQ(windowText(win.pathFieldB), rows[2][1]);
    ASSERT_TRUE(waitForIdle());
}

TEST_F(ListCommands, ResultsSaveAsCsvWithAByteOrderMarkAndAsTabSeparatedText) {
    compareQuoted();
    saveTarget = at("results.csv");
    runRowCommand(mainWindow(), SaveResultsCommand);
    EXPECT_EQ(readBytes(saveTarget),
              "\xEF\xBB\xBF"
              "Position,Length,Details\r\n"
              "Start,,Files are the same size\r\n"
              "4,5,\"File A is \"\"\"\"two\"\"\"\", File B is \"\",,,,,\"\"\"\r\n"
              "End,,Files have 66% in common\r\n");

    std::vector<ListRow> rows = searchTwins();
    saveTarget = at("twins.txt");
    EXPECT_TRUE(offerKey(win.pathFieldA, 'S', false, true)) << "Ctrl+S, wherever the focus is";
    std::string expected = "File A\tFile B\t%\tSet\tSize\tMarked\r\n"; // none marked
    for (size_t row = 0; row < rows.size(); ++row) // sizes in bytes: every file has 100
        expected += rows[row][0] + "\t" + rows[row][1] + "\t" + rows[row][2] + "\t" +
                    cellText(int(row), 3) + "\t" + (row + 1 < rows.size() ? "100" : "") + "\t\r\n";
    EXPECT_EQ(readBytes(saveTarget), expected);
    for (const auto& entry : fs::directory_iterator(fs::u8path(folder)))
        EXPECT_NE(entry.path().extension(), ".tmp") << "no temporary file left";
}

TEST_F(ListCommands, SaveSuggestsANameAfterTheLatestJobAndTheFolderSavedToLast) {
    const std::string elsewhere = scratchFolder("list-commands-saved");
    compareQuoted();
    saveTarget = elsewhere + "\\runs.csv";
    runRowCommand(mainWindow(), SaveResultsCommand);
    EXPECT_EQ(suggestedName, "Pairmark runs of a.bin.csv");
    char suggestedFolder[TextSize] = {};
    suggestSaveFolder(suggestedFolder);
    EXPECT_EQ(std::string(suggestedFolder), elsewhere);

    searchTwins(QuickDirMode);
    saveTarget = elsewhere + "\\twins.csv";
    runRowCommand(mainWindow(), SaveResultsCommand);
    const std::string searched = folder.substr(folder.find_last_of('\\') + 1);
    EXPECT_EQ(suggestedName, "Pairmark twins of " + searched + ".csv");
}

TEST_F(ListCommands, SavingNeverWritesOverAnInputAsksBeforeReplacingAndTellsAFailure) {
    struct Case {
        std::string target;
        const char* answer; // the button pressed in the message box
        bool replaced;
    };
    compareQuoted();
    writeBytes(at("old.txt"), "old");
    const Case cases[] = {{at("a.bin"), "OK", false},
                          {at(".\\b.bin"), "OK", false}, // the same file by another name
                          {at("old.txt"), "No", false},
                          {at("old.txt"), "Yes", true},
                          {at("no such folder\\r.csv"), "OK", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target + " " + c.answer);
        std::string kept = readBytes(c.target);
        std::string message;
        {
            DialogWatch watch("#32770", "Pairmark", [&](HWND box) {
                message = messageBoxText(box);
                int button = std::string(c.answer) == "Yes"  ? IDYES
                             : std::string(c.answer) == "No" ? IDNO
                                                             : IDOK;
                PostMessageA(box, WM_COMMAND, button, 0);
            });
            saveTarget = c.target;
            runRowCommand(mainWindow(), SaveResultsCommand);
            EXPECT_TRUE(watch.answered());
        }
        EXPECT_NE(message.find(c.target), std::string::npos) << message;
        if (c.replaced) {
            EXPECT_EQ(readBytes(c.target).substr(0, 8), "Position");
        } else {
            EXPECT_EQ(readBytes(c.target), kept);
        }
    }
    EXPECT_EQ(readBytes(at("a.bin")), "one \"two\" three");

    searchTwins(); // a folder search compared every file of its folder
    std::string kept = readBytes(at("日本.bin"));
    std::string message;
    {
        DialogWatch watch("#32770", "Pairmark", [&](HWND box) {
            message = messageBoxText(box);
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        });
        saveTarget = at("日本.bin");
        runRowCommand(mainWindow(), SaveResultsCommand);
        EXPECT_TRUE(watch.answered());
    }
    EXPECT_NE(message.find("one of the files compared"), std::string::npos) << message;
    EXPECT_EQ(readBytes(at("日本.bin")), kept);
}

std::string flushedTarget;  // the target of the save whose flush is watched
bool targetAtFlush = false; // whether it existed when the temporary file was flushed
int flushes = 0;
BOOL WINAPI watchedFlush(HANDLE file) {
    ++flushes;
    targetAtFlush = GetFileAttributesA(flushedTarget.c_str()) != INVALID_FILE_ATTRIBUTES;
    return FlushFileBuffers(file);
}
BOOL WINAPI fullDiskFlush(HANDLE) {
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
}
BOOL WINAPI noFacts(HANDLE, BY_HANDLE_FILE_INFORMATION*) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

// Saves `target` and answers the one message box it shows, if any, with `button`; its text.
std::string saveAnswering(const std::string& target, int button) {
    std::string message;
    DialogWatch watch("#32770", "Pairmark", [&](HWND box) {
        message = messageBoxText(box);
        PostMessageA(box, WM_COMMAND, button, 0);
    });
    saveTarget = target;
    runRowCommand(mainWindow(), SaveResultsCommand);
    return message;
}

// The results reach the disk before they replace anything, a failure says why in the system's
// words, and a file system that will not tell a file's identity neither hides an existing
// target nor lets Save write over a compared file.
TEST_F(ListCommands, SavingIsDurableSaysWhyItFailedAndNeedsNoIdentity) {
    compareQuoted();
    flushedTarget = at("saved.csv");
    flushes = 0;
    resultsLayer.flushFile = watchedFlush;
    EXPECT_EQ(saveAnswering(flushedTarget, IDOK), "");
    EXPECT_EQ(flushes, 1);
    EXPECT_FALSE(targetAtFlush) << "flushed before it was put in place";
    EXPECT_EQ(readBytes(flushedTarget).substr(3, 8), "Position");

    resultsLayer.flushFile = fullDiskFlush;
    std::string message = saveAnswering(at("full.csv"), IDOK);
    resultsLayer.flushFile = FlushFileBuffers;
    char reason[512] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   ERROR_DISK_FULL, 0, reason, sizeof reason, nullptr);
    std::string said = reason;
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(message, "The results could not be saved to\n" + at("full.csv") + "\n" + said);
    EXPECT_FALSE(fs::exists(fs::u8path(at("full.csv"))));
    for (const auto& entry : fs::directory_iterator(fs::u8path(folder)))
        EXPECT_NE(entry.path().extension(), ".tmp") << "no temporary file left";

    resultsLayer.describeFile = noFacts;
    writeBytes(at("old.txt"), "old");
    message = saveAnswering(at("old.txt"), IDNO);
    EXPECT_NE(message.find("already exists"), std::string::npos) << message;
    EXPECT_EQ(readBytes(at("old.txt")), "old");
    message = saveAnswering(at("a.bin"), IDOK);
    resultsLayer.describeFile = GetFileInformationByHandle;
    EXPECT_NE(message.find("one of the files compared"), std::string::npos) << message;
    EXPECT_EQ(readBytes(at("a.bin")), "one \"two\" three");
}

// The header orders the twin rows (the closing row stays last), a second click reverses, the
// arrow shows it, and the drill-down takes the row as it shows.
TEST_F(ListCommands, AHeaderClickOrdersTheRowsAndTheDrillDownTakesTheRowShown) {
    std::vector<ListRow> rows = searchTwins();
    std::vector<ListRow> byPercent(rows.begin(), rows.end() - 1);
    std::stable_sort(byPercent.begin(), byPercent.end(), [](const ListRow& a, const ListRow& b) {
        return std::stoi(a[2]) > std::stoi(b[2]);
    });
    byPercent.push_back(rows.back());
    clickHeader(2);
    EXPECT_EQ(listRows(), byPercent);
    EXPECT_EQ(headerArrow(2), HDF_SORTDOWN);
    EXPECT_EQ(headerArrow(0), 0);

    runThroughWindow(DirectoryMode, folder); // a new job: file order, no arrow
    EXPECT_EQ(listRows(), rows);
    EXPECT_EQ(headerArrow(2), 0);
    clickHeader(2);
    clickHeader(2);
    std::vector<ListRow> lowestFirst(rows.begin(), rows.end() - 1);
    std::stable_sort(
        lowestFirst.begin(), lowestFirst.end(),
        [](const ListRow& a, const ListRow& b) { return std::stoi(a[2]) < std::stoi(b[2]); });
    lowestFirst.push_back(rows.back());
    EXPECT_EQ(listRows(), lowestFirst);
    EXPECT_EQ(headerArrow(2), HDF_SORTUP);
    EXPECT_EQ(listRows()[0][2], "98");

    selectOnly(0);
    NMITEMACTIVATE activation = {};
    activation.hdr = {resultList, 0, UINT(NM_DBLCLK)};
    SendMessageA(mainWindow(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&activation));
    EXPECT_EQ(windowText(win.pathFieldA), lowestFirst[0][0]);
    EXPECT_EQ(windowText(win.pathFieldB), lowestFirst[0][1]);
    ASSERT_TRUE(waitForIdle());

    // File mode: Length orders the runs longest first, and a second click puts file order back.
    writeBytes(at("long-a.bin"), "aaaaaaaaaaaaaaaaaaaa");
    writeBytes(at("long-b.bin"), "baaaaabbbbaaabbaaaaa");
    std::vector<ListRow> fileOrder = runThroughWindow(FileMode, at("long-a.bin"), at("long-b.bin"));
    ASSERT_EQ(fileOrder.size(), 5u);
    clickHeader(1);
    std::vector<ListRow> shown = listRows();
    EXPECT_EQ(shown[1][1], "4");
    EXPECT_EQ(shown[2][1], "2");
    EXPECT_EQ(shown[3][1], "1");
    EXPECT_EQ(shown.front(), fileOrder.front());
    EXPECT_EQ(shown.back(), fileOrder.back());
    clickHeader(0);
    EXPECT_EQ(listRows(), shown) << "Position does not order";
    clickHeader(1);
    EXPECT_EQ(listRows(), fileOrder);
}

} // namespace

namespace {

// Three sets of identical files of three sizes, a near copy of the first set (99% in common,
// in no set) and a near pair of two sizes (990 bytes, the first of 1,000).
struct CopiesFolder {
    std::map<std::string, std::string> bytes; // by path
    explicit CopiesFolder(const std::string& folder) {
        const std::string three(3000, 't'), two(2000, 'w'), large(1200000, 'L');
        std::string nearCopy = three, longer(1000, 'p');
        nearCopy[1500] = 'n';
        const std::pair<const char*, const std::string*> made[] = {
            {"three-1", &three}, {"two-1", &two},     {"large-1", &large},
            {"three-2", &three}, {"near", &nearCopy}, {"two-2", &two},
            {"three-3", &three}, {"large-2", &large}, {"longer", &longer},
        };
        for (const auto& [name, content] : made) bytes[folder + "\\" + name] = *content;
        bytes[folder + "\\shorter"] = longer.substr(0, 990);
        for (const auto& [path, content] : bytes) writeBytes(path, content);
    }
};

} // namespace

TEST_F(ListCommands, TwinRowsShowTheirSetsAndSizesAndTheClosingRowTheExtraCopies) {
    CopiesFolder copies(folder);
    std::vector<ListRow> rows = runThroughWindow(DirectoryMode, folder);
    ASSERT_EQ(rows.size(), 10u); // 3 + 1 + 1 pairs of copies, 3 near ones, the shorter, the end
    EXPECT_EQ(columnTitles(), (std::vector<std::string>{"File A", "File B", "%", "Set", "Size"}));
    // Sets numbered by their first row, here from the files' bytes; empty for near twins. Copied,
    // a size is its bytes.
    std::map<std::string, std::string> setOfBytes;
    const std::map<size_t, std::string> shownSize = {{3000, "3.0 KB"},
                                                     {2000, "2.0 KB"},
                                                     {1200000, "1.2 MB"},
                                                     {1000, "1.0 KB"},
                                                     {990, "990 bytes"}};
    std::string expectedCopy;
    std::vector<std::string> setsListed;
    for (int row = 0; row + 1 < int(rows.size()); ++row) {
        SCOPED_TRACE(rows[row][0] + " " + rows[row][1]);
        const std::string &a = copies.bytes.at(rows[row][0]), &b = copies.bytes.at(rows[row][1]);
        std::string expectedSet;
        if (a == b) {
            auto [known, added] = setOfBytes.insert({a, std::to_string(setOfBytes.size() + 1)});
            expectedSet = known->second;
            setsListed.push_back(expectedSet);
        }
        EXPECT_EQ(cellText(row, 3), expectedSet);
        std::string size = shownSize.at(a.size()), bytes = std::to_string(a.size());
        if (b.size() != a.size()) {
            size += " / " + shownSize.at(b.size());
            bytes += " / " + std::to_string(b.size());
        }
        EXPECT_EQ(cellText(row, 4), size);
        expectedCopy += rows[row][0] + "\t" + rows[row][1] + "\t" + rows[row][2] + "\t" +
                        expectedSet + "\t" + bytes + "\r\n";
    }
    EXPECT_EQ(setOfBytes.size(), 3u);
    // 2 × 3,000 + 2,000 + 1,200,000 bytes in every copy but one.
    EXPECT_EQ(rows.back(), (ListRow{"End", "10 files, 2.4 MB searched; 9 twins found",
                                    "7 files in 3 sets of copies; 1.2 MB in extra copies"}));
    pressInList('A', true);
    pressInList('C', true);
    expectedCopy += "End\t10 files, 2.4 MB searched; 9 twins found\t7 files in 3 sets of copies; "
                    "1.2 MB in extra copies\t\t\r\n";
    EXPECT_EQ(clipboardText(), expectedCopy);

    // Largest first (the larger file of a pair counts), the closing row last; a second click
    // reverses.
    auto largerOf = [&](int row) {
        return std::max(copies.bytes.at(cellText(row, 0)).size(),
                        copies.bytes.at(cellText(row, 1)).size());
    };
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "largest first");
        clickHeader(4);
        for (int row = 0; row + 1 < 9; ++row)
            EXPECT_TRUE(reversed ? largerOf(row) <= largerOf(row + 1)
                                 : largerOf(row) >= largerOf(row + 1))
                << row;
        EXPECT_EQ(largerOf(reversed ? 8 : 0), 1200000u);
        EXPECT_EQ(cellText(9, 0), "End");
        EXPECT_NE(headerArrow(4), 0);
    }
    // By set: the sets in their order, the near twins after them.
    clickHeader(3);
    std::vector<std::string> sets;
    for (int row = 0; row < 9; ++row) sets.push_back(cellText(row, 3));
    std::sort(setsListed.begin(), setsListed.end());
    setsListed.resize(9);
    EXPECT_EQ(sets, setsListed);
}

// Whether `control` shows its text whole: laid out as a static control lays out its lines,
// wrapped between words in its width, the text needs no more than the control's room.
bool showsWhole(HWND control) {
    std::string text = windowText(control);
    RECT inside;
    GetClientRect(control, &inside);
    RECT needed = {0, 0, inside.right, 0};
    HDC dc = GetDC(control);
    HGDIOBJ kept =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
    DrawTextA(dc, text.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, kept);
    ReleaseDC(control, dc);
    return !text.empty() && needed.right <= inside.right && needed.bottom <= inside.bottom;
}

// The figures' line as read, its non-breaking spaces as plain ones; and whether the line may
// break between a figure and its unit ("48.9" ending one line, "MB" beginning the next): text
// wraps only at plain spaces.
std::string figuresText(HWND figures) {
    std::string text = windowText(figures);
    for (size_t at; (at = text.find("\xC2\xA0")) != std::string::npos;) text.replace(at, 2, " ");
    return text;
}
bool mayBreakAfterAFigure(HWND figures) {
    std::string text = windowText(figures);
    for (size_t at = 1; at < text.size(); ++at)
        if (text[at] == ' ' && std::isdigit(static_cast<unsigned char>(text[at - 1]))) return true;
    return false;
}

// The closing row's third cell is too narrow for the figures of the sets; once a search is over
// the panel shows them whole beside Start, and not for a search without copies, nor in File mode.
TEST_F(ListCommands, TheSearchFiguresShowWholeBesideStartOnceASearchIsOver) {
    HWND figures = GetDlgItem(mainWindow(), SearchFiguresId);
    ASSERT_NE(figures, nullptr);
    EXPECT_FALSE(IsWindowVisible(figures));
    CopiesFolder copies(folder);
    std::vector<ListRow> rows = runThroughWindow(DirectoryMode, folder);
    ASSERT_EQ(rows.size(), 10u);
    const std::string said = "7 files in 3 sets of copies; 1.2 MB in extra copies";
    EXPECT_EQ(rows.back()[2], said) << "the closing row keeps them for copied and saved text";
    int cell = int(
        SendMessageA(resultList, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(said.c_str())));
    EXPECT_GT(cell, int(SendMessageA(resultList, LVM_GETCOLUMNWIDTH, 2, 0)));
    EXPECT_TRUE(IsWindowVisible(figures));
    EXPECT_EQ(figuresText(figures), said);
    EXPECT_FALSE(mayBreakAfterAFigure(figures)) << windowText(figures);
    EXPECT_TRUE(showsWhole(figures)) << windowText(figures);
    // Between the mode labels and Start, which begins 170 pixels from the right edge.
    RECT place = childPlace(figures), client;
    GetClientRect(mainWindow(), &client);
    EXPECT_GE(place.left, 120);
    EXPECT_LE(place.right, client.right - 170);

    // A drill-down's rows have no figures, only the way back; Back shows the search's again.
    ASSERT_TRUE(compareRow(mainWindow(), 0));
    ASSERT_TRUE(waitForJobEnd());
    EXPECT_EQ(figuresText(figures), "Back to the search: Alt+Left, or Backspace in the list");
    ASSERT_TRUE(goBack(mainWindow()));
    EXPECT_TRUE(IsWindowVisible(figures));
    EXPECT_EQ(figuresText(figures), said);

    std::string nearOnly = scratchFolder("list-near-figures");
    writeBytes(nearOnly + "\\a", std::string(100, 'a'));
    writeBytes(nearOnly + "\\b", std::string(99, 'a') + "b");
    ASSERT_EQ(runThroughWindow(DirectoryMode, nearOnly).size(), 2u);
    EXPECT_FALSE(IsWindowVisible(figures)) << windowText(figures);
    runThroughWindow(DirectoryMode, folder);
    EXPECT_TRUE(IsWindowVisible(figures));
    switchModeTo(FileMode); // the search is kept aside, and the line says how to get back to it
    EXPECT_EQ(figuresText(figures), "Back to the search: Alt+Left, or Backspace in the list");
}

// Per order of the rows, here from what the list shows and the files' bytes: each set keeps its
// first listed file, File A of its first row shown, and every other file of the set is an extra
// copy. Ctrl+D marks one row per extra copy, each pairing it with the copy that stays, leaving
// the selection as it was, and "Copy paths of marked files" copies exactly those paths.
TEST_F(ListCommands, CtrlDMarksTheExtraCopiesOfEachSetForTheOrderShown) {
    CopiesFolder copies(folder);
    std::vector<ListRow> rows = runThroughWindow(DirectoryMode, folder);
    ASSERT_EQ(rows.size(), 10u);
    const struct {
        const char* what;
        int clicks, column; // header clicks on `column` before Ctrl+D
    } orders[] = {
        {"as listed", 0, 0}, {"by File A", 1, 0},           {"by File A, reversed", 1, 0},
        {"by File B", 1, 1}, {"by File B, reversed", 1, 1}, {"by size", 1, 4},
    };
    std::set<std::string> keptEver; // the copies that stayed, over every order
    for (const auto& order : orders) {
        SCOPED_TRACE(order.what);
        for (int click = 0; click < order.clicks; ++click) clickHeader(order.column);
        int count = int(SendMessageA(resultList, LVM_GETITEMCOUNT, 0, 0));
        std::map<std::string, std::string> keptOf; // by the set's bytes
        std::map<std::string, std::set<std::string>> setOf;
        for (int row = 0; row + 1 < count; ++row) {
            std::string a = cellText(row, 0), b = cellText(row, 1);
            if (copies.bytes.at(a) != copies.bytes.at(b)) continue;
            keptOf.emplace(copies.bytes.at(a), a);
            setOf[copies.bytes.at(a)].insert({a, b});
        }
        ASSERT_EQ(keptOf.size(), 3u);
        std::multiset<std::string> extra;
        for (auto& [bytes, files] : setOf) {
            files.erase(keptOf[bytes]);
            extra.insert(files.begin(), files.end());
            keptEver.insert(keptOf[bytes]);
        }
        ASSERT_EQ(extra.size(), 4u);

        selectOnly(count - 1);
        EXPECT_TRUE(offerKey(resultList, 'D', false, true));
        EXPECT_EQ(SendMessageA(resultList, LVM_GETSELECTEDCOUNT, 0, 0), 1);
        EXPECT_EQ(SendMessageA(resultList, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED), count - 1)
            << "the selection is the user's";
        std::multiset<std::string> named;
        for (int row : markedRows()) {
            std::string a = cellText(row, 0), b = cellText(row, 1);
            const std::string& kept = keptOf[copies.bytes.at(a)];
            ASSERT_TRUE(a == kept || b == kept) << a << " " << b << " keep " << kept;
            named.insert(a == kept ? b : a);
        }
        EXPECT_EQ(named, extra);
        runRowCommand(mainWindow(), CopyExtraCopiesCommand);
        std::string copied = clipboardText();
        std::multiset<std::string> copiedPaths;
        for (size_t at = 0, end; (end = copied.find("\r\n", at)) != std::string::npos; at = end + 2)
            copiedPaths.insert(copied.substr(at, end - at));
        EXPECT_EQ(copiedPaths, extra) << copied;
    }
    EXPECT_GT(keptEver.size(), 3u) << "ordering by a file column changes a copy that stays";

    // From the menu, with the item's words.
    selectOnly(0);
    std::vector<MenuItem> items = menuItems();
    EXPECT_NE(
        std::find(items.begin(), items.end(),
                  MenuItem{"Mark e&xtra copies (each set keeps the first listed)\tCtrl+D", true}),
        items.end());
    runRowCommand(mainWindow(), SelectCopiesCommand);
    EXPECT_EQ(markedRows().size(), 4u);

    // Without sets there is nothing to select, and the item says so.
    std::string nearOnly = scratchFolder("list-near");
    writeBytes(nearOnly + "\\a", std::string(100, 'a'));
    writeBytes(nearOnly + "\\b", std::string(99, 'a') + "b");
    ASSERT_EQ(runThroughWindow(DirectoryMode, nearOnly).size(), 2u);
    selectOnly(0);
    EXPECT_FALSE(markExtraCopies(mainWindow()));
    items = menuItems();
    EXPECT_NE(
        std::find(items.begin(), items.end(),
                  MenuItem{"Mark e&xtra copies (each set keeps the first listed)\tCtrl+D", false}),
        items.end());
    EXPECT_NE(std::find(items.begin(), items.end(), MenuItem{"Copy paths of mar&ked files", false}),
              items.end());
}

namespace {

// The paths that "Copy paths of marked files" put on the clipboard, one a line.
std::set<std::string> copiedExtraCopies();

// A point of `row`'s check box, found as the list's own hit test finds it; {-1, -1} for none.
POINT checkBoxPoint(int row) {
    RECT bounds = {LVIR_BOUNDS, 0, 0, 0};
    SendMessageA(resultList, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&bounds));
    for (int x = bounds.left; x < bounds.left + 40; ++x) {
        LVHITTESTINFO hit = {};
        hit.pt = {x, (bounds.top + bounds.bottom) / 2};
        if (SendMessageA(resultList, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)) == row &&
            (hit.flags & LVHT_ONITEM) == LVHT_ONITEMSTATEICON)
            return hit.pt;
    }
    return {-1, -1};
}

void clickInList(POINT at) {
    SendMessageA(resultList, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    SendMessageA(resultList, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}

} // namespace

// Marks are the user's, apart from the selection: rows of sets have check boxes, other rows none;
// a click on a box or Space marks and unmarks; clicks on rows, Home, End, arrows and orders leave
// the marks as they are; "Copy paths of marked files" and the saved list follow the marks.
TEST_F(ListCommands, MarksStayApartFromTheSelectionAndCopyAndSaveFollowThem) {
    CopiesFolder copies(folder);
    std::vector<ListRow> rows = runThroughWindow(DirectoryMode, folder);
    ASSERT_EQ(rows.size(), 10u);
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(checkBoxOf(row), cellText(row, SetColumn).empty() ? 0 : 1) << "row " << row;
    EXPECT_TRUE(offerKey(resultList, 'D', false, true));
    const std::vector<int> marked = markedRows();
    ASSERT_EQ(marked.size(), 4u);

    // What the user does with the selection moves no mark.
    int unmarked = 0;
    while (checkBoxOf(unmarked) != 1 || rowMarked(uint32_t(unmarked))) ++unmarked;
    clickInList({200, (checkBoxPoint(unmarked).y)}); // on the row, not its box
    EXPECT_EQ(SendMessageA(resultList, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED), unmarked);
    for (WPARAM key : {WPARAM(VK_HOME), WPARAM(VK_END), WPARAM(VK_UP), WPARAM(VK_DOWN)})
        pressInList(key);
    EXPECT_EQ(markedRows(), marked);
    const std::set<std::string> extra = copiedExtraCopies();
    ASSERT_EQ(extra.size(), 4u);

    // A click on a box, and Space, each turn one row's mark; a near twin's row has none to turn.
    POINT box = checkBoxPoint(marked[0]);
    ASSERT_GE(box.x, 0);
    clickInList(box);
    EXPECT_EQ(checkBoxOf(marked[0]), 1);
    EXPECT_EQ(markedRows().size(), 3u);
    EXPECT_EQ(copiedExtraCopies().size(), 3u);
    selectOnly(marked[0]);
    pressInList(VK_SPACE);
    EXPECT_EQ(markedRows(), marked);
    int nearRow = 0;
    while (checkBoxOf(nearRow) != 0) ++nearRow;
    selectOnly(nearRow);
    pressInList(VK_SPACE);
    EXPECT_EQ(checkBoxOf(nearRow), 0);
    EXPECT_EQ(markedRows(), marked);

    // An order moves the rows, and their marks with them.
    clickHeader(2);
    EXPECT_EQ(markedRows().size(), 4u);
    EXPECT_EQ(copiedExtraCopies(), extra);

    // Saved, each row says whether it is marked.
    saveTarget = at("marked.csv");
    runRowCommand(mainWindow(), SaveResultsCommand);
    std::string saved = readBytes(saveTarget);
    EXPECT_NE(saved.find("File A,File B,%,Set,Size,Marked\r\n"), std::string::npos) << saved;
    size_t yes = 0;
    for (size_t at = 0; (at = saved.find(",yes\r\n", at)) != std::string::npos; ++at) ++yes;
    EXPECT_EQ(yes, 4u) << saved;
}

namespace {

// A folder on the Linux side, made and removed again by its shell, so that links can be made in
// it as a user of the Linux side makes them: its path there and as the program names it.
struct LinuxFolder {
    std::string linux, windows;
    LinuxFolder(const std::string& root, const std::string& name)
        : linux(root + "/pairmark-" + std::to_string(GetCurrentProcessId()) + "-" + name),
          windows("Z:" + linux) {
        std::replace(windows.begin(), windows.end(), '/', '\\');
        made = runOnLinux("rm -rf " + linux + " && mkdir " + linux);
    }
    ~LinuxFolder() { runOnLinux("rm -rf " + linux); }
    bool made;
};

// The paths that "Copy paths of marked files" put on the clipboard, one a line.
std::set<std::string> copiedExtraCopies() {
    runRowCommand(mainWindow(), CopyExtraCopiesCommand);
    std::string copied = clipboardText();
    std::set<std::string> paths;
    for (size_t at = 0, end; (end = copied.find("\r\n", at)) != std::string::npos; at = end + 2)
        paths.insert(copied.substr(at, end - at));
    return paths;
}

} // namespace

// Names of one file are one copy of their set. Beside a true copy, a file with a symbolic link and
// a hard link made on the Linux side (which Wine lists as the file the link names), searched where
// the system tells identities (/tmp) and where it cannot (/dev/shm, whose tmpfs Wine gives serial
// 0; a hard link there would pass for a second file). In every order, Ctrl+D and "Copy paths of
// marked files" name every name of one of the two files and never the link, the closing row
// counts two files, and deleting the extra copies leaves exactly one copy of the bytes.
TEST_F(ListCommands, ExtraCopiesAreFilesNeverALinkNorANameOfTheFileThatStays) {
    const std::string bytes = "fourteen bytes";
    for (const std::string root : {"/tmp", "/dev/shm"}) {
        SCOPED_TRACE(root);
        bool identities = root == "/tmp";
        LinuxFolder made(root, "links");
        if (!identities && !made.made) continue; // no memory file system here
        ASSERT_TRUE(made.made);
        const std::string real = made.windows + "\\real", copy = made.windows + "\\copy",
                          hard = made.windows + "\\hard", link = made.windows + "\\link1";
        writeBytes(real, bytes);
        writeBytes(copy, bytes);
        ASSERT_TRUE(runOnLinux("cd " + made.linux + " && ln -s real link1" +
                               (identities ? " && ln real hard" : "")));
        std::vector<ListRow> rows = runThroughWindow(DirectoryMode, made.windows);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.back()[2], "2 files in 1 set of copies; 14 bytes in extra copies");
        std::set<std::string> ofReal = {real};
        if (identities) ofReal.insert(hard);
        std::set<std::set<std::string>> named;
        for (int clicks : {0, 1, 1}) { // as listed, by File A, by File A reversed
            for (int click = 0; click < clicks; ++click) clickHeader(0);
            selectOnly(0);
            EXPECT_TRUE(offerKey(resultList, 'D', false, true));
            std::set<std::string> extra = copiedExtraCopies();
            EXPECT_TRUE(extra == std::set<std::string>{copy} || extra == ofReal)
                << *extra.begin() << " and " << extra.size() - 1 << " more";
            named.insert(extra);
        }
        for (const std::string& path : *named.begin()) ASSERT_TRUE(DeleteFileA(path.c_str()));
        bool copyLeft = GetFileAttributesA(copy.c_str()) != INVALID_FILE_ATTRIBUTES;
        bool realLeft = GetFileAttributesA(real.c_str()) != INVALID_FILE_ATTRIBUTES ||
                        GetFileAttributesA(hard.c_str()) != INVALID_FILE_ATTRIBUTES;
        EXPECT_EQ(int(copyLeft) + int(realLeft), 1);
        EXPECT_EQ(readBytes(copyLeft ? copy : link), bytes); // a link to the copy that stays
    }
}

// Extra copies are looked at again before they are named: "Copy paths of marked files" and
// Ctrl+D leave out a copy written since the search, one of another size and one of the same
// size with a later write time, and a message names them.
TEST_F(ListCommands, ExtraCopiesChangedSinceTheSearchAreLeftOutAndNamed) {
    CopiesFolder copies(folder);
    ASSERT_EQ(runThroughWindow(DirectoryMode, folder).size(), 10u);
    selectOnly(0);
    EXPECT_TRUE(offerKey(resultList, 'D', false, true));
    std::set<std::string> extra = copiedExtraCopies();
    ASSERT_EQ(extra.size(), 4u);
    const std::string grown = *extra.begin(), rewritten = *std::next(extra.begin());
    writeBytes(grown, copies.bytes.at(grown) + "!");
    writeBytes(rewritten, std::string(copies.bytes.at(rewritten).size(), 'r'));
    HANDLE file = CreateFileA(rewritten.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                              0, nullptr);
    FILETIME later;
    GetSystemTimeAsFileTime(&later);
    later.dwHighDateTime += 1; // some 7 minutes on, past any file system's granularity
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &later));
    CloseHandle(file);
    std::set<std::string> unchanged = extra;
    unchanged.erase(grown);
    unchanged.erase(rewritten);

    for (bool selecting : {false, true}) {
        SCOPED_TRACE(selecting ? "Ctrl+D" : "Copy paths of marked files");
        std::string message;
        std::set<std::string> copied;
        {
            DialogWatch watch("#32770", "Pairmark", [&](HWND box) {
                message = messageBoxText(box);
                PostMessageA(box, WM_COMMAND, IDOK, 0);
            });
            if (selecting)
                EXPECT_TRUE(offerKey(resultList, 'D', false, true));
            else
                copied = copiedExtraCopies();
            EXPECT_TRUE(watch.answered());
        }
        EXPECT_NE(message.find("2 extra copies were left out: changed since the search."),
                  std::string::npos)
            << message;
        EXPECT_NE(message.find(grown), std::string::npos) << message;
        EXPECT_NE(message.find(rewritten), std::string::npos) << message;
        if (!selecting) {
            EXPECT_EQ(copied, unchanged);
        } else {
            EXPECT_EQ(markedRows().size(), 2u);
            for (int row : markedRows())
                EXPECT_TRUE(unchanged.count(cellText(row, 0)) || unchanged.count(cellText(row, 1)))
                    << cellText(row, 0) << " " << cellText(row, 1);
        }
    }
}

// Two names made on the Linux side whose bytes are not UTF-8 both read as one name to Windows, so
// under Wine both open the same file: the name that opened another file than the one listed has a
// row of its own, and is never paired as the file listed.
TEST_F(ListCommands, ANameThatOpensAnotherFileThanListedHasARowOfItsOwn) {
    LinuxFolder made("/tmp", "not-utf-8");
    ASSERT_TRUE(made.made);
    writeBytes(made.windows + "\\plain", "the same bytes");
    ASSERT_TRUE(runOnLinux("cd " + made.linux +
                           " && printf 'the same bytes' > \\\"$(printf 'a\\377')\\\"" +
                           " && printf 'other, longer bytes' > \\\"$(printf 'a\\376')\\\""));
    std::vector<ListRow> rows = runThroughWindow(DirectoryMode, made.windows);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][1], made.windows + "\\plain");
    EXPECT_EQ(rows[0][2], "100");
    EXPECT_EQ(rows[1][1], "Name opens another file");
    EXPECT_EQ(rows[2][1], "2 files, 28 bytes searched; 1 twins found");
}
