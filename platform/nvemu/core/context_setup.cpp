/*
 * Fills in a new Context from the environment and from what the host reports. Settings are stored
 * first because the later steps read them; a context without the compatibility profile then stops
 * early, while others go on to offers, limits, caches and modules. MadeCurrent runs this once, for
 * a Context it has just created and already set as the thread's current one. A second run on the
 * same Context would append its validators again.
 */
#include "context_setup.h"

#include "active_modules.h"
#include "attribute_mirrors.h"
#include "companions.h"
#include "compatibility.h"
#include "extension_offers.h"
#include "extension_string.h"
#include "module_list.h"
#include "once_log.h"
#include "../host/host_lookup.h"
#include "../host/host_table.h"

#include <cstdlib>
#include <string>

namespace nvemu {

namespace {

// A setting the layer does not understand is said once for the whole process, not at each
// context. Kept for ever: other libraries' exit handlers may still make contexts current.
void Warn(const std::string& problem) {
    static OnceLog* warnings = new OnceLog;
    if (warnings->First(problem))
        LayerMessage("nvemu: " + problem + "\n");
}

std::vector<const char*> EmulatedExtensions() {
    std::vector<const char*> names;
    // A module without an extension name adds nothing here, so the names can be fewer than
    // kModuleCount plus the companions.
    for (int i = 0; i < kModuleCount; ++i)
        if (kModules[i]->extension != nullptr)
            names.push_back(kModules[i]->extension);
    for (const Companion& companion : kCompanions)
        names.push_back(companion.extension);
    return names;
}

} // namespace

Settings SettingsFromEnvironment() {
    return ReadSettings([](const char* name) -> const char* { return std::getenv(name); });
}

void InitialiseContext(Context& context) {
    context.core.settings = SettingsFromEnvironment();
    const Settings& settings = context.core.settings;
    // Said before the compatibility check, so a bad setting is reported even where nothing is
    // emulated.
    for (const std::string& problem : settings.problems)
        Warn(problem);
    context.core.compatibility = IsCompatibilityContext();
    if (!context.core.compatibility) {
        // Nothing to emulate, nothing to mirror: glPushAttrib does not exist here.
        context.core.attribs.limit = 0;
        context.core.clientAttribs.limit = 0;
        if (settings.verbose)
            ReportNothingOffered();
        return;
    }
    const GLubyte* host = NVEMU_HOST(glGetString)(GL_EXTENSIONS);
    // glGetString may return null; the empty string gives the code below a valid C string to read.
    const char* extensions = host != nullptr ? reinterpret_cast<const char*>(host) : "";
    for (const std::string& name : UnknownNames(settings, extensions, EmulatedExtensions()))
        Warn("NVEMU_HIDE_EXTENSIONS: '" + name +
             "' is no extension the layer emulates or the host offers; it hides nothing");
    const std::vector<OfferReason> reasons = DecideOffers(context, extensions);
    GLint units = 1;
    NVEMU_HOST(glGetIntegerv)(GL_MAX_TEXTURE_UNITS, &units);
    // The setting can only lower the host's count: with 8 host units, a setting of 4 gives 4,
    // while 16 or 0 gives 8.
    context.textureUnits = settings.maxTextureUnits > 0 && settings.maxTextureUnits < units
                               ? settings.maxTextureUnits
                               : units;
    LimitToHost(context.core.attribs, GL_MAX_ATTRIB_STACK_DEPTH);
    LimitToHost(context.core.clientAttribs, GL_MAX_CLIENT_ATTRIB_STACK_DEPTH);
    context.core.listRebase.enabled = settings.listRebase;
    context.fragmentProgram.cache.SetLimits(settings.programCache);
    context.vertexProgram.cache.SetLimits(settings.programCache);
    context.core.textBatch.enabled = settings.textBatch;
    if (settings.verbose)
        ReportOffers(context, reasons, extensions, units);
    EachActiveModule(context, &Module::initialise);
    AnyActiveModule(context, [&](const Module& module) {
        // Returning false keeps the walk going, so each active module that has a validator is
        // added.
        if (module.validate != nullptr)
            context.core.validators[context.core.validatorCount++] = module.validate;
        return false;
    });
}

} // namespace nvemu
