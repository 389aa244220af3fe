// The demo's frame written directly on the host: Xlib, GLX and the host's own ARB_vertex_program
// and ARB_fragment_program, with hand-written programs per technique in place of the generated
// ones, and none of our platform or extension layers.
//
// Why a separate executable: the demo links the extension layer ahead of libGL, so in the demo's
// process every GL and GLX call that the layer intercepts reaches it first, whatever pointer we
// fetch. A process that never loads the layer cannot be affected by it, costs nothing to set up,
// and gives a start-up time measured the same way (the driver starts both kinds of process and
// alternates them). This file must therefore never include or link anything of platform/ or
// framework/.

#include "frame_schedule.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <ctime>
#include <vector>

namespace {

// The window, the viewport, the projections, the text layout and the snapshot all take their size
// from these two constants. Frame discards X events unread, so a resized window changes none of
// them.
const int kWidth = 640;
const int kHeight = 480;

// Null until Init fetches them with the context current, so nothing that selects a texture unit,
// uploads a 3D texture or creates a program may run before that.
PFNGLACTIVETEXTUREARBPROC activeTexture;
PFNGLTEXIMAGE3DPROC texImage3D;
PFNGLGENPROGRAMSARBPROC genPrograms;
PFNGLBINDPROGRAMARBPROC bindProgram;
PFNGLPROGRAMSTRINGARBPROC programString;

// T is deduced from the pointer passed in, so the cast always matches the variable's own type. GLX
// may return a non-null stub for a function the host does not support, so a true result is no
// substitute for asking HasExtension.
template <typename T> bool Fetch(T& pointer, const char* name) {
    pointer = reinterpret_cast<T>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
    if (pointer == nullptr)
        std::fprintf(stderr, "direct: no %s\n", name);
    return pointer != nullptr;
}

// Needs a current context: without one glGetString returns null, the loop never starts and the
// answer is false.
bool HasExtension(const char* name) {
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    size_t length = std::strlen(name);
    // A hit counts only as a whole word, bounded by blanks or the ends of the list, since one
    // extension's name can be the beginning of another's. After a partial hit the search resumes
    // behind it, so a later exact entry is still found.
    for (const char* p = all; p != nullptr && (p = std::strstr(p, name)) != nullptr; p += length)
        if ((p == all || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0'))
            return true;
    return false;
}

// --- the vertex and fragment programs -------------------------------------------------------

// What the demo's VP1.0 program computes, with the tracked matrices read from GL state.
const char* const kVertexProgram = "!!ARBvp1.0\n"
                                   "PARAM mvp[4] = { state.matrix.mvp };\n"
                                   "PARAM light[4] = { state.matrix.texture[0] };\n"
                                   "ATTRIB position = vertex.position;\n"
                                   "TEMP r;\n"
                                   "DP4 result.position.x, mvp[0], position;\n"
                                   "DP4 result.position.y, mvp[1], position;\n"
                                   "DP4 result.position.z, mvp[2], position;\n"
                                   "DP4 result.position.w, mvp[3], position;\n"
                                   "MOV result.color, vertex.color;\n"
                                   "MOV result.texcoord[0], vertex.texcoord[0];\n"
                                   "DP4 r.x, light[0], position;\n"
                                   "DP4 r.y, light[1], position;\n"
                                   "DP4 r.z, light[2], position;\n"
                                   "DP4 r.w, light[3], position;\n"
                                   "MOV result.texcoord[1], r;\n"
                                   "MOV result.texcoord[2], r.zyxw;\n"
                                   "END\n";

// Per technique, the combiner arithmetic of its set-up. The output alpha is the primary alpha
// in all four: the alpha portion keeps the combiners' initial state.
const char* const kFragmentPrograms[4] = {
    // 2D x²+y² plus 1D z², summed with saturation; colour = (1 - sum) * decal * primary.
    "!!ARBfp1.0\n"
    "TEMP decal, a, b, sum;\n"
    "TEX decal, fragment.texcoord[0], texture[0], 2D;\n"
    "TEX a, fragment.texcoord[1], texture[1], 2D;\n"
    "TEX b, fragment.texcoord[2], texture[2], 1D;\n"
    "ADD_SAT sum, a, b;\n"
    "MUL decal, decal, fragment.color;\n"
    "SUB sum, 1, sum;\n"
    "MUL result.color.rgb, sum, decal;\n"
    "MOV result.color.a, fragment.color.a;\n"
    "END\n",
    // The coordinate itself, clamped, expanded and dotted with itself.
    "!!ARBfp1.0\n"
    "TEMP decal, v, d;\n"
    "TEX decal, fragment.texcoord[0], texture[0], 2D;\n"
    "MOV_SAT v, fragment.texcoord[1];\n"
    "MAD v, v, 2, -1;\n"
    "DP3_SAT d, v, v;\n"
    "MUL decal, decal, fragment.color;\n"
    "SUB d, 1, d;\n"
    "MUL result.color.rgb, d, decal;\n"
    "MOV result.color.a, fragment.color.a;\n"
    "END\n",
    // One 3D lookup of 1 - d².
    "!!ARBfp1.0\n"
    "TEMP decal, a;\n"
    "TEX decal, fragment.texcoord[0], texture[0], 2D;\n"
    "TEX a, fragment.texcoord[1], texture[1], 3D;\n"
    "MUL decal, decal, fragment.color;\n"
    "MUL result.color.rgb, a, decal;\n"
    "MOV result.color.a, fragment.color.a;\n"
    "END\n",
    // 2D and 1D gaussians multiplied.
    "!!ARBfp1.0\n"
    "TEMP decal, a, b;\n"
    "TEX decal, fragment.texcoord[0], texture[0], 2D;\n"
    "TEX a, fragment.texcoord[1], texture[1], 2D;\n"
    "TEX b, fragment.texcoord[2], texture[2], 1D;\n"
    "MUL a, a, b;\n"
    "MUL decal, decal, fragment.color;\n"
    "MUL result.color.rgb, a, decal;\n"
    "MOV result.color.a, fragment.color.a;\n"
    "END\n",
};

// Returns the new program's name, or 0 if the host rejected the text. The program stays bound to
// the target afterwards, so whoever draws next has to bind the one it wants, as Render does in
// each frame.
GLuint CompileProgram(GLenum target, const char* text) {
    GLuint program = 0;
    genPrograms(1, &program);
    bindProgram(target, program);
    programString(target, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(std::strlen(text)),
                  text);
    GLint position = -1;
    // The position is -1 after an accepted program and otherwise the byte offset of the error in
    // the text. It describes the latest upload, so it has to be read before another program is
    // loaded.
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
    if (position != -1) {
        std::fprintf(stderr, "direct: program rejected at %d: %s\n", position,
                     reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB)));
        return 0;
    }
    return program;
}

void ReplaceFrom(const std::string& path, std::string& text);

// --- textures --------------------------------------------------------------------------------

std::vector<unsigned char> ReadFile(const char* path) {
    // A file that cannot be opened and an empty one both give an empty vector; LoadDecal and
    // ReplaceFrom rely on that in place of a separate error.
    std::vector<unsigned char> bytes;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return bytes;
    unsigned char buffer[65536];
    size_t count;
    // The last block is usually short, so just the bytes actually read are appended. A count of
    // zero ends the loop at the end of the file and on a read error alike.
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + count);
    std::fclose(file);
    return bytes;
}

// Leaves the text as it was when the file is absent or empty, so a programs directory may hold
// replacements for just some of the five programs.
void ReplaceFrom(const std::string& path, std::string& text) {
    std::vector<unsigned char> bytes = ReadFile(path.c_str());
    if (!bytes.empty())
        text.assign(bytes.begin(), bytes.end());
}

// True-colour TGA, uncompressed or run-length encoded, 24 or 32 bits; the pixels stay in the
// file's blue-green-red order and are uploaded as such. The demo's decal is of this kind.
bool LoadDecal(const char* path, GLuint& texture) {
    std::vector<unsigned char> file = ReadFile(path);
    // The header takes 18 bytes and the fields below are read from it without further checks. An
    // unreadable file has size 0 and ends here too.
    if (file.size() < 18)
        return false;
    int type = file[2];
    // Sizes are stored low byte first, and the shift binds tighter than the OR: the bytes 0x80,
    // 0x02 give 128 | 2 << 8 = 640.
    int width = file[12] | file[13] << 8;
    int height = file[14] | file[15] << 8;
    int bytesPerPixel = file[16] / 8;
    // Type 2 is uncompressed and type 10 run-length encoded true colour. Refusing a zero width or
    // height also guarantees that size is above zero when the pixels are addressed below.
    if ((type != 2 && type != 10) || (bytesPerPixel != 3 && bytesPerPixel != 4) || width == 0 ||
        height == 0)
        return false;
    size_t size = static_cast<size_t>(width) * height * bytesPerPixel;
    std::vector<unsigned char> pixels(size);
    // Byte 0 is the length of an optional identification field between the header and the pixels,
    // which has to be skipped.
    size_t in = 18 + file[0];
    if (type == 2) {
        if (file.size() < in + size)
            return false;
        std::memcpy(pixels.data(), &file[in], size);
    } else {
        size_t out = 0;
        while (out < size) {
            if (in >= file.size())
                return false;
            // The top bit tells a run from literal pixels and the low seven bits hold the pixel
            // count less one. With 3 bytes per pixel, 0x83 is a run of 4 pixels: 12 bytes out from
            // 3 bytes in. 0x02 is 3 literal pixels: 9 bytes out from 9 in.
            int header = file[in++];
            size_t count = static_cast<size_t>((header & 0x7F) + 1) * bytesPerPixel;
            // A packet reaching past the end of the image fails the whole load; this check and the
            // ones on the input keep both copies below inside their buffers.
            if (out + count > size)
                return false;
            if (header & 0x80) {
                if (in + bytesPerPixel > file.size())
                    return false;
                // The modulo rereads the one stored pixel for each pixel of the run; the input
                // then moves on by that single pixel.
                for (size_t i = 0; i < count; ++i)
                    pixels[out + i] = file[in + i % bytesPerPixel];
                in += bytesPerPixel;
            } else {
                if (in + count > file.size())
                    return false;
                std::memcpy(&pixels[out], &file[in], count);
                in += count;
            }
            out += count;
        }
    }
    // The texture is created only after decoding has succeeded, so every failing return above
    // leaves the caller's name untouched.
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows are packed without padding. With the default alignment of 4, a 24-bit image 3 pixels
    // wide would be read as 12 bytes per row in place of 9 and come out sheared.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0,
                 bytesPerPixel == 3 ? GL_BGR : GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The default minifying filter expects mipmaps. Only level 0 is uploaded, so without this line
    // the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return true;
}

// The data must hold 32 texels per dimension: 32, 1024 or 32768 bytes by target. The intensity
// format returns the value in all four components, which lets the fragment programs use it as a
// grey colour. The texture stays bound on the active unit.
GLuint MakeLookup(GLenum target, const unsigned char* data) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(target, texture);
    if (target == GL_TEXTURE_1D)
        glTexImage1D(target, 0, GL_INTENSITY8, 32, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, data);
    else if (target == GL_TEXTURE_2D)
        glTexImage2D(target, 0, GL_INTENSITY8, 32, 32, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, data);
    else
        texImage3D(target, 0, GL_INTENSITY8, 32, 32, 32, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, data);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // Coordinates beyond 0 to 1 take the edge texel, and the edges are built to mean no light: 255
    // in the quadratic sums, 0 in the gaussians and in the 3D table. With repetition the light
    // would reappear in tiles outside its radius.
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    if (target != GL_TEXTURE_1D)
        glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (target == GL_TEXTURE_3D)
        glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    return texture;
}

// The quadratic 1D and 2D textures hold squared distance, which the fragment program subtracts
// from 1. The 3D one and the gaussians hold brightness, which is multiplied in directly. Each has
// to agree with the program that samples it.
struct Lookups {
    GLuint quadratic1D, quadratic2D, quadratic3D, gaussian1D, gaussian2D;
};

// The same bytes as the demo's lookup textures: truncated 8-bit quadratic and gaussian profiles
// and their sums and products.
Lookups MakeLookups() {
    unsigned char q[32], g[32];
    for (int i = 0; i < 32; ++i) {
        // Maps texels 0 to 31 onto -1 to 1, with the light halfway between texels 15 and 16. Texel
        // 0 gives x = -1 and q = 255; texel 8 gives x = -0.484 and q = 59 after truncation.
        double x = (i - 15.5) / 15.5;
        q[i] = static_cast<unsigned char>(255.0 * x * x);
        g[i] = static_cast<unsigned char>(255.0 * std::exp(-2.5 * x * x));
    }
    // The gaussian has not reached zero at the edge: 255 * exp(-2.5) truncates to 20. As the edge
    // texel is repeated for everything outside the radius, leaving it would add a faint glow
    // there.
    g[0] = g[31] = 0;
    std::vector<unsigned char> plane(32 * 32), volume(32 * 32 * 32);
    Lookups lookups;
    lookups.quadratic1D = MakeLookup(GL_TEXTURE_1D, q);
    // The sum is limited before it is narrowed to a byte. A corner adds up to 255 + 255 = 510,
    // which would otherwise wrap to 254 and, at other texels, to small values that read as close
    // to the light.
    for (int t = 0; t < 32; ++t)
        for (int s = 0; s < 32; ++s)
            plane[t * 32 + s] = static_cast<unsigned char>(std::min(255, q[t] + q[s]));
    // GL has copied the texels by the time the upload returns, so the same plane can be filled
    // again for the gaussian below.
    lookups.quadratic2D = MakeLookup(GL_TEXTURE_2D, plane.data());
    // s varies fastest, then t, then r, the order in which glTexImage3D reads a volume. The
    // subtraction is done here, so the centre texels hold 255 and the corners 0, and the third
    // program needs no arithmetic for it.
    for (int r = 0; r < 32; ++r)
        for (int t = 0; t < 32; ++t)
            for (int s = 0; s < 32; ++s)
                volume[(r * 32 + t) * 32 + s] =
                    static_cast<unsigned char>(255 - std::min(255, q[r] + q[t] + q[s]));
    lookups.quadratic3D = MakeLookup(GL_TEXTURE_3D, volume.data());
    lookups.gaussian1D = MakeLookup(GL_TEXTURE_1D, g);
    // Dividing by 255 keeps the product of two byte fractions a byte fraction: the centre value
    // 254 gives 254 * 254 / 255 = 253. The zeroed ends of g make the whole border of the plane
    // zero.
    for (int t = 0; t < 32; ++t)
        for (int s = 0; s < 32; ++s)
            plane[t * 32 + s] = static_cast<unsigned char>(g[t] * g[s] / 255);
    lookups.gaussian2D = MakeLookup(GL_TEXTURE_2D, plane.data());
    return lookups;
}

// --- the font --------------------------------------------------------------------------------

// One glyph's glBitmap arguments, for drawing it outside a list.
struct Glyph {
    int width = 0, height = 0;
    // In pixels, with glBitmap's signs: the origin is subtracted from the raster position, so a
    // positive xorig moves the image left and a positive yorig moves it below the baseline.
    float xorig = 0, yorig = 0, advance = 0;
    std::vector<unsigned char> rows; // bottom row first, rows byte-aligned
    int atlasX = 0;                  // its first column in the atlas
};

// The text's fragment program over the atlas: a glyph's coverage is the texture's alpha.
const char* const kTextProgram = "!!ARBfp1.0\n"
                                 "TEMP coverage;\n"
                                 "TEX coverage, fragment.texcoord[0], texture[0], 2D;\n"
                                 "SUB coverage, coverage, 0.5;\n"
                                 "KIL coverage.wwww;\n"
                                 "MOV result.color, fragment.color;\n"
                                 "END\n";

// The demo's font (bold, 18 pixels, fontconfig's best match for its face name) as 96 display
// lists, glyphs 32 to 127. "single" and "biased" record one glBitmap per list; "split" records a
// move and then the glyph, two glBitmap calls, to measure what leaving the host's one-bitmap
// shape costs. `glyphs` receives the same glyphs for "immediate".
GLuint MakeGlyphLists(bool split, std::vector<Glyph>& glyphs) {
    // Every entry starts out empty, so a character that cannot be loaded, or a font that cannot be
    // opened, still leaves 96 glyphs of zero size and zero advance to index.
    glyphs.assign(96, Glyph());
    // The names are reserved as empty lists at once. The early return below can therefore hand out
    // base, and calling those lists draws nothing.
    GLuint base = glGenLists(96);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("Courier New"));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, 18.0);
    // Both substitutions have to be applied before FcFontMatch: the first adds the configuration's
    // rules, the second fills in the properties the pattern leaves open.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    FcChar8* file = nullptr;
    int index = 0;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The order matters: each test uses what the one before it produced. The comma operator drops
    // the result of the index query, so a match without an index opens face 0. The file name
    // belongs to match, which therefore has to outlive FT_New_Face.
    if (match == nullptr || FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch ||
        FT_Init_FreeType(&library) != 0 ||
        (FcPatternGetInteger(match, FC_INDEX, 0, &index),
         FT_New_Face(library, reinterpret_cast<const char*>(file), index, &face) != 0)) {
        std::fprintf(stderr, "direct: no font\n");
        if (match)
            FcPatternDestroy(match);
        if (library)
            FT_Done_FreeType(library);
        return base;
    }
    FT_Set_Pixel_Sizes(face, 0, 18);
    // The bitmap rows are padded to whole bytes and no further. Pixel storage is applied while a
    // list is compiled, not when it is called, so the setting matters just for this loop.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<unsigned char> rows;
    for (int c = 32; c < 128; ++c) {
        // A list is made even if the character fails to load, which keeps the numbering fixed:
        // character c is always list base + c - 32, so 'A' (65) is base + 33.
        glNewList(base + c - 32, GL_COMPILE);
        // The rendering flags give one bit per pixel with the leftmost pixel in the highest bit,
        // the layout glBitmap reads by default.
        if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) == 0) {
            const FT_GlyphSlot glyph = face->glyph;
            const FT_Bitmap& bitmap = glyph->bitmap;
            int width = static_cast<int>(bitmap.width);
            int height = static_cast<int>(bitmap.rows);
            // Rounded up to whole bytes: a glyph 10 pixels wide takes 2 bytes per row. FreeType's
            // pitch may be larger, so rows are copied one by one.
            int rowBytes = (width + 7) / 8;
            rows.assign(static_cast<size_t>(rowBytes) * height, 0);
            // FreeType's rows run top down, glBitmap's bottom up.
            for (int y = 0; y < height; ++y)
                std::memcpy(&rows[static_cast<size_t>(height - 1 - y) * rowBytes],
                            bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch, rowBytes);
            // FreeType's advance is in 64ths of a pixel: 704 >> 6 is 11 pixels.
            float advance = static_cast<float>(glyph->advance.x >> 6);
            float xorig = static_cast<float>(-glyph->bitmap_left);
            // bitmap_top counts the rows above the baseline, so this is the number below it: a
            // glyph 12 rows high with a top of 9 hangs 3 rows under the line.
            float yorig = static_cast<float>(height - glyph->bitmap_top);
            // Takes a copy of the rows, because the buffer is reused for the next character.
            // atlasX keeps its default until MakeAtlas assigns it.
            glyphs[c - 32] = Glyph{width, height, xorig, yorig, advance, rows};
            static const GLubyte nothing = 0;
            if (split) {
                // The empty bitmap moves the raster position by the advance first. Adding the same
                // advance to the next call's origin takes it back out: position + advance - (xorig
                // + advance) is position - xorig, so the glyph lands where the single call would
                // put it.
                glBitmap(0, 0, 0, 0, advance, 0, &nothing);
                glBitmap(width, height, xorig + advance, yorig, 0, 0,
                         height > 0 ? rows.data() : &nothing);
            } else {
                // Never a null image, not even for an empty glyph: the host then raises
                // GL_OUT_OF_MEMORY and records no glBitmap, so the glyph loses its advance (and
                // a host with a batch path would give up on the font).
                glBitmap(width, height, xorig, yorig, advance, 0,
                         height > 0 ? rows.data() : &nothing);
            }
        }
        glEndList();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The lists and the glyph vector hold their own copies by now. The face has to go before the
    // library that owns it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    FcPatternDestroy(match);
    return base;
}

// --- the frame -------------------------------------------------------------------------------

// clang-format off
const float cubeVertices[24 * 3] = {
    -1, -1,  1,  -1,  1,  1,   1,  1,  1,   1, -1,  1,
    -1, -1, -1,   1, -1, -1,   1,  1, -1,  -1,  1, -1,
    -1,  1, -1,   1,  1, -1,   1,  1,  1,  -1,  1,  1,
    -1, -1, -1,  -1, -1,  1,   1, -1,  1,   1, -1, -1,
     1, -1, -1,   1, -1,  1,   1,  1,  1,   1,  1, -1,
    -1, -1, -1,  -1,  1, -1,  -1,  1,  1,  -1, -1,  1,
};
// Pairs up with cubeVertices entry by entry, four to a face. A corner has different coordinates on
// each of its three faces, which is why there are 24 vertices and not 8.
const float cubeTexCoords[24 * 2] = {
    1, 0,  1, 1,  0, 1,  0, 0,
    0, 0,  1, 0,  1, 1,  0, 1,
    1, 1,  0, 1,  0, 0,  1, 0,
    0, 1,  0, 0,  1, 0,  1, 1,
    0, 0,  1, 0,  1, 1,  0, 1,
    1, 0,  1, 1,  0, 1,  0, 0,
};
// clang-format on

const char* const kNames[4] = {
    "Using Texture Attenuation",
    "Using Pass Through Attenuation",
    "Using 3D Texture Attenuation",
    "Using Gaussian Texture Attenuation",
};

const float kLightColors[4][4] = {
    {1.0f, 1.0f, 1.0f, 1.0f},
    {47 / 255.0f, 206 / 255.0f, 240 / 255.0f, 1.0f},
    {254 / 255.0f, 48 / 255.0f, 18 / 255.0f, 1.0f},
    {83 / 255.0f, 243 / 255.0f, 29 / 255.0f, 1.0f},
};

// The result is in seconds: whole milliseconds times 0.001, so 5 s and 250,000,000 ns become 5250
// and then 5.25. UpdateFps compares it with 1.0 on that basis.
float Milliseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<float>(
        static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000) * 0.001);
}

// Init has to succeed before anything else is called, as it makes the context current and creates
// every texture and program. Select then changes state that lasts until the next Select, and Frame
// draws with it. The methods share a convention: texture unit 0 active and the modelview matrix
// mode current on entry and on return.
class DirectFrame : public FrameTarget {
  public:
    bool Init(const RunOptions& options) {
        display_ = XOpenDisplay(nullptr);
        if (display_ == nullptr) {
            std::fprintf(stderr, "direct: no display\n");
            return false;
        }
        // The boolean attributes stand alone, the others are followed by a minimum value, and None
        // ends the list. Double buffering is needed by the buffer swap and by the snapshot's read
        // of the back buffer.
        int attributes[] = {GLX_RGBA,
                            GLX_DOUBLEBUFFER,
                            GLX_RED_SIZE,
                            8,
                            GLX_GREEN_SIZE,
                            8,
                            GLX_BLUE_SIZE,
                            8,
                            GLX_ALPHA_SIZE,
                            8,
                            GLX_DEPTH_SIZE,
                            24,
                            GLX_STENCIL_SIZE,
                            8,
                            None};
        XVisualInfo* visual = glXChooseVisual(display_, DefaultScreen(display_), attributes);
        if (visual == nullptr) {
            std::fprintf(stderr, "direct: no visual\n");
            return false;
        }
        Window root = RootWindow(display_, visual->screen);
        XSetWindowAttributes windowAttributes = {};
        // The chosen visual may differ from the root window's, and a window's colormap has to
        // belong to its own visual.
        windowAttributes.colormap = XCreateColormap(display_, root, visual->visual, AllocNone);
        // StructureNotifyMask has to stay in the mask: it delivers the MapNotify that the loop
        // below waits for without a time limit.
        windowAttributes.event_mask = StructureNotifyMask | ExposureMask | KeyPressMask |
                                      KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                                      PointerMotionMask;
        window_ =
            XCreateWindow(display_, root, 0, 0, kWidth, kHeight, 0, visual->depth, InputOutput,
                          visual->visual, CWColormap | CWEventMask, &windowAttributes);
        XStoreName(display_, window_, "Project Template");
        context_ = glXCreateContext(display_, visual, nullptr, True);
        XFree(visual);
        if (context_ == nullptr) {
            std::fprintf(stderr, "direct: no context\n");
            return false;
        }
        XMapWindow(display_, window_);
        // Pixels drawn before the window is mapped may be lost, so start-up blocks here.
        // XNextEvent also flushes the map request to the server; events arriving ahead of
        // MapNotify are dropped.
        for (XEvent event;;) {
            XNextEvent(display_, &event);
            if (event.type == MapNotify)
                break;
        }
        // From here on GL calls are valid, including the extension query and the fetching of the
        // entry points.
        glXMakeCurrent(display_, window_, context_);
        std::printf("bench: phase window-and-context %.6f\n", MonotonicSeconds());

        if (!HasExtension("GL_ARB_vertex_program") || !HasExtension("GL_ARB_fragment_program") ||
            !Fetch(activeTexture, "glActiveTextureARB") || !Fetch(texImage3D, "glTexImage3D") ||
            !Fetch(genPrograms, "glGenProgramsARB") || !Fetch(bindProgram, "glBindProgramARB") ||
            !Fetch(programString, "glProgramStringARB"))
            return false;

        std::printf("bench: renderer %s, OpenGL %s\n",
                    reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                    reinterpret_cast<const char*>(glGetString(GL_VERSION)));
        LoadDecal("decal.tga", decal_);
        lookups_ = MakeLookups();
        // Copies of the built-in programs, so that files from the programs directory can replace
        // them one at a time before they are compiled.
        std::string vertexText = kVertexProgram;
        std::string fragmentTexts[4];
        for (int i = 0; i < 4; ++i)
            fragmentTexts[i] = kFragmentPrograms[i];
        if (options.programsDirectory != nullptr) {
            std::string folder = options.programsDirectory;
            ReplaceFrom(folder + "/vertex.txt", vertexText);
            for (int i = 0; i < 4; ++i)
                ReplaceFrom(folder + "/fragment" + std::to_string(i) + ".txt", fragmentTexts[i]);
        }
        vertexProgram_ = CompileProgram(GL_VERTEX_PROGRAM_ARB, vertexText.c_str());
        for (int i = 0; i < 4; ++i)
            fragmentPrograms_[i] =
                CompileProgram(GL_FRAGMENT_PROGRAM_ARB, fragmentTexts[i].c_str());
        // The position in this array is the meaning of textMode_: the drawing code compares it
        // with 0, 2, 3, 4 and 5. Reordering the names changes those tests, and a name not listed
        // here leaves the default, "single".
        const char* const textModes[] = {"none", "single", "split", "biased", "immediate", "atlas"};
        for (int i = 0; i < 6; ++i)
            if (std::strcmp(options.textMode, textModes[i]) == 0)
                textMode_ = i;
        // Also fills glyphs_, which MakeAtlas reads, so the atlas has to come second.
        fontBase_ = MakeGlyphLists(textMode_ == 2, glyphs_);
        if (textMode_ == 5)
            MakeAtlas();

        // The demo's fixed state.
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, static_cast<double>(kWidth) / kHeight, 1.0, 100.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glShadeModel(GL_SMOOTH);
        glClearColor(0, 0, 0, 0);
        glColor4f(1, 1, 1, 1);
        glClearDepth(1.0);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
        // The cube's front faces point inwards: its z = 1 face runs (-1,-1), (-1,1), (1,1),
        // (1,-1), which is clockwise seen from outside. Culling therefore removes the near wall,
        // and the camera looks into the box at the light moving inside it.
        glEnable(GL_CULL_FACE);
        quadric_ = gluNewQuadric();
        // GL keeps these addresses and reads the arrays at every draw, so they must stay valid and
        // must be set again after anything else has used the pointers.
        glVertexPointer(3, GL_FLOAT, 0, cubeVertices);
        glTexCoordPointer(2, GL_FLOAT, 0, cubeTexCoords);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        // Binds a full set of textures so that a frame can be drawn before any other choice is
        // made. It needs the decal and the lookups created above.
        Select(0);
        std::printf("bench: phase resources %.6f\n", MonotonicSeconds());
        return vertexProgram_ != 0;
    }

    bool Available(int) override { return true; }

    // What the technique's set-up binds.
    void Select(int technique) override {
        // The decal goes to whichever unit is active, so unit 0 has to be active on entry, and the
        // last line restores that for the next caller. Technique 1 computes from the coordinate
        // itself and needs no lookup. Bindings left on units 1 and 2 by another technique do no
        // harm, as each program samples only the targets it names.
        technique_ = technique;
        glBindTexture(GL_TEXTURE_2D, decal_);
        if (technique == 0 || technique == 3) {
            activeTexture(GL_TEXTURE1_ARB);
            glBindTexture(GL_TEXTURE_2D,
                          technique == 0 ? lookups_.quadratic2D : lookups_.gaussian2D);
            activeTexture(GL_TEXTURE2_ARB);
            glBindTexture(GL_TEXTURE_1D,
                          technique == 0 ? lookups_.quadratic1D : lookups_.gaussian1D);
        } else if (technique == 2) {
            activeTexture(GL_TEXTURE1_ARB);
            glBindTexture(GL_TEXTURE_3D, lookups_.quadratic3D);
        }
        activeTexture(GL_TEXTURE0_ARB);
    }

    void Frame() override {
        // Empties the event queue without blocking, so it cannot grow over a long run. Nothing is
        // acted on, keys included: techniques change through Select alone.
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
        }
        Update();
        Render();
    }

    // No layer counts compilations in this process; a negative value cannot be mistaken for a real
    // count.
    std::int64_t Compilations() override { return -1; }

    // Keeps the pointer, not a copy, so the path has to stay valid until the next frame has been
    // rendered, which also clears it.
    void SnapshotNextFrame(const char* path) override { snapshotPath_ = path; }

  private:
    void Update() {
        // Moves first and turns round afterwards, so the light may pass the limit by one step. In
        // y, 112 frames of 0.008 give 0.896, the next gives 0.904 and flips the velocity, and the
        // one after is back at 0.896, inside the limit. The step is per frame and not per second,
        // so a frame's number alone decides the light's position.
        float* position[3] = {&lightPosition_[0], &lightPosition_[1], &lightPosition_[2]};
        for (int i = 0; i < 3; ++i)
            *position[i] += lightVelocity_[i];
        for (int i = 0; i < 3; ++i)
            if (lightPosition_[i] > 0.9f || lightPosition_[i] < -0.9f)
                lightVelocity_[i] = -lightVelocity_[i];
    }

    void EnableTextures(bool enable) {
        // One path for enabling and disabling keeps the two calls in Render symmetric, provided
        // technique_ does not change between them. The fragment program ignores these enables, but
        // the sphere is drawn without a program, so unit 0 has to be switched off again for it.
        void (*set)(GLenum) = enable ? glEnable : glDisable;
        set(GL_TEXTURE_2D);
        if (technique_ == 0 || technique_ == 3) {
            activeTexture(GL_TEXTURE1_ARB);
            set(GL_TEXTURE_2D);
            activeTexture(GL_TEXTURE2_ARB);
            set(GL_TEXTURE_1D);
            activeTexture(GL_TEXTURE0_ARB);
        } else if (technique_ == 2) {
            activeTexture(GL_TEXTURE1_ARB);
            set(GL_TEXTURE_3D);
            activeTexture(GL_TEXTURE0_ARB);
        }
    }

    // The camera's per-frame work: the view matrix built on the stack and read back.
    void LoadView() {
        // The zero rotations and the zero shift leave the matrix alone, so the result is a plain
        // translation by -3.5 in z. It replaces the modelview matrix, which also discards the
        // light's translation left over from the previous frame.
        glLoadIdentity();
        glPushMatrix();
        glLoadIdentity();
        glTranslatef(0.0f, 0.0f, -3.5f);
        glRotated(0.0, 1.0, 0.0, 0.0);
        glRotated(0.0, 0.0, 1.0, 0.0);
        glTranslatef(0.0f, 0.0f, 0.0f);
        glGetFloatv(GL_MODELVIEW_MATRIX, view_);
        glPopMatrix();
        glLoadMatrixf(view_);
    }

    void Render() {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        LoadView();

        EnableTextures(true);
        glEnable(GL_VERTEX_PROGRAM_ARB);
        bindProgram(GL_VERTEX_PROGRAM_ARB, vertexProgram_);
        // No colour array is enabled, so this current colour reaches all 24 vertices, and the
        // vertex program passes it on as the primary colour.
        glColor4fv(kLightColors[0]);
        float k = 1.0f / 1.3f;
        // Builds the matrix the vertex program reads as its light matrix, for unit 0. The last
        // call applies first: subtract the light, divide by the radius 1.3, then halve and add
        // 0.5. With the light at the origin, x = 0 maps to 0.5, x = 1 to 0.885 and x = 1.3 to 1,
        // the edge of the lookup textures.
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glTranslatef(0.5f, 0.5f, 0.5f);
        glScalef(0.5f, 0.5f, 0.5f);
        glScalef(k, k, k);
        glTranslatef(-lightPosition_[0], -lightPosition_[1], -lightPosition_[2]);
        glMatrixMode(GL_MODELVIEW);
        glEnable(GL_FRAGMENT_PROGRAM_ARB);
        bindProgram(GL_FRAGMENT_PROGRAM_ARB, fragmentPrograms_[technique_]);

        glDrawArrays(GL_QUADS, 0, 24);

        EnableTextures(false);
        glDisable(GL_VERTEX_PROGRAM_ARB);
        // Fixed-function vertices pass their texture coordinates through this matrix, so the atlas
        // text would be displaced if the light's transform stayed in it.
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glDisable(GL_FRAGMENT_PROGRAM_ARB);

        glColor4fv(kLightColors[0]);
        // Applied on top of the view matrix, which puts the sphere at the light's position in the
        // scene. It needs no pop, as LoadView reloads the matrix in the next frame.
        glTranslatef(lightPosition_[0], lightPosition_[1], lightPosition_[2]);
        // Zero means not recorded yet. GL_COMPILE records without drawing, so the call below draws
        // the sphere in the first frame too, and that frame alone bears the cost of building it.
        if (sphereList_ == 0) {
            sphereList_ = glGenLists(1);
            glNewList(sphereList_, GL_COMPILE);
            gluSphere(quadric_, 0.1, 24, 12);
            glEndList();
        }
        glCallList(sphereList_);

        glColor4f(1, 1, 1, 1);
        UpdateFps();
        DrawText();
        glColor4f(1, 1, 1, 1);

        // Read before the swap, because the contents of the back buffer are undefined after it.
        // Rows come bottom up, as in the demo's screenshot, but red first; hence false as the last
        // argument where the demo's side passes true.
        if (snapshotPath_ != nullptr) {
            std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
            glReadBuffer(GL_BACK);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            if (!WriteRawRgb(snapshotPath_, pixels.data(), kWidth, kHeight, false))
                std::printf("bench: error cannot write %s\n", snapshotPath_);
            // Makes the request good for one frame only.
            snapshotPath_ = nullptr;
            if (std::getenv("BENCH_DUMP_PROGRAMS") != nullptr)
                DumpPrograms();
        }
        glXSwapBuffers(display_, window_);
        GLenum error = glGetError();
        // Only the first error is printed; one that recurs in every frame would otherwise flood
        // standard error.
        if (error != GL_NO_ERROR && !errorReported_) {
            std::fprintf(stderr, "direct: GL error 0x%x\n", error);
            errorReported_ = true;
        }
    }

    // The technique's programs on standard error with the host's count of native instructions,
    // as the demo's side prints the layer's.
    void DumpPrograms() {
        auto getProgramiv = reinterpret_cast<PFNGLGETPROGRAMIVARBPROC>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glGetProgramivARB")));
        if (getProgramiv == nullptr)
            return;
        const GLuint programs[2] = {vertexProgram_, fragmentPrograms_[technique_]};
        const GLenum targets[2] = {GL_VERTEX_PROGRAM_ARB, GL_FRAGMENT_PROGRAM_ARB};
        for (int i = 0; i < 2; ++i) {
            GLint native = 0;
            // The query answers for the bound program, and the text may have bound its own since
            // the cube was drawn, so each is bound again first. Render binds both in every frame,
            // so nothing has to be restored.
            bindProgram(targets[i], programs[i]);
            getProgramiv(targets[i], GL_PROGRAM_NATIVE_INSTRUCTIONS_ARB, &native);
            std::fprintf(stderr, "%s program %u, %d native instructions\n",
                         i == 0 ? "vertex" : "fragment", programs[i], native);
        }
    }

    void UpdateFps() {
        float t = Milliseconds();
        ++frames_;
        // The rate is an average over slightly more than a second and stands still in between: 120
        // frames in 1.25 s show as 96.00. lastTime_ starts at 0, so the first call normally
        // divides one frame by the clock's whole reading and shows a figure near zero.
        if (t - lastTime_ > 1.0f) {
            fps_ = static_cast<float>(frames_) / (t - lastTime_);
            frames_ = 0;
            lastTime_ = t;
        }
    }

    void DrawText() {
        glColor4f(0, 0, 1, 1);
        // Recorded on the first call and replayed afterwards. The list leaves one attribute set
        // and two matrices pushed and the projection mode current; the pops at the end of this
        // method have to match that.
        if (textModeList_ == 0) {
            textModeList_ = glGenLists(1);
            glNewList(textModeList_, GL_COMPILE);
            // The mask covers the enables, the list base, the matrix mode and the texture
            // bindings, so the single pop undoes the changes below and also gives the decal back
            // its place after the atlas has been bound.
            glPushAttrib(0xFFFFF);
            // Glyph indices from the font's first list, the shape a host's batch path needs
            // (this one draws glyph by glyph either way); "biased" keeps the demo's base below
            // the font (character codes).
            glListBase(textMode_ == 3 ? fontBase_ - 32 : fontBase_);
            glPushMatrix();
            glLoadIdentity();
            glMatrixMode(GL_PROJECTION);
            glPushMatrix();
            glLoadIdentity();
            // With bottom and top exchanged, y runs downwards from the top edge, so the line at y
            // = 28 has its baseline at window row 480 - 28 = 452.
            glOrtho(0, kWidth, kHeight, 0, -1, 1);
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_LIGHTING);
            glBlendFunc(GL_ONE, GL_ONE);
            glEndList();
        }
        glCallList(textModeList_);
        char line[256];
        int length = std::snprintf(line, sizeof line, "FPS: %.2f", static_cast<double>(fps_));
        CallGlyphs(line, length, 0, 28);
        // The colour has to be set before CallGlyphs, since glRasterPos latches the current colour
        // for the bitmaps that follow.
        glColor4f(1, 1, 0, 0);
        // The buffer is written afresh for each line because CallGlyphs may overwrite the
        // characters in place.
        length = std::snprintf(line, sizeof line, "%s", kNames[technique_]);
        CallGlyphs(line, length, 0, 48);
        // The atlas pointed the vertex arrays at its own quads. Client state is not covered by
        // glPopAttrib, so without this the next frame would draw the cube from the text's
        // vertices.
        if (textMode_ == 5) {
            glVertexPointer(3, GL_FLOAT, 0, cubeVertices);
            glTexCoordPointer(2, GL_FLOAT, 0, cubeTexCoords);
        }
        // The pops run in reverse order: the projection first, as its mode is still current, then
        // the modelview, then the attributes.
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopAttrib();
    }

    // Every glyph side by side in one alpha texture, a column apart.
    void MakeAtlas() {
        // One blank column comes first and one after each glyph: widths of 5 and 7 start at
        // columns 1 and 7 and make the texture 15 wide. Starting the height at 1 keeps the texture
        // valid even if every glyph is empty.
        int width = 1, height = 1;
        for (const Glyph& glyph : glyphs_) {
            width += glyph.width + 1;
            height = std::max(height, glyph.height);
        }
        std::vector<unsigned char> texels(static_cast<size_t>(width) * height, 0);
        int x = 1;
        for (Glyph& glyph : glyphs_) {
            glyph.atlasX = x;
            const int rowBytes = (glyph.width + 7) / 8;
            // Row 0 is the bottom row both in the glyph and in the texture, so nothing is flipped.
            // The leftmost pixel is the highest bit: column 10 is bit 5 of the row's second byte.
            for (int row = 0; row < glyph.height; ++row)
                for (int column = 0; column < glyph.width; ++column)
                    if ((glyph.rows[static_cast<size_t>(row) * rowBytes + column / 8] >>
                         (7 - column % 8)) &
                        1)
                        texels[static_cast<size_t>(row) * width + x + column] = 255;
            x += glyph.width + 1;
        }
        glGenTextures(1, &atlas_);
        glBindTexture(GL_TEXTURE_2D, atlas_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, width, height, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                     texels.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // Unfiltered sampling keeps the coverage at exactly 0 or 1, so the text program's
        // comparison with 0.5 discards the background and leaves the glyph's edges hard, as
        // glBitmap draws them.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        atlasWidth_ = static_cast<float>(width);
        atlasHeight_ = static_cast<float>(height);
        textProgram_ = CompileProgram(GL_FRAGMENT_PROGRAM_ARB, kTextProgram);
        // Room for 256 glyphs of four corners with two coordinates each, more than DrawText's line
        // buffer can hold, so no frame has to allocate.
        quadVertices_.reserve(256 * 8);
        quadTexCoords_.reserve(256 * 8);
    }

    // One textured draw: a quad per glyph where its glBitmap would put it, from the baseline's
    // start at (x, y) in the text mode's coordinates (y down), in the current colour.
    void DrawFromAtlas(const char* line, int length, int x, int y) {
        quadVertices_.clear();
        quadTexCoords_.clear();
        float penX = static_cast<float>(x), penY = static_cast<float>(kHeight - y);
        for (int i = 0; i < length; ++i) {
            // The table begins at the blank, so the text must stay within characters 32 to 127.
            const Glyph& glyph = glyphs_[static_cast<unsigned char>(line[i]) - 32];
            if (glyph.width > 0 && glyph.height > 0) {
                // In window coordinates, then flipped into the text mode's.
                const float left = std::floor(penX - glyph.xorig);
                // glBitmap also subtracts the origin and rounds down to a whole pixel; doing the
                // same puts the quads on the pixels the bitmaps would cover.
                const float bottom = std::floor(penY - glyph.yorig);
                const float right = left + static_cast<float>(glyph.width);
                const float top = bottom + static_cast<float>(glyph.height);
                // Texture coordinates run from texel edge to texel edge, and the quad is as many
                // pixels wide as the glyph has texels, so each pixel centre meets a texel centre.
                const float s0 = static_cast<float>(glyph.atlasX) / atlasWidth_;
                const float s1 = static_cast<float>(glyph.atlasX + glyph.width) / atlasWidth_;
                const float t1 = static_cast<float>(glyph.height) / atlasHeight_;
                // The corners run counter-clockwise in the window, which keeps the quad
                // front-facing; face culling is still on while text is drawn.
                const float corners[8] = {left, bottom, right, bottom, right, top, left, top};
                const float texCoords[8] = {s0, 0, s1, 0, s1, t1, s0, t1};
                for (int k = 0; k < 8; k += 2) {
                    quadVertices_.push_back(corners[k]);
                    quadVertices_.push_back(static_cast<float>(kHeight) - corners[k + 1]);
                    quadTexCoords_.push_back(texCoords[k]);
                    quadTexCoords_.push_back(texCoords[k + 1]);
                }
            }
            // Blank glyphs add no quad but still move the pen.
            penX += glyph.advance;
        }
        glEnable(GL_FRAGMENT_PROGRAM_ARB);
        bindProgram(GL_FRAGMENT_PROGRAM_ARB, textProgram_);
        glBindTexture(GL_TEXTURE_2D, atlas_);
        // The pointers refer to the vectors' storage, so the vectors must not change before the
        // draw call below.
        glVertexPointer(2, GL_FLOAT, 0, quadVertices_.data());
        glTexCoordPointer(2, GL_FLOAT, 0, quadTexCoords_.data());
        // Two floats make a vertex: 10 visible glyphs give 80 floats and 40 vertices.
        glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(quadVertices_.size() / 2));
    }

    // "none" keeps the text mode and the raster positions and drops only the glyphs, as the
    // demo's side does. "immediate" makes the lists' glBitmap calls itself, which this host
    // gathers into its bitmap cache instead of drawing each glyph on its own. "atlas" draws
    // each line as one textured draw (the best a hand-written frame does; no raster position).
    void CallGlyphs(char* line, int length, int x, int y) {
        if (textMode_ == 5) {
            DrawFromAtlas(line, length, x, y);
            return;
        }
        // Each glyph's bitmap moves the raster position on by its advance, so it is set once per
        // line.
        glRasterPos2i(x, y);
        if (textMode_ == 0)
            return;
        if (textMode_ == 4) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            for (int i = 0; i < length; ++i) {
                const Glyph& glyph = glyphs_[static_cast<unsigned char>(line[i]) - 32];
                glBitmap(glyph.width, glyph.height, glyph.xorig, glyph.yorig, glyph.advance, 0,
                         glyph.rows.empty() ? nullptr : glyph.rows.data());
            }
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            return;
        }
        // The list base already points at the blank's list, so codes become indices: 'A' is 65 -
        // 32 = 33. In mode 3 the base is 32 lower and the codes are used as they are, which
        // reaches the same list.
        if (textMode_ != 3)
            for (int i = 0; i < length; ++i)
                line[i] = static_cast<char>(line[i] - 32);
        glCallLists(length, GL_UNSIGNED_BYTE, line);
    }

    Display* display_ = nullptr;
    Window window_ = 0;
    GLXContext context_ = nullptr;
    GLuint decal_ = 0;
    Lookups lookups_ = {};
    GLuint vertexProgram_ = 0;
    // Indexed by technique, like kNames and kFragmentPrograms.
    GLuint fragmentPrograms_[4] = {};
    GLuint fontBase_ = 0;
    std::vector<Glyph> glyphs_;
    GLuint atlas_ = 0, textProgram_ = 0;
    float atlasWidth_ = 1, atlasHeight_ = 1;
    std::vector<float> quadVertices_, quadTexCoords_;
    // This and sphereList_ are 0 until the first frame records them.
    GLuint textModeList_ = 0;
    GLuint sphereList_ = 0;
    GLUquadric* quadric_ = nullptr;
    int textMode_ = 1;
    int technique_ = 0;
    float lightPosition_[3] = {0, 0, 0};
    // Distance per frame on each axis; Update flips the sign of an axis at its limit.
    float lightVelocity_[3] = {0.006f, 0.008f, 0.003f};
    float view_[16] = {};
    float fps_ = 0, lastTime_ = 0;
    int frames_ = 0;
    bool errorReported_ = false;
    // Null unless a snapshot has been asked for and not yet taken.
    const char* snapshotPath_ = nullptr;
};

} // namespace

int main(int argc, char** argv) {
    // Printed ahead of everything else, so the later phase times can be measured from the entry
    // into main.
    std::printf("bench: phase entered-main %.6f\n", MonotonicSeconds());
    RunOptions options;
    // Rejected options exit with 2 and a failed start with 1, the same codes the demo's side
    // returns; otherwise the schedule decides.
    if (!ParseRunOptions(argc, argv, options))
        return 2;
    static DirectFrame frame;
    if (!frame.Init(options)) {
        std::printf("bench: error direct frame could not start\n");
        return 1;
    }
    return RunSchedule(frame, options);
}
