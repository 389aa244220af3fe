// The conventional texturing, fog and colour sum state the generated program reproduces: noted
// from the calls the layer sees, read back from the host when it cannot have seen them.

#include "fragment.h"

#include "units.h"
#include "../compile/fragment_program/values.h"
#include "../core/hooks.h"
#include "../host/host_table.h"

namespace nvemu {

namespace {

// Zero doubles as "not a texture target": NoteConventionalEnable drops such a capability, and
// SyncConventional can OR the result in unconditionally.
uint8_t EnableBit(GLenum cap) {
    const TextureTarget* row = FindTextureTarget(cap);
    return row != nullptr ? row->enableBit : 0;
}

// GL_NONE is left out on purpose. Callers test for it separately, because it is a mode the layer
// keeps to itself instead of one the host would know.
bool IsConventionalEnvMode(GLint mode) {
    switch (mode) {
    case GL_MODULATE:
    case GL_REPLACE:
    case GL_DECAL:
    case GL_BLEND:
    case GL_ADD:
    case GL_COMBINE:
        return true;
    default:
        return false;
    }
}

// These are the parameters SyncConventional reads back into `state.combine`. One added here
// without a matching read there would mark the state unknown and still not refresh it.
bool IsCombineParameter(GLenum pname) {
    switch (pname) {
    case GL_COMBINE_RGB:
    case GL_COMBINE_ALPHA:
    case GL_SRC0_RGB:
    case GL_SRC1_RGB:
    case GL_SRC2_RGB:
    case GL_SRC0_ALPHA:
    case GL_SRC1_ALPHA:
    case GL_SRC2_ALPHA:
    case GL_OPERAND0_RGB:
    case GL_OPERAND1_RGB:
    case GL_OPERAND2_RGB:
    case GL_OPERAND0_ALPHA:
    case GL_OPERAND1_ALPHA:
    case GL_OPERAND2_ALPHA:
    case GL_RGB_SCALE:
    case GL_ALPHA_SCALE:
        return true;
    default:
        return false;
    }
}

} // namespace

// Reads back what the hooks would have noted, for a context the layer has not watched from the
// start or whose state a forwarded glPopAttrib restored.
void SyncConventional(Context& context) {
    ConventionalState& state = context.fragmentProgram.conventional;
    const int units = Units(context);
    if (units > 0) {
        // The per-unit queries below answer for the active unit, so the loop has to move it. The
        // application's choice is kept here and put back after the loop.
        const int active = HostActiveUnit();
        for (int i = 0; i < units; ++i) {
            NVEMU_HOST(glActiveTexture)(GL_TEXTURE0 + i);
            uint8_t bits = 0;
            for (GLenum cap : {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP,
                               GL_TEXTURE_RECTANGLE}) {
                if (NVEMU_HOST(glIsEnabled)(cap)) {
                    bits |= EnableBit(cap);
                }
            }
            state.textureEnables[i] = bits;
            // A unit set to GL_NONE is skipped: the host was not given that mode, so its answer
            // would be an older one and would overwrite the layer's record.
            if (state.envMode[i] != GL_NONE) {
                GLint mode = GL_MODULATE;
                NVEMU_HOST(glGetTexEnviv)(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
                // Any mode outside the six falls back to GL_MODULATE, GL's initial value, so
                // GL_NONE cannot come in by way of the host.
                state.envMode[i] =
                    IsConventionalEnvMode(mode) ? static_cast<GLenum>(mode) : GL_MODULATE;
            }
            ConventionalState::Combine& combine = state.combine[i];
            GLint value = 0;
            NVEMU_HOST(glGetTexEnviv)(GL_TEXTURE_ENV, GL_COMBINE_RGB, &value);
            combine.rgb = static_cast<GLenum>(value);
            NVEMU_HOST(glGetTexEnviv)(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, &value);
            combine.alpha = static_cast<GLenum>(value);
            // The enumerants of each group are consecutive, so k walks arguments 0 to 2. RGB goes
            // to slots 0-2 and alpha to slots 3-5: with k = 2, GL_SRC2_ALPHA lands in source[5].
            for (int k = 0; k < 3; ++k) {
                NVEMU_HOST(glGetTexEnviv)(GL_TEXTURE_ENV, GL_SRC0_RGB + k, &value);
                combine.source[k] = static_cast<GLenum>(value);
                NVEMU_HOST(glGetTexEnviv)(GL_TEXTURE_ENV, GL_SRC0_ALPHA + k, &value);
                combine.source[3 + k] = static_cast<GLenum>(value);
                NVEMU_HOST(glGetTexEnviv)(GL_TEXTURE_ENV, GL_OPERAND0_RGB + k, &value);
                combine.operand[k] = static_cast<GLenum>(value);
                NVEMU_HOST(glGetTexEnviv)(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA + k, &value);
                combine.operand[3 + k] = static_cast<GLenum>(value);
            }
            NVEMU_HOST(glGetTexEnvfv)(GL_TEXTURE_ENV, GL_RGB_SCALE, &combine.rgbScale);
            NVEMU_HOST(glGetTexEnvfv)(GL_TEXTURE_ENV, GL_ALPHA_SCALE, &combine.alphaScale);
        }
        NVEMU_HOST(glActiveTexture)(GL_TEXTURE0 + active);
    }
    state.fog = NVEMU_HOST(glIsEnabled)(GL_FOG);
    state.colorSum = NVEMU_HOST(glIsEnabled)(GL_COLOR_SUM);
    if (context.fragmentProgram.clampColorUsed) {
        // Only asked of a host that has taken glClampColor (a pop may have changed it).
        GLint clamp = GL_TRUE;
        NVEMU_HOST(glGetIntegerv)(GL_CLAMP_VERTEX_COLOR, &clamp);
        // Going through the note function keeps one rule for what counts as unclamped, including
        // GL_FIXED_ONLY, which is neither true nor false.
        NoteVertexColorClamp(context, static_cast<GLenum>(clamp));
    }
    context.fragmentProgram.conventionalKnown = true;
    context.fragmentProgram.dirty = true;
}

// Only GL_FALSE sets the bit; GL_TRUE and GL_FIXED_ONLY both clear it. The state turns dirty only
// when the bit really changes, so repeating the same clamp does not cause the key to be built
// again.
void NoteVertexColorClamp(Context& context, GLenum clamp) {
    ConventionalState& state = context.fragmentProgram.conventional;
    const uint8_t unclamped = clamp == GL_FALSE ? state.unclamped | kUnclampedColors
                                                : state.unclamped & ~kUnclampedColors;
    if (unclamped != state.unclamped) {
        state.unclamped = unclamped;
        context.fragmentProgram.dirty = true;
    }
}

// Fog and colour sum are one flag per context, while texture enables belong to the active unit.
// That is why the first two return before the host is asked which unit is active.
void NoteConventionalEnable(Context& context, GLenum cap, bool enable) {
    FragmentProgramState& state = context.fragmentProgram;
    if (cap == GL_FOG) {
        state.conventional.fog = enable;
        state.dirty = true;
        return;
    }
    if (cap == GL_COLOR_SUM) {
        state.conventional.colorSum = enable;
        state.dirty = true;
        return;
    }
    const uint8_t bit = EnableBit(cap);
    if (!bit) {
        return;
    }
    const int unit = HostActiveUnit();
    // Units past the ones the generated program handles have no slot in textureEnables, so their
    // enables are not recorded.
    if (unit < 0 || unit >= Units(context)) {
        return;
    }
    uint8_t& bits = state.conventional.textureEnables[unit];
    // The targets of a unit are enabled independently, so only this one's bit changes: disabling
    // GL_TEXTURE_2D while GL_TEXTURE_CUBE_MAP is also on leaves the cube bit set.
    bits = static_cast<uint8_t>(enable ? bits | bit : bits & ~bit);
    state.dirty = true;
}

// Returns true when the layer has dealt with the call itself, which happens only for the mode
// GL_NONE. False means the host still has to see it, even where the value was recorded here.
bool NoteConventionalTexEnv(Context& context, GLenum target, GLenum pname, ValueType type,
                            const void* params) {
    if (target != GL_TEXTURE_ENV) {
        return false;
    }
    if (pname != GL_TEXTURE_ENV_MODE) {
        if (IsCombineParameter(pname)) {
            // The host checks the value; read back what it kept before the next draw.
            context.fragmentProgram.conventionalKnown = false;
        }
        return false;
    }
    const GLint mode = LoadInteger(type, params);
    if (mode != GL_NONE && !IsConventionalEnvMode(mode)) {
        return false; // the host reports the error
    }
    const int unit = HostActiveUnit();
    if (unit < 0 || unit >= Units(context)) {
        // The host cannot judge GL_NONE for a unit out of range, so the layer raises the error
        // itself. For the other modes the host decides.
        if (mode == GL_NONE) {
            SetError(GL_INVALID_OPERATION);
            return true;
        }
        return false;
    }
    FragmentProgramState& state = context.fragmentProgram;
    state.conventional.envMode[unit] = static_cast<GLenum>(mode);
    state.dirty = true;
    // The six ordinary modes are both recorded and left to the host, which keeps the two in
    // agreement.
    return mode == GL_NONE;
}

// Answers only when the active unit is in GL_NONE, the one mode the host cannot report. Otherwise
// it returns false with `params` untouched, and the host's own value stands.
bool QueryConventionalTexEnv(Context& context, GLenum target, GLenum pname, ValueType type,
                             void* params) {
    if (target != GL_TEXTURE_ENV || pname != GL_TEXTURE_ENV_MODE) {
        return false;
    }
    const int unit = HostActiveUnit();
    if (unit < 0 || unit >= Units(context) ||
        context.fragmentProgram.conventional.envMode[unit] != GL_NONE) {
        return false;
    }
    const double none = GL_NONE;
    StoreValues(type, params, &none, 1, false);
    return true;
}

} // namespace nvemu

namespace nvemu {
namespace hooks {

// GL_CLAMP_VERTEX_COLOR off lets fragment colours beyond [0, 1] reach the combiners.
void glClampColor(GLenum target, GLenum clamp) {
    // The host gets the call in every case. The conditions below only decide whether the layer
    // takes note of it, and they leave out targets and values that GL refuses.
    NVEMU_HOST(glClampColor)(target, clamp);
    Context* context = CurrentContext();
    if (context == nullptr || !FragmentActive(*context) || context->core.inBeginEnd ||
        target != GL_CLAMP_VERTEX_COLOR ||
        (clamp != GL_TRUE && clamp != GL_FALSE && clamp != GL_FIXED_ONLY)) {
        return;
    }
    // From now on SyncConventional also reads the clamp back from the host, which it does not do
    // before a valid clamp has been noted here.
    context->fragmentProgram.clampColorUsed = true;
    NoteVertexColorClamp(*context, clamp);
}

void glClampColorARB(GLenum target, GLenum clamp) {
    glClampColor(target, clamp);
}

} // namespace hooks
} // namespace nvemu
