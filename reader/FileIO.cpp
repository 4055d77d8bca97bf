#include "reader/FileIO.h"

#include "model/Text.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "model/HugePages.h"
#include "model/Limits.h"
#endif

namespace velmora {

// The file calls on Windows (wide-character names, ReplaceFileW) are in WinFileIO.cpp.
#ifndef _WIN32
namespace {

std::string Cause(int err) { return std::strerror(err); }

}  // namespace

std::string ReadFileBytes(const std::string& path) {
    const std::string what = "Cannot open file " + path;
    // Not blocking: opening a FIFO without a writer would wait for one forever.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw EFileError(what, Cause(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        throw EFileError(what, Cause(err));
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw EFileError(what, "it is a folder");
    }
    // A device or a pipe could be read without end (/dev/zero fills the memory).
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw EFileError(what, "not a regular file");
    }
    if (static_cast<unsigned long long>(st.st_size) > limits::kMaxDocumentBytes) {
        ::close(fd);
        throw EFileError(what, "larger than 4 GiB");
    }
    std::string data;
    if (st.st_size > 0) ReserveLarge(data, static_cast<std::size_t>(st.st_size));
    std::vector<char> buf(1 << 16);
    for (;;) {
        ssize_t got = ::read(fd, buf.data(), buf.size());
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            throw EFileError(what, Cause(err));
        }
        data.append(buf.data(), static_cast<std::size_t>(got));
    }
    ::close(fd);
    return data;
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
    const std::string what = "Cannot create file " + path;
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string tmpl = (slash == std::string::npos ? std::string() : dir) + "." + base + ".XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) throw EFileError(what, Cause(errno));
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(name.data());
        throw EFileError(what, Cause(err));
    };
    // The new file gets the old file's permissions, or the usual ones for a new file.
    struct stat st {};
    mode_t mode;
    if (::stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) fail(errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        done += static_cast<std::size_t>(put);
    }
    if (::fsync(fd) != 0) fail(errno);
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(name.data());
        throw EFileError(what, Cause(err));
    }
    if (::rename(name.data(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(name.data());
        throw EFileError(what, Cause(err));
    }
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool FolderExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
#endif  // !_WIN32

std::string_view FileNamePart(std::string_view path) {
#ifdef _WIN32
    const std::size_t p = path.find_last_of("/\\:");
#else
    const std::size_t p = path.rfind('/');
#endif
    return p == std::string_view::npos ? path : path.substr(p + 1);
}

std::string UnitNameFromFile(std::string_view FileName) {
    const std::size_t slash = FileName.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? FileName : FileName.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    name = dot == std::string_view::npos ? std::string_view() : name.substr(0, dot);
    std::string unit = "U";
    unit.reserve(1 + name.size());
    for (char c : name)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) unit += c;
    for (std::string_view word : {"unit", "until", "uses"})
        if (SameText(unit, word)) unit += '_';
    return unit;
}

std::string DefaultUnitFileName(std::string_view SchemaPath) { return UnitNameFromFile(FileNamePart(SchemaPath)) + ".pas"; }

}  // namespace velmora
