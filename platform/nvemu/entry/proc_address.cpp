// glXGetProcAddress: the emulated extensions' entry points where they are active, the layer's
// own intercepted ones, else the host's.

#include "exports.h"

#include "../core/companions.h"
#include "../core/context_registry.h"
#include "../core/extension_string.h"
#include "../core/hooks.h"
#include "../core/module_list.h"
#include "../host/host_table.h"

#include <cstring>

namespace nvemu {
namespace hooks {

__GLXextFuncPtr glXGetProcAddressARB(const GLubyte* name);

__GLXextFuncPtr glXGetProcAddress(const GLubyte* name) {
    return glXGetProcAddressARB(name);
}

__GLXextFuncPtr glXGetProcAddressARB(const GLubyte* name) {
    const char* text = reinterpret_cast<const char*>(name);
    if (text == nullptr)
        return nullptr;
    Context* context = tCurrent;
    for (int i = 0; i < kModuleCount; ++i) {
        bool active =
            context != nullptr ? context->core.active[i] : !HiddenByKnob(kModules[i]->extension);
        if (!active)
            continue;
        for (const ProcEntry* entry = kModules[i]->procs; entry->name != nullptr; ++entry)
            if (std::strcmp(entry->name, text) == 0) {
                // The exported symbol: it also takes the command into a list being compiled.
                void (*exported)() = ExportedNvEntryPoint(text);
                return exported != nullptr ? exported : entry->function;
            }
    }
    for (int i = 0; i < kCompanionSlots; ++i) {
        bool active = context != nullptr ? context->core.companionActive[i]
                                         : !HiddenByKnob(kCompanions[i].extension);
        if (!active)
            continue;
        for (const ProcEntry* entry = kCompanions[i].procs; entry->name != nullptr; ++entry)
            if (std::strcmp(entry->name, text) == 0) {
                void (*exported)() = ExportedNvEntryPoint(text);
                return exported != nullptr ? exported : entry->function;
            }
    }
    for (const ProcEntry* entry = kLayerProcs; entry->name != nullptr; ++entry)
        if (std::strcmp(entry->name, text) == 0)
            return entry->function;
    return NVEMU_HOST(glXGetProcAddressARB)(name);
}

} // namespace hooks
} // namespace nvemu
