// Draw-time validation of the fragment stage: the key from the current state, the program for
// it from the cache or newly compiled, bound, enabled and given its constants.

#include "fragment.h"

#include "units.h"
#include "unit_q.h"
#include "../compile/fragment_program/generator.h"
#include "../compile/texture_shader/stage_rules.h"
#include "../core/host_changes.h"
#include "../core/host_program.h"
#include "../host/host_table.h"
#include "../texture_images/image_hooks.h"

#include <cstring>
#include <string>

namespace nvemu {

namespace {

// Compiles the program for `key` into the cache, which may drop programs used longest ago.
GLuint Compile(Context& context, const FragmentKey& key) {
    FragmentProgramState& state = context.fragmentProgram;
    ProgramObjects& group = *context.vertexProgram.objects;
    const std::string text = GenerateFragmentProgram(key);
    const GLuint id = CompileHostProgram(group, GL_FRAGMENT_PROGRAM_ARB, text);
    // Bound now; a program the host rejected is deleted, which leaves none bound.
    state.bound = id;
    state.boundKnown = true;
    state.ownBound = true;
    // A new program's local parameters start at zero.
    state.constantsDirty = true;
    state.uploadedLocals = 0;
    return state.cache.Insert(
        key, id, EstimatedHostBytes(text),
        [&group](const FragmentKey&, GLuint old) { DeleteHostProgram(group, old); });
}

// Sets the bound program's local parameter `index` unless it holds `value` already.
void Upload(FragmentProgramState& state, int index, const float* value) {
    const std::uint64_t bit = std::uint64_t{1} << index;
    float* uploaded = state.uploaded[index];
    if ((state.uploadedLocals & bit) && std::memcmp(uploaded, value, sizeof state.uploaded[0]) == 0)
        return;
    NVEMU_HOST(glProgramLocalParameter4fvARB)(GL_FRAGMENT_PROGRAM_ARB, index, value);
    std::memcpy(uploaded, value, sizeof state.uploaded[0]);
    state.uploadedLocals |= bit;
}

FragmentKey BuildKey(Context& context, bool combinersOn, bool shaderOn) {
    const FragmentProgramState& state = context.fragmentProgram;
    FragmentKey key = BuildFragmentKey(context.registerCombiners.settings, combinersOn,
                                       context.textureShader.settings, shaderOn, state.consistent,
                                       state.conventional, Units(context), state.unitQ);
    if (!combinersOn && !shaderOn) {
        key.colorSum = state.fixedFunctionColorSum;
    }
    return key;
}

// The key, with q looked at again for units whose fetches newly divide by it.
FragmentKey KeyWithUnitQ(Context& context, bool combinersOn, bool shaderOn) {
    FragmentProgramState& state = context.fragmentProgram;
    FragmentKey key = BuildKey(context, combinersOn, shaderOn);
    const uint8_t dividing = UnitsThatDivide(key);
    if (dividing & ~state.dividing) {
        const uint8_t unitQ = UnitsWithUnitQ(context, dividing);
        if (unitQ != state.unitQ) {
            state.unitQ = unitQ;
            key = BuildKey(context, combinersOn, shaderOn);
        }
    }
    state.dividing = dividing;
    return key;
}

// With both emulated stages off the host's fixed function draws, but it knows neither the NONE
// texture environment nor the NV texture formats: where an enabled unit has either, the
// generated program draws in its place. Asks the host nothing unless the application set a
// NONE environment or defined an NV image.
bool FixedFunctionNeedsProgram(Context& context) {
    FragmentProgramState& state = context.fragmentProgram;
    const int units = Units(context);
    bool noneMode = false;
    for (int i = 0; i < units; ++i) {
        noneMode = noneMode || state.conventional.envMode[i] == GL_NONE;
    }
    const bool nvImages = HasNvImages(context);
    if (!noneMode && !nvImages) {
        return false;
    }
    if (!state.conventionalKnown) {
        SyncConventional(context);
    }
    bool enabled = false;
    for (int i = 0; i < units; ++i) {
        if (ConventionalTarget(state.conventional.textureEnables[i]) != GL_NONE) {
            enabled = true;
            if (state.conventional.envMode[i] == GL_NONE) {
                return true;
            }
        }
    }
    if (!nvImages || !enabled) {
        return false;
    }
    GLenum formats[kMaxFragmentUnits] = {};
    ConventionalFormats(context, formats);
    for (int i = 0; i < units; ++i) {
        if (formats[i] != 0) {
            return true;
        }
    }
    return false;
}

// Fixed function adds the secondary colour with GL_COLOR_SUM, or with lighting's separate
// specular colour when no vertex program runs; the host's enable also shows the one a vertex
// program mode implies.
bool FixedFunctionColorSum() {
    if (NVEMU_HOST(glIsEnabled)(GL_COLOR_SUM)) {
        return true;
    }
    if (!NVEMU_HOST(glIsEnabled)(GL_LIGHTING) || NVEMU_HOST(glIsEnabled)(GL_VERTEX_PROGRAM_ARB)) {
        return false;
    }
    GLint control = GL_SINGLE_COLOR;
    NVEMU_HOST(glGetIntegerv)(GL_LIGHT_MODEL_COLOR_CONTROL, &control);
    return control == GL_SEPARATE_SPECULAR_COLOR;
}

} // namespace

bool ValidateFragment(Context& context) {
    FragmentProgramState& state = context.fragmentProgram;
    const bool combinersOn = context.registerCombiners.settings.enabled;
    const bool shaderOn = context.textureShader.settings.enabled;
    if (state.appEnabled) {
        // The application's own program runs, in place of the emulated stages.
        EnsureApplicationFragmentBinding(context);
        return true;
    }
    const bool fixedFunction = !combinersOn && !shaderOn;
    if (fixedFunction && !FixedFunctionNeedsProgram(context)) {
        if (state.hostEnable != HostEnable::Off) {
            NVEMU_HOST(glDisable)(GL_FRAGMENT_PROGRAM_ARB);
            state.hostEnable = HostEnable::Off;
        }
        if (state.ownBound) {
            EnsureApplicationFragmentBinding(context);
        }
        return true;
    }
    if (!state.conventionalKnown) {
        SyncConventional(context);
    }
    if (state.conventional.fog && state.fogSerial != context.core.fogSerial) {
        // Fog's mode is the host's: asked again after any call that may have set it.
        GLint mode = GL_EXP;
        NVEMU_HOST(glGetIntegerv)(GL_FOG_MODE, &mode);
        state.fogSerial = context.core.fogSerial;
        if (static_cast<GLenum>(mode) != state.conventional.fogMode) {
            state.conventional.fogMode = static_cast<GLenum>(mode);
            state.dirty = true;
        }
    }
    if (combinersOn && HasFloatImages(context) &&
        !(state.conventional.unclamped & kUnclampedTextures)) {
        state.conventional.unclamped |= kUnclampedTextures;
        state.dirty = true;
    }
    if (fixedFunction) {
        const bool colorSum = FixedFunctionColorSum();
        if (colorSum != state.fixedFunctionColorSum) {
            state.fixedFunctionColorSum = colorSum;
            state.dirty = true;
        }
    }
    // What the fetched textures hold and whether they are complete is asked again only when a
    // binding, a texture object or the stages may have changed.
    const unsigned bindings = context.core.bindingSerial;
    const unsigned objects = TextureObjectSerial();
    const bool texturesChanged = state.dirty || !state.texturesKnown ||
                                 state.texturesAtBindings != bindings ||
                                 state.texturesAtObjects != objects;
    state.texturesKnown = true;
    state.texturesAtBindings = bindings;
    state.texturesAtObjects = objects;
    if (!shaderOn && texturesChanged) {
        // The combiners read conventional fetches: a texture of an NV format is read by what
        // it holds. Only the layer's own records can say so, so without them nothing is asked.
        // In place of fixed function, the environment also needs the host formats' base.
        GLenum formats[kMaxFragmentUnits] = {};
        if (fixedFunction || HasNvImages(context)) {
            ConventionalFormats(context, formats, fixedFunction);
        }
        if (std::memcmp(formats, state.conventional.conventionalFormat, sizeof formats) != 0) {
            std::memcpy(state.conventional.conventionalFormat, formats, sizeof formats);
            state.dirty = true;
        }
    }
    if (shaderOn && texturesChanged) {
        // An incomplete texture turns its stage into NONE.
        bool consistent[kMaxShaderUnits];
        GLenum formats[kMaxShaderUnits];
        std::memcpy(formats, state.conventional.shaderFormat, sizeof formats);
        HostShaderConsistency(context, consistent, formats);
        if (std::memcmp(consistent, state.consistent, sizeof consistent) != 0 ||
            std::memcmp(formats, state.conventional.shaderFormat, sizeof formats) != 0) {
            std::memcpy(state.consistent, consistent, sizeof consistent);
            std::memcpy(state.conventional.shaderFormat, formats, sizeof formats);
            state.dirty = true;
        }
    }
    const uint8_t unitQ = UnitsWithUnitQ(context, state.dividing);
    if (unitQ != state.unitQ) {
        state.unitQ = unitQ;
        state.dirty = true;
    }
    if (state.dirty) {
        const FragmentKey key = KeyWithUnitQ(context, combinersOn, shaderOn);
        if (!state.haveKey || key != state.key) {
            const ProgramCache<FragmentKey>::Entry* entry = state.cache.Lookup(key);
            state.program = entry ? entry->program : Compile(context, key);
            state.key = key;
            state.haveKey = true;
        }
        state.dirty = false;
    }
    if (state.program == 0) {
        // Already reported; draw with what the host has rather than not at all.
        if (state.hostEnable != HostEnable::Off) {
            NVEMU_HOST(glDisable)(GL_FRAGMENT_PROGRAM_ARB);
            state.hostEnable = HostEnable::Off;
        }
        return true;
    }
    if (!state.boundKnown || state.bound != state.program) {
        NVEMU_HOST(glBindProgramARB)(GL_FRAGMENT_PROGRAM_ARB, state.program);
        state.bound = state.program;
        state.boundKnown = true;
        state.ownBound = true;
        state.constantsDirty = true;
        state.uploadedLocals = 0;
    }
    if (state.constantsDirty) {
        const CombinerSettings& combiners = context.registerCombiners.settings;
        Upload(state, kLocalConstantColor0, combiners.constantColor[0]);
        Upload(state, kLocalConstantColor1, combiners.constantColor[1]);
        if (state.key.perStageConstants) {
            for (int s = 0; s < kMaxGeneralCombiners; ++s) {
                for (int k = 0; k < 2; ++k) {
                    Upload(state, kLocalStageConstant + 2 * s + k,
                           combiners.stageConstantColor[s][k]);
                }
            }
        }
        const TextureShaderSettings& shader = context.textureShader.settings;
        for (int i = 0; i < Units(context); ++i) {
            const float* eye = shader.unit[i].constEye;
            const float value[4] = {eye[0], eye[1], eye[2], 0};
            Upload(state, kLocalConstEye + i, value);
            if (IsOffsetOperation(state.key.unit[i].operation)) {
                const TextureShaderUnit& unit = shader.unit[i];
                const float scale[4] = {unit.offsetScale, unit.offsetBias, 0, 0};
                Upload(state, kLocalOffsetMatrix + i, unit.offsetMatrix);
                Upload(state, kLocalOffsetScale + i, scale);
            }
        }
        state.constantsDirty = false;
    }
    if (state.hostEnable != HostEnable::On) {
        NVEMU_HOST(glEnable)(GL_FRAGMENT_PROGRAM_ARB);
        state.hostEnable = HostEnable::On;
    }
    return true;
}

void InvalidateFragmentHost(Context& context) {
    FragmentProgramState& state = context.fragmentProgram;
    if (state.hostEnable == HostEnable::On) {
        state.hostEnable = HostEnable::PossiblyOn;
    }
    state.boundKnown = false;
    state.conventionalKnown = false;
    state.constantsDirty = true;
    state.uploadedLocals = 0;
    state.texturesKnown = false;
    state.fogSerial = 0;
    state.dirty = true;
}

} // namespace nvemu
