// gtest before the X headers, whose macros (None) collide with its names.
#include <gtest/gtest.h>

#include "extensions.h"

#include "../../support/scratch_directory.h"
#include "glx_pbuffer_context.h"
#include "test_files.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

// The trailing comma makes each expansion one element of the initializer list, which is why the
// four entry point lists below stand side by side without separators.
#define POINTER_VALUE(type, name) reinterpret_cast<void*>(name),
// Copies the pointers' values at the time of the call, so it has to be called after the set-ups
// have run.
std::vector<void*> AllPointers() {
    return {ARB_MULTITEXTURE_ENTRY_POINTS(POINTER_VALUE) EXT_TEXTURE3D_ENTRY_POINTS(POINTER_VALUE)
                NV_REGISTER_COMBINERS_ENTRY_POINTS(POINTER_VALUE)
                    NV_VERTEX_PROGRAM_ENTRY_POINTS(POINTER_VALUE)};
}
#undef POINTER_VALUE

// Runs the six set-ups once, in the start-up order, in a fresh working directory, and keeps the
// log they wrote.
class SetUps : public testing::Test {
  protected:
    // gtest calls this once per suite, before its first test, so the tests share one set of
    // results through the static members. Without a context it returns early, and SetUp then fails
    // each test before its body can call an unfetched pointer.
    static void SetUpTestSuite() {
        ready = GlxPbufferContext::Shared();
        if (!ready)
            return;
        ScratchDirectory scratch("extension_setups");
        if (scratch.path.empty())
            return;
        results[0] = SetUpARB_multitexture();
        results[1] = SetUpEXT_texture3D();
        results[2] = SetUpEXT_texture_edge_clamp();
        results[3] = SetUpNV_register_combiners();
        results[4] = SetUpNV_texture_shader();
        results[5] = SetUpNV_vertex_program();
        // The log has a relative path, so it is read while scratch, the working directory's owner,
        // is still in scope.
        log = ReadFile("Error Log.txt");
    }

    void SetUp() override { ASSERT_TRUE(ready) << "needs an X display with GLX (DISPLAY)"; }

    static bool ready;
    static bool results[6];
    static std::string log;
};

bool SetUps::ready = false;
bool SetUps::results[6] = {};
std::string SetUps::log;

using AllOffered = SetUps;

// TEST_F takes the suite name from the alias, so this group can be selected apart from
// CombinersAndShaderHidden, which uses the same fixture but expects two of the set-ups to fail.
TEST_F(AllOffered, EverySetUpSucceedsAndFetchesEveryEntryPoint) {
    for (bool result : results)
        EXPECT_TRUE(result);
    EXPECT_EQ(log, "<-> ARB_multitexture supported!\n"
                   "<-> EXT_texture3D supported!\n"
                   "<-> EXT_texture_edge_clamp supported!\n"
                   "<-> NV_register_combiners supported!\n"
                   "<-> NV_texture_shader supported!\n"
                   "<-> NV_vertex_program supported!\n");
    const std::vector<void*> pointers = AllPointers();
    for (std::size_t i = 0; i < pointers.size(); ++i)
        EXPECT_NE(pointers[i], nullptr) << "entry point " << i;
}

TEST_F(AllOffered, FetchedEntryPointsWork) {
    // A program made, bound and loaded through the fetched pointers is one the driver knows.
    GLuint program = 0;
    glGenProgramsNV(1, &program);
    glBindProgramNV(GL_VERTEX_PROGRAM_NV, program);
    EXPECT_NE(program, 0u);
    // A generated name is only reserved. It becomes a program object once a program is loaded
    // under it, so the same query turns true after glLoadProgramNV.
    EXPECT_EQ(glIsProgramNV(program), GL_FALSE);
    const char text[] = "!!VP1.0\nMOV o[HPOS], v[OPOS];\nEND";
    // The length leaves out the string's terminating null, which is not part of the program text.
    glLoadProgramNV(GL_VERTEX_PROGRAM_NV, program, sizeof text - 1,
                    reinterpret_cast<const GLubyte*>(text));
    EXPECT_EQ(glIsProgramNV(program), GL_TRUE);
    // Unit 2 differs from the default unit 0, so reading it back shows that the call reached the
    // driver. Unit 0 is then restored for later users of the context.
    glActiveTextureARB(GL_TEXTURE2_ARB);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    EXPECT_EQ(active, GL_TEXTURE2_ARB);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glCombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, 2);
    GLint combiners = 0;
    glGetIntegerv(GL_NUM_GENERAL_COMBINERS_NV, &combiners);
    EXPECT_EQ(combiners, 2);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

using CombinersAndShaderHidden = SetUps;

// The fourth and fifth set-ups fail here while the sixth still succeeds, so one missing extension
// must not stop those after it.
TEST_F(CombinersAndShaderHidden, HiddenExtensionsAreUnsupportedAndFetchNothing) {
    EXPECT_TRUE(results[0]);
    EXPECT_TRUE(results[1]);
    EXPECT_TRUE(results[2]);
    EXPECT_FALSE(results[3]);
    EXPECT_FALSE(results[4]);
    EXPECT_TRUE(results[5]);
    EXPECT_EQ(log, "<-> ARB_multitexture supported!\n"
                   "<-> EXT_texture3D supported!\n"
                   "<-> EXT_texture_edge_clamp supported!\n"
                   "<!> NV_register_combiners unsupported!\n"
                   "<!> NV_texture_shader unsupported!\n"
                   "<-> NV_vertex_program supported!\n");
    EXPECT_FALSE(NV_register_combiners_supported);
    EXPECT_FALSE(NV_texture_shader_supported);
    // Samples three combiner pointers, which must stay null when the extension is hidden. The two
    // checks after them show that offered extensions still had theirs fetched.
    EXPECT_EQ(glCombinerParameterfvNV, nullptr);
    EXPECT_EQ(glCombinerInputNV, nullptr);
    EXPECT_EQ(glGetFinalCombinerInputParameterivNV, nullptr);
    EXPECT_NE(glActiveTextureARB, nullptr);
    EXPECT_NE(glVertexAttribs4ubvNV, nullptr);
}

} // namespace
