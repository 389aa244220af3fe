/*
 * Drives two copies of the combiner state from one list of settings: each call goes first to the
 * driver and then, with the same arguments, to a CPU-side mirror. Expected colours can then be
 * worked out from the mirror for the settings the driver draws with. The mirror follows only calls
 * made through GlCombiners. ResetCombiners talks to the driver alone, so a mirror that already
 * holds settings no longer matches the driver after it.
 */
#pragma once

// The table of combiner settings issued to the driver, mirrored on a CPU-side state for the
// expected results; and the driver's combiners put back to their initial state.

#include "fragment_gl_fixture.h"

#include "../../support/fragment_reference/combiner_cases.h"
#include "../../support/fragment_reference/combiner_mirror.h"

namespace fragment_gl {

class GlCombiners : public nvemu_test::CombinerCalls {
  public:
    // The entry points are held by reference, so the Procs passed in must outlive this object.
    GlCombiners(const Procs& procs, int units) : mirror(units), procs_(procs) {}

    void Input(int stage, GLenum portion, GLenum variable, GLenum input, GLenum mapping,
               GLenum usage) override {
        // Stages count from 0: the driver wants the enum, GL_COMBINER0_NV plus the index, while
        // the mirror takes the bare index.
        procs_.CombinerInputNV(GL_COMBINER0_NV + stage, portion, variable, input, mapping, usage);
        mirror.Input(stage, portion, variable, input, mapping, usage);
    }
    void Output(int stage, GLenum portion, GLenum ab, GLenum cd, GLenum sum, GLenum scale,
                GLenum bias, bool abDot, bool cdDot, bool mux) override {
        procs_.CombinerOutputNV(GL_COMBINER0_NV + stage, portion, ab, cd, sum, scale, bias, abDot,
                                cdDot, mux);
        mirror.Output(stage, portion, ab, cd, sum, scale, bias, abDot, cdDot, mux);
    }
    void Final(GLenum variable, GLenum input, GLenum mapping, GLenum usage) override {
        procs_.FinalCombinerInputNV(variable, input, mapping, usage);
        mirror.Final(variable, input, mapping, usage);
    }
    void Parameter(GLenum pname, const float* values) override {
        procs_.CombinerParameterfvNV(pname, values);
        mirror.Parameter(pname, values);
    }

    nvemu_test::CombinerMirror mirror;

  private:
    const Procs& procs_;
};

// Puts the driver's combiners back to their initial state.
inline void ResetCombiners(const Procs& procs) {
    const nvemu::CombinerSettings initial;
    for (int stage = 0; stage < nvemu::kMaxGeneralCombiners; ++stage) {
        const nvemu::GeneralCombiner& g = initial.general[stage];
        for (const nvemu::CombinerPortion* p : {&g.rgb, &g.alpha}) {
            // The address tells which half is being walked, so p must point into g itself and not
            // at a copy.
            const GLenum portion = p == &g.rgb ? GL_RGB : GL_ALPHA;
            for (int v = 0; v < 4; ++v) {
                procs.CombinerInputNV(GL_COMBINER0_NV + stage, portion, GL_VARIABLE_A_NV + v,
                                      p->variable[v].input, p->variable[v].mapping,
                                      p->variable[v].usage);
            }
            procs.CombinerOutputNV(GL_COMBINER0_NV + stage, portion, p->abOutput, p->cdOutput,
                                   p->sumOutput, p->scale, p->bias, p->abDotProduct,
                                   p->cdDotProduct, p->muxSum);
        }
    }
    // The final combiner has seven inputs, A to G, against four in a general stage; adding v
    // relies on the enums being consecutive.
    for (int v = 0; v < 7; ++v) {
        procs.FinalCombinerInputNV(GL_VARIABLE_A_NV + v, initial.finalInput[v].input,
                                   initial.finalInput[v].mapping, initial.finalInput[v].usage);
    }
    // These four settings are written out as literals, not read from the default-constructed
    // settings used above.
    const float zero[4] = {0, 0, 0, 0};
    procs.CombinerParameterfvNV(GL_CONSTANT_COLOR0_NV, zero);
    procs.CombinerParameterfvNV(GL_CONSTANT_COLOR1_NV, zero);
    procs.CombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, 1);
    procs.CombinerParameteriNV(GL_COLOR_SUM_CLAMP_NV, GL_TRUE);
}

} // namespace fragment_gl
