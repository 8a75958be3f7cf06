// Start-up's findings: the program and data folders, with and without the marker file, and what
// the manifest brings: version 6 of the common controls and UTF-8 as the ANSI code page.
#include <gtest/gtest.h>

#include <shlobj.h>

#include "harness.h"

#include "app/startup_win.h"
#include "app/window_state_win.h"

namespace {

// The folder of this very test program, ending in a backslash: start-up's program folder.
std::string moduleFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder = path;
    return folder.substr(0, folder.rfind('\\') + 1);
}

std::string appDataFolder() {
    char folder[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder);
    return folder;
}

const std::string makerFolder = appDataFolder() + "\\Tarrow";
const std::string perUserFolder = makerFolder + "\\Pairmark";

bool isFolder(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Takes the per-user folders away if they hold nothing, so that a test sees whether start-up
// makes them; whether they are gone afterwards. Folders with something in them stay.
bool removeEmptyPerUserFolders() {
    RemoveDirectoryA(perUserFolder.c_str());
    RemoveDirectoryA(makerFolder.c_str());
    return !isFolder(makerFolder);
}

// "DefSet.txt" beside the test program for the length of one test, in one of its forms.
class Marker {
  public:
    enum Form { File, Folder, LockedFile };
    explicit Marker(Form form) {
        if (form == Folder) {
            CreateDirectoryA(path.c_str(), nullptr);
            return;
        }
        // A locked marker is held open with no sharing, so nobody else can open it.
        file = CreateFileA(path.c_str(), GENERIC_WRITE, form == LockedFile ? 0 : FILE_SHARE_READ,
                           nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (form == File) CloseHandle(file), file = INVALID_HANDLE_VALUE;
    }
    ~Marker() {
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        DeleteFileA(path.c_str());
        RemoveDirectoryA(path.c_str());
        locateFolders(); // back to the folders of a program without the marker
    }
    const std::string path = moduleFolder() + "DefSet.txt";

  private:
    HANDLE file = INVALID_HANDLE_VALUE;
};

TEST(Folders, WithoutTheMarkerBothAreTheProgramsFolderAndNothingIsMade) {
    bool perUserFoldersGone = removeEmptyPerUserFolders();
    locateFolders();
    EXPECT_EQ(std::string(win.programFolder), moduleFolder());
    EXPECT_EQ(std::string(win.dataFolder), moduleFolder());
    if (perUserFoldersGone) {
        EXPECT_FALSE(isFolder(makerFolder));
    }
}

TEST(Folders, WithTheMarkerTheDataFolderIsPerUserAndBothLevelsExist) {
    removeEmptyPerUserFolders();
    Marker marker(Marker::File);
    locateFolders();
    EXPECT_EQ(std::string(win.programFolder), moduleFolder());
    EXPECT_EQ(std::string(win.dataFolder), perUserFolder + "\\");
    EXPECT_TRUE(isFolder(makerFolder));
    EXPECT_TRUE(isFolder(perUserFolder));
}

TEST(Folders, AMarkerThatCannotBeOpenedForReadingCountsAsAbsent) {
    for (Marker::Form form : {Marker::Folder, Marker::LockedFile}) {
        SCOPED_TRACE(form == Marker::Folder ? "a folder" : "a locked file");
        Marker marker(form);
        ASSERT_NE(GetFileAttributesA(marker.path.c_str()), INVALID_FILE_ATTRIBUTES);
        locateFolders();
        EXPECT_EQ(std::string(win.dataFolder), moduleFolder());
    }
}

// Puts the current folder back when a test ends.
struct CurrentFolder {
    CurrentFolder() { GetCurrentDirectoryA(sizeof kept, kept); }
    ~CurrentFolder() { SetCurrentDirectoryA(kept); }
    char kept[MAX_PATH] = {};
};

TEST(Folders, AnotherPairmarkExeInTheCurrentFolderIsNotTheProgramFolder) {
    // A planted copy, with a marker beside it that would move the data folder if it were read.
    std::string planted = scratchFolder("planted") + "\\";
    writeFile(planted + "Pairmark.exe", "MZ");
    writeFile(planted + "DefSet.txt", "");
    CurrentFolder keep;
    SetCurrentDirectoryA(planted.c_str());
    char found[MAX_PATH] = {};
    SearchPathA(nullptr, "Pairmark.exe", nullptr, sizeof found, found, nullptr);
    if (std::string(found) != planted + "Pairmark.exe")
        GTEST_SKIP() << "the path search finds " << found << " first, not the planted copy";

    locateFolders();
    EXPECT_EQ(std::string(win.programFolder), moduleFolder());
    EXPECT_EQ(std::string(win.dataFolder), moduleFolder());
}

std::wstring wide(const std::string& text) {
    std::wstring result(text.size(), L'\0');
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), result.data(),
                                     int(result.size()));
    result.resize(size_t(length));
    return result;
}

TEST(CodePage, IsUtf8SoNamesOutsideTheWesternPageReachTheDiskWhole) {
    EXPECT_EQ(GetACP(), 65001u);
    const std::string folder = scratchFolder("code-page") + "\\";
    const std::string name = "Ελληνικά 漢字.bin"; // UTF-8 in this source
    HANDLE file = CreateFileA((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);

    // The wide listing shows the name as it is on disk; a garbled ANSI round trip would not.
    WIN32_FIND_DATAW entry = {};
    HANDLE listing = FindFirstFileW((wide(folder) + L"*.bin").c_str(), &entry);
    ASSERT_NE(listing, INVALID_HANDLE_VALUE);
    FindClose(listing);
    EXPECT_EQ(std::wstring(entry.cFileName), L"Ελληνικά 漢字.bin");

    WIN32_FIND_DATAA ansiEntry = {};
    listing = FindFirstFileA((folder + "*.bin").c_str(), &ansiEntry);
    ASSERT_NE(listing, INVALID_HANDLE_VALUE);
    FindClose(listing);
    EXPECT_EQ(std::string(ansiEntry.cFileName), name);
}

TEST(CommonControls, VersionSixIsWhatTheWindowGets) {
    // The version number under Wine says 5.81 whatever is loaded; a behaviour only version 6 has
    // tells: its push button reports the size its text needs.
    HWND button = CreateWindowExA(0, "Button", "Choose", WS_POPUP | BS_PUSHBUTTON, 0, 0, 60, 20,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    SIZE ideal = {};
    EXPECT_TRUE(SendMessageA(button, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)));
    EXPECT_GT(ideal.cx, 0);
    DestroyWindow(button);
}

} // namespace
