#pragma once

// The vertex suite's GL fixture with the ARB program calls an application would fetch beside the
// NV ones, and a pixel drawn by whichever program is bound.

#include "gl_fixture.h"
#include "../../support/full_screen_quad.h"

#include <dlfcn.h>

#include <array>
#include <string>

namespace nvemu_test {

// Each entry point the fixture fetches, as its type and its name without the "gl".
#define NVEMU_TEST_ARB_PROCS(X)                                                                    \
    X(PFNGLGENPROGRAMSARBPROC, GenProgramsARB)                                                     \
    X(PFNGLBINDPROGRAMARBPROC, BindProgramARB)                                                     \
    X(PFNGLDELETEPROGRAMSARBPROC, DeleteProgramsARB)                                               \
    X(PFNGLPROGRAMSTRINGARBPROC, ProgramStringARB)                                                 \
    X(PFNGLISPROGRAMARBPROC, IsProgramARB)                                                         \
    X(PFNGLGETPROGRAMIVARBPROC, GetProgramivARB)                                                   \
    X(PFNGLGETPROGRAMSTRINGARBPROC, GetProgramStringARB)                                           \
    X(PFNGLPROGRAMENVPARAMETER4FARBPROC, ProgramEnvParameter4fARB)                                 \
    X(PFNGLGETPROGRAMENVPARAMETERFVARBPROC, GetProgramEnvParameterfvARB)                           \
    X(PFNGLPROGRAMLOCALPARAMETER4FARBPROC, ProgramLocalParameter4fARB)                             \
    X(PFNGLVERTEXATTRIB4FARBPROC, VertexAttrib4fARB)                                               \
    X(PFNGLGETVERTEXATTRIBFVARBPROC, GetVertexAttribfvARB)                                         \
    X(PFNGLGETVERTEXATTRIBIVARBPROC, GetVertexAttribivARB)                                         \
    X(PFNGLGETVERTEXATTRIBPOINTERVARBPROC, GetVertexAttribPointervARB)                             \
    X(PFNGLVERTEXATTRIBPOINTERARBPROC, VertexAttribPointerARB)                                     \
    X(PFNGLENABLEVERTEXATTRIBARRAYARBPROC, EnableVertexAttribArrayARB)                             \
    X(PFNGLDISABLEVERTEXATTRIBARRAYARBPROC, DisableVertexAttribArrayARB)

struct Arb {
#define NVEMU_TEST_ARB_PROCS_MEMBER(type, name) type name;
    NVEMU_TEST_ARB_PROCS(NVEMU_TEST_ARB_PROCS_MEMBER)
#undef NVEMU_TEST_ARB_PROCS_MEMBER
};

class ArbFixture : public GlFixture {
  public:
    void Prepare() override {
#define NVEMU_TEST_FETCH(type, name) arb.name = GlProc<type>("gl" #name);
        NVEMU_TEST_ARB_PROCS(NVEMU_TEST_FETCH)
#undef NVEMU_TEST_FETCH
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
