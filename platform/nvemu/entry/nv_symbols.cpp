// The emulated extensions' entry points as exported symbols (see nv_entry_points.def).

#include "../host/host_lookup.h"

#include "../core/companions.h"
#include "../core/context.h"
#include "../core/display_list.h"
#include "../core/display_list_commands.h"
#include "../core/module_list.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <atomic>
#include <cstring>
#include <type_traits>

namespace nvemu {
namespace {

// One exported entry point: the module (or companion extension) that emulates it and its
// function there, and the host's function, looked up the first time the host's is wanted.
struct NvSymbol {
    explicit NvSymbol(const char* name) : name(name) {
        for (int i = 0; i < kModuleCount && module < 0; ++i)
            for (const ProcEntry* entry = kModules[i]->procs; entry->name != nullptr; ++entry)
                if (std::strcmp(entry->name, name) == 0) {
                    module = i;
                    layer = entry->function;
                    break;
                }
        for (int i = 0; i < kCompanionSlots && module < 0 && companion < 0; ++i)
            for (const ProcEntry* entry = kCompanions[i].procs; entry->name != nullptr; ++entry)
                if (std::strcmp(entry->name, name) == 0) {
                    companion = i;
                    layer = entry->function;
                    break;
                }
    }
    const char* name;
    int module = -1;
    int companion = -1;
    void (*layer)() = nullptr;
    std::atomic<void (*)()> host{nullptr};
};

bool LayerActive(const NvSymbol& symbol, const Context* context) {
    if (context == nullptr)
        return false;
    if (symbol.companion >= 0)
        return context->core.companionActive[symbol.companion];
    return symbol.module >= 0 && context->core.active[symbol.module];
}

void (*Choose(NvSymbol& symbol))() {
    if (LayerActive(symbol, CurrentContext()))
        return symbol.layer;
    void (*host)() = symbol.host.load(std::memory_order_acquire);
    if (host == nullptr) {
        host = HostProcOrTrap(symbol.name);
        symbol.host.store(host, std::memory_order_release);
    }
    return host;
}

} // namespace
} // namespace nvemu

#define NVEMU_NV(ret, name, params, args)                                                          \
    extern "C" __attribute__((visibility("default"))) ret APIENTRY name params {                   \
        static nvemu::NvSymbol symbol(#name);                                                      \
        return reinterpret_cast<ret(APIENTRY*) params>(nvemu::Choose(symbol)) args;                \
    }
// While a list is compiled, the layer's commands go into its record instead (the host's own
// compile into the host's list).
#define NVEMU_NV_LISTED(ret, name, params, args, command)                                          \
    extern "C" __attribute__((visibility("default"))) ret APIENTRY name params {                   \
        static nvemu::NvSymbol symbol(#name);                                                      \
        nvemu::Context* context = nvemu::CurrentContext();                                         \
        if (nvemu::ListCompiling(context) && nvemu::LayerActive(symbol, context) &&                \
            nvemu::TakeIntoList(*context, command))                                                \
            return;                                                                                \
        return reinterpret_cast<ret(APIENTRY*) params>(nvemu::Choose(symbol)) args;                \
    }
#define NVEMU_NV_IN_LISTS(ret, name, params, args)                                                 \
    NVEMU_NV_LISTED(ret, name, params, args, [=] { ::name args; })
#define NVEMU_NV_COPIED(ret, name, params, args)                                                   \
    NVEMU_NV_LISTED(ret, name, params, args, nvemu::listed::name args)
#include "../tables/nv_entry_points.def"

// A signature that differs from the system's header fails the build.
#define NVEMU_CHECK_EXPORT(list, ret, name, type, params, args)                                    \
    static_assert(std::is_same_v<decltype(&::name), type>, #name " has the type of " #type);
NV_EMULATED_TABLE(NV_WHOLE_ROW, NVEMU_CHECK_EXPORT)
#undef NVEMU_CHECK_EXPORT

namespace nvemu {

const ProcEntry kExportedNvEntryPoints[] = {
#define NVEMU_NV(ret, name, params, args) {#name, reinterpret_cast<void (*)()>(&::name)},
#include "../tables/nv_entry_points.def"
    {nullptr, nullptr}};

void (*ExportedNvEntryPoint(const char* name))() {
    for (const ProcEntry* entry = kExportedNvEntryPoints; entry->name != nullptr; ++entry)
        if (std::strcmp(entry->name, name) == 0)
            return entry->function;
    return nullptr;
}

} // namespace nvemu
