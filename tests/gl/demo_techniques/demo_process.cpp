/*
 * Brings the demo up at most once per process and keeps a copy of its decal, which doubles as the
 * success flag: callers test it for null, because a failed start ends here quietly.
 */
#include "demo_process.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "../demo_support/demo_directory_once.h"
#include "demo.h"
#include "window.h"
#include "log.h"

namespace {
// The window and its context go before the process does.
DemoDirectoryOnce* const once =
    AddDemoDirectoryOnce({"decal.tga", "vertex program.txt"}, DemoShutdown);
std::unique_ptr<Picture> decal;
} // namespace

void StartDemoOnce() {
    if (!once->Enter())
        return;
    // A failed assertion returns from this function only, and Enter refuses a second attempt, so
    // the decal stays null.
    ASSERT_TRUE(DemoInit());
    ASSERT_TRUE(GLInit());
    ASSERT_TRUE(NV_texture_shader_supported && EXT_texture3D_supported)
        << "every technique must be selectable here";
    sphereList = glGenLists(1);
    glNewList(sphereList, GL_COMPILE);
    glEndList();
    decal = std::make_unique<Picture>(Picture::ReadTga("decal.tga"));
}

const Picture* StartedDecal() {
    return decal.get();
}

std::string LogText() {
    std::ifstream in("Error Log.txt");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
