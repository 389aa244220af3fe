#pragma once

// The instruction cases of the unit suite, run through the layer on the host: each case's
// program loads c[1..] into R1.., computes R0 and writes it to o[TEX0], which GL feedback
// returns unclamped.

#include "gl_fixture.h"

#include "instruction_cases.h"

#include <string>
#include <vector>

namespace nvemu_test {

class InstructionFixture : public GlFixture, public ::testing::WithParamInterface<InstructionCase> {
  public:
    // `prologue` is the program's header and its loads of the case's `parameters` inputs.
    void ExpectTheFormula(const std::string& prologue, GLsizei parameters) {
        const InstructionCase& c = GetParam();
        std::string text = prologue + c.instruction + "\nMOV o[TEX0], R0;\nEND";
        GLuint id = LoadProgram(text);
        ASSERT_EQ(error, static_cast<GLenum>(GL_NO_ERROR)) << text;
        nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, id);
        nv.ProgramParameters4fvNV(GL_VERTEX_PROGRAM_NV, 1, parameters, &c.in[0][0]);
        glEnable(GL_VERTEX_PROGRAM_NV);
        std::vector<FeedbackVertex> vertices = FeedbackPoint();
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        ASSERT_EQ(vertices.size(), 1u);
        Vec4 expected = c.expected(c.in);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(Matches(vertices[0].texcoord[i], expected.v[i], c.tolerance))
                << c.name << " component " << i << ": " << vertices[0].texcoord[i] << " expected "
                << expected.v[i];
    }
};

inline std::string InstructionCaseName(const ::testing::TestParamInfo<InstructionCase>& info) {
    return CaseName(info.param.name);
}

} // namespace nvemu_test
