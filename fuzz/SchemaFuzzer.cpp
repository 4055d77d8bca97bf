// libFuzzer target: the input is a family of schema documents (see FuzzInput.h),
// loaded, converted to a unit and listed as a tree: from memory, and when it holds
// more than one document, once more from files on disk (folders, links) and URLs
// joined as for a user. Any exception other than the converter's own errors escapes
// and ends the run as a finding.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fuzz/FuzzInput.h"

namespace {

// The process's scratch folder for the runs on disk, made on first use and removed
// when the process ends normally.
class TScratchFolder {
public:
    TScratchFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "velmora-fuzz-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        FPath = tmpl;
    }
    ~TScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(FPath, ec);
    }
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    velmora::fuzz::RunInput(input);
    if (input.find("\n==== ") != std::string_view::npos || input.substr(0, 5) == "==== ") {
        static TScratchFolder scratch;
        velmora::fuzz::RunInputOnDisk(input, scratch.Path());
    }
    return 0;
}
