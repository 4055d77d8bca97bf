// Every limit the converter enforces, in one place, each with the reason for its size.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora::limits {

// "unbounded" in maxOccurs reads as this count.
inline constexpr uint32_t kUnboundedOccurs = 1000000;

}  // namespace velmora::limits
