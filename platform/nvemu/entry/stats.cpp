// nvemu_stats: the layer's counters, for tests and the benchmark.

#include "exports.h"

#include "../core/list_rebase.h"
#include "../core/program_cache.h"
#include "../core/text_batch.h"
#include "../core/context.h"

#include <cstring>

namespace nvemu {
namespace {

// Bit i for each unit whose fetch divides by q in the current context's generated program.
unsigned long CurrentProjectiveUnits() {
    const Context* context = CurrentContext();
    if (context == nullptr || !context->fragmentProgram.haveKey)
        return 0;
    unsigned long units = 0;
    for (int i = 0; i < kMaxFragmentUnits; ++i)
        if (context->fragmentProgram.key.unit[i].projective)
            units |= 1ul << i;
    return units;
}

} // namespace
} // namespace nvemu

NVEMU_EXPORT unsigned long nvemu_stats(const char* counter) {
    if (counter != nullptr && std::strcmp(counter, "compilations") == 0)
        return nvemu::CompilationsCounted();
    if (counter != nullptr && std::strcmp(counter, "rebased calls") == 0)
        return nvemu::RebasedCalls();
    if (counter != nullptr && std::strcmp(counter, "batched strings") == 0)
        return nvemu::BatchedStrings();
    if (counter != nullptr && std::strcmp(counter, "projective units") == 0)
        return nvemu::CurrentProjectiveUnits();
    if (counter != nullptr && std::strcmp(counter, "cached programs") == 0)
        return static_cast<unsigned long>(nvemu::gCachedPrograms.load());
    if (counter != nullptr && std::strcmp(counter, "rejected programs") == 0)
        return nvemu::RejectionsCounted();
    return 0;
}
