// Where ARB programs meet NV ones: each point of ARB_vertex_program's interactions with
// NV_vertex_program, and an application's own fragment program beside the emulated stages.

#include "arb_fixture.h"
#include "../../support/nv_procs.h"

#include <cstring>

namespace {

using namespace nvemu_test;

// Sets state through one extension's calls and reads it back through the other's, or through the
// host's own entry points, then draws to see which program really ran. The two texts here colour
// the quad from different registers, 6 for the NV program and 5 for the ARB one, so the centre
// pixel names the program as well as the value it read. Each test starts from the state the
// fixture prepares, and most finish by checking that no GL error is left.
const std::string kNvColourFromC6 = "!!VP1.0\nMOV o[HPOS], v[OPOS];\nMOV o[COL0], c[6];\nEND";
const std::string kArbColourFromEnv5 = "!!ARBvp1.0\nMOV result.position, vertex.position;\n"
                                       "MOV result.color, program.env[5];\nEND";

class Interplay : public ArbFixture {};

TEST_F(Interplay, OneEnableForBothModelsAndTheHost) {
    // Asked past the layer, so the answer is the state the driver holds and not one the layer
    // keeps for itself.
    auto hostIsEnabled = HostGl<GLboolean (*)(GLenum)>("glIsEnabled");
    ASSERT_NE(hostIsEnabled, nullptr);
    glEnable(GL_VERTEX_PROGRAM_ARB);
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_PROGRAM_NV));
    EXPECT_TRUE(hostIsEnabled(GL_VERTEX_PROGRAM_ARB)) << "the host's enable is the same one";
    // Switched on by the ARB name and off by the NV one, so two separate flags would leave the ARB
    // query true.
    glDisable(GL_VERTEX_PROGRAM_NV);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
    EXPECT_FALSE(hostIsEnabled(GL_VERTEX_PROGRAM_ARB));
    // One mode is set by its NV name and the other by its ARB name, then each is queried by the
    // opposite name.
    glEnable(GL_VERTEX_PROGRAM_POINT_SIZE_NV);
    glEnable(GL_VERTEX_PROGRAM_TWO_SIDE_ARB);
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_PROGRAM_POINT_SIZE_ARB));
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_PROGRAM_TWO_SIDE_NV));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Interplay, ErrorPositionIsTheLastLoadsOfEitherKind) {
    const std::string badArb = "!!ARBvp1.0\nMOV result.position, nonsense;\nEND";
    LoadArbProgram(badArb);
    EXPECT_EQ(error, static_cast<GLenum>(GL_INVALID_OPERATION));
    // GL reports -1 when a load had no error, so -2 can only mean that the query wrote nothing.
    GLint arbPosition = -2, nvPosition = -2;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &arbPosition);
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_NV, &nvPosition);
    EXPECT_GT(arbPosition, 0);
    EXPECT_EQ(nvPosition, arbPosition);
    // A vertex program has 16 attributes, so v[99] is out of range and the load fails inside the
    // text.
    LoadProgram("!!VP1.0\nMOV o[HPOS], v[99];\nEND");
    EXPECT_EQ(error, static_cast<GLenum>(GL_INVALID_OPERATION));
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &arbPosition);
    EXPECT_EQ(arbPosition, position) << "the NV load's position";
    // Without this, the equality above would also hold if both positions were -1, the value for no
    // error.
    EXPECT_GT(position, 0);
}

TEST_F(Interplay, ProgramParametersAreTheEnvironmentParameters) {
    // Register 5 becomes green (0, 1, 0, 1) by the NV call and register 6 magenta (1, 0, 1, 1) by
    // the ARB call; the draws below use the same two values.
    nv.ProgramParameter4fNV(GL_VERTEX_PROGRAM_NV, 5, 0, 1, 0, 1);
    arb.ProgramEnvParameter4fARB(GL_VERTEX_PROGRAM_ARB, 6, 1, 0, 1, 1);
    float v[4] = {};
    arb.GetProgramEnvParameterfvARB(GL_VERTEX_PROGRAM_ARB, 5, v);
    EXPECT_EQ(v[1], 1.0f);
    nv.GetProgramParameterfvNV(GL_VERTEX_PROGRAM_NV, 6, GL_PROGRAM_PARAMETER_NV, v);
    // The previous read left 0 in v[2], so a 1 here was written by this query.
    EXPECT_EQ(v[2], 1.0f);
    // A state program's writes reach ARB programs too.
    GLuint state = LoadProgram("!!VSP1.0\nMOV c[20], v[0];\nEND", GL_VERTEX_STATE_PROGRAM_NV);
    const float input[4] = {7, 8, 9, 10};
    // The input array arrives as v[0] and the program copies it to c[20], so the fourth component
    // read back is 10.
    nv.ExecuteProgramNV(GL_VERTEX_STATE_PROGRAM_NV, state, input);
    arb.GetProgramEnvParameterfvARB(GL_VERTEX_PROGRAM_ARB, 20, v);
    EXPECT_EQ(v[3], 10.0f);

    glEnable(GL_VERTEX_PROGRAM_ARB);
    LoadArbProgram(kArbColourFromEnv5);
    ASSERT_EQ(error, static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(DrawQuad(), Rgba(0, 255, 0, 255)) << "an ARB program reads what NV set";
    GLuint nvProgram = LoadProgram(kNvColourFromC6);
    nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, nvProgram);
    // The magenta set by the ARB call as environment parameter 6 comes out of the NV program's
    // c[6].
    EXPECT_EQ(DrawQuad(), Rgba(255, 0, 255, 255)) << "an NV program reads what ARB set";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Interplay, GenericAttributesAreShared) {
    arb.VertexAttrib4fARB(1, 1, 2, 3, 4);
    float v[4] = {};
    nv.GetVertexAttribfvNV(1, GL_CURRENT_ATTRIB_NV, v);
    EXPECT_EQ(v[3], 4.0f);
    nv.VertexAttrib4fNV(6, 5, 6, 7, 8);
    arb.GetVertexAttribfvARB(6, GL_CURRENT_VERTEX_ATTRIB_ARB, v);
    EXPECT_EQ(v[0], 5.0f);
    // The conventional attributes alias by the NV rules.
    nv.VertexAttrib4fNV(3, 0.25f, 0.5f, 0.75f, 1);
    // NV attribute 3 is the primary colour, so the current colour's green is the 0.5 just given.
    glGetFloatv(GL_CURRENT_COLOR, v);
    EXPECT_EQ(v[1], 0.5f);

    const float data[8] = {};
    // The stride of 12 is three floats of 4 bytes. Nothing is drawn from the arrays in this test;
    // only their description and address are compared.
    arb.VertexAttribPointerARB(1, 3, GL_FLOAT, GL_FALSE, 12, data);
    const AttribArrayState array = AttribArray(1);
    EXPECT_EQ(array.size, 3);
    EXPECT_EQ(array.stride, 12);
    EXPECT_EQ(array.type, GL_FLOAT);
    EXPECT_EQ(array.pointer, data);
    const unsigned char bytes[16] = {};
    // The NV call has no parameter for normalising, so the flag the ARB query reports has to
    // follow from the type.
    nv.VertexAttribPointerNV(6, 4, GL_UNSIGNED_BYTE, 0, bytes);
    GLint size = 0, normalized = 0;
    GLvoid* pointer = nullptr;
    arb.GetVertexAttribivARB(6, GL_VERTEX_ATTRIB_ARRAY_SIZE_ARB, &size);
    arb.GetVertexAttribivARB(6, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED_ARB, &normalized);
    arb.GetVertexAttribPointervARB(6, GL_VERTEX_ATTRIB_ARRAY_POINTER_ARB, &pointer);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(normalized, GL_TRUE) << "NV's unsigned bytes are normalised";
    EXPECT_EQ(pointer, bytes);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Interplay, TrackingMatricesAreTheProgramMatrices) {
    // GL stores matrices by column, so the rows are (2, 0, 0, 5), (0, 3, 0, 6), (0, 0, 4, 7) and
    // (0, 0, 0, 1).
    const float m[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1};
    glMatrixMode(GL_MATRIX1_NV);
    glLoadMatrixf(m);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, static_cast<GLint>(GL_MATRIX1_NV));
    // The NV and ARB matrix names have different enum values, so the mode query can show which was
    // given last. The matrix read next was loaded under the NV name.
    glMatrixMode(GL_MATRIX1_ARB);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, static_cast<GLint>(GL_MATRIX1_ARB)) << "each name is answered as given";
    float current[16] = {};
    glGetFloatv(GL_CURRENT_MATRIX_ARB, current);
    EXPECT_EQ(std::memcmp(current, m, sizeof m), 0);
    // A stack starts at depth 1, so one push makes 2; the pop puts it back before the matrix is
    // tracked.
    glPushMatrix();
    GLint depth = 0;
    glGetIntegerv(GL_CURRENT_MATRIX_STACK_DEPTH_NV, &depth);
    EXPECT_EQ(depth, 2);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    // Tracking at address 8 fills c[8] to c[11] with the rows of the matrix, untransformed because
    // of GL_IDENTITY_NV.
    nv.TrackMatrixNV(GL_VERTEX_PROGRAM_NV, 8, GL_MATRIX1_NV, GL_IDENTITY_NV);
    float row[4] = {};
    nv.GetProgramParameterfvNV(GL_VERTEX_PROGRAM_NV, 8, GL_PROGRAM_PARAMETER_NV, row);
    EXPECT_EQ(row[0], 2.0f);
    // The 5 tells a row from a column: the first column is (2, 0, 0, 0).
    EXPECT_EQ(row[3], 5.0f);
    GLint matrices = 0, programMatrices = 0;
    glGetIntegerv(GL_MAX_TRACK_MATRICES_NV, &matrices);
    glGetIntegerv(GL_MAX_PROGRAM_MATRICES_ARB, &programMatrices);
    EXPECT_EQ(matrices, programMatrices);

    // An ARB program reads the same matrix; tracked registers are its environment parameters.
    glEnable(GL_VERTEX_PROGRAM_ARB);
    LoadArbProgram("!!ARBvp1.0\nMOV result.position, vertex.position;\n"
                   "MUL result.color, {0.1, 0.1, 0.1, 1}, program.env[8];\nEND");
    ASSERT_EQ(error, static_cast<GLenum>(GL_NO_ERROR));
    // Red is 0.1 * 2 = 0.2, which is 51 of 255. The factor 0.1 keeps it from clamping at 1, while
    // alpha, 1 * 5, does clamp to 255.
    EXPECT_EQ(DrawQuad(), Rgba(51, 0, 0, 255));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Interplay, ProgramObjectsAnswerBothQueries) {
    GLuint nvProgram = LoadProgram(kNvColourFromC6);
    EXPECT_TRUE(arb.IsProgramARB(nvProgram));
    // The ARB queries take a target and answer for the program bound there, so the NV program has
    // to be bound first.
    arb.BindProgramARB(GL_VERTEX_PROGRAM_ARB, nvProgram);
    GLint length = 0, format = 0, binding = 0;
    arb.GetProgramivARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_LENGTH_ARB, &length);
    arb.GetProgramivARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_FORMAT_ARB, &format);
    arb.GetProgramivARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &binding);
    EXPECT_EQ(length, static_cast<GLint>(kNvColourFromC6.size()));
    EXPECT_EQ(format, GL_PROGRAM_FORMAT_ASCII_ARB);
    EXPECT_EQ(binding, static_cast<GLint>(nvProgram));
    // Filled with 'x' and sized to the text exactly: GL writes no terminator, and a byte it left
    // out would show.
    std::string text(kNvColourFromC6.size(), 'x');
    arb.GetProgramStringARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_STRING_ARB, &text[0]);
    EXPECT_EQ(text, kNvColourFromC6);

    GLuint arbProgram = LoadArbProgram(kArbColourFromEnv5);
    EXPECT_TRUE(nv.IsProgramNV(arbProgram));
    GLint target = 0, resident = 0;
    // The NV queries take the program's name, so they do not depend on what is bound.
    nv.GetProgramivNV(arbProgram, GL_PROGRAM_TARGET_NV, &target);
    nv.GetProgramivNV(arbProgram, GL_PROGRAM_LENGTH_NV, &length);
    nv.GetProgramivNV(arbProgram, GL_PROGRAM_RESIDENT_NV, &resident);
    EXPECT_EQ(target, static_cast<GLint>(GL_VERTEX_PROGRAM_ARB));
    EXPECT_EQ(length, static_cast<GLint>(kArbColourFromEnv5.size()));
    EXPECT_EQ(resident, GL_TRUE);
    text.assign(kArbColourFromEnv5.size(), 'x');
    nv.GetProgramStringNV(arbProgram, GL_PROGRAM_STRING_NV, reinterpret_cast<GLubyte*>(&text[0]));
    EXPECT_EQ(text, kArbColourFromEnv5);
    GLuint both[2] = {nvProgram, arbProgram};
    GLboolean residences[2] = {};
    EXPECT_EQ(nv.AreProgramsResidentNV(2, both, residences), GL_TRUE);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Interplay, OneNameSpaceAndOneBinding) {
    GLuint nvNames[4], arbNames[4];
    nv.GenProgramsNV(4, nvNames);
    arb.GenProgramsARB(4, arbNames);
    // Neither program set has been loaded yet, so this checks that merely generated names are
    // already reserved for both calls.
    for (GLuint a : nvNames)
        for (GLuint b : arbNames)
            EXPECT_NE(a, b);
    // A name loaded without being generated is taken in both.
    const GLuint chosen = 200;
    nv.LoadProgramNV(GL_VERTEX_PROGRAM_NV, chosen, static_cast<GLsizei>(kNvColourFromC6.size()),
                     reinterpret_cast<const GLubyte*>(kNvColourFromC6.data()));
    // Names given out upwards from small numbers would run past 200 within 300 more, so a name
    // taken only by loading must be skipped.
    GLuint more[300];
    arb.GenProgramsARB(300, more);
    for (GLuint name : more)
        ASSERT_NE(name, chosen);

    // Blue in register 5 and yellow in register 6: from here a blue pixel means the ARB text ran
    // and a yellow one the NV text.
    nv.ProgramParameter4fNV(GL_VERTEX_PROGRAM_NV, 5, 0, 0, 1, 1);
    nv.ProgramParameter4fNV(GL_VERTEX_PROGRAM_NV, 6, 1, 1, 0, 1);
    glEnable(GL_VERTEX_PROGRAM_NV);
    GLuint arbProgram = LoadArbProgram(kArbColourFromEnv5);
    // LoadArbProgram left its own program bound, so the yellow pixel depends on this call
    // replacing it.
    arb.BindProgramARB(GL_VERTEX_PROGRAM_ARB, chosen);
    EXPECT_EQ(DrawQuad(), Rgba(255, 255, 0, 255)) << "the NV program bound by the ARB call";
    nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, arbProgram);
    EXPECT_EQ(DrawQuad(), Rgba(0, 0, 255, 255)) << "the ARB program bound by the NV call";
    GLint binding = 0;
    glGetIntegerv(GL_VERTEX_PROGRAM_BINDING_NV, &binding);
    EXPECT_EQ(binding, static_cast<GLint>(arbProgram));

    // glProgramStringARB takes NV text, and ARB text replaces an NV program.
    GLuint later = 0;
    arb.GenProgramsARB(1, &later);
    arb.BindProgramARB(GL_VERTEX_PROGRAM_ARB, later);
    arb.ProgramStringARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB,
                         static_cast<GLsizei>(kNvColourFromC6.size()), kNvColourFromC6.data());
    GLint target = 0;
    nv.GetProgramivNV(later, GL_PROGRAM_TARGET_NV, &target);
    EXPECT_EQ(target, static_cast<GLint>(GL_VERTEX_PROGRAM_NV));
    // The NV and ARB vertex targets have the same enum value, so it is the colour that tells which
    // text the object holds.
    EXPECT_EQ(DrawQuad(), Rgba(255, 255, 0, 255));
    arb.ProgramStringARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB,
                         static_cast<GLsizei>(kArbColourFromEnv5.size()),
                         kArbColourFromEnv5.data());
    nv.GetProgramivNV(later, GL_PROGRAM_TARGET_NV, &target);
    EXPECT_EQ(target, static_cast<GLint>(GL_VERTEX_PROGRAM_ARB));
    // The same name stayed bound throughout; only its text was replaced, and the pixel goes from
    // yellow to blue.
    EXPECT_EQ(DrawQuad(), Rgba(0, 0, 255, 255));

    // Deleting by either call deletes the one object; a fragment program's name is no vertex
    // program's.
    arb.DeleteProgramsARB(1, &chosen);
    EXPECT_FALSE(nv.IsProgramNV(chosen));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLuint fragment =
        LoadArbProgram("!!ARBfp1.0\nMOV result.color, {1, 0, 0, 1};\nEND", GL_FRAGMENT_PROGRAM_ARB);
    ASSERT_EQ(error, static_cast<GLenum>(GL_NO_ERROR));
    // A program keeps the target it was first loaded for, so a fragment program cannot be bound as
    // a vertex program.
    nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, fragment);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_OPERATION));
}

TEST_F(Interplay, ArbProgramsRunWithTheirOwnStateBindingsAndLocals) {
    glEnable(GL_VERTEX_PROGRAM_ARB);
    LoadArbProgram("!!ARBvp1.0\nMOV result.position, vertex.position;\n"
                   "ADD result.color, program.local[0], state.material.front.diffuse;\nEND");
    ASSERT_EQ(error, static_cast<GLenum>(GL_NO_ERROR));
    const float diffuse[4] = {0, 0, 0.5f, 1};
    glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    arb.ProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 0, 0.5f, 0, 0, 0);
    // Local (0.5, 0, 0, 0) plus diffuse (0, 0, 0.5, 1) is (0.5, 0, 0.5, 1), and a half comes out
    // as 128.
    EXPECT_EQ(DrawQuad(), Rgba(128, 0, 128, 255));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Drawing an NV program in between leaves the ARB program's binding for its own calls.
    GLuint nvProgram = LoadProgram(kNvColourFromC6);
    // Read before the NV bind, which replaces the binding that both kinds of program share.
    GLint arbBinding = 0;
    arb.GetProgramivARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &arbBinding);
    nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, nvProgram);
    DrawQuad();
    // Local parameters go to the bound program, so the ARB one must be back before the next call.
    // Its new local gives (0, 0.5, 0.5, 1).
    arb.BindProgramARB(GL_VERTEX_PROGRAM_ARB, static_cast<GLuint>(arbBinding));
    arb.ProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 0, 0, 0.5f, 0, 0);
    EXPECT_EQ(DrawQuad(), Rgba(0, 128, 128, 255));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Interplay, ApplicationFragmentProgramReplacesTheEmulatedStages) {
    auto finalInput = nv::glFinalCombinerInputNV();
    auto combinerParameter = nv::glCombinerParameterfvNV();
    ASSERT_NE(finalInput, nullptr);
    const float blue[4] = {0, 0, 1, 1};
    combinerParameter(GL_CONSTANT_COLOR0_NV, blue);
    // The final combiner computes A*B + (1-A)*C + D. With A, B and C zero only D is left, the
    // constant blue, and G supplies its alpha of 1.
    for (GLenum variable : {GL_VARIABLE_A_NV, GL_VARIABLE_B_NV, GL_VARIABLE_C_NV})
        finalInput(variable, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    finalInput(GL_VARIABLE_D_NV, GL_CONSTANT_COLOR0_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    finalInput(GL_VARIABLE_G_NV, GL_CONSTANT_COLOR0_NV, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA);
    glEnable(GL_REGISTER_COMBINERS_NV);
    EXPECT_EQ(DrawQuad(), Rgba(0, 0, 255, 255));
    EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB)) << "the layer's program is not the app's";

    GLuint own = LoadArbProgram("!!ARBfp1.0\nMOV result.color, program.local[0];\nEND",
                                GL_FRAGMENT_PROGRAM_ARB);
    ASSERT_EQ(error, static_cast<GLenum>(GL_NO_ERROR));
    arb.ProgramLocalParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, 0, 1, 0, 0, 1);
    // The combiners stay enabled here, so a red pixel shows that the application's program takes
    // precedence over them.
    glEnable(GL_FRAGMENT_PROGRAM_ARB);
    EXPECT_TRUE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
    EXPECT_EQ(DrawQuad(), Rgba(255, 0, 0, 255)) << "the application's program runs";
    // Saves the fragment program mode while it is on, so that the pop below turns it on again
    // without a glEnable.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
    EXPECT_EQ(DrawQuad(), Rgba(0, 0, 255, 255)) << "the combiners again";
    // Its binding is its own for its calls, whatever the layer bound to draw.
    arb.ProgramLocalParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, 0, 0, 1, 0, 1);
    GLint binding = 0;
    arb.GetProgramivARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &binding);
    EXPECT_EQ(binding, static_cast<GLint>(own));
    glPopAttrib();
    EXPECT_TRUE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
    // Green is the local set while the mode was off. It would still be red if the value had gone
    // to a program the layer had bound for drawing.
    EXPECT_EQ(DrawQuad(), Rgba(0, 255, 0, 255));
    glDisable(GL_REGISTER_COMBINERS_NV);
    EXPECT_EQ(DrawQuad(), Rgba(0, 255, 0, 255)) << "the combiners off leave the app's mode on";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // A deleted program is not bound again behind the application.
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
    // Deleted while it is the program last bound by the application, with combiner draws still to
    // come on both sides of their switch-off.
    arb.DeleteProgramsARB(1, &own);
    glEnable(GL_REGISTER_COMBINERS_NV);
    EXPECT_EQ(DrawQuad(), Rgba(0, 0, 255, 255));
    glDisable(GL_REGISTER_COMBINERS_NV);
    DrawQuad();
    // Binding an unused ARB name creates a program of that name, so a stale rebind would make this
    // true again.
    EXPECT_FALSE(arb.IsProgramARB(own));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
