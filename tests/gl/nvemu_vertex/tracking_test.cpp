/*
 * Checks program parameters that track a GL matrix, four registers holding its four rows.
 * Prepare() loads matrices with known inverses into GL, and the tests compare the tracked
 * registers with values computed from the same matrices on the CPU. Registers are read in two
 * ways, by a parameter query and through DrawnRow(), which runs a program that copies one register
 * to a texture coordinate. Prepare() leaves the modelview matrix mode current and texture unit 1
 * active, and later tests depend on both.
 */
#include "gl_fixture.h"

#include <cstring>
#include <functional>
#include <string>

namespace {

using namespace nvemu_test;

// Column-major 4x4 matrices, as GL stores them.
struct M4 {
    float m[16];
    // At(0, 3) is m[12], the x translation, which most of the tests below use to recognise a
    // matrix.
    float At(int row, int column) const { return m[column * 4 + row]; }
};

// Gives a * b, which applies b to a column vector first. Projection times modelview is therefore
// Multiply(projection, modelview).
M4 Multiply(const M4& a, const M4& b) {
    M4 r{};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a.At(row, k) * b.At(k, column);
            r.m[column * 4 + row] = sum;
        }
    return r;
}

// Scales first and then translates: x becomes sx * x + tx.
M4 TranslateScale(float tx, float ty, float tz, float sx, float sy, float sz) {
    M4 r{};
    r.m[0] = sx;
    r.m[5] = sy;
    r.m[10] = sz;
    r.m[12] = tx;
    r.m[13] = ty;
    r.m[14] = tz;
    r.m[15] = 1;
    return r;
}

// The inverse of TranslateScale(t, s): scale by 1/s after translating by -t.
M4 InverseTranslateScale(float tx, float ty, float tz, float sx, float sy, float sz) {
    // Solving x' = sx * x + tx gives x = x' / sx - tx / sx. With tx = 1 and sx = 2 that is a scale
    // of 0.5 and a translation of -0.5. The scales must not be 0.
    return TranslateScale(-tx / sx, -ty / sy, -tz / sz, 1 / sx, 1 / sy, 1 / sz);
}

M4 Transpose(const M4& a) {
    M4 r{};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            r.m[column * 4 + row] = a.At(column, row);
    return r;
}

// A non-symmetric matrix with a known inverse: a shear along x by y.
M4 Shear(float k) {
    // Shear(-k) undoes Shear(k), as x + k * y - k * y is x. Prepare() builds its inverses on this.
    M4 r = TranslateScale(0, 0, 0, 1, 1, 1);
    r.m[4] = k; // row 0, column 1
    return r;
}

// A matrix GL can track, named by its enum, with the value loaded for it and its inverse. The
// inverse comes from closed forms, so the tests need no numeric inversion of their own.
struct Source {
    const char* name;
    GLenum matrix;
    M4 value;
    M4 inverse;
};

class Tracking : public GlFixture {
  protected:
    void Prepare() override {
        // Row 0 comes out as (2, 1, 0, 1). The shear puts an entry above the diagonal with no
        // equal below it, so a mix-up of rows and columns shows in the upper 3x3 part too.
        modelview_ = Multiply(TranslateScale(1, 2, 3, 2, 4, 0.5f), Shear(0.5f));
        // The inverse of a product is the product of the inverses in reverse order, so the shear
        // moves to the front.
        modelviewInverse_ = Multiply(Shear(-0.5f), InverseTranslateScale(1, 2, 3, 2, 4, 0.5f));
        projection_ = TranslateScale(-0.5f, 0.25f, 0, 0.5f, 2, -1);
        projectionInverse_ = InverseTranslateScale(-0.5f, 0.25f, 0, 0.5f, 2, -1);
        texture1_ = TranslateScale(0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f);
        texture1Inverse_ = InverseTranslateScale(0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f);
        texture2_ = Multiply(Shear(2), TranslateScale(3, 0, 0, 1, 1, 4));
        texture2Inverse_ = Multiply(InverseTranslateScale(3, 0, 0, 1, 1, 4), Shear(-2));
        program3_ = TranslateScale(0, -7, 1, 8, 1, 1);
        program3Inverse_ = InverseTranslateScale(0, -7, 1, 8, 1, 1);

        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(modelview_.m);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(projection_.m);
        auto activeTexture = GlProc<PFNGLACTIVETEXTUREPROC>("glActiveTexture");
        // GL_TEXTURE mode addresses the active unit's matrix. Unit 2 is loaded first so that unit
        // 1 is the one left active, which is what GL_TEXTURE is expected to mean in the tests.
        activeTexture(GL_TEXTURE2);
        glMatrixMode(GL_TEXTURE);
        glLoadMatrixf(texture2_.m);
        activeTexture(GL_TEXTURE1);
        glLoadMatrixf(texture1_.m);
        glMatrixMode(GL_MATRIX3_NV);
        glLoadMatrixf(program3_.m);
        // Later tests change the modelview matrix without choosing a mode first, so it has to be
        // current here.
        glMatrixMode(GL_MODELVIEW);

        // Reads c[8 + c[0].x] into o[TEX0].
        reader_ = LoadProgram("!!VP1.0\nMOV o[HPOS], v[OPOS];\nARL A0.x, c[0].x;\n"
                              "MOV o[TEX0], c[A0.x + 8];\nEND");
        ASSERT_EQ(error, static_cast<GLenum>(GL_NO_ERROR));
    }

    std::vector<Source> Sources() const {
        return {
            {"MODELVIEW", GL_MODELVIEW, modelview_, modelviewInverse_},
            {"PROJECTION", GL_PROJECTION, projection_, projectionInverse_},
            {"MODELVIEW_PROJECTION", GL_MODELVIEW_PROJECTION_NV, Multiply(projection_, modelview_),
             Multiply(modelviewInverse_, projectionInverse_)},
            // Unit 1 is active when the tracking is set up.
            {"TEXTURE", GL_TEXTURE, texture1_, texture1Inverse_},
            {"TEXTURE2", GL_TEXTURE2, texture2_, texture2Inverse_},
            {"MATRIX3", GL_MATRIX3_NV, program3_, program3Inverse_},
        };
    }

    // Row `row` of the tracked registers, as a drawn vertex program reads it.
    void DrawnRow(int row, float* out) {
        // The reader adds 8 to c[0].x, so row 2 reads c[10]. This reaches only a matrix tracked at
        // 8, and it overwrites c[0]. Program mode is switched off again, while the reader stays
        // bound.
        nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, reader_);
        nv.ProgramParameter4fNV(GL_VERTEX_PROGRAM_NV, 0, static_cast<float>(row), 0, 0, 0);
        glEnable(GL_VERTEX_PROGRAM_NV);
        std::vector<FeedbackVertex> vertices = FeedbackPoint();
        glDisable(GL_VERTEX_PROGRAM_NV);
        // On failure this returns with `out` unwritten, and the calling test goes on.
        ASSERT_EQ(vertices.size(), 1u);
        std::memcpy(out, vertices[0].texcoord, 4 * sizeof(float));
    }

    M4 modelview_, modelviewInverse_, projection_, projectionInverse_, texture1_, texture1Inverse_,
        texture2_, texture2Inverse_, program3_, program3Inverse_;
    GLuint reader_ = 0;
};

TEST_F(Tracking, EveryMatrixWithEveryTransformIsTrackedByRows) {
    const GLenum kTransforms[] = {GL_IDENTITY_NV, GL_INVERSE_NV, GL_TRANSPOSE_NV,
                                  GL_INVERSE_TRANSPOSE_NV};
    for (const Source& source : Sources())
        for (GLenum transform : kTransforms) {
            // Tracking at the same address again replaces what was tracked there, so nothing has
            // to be released between the combinations.
            nv.TrackMatrixNV(GL_VERTEX_PROGRAM_NV, 8, source.matrix, transform);
            ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << source.name;
            // The inverse is picked first and the transpose applied afterwards, which covers the
            // four transforms with two choices.
            M4 expected = transform == GL_IDENTITY_NV || transform == GL_TRANSPOSE_NV
                              ? source.value
                              : source.inverse;
            if (transform == GL_TRANSPOSE_NV || transform == GL_INVERSE_TRANSPOSE_NV)
                expected = Transpose(expected);
            for (int row = 0; row < 4; ++row) {
                // The query and the draw are checked separately, since a right answer to one does
                // not prove that the other sees the matrix.
                float queried[4], drawn[4];
                nv.GetProgramParameterfvNV(GL_VERTEX_PROGRAM_NV, 8 + row, GL_PROGRAM_PARAMETER_NV,
                                           queried);
                DrawnRow(row, drawn);
                for (int column = 0; column < 4; ++column) {
                    EXPECT_NEAR(queried[column], expected.At(row, column), 1e-5)
                        << source.name << " transform " << std::hex << transform << " row " << row
                        << " column " << column;
                    EXPECT_NEAR(drawn[column], expected.At(row, column), 1e-5)
                        << source.name << " drawn, transform " << std::hex << transform << " row "
                        << row << " column " << column;
                }
            }
        }
}

TEST_F(Tracking, TextureIsResolvedToTheUnitActiveWhenTracked) {
    nv.TrackMatrixNV(GL_VERTEX_PROGRAM_NV, 8, GL_TEXTURE, GL_IDENTITY_NV);
    GLint matrix = 0, transform = 0;
    nv.GetTrackMatrixivNV(GL_VERTEX_PROGRAM_NV, 8, GL_TRACK_MATRIX_NV, &matrix);
    nv.GetTrackMatrixivNV(GL_VERTEX_PROGRAM_NV, 8, GL_TRACK_MATRIX_TRANSFORM_NV, &transform);
    // The query names the unit itself and not GL_TEXTURE, so the choice is settled when tracking
    // begins.
    EXPECT_EQ(matrix, static_cast<GLint>(GL_TEXTURE1));
    EXPECT_EQ(transform, static_cast<GLint>(GL_IDENTITY_NV));
    // Switching the active unit afterwards changes nothing.
    GlProc<PFNGLACTIVETEXTUREPROC>("glActiveTexture")(GL_TEXTURE2);
    float row[4];
    DrawnRow(0, row);
    // The x translation is 0.5 in unit 1's matrix and 3 in unit 2's, so a switch to the newly
    // active unit would show.
    EXPECT_FLOAT_EQ(row[3], texture1_.At(0, 3));
}

TEST_F(Tracking, MatrixChangesReachTheNextDraw) {
    nv.TrackMatrixNV(GL_VERTEX_PROGRAM_NV, 8, GL_MODELVIEW, GL_IDENTITY_NV);
    float row[4];
    // A draw before any change makes the registers hold the old matrix, so the cases below prove
    // that a later change replaces it.
    DrawnRow(0, row);
    EXPECT_FLOAT_EQ(row[3], modelview_.At(0, 3));
    // The changes build on one another and their order matters. The translation goes from 0 to 5,
    // to 6 inside the push and back to 5 after the pop; the scale by 2 leaves it at 5, and the
    // multiplied translation of 1 then adds 2 * 1 to make 7.
    const struct {
        const char* name;
        std::function<void()> change;
        float expectedTx;
    } kChanges[] = {
        {"glLoadIdentity", [] { glLoadIdentity(); }, 0.0f},
        {"glTranslatef", [] { glTranslatef(5, 0, 0); }, 5.0f},
        {"glPushMatrix and glTranslated",
         [] {
             glPushMatrix();
             glTranslated(1, 0, 0);
         },
         6.0f},
        {"glPopMatrix", [] { glPopMatrix(); }, 5.0f},
        {"glScalef", [] { glScalef(2, 1, 1); }, 5.0f},
        {"glMultMatrixf",
         [] {
             const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
             glMultMatrixf(m);
         },
         7.0f},
        {"glLoadTransposeMatrixf",
         [] {
             // Row-major for this call, so the x translation is element 3, where glMultMatrixf
             // above has it at element 12.
             const float m[16] = {1, 0, 0, -3, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
             glLoadTransposeMatrixf(m);
         },
         -3.0f},
        {"glOrtho",
         [] {
             glLoadIdentity();
             // The x translation is -(right + left) / (right - left) = -(3 - 1) / (3 + 1) = -0.5.
             glOrtho(-1, 3, -1, 1, -1, 1);
         },
         -0.5f},
        {"a display list",
         [] {
             GLuint list = glGenLists(1);
             // GL_COMPILE only records the commands. The matrix changes at glCallList, so that
             // call is what the tracking has to notice.
             glNewList(list, GL_COMPILE);
             glLoadIdentity();
             glTranslatef(9, 0, 0);
             glEndList();
             glCallList(list);
         },
         9.0f},
    };
    for (const auto& c : kChanges) {
        c.change();
        DrawnRow(0, row);
        EXPECT_FLOAT_EQ(row[3], c.expectedTx) << c.name;
    }
}

TEST_F(Tracking, UntrackedRegistersKeepTheirLastValuesAndAcceptParameters) {
    nv.TrackMatrixNV(GL_VERTEX_PROGRAM_NV, 8, GL_MODELVIEW, GL_IDENTITY_NV);
    // A tracked register belongs to its matrix, so a direct write to it is refused with
    // GL_INVALID_OPERATION.
    nv.ProgramParameter4fNV(GL_VERTEX_PROGRAM_NV, 9, 1, 2, 3, 4);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_OPERATION));
    nv.TrackMatrixNV(GL_VERTEX_PROGRAM_NV, 8, GL_NONE, GL_IDENTITY_NV);
    // Once tracking is off this must not reach the registers. They keep the old x translation of
    // 1, where the identity would give 0.
    glLoadIdentity();
    float row[4];
    nv.GetProgramParameterfvNV(GL_VERTEX_PROGRAM_NV, 8, GL_PROGRAM_PARAMETER_NV, row);
    EXPECT_FLOAT_EQ(row[3], modelview_.At(0, 3));
    DrawnRow(0, row);
    EXPECT_FLOAT_EQ(row[3], modelview_.At(0, 3));
    nv.ProgramParameter4fNV(GL_VERTEX_PROGRAM_NV, 9, 1, 2, 3, 4);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Row 1 is c[9], the register whose write was refused while it was tracked.
    DrawnRow(1, row);
    EXPECT_FLOAT_EQ(row[2], 3.0f);
}

TEST_F(Tracking, TrackingMatricesAreAddressedByTheirOwnMatrixMode) {
    glMatrixMode(GL_MATRIX5_NV);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, static_cast<GLint>(GL_MATRIX5_NV));
    const float m[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1};
    glLoadMatrixf(m);
    float current[16];
    glGetFloatv(GL_CURRENT_MATRIX_NV, current);
    // An exact comparison, since the matrix should be stored as loaded with no arithmetic on it.
    EXPECT_EQ(std::memcmp(current, m, sizeof m), 0);
    glMatrixMode(GL_MODELVIEW);
    // Takes the last four of the 96 registers, c[92] to c[95]. DrawnRow() cannot reach them, so
    // the check is by query alone.
    nv.TrackMatrixNV(GL_VERTEX_PROGRAM_NV, 92, GL_MATRIX5_NV, GL_TRANSPOSE_NV);
    float row[4];
    nv.GetProgramParameterfvNV(GL_VERTEX_PROGRAM_NV, 95, GL_PROGRAM_PARAMETER_NV, row);
    // The transpose's last row is the matrix's last column.
    EXPECT_FLOAT_EQ(row[0], 5);
    EXPECT_FLOAT_EQ(row[1], 6);
    EXPECT_FLOAT_EQ(row[2], 7);
    EXPECT_FLOAT_EQ(row[3], 1);
}

} // namespace
