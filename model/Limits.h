// Every limit the converter enforces, in one place, each with the reason for its size.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora::limits {

// "unbounded" in maxOccurs reads as this count.
inline constexpr uint32_t kUnboundedOccurs = 1000000;

}  // namespace velmora::limits

namespace velmora::limits {

// Tag offsets and lengths are kept in 32 bits to halve the tag list; one document
// (after comments are cut) must therefore stay below 4 GiB.
inline constexpr std::size_t kMaxDocumentBytes = 0xFFFFFFFFu;

}  // namespace velmora::limits
