#pragma once

// Calling the modules active in a context, in order.

#include "context.h"
#include "module_contract.h"
#include "module_list.h"

namespace nvemu {

// Calls `visit` with each module active in the context, in order, until it returns true; true
// when it did.
template <typename Visit> bool AnyActiveModule(const Context& context, Visit visit) {
    for (int i = 0; i < kModuleCount; ++i)
        if (context.core.active[i] && visit(*kModules[i]))
            return true;
    return false;
}

// Offers the call to the `hook` of each active module that has one, in order, until one handles
// it; true when one did.
template <typename... Params, typename... Args>
bool ActiveModuleHandles(Context& context, bool (*Module::*hook)(Context&, Params...),
                         Args... args) {
    return AnyActiveModule(context, [&](const Module& module) {
        return module.*hook != nullptr && (module.*hook)(context, args...);
    });
}

// Calls the `hook` of each active module that has one, in order.
template <typename... Params, typename... Args>
void EachActiveModule(Context& context, void (*Module::*hook)(Context&, Params...), Args... args) {
    AnyActiveModule(context, [&](const Module& module) {
        if (module.*hook != nullptr)
            (module.*hook)(context, args...);
        return false;
    });
}

namespace hooks {
inline void InvalidateHost(Context& context) {
    EachActiveModule(context, &Module::invalidateHost);
}
} // namespace hooks

} // namespace nvemu
