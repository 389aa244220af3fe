// The emulated extensions' entry points as exported symbols (see nv_entry_points.def).

#include "exports.h"

#include "../host/host_lookup.h"

#include "../core/companions.h"
#include "../core/context.h"
#include "../core/display_list.h"
#include "../core/display_list_commands.h"
#include "../core/layer_entry_points.h"
#include "../core/module_list.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <atomic>
#include <cstring>
#include <type_traits>

namespace nvemu {
namespace {

// One exported entry point: the module (or companion extension) that emulates it and its
// function there, the function that takes it into a list being compiled (for the commands
// lists keep), and the host's function, looked up the first time the host's is wanted.
struct NvSymbol {
    NvSymbol(const char* name, void (*listed)()) : name(name), listed(listed) {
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
    void (*listed)() = nullptr;
    std::atomic<void (*)()> host{nullptr};
};

bool LayerActive(const NvSymbol& symbol, const Context* context) {
    if (context == nullptr)
        return false;
    if (symbol.companion >= 0)
        return context->core.companionActive[symbol.companion];
    return symbol.module >= 0 && context->core.active[symbol.module];
}

// What a call runs in `context`: the layer's function where it emulates the entry point, or,
// while a list is compiled, the one that takes the command into the list; else the host's.
void (*Choose(NvSymbol& symbol, const Context* context))() {
    if (LayerActive(symbol, context))
        return symbol.listed != nullptr && ListCompiling(context) ? symbol.listed : symbol.layer;
    void (*host)() = symbol.host.load(std::memory_order_acquire);
    if (host == nullptr) {
        host = HostProcOrTrap(symbol.name);
        symbol.host.store(host, std::memory_order_release);
    }
    return host;
}

} // namespace
} // namespace nvemu

// The exported functions, which a list runs again.
#define NVEMU_NV(ret, name, params, args) extern "C" ret APIENTRY name params;
#include "../tables/nv_entry_points.def"

namespace nvemu {
namespace listing {

// The commands lists keep, taken into the list being compiled (the host's own compile into the
// host's list); run at once when no record takes them.
#define NVEMU_NV_LISTED(ret, name, params, args, command)                                          \
    ret APIENTRY name params {                                                                     \
        if (!TakeIntoList(*CurrentContext(), command))                                             \
            entry::name args;                                                                      \
    }
#define NVEMU_NV_IN_LISTS(ret, name, params, args)                                                 \
    NVEMU_NV_LISTED(ret, name, params, args, [=] { ::name args; })
#define NVEMU_NV_COPIED(ret, name, params, args)                                                   \
    NVEMU_NV_LISTED(ret, name, params, args, listed::name args)
#include "../tables/nv_entry_points.def"
#undef NVEMU_NV_LISTED

} // namespace listing
} // namespace nvemu

// Each exported entry point chooses once per call, by its row's list behaviour.
#define NVEMU_LISTING_NOW(name) nullptr
#define NVEMU_LISTING_IN_LISTS(name) reinterpret_cast<void (*)()>(&::nvemu::listing::name)
#define NVEMU_LISTING_COPIED(name) reinterpret_cast<void (*)()>(&::nvemu::listing::name)
#define NVEMU_NV_EXPORT(list, ret, name, type, params, args)                                       \
    NVEMU_EXPORT ret APIENTRY name params {                                                        \
        static nvemu::NvSymbol symbol(#name, NVEMU_LISTING_##list(name));                          \
        return reinterpret_cast<type>(nvemu::Choose(symbol, nvemu::CurrentContext())) args;        \
    }
NV_EMULATED_TABLE(NV_WHOLE_ROW, NVEMU_NV_EXPORT)
#undef NVEMU_NV_EXPORT
#undef NVEMU_LISTING_NOW
#undef NVEMU_LISTING_IN_LISTS
#undef NVEMU_LISTING_COPIED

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
