#pragma once

// The base of the fragment suites on the shared pbuffer context: a test runs only where the
// context offers the suite's extension and the suite's own set-up (Prepare) passed, and leaves
// the combiners off and as they were first, what the suite changes besides them put back
// (PutBack), and no error behind it.

#include <gtest/gtest.h>

#include "gl_combiner_calls.h"

#include "../../support/extension_list.h"

namespace fragment_gl {

class FragmentOnDriver : public ::testing::Test {
  protected:
    explicit FragmentOnDriver(const char* extension) : extension_(extension) {}

    void SetUp() override {
        context_ = Context::Shared();
        ASSERT_NE(context_, nullptr) << "no GLX context";
        ASSERT_TRUE(
            ExtensionListed(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), extension_))
            << extension_;
        Prepare();
        TakeError();
    }

    void TearDown() override {
        if (context_ == nullptr)
            return;
        glDisable(GL_REGISTER_COMBINERS_NV);
        PutBack();
        ResetCombiners(procs());
        EXPECT_EQ(TakeError(), GLenum(GL_NO_ERROR));
    }

    virtual void Prepare() {}
    virtual void PutBack() {}

    // On the active unit, every texture target the suites enable.
    static void DisableTextureTargets() {
        for (GLenum target : {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP})
            glDisable(target);
    }

    const Procs& procs() const { return context_->procs; }

    Context* context_ = nullptr;

  private:
    const char* extension_;
};

} // namespace fragment_gl
