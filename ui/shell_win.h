// The one door to the shell.
#pragma once

// Everything the program opens in the shell (the help page, folders, links, the compared files
// and their folders) goes through this one function, so that tests can put a recorder in its
// place. `parameters` (or null) go to the program `target` names.
extern void (*openInShell)(const char* target, const char* parameters);
