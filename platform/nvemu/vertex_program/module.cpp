// The vertex program module: its entry points, its hooks for the core, its start-up.

#include "emulation.h"

#include "../core/modules.h"

#include <cstring>

namespace nvemu {

namespace {

#define NVEMU_PROC(name)                                                                           \
    { "gl" #name, reinterpret_cast<void (*)()>(&name) }
const ProcEntry kProcs[] = {NVEMU_PROC(AreProgramsResidentNV),
                            NVEMU_PROC(BindProgramNV),
                            NVEMU_PROC(DeleteProgramsNV),
                            NVEMU_PROC(ExecuteProgramNV),
                            NVEMU_PROC(GenProgramsNV),
                            NVEMU_PROC(GetProgramParameterdvNV),
                            NVEMU_PROC(GetProgramParameterfvNV),
                            NVEMU_PROC(GetProgramivNV),
                            NVEMU_PROC(GetProgramStringNV),
                            NVEMU_PROC(GetTrackMatrixivNV),
                            NVEMU_PROC(GetVertexAttribdvNV),
                            NVEMU_PROC(GetVertexAttribfvNV),
                            NVEMU_PROC(GetVertexAttribivNV),
                            NVEMU_PROC(GetVertexAttribPointervNV),
                            NVEMU_PROC(IsProgramNV),
                            NVEMU_PROC(LoadProgramNV),
                            NVEMU_PROC(ProgramParameter4dNV),
                            NVEMU_PROC(ProgramParameter4dvNV),
                            NVEMU_PROC(ProgramParameter4fNV),
                            NVEMU_PROC(ProgramParameter4fvNV),
                            NVEMU_PROC(ProgramParameters4dvNV),
                            NVEMU_PROC(ProgramParameters4fvNV),
                            NVEMU_PROC(RequestResidentProgramsNV),
                            NVEMU_PROC(TrackMatrixNV),
                            NVEMU_PROC(VertexAttribPointerNV),
                            NVEMU_PROC(VertexAttrib1dNV),
                            NVEMU_PROC(VertexAttrib1dvNV),
                            NVEMU_PROC(VertexAttrib1fNV),
                            NVEMU_PROC(VertexAttrib1fvNV),
                            NVEMU_PROC(VertexAttrib1sNV),
                            NVEMU_PROC(VertexAttrib1svNV),
                            NVEMU_PROC(VertexAttrib2dNV),
                            NVEMU_PROC(VertexAttrib2dvNV),
                            NVEMU_PROC(VertexAttrib2fNV),
                            NVEMU_PROC(VertexAttrib2fvNV),
                            NVEMU_PROC(VertexAttrib2sNV),
                            NVEMU_PROC(VertexAttrib2svNV),
                            NVEMU_PROC(VertexAttrib3dNV),
                            NVEMU_PROC(VertexAttrib3dvNV),
                            NVEMU_PROC(VertexAttrib3fNV),
                            NVEMU_PROC(VertexAttrib3fvNV),
                            NVEMU_PROC(VertexAttrib3sNV),
                            NVEMU_PROC(VertexAttrib3svNV),
                            NVEMU_PROC(VertexAttrib4dNV),
                            NVEMU_PROC(VertexAttrib4dvNV),
                            NVEMU_PROC(VertexAttrib4fNV),
                            NVEMU_PROC(VertexAttrib4fvNV),
                            NVEMU_PROC(VertexAttrib4sNV),
                            NVEMU_PROC(VertexAttrib4svNV),
                            NVEMU_PROC(VertexAttrib4ubNV),
                            NVEMU_PROC(VertexAttrib4ubvNV),
                            NVEMU_PROC(VertexAttribs1dvNV),
                            NVEMU_PROC(VertexAttribs1fvNV),
                            NVEMU_PROC(VertexAttribs1svNV),
                            NVEMU_PROC(VertexAttribs2dvNV),
                            NVEMU_PROC(VertexAttribs2fvNV),
                            NVEMU_PROC(VertexAttribs2svNV),
                            NVEMU_PROC(VertexAttribs3dvNV),
                            NVEMU_PROC(VertexAttribs3fvNV),
                            NVEMU_PROC(VertexAttribs3svNV),
                            NVEMU_PROC(VertexAttribs4dvNV),
                            NVEMU_PROC(VertexAttribs4fvNV),
                            NVEMU_PROC(VertexAttribs4svNV),
                            NVEMU_PROC(VertexAttribs4ubvNV),
                            {nullptr, nullptr}};
#undef NVEMU_PROC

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
        s.cullProgram = Compile("!!ARBvp1.0\nMOV result.position, {2, 2, 2, 1};\nEND\n");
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

const Module vertexProgramModule =
    Module("GL_NV_vertex_program", kProcs)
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
