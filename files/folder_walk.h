// Listing a folder, or a folder and its sub-folders, as one sequence of entries whose names are
// relative to the folder: the file layer's listings, walked depth first.
#pragma once

#include "files/files.h"

// `folder` and the separator that names its entries follow, into `prefix` (a text): none is added
// to a folder that already ends in one (a drive's root, "dir/"), so no path has two. False when
// it does not fit.
bool folderPrefix(char* prefix, const char* folder);

// Called with each entry, its name relative to the folder walked ("name", or
// "sub" PathSeparator "name" when sub-folders are taken); false stops the walk.
using VisitEntry = bool (*)(const FolderEntry& entry, void* context);

enum WalkOutcome {
    Walked,    // every entry was visited, and every sub-folder that could not be listed whole
    NotWalked, // the folder itself could not be listed, or its listing failed part way
    Stopped    // the visitor returned false
};

// Visits the entries of `folder` (with `intoSubfolders`, of every sub-folder too) through
// `entry`, the caller's room for one. A folder reached through a link or junction is visited as
// an entry but never entered, so no link can make the walk loop. "." and ".." are visited only
// in a walk of the folder alone, which passes every entry on as the listing gives it. A
// sub-folder that cannot be listed whole (refused, failing part way, no longer the folder
// listed, or a path within too long) does not end the walk: after whatever of it could be
// listed, it is visited once more with `unlisted` telling why, and the walk goes on.
// With `enterFolder`, a sub-folder is entered only when it returns true for its entry (after
// `visit` has had the entry): a search leaves out the folders a user named, or one it lists as
// a folder of its own.
WalkOutcome walkFolder(const char* folder, bool intoSubfolders, FolderEntry& entry,
                       VisitEntry visit, void* context, VisitEntry enterFolder = nullptr);
