/*
 * Opens the shared window when once->Enter() returns true, and only then sets up multitexture and
 * 3D textures, because fetching GL entry points needs a current context; other calls return at
 * once.
 */
#include "demo_context.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../demo_support/demo_directory_once.h"
#include "extensions.h"
#include "log.h"
#include "window.h"

namespace {

DemoDirectoryOnce* const once = AddDemoDirectoryOnce({}, [] { window.Shutdown(); });

} // namespace

void EnsureDemoContext() {
    if (!once->Enter())
        return;
    ASSERT_TRUE(window.Init("Project Template", 640, 480, 32, 24, 8, 0));
    SetUpARB_multitexture();
    SetUpEXT_texture3D();
    ASSERT_TRUE(ARB_multitexture_supported);
}
