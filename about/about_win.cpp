// Help, the About dialog with its three pages and its links, and the one door to the shell.
#include "about/about_win.h"

#include <shellapi.h>

#include "about/mail_link.h"
#include "about/system_win.h"
#include "base/text.h"
#include "ui/tips_win.h"

const char SupportMailAddress[] = "support@tarrow.example";
const char SiteAddress[] = "https://www.tarrow.example/pairmark";
const char PostalDetails[] = "Tarrow Software\r\n"
                             "Pairmark Support\r\n"
                             "1100 Example Street\r\n"
                             "Sampletown EX 00000\r\n"
                             "Exampleland";

namespace {

const char OpenDirsTip[] = "Opens the directory where the program was installed as well as the "
                           "directory where the program data is stored.";
const char ProgramHeading[] = "Location of program:\r\n";
const char DataHeading[] = "\r\n\r\nWhere program stores user data:\r\n";
// Both headings and two folders of full length, so that long folders are never cut or overrun.
constexpr uint32_t PageTextSize = sizeof ProgramHeading + sizeof DataHeading + 2 * TextSize;

// The dialog in hand: only one is ever open, so its folders are kept here while it shows.
bool aboutShowing;
ProgramFolders shownFolders;

void fillPageText(int place, char* text) {
    switch (place) {
    case ProgramDirsPage:
        copyText(ProgramHeading, text);
        appendText(appendText(appendText(text, shownFolders.program), DataHeading),
                   shownFolders.data);
        break;
    case DiagnosticsPage: describeSystem(text); break;
    default: copyText(PostalDetails, text);
    }
}

// The page button has a command on the folders' page only; elsewhere it is hidden, with no tip.
void showPageButton(HWND dialog, bool shown) {
    HWND button = GetDlgItem(dialog, PageButtonId);
    if (shown) {
        SetWindowTextA(button, "Open Dirs");
        addTip(dialog, PageButtonId, OpenDirsTip);
        ShowWindow(button, SW_SHOW);
        return;
    }
    // The button has the focus after its own click; a hidden one would swallow the keys.
    if (GetFocus() == button)
        SendMessageA(dialog, WM_NEXTDLGCTL,
                     reinterpret_cast<WPARAM>(GetDlgItem(dialog, PageSelectorId)), TRUE);
    ShowWindow(button, SW_HIDE);
    forgetTip(button);
}

int selectedPage(HWND dialog) {
    return int(SendDlgItemMessageA(dialog, PageSelectorId, CB_GETCURSEL, 0, 0));
}

void startAbout(HWND dialog, const ProgramFolders& folders) {
    aboutShowing = true;
    shownFolders = folders;
    SetDlgItemTextA(dialog, MailFieldId, SupportMailAddress);
    const char* entries[] = {"Mail Details", "Prog Dirs", "Diagnostics"};
    for (int place = MailDetailsPage; place <= DiagnosticsPage; ++place)
        SendDlgItemMessageA(dialog, PageSelectorId, CB_INSERTSTRING, WPARAM(place),
                            reinterpret_cast<LPARAM>(entries[place]));
    showAboutPage(dialog, MailDetailsPage);
}

void openFolders(HWND dialog) {
    if (selectedPage(dialog) != ProgramDirsPage) return;
    uiLayer.openInShell(shownFolders.program, nullptr);
    uiLayer.openInShell(shownFolders.data, nullptr);
    showAboutPage(dialog, MailDetailsPage);
}

void mailSupport() {
    char description[TextSize];
    describeSystem(description);
    char link[MailLinkSize];
    if (buildSupportMailLink(SupportMailAddress, description, link, sizeof link))
        uiLayer.openInShell(link, nullptr);
}

void openSite(HWND dialog) {
    char site[TextSize];
    GetDlgItemTextA(dialog, SiteFieldId, site, TextSize);
    uiLayer.openInShell(site, nullptr);
}

void closeAbout(HWND dialog) {
    forgetTip(GetDlgItem(dialog, PageButtonId));
    aboutShowing = false;
    EndDialog(dialog, 0);
}

// By control id; the notification code is not looked at. Escape and the close box send IDCANCEL
// and close the dialog as OK does.
void aboutCommand(HWND dialog, int id) {
    switch (id) {
    case IDOK:
    case IDCANCEL: closeAbout(dialog); break;
    case PageButtonId: openFolders(dialog); break;
    case MailButtonId: mailSupport(); break;
    case SiteButtonId: openSite(dialog); break;
    case PageSelectorId: showAboutPage(dialog, selectedPage(dialog)); break;
    }
}

} // namespace

void openHelp(HWND owner, const char* programFolder) {
    char page[TextSize];
    // Without the program's folder a bare "ReadMe.htm" would be looked for in the current folder.
    if (programFolder[0] != '\0' && joinTexts(page, programFolder, "ReadMe.htm")) {
        uiLayer.openInShell(page, nullptr);
        return;
    }
    MessageBoxA(owner,
                "The help page ReadMe.htm cannot be opened: the path of the program's folder is "
                "too long.",
                "Pairmark", MB_OK | MB_ICONERROR);
}

// The template is the owner's module's, as the owner's own resources are.
void showAbout(HWND owner, const ProgramFolders& folders) {
    if (aboutShowing) return;
    auto module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(owner, GWLP_HINSTANCE));
    DialogBoxParamA(module, MAKEINTRESOURCEA(AboutDialogId), owner, aboutProc,
                    reinterpret_cast<LPARAM>(&folders));
}

bool aboutIsOpen() {
    return aboutShowing;
}

INT_PTR CALLBACK aboutProc(HWND dialog, UINT message, WPARAM first, LPARAM second) {
    switch (message) {
    case WM_INITDIALOG:
        startAbout(dialog, *reinterpret_cast<const ProgramFolders*>(second));
        // OK, not the first tab stop ("EMail Us"): Enter then closes, as a reader expects.
        SetFocus(GetDlgItem(dialog, IDOK));
        return FALSE;
    case WM_COMMAND: aboutCommand(dialog, LOWORD(first)); return TRUE;
    }
    return FALSE;
}

void showAboutPage(HWND dialog, int place) {
    SendDlgItemMessageA(dialog, PageSelectorId, CB_SETCURSEL, WPARAM(place), 0);
    SetDlgItemTextA(dialog, SiteFieldId, SiteAddress);
    showPageButton(dialog, place == ProgramDirsPage);
    char text[PageTextSize];
    fillPageText(place, text);
    SetDlgItemTextA(dialog, PageTextId, text);
}
