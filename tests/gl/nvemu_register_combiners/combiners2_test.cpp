/*
 * Checks the constant colours that each general combiner stage can hold for itself, by drawing and
 * querying through a live driver. The fixture fetches the setter and getter before a test and
 * afterwards clears the enable and both constants of every general stage, because later tests
 * assume zeros. The drawing test compares framebuffer pixels with sums worked out by hand; the
 * others read state back through the getter to cover clamping, attribute groups, display lists and
 * rejected calls. GL errors are collected outside glBegin and glEnd, where glGetError is allowed.
 */
#include <gtest/gtest.h>

#include "fragment_suite.h"

#include <cstring>

namespace {

using fragment_gl::Color;
using fragment_gl::Procs;

class StageConstantsOnDriver : public fragment_gl::FragmentOnDriver {
  protected:
    StageConstantsOnDriver() : FragmentOnDriver("GL_NV_register_combiners2") {}

    // The other methods call both pointers without checking them, so a missing entry point has to
    // fail here.
    void Prepare() override {
        fragment_gl::Fetch(set_, "glCombinerStageParameterfvNV");
        fragment_gl::Fetch(get_, "glGetCombinerStageParameterfvNV");
        ASSERT_NE(set_, nullptr);
        ASSERT_NE(get_, nullptr);
    }

    void PutBack() override {
        glDisable(GL_PER_STAGE_CONSTANTS_NV);
        const float zero[4] = {0, 0, 0, 0};
        // The stage names are consecutive enumerants, so adding the index reaches each one. Every
        // stage is cleared because the tests write to stages 0, 1, 2 and 5, and some expect to
        // find zero.
        for (int stage = 0; stage < nvemu::kMaxGeneralCombiners; ++stage) {
            set_(GL_COMBINER0_NV + stage, GL_CONSTANT_COLOR0_NV, zero);
            set_(GL_COMBINER0_NV + stage, GL_CONSTANT_COLOR1_NV, zero);
        }
    }

    Color Stage(GLenum stage, GLenum pname) {
        // No expected value is negative, so a query that writes nothing shows up as a mismatch
        // instead of passing by chance.
        Color c{-1, -1, -1, -1};
        get_(stage, pname, c.data());
        return c;
    }

    PFNGLCOMBINERSTAGEPARAMETERFVNVPROC set_ = nullptr;
    PFNGLGETCOMBINERSTAGEPARAMETERFVNVPROC get_ = nullptr;
};

// Stage 0 copies constant 0 into spare0, stage 1 constant 1 into spare1; the final combiner
// shows spare0 + spare1 and constant 0's alpha, which is always the global one.
TEST_F(StageConstantsOnDriver, GeneralStagesReadTheirOwnConstantsWhileEnabled) {
    procs().CombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, 2);
    const GLenum constant[2] = {GL_CONSTANT_COLOR0_NV, GL_CONSTANT_COLOR1_NV};
    const GLenum spare[2] = {GL_SPARE0_NV, GL_SPARE1_NV};
    for (int s = 0; s < 2; ++s) {
        const GLenum stage = GL_COMBINER0_NV + s;
        // B is zero inverted, which is one, so the product AB is the constant itself; it goes to
        // the stage's spare register unscaled, and CD and the sum are discarded.
        procs().CombinerInputNV(stage, GL_RGB, GL_VARIABLE_A_NV, constant[s],
                                GL_UNSIGNED_IDENTITY_NV, GL_RGB);
        procs().CombinerInputNV(stage, GL_RGB, GL_VARIABLE_B_NV, GL_ZERO, GL_UNSIGNED_INVERT_NV,
                                GL_RGB);
        procs().CombinerOutputNV(stage, GL_RGB, spare[s], GL_DISCARD_NV, GL_DISCARD_NV, GL_NONE,
                                 GL_NONE, GL_FALSE, GL_FALSE, GL_FALSE);
    }
    // The final combiner computes A*B + (1-A)*C + D. With A at zero B drops out and C + D remains,
    // that is spare1 + spare0.
    procs().FinalCombinerInputNV(GL_VARIABLE_A_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    procs().FinalCombinerInputNV(GL_VARIABLE_C_NV, GL_SPARE1_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    procs().FinalCombinerInputNV(GL_VARIABLE_D_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    procs().FinalCombinerInputNV(GL_VARIABLE_G_NV, GL_CONSTANT_COLOR0_NV, GL_UNSIGNED_IDENTITY_NV,
                                 GL_ALPHA);
    // With the enable off the sums are 0.1+0.2, 0.2+0.1 and 0.3+0.0, so 0.3 throughout. With it on
    // they are 0.6+0.2, 0.1+0.5 and 0.2+0.4. Alpha stays 0.4 in both cases, not stage 0's 0.8.
    const float global0[4] = {0.1f, 0.2f, 0.3f, 0.4f}, global1[4] = {0.2f, 0.1f, 0.0f, 0.9f};
    procs().CombinerParameterfvNV(GL_CONSTANT_COLOR0_NV, global0);
    procs().CombinerParameterfvNV(GL_CONSTANT_COLOR1_NV, global1);
    const float stage0[4] = {0.6f, 0.1f, 0.2f, 0.8f}, stage1[4] = {0.2f, 0.5f, 0.4f, 0.1f};
    set_(GL_COMBINER0_NV, GL_CONSTANT_COLOR0_NV, stage0);
    set_(GL_COMBINER1_NV, GL_CONSTANT_COLOR1_NV, stage1);
    // Constants another stage would read, which must not leak into these.
    const float other[4] = {1, 1, 1, 1};
    // A leaked one would saturate every colour sum, so reading the wrong stage cannot go
    // unnoticed.
    set_(GL_COMBINER1_NV, GL_CONSTANT_COLOR0_NV, other);
    set_(GL_COMBINER0_NV, GL_CONSTANT_COLOR1_NV, other);
    glEnable(GL_REGISTER_COMBINERS_NV);
    const Color white{1, 1, 1, 1};
    const struct {
        bool perStage;
        Color expected;
    } kCases[] = {{false, {0.3f, 0.3f, 0.3f, 0.4f}}, {true, {0.8f, 0.6f, 0.6f, 0.4f}}};
    // The disabled case runs first, with the stage constants already set, which shows that setting
    // them has no effect until the enable is on.
    for (const auto& c : kCases) {
        if (c.perStage) {
            glEnable(GL_PER_STAGE_CONSTANTS_NV);
        } else {
            glDisable(GL_PER_STAGE_CONSTANTS_NV);
        }
        fragment_gl::DrawQuad(procs(), white, white);
        const Color got = fragment_gl::ReadCentre();
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(got[k], c.expected[k], 1.5f / 255.0f)
                << (c.perStage ? "per-stage" : "global") << " component " << k;
        }
    }
    // A change of a stage's constant alone reaches the next draw.
    const float brighter[4] = {0.7f, 0.3f, 0.2f, 0.8f};
    // The enable is still on from the last case. Green becomes 0.3 + 0.5 = 0.8, where a stale
    // constant would leave 0.6.
    set_(GL_COMBINER0_NV, GL_CONSTANT_COLOR0_NV, brighter);
    fragment_gl::DrawQuad(procs(), white, white);
    EXPECT_NEAR(fragment_gl::ReadCentre()[1], 0.8f, 1.5f / 255.0f);
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
}

TEST_F(StageConstantsOnDriver, QueriesAndAttributeStacks) {
    EXPECT_EQ(glIsEnabled(GL_PER_STAGE_CONSTANTS_NV), GL_FALSE);
    // 2 and -1 lie outside the range on purpose: the query must give them back clamped to 1 and 0.
    const float color[4] = {0.5f, 2.0f, -1.0f, 0.25f};
    set_(GL_COMBINER5_NV, GL_CONSTANT_COLOR0_NV, color);
    EXPECT_EQ(Stage(GL_COMBINER5_NV, GL_CONSTANT_COLOR0_NV), (Color{0.5f, 1, 0, 0.25f}));
    EXPECT_EQ(Stage(GL_COMBINER5_NV, GL_CONSTANT_COLOR1_NV), (Color{0, 0, 0, 0}));
    glEnable(GL_PER_STAGE_CONSTANTS_NV);
    GLboolean b = GL_FALSE;
    glGetBooleanv(GL_PER_STAGE_CONSTANTS_NV, &b);
    EXPECT_EQ(b, GL_TRUE);

    // The enable is in both groups, the constants in the texture group only.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_PER_STAGE_CONSTANTS_NV);
    const float white[4] = {1, 1, 1, 1};
    // The pop restores the enable but must leave this write in place, so red reads 1 afterwards
    // and not the earlier 0.5.
    set_(GL_COMBINER5_NV, GL_CONSTANT_COLOR0_NV, white);
    glPopAttrib();
    EXPECT_EQ(glIsEnabled(GL_PER_STAGE_CONSTANTS_NV), GL_TRUE);
    EXPECT_EQ(Stage(GL_COMBINER5_NV, GL_CONSTANT_COLOR0_NV)[0], 1.0f) << "not in the enable group";
    glPushAttrib(GL_TEXTURE_BIT);
    glDisable(GL_PER_STAGE_CONSTANTS_NV);
    // Here the pop must undo both changes: red returns from 0.5 to the 1 that was current at the
    // push.
    set_(GL_COMBINER5_NV, GL_CONSTANT_COLOR0_NV, color);
    glPopAttrib();
    EXPECT_EQ(glIsEnabled(GL_PER_STAGE_CONSTANTS_NV), GL_TRUE);
    EXPECT_EQ(Stage(GL_COMBINER5_NV, GL_CONSTANT_COLOR0_NV)[0], 1.0f);
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
}

TEST_F(StageConstantsOnDriver, DisplayListsKeepTheConstantsTheyWereGiven) {
    float color[4] = {0.25f, 0.5f, 0.75f, 1};
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    set_(GL_COMBINER2_NV, GL_CONSTANT_COLOR1_NV, color);
    glEndList();
    color[0] = 0.9f; // the list keeps its own copy
    // GL_COMPILE only records the call, so the constant still has its initial zero until the list
    // is called.
    EXPECT_EQ(Stage(GL_COMBINER2_NV, GL_CONSTANT_COLOR1_NV)[0], 0.0f) << "compiled, not run";
    glCallList(list);
    EXPECT_EQ(Stage(GL_COMBINER2_NV, GL_CONSTANT_COLOR1_NV), (Color{0.25f, 0.5f, 0.75f, 1}));
    glDeleteLists(list, 1);
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
}

TEST_F(StageConstantsOnDriver, ErrorsChangeNothing) {
    const float color[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    // The second and third rows use enumerants that are valid elsewhere, so the check must be on
    // the role of the argument and not only on its being known.
    const struct {
        const char* what;
        GLenum stage;
        GLenum pname;
        GLenum expected;
        bool insideBegin;
    } kCases[] = {
        {"stage past the last", GL_COMBINER0_NV + 8, GL_CONSTANT_COLOR0_NV, GL_INVALID_ENUM, false},
        {"a register for a stage", GL_SPARE0_NV, GL_CONSTANT_COLOR0_NV, GL_INVALID_ENUM, false},
        {"a global parameter", GL_COMBINER0_NV, GL_COLOR_SUM_CLAMP_NV, GL_INVALID_ENUM, false},
        {"between Begin and End", GL_COMBINER0_NV, GL_CONSTANT_COLOR0_NV, GL_INVALID_OPERATION,
         true},
    };
    for (const auto& c : kCases) {
        // 7 is a marker that must survive the failed query.
        Color got{7, 7, 7, 7};
        if (c.insideBegin) {
            // Setter and getter each get their own glBegin and glEnd pair, since the error can
            // only be read after glEnd and each call must be shown to raise it.
            glBegin(GL_POINTS);
        }
        set_(c.stage, c.pname, color);
        if (c.insideBegin) {
            glEnd();
        }
        EXPECT_EQ(fragment_gl::TakeError(), c.expected) << c.what;
        if (c.insideBegin) {
            glBegin(GL_POINTS);
        }
        get_(c.stage, c.pname, got.data());
        if (c.insideBegin) {
            glEnd();
        }
        EXPECT_EQ(fragment_gl::TakeError(), c.expected) << c.what << " (query)";
        EXPECT_EQ(got[0], 7.0f) << c.what << ": nothing returned";
        // The stage is a valid one, so this query works and proves that the rejected 0.5 was not
        // stored.
        EXPECT_EQ(Stage(GL_COMBINER0_NV, GL_CONSTANT_COLOR0_NV)[0], 0.0f) << c.what;
    }
}

} // namespace
