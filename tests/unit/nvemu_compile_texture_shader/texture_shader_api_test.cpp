/*
 * Tests the texture shader state through its setter, its getter and the consistency computation,
 * then checks the operation table behind them. Set and Get wrap the calls so that a test can
 * compare whole value lists, and each case starts from fresh settings, so no state passes between
 * cases. The setter judges a value and its unit at once, while dependencies between stages are
 * judged only when consistency is computed. A chain may therefore be set without error and still
 * be inconsistent.
 */
#include "compile/texture_shader/stage_rules.h"
#include "compile/texture_shader/operations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using nvemu::TextureShaderSettings;

// Unit 3 is the last unit in all these tests; the tables rely on this both for operations that
// need three units before them and for those the last unit refuses.
constexpr int kUnits = 4;

// Pads the list with zeros to four values, the most any parameter here takes, so the pointer
// passed on covers four doubles even if a case gives one. No revision is passed, and the default
// one does not know GL_TEXTURE_3D, which the error table relies on.
GLenum Set(TextureShaderSettings& s, int unit, GLenum pname, std::vector<double> values,
           bool vectorForm = true) {
    values.resize(4, 0);
    return nvemu::SetTextureShaderEnv(s, kUnits, unit, pname, values.data(), vectorForm);
}

// Returns as many values as the query reports. A failed query comes back as one negative number,
// for example -1280 for GL_INVALID_ENUM (0x0500), so a comparison with the expected list fails
// visibly. Consistency is computed afresh on each call because the getter takes it as an argument
// instead of finding it in the settings.
std::vector<double> Get(const TextureShaderSettings& s, int unit, GLenum pname) {
    bool consistent[nvemu::kMaxShaderUnits];
    nvemu::ComputeConsistency(s, kUnits, nullptr, consistent);
    double values[4];
    int count = 0;
    const GLenum error =
        nvemu::GetTextureShaderEnv(s, kUnits, unit, pname, consistent, values, &count);
    if (error != GL_NO_ERROR) {
        return {-double(error)};
    }
    return std::vector<double>(values, values + count);
}

// Flattens the settable parameters into one list, 16 values for each unit and 64 in total, so that
// two states can be compared with a single equality. GL_SHADER_CONSISTENT_NV is left out because
// it is computed, not set.
std::vector<double> SnapshotAll(const TextureShaderSettings& s) {
    std::vector<double> all;
    for (int unit = 0; unit < kUnits; ++unit) {
        for (GLenum pname :
             {GL_SHADER_OPERATION_NV, GL_CULL_MODES_NV, GL_RGBA_UNSIGNED_DOT_PRODUCT_MAPPING_NV,
              GL_PREVIOUS_TEXTURE_INPUT_NV, GL_OFFSET_TEXTURE_MATRIX_NV, GL_OFFSET_TEXTURE_SCALE_NV,
              GL_OFFSET_TEXTURE_BIAS_NV, GL_CONST_EYE_NV}) {
            const std::vector<double> v = Get(s, unit, pname);
            all.insert(all.end(), v.begin(), v.end());
        }
    }
    return all;
}

TEST(TextureShaderState, InitialValuesOfEveryUnit) {
    const TextureShaderSettings s;
    for (int unit = 0; unit < kUnits; ++unit) {
        // The braces matter in these comparisons: std::vector<double>{1} is a list holding the
        // value 1, while parentheses would give a length.
        EXPECT_EQ(Get(s, unit, GL_SHADER_OPERATION_NV), std::vector<double>{GL_NONE});
        EXPECT_EQ(Get(s, unit, GL_CULL_MODES_NV),
                  (std::vector<double>{GL_GEQUAL, GL_GEQUAL, GL_GEQUAL, GL_GEQUAL}));
        EXPECT_EQ(Get(s, unit, GL_RGBA_UNSIGNED_DOT_PRODUCT_MAPPING_NV),
                  std::vector<double>{GL_UNSIGNED_IDENTITY_NV});
        // Unit 0 reports texture 0 as well, although no unit may be set to read itself.
        EXPECT_EQ(Get(s, unit, GL_PREVIOUS_TEXTURE_INPUT_NV), std::vector<double>{GL_TEXTURE0_ARB});
        EXPECT_EQ(Get(s, unit, GL_OFFSET_TEXTURE_MATRIX_NV), (std::vector<double>{1, 0, 0, 1}));
        EXPECT_EQ(Get(s, unit, GL_OFFSET_TEXTURE_SCALE_NV), std::vector<double>{1});
        EXPECT_EQ(Get(s, unit, GL_OFFSET_TEXTURE_BIAS_NV), std::vector<double>{0});
        EXPECT_EQ(Get(s, unit, GL_CONST_EYE_NV), (std::vector<double>{0, 0, -1}));
        // A unit whose operation is GL_NONE counts as consistent.
        EXPECT_EQ(Get(s, unit, GL_SHADER_CONSISTENT_NV), std::vector<double>{1});
    }
}

TEST(TextureShaderErrors, EachInvalidCallRaisesItsErrorAndChangesNothing) {
    struct Case {
        const char* what;
        int unit;
        GLenum pname;
        std::vector<double> values;
        // False stands for the scalar entry points such as glTexEnvi, which cannot carry the
        // parameters that have several values.
        bool vectorForm;
        GLenum error;
    };
    // The two errors divide the cases. GL_INVALID_ENUM means that the parameter or value is not
    // accepted in this form at all, GL_INVALID_OPERATION that the value exists but not for this
    // unit. Previous input shows both: in unit 3, GL_TEXTURE0_ARB + 4 names no available unit and
    // is an invalid enum, while GL_TEXTURE2_ARB in unit 2 names a real unit that does not come
    // earlier.
    const Case cases[] = {
        {"unknown parameter", 1, GL_TEXTURE_ENV_MODE, {GL_MODULATE}, true, GL_INVALID_ENUM},
        {"consistency is read-only", 1, GL_SHADER_CONSISTENT_NV, {1}, true, GL_INVALID_ENUM},
        {"unknown operation", 1, GL_SHADER_OPERATION_NV, {GL_TEXTURE_3D}, true, GL_INVALID_ENUM},
        {"operation not an enum",
         1,
         GL_SHADER_OPERATION_NV,
         {GL_TEXTURE_2D + 0.5},
         true,
         GL_INVALID_ENUM},
        {"cull mode",
         1,
         GL_CULL_MODES_NV,
         {GL_LESS, GL_GREATER, GL_LESS, GL_LESS},
         true,
         GL_INVALID_ENUM},
        {"cull modes through glTexEnvi", 1, GL_CULL_MODES_NV, {GL_LESS}, false, GL_INVALID_ENUM},
        {"const eye through glTexEnvf", 1, GL_CONST_EYE_NV, {1}, false, GL_INVALID_ENUM},
        {"offset matrix through glTexEnvf",
         1,
         GL_OFFSET_TEXTURE_MATRIX_NV,
         {1},
         false,
         GL_INVALID_ENUM},
        {"dot product mapping",
         1,
         GL_RGBA_UNSIGNED_DOT_PRODUCT_MAPPING_NV,
         {GL_EXPAND_NEGATE_NV},
         true,
         GL_INVALID_ENUM},
        {"previous input past the units",
         3,
         GL_PREVIOUS_TEXTURE_INPUT_NV,
         {GL_TEXTURE0_ARB + kUnits},
         true,
         GL_INVALID_ENUM},
        {"previous input is this unit",
         2,
         GL_PREVIOUS_TEXTURE_INPUT_NV,
         {GL_TEXTURE2_ARB},
         true,
         GL_INVALID_OPERATION},
        {"previous input is a later unit",
         1,
         GL_PREVIOUS_TEXTURE_INPUT_NV,
         {GL_TEXTURE3_ARB},
         true,
         GL_INVALID_OPERATION},
        {"unit beyond the texture units",
         kUnits,
         GL_SHADER_OPERATION_NV,
         {GL_TEXTURE_2D},
         true,
         GL_INVALID_OPERATION},
        {"dependent read in unit 0",
         0,
         GL_SHADER_OPERATION_NV,
         {GL_DEPENDENT_AR_TEXTURE_2D_NV},
         true,
         GL_INVALID_OPERATION},
        {"offset in unit 0",
         0,
         GL_SHADER_OPERATION_NV,
         {GL_OFFSET_TEXTURE_2D_NV},
         true,
         GL_INVALID_OPERATION},
        {"dot product in unit 0",
         0,
         GL_SHADER_OPERATION_NV,
         {GL_DOT_PRODUCT_NV},
         true,
         GL_INVALID_OPERATION},
        {"dot product texture 2D in unit 1",
         1,
         GL_SHADER_OPERATION_NV,
         {GL_DOT_PRODUCT_TEXTURE_2D_NV},
         true,
         GL_INVALID_OPERATION},
        {"depth replace in unit 1",
         1,
         GL_SHADER_OPERATION_NV,
         {GL_DOT_PRODUCT_DEPTH_REPLACE_NV},
         true,
         GL_INVALID_OPERATION},
        {"cube map dot product in unit 2",
         2,
         GL_SHADER_OPERATION_NV,
         {GL_DOT_PRODUCT_TEXTURE_CUBE_MAP_NV},
         true,
         GL_INVALID_OPERATION},
        {"reflect in unit 2",
         2,
         GL_SHADER_OPERATION_NV,
         {GL_DOT_PRODUCT_REFLECT_CUBE_MAP_NV},
         true,
         GL_INVALID_OPERATION},
        {"dot product in the last unit",
         kUnits - 1,
         GL_SHADER_OPERATION_NV,
         {GL_DOT_PRODUCT_NV},
         true,
         GL_INVALID_OPERATION},
        {"diffuse cube map in the last unit",
         kUnits - 1,
         GL_SHADER_OPERATION_NV,
         {GL_DOT_PRODUCT_DIFFUSE_CUBE_MAP_NV},
         true,
         GL_INVALID_OPERATION},
    };
    for (const Case& c : cases) {
        TextureShaderSettings s;
        // Two settings are moved off their initial values first. A refused call that reset the
        // state to its defaults would otherwise pass unnoticed.
        ASSERT_EQ(Set(s, 1, GL_SHADER_OPERATION_NV, {GL_PASS_THROUGH_NV}), GLenum(GL_NO_ERROR));
        ASSERT_EQ(Set(s, 3, GL_PREVIOUS_TEXTURE_INPUT_NV, {GL_TEXTURE1_ARB}), GLenum(GL_NO_ERROR));
        // The snapshot spans all four units, so it also catches a refused call that writes to a
        // unit other than the one it names.
        const std::vector<double> before = SnapshotAll(s);
        EXPECT_EQ(Set(s, c.unit, c.pname, c.values, c.vectorForm), c.error) << c.what;
        EXPECT_EQ(SnapshotAll(s), before) << c.what;
    }
}

TEST(TextureShaderState, ValidSettingsAreQueriedBackOnTheirUnitOnly) {
    struct Case {
        int unit;
        GLenum pname;
        std::vector<double> values;
    };
    // Operations are accepted here with every other unit still at GL_NONE, since the setter checks
    // only whether the unit's position allows them. The fractions are exact in binary, so the
    // values can be compared without a tolerance.
    const Case cases[] = {
        {0, GL_SHADER_OPERATION_NV, {GL_TEXTURE_CUBE_MAP_ARB}},
        {1, GL_SHADER_OPERATION_NV, {GL_DEPENDENT_GB_TEXTURE_2D_NV}},
        {2, GL_SHADER_OPERATION_NV, {GL_DOT_PRODUCT_NV}},
        {3, GL_SHADER_OPERATION_NV, {GL_DOT_PRODUCT_CONST_EYE_REFLECT_CUBE_MAP_NV}},
        {2, GL_CULL_MODES_NV, {GL_LESS, GL_GEQUAL, GL_LESS, GL_LESS}},
        {1, GL_RGBA_UNSIGNED_DOT_PRODUCT_MAPPING_NV, {GL_EXPAND_NORMAL_NV}},
        {3, GL_PREVIOUS_TEXTURE_INPUT_NV, {GL_TEXTURE2_ARB}},
        {2, GL_OFFSET_TEXTURE_MATRIX_NV, {0.5, -1, 2, 0.25}},
        {1, GL_OFFSET_TEXTURE_SCALE_NV, {3}},
        {1, GL_OFFSET_TEXTURE_BIAS_NV, {-0.5}},
        {3, GL_CONST_EYE_NV, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        TextureShaderSettings s;
        // The neighbour wraps round, so unit 3 is compared with unit 0. Its value is read before
        // the call and again after it, to show that the setting stayed on its own unit.
        const std::vector<double> untouched = Get(s, (c.unit + 1) % kUnits, c.pname);
        ASSERT_EQ(Set(s, c.unit, c.pname, c.values), GLenum(GL_NO_ERROR)) << std::hex << c.pname;
        EXPECT_EQ(Get(s, c.unit, c.pname), c.values) << std::hex << c.pname;
        EXPECT_EQ(Get(s, (c.unit + 1) % kUnits, c.pname), untouched) << std::hex << c.pname;
    }
}

TEST(TextureShaderConsistency, StagesFollowTheirDependencies) {
    struct Case {
        const char* what;
        GLenum ops[kUnits];
        // The entry for unit 0 is never applied, because that unit has no earlier one to read.
        GLenum previous[kUnits];
        // Whether each unit's texture is complete. It counts only for operations that fetch: a
        // unit with GL_NONE stays consistent with an incomplete texture.
        bool complete[kUnits];
        bool consistent[kUnits];
    };
    const GLenum T0 = GL_TEXTURE0_ARB, T1 = GL_TEXTURE1_ARB, T2 = GL_TEXTURE2_ARB;
    // Inconsistency usually travels forward. In the row with an incomplete stage, unit 0 lacks its
    // texture, unit 1 reads unit 0 and unit 2 reads unit 1, so all three fail while the unused
    // unit 3 passes. The diffuse cube map also looks ahead: it needs a consistent reflect stage
    // right after it, so an incomplete texture in unit 3 fails unit 2 as well. Some operations
    // look at the stage directly before them whatever their previous input says, as the second
    // depth replace shows: it follows another depth replace, not a plain dot product, and fails.
    const Case cases[] = {
        {"fetches, pass-through and cull",
         {GL_TEXTURE_2D, GL_PASS_THROUGH_NV, GL_CULL_FRAGMENT_NV, GL_NONE},
         {T0, T0, T0, T0},
         {true, true, true, true},
         {true, true, true, true}},
        {"incomplete texture",
         {GL_TEXTURE_1D, GL_TEXTURE_CUBE_MAP_ARB, GL_TEXTURE_RECTANGLE_NV, GL_NONE},
         {T0, T0, T0, T0},
         {true, false, true, false},
         {true, false, true, true}},
        {"dependent read of a colour",
         {GL_TEXTURE_2D, GL_DEPENDENT_AR_TEXTURE_2D_NV, GL_PASS_THROUGH_NV,
          GL_DEPENDENT_GB_TEXTURE_2D_NV},
         {T0, T0, T0, T2},
         {true, true, true, true},
         {true, true, true, true}},
        {"dependent read of a dependent read",
         {GL_PASS_THROUGH_NV, GL_DEPENDENT_AR_TEXTURE_2D_NV, GL_DEPENDENT_GB_TEXTURE_2D_NV,
          GL_NONE},
         {T0, T0, T1, T0},
         {true, true, true, true},
         {true, true, true, true}},
        {"dependent read of an incomplete stage",
         {GL_TEXTURE_2D, GL_DEPENDENT_AR_TEXTURE_2D_NV, GL_DEPENDENT_GB_TEXTURE_2D_NV, GL_NONE},
         {T0, T0, T1, T0},
         {false, true, true, true},
         {false, false, false, true}},
        {"dependent read of an invalid result",
         {GL_NONE, GL_DEPENDENT_AR_TEXTURE_2D_NV, GL_CULL_FRAGMENT_NV,
          GL_DEPENDENT_GB_TEXTURE_2D_NV},
         {T0, T0, T0, T2},
         {true, true, true, true},
         {true, false, true, false}},
        {"dependent read with its own texture incomplete",
         {GL_TEXTURE_2D, GL_DEPENDENT_GB_TEXTURE_2D_NV, GL_NONE, GL_NONE},
         {T0, T0, T0, T0},
         {true, false, true, true},
         {true, false, true, true}},
        {"offset operations after colour textures, not texture offset ones",
         {GL_TEXTURE_2D, GL_OFFSET_TEXTURE_2D_NV, GL_NONE, GL_OFFSET_TEXTURE_RECTANGLE_NV},
         {T0, T0, T0, T0},
         {true, true, true, true},
         {true, false, true, false}},
        {"dot product then a 2D fetch",
         {GL_TEXTURE_2D, GL_PASS_THROUGH_NV, GL_DOT_PRODUCT_NV, GL_DOT_PRODUCT_TEXTURE_2D_NV},
         {T0, T0, T1, T0},
         {true, true, true, true},
         {true, true, true, true}},
        {"dot product fetch without a dot product before it",
         {GL_TEXTURE_2D, GL_PASS_THROUGH_NV, GL_TEXTURE_2D, GL_DOT_PRODUCT_TEXTURE_RECTANGLE_NV},
         {T0, T0, T0, T0},
         {true, true, true, true},
         {true, true, true, false}},
        {"dot product of a dot product",
         {GL_PASS_THROUGH_NV, GL_DOT_PRODUCT_NV, GL_DOT_PRODUCT_TEXTURE_2D_NV, GL_NONE},
         {T0, T0, T1, T0},
         {true, true, true, true},
         {true, true, false, true}},
        {"dot product of an invalid result",
         {GL_CULL_FRAGMENT_NV, GL_DOT_PRODUCT_NV, GL_DOT_PRODUCT_TEXTURE_2D_NV, GL_NONE},
         {T0, T0, T0, T0},
         {true, true, true, true},
         {true, false, false, true}},
        {"cube map of three dot products",
         {GL_PASS_THROUGH_NV, GL_DOT_PRODUCT_NV, GL_DOT_PRODUCT_NV,
          GL_DOT_PRODUCT_TEXTURE_CUBE_MAP_NV},
         {T0, T0, T0, T0},
         {true, true, true, true},
         {true, true, true, true}},
        {"cube map fetch incomplete",
         {GL_PASS_THROUGH_NV, GL_DOT_PRODUCT_NV, GL_DOT_PRODUCT_NV,
          GL_DOT_PRODUCT_TEXTURE_CUBE_MAP_NV},
         {T0, T0, T0, T0},
         {true, true, true, false},
         {true, true, true, false}},
        {"diffuse and reflect",
         {GL_PASS_THROUGH_NV, GL_DOT_PRODUCT_NV, GL_DOT_PRODUCT_DIFFUSE_CUBE_MAP_NV,
          GL_DOT_PRODUCT_REFLECT_CUBE_MAP_NV},
         {T0, T0, T0, T0},
         {true, true, true, true},
         {true, true, true, true}},
        {"diffuse followed by something else",
         {GL_PASS_THROUGH_NV, GL_DOT_PRODUCT_NV, GL_DOT_PRODUCT_DIFFUSE_CUBE_MAP_NV,
          GL_DOT_PRODUCT_TEXTURE_CUBE_MAP_NV},
         {T0, T0, T0, T0},
         {true, true, true, true},
         {true, true, false, false}},
        {"diffuse whose reflect stage is incomplete",
         {GL_PASS_THROUGH_NV, GL_DOT_PRODUCT_NV, GL_DOT_PRODUCT_DIFFUSE_CUBE_MAP_NV,
          GL_DOT_PRODUCT_CONST_EYE_REFLECT_CUBE_MAP_NV},
         {T0, T0, T0, T0},
         {true, true, true, false},
         {true, true, false, false}},
        {"reflect reading the stage before",
         {GL_PASS_THROUGH_NV, GL_DOT_PRODUCT_NV, GL_DOT_PRODUCT_NV,
          GL_DOT_PRODUCT_REFLECT_CUBE_MAP_NV},
         {T0, T0, T0, T1},
         {true, true, true, true},
         {true, true, true, false}},
        {"depth replace needs a dot product just before",
         {GL_PASS_THROUGH_NV, GL_DOT_PRODUCT_NV, GL_DOT_PRODUCT_DEPTH_REPLACE_NV,
          GL_DOT_PRODUCT_DEPTH_REPLACE_NV},
         {T0, T0, T0, T0},
         {true, true, true, true},
         {true, true, true, false}},
    };
    for (const Case& c : cases) {
        TextureShaderSettings s;
        for (int unit = 0; unit < kUnits; ++unit) {
            // A unit may read only an earlier one, so unit 0 has no valid choice and keeps its
            // initial value.
            if (unit > 0) {
                ASSERT_EQ(Set(s, unit, GL_PREVIOUS_TEXTURE_INPUT_NV, {double(c.previous[unit])}),
                          GLenum(GL_NO_ERROR))
                    << c.what;
            }
            // Fatal, because every row must be made of settings the setter accepts. A refused
            // operation would leave GL_NONE, which is consistent and could hide the rule under
            // test.
            ASSERT_EQ(Set(s, unit, GL_SHADER_OPERATION_NV, {double(c.ops[unit])}),
                      GLenum(GL_NO_ERROR))
                << c.what << " unit " << unit;
        }
        bool consistent[nvemu::kMaxShaderUnits];
        // The completeness array has just kUnits entries, so the unit count passed here also
        // bounds what may be read from it. No formats are given, and in that case an offset
        // operation after a 2D texture is expected to be inconsistent.
        nvemu::ComputeConsistency(s, kUnits, c.complete, consistent);
        for (int unit = 0; unit < kUnits; ++unit) {
            EXPECT_EQ(consistent[unit], c.consistent[unit]) << c.what << " unit " << unit;
        }
    }
}

} // namespace

namespace {

// Every operation is a name from the revision that adds it on, and only in the units that can
// give it the results it needs.
TEST(TextureShaderOperations, EachIsNamedFromItsRevisionInTheUnitsItFits) {
    for (const nvemu::TextureOperation& row : nvemu::kTextureOperations) {
        const double op = row.operation;
        // Picks the highest unit the operation may occupy, which leaves it the most predecessors:
        // unit 3, or unit 2 for operations that the last unit refuses.
        const int fitting = row.notInLastUnit ? kUnits - 2 : kUnits - 1;
        // Tries every revision with fresh settings. A row from revision 2 is expected to give
        // GL_INVALID_ENUM under revision 1 and no error under 2 and 3.
        for (int revision = nvemu::kTextureShader1; revision <= nvemu::kTextureShader3;
             ++revision) {
            TextureShaderSettings s;
            const GLenum expected = revision < row.revision ? GL_INVALID_ENUM : GL_NO_ERROR;
            EXPECT_EQ(nvemu::SetTextureShaderEnv(s, kUnits, fitting, GL_SHADER_OPERATION_NV, &op,
                                                 false, revision),
                      expected)
                << std::hex << row.operation << " revision " << revision;
        }
        // Tries the unit just below the first allowed one. An operation that starts at unit 3 is
        // tried in unit 2. The newest revision is used so that the name is known and the error can
        // only be about the unit. Operations allowed in unit 0 have no lower unit to try.
        if (row.firstUnit > 0) {
            TextureShaderSettings s;
            EXPECT_EQ(nvemu::SetTextureShaderEnv(s, kUnits, row.firstUnit - 1,
                                                 GL_SHADER_OPERATION_NV, &op, false,
                                                 nvemu::kTextureShader3),
                      GLenum(GL_INVALID_OPERATION))
                << std::hex << row.operation;
        }
    }
}

// The state rules (what a later stage may read) and the generator (what a fetch holds) both
// take this; the operations without a colour result are the five the extensions name.
TEST(TextureShaderOperations, ColourResultsAreAllButTheCullAndDepthOnes) {
    // Written out by hand instead of being derived from the table, so that a wrong entry in the
    // table cannot also change the expectation. A new operation without a colour result has to be
    // added here too.
    const std::vector<GLenum> noColour = {GL_NONE, GL_CULL_FRAGMENT_NV, GL_DOT_PRODUCT_NV,
                                          GL_DOT_PRODUCT_DEPTH_REPLACE_NV,
                                          GL_DOT_PRODUCT_AFFINE_DEPTH_REPLACE_NV};
    for (const nvemu::TextureOperation& row : nvemu::kTextureOperations) {
        const bool expected =
            std::find(noColour.begin(), noColour.end(), row.operation) == noColour.end();
        EXPECT_EQ(nvemu::GivesRgbaResult(row.operation), expected) << std::hex << row.operation;
    }
    // The 3D operations are also named directly, so these two checks hold even if the table loop
    // does not reach them.
    EXPECT_TRUE(nvemu::GivesRgbaResult(GL_TEXTURE_3D));
    EXPECT_TRUE(nvemu::GivesRgbaResult(GL_DOT_PRODUCT_TEXTURE_3D_NV));
}

} // namespace
