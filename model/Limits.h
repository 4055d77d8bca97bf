// Every limit the converter enforces, in one place, each with the reason for its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace velmora::limits {

// "unbounded" in maxOccurs reads as this count.
inline constexpr uint32_t kUnboundedOccurs = 1000000;

}  // namespace velmora::limits

namespace velmora::limits {

// Tag offsets and lengths are kept in 32 bits to halve the tag list; one document
// (after comments are cut) must therefore stay below 4 GiB.
inline constexpr std::size_t kMaxDocumentBytes = 0xFFFFFFFFu;

}  // namespace velmora::limits

namespace velmora::limits {

// A tree listing repeats "-" once per level on every line, so a deeply nested tree
// lists quadratically: a text past this size is refused rather than built.
inline constexpr std::size_t kMaxListingBytes = std::size_t(1) << 30;

// The text a unit's generation keeps before it joins the unit (class texts, class
// functions, sections), and so the unit's size. A real family's unit takes a few MiB
// and a schema of 100 MB makes one of 200 MiB; but a schema can make its classes repeat
// each other's members (an extension chain copies every base's attributes into each
// class; a choice of groups that each refer to the next group twice doubles the members
// at every level), and such a unit is refused rather than built without end.
inline constexpr std::size_t kMaxUnitBytes = std::size_t(1) << 30;

}  // namespace velmora::limits

namespace velmora {

// A limit above was reached; the message names the limit (and the file, where known).
class ELimitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace velmora

namespace velmora::limits {

// Includes and imports nest no deeper than this: real schema families stay below 30
// levels, and each level costs stack frames of the recursive walk.
inline constexpr std::size_t kMaxIncludeDepth = 256;

// A fetched document is read up to this size: the largest real schema document is a
// few MiB, and a server that never stops sending must not exhaust memory.
inline constexpr std::size_t kMaxFetchBytes = std::size_t(64) << 20;

// A connection to a schema server is given up after this many seconds: long enough
// for a slow server, short enough not to leave a user waiting for a dead address.
inline constexpr long kHttpConnectTimeoutSeconds = 15;

// A transfer that moves less than kHttpLowSpeedBytesPerSecond for kHttpLowSpeedSeconds
// has stalled (a server that accepts and never answers) and is ended.
inline constexpr long kHttpLowSpeedBytesPerSecond = 1;
inline constexpr long kHttpLowSpeedSeconds = 30;

// A whole fetch, redirects included, ends after this many seconds: a server that
// trickles bytes just fast enough must not hold the load forever.
inline constexpr long kHttpTotalSeconds = 120;

// Redirects followed for one fetch: enough for http-to-https and a moved folder,
// few enough to end a redirect loop quickly.
inline constexpr long kHttpMaxRedirects = 10;

}  // namespace velmora::limits

namespace velmora::limits {

// Includes and imports walked in one load: a document met again along another path is
// walked again, so a family importing the same documents along many paths grows
// without bound; the largest real family (PWG) walks about 10 thousand documents.
inline constexpr std::size_t kMaxWalksPerLoad = 1000000;

// Nodes in one tree: about 5 times the largest real tree (PWG, 6.6 million nodes,
// 1.3 GB); a bigger tree exhausts the memory of most machines before it is complete.
inline constexpr std::size_t kMaxTreeNodes = std::size_t(1) << 25;

// The memory one load may take (its tree's nodes, attribute records and child lists,
// and the texts, tag lists and tag tables of its documents): by default this share of
// the machine's physical memory, so that the program stays one of several on the
// machine and a family that multiplies its nodes ends with a message, not in swap...
inline constexpr std::size_t kLoadMemoryShareOfPhysical = 4;
// ...and never more than this: the largest real tree (PWG) takes 1.3 GB, so a
// quarter of a large machine would let a hostile family fill many gigabytes first.
inline constexpr std::size_t kMaxLoadMemoryBytes = std::size_t(4) << 30;
// Where the machine's memory cannot be told, the budget is this.
inline constexpr std::size_t kFallbackLoadMemoryBytes = std::size_t(1) << 30;
// The budget may be set below the default (VELMORA_MAX_MEMORY, --max-memory), but not
// below this: a budget of a few bytes would refuse every schema.
inline constexpr std::size_t kMinLoadMemoryBytes = std::size_t(1) << 20;

// All fetches of one load together end after this many seconds: each document may
// take kHttpTotalSeconds, and a chain of slowly served documents must not hold the
// load for hours (256 levels of includes at 120 s each).
inline constexpr long kHttpLoadSeconds = 300;

}  // namespace velmora::limits

namespace velmora::limits {

// Symbolic links followed, one to the next, to find the file a unit is written to;
// the same as Linux allows one path (a circle of links ends here).
inline constexpr int kMaxSymlinkSteps = 40;

// The longest file name where the file system cannot tell its own (NAME_MAX of
// POSIX file systems): a temporary name beside a unit file is cut to fit in it.
inline constexpr std::size_t kFallbackNameMaxBytes = 255;

}  // namespace velmora::limits

namespace velmora::limits {

// A default's literal form is found by following the member's type through the aliases
// it names (simple types restricting simple types). Real chains are a few steps long; a
// circle of bases in a faulty schema ends here, and the type reached then decides.
inline constexpr int kMaxAliasSteps = 64;

}  // namespace velmora::limits

namespace velmora::limits {

// Names tried for the temporary file beside a unit file being written (Windows, where
// no mkstemp picks one): each name is new unless another writer took it a moment ago,
// so a few tries suffice, and a folder that refuses them all fails the write.
inline constexpr int kTemporaryNameAttempts = 100;

}  // namespace velmora::limits
