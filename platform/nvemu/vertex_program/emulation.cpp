// The host functions the vertex program emulation drives, and the context its calls act on.

#include "emulation.h"

namespace nvemu {

const Host& H() {
    static const Host host = [] {
        Host h;
        LoadHostProc(h.genPrograms, "glGenProgramsARB");
        LoadHostProc(h.deletePrograms, "glDeleteProgramsARB");
        LoadHostProc(h.bindProgram, "glBindProgramARB");
        LoadHostProc(h.programString, "glProgramStringARB");
        LoadHostProc(h.envParameter, "glProgramEnvParameter4fvARB");
        LoadHostProc(h.vertexAttrib4f, "glVertexAttrib4fARB");
        LoadHostProc(h.getVertexAttribfv, "glGetVertexAttribfvARB");
        LoadHostProc(h.vertexAttribPointer, "glVertexAttribPointerARB");
        LoadHostProc(h.enableArray, "glEnableVertexAttribArrayARB");
        LoadHostProc(h.disableArray, "glDisableVertexAttribArrayARB");
        LoadHostProc(h.getVertexAttribiv, "glGetVertexAttribivARB");
        LoadHostProc(h.getVertexAttribPointerv, "glGetVertexAttribPointervARB");
        LoadHostProc(h.getProgramiv, "glGetProgramivARB");
        LoadHostProc(h.getProgramString, "glGetProgramStringARB");
        LoadHostProc(h.activeTexture, "glActiveTexture");
        LoadHostProc(h.multiTexCoord4f, "glMultiTexCoord4f");
        LoadHostProc(h.secondaryColor3f, "glSecondaryColor3f");
        LoadHostProc(h.fogCoordf, "glFogCoordf");
        LoadHostProc(h.enable, "glEnable");
        LoadHostProc(h.disable, "glDisable");
        LoadHostProc(h.getIntegerv, "glGetIntegerv");
        LoadHostProc(h.getFloatv, "glGetFloatv");
        LoadHostProc(h.getString, "glGetString");
        LoadHostProc(h.getError, "glGetError");
        LoadHostProc(h.isEnabled, "glIsEnabled");
        LoadHostProc(h.matrixMode, "glMatrixMode");
        LoadHostProc(h.vertex4f, "glVertex4f");
        LoadHostProc(h.normal3f, "glNormal3f");
        LoadHostProc(h.color4f, "glColor4f");
        return h;
    }();
    return host;
}

// The current context with the emulation active, or null (the caller then does nothing).
Context* Active() {
    Context* context = CurrentContext();
    if (context == nullptr || !context->core.active[kVertexSlot])
        return nullptr;
    return context;
}

// The current context for a call that is not allowed between Begin and End.
Context* OutsideBeginEnd() {
    Context* context = Active();
    if (context != nullptr && context->core.inBeginEnd) {
        SetError(GL_INVALID_OPERATION);
        return nullptr;
    }
    return context;
}

// The same for a call taking a count of names: a negative count is GL_INVALID_VALUE.
Context* OutsideBeginEndWithCount(GLsizei n) {
    Context* context = OutsideBeginEnd();
    if (context != nullptr && n < 0) {
        SetError(GL_INVALID_VALUE);
        return nullptr;
    }
    return context;
}

VertexProgramState& S(Context& context) {
    return context.vertexProgram;
}

} // namespace nvemu
