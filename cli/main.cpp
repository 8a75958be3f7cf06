// pairmark-cli, the console companion: the engine's file comparison or folder search run from
// the command line, its rows on standard output and an exit status as cmp gives it.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#define isatty _isatty
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>

#include "base/name_mask.h"
#include "cli/console.h"
#include "cli/json.h"
#include "compare/engine.h"
#include "compare/run_row.h"
#include "base/percent.h"
#include "base/progress.h"
#include "files/files.h"
#include "twins/moved.h"
#include "twins/search.h"
#include "base/text.h"

namespace {

const char usage[] = R"(Usage: pairmark-cli compare [--moved] [--csv] FILE_A FILE_B
       pairmark-cli twins [--quick] [--recursive] [--threshold N] [--moved] [FILTERS]
                          [--reference DIR [--within-reference]] [--csv | --json]
                          FOLDER...
       pairmark-cli twins --sets [--recursive] [FILTERS] [--reference DIR]
                          [--keep RULE] [--csv] FOLDER...
       pairmark-cli twins --unique --reference DIR [--quick] [--recursive]
                          [--threshold N] [--moved] [FILTERS] [--csv | --json] FOLDER...
       pairmark-cli --help
FILTERS: [--include GLOB]... [--exclude GLOB]... [--min-size SIZE]
         [--max-size SIZE]

compare  Compares two files byte by byte and lists every run of differing bytes:
         a "Start" row (with both sizes when they differ), one row per run
         (Position, Length, Details: the first bytes of each file, at most 20),
         when the sizes differ a row for the bytes only the longer file has
         (Position the shorter size, Details "Only in File B" or "...File A"),
         and a closing row with "Same" or how much of the two files is in common
         ("Files have 90% in common").
  --moved        Allows moved bytes: the files are aligned, so that bytes inserted,
                 deleted or changed leave the rest shared wherever it moved to.
                 A row per stretch that differs between shared runs, with its
                 place in both files (Position and Length "A / B"; Details "Only
                 in File A", "Only in File B" or "Changed" with the first bytes),
                 and the closing row "Files have 99% shared content": the bytes
                 of the larger file in runs of 32 bytes or more that the other
                 holds in the same order, every byte compared.
twins    Compares every pair of non-empty files in FOLDER and lists each pair with
         at least 95% in common (File A, File B, %, Set, Size), then what was
         searched and the number of twins found ("12 files, 4.1 MB searched; 3
         twins found"). Several FOLDERs are searched as one: every pair of files
         across all of them; a folder named twice, or inside another named
         (with --recursive), is searched once. A file's path is FOLDER made
         full (joined to the current folder), a separator ("/" on Linux, "\"
         on Windows; none more after a FOLDER that ends in one) and its name.
         Two names of one file (hard links, or a symbolic link and the file it
         names) are one file, never twins.
         Files that are byte for byte the same form a set of copies: Set numbers
         the sets as they first appear (empty for near twins), and Size gives the
         files' sizes in bytes ("1000 / 1040" when they differ). The closing row's
         third cell counts them: "5 files in 2 sets of copies; 3.1 MB in extra
         copies" (what every copy but one takes; 1 MB is 1,000,000 bytes).
         It counts files, not names: a symbolic link counts as none.
  --quick        Only files of equal size can be twins; pairs of unequal size
                 are not read at all.
  --recursive    Also the files of every sub-folder, named by their path from
                 FOLDER (sub/file). A symbolic link or junction to a folder is
                 never followed, so no loop can form; a symbolic link to a file
                 is taken as that file (on Windows, which lists such a link
                 without a size, it is passed over as empty).
  --threshold N  Pairs with at least N% in common are twins: N is a whole number
                 from 1 to 100, 95 when not given (as in Pairmark's window).
  --moved        Pairs whose shared content (as compare --moved counts it)
                 reaches the threshold are twins, with that share as %; every
                 pair with that much in common is among them.
  --reference DIR  DIR is searched too, as the reference (a backup, say): its
                 files come first, so a pair with one of them has it as File A
                 and a set's first listed copy is one of them where it has one;
                 pairs of two of its files are not listed.
  --within-reference  Lists the pairs of two reference files too.
  --unique       With --reference: instead of twins, every file of the other
                 FOLDERs that has no twin (at the threshold) in DIR, one a line:
                 its path, a tab, its size in bytes; then a closing row with
                 how many and what they take. "Is everything here backed up?":
                 exit status 0 when every file has its twin in DIR, 1 when
                 some have none. Empty files take no part.
  --include GLOB Only files whose name matches GLOB ("*.jpg"); may be given
                 again, and GLOB may hold several masks separated by ";". "*"
                 is any run of characters, "?" one; letters match in either
                 case. A GLOB with a "/" (or "\") is matched against the path
                 below its FOLDER ("raw/*.cr2").
  --exclude GLOB Leaves out every file, and every sub-folder (never entered),
                 whose name matches GLOB (".git", "*.tmp"); it wins over
                 --include.
  --min-size SIZE, --max-size SIZE  Only files of at least, and at most, SIZE
                 bytes as listed: 123, 10K, 5M, 1G, 2T (units of 1,000, as the
                 rows show sizes) or 10KiB, 5MiB, 1GiB (of 1,024). A file the
                 filters leave out is never opened; with a filter, the closing
                 row adds "1,203 files searched; 88 left out by the filters".
  --sets         Only the sets of identical files, as fdupes and jdupes print
                 them: one file a line, a blank line between sets, the sets of
                 the largest files first, each set's copy that stays first
                 (by --keep; the first listed one unless told).
                 A file's several names (hard links, symbolic links to it) are
                 on its one line, separated by tabs, a name that is no link
                 first; a symbolic link is never a copy of its own. With --csv,
                 a record per name: Set, File (numbered within its set), Size
                 (bytes), Path. A file that cannot be compared is named on
                 standard error.
  --keep RULE    Which copy of each set stays (with --sets or --json): first
                 (the first listed, the default), reference (the first in the
                 reference folder), oldest or newest (by last write time),
                 shortest or longest (by path). A tie keeps the copy listed
                 first, so the answer depends only on the listing order (the
                 reference first, then the FOLDERs in the order given). The
                 copy that stays is always a file, never a symbolic link.
  --json         One JSON document instead of rows (see README.md): "folders",
                 "reference", "rows" (each twin row, file that could not be
                 compared, or file with no twin), "sets" (with each file's
                 names and which copy is "kept") and "closing" (its cells and
                 the figures as numbers).
  --             Ends the options, for a FOLDER or FILE_A whose name starts "--".
  --help         This text, on standard output, wherever it stands before "--"
                 (pairmark-cli twins --help, compare --help too).

Output   One row a line, its three cells separated by tabs, with the texts that
         Pairmark's result list shows, except that nothing in a cell can drive
         the terminal or be misread: every byte that is a control character (C0,
         DEL, or C1 in UTF-8 form) or is not part of well-formed UTF-8 is written
         as \xNN (two upper-case hexadecimal digits), and a backslash as \\, in
         every cell. In a name, \xNN is a byte of the name (C1 U+008D is \xC2\x8D);
         in Details it is the byte of the file (byte 0x8D is \x8D, 0x09 in a run
         of bytes is \x09).
--csv    The same rows as CSV (RFC 4180, records ending in CR LF, UTF-8), after
         a header line ("Position,Length,Details" or "File A,File B,%,Set,Size"). The
         cells are escaped as above, except that tabs and line breaks stay and
         the cell is quoted instead. No byte-order mark is written, so that a
         script reading the output gets the header as its first bytes; a
         spreadsheet wants one to read names outside ASCII (Pairmark's "Save
         results" writes it): add it when saving, for example
         (printf '\357\273\277'; pairmark-cli twins --csv FOLDER) > twins.csv
Progress On a terminal, standard error shows the percentage done, the bytes
         compared (in twins: read, then the files judged) of the total, the
         rate, the time left once it can be told and, in twins, the file in hand.
Ctrl+C   Ends the run as Pairmark's Abort does: the rows found so far stay, the
         closing row reads "Aborted", and the exit status is 2. A second Ctrl+C
         ends the program at once.
Exit     0  the files are the same, or the search found no twins;
         1  the files differ, or twins were found;
         2  trouble: a file cannot be opened or read (its size included), a file
            is empty, a file of the folder cannot be compared or, with
            --recursive, a sub-folder cannot be listed (its row says why, and
            the search lists everything else), the folder cannot be listed, not
            enough memory (or a thread cannot be started), standard output
            cannot be written, the run was interrupted, or the command line is
            wrong. A one-line reason goes to standard
            error, its path escaped as a cell; on a wrong command line, this text.
Sizes    compare takes files of any size; positions past 4 GiB are shown in full.
)";

enum ExitStatus { Alike = 0, Differ = 1, Trouble = 2 };

// The subject is the user's path, escaped as a cell: a name may hold any byte. The detail is
// the system's reason, when it gave one.
int trouble(const char* reason, const char* subject = "", const std::string& detail = "") {
    std::fprintf(stderr, "pairmark-cli: %s%s%s%s\n", reason,
                 escapedCell(subject, NameCell, false).c_str(), detail.empty() ? "" : ": ",
                 escapedCell(detail.c_str(), NameCell, false).c_str());
    return Trouble;
}

// Ctrl+C does what the Abort command does: the request first, so that the job, once it sees
// Stopping, also sees why.
void onInterrupt(int) {
    std::signal(SIGINT, SIG_DFL); // a second Ctrl+C ends the program at once
    requestStop(consoleJob.control);
}

void showProgress(bool withName, std::chrono::steady_clock::time_point began) {
    std::lock_guard<std::mutex> hold(consoleJob.terminal);
    wipeProgressLine();
    char figures[ProgressFiguresSize], percent[8];
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - began);
    formatProgressFigures({consoleJob.control.bytesDone, consoleJob.control.bytesTotal,
                           consoleJob.control.filesDone, consoleJob.control.filesTotal},
                          uint64_t(elapsed.count()), figures);
    std::snprintf(percent, sizeof percent, "%3u%% ",
                  std::min(consoleJob.control.progressPercent.load(), 99u));
    std::string line = std::string(percent) + figures;
    // The worker may be writing the name meanwhile; a torn name shows for 100 ms at most.
    if (withName)
        line +=
            (figures[0] ? "  " : "") + escapedCell(consoleJob.control.currentName, NameCell, false);
    // Within the width the wipe covers, so that the line never wraps.
    std::fputs(line.substr(0, 79).c_str(), stderr);
    consoleJob.progressLineVisible = true;
}

// Runs `entry` on a thread of its own, while this one shows progress on a terminal; false, with
// the system's reason given, when the thread cannot be started (no memory for its stack, or no
// process left under the user's limit).
bool runEngine(uint32_t (*entry)(const Job&), bool withName, uint32_t* result) {
    std::mutex doneLock;
    std::condition_variable doneSignal;
    bool done = false;
    std::thread worker;
    try {
        worker = std::thread([&] {
            *result = entry({&consoleJob.request, &consoleJob.control, &consoleHost});
            std::lock_guard<std::mutex> hold(doneLock);
            done = true;
            doneSignal.notify_one();
        });
    } catch (const std::system_error& failure) {
        std::string reason = "not enough memory to start the comparison (";
        trouble((reason + failure.code().message() + ")").c_str());
        return false;
    }
    std::unique_lock<std::mutex> waiting(doneLock);
    const auto began = std::chrono::steady_clock::now();
    while (!doneSignal.wait_for(waiting, std::chrono::milliseconds(100), [&] { return done; }))
        if (consoleJob.showingProgress) showProgress(withName, began);
    waiting.unlock();
    worker.join();
    std::lock_guard<std::mutex> hold(consoleJob.terminal);
    wipeProgressLine();
    return true;
}

bool hasComparableSize(const char* path) {
    uint64_t size = 0;
    FileHandle file = fileLayer.openForReading(path, nullptr);
    if (!file) return false;
    bool sized = fileLayer.fileSize(file, &size);
    fileLayer.closeFile(file);
    return sized && comparableSize(size);
}

// Why one side did not open: an empty path and one too long for the program's texts (left
// empty by takePath) say so; anything else in the system's words.
std::string openFailure(const char* given, const char* taken, int side) {
    if (given[0] == '\0') return "the path is empty";
    if (taken[0] == '\0') return "the path is too long";
    return consoleJob.control.unopened[side];
}

// Names the file or files that did not open, as the closing row does, with the reasons.
int openTrouble(const char* fileA, const char* fileB) {
    bool failedA = consoleJob.control.unopened[0][0] || !consoleJob.request.pathA[0];
    bool failedB = consoleJob.control.unopened[1][0] || !consoleJob.request.pathB[0];
    std::string reasonA = openFailure(fileA, consoleJob.request.pathA, 0);
    std::string reasonB = openFailure(fileB, consoleJob.request.pathB, 1);
    if (failedA && failedB)
        return trouble("cannot open either file: ", (std::string(fileA) + ", " + fileB).c_str(),
                       reasonA == reasonB ? reasonA : reasonA + "; " + reasonB);
    if (failedA) return trouble("cannot open ", fileA[0] ? fileA : "File A", reasonA);
    return trouble("cannot open ", fileB[0] ? fileB : "File B", reasonB);
}

// A FIFO or a device has no size to compare, which is not the same as an empty file.
int faultTrouble(const char* fileA, const char* fileB) {
    const char* path = hasComparableSize(consoleJob.request.pathA) ? fileB : fileA;
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored))
        return trouble("not a regular file: ", path);
    return trouble("file is empty: ", path);
}

int compareStatus(uint32_t percent, const char* fileA, const char* fileB) {
    if (consoleJob.memoryRefused) return trouble("not enough memory");
    switch (consoleJob.endState) {
    case OpenError: return openTrouble(fileA, fileB);
    case Fault: return faultTrouble(fileA, fileB);
    case ReadError:
        return trouble("a read failed or came back short, a size could not be told, or a file "
                       "changed size while it was compared");
    default: break;
    }
    if (consoleJob.aborted) return trouble("interrupted");
    return percent == 100 ? Alike : Differ;
}

int searchStatus(uint32_t twins, const char* folder, bool recursive) {
    recursive = recursive || consoleJob.request.folderCount > 1; // a folder too may go unlisted
    if (consoleJob.memoryRefused) return trouble("not enough memory");
    if (twins == FolderNotListed) return trouble("cannot list the folder ", folder);
    if (consoleJob.aborted) return trouble("interrupted");
    if (uint32_t left =
            consoleJob.control.uncompared) { // each has its row; the answer is not whole
        char count[12];
        formatDecimal(left, count);
        const char* what = !recursive  ? (left == 1 ? " file could not be compared"
                                                    : " files could not be compared")
                           : left == 1 ? " file could not be compared, or sub-folder listed"
                                       : " files could not be compared, or sub-folders listed";
        return trouble(count, what);
    }
    return twins == 0 ? Alike : Differ;
}

// With PAIRMARK_STATS in the environment, how the search went, on standard error: a benchmark
// can tell an indexed search from one that fell back to pairwise checks. The rows are the same.
void writeSearchStats() {
    if (!std::getenv("PAIRMARK_STATS")) return;
    const SearchStats& stats = lastSearchStats();
    static const char* const routes[] = {
        "not searched",
        "indexed",
        "not indexed (few pairs, judged first)",
        "not indexed (threshold below 90: pairwise checks)",
        "not indexed (too little memory for the index: pairwise checks)",
        "nothing to pair",
        "nothing to pair (no file has a partner its size allows)"};
    char files[24], counts[24], bound[24];
    formatDecimal(stats.files, files);
    formatDecimal(stats.countsBytes >> 10, counts);
    formatDecimal(stats.memoryBound >> 20, bound);
    std::fprintf(stderr, "pairmark-cli: stats: %s files, %s", files, routes[stats.route]);
    if (stats.route == Indexed)
        std::fprintf(stderr, ", pair counts in a table of %s KiB%s", counts,
                     stats.tableFilled ? " (filled: counts stopped ruling pairs out)" : "");
    std::fprintf(stderr, ", memory bound %s MiB\n", bound);
    if (!consoleJob.request.movedBytes) return;
    const MovedStats& moved = lastMovedStats();
    char chunks[24], average[24], met[24], candidates[24];
    formatDecimal(moved.chunks, chunks);
    formatDecimal(moved.averageChunk, average);
    formatDecimal(moved.pairsMet, met);
    formatDecimal(moved.candidates, candidates);
    std::fprintf(stderr,
                 "pairmark-cli: stats: %s chunks of %s bytes on average, %s pairs share one, %s "
                 "aligned%s\n",
                 chunks, average, met, candidates, moved.dropped ? " (room ran out)" : "");
}

// The path made full, so that every row names its file wherever the row is pasted. A path whose
// full form does not fit a text is left empty, which opens and lists nothing. The reasons given
// afterwards test the engine's own copies of the paths for the same cause.
void takePath(const char* path, char* text) {
    char given[TextSize];
    text[0] = '\0';
    if (!joinTexts(given, path, "")) return;
    mendQuotedFolder(given);
    makeFullPath(given, text);
}

// Whether the user asked for the usage: "--help" anywhere among the options (after "--" it is a
// name).
bool helpAsked(int argc, char** argv) {
    for (int at = 1; at < argc && std::strcmp(argv[at], "--") != 0; ++at)
        if (std::strcmp(argv[at], "--help") == 0) return true;
    return false;
}

struct CommandLine {
    bool compare;   // compare FILE_A FILE_B, else twins FOLDER...
    bool quick;     // twins --quick
    bool recursive; // twins --recursive
    bool csv;       // --csv
    bool json;      // twins --json
    bool sets;      // twins --sets
    bool moved;     // --moved: shared content rather than bytes in common
    bool thresholdGiven;
    uint32_t threshold;    // twins --threshold N, DefaultThreshold unless given
    const char* reference; // twins --reference DIR, or null
    bool withinReference;  // twins --within-reference
    bool unique;           // twins --unique
    bool keepGiven;
    KeepRule keep;       // twins --keep RULE
    std::string include; // every --include GLOB, separated by ";"
    std::string exclude; // every --exclude GLOB
    uint64_t leastSize;  // --min-size SIZE
    uint64_t mostSize;   // --max-size SIZE; 0: no bound
    std::vector<const char*> operands;
};

// Adds a --include or --exclude mask to those given before it.
void addMask(std::string& masks, const char* mask) {
    masks.append(masks.empty() ? "" : ";").append(mask);
}

// The folder options that take a value; false when the option is none of them or its value
// is wrong.
bool readValueOption(const char* option, const char* value, CommandLine* line) {
    if (std::strcmp(option, "--threshold") == 0) {
        line->thresholdGiven = true;
        return readThreshold(value, &line->threshold);
    }
    if (std::strcmp(option, "--reference") == 0) return (line->reference = value)[0] != '\0';
    if (std::strcmp(option, "--keep") == 0) {
        line->keepGiven = true;
        return readKeepRule(value, &line->keep);
    }
    if (std::strcmp(option, "--include") == 0 || std::strcmp(option, "--exclude") == 0) {
        addMask(option[2] == 'i' ? line->include : line->exclude, value);
        return anyMask(value);
    }
    if (std::strcmp(option, "--min-size") == 0) return readSize(value, &line->leastSize);
    if (std::strcmp(option, "--max-size") == 0)
        return readSize(value, &line->mostSize) && line->mostSize > 0;
    return false;
}

// Whether the options go together: sets are of identical files, so a threshold, the size rule or
// moved bytes would say nothing more; the files with no twin need a reference and list no pairs;
// a reference's rules are the plain search's, not moved bytes'; the rule of the copy that stays
// orders sets; JSON holds rows and sets both.
bool optionsAgree(const CommandLine& line) {
    if (line.sets && (line.quick || line.thresholdGiven || line.moved)) return false;
    if ((line.unique || line.withinReference) && !line.reference) return false;
    if (line.moved && line.reference) return false;
    if (line.unique && (line.withinReference || line.sets || line.keepGiven)) return false;
    if (line.keepGiven && !line.sets && !line.json) return false;
    if (line.json && (line.csv || line.sets)) return false;
    return !line.mostSize || line.leastSize <= line.mostSize;
}

// The command word, then its options in any order, then its operands ("--" ends the options,
// for a name that begins with "-"); false when the line is not one the usage shows.
bool readCommandLine(int argc, char** argv, CommandLine* line) {
    if (argc < 2) return false;
    line->compare = std::strcmp(argv[1], "compare") == 0;
    if (!line->compare && std::strcmp(argv[1], "twins") != 0) return false;
    line->threshold = DefaultThreshold;
    int at = 2;
    for (; at < argc && argv[at][0] == '-' && argv[at][1] == '-'; ++at) {
        const char* option = argv[at];
        bool folderOption = !line->compare;
        if (std::strcmp(option, "--") == 0) {
            ++at;
            break;
        } else if (std::strcmp(option, "--csv") == 0) {
            line->csv = true;
        } else if (std::strcmp(option, "--moved") == 0) {
            line->moved = true;
        } else if (folderOption && std::strcmp(option, "--quick") == 0) {
            line->quick = true;
        } else if (folderOption && std::strcmp(option, "--recursive") == 0) {
            line->recursive = true;
        } else if (folderOption && std::strcmp(option, "--sets") == 0) {
            line->sets = true;
        } else if (folderOption && std::strcmp(option, "--json") == 0) {
            line->json = true;
        } else if (folderOption && std::strcmp(option, "--within-reference") == 0) {
            line->withinReference = true;
        } else if (folderOption && std::strcmp(option, "--unique") == 0) {
            line->unique = true;
        } else if (!folderOption || at + 1 == argc || !readValueOption(option, argv[++at], line)) {
            return false;
        }
    }
    if (!optionsAgree(*line)) return false;
    if (line->sets) line->threshold = 100;
    int operands = argc - at;
    if (line->compare ? operands != 2 : operands < 1 || operands > int(MostFolders) - 1)
        return false;
    line->operands.assign(argv + at, argv + argc);
    return true;
}

// The folders of a twins line into the request, each made full (one too long for a text is
// left empty, which lists nothing); false when together they do not fit.
bool takeFolders(const CommandLine& line, JobRequest& request) {
    char full[TextSize];
    for (const char* folder : line.operands) {
        takePath(folder, full);
        if (!addFolder(request, full)) return false;
    }
    if (line.reference) {
        takePath(line.reference, full);
        request.reference = request.folderCount;
        if (!addFolder(request, full)) return false;
    }
    copyText(folderAt(request, 0), request.pathA);
    return true;
}

// A failed write or flush of standard output outweighs what the job found: its rows are lost.
int outputTrouble() {
    std::fprintf(stderr, "pairmark-cli: standard output: %s\n",
                 std::strerror(consoleJob.outputError));
    return Trouble;
}

} // namespace

int main(int argc, char** argv) {
    if (helpAsked(argc, argv)) {
        writeOutput(usage);
        flushOutput();
        return consoleJob.outputError != 0 ? outputTrouble() : Alike;
    }
    CommandLine line = {};
    if (!readCommandLine(argc, argv, &line)) {
        std::fputs(usage, stderr);
        return Trouble;
    }
    JobRequest& request = consoleJob.request;
    request.mode = line.compare ? FileMode : line.quick ? QuickDirMode : DirectoryMode;
    request.reference = NoReference;
    if (!line.compare && !takeFolders(line, request))
        return trouble("the folders' paths are too long together");
    request.withinReference = line.withinReference;
    request.uniqueOnly = line.unique;
    copyText(line.include.c_str(), request.include);
    copyText(line.exclude.c_str(), request.exclude);
    request.leastSize = line.leastSize;
    request.mostSize = line.mostSize;
    consoleJob.thirdCell = line.compare ? DetailsCell : NameCell;
    consoleJob.columns = uint32_t(modeColumns(request.mode).count);
    consoleJob.sets = line.sets;
    consoleJob.csv = line.csv;
    consoleJob.json = line.json;
    consoleJob.unique = line.unique;
    consoleJob.keep = line.keep;
#ifdef _WIN32
    // CSV ends its records in CR LF itself; a text-mode stream would make each CR LF CR CR LF.
    if (line.csv) _setmode(_fileno(stdout), _O_BINARY);
#endif
    consoleJob.showingProgress = isatty(2);
    if (line.csv && line.sets)
        writeOutput("Set,File,Size,Path\r\n"); // a record per name of a set, not the rows
    else if (line.csv && line.unique)
        writeOutput("Path,Size\r\n");
    else if (line.csv)
        writeCsvHeader(request.mode);
    if (line.compare) takePath(line.operands[0], request.pathA);
    if (line.compare) takePath(line.operands[1], request.pathB);
    request.threshold = line.threshold;
    request.subfolders = line.recursive;
    request.movedBytes = line.moved;
    if (line.json) writeJsonHead(request, line.unique);
    prepareJob(consoleJob.control);
    std::signal(SIGINT, onInterrupt);
    uint32_t result = 0;
    if (!runEngine(entryFor(request), !line.compare, &result)) return Trouble;
    flushOutput();
    if (!line.compare) writeSearchStats();
    if (consoleJob.outputError != 0) return outputTrouble();
    return line.compare ? compareStatus(result, line.operands[0], line.operands[1])
                        : searchStatus(result, line.operands[0], line.recursive);
}
