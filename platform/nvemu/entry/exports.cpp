// The exported functions of the intercepted entry points, generated from entry_points.def.

// The system's prototypes check each exported function's type.
#define GL_GLEXT_PROTOTYPES

#include "exports.h"

#include "../core/active_modules.h"
#include "../core/display_list.h"
#include "../core/display_list_commands.h"
#include "../core/draw_validation.h"
#include "../core/glyph_lists.h"
#include "../core/hooks.h"
#include "../core/host_changes.h"
#include "../core/state_calls.h"
#include "../host/host_table.h"

// The exported entry points.
#define NVEMU_HOOK(ret, name, params, args)                                                        \
    NVEMU_EXPORT ret APIENTRY name params {                                                        \
        return nvemu::hooks::name args;                                                            \
    }
// Without a current context the call goes straight to the host. Under GL_COMPILE nothing is drawn
// yet, so the draw is only reported to ListDrawCompiled and forwarded unvalidated.
// GL_COMPILE_AND_EXECUTE does draw, so it is validated like an immediate call, and a refusal
// returns before the host, which then neither draws nor records it. Between glBegin and glEnd
// validation is skipped. DrawsFromArrays gets the entry point's own name as text.
#define NVEMU_DRAW(name, params, args)                                                             \
    NVEMU_EXPORT void APIENTRY name params {                                                       \
        nvemu::Context* context = nvemu::CurrentContext();                                         \
        if (context != nullptr && context->core.listMode == GL_COMPILE)                            \
            nvemu::ListDrawCompiled(*context);                                                     \
        if (context != nullptr && !context->core.inBeginEnd &&                                     \
            context->core.listMode != GL_COMPILE &&                                                \
            !nvemu::ValidateDraw(*context, nvemu::DrawsFromArrays(#name)))                         \
            return;                                                                                \
        NVEMU_HOST(name) args;                                                                     \
    }
// The host runs first, then matrixSerial goes up on each call with a current context, even one the
// host rejects or only compiles into a list. A changed serial therefore means that a matrix may
// have changed, not that it has.
#define NVEMU_MATRIX(name, params, args)                                                           \
    NVEMU_EXPORT void APIENTRY name params {                                                       \
        NVEMU_HOST(name) args;                                                                     \
        if (nvemu::Context* context = nvemu::CurrentContext()) {                                   \
            ++context->core.matrixSerial;                                                          \
            nvemu::GlyphCommandCompiled(context);                                                  \
        }                                                                                          \
    }
// The modules' rasterPos runs before the host's call, and only when the command takes effect now:
// not inside glBegin/glEnd and not under GL_COMPILE, but still under GL_COMPILE_AND_EXECUTE.
// GlyphCommandCompiled is handed the context unchecked, so it has to accept null.
#define NVEMU_RASTER(name, params, args)                                                           \
    NVEMU_EXPORT void APIENTRY name params {                                                       \
        nvemu::Context* context = nvemu::CurrentContext();                                         \
        if (context != nullptr && !context->core.inBeginEnd &&                                     \
            context->core.listMode != GL_COMPILE)                                                  \
            nvemu::EachActiveModule(*context, &nvemu::Module::rasterPos);                          \
        nvemu::GlyphCommandCompiled(context);                                                      \
        NVEMU_HOST(name) args;                                                                     \
    }
// `target` is not a macro parameter: it is picked up from the row's own parameter list, so a row
// of this kind must name one of its parameters `target` or it will not compile.
#define NVEMU_BOUND_PROGRAM(name, params, args)                                                    \
    NVEMU_EXPORT void APIENTRY name params {                                                       \
        nvemu::hooks::BeforeBoundProgramCall(target);                                              \
        NVEMU_HOST(name) args;                                                                     \
    }
// The handler gets the same arguments and returns true when it has dealt with the call, in which
// case the host never sees it.
#define NVEMU_UNLESS_HANDLED(name, params, args, handler)                                          \
    NVEMU_EXPORT void APIENTRY name params {                                                       \
        if (!nvemu::hooks::handler args)                                                           \
            NVEMU_HOST(name) args;                                                                 \
    }
// ListCompiling must be false for a null context, since the context is dereferenced right after
// it. The short circuit also means `command` is built only while a list is compiled. When
// TakeIntoList declines, the hook runs at once.
#define NVEMU_LISTED(name, params, args, command)                                                  \
    NVEMU_EXPORT void APIENTRY name params {                                                       \
        nvemu::Context* context = nvemu::CurrentContext();                                         \
        if (nvemu::ListCompiling(context) && nvemu::TakeIntoList(*context, command))               \
            return;                                                                                \
        nvemu::hooks::name args;                                                                   \
    }
// The lambda captures the arguments by value, so a pointer argument would be kept as a pointer,
// without its data. It calls the exported function again, so a replay goes through the same list
// check.
#define NVEMU_IN_LISTS(name, params, args) NVEMU_LISTED(name, params, args, [=] { ::name args; })
// The command is made by the function of the same name in nvemu::listed, called while the caller's
// memory is still valid; by the time the list runs, the caller may have reused it.
#define NVEMU_COPIED(name, params, args) NVEMU_LISTED(name, params, args, nvemu::listed::name args)
// The host goes first, so the note runs after the call has taken effect. It receives the context
// even when that is null.
#define NVEMU_NOTED(name, params, args, note)                                                      \
    NVEMU_EXPORT void APIENTRY name params {                                                       \
        NVEMU_HOST(name) args;                                                                     \
        nvemu::Context* context = nvemu::CurrentContext();                                         \
        nvemu::hooks::note(context);                                                               \
        nvemu::GlyphCommandCompiled(context);                                                      \
    }
#include "../tables/entry_points.def"
#undef NVEMU_LISTED

namespace nvemu {

// Expanded from the same table as the definitions above, so a name and its function cannot drift
// apart. `::name` selects the exported function rather than one in nvemu::hooks. The cast drops
// the signature, so a caller must cast back before calling. Lookups stop at the null pair, which
// must stay last.
const ProcEntry kLayerProcs[] = {
#define NVEMU_HOOK(ret, name, params, args) {#name, reinterpret_cast<void (*)()>(&::name)},
#define NVEMU_DRAW(name, params, args) {#name, reinterpret_cast<void (*)()>(&::name)},
#define NVEMU_MATRIX(name, params, args) {#name, reinterpret_cast<void (*)()>(&::name)},
#define NVEMU_RASTER(name, params, args) {#name, reinterpret_cast<void (*)()>(&::name)},
#include "../tables/entry_points.def"
    {nullptr, nullptr}};

} // namespace nvemu
