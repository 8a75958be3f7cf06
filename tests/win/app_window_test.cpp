// The main window as start-up creates it: its frame and children, the layout on every resize,
// minimising and restoring, and the system menu with "On Top Toggle".
#include <gtest/gtest.h>

#include <algorithm>

#include "harness.h"

#include "app/main_window_win.h"
#include "app/state.h"
#include "app/window_state_win.h"
#include "results/rows_win.h"
#include "ui/tips_win.h"

namespace {

class MainWindow : public testing::Test {
  protected:
    void SetUp() override { restoreMainWindow(); }
    void TearDown() override { restoreMainWindow(); }
};

bool hasStyle(HWND window, LONG_PTR style) {
    return (GetWindowLongPtrA(window, GWL_STYLE) & style) == style;
}

bool hasExtendedStyle(HWND window, LONG_PTR style) {
    return (GetWindowLongPtrA(window, GWL_EXSTYLE) & style) == style;
}

std::string className(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

TEST_F(MainWindow, OpensAt100By100With520By400AndTheFileColumns) {
    HWND window = mainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(className(window), "PairmarkBox");
    EXPECT_EQ(windowText(window), "Pairmark 1.1");
    RECT outer;
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer, (RECT{100, 100, 620, 500}));
    EXPECT_EQ(columnTitles(), (std::vector<std::string>{"Position", "Length", "Details"}));
    EXPECT_EQ(app.control.state, Idle);
    EXPECT_EQ(app.compareMode, FileMode);
    EXPECT_EQ(win.onTop, 0u);
    EXPECT_EQ(win.nextDropToB, 0u);
}

TEST_F(MainWindow, FrameAndClassAreAsStartUpMakesThem) {
    HWND window = mainWindow();
    EXPECT_TRUE(hasStyle(window, WS_OVERLAPPEDWINDOW));
    EXPECT_TRUE(hasExtendedStyle(window, WS_EX_ACCEPTFILES));
    EXPECT_FALSE(hasExtendedStyle(window, WS_EX_TOPMOST));
    // Whole-window repaints on resizing, and no double clicks.
    EXPECT_EQ(GetClassLongPtrA(window, GCL_STYLE), ULONG_PTR(CS_HREDRAW | CS_VREDRAW));
    EXPECT_NE(win.largeIcon, nullptr);
    EXPECT_NE(win.smallIcon, nullptr);
    EXPECT_EQ(GetClassLongPtrA(window, GCLP_HICON), reinterpret_cast<ULONG_PTR>(win.largeIcon));
    EXPECT_EQ(GetClassLongPtrA(window, GCLP_HICONSM), reinterpret_cast<ULONG_PTR>(win.smallIcon));
    EXPECT_EQ(GetClassLongPtrA(window, GCLP_HCURSOR),
              reinterpret_cast<ULONG_PTR>(LoadCursorA(nullptr, IDC_ARROW)));
    EXPECT_NE(GetClassLongPtrA(window, GCLP_HBRBACKGROUND), 0u);
    EXPECT_EQ(GetMenu(window), nullptr);
}

TEST_F(MainWindow, ChildrenHaveTheirClassesIdsStylesAndFont) {
    HWND window = mainWindow();
    for (HWND field : {win.pathFieldA, win.pathFieldB}) {
        EXPECT_EQ(className(field), "Edit");
        EXPECT_EQ(GetParent(field), window);
        // An edit control takes WS_BORDER out of its style and draws the border itself.
        EXPECT_TRUE(hasStyle(field, WS_CHILD | WS_VISIBLE | WS_TABSTOP));
        EXPECT_TRUE(hasStyle(field, ES_AUTOHSCROLL)); // a long path scrolls instead of stopping
        EXPECT_EQ(windowText(field), "");
    }
    EXPECT_EQ(GetDlgItem(window, PathAId), win.pathFieldA);
    EXPECT_EQ(GetDlgItem(window, PathBId), win.pathFieldB);
    // Field A comes first, so Tab goes from it to field B.
    EXPECT_EQ(GetNextWindow(win.pathFieldA, GW_HWNDNEXT), win.pathFieldB);

    HFONT font = reinterpret_cast<HFONT>(SendMessageA(win.pathFieldA, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(win.pathFieldB, WM_GETFONT, 0, 0)), font);
    LOGFONTA face = {};
    GetObjectA(font, sizeof face, &face);
    EXPECT_STREQ(face.lfFaceName, "Tahoma");
    EXPECT_EQ(face.lfHeight, 15);
    EXPECT_EQ(face.lfWeight, 50);
    EXPECT_FALSE(face.lfItalic || face.lfUnderline || face.lfStrikeOut);

    EXPECT_EQ(className(resultList), "SysListView32");
    EXPECT_EQ(GetDlgCtrlID(resultList), 0);
    // Owner data: the rows live in the program; the header sorts.
    EXPECT_TRUE(hasStyle(resultList, WS_CHILD | WS_VISIBLE | LVS_SHAREIMAGELISTS | LVS_OWNERDATA));
    EXPECT_FALSE(hasStyle(resultList, LVS_NOSORTHEADER));
    EXPECT_EQ(GetWindowLongPtrA(resultList, GWL_STYLE) & LVS_TYPEMASK, LVS_REPORT);
    EXPECT_TRUE(hasStyle(resultList, WS_TABSTOP)); // Tab reaches the list too
    EXPECT_TRUE(hasExtendedStyle(resultList, WS_EX_CLIENTEDGE));
    // Check boxes for the rows' marks, whose state the program keeps and tells.
    EXPECT_EQ(SendMessageA(resultList, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0),
              LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP | LVS_EX_INFOTIP |
                  LVS_EX_CHECKBOXES);
    EXPECT_EQ(SendMessageA(resultList, LVM_GETCALLBACKMASK, 0, 0), LVIS_STATEIMAGEMASK);
}

TEST_F(MainWindow, TheToolTipControlIsTopmostAlwaysTipsAndBelongsToNoWindow) {
    mainWindow();
    ASSERT_NE(tipWindow, nullptr);
    EXPECT_STRCASEEQ(className(tipWindow).c_str(), TOOLTIPS_CLASSA);
    EXPECT_TRUE(hasExtendedStyle(tipWindow, WS_EX_TOPMOST));
    EXPECT_TRUE(hasStyle(tipWindow, TTS_ALWAYSTIP));
    EXPECT_EQ(GetWindow(tipWindow, GW_OWNER), nullptr);
    EXPECT_EQ(GetAncestor(tipWindow, GA_PARENT), GetDesktopWindow());

    TTTOOLINFOA tip = {};
    tip.cbSize = TTTOOLINFOA_V2_SIZE;
    tip.hwnd = win.pathFieldB;
    tip.uId = reinterpret_cast<UINT_PTR>(win.pathFieldB);
    ASSERT_TRUE(SendMessageA(tipWindow, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&tip)));
    EXPECT_EQ(tip.uFlags & (TTF_IDISHWND | TTF_SUBCLASS), UINT(TTF_IDISHWND | TTF_SUBCLASS));
    EXPECT_EQ(tip.hinst, win.instance);
    EXPECT_EQ(tipText(win.pathFieldB),
              "File B: the file to compare with File A (Ctrl+O chooses one, Enter starts)");
}

// What layoutChildren must make of a client area: the list below the panel, the fields beside
// the labels with room on their right for the button column.
void expectLayout(int width, int height) {
    SCOPED_TRACE(testing::Message() << "client " << width << " x " << height);
    EXPECT_EQ(win.clientWidth, uint32_t(width));
    EXPECT_EQ(win.clientHeight, uint32_t(height));
    int listWidth = std::max(width - 2, 0), listHeight = std::max(height - 120, 0);
    int fieldWidth = std::max(width - 142, 0);
    EXPECT_EQ(childPlace(resultList), (RECT{1, 120, 1 + listWidth, 120 + listHeight}));
    EXPECT_EQ(childPlace(win.pathFieldA), (RECT{82, 73, 82 + fieldWidth, 93}));
    EXPECT_EQ(childPlace(win.pathFieldB), (RECT{82, 95, 82 + fieldWidth, 115}));
}

TEST_F(MainWindow, StartUpLaysOutTheClientArea) {
    RECT client;
    GetClientRect(mainWindow(), &client);
    expectLayout(client.right, client.bottom);
}

TEST_F(MainWindow, EveryResizeLaysOutAgain) {
    struct Size {
        int width, height;
    };
    for (Size size : {Size{520, 400}, Size{700, 500}, Size{300, 200}}) {
        setClientSize(size.width, size.height);
        expectLayout(size.width, size.height);
    }
    // 120 is the panel's height: the list has nothing left at 120 and one row of pixels at 121.
    // The window is never that low, so the sizes are told.
    for (Size size : {Size{520, 120}, Size{520, 121}}) {
        tellClientSize(size.width, size.height);
        expectLayout(size.width, size.height);
    }
}

// Below 300 x 200 Start would cover the switch and the list would be gone; the window stops there.
TEST_F(MainWindow, TheWindowIsNeverSmallerThanTheWholePanel) {
    for (SIZE asked : {SIZE{150, 100}, SIZE{299, 400}, SIZE{520, 199}}) {
        setClientSize(asked.cx, asked.cy);
        RECT client;
        GetClientRect(mainWindow(), &client);
        EXPECT_EQ(client.right, std::max<LONG>(asked.cx, 300)) << asked.cx << " x " << asked.cy;
        EXPECT_EQ(client.bottom, std::max<LONG>(asked.cy, 200)) << asked.cx << " x " << asked.cy;
    }
}

TEST_F(MainWindow, SizesBelowTheFieldsAndTheListGiveZeroWidths) {
    // The platform will not size a framed window this small, so the resize comes as its message.
    HWND window = mainWindow();
    for (int width : {141, 100, 2, 1, 0}) {
        SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, 50));
        expectLayout(width, 50);
    }
}

TEST_F(MainWindow, MinimisingGivesZeroSizesAndRestoringLaysOutAgain) {
    HWND window = mainWindow();
    setClientSize(520, 400);
    ShowWindow(window, SW_MINIMIZE);
    pumpMessages(100);
    ASSERT_TRUE(IsIconic(window));
    expectLayout(0, 0);
    ShowWindow(window, SW_RESTORE);
    pumpMessages(100);
    expectLayout(520, 400);
}

// What the screen shows at a client point in the list's empty part once the list has painted
// there. The paint is done when neither window has anything left to paint; Wine then hands the
// pixels to the display a moment later (later still on a busy machine), so the point is read
// until it shows `expected` or the bound passes, and the last reading is what it showed.
COLORREF listOnScreen(int x, int y, COLORREF expected) {
    COLORREF shown = CLR_INVALID;
    pumpUntil([&] {
        RECT pending;
        if (GetUpdateRect(win.mainWindow, &pending, FALSE) ||
            GetUpdateRect(resultList, &pending, FALSE))
            return false;
        shown = screenPixel(win.mainWindow, x, y);
        return shown == expected;
    });
    return shown;
}

TEST_F(MainWindow, TheListPaintsWhatAResizeOrARestoreGivesIt) {
    HWND window = mainWindow();
    COLORREF background = COLORREF(SendMessageA(resultList, LVM_GETBKCOLOR, 0, 0));
    EXPECT_EQ(listOnScreen(250, 300, background), background);
    setClientSize(400, 250);
    setClientSize(700, 500);
    EXPECT_EQ(listOnScreen(600, 450, background), background); // uncovered by the growth
    ShowWindow(window, SW_MINIMIZE);
    pumpMessages(100);
    ShowWindow(window, SW_RESTORE);
    EXPECT_EQ(listOnScreen(250, 300, background), background);
}

HMENU systemMenu() {
    return GetSystemMenu(mainWindow(), FALSE);
}

bool onTopItemChecked() {
    return GetMenuState(systemMenu(), OnTopCommand, MF_BYCOMMAND) & MF_CHECKED;
}

TEST_F(MainWindow, TheSystemMenuEndsWithASeparatorAndOnTopToggle) {
    HMENU menu = systemMenu();
    int count = GetMenuItemCount(menu);
    ASSERT_GE(count, 2);
    EXPECT_TRUE(GetMenuState(menu, UINT(count - 2), MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(GetMenuItemID(menu, count - 1), OnTopCommand);
    char text[64] = {};
    GetMenuStringA(menu, UINT(count - 1), text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "On Top Toggle");
    EXPECT_FALSE(onTopItemChecked());
}

TEST_F(MainWindow, OnTopToggleMakesTheWindowTopmostThenNormalInPlaceCheckedWhileOn) {
    HWND window = mainWindow();
    RECT before;
    GetWindowRect(window, &before);
    for (uint32_t expected : {1u, 0u}) {
        SendMessageA(window, WM_SYSCOMMAND, OnTopCommand, 0);
        EXPECT_EQ(win.onTop, expected);
        EXPECT_EQ(hasExtendedStyle(window, WS_EX_TOPMOST), expected == 1);
        EXPECT_EQ(onTopItemChecked(), expected == 1);
        RECT after;
        GetWindowRect(window, &after);
        EXPECT_EQ(after, before);
    }
}

TEST_F(MainWindow, OtherSystemCommandsKeepTheirDefault) {
    HWND window = mainWindow();
    SendMessageA(window, WM_SYSCOMMAND, OnTopCommand + 1, 0); // no such item: nothing happens
    EXPECT_EQ(win.onTop, 0u);
    EXPECT_FALSE(hasExtendedStyle(window, WS_EX_TOPMOST));
    SendMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    pumpMessages(50);
    EXPECT_TRUE(IsIconic(window));
    SendMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    pumpMessages(50);
    EXPECT_FALSE(IsIconic(window));
    SendMessageA(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    pumpMessages(50);
    EXPECT_TRUE(IsZoomed(window));
    SendMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    pumpMessages(50);
    EXPECT_FALSE(IsZoomed(window));
    EXPECT_EQ(win.onTop, 0u);
}

} // namespace
