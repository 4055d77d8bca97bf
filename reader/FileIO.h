// Files as bytes: read whole, written whole or not at all.
#pragma once

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "model/Limits.h"

namespace velmora {

// what() is the message followed by the system's cause ("Cannot create file PATH:
// Permission denied"); Message() is the message alone, for the window's error report,
// which shows "Cannot open file PATH" and "Cannot create file PATH" as they stand.
class EFileError : public std::runtime_error {
public:
    explicit EFileError(const std::string& message) : std::runtime_error(message), FMessage(message) {}
    EFileError(const std::string& message, const std::string& cause)
        : std::runtime_error(message + ": " + cause), FMessage(message) {}
    const std::string& Message() const { return FMessage; }

private:
    std::string FMessage;
};

// The whole file as bytes. Fails with "Cannot open file PATH: cause" (also for a folder).
// The text's capacity leaves room for its line breaks to become CR LF without moving it,
// as long as its lines are kLineBreakRoom bytes long or more on average, and for a last
// CR LF.
std::string ReadFileBytes(const std::string& path);
inline constexpr std::size_t kLineBreakRoom = 16;

// The whole file as text, its line breaks CR, LF and CR LF made CR LF on the way in: it
// is read in blocks of kTextBlockBytes, which stay in the processor's cache, and each
// block is written into the text once, converted (the whole file read into the text and
// converted there writes the text three times: zeroed, read, moved). The text has the
// same room for its line breaks as ReadFileBytes leaves. Fails as ReadFileBytes does,
// and with ELimitError once the text would grow past MaxBytes.
std::string ReadFileText(const std::string& path, std::size_t MaxBytes = limits::kMaxDocumentBytes);
inline constexpr std::size_t kTextBlockBytes = std::size_t(64) << 10;

// Writes the bytes to a temporary file in the same folder and renames it into place,
// so the file is either the old one or the complete new one. An existing file keeps
// its permissions. The bytes reach the disk before the rename, so that after a power
// loss too the file is the old one or the new one, never an empty one. Fails with
// "Cannot create file PATH: cause".
// A symbolic link is followed: the file it leads to is replaced so, and the link stays.
// An existing device or pipe (/dev/null, /dev/stdout, a FIFO) is written directly,
// never replaced; a folder or anything else (a socket) is refused.
void WriteFileAtomically(const std::string& path, std::string_view bytes);
// The same for bytes given as pieces, written one after another.
// What becomes of the pieces once written: kept, or given back to the system as each is
// written (GiveBackPages), for a caller that will not read them again. The file's pages
// in the system's cache can then take the memory they leave. Measured on a unit of
// 200 MB: with the unit on huge pages the write fell from 0.4 s to 0.07 s; on small
// pages the runs show no difference.
enum class TWrittenPieces { Kept, GivenBack };
void WriteFileAtomically(const std::string& path, std::span<const std::string_view> pieces,
                         TWrittenPieces After = TWrittenPieces::Kept);

bool FileExists(const std::string& path);    // a regular file (a folder does not count)
bool FolderExists(const std::string& path);

// The file-name part of a path: what follows the last separator ("/" here; "/", "\"
// or ":" on Windows).
std::string_view FileNamePart(std::string_view path);

// The unit name made from a schema's file name or location: the part after the last "/"
// or "\", before its last "." (nothing when it holds no "."), "U" in front, and only
// the ASCII letters and digits of it kept, so that the name is a Pascal identifier
// (C:\Schemas\order-codes_v2.xsd gives Uordercodesv2, UBL-Invoice-2.5.xsd gives
// UUBLInvoice25). A name that would be a reserved word (Unit, Until, Uses) gets "_".
std::string UnitNameFromFile(std::string_view FileName);

// The default unit file name for a schema file: UnitNameFromFile of its file-name part,
// ".pas" after.
std::string DefaultUnitFileName(std::string_view SchemaPath);

}  // namespace velmora
