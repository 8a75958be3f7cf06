// The companion's JSON document; see json.h. Rows are written as they come, so that a search of
// millions of pairs holds none of them; the sets and the closing figures follow at the end.
#include "cli/json.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "cli/console.h"
#include "twins/search.h"

namespace {

// The writers below share this state, and nothing resets it, so a process can write one document.
// writeJsonHead leaves the outer object and its "rows" array open, the row writers add to that
// array, and writeJsonEnd closes both.
bool rowsBegun = false; // a row was written: the next one needs a comma
uint64_t twinRows = 0;
uint64_t uniqueFiles = 0, uniqueBytes = 0; // the files with no twin in the reference
std::string closingCells[3];

void appendUnit(std::string& text, uint32_t unit) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", unit);
    text += escaped;
}

std::string number(uint64_t value) {
    return std::to_string(value);
}

// A member of an object, its comma after it unless it is the last. Built by appending: GCC 12 at
// -O3 warns falsely of overlapping copies in "..." + std::string.
std::string field(const char* name, const std::string& value, bool last = false) {
    // Neither part is escaped here: `value` must already be JSON, from jsonString, number or a
    // literal such as null.
    std::string text = "\"";
    text.append(name).append("\":").append(value);
    if (!last) text.append(",");
    return text;
}

// An object of the members given, in order.
std::string object(std::initializer_list<std::string> members) {
    std::string text = "{";
    for (const std::string& member : members) text.append(member);
    // Each member brings its own comma, so the last one is dropped here. An empty string adds
    // nothing, which lets a caller leave a member out in place.
    if (text.back() == ',') text.pop_back();
    return text.append("}");
}

void writeRowText(const std::string& row) {
    // The comma goes before a row because no row knows whether it is the last, and JSON allows
    // none after the last.
    std::string text = rowsBegun ? ",\n" : "\n";
    writeOutput(text.append(row));
    rowsBegun = true;
}

// A size the engine wrote in decimal, where a file that could not be compared has its reason.
bool isDecimal(const char* text) {
    // Null or empty text counts as no size, so such a row is written with a reason.
    if (!text || !*text) return false;
    for (; *text; ++text)
        if (*text < '0' || *text > '9') return false;
    return true;
}

// Adds to `files` and `extraBytes` rather than setting them, so one pair of totals runs over all
// the sets. The set must hold at least one copy, or `copies - 1` would wrap; three copies of 1000
// bytes add 3 and 2000.
std::string jsonSet(const PrintedSet& set, uint64_t* files, uint64_t* extraBytes) {
    std::string list = "[";
    uint32_t copies = 0;
    for (const PrintedFile& file : set.files) {
        if (!isCopy(file)) continue;
        std::string names = "[";
        for (const std::string& name : file.names)
            names.append(names.size() > 1 ? "," : "").append(jsonString(name.c_str()));
        if (copies) list.append(",");
        // The first copy listed is the one marked kept, which relies on setsToPrint having put the
        // copy that stays first.
        list.append(object(
            {field("names", names.append("]")), field("kept", copies == 0 ? "true" : "false")}));
        ++copies;
    }
    *files += copies;
    *extraBytes += (copies - 1) * set.size;
    return object({field("set", number(set.number)), field("size", number(set.size)),
                   field("files", list.append("]"))});
}

} // namespace

// `text` must not be null. Each turn of the loop consumes one byte or one whole character.
std::string jsonString(const char* text) {
    std::string json = "\"";
    for (const unsigned char* at = reinterpret_cast<const unsigned char*>(text); *at;) {
        uint32_t length = characterLength(at);
        if (length == 0) {
            appendUnit(json, 0xDC00u + *at++);
        } else if (*at == '"' || *at == '\\') {
            json += '\\';
            json += char(*at++);
        } else if (*at < 32 || *at == 127) {
            appendUnit(json, *at++);
        } else if (at[0] == 0xC2 && at[1] <= 0x9F) { // a C1 control
            appendUnit(json, at[1]);
            at += 2;
        } else {
            json.append(reinterpret_cast<const char*>(at), length);
            at += length;
        }
    }
    return json + "\"";
}

void writeJsonHead(const JobRequest& request, bool unique) {
    std::string folders = "[";
    for (uint32_t place = 0; place < request.folderCount; ++place)
        folders.append(place ? "," : "").append(jsonString(folderAt(request, place)));
    // An index outside the folder list means no reference was given, and is written as null.
    std::string reference = request.reference < request.folderCount
                                ? jsonString(folderAt(request, request.reference))
                                : "null";
    std::string head = object({field("command", unique ? "\"unique\"" : "\"twins\""),
                               field("folders", folders.append("]")), field("reference", reference),
                               field("threshold", number(request.threshold)),
                               field("quick", request.mode == QuickDirMode ? "true" : "false"),
                               field("recursive", request.subfolders ? "true" : "false"),
                               field("keep", jsonString(keepRuleWord(consoleJob.keep)))});
    // Takes off the closing brace that object added; writeJsonEnd writes it at the very end.
    head.pop_back(); // the object goes on with its rows
    writeOutput(head.append(",\n\"rows\":["));
}

void writeJsonTwinRow(const TwinRow& row) {
    ++twinRows;
    writeRowText(
        object({field("fileA", jsonString(row.fileA)), field("fileB", jsonString(row.fileB)),
                field("percent", number(row.percent)),
                field("set", row.copySet ? number(row.copySet) : "null"),
                field("sizeA", number(row.sizeA)), field("sizeB", number(row.sizeB))}));
}

void writeJsonRow(const char* first, const char* second, const char* third, bool closing) {
    if (closing) {
        // Copied into strings, as the cells are needed again only in writeJsonEnd.
        closingCells[0] = first ? first : "";
        closingCells[1] = second ? second : "";
        closingCells[2] = third ? third : "";
        return;
    }
    // With --unique a row's second cell is either a size or a reason, and only its digits tell
    // which. A size goes out unquoted, as a JSON number, and counts towards the closing figures.
    if (consoleJob.unique && isDecimal(second)) {
        ++uniqueFiles;
        uniqueBytes += std::strtoull(second, nullptr, 10);
        writeRowText(object({field("path", jsonString(first)), field("size", second)}));
        return;
    }
    writeRowText(object({field("path", jsonString(first ? first : "")),
                         field("reason", jsonString(second ? second : ""))}));
}

void writeJsonEnd() {
    std::string sets = "[";
    uint64_t files = 0, extraBytes = 0;
    std::vector<const PrintedSet*> printed = setsToPrint();
    // Must run before the closing object is built, since jsonSet fills the totals that object
    // reports.
    for (const PrintedSet* set : printed)
        sets.append(sets.size() > 1 ? ",\n" : "\n").append(jsonSet(*set, &files, &extraBytes));
    const SearchStats& stats = lastSearchStats();
    std::string cells = "[";
    for (const std::string& cell : closingCells)
        cells.append(cells.size() > 1 ? "," : "").append(jsonString(cell.c_str()));
    // The two unique figures become empty strings without --unique, and object then leaves them
    // out.
    std::string closing =
        object({field("state", jsonString(closingCells[0].c_str())),
                field("cells", cells.append("]")), field("twins", number(twinRows)),
                field("uncompared", number(consoleJob.control.uncompared)),
                field("filesSearched", number(stats.filesMet - stats.leftOut)),
                field("leftOut", number(stats.leftOut)), field("filesInSets", number(files)),
                field("sets", number(printed.size())), field("extraBytes", number(extraBytes)),
                consoleJob.unique ? field("uniqueFiles", number(uniqueFiles)) : "",
                consoleJob.unique ? field("uniqueBytes", number(uniqueBytes)) : ""});
    // The first bracket ends the "rows" array and the last brace the object, both opened by
    // writeJsonHead.
    std::string end = "\n],\n\"sets\":";
    writeOutput(end.append(sets).append("\n],\n\"closing\":").append(closing).append("\n}\n"));
}
