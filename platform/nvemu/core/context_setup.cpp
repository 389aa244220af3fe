#include "context_setup.h"

#include "active_modules.h"
#include "attribute_mirrors.h"
#include "companions.h"
#include "compatibility.h"
#include "extension_string.h"
#include "list_rebase.h"
#include "../host/host_table.h"

#include <cstdlib>

namespace nvemu {

void InitialiseContext(Context& context) {
    context.core.compatibility = IsCompatibilityContext();
    if (!context.core.compatibility) {
        // Nothing to emulate, nothing to mirror: glPushAttrib does not exist here.
        context.core.attribs.limit = 0;
        context.core.clientAttribs.limit = 0;
        return;
    }
    const char* extensions = reinterpret_cast<const char*>(NVEMU_HOST(glGetString)(GL_EXTENSIONS));
    // What each module is built on: without it the extension cannot be offered.
    static const char* const kRequires[kModuleSlots] = {
        "GL_ARB_vertex_program", "GL_ARB_fragment_program", "GL_ARB_fragment_program"};
    for (int i = 0; i < kModuleCount; ++i)
        context.core.active[i] = !HasToken(extensions, kModules[i]->extension) &&
                                 !HiddenByKnob(kModules[i]->extension) &&
                                 HasToken(extensions, kRequires[i]);
    for (int i = 0; i < kCompanionSlots; ++i) {
        const Companion& companion = kCompanions[i];
        context.core.companionActive[i] =
            context.core.active[companion.baseModule] &&
            !HasToken(extensions, companion.extension) && !HiddenByKnob(companion.extension) &&
            (companion.requires < 0 || context.core.companionActive[companion.requires]);
    }
    GLint units = 1;
    NVEMU_HOST(glGetIntegerv)(GL_MAX_TEXTURE_UNITS, &units);
    if (const char* cap = std::getenv("NVEMU_MAX_TEXTURE_UNITS")) {
        int value = std::atoi(cap);
        if (value > 0 && value < units)
            units = value;
    }
    context.textureUnits = units;
    LimitToHost(context.core.attribs, GL_MAX_ATTRIB_STACK_DEPTH);
    LimitToHost(context.core.clientAttribs, GL_MAX_CLIENT_ATTRIB_STACK_DEPTH);
    context.core.listRebase.enabled = ListRebaseWanted();
    EachActiveModule(context, &Module::initialise);
    AnyActiveModule(context, [&](const Module& module) {
        if (module.validate != nullptr)
            context.core.validators[context.core.validatorCount++] = module.validate;
        return false;
    });
}

} // namespace nvemu
