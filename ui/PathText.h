// Path and name texts of the main window, following the platform's separators
// ("/" on Linux and macOS; "\" and ":" on Windows).
#pragma once

#include <string>
#include <string_view>

#include "reader/FileIO.h"  // FileNamePart, DefaultUnitFileName

namespace velmora {

// The folder part as the command line takes it: the path up to its last separator,
// less that separator unless the separator ends a root ("/", "C:\") or follows another
// separator. Empty for a bare file name.
std::string CommandLineFolderPart(std::string_view Path);

// The path up to and with its last separator; empty when it holds none.
std::string FolderPathWithSeparator(std::string_view Path);

// A recent-file caption's path: kept folder prefix, "..." and a separator, the name
// (cut to 32 characters and "..." when longer than 35).
std::string ShortenPath(std::string_view Path);

// Whether two paths name the same recent file: exact where the file system tells letter
// case apart, with A to Z folded on Windows.
bool SameRecentPath(std::string_view A, std::string_view B);

}  // namespace velmora
