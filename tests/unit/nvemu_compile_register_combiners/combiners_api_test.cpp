/*
 * Checks the rules for setting and querying register combiner state, without a GL context. The
 * state lives in a plain CombinerSettings value, which the setters change and which the queries
 * read back. Initial values are compared with tables, and single calls are run from tables of
 * lambdas that name the error they should give. Snapshot flattens the state into a list of
 * numbers, so that a test can tell whether a call changed anything. Small wrappers fill in the
 * arguments that seldom vary, which keeps the table rows short.
 */
#include "compile/register_combiners/combiner_rules.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using nvemu::CombinerSettings;

constexpr int kUnits = 4;

// Every value the queries can reach, in a fixed order.
std::vector<double> Snapshot(const CombinerSettings& s) {
    // Two snapshots are compared element by element, so the order has to be the same on every
    // call. All eight stages are read, even those past the active count, so that a write to the
    // wrong stage shows up as well.
    std::vector<double> all;
    for (GLenum pname : {GL_REGISTER_COMBINERS_NV, GL_NUM_GENERAL_COMBINERS_NV,
                         GL_COLOR_SUM_CLAMP_NV, GL_CONSTANT_COLOR0_NV, GL_CONSTANT_COLOR1_NV}) {
        // Four values are enough for a constant colour, the widest result here; count tells how
        // many were filled in, and only those are kept.
        double values[4];
        bool color = false;
        const int count = nvemu::QueryCombinerState(s, pname, values, &color);
        all.insert(all.end(), values, values + count);
    }
    for (int stage = 0; stage < 8; ++stage) {
        for (GLenum portion : {GL_RGB, GL_ALPHA}) {
            // The variable enums are consecutive, so A to D can be walked by counting; E to G
            // belong to the final combiner alone.
            for (GLenum variable = GL_VARIABLE_A_NV; variable <= GL_VARIABLE_D_NV; ++variable) {
                for (GLenum pname : {GL_COMBINER_INPUT_NV, GL_COMBINER_MAPPING_NV,
                                     GL_COMBINER_COMPONENT_USAGE_NV}) {
                    GLint v = -1;
                    EXPECT_EQ(nvemu::GetCombinerInput(s, GL_COMBINER0_NV + stage, portion, variable,
                                                      pname, &v),
                              GLenum(GL_NO_ERROR));
                    all.push_back(v);
                }
            }
            // These parameter enums are consecutive too: the loop covers the two dot product
            // flags, the mux flag, scale, bias and the three output registers.
            for (GLenum pname = GL_COMBINER_AB_DOT_PRODUCT_NV; pname <= GL_COMBINER_SUM_OUTPUT_NV;
                 ++pname) {
                // A parameter that the query rejects would leave -1 in the list, and the
                // expectation below reports it.
                GLint v = -1;
                EXPECT_EQ(nvemu::GetCombinerOutput(s, GL_COMBINER0_NV + stage, portion, pname, &v),
                          GLenum(GL_NO_ERROR));
                all.push_back(v);
            }
        }
    }
    // The final combiner has seven variables and neither stages nor portions, so its part adds 7 *
    // 3 = 21 values.
    for (GLenum variable = GL_VARIABLE_A_NV; variable <= GL_VARIABLE_G_NV; ++variable) {
        for (GLenum pname :
             {GL_COMBINER_INPUT_NV, GL_COMBINER_MAPPING_NV, GL_COMBINER_COMPONENT_USAGE_NV}) {
            GLint v = -1;
            EXPECT_EQ(nvemu::GetFinalCombinerInput(s, variable, pname, &v), GLenum(GL_NO_ERROR));
            all.push_back(v);
        }
    }
    return all;
}

// Returns -1 when the query fails, because the error code is dropped and v keeps its starting
// value. No enum expected in these tests equals -1, so a failed query can't pass for a match.
GLint Input(const CombinerSettings& s, GLenum stage, GLenum portion, GLenum variable,
            GLenum pname) {
    GLint v = -1;
    nvemu::GetCombinerInput(s, stage, portion, variable, pname, &v);
    return v;
}

// Works as Input does, for the final combiner: -1 stands for a failed query.
GLint Final(const CombinerSettings& s, GLenum variable, GLenum pname) {
    GLint v = -1;
    nvemu::GetFinalCombinerInput(s, variable, pname, &v);
    return v;
}

TEST(CombinerState, InitialGeneralStagesMatchTheExtensionsTable) {
    // A default-constructed value is the initial state, so no setter may run before the checks.
    const CombinerSettings s;
    struct Row {
        GLenum variable, input, mapping;
    };
    // Together these rows pass the primary colour through: B is zero inverted, so A * B is primary
    // * 1, C * D is 0, and the sum goes to spare0. An inverted mapping on any other row would
    // change that result.
    const Row rows[] = {{GL_VARIABLE_A_NV, GL_PRIMARY_COLOR_NV, GL_UNSIGNED_IDENTITY_NV},
                        {GL_VARIABLE_B_NV, GL_ZERO, GL_UNSIGNED_INVERT_NV},
                        {GL_VARIABLE_C_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV},
                        {GL_VARIABLE_D_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV}};
    for (int stage = 0; stage < 8; ++stage) {
        for (GLenum portion : {GL_RGB, GL_ALPHA}) {
            for (const Row& row : rows) {
                const GLenum st = GL_COMBINER0_NV + stage;
                EXPECT_EQ(Input(s, st, portion, row.variable, GL_COMBINER_INPUT_NV),
                          GLint(row.input));
                EXPECT_EQ(Input(s, st, portion, row.variable, GL_COMBINER_MAPPING_NV),
                          GLint(row.mapping));
                // The usage follows the portion: RGB inputs read RGB and alpha inputs read alpha,
                // so it needs no column in the table.
                EXPECT_EQ(Input(s, st, portion, row.variable, GL_COMBINER_COMPONENT_USAGE_NV),
                          GLint(portion));
            }
            // Of the output registers only the sum is kept at first. The AB product goes to the
            // discard register, and GL_NONE as the scale leaves the sum as it is.
            GLint v = -1;
            nvemu::GetCombinerOutput(s, GL_COMBINER0_NV + stage, portion, GL_COMBINER_SUM_OUTPUT_NV,
                                     &v);
            EXPECT_EQ(v, GLint(GL_SPARE0_NV));
            nvemu::GetCombinerOutput(s, GL_COMBINER0_NV + stage, portion, GL_COMBINER_AB_OUTPUT_NV,
                                     &v);
            EXPECT_EQ(v, GLint(GL_DISCARD_NV));
            nvemu::GetCombinerOutput(s, GL_COMBINER0_NV + stage, portion, GL_COMBINER_SCALE_NV, &v);
            EXPECT_EQ(v, GLint(GL_NONE));
        }
    }
}

TEST(CombinerState, InitialFinalCombinerAppliesColorSumAndFog) {
    const CombinerSettings s;
    struct Row {
        GLenum variable, input, usage;
    };
    // Put into A * B + (1 - A) * C + D, these rows blend the colour sum with the fog colour by the
    // fog factor. At a factor of 0.75 the result is 0.75 * (spare0 + secondary) + 0.25 * fog, as D
    // is zero. Alpha is taken from spare0 through G.
    const Row rows[] = {{GL_VARIABLE_A_NV, GL_FOG, GL_ALPHA},
                        {GL_VARIABLE_B_NV, GL_SPARE0_PLUS_SECONDARY_COLOR_NV, GL_RGB},
                        {GL_VARIABLE_C_NV, GL_FOG, GL_RGB},
                        {GL_VARIABLE_D_NV, GL_ZERO, GL_RGB},
                        {GL_VARIABLE_E_NV, GL_ZERO, GL_RGB},
                        {GL_VARIABLE_F_NV, GL_ZERO, GL_RGB},
                        {GL_VARIABLE_G_NV, GL_SPARE0_NV, GL_ALPHA}};
    for (const Row& row : rows) {
        EXPECT_EQ(Final(s, row.variable, GL_COMBINER_INPUT_NV), GLint(row.input));
        EXPECT_EQ(Final(s, row.variable, GL_COMBINER_COMPONENT_USAGE_NV), GLint(row.usage));
        EXPECT_EQ(Final(s, row.variable, GL_COMBINER_MAPPING_NV), GLint(GL_UNSIGNED_IDENTITY_NV));
    }
    // QueryCombinerState returns the number of values it wrote, so the count is asserted before
    // v[0] is read. Otherwise v could be read uninitialised.
    double v[4];
    bool color;
    ASSERT_EQ(nvemu::QueryCombinerState(s, GL_NUM_GENERAL_COMBINERS_NV, v, &color), 1);
    EXPECT_EQ(v[0], 1);
    ASSERT_EQ(nvemu::QueryCombinerState(s, GL_MAX_GENERAL_COMBINERS_NV, v, &color), 1);
    EXPECT_EQ(v[0], 8);
    ASSERT_EQ(nvemu::QueryCombinerState(s, GL_COLOR_SUM_CLAMP_NV, v, &color), 1);
    EXPECT_EQ(v[0], 1);
}

// One table row: a call on the given settings and the error it should return. The table of valid
// calls uses the same type, with GL_NO_ERROR as the expected result.
struct BadCall {
    const char* what;
    std::function<GLenum(CombinerSettings&)> call;
    GLenum error;
};

// Passes the arguments straight on with kUnits texture units, so registers GL_TEXTURE0_ARB to
// GL_TEXTURE0_ARB + 3 exist and the next one doesn't.
GLenum In(CombinerSettings& s, GLenum stage, GLenum portion, GLenum variable, GLenum input,
          GLenum mapping, GLenum usage) {
    return nvemu::SetCombinerInput(s, kUnits, stage, portion, variable, input, mapping, usage);
}

// The stage comes last so that it can default to the first one; only the row about a bad stage
// passes it. The mux flag is fixed at GL_FALSE, so a test that needs it on has to call
// SetCombinerOutput itself.
GLenum Out(CombinerSettings& s, GLenum portion, GLenum ab, GLenum cd, GLenum sum, GLenum scale,
           GLenum bias, GLboolean abDot, GLboolean cdDot, GLenum stage = GL_COMBINER0_NV) {
    return nvemu::SetCombinerOutput(s, kUnits, stage, portion, ab, cd, sum, scale, bias, abDot,
                                    cdDot, GL_FALSE);
}

GLenum Fin(CombinerSettings& s, GLenum variable, GLenum input, GLenum mapping, GLenum usage) {
    return nvemu::SetFinalCombinerInput(s, kUnits, variable, input, mapping, usage);
}

// The value is repeated four times, so the array is long enough even when a colour is asked for.
// The vector argument tells the setter which form of the GL call is meant, and that decides
// whether a colour is accepted.
GLenum Param(CombinerSettings& s, GLenum pname, double value, bool vector) {
    const double values[4] = {value, value, value, value};
    return nvemu::SetCombinerParameter(s, pname, values, vector, false);
}

// The stage enums are consecutive, so C0 + 7 is the last of the eight stages and C0 + 8 is one
// past them.
const GLenum A = GL_VARIABLE_A_NV, G = GL_VARIABLE_G_NV, C0 = GL_COMBINER0_NV;
const GLenum UI = GL_UNSIGNED_IDENTITY_NV, DISCARD = GL_DISCARD_NV;

TEST(CombinerErrors, EachInvalidCallRaisesItsErrorAndChangesNothing) {
    // Each row breaks one rule and keeps its other arguments acceptable, so that the error
    // returned belongs to that rule. A row that broke two would depend on the order of the checks.
    const BadCall cases[] = {
        // Enumerants outside the accepted sets.
        {"stage past the last",
         [](auto& s) { return In(s, C0 + 8, GL_RGB, A, GL_ZERO, UI, GL_RGB); }, GL_INVALID_ENUM},
        {"portion", [](auto& s) { return In(s, C0, GL_BLUE, A, GL_ZERO, UI, GL_RGB); },
         GL_INVALID_ENUM},
        {"general variable E",
         [](auto& s) { return In(s, C0, GL_RGB, GL_VARIABLE_E_NV, GL_ZERO, UI, GL_RGB); },
         GL_INVALID_ENUM},
        {"input E_TIMES_F in a general stage",
         [](auto& s) { return In(s, C0, GL_RGB, A, GL_E_TIMES_F_NV, UI, GL_RGB); },
         GL_INVALID_ENUM},
        {"texture register past the units",
         [](auto& s) { return In(s, C0, GL_RGB, A, GL_TEXTURE0_ARB + kUnits, UI, GL_RGB); },
         GL_INVALID_ENUM},
        {"mapping", [](auto& s) { return In(s, C0, GL_RGB, A, GL_ZERO, GL_NONE, GL_RGB); },
         GL_INVALID_ENUM},
        {"component usage", [](auto& s) { return In(s, C0, GL_RGB, A, GL_ZERO, UI, GL_RED); },
         GL_INVALID_ENUM},
        // Combinations the extension forbids.
        {"alpha portion reading RGB",
         [](auto& s) { return In(s, C0, GL_ALPHA, A, GL_ZERO, UI, GL_RGB); }, GL_INVALID_OPERATION},
        {"RGB portion reading blue",
         [](auto& s) { return In(s, C0, GL_RGB, A, GL_ZERO, UI, GL_BLUE); }, GL_INVALID_OPERATION},
        {"fog alpha in a general stage",
         [](auto& s) { return In(s, C0, GL_RGB, A, GL_FOG, UI, GL_ALPHA); }, GL_INVALID_OPERATION},
        {"output to a read-only register",
         [](auto& s) {
             // Constant colours can be read as inputs but not written, so here the register counts
             // as an unknown enum rather than a forbidden combination.
             return Out(s, GL_RGB, GL_CONSTANT_COLOR0_NV, DISCARD, DISCARD, GL_NONE, GL_NONE, 0, 0);
         },
         GL_INVALID_ENUM},
        {"output to a missing texture unit",
         [](auto& s) {
             // Register 0 + 4 is the first one past the four units, the same bound that the input
             // row above tests.
             return Out(s, GL_RGB, GL_TEXTURE0_ARB + kUnits, DISCARD, DISCARD, GL_NONE, GL_NONE, 0,
                        0);
         },
         GL_INVALID_ENUM},
        {"output stage",
         [](auto& s) {
             return Out(s, GL_RGB, DISCARD, DISCARD, DISCARD, GL_NONE, GL_NONE, 0, 0, C0 + 8);
         },
         GL_INVALID_ENUM},
        {"scale",
         [](auto& s) {
             // Adding 100 gives a number outside the accepted scales.
             return Out(s, GL_RGB, DISCARD, DISCARD, DISCARD, GL_SCALE_BY_TWO_NV + 100, GL_NONE, 0,
                        0);
         },
         GL_INVALID_ENUM},
        {"bias",
         [](auto& s) {
             // A scale enum in the place of the bias: valid for one argument, yet not for its
             // neighbour.
             return Out(s, GL_RGB, DISCARD, DISCARD, DISCARD, GL_NONE, GL_SCALE_BY_TWO_NV, 0, 0);
         },
         GL_INVALID_ENUM},
        {"alpha AB dot product",
         [](auto& s) {
             // A dot product sums the red, green and blue products, so the single component of the
             // alpha portion has no use for it. This is reported as a bad value, not as a bad
             // operation.
             return Out(s, GL_ALPHA, DISCARD, DISCARD, GL_SPARE0_NV, GL_NONE, GL_NONE, 1, 0);
         },
         GL_INVALID_VALUE},
        {"alpha CD dot product",
         [](auto& s) {
             return Out(s, GL_ALPHA, DISCARD, DISCARD, GL_SPARE0_NV, GL_NONE, GL_NONE, 0, 1);
         },
         GL_INVALID_VALUE},
        {"bias with scale by one half",
         [](auto& s) {
             // Both enums are valid alone, and it is the pair that is refused. The same bias with
             // a scale of two is accepted in the table of valid calls.
             return Out(s, GL_RGB, DISCARD, DISCARD, GL_SPARE0_NV, GL_SCALE_BY_ONE_HALF_NV,
                        GL_BIAS_BY_NEGATIVE_ONE_HALF_NV, 0, 0);
         },
         GL_INVALID_OPERATION},
        {"bias with scale by four",
         [](auto& s) {
             return Out(s, GL_RGB, DISCARD, DISCARD, GL_SPARE0_NV, GL_SCALE_BY_FOUR_NV,
                        GL_BIAS_BY_NEGATIVE_ONE_HALF_NV, 0, 0);
         },
         GL_INVALID_OPERATION},
        {"AB and sum to one register",
         [](auto& s) {
             // Two results of one portion can't share a register, since one would overwrite the
             // other. The discard register is exempt, as several outputs may be dropped at once.
             // This row and the next two cover the three possible pairs.
             return Out(s, GL_RGB, GL_SPARE1_NV, DISCARD, GL_SPARE1_NV, GL_NONE, GL_NONE, 0, 0);
         },
         GL_INVALID_OPERATION},
        {"AB and CD to one register",
         [](auto& s) {
             return Out(s, GL_ALPHA, GL_TEXTURE1_ARB, GL_TEXTURE1_ARB, DISCARD, GL_NONE, GL_NONE, 0,
                        0);
         },
         GL_INVALID_OPERATION},
        {"CD and sum to one register",
         [](auto& s) {
             return Out(s, GL_RGB, DISCARD, GL_PRIMARY_COLOR_NV, GL_PRIMARY_COLOR_NV, GL_NONE,
                        GL_NONE, 0, 0);
         },
         GL_INVALID_OPERATION},
        // Final combiner.
        {"final variable", [](auto& s) { return Fin(s, G + 1, GL_ZERO, UI, GL_RGB); },
         GL_INVALID_ENUM},
        {"final input", [](auto& s) { return Fin(s, A, GL_DISCARD_NV, UI, GL_RGB); },
         GL_INVALID_ENUM},
        {"final mapping expand",
         [](auto& s) { return Fin(s, A, GL_ZERO, GL_EXPAND_NORMAL_NV, GL_RGB); }, GL_INVALID_ENUM},
        {"E reading E times F",
         [](auto& s) { return Fin(s, GL_VARIABLE_E_NV, GL_E_TIMES_F_NV, UI, GL_RGB); },
         GL_INVALID_OPERATION},
        {"F reading the colour sum",
         [](auto& s) {
             // The colour sum is an input for B, C and D. F is refused, as are E, G and A in the
             // rows around it for one or the other of the two computed inputs.
             return Fin(s, GL_VARIABLE_F_NV, GL_SPARE0_PLUS_SECONDARY_COLOR_NV, UI, GL_RGB);
         },
         GL_INVALID_OPERATION},
        {"G reading E times F", [](auto& s) { return Fin(s, G, GL_E_TIMES_F_NV, UI, GL_ALPHA); },
         GL_INVALID_OPERATION},
        {"A reading the colour sum",
         [](auto& s) { return Fin(s, A, GL_SPARE0_PLUS_SECONDARY_COLOR_NV, UI, GL_RGB); },
         GL_INVALID_OPERATION},
        {"G reading RGB", [](auto& s) { return Fin(s, G, GL_SPARE0_NV, UI, GL_RGB); },
         GL_INVALID_OPERATION},
        {"B reading blue",
         [](auto& s) { return Fin(s, GL_VARIABLE_B_NV, GL_SPARE0_NV, UI, GL_BLUE); },
         GL_INVALID_OPERATION},
        {"alpha of E times F",
         [](auto& s) { return Fin(s, GL_VARIABLE_B_NV, GL_E_TIMES_F_NV, UI, GL_ALPHA); },
         GL_INVALID_OPERATION},
        // Parameters.
        {"no general combiners",
         [](auto& s) { return Param(s, GL_NUM_GENERAL_COMBINERS_NV, 0, false); }, GL_INVALID_VALUE},
        {"nine general combiners",
         [](auto& s) { return Param(s, GL_NUM_GENERAL_COMBINERS_NV, 9, true); }, GL_INVALID_VALUE},
        {"constant colour through the scalar form",
         [](auto& s) { return Param(s, GL_CONSTANT_COLOR0_NV, 0.5, false); }, GL_INVALID_ENUM},
        {"unknown parameter",
         [](auto& s) { return Param(s, GL_MAX_GENERAL_COMBINERS_NV, 2, true); }, GL_INVALID_ENUM},
    };
    for (const BadCall& c : cases) {
        // Every case gets its own settings, so the rows don't depend on their order.
        CombinerSettings s;
        // Start from a state different from the initial one in every field the calls reach.
        ASSERT_EQ(Param(s, GL_NUM_GENERAL_COMBINERS_NV, 3, false), GLenum(GL_NO_ERROR));
        // 0.25 differs from the initial zero, so a failed call that reset the colour would be
        // noticed.
        ASSERT_EQ(Param(s, GL_CONSTANT_COLOR0_NV, 0.25, true), GLenum(GL_NO_ERROR));
        // Input, mapping and usage all move away from the initial primary colour, unsigned
        // identity and RGB. If they stayed there, a failed call that put the defaults back would
        // go unseen.
        ASSERT_EQ(In(s, C0, GL_RGB, A, GL_TEXTURE1_ARB, GL_EXPAND_NORMAL_NV, GL_ALPHA),
                  GLenum(GL_NO_ERROR));
        ASSERT_EQ(
            Out(s, GL_RGB, GL_SPARE1_NV, DISCARD, GL_SPARE0_NV, GL_SCALE_BY_TWO_NV, GL_NONE, 1, 0),
            GLenum(GL_NO_ERROR));
        // The final combiner is changed in the same way, through B, which starts as the unsigned
        // identity of the colour sum.
        ASSERT_EQ(Fin(s, GL_VARIABLE_B_NV, GL_E_TIMES_F_NV, GL_UNSIGNED_INVERT_NV, GL_RGB),
                  GLenum(GL_NO_ERROR));
        // The snapshot has to be taken after the set-up and before the call under test, or the
        // set-up itself would count as a change.
        const std::vector<double> before = Snapshot(s);
        EXPECT_EQ(c.call(s), c.error) << c.what;
        EXPECT_EQ(Snapshot(s), before) << c.what;
    }
}

TEST(CombinerErrors, BoundaryCallsThatAreValid) {
    // Several rows stand just inside a limit whose far side is in the error table: eight combiners
    // against nine, stage 7 against 8, and texture unit 3 against 4.
    const BadCall cases[] = {
        {"eight general combiners",
         [](auto& s) { return Param(s, GL_NUM_GENERAL_COMBINERS_NV, 8, true); }, GL_NO_ERROR},
        {"last stage", [](auto& s) { return In(s, C0 + 7, GL_ALPHA, A, GL_FOG, UI, GL_BLUE); },
         GL_NO_ERROR},
        {"last texture unit",
         [](auto& s) { return In(s, C0, GL_RGB, A, GL_TEXTURE0_ARB + kUnits - 1, UI, GL_RGB); },
         GL_NO_ERROR},
        {"fog colour in a general stage",
         [](auto& s) { return In(s, C0, GL_RGB, A, GL_FOG, UI, GL_RGB); }, GL_NO_ERROR},
        {"all outputs discarded",
         [](auto& s) { return Out(s, GL_RGB, DISCARD, DISCARD, DISCARD, GL_NONE, GL_NONE, 0, 0); },
         GL_NO_ERROR},
        {"bias with scale by two",
         [](auto& s) {
             // Scale by two is the one scaling that goes with the bias here, and both dot products
             // are allowed because the portion is RGB.
             return Out(s, GL_RGB, DISCARD, DISCARD, GL_SPARE0_NV, GL_SCALE_BY_TWO_NV,
                        GL_BIAS_BY_NEGATIVE_ONE_HALF_NV, 1, 1);
         },
         GL_NO_ERROR},
        {"G reading blue", [](auto& s) { return Fin(s, G, GL_TEXTURE0_ARB, UI, GL_BLUE); },
         GL_NO_ERROR},
        {"G reading fog alpha", [](auto& s) { return Fin(s, G, GL_FOG, UI, GL_ALPHA); },
         GL_NO_ERROR},
        {"D reading the colour sum",
         [](auto& s) {
             // D takes the colour sum that A and F are refused, and the inverted mapping, one of
             // the mappings open to the final combiner.
             return Fin(s, GL_VARIABLE_D_NV, GL_SPARE0_PLUS_SECONDARY_COLOR_NV,
                        GL_UNSIGNED_INVERT_NV, GL_RGB);
         },
         GL_NO_ERROR},
    };
    for (const BadCall& c : cases) {
        CombinerSettings s;
        // A row must differ from the initial state, or the check for a change fails. G reading the
        // alpha of spare0 would be valid, for example, but it is the initial setting and would
        // leave the two snapshots equal.
        const std::vector<double> before = Snapshot(s);
        EXPECT_EQ(c.call(s), c.error) << c.what;
        EXPECT_NE(Snapshot(s), before) << c.what << " changed nothing";
    }
}

TEST(CombinerState, ValidCallsAreQueriedBack) {
    CombinerSettings s;
    // The stage, portion and variable are picked away from the first of each, so that an index
    // that is ignored or swapped shows up in the queries.
    ASSERT_EQ(In(s, C0 + 5, GL_ALPHA, GL_VARIABLE_C_NV, GL_SECONDARY_COLOR_NV,
                 GL_HALF_BIAS_NEGATE_NV, GL_BLUE),
              GLenum(GL_NO_ERROR));
    EXPECT_EQ(Input(s, C0 + 5, GL_ALPHA, GL_VARIABLE_C_NV, GL_COMBINER_INPUT_NV),
              GLint(GL_SECONDARY_COLOR_NV));
    EXPECT_EQ(Input(s, C0 + 5, GL_ALPHA, GL_VARIABLE_C_NV, GL_COMBINER_MAPPING_NV),
              GLint(GL_HALF_BIAS_NEGATE_NV));
    EXPECT_EQ(Input(s, C0 + 5, GL_ALPHA, GL_VARIABLE_C_NV, GL_COMBINER_COMPONENT_USAGE_NV),
              GLint(GL_BLUE));
    // Its RGB portion and the neighbouring stages keep their values.
    EXPECT_EQ(Input(s, C0 + 5, GL_RGB, GL_VARIABLE_C_NV, GL_COMBINER_INPUT_NV), GLint(GL_ZERO));
    // Stage 4 sits just before the one that was set, and its C input should still be the initial
    // zero.
    EXPECT_EQ(Input(s, C0 + 4, GL_ALPHA, GL_VARIABLE_C_NV, GL_COMBINER_INPUT_NV), GLint(GL_ZERO));

    // Called directly because the Out wrapper can't turn the mux on. The dot product flags differ
    // from each other, as do the three registers, so mixing up two of them would give a wrong
    // answer below.
    ASSERT_EQ(nvemu::SetCombinerOutput(s, kUnits, C0 + 2, GL_RGB, GL_TEXTURE3_ARB, GL_SPARE1_NV,
                                       GL_DISCARD_NV, GL_SCALE_BY_ONE_HALF_NV, GL_NONE, GL_TRUE,
                                       GL_FALSE, GL_TRUE),
              GLenum(GL_NO_ERROR));
    // Flags are queried as 0 or 1 and the rest as the enums that were set, so one GLint column
    // holds them all.
    const struct {
        GLenum pname;
        GLint value;
    } outputs[] = {{GL_COMBINER_AB_OUTPUT_NV, GL_TEXTURE3_ARB},
                   {GL_COMBINER_CD_OUTPUT_NV, GL_SPARE1_NV},
                   {GL_COMBINER_SUM_OUTPUT_NV, GL_DISCARD_NV},
                   {GL_COMBINER_SCALE_NV, GL_SCALE_BY_ONE_HALF_NV},
                   {GL_COMBINER_BIAS_NV, GL_NONE},
                   {GL_COMBINER_AB_DOT_PRODUCT_NV, 1},
                   {GL_COMBINER_CD_DOT_PRODUCT_NV, 0},
                   {GL_COMBINER_MUX_SUM_NV, 1}};
    for (const auto& o : outputs) {
        // Set back to -1 for each parameter, so a value left over from the previous query can't
        // match by chance.
        GLint v = -1;
        ASSERT_EQ(nvemu::GetCombinerOutput(s, C0 + 2, GL_RGB, o.pname, &v), GLenum(GL_NO_ERROR));
        EXPECT_EQ(v, o.value) << std::hex << o.pname;
    }
    GLint v = -1;
    // From here on the queries are the ones refused: a parameter of the inputs asked of an output,
    // a stage past the last, a variable past G, and a parameter of the outputs asked of an input.
    EXPECT_EQ(nvemu::GetCombinerOutput(s, C0 + 2, GL_RGB, GL_COMBINER_INPUT_NV, &v),
              GLenum(GL_INVALID_ENUM));
    EXPECT_EQ(nvemu::GetCombinerInput(s, C0 + 8, GL_RGB, A, GL_COMBINER_INPUT_NV, &v),
              GLenum(GL_INVALID_ENUM));
    EXPECT_EQ(nvemu::GetFinalCombinerInput(s, GL_VARIABLE_G_NV + 1, GL_COMBINER_INPUT_NV, &v),
              GLenum(GL_INVALID_ENUM));
    EXPECT_EQ(nvemu::GetFinalCombinerInput(s, A, GL_COMBINER_SCALE_NV, &v),
              GLenum(GL_INVALID_ENUM));
}

TEST(CombinerState, ConstantColoursClampAndConvertIntegers) {
    // The components are doubles whatever the caller's type was; the integer flag tells the setter
    // to scale them down from the full GLint range.
    struct Case {
        double in[4];
        bool integer;
        float out[4];
    };
    // In the second row 2147483647 maps to 1 and 1073741823.5, half of it, to 0.5. The lowest
    // integer maps to about -1, which the clamp raises to 0, so conversion has to come before
    // clamping.
    const Case cases[] = {
        {{0.25, -0.5, 1.5, 1}, false, {0.25f, 0, 1, 1}},
        {{2147483647.0, 0, -2147483648.0, 1073741823.5}, true, {1, 0, 0, 0.5f}},
    };
    for (const Case& c : cases) {
        CombinerSettings s;
        ASSERT_EQ(nvemu::SetCombinerParameter(s, GL_CONSTANT_COLOR1_NV, c.in, true, c.integer),
                  GLenum(GL_NO_ERROR));
        double v[4];
        // Starts as false, so the check below passes only if the query marks the result as a
        // colour.
        bool color = false;
        ASSERT_EQ(nvemu::QueryCombinerState(s, GL_CONSTANT_COLOR1_NV, v, &color), 4);
        EXPECT_TRUE(color);
        for (int i = 0; i < 4; ++i) {
            // The small tolerance leaves room for rounding when an integer is scaled and stored as
            // a float.
            EXPECT_NEAR(v[i], c.out[i], 1e-6) << i;
        }
        // Constant 1 was set, so constant 0 must still read as zero; a mixed-up index would put
        // 0.25 or 1 here.
        ASSERT_EQ(nvemu::QueryCombinerState(s, GL_CONSTANT_COLOR0_NV, v, &color), 4);
        EXPECT_EQ(v[0], 0);
    }
}

} // namespace
