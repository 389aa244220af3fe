#include "draw_validation.h"

#include "display_list.h"

namespace nvemu {

namespace {

bool ValidateModules(Context& context) {
    const CoreState& core = context.core;
    for (int i = 0; i < core.validatorCount; ++i)
        if (!core.validators[i](context))
            return false;
    return true;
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
