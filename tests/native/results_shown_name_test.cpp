// A path as a twin row of several folders shows it: its name first, then where it lies from the
// folder it came from.
#include <gtest/gtest.h>

#include <string>

#include "results/shown_name.h"

namespace {

TEST(ShownNames, NameFirstThenItsPlaceFromTheFolderItCameFrom) {
    // Folders as JobRequest::folders holds them: one after another, each ending in its zero.
    const std::string folders = std::string("C:\\Photos") + '\0' + "D:\\Backup\\" + '\0' +
                                "C:\\Photos\\2019" + '\0' + "E:\\" + '\0';
    struct Case {
        const char* path;
        std::string shown;
    } cases[] = {
        {"C:\\Photos\\a.jpg", "a.jpg \xE2\x80\x94 Photos"},
        {"C:\\Photos\\trip\\b.jpg", "b.jpg \xE2\x80\x94 Photos\\trip"},
        {"c:\\photos\\trip\\b.jpg", "b.jpg \xE2\x80\x94 Photos\\trip"}, // either case
        {"C:\\Photos\\2019\\c.jpg", "c.jpg \xE2\x80\x94 2019"},         // the innermost folder
        {"D:\\Backup\\x\\y\\d.jpg", "d.jpg \xE2\x80\x94 Backup\\x\\y"},
        {"E:\\e.jpg", "e.jpg \xE2\x80\x94 E:\\"}, // a drive's root
        {"E:\\sub\\f.jpg", "f.jpg \xE2\x80\x94 E:\\sub"},
        {"C:\\PhotosOld\\g.jpg", "C:\\PhotosOld\\g.jpg"}, // in no folder: whole
    };
    for (const Case& test : cases) {
        char text[32768];
        shownFileName(test.path, folders.c_str(), 4, text);
        EXPECT_EQ(text, test.shown) << test.path;
    }
}

} // namespace
