#include "attenuation_modes.h"

#include "application_state.h"

namespace {

void GeneralInput(GLenum variable, GLenum input, GLenum mapping) {
    glCombinerInputNV(GL_COMBINER0_NV, GL_RGB, variable, input, mapping, GL_RGB);
}

void GeneralOutput(GLenum abOutput, GLenum cdOutput, GLenum sumOutput, GLboolean abDotProduct) {
    glCombinerOutputNV(GL_COMBINER0_NV, GL_RGB, abOutput, cdOutput, sumOutput, GL_NONE, GL_NONE,
                       abDotProduct, GL_FALSE, GL_FALSE);
}

void FinalInput(GLenum variable, GLenum input, GLenum mapping) {
    glFinalCombinerInputNV(variable, input, mapping, GL_RGB);
}

// E * F is the lit decal: the wall texture times the light colour.
void FinalDecalTimesColor() {
    FinalInput(GL_VARIABLE_E_NV, GL_TEXTURE0_ARB, GL_UNSIGNED_IDENTITY_NV);
    FinalInput(GL_VARIABLE_F_NV, GL_PRIMARY_COLOR_NV, GL_UNSIGNED_IDENTITY_NV);
}

// A * E * F + 0: three of the modes only differ in the factor that goes into A.
void FinalFactorTimesDecal(GLenum factor, GLenum mapping) {
    FinalDecalTimesColor();
    FinalInput(GL_VARIABLE_A_NV, factor, mapping);
    FinalInput(GL_VARIABLE_B_NV, GL_E_TIMES_F_NV, GL_UNSIGNED_IDENTITY_NV);
    FinalInput(GL_VARIABLE_C_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV);
    FinalInput(GL_VARIABLE_D_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV);
}

// The decal on unit 0, the factor of x and y on unit 1 and that of z on unit 2: the two modes
// that split the attenuation into a 2D and a 1D texture.
void BindDecalAndFactors(GLuint factorXY, GLuint factorZ) {
    glBindTexture(GL_TEXTURE_2D, decalTexture);
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glBindTexture(GL_TEXTURE_2D, factorXY);
    glActiveTextureARB(GL_TEXTURE2_ARB);
    glBindTexture(GL_TEXTURE_1D, factorZ);
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

} // namespace

void SetUpTextureAttenuation() {
    BindDecalAndFactors(attenuation2DTexture, attenuation1DTexture);

    glCombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, 1);
    // spare0 = (x^2 + y^2) * 1 + z^2 * 1
    GeneralInput(GL_VARIABLE_A_NV, GL_TEXTURE1_ARB, GL_UNSIGNED_IDENTITY_NV);
    GeneralInput(GL_VARIABLE_B_NV, GL_ZERO, GL_UNSIGNED_INVERT_NV);
    GeneralInput(GL_VARIABLE_C_NV, GL_TEXTURE2_ARB, GL_UNSIGNED_IDENTITY_NV);
    GeneralInput(GL_VARIABLE_D_NV, GL_ZERO, GL_UNSIGNED_INVERT_NV);
    GeneralOutput(GL_DISCARD_NV, GL_DISCARD_NV, GL_SPARE0_NV, GL_FALSE);

    // spare0 * 0 + (1 - spare0) * E * F
    FinalDecalTimesColor();
    FinalInput(GL_VARIABLE_A_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV);
    FinalInput(GL_VARIABLE_B_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV);
    FinalInput(GL_VARIABLE_C_NV, GL_E_TIMES_F_NV, GL_UNSIGNED_IDENTITY_NV);
    FinalInput(GL_VARIABLE_D_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV);
}

void SetUpPassThroughAttenuation() {
    glBindTexture(GL_TEXTURE_2D, decalTexture);
    glTexEnvi(GL_TEXTURE_SHADER_NV, GL_SHADER_OPERATION_NV, GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE1_ARB);
    // The coordinates themselves become the colour: no texture needed.
    glTexEnvi(GL_TEXTURE_SHADER_NV, GL_SHADER_OPERATION_NV, GL_PASS_THROUGH_NV);
    glActiveTextureARB(GL_TEXTURE0_ARB);

    glCombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, 1);
    // spare0 = (x, y, z) . (x, y, z)
    GeneralInput(GL_VARIABLE_A_NV, GL_TEXTURE1_ARB, GL_EXPAND_NORMAL_NV);
    GeneralInput(GL_VARIABLE_B_NV, GL_TEXTURE1_ARB, GL_EXPAND_NORMAL_NV);
    GeneralOutput(GL_SPARE0_NV, GL_DISCARD_NV, GL_DISCARD_NV, GL_TRUE);

    // (1 - spare0) * E * F
    FinalFactorTimesDecal(GL_SPARE0_NV, GL_UNSIGNED_INVERT_NV);
}

void SetUp3DTextureAttenuation() {
    glBindTexture(GL_TEXTURE_2D, decalTexture);
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glBindTexture(GL_TEXTURE_3D, attenuation3DTexture);
    glActiveTextureARB(GL_TEXTURE0_ARB);

    glCombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, 1);
    // The volume already holds the factor; the general combiner is left as it was, unread.

    // tex1 * E * F
    FinalFactorTimesDecal(GL_TEXTURE1_ARB, GL_UNSIGNED_IDENTITY_NV);
}

void SetUpGaussianTextureAttenuation() {
    BindDecalAndFactors(gaussian2DTexture, gaussian1DTexture);

    glCombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, 1);
    // spare0 = exp(-2.5 (x^2 + y^2)) * exp(-2.5 z^2)
    GeneralInput(GL_VARIABLE_A_NV, GL_TEXTURE1_ARB, GL_UNSIGNED_IDENTITY_NV);
    GeneralInput(GL_VARIABLE_B_NV, GL_TEXTURE2_ARB, GL_UNSIGNED_IDENTITY_NV);
    GeneralOutput(GL_SPARE0_NV, GL_DISCARD_NV, GL_DISCARD_NV, GL_FALSE);

    // spare0 * E * F
    FinalFactorTimesDecal(GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV);
}
