#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

namespace nvemu {

constexpr int kMaxGeneralCombiners = 8;

struct CombinerInput {
    GLenum input;
    GLenum mapping;
    GLenum usage;
};

struct CombinerPortion {
    CombinerInput variable[4]; // A, B, C, D
    GLenum abOutput;
    GLenum cdOutput;
    GLenum sumOutput;
    GLenum scale;
    GLenum bias;
    bool abDotProduct;
    bool cdDotProduct;
    bool muxSum;
};

struct GeneralCombiner {
    CombinerPortion rgb;
    CombinerPortion alpha;
};

struct CombinerSettings {
    bool enabled = false;
    int numGeneralCombiners = 1;
    bool colorSumClamp = true;
    float constantColor[2][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    // GL_NV_register_combiners2: each general stage's own constant colours, read in place of
    // the global ones while GL_PER_STAGE_CONSTANTS_NV is on.
    bool perStageConstants = false;
    float stageConstantColor[kMaxGeneralCombiners][2][4] = {};
    GeneralCombiner general[kMaxGeneralCombiners];
    CombinerInput finalInput[7]; // A to G

    CombinerSettings();
};

// What glPopAttrib restores of `saved` for GL_ENABLE_BIT alone.
inline void RestoreEnables(CombinerSettings& settings, const CombinerSettings& saved) {
    settings.enabled = saved.enabled;
    settings.perStageConstants = saved.perStageConstants;
}

} // namespace nvemu
