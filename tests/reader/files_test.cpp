// Files and paths as this system spells them: the parts of a path (on Windows "\", "/"
// and a drive letter's ":" separate), UTF-8 names through to the file system, bytes
// read and written as they are (CR LF stays CR LF), a unit file put in place whole, and
// the canonical name under which two spellings of one file meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "reader/DocumentSource.h"
#include "reader/FileIO.h"
#include "reader/HttpClient.h"
#include "reader/Locations.h"
#include "reader/XmlSchema.h"

namespace fs = std::filesystem;
using namespace velmora;

namespace {

fs::path U8(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

// A new folder for one test, removed with everything in it afterwards.
class TScratch {
public:
    TScratch() {
        std::random_device random;
        for (int attempt = 0; attempt < 100 && FPath.empty(); ++attempt) {
            const fs::path p = fs::temp_directory_path() / ("velmora-files-" + std::to_string(random()));
            if (fs::create_directory(p)) FPath = p;
        }
        if (FPath.empty()) throw std::runtime_error("no temporary folder");
    }
    ~TScratch() {
        std::error_code ec;
        fs::remove_all(FPath, ec);
    }
    // The UTF-8 path of a name in the folder, with the system's own separator.
    std::string operator/(const std::string& name) const {
        const std::u8string folder = FPath.u8string();
        return std::string(folder.begin(), folder.end()) + static_cast<char>(fs::path::preferred_separator) + name;
    }
    // The names in the folder, as UTF-8.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(FPath)) {
            const std::u8string n = e.path().filename().u8string();
            names.emplace_back(n.begin(), n.end());
        }
        return names;
    }

private:
    fs::path FPath;
};

template <class F>
std::string ErrorOf(F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

TEST(PathParts, FolderFileAndDefaultUnitName) {
    struct Case {
        const char* Path;
        const char* Folder;
        const char* File;
        const char* Unit;
    };
    const Case cases[] = {
        {"a/b/order-codes_v2.xsd", "a/b/", "order-codes_v2.xsd", "Uordercodesv2.pas"},
        {"UBL-Invoice-2.5.xsd", "", "UBL-Invoice-2.5.xsd", "UUBLInvoice25.pas"},
#ifdef _WIN32
        {"C:\\Schemas\\order-codes_v2.xsd", "C:\\Schemas\\", "order-codes_v2.xsd", "Uordercodesv2.pas"},
        {"C:note.xsd", "C:", "note.xsd", "Unote.pas"},
        {"D:/mixed\\sub/price.xsd", "D:/mixed\\sub/", "price.xsd", "Uprice.pas"},
        {"\\\\server\\share\\UBL-Invoice-2.5.xsd", "\\\\server\\share\\", "UBL-Invoice-2.5.xsd",
         "UUBLInvoice25.pas"},
#else
        // A backslash is a letter of a name here; the unit name still ends at it.
        {"dir\\note.xsd", "", "dir\\note.xsd", "Unote.pas"},
        {"C:note.xsd", "", "C:note.xsd", "UCnote.pas"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(FolderPart(c.Path), c.Folder);
        EXPECT_EQ(FileNamePart(c.Path), c.File);
        EXPECT_EQ(DefaultUnitFileName(c.Path), c.Unit);
    }
}

// Names beyond ASCII reach the file system as the same letters (on Windows through the
// wide-character calls, not the ANSI code page), and the bytes come back unchanged.
TEST(Files, Utf8NamesAndBytesRoundTrip) {
    TScratch dir;
    const std::string bytes = "<xs:schema/>\r\nline two\nÄ\r\n\x1a end";  // CR LF, LF, Ctrl-Z kept
    for (const std::string name : {"Größe ✓.xsd", "日本語.pas", "plain.xsd"}) {
        SCOPED_TRACE(name);
        const std::string path = dir / name;
        WriteFileAtomically(path, bytes);
        EXPECT_TRUE(FileExists(path));
        EXPECT_EQ(ReadFileBytes(path), bytes);
    }
    std::vector<std::string> names = dir.Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Größe ✓.xsd", "plain.xsd", "日本語.pas"}));
}

// A file is read whole whatever its size, into a text that takes no more memory than
// the file and the room for its line breaks need: the read finds the end without
// growing the text.
TEST(Files, ReadsWholeIntoATextOfTheFilesSize) {
    TScratch dir;
    for (const std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(4095), std::size_t(4096),
                                   std::size_t(65536), std::size_t(300001)}) {
        SCOPED_TRACE(size);
        std::string bytes(size, 'x');
        for (std::size_t i = 0; i < size; i += 97) bytes[i] = static_cast<char>('a' + i % 26);
        const std::string path = dir / ("f" + std::to_string(size) + ".xsd");
        WriteFileAtomically(path, bytes);
        const std::string read = ReadFileBytes(path);
        EXPECT_EQ(read, bytes);
        EXPECT_LE(read.capacity(), std::max<std::size_t>(size + size / kLineBreakRoom + 2, 15));
    }
}

// A file read as text has its line breaks made CR LF, also where a CR ends one block of
// the read and its LF begins the next, in a text that has room for its line breaks; a
// text that would pass the limit is refused.
TEST(Files, ReadsTextWithItsLineBreaksMadeCrLf) {
    TScratch dir;
    std::string bytes;
    for (int i = 0; bytes.size() < 3 * kTextBlockBytes; ++i)
        bytes += std::string(30 + i % 40, 'x') + (i % 7 == 0 ? "\n" : i % 11 == 0 ? "\r" : "\r\n");
    bytes[kTextBlockBytes - 1] = '\r';
    bytes[kTextBlockBytes] = '\n';
    bytes[2 * kTextBlockBytes - 1] = '\r';  // a lone CR at the end of a block
    bytes[2 * kTextBlockBytes] = 'y';
    const std::string path = dir / "mixed.xsd";
    WriteFileAtomically(path, bytes);
    const std::string text = ReadFileText(path);
    EXPECT_EQ(text, NormalizeLineBreaks(bytes));
    EXPECT_LE(text.capacity(), bytes.size() + bytes.size() / kLineBreakRoom + 2);
    EXPECT_THROW(ReadFileText(path, text.size() - 1), ELimitError);
    EXPECT_EQ(ReadFileText(path, text.size()), text);
    WriteFileAtomically(path, "");
    EXPECT_EQ(ReadFileText(path), "");
}

TEST(Files, ANewUnitReplacesTheOldWholeAndLeavesNothingBeside) {
    TScratch dir;
    const std::string unit = dir / "Unote.pas";
    WriteFileAtomically(unit, std::string(100000, 'o'));
    WriteFileAtomically(unit, "new\r\n");
    EXPECT_EQ(ReadFileBytes(unit), "new\r\n");
    // A unit given as its pieces becomes one file, the pieces in order.
    const std::string large(200000, 'l');
    const std::vector<std::string_view> pieces = {"unit ", "", "U;\r\n", large, "end.\r\n"};
    WriteFileAtomically(unit, pieces);
    EXPECT_EQ(ReadFileBytes(unit), std::string("unit U;\r\n") + large + "end.\r\n");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"Unote.pas"});
}

// Pieces given back as they are written reach the file whole: each is written before
// its pages go, and a page it shares with the next piece (which starts inside it) stays.
// Where the system takes them back (not on Windows), whole pages inside a piece read
// as zeros afterwards, and the bytes beside a piece's ends are unchanged.
TEST(Files, PiecesGivenBackAreWrittenBeforeTheirPagesGo) {
    TScratch dir;
    std::string buffer(3 * 100003, '\0');
    for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
    const std::string original = buffer;
    // Three adjacent pieces of one buffer, split inside pages, and a small one of its own.
    const std::string_view all(buffer);
    const std::vector<std::string_view> pieces = {all.substr(0, 100003), all.substr(100003, 100003),
                                                  all.substr(200006), "end.\r\n"};
    for (const std::string name : {"Given.pas", "Given.pas"}) {  // a new file, then one replaced
        buffer = original;
        const std::string unit = dir / name;
        WriteFileAtomically(unit, pieces, TWrittenPieces::GivenBack);
        EXPECT_EQ(ReadFileBytes(unit), original + "end.\r\n");
    }
#ifndef _WIN32
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const auto offset = [&](std::size_t at) {
        return static_cast<std::size_t>(reinterpret_cast<uintptr_t>(buffer.data() + at) % page);
    };
    // A page wholly inside the second piece, and the bytes just around each split.
    const std::size_t inside = 100003 + (page - offset(100003)) % page;
    EXPECT_EQ(buffer.substr(inside, page), std::string(page, '\0'));
    for (const std::size_t split : {std::size_t(100003), std::size_t(200006)})
        EXPECT_EQ(buffer.substr(split - 8, 16), original.substr(split - 8, 16)) << split;
#endif
    // Kept pieces stay as they were.
    buffer = original;
    WriteFileAtomically(dir / "Kept.pas", pieces);
    EXPECT_EQ(buffer, original);
}

// Each failure names the file and the cause, and changes nothing on disk.
TEST(Files, FailuresNameTheFileAndTheCause) {
    TScratch dir;
    fs::create_directory(U8(dir / "folder.pas"));
    const std::string missingFolder = dir / "none" + static_cast<char>(fs::path::preferred_separator) + "U.pas";
    struct Case {
        std::string What;
        std::function<void()> Call;
        std::string Message;  // ending in ": " where the system's cause follows
    };
    const std::vector<Case> cases = {
        {"read a folder", [&] { ReadFileBytes(dir / "folder.pas"); },
         "Cannot open file " + (dir / "folder.pas") + ": it is a folder"},
        {"read a missing file", [&] { ReadFileBytes(dir / "missing.xsd"); },
         "Cannot open file " + (dir / "missing.xsd") + ": "},
        {"read a folder as text", [&] { ReadFileText(dir / "folder.pas"); },
         "Cannot open file " + (dir / "folder.pas") + ": it is a folder"},
        {"read a missing file as text", [&] { ReadFileText(dir / "missing.xsd"); },
         "Cannot open file " + (dir / "missing.xsd") + ": "},
        {"write over a folder", [&] { WriteFileAtomically(dir / "folder.pas", "x"); },
         "Cannot create file " + (dir / "folder.pas") + ": "},
        {"write into a missing folder", [&] { WriteFileAtomically(missingFolder, "x"); },
         "Cannot create file " + missingFolder + ": "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string message = ErrorOf(c.Call);
        if (c.Message.ends_with(": ")) {
            EXPECT_EQ(message.rfind(c.Message, 0), 0u) << message;
            EXPECT_GT(message.size(), c.Message.size()) << "no cause";
        } else {
            EXPECT_EQ(message, c.Message);
        }
    }
    EXPECT_TRUE(FolderExists(dir / "folder.pas"));
    EXPECT_FALSE(FileExists(dir / "folder.pas"));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"folder.pas"});
}

// Spellings of one file give one canonical name; another file, a folder or nothing
// give another name or none.
TEST(Files, SpellingsOfOneFileMeetUnderOneName) {
    TScratch dir;
    fs::create_directory(U8(dir / "sub"));
    const std::string file = dir / "Types.xsd";
    WriteFileAtomically(file, "x");
    WriteFileAtomically(dir / "Other.xsd", "y");
    auto client = MakePlatformHttpClient();
    TStandardDocumentSource source(*client);
    const std::optional<std::string> canonical = source.LocateFile(file);
    ASSERT_TRUE(canonical);
    std::vector<std::string> spellings = {dir / "sub/../Types.xsd", dir / "./Types.xsd"};
#ifdef _WIN32
    spellings.push_back(dir / "sub\\..\\TYPES.XSD");
    std::string forward = file;
    std::replace(forward.begin(), forward.end(), '\\', '/');
    spellings.push_back(forward);
#endif
    for (const std::string& s : spellings) EXPECT_EQ(source.LocateFile(s), canonical) << s;
    EXPECT_NE(source.LocateFile(dir / "Other.xsd"), canonical);
    EXPECT_EQ(source.LocateFile(dir / "sub"), std::nullopt);
    EXPECT_EQ(source.LocateFile(dir / "missing.xsd"), std::nullopt);
#ifndef _WIN32
    // Through links: to the file, and to its folder.
    fs::create_symlink("Types.xsd", U8(dir / "link.xsd"));
    fs::create_directory_symlink("..", U8(dir / "sub/up"));
    EXPECT_EQ(source.LocateFile(dir / "link.xsd"), canonical);
    EXPECT_EQ(source.LocateFile(dir / "sub/up/Types.xsd"), canonical);
    EXPECT_EQ(source.LocateFile(dir / "sub/up/sub"), std::nullopt);
    EXPECT_EQ(source.LocateFile(dir / "sub/up/"), std::nullopt);
    // A folder's name holds for one load: a link moved to another folder is followed
    // anew by the next.
    for (const char* folder : {"a", "b"}) {
        fs::create_directory(U8(dir / folder));
        WriteFileAtomically(dir / folder + "/T.xsd", folder);
    }
    fs::create_directory_symlink("a", U8(dir / "current"));
    const std::optional<std::string> inA = source.LocateFile(dir / "current/T.xsd");
    ASSERT_TRUE(inA);
    EXPECT_EQ(inA, source.LocateFile(dir / "a/T.xsd"));
    fs::remove(U8(dir / "current"));
    fs::create_directory_symlink("b", U8(dir / "current"));
    source.BeginLoad();
    EXPECT_EQ(source.LocateFile(dir / "current/T.xsd"), source.LocateFile(dir / "b/T.xsd"));
    EXPECT_NE(source.LocateFile(dir / "current/T.xsd"), inA);
#endif
}

}  // namespace
