// The console companion as a user runs it: the built program, its rows on standard output, its
// reason on standard error and its exit status.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "compare/files.h"
#include "fixtures.h"

namespace {

// What one run left behind, so a test can check the exit status and both streams together.
struct Outcome {
    // As the tests below expect it: 0 for equal files or no twins, 1 for a difference or for twins
    // found, 2 for trouble.
    int status;
    std::string out, err;
};

// Runs the companion with `arguments` (each quoted here) and collects what it wrote.
Outcome runCompanion(const ScratchFolder& folder, const std::vector<std::string>& arguments) {
    std::string command = "\"" + std::string(PAIRMARK_CLI) + "\"";
    // The quotes keep a path with spaces in one argument. Nothing inside is escaped, so an
    // argument must hold no double quote.
    for (const std::string& argument : arguments) command += " \"" + argument + "\"";
    command += " > \"" + folder / "out.txt" + "\" 2> \"" + folder / "err.txt" + "\"";
#ifdef _WIN32
    command = "\"" + command + "\""; // cmd strips the outer quotes and keeps the inner ones
    int status = std::system(command.c_str());
#else
    // On POSIX, std::system returns a wait status, not the exit code: an exit with 1 typically
    // arrives as 256, and WEXITSTATUS turns it back into 1.
    int status = WEXITSTATUS(std::system(command.c_str()));
#endif
    Outcome outcome = {status, readFile(folder / "out.txt"), readFile(folder / "err.txt")};
    // Every carriage return goes, not just those before a newline, so no expected text may contain
    // one.
    for (std::string* text : {&outcome.out, &outcome.err}) // Windows consoles end lines in CRLF
        std::erase(*text, '\r');
    return outcome;
}

// True when the only newline is the last character. The empty check matters: for "" both find and
// size() - 1 give npos, which would compare equal.
bool oneLine(const std::string& text) {
    return !text.empty() && text.find('\n') == text.size() - 1;
}

class CompanionTest : public testing::Test {
  protected:
    ScratchFolder folder{"companion"};
    // Kept apart from the folder that receives out.txt and err.txt, so a twins search doesn't meet
    // the captured output.
    ScratchFolder files{"companion-files"};
};

TEST_F(CompanionTest, ComparesTwoFiles) {
    writeFile(files / "a", "same\\bytes");
    writeFile(files / "b", "same\\bytes");
    // The literal is split because a hex escape takes every hex digit after it, and the "b" of
    // "bytes" would join \x1b.
    writeFile(files / "c", "s\tm\\\x1b"
                           "bytes\r");
    writeFile(files / "shorter", "same");
    struct Case {
        std::string b;
        int status;
        std::string out;
    };
    // "a" has 10 bytes and "c" 11. They differ at 1, 3 and 4, so 7 of 11 match, which rounds down
    // to 63%. "shorter" matches 4 of 10.
    const Case cases[] = {
        {files / "b", 0, "Start\t\tFiles are the same size\nEnd\t\tSame\n"},
        {files / "c", 1,
         "Start\t\tFiles are not the same size\n"
         "1\t1\tFile A is \"a\", File B is 09h\n"
         "3\t2\tFile A is \"e\\\\\", File B is \"\\\\\\x1B\"\n"
         "End\t\tFiles have 63% in common\n"},
        {files / "shorter", 1,
         "Start\t\tFiles are not the same size\nEnd\t\tFiles have 40% in common\n"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.b);
        Outcome outcome = runCompanion(folder, {"compare", files / "a", row.b});
        EXPECT_EQ(outcome.status, row.status);
        EXPECT_EQ(outcome.out, row.out);
        EXPECT_EQ(outcome.err, "");
    }
}

TEST_F(CompanionTest, TroubleGivesStatus2AndOneLineOfReason) {
    writeFile(files / "full", "bytes");
    writeFile(files / "empty", "");
    struct Case {
        std::vector<std::string> arguments;
        std::string out, reasonNames;
    };
    // Every row needs at least two arguments, since the trace reads both. With two missing files
    // the reason must hold the first path, a comma and the start of the second.
    const Case cases[] = {
        {{"compare", files / "full", files / "missing"},
         "End\t\tError opening file B\n",
         files / "missing"},
        {{"compare", files / "missing", files / "gone"},
         "End\t\tError opening files A and B\n",
         files / "missing, " + files.path},
        {{"compare", files / "empty", files / "full"}, "End\t\tFault\n", files / "empty"},
        {{"twins", files / "missing"}, "End\tError listing folder\t\n", files / "missing"},
        {{"twins", "--quick", files / "full"}, "End\tError listing folder\t\n", files / "full"},
        {{"compare", files / "full"}, "", "Usage"},
        {{"sort", files.path}, "", "Usage"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.arguments[0] + " " + row.arguments[1]);
        Outcome outcome = runCompanion(folder, row.arguments);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, row.out);
        EXPECT_NE(outcome.err.find(row.reasonNames), std::string::npos) << outcome.err;
        // The usage text may take several lines; any other reason must fit on one.
        EXPECT_TRUE(row.reasonNames == "Usage" || oneLine(outcome.err)) << outcome.err;
    }
}

TEST_F(CompanionTest, FindsTwinsInAFolder) {
    writeFile(files / "one", "twin bytes");
    writeFile(files / "two", "twin bytes");
    writeFile(files / "three", "twin bytes, longer");
    std::vector<std::string> twins;
    // The expected row names the pair in the order listedFiles gives. "three" shares at most 10 of
    // its 18 bytes and must not appear.
    for (const std::string& name : listedFiles(files.path))
        if (name != "three") twins.push_back(files / name);
    for (const char* mode : {"--quick", ""}) {
        SCOPED_TRACE(mode);
        std::vector<std::string> arguments = {"twins", files.path};
        // The option goes between "twins" and the folder. The empty mode adds nothing, as it would
        // otherwise reach the program as an empty argument.
        if (*mode) arguments.insert(arguments.begin() + 1, mode);
        Outcome outcome = runCompanion(folder, arguments);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, twins[0] + "\t" + twins[1] + "\t100\nEnd\t1 twins found\t\n");
        EXPECT_EQ(outcome.err, "");
    }
    // With "two" gone, only "one" and "three" remain, which also shows that this pair doesn't
    // count as twins.
    std::remove((files / "two").c_str());
    Outcome outcome = runCompanion(folder, {"twins", files.path});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "End\t0 twins found\t\n");
}

TEST_F(CompanionTest, HelpSaysHowToUseIt) {
    Outcome outcome = runCompanion(folder, {"--help"});
    EXPECT_EQ(outcome.status, 0);
    for (const char* topic :
         {"compare FILE_A FILE_B", "twins [--quick] FOLDER", "\\xNN", "Ctrl+C", "Exit"})
        EXPECT_NE(outcome.out.find(topic), std::string::npos) << topic;
}

} // namespace
