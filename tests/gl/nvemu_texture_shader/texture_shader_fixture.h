#pragma once

// The texture shader suites' fixture on the shared pbuffer context: every unit's shader
// operation, environment and enables are put back after each test.

#include <gtest/gtest.h>

#include "../nvemu_combiners/gl_combiner_calls.h"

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

class TextureShaderOnDriver : public ::testing::Test {
  protected:
    void SetUp() override {
        context_ = fragment_gl::Context::Shared();
        ASSERT_NE(context_, nullptr) << "no GLX context";
        const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        ASSERT_NE(std::strstr(extensions, "GL_NV_texture_shader"), nullptr);
        fragment_gl::TakeError();
    }

    void TearDown() override {
        glDisable(GL_TEXTURE_SHADER_NV);
        glDisable(GL_REGISTER_COMBINERS_NV);
        for (int unit = 3; unit >= 0; --unit) {
            procs().ActiveTextureARB(GL_TEXTURE0 + unit);
            glTexEnvi(GL_TEXTURE_SHADER_NV, GL_SHADER_OPERATION_NV, GL_NONE);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            for (GLenum target :
                 {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP}) {
                glDisable(target);
            }
        }
        fragment_gl::ResetCombiners(procs());
        EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
    }

    const Procs& procs() const { return context_->procs; }

    void Operation(int unit, GLenum op) {
        procs().ActiveTextureARB(GL_TEXTURE0 + unit);
        glTexEnvi(GL_TEXTURE_SHADER_NV, GL_SHADER_OPERATION_NV, op);
        procs().ActiveTextureARB(GL_TEXTURE0);
    }

    Color Draw(const Color& primary, const Color* texcoords, int units) {
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        fragment_gl::DrawQuad(procs(), primary, {0, 0, 0, 0}, texcoords, units);
        return fragment_gl::ReadCentre();
    }

    fragment_gl::Context* context_ = nullptr;
};

} // namespace texture_shader_gl
