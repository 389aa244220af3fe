// The vertex program module: its entry points, its hooks for the core, its start-up.

#include "emulation.h"

#include "../core/module_contract.h"

#include <cstring>

namespace nvemu {

namespace {

const ProcEntry kProcs[] = {
    NV_VERTEX_PROGRAM_TABLE(NV_WHOLE_ROW, NVEMU_PROC_ROW){nullptr, nullptr}};

} // namespace

void VertexProgramInitialise(Context& context) {
    VertexProgramState& s = S(context);
    GLint coords = 8;
    NVEMU_HOST(glGetIntegerv)(GL_MAX_TEXTURE_COORDS, &coords);
    s.textureCoordinates = coords < 8 ? coords : 8;
    GLint planes = 6;
    NVEMU_HOST(glGetIntegerv)(GL_MAX_CLIP_PLANES, &planes);
    s.clipPlanes = planes < 8 ? planes : 8;
    const char* extensions = reinterpret_cast<const char*>(NVEMU_HOST(glGetString)(GL_EXTENSIONS));
    s.colorMatrix = extensions != nullptr && std::strstr(extensions, "GL_ARB_imaging ") != nullptr;
}

void VertexProgramRasterPos(Context& context) {
    VertexProgramState& s = S(context);
    if (!s.enabled)
        return;
    if (BoundNvProgram(s) != nullptr || BoundArbProgram(s)) {
        Validate(context);
        return;
    }
    // Without a valid program the raster position becomes invalid, and no error is raised:
    // a program that puts the point outside the clip volume does that on the host.
    if (s.cullProgram == 0)
        s.cullProgram = CompileHostProgram(*s.objects, GL_VERTEX_PROGRAM_ARB,
                                           "!!ARBvp1.0\nMOV result.position, {2, 2, 2, 1};\nEND\n");
    else
        NVEMU_HOST(glBindProgramARB)(GL_VERTEX_PROGRAM_ARB, s.cullProgram);
    NVEMU_HOST(glEnable)(GL_VERTEX_PROGRAM_ARB);
    s.hostValid = false;
}

GLenum VertexProgramMatrixMode(Context& context, GLenum mode) {
    // The tracking matrices are the program matrices, under other names.
    S(context).matrixModeNv = mode >= GL_MATRIX0_NV && mode <= GL_MATRIX7_NV;
    if (S(context).matrixModeNv)
        return GL_MATRIX0_ARB + (mode - GL_MATRIX0_NV);
    return mode;
}

extern const Module vertexProgramModule;
const Module vertexProgramModule =
    Module("GL_NV_vertex_program", "GL_ARB_vertex_program", kProcs)
        .With(&Module::enable, EnableHook)
        .With(&Module::isEnabled, IsEnabledHook)
        .With(&Module::get, GetHook)
        .With(&Module::clientState, VertexProgramClientState)
        .With(&Module::matrixMode, VertexProgramMatrixMode)
        .With(&Module::rasterPos, VertexProgramRasterPos)
        .With(&Module::pushAttrib, PushAttribHook)
        .With(&Module::popAttrib, PopAttribHook)
        .With(&Module::pushClientAttrib, VertexProgramPushClientAttrib)
        .With(&Module::popClientAttrib, VertexProgramPopClientAttrib)
        .With(&Module::initialise, VertexProgramInitialise)
        .With(&Module::validate, Validate)
        .With(&Module::invalidateHost, InvalidateHost);

} // namespace nvemu
