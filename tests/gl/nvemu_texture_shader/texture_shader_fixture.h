#pragma once

// The texture shader suites' fixture on the shared pbuffer context: every unit's shader
// operation, environment and enables are put back after each test.

#include <gtest/gtest.h>

#include "../nvemu_register_combiners/fragment_suite.h"

#include <cstring>
#include <string>

namespace texture_shader_gl {

using fragment_gl::Color;
using fragment_gl::Procs;

constexpr float kTolerance = 2.0f / 255.0f;

// On the active unit, a 2x2 texture whose texels tell where it was read: red, green / blue,
// white from the bottom row up; nearest, repeating, and replacing the fragment's colour.
inline void WhereReadTexture() {
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
}

inline void ExpectColor(const Color& got, const Color& want, const std::string& what) {
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(got[k], want[k], kTolerance) << what << ", component " << k;
    }
}

class TextureShaderOnDriver : public fragment_gl::FragmentOnDriver {
  protected:
    TextureShaderOnDriver() : FragmentOnDriver("GL_NV_texture_shader") {}

    void PutBack() override {
        glDisable(GL_TEXTURE_SHADER_NV);
        for (int unit = 3; unit >= 0; --unit) {
            procs().ActiveTextureARB(GL_TEXTURE0 + unit);
            glTexEnvi(GL_TEXTURE_SHADER_NV, GL_SHADER_OPERATION_NV, GL_NONE);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            DisableTextureTargets();
        }
    }

    // One texture shader parameter of `unit`; unit 0 is left active.
    void ShaderParameter(int unit, GLenum pname, GLint value) {
        procs().ActiveTextureARB(GL_TEXTURE0 + unit);
        glTexEnvi(GL_TEXTURE_SHADER_NV, pname, value);
        procs().ActiveTextureARB(GL_TEXTURE0);
    }

    void Operation(int unit, GLenum op) {
        ShaderParameter(unit, GL_SHADER_OPERATION_NV, static_cast<GLint>(op));
    }

    // On `unit`, the where-read texture, read by the unit's operation at what unit 0 gives.
    void WhereReadAfterUnitZero(int unit) {
        procs().ActiveTextureARB(GL_TEXTURE0 + unit);
        WhereReadTexture();
        procs().ActiveTextureARB(GL_TEXTURE0);
        ShaderParameter(unit, GL_PREVIOUS_TEXTURE_INPUT_NV, GL_TEXTURE0_ARB);
    }

    Color Draw(const Color& primary, const Color* texcoords, int units) {
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        fragment_gl::DrawQuad(procs(), primary, {0, 0, 0, 0}, texcoords, units);
        return fragment_gl::ReadCentre();
    }
};

} // namespace texture_shader_gl
