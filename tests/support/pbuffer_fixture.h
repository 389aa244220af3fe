#pragma once

// A fixture for GL suites that want a fresh context for every test: a pbuffer context made
// current, drawing into an RGBA8 framebuffer object of the same size (the pixels, alpha
// included, are the framebuffer object's; the pbuffer is of the config the host releases
// cleanly, see glx_setup.h). The X connection is one for the
// process: closing it would unload the host's driver, whose allocations the leak checker could
// then no longer name. Include after <gtest/gtest.h> and the GL headers.

#include "colour_framebuffer.h"
#include "gl_proc.h"
#include "glx_setup.h"

template <int Size> class FreshPbufferContext : public ::testing::Test {
  protected:
    void SetUp() override {
        static Display* const display = OpenDisplayWithRetries();
        display_ = display;
        ASSERT_NE(display_, nullptr) << "no X display";
        ASSERT_TRUE(MakeCurrentPbufferContext(display_, 0, Size, Size, &pbuffer_, &context_));
        BindColourFramebuffer(Size, Size);
        Prepare();
    }

    // What a suite sets up on each fresh context, once the fixture's own set-up has passed.
    virtual void Prepare() {}

    void TearDown() override {
        if (display_ == nullptr)
            return;
        ReleasePbufferContext(display_, pbuffer_, context_);
    }

    // A second context of the same config sharing this one's lists, made current on the
    // pbuffer; null on failure.
    GLXContext MakeSharingContextCurrent() {
        GLXFBConfig config = ChoosePbufferConfig(display_, 0);
        if (config == nullptr)
            return nullptr;
        GLXContext sharing = glXCreateNewContext(display_, config, GLX_RGBA_TYPE, context_, True);
        if (sharing == nullptr || !glXMakeContextCurrent(display_, pbuffer_, pbuffer_, sharing))
            return nullptr;
        return sharing;
    }

    Display* display_ = nullptr;
    GLXPbuffer pbuffer_ = 0;
    GLXContext context_ = nullptr;
};
