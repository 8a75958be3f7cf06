// Path entry on the real main window: files and folders dropped as the shell drops them, and the
// Choose buttons with the open-file dialog and the folder browser, answered from another thread.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>

#include "panel_support.h"
#include "window_runs.h"

#include "app/command_line_win.h"
#include "app/drilldown_win.h"
#include "app/path_entry_win.h"
#include "app/state.h"
#include "app/window_state_win.h"
#include "results/save_win.h"

namespace {

std::string fieldText(int id) {
    return windowText(GetDlgItem(mainWindow(), id));
}

class PathEntry : public testing::Test {
  protected:
    void SetUp() override {
        settlePanel();
        setFieldText(PathAId, "");
        setFieldText(PathBId, "");
        win.nextDropToB = 0;
        folder = scratchFolder("path-entry");
        // A folder with a dot in its name, a file without one, and ordinary files.
        std::filesystem::create_directories(folder + "\\Backup.2006\\Photos");
        std::filesystem::create_directories(folder + "\\first.last\\Pictures");
        std::filesystem::create_directories(folder + "\\Plain");
        for (const char* name : {"one.txt", "two.txt", "three.txt", "README"})
            writeFile(folder + "\\" + name, name);
    }
    void TearDown() override {
        // The open-file dialog takes the process's current folder along; give the scratch folder
        // back so that the next test can clear it.
        SetCurrentDirectoryA(std::filesystem::temp_directory_path().string().c_str());
        app.control.state = Idle;
        useMode(FileMode);
        darkenPanel();
    }
    std::string at(const std::string& name) const { return folder + "\\" + name; }
    std::string folder;
};

TEST_F(PathEntry, DroppedFilesFillFieldAAndFieldBInTurn) {
    dropPaths({at("one.txt")});
    EXPECT_EQ(fieldText(PathAId), at("one.txt"));
    EXPECT_EQ(fieldText(PathBId), "");
    dropPaths({at("two.txt")});
    EXPECT_EQ(fieldText(PathBId), at("two.txt"));
    dropPaths({at("three.txt")});
    EXPECT_EQ(fieldText(PathAId), at("three.txt"));
    EXPECT_EQ(fieldText(PathBId), at("two.txt"));
    EXPECT_EQ(win.nextDropToB, 1u);
    // The turn survives a trip through the folder modes.
    useMode(DirectoryMode);
    useMode(FileMode);
    dropPaths({at("README")});
    EXPECT_EQ(fieldText(PathBId), at("README")) << "a file without a dot is still a file";
}

TEST_F(PathEntry, WhatTheFileSystemSaysDecidesBetweenFileAndFolder) {
    const struct {
        uint32_t mode;
        const char* name;
        int field; // 0: the drop changes nothing
    } cases[] = {
        {FileMode, "Plain", 0},
        {FileMode, "Backup.2006\\Photos", 0},
        {FileMode, "README", PathAId},
        {DirectoryMode, "Plain", PathAId},
        {DirectoryMode, "Backup.2006\\Photos", PathAId},
        {QuickDirMode, "first.last\\Pictures", PathAId},
        {DirectoryMode, "README", 0},
        {QuickDirMode, "one.txt", 0},
        {FileMode, "gone.txt", 0}, // no longer there when it lands
        {DirectoryMode, "gone", 0},
    };
    for (const auto& drop : cases) {
        useMode(drop.mode);
        setFieldText(PathAId, "before");
        setFieldText(PathBId, "before");
        win.nextDropToB = 0;
        dropPaths({at(drop.name)});
        const std::string expectedA = drop.field == PathAId ? at(drop.name) : "before";
        EXPECT_EQ(fieldText(PathAId), expectedA) << drop.name << " in mode " << drop.mode;
        EXPECT_EQ(fieldText(PathBId), "before") << drop.name << " in mode " << drop.mode;
        EXPECT_EQ(win.nextDropToB, drop.field && drop.mode == FileMode ? 1u : 0u) << drop.name;
    }
}

// In File mode only the first of several dropped items counts; in the folder modes the folders
// among them are the field's list, the files passed over.
TEST_F(PathEntry, OfSeveralDroppedItemsFileModeTakesTheFirstAndTheFolderModesEveryFolder) {
    dropPaths({at("one.txt"), at("two.txt"), at("three.txt")});
    EXPECT_EQ(fieldText(PathAId), at("one.txt"));
    EXPECT_EQ(fieldText(PathBId), "");
    EXPECT_EQ(win.nextDropToB, 1u);
    useMode(DirectoryMode);
    dropPaths({at("one.txt"), at("Plain")});
    EXPECT_EQ(fieldText(PathAId), at("Plain")) << "the first item, a file, is passed over";
    dropPaths({at("one.txt"), at("two.txt")});
    EXPECT_EQ(fieldText(PathAId), at("Plain")) << "no folder among them: the field stays";
}

TEST_F(PathEntry, ADropReleasesItsBlock) {
    HGLOBAL block = dropPaths({at("one.txt")});
    EXPECT_EQ(GlobalSize(block), 0u) << "DragFinish frees the drop";
}

TEST_F(PathEntry, ADropDuringAJobStillChangesTheFieldButNotTheJob) {
    strcpy(app.request.pathA, "the run's own path");
    app.control.state = Running;
    dropPaths({at("one.txt")});
    EXPECT_EQ(fieldText(PathAId), at("one.txt"));
    EXPECT_STREQ(app.request.pathA, "the run's own path");
}

// Where the open-file dialog starts: its folder and the name in its name box. `answer` then
// picks `pick` (a name in that folder), or cancels when it is empty.
struct DialogStart {
    std::string folder, name;
};

DialogWatch answerOpenFile(DialogStart* seen, const std::string& pick,
                           const char* title = "Choose File A") {
    return DialogWatch("#32770", title, [seen, pick](HWND dialog) {
        char text[TextSize] = {};
        SendMessageA(dialog, CDM_GETFOLDERPATH, TextSize, reinterpret_cast<LPARAM>(text));
        seen->folder = text;
        SendMessageA(dialog, CDM_GETSPEC, TextSize, reinterpret_cast<LPARAM>(text));
        seen->name = text;
        if (!pick.empty())
            SendMessageA(dialog, CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>(pick.c_str()));
        PostMessageA(dialog, WM_COMMAND, pick.empty() ? IDCANCEL : IDOK, 0);
    });
}

std::string withoutBackslash(std::string folder) {
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return folder;
}

std::string documentsFolder() {
    char documents[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents);
    return documents;
}

// With nothing to go by, the dialog starts in Documents with an empty name, and once a file was
// chosen, in that file's folder.
TEST_F(PathEntry, TheOpenFileDialogStartsAtTheNamedFileOrInItsFolderOrElseInTheUsualFolder) {
    win.lastChosenFolder[0] = '\0';
    const struct {
        std::string given, pick;
        std::string folder, name;
    } cases[] = {
        {"", "", documentsFolder(), ""},
        {at("Plain"), "", at("Plain"), ""}, // a folder
        {at("gone.txt"), "", folder, ""},   // a file no more, in a folder that is
        {at("gone\\x.txt"), "", documentsFolder(), ""},
        {at("two.txt"), "", folder, "two.txt"},
        {at("Plain"), at("Plain\\inside.txt"), at("Plain"), ""},
        {"", "", at("Plain"), ""}, // where the last file was chosen
        {at("gone\\x.txt"), "", at("Plain"), ""},
    };
    writeFile(at("Plain\\inside.txt"), "inside");
    for (const auto& start : cases) {
        char path[TextSize] = {};
        strcpy(path, start.given.c_str());
        DialogStart seen;
        {
            DialogWatch watch = answerOpenFile(&seen, start.pick);
            EXPECT_EQ(chooseFile(mainWindow(), path, "All Files\0*.*\0", "Choose File A"),
                      start.pick.empty() ? 0 : 1);
            EXPECT_TRUE(watch.answered());
        }
        EXPECT_EQ(withoutBackslash(seen.folder), withoutBackslash(start.folder)) << start.given;
        EXPECT_EQ(seen.name, start.name) << start.given;
    }
    DeleteFileA(at("Plain\\inside.txt").c_str());
}

TEST_F(PathEntry, ChoosingAFileHeldOpenByAnotherProgramNeitherFailsNorLocksIt) {
    // Another program has the file open and lets nobody else in; choosing must still start at it.
    HANDLE other = CreateFileA(at("one.txt").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    char path[TextSize] = {};
    strcpy(path, at("one.txt").c_str());
    DialogStart seen;
    {
        DialogWatch watch = answerOpenFile(&seen, "");
        chooseFile(mainWindow(), path, "All Files\0*.*\0", "Choose File A");
    }
    CloseHandle(other);
    EXPECT_EQ(seen.name, "one.txt");
    EXPECT_EQ(seen.folder, folder);
}

TEST_F(PathEntry, EachChooseButtonNamesItsFieldStartsAtItsPathAndFillsIt) {
    setFieldText(PathAId, at("one.txt"));
    setFieldText(PathBId, at("Plain"));
    const struct {
        int y; // where the button is
        const char* title;
        std::string pick;
        std::string startFolder, fieldA, fieldB;
    } cases[] = {
        {80, "Choose File A", at("two.txt"), folder, at("two.txt"), at("Plain")},
        {100, "Choose File B", at("three.txt"), at("Plain"), at("two.txt"), at("three.txt")},
        {100, "Choose File B", "", folder, at("two.txt"), at("three.txt")}, // cancelled
    };
    // Field B empty: its dialog opens where File A is, with no name in the box.
    const struct {
        std::string fieldA, startFolder;
    } empties[] = {{at("Plain\\x.txt"), at("Plain")}, {at("one.txt"), folder}};
    for (const auto& empty : empties) {
        setFieldText(PathAId, empty.fieldA);
        setFieldText(PathBId, "");
        DialogStart seen;
        {
            DialogWatch watch = answerOpenFile(&seen, "", "Choose File B");
            clickAt(460, 100);
            EXPECT_TRUE(watch.answered());
        }
        EXPECT_EQ(seen.folder, empty.startFolder) << empty.fieldA;
        EXPECT_EQ(seen.name, "");
        darkenPanel();
    }
    setFieldText(PathAId, at("one.txt"));
    setFieldText(PathBId, at("Plain"));
    for (const auto& choice : cases) {
        DialogStart seen;
        {
            DialogWatch watch = answerOpenFile(&seen, choice.pick, choice.title);
            clickAt(460, choice.y);
            EXPECT_TRUE(watch.answered()) << choice.title;
        }
        EXPECT_EQ(seen.folder, choice.startFolder);
        EXPECT_EQ(fieldText(PathAId), choice.fieldA) << choice.pick;
        EXPECT_EQ(fieldText(PathBId), choice.fieldB) << choice.pick;
        darkenPanel();
    }
}

// The folder browser of the Choose button, answered as answerFolderBrowser does.
void chooseFolderWithTheButton(const std::string& pick, std::string* title) {
    DialogWatch watch = answerFolderBrowser(pick, title);
    clickAt(460, 80);
    EXPECT_TRUE(watch.answered());
    darkenPanel();
}

TEST_F(PathEntry, TheFolderModesChooseAFolderIntoFieldA) {
    useMode(DirectoryMode);
    setFieldText(PathAId, "kept");
    std::string title;
    chooseFolderWithTheButton(at("Backup.2006"), &title);
    EXPECT_EQ(title, "Directory to look in:");
    EXPECT_EQ(fieldText(PathAId), at("Backup.2006"));
    useMode(QuickDirMode);
    chooseFolderWithTheButton("", &title);
    EXPECT_EQ(fieldText(PathAId), at("Backup.2006")) << "a cancelled browser changes nothing";
}

// The folder the process works in, as the open-file dialog would leave it.
std::string currentFolder() {
    char folder[TextSize] = {};
    GetCurrentDirectoryA(TextSize, folder);
    return folder;
}

std::wstring wide(const std::string& text) {
    return std::filesystem::path(text).wstring();
}

// Hands `commandLine` to the window as start-up does; a message box shown instead of a job is
// answered, and its text returned ("" when there was none).
std::string openCommandLine(const std::wstring& commandLine) {
    std::string refusal;
    DialogWatch box("#32770", "Pairmark.exe", [&refusal](HWND dialog) {
        refusal = messageBoxText(dialog);
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    openFromCommandLine(mainWindow(), commandLine.c_str());
    return box.answered() ? refusal : "";
}

// A pair of identical files `pair\a` and `pair\b` in the scratch folder, and a pair by the same
// names in "Plain" that are far from alike: a relative path that follows the current folder
// names the wrong pair.
void writePairs(const std::string& folder) {
    std::filesystem::create_directories(folder + "\\pair");
    std::filesystem::create_directories(folder + "\\Plain\\pair");
    writeFile(folder + "\\pair\\a", "the same bytes in both");
    writeFile(folder + "\\pair\\b", "the same bytes in both");
    writeFile(folder + "\\Plain\\pair\\a", "one thing written here");
    writeFile(folder + "\\Plain\\pair\\b", "and another there, longer than it");
}

// "Pairmark.exe pair" from the scratch folder lists its twins by their full paths; the open-file
// dialog then leaves the current folder where it was, and a drill-down on the row compares the
// very files the search found alike.
TEST_F(PathEntry, ARelativePathNamesItsFilesAfterADialogAndInADrillDown) {
    writePairs(folder);
    SetCurrentDirectoryA(folder.c_str());
    ASSERT_EQ(openCommandLine(L"Pairmark.exe pair"), "");
    ASSERT_TRUE(waitForJobEnd());
    EXPECT_EQ(fieldText(PathAId), at("pair"));
    std::vector<ListRow> rows = listRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(std::set<std::string>({rows[0][0], rows[0][1]}),
              std::set<std::string>({at("pair\\a"), at("pair\\b")}));
    EXPECT_EQ(rows[0][2], "100");
    useMode(FileMode);
    char path[TextSize] = {};
    strcpy(path, at("Plain\\pair\\a").c_str());
    DialogStart seen;
    {
        DialogWatch watch = answerOpenFile(&seen, at("Plain\\pair\\a"));
        EXPECT_EQ(chooseFile(mainWindow(), path, "All Files\0*.*\0", "Choose File A"), 1);
        EXPECT_TRUE(watch.answered());
    }
    EXPECT_EQ(currentFolder(), folder);
    ASSERT_EQ(openCommandLine(L"Pairmark.exe pair"), "");
    ASSERT_TRUE(waitForJobEnd());
    SetCurrentDirectoryA(at("Plain").c_str()); // as any dialog without OFN_NOCHANGEDIR would
    ASSERT_TRUE(compareRow(mainWindow(), 0));
    ASSERT_TRUE(waitForJobEnd());
    rows = listRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back()[2], "Same");
}

// However a folder is written (a quoted path ending in its backslash, which the command-line rule
// turns into a quote; forward slashes, as git difftool gives them; a relative path typed in the
// field), the field, the rows and Save's suggested name take it as the folder's full path, with
// one backslash before each name.
TEST_F(PathEntry, AFolderWrittenAnyWayIsTakenAsItsFullPath) {
    writePairs(folder);
    SetCurrentDirectoryA(folder.c_str());
    std::string forward = at("pair");
    std::replace(forward.begin(), forward.end(), '\\', '/');
    const struct {
        std::string given;
        bool typed; // into field A and Start, else on the command line
        std::string field;
    } cases[] = {
        {"\"" + at("pair\\") + "\"", false, at("pair\\")},
        {forward, false, at("pair")},
        {"pair", true, at("pair")},
        {".\\pair\\..\\pair\\", true, at("pair\\")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        std::vector<ListRow> rows;
        if (c.typed) {
            rows = runThroughWindow(DirectoryMode, c.given);
        } else {
            ASSERT_EQ(openCommandLine(L"Pairmark.exe " + wide(c.given)), "");
            ASSERT_TRUE(waitForJobEnd());
            rows = listRows();
        }
        EXPECT_EQ(fieldText(PathAId), c.field);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(std::set<std::string>({rows[0][0], rows[0][1]}),
                  std::set<std::string>({at("pair\\a"), at("pair\\b")}));
        char name[TextSize];
        suggestSaveName(name);
        EXPECT_STREQ(name, "Pairmark twins of pair.csv");
    }
}

} // namespace
