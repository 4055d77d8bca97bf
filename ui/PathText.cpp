/*
 * Takes paths apart, shortens and compares them as plain text, without asking the file system. The
 * separators are chosen at compile time; on Windows a ":" also ends the folder part.
 */
#include "ui/PathText.h"

#include "model/Text.h"
#include "reader/FileIO.h"

namespace velmora {

namespace {

#ifdef _WIN32
constexpr std::string_view kSeparators = "\\:";
constexpr char kSeparator = '\\';
bool IsRootEnd(std::string_view path, std::size_t p) {
    // "C:\" keeps its "\": the separator follows a ":" (or another "\").
    return p > 0 && (path[p - 1] == ':' || path[p - 1] == '\\');
}
#else
constexpr std::string_view kSeparators = "/";
constexpr char kSeparator = '/';
bool IsRootEnd(std::string_view path, std::size_t p) { return p == 0 || path[p - 1] == '/'; }
#endif

}  // namespace

// Drops the last separator unless it ends a root: on Windows "C:\a\b.txt" gives "C:\a", but
// "C:\b.txt" gives "C:\".
std::string CommandLineFolderPart(std::string_view Path) {
    const std::size_t p = Path.find_last_of(kSeparators);
    if (p == std::string_view::npos) return {};
    if (Path[p] != kSeparator || IsRootEnd(Path, p)) return std::string(Path.substr(0, p + 1));
    return std::string(Path.substr(0, p));
}

std::string FolderPathWithSeparator(std::string_view Path) {
    const std::size_t p = Path.find_last_of(kSeparators);
    return p == std::string_view::npos ? std::string() : std::string(Path.substr(0, p + 1));
}

std::string ShortenPath(std::string_view Path) {
    std::string name(FileNamePart(Path));
    if (name.size() > 35) name = name.substr(0, 32) + "...";
    // The name has at most 35 bytes by now, so the limit is at least 15 and the subtraction can't
    // wrap.
    const std::size_t limit = 50 - name.size();
    std::string scanned;
    std::string prefix;
    for (std::size_t i = 1; scanned.size() <= limit && i < Path.size(); ++i) {
        const char c = Path[i - 1];
        scanned += c;
        // Keeps only whole folders: the prefix grows at separators, and a folder cut off by the
        // limit is left out.
        if (c == '\\' || c == '/') prefix = scanned;
    }
    return prefix + "..." + kSeparator + name;
}

bool SameRecentPath(std::string_view A, std::string_view B) {
#ifdef _WIN32
    // Letter case is ignored here but counts on other systems.
    return SameText(A, B);
#else
    return A == B;
#endif
}

}  // namespace velmora
