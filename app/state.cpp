// The one instance of the portable state.
#include "app/state.h"

AppState app;
