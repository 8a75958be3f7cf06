// Help and the About dialog as a user meets them: the template's controls, the three pages, the
// page button and its tip, the links and folders reaching the shell, Escape, OK, the guard
// against a second dialog, and the description of the running system.
#include <gtest/gtest.h>

#include "harness.h"

#include <filesystem>
#include <string>
#include <vector>

#include "about/about_win.h"
#include "about/mail_link.h"
#include "about/system_win.h"
#include "app/state.h"
#include "app/window_state_win.h"
#include "base/text.h"
#include "ui/tips_win.h"

namespace {

std::vector<std::string> opened; // what reached the shell, in order

// Stands in for uiLayer.openInShell, so a click in the dialog adds an entry to `opened` and no
// browser, mail program or folder window starts. The target is copied into a string, so the caller
// may reuse its buffer. The second argument is not recorded.
void recordOpening(const char* target, const char*) {
    opened.emplace_back(target);
}

const char OpenDirsTip[] = "Opens the directory where the program was installed as well as the "
                           "directory where the program data is stored.";

// Every test starts with the real main window and a recorder in the shell's place, and leaves
// the folders as it found them.
class About : public testing::Test {
  protected:
    void SetUp() override {
        // The tests rely on win.mainWindow as the dialog's owner and on win.instance for its
        // resources, so the window has to exist first. A fatal failure here makes gtest skip the
        // test's body.
        ASSERT_NE(mainWindow(), nullptr);
        uiLayer.openInShell = recordOpening;
        opened.clear();
        // Kept as strings of their own because several tests overwrite win's folder fields in
        // place, and TearDown needs the earlier text to write back.
        keptProgramFolder = win.programFolder;
        keptDataFolder = win.dataFolder;
    }
    void TearDown() override {
        copyText(keptProgramFolder.c_str(), win.programFolder);
        copyText(keptDataFolder.c_str(), win.dataFolder);
    }
    std::string keptProgramFolder, keptDataFolder;
};

// The length reported excludes the terminator, so one more character is allotted for it, and the
// resize then cuts the string to what was really copied. For "OK" the buffer is 3 and the result
// 2; an empty field gives a buffer of 1 and an empty string.
std::string itemText(HWND dialog, int id) {
    std::string text(size_t(GetWindowTextLengthA(GetDlgItem(dialog, id))) + 1, '\0');
    text.resize(size_t(GetDlgItemTextA(dialog, id, text.data(), int(text.size()))));
    return text;
}

// Asks for the description afresh, so the tests compare the dialog's text with what this machine
// reports rather than with a fixed wording.
std::string described() {
    char text[TextSize];
    describeSystem(text);
    return text;
}

void copyTextInto(const std::string& text, char* field) {
    copyText(text.c_str(), field);
}

// Counts the tools of the whole tip window, whichever control they belong to, so a test should
// compare the count with one taken earlier and not with a fixed number.
int toolCount() {
    return int(SendMessageA(tipWindow, TTM_GETTOOLCOUNT, 0, 0));
}

// Reads the control's own WS_VISIBLE bit. IsWindowVisible would also ask whether the dialog around
// it is visible, and so would mix up a hidden button with a hidden dialog.
bool shown(HWND dialog, int id) {
    return (GetWindowLongPtrA(GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0;
}

// The place in the drop-down list counts from 0 and is compared directly with the page constants,
// so the order of the entries and the constants must stay in step. With nothing selected the
// result is CB_ERR, which is -1.
int selectedPage(HWND dialog) {
    return int(SendDlgItemMessageA(dialog, PageSelectorId, CB_GETCURSEL, 0, 0));
}

// The same template and procedure as the modal dialog, but the test keeps control. OK ends it,
// as it would the modal one, and the window goes with the test.
struct InspectedDialog {
    // Must stay declared before `window`: members are initialised in order of declaration, and
    // creating the dialog hands the address of this one to aboutProc. It is filled from win as the
    // object is made, so a test that wants other folders writes them into win first.
    ProgramFolders folders = {win.programFolder, win.dataFolder};
    HWND window = CreateDialogParamA(win.instance, MAKEINTRESOURCEA(AboutDialogId), win.mainWindow,
                                     aboutProc, reinterpret_cast<LPARAM>(&folders));
    // Shown explicitly because the destructor and the closing test both take visibility as the
    // sign that the dialog is still open.
    InspectedDialog() { ShowWindow(window, SW_SHOW); }
    // EndDialog hides a dialog made with CreateDialogParam but does not destroy it. A window still
    // visible has therefore not been closed by the test, and gets a click on OK so that the
    // dialog's own closing steps run; one already closed skips that. DestroyWindow is needed
    // either way.
    ~InspectedDialog() {
        if (IsWindowVisible(window)) SendMessageA(GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
        DestroyWindow(window);
    }
    // Lets the object be passed straight to the helpers and to Win32 calls that take a window
    // handle.
    operator HWND() const { return window; }
};

std::string windowClass(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// Edit controls turn a border into a client edge.
bool bordered(HWND window) {
    return (GetWindowLongPtrA(window, GWL_STYLE) & WS_BORDER) ||
           (GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
}

// What a user's choice in the drop-down list sends.
void choosePage(HWND dialog, int place) {
    // CB_SETCURSEL changes the selection without notifying the parent, so CBN_SELCHANGE is sent by
    // hand afterwards. The order matters: the selection has to be in place when the dialog handles
    // the notice.
    HWND selector = GetDlgItem(dialog, PageSelectorId);
    SendMessageA(selector, CB_SETCURSEL, WPARAM(place), 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(PageSelectorId, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(selector));
}

// BM_CLICK goes through the button itself, which sends its parent BN_CLICKED. As the message is
// sent and not posted, the dialog has handled the click by the time this returns.
void click(HWND dialog, int id) {
    SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

// Carries the search both ways through the one LPARAM of the enumeration: the caption to look for
// goes in, the windows found come out.
struct ThreadDialogs {
    const char* caption; // null for every dialog
    std::vector<HWND> found;
};

// "#32770" is the window class of system dialogs, message boxes included. Hidden windows are
// passed over, so a dialog that has ended but is not yet destroyed does not count as open. TRUE
// keeps the enumeration going, which lets a second, stacked dialog be found too.
BOOL CALLBACK collectDialog(HWND window, LPARAM search) {
    auto* dialogs = reinterpret_cast<ThreadDialogs*>(search);
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    if (std::string(className) == "#32770" && IsWindowVisible(window) &&
        (!dialogs->caption || windowText(window) == dialogs->caption))
        dialogs->found.push_back(window);
    return TRUE;
}

std::vector<HWND> dialogsOfThisThread(const char* caption) {
    ThreadDialogs dialogs = {caption, {}};
    EnumThreadWindows(GetCurrentThreadId(), collectDialog, reinterpret_cast<LPARAM>(&dialogs));
    return dialogs.found;
}

// The head of an extended dialog template, as the resource holds it.
#pragma pack(push, 2)
struct TemplateHead {
    // The fields lie at the same offsets with or without the packing; what it changes is the end,
    // giving a size of 26 bytes where the DWORDs would otherwise round it up to 28.
    WORD version, signature;
    DWORD helpId, extendedStyle, style;
    WORD controls;
    short x, y, width, height;
};
#pragma pack(pop)

TEST_F(About, TemplateIsAnExtendedModalFrameWithACloseBox) {
    HRSRC resource = FindResourceA(win.instance, MAKEINTRESOURCEA(AboutDialogId), RT_DIALOG);
    ASSERT_NE(resource, nullptr);
    // The pointer leads into the loaded module's own resource data, so it needs no release and
    // must not be written through.
    auto* head =
        static_cast<const TemplateHead*>(LockResource(LoadResource(win.instance, resource)));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->signature, 0xFFFF); // the extended form
    // Both style checks mask first and then compare with the whole mask, so each wanted bit must
    // be set while further bits are allowed.
    DWORD wanted = DS_CENTER | DS_MODALFRAME | DS_SYSMODAL | WS_CAPTION | WS_SYSMENU;
    EXPECT_EQ(head->style & wanted, wanted); // the system menu brings the close box
    EXPECT_EQ(head->extendedStyle & WS_EX_TOPMOST, DWORD(WS_EX_TOPMOST));
    EXPECT_EQ(head->controls, 12);
    EXPECT_EQ(head->width, 200);
    EXPECT_EQ(head->height, 190);

    InspectedDialog dialog;
    EXPECT_EQ(windowText(dialog), "About Pairmark");
    EXPECT_TRUE(GetWindowLongPtrA(dialog, GWL_STYLE) & WS_SYSMENU);
    EXPECT_TRUE(GetWindowLongPtrA(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST) << "above other windows";
    // The template gives its size in dialog units, which depend on the dialog's font. They are
    // mapped to pixels through the live dialog and compared with the client area, since the
    // caption and frame come on top of that size.
    RECT size = {0, 0, 200, 190};
    MapDialogRect(dialog, &size);
    RECT client;
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, size.right);
    EXPECT_EQ(client.bottom, size.bottom);
}

struct Expected {
    int id;
    const char* className;
    const char* text; // null where the text is not a caption (the icons)
    RECT units;       // left, top, width, height in dialog units; a height of 0 is not checked
    DWORD setStyles, clearStyles;
    bool border;
};

// The two address fields: one line each, to be selected and copied but not tabbed to.
constexpr DWORD AddressLine = ES_READONLY | ES_AUTOHSCROLL;
// Styles the address fields must not have. They are checked apart from the wanted ones because a
// comparison of wanted bits alone would not notice an extra tab stop.
constexpr DWORD NotAddressLine = ES_MULTILINE | WS_TABSTOP;
constexpr DWORD PageTextStyle =
    ES_READONLY | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP;

TEST_F(About, TemplateHoldsEveryControlInTabOrder) {
    const Expected controls[] = {
        {1000, "Button", "EMail Us", {158, 79, 40, 12}, WS_TABSTOP, 0, false},
        {1002, "Button", "Go to Site", {158, 99, 40, 12}, WS_TABSTOP, 0, false},
        // A drop-down list is as high as its field until it drops; the scroll bar is its list's.
        {1003,
         "ComboBox",
         "Mail Details",
         {5, 175, 85, 0},
         CBS_DROPDOWNLIST | WS_TABSTOP,
         0,
         false},
        {3, "Button", "", {93, 175, 50, 14}, WS_TABSTOP, WS_VISIBLE, false},
        {1, "Button", "OK", {146, 175, 50, 14}, WS_TABSTOP | BS_DEFPUSHBUTTON, 0, false},
        {850, "Edit", SupportMailAddress, {5, 80, 145, 12}, AddressLine, NotAddressLine, false},
        {851, "Edit", SiteAddress, {5, 100, 145, 12}, AddressLine, NotAddressLine, false},
        {1015, "Edit", PostalDetails, {5, 118, 192, 53}, PageTextStyle, 0, true},
        // An icon takes the size of its image.
        {-1, "Static", nullptr, {5, 5, 0, 0}, SS_ICON, 0, false},
        {-1, "Static", nullptr, {5, 40, 0, 0}, SS_ICON, 0, false},
        {-1, "Static", "Pairmark 1.1 (Revision 1)", {40, 5, 155, 8}, WS_GROUP, 0, false},
        {-1, "Static", "File Comparer and Duplicate Finder", {40, 18, 155, 8}, WS_GROUP, 0, false},
    };
    InspectedDialog dialog;
    // The dialog manager creates the controls in template order, and walking the siblings from the
    // first child follows that order, which is also the tab order. Moving a control in the
    // template therefore means moving its row in the table above.
    HWND child = GetWindow(dialog, GW_CHILD);
    for (const Expected& expected : controls) {
        // Stops the test if the dialog has fewer controls than the table, before the missing one
        // is used.
        ASSERT_NE(child, nullptr) << expected.id;
        EXPECT_EQ(windowClass(child), expected.className) << expected.id;
        EXPECT_EQ(GetDlgCtrlID(child), expected.id);
        if (expected.text) {
            EXPECT_EQ(windowText(child), expected.text) << expected.id;
        }
        DWORD style = DWORD(GetWindowLongPtrA(child, GWL_STYLE));
        EXPECT_EQ(style & expected.setStyles, expected.setStyles) << expected.id;
        EXPECT_EQ(style & expected.clearStyles, 0u) << expected.id;
        EXPECT_EQ(bordered(child), expected.border) << expected.id;
        // Left, top, width and height go through the mapping as four separate numbers, not as two
        // corners. Rounding makes the difference: with a horizontal base unit of 6 pixels, a left
        // of 5 becomes 8 and a width of 85 becomes 128, together 136, while the right edge at 90
        // would map to 135.
        RECT units = expected.units; // the platform maps a place and a size each on its own
        MapDialogRect(dialog, &units);
        RECT actual;
        GetWindowRect(child, &actual);
        // Treats the rectangle as two points and turns them from screen to dialog client
        // coordinates, in which the template's places are given.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
        EXPECT_EQ(actual.left, units.left) << expected.id;
        EXPECT_EQ(actual.top, units.top) << expected.id;
        // A width of 0 is skipped just as a height of 0 is: the icons have both open, the
        // drop-down list only its height.
        if (expected.units.right) {
            EXPECT_EQ(actual.right - actual.left, units.right) << expected.id;
        }
        if (expected.units.bottom) {
            EXPECT_EQ(actual.bottom - actual.top, units.bottom) << expected.id;
        }
        child = GetWindow(child, GW_HWNDNEXT);
    }
    EXPECT_EQ(child, nullptr) << "a control the template should not have";
}

TEST_F(About, ShowsTheProgramsTwoIcons) {
    InspectedDialog dialog;
    std::vector<HWND> icons;
    // The kind of a static control is a number in the low style bits, not a flag of its own, so it
    // is masked out and compared whole. SS_ICON is 3, and a plain test of its bits would also
    // accept SS_CENTER (1) and SS_RIGHT (2).
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (windowClass(child) == "Static" &&
            (GetWindowLongPtrA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            icons.push_back(child);
    ASSERT_EQ(icons.size(), 2u);
    for (HWND icon : icons) EXPECT_NE(SendMessageA(icon, STM_GETICON, 0, 0), 0);
    EXPECT_NE(FindResourceA(win.instance, MAKEINTRESOURCEA(500), RT_GROUP_ICON), nullptr);
    EXPECT_NE(FindResourceA(win.instance, MAKEINTRESOURCEA(501), RT_GROUP_ICON), nullptr);
}

TEST_F(About, OpensOnMailDetailsWithBothAddresses) {
    InspectedDialog dialog;
    EXPECT_TRUE(aboutIsOpen());
    // The addresses are spelled out here instead of taken from the constants, so an accidental
    // change to a constant fails this test.
    EXPECT_EQ(itemText(dialog, MailFieldId), "support@tarrow.example");
    EXPECT_EQ(itemText(dialog, SiteFieldId), "https://www.tarrow.example/pairmark");
    EXPECT_EQ(itemText(dialog, PageTextId), PostalDetails);
    EXPECT_NE(std::string(PostalDetails).find("Tarrow"), std::string::npos);
    // A multi-line edit control starts a new line only at a carriage return with a line feed.
    EXPECT_NE(std::string(PostalDetails).find("\r\n"), std::string::npos);
    HWND selector = GetDlgItem(dialog, PageSelectorId);
    ASSERT_EQ(SendMessageA(selector, CB_GETCOUNT, 0, 0), 3);
    const char* entries[] = {"Mail Details", "Prog Dirs", "Diagnostics"};
    for (int place = 0; place < 3; ++place) {
        char entry[64] = {};
        SendMessageA(selector, CB_GETLBTEXT, WPARAM(place), reinterpret_cast<LPARAM>(entry));
        EXPECT_STREQ(entry, entries[place]);
    }
    EXPECT_EQ(selectedPage(dialog), MailDetailsPage);
    EXPECT_FALSE(shown(dialog, PageButtonId));
    EXPECT_EQ(tipText(GetDlgItem(dialog, PageButtonId)), "");
}

TEST_F(About, EachPageShowsItsTextAndOnlyTheFoldersPageHasTheButton) {
    // Taken before the dialog exists, so that any tool the dialog adds shows up as a difference.
    int toolsBefore = toolCount();
    InspectedDialog dialog;
    HWND button = GetDlgItem(dialog, PageButtonId);
    std::string folders = std::string("Location of program:\r\n") + win.programFolder +
                          "\r\n\r\nWhere program stores user data:\r\n" + win.dataFolder;
    for (int round = 0; round < 2; ++round) { // a page shown again is built the same
        choosePage(dialog, ProgramDirsPage);
        EXPECT_EQ(itemText(dialog, PageTextId), folders);
        EXPECT_TRUE(shown(dialog, PageButtonId));
        EXPECT_EQ(windowText(button), "Open Dirs");
        EXPECT_EQ(tipText(button), OpenDirsTip);
        EXPECT_EQ(toolCount(), toolsBefore + 1); // one tool for the button, however often shown
        EXPECT_EQ(itemText(dialog, SiteFieldId), SiteAddress);

        choosePage(dialog, DiagnosticsPage);
        EXPECT_EQ(itemText(dialog, PageTextId), described());
        EXPECT_FALSE(shown(dialog, PageButtonId));
        EXPECT_EQ(tipText(button), "");
        EXPECT_EQ(itemText(dialog, SiteFieldId), SiteAddress);

        choosePage(dialog, MailDetailsPage);
        EXPECT_EQ(itemText(dialog, PageTextId), PostalDetails);
        EXPECT_FALSE(shown(dialog, PageButtonId));
    }
    // Leaves the dialog on the page whose button has a tip, so that closing it has a tool to
    // remove. OK is clicked here rather than left to the destructor because the count must be read
    // after the close.
    choosePage(dialog, ProgramDirsPage);
    click(dialog, IDOK);
    EXPECT_EQ(toolCount(), toolsBefore); // no tool left for a button that is gone
}

TEST_F(About, LongFoldersShowWhole) {
    // The longest folders the fields can hold: 3 characters of drive, TextSize - 5 letters and a
    // closing backslash make TextSize - 1, which leaves one place for the terminator. The page's
    // text joins two of these with its headings, so it needs far more room than one TextSize.
    std::string program = "C:\\" + std::string(TextSize - 5, 'p') + "\\";
    std::string data = "D:\\" + std::string(TextSize - 5, 'd') + "\\";
    copyTextInto(program, win.programFolder);
    copyTextInto(data, win.dataFolder);
    InspectedDialog dialog;
    choosePage(dialog, ProgramDirsPage);
    EXPECT_EQ(itemText(dialog, PageTextId), "Location of program:\r\n" + program +
                                                "\r\n\r\nWhere program stores user data:\r\n" +
                                                data);
}

TEST_F(About, OpenDirsOpensBothFoldersThenShowsTheFirstPage) {
    const char* dataFolder = "C:\\users\\someone\\AppData\\Roaming\\Tarrow\\Pairmark\\";
    copyTextInto(dataFolder, win.dataFolder);
    InspectedDialog dialog;
    choosePage(dialog, ProgramDirsPage);
    HWND button = GetDlgItem(dialog, PageButtonId);
    // Puts the focus on the button that the click is about to hide; without this the focus check
    // below would prove nothing.
    SetFocus(button);
    click(dialog, PageButtonId);
    // Compares the whole list, so the order counts as well: the program's folder first, then the
    // data folder.
    EXPECT_EQ(opened, (std::vector<std::string>{win.programFolder, dataFolder}));
    EXPECT_EQ(selectedPage(dialog), MailDetailsPage);
    EXPECT_EQ(itemText(dialog, PageTextId), PostalDetails);
    EXPECT_FALSE(shown(dialog, PageButtonId));
    EXPECT_NE(GetFocus(), button); // the keys go to a control the user can see
    EXPECT_EQ(tipText(button), "");

    // Off the folders' page the button's command does nothing, even if it arrives.
    opened.clear();
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(PageButtonId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
    EXPECT_TRUE(opened.empty());
}

TEST_F(About, SameFolderTwiceIsOpenedTwice) {
    copyTextInto(win.programFolder, win.dataFolder);
    InspectedDialog dialog;
    choosePage(dialog, ProgramDirsPage);
    click(dialog, PageButtonId);
    EXPECT_EQ(opened, (std::vector<std::string>{win.programFolder, win.programFolder}));
}

TEST_F(About, MailLinkIsTheSameOnEveryPageAndEncoded) {
    InspectedDialog dialog;
    std::string description = described();
    // Built once, before the loop, so that each page is held to the same link. The whole list is
    // compared, which also means one click opens exactly one link.
    char expected[MailLinkSize];
    ASSERT_TRUE(
        buildSupportMailLink(SupportMailAddress, description.c_str(), expected, sizeof expected));
    for (int place : {MailDetailsPage, ProgramDirsPage, DiagnosticsPage}) {
        choosePage(dialog, place);
        opened.clear();
        click(dialog, MailButtonId);
        EXPECT_EQ(opened, std::vector<std::string>{expected}) << place;
    }
    // rfind with a start of 0 can match only at the beginning, so this tests a prefix; what
    // follows in the link varies with the system. The space in "Windows 10" has to appear as %20.
    EXPECT_EQ(std::string(expected).rfind(
                  "mailto:support@tarrow.example?subject=Pairmark&body=v110%20Windows%2010", 0),
              0u)
        << expected;
    EXPECT_EQ(std::string(expected).find(' '), std::string::npos);
}

TEST_F(About, GoToSiteOpensTheFieldsText) {
    InspectedDialog dialog;
    click(dialog, SiteButtonId);
    EXPECT_EQ(opened, std::vector<std::string>{"https://www.tarrow.example/pairmark"});
    opened.clear();
    // Changing the field after the dialog has opened shows that the button reads the text at the
    // moment of the click.
    SetDlgItemTextA(dialog, SiteFieldId, "https://www.tarrow.example/other");
    click(dialog, SiteButtonId);
    EXPECT_EQ(opened, std::vector<std::string>{"https://www.tarrow.example/other"});
}

TEST_F(About, OkTheCloseBoxAndEscapeEachCloseIt) {
    const struct {
        const char* how;
        UINT message;
        WPARAM first;
    } closings[] = {{"OK", WM_COMMAND, IDOK},
                    {"the close box", WM_SYSCOMMAND, SC_CLOSE},
                    {"Escape", WM_COMMAND, IDCANCEL}};
    // Each way of closing gets a new dialog, and with it a fresh check that the open mark is
    // cleared: aboutIsOpen must be false before the destructor has done anything.
    for (const auto& closing : closings) {
        InspectedDialog dialog;
        SendMessageA(dialog, closing.message, closing.first, 0);
        // The close box's command comes back to the dialog as a posted IDCANCEL.
        EXPECT_TRUE(pumpUntil([&] { return !IsWindowVisible(dialog); })) << closing.how;
        EXPECT_FALSE(aboutIsOpen()) << closing.how;
    }
    EXPECT_TRUE(opened.empty());
}

// The modal dialog runs its own loop; a thread timer steps through what a user does meanwhile.
struct ModalVisit {
    // Counts the timer calls that found the dialog. The record is a global because a timer
    // procedure receives no pointer of the caller's.
    int step = 0;
    bool ownerWasDisabled = false;
    bool focusOnOk = false;
    size_t dialogsAfterSecondShow = 0;
} visit;

void CALLBACK stepThroughModal(HWND, UINT, UINT_PTR, DWORD) {
    // The dialog's own message loop dispatches the timer, so this runs while showAbout is still
    // waiting in the test.
    std::vector<HWND> dialogs = dialogsOfThisThread("About Pairmark");
    if (dialogs.empty()) return; // not up yet
    HWND dialog = dialogs.front();
    // The step moves on before its case runs. Should the second showAbout open a dialog after all
    // and wait in it, the next tick lands in the default case and ends a dialog instead of showing
    // yet another.
    switch (visit.step++) {
    case 0:
        visit.ownerWasDisabled = !IsWindowEnabled(win.mainWindow);
        visit.focusOnOk = GetFocus() == GetDlgItem(dialog, IDOK);
        showAbout(win.mainWindow,
                  {win.programFolder, win.dataFolder}); // the guard: returns at once
        visit.dialogsAfterSecondShow = dialogsOfThisThread("About Pairmark").size();
        // Windows hands out timer messages only when no posted ones are waiting, so both key
        // messages are taken from the queue before another tick can reach the default case.
        PostMessageA(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0); // the real key, through the loop
        PostMessageA(GetFocus(), WM_KEYUP, VK_ESCAPE, 0);
        break;
    default: EndDialog(dialog, 0); // Escape did not close it: end the test rather than hang
    }
}

TEST_F(About, ModalDialogClosesOnTheEscapeKeyAndIsNeverStacked) {
    visit = {};
    // A timer without a window gets its number from the system, so the returned value is the one
    // KillTimer needs. It has to be running before showAbout, which does not return until the
    // dialog has ended.
    UINT_PTR timer = SetTimer(nullptr, 0, 100, stepThroughModal);
    showAbout(win.mainWindow, {win.programFolder, win.dataFolder});
    KillTimer(nullptr, timer);
    // One call that found the dialog is expected; a 2 means the default case had to end it.
    EXPECT_EQ(visit.step, 1) << "Escape should have ended the dialog";
    EXPECT_TRUE(visit.ownerWasDisabled);
    EXPECT_TRUE(visit.focusOnOk) << "Enter closes the dialog as it opens";
    EXPECT_EQ(visit.dialogsAfterSecondShow, 1u);
    EXPECT_FALSE(aboutIsOpen());
    EXPECT_TRUE(IsWindowEnabled(win.mainWindow));
    EXPECT_TRUE(dialogsOfThisThread("About Pairmark").empty());
    EXPECT_TRUE(opened.empty());
}

TEST_F(About, HelpOpensTheProgramFoldersPageWhateverTheCurrentFolder) {
    char kept[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, kept);
    std::string elsewhere = scratchFolder("about-help");
    // A decoy of the same name in the current folder: a help path resolved against that folder
    // would find this page instead of the program's.
    writeFile(elsewhere + "\\ReadMe.htm", "a planted page");
    ASSERT_TRUE(SetCurrentDirectoryA(elsewhere.c_str()));
    openHelp(win.mainWindow, win.programFolder);
    // Put back before the assertions below, so that a failing one cannot leave later tests in the
    // scratch folder.
    SetCurrentDirectoryA(kept);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::string(win.programFolder) + "ReadMe.htm");
    EXPECT_TRUE(std::filesystem::path(opened[0]).is_absolute());
    EXPECT_TRUE(std::filesystem::exists(opened[0])) << "the page ships beside the program";
}

std::string helpBoxText;

// The message is one of the box's child controls, so the text of each child is gathered and the
// test searches the whole. OK is posted, which lets this call return before the box closes and
// openHelp goes on.
void CALLBACK closeHelpBox(HWND, UINT, UINT_PTR, DWORD) {
    std::vector<HWND> boxes = dialogsOfThisThread("Pairmark");
    if (boxes.empty()) return;
    for (HWND child = GetWindow(boxes.front(), GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT))
        helpBoxText += windowText(child) + "\n";
    PostMessageA(boxes.front(), WM_COMMAND, IDOK, 0);
}

TEST_F(About, HelpSaysSoWhenThePagesPathDoesNotFit) {
    // The first folder fits its field, but the page's path does not: 3 + (TextSize - 10) + 1 gives
    // TextSize - 6 characters, and the 10 of "ReadMe.htm" bring it to TextSize + 4. The second is
    // the empty folder, which must lead to the same message and not to a bare file name.
    for (std::string folder : {"C:\\" + std::string(TextSize - 10, 'f') + "\\", std::string()}) {
        copyTextInto(folder, win.programFolder);
        helpBoxText.clear();
        // openHelp waits in its message box, so the timer has to be set beforehand to read the box
        // and close it.
        UINT_PTR timer = SetTimer(nullptr, 0, 100, closeHelpBox);
        openHelp(win.mainWindow, win.programFolder);
        KillTimer(nullptr, timer);
        EXPECT_TRUE(opened.empty()) << folder.size();
        EXPECT_NE(helpBoxText.find("ReadMe.htm cannot be opened"), std::string::npos)
            << helpBoxText;
    }
}

TEST_F(About, DescribesTheTrueWindowsVersion) {
    VersionRecord trueVersion, reported;
    // Fatal on failure, because the checks below would otherwise read a record that was never
    // filled.
    ASSERT_TRUE(readTrueVersion(trueVersion));
    EXPECT_EQ(trueVersion.platformId, uint32_t(PlatformNt));
    EXPECT_EQ(trueVersion.major, 10u);
    EXPECT_TRUE(trueVersion.extendedValid);
    EXPECT_EQ(described().rfind("Windows 10 ", 0), 0u) << described();
    // The older query agrees here because the manifest names Windows 10.
    ASSERT_TRUE(readReportedVersion(reported));
    // The two records are compared field by field, down to the service pack's text, so the test
    // holds on any build of the system as long as both queries agree.
    EXPECT_TRUE(reported.extendedValid);
    EXPECT_EQ(reported.major, trueVersion.major);
    EXPECT_EQ(reported.minor, trueVersion.minor);
    EXPECT_EQ(reported.build, trueVersion.build);
    EXPECT_EQ(reported.productType, trueVersion.productType);
    EXPECT_STREQ(reported.servicePack, trueVersion.servicePack);
}

} // namespace
