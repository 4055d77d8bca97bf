// The Windows API for the few files that call it: <windows.h> without its min and max
// macros (they break std::min and std::max) and without its rarely used parts. Empty on
// other systems.
#pragma once

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif
