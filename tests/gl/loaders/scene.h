#pragma once

// The picture every loader program draws: a textured, rotated quad whose vertices go through an
// NV vertex program and whose fragments go through register combiners, or, as the reference,
// the same through hand-written ARB programs. Each program takes the functions its own way (a
// loader library, dlopen/dlsym, symbols) into a GlApi and hands it to RunScene.
//
// Usage of each program: PROGRAM layer FILE | reference FILE | host | compare FILE FILE
//   layer      expects the three NV extensions, draws through them, writes the pixels to FILE
//   reference  draws through ARB programs (run on the host alone), writes the pixels to FILE
//   host       expects none of the three NV extensions
//   compare    exits 0 when the two pictures match pixel by pixel

// Included after the loader's own GL header (GLEW's must come first).
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>

#define LOADER_SCENE_FUNCTIONS(X)                                                                  \
    X(decltype(&glBegin), Begin)                                                                   \
    X(decltype(&glEnd), End)                                                                       \
    X(decltype(&glColor4f), Color4f)                                                               \
    X(decltype(&glTexCoord2f), TexCoord2f)                                                         \
    X(decltype(&glVertex2f), Vertex2f)                                                             \
    X(decltype(&glMatrixMode), MatrixMode)                                                         \
    X(decltype(&glLoadIdentity), LoadIdentity)                                                     \
    X(decltype(&glOrtho), Ortho)                                                                   \
    X(decltype(&glRotatef), Rotatef)                                                               \
    X(decltype(&glScalef), Scalef)                                                                 \
    X(decltype(&glViewport), Viewport)                                                             \
    X(decltype(&glClearColor), ClearColor)                                                         \
    X(decltype(&glClear), Clear)                                                                   \
    X(decltype(&glReadPixels), ReadPixels)                                                         \
    X(decltype(&glFinish), Finish)                                                                 \
    X(decltype(&glGetString), GetString)                                                           \
    X(decltype(&glGetError), GetError)                                                             \
    X(decltype(&glEnable), Enable)                                                                 \
    X(decltype(&glDisable), Disable)                                                               \
    X(decltype(&glGenTextures), GenTextures)                                                       \
    X(decltype(&glBindTexture), BindTexture)                                                       \
    X(decltype(&glTexImage2D), TexImage2D)                                                         \
    X(decltype(&glTexParameteri), TexParameteri)                                                   \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                                   \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                   \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                                                 \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                                                 \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                                           \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                                   \
    X(PFNGLGENPROGRAMSARBPROC, GenProgramsARB)                                                     \
    X(PFNGLBINDPROGRAMARBPROC, BindProgramARB)                                                     \
    X(PFNGLPROGRAMSTRINGARBPROC, ProgramStringARB)                                                 \
    X(PFNGLGENPROGRAMSNVPROC, GenProgramsNV)                                                       \
    X(PFNGLBINDPROGRAMNVPROC, BindProgramNV)                                                       \
    X(PFNGLLOADPROGRAMNVPROC, LoadProgramNV)                                                       \
    X(PFNGLTRACKMATRIXNVPROC, TrackMatrixNV)                                                       \
    X(PFNGLPROGRAMPARAMETER4FNVPROC, ProgramParameter4fNV)                                         \
    X(PFNGLCOMBINERPARAMETERINVPROC, CombinerParameteriNV)                                         \
    X(PFNGLCOMBINERPARAMETERFVNVPROC, CombinerParameterfvNV)                                       \
    X(PFNGLCOMBINERINPUTNVPROC, CombinerInputNV)                                                   \
    X(PFNGLCOMBINEROUTPUTNVPROC, CombinerOutputNV)                                                 \
    X(PFNGLFINALCOMBINERINPUTNVPROC, FinalCombinerInputNV)

struct GlApi {
#define LOADER_SCENE_MEMBER(type, name) type name = nullptr;
    LOADER_SCENE_FUNCTIONS(LOADER_SCENE_MEMBER)
#undef LOADER_SCENE_MEMBER
};

enum class SceneMode { Layer, Reference, Host, Compare };

struct SceneRequest {
    SceneMode mode = SceneMode::Host;
    const char* file = nullptr;
    const char* other = nullptr;
};

// What each loader program does itself, called by the main that every loader program shares (which
// reads the arguments and compares two pictures itself): makes a context its own way, takes the
// functions its own way and calls RunScene. The program's exit status.
int DrawScene(const SceneRequest& request);

// With a context current: checks the extensions, draws, writes. The program's exit status.
int RunScene(const SceneRequest& request, const GlApi& api);

// What a loader program needs from GLX, taken its own way.
struct GlxApi {
    decltype(&glXChooseVisual) ChooseVisual = nullptr;
    decltype(&glXCreateContext) CreateContext = nullptr;
    decltype(&glXMakeCurrent) MakeCurrent = nullptr;
};

// Opens the display and makes a context on an unmapped window current; false on failure.
bool MakeGlxContextCurrent(const GlxApi& glx);

// GLX as a program linked against libGL has it (only such programs call this).
inline GlxApi LinkedGlx() {
    GlxApi glx;
    glx.ChooseVisual = &glXChooseVisual;
    glx.CreateContext = &glXCreateContext;
    glx.MakeCurrent = &glXMakeCurrent;
    return glx;
}
