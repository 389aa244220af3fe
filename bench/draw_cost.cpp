// draw_cost: what one small draw costs, through the extension layer's NV path or the host's own
// ARB programs, with nothing else in the frame (Xlib, GLX and libGL; draw_cost_layer is the same
// program linked with the layer ahead of libGL).
//
//   draw_cost --programs nv|arb --draws N [--change none|constant|binding]
//             [--vertices arrays|immediate] [--size S] [--frames F] [--warmup W]
//             [--picture FILE] [--time] [--programs-out]
//
// Each frame clears a 400 x 400 window and makes N draws of one S x S pixel quad each (default
// 3), one per cell of a grid of (S + 1) pixel cells from the bottom row up (further draws go
// over the first ones), then swaps. Both programs compute the same colour: unit 0's texel times
// a constant colour, alpha the texel's.
//   nv    an NV vertex program (the modelview-projection matrix tracked into c[0..3]), a texture
//         shader stage on unit 0 and one general register combiner stage reading
//         GL_CONSTANT_COLOR0_NV. Needs the three NV extensions: run draw_cost_layer.
//   arb   hand-written ARB vertex and fragment programs, the constant as program.local[0].
// --change: between draws nothing changes (none), the constant colour does (constant:
// glCombinerParameterfvNV or glProgramLocalParameter4fvARB) or unit 0's texture binding
// alternates between two textures (binding). --vertices: each draw is glDrawArrays of 4
// vertices from one array of every quad (arrays), or glBegin/glEnd with glTexCoord2f and
// glVertex2f (immediate).
// --picture writes the last frame as drawn before its swap to FILE as binary PPM: both programs
// must write the same bytes. --time prints frames per second and CPU milliseconds per frame of
// the process and of the calling thread over the F frames after W warm-up ones. --programs-out
// prints the host programs bound after the last frame with the host's count of native
// instructions (an NV program is shown as loaded). Counted under callgrind at two frame counts
// (scripts/bench_draws.sh), the difference is F2 - F1 steady frames.

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include "pixel_window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int kWindowSize = 400;
constexpr int kTextureSize = 4;

enum class Programs { Nv, Arb };
enum class Change { Nothing, Constant, Binding };
enum class Vertices { Arrays, Immediate };

struct Options {
    Programs programs = Programs::Arb;
    int draws = 0;
    Change change = Change::Nothing;
    Vertices vertices = Vertices::Arrays;
    int frames = 10;
    int warmup = 2;
    int size = 3;
    const char* picture = nullptr;
    bool time = false;
    bool programsOut = false;
};

template <typename T> struct Named {
    const char* name;
    T value;
};

template <typename T, std::size_t n>
bool Choose(const char* text, const Named<T> (&choices)[n], T& out) {
    for (const Named<T>& choice : choices)
        if (std::strcmp(text, choice.name) == 0) {
            out = choice.value;
            return true;
        }
    return false;
}

bool Parse(int argc, char** argv, Options& options) {
    static const Named<Programs> kPrograms[] = {{"nv", Programs::Nv}, {"arb", Programs::Arb}};
    static const Named<Change> kChanges[] = {
        {"none", Change::Nothing}, {"constant", Change::Constant}, {"binding", Change::Binding}};
    static const Named<Vertices> kVertices[] = {{"arrays", Vertices::Arrays},
                                                {"immediate", Vertices::Immediate}};
    bool programsGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--time" || option == "--programs-out") {
            (option == "--time" ? options.time : options.programsOut) = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const char* value = argv[++i];
        bool ok = true;
        if (option == "--programs")
            ok = programsGiven = Choose(value, kPrograms, options.programs);
        else if (option == "--change")
            ok = Choose(value, kChanges, options.change);
        else if (option == "--vertices")
            ok = Choose(value, kVertices, options.vertices);
        else if (option == "--draws")
            ok = (options.draws = std::atoi(value)) > 0;
        else if (option == "--frames")
            ok = (options.frames = std::atoi(value)) > 0;
        else if (option == "--size")
            ok = (options.size = std::atoi(value)) > 0 && options.size < kWindowSize;
        else if (option == "--warmup")
            ok = (options.warmup = std::atoi(value)) >= 0;
        else if (option == "--picture")
            options.picture = value;
        else
            ok = false;
        if (!ok)
            return false;
    }
    return programsGiven && options.draws > 0;
}

template <typename T> T Proc(const char* name) {
    auto function = glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name));
    if (function == nullptr) {
        std::fprintf(stderr, "draw_cost: %s is missing\n", name);
        std::exit(1);
    }
    return reinterpret_cast<T>(function);
}

bool HasExtension(const char* name) {
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const std::size_t n = std::strlen(name);
    for (const char* p = extensions; p != nullptr && (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == extensions || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0'))
            return true;
    return false;
}

// The constant colours the draws cycle through.
const GLfloat kConstants[4][4] = {
    {1, 1, 1, 1}, {1, 0.6f, 0.2f, 1}, {0.2f, 0.8f, 1, 1}, {0.6f, 1, 0.4f, 1}};

struct Programmable {
    PFNGLPROGRAMLOCALPARAMETER4FVARBPROC local = nullptr;
    PFNGLCOMBINERPARAMETERFVNVPROC combinerParameter = nullptr;
};

GLuint LoadArb(GLenum target, const char* text) {
    auto gen = Proc<PFNGLGENPROGRAMSARBPROC>("glGenProgramsARB");
    auto bind = Proc<PFNGLBINDPROGRAMARBPROC>("glBindProgramARB");
    auto string = Proc<PFNGLPROGRAMSTRINGARBPROC>("glProgramStringARB");
    GLuint id = 0;
    gen(1, &id);
    bind(target, id);
    string(target, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(std::strlen(text)), text);
    GLint position = -1;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
    if (position != -1) {
        std::fprintf(stderr, "draw_cost: program rejected at %d: %s\n", position,
                     glGetString(GL_PROGRAM_ERROR_STRING_ARB));
        std::exit(1);
    }
    glEnable(target);
    return id;
}

void SetUpArb(Programmable& programmable) {
    LoadArb(GL_VERTEX_PROGRAM_ARB, "!!ARBvp1.0\n"
                                   "PARAM mvp[4] = { state.matrix.mvp };\n"
                                   "DP4 result.position.x, mvp[0], vertex.position;\n"
                                   "DP4 result.position.y, mvp[1], vertex.position;\n"
                                   "DP4 result.position.z, mvp[2], vertex.position;\n"
                                   "DP4 result.position.w, mvp[3], vertex.position;\n"
                                   "MOV result.texcoord[0], vertex.texcoord[0];\n"
                                   "END\n");
    LoadArb(GL_FRAGMENT_PROGRAM_ARB, "!!ARBfp1.0\n"
                                     "TEMP texel;\n"
                                     "TEX texel, fragment.texcoord[0], texture[0], 2D;\n"
                                     "MUL result.color.rgb, texel, program.local[0];\n"
                                     "MOV result.color.a, texel.a;\n"
                                     "END\n");
    programmable.local =
        Proc<PFNGLPROGRAMLOCALPARAMETER4FVARBPROC>("glProgramLocalParameter4fvARB");
    programmable.local(GL_FRAGMENT_PROGRAM_ARB, 0, kConstants[0]);
}

void SetUpNv(Programmable& programmable) {
    for (const char* extension :
         {"GL_NV_vertex_program", "GL_NV_register_combiners", "GL_NV_texture_shader"})
        if (!HasExtension(extension)) {
            std::fprintf(stderr, "draw_cost: %s is missing (run draw_cost_layer)\n", extension);
            std::exit(1);
        }
    const char* text = "!!VP1.0\n"
                       "DP4 o[HPOS].x, c[0], v[OPOS];\n"
                       "DP4 o[HPOS].y, c[1], v[OPOS];\n"
                       "DP4 o[HPOS].z, c[2], v[OPOS];\n"
                       "DP4 o[HPOS].w, c[3], v[OPOS];\n"
                       "MOV o[TEX0], v[TEX0];\n"
                       "END";
    auto gen = Proc<PFNGLGENPROGRAMSNVPROC>("glGenProgramsNV");
    auto load = Proc<PFNGLLOADPROGRAMNVPROC>("glLoadProgramNV");
    auto bind = Proc<PFNGLBINDPROGRAMNVPROC>("glBindProgramNV");
    auto track = Proc<PFNGLTRACKMATRIXNVPROC>("glTrackMatrixNV");
    GLuint id = 0;
    gen(1, &id);
    load(GL_VERTEX_PROGRAM_NV, id, static_cast<GLsizei>(std::strlen(text)),
         reinterpret_cast<const GLubyte*>(text));
    bind(GL_VERTEX_PROGRAM_NV, id);
    track(GL_VERTEX_PROGRAM_NV, 0, GL_MODELVIEW_PROJECTION_NV, GL_IDENTITY_NV);
    glEnable(GL_VERTEX_PROGRAM_NV);

    glTexEnvi(GL_TEXTURE_SHADER_NV, GL_SHADER_OPERATION_NV, GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_SHADER_NV);

    auto parameteri = Proc<PFNGLCOMBINERPARAMETERINVPROC>("glCombinerParameteriNV");
    auto input = Proc<PFNGLCOMBINERINPUTNVPROC>("glCombinerInputNV");
    auto output = Proc<PFNGLCOMBINEROUTPUTNVPROC>("glCombinerOutputNV");
    auto final = Proc<PFNGLFINALCOMBINERINPUTNVPROC>("glFinalCombinerInputNV");
    parameteri(GL_NUM_GENERAL_COMBINERS_NV, 1);
    // spare0 = (texture0 * constant0, texture0's alpha * 1).
    input(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_A_NV, GL_TEXTURE0_ARB, GL_UNSIGNED_IDENTITY_NV,
          GL_RGB);
    input(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_B_NV, GL_CONSTANT_COLOR0_NV, GL_UNSIGNED_IDENTITY_NV,
          GL_RGB);
    output(GL_COMBINER0_NV, GL_RGB, GL_SPARE0_NV, GL_DISCARD_NV, GL_DISCARD_NV, GL_NONE, GL_NONE,
           GL_FALSE, GL_FALSE, GL_FALSE);
    input(GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_A_NV, GL_TEXTURE0_ARB, GL_UNSIGNED_IDENTITY_NV,
          GL_ALPHA);
    input(GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_B_NV, GL_ZERO, GL_UNSIGNED_INVERT_NV, GL_ALPHA);
    output(GL_COMBINER0_NV, GL_ALPHA, GL_SPARE0_NV, GL_DISCARD_NV, GL_DISCARD_NV, GL_NONE, GL_NONE,
           GL_FALSE, GL_FALSE, GL_FALSE);
    // The final combiner gives spare0 as it is: A B + (1 - A) C + D with D = spare0.
    for (GLenum variable : {GL_VARIABLE_A_NV, GL_VARIABLE_B_NV, GL_VARIABLE_C_NV})
        final(variable, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    final(GL_VARIABLE_D_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    final(GL_VARIABLE_G_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA);
    programmable.combinerParameter =
        Proc<PFNGLCOMBINERPARAMETERFVNVPROC>("glCombinerParameterfvNV");
    programmable.combinerParameter(GL_CONSTANT_COLOR0_NV, kConstants[0]);
    glEnable(GL_REGISTER_COMBINERS_NV);
}

// Two textures of different texels, nearest, without mipmaps.
void MakeTextures(GLuint* textures) {
    glGenTextures(2, textures);
    for (int k = 0; k < 2; ++k) {
        std::vector<GLubyte> texels;
        for (int y = 0; y < kTextureSize; ++y)
            for (int x = 0; x < kTextureSize; ++x)
                texels.insert(texels.end(),
                              {static_cast<GLubyte>(64 * x + 32 * k), static_cast<GLubyte>(64 * y),
                               static_cast<GLubyte>(255 - 80 * k),
                               static_cast<GLubyte>(255 - 16 * (x + y))});
        glBindTexture(GL_TEXTURE_2D, textures[k]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureSize, kTextureSize, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, texels.data());
    }
    glBindTexture(GL_TEXTURE_2D, textures[0]);
}

struct Quads {
    std::vector<GLfloat> positions; // x, y per vertex, 4 vertices a quad
    std::vector<GLfloat> texcoords; // s, t per vertex
};

// A quad of `size` pixels in each cell of a grid one pixel wider, row by row from the bottom.
Quads MakeQuads(int draws, int size) {
    const int perRow = kWindowSize / (size + 1);
    const int cells = draws < perRow * perRow ? draws : perRow * perRow;
    Quads quads;
    const GLfloat corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < cells; ++i) {
        const GLfloat x = static_cast<GLfloat>((size + 1) * (i % perRow));
        const GLfloat y = static_cast<GLfloat>((size + 1) * (i / perRow));
        for (const auto& corner : corners) {
            quads.positions.insert(quads.positions.end(),
                                   {x + size * corner[0], y + size * corner[1]});
            quads.texcoords.insert(quads.texcoords.end(), {corner[0], corner[1]});
        }
    }
    return quads;
}

double Seconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

class Frame {
  public:
    Frame(const Options& options, const Programmable& programmable, const GLuint* textures)
        : options_(options), programmable_(programmable), textures_(textures),
          quads_(MakeQuads(options.draws, options.size)),
          cells_(static_cast<int>(quads_.positions.size() / 8)) {
        if (options.vertices == Vertices::Arrays) {
            glVertexPointer(2, GL_FLOAT, 0, quads_.positions.data());
            glTexCoordPointer(2, GL_FLOAT, 0, quads_.texcoords.data());
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    }

    void Draw() {
        glClear(GL_COLOR_BUFFER_BIT);
        for (int i = 0; i < options_.draws; ++i) {
            Change(i);
            const int cell = i % cells_;
            if (options_.vertices == Vertices::Arrays) {
                glDrawArrays(GL_QUADS, 4 * cell, 4);
                continue;
            }
            const GLfloat* position = &quads_.positions[8 * static_cast<std::size_t>(cell)];
            const GLfloat* texcoord = &quads_.texcoords[8 * static_cast<std::size_t>(cell)];
            glBegin(GL_QUADS);
            for (int v = 0; v < 4; ++v) {
                glTexCoord2f(texcoord[2 * v], texcoord[2 * v + 1]);
                glVertex2f(position[2 * v], position[2 * v + 1]);
            }
            glEnd();
        }
    }

  private:
    void Change(int i) {
        if (options_.change == Change::Constant) {
            const GLfloat* constant = kConstants[i % 4];
            if (options_.programs == Programs::Nv)
                programmable_.combinerParameter(GL_CONSTANT_COLOR0_NV, constant);
            else
                programmable_.local(GL_FRAGMENT_PROGRAM_ARB, 0, constant);
        } else if (options_.change == Change::Binding) {
            glBindTexture(GL_TEXTURE_2D, textures_[i & 1]);
        }
    }

    const Options& options_;
    const Programmable& programmable_;
    const GLuint* textures_;
    Quads quads_;
    int cells_;
};

bool WritePicture(const char* path) {
    std::vector<GLubyte> pixels(static_cast<std::size_t>(kWindowSize) * kWindowSize * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWindowSize, kWindowSize, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;
    std::fprintf(file, "P6\n%d %d\n255\n", kWindowSize, kWindowSize);
    const std::size_t row = static_cast<std::size_t>(kWindowSize) * 3;
    bool ok = true;
    for (int y = kWindowSize - 1; y >= 0; --y)
        ok = ok && std::fwrite(&pixels[row * static_cast<std::size_t>(y)], 1, row, file) == row;
    return std::fclose(file) == 0 && ok;
}

void PrintPrograms() {
    auto getProgramiv = Proc<PFNGLGETPROGRAMIVARBPROC>("glGetProgramivARB");
    auto getProgramString = Proc<PFNGLGETPROGRAMSTRINGARBPROC>("glGetProgramStringARB");
    for (GLenum target : {GL_VERTEX_PROGRAM_ARB, GL_FRAGMENT_PROGRAM_ARB}) {
        GLint length = 0, native = 0;
        getProgramiv(target, GL_PROGRAM_LENGTH_ARB, &length);
        getProgramiv(target, GL_PROGRAM_NATIVE_INSTRUCTIONS_ARB, &native);
        std::vector<char> text(static_cast<std::size_t>(length) + 1, '\0');
        if (length > 0)
            getProgramString(target, GL_PROGRAM_STRING_ARB, text.data());
        std::printf("%s program, %d native instructions:\n%s\n",
                    target == GL_VERTEX_PROGRAM_ARB ? "vertex" : "fragment", native, text.data());
    }
}

int ReportErrors() {
    int errors = 0;
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError(), ++errors)
        std::fprintf(stderr, "draw_cost: GL error 0x%04x\n", error);
    return errors;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: draw_cost --programs nv|arb --draws N "
                             "[--change none|constant|binding] [--vertices arrays|immediate] "
                             "[--frames F] [--warmup W] [--picture FILE] [--time] "
                             "[--programs-out]\n");
        return 2;
    }
    PixelWindow window;
    if (!OpenPixelWindow("draw_cost", kWindowSize, kWindowSize, window))
        return 1;
    // An identity modelview: the tracked product P M is then P exactly, as the host's is.
    glClearColor(0.1f, 0.2f, 0.3f, 1);

    GLuint textures[2];
    MakeTextures(textures);
    Programmable programmable;
    if (options.programs == Programs::Nv)
        SetUpNv(programmable);
    else
        SetUpArb(programmable);
    int errors = ReportErrors();

    Frame frame(options, programmable, textures);
    for (int i = 0; i < options.warmup; ++i) {
        frame.Draw();
        glXSwapBuffers(window.display, window.window);
    }
    glFinish();
    const double start = Seconds(CLOCK_MONOTONIC);
    const double processStart = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    const double threadStart = Seconds(CLOCK_THREAD_CPUTIME_ID);
    for (int i = 0; i < options.frames; ++i) {
        frame.Draw();
        if (i + 1 == options.frames && options.picture != nullptr &&
            !WritePicture(options.picture)) {
            std::fprintf(stderr, "draw_cost: cannot write %s\n", options.picture);
            return 1;
        }
        glXSwapBuffers(window.display, window.window);
    }
    glFinish();
    const double seconds = Seconds(CLOCK_MONOTONIC) - start;
    const double process = Seconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;
    const double thread = Seconds(CLOCK_THREAD_CPUTIME_ID) - threadStart;
    if (options.time)
        std::printf("draw_cost: fps %.2f cpu_ms %.4f thread_ms %.4f\n", options.frames / seconds,
                    1e3 * process / options.frames, 1e3 * thread / options.frames);
    if (options.programsOut)
        PrintPrograms();
    errors += ReportErrors();

    ClosePixelWindow(window);
    // The connection stays open to the end: closing it unloads the host's driver, whose own
    // leaks the sanitizers could then no longer tell from ours.
    return errors == 0 ? 0 : 1;
}
