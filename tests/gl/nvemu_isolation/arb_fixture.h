#pragma once

// The vertex suite's GL fixture with the ARB program calls an application would fetch beside the
// NV ones, and a pixel drawn by whichever program is bound.

#include "gl_fixture.h"
#include "../../support/full_screen_quad.h"

#include <dlfcn.h>

#include <array>
#include <string>

namespace nvemu_test {

struct Arb {
    PFNGLGENPROGRAMSARBPROC GenProgramsARB;
    PFNGLBINDPROGRAMARBPROC BindProgramARB;
    PFNGLDELETEPROGRAMSARBPROC DeleteProgramsARB;
    PFNGLPROGRAMSTRINGARBPROC ProgramStringARB;
    PFNGLISPROGRAMARBPROC IsProgramARB;
    PFNGLGETPROGRAMIVARBPROC GetProgramivARB;
    PFNGLGETPROGRAMSTRINGARBPROC GetProgramStringARB;
    PFNGLPROGRAMENVPARAMETER4FARBPROC ProgramEnvParameter4fARB;
    PFNGLGETPROGRAMENVPARAMETERFVARBPROC GetProgramEnvParameterfvARB;
    PFNGLPROGRAMLOCALPARAMETER4FARBPROC ProgramLocalParameter4fARB;
    PFNGLVERTEXATTRIB4FARBPROC VertexAttrib4fARB;
    PFNGLGETVERTEXATTRIBFVARBPROC GetVertexAttribfvARB;
    PFNGLGETVERTEXATTRIBIVARBPROC GetVertexAttribivARB;
    PFNGLGETVERTEXATTRIBPOINTERVARBPROC GetVertexAttribPointervARB;
    PFNGLVERTEXATTRIBPOINTERARBPROC VertexAttribPointerARB;
    PFNGLENABLEVERTEXATTRIBARRAYARBPROC EnableVertexAttribArrayARB;
    PFNGLDISABLEVERTEXATTRIBARRAYARBPROC DisableVertexAttribArrayARB;
};

class ArbFixture : public GlFixture {
  public:
    void Prepare() override {
#define NVEMU_LOAD(name) arb.name = GlProc<decltype(arb.name)>("gl" #name)
        NVEMU_LOAD(GenProgramsARB);
        NVEMU_LOAD(BindProgramARB);
        NVEMU_LOAD(DeleteProgramsARB);
        NVEMU_LOAD(ProgramStringARB);
        NVEMU_LOAD(IsProgramARB);
        NVEMU_LOAD(GetProgramivARB);
        NVEMU_LOAD(GetProgramStringARB);
        NVEMU_LOAD(ProgramEnvParameter4fARB);
        NVEMU_LOAD(GetProgramEnvParameterfvARB);
        NVEMU_LOAD(ProgramLocalParameter4fARB);
        NVEMU_LOAD(VertexAttrib4fARB);
        NVEMU_LOAD(GetVertexAttribfvARB);
        NVEMU_LOAD(GetVertexAttribivARB);
        NVEMU_LOAD(GetVertexAttribPointervARB);
        NVEMU_LOAD(VertexAttribPointerARB);
        NVEMU_LOAD(EnableVertexAttribArrayARB);
        NVEMU_LOAD(DisableVertexAttribArrayARB);
#undef NVEMU_LOAD
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    // A new ARB program of `target` holding `text`, left bound; the error is in `error`.
    GLuint LoadArbProgram(const std::string& text, GLenum target = GL_VERTEX_PROGRAM_ARB) {
        GLuint id = 0;
        arb.GenProgramsARB(1, &id);
        arb.BindProgramARB(target, id);
        arb.ProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(text.size()),
                             text.data());
        error = glGetError();
        return id;
    }

    // Clears to black, draws a quad over the whole target with the bound state and returns
    // the centre pixel.
    std::array<int, 4> DrawQuad() {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawFullScreenQuad();
        unsigned char rgba[4];
        ReadPixel(kSize / 2, kSize / 2, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    Arb arb{};
};

// The host's own entry point, past the layer.
template <typename F> F HostGl(const char* name) {
    void* library = dlopen("libOpenGL.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr)
        library = dlopen("libGL.so.1", RTLD_NOW | RTLD_NOLOAD);
    return library ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
}

// Pixels as bytes, for comparisons that print well.
inline std::array<int, 4> Rgba(int r, int g, int b, int a) {
    return {r, g, b, a};
}

} // namespace nvemu_test
