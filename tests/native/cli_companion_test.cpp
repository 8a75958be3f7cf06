// The console companion as a user runs it: the built program, its rows on standard output, its
// reason on standard error and its exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

#include "files/files.h"
#include "fixtures.h"

namespace {

struct Outcome {
    int status;
    std::string out, err;
};

#ifdef _WIN32
// A file the started program inherits as its standard output or error.
HANDLE inheritedFile(const std::string& path) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Starts the program itself rather than through cmd, so that a start that fails says the
// system's reason (cmd under Wine only exits with 9009 now and then); the status, or -1 with the
// reason in standard error's file.
int runCommand(std::string command, const std::string& outPath, const std::string& errPath,
               const std::string& workingFolder) {
    STARTUPINFOA start = {};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = inheritedFile(outPath);
    start.hStdError = inheritedFile(errPath);
    PROCESS_INFORMATION started = {};
    bool ran =
        start.hStdOutput != INVALID_HANDLE_VALUE && start.hStdError != INVALID_HANDLE_VALUE &&
        CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       workingFolder.empty() ? nullptr : workingFolder.c_str(), &start, &started);
    DWORD status = DWORD(-1), reason = GetLastError();
    if (ran) {
        WaitForSingleObject(started.hProcess, INFINITE);
        GetExitCodeProcess(started.hProcess, &status);
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
    }
    for (HANDLE file : {start.hStdOutput, start.hStdError})
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (!ran)
        std::ofstream(errPath) << "the companion did not start: system error " << reason << '\n';
    return int(status);
}
#else
int runCommand(std::string command, const std::string& outPath, const std::string& errPath,
               const std::string& workingFolder) {
    if (!workingFolder.empty()) command = "cd \"" + workingFolder + "\" && " + command;
    command += " > \"" + outPath + "\" 2> \"" + errPath + "\"";
    return WEXITSTATUS(std::system(command.c_str()));
}
#endif

// Runs the companion with `arguments` (each quoted here), in `workingFolder` unless it is empty,
// and collects what it wrote.
Outcome runCompanion(const ScratchFolder& folder, const std::vector<std::string>& arguments,
                     const std::string& workingFolder = "") {
    std::string command = "\"" + std::string(PAIRMARK_CLI) + "\"";
    for (const std::string& argument : arguments) command += " \"" + argument + "\"";
    int status = runCommand(command, folder / "out.txt", folder / "err.txt", workingFolder);
    Outcome outcome = {status, readFile(folder / "out.txt"), readFile(folder / "err.txt")};
    for (std::string* text : {&outcome.out, &outcome.err}) // Windows consoles end lines in CRLF
        std::erase(*text, '\r');
    return outcome;
}

// A path as the companion's cells show it: each backslash doubled (Windows' separators too).
std::string shown(const std::string& path) {
    std::string text;
    for (char byte : path) text += byte == '\\' ? std::string("\\\\") : std::string(1, byte);
    return text;
}

// The lines of `text` in order, each without its line end, but the last line (the closing row)
// apart: the search lists pairs in the file layer's order, which the tests do not fix.
std::vector<std::string> sortedRows(const std::string& text, const char* lineEnd = "\n") {
    std::vector<std::string> rows;
    for (size_t at = 0, end; (end = text.find(lineEnd, at)) != std::string::npos;
         at = end + std::strlen(lineEnd))
        rows.push_back(text.substr(at, end - at));
    if (rows.size() > 1) std::sort(rows.begin(), rows.end() - 1);
    return rows;
}

bool oneLine(const std::string& text) {
    return !text.empty() && text.find('\n') == text.size() - 1;
}

class CompanionTest : public testing::Test {
  protected:
    ScratchFolder folder{"companion"};
    ScratchFolder files{"companion-files"};
};

TEST_F(CompanionTest, ComparesTwoFiles) {
    writeFile(files / "a", "same\\bytes");
    writeFile(files / "b", "same\\bytes");
    writeFile(files / "c", "s\tm\\\x1b"
                           "bytes\r");
    writeFile(files / "shorter", "same");
    // Past 4 GiB, sparse: the same first bytes, then holes that are never read.
    writeFile(files / "huge", "");
    std::filesystem::resize_file(files / "huge", (uint64_t(1) << 32) + 10);
    std::fstream(files / "huge", std::ios::in | std::ios::out | std::ios::binary) << "same\\bytes";
    struct Case {
        std::string b;
        int status;
        std::string out;
    };
    const Case cases[] = {
        {files / "b", 0, "Start\t\tFiles are the same size\nEnd\t\tSame\n"},
        {files / "c", 1,
         "Start\t\tFiles are not the same size: 10 and 11 bytes\n"
         "1\t1\tFile A is \"a\", File B is 09h\n"
         "3\t2\tFile A is 65 5C, File B is 5C 1B\n"
         "10\t1\tOnly in File B\n"
         "End\t\tFiles have 63% in common\n"},
        {files / "shorter", 1,
         "Start\t\tFiles are not the same size: 10 and 4 bytes\n"
         "4\t6\tOnly in File A\n"
         "End\t\tFiles have 40% in common\n"},
        {files / "huge", 1,
         "Start\t\tFiles are not the same size: 10 and 4,294,967,306 bytes\n"
         "10\t4294967296\tOnly in File B\n"
         "End\t\tFiles have 0% in common\n"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.b);
        Outcome outcome = runCompanion(folder, {"compare", files / "a", row.b});
        EXPECT_EQ(outcome.status, row.status);
        EXPECT_EQ(outcome.out, row.out);
        EXPECT_EQ(outcome.err, "");
    }
}

// A megabyte with one byte inserted, at the program's settings: the row of the byte with its
// place in both files, the share, and the status; then the folder search with the pair, and
// --moved refused with --sets, which lists identical files only.
TEST_F(CompanionTest, MovedBytesAlignTheFiles) {
    std::string bytes(1000000, '\0');
    uint32_t state = 7;
    for (char& byte : bytes) byte = char((state = state * 1103515245 + 12345) >> 16);
    writeFile(files / "a", bytes);
    writeFile(files / "b", bytes.substr(0, 400000) + "\x01" + bytes.substr(400000));
    Outcome outcome = runCompanion(folder, {"compare", "--moved", files / "a", files / "b"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "Start\t\tFiles are not the same size: 1,000,000 and 1,000,001 bytes\n"
                           "400000 / 400000\t0 / 1\tOnly in File B: 01h\n"
                           "End\t\tFiles have 99% shared content\n");
    outcome = runCompanion(folder, {"compare", "--moved", files / "a", files / "a"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "Start\t\tFiles are the same size\nEnd\t\tSame\n");
    outcome = runCompanion(folder, {"twins", "--moved", files.path});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.out.find("\t99\t\t100000"), std::string::npos) << outcome.out; // either order
    EXPECT_NE(outcome.out.find("searched; 1 twins found"), std::string::npos) << outcome.out;
    EXPECT_EQ(runCompanion(folder, {"twins", "--sets", "--moved", files.path}).status, 2);
}

TEST_F(CompanionTest, TroubleGivesStatus2AndOneLineOfReason) {
    writeFile(files / "full", "bytes");
    writeFile(files / "empty", "");
    struct Case {
        std::vector<std::string> arguments;
        std::string out, reasonNames;
    };
    const Case cases[] = {
        {{"compare", files / "full", files / "missing"},
         "End\t\tError opening file B\n",
         files / "missing"},
        {{"compare", files / "missing", files / "gone"},
         "End\t\tError opening files A and B\n",
         files / "missing, " + files.path},
        {{"compare", files / "empty", files / "full"}, "End\t\tFault\n", files / "empty"},
        {{"twins", files / "missing"}, "End\tError listing folder\t\t\t\n", files / "missing"},
        {{"twins", "--quick", files / "full"}, "End\tError listing folder\t\t\t\n", files / "full"},
        {{"compare", files / "full"}, "", "Usage"},
        {{"sort", files.path}, "", "Usage"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.arguments[0] + " " + row.arguments[1]);
        Outcome outcome = runCompanion(folder, row.arguments);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, row.out);
        EXPECT_NE(outcome.err.find(shown(row.reasonNames)), std::string::npos) << outcome.err;
        EXPECT_TRUE(row.reasonNames == "Usage" || oneLine(outcome.err)) << outcome.err;
    }
}

TEST_F(CompanionTest, FindsTwinsInAFolder) {
    writeFile(files / "one", "twin bytes");
    writeFile(files / "two", "twin bytes");
    writeFile(files / "three", "twin bytes, longer");
    std::vector<std::string> twins;
    for (const std::string& name : listedFiles(files.path))
        if (name != "three") twins.push_back(files / name);
    for (const char* mode : {"--quick", ""}) {
        SCOPED_TRACE(mode);
        std::vector<std::string> arguments = {"twins", files.path};
        if (*mode) arguments.insert(arguments.begin() + 1, mode);
        Outcome outcome = runCompanion(folder, arguments);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(
            outcome.out,
            shown(twins[0]) + "\t" + shown(twins[1]) +
                "\t100\t1\t10\nEnd\t3 files, 38 bytes searched; 1 twins found\t2 files in 1 set of "
                "copies; 10 bytes in extra copies\t\t\n");
        EXPECT_EQ(outcome.err, "");
    }
    std::remove((files / "two").c_str());
    Outcome outcome = runCompanion(folder, {"twins", files.path});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "End\t2 files, 28 bytes searched; 0 twins found\t\t\t\n");
}

// The cell as the file system names it: the companion doubles each backslash.
std::filesystem::path namedPath(const std::string& cell) {
    std::string path;
    for (size_t at = 0; at < cell.size(); ++at) path += cell[at], at += cell[at] == '\\';
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

// Names outside the Western code page list and open whole. On Windows the companion's manifest
// gives it the window program's UTF-8 code page; without it the ANSI calls saw a best-fit
// spelling ("a\xDF.txt", "??.txt") that opens nothing, or another file.
TEST_F(CompanionTest, NamesOutsideTheWesternCodePageAreListedAndOpened) {
    const std::u8string names[] = {u8"\u03b1\u03b2\u03b3.txt", u8"\u6f22\u5b57.txt"};
    for (const std::u8string& name : names)
        std::ofstream(std::filesystem::path(files.path) / name, std::ios::binary) << "twin bytes";
    Outcome outcome = runCompanion(folder, {"twins", files.path});
    EXPECT_EQ(outcome.status, 1) << outcome.out << outcome.err;
    std::vector<std::string> rows = sortedRows(outcome.out);
    ASSERT_EQ(rows.size(), 2u) << outcome.out;
    EXPECT_EQ(rows[1], "End\t2 files, 20 bytes searched; 1 twins found\t2 files in 1 set of "
                       "copies; 10 bytes in extra copies\t\t");
    std::set<std::u8string> shown;
    for (size_t at = 0, cell = 0; cell < 2; ++cell) {
        size_t tab = rows[0].find('\t', at);
        std::filesystem::path path = namedPath(rows[0].substr(at, tab - at));
        EXPECT_TRUE(std::filesystem::exists(path)) << rows[0];
        shown.insert(path.filename().u8string());
        at = tab + 1;
    }
    EXPECT_EQ(shown, std::set<std::u8string>(std::begin(names), std::end(names)));
}

// A file of the folder that cannot be compared has a row of its own, and the answer is trouble:
// here a symbolic link that names itself, whose status the system refuses (ELOOP).
TEST_F(CompanionTest, AFileOfTheFolderThatCannotBeComparedIsTrouble) {
    std::error_code refused;
    std::filesystem::create_symlink("loop", files / "loop", refused);
    if (refused) GTEST_SKIP() << "no symbolic links here";
    writeFile(files / "a", "bytes");
    Outcome outcome = runCompanion(folder, {"twins", files.path});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(
        outcome.out,
        shown(files / "loop") +
            "\tError examining file\t\t\t\nEnd\t1 file, 5 bytes searched; 0 twins found\t\t\t\n");
    EXPECT_NE(outcome.err.find("1 file could not be compared"), std::string::npos) << outcome.err;
    EXPECT_TRUE(oneLine(outcome.err)) << outcome.err;
}

TEST_F(CompanionTest, HelpSaysHowToUseIt) {
    Outcome outcome = runCompanion(folder, {"--help"});
    EXPECT_EQ(outcome.status, 0);
    for (const char* topic :
         {"compare [--moved] [--csv] FILE_A FILE_B",
          "twins [--quick] [--recursive] [--threshold N] [--moved] [FILTERS]", "shared content",
          "--reference DIR", "--unique", "--keep RULE", "--json", "--min-size SIZE", "10K", "\\xNN",
          "byte 0x8D is \\x8D", "--csv", "byte-order mark", "hard links", "from 1 to 100",
          "never followed", "standard output", "Ctrl+C", "Exit"})
        EXPECT_NE(outcome.out.find(topic), std::string::npos) << topic;
}

// Asked for after a command or among its options, the usage is still an answer, not a wrong
// command line; after "--" the word is a name.
TEST_F(CompanionTest, HelpAnywhereAmongTheOptionsIsTheUsage) {
    const std::string usage = runCompanion(folder, {"--help"}).out;
    for (const std::vector<std::string>& line : {std::vector<std::string>{"twins", "--help"},
                                                 {"compare", "--help"},
                                                 {"twins", "--recursive", "--help", files.path},
                                                 {"compare", "--csv", "--help", "a", "b"}}) {
        SCOPED_TRACE(line[0] + " " + line[1]);
        Outcome outcome = runCompanion(folder, line);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, usage);
        EXPECT_EQ(outcome.err, "");
    }
    Outcome named = runCompanion(folder, {"twins", "--", "--help"}, folder.path);
    EXPECT_EQ(named.status, 2);
    EXPECT_EQ(named.out, "End\tError listing folder\t\t\t\n");
}

// However the folder is given (relative to the folder the companion starts in, with a separator
// at its end, which in quotes on Windows arrives as a quote, or with forward slashes on
// Windows), the rows name every file by its full path, with one separator between each name.
TEST_F(CompanionTest, RowsNameFilesByFullPathsWithSingleSeparators) {
    const std::string separator = PathSeparator;
    std::filesystem::create_directory(files / "sub");
    writeFile(files / "a", "twin");
    writeFile(files / "sub" + separator + "b", "twin");
    const std::filesystem::path whole(files.path);
    const std::string parent = whole.parent_path().string(), name = whole.filename().string();
    std::vector<std::pair<std::string, std::string>> givens = {
        {name, parent},
        {name + separator, parent},
        {"." + separator + name + separator + "." + separator, parent},
        {files.path + separator, ""},
    };
    if (separator == "\\") {
        std::string forward = files.path;
        std::replace(forward.begin(), forward.end(), '\\', '/');
        givens.push_back({forward, ""});
        givens.push_back({name + "/", parent});
    }
    const std::vector<std::string> expected = {
        shown(files / "a") + "\t" + shown(files / "sub" + separator + "b") + "\t100\t1\t4",
        "End\t2 files, 8 bytes searched; 1 twins found\t2 files in 1 set of copies; 4 bytes in "
        "extra copies\t\t"};
    for (const auto& [given, workingFolder] : givens) {
        SCOPED_TRACE(given);
        Outcome outcome = runCompanion(folder, {"twins", "--recursive", given}, workingFolder);
        EXPECT_EQ(outcome.status, 1) << outcome.err;
        std::vector<std::string> rows = sortedRows(outcome.out);
        if (rows.size() == 2 && rows[0].find(shown(files / "a")) != 0) { // the other way round
            size_t tab = rows[0].find('\t'), second = rows[0].find('\t', tab + 1);
            rows[0] = rows[0].substr(tab + 1, second - tab - 1) + "\t" + rows[0].substr(0, tab) +
                      rows[0].substr(second);
        }
        EXPECT_EQ(rows, expected) << outcome.out;
    }
}

TEST_F(CompanionTest, DetailsNamesEachFileByteAsItIs) {
    // 0x8D, 0x81 and 0x9D are the bytes the Western code page leaves undefined: a run holding
    // them is shown in hexadecimal, and a lone one the console must name as the byte, not as
    // those characters' UTF-8.
    writeFile(files / "a", "\x8D\x81\x9D\x01\\q-\x8D");
    writeFile(files / "b", "abcdef-X");
    Outcome outcome = runCompanion(folder, {"compare", files / "a", files / "b"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "Start\t\tFiles are the same size\n"
                           "0\t6\tFile A is 8D 81 9D 01 5C 71, File B is 61 62 63 64 65 66\n"
                           "7\t1\tFile A is \"\\x8D\", File B is \"X\"\n"
                           "End\t\tFiles have 12% in common\n");
}

TEST_F(CompanionTest, CsvGivesTheSameRowsQuoted) {
    writeFile(files / "a", "say, \"a\"");
    writeFile(files / "b", "say, \"b\"");
    Outcome outcome = runCompanion(folder, {"compare", "--csv", files / "a", files / "b"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "Position,Length,Details\n"
                           "Start,,Files are the same size\n"
                           "6,1,\"File A is \"\"a\"\", File B is \"\"b\"\"\"\n"
                           "End,,Files have 87% in common\n");
    // Every record ends in CR LF as RFC 4180 has it, on Windows too (no CR CR LF).
    std::string raw = readFile(folder / "out.txt");
    EXPECT_EQ(std::count(raw.begin(), raw.end(), '\n'), 4);
    EXPECT_EQ(std::count(raw.begin(), raw.end(), '\r'), 4);
    EXPECT_EQ(raw.find("\r\r"), std::string::npos);
    EXPECT_EQ(raw.substr(raw.size() - 2), "\r\n");
}

// The cells of one line of tab-separated output.
std::vector<std::string> cellsOf(const std::string& line) {
    std::vector<std::string> cells(1);
    for (char byte : line) {
        if (byte == '\t')
            cells.emplace_back();
        else
            cells.back().push_back(byte);
    }
    return cells;
}

// The pairs a twins search lists, each as its two paths in name order.
std::set<std::pair<std::string, std::string>> pairsOf(const std::string& out) {
    std::set<std::pair<std::string, std::string>> pairs;
    for (const std::string& row : sortedRows(out)) {
        std::vector<std::string> cells = cellsOf(row);
        if (cells[0] != "End")
            pairs.insert({std::min(cells[0], cells[1]), std::max(cells[0], cells[1])});
    }
    return pairs;
}

// A tree whose every file holds the same bytes, a hard link among them, and (where a test can
// make them: Wine only pretends to) a symbolic link to a file and one from deep inside back to
// the top, which must not be followed.
TEST_F(CompanionTest, RecursiveSearchTakesSubFoldersButNoLinkToAFolder) {
    const std::string sub = std::string("sub") + PathSeparator;
    const std::string deeper = sub + "deeper" + PathSeparator;
    std::filesystem::create_directories(files / (sub + "deeper"));
    std::vector<std::string> names = {"top", sub + "same", deeper + "file", sub + "hard"};
    for (size_t place = 0; place < 3; ++place) writeFile(files / names[place], "T");
    std::filesystem::create_hard_link(files / "top", files / (sub + "hard"));
    // Two names of one file, which are never twins.
    std::set<std::pair<std::string, std::string>> oneFile = {
        {shown(files / (sub + "hard")), shown(files / "top")}};
#ifndef _WIN32
    std::filesystem::create_directory_symlink("../..", files / (deeper + "loop"));
    std::filesystem::create_symlink("sub/same", files / "linkfile");
    names.push_back("linkfile");
    oneFile.insert({files / "linkfile", files / "sub/same"});
#endif
    std::set<std::pair<std::string, std::string>> expected;
    for (size_t a = 0; a < names.size(); ++a)
        for (size_t b = a + 1; b < names.size(); ++b) {
            std::string first = shown(files / names[a]), second = shown(files / names[b]);
            expected.insert({std::min(first, second), std::max(first, second)});
        }
    for (const auto& pair : oneFile) expected.erase(pair);

    Outcome outcome = runCompanion(folder, {"twins", "--recursive", files.path});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out.find("loop"), std::string::npos) << outcome.out;
    EXPECT_EQ(pairsOf(outcome.out), expected) << outcome.out;
    size_t rows = std::count(outcome.out.begin(), outcome.out.end(), '\n') - 1;
    EXPECT_NE(outcome.out.find("searched; " + std::to_string(rows) + " twins found\t"),
              std::string::npos);

    // Without --recursive, only the folder's own files, as before.
    outcome = runCompanion(folder, {"twins", files.path});
#ifdef _WIN32
    EXPECT_EQ(outcome.out, "End\t1 file, 1 byte searched; 0 twins found\t\t\t\n");
#else
    const std::set<std::pair<std::string, std::string>> topOnly = {
        {std::min(files / "top", files / "linkfile"), std::max(files / "top", files / "linkfile")}};
    EXPECT_EQ(pairsOf(outcome.out), topOnly) << outcome.out;
#endif
}

TEST_F(CompanionTest, ThresholdChoosesWhichPairsAreTwins) {
    const std::string base(100, 'a');
    writeFile(files / "base", base);
    writeFile(files / "copy", base);
    writeFile(files / "p95", std::string(95, 'a') + std::string(5, 'b'));
    writeFile(files / "p1", "a" + std::string(99, 'b'));
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> percents; // of the rows, in order of the pairs' names
    };
    // Pairs by name: base-copy 100, base-p95 95, copy-p95 95, base-p1 1, copy-p1 1, p1-p95 6.
    const Case cases[] = {
        {{}, {"100", "95", "95"}},
        {{"--threshold", "95"}, {"100", "95", "95"}},
        {{"--threshold", "100"}, {"100"}},
        {{"--threshold", "1"}, {"100", "95", "95", "1", "1", "6"}},
    };
    for (const Case& row : cases) {
        std::vector<std::string> arguments = {"twins"};
        arguments.insert(arguments.end(), row.options.begin(), row.options.end());
        arguments.push_back(files.path);
        SCOPED_TRACE(arguments.size() > 2 ? arguments[2] : "default");
        Outcome outcome = runCompanion(folder, arguments);
        EXPECT_EQ(outcome.status, 1);
        std::vector<std::string> percents;
        for (const std::string& line : sortedRows(outcome.out))
            if (line.rfind("End\t", 0) != 0) percents.push_back(cellsOf(line)[2]);
        std::sort(percents.begin(), percents.end());
        std::vector<std::string> expected = row.percents;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(percents, expected) << outcome.out;
        EXPECT_NE(outcome.out.find("searched; " + std::to_string(expected.size()) + " twins found"),
                  std::string::npos);
    }
    for (const char* refused : {"0", "101", "", "9x", "-5", " 5", "+5", "1000", "095x"}) {
        SCOPED_TRACE(refused);
        Outcome outcome = runCompanion(folder, {"twins", "--threshold", refused, files.path});
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_NE(outcome.err.find("Usage"), std::string::npos);
    }
    Outcome missing = runCompanion(folder, {"twins", files.path, "--threshold"});
    EXPECT_EQ(missing.status, 2);
}

void setStats(bool on) {
#ifdef _WIN32
    _putenv_s("PAIRMARK_STATS", on ? "1" : "");
#else
    on ? setenv("PAIRMARK_STATS", "1", 1) : unsetenv("PAIRMARK_STATS");
#endif
}

// Asked through PAIRMARK_STATS, the companion says on standard error how the search went, so
// that a benchmark can tell an indexed search from one that fell back to pairwise checks; the
// rows do not change.
TEST_F(CompanionTest, StatsSayHowTheSearchWent) {
    std::string bytes(2100, 'x');
    for (int file = 0; file < 200; ++file) { // every pair within 5% of each other in size
        for (size_t at = file % 97; at < bytes.size(); at += 97) bytes[at] = char('a' + file % 26);
        writeFile(files / ("f" + std::to_string(file)), bytes.substr(0, 2000 + file / 4));
    }
    writeFile(files / "lone", std::string(200000, 'l'));
    writeFile(files / "lone-near", std::string(199000, 'l'));
    ScratchFolder two{"companion-two"};
    writeFile(two / "lone", std::string(200000, 'l'));
    writeFile(two / "lone-near", std::string(199000, 'l'));
    // Versions of one file: few pairs for their bytes, but each pair would be read far.
    ScratchFolder versions{"companion-versions"};
    std::string start(250000, 's'), end(60000, 'e');
    for (int file = 0; file < 20; ++file) {
        for (size_t at = file; at < end.size(); at += 7) end[at] = char('a' + file);
        writeFile(versions / ("v" + std::to_string(file)),
                  start + end.substr(0, 50000 + 100 * file));
    }
    // Sizes that allow no pair at all: nothing is read, and nothing is short of memory.
    ScratchFolder apart{"companion-apart"};
    for (int file = 0; file < 5; ++file)
        writeFile(apart / ("a" + std::to_string(file)), std::string(1000 << (2 * file), 'a'));
    struct Case {
        std::vector<std::string> arguments;
        const char* told;
    };
    const Case cases[] = {
        {{"twins", files.path}, "stats: 202 files, indexed, pair counts in a table of "},
        {{"twins", "--threshold", "80", files.path},
         "stats: 202 files, not indexed (threshold below 90: pairwise checks), memory bound "},
        {{"twins", two.path}, "stats: 2 files, not indexed (few pairs, judged first), memory "},
        {{"twins", versions.path}, "stats: 20 files, indexed, "},
        {{"twins", apart.path},
         "stats: 5 files, nothing to pair (no file has a partner its size allows), memory "},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.told);
        setStats(false);
        Outcome plain = runCompanion(folder, row.arguments);
        setStats(true);
        Outcome told = runCompanion(folder, row.arguments);
        setStats(false);
        EXPECT_EQ(told.out, plain.out);
        EXPECT_EQ(plain.err, "");
        EXPECT_TRUE(oneLine(told.err)) << told.err;
        EXPECT_NE(told.err.find(row.told), std::string::npos) << told.err;
    }
}

#ifndef _WIN32
// Runs `command` in the shell with the companion as $0 ("$0" names it) and returns its status
// and standard error; standard output goes where the command sends it.
Outcome runShell(const ScratchFolder& folder, const std::string& command) {
    std::string line = "sh -c '" + command + " 2> \"" + folder / "err.txt" + "\"' \"" +
                       std::string(PAIRMARK_CLI) + "\"";
    int status = WEXITSTATUS(std::system(line.c_str()));
    return {status, "", readFile(folder / "err.txt")};
}

// Names hold any byte but "/" and NUL on POSIX, so each case is a real file.
TEST_F(CompanionTest, NoNameByteReachesTheTerminalRaw) {
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {
        {"a\\x0Ab", "a\\\\x0Ab"},      // the text of an escape is not the escape
        {"a\nb", "a\\x0Ab"},           // a real line break
        {"tab\there", "tab\\x09here"}, // would split the cells
        {"csi\x9B"
         "31m",
         "csi\\x9B31m"},                // the 8-bit escape introducer, alone
        {"esc\x1B[2J", "esc\\x1B[2J"},  // the 7-bit one
        {"c1\xC2\x8D", "c1\\xC2\\x8D"}, // a C1 control in UTF-8: the name's two bytes
        {"del\x7F", "del\\x7F"},
        {"cut\xC3(", "cut\\xC3("},          // a lead byte without its follower
        {"long\xC0\xAF", "long\\xC0\\xAF"}, // an overlong "/"
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"}, // well-formed: as it is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        ScratchFolder pair("companion-pair");
        writeFile(pair / "plain", "twin");
        writeFile(pair / c.name, "twin");
        std::vector<std::string> listed = listedFiles(pair.path);
        ASSERT_EQ(listed.size(), 2u);
        auto shownName = [&](const std::string& name) {
            return pair.path + "/" + (name == "plain" ? std::string("plain") : c.shown);
        };
        Outcome outcome = runCompanion(folder, {"twins", pair.path});
        EXPECT_EQ(
            outcome.out,
            shownName(listed[0]) + "\t" + shownName(listed[1]) +
                "\t100\t1\t4\nEnd\t2 files, 8 bytes searched; 1 twins found\t2 files in 1 set of "
                "copies; 4 bytes in extra copies\t\t\n");
        // The reason on standard error shows the user's path as a cell does.
        Outcome refused = runCompanion(folder, {"compare", pair / c.name, pair / "missing"});
        EXPECT_EQ(refused.err, "pairmark-cli: cannot open " + pair.path +
                                   "/missing: No such file or directory\n");
        refused = runCompanion(folder, {"twins", pair / c.name});
        EXPECT_EQ(refused.err, "pairmark-cli: cannot list the folder " + shownName(c.name) + "\n");
    }
}

TEST_F(CompanionTest, CsvQuotesTabsQuotesCommasAndLineBreaksInNames) {
    writeFile(files / "a\tb, \"c\"\nd", "twin");
    writeFile(files / "plain", "twin");
    std::vector<std::string> listed = listedFiles(files.path);
    ASSERT_EQ(listed.size(), 2u);
    auto field = [&](const std::string& name) {
        return name == "plain" ? files / name : "\"" + files.path + "/a\tb, \"\"c\"\"\nd\"";
    };
    Outcome outcome = runCompanion(folder, {"twins", "--csv", files.path});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "File A,File B,%,Set,Size\n" + field(listed[0]) + "," +
                               field(listed[1]) +
                               ",100,1,4\nEnd,\"2 files, 8 bytes searched; 1 twins found\",2 files "
                               "in 1 set of copies; 4 bytes "
                               "in extra copies,,\n");
}

// Sets of identical files against groups made here by reading every file whole: three sets of
// different sizes, a near copy that joins none, a file alone, and a sub-folder with --recursive.
TEST_F(CompanionTest, SetsListEveryGroupOfIdenticalFilesLargestFirst) {
    std::filesystem::create_directory(files / "sub");
    const std::string big(3000, 'B'), middle(2000, 'M'), small(10, 's');
    std::string near = big;
    near[2999] = 'x'; // 99% in common with the big ones: a twin, but in no set
    const std::vector<std::pair<std::string, std::string>> made = {
        {"big1", big},    {"small1", small}, {"mid1", middle},      {"big2", big},
        {"near", near},   {"small2", small}, {"sub/big3", big},     {"mid2", middle},
        {"alone", "one"}, {"big4", big},     {"sub/small3", small},
    };
    for (const auto& [name, bytes] : made) writeFile(files / name, bytes);
    for (bool recursive : {false, true}) {
        SCOPED_TRACE(recursive ? "--recursive" : "folder only");
        // The groups: every file, read back whole, keyed by its bytes; only groups of two or more.
        std::map<std::string, std::set<std::string>> byBytes;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(files.path))
            if (entry.is_regular_file() && (recursive || entry.path().parent_path() == files.path))
                byBytes[readFile(entry.path())].insert(entry.path());
        std::vector<std::pair<size_t, std::set<std::string>>> expected;
        for (const auto& [bytes, paths] : byBytes)
            if (paths.size() > 1) expected.push_back({bytes.size(), paths});
        std::sort(expected.begin(), expected.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });

        std::vector<std::string> arguments = {"twins", "--sets", files.path};
        if (recursive) arguments.insert(arguments.begin() + 2, "--recursive");
        Outcome outcome = runCompanion(folder, arguments);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err, "");
        std::vector<std::pair<size_t, std::set<std::string>>> printed(1);
        std::string lines = outcome.out;
        for (size_t at = 0, end; (end = lines.find('\n', at)) != std::string::npos; at = end + 1) {
            std::string line = lines.substr(at, end - at);
            if (line.empty()) {
                printed.emplace_back();
                continue;
            }
            printed.back().first = std::filesystem::file_size(line);
            printed.back().second.insert(line);
        }
        EXPECT_EQ(printed, expected) << outcome.out;

        // As CSV: the set, the file within it and the size on every path, one set number for
        // each group and one file number for each of its files.
        arguments.insert(arguments.begin() + 1, "--csv");
        outcome = runCompanion(folder, arguments);
        EXPECT_EQ(outcome.status, 1);
        ASSERT_EQ(outcome.out.rfind("Set,File,Size,Path\n", 0), 0u) << outcome.out;
        std::map<std::string, std::set<std::string>> bySet, byFile;
        for (const std::string& record : sortedRows(outcome.out.substr(19))) {
            size_t comma = record.find(','), second = record.find(',', comma + 1),
                   third = record.find(',', second + 1);
            std::string path = record.substr(third + 1);
            EXPECT_EQ(record.substr(second + 1, third - second - 1),
                      std::to_string(std::filesystem::file_size(path)));
            bySet[record.substr(0, comma)].insert(path);
            byFile[record.substr(0, second)].insert(path);
        }
        for (const auto& [file, paths] : byFile) // every file here has one name
            EXPECT_EQ(paths.size(), 1u) << file;
        std::set<std::set<std::string>> groups, expectedGroups;
        for (const auto& [set, paths] : bySet) groups.insert(paths);
        for (const auto& [size, paths] : expected) expectedGroups.insert(paths);
        EXPECT_EQ(groups, expectedGroups) << outcome.out;
    }
    // Sets are of identical files only: a threshold or the size rule makes a wrong line.
    EXPECT_EQ(runCompanion(folder, {"twins", "--sets", "--threshold", "90", files.path}).status, 2);
    EXPECT_EQ(runCompanion(folder, {"twins", "--sets", "--quick", files.path}).status, 2);
    Outcome none = runCompanion(folder, {"twins", "--sets", files / "sub"}); // each file alone
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "");
}

// A file under a hard link and a symbolic link beside a true copy is one copy of its set: --sets
// prints the set as its two files, the names of one file on one line with the link last, and the
// closing figures count files. As CSV, the names of one file share their file's number.
TEST_F(CompanionTest, SetsHoldEachFileOnceWithItsNamesTogether) {
#ifdef _WIN32
    GTEST_SKIP() << "links are made on the Linux side";
#endif
    writeFile(files / "real", "fourteen bytes");
    writeFile(files / "copy", "fourteen bytes");
    std::filesystem::create_hard_link(files / "real", files / "hard");
    std::filesystem::create_symlink(files / "real", files / "link1");
    Outcome outcome = runCompanion(folder, {"twins", "--sets", files.path});
    EXPECT_EQ(outcome.status, 1);
    std::set<std::string> lines;
    for (const std::string& line : sortedRows(outcome.out)) lines.insert(line);
    std::string hardFirst = files / "hard" + "\t" + files / "real" + "\t" + files / "link1";
    std::string realFirst = files / "real" + "\t" + files / "hard" + "\t" + files / "link1";
    EXPECT_EQ(lines.count(files / "copy"), 1u) << outcome.out;
    EXPECT_EQ(lines.count(hardFirst) + lines.count(realFirst), 1u) << outcome.out;
    EXPECT_EQ(lines.size(), 2u) << outcome.out;

    outcome = runCompanion(folder, {"twins", files.path});
    EXPECT_NE(outcome.out.find("\t2 files in 1 set of copies; 14 bytes in extra copies\t"),
              std::string::npos)
        << outcome.out;

    outcome = runCompanion(folder, {"twins", "--sets", "--csv", files.path});
    std::map<std::string, std::string> fileOf; // the set and file numbers of each name
    for (const std::string& record : sortedRows(outcome.out.substr(19))) {
        size_t second = record.find(',', record.find(',') + 1);
        fileOf[record.substr(record.find(',', second + 1) + 1)] = record.substr(0, second);
    }
    ASSERT_EQ(fileOf.size(), 4u) << outcome.out;
    EXPECT_EQ(fileOf[files / "real"], fileOf[files / "hard"]);
    EXPECT_EQ(fileOf[files / "real"], fileOf[files / "link1"]);
    EXPECT_NE(fileOf[files / "real"], fileOf[files / "copy"]);
}

// A tree deeper than a thousand characters is searched whole, on Windows past MAX_PATH too.
TEST_F(CompanionTest, ATreeDeeperThanAThousandCharactersIsSearchedWhole) {
    const std::string far = makeDeepFile(files.path, "far", "twin");
    writeFile(files / "one", "twin");
    Outcome outcome = runCompanion(folder, {"twins", "--recursive", files.path});
    removeDeepFile(files.path, far);
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    std::vector<std::string> rows = sortedRows(outcome.out);
    ASSERT_EQ(rows.size(), 2u) << outcome.out.substr(0, 300);
    const std::string a = shown(files / "one"), b = shown(far);
    EXPECT_TRUE(rows[0] == a + "\t" + b + "\t100\t1\t4" || rows[0] == b + "\t" + a + "\t100\t1\t4")
        << rows[0];
    EXPECT_EQ(rows[1], "End\t2 files, 8 bytes searched; 1 twins found\t2 files in 1 set of copies; "
                       "4 bytes in extra copies\t\t");
}

TEST_F(CompanionTest, AFailedWriteOfStandardOutputIsTrouble) {
    writeFile(files / "a", "first");
    writeFile(files / "b", "other");
    const std::string pair = " compare \"" + files / "a" + "\" \"" + files / "b" + "\"";
    const std::string commands[] = {
        "\"$0\"" + pair + " > /dev/full",
        "\"$0\"" + pair + " >&-", // no standard output at all
        "\"$0\" twins --csv \"" + files.path + "\" > /dev/full",
        "\"$0\" --help > /dev/full",
    };
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        Outcome outcome = runShell(folder, command);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.err.rfind("pairmark-cli: standard output: ", 0), 0u) << outcome.err;
        EXPECT_TRUE(oneLine(outcome.err)) << outcome.err;
    }
}

// The reason names the true cause, in the system's words where it has them: a FIFO or a device is
// no empty file, an empty path is no missing file, and a file the system refused says why.
TEST_F(CompanionTest, TroubleNamesItsTrueCause) {
    writeFile(files / "a", "first");
    writeFile(files / "b", "other");
    ASSERT_EQ(runShell(folder, "mkfifo \"" + files / "fifo" + "\"").status, 0);
    std::filesystem::permissions(files / "b", std::filesystem::perms::owner_read);
    std::string program = "\"$0\" compare ";
    // Root reads any file: the refusal needs the program run as an unprivileged user.
    std::string unprivileged =
        geteuid() == 0 ? "exec setpriv --reuid=65534 --regid=65534 --clear-groups " : "exec ";
    struct Case {
        std::string command, reason;
    };
    const Case cases[] = {
        {program + "/dev/zero \"" + files / "a" + "\"", "not a regular file: /dev/zero"},
        {program + "\"" + files / "a" + "\" /dev/urandom", "not a regular file: /dev/urandom"},
        {program + "\"" + files / "fifo" + "\" \"" + files / "a" + "\"",
         "not a regular file: " + files / "fifo"},
        {program + "\"\" \"" + files / "a" + "\"", "cannot open File A: the path is empty"},
        {unprivileged + program + "\"" + files / "a" + "\" \"" + files / "b" + "\"",
         "cannot open " + files / "b" + ": Permission denied"},
    };
    for (const Case& bad : cases) {
        SCOPED_TRACE(bad.command);
        Outcome outcome = runShell(folder, bad.command + " > /dev/null");
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.err, "pairmark-cli: " + bad.reason + "\n");
    }
}

TEST_F(CompanionTest, AWorkerThatCannotStartIsTrouble) {
    writeFile(files / "a", "first");
    writeFile(files / "b", "other");
    // A thread's stack is as large as the stack limit: 256 TiB cannot be mapped anywhere.
    if (runShell(folder, "ulimit -s 274877906944").status != 0)
        GTEST_SKIP() << "the stack limit cannot be raised here";
    Outcome outcome = runShell(folder, "ulimit -s 274877906944 && \"$0\" compare \"" + files / "a" +
                                           "\" \"" + files / "b" + "\" > /dev/null");
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err.rfind("pairmark-cli: not enough memory", 0), 0u) << outcome.err;
    EXPECT_TRUE(oneLine(outcome.err)) << outcome.err;
}
#endif

} // namespace

namespace {

// A JSON value as a small reader of RFC 8259 reads it back: enough to check the companion's
// document by what a parser makes of it, not by its spelling.
struct Json {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool truth = false;
    uint64_t number = 0; // the companion writes whole numbers only
    std::string text;    // a string in UTF-8, \udcNN surrogates as the byte NN
    std::vector<Json> items;
    std::map<std::string, Json> fields;
    const Json& operator[](const std::string& name) const { return fields.at(name); }
    const Json& operator[](size_t place) const { return items.at(place); }
};

struct JsonReader {
    const std::string& text;
    size_t at = 0;
    bool failed = false;
    void space() {
        while (at < text.size() && std::strchr(" \t\r\n", text[at])) ++at;
    }
    bool take(char c) {
        space();
        if (at < text.size() && text[at] == c) return ++at, true;
        return false;
    }
    bool word(const char* w) {
        space();
        if (text.compare(at, std::strlen(w), w) != 0) return false;
        at += std::strlen(w);
        return true;
    }
    void putUnit(std::string& out, uint32_t unit) {
        if (unit >= 0xDC80 && unit <= 0xDCFF) return out.push_back(char(unit - 0xDC00));
        if (unit < 0x80) return out.push_back(char(unit));
        if (unit < 0x800) {
            out.push_back(char(0xC0 | unit >> 6));
            return out.push_back(char(0x80 | (unit & 63)));
        }
        out.push_back(char(0xE0 | unit >> 12));
        out.push_back(char(0x80 | ((unit >> 6) & 63)));
        out.push_back(char(0x80 | (unit & 63)));
    }
    std::string string() {
        std::string out;
        if (!take('"')) return failed = true, out;
        while (at < text.size() && text[at] != '"') {
            unsigned char c = text[at++];
            if (c < 32) failed = true; // a raw control byte is no JSON
            if (c != '\\') {
                out.push_back(char(c));
                continue;
            }
            char escaped = text.at(at++);
            const char* simple = std::strchr("\"\\/bfnrt", escaped);
            if (escaped == 'u') {
                putUnit(out, uint32_t(std::stoul(text.substr(at, 4), nullptr, 16)));
                at += 4;
            } else if (simple) {
                out.push_back("\"\\/\b\f\n\r\t"[simple - "\"\\/bfnrt"]);
            } else {
                failed = true;
            }
        }
        if (!take('"')) failed = true;
        return out;
    }
    Json value() {
        Json json;
        space();
        if (at >= text.size()) return failed = true, json;
        if (text[at] == '"') {
            json.kind = Json::String;
            json.text = string();
        } else if (take('[')) {
            json.kind = Json::Array;
            if (!take(']')) {
                do json.items.push_back(value());
                while (!failed && take(','));
                if (!take(']')) failed = true;
            }
        } else if (take('{')) {
            json.kind = Json::Object;
            if (!take('}')) {
                do {
                    std::string name = string();
                    if (!take(':')) failed = true;
                    json.fields[name] = value();
                } while (!failed && take(','));
                if (!take('}')) failed = true;
            }
        } else if (word("true") || word("false")) {
            json.kind = Json::Bool;
            json.truth = text[at - 1] == 'e' && text[at - 2] == 'u';
        } else if (word("null")) {
        } else if (std::isdigit(static_cast<unsigned char>(text[at]))) {
            json.kind = Json::Number;
            size_t used = 0;
            json.number = std::stoull(text.substr(at), &used);
            at += used;
        } else {
            failed = true;
        }
        return json;
    }
};

// The whole document as one value; a test fails when it is no JSON or has text after it.
Json readJson(const std::string& text) {
    JsonReader reader{text};
    Json json = reader.value();
    reader.space();
    EXPECT_FALSE(reader.failed) << text;
    EXPECT_EQ(reader.at, text.size()) << text;
    return json;
}

} // namespace

// "Is my Downloads folder backed up?": with the backup as the reference, its copies are File A,
// a copy kept twice in the backup is no row of its own, and --unique lists what is only in
// Downloads, path and size, and counts it.
TEST_F(CompanionTest, AReferenceFolderAndTheFilesWithNoTwinInIt) {
    std::filesystem::create_directories(files / "backup" + PathSeparator + "old");
    std::filesystem::create_directory(files / "downloads");
    const std::string backup = files / "backup", downloads = files / "downloads";
    auto in = [](const std::string& folder, const std::string& name) {
        return folder + PathSeparator + name;
    };
    writeFile(in(backup, "photo.jpg"), "the photo's bytes");
    writeFile(in(backup, "old" + std::string(PathSeparator) + "photo.jpg"), "the photo's bytes");
    writeFile(in(downloads, "photo.jpg"), "the photo's bytes");
    writeFile(in(downloads, "report.pdf"), "only downloaded");

    Outcome twins =
        runCompanion(folder, {"twins", "--recursive", "--reference", backup, downloads});
    EXPECT_EQ(twins.status, 1);
    std::vector<std::string> rows = sortedRows(twins.out);
    ASSERT_EQ(rows.size(), 3u) << twins.out;
    for (size_t row = 0; row < 2; ++row) { // each backup copy with the downloaded one
        EXPECT_EQ(rows[row].rfind(shown(backup), 0), 0u) << rows[row];
        EXPECT_NE(rows[row].find("\t" + shown(in(downloads, "photo.jpg")) + "\t100\t1\t17"),
                  std::string::npos)
            << rows[row];
    }
    EXPECT_EQ(rows[2], "End\t4 files, 66 bytes searched; 2 twins found\t3 files in 1 set of "
                       "copies; 34 bytes in extra "
                       "copies\t\t");

    Outcome unique = runCompanion(
        folder, {"twins", "--recursive", "--unique", "--reference", backup, downloads});
    EXPECT_EQ(unique.status, 1);
    EXPECT_EQ(unique.out,
              shown(in(downloads, "report.pdf")) +
                  "\t15\nEnd\t1 file with no twin in the reference\t15 bytes in 1 file\n");
    writeFile(in(backup, "report.pdf"), "only downloaded");
    unique = runCompanion(folder, {"twins", "--unique", "--reference", backup, downloads});
    EXPECT_EQ(unique.status, 0); // backed up
    EXPECT_EQ(unique.out, "End\t0 files with no twin in the reference\t0 bytes in 0 files\n");

    for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{
             {"twins", "--unique", downloads},
             {"twins", "--within-reference", downloads},
             {"twins", "--unique", "--sets", "--reference", backup, downloads},
             {"twins", "--keep", "oldest", downloads},
             {"twins", "--sets", "--keep", "largest", downloads},
             {"twins", "--min-size", "10X", downloads},
             {"twins", "--min-size", "2K", "--max-size", "1K", downloads},
             {"twins", "--json", "--csv", downloads},
             {"twins", "--reference", backup}}) {
        Outcome outcome = runCompanion(folder, wrong);
        EXPECT_EQ(outcome.status, 2) << wrong[1];
        EXPECT_NE(outcome.err.find("Usage:"), std::string::npos) << wrong[1];
    }
}

// Each rule's copy is printed first in its set, whatever order the folders list the copies in;
// a tie (of write times above all) keeps the copy listed first, the first folder's.
TEST_F(CompanionTest, KeepPutsEachRulesCopyFirst) {
    const std::string a = files / "A", b = files / "BB", c = files / "CCC";
    const std::string short_ = a + PathSeparator + "s", middle = b + PathSeparator + "medium",
                      longest = c + PathSeparator + "the-longest-name";
    for (const std::string& folderPath : {a, b, c}) std::filesystem::create_directory(folderPath);
    for (const std::string& path : {short_, middle, longest}) writeFile(path, "one set");
    auto kept = [&](const std::string& rule, bool reference) {
        std::vector<std::string> arguments = {"twins", "--sets", "--keep", rule};
        if (reference) arguments.insert(arguments.end(), {"--reference", b});
        arguments.insert(arguments.end(), {a, c});
        if (!reference) arguments.push_back(b);
        Outcome outcome = runCompanion(folder, arguments);
        EXPECT_EQ(outcome.status, 1) << outcome.err;
        return outcome.out.substr(0, outcome.out.find('\n'));
    };
    auto setTimes = [&](int shortAge, int middleAge, int longestAge) {
        auto now = std::filesystem::file_time_type::clock::now();
        std::filesystem::last_write_time(short_, now - std::chrono::hours(shortAge));
        std::filesystem::last_write_time(middle, now - std::chrono::hours(middleAge));
        std::filesystem::last_write_time(longest, now - std::chrono::hours(longestAge));
    };
    struct Case {
        const char* rule;
        bool reference;
        std::string tied, apart; // the copy kept with equal times, and with A newest, CCC oldest
    } cases[] = {
        {"first", false, short_, short_},
        {"first", true, middle, middle}, // the reference is listed first
        {"reference", false, short_, short_},
        {"reference", true, middle, middle},
        {"oldest", false, short_, longest},
        {"newest", true, middle, short_},
        {"shortest", true, short_, short_},
        {"longest", false, longest, longest},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.rule) + (test.reference ? " with a reference" : ""));
        setTimes(5, 5, 5);
        EXPECT_EQ(kept(test.rule, test.reference), shown(test.tied));
        setTimes(1, 2, 3);
        EXPECT_EQ(kept(test.rule, test.reference), shown(test.apart));
    }
}

// --json is one document a parser reads back: the request, each row, the sets with their kept
// copy, and the closing figures the text rows show.
TEST_F(CompanionTest, JsonReadsBackAsTheRowsAndSets) {
    writeFile(files / "one", "twin \"bytes\"\\");
    writeFile(files / "two", "twin \"bytes\"\\");
    writeFile(files / "the longest name of them all", "twin \"bytes\"\\");
    writeFile(files / "small.txt", "x");
    Outcome outcome = runCompanion(
        folder, {"twins", "--json", "--keep", "longest", "--exclude", "*.txt", files.path});
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    Json json = readJson(outcome.out);
    EXPECT_EQ(json["command"].text, "twins");
    EXPECT_EQ(json["folders"][0].text, files.path);
    EXPECT_EQ(json["reference"].kind, Json::Null);
    EXPECT_EQ(json["keep"].text, "longest");
    ASSERT_EQ(json["rows"].items.size(), 3u);
    std::set<std::string> named;
    for (const Json& row : json["rows"].items) {
        EXPECT_EQ(row["percent"].number, 100u);
        EXPECT_EQ(row["set"].number, 1u);
        EXPECT_EQ(row["sizeA"].number, 13u);
        named.insert({row["fileA"].text, row["fileB"].text});
    }
    EXPECT_EQ(named, (std::set<std::string>{files / "one", files / "two",
                                            files / "the longest name of them all"}));
    ASSERT_EQ(json["sets"].items.size(), 1u);
    const Json& set = json["sets"][0];
    EXPECT_EQ(set["size"].number, 13u);
    ASSERT_EQ(set["files"].items.size(), 3u);
    EXPECT_EQ(set["files"][0]["names"][0].text,
              files / "the longest name of them all"); // the longest path
    EXPECT_TRUE(set["files"][0]["kept"].truth);
    EXPECT_FALSE(set["files"][1]["kept"].truth);
    const Json& closing = json["closing"];
    EXPECT_EQ(closing["state"].text, "End");
    EXPECT_EQ(closing["cells"][1].text, "3 files, 39 bytes searched; 3 twins found");
    EXPECT_EQ(closing["twins"].number, 3u);
    EXPECT_EQ(closing["filesInSets"].number, 3u);
    EXPECT_EQ(closing["sets"].number, 1u);
    EXPECT_EQ(closing["extraBytes"].number, 26u);
    EXPECT_EQ(closing["filesSearched"].number, 3u);
    EXPECT_EQ(closing["leftOut"].number, 1u);
    EXPECT_EQ(closing["cells"][2].text, "3 files in 1 set of copies; 26 bytes in extra copies; "
                                        "3 files searched; 1 left out by the filters");
#ifndef _WIN32
    // A name that is no UTF-8 comes back byte for byte through the surrogates.
    writeFile(files / "bad\xFF", "x");
    writeFile(files / "control\x01", "x");
    Json rows = readJson(runCompanion(folder, {"twins", "--json", "--unique", "--reference",
                                               files / "none", files.path})
                             .out);
    std::set<std::string> paths;
    for (const Json& row : rows["rows"].items) paths.insert(row["path"].text);
    EXPECT_EQ(paths.count(files / "bad\xFF"), 1u);
    EXPECT_EQ(paths.count(files / "control\x01"), 1u);
    EXPECT_EQ(rows["closing"]["uniqueFiles"].number, 6u);
#endif
}
