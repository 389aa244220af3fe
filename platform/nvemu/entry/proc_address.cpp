// What glXGetProcAddress and wglGetProcAddress hand out of the layer's own: the emulated
// extensions' entry points where they are active and the layer's intercepted ones.

#include "exports.h"

#include "../core/companions.h"
#include "../core/context_registry.h"
#include "../core/context_setup.h"
#include "../core/hooks.h"
#include "../core/module_list.h"

#include <cstring>

namespace nvemu {

void (*EmulatedProcAddress(const char* text))() {
    if (text == nullptr)
        return nullptr;
    Context* context = tCurrent;
    // Before any context, what the settings do not hide.
    const Settings settings = context == nullptr ? SettingsFromEnvironment() : Settings();
    for (int i = 0; i < kModuleCount; ++i) {
        if (kModules[i]->extension == nullptr)
            continue;
        bool active = context != nullptr ? context->core.active[i]
                                         : !Hides(settings, kModules[i]->extension, true);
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
                                         : !Hides(settings, kCompanions[i].extension, true);
        if (!active)
            continue;
        for (const ProcEntry* entry = kCompanions[i].procs; entry->name != nullptr; ++entry)
            if (std::strcmp(entry->name, text) == 0) {
                void (*exported)() = ExportedNvEntryPoint(text);
                return exported != nullptr ? exported : entry->function;
            }
    }
    return nullptr;
}

void (*InterceptedProcAddress(const char* text))() {
    if (text == nullptr)
        return nullptr;
    for (const ProcEntry* entry = kLayerProcs; entry->name != nullptr; ++entry)
        if (std::strcmp(entry->name, text) == 0)
            return entry->function;
    return nullptr;
}

void (*LayerProcAddress(const char* text))() {
    if (void (*emulated)() = EmulatedProcAddress(text))
        return emulated;
    return InterceptedProcAddress(text);
}

} // namespace nvemu
