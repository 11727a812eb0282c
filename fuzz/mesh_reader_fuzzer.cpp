// libFuzzer target: arbitrary bytes as a DXF text, read for all mesh entities.
#include "check/checks.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string problems = pv::fuzz::CheckMeshReader(bytes);
    if (!problems.empty()) {
        std::fprintf(stderr, "input: %s\n%s", pv::fuzz::Escaped(bytes).c_str(), problems.c_str());
        std::abort();
    }
    return 0;
}
