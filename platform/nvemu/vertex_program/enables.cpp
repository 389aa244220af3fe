// The vertex program enable, the host enables it changes, their queries and attribute stacks.

#include "emulation.h"

#include "evaluator_hooks.h"

namespace nvemu {

// ---------------------------------------------------------------------------------------------
// Enables, queries, attribute stacks

bool EnableHook(Context& context, GLenum cap, bool enable) {
    if (EvaluatorEnable(context, cap, enable))
        return true;
    VertexProgramState& s = S(context);
    if (cap == GL_FOG) {
        // Forwarded; only remembered (a list's enables reach here when it is called).
        if (context.core.listMode != GL_COMPILE) {
            s.fog = enable;
            s.fogKnown = true;
        }
        return false;
    }
    // A list being compiled records these for the host; they happen when it is called.
    if (context.core.listMode == GL_COMPILE && cap != GL_VERTEX_PROGRAM_NV)
        return false;
    if (cap == GL_COLOR_SUM) {
        // Forwarded; only remembered.
        s.appColorSum = enable;
        s.hostColorSum = enable;
        s.hostColorSumKnown = true;
        return false;
    }
    if (IsClipPlane(s, cap)) {
        // Forwarded; only remembered.
        std::uint8_t bit = static_cast<std::uint8_t>(1u << (cap - GL_CLIP_PLANE0));
        s.appClipPlanes =
            static_cast<std::uint8_t>(enable ? s.appClipPlanes | bit : s.appClipPlanes & ~bit);
        s.hostClipPlanes =
            static_cast<std::uint8_t>(enable ? s.hostClipPlanes | bit : s.hostClipPlanes & ~bit);
        return false;
    }
    if (cap != GL_VERTEX_PROGRAM_NV)
        return false;
    // One enable for NV and ARB programs, and the host's own: forwarded. Inside a list being
    // compiled it takes effect at once, as the NV calls do, and reaches the host at the next draw.
    s.enabled = enable;
    if (context.core.listMode == GL_COMPILE) {
        s.enableDiffers = true;
        return true;
    }
    s.enableDiffers = false;
    // The application's state back at once: glRasterPos and the other calls that do not
    // validate must see it.
    if (!enable) {
        RestoreApplicationState(context);
        if (context.core.listMode == GL_COMPILE_AND_EXECUTE)
            context.core.listsTouchHost = true;
    }
    return false;
}

bool IsEnabledHook(Context& context, GLenum cap, GLboolean* result) {
    if (EvaluatorIsEnabled(context, cap, result))
        return true;
    VertexProgramState& s = S(context);
    if (cap == GL_VERTEX_PROGRAM_NV) {
        *result = s.enabled ? GL_TRUE : GL_FALSE;
        return true;
    }
    if (cap >= GL_VERTEX_ATTRIB_ARRAY0_NV && cap <= GL_VERTEX_ATTRIB_ARRAY15_NV) {
        *result = s.arrays[cap - GL_VERTEX_ATTRIB_ARRAY0_NV].enabled ? GL_TRUE : GL_FALSE;
        return true;
    }
    // The host answers for its colour sum and clip planes unless the layer changed them.
    if (!s.enablesOverridden)
        return false;
    if (cap == GL_COLOR_SUM) {
        *result = s.appColorSum ? GL_TRUE : GL_FALSE;
        return true;
    }
    if (IsClipPlane(s, cap)) {
        *result = (s.appClipPlanes >> (cap - GL_CLIP_PLANE0)) & 1 ? GL_TRUE : GL_FALSE;
        return true;
    }
    return false;
}

bool GetHook(Context& context, GLenum pname, ValueType type, void* params) {
    VertexProgramState& s = S(context);
    GLint value;
    switch (pname) {
    case GL_VERTEX_PROGRAM_NV:
        value = s.enabled;
        break;
    case GL_COLOR_SUM:
        if (!s.enablesOverridden)
            return false;
        value = s.appColorSum;
        break;
    case GL_VERTEX_PROGRAM_BINDING_NV:
        value = static_cast<GLint>(s.bound);
        break;
    case GL_PROGRAM_ERROR_POSITION_NV:
        if (!s.errorPositionNv)
            return false;
        value = s.errorPosition;
        break;
    case GL_MATRIX_MODE:
        NVEMU_HOST(glGetIntegerv)(GL_MATRIX_MODE, &value);
        if (s.matrixModeNv && value >= static_cast<GLint>(GL_MATRIX0_ARB) &&
            value <= static_cast<GLint>(GL_MATRIX7_ARB))
            value = static_cast<GLint>(GL_MATRIX0_NV + (value - GL_MATRIX0_ARB));
        break;
    default:
        if (IsClipPlane(s, pname)) {
            if (!s.enablesOverridden)
                return false;
            value = (s.appClipPlanes >> (pname - GL_CLIP_PLANE0)) & 1;
            break;
        }
        if (pname >= GL_VERTEX_ATTRIB_ARRAY0_NV && pname <= GL_VERTEX_ATTRIB_ARRAY15_NV) {
            value = s.arrays[pname - GL_VERTEX_ATTRIB_ARRAY0_NV].enabled;
            break;
        }
        return false;
    }
    StoreIntegers(type, params, &value, 1);
    return true;
}

void PushAttribHook(Context& context, GLbitfield mask) {
    EvaluatorPushAttrib(context);
    VertexProgramState& s = S(context);
    (void)mask;
    if (s.depth < kVertexAttribStackDepth) {
        s.savedEnabled[s.depth] = s.enabled;
        s.savedColorSum[s.depth] = s.appColorSum;
        s.savedClipPlanes[s.depth] = s.appClipPlanes;
        s.savedEnablesOverridden[s.depth] = s.enablesOverridden;
    }
    ++s.depth;
}

void PopAttribHook(Context& context, GLbitfield mask) {
    EvaluatorPopAttrib(context, mask);
    VertexProgramState& s = S(context);
    if (mask & (GL_ENABLE_BIT | GL_FOG_BIT))
        s.fogKnown = false;
    if (s.depth == 0)
        return;
    --s.depth;
    if (s.depth >= kVertexAttribStackDepth)
        return;
    if (mask & GL_ENABLE_BIT) {
        s.enabled = s.savedEnabled[s.depth];
        s.appColorSum = s.savedColorSum[s.depth];
    }
    if (mask & (GL_ENABLE_BIT | GL_TRANSFORM_BIT))
        s.appClipPlanes = s.savedClipPlanes[s.depth];
    // GL_FOG_BIT also holds GL_COLOR_SUM.
    if ((mask & GL_FOG_BIT) && !(mask & GL_ENABLE_BIT))
        s.appColorSum = s.savedColorSum[s.depth];
    // The host has the colour sum and clip planes of the push again: the layer's, or the
    // application's. A group restored in part may leave some of the layer's.
    if (mask & GL_ENABLE_BIT)
        s.enablesOverridden = s.savedEnablesOverridden[s.depth];
    else if (mask & (GL_TRANSFORM_BIT | GL_FOG_BIT))
        s.enablesOverridden = s.enablesOverridden || s.savedEnablesOverridden[s.depth];
}

} // namespace nvemu
