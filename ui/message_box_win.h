// The title of every message box the program shows: the program's name as people say it, not
// the name of its file.
#pragma once

constexpr char MessageBoxTitle[] = "Pairmark";
