/*
 * Lets a case run once as plain state changes, so that the settings it leaves behind can be handed
 * to the CPU equations. The overrides share one settings record, and Note keeps the error each
 * call returns, so run the case first and look at firstError before relying on settings.
 */
#pragma once

// CombinerCalls applied to a CombinerSettings through the layer's state functions; each call
// must succeed.

#include "combiner_cases.h"

#include "compile/register_combiners/combiner_rules.h"

#include <string>

namespace nvemu_test {

class CombinerMirror : public CombinerCalls {
  public:
    explicit CombinerMirror(int textureUnits) : units_(textureUnits) {}

    void Input(int stage, GLenum portion, GLenum variable, GLenum input, GLenum mapping,
               GLenum usage) override {
        // A case counts stages from zero, while the state functions take the enum: stage 2 becomes
        // GL_COMBINER2_NV.
        Note(nvemu::SetCombinerInput(settings, units_, GL_COMBINER0_NV + stage, portion, variable,
                                     input, mapping, usage));
    }
    void Output(int stage, GLenum portion, GLenum ab, GLenum cd, GLenum sum, GLenum scale,
                GLenum bias, bool abDot, bool cdDot, bool mux) override {
        Note(nvemu::SetCombinerOutput(settings, units_, GL_COMBINER0_NV + stage, portion, ab, cd,
                                      sum, scale, bias, abDot, cdDot, mux));
    }
    void Final(GLenum variable, GLenum input, GLenum mapping, GLenum usage) override {
        Note(nvemu::SetFinalCombinerInput(settings, units_, variable, input, mapping, usage));
    }
    void Parameter(GLenum pname, const float* values) override {
        // A scalar parameter may point at a single float, so only values[0] is read unless the
        // name is one of the two constant colours.
        double v[4] = {values[0], 0, 0, 0};
        if (pname == GL_CONSTANT_COLOR0_NV || pname == GL_CONSTANT_COLOR1_NV) {
            for (int i = 1; i < 4; ++i) {
                v[i] = values[i];
            }
        }
        Note(nvemu::SetCombinerParameter(settings, pname, v, true, false));
    }

    nvemu::CombinerSettings settings;
    // The first call that raised an error, GL_NO_ERROR when none did.
    GLenum firstError = GL_NO_ERROR;

  private:
    void Note(GLenum error) {
        // The earliest error is kept because later ones may only follow from it; later calls are
        // still applied.
        if (firstError == GL_NO_ERROR) {
            firstError = error;
        }
    }
    int units_;
};

} // namespace nvemu_test
