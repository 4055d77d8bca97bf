// libFuzzer target: the input is a family of schema documents (see FuzzInput.h),
// loaded, converted to a unit and listed as a tree. Any exception other than the
// converter's own errors escapes and ends the run as a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    velmora::fuzz::RunInput(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
