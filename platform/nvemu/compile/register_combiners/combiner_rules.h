#pragma once

// The register combiner entry points on a state, free of GL: each returns the error the call
// raises, GL_NO_ERROR when it took effect. A call that raises an error changes nothing.
// `textureUnits` bounds the TEXTUREi_ARB register names.

#include "settings.h"

namespace nvemu {

// How many values glCombinerParameterfv/iv reads for `pname`: four for the constant colours.
int CombinerParameterCount(GLenum pname);

// `vectorForm`: glCombinerParameterfv/iv (four values for the colours); `integerForm`: the i/iv
// forms, whose colours convert as signed integers.
GLenum SetCombinerParameter(CombinerSettings& settings, GLenum pname, const double* values,
                            bool vectorForm, bool integerForm);

GLenum SetCombinerInput(CombinerSettings& settings, int textureUnits, GLenum stage, GLenum portion,
                        GLenum variable, GLenum input, GLenum mapping, GLenum componentUsage);

GLenum SetCombinerOutput(CombinerSettings& settings, int textureUnits, GLenum stage, GLenum portion,
                         GLenum abOutput, GLenum cdOutput, GLenum sumOutput, GLenum scale,
                         GLenum bias, GLboolean abDotProduct, GLboolean cdDotProduct,
                         GLboolean muxSum);

GLenum SetFinalCombinerInput(CombinerSettings& settings, int textureUnits, GLenum variable,
                             GLenum input, GLenum mapping, GLenum componentUsage);

GLenum GetCombinerInput(const CombinerSettings& settings, GLenum stage, GLenum portion,
                        GLenum variable, GLenum pname, GLint* value);

GLenum GetCombinerOutput(const CombinerSettings& settings, GLenum stage, GLenum portion,
                         GLenum pname, GLint* value);

GLenum GetFinalCombinerInput(const CombinerSettings& settings, GLenum variable, GLenum pname,
                             GLint* value);

// glCombinerStageParameterfvNV and glGetCombinerStageParameterfvNV (per-stage constant colours).
GLenum SetCombinerStageParameter(CombinerSettings& settings, GLenum stage, GLenum pname,
                                 const float* values);
GLenum GetCombinerStageParameter(const CombinerSettings& settings, GLenum stage, GLenum pname,
                                 float* values);

// glGet* of the combiner state: fills up to four values, returns their count, 0 when `pname`
// is not the combiners'. `color` tells the caller to convert as a colour.
int QueryCombinerState(const CombinerSettings& settings, GLenum pname, double* values, bool* color);

} // namespace nvemu
