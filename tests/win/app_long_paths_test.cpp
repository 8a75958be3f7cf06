// Long paths in the UTF-8 code page: within Windows' 260 characters a non-Latin path can take
// 780 bytes, and every way such a path reaches the fields or a job keeps it whole. A test program
// of its own, because under Wine only the first folder browser of a process takes a selection.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>

#include "panel_support.h"
#include "window_runs.h"

#include "app/state.h"
#include "app/window_state_win.h"

namespace {

std::string utf8(const std::wstring& wide) {
    int size = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string text(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, text.data(), size, nullptr, nullptr);
    text.pop_back(); // the terminator
    return text;
}

std::wstring wide(const std::string& text) {
    int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring made(size_t(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, made.data(), size);
    made.pop_back();
    return made;
}

std::string fieldText(int id) {
    return windowText(GetDlgItem(mainWindow(), id));
}

class LongPaths : public testing::Test {
  protected:
    void SetUp() override {
        settlePanel();
        useMode(DirectoryMode);
        setFieldText(PathAId, "kept");
    }
    void TearDown() override {
        useMode(FileMode);
        restoreMainWindow();
    }
    // Folders of `letter` nested inside the scratch folder until the path is `length` characters
    // long, made through the wide call so that the names on disk are the ones meant (and each at
    // most 80 letters: Linux under Wine takes 255 bytes for one name); the path in UTF-8.
    std::string makeDeepFolder(wchar_t letter, size_t length) {
        std::wstring path = wide(folder);
        while (path.size() + 1 < length) {
            path += L"\\" + std::wstring(std::min<size_t>(80, length - path.size() - 1), letter);
            EXPECT_TRUE(CreateDirectoryW(path.c_str(), nullptr)) << utf8(path);
        }
        return utf8(path);
    }

    std::string folder = scratchFolder("long-paths");
};

TEST_F(LongPaths, AFolderChosenWithALongGreekNameComesWhole) {
    // 180 Greek letters take 360 bytes: the ANSI conversion cut the choice at 260 bytes.
    std::string chosen = makeDeepFolder(L'\u03B1', 220);
    ASSERT_GT(chosen.size(), size_t(MAX_PATH));
    std::string title;
    {
        DialogWatch watch = answerFolderBrowser(chosen, &title);
        clickAt(460, 80);
        EXPECT_TRUE(watch.answered());
    }
    darkenPanel();
    EXPECT_EQ(fieldText(PathAId), chosen);
}

TEST_F(LongPaths, ADroppedNameComesWholeOrTheUserIsToldItIsTooLong) {
    std::string deep = makeDeepFolder(L'\u6F22', 250);
    dropPaths(std::vector<std::wstring>{wide(deep)});
    EXPECT_EQ(fieldText(PathAId), deep);

    // Within the drop's own room (TextSize UTF-16 units) but not a text's: 11,000 CJK letters
    // take 33,000 bytes.
    setFieldText(PathAId, "kept");
    std::string message;
    {
        DialogWatch watch("#32770", "Pairmark", [&](HWND box) {
            message = messageBoxText(box);
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        });
        dropPaths(std::vector<std::wstring>{wide(folder) + L"\\" + std::wstring(11000, L'\u6F22')});
        EXPECT_TRUE(watch.answered()) << "a name that does not fit was dropped without a word";
    }
    EXPECT_EQ(message.rfind("Path too long", 0), 0u) << message;
    EXPECT_EQ(fieldText(PathAId), "kept");
}

TEST_F(LongPaths, JobsTakeTheWholePath) {
    std::string deep = makeDeepFolder(L'\u6F22', 250); // room left for a short file name
    ASSERT_GT(deep.size(), 600u); // more than the texts of the first design held
    writeFile(deep + "\\a", "twin bytes");
    writeFile(deep + "\\b", "twin bytes");
    EXPECT_EQ(runThroughWindow(FileMode, deep + "\\a", deep + "\\b").back(),
              (ListRow{"End", "", "Same"}));
    EXPECT_EQ(runThroughWindow(DirectoryMode, deep),
              (std::vector<ListRow>{{deep + "\\a", deep + "\\b", "100"},
                                    {"End", "2 files, 20 bytes searched; 1 twins found",
                                     "2 files in 1 set of copies; 10 bytes in extra copies"}}));
}

} // namespace
