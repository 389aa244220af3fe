/*
 * Tests the 3D texture operations of the second shader revision at three levels: whether a unit
 * accepts them, whether the resulting chain is consistent, and which coordinates the generated
 * program fetches at. The last test runs the generated text in an interpreter whose sampling
 * callback records each fetch, so it checks behaviour and not the wording of the program.
 */
#include "../../support/fragment_reference/arbfp_interpreter.h"

#include "compile/fragment_program/generator.h"
#include "compile/texture_shader/stage_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using nvemu::TextureShaderSettings;
using nvemu_test::Color;

constexpr int kUnits = 4;

// The setter takes its values as doubles, which hold any GLenum exactly. The false selects the
// scalar form of the call, and the revision decides which operation names are known.
GLenum SetOp(TextureShaderSettings& s, int unit, GLenum op, int revision) {
    const double v = op;
    return nvemu::SetTextureShaderEnv(s, kUnits, unit, GL_SHADER_OPERATION_NV, &v, false, revision);
}

TEST(TextureShader2, ThreeDOperationsExistOnlyWithTheSecondRevision) {
    for (GLenum op : {GL_TEXTURE_3D, GL_DOT_PRODUCT_TEXTURE_3D_NV}) {
        TextureShaderSettings s;
        EXPECT_EQ(SetOp(s, 3, op, nvemu::kTextureShader1), GLenum(GL_INVALID_ENUM)) << op;
        // A refused call must leave the operation at its initial GL_NONE. The same settings object
        // then accepts the operation under the second revision.
        EXPECT_EQ(s.unit[3].operation, GLenum(GL_NONE));
        EXPECT_EQ(SetOp(s, 3, op, nvemu::kTextureShader2), GLenum(GL_NO_ERROR)) << op;
        EXPECT_EQ(s.unit[3].operation, op);
    }
}

TEST(TextureShader2, DotProductTexture3DNeedsThreePreviousUnits) {
    for (int unit = 0; unit < kUnits; ++unit) {
        TextureShaderSettings s;
        // The operation uses the results of the units before it, so only unit 3 of the four has
        // enough of them.
        const GLenum expected = unit < 3 ? GL_INVALID_OPERATION : GL_NO_ERROR;
        EXPECT_EQ(SetOp(s, unit, GL_DOT_PRODUCT_TEXTURE_3D_NV, nvemu::kTextureShader2), expected)
            << unit;
        TextureShaderSettings t;
        EXPECT_EQ(SetOp(t, unit, GL_TEXTURE_3D, nvemu::kTextureShader2), GLenum(GL_NO_ERROR))
            << "TEXTURE_3D goes anywhere: " << unit;
    }
}

// Consistency of DOT_PRODUCT_TEXTURE_3D_NV in unit 3 for the operations before it.
TEST(TextureShader2, DotProductTexture3DConsistency) {
    const struct {
        const char* what;
        GLenum ops[3];
        // Units 0 to 2 are always complete, so this flag alone separates the last row from the
        // first.
        bool complete; // unit 3's 3D texture
        bool consistent;
    } kCases[] = {
        {"two dot products after an RGBA result",
         {GL_TEXTURE_2D, GL_DOT_PRODUCT_NV, GL_DOT_PRODUCT_NV},
         true,
         true},
        {"a 3D result as the previous input",
         {GL_TEXTURE_3D, GL_DOT_PRODUCT_NV, GL_DOT_PRODUCT_NV},
         true,
         true},
        {"one dot product only", {GL_TEXTURE_2D, GL_TEXTURE_2D, GL_DOT_PRODUCT_NV}, true, false},
        {"previous input gives no colour",
         {GL_CULL_FRAGMENT_NV, GL_DOT_PRODUCT_NV, GL_DOT_PRODUCT_NV},
         true,
         false},
        {"incomplete 3D texture",
         {GL_TEXTURE_2D, GL_DOT_PRODUCT_NV, GL_DOT_PRODUCT_NV},
         false,
         false},
    };
    // The previous inputs stay at their initial value, unit 0, so the dot products all read that
    // unit's result. This is why a cull operation in unit 0 spoils the whole chain.
    for (const auto& c : kCases) {
        TextureShaderSettings s;
        for (int unit = 0; unit < 3; ++unit) {
            ASSERT_EQ(SetOp(s, unit, c.ops[unit], nvemu::kTextureShader2), GLenum(GL_NO_ERROR))
                << c.what;
        }
        ASSERT_EQ(SetOp(s, 3, GL_DOT_PRODUCT_TEXTURE_3D_NV, nvemu::kTextureShader2),
                  GLenum(GL_NO_ERROR));
        const bool complete[nvemu::kMaxShaderUnits] = {true, true, true, c.complete};
        bool consistent[nvemu::kMaxShaderUnits];
        nvemu::ComputeConsistency(s, kUnits, complete, consistent);
        EXPECT_EQ(consistent[3], c.consistent) << c.what;
    }
}

// The generated program fetches the 3D texture at (dotPP, dotP, dotC), and TEXTURE_3D at the
// projected coordinates.
TEST(TextureShader2, ThreeDFetchesTakeTheirCoordinates) {
    TextureShaderSettings s;
    SetOp(s, 0, GL_TEXTURE_3D, nvemu::kTextureShader2);
    SetOp(s, 1, GL_DOT_PRODUCT_NV, nvemu::kTextureShader2);
    SetOp(s, 2, GL_DOT_PRODUCT_NV, nvemu::kTextureShader2);
    SetOp(s, 3, GL_DOT_PRODUCT_TEXTURE_3D_NV, nvemu::kTextureShader2);
    bool consistent[nvemu::kMaxShaderUnits];
    // Has to run before the key is built, because the key takes the consistency results as input.
    nvemu::ComputeConsistency(s, kUnits, nullptr, consistent);
    ASSERT_TRUE(consistent[3]);
    const nvemu::CombinerSettings combiners;
    const std::string text = nvemu::GenerateFragmentProgram(nvemu::BuildFragmentKey(
        combiners, false, s, true, consistent, nvemu::ConventionalState{}, kUnits));
    nvemu_test::ProgramInputs in;
    // The fourth component is the projective divisor: (0.4, 0.2, 0.8) / 2 gives the (0.2, 0.1,
    // 0.4) expected below.
    in.texcoord[0] = {0.4f, 0.2f, 0.8f, 2};
    in.texcoord[1] = {0.5f, -1, 2, 0};
    in.texcoord[2] = {1.5f, 0.25f, -0.5f, 0};
    in.texcoord[3] = {-0.4f, 0.8f, 1, 0};
    const Color texel = {0.3f, 0.6f, 0.9f, 1};
    std::vector<std::pair<std::string, Color>> fetches;
    // Every fetch returns the same texel, so unit 0's result, the other operand of each dot
    // product, is known in advance.
    in.sample = [&](int unit, const std::string& target, const Color& coord) {
        fetches.push_back({std::to_string(unit) + target, coord});
        return texel;
    };
    const nvemu_test::ProgramResult result = nvemu_test::RunProgram(text, in);
    ASSERT_TRUE(result.ok) << result.error << "\n" << text;
    // Only units 0 and 3 may sample; the two dot product units in between fetch nothing. The
    // assertion is fatal because the entries are indexed next.
    ASSERT_EQ(fetches.size(), 2u) << text;
    EXPECT_EQ(fetches[0].first, "03D");
    EXPECT_NEAR(fetches[0].second[0], 0.2f, 1e-6);
    EXPECT_NEAR(fetches[0].second[1], 0.1f, 1e-6);
    EXPECT_NEAR(fetches[0].second[2], 0.4f, 1e-6);
    EXPECT_EQ(fetches[1].first, "33D");
    const auto dot = [&](int unit) {
        return in.texcoord[unit][0] * texel[0] + in.texcoord[unit][1] * texel[1] +
               in.texcoord[unit][2] * texel[2];
    };
    // Units 1, 2 and 3 supply s, t and r in that order. With the texel (0.3, 0.6, 0.9) the sums
    // are 1.35, 0.15 and 1.26.
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(fetches[1].second[k], dot(k + 1), 1e-5) << k;
    }
}

} // namespace
