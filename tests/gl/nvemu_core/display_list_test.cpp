/*
 * Checks that NV commands issued while a display list is being compiled are recorded and replayed
 * at their own place in it, like the host's commands. A table pairs each command with a query, and
 * one parameterised test runs every row in both compile modes. The other tests cover commands that
 * must act at once, arrays copied when compiled, draws that depend on the order inside a list, and
 * nested, shared, redefined and deleted lists. They call through the Nv pointers that DisplayLists
 * fetches in Prepare(), and judge the outcome by reading back state or pixels.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include "nv_procs.h"
#include "pbuffer_fixture.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The NV entry points the tests use, as an application gets them: each by its name without
// the "gl", of its row's type in the NV table (nv_procs.h).
#define DISPLAY_LIST_NV_PROCS(X)                                                                   \
    X(CombinerParameterfvNV)                                                                       \
    X(CombinerParameterivNV)                                                                       \
    X(CombinerParameterfNV)                                                                        \
    X(CombinerParameteriNV)                                                                        \
    X(CombinerInputNV)                                                                             \
    X(CombinerOutputNV)                                                                            \
    X(FinalCombinerInputNV)                                                                        \
    X(GetCombinerInputParameterivNV)                                                               \
    X(GetCombinerOutputParameterivNV)                                                              \
    X(GetFinalCombinerInputParameterivNV)                                                          \
    X(CombinerStageParameterfvNV)                                                                  \
    X(GetCombinerStageParameterfvNV)                                                               \
    X(GenProgramsNV)                                                                               \
    X(DeleteProgramsNV)                                                                            \
    X(IsProgramNV)                                                                                 \
    X(BindProgramNV)                                                                               \
    X(LoadProgramNV)                                                                               \
    X(ExecuteProgramNV)                                                                            \
    X(ProgramParameter4fNV)                                                                        \
    X(ProgramParameter4fvNV)                                                                       \
    X(ProgramParameter4dNV)                                                                        \
    X(ProgramParameter4dvNV)                                                                       \
    X(ProgramParameters4fvNV)                                                                      \
    X(ProgramParameters4dvNV)                                                                      \
    X(GetProgramParameterfvNV)                                                                     \
    X(GetProgramivNV)                                                                              \
    X(TrackMatrixNV)                                                                               \
    X(GetTrackMatrixivNV)

// Each row of the list above becomes a member that is initialised by its getter: X(LoadProgramNV)
// declares LoadProgramNV and sets it to nv::glLoadProgramNV(). A test that needs another command
// gets it by adding a row.
struct Nv {
#define DISPLAY_LIST_NV_PROC(name) decltype(nv::gl##name()) name = nv::gl##name();
    DISPLAY_LIST_NV_PROCS(DISPLAY_LIST_NV_PROC)
#undef DISPLAY_LIST_NV_PROC
};

// Copies its input into parameter 20, which makes a run of the program visible through a parameter
// query. The text is an array, so sizeof counts the terminating zero, and callers pass sizeof - 1
// as the length.
const char kStateProgram[] = "!!VSP1.0\nMOV c[20], v[0];\nEND";
// Passes the position through without a transform and takes the colour from parameter 0, so
// setting that parameter picks the colour of a draw.
const char kColourProgram[] = "!!VP1.0\nMOV o[HPOS], v[OPOS];\nMOV o[COL0], c[0];\nEND";

// A rectangle from -1 to 0 in x covers pixels 0 to 3 and one from 0 to 1 covers 4 to 7, which is
// why the tests probe x = 1 and x = 6.
constexpr int kSize = 8;

// The tests count on default state when they start: several expect parameters that nobody wrote to
// read as 0.
class DisplayLists : public FreshPbufferContext<kSize> {
  protected:
    // The member's initialisers already ran when the fixture object was built; this assignment
    // replaces those pointers with ones fetched now. One entry point from each of two extensions
    // is then checked, so that a missing extension stops the test here.
    void Prepare() override {
        nv_ = Nv();
        ASSERT_NE(nv_.LoadProgramNV, nullptr);
        ASSERT_NE(nv_.CombinerInputNV, nullptr);
    }
    // Makes a name and loads the text under it, leaving the binding to the caller. The target
    // decides whether it is a vertex program or a state program.
    GLuint LoadProgram(GLenum target, const char* text) {
        GLuint id = 0;
        nv_.GenProgramsNV(1, &id);
        nv_.LoadProgramNV(target, id, static_cast<GLsizei>(std::strlen(text)),
                          reinterpret_cast<const GLubyte*>(text));
        return id;
    }
    // Floats widen to double without loss, so tests can compare the result exactly with literals
    // that a float can hold.
    std::vector<double> Parameter(GLuint index) {
        GLfloat v[4] = {};
        nv_.GetProgramParameterfvNV(GL_VERTEX_PROGRAM_NV, index, GL_PROGRAM_PARAMETER_NV, v);
        return {v[0], v[1], v[2], v[3]};
    }
    // The colour at (x, y), each channel 0..255.
    std::vector<int> Pixel(int x, int y) {
        GLubyte p[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2], p[3]};
    }
    // The final combiner puts out constant colour 0.
    void CombinersShowConstantColour() {
        // The final combiner computes A*B + (1 - A)*C + D. With A, B and C at zero just D is left,
        // and alpha comes from G, so the pixel shows constant colour 0 whatever the primary colour
        // is.
        nv_.FinalCombinerInputNV(GL_VARIABLE_A_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
        nv_.FinalCombinerInputNV(GL_VARIABLE_B_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
        nv_.FinalCombinerInputNV(GL_VARIABLE_C_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
        nv_.FinalCombinerInputNV(GL_VARIABLE_D_NV, GL_CONSTANT_COLOR0_NV, GL_UNSIGNED_IDENTITY_NV,
                                 GL_RGB);
        nv_.FinalCombinerInputNV(GL_VARIABLE_G_NV, GL_CONSTANT_COLOR0_NV, GL_UNSIGNED_IDENTITY_NV,
                                 GL_ALPHA);
        glEnable(GL_REGISTER_COMBINERS_NV);
    }

    Nv nv_;
};

// Channels of 0 and 1 read back as exactly 0 and 255, so the pixel checks need no tolerance.
const float kRed[4] = {1, 0, 0, 1};
const float kGreen[4] = {0, 1, 0, 1};
const float kBlue[4] = {0, 0, 1, 1};

// --- Every NV command the extensions compile into lists acts when the list runs. ---

struct RecordedCommand {
    // Becomes part of the googletest name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    // Made outside the list before it: what the command needs (a program to bind...).
    std::function<void(const Nv&, GLuint program)> prepare;
    // The part that is compiled into the list. Arrays it passes are its own locals and are gone by
    // the time the list is called.
    std::function<void(const Nv&, GLuint program)> command;
    // Reads back the state the command sets, and is run before compiling, after compiling and
    // after the call.
    std::function<std::vector<double>(const Nv&, GLuint program)> query;
    // The query's result once the command has acted. Left empty, it stands for the program's name,
    // which is not known until the test runs.
    std::vector<double> after;
};

void Nothing(const Nv&, GLuint) {}

// Turned into a vector of doubles so that integer, float and boolean state can all be compared in
// the same way.
std::vector<double> Integers(GLenum pname) {
    GLint value = 0;
    glGetIntegerv(pname, &value);
    return {static_cast<double>(value)};
}

std::vector<double> Floats4(GLenum pname) {
    GLfloat v[4] = {};
    glGetFloatv(pname, v);
    return {v[0], v[1], v[2], v[3]};
}

// Does the same as DisplayLists::Parameter, but as a free function, since the lambdas in the table
// have no fixture to call.
std::vector<double> ParameterOf(const Nv& nv, GLuint index) {
    GLfloat v[4] = {};
    nv.GetProgramParameterfvNV(GL_VERTEX_PROGRAM_NV, index, GL_PROGRAM_PARAMETER_NV, v);
    return {v[0], v[1], v[2], v[3]};
}

// A row must ask for something other than what its query gives beforehand, as three general
// combiners where one is the default; the test asserts this before it compiles anything.
const RecordedCommand kRecordedCommands[] = {
    {"CombinerParameterfvConstantColour",
     Nothing,
     [](const Nv& nv, GLuint) {
         // The array dies when this lambda returns, well before the list is called, so the row
         // passes only if its values were copied at compile time.
         const GLfloat c[4] = {0.25f, 0.5f, 0.75f, 1};
         nv.CombinerParameterfvNV(GL_CONSTANT_COLOR0_NV, c);
     },
     [](const Nv&, GLuint) { return Floats4(GL_CONSTANT_COLOR0_NV); },
     {0.25, 0.5, 0.75, 1}},
    {"CombinerParameterivConstantColour",
     Nothing,
     [](const Nv& nv, GLuint) {
         // Integer colours map the int range onto -1 to 1, so the largest int gives 1 and the
         // smallest gives -1, which is clamped to 0. The smallest is written as a subtraction
         // because its magnitude does not fit in an int.
         const GLint c[4] = {0x7fffffff, -0x7fffffff - 1, 0x7fffffff, 0x7fffffff};
         nv.CombinerParameterivNV(GL_CONSTANT_COLOR1_NV, c);
     },
     [](const Nv&, GLuint) { return Floats4(GL_CONSTANT_COLOR1_NV); },
     {1, 0, 1, 1}},
    {"CombinerParameterfGeneralCombiners",
     Nothing,
     [](const Nv& nv, GLuint) { nv.CombinerParameterfNV(GL_NUM_GENERAL_COMBINERS_NV, 3); },
     [](const Nv&, GLuint) { return Integers(GL_NUM_GENERAL_COMBINERS_NV); },
     {3}},
    {"CombinerParameteriColourSumClamp",
     Nothing,
     [](const Nv& nv, GLuint) { nv.CombinerParameteriNV(GL_COLOR_SUM_CLAMP_NV, GL_FALSE); },
     [](const Nv&, GLuint) { return Integers(GL_COLOR_SUM_CLAMP_NV); },
     {0}},
    {"CombinerInput",
     Nothing,
     [](const Nv& nv, GLuint) {
         nv.CombinerInputNV(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_A_NV, GL_CONSTANT_COLOR1_NV,
                            GL_SIGNED_NEGATE_NV, GL_RGB);
     },
     [](const Nv& nv, GLuint) {
         GLint input = 0;
         nv.GetCombinerInputParameterivNV(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_A_NV,
                                          GL_COMBINER_INPUT_NV, &input);
         return std::vector<double>{static_cast<double>(input)};
     },
     {GL_CONSTANT_COLOR1_NV}},
    {"CombinerOutput",
     Nothing,
     [](const Nv& nv, GLuint) {
         // Of all the arguments the query reads back the scale, whose default is GL_NONE.
         nv.CombinerOutputNV(GL_COMBINER0_NV, GL_RGB, GL_SPARE1_NV, GL_DISCARD_NV, GL_DISCARD_NV,
                             GL_SCALE_BY_TWO_NV, GL_NONE, GL_FALSE, GL_FALSE, GL_FALSE);
     },
     [](const Nv& nv, GLuint) {
         GLint scale = 0;
         nv.GetCombinerOutputParameterivNV(GL_COMBINER0_NV, GL_RGB, GL_COMBINER_SCALE_NV, &scale);
         return std::vector<double>{static_cast<double>(scale)};
     },
     {GL_SCALE_BY_TWO_NV}},
    {"FinalCombinerInput",
     Nothing,
     [](const Nv& nv, GLuint) {
         nv.FinalCombinerInputNV(GL_VARIABLE_D_NV, GL_FOG, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
     },
     [](const Nv& nv, GLuint) {
         GLint input = 0;
         nv.GetFinalCombinerInputParameterivNV(GL_VARIABLE_D_NV, GL_COMBINER_INPUT_NV, &input);
         return std::vector<double>{static_cast<double>(input)};
     },
     {GL_FOG}},
    {"CombinerStageParameterConstantColour",
     Nothing,
     [](const Nv& nv, GLuint) {
         // These constants belong to a single combiner stage, so the query names the same stage 2.
         const GLfloat c[4] = {0.5f, 0.25f, 0.125f, 1};
         nv.CombinerStageParameterfvNV(GL_COMBINER2_NV, GL_CONSTANT_COLOR0_NV, c);
     },
     [](const Nv& nv, GLuint) {
         GLfloat c[4] = {};
         nv.GetCombinerStageParameterfvNV(GL_COMBINER2_NV, GL_CONSTANT_COLOR0_NV, c);
         return std::vector<double>{c[0], c[1], c[2], c[3]};
     },
     {0.5, 0.25, 0.125, 1}},
    {"EnableRegisterCombiners",
     Nothing,
     [](const Nv&, GLuint) { glEnable(GL_REGISTER_COMBINERS_NV); },
     [](const Nv&, GLuint) {
         return std::vector<double>{static_cast<double>(glIsEnabled(GL_REGISTER_COMBINERS_NV))};
     },
     {1}},
    {"EnableTextureShader",
     Nothing,
     [](const Nv&, GLuint) { glEnable(GL_TEXTURE_SHADER_NV); },
     [](const Nv&, GLuint) {
         return std::vector<double>{static_cast<double>(glIsEnabled(GL_TEXTURE_SHADER_NV))};
     },
     {1}},
    {"TexEnvShaderOperation",
     Nothing,
     [](const Nv&, GLuint) {
         // Reaches the shader state through glTexEnvi, an ordinary GL entry point with an NV
         // target, and not through an NV function.
         glTexEnvi(GL_TEXTURE_SHADER_NV, GL_SHADER_OPERATION_NV, GL_TEXTURE_2D);
     },
     [](const Nv&, GLuint) {
         GLint operation = 0;
         glGetTexEnviv(GL_TEXTURE_SHADER_NV, GL_SHADER_OPERATION_NV, &operation);
         return std::vector<double>{static_cast<double>(operation)};
     },
     {GL_TEXTURE_2D}},
    {"EnableVertexProgram",
     Nothing,
     [](const Nv&, GLuint) { glEnable(GL_VERTEX_PROGRAM_NV); },
     [](const Nv&, GLuint) {
         return std::vector<double>{static_cast<double>(glIsEnabled(GL_VERTEX_PROGRAM_NV))};
     },
     {1}},
    {"BindProgram",
     [](const Nv& nv, GLuint program) {
         // Loaded outside the list, so that the binding is the one thing the list has to change.
         nv.LoadProgramNV(GL_VERTEX_PROGRAM_NV, program, sizeof kColourProgram - 1,
                          reinterpret_cast<const GLubyte*>(kColourProgram));
     },
     [](const Nv& nv, GLuint program) { nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, program); },
     [](const Nv&, GLuint) { return Integers(GL_VERTEX_PROGRAM_BINDING_NV); },
     {}},
    {"LoadProgram",
     Nothing,
     [](const Nv& nv, GLuint program) {
         // Generating a name does not yet make it a program, so the query below goes from 0 to 1
         // when the load acts.
         nv.LoadProgramNV(GL_VERTEX_PROGRAM_NV, program, sizeof kColourProgram - 1,
                          reinterpret_cast<const GLubyte*>(kColourProgram));
     },
     [](const Nv& nv, GLuint program) {
         return std::vector<double>{static_cast<double>(nv.IsProgramNV(program))};
     },
     {1}},
    {"ExecuteProgram",
     [](const Nv& nv, GLuint program) {
         nv.LoadProgramNV(GL_VERTEX_STATE_PROGRAM_NV, program, sizeof kStateProgram - 1,
                          reinterpret_cast<const GLubyte*>(kStateProgram));
     },
     [](const Nv& nv, GLuint program) {
         // The input becomes v[0] of the state program, which copies it to parameter 20, where the
         // query finds it.
         const GLfloat input[4] = {1, 2, 3, 4};
         nv.ExecuteProgramNV(GL_VERTEX_STATE_PROGRAM_NV, program, input);
     },
     [](const Nv& nv, GLuint) { return ParameterOf(nv, 20); },
     {1, 2, 3, 4}},
    {"ProgramParameter4f",
     Nothing,
     [](const Nv& nv, GLuint) { nv.ProgramParameter4fNV(GL_VERTEX_PROGRAM_NV, 5, 1, 2, 3, 4); },
     [](const Nv& nv, GLuint) { return ParameterOf(nv, 5); },
     {1, 2, 3, 4}},
    {"ProgramParameter4fv",
     Nothing,
     [](const Nv& nv, GLuint) {
         const GLfloat v[4] = {5, 6, 7, 8};
         nv.ProgramParameter4fvNV(GL_VERTEX_PROGRAM_NV, 6, v);
     },
     [](const Nv& nv, GLuint) { return ParameterOf(nv, 6); },
     {5, 6, 7, 8}},
    {"ProgramParameter4d",
     Nothing,
     [](const Nv& nv, GLuint) { nv.ProgramParameter4dNV(GL_VERTEX_PROGRAM_NV, 7, -1, -2, -3, -4); },
     [](const Nv& nv, GLuint) { return ParameterOf(nv, 7); },
     {-1, -2, -3, -4}},
    {"ProgramParameter4dv",
     Nothing,
     [](const Nv& nv, GLuint) {
         // Each of these doubles is exact as a float, so the narrowing on the way in does not
         // disturb the comparison.
         const GLdouble v[4] = {0.5, 1.5, 2.5, 3.5};
         nv.ProgramParameter4dvNV(GL_VERTEX_PROGRAM_NV, 8, v);
     },
     [](const Nv& nv, GLuint) { return ParameterOf(nv, 8); },
     {0.5, 1.5, 2.5, 3.5}},
    {"ProgramParameters4fvSecondOfTwo",
     Nothing,
     [](const Nv& nv, GLuint) {
         // Sets parameters 9 and 10 from eight floats. Reading parameter 10 shows that the count
         // was kept and that the second group of four, v[4] to v[7], was recorded too.
         const GLfloat v[8] = {1, 1, 1, 1, 9, 10, 11, 12};
         nv.ProgramParameters4fvNV(GL_VERTEX_PROGRAM_NV, 9, 2, v);
     },
     [](const Nv& nv, GLuint) { return ParameterOf(nv, 10); },
     {9, 10, 11, 12}},
    {"ProgramParameters4dvSecondOfTwo",
     Nothing,
     [](const Nv& nv, GLuint) {
         // The same check with doubles, where each parameter takes twice the bytes: parameter 12
         // must receive the values 13 to 16.
         const GLdouble v[8] = {1, 1, 1, 1, 13, 14, 15, 16};
         nv.ProgramParameters4dvNV(GL_VERTEX_PROGRAM_NV, 11, 2, v);
     },
     [](const Nv& nv, GLuint) { return ParameterOf(nv, 12); },
     {13, 14, 15, 16}},
    {"TrackMatrix",
     Nothing,
     [](const Nv& nv, GLuint) {
         // The address has to be a multiple of 4, because a matrix takes four parameters in a row,
         // here 8 to 11.
         nv.TrackMatrixNV(GL_VERTEX_PROGRAM_NV, 8, GL_MODELVIEW, GL_INVERSE_NV);
     },
     [](const Nv& nv, GLuint) {
         GLint matrix = 0, transform = 0;
         // Matrix and transform are separate queries, and both have to match for the row to pass.
         nv.GetTrackMatrixivNV(GL_VERTEX_PROGRAM_NV, 8, GL_TRACK_MATRIX_NV, &matrix);
         nv.GetTrackMatrixivNV(GL_VERTEX_PROGRAM_NV, 8, GL_TRACK_MATRIX_TRANSFORM_NV, &transform);
         return std::vector<double>{static_cast<double>(matrix), static_cast<double>(transform)};
     },
     {GL_MODELVIEW, GL_INVERSE_NV}},
};

struct RecordedCase {
    // Points into kRecordedCommands, which lives as long as the program, so a case can be copied
    // freely.
    const RecordedCommand* command;
    GLenum mode;
};

// Pairs each row with both compile modes, so adding a row to the table adds two tests. The loop
// takes rows by reference because the cases keep their addresses.
std::vector<RecordedCase> RecordedCases() {
    std::vector<RecordedCase> cases;
    for (const RecordedCommand& command : kRecordedCommands)
        for (GLenum mode : {GL_COMPILE, GL_COMPILE_AND_EXECUTE})
            cases.push_back({&command, mode});
    return cases;
}

class RecordedInLists : public DisplayLists, public ::testing::WithParamInterface<RecordedCase> {};

// Measures the state before compiling, after compiling and after the call. With GL_COMPILE the
// middle reading must equal the first; with GL_COMPILE_AND_EXECUTE it must already equal the last.
TEST_P(RecordedInLists, ActsWhenTheListRunsAndNotBefore) {
    const RecordedCommand& command = *GetParam().command;
    GLenum mode = GetParam().mode;
    GLuint program = 0;
    nv_.GenProgramsNV(1, &program);
    command.prepare(nv_, program);
    std::vector<double> after =
        command.after.empty() ? std::vector<double>{static_cast<double>(program)} : command.after;
    // Read after the preparation, so whatever that changed counts as the starting point and is not
    // credited to the list.
    std::vector<double> before = command.query(nv_, program);
    // If the state already held the expected value, a command that did nothing would pass.
    ASSERT_NE(before, after) << "the command would change nothing";

    GLuint list = glGenLists(1);
    glNewList(list, mode);
    command.command(nv_, program);
    glEndList();
    EXPECT_EQ(command.query(nv_, program), mode == GL_COMPILE ? before : after);
    glCallList(list);
    // In the second mode the command has acted once already, so this also shows that running it
    // again gives the same result.
    EXPECT_EQ(command.query(nv_, program), after);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The text for failure messages; it has spaces in it, so the instantiation below builds its own
// names.
void PrintTo(const RecordedCase& c, std::ostream* out) {
    *out << c.command->name << (c.mode == GL_COMPILE ? " compiled" : " compiled and executed");
}

INSTANTIATE_TEST_SUITE_P(EachCommand, RecordedInLists, ::testing::ValuesIn(RecordedCases()),
                         [](const ::testing::TestParamInfo<RecordedCase>& info) {
                             // googletest accepts only letters, digits and underscores here, and
                             // the suffix keeps the two modes of a command from getting the same
                             // name.
                             return std::string(info.param.command->name) +
                                    (info.param.mode == GL_COMPILE ? "_Compile"
                                                                   : "_CompileAndExecute");
                         });

// --- The commands the extensions leave out of lists act at once, and only then. ---

TEST_F(DisplayLists, ProgramNamesAreMadeAndDeletedAtOnceNotWhenTheListRuns) {
    GLuint kept = LoadProgram(GL_VERTEX_PROGRAM_NV, kColourProgram);
    GLuint list = glGenLists(1);
    GLuint made = 0;
    glNewList(list, GL_COMPILE);
    nv_.GenProgramsNV(1, &made);
    nv_.DeleteProgramsNV(1, &kept);
    // Asked while the list is still open, so the deletion has taken effect during compiling and
    // not at glEndList or at the call.
    EXPECT_FALSE(nv_.IsProgramNV(kept));
    glEndList();
    // The variable started at 0, so a name here means that the generating call wrote its result
    // while the list was being compiled.
    EXPECT_NE(made, 0u);
    // Loaded again: the list must not delete it a second time.
    nv_.LoadProgramNV(GL_VERTEX_PROGRAM_NV, kept, sizeof kColourProgram - 1,
                      reinterpret_cast<const GLubyte*>(kColourProgram));
    glCallList(list);
    // A recorded deletion would have run in the call above and removed the program that was loaded
    // again.
    EXPECT_TRUE(nv_.IsProgramNV(kept));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DisplayLists, KeepTheValuesOfArraysAsTheyWereWhenCompiled) {
    GLfloat values[4] = {1, 2, 3, 4};
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    nv_.ProgramParameter4fvNV(GL_VERTEX_PROGRAM_NV, 30, values);
    glEndList();
    // Had the list kept the pointer instead of the values, the call would set 100 in the first
    // component.
    values[0] = 100;
    glCallList(list);
    EXPECT_EQ(Parameter(30), (std::vector<double>{1, 2, 3, 4}));
}

// glTexEnv's vector forms read their array when called: a list keeps what it held then.
TEST_F(DisplayLists, TexEnvArraysKeepTheValuesTheyHadWhenCompiled) {
    // The number of values differs by parameter: the eye vector has three and the others four.
    struct Case {
        GLenum target;
        GLenum pname;
        std::vector<GLfloat> values;
    };
    const Case cases[] = {
        {GL_TEXTURE_SHADER_NV, GL_OFFSET_TEXTURE_MATRIX_NV, {0.5f, -0.25f, 0.75f, 2}},
        {GL_TEXTURE_SHADER_NV, GL_CONST_EYE_NV, {0.5f, 0.25f, -1}},
        {GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, {0.25f, 0.5f, 0.75f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pname);
        GLfloat values[4] = {};
        // Copied into an array of four, so that the test can overwrite the very memory it passed
        // to glTexEnvfv; a case with three values leaves the last one at 0.
        std::copy(c.values.begin(), c.values.end(), values);
        GLuint list = glGenLists(1);
        glNewList(list, GL_COMPILE);
        glTexEnvfv(c.target, c.pname, values);
        glEndList();
        // Zeros match none of the cases, so a list that read the array when called would be
        // caught.
        std::fill(values, values + 4, 0.0f);
        glCallList(list);
        GLfloat got[4] = {};
        glGetTexEnvfv(c.target, c.pname, got);
        // Just the components the parameter has are compared, since the query leaves the rest of
        // the array alone.
        EXPECT_EQ(std::vector<GLfloat>(got, got + c.values.size()), c.values);
    }
    // The integer form, with one mode for each of four coordinates. The second differs from the
    // others, so a mix-up in their order would show.
    GLint modes[4] = {GL_LESS, GL_GEQUAL, GL_LESS, GL_LESS};
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glTexEnviv(GL_TEXTURE_SHADER_NV, GL_CULL_MODES_NV, modes);
    glEndList();
    // Overwritten with a mode that is also valid: a late read would raise no error and be seen
    // only in the values.
    std::fill(modes, modes + 4, GL_GEQUAL);
    glCallList(list);
    GLint got[4] = {};
    glGetTexEnviv(GL_TEXTURE_SHADER_NV, GL_CULL_MODES_NV, got);
    EXPECT_EQ(std::vector<GLint>(got, got + 4),
              (std::vector<GLint>{GL_LESS, GL_GEQUAL, GL_LESS, GL_LESS}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// --- Draws inside a list see the state of their own place in it. ---

TEST_F(DisplayLists, ACombinerChangeBetweenTwoDrawsShowsInTheSecondOnly) {
    // Set up outside the list, so what the list records is the two colour changes and the two
    // draws.
    CombinersShowConstantColour();
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    nv_.CombinerParameterfvNV(GL_CONSTANT_COLOR0_NV, kRed);
    glRectf(-1, -1, 0, 1);
    nv_.CombinerParameterfvNV(GL_CONSTANT_COLOR0_NV, kGreen);
    glRectf(0, -1, 1, 1);
    glEndList();
    // A third colour, set after compiling: if the list drew without its own changes, the halves
    // would come out blue.
    nv_.CombinerParameterfvNV(GL_CONSTANT_COLOR0_NV, kBlue);
    glClear(GL_COLOR_BUFFER_BIT);
    glCallList(list);
    // If both changes were applied ahead of the draws, this half would be green as well.
    EXPECT_EQ(Pixel(1, 4), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(6, 4), (std::vector<int>{0, 255, 0, 255}));
}

TEST_F(DisplayLists, AProgramParameterChangeBetweenTwoDrawsShowsInTheSecondOnly) {
    GLuint program = LoadProgram(GL_VERTEX_PROGRAM_NV, kColourProgram);
    // The bound program takes its colour from parameter 0, so the parameter changes in the list
    // decide the colour of each half.
    nv_.BindProgramNV(GL_VERTEX_PROGRAM_NV, program);
    glEnable(GL_VERTEX_PROGRAM_NV);
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    nv_.ProgramParameter4fvNV(GL_VERTEX_PROGRAM_NV, 0, kBlue);
    glRectf(-1, -1, 0, 1);
    nv_.ProgramParameter4fvNV(GL_VERTEX_PROGRAM_NV, 0, kRed);
    glRectf(0, -1, 1, 1);
    glEndList();
    glClear(GL_COLOR_BUFFER_BIT);
    glCallList(list);
    // The left half has to keep the value set before it; were the last value used for both draws,
    // it would be red.
    EXPECT_EQ(Pixel(1, 4), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(Pixel(6, 4), (std::vector<int>{255, 0, 0, 255}));
}

TEST_F(DisplayLists, ModesSwitchedInsideAListApplyToTheDrawsAfterThem) {
    CombinersShowConstantColour();
    nv_.CombinerParameterfvNV(GL_CONSTANT_COLOR0_NV, kGreen);
    // The helper switched the combiners on; they have to be off when the list starts, so that its
    // first draw uses the plain blue colour.
    glDisable(GL_REGISTER_COMBINERS_NV);
    glColor4fv(kBlue);
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glRectf(-1, -1, 0, 1);
    // From here the draw takes green from the combiner constant, set before the list was compiled,
    // instead of the current colour.
    glEnable(GL_REGISTER_COMBINERS_NV);
    glRectf(0, -1, 1, 1);
    glDisable(GL_REGISTER_COMBINERS_NV);
    glEndList();
    glClear(GL_COLOR_BUFFER_BIT);
    glCallList(list);
    EXPECT_EQ(Pixel(1, 4), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(Pixel(6, 4), (std::vector<int>{0, 255, 0, 255}));
    // The last mode change in the list must outlast the call, like any other state a list leaves
    // behind.
    EXPECT_FALSE(glIsEnabled(GL_REGISTER_COMBINERS_NV));
}

TEST_F(DisplayLists, CompiledAndExecutedDrawsNowAndAgainWhenCalled) {
    CombinersShowConstantColour();
    GLuint list = glGenLists(1);
    // Cleared before glNewList, so that the clear is not recorded in the list.
    glClear(GL_COLOR_BUFFER_BIT);
    glNewList(list, GL_COMPILE_AND_EXECUTE);
    nv_.CombinerParameterfvNV(GL_CONSTANT_COLOR0_NV, kRed);
    glRectf(-1, -1, 0, 1);
    nv_.CombinerParameterfvNV(GL_CONSTANT_COLOR0_NV, kGreen);
    glRectf(0, -1, 1, 1);
    glEndList();
    EXPECT_EQ(Pixel(1, 4), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(6, 4), (std::vector<int>{0, 255, 0, 255}));
    // Wipes what was drawn during compiling, so the next two checks can be met only by the call.
    glClear(GL_COLOR_BUFFER_BIT);
    // This run begins with the constant still green from the end of the first one; the left half
    // turns red because the list sets its colour again.
    glCallList(list);
    EXPECT_EQ(Pixel(1, 4), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(6, 4), (std::vector<int>{0, 255, 0, 255}));
}

// --- Lists calling lists, list names, deletion. ---

TEST_F(DisplayLists, AListCalledFromAListRunsItsCommandsAtItsPlace) {
    CombinersShowConstantColour();
    GLuint lists = glGenLists(2);
    // Compiled before the list that calls it, so that the call is recorded when this one already
    // holds an NV command.
    glNewList(lists, GL_COMPILE);
    nv_.CombinerParameterfvNV(GL_CONSTANT_COLOR0_NV, kGreen);
    glEndList();
    glNewList(lists + 1, GL_COMPILE);
    nv_.CombinerParameterfvNV(GL_CONSTANT_COLOR0_NV, kRed);
    glRectf(-1, -1, 0, 1);
    // The inner list turns the constant green between the two draws, so its command must run here,
    // not before or after the whole outer list.
    glCallList(lists);
    glRectf(0, -1, 1, 1);
    glEndList();
    glClear(GL_COLOR_BUFFER_BIT);
    glCallList(lists + 1);
    EXPECT_EQ(Pixel(1, 4), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(6, 4), (std::vector<int>{0, 255, 0, 255}));
}

// The limit the layer's README gives: a call compiled while the called list held no layer
// commands is the host's, and runs the called list without the commands it got later; the
// same list called directly runs them.
TEST_F(DisplayLists, ACallCompiledBeforeTheCalledListHadCommandsStaysTheHosts) {
    CombinersShowConstantColour();
    GLuint lists = glGenLists(2);
    // Empty for now: what matters is that it holds no NV command when the call to it is compiled.
    glNewList(lists, GL_COMPILE);
    glEndList();
    glNewList(lists + 1, GL_COMPILE);
    nv_.CombinerParameterfvNV(GL_CONSTANT_COLOR0_NV, kRed);
    glCallList(lists);
    glRectf(-1, -1, 1, 1);
    glEndList();
    // Gives the called list its command after the outer list is finished, which does not change
    // the call recorded there.
    glNewList(lists, GL_COMPILE);
    nv_.CombinerParameterfvNV(GL_CONSTANT_COLOR0_NV, kGreen);
    glEndList();
    glClear(GL_COLOR_BUFFER_BIT);
    glCallList(lists + 1);
    // The outer list sets red itself and the green of the inner list is not applied, so the whole
    // square is red.
    EXPECT_EQ(Pixel(4, 4), (std::vector<int>{255, 0, 0, 255})) << "through the host's call";
    // Called by its own name, the list does set green, and the draw that follows shows it.
    glCallList(lists);
    glRectf(-1, -1, 1, 1);
    EXPECT_EQ(Pixel(4, 4), (std::vector<int>{0, 255, 0, 255})) << "called directly";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DisplayLists, CallListsFindsRecordedListsThroughTheListBase) {
    GLuint lists = glGenLists(3);
    for (GLuint i = 0; i < 3; ++i) {
        glNewList(lists + i, GL_COMPILE);
        // Just the middle list gets an NV command, so the names passed below mix recorded lists
        // with empty ones.
        if (i == 1)
            nv_.ProgramParameter4fNV(GL_VERTEX_PROGRAM_NV, 40, 4, 3, 2, 1);
        glEndList();
    }
    glListBase(lists);
    const GLubyte names[] = {0, 1, 2};
    glCallLists(3, GL_UNSIGNED_BYTE, names);
    // The base is context state that would shift the names of later glCallLists calls, so it is
    // put back to its default.
    glListBase(0);
    EXPECT_EQ(Parameter(40), (std::vector<double>{4, 3, 2, 1}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The first two lists set parameter 43 to 1 and 2, and the third calls name 0 through the base.
// Run with the base at the second list, name 0 reaches it and gives 2; run with the base at the
// first, it gives 1.
TEST_F(DisplayLists, CallListsCompiledIntoAListUsesTheListBaseOfWhenItRuns) {
    GLuint lists = glGenLists(3);
    for (GLuint i = 0; i < 2; ++i) {
        glNewList(lists + i, GL_COMPILE);
        nv_.ProgramParameter4fNV(GL_VERTEX_PROGRAM_NV, 43, 1.0f + i, 0, 0, 0);
        glEndList();
    }
    // The base while compiling differs from that of the first run, so a base fixed at compile time
    // would give 1 where 2 is expected.
    glListBase(lists);
    glNewList(lists + 2, GL_COMPILE);
    const GLuint first = 0;
    glCallLists(1, GL_UNSIGNED_INT, &first);
    glEndList();
    glListBase(lists + 1);
    glCallList(lists + 2);
    EXPECT_EQ(Parameter(43)[0], 2) << "the base of the call";
    glListBase(lists);
    glCallList(lists + 2);
    EXPECT_EQ(Parameter(43)[0], 1);
    glListBase(0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Between Begin and End a recorded command fails as the host's own would: the error is the
// host's, the state stays, whether the list is called alone or through the list base.
TEST_F(DisplayLists, RecordedCommandsCalledBetweenBeginAndEndFailAndChangeNothing) {
    GLuint lists = glGenLists(2);
    glNewList(lists, GL_COMPILE);
    glEnable(GL_BLEND);
    glEndList();
    glNewList(lists + 1, GL_COMPILE);
    nv_.ProgramParameter4fNV(GL_VERTEX_PROGRAM_NV, 41, 7, 7, 7, 7);
    glEndList();
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const struct {
        const char* what;
        std::function<void()> call;
    } kCalls[] = {
        {"glCallList of an enable", [&] { glCallList(lists); }},
        {"glCallLists of a parameter through the base",
         [&] {
             // With the base at the first list, name 1 is the list that sets the parameter.
             const GLubyte name = 1;
             glCallLists(1, GL_UNSIGNED_BYTE, &name);
         }},
    };
    // Set before the Begin, where it is still allowed; it has no effect on glCallList, which takes
    // its name as it is.
    glListBase(lists);
    for (const auto& c : kCalls) {
        glBegin(GL_POINTS);
        // Calling a list is itself legal between Begin and End, so the error comes from the
        // command inside the list.
        c.call();
        glEnd();
        // Read after the End, because glGetError is not allowed before it.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_OPERATION)) << c.what;
        // The single failing command must leave a single error, not one from the host and another
        // from the layer.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.what;
    }
    glListBase(0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_NE(Parameter(41)[0], 7);
}

// Each type glCallLists takes, naming the second list after the base (then the first).
struct NameType {
    const char* name;
    GLenum type;
    // The names just as they lie in memory, since glCallLists takes an untyped pointer and reads
    // it by the type given.
    std::vector<unsigned char> bytes;
};

// Lays out two names of type T in the machine's own byte order and returns a copy of the bytes,
// which outlives the local array.
template <typename T> std::vector<unsigned char> Names(T second, T first) {
    const T names[2] = {second, first};
    const auto* bytes = reinterpret_cast<const unsigned char*>(names);
    return std::vector<unsigned char>(bytes, bytes + sizeof names);
}

// The last three types have no C counterpart, so their bytes are written out with the most
// significant first: {0, 1} is 0 * 256 + 1 = 1, and {0, 0, 1} is also 1. Each row names list 1 and
// then list 0.
const NameType kNameTypes[] = {
    {"Byte", GL_BYTE, Names<GLbyte>(1, 0)},
    {"UnsignedByte", GL_UNSIGNED_BYTE, Names<GLubyte>(1, 0)},
    {"Short", GL_SHORT, Names<GLshort>(1, 0)},
    {"UnsignedShort", GL_UNSIGNED_SHORT, Names<GLushort>(1, 0)},
    {"Int", GL_INT, Names<GLint>(1, 0)},
    {"UnsignedInt", GL_UNSIGNED_INT, Names<GLuint>(1, 0)},
    {"Float", GL_FLOAT, Names<GLfloat>(1, 0)},
    {"TwoBytes", GL_2_BYTES, {0, 1, 0, 0}},
    {"ThreeBytes", GL_3_BYTES, {0, 0, 1, 0, 0, 0}},
    {"FourBytes", GL_4_BYTES, {0, 0, 0, 1, 0, 0, 0, 0}},
};

// In words, for the test listing (the bytes are the same two names in every type).
void PrintTo(const NameType& c, std::ostream* out) {
    *out << "lists 1 then 0 named as " << c.name;
}

class CallListsNames : public DisplayLists, public ::testing::WithParamInterface<NameType> {};

// List 0 sets the parameter to 1 and list 1 sets it to 2. Run in the order named, the value left
// is 1; the reverse order, or stopping after the first name, would leave 2.
TEST_P(CallListsNames, RunTheRecordedListsInTheOrderNamed) {
    GLuint lists = glGenLists(2);
    for (GLuint i = 0; i < 2; ++i) {
        glNewList(lists + i, GL_COMPILE);
        nv_.ProgramParameter4fNV(GL_VERTEX_PROGRAM_NV, 46, 1.0f + i, 0, 0, 0);
        glEndList();
    }
    glListBase(lists);
    // Two names, not two bytes: the type tells how far apart they lie.
    glCallLists(2, GetParam().type, GetParam().bytes.data());
    glListBase(0);
    // The second list named was the first list made: its value is the one left.
    EXPECT_EQ(Parameter(46)[0], 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(EachType, CallListsNames, ::testing::ValuesIn(kNameTypes),
                         [](const ::testing::TestParamInfo<NameType>& info) {
                             return std::string(info.param.name);
                         });

// Each list would set a parameter of its own to ones, 41 for the first and 42 for the second, so
// the two ways of losing the commands are told apart.
TEST_F(DisplayLists, ADeletedOrRedefinedListNoLongerRunsItsCommands) {
    GLuint lists = glGenLists(2);
    for (GLuint i = 0; i < 2; ++i) {
        glNewList(lists + i, GL_COMPILE);
        nv_.ProgramParameter4fNV(GL_VERTEX_PROGRAM_NV, 41 + i, 1, 1, 1, 1);
        glEndList();
    }
    // Just the first list is deleted; the second is replaced by an empty definition right after.
    glDeleteLists(lists, 1);
    glNewList(lists + 1, GL_COMPILE);
    glEndList();
    // Calling a name that no longer has a list does nothing in GL, so a change to the parameter
    // could come only from commands that were kept too long.
    glCallList(lists);
    glCallList(lists + 1);
    EXPECT_EQ(Parameter(41), (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(Parameter(42), (std::vector<double>{0, 0, 0, 0}));
}

TEST_F(DisplayLists, AListSharedWithAnotherContextRunsItsCommandsThere) {
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    nv_.ProgramParameter4fNV(GL_VERTEX_PROGRAM_NV, 44, 1, 2, 3, 4);
    glEndList();
    GLXContext sharing = MakeSharingContextCurrent();
    ASSERT_NE(sharing, nullptr);
    // The list was compiled in the other context, but its command must act on the one that is
    // current when it runs.
    glCallList(list);
    EXPECT_EQ(Parameter(44), (std::vector<double>{1, 2, 3, 4}));
    // Parameters are each context's own: the first one's are untouched.
    ASSERT_TRUE(glXMakeContextCurrent(display_, pbuffer_, pbuffer_, context_));
    // Zero shows that compiling did not set the parameter here and that the call in the other
    // context did not reach across.
    EXPECT_EQ(Parameter(44), (std::vector<double>{0, 0, 0, 0}));
    // Destroyed here by the test, after the first context has been made current again.
    glXDestroyContext(display_, sharing);
}

// Deleting the list being compiled, after an NV command in it: the definition being made
// replaces the old one whole (the colour compiled before the command too), and the other
// names of the range are deleted.
TEST_F(DisplayLists, DeletingTheListBeingCompiledKeepsWhatItCompiledSoFar) {
    const struct {
        const char* what;
        GLenum mode;
        GLint first; // relative to the list being compiled
        GLsizei range;
    } kCases[] = {
        {"the list alone, compiled", GL_COMPILE, 0, 1},
        {"the list alone, compiled and executed", GL_COMPILE_AND_EXECUTE, 0, 1},
        {"a range around it", GL_COMPILE, -1, 3},
        {"a range from it", GL_COMPILE_AND_EXECUTE, 0, 2},
        {"a range up to it", GL_COMPILE, -1, 2},
    };
    for (const auto& c : kCases) {
        const GLuint lists = glGenLists(3);
        // All three names get an empty definition first, so glIsList is true for each of them
        // until something deletes it.
        for (GLuint i = 0; i < 3; ++i) {
            glNewList(lists + i, GL_COMPILE);
            glEndList();
        }
        // The middle name is the one compiled, which leaves a neighbour on each side for the
        // ranges to reach.
        const GLuint list = lists + 1;
        glNewList(list, c.mode);
        glColor4fv(kRed);
        nv_.ProgramParameter4fNV(GL_VERTEX_PROGRAM_NV, 45, 1, 2, 3, 4);
        // Worked out in signed numbers because the offset can be -1. glDeleteLists is not compiled
        // into lists, so it acts while the list is still open.
        glDeleteLists(static_cast<GLuint>(static_cast<GLint>(list) + c.first), c.range);
        glEndList();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.what;
        for (GLuint i = 0; i < 3; ++i) {
            const GLint at = static_cast<GLint>(i) - 1;
            // The list being compiled is never expected to go. With first = -1 and range = 2, list
            // 0 is at -1 and deleted, list 1 is at 0 and kept, and list 2 is at 1, outside the
            // range.
            const bool deleted = at != 0 && at >= c.first && at < c.first + c.range;
            EXPECT_EQ(glIsList(lists + i) == GL_TRUE, !deleted) << c.what << ", list " << i;
        }
        // Colour and parameter are overwritten first, since in the compile and execute cases they
        // already hold the values the list should set.
        glColor4fv(kBlue);
        nv_.ProgramParameter4fNV(GL_VERTEX_PROGRAM_NV, 45, 0, 0, 0, 0);
        glCallList(list);
        GLfloat colour[4] = {};
        glGetFloatv(GL_CURRENT_COLOR, colour);
        // The colour is the host's part of the list and was compiled ahead of the NV command, so
        // this shows that the earlier part was not lost.
        EXPECT_EQ(std::vector<float>(colour, colour + 4), std::vector<float>(kRed, kRed + 4))
            << c.what;
        EXPECT_EQ(Parameter(45), (std::vector<double>{1, 2, 3, 4})) << c.what;
        // Some of these names may be gone already; deleting a name without a list is not an error.
        glDeleteLists(lists, 3);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.what;
    }
}

// A Begin left open by a called list makes the host refuse a glNewList: the layer takes no list
// as begun, so an NV command after the End acts at once and nothing is compiled.
TEST_F(DisplayLists, AListRefusedInsideABeginOfACalledListIsNotBegun) {
    const GLuint opens = glGenLists(2);
    // The list ends with the Begin still open, which GL allows; each call to it leaves the context
    // inside a primitive.
    glNewList(opens, GL_COMPILE);
    glBegin(GL_POINTS);
    glEndList();
    for (GLenum mode : {GL_COMPILE, GL_COMPILE_AND_EXECUTE}) {
        glCallList(opens);
        // Refused by the host, because glNewList is not allowed between Begin and End.
        glNewList(opens + 1, mode);
        // Closes the Begin that the called list opened, so that errors can be read again.
        glEnd();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_OPERATION)) << mode;
        // The mode goes into the last component, so the second pass expects a value the first did
        // not leave, and a command that failed to act would show.
        nv_.ProgramParameter4fNV(GL_VERTEX_PROGRAM_NV, 47, 1, 2, 3, static_cast<float>(mode));
        EXPECT_EQ(Parameter(47), (std::vector<double>{1, 2, 3, static_cast<double>(mode)})) << mode;
        // Starts at -1 so that an answer of 0, meaning that no list is being compiled, must have
        // been written by the query.
        GLint compiling = -1;
        glGetIntegerv(GL_LIST_INDEX, &compiling);
        EXPECT_EQ(compiling, 0) << mode;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << mode;
    }
    glDeleteLists(opens, 2);
}

} // namespace
