// The layer keeps what it found at a draw (texture completeness and formats, which units' q is
// 1, fog's mode, the constants it uploaded) while nothing it rests on has changed. After each
// change below, a draw must show what a draw with nothing kept shows: the same draw again after
// glPushAttrib(0)/glPopAttrib, which makes the layer ask the host everything again. Each change
// must also change the picture, or the case would prove nothing.

#include "gl_fixture.h"

#include "../../support/test_names.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using nvemu_test::GlFixture;

// What the fragment stage draws from.
enum class Scene {
    TextureShader,         // texture shader TEXTURE_2D on unit 0, combiners off, GL_REPLACE
    ProgramQ,              // an NV vertex program passing v[TEX0]; combiners giving texture 0
    ProgramQFromParameter, // the same, o[TEX0].w = c[0].x
    FixedQ,                // fixed function; combiners giving texture 0
    Fog,                   // fixed function; combiners giving the fog factor
    Constant,              // combiners giving constant colour 0
};

// Declared ahead because Step takes the fixture by reference, while the fixture derives from
// WithParamInterface<KeptCase>, and KeptCase itself holds Steps.
class KeptResults;
using Step = void (*)(KeptResults&);

// One row of kCases. A Step is a plain function pointer, so the lambdas in the table capture
// nothing; whatever `before` must hand on to `change` goes through the fixture's public members.
struct KeptCase {
    const char* name;
    Scene scene;
    // May replace the scene's texture or pointers, and must leave a state whose picture differs
    // from the one after `change`.
    Step before; // after the scene's set-up, before the first draw
    Step change; // the call (or calls) the layer must notice
};

// googletest finds this by argument-dependent lookup and so prints a case by its name, not as raw
// bytes.
void PrintTo(const KeptCase& c, std::ostream* out) {
    *out << c.name;
}

using Picture = std::vector<std::uint8_t>;

// A full chain is 4, 2 and 1 texels wide, which is why three levels complete a texture.
constexpr int kTexels = 4;

// Everything the steps use is public because they are free functions and lambdas, not members.
class KeptResults : public GlFixture, public ::testing::WithParamInterface<KeptCase> {
  public:
    // A kTexels square texture of RGBA8 texels that differ by place and level, nearest, with
    // `levels` levels (1 to 3, 3 completing it) and a minification filter that uses them when
    // `mipmapped`.
    GLuint Texture(int levels, bool mipmapped, int shade = 0) {
        // The new texture stays bound when this returns. Cases that want the earlier one drawn
        // first must bind it again, and cases that go on to set parameters rely on the binding.
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        // Set explicitly because GL's initial minification filter uses mipmaps, under which a
        // texture of one level would be incomplete even when `mipmapped` is false.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        mipmapped ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        for (int level = 0; level < levels; ++level)
            Level(level, kTexels >> level, shade);
        return name;
    }

    // Specifies a level of whatever texture is bound to GL_TEXTURE_2D. A size of 0 passes an empty
    // image, which leaves that level without texels and breaks the chain. Blue falls with the
    // level (200, 150, 100), so a fetch from the wrong level shows. At size 8 red passes 255 and
    // wraps: x = 5 gives 300, stored as 44.
    void Level(int level, int size, int shade = 0) {
        std::vector<std::uint8_t> texels;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                texels.insert(texels.end(), {static_cast<std::uint8_t>(60 * x + 40 * level),
                                             static_cast<std::uint8_t>(60 * y + shade),
                                             static_cast<std::uint8_t>(200 - 50 * level), 255});
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texels.data());
    }

    // Texture coordinates (s q, t q, 0, q) with q of 1 or varying, so that a fetch that does not
    // divide by q where it must reads elsewhere.
    void Coordinates(bool varying) {
        // Writes into the member array that the client pointers refer to. GL reads client arrays
        // at the draw, so calling this changes later draws even when no pointer is set again. The
        // corner (1, 1) with q of 4 becomes (4, 4, 0, 4), which divided by q is (1, 1) again.
        static const float kQ[2][4] = {{1, 1, 1, 1}, {1, 2, 4, 2}};
        const float corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int v = 0; v < 4; ++v) {
            const float q = kQ[varying][v];
            const float c[4] = {corner[v][0] * q, corner[v][1] * q, 0, q};
            for (int k = 0; k < 4; ++k)
                texcoords[v][k] = c[k];
        }
    }

    // The clear keeps pixels of an earlier picture from standing in for ones this draw fails to
    // write.
    void Draw() {
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawArrays(GL_QUADS, 0, 4);
    }

    // Four bytes a pixel make each row a multiple of 4 bytes, so the default pack alignment adds
    // no padding and the vector's size is exact.
    Picture Read() {
        Picture pixels(kSize * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    template <typename F> F Proc(const char* name) {
        F function = GlProc<F>(name);
        EXPECT_NE(function, nullptr) << name;
        return function;
    }

    // Rows are s, t, r, q. The arrays are members because GL keeps only their addresses and reads
    // them at each draw. The row-sized stride lets a two-component pointer step over r and q.
    float texcoords[4][4] = {};
    // The quad's corners, in the same order as those in Coordinates. The Fog scene overwrites z.
    float positions[4][4] = {{-1, -1, 0, 1}, {1, -1, 0, 1}, {1, 1, 0, 1}, {-1, 1, 0, 1}};
    GLuint texture = 0;
    // A second texture, for the cases that change which one is bound.
    GLuint other = 0;
    // Filled by one case's `before` and bound by its `change`.
    GLuint vertexArray = 0;

  protected:
    void Prepare() override {
        glVertexPointer(4, GL_FLOAT, 0, positions);
        glEnableClientState(GL_VERTEX_ARRAY);
        Coordinates(false);
        // With two components GL supplies q as 1, so the scenes start with a q that needs no
        // division, whatever the array holds in its fourth column.
        glTexCoordPointer(2, GL_FLOAT, sizeof texcoords[0], texcoords);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        texture = Texture(3, true);
        SetUpScene(GetParam().scene);
    }

    // The texture shader scene returns early and so leaves the combiners off; the others share the
    // final combiner's set-up and differ in what they feed it.
    void SetUpScene(Scene scene) {
        if (scene == Scene::TextureShader) {
            // With the combiners off, GL_REPLACE shows the fetched texel unmodified by the vertex
            // colour.
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
            glTexEnvi(GL_TEXTURE_SHADER_NV, GL_SHADER_OPERATION_NV, GL_TEXTURE_2D);
            glEnable(GL_TEXTURE_SHADER_NV);
            return;
        }
        if (scene == Scene::ProgramQ || scene == Scene::ProgramQFromParameter) {
            const char* text = scene == Scene::ProgramQ ? "!!VP1.0\nMOV o[HPOS], v[OPOS];\n"
                                                          "MOV o[TEX0], v[TEX0];\nEND"
                                                        : "!!VP1.0\nMOV o[HPOS], v[OPOS];\n"
                                                          "MOV o[TEX0], v[TEX0];\n"
                                                          "MOV o[TEX0].w, c[0].x;\nEND";
            nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, LoadProgram(text));
            // Gives c[0].x, and so q in the second program, a start of 1. The cases that change it
            // set 2.
            nv.ProgramParameter4fNV(GL_VERTEX_PROGRAM_NV, 0, 1, 0, 0, 0);
            glEnable(GL_VERTEX_PROGRAM_NV);
        }
        // The final combiner computes A * B + (1 - A) * C + D. With A, B and C zero the colour is
        // D alone, which the branches below choose.
        auto final = Proc<PFNGLFINALCOMBINERINPUTNVPROC>("glFinalCombinerInputNV");
        for (GLenum variable : {GL_VARIABLE_A_NV, GL_VARIABLE_B_NV, GL_VARIABLE_C_NV})
            final(variable, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
        // Zero inverted is 1, so alpha is 1 in each combiner scene.
        final(GL_VARIABLE_G_NV, GL_ZERO, GL_UNSIGNED_INVERT_NV, GL_ALPHA);
        if (scene == Scene::Fog) {
            // The fog factor as the colour: A = fog's alpha, B = 1, C = 0.
            final(GL_VARIABLE_A_NV, GL_FOG, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA);
            final(GL_VARIABLE_B_NV, GL_ZERO, GL_UNSIGNED_INVERT_NV, GL_RGB);
            // Linear fog gives (end - c) / (end - start), here (1 - c) / 2. At a distance c of
            // 0.45 that is about 0.28, while GL_EXP with density 2 gives about 0.41 and GL_EXP2
            // about 0.44, so a change of mode alone alters the picture.
            glFogi(GL_FOG_MODE, GL_LINEAR);
            glFogf(GL_FOG_START, -1);
            glFogf(GL_FOG_END, 1);
            // Linear mode does not read the density. It is set now so that the fog cases need
            // change nothing but the mode.
            glFogf(GL_FOG_DENSITY, 2);
            // Eye z from -0.9 at the bottom to 0.9 at the top.
            for (int v = 0; v < 4; ++v)
                positions[v][2] = positions[v][1] * 0.9f;
            glEnable(GL_FOG);
        } else if (scene == Scene::Constant) {
            final(GL_VARIABLE_D_NV, GL_CONSTANT_COLOR0_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
            // Red of 0.2 is what the constant colour cases later replace with 0.8.
            const float colour[4] = {0.2f, 0.4f, 0.6f, 1};
            Proc<PFNGLCOMBINERPARAMETERFVNVPROC>("glCombinerParameterfvNV")(GL_CONSTANT_COLOR0_NV,
                                                                            colour);
        } else {
            final(GL_VARIABLE_D_NV, GL_TEXTURE0_ARB, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
            glEnable(GL_TEXTURE_2D);
        }
        glEnable(GL_REGISTER_COMBINERS_NV);
    }
};

// Texture coordinates of four components with q varying, from each way of pointing at them.
void CoordinatesOfFour(KeptResults& t) {
    // The corners still divide back to the same s and t, but points between them move. Halfway
    // along the bottom edge s q is 1 and q is 1.5, so s is 0.67 where the plain coordinates give
    // 0.5 and a fetch without the division would read at 1.
    t.Coordinates(true);
    glTexCoordPointer(4, GL_FLOAT, sizeof t.texcoords[0], t.texcoords);
}

// The same q of 2 at every vertex: s and t become 0.5 / 2 = 0.25. A fetch that still took q as 1
// would read at 0.5 and repeat the first picture.
void VaryingCurrentQ(KeptResults&) {
    glMultiTexCoord4f(GL_TEXTURE0, 0.5f, 0.5f, 0, 2);
}

// Green, blue and alpha match the scene's set-up, so red is the only component that changes.
void SetCombinerConstant(KeptResults& t, float red) {
    const float colour[4] = {red, 0.4f, 0.6f, 1};
    t.Proc<PFNGLCOMBINERPARAMETERFVNVPROC>("glCombinerParameterfvNV")(GL_CONSTANT_COLOR0_NV,
                                                                      colour);
}

// For cases where the scene's set-up is already the state to draw first.
void Nothing(KeptResults&) {}

// clang-format off
const KeptCase kCases[] = {
    // Texture shader consistency: the stage acts as NONE while its texture is incomplete.
    {"level 0 respecified at another size", Scene::TextureShader, Nothing,
     [](KeptResults& t) { t.Level(0, 2 * kTexels); }},
    {"level 1 respecified empty", Scene::TextureShader, Nothing,
     [](KeptResults& t) { t.Level(1, 0); }},
    {"missing level added", Scene::TextureShader,
     [](KeptResults& t) { t.texture = t.Texture(2, true); },
     [](KeptResults& t) { t.Level(2, 1); }},
    {"minification filter made mipmapped", Scene::TextureShader,
     [](KeptResults& t) { t.texture = t.Texture(1, false); },
     [](KeptResults&) { glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST); }},
    {"minification filter made mipmapped by glTexParameterIiv", Scene::TextureShader,
     [](KeptResults& t) { t.texture = t.Texture(1, false); },
     [](KeptResults& t) {
         // Level 0 alone is complete under GL_NEAREST, but a mipmapped filter also needs levels 1
         // and 2, so this makes the texture incomplete.
         const GLint filter = GL_NEAREST_MIPMAP_NEAREST;
         t.Proc<PFNGLTEXPARAMETERIIVPROC>("glTexParameterIiv")(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
     }},
    {"minification filter made mipmapped by glTextureParameteri", Scene::TextureShader,
     [](KeptResults& t) { t.texture = t.Texture(1, false); },
     [](KeptResults& t) {
         // Reaches the texture by name and not through the binding point, so the change has to be
         // matched to the texture the unit uses.
         t.Proc<PFNGLTEXTUREPARAMETERIPROC>("glTextureParameteri")(t.texture, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
     }},
    {"maximum level lowered to 0", Scene::TextureShader,
     [](KeptResults& t) { t.texture = t.Texture(1, true); },
     [](KeptResults&) { glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0); }},
    {"levels generated by glGenerateMipmap", Scene::TextureShader,
     [](KeptResults& t) { t.texture = t.Texture(1, true); },
     [](KeptResults& t) { t.Proc<PFNGLGENERATEMIPMAPPROC>("glGenerateMipmap")(GL_TEXTURE_2D); }},
    {"levels generated by a sub-image upload", Scene::TextureShader,
     [](KeptResults& t) {
         // Begins incomplete: a mipmapped filter with level 0 only.
         t.texture = t.Texture(1, true);
         // Set after level 0 was given, so no levels are generated yet. Set before that upload, it
         // would have completed the texture before the first draw.
         glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
     },
     [](KeptResults&) {
         const std::vector<std::uint8_t> grey(kTexels * kTexels * 4, 120);
         // Changing level 0 while GL_GENERATE_MIPMAP is on makes GL build levels 1 and 2, which
         // completes the texture.
         glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kTexels, kTexels, GL_RGBA, GL_UNSIGNED_BYTE, grey.data());
     }},
    {"levels generated by a sub-image upload through glTextureSubImage2D", Scene::TextureShader,
     [](KeptResults& t) {
         t.texture = t.Texture(1, true);
         glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
     },
     [](KeptResults& t) {
         const std::vector<std::uint8_t> grey(kTexels * kTexels * 4, 120);
         // The same upload addressed by texture name, with no target or binding involved.
         t.Proc<PFNGLTEXTURESUBIMAGE2DPROC>("glTextureSubImage2D")(t.texture, 0, 0, 0, kTexels, kTexels, GL_RGBA, GL_UNSIGNED_BYTE, grey.data());
     }},
    {"levels made by glTexStorage2D", Scene::TextureShader,
     [](KeptResults& t) { t.texture = t.Texture(1, true); },
     [](KeptResults& t) {
         // Replaces the single level with three of sizes 4, 2 and 1 in one call.
         t.Proc<PFNGLTEXSTORAGE2DPROC>("glTexStorage2D")(GL_TEXTURE_2D, 3, GL_RGBA8, kTexels, kTexels);
         const std::vector<std::uint8_t> grey(kTexels * kTexels * 4, 120);
         // New storage has undefined contents, so each level is filled; otherwise the pictures
         // compared could differ for no reason of the layer's.
         for (int level = 0; level < 3; ++level)
             glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, kTexels >> level, kTexels >> level, GL_RGBA, GL_UNSIGNED_BYTE, grey.data());
     }},
    {"incomplete texture bound", Scene::TextureShader,
     [](KeptResults& t) { t.other = t.Texture(1, true); glBindTexture(GL_TEXTURE_2D, t.texture); },
     [](KeptResults& t) { glBindTexture(GL_TEXTURE_2D, t.other); }},
    {"incomplete texture bound by glBindTextureUnit", Scene::TextureShader,
     [](KeptResults& t) { t.other = t.Texture(1, true); glBindTexture(GL_TEXTURE_2D, t.texture); },
     [](KeptResults& t) { t.Proc<PFNGLBINDTEXTUREUNITPROC>("glBindTextureUnit")(0, t.other); }},
    {"incomplete texture bound by glBindTextures", Scene::TextureShader,
     [](KeptResults& t) { t.other = t.Texture(1, true); glBindTexture(GL_TEXTURE_2D, t.texture); },
     [](KeptResults& t) { t.Proc<PFNGLBINDTEXTURESPROC>("glBindTextures")(0, 1, &t.other); }},
    {"bound texture deleted", Scene::TextureShader, Nothing,
     [](KeptResults& t) { glDeleteTextures(1, &t.texture); }},
    {"level 0 respecified by a display list", Scene::TextureShader, Nothing,
     [](KeptResults& t) {
         // GL_COMPILE only records, so the texture changes at glCallList, with no direct
         // glTexImage2D call at that moment.
         const GLuint list = glGenLists(1);
         glNewList(list, GL_COMPILE);
         // GL copies the texels into the list as it compiles, so it does not matter that Level's
         // vector is gone by the time the list runs. An 8-texel level 0 needs a level 1 of 4, but
         // the texture has 2, so it becomes incomplete.
         t.Level(0, 2 * kTexels);
         glEndList();
         glCallList(list);
     }},
    {"binding restored by glPopAttrib", Scene::TextureShader,
     [](KeptResults& t) {
         // Saves the binding of the complete texture. Texture then binds an incomplete one, which
         // the first draw uses, and the pop brings the complete one back without a glBindTexture.
         glPushAttrib(GL_TEXTURE_BIT);
         t.other = t.Texture(1, true);
     },
     [](KeptResults&) { glPopAttrib(); }},

    // Which units' q is 1: a fetch divides by q unless q is 1 at every vertex.
    {"texture coordinate array of four components", Scene::ProgramQ, Nothing, CoordinatesOfFour},
    {"texture coordinate array of four components in fixed function", Scene::FixedQ, Nothing, CoordinatesOfFour},
    {"four components from glInterleavedArrays", Scene::ProgramQ, Nothing,
     [](KeptResults& t) {
         t.Coordinates(true);
         // Static because GL keeps the address and reads the array at draws made after this step
         // has returned.
         static float interleaved[4][8];
         for (int v = 0; v < 4; ++v)
             for (int k = 0; k < 4; ++k) {
                 interleaved[v][k] = t.texcoords[v][k];
                 // GL_T4F_V4F puts four texture coordinates before four position components in
                 // each vertex.
                 interleaved[v][4 + k] = t.positions[v][k];
             }
         // Besides setting both pointers this enables both arrays. A stride of 0 means tightly
         // packed, 8 floats a vertex.
         glInterleavedArrays(GL_T4F_V4F, 0, interleaved);
     }},
    {"NV array of four components enabled", Scene::ProgramQ,
     [](KeptResults& t) { t.Coordinates(true); t.nv.VertexAttribPointerNV(8, 4, GL_FLOAT, 0, t.texcoords); },
     [](KeptResults&) { glEnableClientState(GL_VERTEX_ATTRIB_ARRAY8_NV); }},
    {"NV array made of four components by glVertexAttribPointerARB", Scene::ProgramQ,
     [](KeptResults& t) {
         // Done before the first draw so that both draws read the same memory and only the number
         // of components differs.
         t.Coordinates(true);
         // Attribute 8 is the one a program reads as v[TEX0], and once enabled its array takes the
         // place of the conventional texture coordinate array. Two components leave q at 1.
         t.nv.VertexAttribPointerNV(8, 2, GL_FLOAT, sizeof t.texcoords[0], t.texcoords);
         glEnableClientState(GL_VERTEX_ATTRIB_ARRAY8_NV);
     },
     [](KeptResults& t) {
         // The ARB call sets the same attribute's pointer. Its stride of 0 comes to 16 bytes for
         // four floats, the row size used above.
         t.Proc<PFNGLVERTEXATTRIBPOINTERARBPROC>("glVertexAttribPointerARB")(8, 4, GL_FLOAT, GL_FALSE, 0, t.texcoords);
     }},
    {"current q of a disabled array changed", Scene::ProgramQ,
     [](KeptResults&) { glDisableClientState(GL_TEXTURE_COORD_ARRAY); glMultiTexCoord4f(GL_TEXTURE0, 0.5f, 0.5f, 0, 1); },
     VaryingCurrentQ},
    {"current q of a disabled array changed in fixed function", Scene::FixedQ,
     [](KeptResults&) { glDisableClientState(GL_TEXTURE_COORD_ARRAY); glMultiTexCoord4f(GL_TEXTURE0, 0.5f, 0.5f, 0, 1); },
     VaryingCurrentQ},
    {"program parameter read as q set to 2", Scene::ProgramQFromParameter, Nothing,
     [](KeptResults& t) { t.nv.ProgramParameter4fNV(GL_VERTEX_PROGRAM_NV, 0, 2, 0, 0, 0); }},
    {"the same parameter set by glProgramEnvParameter4fARB", Scene::ProgramQFromParameter, Nothing,
     [](KeptResults& t) {
         // ARB environment parameters and NV program parameters share storage, so this writes the
         // c[0] that the NV program reads.
         t.Proc<PFNGLPROGRAMENVPARAMETER4FARBPROC>("glProgramEnvParameter4fARB")(GL_VERTEX_PROGRAM_ARB, 0, 2, 0, 0, 0);
     }},
    {"vertex array object of four components bound", Scene::ProgramQ,
     [](KeptResults& t) {
         // Made while the default one is bound (the host reads its arrays from a buffer).
         t.Coordinates(true);
         GLuint array = 0, buffer = 0;
         t.Proc<PFNGLGENVERTEXARRAYSPROC>("glGenVertexArrays")(1, &array);
         t.Proc<PFNGLBINDVERTEXARRAYPROC>("glBindVertexArray")(array);
         t.Proc<PFNGLGENBUFFERSPROC>("glGenBuffers")(1, &buffer);
         t.Proc<PFNGLBINDBUFFERPROC>("glBindBuffer")(GL_ARRAY_BUFFER, buffer);
         // Positions fill the first 64 bytes and texture coordinates the next 64.
         float data[2][4][4];
         std::memcpy(data[0], t.positions, sizeof data[0]);
         std::memcpy(data[1], t.texcoords, sizeof data[1]);
         t.Proc<PFNGLBUFFERDATAPROC>("glBufferData")(GL_ARRAY_BUFFER, sizeof data, data, GL_STATIC_DRAW);
         // With a buffer bound to GL_ARRAY_BUFFER the pointer argument is a byte offset: 0 here,
         // and 64 for the texture coordinates.
         glVertexPointer(4, GL_FLOAT, 0, nullptr);
         glTexCoordPointer(4, GL_FLOAT, 0, reinterpret_cast<const void*>(sizeof data[0]));
         // Enables belong to the vertex array object, and a new one starts with none, so those
         // made in Prepare do not carry over.
         glEnableClientState(GL_VERTEX_ARRAY);
         glEnableClientState(GL_TEXTURE_COORD_ARRAY);
         // The arrays took hold of the buffer when their pointers were set, so unbinding it here
         // leaves them intact.
         t.Proc<PFNGLBINDBUFFERPROC>("glBindBuffer")(GL_ARRAY_BUFFER, 0);
         t.vertexArray = array;
         t.Proc<PFNGLBINDVERTEXARRAYPROC>("glBindVertexArray")(0);
         // Puts q back to 1 in client memory for the first draw from the default object. The
         // buffer holds its own copy, with q varying.
         t.Coordinates(false);
     },
     [](KeptResults& t) { t.Proc<PFNGLBINDVERTEXARRAYPROC>("glBindVertexArray")(t.vertexArray); }},
    {"four components restored by glPopClientAttrib", Scene::ProgramQ,
     [](KeptResults& t) {
         // The four-component pointer is the state saved. The first draw then uses two components,
         // and the pop restores four without a call to glTexCoordPointer.
         CoordinatesOfFour(t);
         glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
         glTexCoordPointer(2, GL_FLOAT, sizeof t.texcoords[0], t.texcoords);
     },
     [](KeptResults&) { glPopClientAttrib(); }},
    {"projective texture matrix", Scene::FixedQ, Nothing,
     [](KeptResults&) {
         // Column-major, so the fourth entry is the s column's share of q: q becomes q + 0.5 s,
         // which is 1 at s = 0 and 1.5 at s = 1. The array still supplies two components.
         const float matrix[16] = {1, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
         glMatrixMode(GL_TEXTURE);
         glLoadMatrixf(matrix);
         // Back to GL's initial matrix mode, so that later matrix calls do not land on the texture
         // matrix.
         glMatrixMode(GL_MODELVIEW);
     }},
    {"q generated", Scene::FixedQ,
     [](KeptResults&) {
         // q = 0.5 x + w in object coordinates, from 0.5 at the left edge to 1.5 at the right. It
         // has no effect until generation is enabled, which is the change under test.
         const float plane[4] = {0.5f, 0, 0, 1};
         glTexGeni(GL_Q, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
         glTexGenfv(GL_Q, GL_OBJECT_PLANE, plane);
     },
     [](KeptResults&) { glEnable(GL_TEXTURE_GEN_Q); }},

    // Fog's mode shapes the program.
    {"fog mode changed", Scene::Fog, Nothing, [](KeptResults&) { glFogi(GL_FOG_MODE, GL_EXP); }},
    {"fog mode changed by a display list", Scene::Fog, Nothing,
     [](KeptResults&) {
         const GLuint list = glGenLists(1);
         glNewList(list, GL_COMPILE);
         // The mode goes through the float form of the call, unlike the case above, and takes
         // effect only when the list runs.
         glFogf(GL_FOG_MODE, GL_EXP2);
         glEndList();
         glCallList(list);
     }},

    // The constants the layer uploaded are its program's.
    {"constant colour changed", Scene::Constant, Nothing, [](KeptResults& t) { SetCombinerConstant(t, 0.8f); }},
    {"constant colour changed while another program was bound", Scene::Constant, Nothing,
     [](KeptResults& t) {
         // Reading constant colour 1 in place of 0 gives the combiners a different configuration,
         // so the next draw needs another program.
         auto final = t.Proc<PFNGLFINALCOMBINERINPUTNVPROC>("glFinalCombinerInputNV");
         final(GL_VARIABLE_D_NV, GL_CONSTANT_COLOR1_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
         // Puts that other program in use before constant colour 0 changes.
         t.Draw();
         SetCombinerConstant(t, 0.8f);
         // A draw between the change and the return. If it were taken to have dealt with the new
         // colour, the first program would be left with its old red of 0.2.
         t.Draw();
         // Back to the first configuration, whose next draw must show a red of 0.8.
         final(GL_VARIABLE_D_NV, GL_CONSTANT_COLOR0_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
     }},
};
// clang-format on

TEST_P(KeptResults, ADrawAfterTheChangeIsADrawWithNothingKept) {
    const KeptCase& c = GetParam();
    c.before(*this);
    Draw();
    // Taken after a full draw, so the layer has results to keep when the change arrives.
    const Picture before = Read();
    c.change(*this);
    Draw();
    // The picture under test: nothing but the change itself has told the layer to look again.
    const Picture kept = Read();
    // A mask of 0 saves and restores no state, so the draw that follows differs from the last one
    // only in what the layer asks the host.
    glPushAttrib(0);
    glPopAttrib();
    Draw();
    const Picture asked = Read();
    // Read once after all the calls, so an error raised by the set-up, a step or a draw shows
    // here.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Compared with the reference picture, not with `kept`, so a layer that missed the change
    // fails the next expectation and not this one.
    EXPECT_NE(before, asked) << "the change does not change the picture";
    EXPECT_EQ(kept, asked);
}

// Makes one test for each row of kCases, so a new row needs no other code.
INSTANTIATE_TEST_SUITE_P(Changes, KeptResults, ::testing::ValuesIn(kCases), NamedAsPrinted());

} // namespace
