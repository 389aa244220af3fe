/*
 * Presents GL_NV_texture_shader to the layer as a table of hooks, built at the end from the
 * functions above it. Calls that change texture shader settings write them into the context and
 * mark the fragment program as dirty, either whole or just its constants, so no hook here builds a
 * program itself. Hooks that get a target or name of another kind either return false or pass it
 * to the conventional texture environment helpers. Attribute pushes and pops save the settings and
 * the pixel transfer values on stacks of fixed depth.
 */
#include "../compile/texture_shader/stage_rules.h"

#include "../core/companions.h"
#include "../core/context.h"
#include "../fragment_program/fragment.h"
#include "../core/module_contract.h"
#include "../compile/fragment_program/values.h"

namespace nvemu {

namespace {

// Tests the newest companion first, so a context with both companions active gets kTextureShader3,
// and one with neither falls back to kTextureShader1.
int Revision(const Context& context) {
    return CompanionActive(context, kTextureShader3Companion)   ? kTextureShader3
           : CompanionActive(context, kTextureShader2Companion) ? kTextureShader2
                                                                : kTextureShader1;
}

bool Enable(Context& context, GLenum cap, bool enable) {
    if (cap == GL_TEXTURE_SHADER_NV) {
        context.textureShader.settings.enabled = enable;
        // The switch decides what the fragment program has to do, so the whole program is out of
        // date, not just its constants.
        context.fragmentProgram.dirty = true;
        return true;
    }
    // Conventional enables are noted here too, yet the result stays false because this module does
    // not consume them.
    NoteConventionalEnable(context, cap, enable);
    return false;
}

bool IsEnabled(Context& context, GLenum cap, GLboolean* result) {
    if (cap != GL_TEXTURE_SHADER_NV) {
        return false;
    }
    *result = context.textureShader.settings.enabled ? GL_TRUE : GL_FALSE;
    return true;
}

bool Get(Context& context, GLenum pname, ValueType type, void* params) {
    const int transfer = NvPixelTransferIndex(pname);
    if (transfer >= 0) {
        const NvPixelTransfer& t = context.textureShader.images.transfer;
        // The index runs over scales first, then biases: 2 reads scale[2], while 7 reads bias[1].
        const double value = transfer < 6 ? t.scale[transfer] : t.bias[transfer - 6];
        StoreValues(type, params, &value, 1, false);
        return true;
    }
    if (pname != GL_TEXTURE_SHADER_NV) {
        return false;
    }
    const double value = context.textureShader.settings.enabled ? 1 : 0;
    StoreValues(type, params, &value, 1, false);
    return true;
}

bool TexEnv(Context& context, GLenum target, GLenum pname, ValueType type, const void* params,
            bool scalar) {
    if (target != GL_TEXTURE_SHADER_NV) {
        return NoteConventionalTexEnv(context, target, pname, type, params);
    }
    // The count drives both the check on scalar calls and how many values are read from params, so
    // it must come before LoadValues.
    const int count = TextureShaderValueCount(pname);
    // Vector-valued parameters have no scalar form: the single value is all the caller gave.
    if (scalar && count > 1) {
        SetError(GL_INVALID_ENUM);
        return true;
    }
    double values[4] = {};
    LoadValues(type, params, count, values);
    const GLenum error =
        SetTextureShaderEnv(context.textureShader.settings, context.textureUnits, HostActiveUnit(),
                            pname, values, true, Revision(context));
    // A rejected value raises its error and leaves both dirty flags alone. The names listed below
    // only feed numbers to the program, so refreshing constants is enough; any other name may
    // change its instructions.
    if (error != GL_NO_ERROR) {
        SetError(error);
    } else if (pname == GL_CONST_EYE_NV || pname == GL_OFFSET_TEXTURE_MATRIX_NV ||
               pname == GL_OFFSET_TEXTURE_SCALE_NV || pname == GL_OFFSET_TEXTURE_BIAS_NV) {
        context.fragmentProgram.constantsDirty = true;
    } else {
        context.fragmentProgram.dirty = true;
    }
    return true;
}

bool GetTexEnv(Context& context, GLenum target, GLenum pname, ValueType type, void* params) {
    if (target != GL_TEXTURE_SHADER_NV) {
        return QueryConventionalTexEnv(context, target, pname, type, params);
    }
    bool consistent[kMaxShaderUnits] = {};
    // Consistency is worked out only when asked for; for other names the array stays all false.
    if (pname == GL_SHADER_CONSISTENT_NV) {
        HostShaderConsistency(context, consistent);
    }
    double values[4];
    int count = 0;
    const GLenum error = GetTextureShaderEnv(context.textureShader.settings, context.textureUnits,
                                             HostActiveUnit(), pname, consistent, values, &count);
    if (error != GL_NO_ERROR) {
        SetError(error);
    } else {
        StoreValues(type, params, values, count, false);
    }
    return true;
}

void PushAttrib(Context& context, GLbitfield mask) {
    PushFragmentSettings(context.textureShader, mask);
    // The NV pixel transfer scales and biases are in the pixel mode group.
    TextureImages& images = context.textureShader.images;
    // The depth grows even when the stack is full and nothing is saved, so that later pops still
    // pair with their pushes.
    if (mask & GL_PIXEL_MODE_BIT) {
        if (images.transferDepth < kShaderAttribStackDepth) {
            images.savedTransfer[images.transferDepth] = images.transfer;
        }
        ++images.transferDepth;
    }
}

void PopAttrib(Context& context, GLbitfield mask) {
    PopFragmentSettings(context, context.textureShader, mask);
    TextureImages& images = context.textureShader.images;
    if ((mask & GL_PIXEL_MODE_BIT) && images.transferDepth > 0) {
        // Lowering the depth first makes it the index of the matching save. A pop of a push that
        // went past the limit restores nothing and leaves the current values in place.
        --images.transferDepth;
        if (images.transferDepth < kShaderAttribStackDepth) {
            images.transfer = images.savedTransfer[images.transferDepth];
        }
    }
}

// An array cannot be empty, so a single null pair stands for a module with no entry points of its
// own.
const ProcEntry kProcs[] = {{nullptr, nullptr}};

} // namespace

// A const object at namespace scope has internal linkage by default; this declaration makes the
// definition below visible to other source files.
extern const Module textureShaderModule;
const Module textureShaderModule = Module("GL_NV_texture_shader", "GL_ARB_fragment_program", kProcs)
                                       .With(&Module::enable, Enable)
                                       .With(&Module::isEnabled, IsEnabled)
                                       .With(&Module::get, Get)
                                       .With(&Module::texEnv, TexEnv)
                                       .With(&Module::getTexEnv, GetTexEnv)
                                       .With(&Module::pushAttrib, PushAttrib)
                                       .With(&Module::popAttrib, PopAttrib);

} // namespace nvemu
