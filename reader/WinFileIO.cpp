// Files as bytes on Windows: names are UTF-8 in the program and go to the wide-character
// calls (CreateFileW and the like); a unit file is written to a temporary file beside it
// and put in place with ReplaceFileW (an existing file keeps its attributes and
// security) or MoveFileExW (a new one). The rest of FileIO is in FileIO.cpp.
#ifdef _WIN32

#include "reader/FileIO.h"

#include "model/WindowsApi.h"

#include <algorithm>
#include <vector>

#include "model/Limits.h"
#include "model/Pages.h"
#include "reader/LineBreaks.h"
#include "reader/WinText.h"

namespace velmora {

namespace {

constexpr const char* kNotUtf8 = "the name is not valid UTF-8";

// Closes a file handle when it goes out of scope.
class TFileHandle {
public:
    explicit TFileHandle(HANDLE handle) : FHandle(handle) {}
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    ~TFileHandle() { Close(); }
    HANDLE Get() const { return FHandle; }
    bool Valid() const { return FHandle != INVALID_HANDLE_VALUE; }
    bool Close() {
        if (!Valid()) return true;
        const bool ok = CloseHandle(FHandle) != 0;
        FHandle = INVALID_HANDLE_VALUE;
        return ok;
    }

private:
    HANDLE FHandle;
};

std::string Cause(DWORD code) { return WinErrorText(code); }

// The attributes of the file or folder at the wide name; INVALID_FILE_ATTRIBUTES when
// there is none.
DWORD Attributes(const std::string& path) {
    std::wstring wide;
    if (!Utf8ToWide(path, wide) || wide.empty()) return INVALID_FILE_ATTRIBUTES;
    return GetFileAttributesW(wide.c_str());
}

}  // namespace

namespace {

// Reads the file in blocks of kTextBlockBytes: Sized(size) first, then Block(bytes) for
// each block. Refuses what ReadFileBytes refuses.
template <class FSized, class FBlock>
void ReadInBlocks(const std::string& path, FSized&& Sized, FBlock&& Block) {
    const std::string what = "Cannot open file " + path;
    std::wstring wide;
    if (!Utf8ToWide(path, wide)) throw EFileError(what, kNotUtf8);
    // Backup semantics let a folder open too, so that it can be named as such.
    TFileHandle file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.Valid()) throw EFileError(what, Cause(GetLastError()));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.Get(), &info)) {
        // A device or a pipe has no such information; it could be read without end.
        if (GetFileType(file.Get()) != FILE_TYPE_DISK) throw EFileError(what, "not a regular file");
        throw EFileError(what, Cause(GetLastError()));
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) throw EFileError(what, "it is a folder");
    if (GetFileType(file.Get()) != FILE_TYPE_DISK) throw EFileError(what, "not a regular file");
    const unsigned long long size = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (size > limits::kMaxDocumentBytes) throw EFileError(what, "larger than 4 GiB");
    Sized(static_cast<std::size_t>(size));
    std::vector<char> buf(kTextBlockBytes);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.Get(), buf.data(), static_cast<DWORD>(buf.size()), &got, nullptr))
            throw EFileError(what, Cause(GetLastError()));
        if (got == 0) break;
        Block(std::string_view(buf.data(), got));
    }
}

}  // namespace

std::string ReadFileBytes(const std::string& path) {
    std::string data;
    ReadInBlocks(
        path,
        [&](std::size_t size) {
            if (size > 0) data.reserve(size + size / kLineBreakRoom + 2);  // see kLineBreakRoom
        },
        [&](std::string_view block) { data.append(block); });
    return data;
}

std::string ReadFileText(const std::string& path, std::size_t MaxBytes) {
    std::string text;
    TCrLfAppender out(text, MaxBytes);
    ReadInBlocks(
        path,
        [&](std::size_t size) {
            if (size > 0) text.reserve(std::min(size + size / kLineBreakRoom + 2, MaxBytes));
        },
        [&](std::string_view block) { out.Append(block); });
    return text;
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
    WriteFileAtomically(path, std::span<const std::string_view>(&bytes, 1));
}

void WriteFileAtomically(const std::string& path, std::span<const std::string_view> pieces, TWrittenPieces After) {
    const std::string what = "Cannot create file " + path;
    std::wstring target;
    if (!Utf8ToWide(path, target) || target.empty()) throw EFileError(what, kNotUtf8);
    // Only a file is replaced: a folder or a device at the name stays.
    const DWORD old = GetFileAttributesW(target.c_str());
    if (old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_DIRECTORY)) throw EFileError(what, "it is a folder");
    if (old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_DEVICE)) throw EFileError(what, "not a regular file");

    const std::size_t slash = target.find_last_of(L"/\\:");
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : target.substr(0, slash + 1);
    const std::wstring base = slash == std::wstring::npos ? target : target.substr(slash + 1);
    // A temporary name beside the file, new for this call: the process, the clock and a
    // step taken on a collision make it; CREATE_NEW refuses a name already there.
    LARGE_INTEGER clock{};
    QueryPerformanceCounter(&clock);
    unsigned long long seed = static_cast<unsigned long long>(clock.QuadPart) ^
                              (static_cast<unsigned long long>(GetCurrentProcessId()) << 32);
    std::wstring temporary;
    HANDLE created = INVALID_HANDLE_VALUE;
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < limits::kTemporaryNameAttempts && created == INVALID_HANDLE_VALUE; ++attempt) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        wchar_t suffix[8];
        unsigned long long bits = seed >> 16;
        for (wchar_t& c : suffix) {
            c = L"0123456789abcdefghijklmnopqrstuvwxyz"[bits % 36];
            bits /= 36;
        }
        temporary = folder + L"." + base + L"." + std::wstring(suffix, 6);
        created = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created == INVALID_HANDLE_VALUE) {
            error = GetLastError();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
        }
    }
    if (created == INVALID_HANDLE_VALUE) throw EFileError(what, Cause(error));
    TFileHandle file(created);
    auto fail = [&](DWORD code) {
        file.Close();
        DeleteFileW(temporary.c_str());
        throw EFileError(what, Cause(code));
    };
    for (std::string_view bytes : pieces) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
            DWORD put = 0;
            if (!WriteFile(file.Get(), bytes.data() + done, chunk, &put, nullptr)) fail(GetLastError());
            done += put;
        }
        if (After == TWrittenPieces::GivenBack) GiveBackPages(bytes.data(), bytes.size());
    }
    // On the disk before it takes the old file's place, so that after a power loss the
    // file is the old one or the new one.
    if (!FlushFileBuffers(file.Get())) fail(GetLastError());
    if (!file.Close()) fail(GetLastError());
    if (old != INVALID_FILE_ATTRIBUTES &&
        ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        return;
    // No file there (or it went away meanwhile): the temporary one is renamed into place.
    if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return;
    fail(GetLastError());
}

bool FileExists(const std::string& path) {
    const DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path) {
    const DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace velmora

#endif  // _WIN32
