#include "gl_fixture.h"

#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace {

using nvemu_test::GlFixture;

// The later revisions follow their base: hidden with it, and the third texture shader revision
// with the second.
class Companions : public ::testing::Test {
  public:
    void TearDown() override {
        GlFixture::Shared& shared = GlFixture::Connection();
        if (shared.display != nullptr) {
            // Released first, because GLX puts off destroying a context for as long as it is
            // current.
            glXMakeCurrent(shared.display, None, nullptr);
            for (GLXContext context : contexts_) {
                glXDestroyContext(shared.display, context);
            }
        }
        unsetenv("NVEMU_HIDE_EXTENSIONS");
    }

    // The extension string of a new context made with `hidden` as the knob.
    std::string ExtensionsHiding(const char* hidden) {
        GlFixture::Shared& shared = GlFixture::Connection();
        // ASSERT macros need a function returning void, so the failure is recorded here and the
        // early return is written out below.
        EXPECT_NE(shared.display, nullptr) << "no X display (run under scripts/with_xvfb.sh)";
        if (shared.display == nullptr) {
            return {};
        }
        // Must come before the context is created. The final 1 replaces the value left by an
        // earlier call in the same test.
        setenv("NVEMU_HIDE_EXTENSIONS", hidden, 1);
        GLXContext context = glXCreateContext(shared.display, shared.visual, nullptr, True);
        contexts_.push_back(context);
        EXPECT_TRUE(glXMakeCurrent(shared.display, shared.window, context));
        // The added spaces let Has find the first and last names too.
        return " " + std::string(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS))) + " ";
    }

    // Matches whole names: without the spaces, GL_NV_texture_shader would be found inside
    // GL_NV_texture_shader2.
    static bool Has(const std::string& list, const char* name) {
        return list.find(" " + std::string(name) + " ") != std::string::npos;
    }

    std::vector<GLXContext> contexts_;
};

TEST_F(Companions, FollowTheirBaseAndEachOther) {
    // Hiding works downwards only: without the second texture shader revision the third goes too,
    // but hiding the third leaves the second. The last row hides two names in one comma-separated
    // list.
    const struct {
        const char* hidden;
        bool vp11, rc2, ts2, ts3;
    } kCases[] = {
        {"", true, true, true, true},
        {"GL_NV_vertex_program", false, true, true, true},
        {"GL_NV_register_combiners", true, false, true, true},
        {"GL_NV_texture_shader", true, true, false, false},
        {"GL_NV_texture_shader2", true, true, false, false},
        {"GL_NV_texture_shader3", true, true, true, false},
        {"GL_NV_register_combiners2,GL_NV_vertex_program1_1", false, false, true, true},
    };
    for (const auto& c : kCases) {
        const std::string list = ExtensionsHiding(c.hidden);
        EXPECT_EQ(Has(list, "GL_NV_vertex_program1_1"), c.vp11) << c.hidden;
        EXPECT_EQ(Has(list, "GL_NV_register_combiners2"), c.rc2) << c.hidden;
        EXPECT_EQ(Has(list, "GL_NV_texture_shader2"), c.ts2) << c.hidden;
        EXPECT_EQ(Has(list, "GL_NV_texture_shader3"), c.ts3) << c.hidden;
        // A revision's entry points come with it.
        const bool stageProc = glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(
                                   "glCombinerStageParameterfvNV")) != nullptr;
        // Checked in one direction only, since glXGetProcAddressARB may return a pointer for a
        // function the context does not support.
        if (c.rc2) {
            EXPECT_TRUE(stageProc) << c.hidden;
        }
    }
}

// Where the host offers GL_NV_vertex_program itself (Mesa's override puts the name in its string
// here), the layer emulates neither it nor its 1.1 revision, which would mean taking over the
// host's own program objects, and still adds the fragment extensions. Mesa reads the override
// once per process, so this runs in a process of its own (as ctest runs each test) and is
// skipped where a context was made before.
TEST_F(Companions, AHostVertexProgramGetsNoRevisionFromTheLayer) {
    setenv("MESA_EXTENSION_OVERRIDE", "+GL_NV_vertex_program", 1);
    const std::string list = ExtensionsHiding("");
    unsetenv("MESA_EXTENSION_OVERRIDE");
    // The host's own string, from the host's library rather than through the layer.
    decltype(&glGetString) hostGetString = nullptr;
    for (const char* library : {"libOpenGL.so.0", "libGL.so.1"})
        if (void* host = dlopen(library, RTLD_LAZY | RTLD_NOLOAD); host && !hostGetString)
            hostGetString = reinterpret_cast<decltype(&glGetString)>(dlsym(host, "glGetString"));
    ASSERT_NE(hostGetString, nullptr);
    ASSERT_NE(hostGetString, &glGetString) << "the layer's glGetString, not the host's";
    const std::string hostList =
        " " + std::string(reinterpret_cast<const char*>(hostGetString(GL_EXTENSIONS))) + " ";
    if (!Has(hostList, "GL_NV_vertex_program")) {
        GTEST_SKIP() << "the host's extensions were fixed before the override was set";
    }
    EXPECT_EQ(list.find("GL_NV_vertex_program "), list.rfind("GL_NV_vertex_program "))
        << "named once, by the host";
    EXPECT_FALSE(Has(list, "GL_NV_vertex_program1_1"));
    EXPECT_TRUE(Has(list, "GL_NV_register_combiners2"));
    EXPECT_TRUE(Has(list, "GL_NV_texture_shader3"));
}

// Without the revisions their operations, modes and formats are the host's to refuse.
TEST_F(Companions, HiddenRevisionsLeaveTheirNamesUnknown) {
    // Only the current context matters here, so the returned string is dropped. The third texture
    // shader revision disappears with the second.
    ExtensionsHiding("GL_NV_texture_shader2,GL_NV_register_combiners2");
    while (glGetError() != GL_NO_ERROR) {
    }
    auto active = reinterpret_cast<PFNGLACTIVETEXTUREPROC>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glActiveTexture")));
    // Dot product operations use the results of earlier units, so the last of the four is
    // selected.
    active(GL_TEXTURE3);
    glTexEnvi(GL_TEXTURE_SHADER_NV, GL_SHADER_OPERATION_NV, GL_DOT_PRODUCT_TEXTURE_3D_NV);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_ENUM));
    glTexEnvi(GL_TEXTURE_SHADER_NV, GL_SHADER_OPERATION_NV, GL_DEPENDENT_HILO_TEXTURE_2D_NV);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_ENUM)) << "the third revision's";
    glTexEnvi(GL_TEXTURE_SHADER_NV, GL_RGBA_UNSIGNED_DOT_PRODUCT_MAPPING_NV,
              GL_FORCE_BLUE_TO_ONE_NV);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_ENUM));
    glEnable(GL_PER_STAGE_CONSTANTS_NV);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_ENUM)) << "the host's own answer";
    const float texel[2] = {0.5f, 0.5f};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_HILO8_NV, 1, 1, 0, GL_HILO_NV, GL_FLOAT, texel);
    EXPECT_NE(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "an 8-bit HILO image";
    // The same call as before except for the internal format, so its success shows that the 8-bit
    // format was what got refused.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_HILO16_NV, 1, 1, 0, GL_HILO_NV, GL_FLOAT, texel);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "the base's formats stay";
    active(GL_TEXTURE0);
}

} // namespace
