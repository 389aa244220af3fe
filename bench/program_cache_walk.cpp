// program_cache_walk: the process's resident memory while the layer meets one distinct register
// combiner set-up after another (scripts/bench_program_cache.sh).
//
//   program_cache_walk SETUPS [EVERY [STAGES]]
//
// Each set-up (STAGES general combiners, 1 to 8, default 4) is drawn once, as a full-window quad on
// a 16 x 16 pbuffer, and read back. Every EVERY set-ups (default 500) and at the end a line gives
// the set-ups so far, the resident set (VmRSS) in MB, the layer's compilations and the host
// programs its caches hold (nvemu_stats; -1 when the layer has no such counter). With "arb" as
// SETUPS' suffix (1000arb) it walks the same number of distinct ARB fragment programs of its own
// instead, each deleted after its draw: the floor that the host itself needs.

#include "../tests/support/full_screen_quad.h"
#include "../tests/support/glx_setup.h"
#include "../tests/support/resident_memory.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kSize = 16;

long LayerCounter(const char* name) {
    using Stats = unsigned long (*)(const char*);
    static Stats stats = reinterpret_cast<Stats>(dlsym(RTLD_DEFAULT, "nvemu_stats"));
    if (stats == nullptr)
        return -1;
    // A counter the layer does not know reads 0; "compilations" is always known.
    const unsigned long value = stats(name);
    if (value == 0 && std::strcmp(name, "compilations") != 0 && stats("compilations") > 0)
        return -1;
    return static_cast<long>(value);
}

template <typename F> F Proc(const char* name) {
    return reinterpret_cast<F>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

struct Combiners {
    PFNGLCOMBINERPARAMETERINVPROC parameteri =
        Proc<PFNGLCOMBINERPARAMETERINVPROC>("glCombinerParameteriNV");
    PFNGLCOMBINERINPUTNVPROC input = Proc<PFNGLCOMBINERINPUTNVPROC>("glCombinerInputNV");
    PFNGLFINALCOMBINERINPUTNVPROC final =
        Proc<PFNGLFINALCOMBINERINPUTNVPROC>("glFinalCombinerInputNV");
};

const GLenum kMappings[8] = {
    GL_UNSIGNED_IDENTITY_NV, GL_UNSIGNED_INVERT_NV,  GL_EXPAND_NORMAL_NV,   GL_EXPAND_NEGATE_NV,
    GL_HALF_BIAS_NORMAL_NV,  GL_HALF_BIAS_NEGATE_NV, GL_SIGNED_IDENTITY_NV, GL_SIGNED_NEGATE_NV};
const GLenum kSecondInputs[4] = {GL_CONSTANT_COLOR0_NV, GL_CONSTANT_COLOR1_NV,
                                 GL_SECONDARY_COLOR_NV, GL_PRIMARY_COLOR_NV};

// Set-up `index` (below 16384): each stage's A = primary colour through a mapping chosen by
// three bits of the index (the first four stages; the others take the identity), B = a register
// chosen by its top two bits, both alpha inputs the same; the final combiner shows spare0.
void SetUpCombiners(const Combiners& nv, int index, int stages) {
    nv.parameteri(GL_NUM_GENERAL_COMBINERS_NV, stages);
    for (int stage = 0; stage < stages; ++stage) {
        const GLenum combiner = GL_COMBINER0_NV + stage;
        const GLenum mapping = stage < 4 ? kMappings[(index >> (3 * stage)) & 7] : kMappings[0];
        nv.input(combiner, GL_RGB, GL_VARIABLE_A_NV, GL_PRIMARY_COLOR_NV, mapping, GL_RGB);
        nv.input(combiner, GL_ALPHA, GL_VARIABLE_A_NV, GL_PRIMARY_COLOR_NV, mapping, GL_ALPHA);
        nv.input(combiner, GL_ALPHA, GL_VARIABLE_B_NV, kSecondInputs[(index >> 12) & 3],
                 GL_UNSIGNED_IDENTITY_NV, GL_ALPHA);
        nv.input(combiner, GL_RGB, GL_VARIABLE_B_NV, kSecondInputs[(index >> 12) & 3],
                 GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    }
    nv.final(GL_VARIABLE_A_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    nv.final(GL_VARIABLE_D_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
}

void DrawAndRead() {
    DrawFullScreenQuad();
    unsigned char pixel[4];
    glReadPixels(kSize / 2, kSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
}

// A fragment program of the walk's own, different for every index.
void DrawOwnProgram(int index) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "!!ARBfp1.0\nMUL result.color, fragment.color, {%d.0, %d.0, 0.5, 1};\nEND\n",
                  index % 1000, index / 1000);
    static const auto gen = Proc<PFNGLGENPROGRAMSARBPROC>("glGenProgramsARB");
    static const auto bind = Proc<PFNGLBINDPROGRAMARBPROC>("glBindProgramARB");
    static const auto load = Proc<PFNGLPROGRAMSTRINGARBPROC>("glProgramStringARB");
    static const auto remove = Proc<PFNGLDELETEPROGRAMSARBPROC>("glDeleteProgramsARB");
    GLuint program = 0;
    gen(1, &program);
    bind(GL_FRAGMENT_PROGRAM_ARB, program);
    load(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB,
         static_cast<GLsizei>(std::strlen(text)), text);
    glEnable(GL_FRAGMENT_PROGRAM_ARB);
    DrawAndRead();
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
    remove(1, &program);
}

void Report(int done) {
    std::printf("%6d set-ups  %6ld MB resident  %6ld compilations  %6ld cached programs\n", done,
                ResidentMegabytes(), LayerCounter("compilations"), LayerCounter("cached programs"));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: program_cache_walk SETUPS[arb] [EVERY [STAGES]]\n");
        return 2;
    }
    const int setups = std::atoi(argv[1]);
    const bool own = std::strstr(argv[1], "arb") != nullptr;
    const int every = argc > 2 ? std::atoi(argv[2]) : 500;
    const int stages = argc > 3 ? std::atoi(argv[3]) : 4;
    if (setups <= 0 || setups > 16384 || every <= 0 || stages < 1 || stages > 8) {
        std::fprintf(stderr, "program_cache_walk: SETUPS must be 1 to 16384, EVERY positive, "
                             "STAGES 1 to 8\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "program_cache_walk: no X display\n");
        return 1;
    }
    GLXPbuffer pbuffer = 0;
    GLXContext context = nullptr;
    if (!MakeCurrentPbufferContext(display, 0, kSize, kSize, &pbuffer, &context)) {
        std::fprintf(stderr, "program_cache_walk: no pbuffer context\n");
        return 1;
    }
    const Combiners nv;
    if (!own && (nv.parameteri == nullptr || nv.input == nullptr || nv.final == nullptr)) {
        std::fprintf(stderr, "program_cache_walk: no GL_NV_register_combiners\n");
        return 1;
    }
    glViewport(0, 0, kSize, kSize);
    glColor4f(0.25f, 0.5f, 0.75f, 1);
    if (!own)
        glEnable(GL_REGISTER_COMBINERS_NV);
    Report(0);
    for (int i = 0; i < setups; ++i) {
        if (own) {
            DrawOwnProgram(i);
        } else {
            SetUpCombiners(nv, i, stages);
            DrawAndRead();
        }
        if ((i + 1) % every == 0 || i + 1 == setups)
            Report(i + 1);
    }
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        std::fprintf(stderr, "program_cache_walk: GL error 0x%04x\n", error);
        return 1;
    }
    ReleasePbufferContext(display, pbuffer, context);
    XCloseDisplay(display);
    return 0;
}
