// The toolbox's seams: what tests may put in the place of its doors to the system, in one table,
// as the file layer has its operations. The program never changes it; shell_win.cpp holds it.
#pragma once

struct UiLayer {
    // Everything the program opens in the shell (the help page, folders, links, the compared
    // files and their folders) goes through here, so that tests can put a recorder in its place
    // and no test starts a browser. `parameters` (or null) go to the program `target` names.
    void (*openInShell)(const char* target, const char* parameters);
};

extern UiLayer uiLayer;
