/*
 * Runs the command line that every loader program shares and draws one fixed 16x16 picture, either
 * through NV vertex programs and register combiners or through ARB programs that compute the same
 * colours. Control starts in main, which handles compare without touching GL and hands the other
 * modes to the program's own DrawScene; that returns here through RunScene once a context is
 * current and the function table is filled. RunScene checks the functions and extensions, sets up
 * the target, texture and programs, draws, and writes the raw pixels. The two pipelines share no
 * code, so each constant in one has a twin in the other that has to change with it.
 */
#include "scene.h"

#include "../../support/extension_list.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Sets the renderbuffer, the viewport, the readback and the file size together: a picture is 16 *
// 16 * 4 = 1024 bytes. Files written with another size are refused by ReadPicture.
constexpr int kSize = 16;

// The vertex stage: the tracked modelview-projection matrix, the colour scaled by a program
// parameter, a constant secondary colour, the texture coordinate passed on.
const char* const kVertexProgramNV = "!!VP1.0\n"
                                     "DP4 o[HPOS].x, c[0], v[OPOS];\n"
                                     "DP4 o[HPOS].y, c[1], v[OPOS];\n"
                                     "DP4 o[HPOS].z, c[2], v[OPOS];\n"
                                     "DP4 o[HPOS].w, c[3], v[OPOS];\n"
                                     "MUL o[COL0], v[COL0], c[4];\n"
                                     "MOV o[COL1], c[5];\n"
                                     "MOV o[TEX0], v[TEX0];\n"
                                     "END";
// The two literals repeat what SetUpNV loads into c[4] and c[5]; a change on one side alone makes
// the pictures differ.
const char* const kVertexProgramARB = "!!ARBvp1.0\n"
                                      "PARAM mvp[4] = { state.matrix.mvp };\n"
                                      "DP4 result.position.x, mvp[0], vertex.position;\n"
                                      "DP4 result.position.y, mvp[1], vertex.position;\n"
                                      "DP4 result.position.z, mvp[2], vertex.position;\n"
                                      "DP4 result.position.w, mvp[3], vertex.position;\n"
                                      "MUL result.color, vertex.color, {1, 0.5, 1, 1};\n"
                                      "MOV result.color.secondary, {0.25, 0.5, 0.75, 1};\n"
                                      "MOV result.texcoord[0], vertex.texcoord[0];\n"
                                      "END";
// The fragment stage: spare0 = texture * primary + expand(secondary) * constant0, clamped to
// [-1, 1]; final = constant1 * spare0 + (1 - constant1) * texture, alpha the texture's.
const float kConstant0[4] = {0.5f, 0.25f, 1.0f, 1.0f};
// Written out again as c1 in the ARB fragment program, as kConstant0 is as c0.
const float kConstant1[4] = {0.75f, 0.5f, 0.25f, 1.0f};
// The combiner keeps spare0 in [-1, 1], but the final combiner reads it as an unsigned input,
// which turns negatives into 0, so clamping s to [0, 1] gives the same result. With red texture
// 0.5, primary 1 and secondary 0.25, e is 2 * 0.25 - 1 = -0.5, s is -0.5 * 0.5 + 0.5 = 0.25, and
// the result is 0.75 * 0.25 + 0.25 * 0.5 = 0.3125.
const char* const kFragmentProgramARB = "!!ARBfp1.0\n"
                                        "PARAM c0 = {0.5, 0.25, 1.0, 1.0};\n"
                                        "PARAM c1 = {0.75, 0.5, 0.25, 1.0};\n"
                                        "TEMP t, s, e;\n"
                                        "TEX t, fragment.texcoord[0], texture[0], 2D;\n"
                                        "MUL s, t, fragment.color.primary;\n"
                                        "MAD e, fragment.color.secondary, 2, -1;\n"
                                        "MAD s, e, c0, s;\n"
                                        "MIN s, s, 1;\n"
                                        "MAX s, s, 0;\n"
                                        "LRP result.color.xyz, c1, s, t;\n"
                                        "MOV result.color.w, t.w;\n"
                                        "END";

// RunScene compares the number found with a literal 3, so a new entry here needs that number
// changed too.
const char* const kExtensions[] = {"GL_NV_vertex_program", "GL_NV_register_combiners",
                                   "GL_NV_texture_shader"};

// Looks at the last two characters only: GenProgramsNV passes, GenProgramsARB does not. The length
// test keeps the pointer from going before the start of a short name.
bool IsNV(const char* name) {
    std::size_t n = std::strlen(name);
    return n > 2 && std::strcmp(name + n - 2, "NV") == 0;
}

bool HasExtension(const GlApi& api, const char* name) {
    return ExtensionListed(reinterpret_cast<const char*>(api.GetString(GL_EXTENSIONS)), name);
}

// Leaves the framebuffer bound, so the clear, the quad and ReadPixels all work on it and not on
// the window. GL_RGBA8 gives it stored alpha, which the window's visual is not asked for.
void SetUpFramebuffer(const GlApi& api) {
    GLuint framebuffer = 0, colour = 0;
    api.GenFramebuffers(1, &framebuffer);
    api.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    api.GenRenderbuffers(1, &colour);
    api.BindRenderbuffer(GL_RENDERBUFFER, colour);
    api.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
    api.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
}

void SetUpTexture(const GlApi& api) {
    GLubyte texels[4 * 4 * 4];
    // No channel wraps: at i = 15 red is 40 + 195 = 235, green 250 - 165 = 85 and alpha 255 - 105
    // = 150. Red alone already tells the 16 texels apart, so a shifted or flipped lookup shows in
    // the picture.
    for (int i = 0; i < 16; ++i) {
        texels[4 * i + 0] = static_cast<GLubyte>(40 + 13 * i);
        texels[4 * i + 1] = static_cast<GLubyte>(250 - 11 * i);
        texels[4 * i + 2] = static_cast<GLubyte>((i % 3) * 100);
        texels[4 * i + 3] = static_cast<GLubyte>(255 - 7 * i);
    }
    GLuint texture = 0;
    api.GenTextures(1, &texture);
    api.BindTexture(GL_TEXTURE_2D, texture);
    api.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // The default minifying filter needs mipmaps and only level 0 is given, so the texture would
    // be incomplete without this. Nearest filtering also keeps filter arithmetic out of the
    // comparison.
    api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void SetUpNV(const GlApi& api) {
    GLuint program = 0;
    api.GenProgramsNV(1, &program);
    api.LoadProgramNV(GL_VERTEX_PROGRAM_NV, program,
                      static_cast<GLsizei>(std::strlen(kVertexProgramNV)),
                      reinterpret_cast<const GLubyte*>(kVertexProgramNV));
    api.BindProgramNV(GL_VERTEX_PROGRAM_NV, program);
    // Keeps the rows of the combined matrix in c[0] to c[3] and follows later changes, which is
    // why DrawQuad may set its matrices after this.
    api.TrackMatrixNV(GL_VERTEX_PROGRAM_NV, 0, GL_MODELVIEW_PROJECTION_NV, GL_IDENTITY_NV);
    api.ProgramParameter4fNV(GL_VERTEX_PROGRAM_NV, 4, 1, 0.5f, 1, 1);
    api.ProgramParameter4fNV(GL_VERTEX_PROGRAM_NV, 5, 0.25f, 0.5f, 0.75f, 1);
    api.Enable(GL_VERTEX_PROGRAM_NV);

    // One general stage is enough, because it can form A * B + C * D in a single step.
    api.CombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, 1);
    api.CombinerParameterfvNV(GL_CONSTANT_COLOR0_NV, kConstant0);
    api.CombinerParameterfvNV(GL_CONSTANT_COLOR1_NV, kConstant1);
    api.CombinerInputNV(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_A_NV, GL_TEXTURE0_ARB,
                        GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    api.CombinerInputNV(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_B_NV, GL_PRIMARY_COLOR_NV,
                        GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    // Expand maps [0, 1] to [-1, 1] as 2x - 1, so the secondary colour (0.25, 0.5, 0.75) enters as
    // (-0.5, 0, 0.5).
    api.CombinerInputNV(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_C_NV, GL_SECONDARY_COLOR_NV,
                        GL_EXPAND_NORMAL_NV, GL_RGB);
    api.CombinerInputNV(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_D_NV, GL_CONSTANT_COLOR0_NV,
                        GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    // Both single products are discarded and only their sum is kept. The three false flags select
    // plain products, not dot products, and a sum, not a mux.
    api.CombinerOutputNV(GL_COMBINER0_NV, GL_RGB, GL_DISCARD_NV, GL_DISCARD_NV, GL_SPARE0_NV,
                         GL_NONE, GL_NONE, GL_FALSE, GL_FALSE, GL_FALSE);
    api.CombinerInputNV(GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_A_NV, GL_TEXTURE0_ARB,
                        GL_UNSIGNED_IDENTITY_NV, GL_ALPHA);
    // Zero read inverted is 1, so A * B passes the texture's alpha unchanged into spare0's alpha,
    // which the final combiner then takes as G.
    api.CombinerInputNV(GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_B_NV, GL_ZERO, GL_UNSIGNED_INVERT_NV,
                        GL_ALPHA);
    api.CombinerOutputNV(GL_COMBINER0_NV, GL_ALPHA, GL_SPARE0_NV, GL_DISCARD_NV, GL_DISCARD_NV,
                         GL_NONE, GL_NONE, GL_FALSE, GL_FALSE, GL_FALSE);
    // The final combiner computes A * B + (1 - A) * C + D, so these inputs blend spare0 over the
    // texture by constant 1, and a zero D adds nothing.
    api.FinalCombinerInputNV(GL_VARIABLE_A_NV, GL_CONSTANT_COLOR1_NV, GL_UNSIGNED_IDENTITY_NV,
                             GL_RGB);
    api.FinalCombinerInputNV(GL_VARIABLE_B_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    api.FinalCombinerInputNV(GL_VARIABLE_C_NV, GL_TEXTURE0_ARB, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    api.FinalCombinerInputNV(GL_VARIABLE_D_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    api.FinalCombinerInputNV(GL_VARIABLE_G_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA);
    // The texture registers hold what the conventional texture enables fetch.
    api.Enable(GL_TEXTURE_2D);
    api.Enable(GL_REGISTER_COMBINERS_NV);
}

// Leaves the new program bound and, when the host accepts it, enabled for its target. The error
// check reads the context's error flag, so no earlier GL error may be pending when this is called.
bool LoadARBProgram(const GlApi& api, GLenum target, const char* text) {
    GLuint program = 0;
    api.GenProgramsARB(1, &program);
    api.BindProgramARB(target, program);
    api.ProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB,
                         static_cast<GLsizei>(std::strlen(text)), text);
    if (api.GetError() != GL_NO_ERROR) {
        std::fprintf(stderr, "the host refused the ARB program:\n%s\n", text);
        return false;
    }
    api.Enable(target);
    return true;
}

// Needs the framebuffer, texture and programs in place. The scale acts on the vertices before the
// rotation: corner (1, 1) becomes (0.8, 0.9), then about (0.24, 1.18), so it is clipped at the top
// edge. The quad does not reach the viewport's corners, so the clear colour is part of the
// comparison too.
void DrawQuad(const GlApi& api) {
    api.Viewport(0, 0, kSize, kSize);
    api.ClearColor(0.1f, 0.2f, 0.3f, 0.4f);
    api.Clear(GL_COLOR_BUFFER_BIT);
    api.MatrixMode(GL_PROJECTION);
    api.LoadIdentity();
    api.Ortho(-1, 1, -1, 1, -1, 1);
    api.MatrixMode(GL_MODELVIEW);
    api.LoadIdentity();
    api.Rotatef(30, 0, 0, 1);
    api.Scalef(0.8f, 0.9f, 1);
    api.Begin(GL_QUADS);
    api.Color4f(1, 0, 0, 1);
    api.TexCoord2f(0, 0);
    api.Vertex2f(-1, -1);
    // The varying vertex alpha should leave no trace, since both pipelines take the output alpha
    // from the texture.
    api.Color4f(0, 1, 0, 0.5f);
    api.TexCoord2f(1, 0);
    api.Vertex2f(1, -1);
    api.Color4f(0, 0, 1, 1);
    api.TexCoord2f(1, 1);
    api.Vertex2f(1, 1);
    api.Color4f(1, 1, 1, 0);
    api.TexCoord2f(0, 1);
    api.Vertex2f(-1, 1);
    api.End();
    api.Finish();
}

// Writes bare RGBA bytes with no header, in the order ReadPixels returns them, bottom row first.
bool WritePicture(const char* file, const std::vector<unsigned char>& pixels) {
    std::FILE* out = std::fopen(file, "wb");
    if (out == nullptr)
        return false;
    bool ok = std::fwrite(pixels.data(), 1, pixels.size(), out) == pixels.size();
    // The close comes first in the condition so that it happens even after a short write. Its
    // result counts because buffered data may only fail to reach the disk at that point.
    return std::fclose(out) == 0 && ok;
}

bool ReadPicture(const char* file, std::vector<unsigned char>* pixels) {
    std::FILE* in = std::fopen(file, "rb");
    if (in == nullptr)
        return false;
    pixels->assign(kSize * kSize * 4, 0);
    // Succeeds only at exactly 1024 bytes: a shorter file fails the read, and a longer one still
    // has a byte where EOF is expected.
    bool ok = std::fread(pixels->data(), 1, pixels->size(), in) == pixels->size() &&
              std::fgetc(in) == EOF;
    std::fclose(in);
    return ok;
}

} // namespace

namespace {

// Each mode takes an exact number of arguments, counting the program's name, so a surplus or
// missing file ends in the usage text. Without arguments the mode is an empty string, which
// matches none of the words.
bool ParseSceneRequest(int argc, char** argv, SceneRequest* request) {
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "layer") == 0 && argc == 3)
        *request = {SceneMode::Layer, argv[2], nullptr};
    else if (std::strcmp(mode, "reference") == 0 && argc == 3)
        *request = {SceneMode::Reference, argv[2], nullptr};
    else if (std::strcmp(mode, "host") == 0 && argc == 2)
        *request = {SceneMode::Host, nullptr, nullptr};
    else if (std::strcmp(mode, "compare") == 0 && argc == 4)
        *request = {SceneMode::Compare, argv[2], argv[3]};
    else {
        std::fprintf(stderr, "usage: %s layer FILE | reference FILE | host | compare FILE FILE\n",
                     argv[0]);
        return false;
    }
    return true;
}

// The messages treat the first file as the reference and the second as the picture under test,
// though the test itself is symmetric. A file that cannot be read counts as a failed comparison.
int ComparePictures(const SceneRequest& request) {
    std::vector<unsigned char> a, b;
    if (!ReadPicture(request.file, &a) || !ReadPicture(request.other, &b)) {
        std::fprintf(stderr, "cannot read %s and %s as %dx%d RGBA pictures\n", request.file,
                     request.other, kSize, kSize);
        return 1;
    }
    int wrong = 0;
    for (int i = 0; i < kSize * kSize; ++i) {
        bool same = true;
        // One step of 8 bits: the two programs may round a product differently.
        for (int c = 0; c < 4; ++c)
            same = same && std::abs(a[4 * i + c] - b[4 * i + c]) <= 1;
        // The counter rises for each differing pixel but only the first eight are printed.
        // Matching pixels never reach the increment, because the left side is tested first.
        if (!same && wrong++ < 8)
            std::fprintf(stderr, "pixel (%d, %d): %d %d %d %d, reference %d %d %d %d\n", i % kSize,
                         i / kSize, b[4 * i], b[4 * i + 1], b[4 * i + 2], b[4 * i + 3], a[4 * i],
                         a[4 * i + 1], a[4 * i + 2], a[4 * i + 3]);
    }
    if (wrong > 0)
        std::fprintf(stderr, "%d of %d pixels differ\n", wrong, kSize * kSize);
    return wrong == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    SceneRequest request;
    if (!ParseSceneRequest(argc, argv, &request))
        return 2;
    // Settled before DrawScene, so comparing needs no display or GL library.
    if (request.mode == SceneMode::Compare)
        return ComparePictures(request);
    return DrawScene(request);
}

// Returns 1 when a check or the drawing fails; the loaders keep 2 for a context they could not
// make.
int RunScene(const SceneRequest& request, const GlApi& api) {
    // Without the layer a loader may hand out nothing for the NV functions; with it, all.
    int missing = 0;
// Turns the name into a string both for the message and for IsNV. A null NV pointer is tolerable
// outside layer mode because only SetUpNV calls those functions. The loop reports every missing
// function before giving up.
#define LOADER_SCENE_CHECK(type, name)                                                             \
    if (api.name == nullptr && (request.mode == SceneMode::Layer || !IsNV(#name))) {               \
        std::fprintf(stderr, "no gl%s\n", #name);                                                  \
        ++missing;                                                                                 \
    }
    LOADER_SCENE_FUNCTIONS(LOADER_SCENE_CHECK)
#undef LOADER_SCENE_CHECK
    if (missing > 0)
        return 1;
    int present = 0;
    for (const char* extension : kExtensions)
        present += HasExtension(api, extension) ? 1 : 0;
    // Ends before any drawing, as this mode carries no file name to write to.
    if (request.mode == SceneMode::Host) {
        if (present != 0)
            std::fprintf(stderr, "the host alone offers %d of the NV extensions\n", present);
        return present == 0 ? 0 : 1;
    }
    if (request.mode == SceneMode::Layer && present != 3) {
        std::fprintf(stderr, "%d of the three NV extensions offered\n", present);
        return 1;
    }
    SetUpFramebuffer(api);
    SetUpTexture(api);
    if (request.mode == SceneMode::Layer) {
        SetUpNV(api);
    } else if (!LoadARBProgram(api, GL_VERTEX_PROGRAM_ARB, kVertexProgramARB) ||
               !LoadARBProgram(api, GL_FRAGMENT_PROGRAM_ARB, kFragmentProgramARB)) {
        return 1;
    }
    DrawQuad(api);
    // A row is 16 * 4 = 64 bytes, a multiple of GL's default pack alignment of 4, so the rows
    // follow each other without padding.
    std::vector<unsigned char> pixels(kSize * kSize * 4);
    api.ReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Errors stay recorded until they are read, so this one check covers the setup and drawing
    // calls since the last GetError.
    GLenum error = api.GetError();
    if (error != GL_NO_ERROR) {
        std::fprintf(stderr, "GL error 0x%x\n", error);
        return 1;
    }
    if (!WritePicture(request.file, pixels)) {
        std::fprintf(stderr, "cannot write %s\n", request.file);
        return 1;
    }
    return 0;
}

// Refuses null pointers because a dlsym lookup may have found nothing. On success the display,
// window and context stay open until the process ends, as the caller gets no handle to close them.
bool MakeGlxContextCurrent(const GlxApi& glx) {
    if (glx.ChooseVisual == nullptr || glx.CreateContext == nullptr || glx.MakeCurrent == nullptr)
        return false;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    int attributes[] = {GLX_RGBA, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None};
    XVisualInfo* visual = glx.ChooseVisual(display, DefaultScreen(display), attributes);
    if (visual == nullptr)
        return false;
    Window root = RootWindow(display, visual->screen);
    XSetWindowAttributes swa{};
    // A window whose visual differs from its parent's needs a colormap made for that visual, or
    // the X server rejects its creation.
    swa.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    // Unmapped: the picture is drawn into a framebuffer object.
    Window window = XCreateWindow(display, root, 0, 0, kSize, kSize, 0, visual->depth, InputOutput,
                                  visual->visual, CWColormap, &swa);
    GLXContext context = glx.CreateContext(display, visual, nullptr, True);
    XFree(visual);
    return context != nullptr && glx.MakeCurrent(display, window, context);
}
