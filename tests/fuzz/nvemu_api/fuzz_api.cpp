// libFuzzer target: the input as NV and related GL calls through the layer (api_calls.h). A
// finding stops the run with its description; NVEMU_API_FUZZ_TRACE=1 prints every call, and
// NVEMU_API_FUZZ_CRASHES_ONLY=1 only prints findings (so that -minimize_crash keeps to a crash).

#include "api_calls.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool trace = std::getenv("NVEMU_API_FUZZ_TRACE") != nullptr;
    static const bool crashesOnly = std::getenv("NVEMU_API_FUZZ_CRASHES_ONLY") != nullptr;
    const std::string finding = api_fuzz::RunCalls(data, size, trace);
    if (!finding.empty()) {
        std::fprintf(stderr, "nvemu api fuzz: %s\n", finding.c_str());
        if (!crashesOnly)
            std::abort();
    }
    return 0;
}
