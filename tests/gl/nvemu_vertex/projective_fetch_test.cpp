// A vertex program's q, or fixed function's, decides whether the generated fragment program
// divides by it: plain fetches where q is 1 at every vertex of the draw, projective ones
// elsewhere, drawing what the host's own programs with TXP draw.

#include "gl_fixture.h"

#include "../../support/test_names.h"
#include "../../support/nv_procs.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using nvemu_test::GlFixture;

// How Draw submits the quad. The route matters because the expected answer depends on what can be
// told about q beforehand: q of 1 as a current value expects a plain fetch, while the same q
// through glBegin or a four component array expects a projective one.
enum class Vertices {
    Arrays,       // glDrawArrays from the conventional texture coordinate array
    NvArray,      // glDrawArrays from the NV attribute array of v[TEX0]
    CurrentValue, // glDrawArrays with the texture coordinate array off: glMultiTexCoord's value
    Begin,        // glBegin/glEnd
    List,         // glDrawArrays compiled into a display list, then called
};

// Fixed-function state that shapes q, in both the emulated and the reference draw.
enum class Texturing {
    Plain,
    ProjectiveMatrix, // the texture matrix's last row is (0.5, 0, 0, 1)
    TexGenQ,          // q generated in object space from w, so 1
};

// One draw made twice, by Emulated and by Reference, and compared. The two bodies must compute the
// same texture coordinate, and both are null together for a fixed-function case, since each
// function tests only its own.
struct QDrawCase {
    const char* name;
    const char* nvBody;  // after o[HPOS] = v[OPOS]; null: fixed function
    const char* arbBody; // the same, for the host's reference program
    // Stays 0 in the cases whose bodies do not read it; the test body counts 0 as "not used" when
    // it works out whether q is 1.
    float parameter;     // c[0].x, program.env[0].x
    Vertices vertices;
    // With 2 or 3 components GL supplies q = 1 itself, whatever the fourth float in memory holds.
    // The CurrentValue and Begin draws ignore this field.
    int size;       // components of the texture coordinate array
    // Four values, one for each corner. SetUp also scales s and t by them, and a CurrentValue draw
    // uses only the first.
    const float* q; // per vertex
    Texturing texturing;
    // May be true even when q turns out to be 1, as in the four component array of ones: dividing
    // by 1 costs a projective fetch but cannot change the picture. The opposite mistake would
    // change it.
    bool divides; // the generated program divides by q
};

const char* const kPassNv = "MOV o[TEX0], v[TEX0];\n";
const char* const kPassArb = "MOV result.texcoord[0], vertex.texcoord[0];\n";
// The second MOV replaces only w, so s and t keep their 0 to 1 range. With a parameter of 2 the
// divided coordinates run from 0 to 0.5 and the quad shows a quarter of the texture.
const char* const kFromParameterNv = "MOV o[TEX0], v[TEX0];\nMOV o[TEX0].w, c[0].x;\n";
const char* const kFromParameterArb =
    "MOV result.texcoord[0], vertex.texcoord[0];\nMOV result.texcoord[0].w, program.env[0].x;\n";

const float kOnes[4] = {1, 1, 1, 1};
const float kTwos[4] = {2, 2, 2, 2};
// Differs between corners, so the division changes the coordinates inside the quad and not just
// their scale.
const float kVarying[4] = {1, 2, 4, 2};

constexpr Texturing kPlain = Texturing::Plain;

// clang-format off
const QDrawCase kCases[] = {
    {"two component array", kPassNv, kPassArb, 0, Vertices::Arrays, 2, kOnes, kPlain, false},
    {"three component array", kPassNv, kPassArb, 0, Vertices::Arrays, 3, kOnes, kPlain, false},
    {"four component array of varying q", kPassNv, kPassArb, 0, Vertices::Arrays, 4, kVarying, kPlain, true},
    {"four component array of q 1", kPassNv, kPassArb, 0, Vertices::Arrays, 4, kOnes, kPlain, true},
    {"two component NV array", kPassNv, kPassArb, 0, Vertices::NvArray, 2, kOnes, kPlain, false},
    {"four component NV array of varying q", kPassNv, kPassArb, 0, Vertices::NvArray, 4, kVarying, kPlain, true},
    {"current value of q 1", kPassNv, kPassArb, 0, Vertices::CurrentValue, 4, kOnes, kPlain, false},
    {"current value of q 2", kPassNv, kPassArb, 0, Vertices::CurrentValue, 4, kTwos, kPlain, true},
    {"parameter of 1", kFromParameterNv, kFromParameterArb, 1, Vertices::Arrays, 2, kOnes, kPlain, false},
    {"parameter of 2", kFromParameterNv, kFromParameterArb, 2, Vertices::Arrays, 2, kOnes, kPlain, true},
    {"glBegin of q 1", kPassNv, kPassArb, 0, Vertices::Begin, 4, kOnes, kPlain, true},
    {"glBegin of varying q", kPassNv, kPassArb, 0, Vertices::Begin, 4, kVarying, kPlain, true},
    {"list of a two component array", kPassNv, kPassArb, 0, Vertices::List, 2, kOnes, kPlain, true},
    {"fixed function two component array", nullptr, nullptr, 0, Vertices::Arrays, 2, kOnes, kPlain, false},
    {"fixed function four component array of varying q", nullptr, nullptr, 0, Vertices::Arrays, 4, kVarying, kPlain, true},
    {"fixed function current value of q 1", nullptr, nullptr, 0, Vertices::CurrentValue, 4, kOnes, kPlain, false},
    {"fixed function projective texture matrix", nullptr, nullptr, 0, Vertices::Arrays, 2, kOnes, Texturing::ProjectiveMatrix, true},
    {"fixed function q from texgen", nullptr, nullptr, 0, Vertices::Arrays, 2, kOnes, Texturing::TexGenQ, true},
};
// clang-format on

void PrintTo(const QDrawCase& c, std::ostream* out) {
    *out << c.name;
}

using Picture = std::vector<std::uint8_t>;

class ProjectiveFetch : public GlFixture, public ::testing::WithParamInterface<QDrawCase> {
  protected:
    // Builds the texture, the coordinates and the fixed-function state once, so that the emulated
    // draw and both reference draws start from the same input. A fatal failure in the base SetUp
    // only leaves that function, hence the check before any GL call here.
    void SetUp() override {
        GlFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Every texel different, so that any change of coordinate shows.
        std::vector<std::uint8_t> texels;
        // Red and green alone identify the texel: column 3, row 5 gives (48, 80, 48, 255). The
        // factor 16 keeps the last column of a 16 texel row at 240, within a byte.
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                texels.insert(texels.end(),
                              {static_cast<std::uint8_t>(x * 16), static_cast<std::uint8_t>(y * 16),
                               static_cast<std::uint8_t>((x ^ y) * 8), 255});
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        // Nearest filtering does two jobs. Only level 0 is given, and the default minifying filter
        // wants mipmaps, which would leave the texture incomplete; and unblended texels let
        // pictures be compared byte for byte.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texels.data());
        const QDrawCase& c = GetParam();
        // (s, t) over [0, 1] times q, so that s/q and t/q span the texture.
        const float corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        // For the third corner with q = 4 this stores (4, 4, 0, 4), which divides back to (1, 1).
        // Without the division the fetch would use (4, 4).
        for (int v = 0; v < 4; ++v)
            texcoords_[v] = {corner[v][0] * c.q[v], corner[v][1] * c.q[v], 0, c.q[v]};
        if (c.texturing == Texturing::ProjectiveMatrix) {
            // GL reads matrices by column, so the fourth float is the last row's s factor: q
            // becomes 0.5 * s + q. At s = 1 and q = 1 that is 1.5, although the array itself
            // supplied no q.
            const float matrix[16] = {1, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            glMatrixMode(GL_TEXTURE);
            glLoadMatrixf(matrix);
            glMatrixMode(GL_MODELVIEW);
        } else if (c.texturing == Texturing::TexGenQ) {
            // The generated q is the dot product of this plane with the object position. Positions
            // have three components, so w is 1 and q is 1, yet the case still expects a projective
            // fetch.
            const float w[4] = {0, 0, 0, 1};
            glTexGeni(GL_Q, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
            glTexGenfv(GL_Q, GL_OBJECT_PLANE, w);
            glEnable(GL_TEXTURE_GEN_Q);
        }
    }

    // The quad through the host's own ARB programs, fetching with `fetch` (TXP or TEX).
    Picture Reference(const char* fetch) {
        const QDrawCase& c = GetParam();
        // For a fixed-function case this text is assembled but not loaded, because the vertex
        // program stays off.
        const std::string vertex =
            std::string("!!ARBvp1.0\nMOV result.position, vertex.position;\n") +
            (c.arbBody != nullptr ? c.arbBody : "") + "END\n";
        const std::string fragment = std::string("!!ARBfp1.0\n") + fetch +
                                     " result.color, fragment.texcoord[0], texture[0], 2D;\nEND\n";
        GLuint programs[2];
        arb.GenProgramsARB(2, programs);
        arb.BindProgramARB(GL_VERTEX_PROGRAM_ARB, programs[0]);
        // Without a body the host's own fixed function transforms the vertices, and so applies the
        // texture matrix and texgen set in SetUp.
        if (c.arbBody != nullptr)
            arb.ProgramStringARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB,
                                 static_cast<GLsizei>(vertex.size()), vertex.data());
        arb.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, programs[1]);
        arb.ProgramStringARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB,
                             static_cast<GLsizei>(fragment.size()), fragment.data());
        // Matches c[0] of the emulated draw; the bodies that read a parameter take their q from
        // here.
        arb.ProgramEnvParameter4fARB(GL_VERTEX_PROGRAM_ARB, 0, c.parameter, 0, 0, 0);
        if (c.arbBody != nullptr)
            glEnable(GL_VERTEX_PROGRAM_ARB);
        glEnable(GL_FRAGMENT_PROGRAM_ARB);
        // The NV attribute array belongs to the emulated draw. The reference program reads
        // vertex.texcoord[0], so it gets the same floats through the conventional array.
        Draw(c.vertices == Vertices::NvArray ? Vertices::Arrays : c.vertices, c.size);
        glDisable(GL_VERTEX_PROGRAM_ARB);
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
        // The test calls this function twice, so programs are switched off, unbound and deleted to
        // let the second call start as the first did.
        arb.BindProgramARB(GL_VERTEX_PROGRAM_ARB, 0);
        arb.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
        arb.DeleteProgramsARB(2, programs);
        return Read();
    }

    // The quad through an NV vertex program and the register combiners, whose final combiner
    // gives unit 0's texel.
    Picture Emulated(unsigned long* projectiveUnits) {
        const QDrawCase& c = GetParam();
        if (c.nvBody != nullptr) {
            const GLuint program =
                LoadProgram(std::string("!!VP1.0\nMOV o[HPOS], v[OPOS];\n") + c.nvBody + "END");
            // An EXPECT, since a fatal assertion cannot be used in a function that returns a
            // value.
            EXPECT_EQ(error, static_cast<GLenum>(GL_NO_ERROR));
            nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, program);
            nv.ProgramParameter4fNV(GL_VERTEX_PROGRAM_NV, 0, c.parameter, 0, 0, 0);
            glEnable(GL_VERTEX_PROGRAM_NV);
        }
        // The final combiner computes A * B + (1 - A) * C + D. With A, B and C zero, only D is
        // left, so the pixel is the unfiltered colour of texture unit 0; G supplies alpha in the
        // same way.
        auto input = nv::glFinalCombinerInputNV();
        for (GLenum variable : {GL_VARIABLE_A_NV, GL_VARIABLE_B_NV, GL_VARIABLE_C_NV})
            input(variable, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
        input(GL_VARIABLE_D_NV, GL_TEXTURE0_ARB, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
        input(GL_VARIABLE_G_NV, GL_TEXTURE0_ARB, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA);
        // The combiners take texels only from units with an enabled target, whereas the ARB
        // fragment program names its target itself, so Reference does without this.
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_REGISTER_COMBINERS_NV);
        // The mask of projective units is read right after this draw, before the state is undone
        // and before Reference draws anything.
        Draw(c.vertices, c.size);
        *projectiveUnits = nvemu_stats("projective units");
        glDisable(GL_REGISTER_COMBINERS_NV);
        glDisable(GL_VERTEX_PROGRAM_NV);
        glDisable(GL_TEXTURE_2D);
        return Read();
    }

    // Draws the same viewport-filling quad for both sides, differing only in how the texture
    // coordinates arrive. It relies on SetUp having filled texcoords_, and on the caller having
    // set up programs and texturing.
    void Draw(Vertices vertices, int size) {
        static const float kPositions[4][3] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        glClear(GL_COLOR_BUFFER_BIT);
        // Returns before any array state is touched. The texture coordinate comes before the
        // vertex because glVertex takes whatever is current at that moment.
        if (vertices == Vertices::Begin) {
            glBegin(GL_QUADS);
            for (int v = 0; v < 4; ++v) {
                glTexCoord4fv(texcoords_[v].data());
                glVertex3fv(kPositions[v]);
            }
            glEnd();
            return;
        }
        glVertexPointer(3, GL_FLOAT, 0, kPositions);
        glEnableClientState(GL_VERTEX_ARRAY);
        if (vertices == Vertices::Arrays) {
            // The stride is always four floats, so a size of 2 reads s and t and steps over the
            // stored r and q.
            glTexCoordPointer(size, GL_FLOAT, sizeof texcoords_[0], texcoords_);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        } else if (vertices == Vertices::NvArray) {
            // Attribute 8 is the one a vertex program reads as v[TEX0].
            nv.VertexAttribPointerNV(8, size, GL_FLOAT, sizeof texcoords_[0], texcoords_);
            glEnableClientState(GL_VERTEX_ATTRIB_ARRAY8_NV);
        } else if (vertices == Vertices::CurrentValue) {
            // One coordinate serves the whole quad. For q = 2 it is (0.5, 1, 0, 2): a projective
            // fetch reads at (0.25, 0.5), a plain one at (0.5, 1), so the two differ.
            const float q = GetParam().q[0];
            glMultiTexCoord4f(GL_TEXTURE0, 0.25f * q, 0.5f * q, 0, q);
        }
        // Array pointers and enables are client state and never enter a list, so they are set
        // first. glDrawArrays then copies the vertices into the list while it compiles, and
        // nothing is drawn until glCallList.
        if (vertices == Vertices::List) {
            glTexCoordPointer(size, GL_FLOAT, sizeof texcoords_[0], texcoords_);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            const GLuint list = glGenLists(1);
            glNewList(list, GL_COMPILE);
            glDrawArrays(GL_QUADS, 0, 4);
            glEndList();
            glCallList(list);
            glDeleteLists(list, 1);
        } else {
            glDrawArrays(GL_QUADS, 0, 4);
        }
        // Leaves no array on for the next draw of the same test. Turning off one that was never on
        // is harmless.
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        if (vertices == Vertices::NvArray)
            glDisableClientState(GL_VERTEX_ATTRIB_ARRAY8_NV);
    }

    Picture Read() {
        // Four bytes a pixel keep each row a multiple of the default pack alignment, so the rows
        // follow one another without padding.
        Picture pixels(kSize * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // The emulation gives the texel's colour; the alpha of the cleared framebuffer aside.
        for (std::size_t i = 3; i < pixels.size(); i += 4)
            pixels[i] = 0;
        return pixels;
    }

    void LoadArb() {
// Takes the pointer type from the member and the GL name from its spelling: GenProgramsARB becomes
// "glGenProgramsARB". The members must therefore keep the GL names without their prefix.
#define NVEMU_LOAD(name) arb.name = GlProc<decltype(arb.name)>("gl" #name)
        NVEMU_LOAD(GenProgramsARB);
        NVEMU_LOAD(BindProgramARB);
        NVEMU_LOAD(ProgramStringARB);
        NVEMU_LOAD(DeleteProgramsARB);
        NVEMU_LOAD(ProgramEnvParameter4fARB);
#undef NVEMU_LOAD
    }

    // All null until LoadArb has run, which the test does before its first call to Reference.
    struct Arb {
        PFNGLGENPROGRAMSARBPROC GenProgramsARB;
        PFNGLBINDPROGRAMARBPROC BindProgramARB;
        PFNGLPROGRAMSTRINGARBPROC ProgramStringARB;
        PFNGLDELETEPROGRAMSARBPROC DeleteProgramsARB;
        PFNGLPROGRAMENVPARAMETER4FARBPROC ProgramEnvParameter4fARB;
    } arb{};

    GLuint texture_ = 0;
    // The array draws point GL straight at this storage, so it has to stay in place for as long as
    // they run.
    std::array<float, 4> texcoords_[4];
};

// Checks the decision and the picture separately: the mask tells which fetch was generated, and
// the host's TXP picture tells whether that choice drew correctly. The final comparison with TEX
// guards the test itself, since a case whose q is not 1 would prove nothing if both fetches drew
// the same.
TEST_P(ProjectiveFetch, DividesOnlyWhereQMayDifferFromOneAndDrawsAsTheHost) {
    const QDrawCase& c = GetParam();
    LoadArb();
    unsigned long projectiveUnits = 0;
    const Picture emulated = Emulated(&projectiveUnits);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Bit 0 stands for texture unit 0, the only unit these draws use.
    EXPECT_EQ(projectiveUnits & 1u, c.divides ? 1u : 0u);
    const Picture divided = Reference("TXP");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(emulated == divided) << "the host's picture with TXP";
    // Worked out from the input and not from c.divides, because a draw may divide by a q of 1.
    // "Parameter of 2" has ones in its array but fails on the parameter; the texgen case passes,
    // as its generated q is 1.
    const bool qIsOne = c.q[0] == 1 && c.q[1] == 1 && c.q[2] == 1 && c.q[3] == 1 &&
                        (c.parameter == 0 || c.parameter == 1) &&
                        c.texturing != Texturing::ProjectiveMatrix;
    // Where q is not 1 the division shows in the picture.
    EXPECT_EQ(Reference("TEX") == divided, qIsOne);
}

INSTANTIATE_TEST_SUITE_P(Draws, ProjectiveFetch, ::testing::ValuesIn(kCases), NamedAsPrinted());

} // namespace
