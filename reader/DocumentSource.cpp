#include "reader/DocumentSource.h"

#ifdef _WIN32
#include "model/WindowsApi.h"

#include "reader/WinText.h"
#else
#include <sys/stat.h>

#include <cstdlib>
#endif
#include <memory>
#include <string_view>

#include "reader/FileIO.h"

namespace velmora {

#ifdef _WIN32

// The canonical name is the file's final path (links followed, the letters' case as on
// disk), so two spellings of one file, "C:\A\x.xsd" and "c:/a/./X.XSD", give one name.
std::optional<std::string> TStandardDocumentSource::LocateFile(const std::string& path) {
    std::wstring wide;
    if (path.empty() || !Utf8ToWide(path, wide)) return std::nullopt;
    HANDLE file = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool isFile = GetFileInformationByHandle(file, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    std::wstring finalPath(MAX_PATH, L'\0');
    DWORD units = isFile ? GetFinalPathNameByHandleW(file, finalPath.data(), static_cast<DWORD>(finalPath.size()), 0) : 0;
    if (units >= finalPath.size()) {
        finalPath.resize(units + 1);
        units = GetFinalPathNameByHandleW(file, finalPath.data(), static_cast<DWORD>(finalPath.size()), 0);
    }
    CloseHandle(file);
    if (!isFile) return std::nullopt;
    if (units == 0 || units >= finalPath.size()) {
        // No finalPath path (some file systems): the full path, in one case.
        units = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
        if (units == 0) return std::nullopt;
        finalPath.assign(units, L'\0');
        units = GetFullPathNameW(wide.c_str(), units, finalPath.data(), nullptr);
        if (units == 0 || units >= finalPath.size()) return std::nullopt;
        CharUpperBuffW(finalPath.data(), units);
    }
    finalPath.resize(units);
    return WideToUtf8(finalPath);
}

std::string TStandardDocumentSource::ReadFile(const std::string& path) {
    // ReadFileBytes refuses folders, devices and pipes and files over the limit.
    return ReadFileBytes(path);
}

#else

namespace {

std::optional<std::string> RealPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real) return std::nullopt;
    return std::string(real.get());
}

}  // namespace

std::optional<std::string> TStandardDocumentSource::LocateFile(const std::string& path) {
    struct stat st {};
    // A NUL byte would cut the path short: the file named would be another one.
    if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
    // A file that is no link, in a folder already located: its folder's canonical name
    // and its own. (Each step of a path costs realpath a call to the system.)
    const std::size_t slash = path.rfind('/');
    const std::string_view name = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    if (!name.empty() && name != "." && name != "..") {
        const std::string folder = path.substr(0, path.size() - name.size());
        const std::string* known = nullptr;
        if (const auto* entry = FFolders.Find(folder)) {
            known = &entry->Second;
        } else if (auto real = RealPath(folder.empty() ? "." : folder)) {
            auto& added = FFolders.Insert(folder);
            added.Second = std::move(*real);
            known = &added.Second;
        }
        if (known) {
            std::string canonical = *known;
            if (canonical.empty() || canonical.back() != '/') canonical += '/';
            canonical += name;
            if (::lstat(canonical.c_str(), &st) != 0) return std::nullopt;
            if (S_ISDIR(st.st_mode)) return std::nullopt;
            if (!S_ISLNK(st.st_mode)) return canonical;
        }
    }
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
    return RealPath(path);
}

std::string TStandardDocumentSource::ReadFile(const std::string& path) {
    // ReadFileBytes refuses folders, devices and pipes and files over the limit.
    return ReadFileBytes(path);
}

#endif  // _WIN32

}  // namespace velmora
