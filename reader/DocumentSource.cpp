#include "reader/DocumentSource.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "model/Limits.h"
#include "reader/FileIO.h"

namespace velmora {

std::optional<std::string> TStandardDocumentSource::LocateFile(const std::string& path) {
    struct stat st {};
    // A NUL byte would cut the path short: the file named would be another one.
    if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real) return std::nullopt;
    return std::string(real.get());
}

std::string TStandardDocumentSource::ReadFile(const std::string& path) {
    const std::string what = "Cannot open file " + path;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw EFileError(what, std::strerror(errno));
    // A device or a pipe could be read without end.
    if (!S_ISREG(st.st_mode)) throw EFileError(what, "not a regular file");
    if (static_cast<unsigned long long>(st.st_size) > limits::kMaxDocumentBytes)
        throw EFileError(what, "larger than 4 GiB");
    return ReadFileBytes(path);
}

}  // namespace velmora
