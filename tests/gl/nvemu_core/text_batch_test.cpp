// Strings of glyph lists drawn as one batch must draw exactly what the lists draw one by one
// (the batch switched off with NVEMU_NO_TEXT_BATCH=1): every pixel's colour, depth and stencil,
// the raster position after each string, no error and no other state changed; and the batch
// must be taken where it is exact and declined wherever it could differ.

#include "gl_fixture.h"
#include "switched_scenes.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace nvemu_test;

// Powers of two: glRasterPos2i lands on whole pixels through the glOrtho below.
const int kWidth = 256;
const int kHeight = 64;

// Pseudo-random bytes: a glyph's image is whatever the unpack state makes of them, on both
// sides alike.
std::vector<GLubyte> Noise(int seed, size_t size) {
    std::vector<GLubyte> bytes(size);
    unsigned state = 2166136261u ^ static_cast<unsigned>(seed) * 16777619u;
    for (GLubyte& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<GLubyte>(state >> 16);
    }
    return bytes;
}

// 96 glyphs of varied sizes, whole origins, blanks (0 x 0) and a few upward moves; read with
// the default alignment of 4.
void DefineHandFont(GLuint first) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    static const GLubyte kNothing = 0;
    for (int i = 0; i < 96; ++i) {
        const int width = i % 9 == 0 ? 0 : 1 + i % 7;
        const int height = width == 0 ? 0 : 2 + i % 11;
        const std::vector<GLubyte> bits = Noise(i, 64);
        glNewList(first + i, GL_COMPILE);
        glBitmap(width, height, static_cast<GLfloat>(i % 3 - 1), static_cast<GLfloat>(i % 4 - 1),
                 static_cast<GLfloat>(width + 1), i % 13 == 0 ? 1.0f : 0.0f,
                 width == 0 ? &kNothing : bits.data());
        glEndList();
    }
}

// Glyphs wider than their advance, so that neighbours set the same pixels, the last one with
// no advance at all; read through an unusual unpack state, compiled and executed.
void DefineOverlappingFont(GLuint first) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 16);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 3);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 1);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_TRUE);
    glRasterPos2i(-5000, 0); // invalid: compiling and executing draws nothing
    for (int i = 0; i < 96; ++i) {
        const std::vector<GLubyte> bits = Noise(1000 + i, 64);
        glNewList(first + i, GL_COMPILE_AND_EXECUTE);
        glBitmap(9, 10, 0, 2, i == 95 ? 0.0f : 6.0f, 0, bits.data());
        glEndList();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
}

// Lists that are not one glyph each: two bitmaps, a bitmap beside a raster position, beside a
// matrix change, beside a call of another list; and an empty list.
void DefineMixedLists(GLuint first, GLuint glyph) {
    static const GLubyte kBits[4] = {0xF0, 0x90, 0x90, 0xF0};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const std::vector<std::function<void()>> extras = {
        [] { glBitmap(4, 4, 0, 0, 5, 0, kBits); },
        [] { glRasterPos2i(100, 10); },
        [] { glTranslatef(1, 0, 0); },
        [glyph] { glCallList(glyph); },
    };
    for (size_t i = 0; i < extras.size(); ++i) {
        glNewList(first + static_cast<GLuint>(i), GL_COMPILE);
        glBitmap(4, 4, 0, 0, 5, 0, kBits);
        extras[i]();
        glEndList();
    }
    glNewList(first + 4, GL_COMPILE);
    glEndList();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

enum class Typeface { Hand, Overlapping, Mixed, X };

struct Fonts {
    GLuint hand = 0, overlapping = 0, mixed = 0, x = 0;

    GLuint First(Typeface font) const {
        switch (font) {
        case Typeface::Hand:
            return hand;
        case Typeface::Overlapping:
            return overlapping;
        case Typeface::Mixed:
            return mixed;
        default:
            return x;
        }
    }
};

Fonts MakeFonts() {
    Fonts fonts;
    fonts.hand = glGenLists(96);
    DefineHandFont(fonts.hand);
    glGenLists(1); // never defined: the id just past the font
    fonts.overlapping = glGenLists(96);
    DefineOverlappingFont(fonts.overlapping);
    fonts.mixed = glGenLists(5);
    DefineMixedLists(fonts.mixed, fonts.hand + 40);
    // The X server's own font through GLX, as programs of the era made their text.
    fonts.x = glGenLists(96);
    Display* display = glXGetCurrentDisplay();
    if (const ::Font font = XLoadFont(display, "fixed")) {
        glXUseXFont(font, 32, 96, static_cast<int>(fonts.x));
        XUnloadFont(display, font);
    }
    return fonts;
}

void NoState() {}

void DepthTest() {
    // The left third nearer than the text, the rest as cleared (farther).
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glRecti(0, 0, kWidth / 3, kHeight);
}

void Blending() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
}

void AlphaTest() {
    // The first two strings' raster colour has alpha 0.7, the third's 0.5.
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.6f);
}

void StencilCounts() {
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    glStencilOp(GL_INCR, GL_INCR, GL_INCR);
}

void StencilMasks() {
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    glRecti(0, 0, kWidth / 4, kHeight);
    glStencilFunc(GL_EQUAL, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
}

void Scissor() {
    glEnable(GL_SCISSOR_TEST);
    glScissor(20, 0, 60, kHeight);
}

void LogicXor() {
    glEnable(GL_COLOR_LOGIC_OP);
    glLogicOp(GL_XOR);
}

void ColourMask() {
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
}

void TextureOnUnit(GLenum unit) {
    static const GLubyte kTexels[16] = {255, 0, 0,   255, 0,   255, 0, 255,
                                        0,   0, 255, 255, 255, 255, 0, 255};
    GlProc<PFNGLACTIVETEXTUREPROC>("glActiveTexture")(unit);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, kTexels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glEnable(GL_TEXTURE_2D);
    GlProc<PFNGLACTIVETEXTUREPROC>("glActiveTexture")(GL_TEXTURE0);
}
void TextureOnUnit0() {
    TextureOnUnit(GL_TEXTURE0);
}
void TextureOnUnit3() {
    TextureOnUnit(GL_TEXTURE3);
}

void Fog() {
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_LINEAR);
}

void ColourSum() {
    glEnable(GL_COLOR_SUM);
    GlProc<PFNGLSECONDARYCOLOR3FPROC>("glSecondaryColor3f")(0.3f, 0.0f, 0.5f);
}

void SeparateSpecular() {
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
}

void OwnFragmentProgram() {
    static const char kText[] = "!!ARBfp1.0\nMOV result.color, fragment.texcoord[0];\nEND\n";
    GLuint program = 0;
    GlProc<PFNGLGENPROGRAMSARBPROC>("glGenProgramsARB")(1, &program);
    GlProc<PFNGLBINDPROGRAMARBPROC>("glBindProgramARB")(GL_FRAGMENT_PROGRAM_ARB, program);
    GlProc<PFNGLPROGRAMSTRINGARBPROC>("glProgramStringARB")(
        GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, sizeof kText - 1, kText);
    glEnable(GL_FRAGMENT_PROGRAM_ARB);
}

void ShaderProgram() {
    static const char* const kSource = "void main() { gl_FragColor = gl_TexCoord[0] + gl_Color; }";
    const GLuint shader = GlProc<PFNGLCREATESHADERPROC>("glCreateShader")(GL_FRAGMENT_SHADER);
    GlProc<PFNGLSHADERSOURCEPROC>("glShaderSource")(shader, 1, &kSource, nullptr);
    GlProc<PFNGLCOMPILESHADERPROC>("glCompileShader")(shader);
    const GLuint program = GlProc<PFNGLCREATEPROGRAMPROC>("glCreateProgram")();
    GlProc<PFNGLATTACHSHADERPROC>("glAttachShader")(program, shader);
    GlProc<PFNGLLINKPROGRAMPROC>("glLinkProgram")(program);
    GlProc<PFNGLUSEPROGRAMPROC>("glUseProgram")(program);
}

void AtTheLeft() {
    glRasterPos2i(4, 24);
}
void BehindTheRect() {
    // Window depth 0.75: behind the left third at 0.5, before the cleared 1.
    glRasterPos3f(4, 24, -0.5f);
}
void AtAFraction() {
    GlProc<PFNGLWINDOWPOS2FPROC>("glWindowPos2f")(4.5f, 24.25f);
}
void JustBelowAWholePixel() {
    GlProc<PFNGLWINDOWPOS2FPROC>("glWindowPos2f")(4.0f, 23.99999f);
}
void PartlyLeftOfTheWindow() {
    GlProc<PFNGLWINDOWPOS2IPROC>("glWindowPos2i")(-30, 24);
}
void Invalid() {
    glRasterPos2i(-5000, 24);
}

struct Case {
    const char* name;
    Typeface font;
    GLenum type;
    // The list base is the font's first list plus this; each id is a glyph's index less it.
    int baseOffset;
    std::string glyphs; // indices as characters from ' ' (index 0)
    void (*state)();
    void (*raster)();
    // How many of the three strings the batch takes, and whether the picture stays empty.
    int batched;
    bool blank = false;
    float idFraction = 0; // added to GL_FLOAT ids
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

const std::string kLine = "Using Texture Attenuation";

const Case kCases[] = {
    // Id types and list bases.
    {"CodesFromABaseBelowTheFont", Typeface::Hand, GL_UNSIGNED_BYTE, -32, kLine, NoState, AtTheLeft,
     3},
    {"IndicesFromTheFontsFirstList", Typeface::Hand, GL_UNSIGNED_BYTE, 0, kLine, NoState, AtTheLeft,
     3},
    {"SignedBytesBelowTheBase", Typeface::Hand, GL_BYTE, 100, kLine, NoState, AtTheLeft, 3},
    {"Shorts", Typeface::Hand, GL_SHORT, 20, kLine, NoState, AtTheLeft, 3},
    {"UnsignedShorts", Typeface::Hand, GL_UNSIGNED_SHORT, 0, kLine, NoState, AtTheLeft, 3},
    {"Ints", Typeface::Hand, GL_INT, 50, kLine, NoState, AtTheLeft, 3},
    {"UnsignedInts", Typeface::Hand, GL_UNSIGNED_INT, -32, kLine, NoState, AtTheLeft, 3},
    {"Floats", Typeface::Hand, GL_FLOAT, -32, kLine, NoState, AtTheLeft, 3},
    {"FloatsNotWhole", Typeface::Hand, GL_FLOAT, -32, kLine, NoState, AtTheLeft, 0, false, 0.5f},
    {"TwoBytes", Typeface::Hand, GL_2_BYTES, -32, kLine, NoState, AtTheLeft, 3},
    {"ThreeBytes", Typeface::Hand, GL_3_BYTES, -32, kLine, NoState, AtTheLeft, 3},
    {"FourBytes", Typeface::Hand, GL_4_BYTES, -32, kLine, NoState, AtTheLeft, 3},
    {"EmptyString", Typeface::Hand, GL_UNSIGNED_BYTE, 0, "", NoState, AtTheLeft, 0, true},
    {"BlanksOnly", Typeface::Hand, GL_UNSIGNED_BYTE, 0, "   ", NoState, AtTheLeft, 3, true},
    {"EveryGlyph", Typeface::Hand, GL_UNSIGNED_BYTE, 0,
     " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ", NoState, AtTheLeft, 3},
    {"AnIdOutsideTheFont", Typeface::Hand, GL_UNSIGNED_BYTE, 0,
     "AB\x80"
     "C",
     NoState, AtTheLeft, 0},
    // Fonts.
    {"XFont", Typeface::X, GL_UNSIGNED_BYTE, -32, kLine, NoState, AtTheLeft, 3},
    {"OverlappingGlyphsBlended", Typeface::Overlapping, GL_UNSIGNED_BYTE, 0, "ABCDEFGH", Blending,
     AtTheLeft, 3},
    {"OverlappingGlyphsCountedInTheStencil", Typeface::Overlapping, GL_UNSIGNED_BYTE, 0, "ABCDEFGH",
     StencilCounts, AtTheLeft, 3},
    {"OverlappingGlyphsXored", Typeface::Overlapping, GL_UNSIGNED_BYTE, 0, "ABCDEFGH", LogicXor,
     AtTheLeft, 3},
    {"FourGlyphsOnOnePixel", Typeface::Overlapping, GL_UNSIGNED_BYTE, 0, "\x7f\x7f\x7f\x7f",
     Blending, AtTheLeft, 3},
    {"FiveGlyphsOnOnePixel", Typeface::Overlapping, GL_UNSIGNED_BYTE, 0, "\x7f\x7f\x7f\x7f\x7f",
     Blending, AtTheLeft, 0},
    {"AListOfTwoBitmaps", Typeface::Mixed, GL_UNSIGNED_BYTE, 0, "  ", NoState, AtTheLeft, 0},
    {"ABitmapBesideARasterPosition", Typeface::Mixed, GL_UNSIGNED_BYTE, 0, "!", NoState, AtTheLeft,
     0},
    {"ABitmapBesideAMatrixChange", Typeface::Mixed, GL_UNSIGNED_BYTE, 0, "\"", NoState, AtTheLeft,
     0},
    {"ABitmapBesideAListCall", Typeface::Mixed, GL_UNSIGNED_BYTE, 0, "#", NoState, AtTheLeft, 0},
    {"AnEmptyList", Typeface::Mixed, GL_UNSIGNED_BYTE, 0, "$$", NoState, AtTheLeft, 0, true},
    // Raster positions.
    {"AtAFractionOfAPixel", Typeface::Hand, GL_UNSIGNED_BYTE, 0, kLine, NoState, AtAFraction, 3},
    {"JustBelowAWholePixel", Typeface::Hand, GL_UNSIGNED_BYTE, 0, kLine, NoState,
     JustBelowAWholePixel, 1},
    {"PartlyLeftOfTheWindow", Typeface::Hand, GL_UNSIGNED_BYTE, 0, kLine, NoState,
     PartlyLeftOfTheWindow, 3},
    {"InvalidThenValid", Typeface::Hand, GL_UNSIGNED_BYTE, 0, kLine, NoState, Invalid, 3},
    // Per-fragment operations.
    {"DepthTest", Typeface::Hand, GL_UNSIGNED_BYTE, 0, kLine, DepthTest, BehindTheRect, 3},
    {"AlphaTest", Typeface::Hand, GL_UNSIGNED_BYTE, 0, kLine, AlphaTest, AtTheLeft, 3},
    {"StencilTest", Typeface::Hand, GL_UNSIGNED_BYTE, 0, kLine, StencilMasks, AtTheLeft, 3},
    {"Scissor", Typeface::Hand, GL_UNSIGNED_BYTE, 0, kLine, Scissor, AtTheLeft, 3},
    {"ColourMask", Typeface::Hand, GL_UNSIGNED_BYTE, 0, kLine, ColourMask, AtTheLeft, 3},
    // What reads more of a fragment than the raster colour: declined.
    {"TextureOnUnit0", Typeface::Hand, GL_UNSIGNED_BYTE, 0, kLine, TextureOnUnit0, AtTheLeft, 0},
    {"TextureOnUnit3", Typeface::Hand, GL_UNSIGNED_BYTE, 0, kLine, TextureOnUnit3, AtTheLeft, 0},
    {"Fog", Typeface::Hand, GL_UNSIGNED_BYTE, 0, kLine, Fog, AtTheLeft, 0},
    {"ColourSum", Typeface::Hand, GL_UNSIGNED_BYTE, 0, kLine, ColourSum, AtTheLeft, 0},
    {"SeparateSpecular", Typeface::Hand, GL_UNSIGNED_BYTE, 0, kLine, SeparateSpecular, AtTheLeft,
     0},
    {"OwnFragmentProgram", Typeface::Hand, GL_UNSIGNED_BYTE, 0, kLine, OwnFragmentProgram,
     AtTheLeft, 0},
    {"ShaderProgram", Typeface::Hand, GL_UNSIGNED_BYTE, 0, kLine, ShaderProgram, AtTheLeft, 0},
};

// The ids of `c` in its type, as bytes.
std::vector<GLubyte> Ids(const Case& c) {
    std::vector<GLubyte> bytes;
    auto append = [&bytes](const void* value, size_t size) {
        const auto* p = static_cast<const GLubyte*>(value);
        bytes.insert(bytes.end(), p, p + size);
    };
    for (char ch : c.glyphs) {
        const long id = static_cast<long>(static_cast<unsigned char>(ch) - ' ') - c.baseOffset;
        switch (c.type) {
        case GL_BYTE:
        case GL_UNSIGNED_BYTE: {
            const auto v = static_cast<GLubyte>(id);
            append(&v, 1);
            break;
        }
        case GL_SHORT:
        case GL_UNSIGNED_SHORT: {
            const auto v = static_cast<GLushort>(id);
            append(&v, 2);
            break;
        }
        case GL_INT:
        case GL_UNSIGNED_INT: {
            const auto v = static_cast<GLuint>(id);
            append(&v, 4);
            break;
        }
        case GL_FLOAT: {
            const float v = static_cast<float>(id) + c.idFraction;
            append(&v, 4);
            break;
        }
        default: {
            const int size = c.type == GL_2_BYTES ? 2 : c.type == GL_3_BYTES ? 3 : 4;
            for (int b = size - 1; b >= 0; --b)
                bytes.push_back(static_cast<GLubyte>(static_cast<unsigned long>(id) >> (8 * b)));
        }
        }
    }
    return bytes;
}

// Everything a string leaves behind.
struct Result {
    std::vector<GLubyte> colour, stencil;
    std::vector<GLfloat> depth;
    std::vector<GLfloat> rasters; // position and validity after each string
    std::vector<GLint> state;     // state the batch touches on its way
    GLenum error = GL_NO_ERROR;
};

// A context with the knob as given and an off-screen colour, depth and stencil buffer.
struct Scene {
    GLXContext context = nullptr;
    Fonts fonts;

    void Create(GlFixture::Shared& shared, bool batch, GLXContext share = nullptr) {
        if (batch)
            unsetenv("NVEMU_NO_TEXT_BATCH");
        else
            setenv("NVEMU_NO_TEXT_BATCH", "1", 1);
        context = glXCreateContext(shared.display, shared.visual, share, True);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(glXMakeCurrent(shared.display, shared.window, context));
        unsetenv("NVEMU_NO_TEXT_BATCH");
        GLuint framebuffer = 0, buffers[2] = {};
        GlProc<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers")(1, &framebuffer);
        GlProc<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer")(GL_FRAMEBUFFER, framebuffer);
        GlProc<PFNGLGENRENDERBUFFERSPROC>("glGenRenderbuffers")(2, buffers);
        const GLenum formats[2] = {GL_RGBA8, GL_DEPTH24_STENCIL8};
        const GLenum attachments[2] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_STENCIL_ATTACHMENT};
        for (int i = 0; i < 2; ++i) {
            GlProc<PFNGLBINDRENDERBUFFERPROC>("glBindRenderbuffer")(GL_RENDERBUFFER, buffers[i]);
            GlProc<PFNGLRENDERBUFFERSTORAGEPROC>("glRenderbufferStorage")(
                GL_RENDERBUFFER, formats[i], kWidth, kHeight);
            GlProc<PFNGLFRAMEBUFFERRENDERBUFFERPROC>("glFramebufferRenderbuffer")(
                GL_FRAMEBUFFER, attachments[i], GL_RENDERBUFFER, buffers[i]);
        }
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glOrtho(0, kWidth, 0, kHeight, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        if (share == nullptr)
            fonts = MakeFonts();
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    void MakeCurrent() const {
        GlFixture::Shared& shared = GlFixture::Connection();
        EXPECT_TRUE(glXMakeCurrent(shared.display, shared.window, context));
    }

    static void Clear() {
        glClearColor(0, 0, 0, 0);
        glClearDepth(1);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }

    static void NoteRaster(Result& result) {
        GLfloat position[4];
        glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
        GLint valid = 0;
        glGetIntegerv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
        result.rasters.insert(result.rasters.end(), position, position + 4);
        result.rasters.push_back(static_cast<GLfloat>(valid));
    }

    // The picture, buffers and state now.
    static void Read(Result& result) {
        result.colour.resize(static_cast<size_t>(kWidth) * kHeight * 4);
        result.stencil.resize(static_cast<size_t>(kWidth) * kHeight);
        result.depth.resize(static_cast<size_t>(kWidth) * kHeight);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, result.colour.data());
        glReadPixels(0, 0, kWidth, kHeight, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE,
                     result.stencil.data());
        glReadPixels(0, 0, kWidth, kHeight, GL_DEPTH_COMPONENT, GL_FLOAT, result.depth.data());
        result.error = glGetError();
    }

    // Three strings: two in a row from one raster position (the second after a colour change
    // that does not reach the raster colour), and one from a raster position of its own in the
    // new colour.
    Result Draw(const Case& c) const {
        MakeCurrent();
        Result result;
        Clear();
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
        glColor4f(0.1f, 0.1f, 0.1f, 1.0f);
        c.state();
        // Pixel-store state the batch must leave as it found it.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 5);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 2);
        glPixelStorei(GL_UNPACK_LSB_FIRST, GL_TRUE);
        glListBase(fonts.First(c.font) + static_cast<GLuint>(c.baseOffset));
        const std::vector<GLubyte> ids = Ids(c);
        const auto n = static_cast<GLsizei>(c.glyphs.size());
        glColor4f(0.8f, 0.6f, 0.4f, 0.7f);
        c.raster();
        for (int line = 0; line < 3; ++line) {
            if (line == 1)
                glColor4f(0.25f, 0.9f, 0.3f, 0.5f);
            if (line == 2)
                glRasterPos2i(8, 48);
            glCallLists(n, c.type, n > 0 ? ids.data() : nullptr);
            NoteRaster(result);
        }
        for (GLenum pname : {GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_PIXELS,
                             GL_UNPACK_SKIP_ROWS, GL_UNPACK_LSB_FIRST, GL_LIST_BASE,
                             GL_ACTIVE_TEXTURE, GL_LIST_INDEX, GL_RENDER_MODE}) {
            GLint value = -1;
            glGetIntegerv(pname, &value);
            result.state.push_back(value);
        }
        GLfloat colours[8];
        glGetFloatv(GL_CURRENT_COLOR, colours);
        glGetFloatv(GL_CURRENT_RASTER_COLOR, colours + 4);
        for (GLfloat value : colours)
            result.state.push_back(static_cast<GLint>(std::lround(value * 1000)));
        glPopClientAttrib();
        glPopAttrib();
        GlProc<PFNGLUSEPROGRAMPROC>("glUseProgram")(0);
        Read(result);
        return result;
    }
};

size_t Differing(const std::vector<GLubyte>& a, const std::vector<GLubyte>& b) {
    size_t count = a.size() == b.size() ? 0 : a.size() + b.size();
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        count += a[i] != b[i];
    return count;
}

size_t Lit(const std::vector<GLubyte>& colour) {
    size_t count = 0;
    for (size_t i = 0; i < colour.size(); i += 4)
        count += colour[i] != 0 || colour[i + 1] != 0 || colour[i + 2] != 0;
    return count;
}

void ExpectSame(const Result& batch, const Result& lists) {
    EXPECT_EQ(batch.error, GLenum(GL_NO_ERROR));
    EXPECT_EQ(lists.error, GLenum(GL_NO_ERROR));
    EXPECT_EQ(Differing(batch.colour, lists.colour), 0u);
    EXPECT_EQ(Differing(batch.stencil, lists.stencil), 0u);
    EXPECT_EQ(batch.depth, lists.depth);
    EXPECT_EQ(batch.rasters, lists.rasters) << "the raster position after each string";
    EXPECT_EQ(batch.state, lists.state);
}

class TextBatch : public ::testing::Test {
  public:
    static void SetUpTestSuite() { scenes_.Create(); }
    static void TearDownTestSuite() { scenes_.Destroy(); }
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(scenes_.AssertMade()); }

    static SwitchedScenes<Scene> scenes_;
    static Scene& on_;
    static Scene& off_;
};

SwitchedScenes<Scene> TextBatch::scenes_;
Scene& TextBatch::on_ = TextBatch::scenes_.on;
Scene& TextBatch::off_ = TextBatch::scenes_.off;

class TextBatchCases : public TextBatch, public ::testing::WithParamInterface<Case> {};

TEST_P(TextBatchCases, DrawsWhatTheListsDraw) {
    const Case& c = GetParam();
    const unsigned long before = nvemu_stats("batched strings");
    const Result batch = on_.Draw(c);
    const unsigned long batched = nvemu_stats("batched strings") - before;
    const Result lists = off_.Draw(c);
    EXPECT_EQ(nvemu_stats("batched strings") - before, batched) << "the knob switches it off";
    EXPECT_EQ(batched, static_cast<unsigned long>(c.batched));
    ExpectSame(batch, lists);
    if (!c.blank)
        EXPECT_GT(Lit(lists.colour), 0u);
    else
        EXPECT_EQ(Lit(lists.colour), 0u);
}

INSTANTIATE_TEST_SUITE_P(Strings, TextBatchCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The same string, the lists of the font redefined between the calls: the batch must draw the
// new glyphs, and decline once a list is deleted.
TEST_F(TextBatch, FollowsListsRedefinedAndDeleted) {
    const Case c{"Line", Typeface::Hand, GL_UNSIGNED_BYTE, 0, "ABCABC", NoState, AtTheLeft, 3};
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        for (Scene* scene : {&on_, &off_}) {
            scene->MakeCurrent();
            const GLuint list = scene->fonts.hand + ('B' - ' ');
            if (step == 1) {
                static const GLubyte kBar[2] = {0xFF, 0xFF};
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glNewList(list, GL_COMPILE);
                glBitmap(8, 2, 0, 0, 9, 0, kBar);
                glEndList();
                glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            } else if (step == 2) {
                glDeleteLists(list, 1);
            }
        }
        const unsigned long before = nvemu_stats("batched strings");
        const Result batch = on_.Draw(c);
        EXPECT_EQ(nvemu_stats("batched strings") - before, step < 2 ? 3u : 0u);
        ExpectSame(batch, off_.Draw(c));
    }
    for (Scene* scene : {&on_, &off_}) {
        scene->MakeCurrent();
        DefineHandFont(scene->fonts.hand);
    }
}

// Feedback mode: the lists give a token per glyph, which one bitmap would not.
TEST_F(TextBatch, DeclinesInFeedbackMode) {
    const std::string text = "AB C";
    std::vector<GLfloat> buffers[2];
    const unsigned long before = nvemu_stats("batched strings");
    for (int i = 0; i < 2; ++i) {
        const Scene& scene = i == 0 ? on_ : off_;
        scene.MakeCurrent();
        buffers[i].assign(256, -1);
        glFeedbackBuffer(static_cast<GLsizei>(buffers[i].size()), GL_3D_COLOR, buffers[i].data());
        glRenderMode(GL_FEEDBACK);
        glListBase(scene.fonts.hand - 32);
        glRasterPos2i(4, 24);
        glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
        EXPECT_GT(glRenderMode(GL_RENDER), 0);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    EXPECT_EQ(nvemu_stats("batched strings"), before);
    EXPECT_EQ(buffers[0], buffers[1]);
}

// A call compiled into a list is the list's: drawn when the list is called, as the host does.
TEST_F(TextBatch, ACallCompiledIntoAListIsLeftToTheList) {
    const Case c{"Line", Typeface::Hand, GL_UNSIGNED_BYTE, -32, kLine, NoState, AtTheLeft, 0};
    const std::vector<GLubyte> ids = Ids(c);
    Result results[2];
    const unsigned long before = nvemu_stats("batched strings");
    for (int i = 0; i < 2; ++i) {
        const Scene& scene = i == 0 ? on_ : off_;
        scene.MakeCurrent();
        Scene::Clear();
        const GLuint list = glGenLists(1);
        glListBase(scene.fonts.hand - 32);
        glNewList(list, GL_COMPILE);
        glCallLists(static_cast<GLsizei>(ids.size()), GL_UNSIGNED_BYTE, ids.data());
        glEndList();
        glColor3f(1, 1, 1);
        glRasterPos2i(4, 24);
        glCallList(list);
        Scene::NoteRaster(results[i]);
        glDeleteLists(list, 1);
        Scene::Read(results[i]);
    }
    EXPECT_EQ(nvemu_stats("batched strings"), before);
    ExpectSame(results[0], results[1]);
    EXPECT_GT(Lit(results[1].colour), 0u);
}

// Glyphs learnt in one context of a share group serve the others, and follow a redefinition
// made in any of them.
TEST_F(TextBatch, GlyphsBelongToTheShareGroup) {
    GlFixture::Shared& shared = GlFixture::Connection();
    Scene sharing;
    sharing.Create(shared, true, on_.context);
    sharing.fonts = on_.fonts;
    const Case c{"Line", Typeface::Hand, GL_UNSIGNED_BYTE, 0, "ABCABC", NoState, AtTheLeft, 3};
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step);
        if (step == 1)
            for (const Scene* scene : {&on_, &off_}) {
                scene->MakeCurrent();
                static const GLubyte kBar[1] = {0xFF};
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glNewList(scene->fonts.hand + ('A' - ' '), GL_COMPILE);
                glBitmap(8, 1, 0, 0, 9, 0, kBar);
                glEndList();
                glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            }
        const unsigned long before = nvemu_stats("batched strings");
        const Result batch = sharing.Draw(c);
        EXPECT_EQ(nvemu_stats("batched strings") - before, 3u);
        ExpectSame(batch, off_.Draw(c));
    }
    glXMakeCurrent(shared.display, None, nullptr);
    glXDestroyContext(shared.display, sharing.context);
    for (Scene* scene : {&on_, &off_}) {
        scene->MakeCurrent();
        DefineHandFont(scene->fonts.hand);
    }
}

// The layer's own list of a string goes when its context stops being current: the host crashes
// destroying a share group's last context if a list holding a bitmap outlived the context that
// compiled it.
TEST_F(TextBatch, TheLayersListsGoWhenTheirContextIsReleased) {
    auto lists = [] {
        int count = 0;
        for (GLuint name = 1; name < 8192; ++name)
            count += glIsList(name) ? 1 : 0;
        return count;
    };
    GlFixture::Shared& shared = GlFixture::Connection();
    Scene sharing;
    sharing.Create(shared, true, on_.context);
    sharing.fonts = on_.fonts;
    const int before = lists();
    const Case c{"Line", Typeface::Hand, GL_UNSIGNED_BYTE, 0, "ABC", NoState, AtTheLeft, 3};
    const unsigned long batched = nvemu_stats("batched strings");
    sharing.Draw(c);
    EXPECT_EQ(nvemu_stats("batched strings") - batched, 3u);
    EXPECT_EQ(lists(), before + 1) << "one list of the layer's for the string";
    on_.MakeCurrent();
    EXPECT_EQ(lists(), before);
    glXDestroyContext(shared.display, sharing.context);
}

// glXUseXFont is the layer's, so that its lists reach the layer: every glyph as the host's own
// makes it, to the pixel and the raster position after it, but the blank glyphs (the space),
// which the host records as a glBitmap without an image, refused in a list: they lose their
// move there and leave GL_OUT_OF_MEMORY behind.
TEST_F(TextBatch, GlxFontsAreTheHostsWithTheirBlanksKept) {
    using UseXFont = void (*)(::Font, int, int, int);
    void* library = dlopen("libGLX.so.0", RTLD_NOW);
    ASSERT_NE(library, nullptr);
    const auto hostUseXFont = reinterpret_cast<UseXFont>(dlsym(library, "glXUseXFont"));
    ASSERT_NE(hostUseXFont, nullptr);
    ASSERT_NE(reinterpret_cast<void*>(hostUseXFont), reinterpret_cast<void*>(&glXUseXFont));
    off_.MakeCurrent();
    Display* display = glXGetCurrentDisplay();
    const ::Font font = XLoadFont(display, "fixed");
    if (font == 0)
        GTEST_SKIP() << "the X server has no font \"fixed\"";
    const GLuint hostLists = glGenLists(96), ourLists = glGenLists(96);
    hostUseXFont(font, 32, 96, static_cast<int>(hostLists));
    while (glGetError() != GL_NO_ERROR) {
    }
    glXUseXFont(font, 32, 96, static_cast<int>(ourLists));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    XUnloadFont(display, font);
    int same = 0, blanks = 0;
    for (GLuint i = 0; i < 96; ++i) {
        SCOPED_TRACE(::testing::Message() << "code " << 32 + i);
        Result results[2];
        for (int k = 0; k < 2; ++k) {
            Scene::Clear();
            glColor3f(1, 1, 1);
            glRasterPos2i(8, 24);
            glCallList((k == 0 ? hostLists : ourLists) + i);
            Scene::NoteRaster(results[k]);
            Scene::Read(results[k]);
        }
        if (results[0].rasters[0] == 8.0f && results[1].rasters[0] > 8.0f) {
            ++blanks;
            EXPECT_EQ(Lit(results[1].colour), 0u);
            continue;
        }
        ++same;
        EXPECT_EQ(Differing(results[0].colour, results[1].colour), 0u);
        EXPECT_EQ(results[0].rasters, results[1].rasters);
    }
    EXPECT_GE(blanks, 1) << "the space";
    EXPECT_GT(same, 90);
    glDeleteLists(hostLists, 96);
    glDeleteLists(ourLists, 96);
}

// A glBitmap without an image in a list draws nothing and moves the raster position, as it
// does outside a list, and leaves no error (hosts that refuse it record nothing); with a pixel
// unpack buffer bound the pointer is an offset into it and the image is drawn.
TEST_F(TextBatch, ABitmapWithoutAnImageInAListOnlyMoves) {
    for (const Scene* scene : {&on_, &off_}) {
        scene->MakeCurrent();
        Scene::Clear();
        const GLuint lists = glGenLists(3);
        glNewList(lists, GL_COMPILE);
        glBitmap(1, 1, 0, 0, 7, 0, nullptr);
        glEndList();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // Wine's wglUseFontBitmaps records a blank glyph so.
        glNewList(lists + 2, GL_COMPILE);
        glBitmap(0, 0, 0, 0, 3, 0, nullptr);
        glEndList();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

        static const GLubyte kRow[4] = {0xFF, 0, 0, 0};
        GLuint buffer = 0;
        GlProc<PFNGLGENBUFFERSPROC>("glGenBuffers")(1, &buffer);
        GlProc<PFNGLBINDBUFFERPROC>("glBindBuffer")(GL_PIXEL_UNPACK_BUFFER, buffer);
        GlProc<PFNGLBUFFERDATAPROC>("glBufferData")(GL_PIXEL_UNPACK_BUFFER, sizeof kRow, kRow,
                                                    GL_STATIC_DRAW);
        glNewList(lists + 1, GL_COMPILE);
        glBitmap(8, 1, 0, 0, 9, 0, nullptr);
        glEndList();
        GlProc<PFNGLBINDBUFFERPROC>("glBindBuffer")(GL_PIXEL_UNPACK_BUFFER, 0);
        GlProc<PFNGLDELETEBUFFERSPROC>("glDeleteBuffers")(1, &buffer);

        glColor3f(1, 1, 1);
        glRasterPos2i(4, 24);
        glCallList(lists);
        GLfloat position[4];
        glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
        EXPECT_EQ(position[0], 11.0f);
        glCallList(lists + 1);
        glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
        EXPECT_EQ(position[0], 20.0f);
        glCallList(lists + 2);
        glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
        EXPECT_EQ(position[0], 23.0f);
        Result result;
        Scene::Read(result);
        EXPECT_EQ(result.error, GLenum(GL_NO_ERROR));
        EXPECT_EQ(Lit(result.colour), 8u) << "the buffer's row of eight pixels, nothing else";
        glDeleteLists(lists, 3);
    }
}

} // namespace
