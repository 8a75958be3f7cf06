// Help and About (placeholder until they land).
#include "about/about_win.h"
