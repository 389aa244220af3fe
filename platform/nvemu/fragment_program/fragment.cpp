/*
 * Chooses and prepares the host's fragment program for a draw: the application's own, none, or one
 * generated from the register combiner, texture shader and conventional state. The Note and
 * Application functions record changes in the context's FragmentProgramState and mark it dirty.
 * ValidateFragment then reads back what cannot be noted, builds a key, finds or compiles the
 * program for it, and binds, fills and enables it in that order. InvalidateFragmentHost withdraws
 * trust in the recorded host state, so the next validation asks or sets it again.
 */
#include "fragment.h"

#include "../compile/fragment_program/generator.h"
#include "unit_q.h"
#include "../compile/fragment_program/values.h"
#include "../compile/texture_shader/stage_rules.h"
#include "../compile/texture_shader/formats.h"
#include "../texture_images/image_hooks.h"
#include "../core/host_program.h"
#include "../host/host_table.h"

#include <cstring>

namespace nvemu {

namespace {

// Caps the context's unit count at the size of the per-unit arrays here. Every loop or index over
// units relies on this bound.
int Units(const Context& context) {
    return context.textureUnits < kMaxFragmentUnits ? context.textureUnits : kMaxFragmentUnits;
}

// Returns 0 for a capability that is not a texture target, which callers read as "nothing to
// record".
uint8_t EnableBit(GLenum cap) {
    switch (cap) {
    case GL_TEXTURE_1D:
        return kEnable1D;
    case GL_TEXTURE_2D:
        return kEnable2D;
    case GL_TEXTURE_3D:
        return kEnable3D;
    case GL_TEXTURE_CUBE_MAP_ARB:
        return kEnableCube;
    case GL_TEXTURE_RECTANGLE_NV:
        return kEnableRectangle;
    default:
        return 0;
    }
}

// GL_NONE is not among these, so a caller that accepts it has to test for it as well.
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

// A change to one of these is not recorded by value. It only marks the conventional state unknown,
// and SyncConventional reads the values back later.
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

// Reads back what the hooks would have noted, for a context the layer has not watched from the
// start or whose state a forwarded glPopAttrib restored.
void SyncConventional(Context& context) {
    ConventionalState& state = context.fragmentProgram.conventional;
    const int units = Units(context);
    if (units > 0) {
        // Kept so that the application's active unit can be restored: the queries in the loop are
        // answered for whichever unit is active.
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
            // GL_NONE lives only in the layer's record. Reading the host's mode here would replace
            // it with whatever was set before it.
            if (state.envMode[i] != GL_NONE) {
                GLint mode = GL_MODULATE;
                NVEMU_HOST(glGetTexEnviv)(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
                state.envMode[i] =
                    IsConventionalEnvMode(mode) ? static_cast<GLenum>(mode) : GL_MODULATE;
            }
            ConventionalState::Combine& combine = state.combine[i];
            GLint value = 0;
            NVEMU_HOST(glGetTexEnviv)(GL_TEXTURE_ENV, GL_COMBINE_RGB, &value);
            combine.rgb = static_cast<GLenum>(value);
            NVEMU_HOST(glGetTexEnviv)(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, &value);
            combine.alpha = static_cast<GLenum>(value);
            // Relies on consecutive enumerants. Slots 0-2 hold the RGB arguments and 3-5 the alpha
            // ones, so k = 1 fills slots 1 and 4.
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
    context.fragmentProgram.conventionalKnown = true;
    // The values read may differ from those the current key was built from, so the key has to be
    // built again.
    context.fragmentProgram.dirty = true;
}

// Runs on a cache miss, in the middle of ValidateFragment. Because compiling changes the host's
// binding, the binding record is updated here; otherwise the caller would compare against the
// program bound before.
GLuint Compile(FragmentProgramState& state, const FragmentKey& key) {
    const GLuint id = CompileHostProgram(GL_FRAGMENT_PROGRAM_ARB, GenerateFragmentProgram(key));
    // Bound now; a program the host rejected is deleted, which leaves none bound.
    state.bound = id;
    state.boundKnown = true;
    state.ownBound = true;
    // A new program's local parameters start at zero.
    state.constantsDirty = true;
    return id;
}

// GL_NEAREST and GL_LINEAR are the two minification filters that read level 0 alone; the remaining
// ones need the smaller levels too.
bool MipmapFilter(GLint filter) {
    return filter != GL_NEAREST && filter != GL_LINEAR;
}

// Sizes are asked of `face` and parameters of `target`. The two differ only for cube maps, whose
// images belong to faces while the filter and level range belong to the whole texture.
bool LevelsComplete(GLenum target, GLenum face) {
    GLint width = 0, height = 0, depth = 0;
    NVEMU_HOST(glGetTexLevelParameteriv)(face, 0, GL_TEXTURE_WIDTH, &width);
    NVEMU_HOST(glGetTexLevelParameteriv)(face, 0, GL_TEXTURE_HEIGHT, &height);
    NVEMU_HOST(glGetTexLevelParameteriv)(face, 0, GL_TEXTURE_DEPTH, &depth);
    // A level without an image reports size 0, so a texture that was never given one stops here.
    if (width <= 0 || height <= 0) {
        return false;
    }
    GLint filter = GL_NEAREST_MIPMAP_LINEAR;
    NVEMU_HOST(glGetTexParameteriv)(target, GL_TEXTURE_MIN_FILTER, &filter);
    // Without mipmapping, level 0 is enough, and the queries for every further level are saved.
    if (!MipmapFilter(filter)) {
        return true;
    }
    GLint maxLevel = 1000;
    NVEMU_HOST(glGetTexParameteriv)(target, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    int w = width, h = height;
    // Follows the halving chain until width and height are both 1 or the maximum level is reached.
    // For an 8 x 2 texture the expected sizes are 4 x 1, 2 x 1 and 1 x 1, and a missing level
    // reports 0 and fails the comparison.
    for (int level = 1; level <= maxLevel && (w > 1 || h > 1); ++level) {
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        GLint lw = 0, lh = 0;
        NVEMU_HOST(glGetTexLevelParameteriv)(face, level, GL_TEXTURE_WIDTH, &lw);
        NVEMU_HOST(glGetTexLevelParameteriv)(face, level, GL_TEXTURE_HEIGHT, &lh);
        if (lw != w || (target != GL_TEXTURE_1D && lh != h)) {
            return false;
        }
    }
    return true;
}

// The texture must be bound on the host's active unit, since all the queries refer to that one.
// Callers select the unit first.
bool TargetComplete(GLenum target) {
    if (target != GL_TEXTURE_CUBE_MAP) {
        return LevelsComplete(target, target);
    }
    // Negative until the first face has been measured. After that each face must have the size of
    // the one before it.
    GLint size = -1;
    for (int face = 0; face < 6; ++face) {
        const GLenum faceTarget = GL_TEXTURE_CUBE_MAP_POSITIVE_X + face;
        GLint width = 0, height = 0;
        NVEMU_HOST(glGetTexLevelParameteriv)(faceTarget, 0, GL_TEXTURE_WIDTH, &width);
        NVEMU_HOST(glGetTexLevelParameteriv)(faceTarget, 0, GL_TEXTURE_HEIGHT, &height);
        // A cube map counts as complete only if all six faces are square, equal in size, and
        // complete in their own levels.
        if (width <= 0 || width != height || (size >= 0 && width != size) ||
            !LevelsComplete(target, faceTarget)) {
            return false;
        }
        size = width;
    }
    return true;
}

// Reads `consistent`, `unitQ` and the conventional formats from the state, so ValidateFragment has
// to refresh those before it asks for a key.
FragmentKey BuildKey(Context& context, bool combinersOn, bool shaderOn) {
    const FragmentProgramState& state = context.fragmentProgram;
    return BuildFragmentKey(context.registerCombiners.settings, combinersOn,
                            context.textureShader.settings, shaderOn, state.consistent,
                            state.conventional, Units(context), state.unitQ);
}

// The key, with q looked at again for units whose fetches newly divide by it.
FragmentKey KeyWithUnitQ(Context& context, bool combinersOn, bool shaderOn) {
    FragmentProgramState& state = context.fragmentProgram;
    FragmentKey key = BuildKey(context, combinersOn, shaderOn);
    // Which units divide is known only once a key exists, and the key in turn depends on unitQ.
    // Hence the first key is built with the old unitQ and corrected if needed.
    const uint8_t dividing = UnitsThatDivide(key);
    // Only units that did not divide before need another look, since ValidateFragment has already
    // checked the others. With state.dividing 0001 and dividing 0011, the new unit is 0010; with
    // 0011 before and 0001 now there is none.
    if (dividing & ~state.dividing) {
        const uint8_t unitQ = UnitsWithUnitQ(context, dividing);
        if (unitQ != state.unitQ) {
            state.unitQ = unitQ;
            key = BuildKey(context, combinersOn, shaderOn);
        }
    }
    // Kept for the next ValidateFragment, which checks q for exactly these units before it decides
    // whether a new key is needed.
    state.dividing = dividing;
    return key;
}

} // namespace

// Zero-based: GL_TEXTURE3 gives 3. The host is asked each time instead of keeping a copy, and
// callers check the result against Units before using it as an index.
int HostActiveUnit() {
    GLint active = GL_TEXTURE0;
    NVEMU_HOST(glGetIntegerv)(GL_ACTIVE_TEXTURE, &active);
    return active - GL_TEXTURE0;
}

// Takes effect at the next validation: it only updates the record and marks it dirty. Fog and
// colour sum are per context; a texture target is noted for the active unit.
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
    if (unit < 0 || unit >= Units(context)) {
        return;
    }
    uint8_t& bits = state.conventional.textureEnables[unit];
    // Changes one target's bit and keeps the others, as several targets may be enabled on a unit
    // at once. ConventionalTarget later picks the one that counts.
    bits = static_cast<uint8_t>(enable ? bits | bit : bits & ~bit);
    state.dirty = true;
}

// The result says whether the call ends here. It is true only for GL_NONE, whether accepted or
// refused with an error; everything else is left for the host, including values recorded here.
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
        // Accepting GL_NONE silently would claim a mode the layer has no slot to remember, so the
        // call is refused with an error.
        if (mode == GL_NONE) {
            SetError(GL_INVALID_OPERATION);
            return true;
        }
        return false;
    }
    FragmentProgramState& state = context.fragmentProgram;
    state.conventional.envMode[unit] = static_cast<GLenum>(mode);
    state.dirty = true;
    return mode == GL_NONE;
}

// True means `params` has been filled with GL_NONE. For any other recorded mode the host's answer
// is the right one and nothing is written.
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

// Reduces an internal format to the components a fetch delivers. The plain numbers 1, 2 and 3 are
// GL's old component counts, which are still legal as internal formats.
GLenum BaseFormat(GLint internal) {
    switch (internal) {
    case GL_ALPHA:
    case GL_ALPHA4:
    case GL_ALPHA8:
    case GL_ALPHA12:
    case GL_ALPHA16:
        return GL_ALPHA;
    case 1:
    case GL_LUMINANCE:
    case GL_LUMINANCE4:
    case GL_LUMINANCE8:
    case GL_LUMINANCE12:
    case GL_LUMINANCE16:
        return GL_LUMINANCE;
    case 2:
    case GL_LUMINANCE_ALPHA:
    case GL_LUMINANCE4_ALPHA4:
    case GL_LUMINANCE6_ALPHA2:
    case GL_LUMINANCE8_ALPHA8:
    case GL_LUMINANCE12_ALPHA4:
    case GL_LUMINANCE12_ALPHA12:
    case GL_LUMINANCE16_ALPHA16:
        return GL_LUMINANCE_ALPHA;
    case GL_INTENSITY:
    case GL_INTENSITY4:
    case GL_INTENSITY8:
    case GL_INTENSITY12:
    case GL_INTENSITY16:
        return GL_INTENSITY;
    case 3:
    case GL_RGB:
    case GL_R3_G3_B2:
    case GL_RGB4:
    case GL_RGB5:
    case GL_RGB8:
    case GL_RGB10:
    case GL_RGB12:
    case GL_RGB16:
        return GL_RGB;
    // Everything not listed counts as GL_RGBA, including the component count 4 and sized formats
    // such as GL_RGBA8.
    default:
        return GL_RGBA;
    }
}

// Writes only the entries of units whose enabled texture has an NV format on record. The rest keep
// the caller's value, so the caller must have initialised the array.
void ConventionalFormats(Context& context, GLenum* formats) {
    const int active = HostActiveUnit();
    for (int i = 0; i < Units(context); ++i) {
        const GLenum target =
            ConventionalTarget(context.fragmentProgram.conventional.textureEnables[i]);
        if (target == GL_NONE) {
            continue;
        }
        NVEMU_HOST(glActiveTexture)(GL_TEXTURE0 + i);
        // Image records are kept by face, so a cube map is judged by its first face.
        const GLenum face = target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : target;
        if (const NvFormat* nv = BoundImageFormat(context, face, 0)) {
            formats[i] = ShaderFormat(*nv);
        }
    }
    NVEMU_HOST(glActiveTexture)(GL_TEXTURE0 + active);
}

void HostShaderConsistency(Context& context, bool* consistent, GLenum* formats) {
    const TextureShaderSettings& settings = context.textureShader.settings;
    const int units = Units(context);
    // Units skipped below stay incomplete and GL_RGBA, so ComputeConsistency gets defined values
    // for every unit.
    bool complete[kMaxShaderUnits] = {};
    GLenum shaderFormats[kMaxShaderUnits] = {GL_RGBA, GL_RGBA, GL_RGBA, GL_RGBA,
                                             GL_RGBA, GL_RGBA, GL_RGBA, GL_RGBA};
    // Stays negative until a unit needs looking at. If none does, the host's active unit is
    // neither asked for nor changed.
    int active = -1;
    for (int i = 0; i < units; ++i) {
        const GLenum target = OperationTarget(settings.unit[i].operation);
        // Operations without a texture target, and those the layer does not emulate, have no
        // texture to check here.
        if (target == GL_NONE || !IsEmulatedOperation(settings.unit[i].operation)) {
            continue;
        }
        if (active < 0) {
            active = HostActiveUnit();
        }
        NVEMU_HOST(glActiveTexture)(GL_TEXTURE0 + i);
        complete[i] = TargetComplete(target);
        const GLenum face = target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : target;
        // The NV formats the layer stored in host formats are known by what the layer noted.
        if (const NvFormat* nv = BoundImageFormat(context, face, 0)) {
            shaderFormats[i] = ShaderFormat(*nv);
        } else if (formats) {
            GLint internal = GL_RGBA;
            NVEMU_HOST(glGetTexLevelParameteriv)(face, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
            shaderFormats[i] = BaseFormat(internal);
        }
        // Skipped units are not written, so they keep what the caller put there. ValidateFragment
        // fills in the previous formats beforehand, and an unused unit therefore does not look
        // like a change.
        if (formats) {
            formats[i] = shaderFormats[i];
        }
    }
    if (active >= 0) {
        NVEMU_HOST(glActiveTexture)(GL_TEXTURE0 + active);
    }
    ComputeConsistency(settings, units, complete, consistent, shaderFormats);
}

void FragmentProgramApplicationEnable(Context& context, bool enable) {
    FragmentProgramState& state = context.fragmentProgram;
    // Under GL_COMPILE the call is only stored in the list and changes no state now.
    // GL_COMPILE_AND_EXECUTE does execute it, so it passes this test.
    if (context.core.listMode == GL_COMPILE) {
        return;
    }
    state.appEnabled = enable;
    // The forwarded call sets the host's enable; the layer has nothing of its own to undo.
    state.hostEnable = 0;
}

// The host's binding and the application's are the same after this call, so both records are set.
// ValidateFragment binds the generated program again if it is needed.
void FragmentProgramApplicationBind(Context& context, GLuint id) {
    FragmentProgramState& state = context.fragmentProgram;
    if (context.core.listMode == GL_COMPILE) {
        return;
    }
    state.appBound = id;
    state.bound = id;
    state.boundKnown = true;
    state.ownBound = false;
}

// GL resets the binding to 0 when the bound program is deleted, and the records follow. Zero
// itself is skipped because GL ignores it in a list of names to delete.
void FragmentProgramApplicationDelete(Context& context, GLsizei n, const GLuint* ids) {
    FragmentProgramState& state = context.fragmentProgram;
    for (GLsizei i = 0; i < n; ++i) {
        if (ids[i] != 0 && ids[i] == state.appBound) {
            state.appBound = 0;
        }
        // `bound` means something only while boundKnown holds. Otherwise the next validation binds
        // afresh in any case.
        if (ids[i] != 0 && state.boundKnown && ids[i] == state.bound) {
            state.bound = 0;
        }
    }
}

// Puts the application's program back where the layer has bound its own. The bind is skipped when
// the host is known to have it already, so calling this before every draw costs little.
void EnsureApplicationFragmentBinding(Context& context) {
    FragmentProgramState& state = context.fragmentProgram;
    if (!state.boundKnown || state.bound != state.appBound) {
        NVEMU_HOST(glBindProgramARB)(GL_FRAGMENT_PROGRAM_ARB, state.appBound);
        state.bound = state.appBound;
        state.boundKnown = true;
    }
    state.ownBound = false;
}

// Brings the host's fragment stage in line with the recorded state. The steps depend on their
// order: the readbacks settle the key, the key settles the program, and the constants go to the
// program that is bound. Every path returns true, including the one where no program could be
// made.
bool ValidateFragment(Context& context) {
    FragmentProgramState& state = context.fragmentProgram;
    const bool combinersOn = context.registerCombiners.settings.enabled;
    const bool shaderOn = context.textureShader.settings.enabled;
    if (state.appEnabled) {
        // The application's own program runs, in place of the emulated stages.
        EnsureApplicationFragmentBinding(context);
        return true;
    }
    // With both stages off, the host's fixed function does the work. The enable is withdrawn only
    // if the layer set it, and the application's binding returns only if the layer had replaced
    // it.
    if (!combinersOn && !shaderOn) {
        if (state.hostEnable != 0) {
            NVEMU_HOST(glDisable)(GL_FRAGMENT_PROGRAM_ARB);
            state.hostEnable = 0;
        }
        if (state.ownBound) {
            EnsureApplicationFragmentBinding(context);
        }
        return true;
    }
    // Must come before the fog test below, which would otherwise act on a stale flag.
    if (!state.conventionalKnown) {
        SyncConventional(context);
    }
    if (state.conventional.fog) {
        // Fog's mode is set through calls the layer does not see.
        GLint mode = GL_EXP;
        NVEMU_HOST(glGetIntegerv)(GL_FOG_MODE, &mode);
        if (static_cast<GLenum>(mode) != state.conventional.fogMode) {
            state.conventional.fogMode = static_cast<GLenum>(mode);
            state.dirty = true;
        }
    }
    if (!shaderOn) {
        // The combiners read conventional fetches: a texture of an NV format is read by what
        // it holds. Only the layer's own records can say so, so without them nothing is asked.
        GLenum formats[kMaxFragmentUnits] = {};
        if (!context.textureShader.images.nvImages.empty()) {
            ConventionalFormats(context, formats);
        }
        // When no NV images are on record the array is all zero, so formats noted for earlier
        // textures are cleared here and the key follows.
        if (std::memcmp(formats, state.conventional.conventionalFormat, sizeof formats) != 0) {
            std::memcpy(state.conventional.conventionalFormat, formats, sizeof formats);
            state.dirty = true;
        }
    }
    if (shaderOn) {
        // Texture objects change through calls the layer does not see: an incomplete one
        // turns its stage into NONE, so look at them before every draw.
        bool consistent[kMaxShaderUnits];
        GLenum formats[kMaxShaderUnits];
        // Starts from the formats of the last draw, since HostShaderConsistency writes only the
        // units it examines. Uninitialised entries would make the comparison below fail at random.
        std::memcpy(formats, state.conventional.shaderFormat, sizeof formats);
        HostShaderConsistency(context, consistent, formats);
        if (std::memcmp(consistent, state.consistent, sizeof consistent) != 0 ||
            std::memcmp(formats, state.conventional.shaderFormat, sizeof formats) != 0) {
            std::memcpy(state.consistent, consistent, sizeof consistent);
            std::memcpy(state.conventional.shaderFormat, formats, sizeof formats);
            state.dirty = true;
        }
    }
    // Looks at the units that divided in the last key. Units that begin to divide with the new key
    // are handled in KeyWithUnitQ.
    const uint8_t unitQ = UnitsWithUnitQ(context, state.dividing);
    if (unitQ != state.unitQ) {
        state.unitQ = unitQ;
        state.dirty = true;
    }
    if (state.dirty) {
        const FragmentKey key = KeyWithUnitQ(context, combinersOn, shaderOn);
        // Dirty means only that something was touched. If fog is switched on and off again between
        // two draws, the new key equals the old one and the program is kept.
        if (!state.haveKey || key != state.key) {
            const ProgramCache<FragmentKey>::Entry* entry = state.cache.Lookup(key);
            // Compiles on a cache miss only. The key is stored even when the result is 0, so a
            // rejected program is not compiled again at every draw while the key stays the same.
            state.program = entry ? entry->program : state.cache.Insert(key, Compile(state, key));
            state.key = key;
            state.haveKey = true;
        }
        state.dirty = false;
    }
    if (state.program == 0) {
        // Already reported; draw with what the host has rather than not at all.
        if (state.hostEnable != 0) {
            NVEMU_HOST(glDisable)(GL_FRAGMENT_PROGRAM_ARB);
            state.hostEnable = 0;
        }
        return true;
    }
    // After a compile the new program is already bound and this is skipped. It acts after a cache
    // hit, after the application's program was bound, or when the binding is in doubt.
    if (!state.boundKnown || state.bound != state.program) {
        NVEMU_HOST(glBindProgramARB)(GL_FRAGMENT_PROGRAM_ARB, state.program);
        state.bound = state.program;
        state.boundKnown = true;
        state.ownBound = true;
        // Local parameters belong to the program object, and the constants may have changed while
        // another program was bound, so this one's copies may be out of date.
        state.constantsDirty = true;
    }
    if (state.constantsDirty) {
        const CombinerSettings& combiners = context.registerCombiners.settings;
        NVEMU_HOST(glProgramLocalParameter4fvARB)
        (GL_FRAGMENT_PROGRAM_ARB, kLocalConstantColor0, combiners.constantColor[0]);
        NVEMU_HOST(glProgramLocalParameter4fvARB)
        (GL_FRAGMENT_PROGRAM_ARB, kLocalConstantColor1, combiners.constantColor[1]);
        // Per-stage constants are uploaded only for a key that uses them; the two shared colours
        // above go up in either case.
        if (state.key.perStageConstants) {
            for (int s = 0; s < kMaxGeneralCombiners; ++s) {
                for (int k = 0; k < 2; ++k) {
                    NVEMU_HOST(glProgramLocalParameter4fvARB)
                    (GL_FRAGMENT_PROGRAM_ARB, kLocalStageConstant + 2 * s + k,
                     combiners.stageConstantColor[s][k]);
                }
            }
        }
        const TextureShaderSettings& shader = context.textureShader.settings;
        for (int i = 0; i < Units(context); ++i) {
            const float* eye = shader.unit[i].constEye;
            // The eye vector has three components, and a local parameter always takes four.
            const float value[4] = {eye[0], eye[1], eye[2], 0};
            NVEMU_HOST(glProgramLocalParameter4fvARB)
            (GL_FRAGMENT_PROGRAM_ARB, kLocalConstEye + i, value);
            // Only offset operations read the matrix and the scale. Scale goes in x and bias in y
            // of one parameter.
            if (IsOffsetOperation(state.key.unit[i].operation)) {
                const TextureShaderUnit& unit = shader.unit[i];
                const float scale[4] = {unit.offsetScale, unit.offsetBias, 0, 0};
                NVEMU_HOST(glProgramLocalParameter4fvARB)
                (GL_FRAGMENT_PROGRAM_ARB, kLocalOffsetMatrix + i, unit.offsetMatrix);
                NVEMU_HOST(glProgramLocalParameter4fvARB)
                (GL_FRAGMENT_PROGRAM_ARB, kLocalOffsetScale + i, scale);
            }
        }
        state.constantsDirty = false;
    }
    // Enabled last, when the right program is bound and its constants are in place. The test is
    // against 1, not 0, so that the doubtful value 2 also leads to a call.
    if (state.hostEnable != 1) {
        NVEMU_HOST(glEnable)(GL_FRAGMENT_PROGRAM_ARB);
        state.hostEnable = 1;
    }
    return true;
}

// For when the host's state may have changed without the layer noting it. The key, the program and
// the cache stay valid, so if the rebuilt key turns out the same, the next draw only binds,
// uploads and enables again.
void InvalidateFragmentHost(Context& context) {
    FragmentProgramState& state = context.fragmentProgram;
    if (state.hostEnable == 1) {
        // 2 means the layer had enabled the host's program but can no longer be sure it still is.
        // Being neither 0 nor 1, it makes ValidateFragment issue the disable or the enable,
        // whichever it needs. A value of 0 stays as it is.
        state.hostEnable = 2;
    }
    state.boundKnown = false;
    state.conventionalKnown = false;
    state.constantsDirty = true;
    state.dirty = true;
}

} // namespace nvemu
