#include "draw_validation.h"

#include "active_modules.h"
#include "display_list.h"

namespace nvemu {

namespace {

bool ValidateModules(Context& context) {
    return !AnyActiveModule(context, [&](const Module& module) {
        return module.validate != nullptr && !module.validate(context);
    });
}

} // namespace

bool ValidateDraw(Context& context, bool fromArrays) {
    context.core.drawFromArrays = fromArrays;
    // A draw in a list compiled and executed: the host's list is closed while the layer sets
    // the host's state, so that none of it is compiled into the list.
    if (context.core.listMode == GL_COMPILE_AND_EXECUTE && !context.core.inBeginEnd) {
        ListDrawCompiled(context);
        if (!SuspendHostList(context))
            context.core.listsTouchHost = true;
        bool valid = ValidateModules(context);
        ResumeHostList(context);
        return valid;
    }
    return ValidateModules(context);
}

} // namespace nvemu
