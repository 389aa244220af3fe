// A small program of the NV extensions' time: a quad through an NV vertex program, texture shader
// and register combiners, drawn in a 32 x 32 window. It prints how often the extension string
// names each NV extension, where each NV function wglGetProcAddress gave lies (see Origin), the GL
// error, and the pixels, so that runs on the Windows layer, the Linux layer and both can be
// compared. `nv_pixels.exe shared` draws in a second context that shares the first's lists and
// program objects through wglShareLists, with the program the first loaded.

#include <windows.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

constexpr int kSize = 32;

const char kProgram[] = "!!VP1.0\n"
                        "DP4 o[HPOS].x, c[0], v[OPOS];\n"
                        "DP4 o[HPOS].y, c[1], v[OPOS];\n"
                        "DP4 o[HPOS].z, c[2], v[OPOS];\n"
                        "DP4 o[HPOS].w, c[3], v[OPOS];\n"
                        "MUL o[COL0], v[COL0], c[4];\n"
                        "MOV o[TEX0], v[TEX0];\n"
                        "END\n";

int Occurrences(const char* list, const char* name) {
    int count = 0;
    const std::size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0'))
            ++count;
    return count;
}

HMODULE ModuleOf(const void* address) {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<LPCSTR>(address), &module);
    return module;
}

// "linked" when the function lies in the opengl32.dll this program's imports were bound to (the
// layer's, when it sits beside the program and Wine is told to take it), "other" when it lies
// elsewhere (the system's, behind the layer).
const char* Origin(PROC function) {
    const void* linked = reinterpret_cast<const void*>(&glGetString);
    return ModuleOf(reinterpret_cast<const void*>(function)) == ModuleOf(linked) ? "linked"
                                                                                 : "other";
}

template <typename F> F Get(const char* name) {
    PROC function = wglGetProcAddress(name);
    std::printf("%s %s\n", name, function != nullptr ? Origin(function) : "missing");
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(function));
}

// `share`: a second context sharing the first's lists (wglShareLists) draws, with the program
// the first loaded.
void Draw(HDC dc, HGLRC share) {
    auto loadProgram = Get<PFNGLLOADPROGRAMNVPROC>("glLoadProgramNV");
    auto bindProgram = Get<PFNGLBINDPROGRAMNVPROC>("glBindProgramNV");
    auto trackMatrix = Get<PFNGLTRACKMATRIXNVPROC>("glTrackMatrixNV");
    auto parameter = Get<PFNGLPROGRAMPARAMETER4FNVPROC>("glProgramParameter4fNV");
    auto combinerParameteri = Get<PFNGLCOMBINERPARAMETERINVPROC>("glCombinerParameteriNV");
    auto combinerParameterfv = Get<PFNGLCOMBINERPARAMETERFVNVPROC>("glCombinerParameterfvNV");
    auto combinerInput = Get<PFNGLCOMBINERINPUTNVPROC>("glCombinerInputNV");
    auto combinerOutput = Get<PFNGLCOMBINEROUTPUTNVPROC>("glCombinerOutputNV");
    auto finalInput = Get<PFNGLFINALCOMBINERINPUTNVPROC>("glFinalCombinerInputNV");
    if (!loadProgram || !bindProgram || !trackMatrix || !parameter || !combinerParameteri ||
        !combinerParameterfv || !combinerInput || !combinerOutput || !finalInput)
        return;

    loadProgram(GL_VERTEX_PROGRAM_NV, 1, static_cast<GLsizei>(std::strlen(kProgram)),
                reinterpret_cast<const GLubyte*>(kProgram));
    if (share != nullptr && !wglMakeCurrent(dc, share)) {
        std::printf("the sharing context cannot be made current\n");
        return;
    }
    bindProgram(GL_VERTEX_PROGRAM_NV, 1);
    trackMatrix(GL_VERTEX_PROGRAM_NV, 0, GL_MODELVIEW_PROJECTION_NV, GL_IDENTITY_NV);
    parameter(GL_VERTEX_PROGRAM_NV, 4, 1.0f, 0.75f, 0.5f, 1.0f);
    glEnable(GL_VERTEX_PROGRAM_NV);

    const GLubyte texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    glBindTexture(GL_TEXTURE_2D, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glTexEnvi(GL_TEXTURE_SHADER_NV, GL_SHADER_OPERATION_NV, GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_SHADER_NV);

    // spare0 = texture0 * primary; out = spare0 + constant0.
    const GLfloat constant[] = {0.0f, 0.125f, 0.25f, 1.0f};
    combinerParameteri(GL_NUM_GENERAL_COMBINERS_NV, 1);
    combinerParameterfv(GL_CONSTANT_COLOR0_NV, constant);
    combinerInput(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_A_NV, GL_TEXTURE0_ARB,
                  GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    combinerInput(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_B_NV, GL_PRIMARY_COLOR_NV,
                  GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    combinerOutput(GL_COMBINER0_NV, GL_RGB, GL_SPARE0_NV, GL_DISCARD_NV, GL_DISCARD_NV, GL_NONE,
                   GL_NONE, GL_FALSE, GL_FALSE, GL_FALSE);
    finalInput(GL_VARIABLE_A_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    finalInput(GL_VARIABLE_B_NV, GL_ZERO, GL_UNSIGNED_INVERT_NV, GL_RGB);
    finalInput(GL_VARIABLE_C_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    finalInput(GL_VARIABLE_D_NV, GL_CONSTANT_COLOR0_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    finalInput(GL_VARIABLE_G_NV, GL_PRIMARY_COLOR_NV, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA);
    glEnable(GL_REGISTER_COMBINERS_NV);

    // The window may be wider than asked for (its frame's least width): the context's own viewport.
    glViewport(0, 0, kSize, kSize);
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_QUADS);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-0.75f, -0.75f);
    glColor4f(1.0f, 0.5f, 0.0f, 1.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(0.75f, -0.75f);
    glColor4f(0.0f, 1.0f, 0.5f, 1.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(0.75f, 0.75f);
    glColor4f(0.5f, 0.0f, 1.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-0.75f, 0.75f);
    glEnd();
    glFinish();
}

} // namespace

int main(int argc, char** argv) {
    const bool shared = argc > 1 && std::strcmp(argv[1], "shared") == 0;
    WNDCLASSA windowClass{};
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "nv_pixels";
    RegisterClassA(&windowClass);
    RECT frame{0, 0, kSize, kSize};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowA("nv_pixels", "nv_pixels", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                nullptr, windowClass.hInstance, nullptr);
    HDC dc = GetDC(window);
    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 24;
    format.cAlphaBits = 8;
    if (!SetPixelFormat(dc, ChoosePixelFormat(dc, &format), &format)) {
        std::printf("no pixel format\n");
        return 1;
    }
    HGLRC context = wglCreateContext(dc);
    HGLRC share = shared ? wglCreateContext(dc) : nullptr;
    if (shared && (share == nullptr || !wglShareLists(context, share))) {
        std::printf("no shared context\n");
        return 1;
    }
    if (context == nullptr || !wglMakeCurrent(dc, context)) {
        std::printf("no context\n");
        return 1;
    }
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    for (const char* name :
         {"GL_NV_register_combiners", "GL_NV_texture_shader", "GL_NV_vertex_program"})
        std::printf("%s %d\n", name, Occurrences(extensions != nullptr ? extensions : "", name));
    Draw(dc, share);
    std::printf("error 0x%x\n", glGetError());
    static GLubyte pixels[kSize * kSize * 4];
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    for (int y = 0; y < kSize; ++y) {
        std::printf("row %2d", y);
        for (int x = 0; x < kSize; ++x)
            std::printf(" %02x%02x%02x", pixels[(y * kSize + x) * 4],
                        pixels[(y * kSize + x) * 4 + 1], pixels[(y * kSize + x) * 4 + 2]);
        std::printf("\n");
    }
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
    if (share != nullptr)
        wglDeleteContext(share);
    ReleaseDC(window, dc);
    DestroyWindow(window);
    return 0;
}
