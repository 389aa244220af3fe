#pragma once

// Two contexts of one scene for a whole suite, a path of the layer on in one and switched off in
// the other by its knob (Scene::Create(shared, on) sets it around the context's creation), so
// that every case compares the two on the same lists.

#include "gl_fixture.h"

namespace nvemu_test {

template <typename Scene> struct SwitchedScenes {
    Scene on, off;

    void Create() {
        GlFixture::Shared& shared = GlFixture::Connection();
        if (shared.display == nullptr || shared.visual == nullptr)
            return;
        on.Create(shared, true);
        off.Create(shared, false);
    }

    void Destroy() {
        GlFixture::Shared& shared = GlFixture::Connection();
        if (shared.display == nullptr)
            return;
        glXMakeCurrent(shared.display, None, nullptr);
        for (Scene* scene : {&on, &off})
            if (scene->context != nullptr)
                glXDestroyContext(shared.display, scene->context);
    }

    // For each case's SetUp, under ASSERT_NO_FATAL_FAILURE.
    void AssertMade() const {
        ASSERT_NE(GlFixture::Connection().display, nullptr)
            << "no X display (run under scripts/with_xvfb.sh)";
        ASSERT_NE(on.context, nullptr);
        ASSERT_NE(off.context, nullptr);
    }
};

} // namespace nvemu_test
