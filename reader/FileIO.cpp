#include "reader/FileIO.h"

#include "model/Text.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "model/Limits.h"
#include "model/Pages.h"
#include "reader/LineBreaks.h"
#endif

namespace velmora {

// The file calls on Windows (wide-character names, ReplaceFileW) are in WinFileIO.cpp.
#ifndef _WIN32
namespace {

std::string Cause(int err) { return std::strerror(err); }

// The file opened for reading, checked to be a regular file within the size limit; its
// size. Fails with "Cannot open file PATH: cause".
int OpenForReading(const std::string& path, const std::string& what, std::size_t& size) {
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
    size = static_cast<std::size_t>(st.st_size);
    return fd;
}

class TFdCloser {
public:
    explicit TFdCloser(int Fd) : FFd(Fd) {}
    ~TFdCloser() { ::close(FFd); }
    TFdCloser(const TFdCloser&) = delete;
    TFdCloser& operator=(const TFdCloser&) = delete;

private:
    int FFd;
};

}  // namespace

std::string ReadFileBytes(const std::string& path) {
    const std::string what = "Cannot open file " + path;
    std::size_t size = 0;
    const int fd = OpenForReading(path, what, size);
    const TFdCloser closer(fd);  // also when the text cannot be had
    // Read straight into the text, sized as the file. Past that size the reads go to a
    // small buffer, which finds the end without growing the text: only a file that grows
    // while it is read makes the text grow. The room reserved beyond the file lets its
    // line breaks become CR LF where it lies (see kLineBreakRoom); pages never written
    // take no memory.
    std::string data;
    if (size > 0) data.reserve(size + size / kLineBreakRoom + 2);
    TakePages(data.data(), size);  // all of them are written
    // One byte more than the file's size is asked for: a read that stops at the size,
    // short of it, is the end, found without another read (a file that grew fills it).
    data.resize(size + 1);
    std::size_t filled = 0;
    char more[4096];
    for (;;) {
        const bool inText = filled < data.size();
        ssize_t got = inText ? ::read(fd, data.data() + filled, data.size() - filled) : ::read(fd, more, sizeof more);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            throw EFileError(what, Cause(errno));
        }
        if (!inText) data.append(more, static_cast<std::size_t>(got));
        filled += static_cast<std::size_t>(got);
        if (inText && filled == size) break;
    }
    data.resize(filled);
    return data;
}

std::string ReadFileText(const std::string& path, std::size_t MaxBytes) {
    const std::string what = "Cannot open file " + path;
    std::size_t size = 0;
    const int fd = OpenForReading(path, what, size);
    const TFdCloser closer(fd);
    std::string text;
    if (size > 0) text.reserve(std::min(size + size / kLineBreakRoom + 2, MaxBytes));
    TakePages(text.data(), std::min(size, text.capacity()));  // all of them are written
    TCrLfAppender out(text, MaxBytes);
    const std::unique_ptr<char[]> block(new char[kTextBlockBytes]);
    std::size_t filled = 0;
    for (;;) {
        const ssize_t got = ::read(fd, block.get(), kTextBlockBytes);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            throw EFileError(what, Cause(errno));
        }
        out.Append(std::string_view(block.get(), static_cast<std::size_t>(got)));
        filled += static_cast<std::size_t>(got);
        // A read that stops short of the block at the file's size is the end, found
        // without another read (as in ReadFileBytes; a file that grew reads on).
        if (static_cast<std::size_t>(got) < kTextBlockBytes && filled == size) break;
    }
    return text;
}

namespace {

// Writes all pieces to fd, one after another; the system's error number, or 0.
int WriteAll(int fd, std::span<const std::string_view> pieces, TWrittenPieces After) {
    for (std::string_view bytes : pieces) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (put < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            done += static_cast<std::size_t>(put);
        }
        if (After == TWrittenPieces::GivenBack) GiveBackPages(bytes.data(), bytes.size());
    }
    return 0;
}

// A device or a pipe is written as it is: it cannot be replaced (replacing /dev/null by a
// file would break the machine), and it holds no old content to keep.
void WriteDirectly(const std::string& path, std::span<const std::string_view> bytes, TWrittenPieces After,
                   const std::string& what) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw EFileError(what, Cause(errno));
    const int err = WriteAll(fd, bytes, After);
    if (::close(fd) != 0 && err == 0 && errno != EINTR) throw EFileError(what, Cause(errno));
    if (err != 0) throw EFileError(what, Cause(err));
}

// The name a path's chain of symbolic links ends in when its last link points at no
// file yet (writing through it creates that file); the path itself when it is no link.
std::string EndOfLinks(const std::string& path, const std::string& what) {
    std::string name = path;
    for (int step = 0;; ++step) {
        struct stat st {};
        if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
        if (step == limits::kMaxSymlinkSteps) throw EFileError(what, "too many levels of symbolic links");
        std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(name.c_str(), buf.data(), buf.size());
        if (n < 0) throw EFileError(what, Cause(errno));
        std::string to(buf.data(), static_cast<std::size_t>(n));
        const std::size_t slash = name.rfind('/');
        if (to.empty() || to[0] != '/') to = (slash == std::string::npos ? std::string() : name.substr(0, slash + 1)) + to;
        name = std::move(to);
    }
}

// The folder part and the file name of a path ("" folder: the current one).
void SplitPath(const std::string& path, std::string& folder, std::string& base) {
    const std::size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    base = slash == std::string::npos ? path : path.substr(slash + 1);
}

void ReplaceAtomically(const std::string& path, std::span<const std::string_view> bytes, TWrittenPieces After,
                       const std::string& what) {
    std::string folder, base;
    SplitPath(path, folder, base);
    // The temporary name adds a dot and ".XXXXXX" to the file's name; a name near the file
    // system's limit is cut so that the temporary name still fits.
    const long nameMax = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    const std::size_t maxName = nameMax > 0 ? static_cast<std::size_t>(nameMax) : limits::kFallbackNameMaxBytes;
    constexpr std::size_t kAdded = 8;  // "." and ".XXXXXX"
    if (base.size() + kAdded > maxName) base.resize(maxName > kAdded ? maxName - kAdded : 0);
    const std::string tmpl = folder + "." + base + ".XXXXXX";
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
    if (const int err = WriteAll(fd, bytes, After)) fail(err);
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

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
    WriteFileAtomically(path, std::span<const std::string_view>(&bytes, 1));
}

void WriteFileAtomically(const std::string& path, std::span<const std::string_view> bytes, TWrittenPieces After) {
    const std::string what = "Cannot create file " + path;
    if (path.empty()) throw EFileError(what, Cause(ENOENT));
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) throw EFileError(what, Cause(errno));
        // No file there yet; a symbolic link that points at none is kept, and the file it
        // names is made.
        ReplaceAtomically(EndOfLinks(path, what), bytes, After, what);
        return;
    }
    if (S_ISDIR(st.st_mode)) throw EFileError(what, "it is a folder");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode)) {
        WriteDirectly(path, bytes, After, what);
        return;
    }
    if (!S_ISREG(st.st_mode)) throw EFileError(what, "not a regular file, a device or a pipe");
    // A regular file, perhaps behind symbolic links: the file is replaced where it lies,
    // and the links stay as they are.
    struct stat lst {};
    if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
        if (!real) throw EFileError(what, Cause(errno));
        ReplaceAtomically(real.get(), bytes, After, what);
        return;
    }
    ReplaceAtomically(path, bytes, After, what);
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
