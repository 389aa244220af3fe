/*
 * Builds the combiner state that a new CombinerSettings starts with. The initial setup passes the
 * primary colour through the general stage and leaves the secondary colour and fog to the final
 * combiner.
 */
#include "settings.h"

namespace nvemu {

namespace {

// `usage` is GL_RGB or GL_ALPHA to match the portion. B is zero inverted, which is 1, and C and D
// are zero, so A * B + C * D is the primary colour, written to GL_SPARE0_NV.
CombinerPortion InitialPortion(GLenum usage) {
    CombinerPortion portion{};
    portion.variable[0] = {GL_PRIMARY_COLOR_NV, GL_UNSIGNED_IDENTITY_NV, usage};
    portion.variable[1] = {GL_ZERO, GL_UNSIGNED_INVERT_NV, usage};
    portion.variable[2] = {GL_ZERO, GL_UNSIGNED_IDENTITY_NV, usage};
    portion.variable[3] = {GL_ZERO, GL_UNSIGNED_IDENTITY_NV, usage};
    portion.abOutput = GL_DISCARD_NV;
    portion.cdOutput = GL_DISCARD_NV;
    portion.sumOutput = GL_SPARE0_NV;
    portion.scale = GL_NONE;
    portion.bias = GL_NONE;
    portion.abDotProduct = false;
    portion.cdDotProduct = false;
    portion.muxSum = false;
    return portion;
}

} // namespace

CombinerSettings::CombinerSettings() {
    for (GeneralCombiner& stage : general) {
        stage.rgb = InitialPortion(GL_RGB);
        stage.alpha = InitialPortion(GL_ALPHA);
    }
    // With A as the fog factor, A * B + (1 - A) * C + D blends the summed colour with the fog
    // colour. G takes alpha from GL_SPARE0_NV.
    finalInput[0] = {GL_FOG, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA};
    finalInput[1] = {GL_SPARE0_PLUS_SECONDARY_COLOR_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB};
    finalInput[2] = {GL_FOG, GL_UNSIGNED_IDENTITY_NV, GL_RGB};
    finalInput[3] = {GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB};
    finalInput[4] = {GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB};
    finalInput[5] = {GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB};
    finalInput[6] = {GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA};
}

} // namespace nvemu
