#pragma once

// A GLX context on a small RGBA8 pbuffer, with the NV entry points fetched through
// glXGetProcAddressARB, and helpers to draw one quad with known colours and textures and read
// back its centre pixel. Shared by the register combiner and texture shader suites.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>

#include "../../support/gl_proc.h"
#include "../../support/glx_setup.h"
#include "../../support/full_screen_quad.h"

// Xlib's None, Bool and Status macros clash with names in the test framework.
#undef None
#undef Bool
#undef Status

#include <array>
#include <cmath>
#include <cstdint>

namespace fragment_gl {

using Color = std::array<float, 4>;

// The entry points the fragment suites call through Procs, each as its type and its name
// without the "gl".
#define FRAGMENT_GL_PROCS(X)                                                                       \
    X(PFNGLCOMBINERPARAMETERFVNVPROC, CombinerParameterfvNV)                                       \
    X(PFNGLCOMBINERPARAMETERIVNVPROC, CombinerParameterivNV)                                       \
    X(PFNGLCOMBINERPARAMETERFNVPROC, CombinerParameterfNV)                                         \
    X(PFNGLCOMBINERPARAMETERINVPROC, CombinerParameteriNV)                                         \
    X(PFNGLCOMBINERINPUTNVPROC, CombinerInputNV)                                                   \
    X(PFNGLCOMBINEROUTPUTNVPROC, CombinerOutputNV)                                                 \
    X(PFNGLFINALCOMBINERINPUTNVPROC, FinalCombinerInputNV)                                         \
    X(PFNGLGETCOMBINERINPUTPARAMETERIVNVPROC, GetCombinerInputParameterivNV)                       \
    X(PFNGLGETCOMBINEROUTPUTPARAMETERIVNVPROC, GetCombinerOutputParameterivNV)                     \
    X(PFNGLGETFINALCOMBINERINPUTPARAMETERIVNVPROC, GetFinalCombinerInputParameterivNV)             \
    X(PFNGLGETFINALCOMBINERINPUTPARAMETERFVNVPROC, GetFinalCombinerInputParameterfvNV)             \
    X(PFNGLACTIVETEXTUREARBPROC, ActiveTextureARB)                                                 \
    X(PFNGLMULTITEXCOORD4FARBPROC, MultiTexCoord4fARB)                                             \
    X(PFNGLSECONDARYCOLOR3FPROC, SecondaryColor3f)                                                 \
    X(PFNGLTEXIMAGE3DPROC, TexImage3D)

struct Procs {
#define FRAGMENT_GL_MEMBER(type, name) type name;
    FRAGMENT_GL_PROCS(FRAGMENT_GL_MEMBER)
#undef FRAGMENT_GL_MEMBER
};

template <typename T> void Fetch(T& slot, const char* name) {
    slot = GlProc<T>(name);
}

class Context {
  public:
    static constexpr int kSize = 8;

    bool Create() {
        display_ = OpenDisplayWithRetries();
        if (!display_) {
            return false;
        }
        if (!MakeCurrentPbufferContext(display_, 8, kSize, kSize, &pbuffer_, &context_)) {
            return false;
        }
#define FRAGMENT_GL_FETCH(type, name) Fetch(procs.name, "gl" #name);
        FRAGMENT_GL_PROCS(FRAGMENT_GL_FETCH)
#undef FRAGMENT_GL_FETCH
        glViewport(0, 0, kSize, kSize);
        return true;
    }

    // One context for the whole test process, left current: tearing contexts and drawables
    // down between suites can fail under Xvfb.
    static Context* Shared() {
        static Context shared;
        static const bool ready = shared.Create();
        return ready ? &shared : nullptr;
    }

    Procs procs{};

  private:
    Display* display_ = nullptr;
    GLXPbuffer pbuffer_ = 0;
    GLXContext context_ = nullptr;
};

inline uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f));
}

// The value a byte stores, so that CPU expectations use exactly what the texture holds.
inline float Quantize(float v) {
    return ToByte(v) / 255.0f;
}
inline Color Quantize(const Color& c) {
    return {Quantize(c[0]), Quantize(c[1]), Quantize(c[2]), Quantize(c[3])};
}

// A 1-texel texture of `target` (1D, 2D, 3D, rectangle or all six cube faces) holding `color`,
// bound on the active unit with nearest filtering.
inline GLuint SolidTexture(const Procs& procs, GLenum target, const Color& color) {
    const uint8_t texel[4] = {ToByte(color[0]), ToByte(color[1]), ToByte(color[2]),
                              ToByte(color[3])};
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(target, name);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    switch (target) {
    case GL_TEXTURE_1D:
        glTexImage1D(target, 0, GL_RGBA8, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        break;
    case GL_TEXTURE_3D:
        procs.TexImage3D(target, 0, GL_RGBA8, 1, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        break;
    case GL_TEXTURE_CUBE_MAP:
        for (int face = 0; face < 6; ++face) {
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA8, 1, 1, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, texel);
        }
        break;
    default:
        glTexImage2D(target, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        break;
    }
    return name;
}

// One quad over the whole pbuffer in the given primary and secondary colours; the texture
// coordinates of each unit are constant, `texcoord[unit]`, unless null.
inline void DrawQuad(const Procs& procs, const Color& primary, const Color& secondary,
                     const Color* texcoord = nullptr, int units = 0) {
    glColor4f(primary[0], primary[1], primary[2], primary[3]);
    procs.SecondaryColor3f(secondary[0], secondary[1], secondary[2]);
    for (int unit = 0; unit < units; ++unit) {
        procs.MultiTexCoord4fARB(GL_TEXTURE0 + unit, texcoord[unit][0], texcoord[unit][1],
                                 texcoord[unit][2], texcoord[unit][3]);
    }
    DrawFullScreenQuad();
}

inline Color ReadCentre() {
    uint8_t pixel[4] = {};
    glReadPixels(Context::kSize / 2, Context::kSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return {pixel[0] / 255.0f, pixel[1] / 255.0f, pixel[2] / 255.0f, pixel[3] / 255.0f};
}

// Every pending GL error, the first one returned.
inline GLenum TakeError() {
    GLenum first = glGetError();
    while (glGetError() != GL_NO_ERROR) {
    }
    return first;
}

} // namespace fragment_gl
