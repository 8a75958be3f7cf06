// Release smoke test: starts the unpacked Pairmark.exe as a user would, finds its window by class
// and title, compares two files through the fields and real pointer messages on Start, reads the
// rows back from the other process, and ends the program.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

int failures = 0;

void check(bool holds, const std::string& what) {
    std::printf("%s: %s\n", holds ? "ok" : "FAILED", what.c_str());
    if (!holds) ++failures;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Polls `test` until it holds or a minute passes: the first start in a fresh Wine prefix is slow,
// so the bound is generous.
template <typename Test> bool waitFor(Test test) {
    DWORD until = GetTickCount() + 60000;
    while (!test()) {
        if (int(until - GetTickCount()) <= 0) return false;
        Sleep(50); // a poll of another process's window
    }
    return true;
}

// Reads one cell of the other process's report list through a record placed in its memory.
std::string cellText(HANDLE process, HWND list, int row, int column) {
    struct Remote {
        LVITEMA item;
        char text[600];
    };
    auto* remote = static_cast<Remote*>(
        VirtualAllocEx(process, nullptr, sizeof(Remote), MEM_COMMIT, PAGE_READWRITE));
    Remote local = {};
    local.item.iSubItem = column;
    local.item.cchTextMax = sizeof local.text;
    local.item.pszText = remote->text;
    WriteProcessMemory(process, remote, &local, sizeof local, nullptr);
    SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&remote->item));
    ReadProcessMemory(process, remote, &local, sizeof local, nullptr);
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    return std::string(local.text);
}

// The text of another process's field, through the message the field answers.
std::string fieldText(HWND window, int id) {
    char text[600] = {};
    SendMessageA(GetDlgItem(window, id), WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

// Runs the release's pairmark-cli.exe in `folder` with `arguments`; its exit status, or -1.
int runCompanion(const std::string& folder, const std::string& arguments) {
    std::string program = folder + "\\pairmark-cli.exe";
    std::string line = "\"" + program + "\" " + arguments;
    std::vector<char> commandLine(line.begin(), line.end());
    commandLine.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &started))
        return -1;
    DWORD status = DWORD(-1);
    if (WaitForSingleObject(started.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(started.hProcess, &status);
    else
        TerminateProcess(started.hProcess, 1);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return int(status);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: release_smoke UNPACKED_FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    std::string fileA = folder + "\\a.bin", fileB = folder + "\\b.bin";
    std::ofstream(fileA, std::ios::binary) << "Hello, world";
    std::ofstream(fileB, std::ios::binary) << "Hello, World";

    check(GetFileAttributesA((folder + "\\ReadMe.htm").c_str()) != INVALID_FILE_ATTRIBUTES,
          "the help page is beside the program");
    check(runCompanion(folder, "compare a.bin b.bin") == 1,
          "pairmark-cli.exe from the release compares the two files and finds them different");

    std::string program = folder + "\\Pairmark.exe";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    std::vector<char> commandLine(program.begin(), program.end());
    commandLine.push_back('\0');
    bool running = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                                  nullptr, folder.c_str(), &startup, &started);
    check(running, "Pairmark.exe starts from the unpacked release");
    if (!running) return 1;

    // The window of the process started here, by class and title: the window tests of the same
    // tree may have windows of that class and title open at the same time.
    HWND window = nullptr;
    waitFor([&] {
        for (HWND found = nullptr;
             (found = FindWindowExA(nullptr, found, "PairmarkBox", "Pairmark 1.1")) != nullptr;) {
            DWORD process = 0;
            GetWindowThreadProcessId(found, &process);
            if (process == started.dwProcessId) return (window = found) != nullptr;
        }
        return false;
    });
    check(window != nullptr, "its window is found by class and title");
    HWND list = window ? FindWindowExA(window, nullptr, WC_LISTVIEWA, nullptr) : nullptr;
    waitFor([&] { return list = FindWindowExA(window, nullptr, WC_LISTVIEWA, nullptr); });
    check(list != nullptr, "the report list is there");

    // The pointer's messages are posted: they must meet the program in its message loop, with
    // its start-up done and both paths in the fields.
    check(WaitForInputIdle(started.hProcess, 60000) == 0, "it waits for input once started");
    if (window && list) {
        SetDlgItemTextA(window, 1002, fileA.c_str());
        SetDlgItemTextA(window, 1013, fileB.c_str());
        check(fieldText(window, 1002) == fileA && fieldText(window, 1013) == fileB,
              "the fields hold the two paths");
        RECT client;
        GetClientRect(window, &client);
        LPARAM overStart = MAKELPARAM(client.right - 120, 27); // the middle of Start
        PostMessageA(window, WM_MOUSEMOVE, 0, overStart);
        PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, overStart);
        PostMessageA(window, WM_LBUTTONUP, 0, overStart);

        bool ended = waitFor([&] {
            int rows = int(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
            return rows > 0 && cellText(started.hProcess, list, rows - 1, 0) == "End";
        });
        check(ended, "Start through the pointer runs the comparison to its closing row");
        std::vector<std::string> rows;
        int count = int(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
        for (int row = 0; row < count; ++row) {
            std::string line;
            for (int column = 0; column < 3; ++column)
                line += (column ? "|" : "") + cellText(started.hProcess, list, row, column);
            rows.push_back(line);
        }
        check(rows == std::vector<std::string>{"Start||Files are the same size",
                                               "7|1|File A is \"w\", File B is \"W\"",
                                               "End||Files have 91% in common"},
              "the rows are the comparison's");
        for (const std::string& row : rows) std::printf("  %s\n", row.c_str());
        check(readFile(fileA) == "Hello, world" && readFile(fileB) == "Hello, World",
              "the inputs are untouched");
        PostMessageA(window, WM_CLOSE, 0, 0);
    }
    bool exited = WaitForSingleObject(started.hProcess, 60000) == WAIT_OBJECT_0;
    check(exited, "closing the window ends the program");
    if (!exited) TerminateProcess(started.hProcess, 1);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    std::printf("%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
