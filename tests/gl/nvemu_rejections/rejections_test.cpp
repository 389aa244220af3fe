// What the layer does when the host rejects a program it generated: the call goes on without a
// host error left for the application, and each distinct rejection is reported on stderr once,
// however often the same text is compiled again. The host here rejects what host_rejects.cpp
// breaks.

#include "gl_fixture.h"

#include <string>

namespace {

using namespace nvemu_test;

int Reports(const std::string& output) {
    int count = 0;
    for (std::size_t at = output.find("nvemu: the host rejected"); at != std::string::npos;
         at = output.find("nvemu: the host rejected", at + 1))
        ++count;
    return count;
}

class Rejections : public GlFixture {
  protected:
    // Draws one point with the vertex program mode on; the GL errors it raised, layer's first.
    GLenum DrawPoint() {
        glBegin(GL_POINTS);
        glVertex2f(0, 0);
        glEnd();
        GLenum first = glGetError();
        host = glGetError();
        return first;
    }
    GLenum host = GL_NO_ERROR;
};

TEST_F(Rejections, AProgramCompiledAgainIsReportedOnce) {
    const std::string text = "!!VP1.0\nMOV o[HPOS], c[95];\nEND";
    ::testing::internal::CaptureStderr();
    GLuint first = LoadProgram(text);
    EXPECT_EQ(error, static_cast<GLenum>(GL_NO_ERROR)) << "the host's error is not the caller's";
    glEnable(GL_VERTEX_PROGRAM_NV);
    nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, first);
    EXPECT_EQ(DrawPoint(), static_cast<GLenum>(GL_INVALID_OPERATION));
    EXPECT_EQ(host, static_cast<GLenum>(GL_NO_ERROR));
    // The same text again: a new program, then the same one reloaded.
    GLuint second = LoadProgram(text);
    nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, second);
    EXPECT_EQ(DrawPoint(), static_cast<GLenum>(GL_INVALID_OPERATION));
    nv.LoadProgramNV(GL_VERTEX_PROGRAM_NV, first, static_cast<GLsizei>(text.size()),
                     reinterpret_cast<const GLubyte*>(text.data()));
    std::string output = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Reports(output), 1) << output;
    EXPECT_NE(output.find("generated vertex program at "), std::string::npos) << output;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Rejections, ADifferentRejectedProgramIsReportedToo) {
    ::testing::internal::CaptureStderr();
    LoadProgram("!!VP1.0\nMOV o[HPOS], c[95];\nMOV o[COL0], v[OPOS];\nEND");
    LoadProgram("!!VP1.0\nADD o[HPOS], c[95], v[OPOS];\nEND");
    std::string output = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Reports(output), 2) << output;
}

TEST_F(Rejections, TheRasterPositionProgramIsReportedOnceNotAtEveryRasterPosition) {
    // With the program mode on and no valid program the layer compiles its own program that
    // leaves the raster position invalid; here the host rejects it at every try.
    glEnable(GL_VERTEX_PROGRAM_NV);
    nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, 0);
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 4; ++i)
        glRasterPos2f(0, 0);
    std::string output = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Reports(output), 1) << output;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
