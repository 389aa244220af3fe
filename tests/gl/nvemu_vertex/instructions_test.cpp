#include "instruction_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace nvemu_test;

class Instructions : public InstructionFixture {};

// Each case runs in a vertex program that loads c[1..3] into R1..R3.
TEST_P(Instructions, FollowTheFormulas) {
    ExpectTheFormula("!!VP1.0\nMOV o[HPOS], v[OPOS];\nMOV R1, c[1];\nMOV R2, c[2];\nMOV R3, "
                     "c[3];\n",
                     3);
}

INSTANTIATE_TEST_SUITE_P(Host, Instructions, ::testing::ValuesIn(InstructionCases()),
                         InstructionCaseName);

// The register a relative read reaches from an address: c[i] holds (10i + 1 ... 10i + 4), c[0]
// the address itself (read 0), and an index outside the parameters reads zero (read -1).
struct RelativeRead {
    float address;
    int read;
};

class RelativeAddressing : public GlFixture {
  protected:
    // The bound program writes its relative read to o[TEX0]; A0.x comes from c[0].x.
    void ExpectReads(const std::vector<RelativeRead>& cases) {
        for (const RelativeRead& c : cases) {
            nv.ProgramParameter4fNV(GL_VERTEX_PROGRAM_NV, 0, c.address, 0, 0, 1);
            std::vector<FeedbackVertex> vertices = FeedbackPoint();
            ASSERT_EQ(vertices.size(), 1u);
            for (int j = 0; j < 4; ++j) {
                float expected = 0.0f;
                if (c.read == 0)
                    expected = j == 0 ? c.address : (j == 3 ? 1.0f : 0.0f);
                else if (c.read > 0)
                    expected = c.read * 10.0f + j + 1;
                EXPECT_EQ(vertices[0].texcoord[j], expected) << "A0 from " << c.address;
            }
        }
    }
};

TEST_F(RelativeAddressing, ReadsTheOffsetRegisterAndZeroOutsideTheParameters) {
    // A0.x = floor(c[0].x); the program reads c[A0.x + 2] and c[A0.x - 3].
    GLuint id = LoadProgram("!!VP1.0\nMOV o[HPOS], v[OPOS];\nARL A0.x, c[0].x;\n"
                            "MOV o[TEX0], c[A0.x + 2];\nMOV o[TEX1], c[A0.x - 3];\nEND");
    ASSERT_EQ(error, static_cast<GLenum>(GL_NO_ERROR));
    nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, id);
    for (int i = 1; i < 96; ++i)
        nv.ProgramParameter4fNV(GL_VERTEX_PROGRAM_NV, i, i * 10.0f + 1, i * 10.0f + 2,
                                i * 10.0f + 3, i * 10.0f + 4);
    glEnable(GL_VERTEX_PROGRAM_NV);
    ExpectReads(
        {{5.0f, 7}, {5.9f, 7}, {-1.5f, 0}, {-2.5f, -1}, {93.0f, 95}, {94.0f, -1}, {1.0e6f, -1}});
    // The texture coordinate of unit 1 is not fed back; its reading is checked through
    // pixels in the results test. Here a second program checks the negative offset.
    GLuint minus = LoadProgram("!!VP1.0\nMOV o[HPOS], v[OPOS];\nARL A0.x, c[0].x;\n"
                               "MOV o[TEX0], c[A0.x - 3];\nEND");
    nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, minus);
    ExpectReads({{10.0f, 7}, {3.0f, 0}, {2.0f, -1}, {98.0f, 95}, {99.0f, -1}});
}

} // namespace
