/*
 * Exercises the NV_vertex_program entry points reached through the fixture's nv table: refused
 * calls, program objects, state queries, aliasing of attributes, arrays, compilation counts, state
 * programs and display lists. Prepare gives the tests a known start of two loaded programs, one
 * bound, one parameter set and one matrix tracked, and the error cases rely on those values to
 * show that a refused call changed nothing. Drawing is judged without reading pixels: feedback
 * mode returns the transformed vertices as floats, and a count of zero means nothing was drawn.
 * Errors are read with glGetError right after the step under test, since a flag left set would be
 * blamed on a later step.
 */
#include "gl_fixture.h"

#include "../../support/test_names.h"

#include <cstring>
#include <functional>
#include <string>

namespace {

using namespace nvemu_test;

// Copies position, colour and first texture coordinate unchanged, so what comes out of a draw can
// be compared directly with what went in. ProgramKept also uses its size as the expected program
// length.
const std::string kPassThrough =
    "!!VP1.0\nMOV o[HPOS], v[OPOS];\nMOV o[COL0], v[COL0];\nMOV o[TEX0], v[TEX0];\nEND";
// Writes its input v[0] to c[20], which makes c[20] the place to look for whether an execution
// took effect.
const std::string kStateProgram = "!!VSP1.0\nMOV c[20], v[0];\nEND";

class Api : public GlFixture {
  public:
    // Sets the baseline that the Kept helpers compare against. The program mode itself stays
    // disabled here, so a test that wants the program to run must enable GL_VERTEX_PROGRAM_NV.
    void Prepare() override {
        vertex_ = LoadProgram(kPassThrough);
        ASSERT_EQ(error, static_cast<GLenum>(GL_NO_ERROR));
        state_ = LoadProgram(kStateProgram, GL_VERTEX_STATE_PROGRAM_NV);
        ASSERT_EQ(error, static_cast<GLenum>(GL_NO_ERROR));
        nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, vertex_);
        // The four values differ so that a swapped or overwritten component shows; the z value, 3,
        // is the one read back later.
        nv.ProgramParameter4fNV(GL_VERTEX_PROGRAM_NV, 10, 1, 2, 3, 4);
        // Tracking at 4 covers the four registers c[4] to c[7], one per matrix row, and makes them
        // refuse direct writes. Registers from 8 up stay untracked.
        nv.TrackMatrixNV(GL_VERTEX_PROGRAM_NV, 4, GL_MODELVIEW, GL_IDENTITY_NV);
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    GLint Binding() {
        // Starts at -1 so that a query that writes nothing is not mistaken for 0, which means no
        // program is bound.
        GLint binding = -1;
        glGetIntegerv(GL_VERTEX_PROGRAM_BINDING_NV, &binding);
        return binding;
    }

    float Parameter(int index, int component) {
        // The query writes four floats whichever one is wanted, so the buffer must hold four;
        // component must be 0 to 3. For a tracked register the values come from the matrix.
        float v[4];
        nv.GetProgramParameterfvNV(GL_VERTEX_PROGRAM_NV, index, GL_PROGRAM_PARAMETER_NV, v);
        return v[component];
    }

    // Address must be the first register of a block of four, such as 4 or 8; another one raises an
    // error and leaves the result at -1.
    GLint Tracked(GLuint address) {
        GLint matrix = -1;
        nv.GetTrackMatrixivNV(GL_VERTEX_PROGRAM_NV, address, GL_TRACK_MATRIX_NV, &matrix);
        return matrix;
    }

    GLuint vertex_ = 0;
    GLuint state_ = 0;
};

// One refused call: the error it must raise and, where there is something to look at, a check of
// the state afterwards. A null unchanged means that the error alone is tested.
struct ErrorCase {
    const char* name;
    GLenum expected;
    // Must leave exactly one error behind. Set-up calls made inside it have to succeed, or their
    // error would be read in place of the expected one.
    std::function<void(Api&)> call;
    // Checks that the state the call would have changed is as it was.
    std::function<void(Api&)> unchanged;
};

// Gives each error case its own fixture, so Prepare runs anew and a case cannot see what an
// earlier one did.
class Errors : public Api, public ::testing::WithParamInterface<ErrorCase> {};

// The first glGetError returns the error and clears it, so a second non-zero answer means the call
// raised more than one. The state check comes last because its own queries could otherwise disturb
// the error being read.
TEST_P(Errors, SetTheNamedErrorAndChangeNothing) {
    const ErrorCase& c = GetParam();
    c.call(*this);
    EXPECT_EQ(glGetError(), c.expected) << c.name;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.name << ": a second error";
    if (c.unchanged)
        c.unchanged(*this);
}

// Passes the characters without copying them, so the string must outlive the call. The callers
// give the length separately and do not depend on a terminator.
const GLubyte* Text(const std::string& s) {
    return reinterpret_cast<const GLubyte*>(s.data());
}

void BindingIsVertex(Api& t) {
    EXPECT_EQ(t.Binding(), static_cast<GLint>(t.vertex_));
}
// Prepare stored (1, 2, 3, 4) in c[10] and the refused calls try to write 9, so a z of 3 shows
// that the write did not happen.
void ParameterTenKept(Api& t) {
    EXPECT_EQ(t.Parameter(10, 2), 3.0f);
}
// The refused calls aim at or around two blocks: 4, which must keep its modelview tracking, and 8,
// which must stay untracked.
void TrackingKept(Api& t) {
    EXPECT_EQ(t.Tracked(4), static_cast<GLint>(GL_MODELVIEW));
    EXPECT_EQ(t.Tracked(8), static_cast<GLint>(GL_NONE));
}
// The default size of an attribute array is 4. The refused calls pass 3 or 5, so a partly applied
// call would show here.
void ArrayKept(Api& t) {
    GLint size = 0;
    t.nv.GetVertexAttribivNV(6, GL_ATTRIB_ARRAY_SIZE_NV, &size);
    EXPECT_EQ(size, 4);
}
// Target and length together tell the original program from a replacement: the state program
// differs in both, and the invalid text differs in length.
void ProgramKept(Api& t) {
    GLint target = 0, length = 0;
    t.nv.GetProgramivNV(t.vertex_, GL_PROGRAM_TARGET_NV, &target);
    t.nv.GetProgramivNV(t.vertex_, GL_PROGRAM_LENGTH_NV, &length);
    EXPECT_EQ(target, static_cast<GLint>(GL_VERTEX_PROGRAM_NV));
    EXPECT_EQ(length, static_cast<GLint>(kPassThrough.size()));
}

// Attribute 99 is outside the 16 that exist. The first line takes 8 characters and the number
// starts 15 into the second, so the reported error position should be 23.
const std::string kBad = "!!VP1.0\nMOV o[HPOS], v[99];\nEND";

// Every call here is meant to be wrong in one respect only, with its other arguments valid, so
// that the expected error can have just one cause. Keep to that when adding a case.
const ErrorCase kErrorCases[] = {
    {"BindProgramNV with another target", GL_INVALID_ENUM,
     [](Api& t) { t.nv.BindProgramNV(GL_VERTEX_STATE_PROGRAM_NV, t.vertex_); }, BindingIsVertex},
    {"BindProgramNV to a state program", GL_INVALID_OPERATION,
     [](Api& t) { t.nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, t.state_); }, BindingIsVertex},
    {"LoadProgramNV with another target", GL_INVALID_ENUM,
     [](Api& t) {
         // Name 50 is not used by the fixture, so it becomes a program only if the refused load
         // went through.
         t.nv.LoadProgramNV(GL_FRAGMENT_PROGRAM_ARB, 50, static_cast<GLsizei>(kPassThrough.size()),
                            Text(kPassThrough));
     },
     [](Api& t) { EXPECT_FALSE(t.nv.IsProgramNV(50)); }},
    {"LoadProgramNV into name 0", GL_INVALID_VALUE,
     [](Api& t) {
         t.nv.LoadProgramNV(GL_VERTEX_PROGRAM_NV, 0, static_cast<GLsizei>(kPassThrough.size()),
                            Text(kPassThrough));
     },
     nullptr},
    {"LoadProgramNV with a negative length", GL_INVALID_VALUE,
     [](Api& t) { t.nv.LoadProgramNV(GL_VERTEX_PROGRAM_NV, 50, -1, Text(kPassThrough)); },
     [](Api& t) { EXPECT_FALSE(t.nv.IsProgramNV(50)); }},
    {"LoadProgramNV of a state program over a vertex program", GL_INVALID_OPERATION,
     [](Api& t) {
         // The text is valid for the target given. What is refused is changing the target of a
         // name that already holds a vertex program.
         t.nv.LoadProgramNV(GL_VERTEX_STATE_PROGRAM_NV, t.vertex_,
                            static_cast<GLsizei>(kStateProgram.size()), Text(kStateProgram));
     },
     ProgramKept},
    {"LoadProgramNV of an invalid text keeps the old program", GL_INVALID_OPERATION,
     [](Api& t) {
         t.nv.LoadProgramNV(GL_VERTEX_PROGRAM_NV, t.vertex_, static_cast<GLsizei>(kBad.size()),
                            Text(kBad));
     },
     [](Api& t) {
         // Two things must hold after a failed load: the old program is still there, and the error
         // position points at the offending number in the new text.
         ProgramKept(t);
         GLint position = 0;
         glGetIntegerv(GL_PROGRAM_ERROR_POSITION_NV, &position);
         EXPECT_EQ(position, static_cast<GLint>(kBad.find("99")));
     }},
    {"GenProgramsNV with a negative count", GL_INVALID_VALUE,
     [](Api& t) { t.nv.GenProgramsNV(-1, nullptr); }, nullptr},
    {"DeleteProgramsNV with a negative count", GL_INVALID_VALUE,
     [](Api& t) { t.nv.DeleteProgramsNV(-1, nullptr); }, ProgramKept},
    {"AreProgramsResidentNV of a name never loaded", GL_INVALID_VALUE,
     [](Api& t) {
         // The loaded program comes first and the unknown name second, so one bad name must fail
         // the whole query even after a good one.
         GLuint ids[2] = {t.vertex_, 77};
         GLboolean residences[2];
         EXPECT_EQ(t.nv.AreProgramsResidentNV(2, ids, residences), GL_FALSE);
     },
     nullptr},
    {"AreProgramsResidentNV of name 0", GL_INVALID_VALUE,
     [](Api& t) {
         GLuint ids[1] = {0};
         GLboolean residences[1];
         EXPECT_EQ(t.nv.AreProgramsResidentNV(1, ids, residences), GL_FALSE);
     },
     nullptr},
    {"RequestResidentProgramsNV with a negative count", GL_INVALID_VALUE,
     [](Api& t) { t.nv.RequestResidentProgramsNV(-1, nullptr); }, nullptr},
    {"ExecuteProgramNV with another target", GL_INVALID_ENUM,
     [](Api& t) {
         // The state program would have stored 1 in c[20], so a value still at 0 shows that it did
         // not run.
         const float v[4] = {1, 1, 1, 1};
         t.nv.ExecuteProgramNV(GL_TEXTURE_2D, t.state_, v);
     },
     [](Api& t) { EXPECT_EQ(t.Parameter(20, 0), 0.0f); }},
    {"ExecuteProgramNV of a vertex program", GL_INVALID_OPERATION,
     [](Api& t) {
         // The target is right here and the program is of the wrong kind, which gives
         // GL_INVALID_OPERATION and not the GL_INVALID_ENUM of a wrong target.
         const float v[4] = {1, 1, 1, 1};
         t.nv.ExecuteProgramNV(GL_VERTEX_STATE_PROGRAM_NV, t.vertex_, v);
     },
     nullptr},
    {"ExecuteProgramNV of a name never loaded", GL_INVALID_OPERATION,
     [](Api& t) {
         const float v[4] = {1, 1, 1, 1};
         t.nv.ExecuteProgramNV(GL_VERTEX_STATE_PROGRAM_NV, 77, v);
     },
     nullptr},
    {"ExecuteProgramNV writing a tracked register", GL_INVALID_OPERATION,
     [](Api& t) {
         // Tracking at 20 covers c[20], the register the state program writes. The check then
         // reads 1, the first element of an identity projection matrix, and not the 5 the program
         // was given.
         t.nv.TrackMatrixNV(GL_VERTEX_PROGRAM_NV, 20, GL_PROJECTION, GL_IDENTITY_NV);
         const float v[4] = {5, 5, 5, 5};
         t.nv.ExecuteProgramNV(GL_VERTEX_STATE_PROGRAM_NV, t.state_, v);
     },
     [](Api& t) { EXPECT_EQ(t.Parameter(20, 0), 1.0f); }},
    {"ProgramParameter4fNV with another target", GL_INVALID_ENUM,
     [](Api& t) { t.nv.ProgramParameter4fNV(GL_VERTEX_STATE_PROGRAM_NV, 10, 9, 9, 9, 9); },
     ParameterTenKept},
    {"ProgramParameter4fNV at 96", GL_INVALID_VALUE,
     [](Api& t) { t.nv.ProgramParameter4fNV(GL_VERTEX_PROGRAM_NV, 96, 9, 9, 9, 9); }, nullptr},
    {"ProgramParameter4dNV of a tracked register", GL_INVALID_OPERATION,
     [](Api& t) { t.nv.ProgramParameter4dNV(GL_VERTEX_PROGRAM_NV, 6, 9, 9, 9, 9); },
     [](Api& t) { EXPECT_EQ(t.Parameter(6, 2), 1.0f); }},
    {"ProgramParameters4fvNV with a negative count", GL_INVALID_VALUE,
     [](Api& t) {
         // The array holds one full register although the count is negative, so the pointer is
         // valid and the count is the only thing wrong.
         const float v[4] = {9, 9, 9, 9};
         t.nv.ProgramParameters4fvNV(GL_VERTEX_PROGRAM_NV, 10, -1, v);
     },
     ParameterTenKept},
    {"ProgramParameters4fvNV past 95", GL_INVALID_VALUE,
     [](Api& t) {
         // Three registers from 94 would reach 96, one past the last. Registers 94 and 95 are in
         // range, but the call must be refused as a whole, so c[94] stays 0.
         const float v[12] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
         t.nv.ProgramParameters4fvNV(GL_VERTEX_PROGRAM_NV, 94, 3, v);
     },
     [](Api& t) { EXPECT_EQ(t.Parameter(94, 0), 0.0f); }},
    {"ProgramParameters4fvNV over a tracked register", GL_INVALID_OPERATION,
     [](Api& t) {
         // Two registers from 3 cover c[3], which is free, and c[4], which is tracked. The free
         // one must not be written before the tracked one is noticed.
         const float v[8] = {9, 9, 9, 9, 9, 9, 9, 9};
         t.nv.ProgramParameters4fvNV(GL_VERTEX_PROGRAM_NV, 3, 2, v);
     },
     [](Api& t) { EXPECT_EQ(t.Parameter(3, 0), 0.0f); }},
    {"GetProgramParameterfvNV with another target", GL_INVALID_ENUM,
     [](Api& t) {
         float v[4];
         t.nv.GetProgramParameterfvNV(GL_VERTEX_STATE_PROGRAM_NV, 0, GL_PROGRAM_PARAMETER_NV, v);
     },
     nullptr},
    {"GetProgramParameterdvNV with another name", GL_INVALID_ENUM,
     [](Api& t) {
         // GL_TRACK_MATRIX_NV is a valid name for GetTrackMatrixivNV but not for this query, so it
         // tests that each query accepts its own names.
         double v[4];
         t.nv.GetProgramParameterdvNV(GL_VERTEX_PROGRAM_NV, 0, GL_TRACK_MATRIX_NV, v);
     },
     nullptr},
    {"GetProgramParameterfvNV at 96", GL_INVALID_VALUE,
     [](Api& t) {
         float v[4];
         t.nv.GetProgramParameterfvNV(GL_VERTEX_PROGRAM_NV, 96, GL_PROGRAM_PARAMETER_NV, v);
     },
     nullptr},
    {"GetProgramivNV of a name never loaded", GL_INVALID_OPERATION,
     [](Api& t) {
         GLint v;
         t.nv.GetProgramivNV(77, GL_PROGRAM_TARGET_NV, &v);
     },
     nullptr},
    {"GetProgramivNV with another name", GL_INVALID_ENUM,
     [](Api& t) {
         // The program text has its own query, GetProgramStringNV, and cannot be asked for as an
         // integer.
         GLint v;
         t.nv.GetProgramivNV(t.vertex_, GL_PROGRAM_STRING_NV, &v);
     },
     nullptr},
    {"GetProgramStringNV of a name never loaded", GL_INVALID_OPERATION,
     [](Api& t) {
         GLubyte v[4];
         t.nv.GetProgramStringNV(77, GL_PROGRAM_STRING_NV, v);
     },
     nullptr},
    {"GetProgramStringNV with another name", GL_INVALID_ENUM,
     [](Api& t) {
         // The program is 77 characters long, so the buffer would hold its text even if the call
         // wrote it despite the wrong name.
         GLubyte v[256];
         t.nv.GetProgramStringNV(t.vertex_, GL_PROGRAM_LENGTH_NV, v);
     },
     nullptr},
    {"TrackMatrixNV with another target", GL_INVALID_ENUM,
     [](Api& t) {
         // Address 8 is free and valid, so a call that ignored the wrong target would leave a
         // modelview there for TrackingKept to find.
         t.nv.TrackMatrixNV(GL_VERTEX_STATE_PROGRAM_NV, 8, GL_MODELVIEW, GL_IDENTITY_NV);
     },
     TrackingKept},
    {"TrackMatrixNV at an address not a multiple of four", GL_INVALID_VALUE,
     [](Api& t) { t.nv.TrackMatrixNV(GL_VERTEX_PROGRAM_NV, 9, GL_MODELVIEW, GL_IDENTITY_NV); },
     TrackingKept},
    {"TrackMatrixNV at 96", GL_INVALID_VALUE,
     [](Api& t) { t.nv.TrackMatrixNV(GL_VERTEX_PROGRAM_NV, 96, GL_MODELVIEW, GL_IDENTITY_NV); },
     TrackingKept},
    {"TrackMatrixNV of an unknown matrix", GL_INVALID_ENUM,
     [](Api& t) { t.nv.TrackMatrixNV(GL_VERTEX_PROGRAM_NV, 8, GL_MATRIX_MODE, GL_IDENTITY_NV); },
     TrackingKept},
    {"TrackMatrixNV of the colour matrix without imaging", GL_INVALID_ENUM,
     [](Api& t) { t.nv.TrackMatrixNV(GL_VERTEX_PROGRAM_NV, 8, GL_COLOR, GL_IDENTITY_NV); },
     TrackingKept},
    {"TrackMatrixNV of a texture unit beyond the units", GL_INVALID_ENUM,
     [](Api& t) {
         // The number of units depends on the host, so the first invalid enum is worked out at run
         // time: with 4 units, numbered 0 to 3, it is GL_TEXTURE4.
         GLint units = 0;
         glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
         t.nv.TrackMatrixNV(GL_VERTEX_PROGRAM_NV, 8, GL_TEXTURE0 + units, GL_IDENTITY_NV);
     },
     TrackingKept},
    {"TrackMatrixNV of a reserved tracking matrix", GL_INVALID_ENUM,
     [](Api& t) { t.nv.TrackMatrixNV(GL_VERTEX_PROGRAM_NV, 8, 0x8638, GL_IDENTITY_NV); },
     TrackingKept},
    {"TrackMatrixNV with an unknown transform", GL_INVALID_ENUM,
     [](Api& t) { t.nv.TrackMatrixNV(GL_VERTEX_PROGRAM_NV, 4, GL_PROJECTION, GL_NONE); },
     TrackingKept},
    {"GetTrackMatrixivNV with another target", GL_INVALID_ENUM,
     [](Api& t) {
         GLint v;
         t.nv.GetTrackMatrixivNV(GL_TEXTURE_2D, 4, GL_TRACK_MATRIX_NV, &v);
     },
     nullptr},
    {"GetTrackMatrixivNV at an odd address", GL_INVALID_VALUE,
     [](Api& t) {
         GLint v;
         t.nv.GetTrackMatrixivNV(GL_VERTEX_PROGRAM_NV, 3, GL_TRACK_MATRIX_NV, &v);
     },
     nullptr},
    {"GetTrackMatrixivNV with another name", GL_INVALID_ENUM,
     [](Api& t) {
         GLint v;
         t.nv.GetTrackMatrixivNV(GL_VERTEX_PROGRAM_NV, 4, GL_PROGRAM_PARAMETER_NV, &v);
     },
     nullptr},
    {"VertexAttribPointerNV at 16", GL_INVALID_VALUE,
     [](Api& t) { t.nv.VertexAttribPointerNV(16, 4, GL_FLOAT, 0, nullptr); }, nullptr},
    {"VertexAttribPointerNV of size 5", GL_INVALID_VALUE,
     [](Api& t) { t.nv.VertexAttribPointerNV(6, 5, GL_FLOAT, 0, nullptr); }, ArrayKept},
    {"VertexAttribPointerNV with a negative stride", GL_INVALID_VALUE,
     [](Api& t) { t.nv.VertexAttribPointerNV(6, 3, GL_FLOAT, -4, nullptr); }, ArrayKept},
    {"VertexAttribPointerNV of integers", GL_INVALID_ENUM,
     [](Api& t) { t.nv.VertexAttribPointerNV(6, 3, GL_INT, 0, nullptr); }, ArrayKept},
    {"VertexAttribPointerNV of three unsigned bytes", GL_INVALID_OPERATION,
     [](Api& t) { t.nv.VertexAttribPointerNV(6, 3, GL_UNSIGNED_BYTE, 0, nullptr); }, ArrayKept},
    {"VertexAttrib4fNV at 16", GL_INVALID_VALUE,
     [](Api& t) { t.nv.VertexAttrib4fNV(16, 1, 2, 3, 4); }, nullptr},
    {"VertexAttribs4fvNV with a negative count", GL_INVALID_VALUE,
     [](Api& t) {
         // Holds one whole attribute, so the negative count is the only wrong argument.
         const float v[4] = {1, 2, 3, 4};
         t.nv.VertexAttribs4fvNV(3, -1, v);
     },
     nullptr},
    {"GetVertexAttribfvNV at 16", GL_INVALID_VALUE,
     [](Api& t) {
         float v[4];
         t.nv.GetVertexAttribfvNV(16, GL_ATTRIB_ARRAY_SIZE_NV, v);
     },
     nullptr},
    {"GetVertexAttribfvNV of the current attribute 0", GL_INVALID_VALUE,
     [](Api& t) {
         // Attribute 0 is the vertex position. Setting it issues a vertex instead of storing a
         // current value, so there is nothing to return.
         float v[4];
         t.nv.GetVertexAttribfvNV(0, GL_CURRENT_ATTRIB_NV, v);
     },
     nullptr},
    {"GetVertexAttribivNV with another name", GL_INVALID_ENUM,
     [](Api& t) {
         // The array pointer does not fit the integer query and has its own,
         // GetVertexAttribPointervNV. The next case tries the reverse.
         GLint v[4];
         t.nv.GetVertexAttribivNV(3, GL_ATTRIB_ARRAY_POINTER_NV, v);
     },
     nullptr},
    {"GetVertexAttribPointervNV with another name", GL_INVALID_ENUM,
     [](Api& t) {
         void* p;
         t.nv.GetVertexAttribPointervNV(3, GL_ATTRIB_ARRAY_SIZE_NV, &p);
     },
     nullptr},
    {"GetVertexAttribPointervNV at 16", GL_INVALID_VALUE,
     [](Api& t) {
         void* p;
         t.nv.GetVertexAttribPointervNV(16, GL_ATTRIB_ARRAY_POINTER_NV, &p);
     },
     nullptr},
    {"LoadProgramNV between Begin and End", GL_INVALID_OPERATION,
     [](Api& t) {
         // The glBegin succeeds because the program mode is off. The error is read after glEnd,
         // since glGetError is itself not allowed inside a primitive.
         glBegin(GL_POINTS);
         t.nv.LoadProgramNV(GL_VERTEX_PROGRAM_NV, 50, static_cast<GLsizei>(kPassThrough.size()),
                            Text(kPassThrough));
         glEnd();
     },
     [](Api& t) { EXPECT_FALSE(t.nv.IsProgramNV(50)); }},
    {"ProgramParameter4fNV between Begin and End", GL_INVALID_OPERATION,
     [](Api& t) {
         glBegin(GL_POINTS);
         t.nv.ProgramParameter4fNV(GL_VERTEX_PROGRAM_NV, 10, 9, 9, 9, 9);
         glEnd();
     },
     ParameterTenKept},
};

// googletest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// ErrorCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* out) {
    *out << c.name;
}

// googletest needs the generated test names to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(VertexProgram, Errors, ::testing::ValuesIn(kErrorCases), NamedAsPrinted());

// Crosses three ways of having no usable program with six ways of drawing, then repeats the draws
// with a good program. The second half shows that the zero counts come from the refusal and not
// from geometry that would be clipped anyway.
TEST_F(Api, DrawingWithoutAValidProgramRaisesAnErrorAndDrawsNothing) {
    const struct {
        const char* name;
        std::function<void(Api&)> bind;
    } kCases[] = {
        {"nothing bound", [](Api& t) { t.nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, 0); }},
        {"a name never loaded", [](Api& t) { t.nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, 77); }},
        {"a deleted program",
         [](Api& t) {
             // Deleting the bound program resets the binding to 0, so this case reaches the
             // unbound state by another path than the first one.
             GLuint id = t.LoadProgram(kPassThrough);
             t.nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, id);
             t.nv.DeleteProgramsNV(1, &id);
         }},
    };
    // glVertexPointer keeps the address and the draws read it later, so the array has to live
    // until the end of the test.
    const float points[2] = {0, 0};
    glVertexPointer(2, GL_FLOAT, 0, points);
    glEnableClientState(GL_VERTEX_ARRAY);
    const struct {
        const char* name;
        std::function<void()> draw;
    } kDraws[] = {
        {"glBegin",
         [] {
             glBegin(GL_POINTS);
             glVertex2f(0, 0);
             glEnd();
         }},
        {"glDrawArrays", [] { glDrawArrays(GL_POINTS, 0, 1); }},
        {"glDrawElements",
         [] {
             const GLubyte index = 0;
             glDrawElements(GL_POINTS, 1, GL_UNSIGNED_BYTE, &index);
         }},
        {"glDrawRangeElements",
         [] {
             const GLubyte index = 0;
             glDrawRangeElements(GL_POINTS, 0, 0, 1, GL_UNSIGNED_BYTE, &index);
         }},
        {"glMultiDrawArrays",
         [] {
             const GLint first = 0;
             const GLsizei count = 1;
             GlProc<PFNGLMULTIDRAWARRAYSPROC>("glMultiDrawArrays")(GL_POINTS, &first, &count, 1);
         }},
        {"glRectf", [] { glRectf(-0.5f, -0.5f, 0.5f, 0.5f); }},
    };
    glEnable(GL_VERTEX_PROGRAM_NV);
    // Large enough for the biggest result here: the rectangle comes back as a token, a vertex
    // count and four x, y pairs, 10 floats in all.
    std::vector<GLfloat> buffer(64);
    for (const auto& c : kCases)
        for (const auto& d : kDraws) {
            // Bound again for each draw, so a draw cannot profit from what the one before it left.
            // Binding must itself raise no error: the refusal belongs to the draw, even for a name
            // that was never loaded.
            c.bind(*this);
            ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            // The buffer has to be given before feedback mode is entered; GL refuses the mode
            // change without one.
            glFeedbackBuffer(64, GL_2D, buffer.data());
            glRenderMode(GL_FEEDBACK);
            d.draw();
            // Leaving feedback mode returns the number of floats written. It also requires that no
            // primitive is open, so a refused glBegin that still opened one would show up here.
            GLint values = glRenderMode(GL_RENDER);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_OPERATION))
                << c.name << " " << d.name;
            // A second error would mean that the layer refused the draw and the host complained
            // about it as well.
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.name << " " << d.name;
            EXPECT_EQ(values, 0) << c.name << " " << d.name << " drew";
        }
    // With a valid program bound the same draws go through.
    nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, vertex_);
    for (const auto& d : kDraws) {
        glFeedbackBuffer(64, GL_2D, buffer.data());
        glRenderMode(GL_FEEDBACK);
        d.draw();
        // A point in GL_2D gives three floats: token, x and y. The rectangle gives more, and a
        // buffer overflow would give a negative count, which fails too.
        EXPECT_GE(glRenderMode(GL_RENDER), 3) << d.name;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << d.name;
    }
}

TEST_F(Api, AfterARefusedBeginTheHostsOwnPrimitiveIsStillEndedByGlEnd) {
    // The refused glBegin began nothing, so a primitive begun after it, directly or by a list,
    // is the one the next glEnd ends.
    const GLuint list = glGenLists(1);
    // Compiled while the program mode is off. A list may hold a glBegin without its glEnd, because
    // the pairing matters only when the commands run.
    glNewList(list, GL_COMPILE);
    glBegin(GL_POINTS);
    glVertex2f(0, 0);
    glEndList();
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const struct {
        const char* name;
        std::function<void()> begin;
    } kCases[] = {
        {"glBegin",
         [] {
             glBegin(GL_POINTS);
             glVertex2f(0, 0);
         }},
        {"a list that begins", [list] { glCallList(list); }},
    };
    glEnable(GL_VERTEX_PROGRAM_NV);
    std::vector<GLfloat> buffer(64);
    for (const auto& c : kCases) {
        // With nothing bound, the next glBegin is the one to be refused. It is bound anew in each
        // round, since the round ends with a valid program bound.
        nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, 0);
        glFeedbackBuffer(64, GL_2D, buffer.data());
        glRenderMode(GL_FEEDBACK);
        glBegin(GL_POINTS);
        // Reading the error here is legal only because the refused glBegin left no primitive open.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_OPERATION)) << c.name;
        // A program can be bound only outside a primitive, so this call also depends on the
        // refusal having begun nothing.
        nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, vertex_);
        c.begin();
        // If this glEnd were swallowed as the partner of the refused glBegin, the host would stay
        // inside the primitive and the steps below would fail.
        glEnd();
        EXPECT_GE(glRenderMode(GL_RENDER), 3) << c.name << ": the point was not drawn";
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.name;
        // Left inside a primitive, the host would refuse this.
        GLint mode = 0;
        glGetIntegerv(GL_RENDER_MODE, &mode);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.name;
        EXPECT_EQ(mode, GL_RENDER) << c.name;
    }
    glDeleteLists(list, 1);
}

// Follows program names through their life: reserved, loaded, queried, bound, deleted and handed
// out again.
TEST_F(Api, ProgramObjects) {
    GLuint ids[3];
    // Generating only reserves names. IsProgramNV stays false until a text is loaded under one.
    nv.GenProgramsNV(3, ids);
    EXPECT_NE(ids[0], vertex_);
    EXPECT_NE(ids[1], ids[0]);
    EXPECT_FALSE(nv.IsProgramNV(ids[0])) << "generated but never loaded";
    EXPECT_FALSE(nv.IsProgramNV(0));

    // The text is taken with its length: a NUL inside a comment is kept.
    const std::string text("!!VP1.0 # a\0b\nMOV o[HPOS], v[0];\nEND", 36);
    // The explicit count of 36 is 14 characters for the first line with its NUL, 19 for the second
    // and 3 for END. Without it the string would stop at the NUL, after 11 characters.
    nv.LoadProgramNV(GL_VERTEX_PROGRAM_NV, ids[0], static_cast<GLsizei>(text.size()), Text(text));
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLint position = 0;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_NV, &position);
    // A successful load sets the position to -1, so 0 remains free to mean an error at the first
    // character.
    EXPECT_EQ(position, -1);
    EXPECT_TRUE(nv.IsProgramNV(ids[0]));
    GLint target = 0, length = 0, resident = 0;
    nv.GetProgramivNV(ids[0], GL_PROGRAM_TARGET_NV, &target);
    nv.GetProgramivNV(ids[0], GL_PROGRAM_LENGTH_NV, &length);
    nv.GetProgramivNV(ids[0], GL_PROGRAM_RESIDENT_NV, &resident);
    EXPECT_EQ(target, static_cast<GLint>(GL_VERTEX_PROGRAM_NV));
    EXPECT_EQ(length, static_cast<GLint>(text.size()));
    EXPECT_EQ(resident, GL_TRUE);
    // Sized to the program's length and filled with x, so a copy that stops at the NUL leaves a
    // visible tail.
    std::string back(text.size(), 'x');
    nv.GetProgramStringNV(ids[0], GL_PROGRAM_STRING_NV, reinterpret_cast<GLubyte*>(&back[0]));
    EXPECT_EQ(back, text);

    GLboolean residences[2] = {GL_FALSE, GL_FALSE};
    GLuint loaded[2] = {vertex_, ids[0]};
    // The single answer is GL_TRUE only when all the names asked about are resident.
    EXPECT_EQ(nv.AreProgramsResidentNV(2, loaded, residences), GL_TRUE);

    // Deleting the bound program unbinds it; its name is free again.
    nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, ids[0]);
    EXPECT_EQ(Binding(), static_cast<GLint>(ids[0]));
    // The 0 is there on purpose: deleting name 0 is silently ignored and must not raise an error.
    GLuint deleted[2] = {ids[0], 0};
    nv.DeleteProgramsNV(2, deleted);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(Binding(), 0);
    EXPECT_FALSE(nv.IsProgramNV(ids[0]));
    GLuint again = 0;
    nv.GenProgramsNV(1, &again);
    // The name just deleted may come back, so it is not compared. The other two are still
    // reserved, though never loaded, and must not be handed out twice.
    EXPECT_NE(again, ids[1]);
    EXPECT_NE(again, ids[2]);
    EXPECT_NE(again, vertex_);
}

// Nests attribute groups to find out which of them carry the program enable, then does the same
// for the client-side arrays.
TEST_F(Api, EnableQueriesAndAttributeStacks) {
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_NV));
    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_VERTEX_PROGRAM_NV);
    GLboolean b = GL_FALSE;
    glGetBooleanv(GL_VERTEX_PROGRAM_NV, &b);
    EXPECT_EQ(b, GL_TRUE);
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_PROGRAM_NV));
    // This inner group saves colours and the like but no enables, so its pop must leave the
    // disable in force. The outer group saved the mode as off, and its pop brings that back.
    glPushAttrib(GL_CURRENT_BIT);
    glDisable(GL_VERTEX_PROGRAM_NV);
    glPopAttrib();
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_NV)) << "GL_CURRENT_BIT holds no enables";
    glEnable(GL_VERTEX_PROGRAM_NV);
    glPopAttrib();
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_NV));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The program mode adds the secondary colour on the host behind the application's back;
    // the application still sees its own GL_COLOR_SUM.
    glEnable(GL_VERTEX_PROGRAM_NV);
    glBegin(GL_POINTS);
    glVertex2f(0, 0);
    glEnd();
    EXPECT_FALSE(glIsEnabled(GL_COLOR_SUM));
    glDisable(GL_VERTEX_PROGRAM_NV);

    // Saves the array state while attribute 6 still has its defaults, so the pop has to undo the
    // enable, size, stride and pointer set below.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ATTRIB_ARRAY6_NV);
    float data[4] = {1, 2, 3, 4};
    nv.VertexAttribPointerNV(6, 2, GL_FLOAT, 8, data);
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ATTRIB_ARRAY6_NV));
    GLint enabled = 0;
    glGetIntegerv(GL_VERTEX_ATTRIB_ARRAY6_NV, &enabled);
    EXPECT_EQ(enabled, 1);
    const AttribArrayState pushed = AttribArray(6);
    EXPECT_EQ(pushed.size, 2);
    EXPECT_EQ(pushed.stride, 8);
    EXPECT_EQ(pushed.type, static_cast<GLint>(GL_FLOAT));
    EXPECT_EQ(pushed.pointer, data);
    glPopClientAttrib();
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ATTRIB_ARRAY6_NV));
    GLint size = 0;
    void* pointer = nullptr;
    nv.GetVertexAttribivNV(6, GL_ATTRIB_ARRAY_SIZE_NV, &size);
    nv.GetVertexAttribPointervNV(6, GL_ATTRIB_ARRAY_POINTER_NV, &pointer);
    // Back to the defaults, size 4 and a null pointer, and not the size of 2 set between push and
    // pop.
    EXPECT_EQ(size, 4);
    EXPECT_EQ(pointer, nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Checks the sharing in both directions: a value set through an attribute is seen by the
// conventional query, and the other way round.
TEST_F(Api, AttributesAliasTheConventionalState) {
    // Attribute 3 shares its storage with the primary colour.
    nv.VertexAttrib4fNV(3, 0.25f, 0.5f, 0.75f, 1.0f);
    float color[4];
    glGetFloatv(GL_CURRENT_COLOR, color);
    EXPECT_FLOAT_EQ(color[1], 0.5f);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    float attribute[4];
    nv.GetVertexAttribfvNV(3, GL_CURRENT_ATTRIB_NV, attribute);
    EXPECT_FLOAT_EQ(attribute[3], 0.4f);

    // Attributes 8 and up stand for the texture units in order, so 9 is unit 1.
    nv.VertexAttrib3fNV(9, 7, 8, 9);
    // GL_CURRENT_TEXTURE_COORDS answers for the active unit, so unit 1 is selected for the query
    // and unit 0 restored straight after it.
    GlProc<PFNGLACTIVETEXTUREPROC>("glActiveTexture")(GL_TEXTURE1);
    float coords[4];
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, coords);
    GlProc<PFNGLACTIVETEXTUREPROC>("glActiveTexture")(GL_TEXTURE0);
    EXPECT_FLOAT_EQ(coords[0], 7);
    EXPECT_FLOAT_EQ(coords[3], 1) << "three components set w to 1";

    // Components not given are filled in as y = 0, z = 0 and w = 1.
    nv.VertexAttrib1fNV(2, 5);
    nv.GetVertexAttribfvNV(2, GL_CURRENT_ATTRIB_NV, attribute);
    EXPECT_FLOAT_EQ(attribute[0], 5);
    EXPECT_FLOAT_EQ(attribute[1], 0);
    EXPECT_FLOAT_EQ(attribute[3], 1);

    // Unsigned bytes are scaled to the range 0 to 1: 255 becomes 1 and 51 becomes 51 / 255 = 0.2.
    nv.VertexAttrib4ubNV(7, 255, 0, 51, 255);
    nv.GetVertexAttribfvNV(7, GL_CURRENT_ATTRIB_NV, attribute);
    EXPECT_FLOAT_EQ(attribute[0], 1.0f);
    EXPECT_FLOAT_EQ(attribute[2], 0.2f);

    const float several[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Fills attributes 6 and 7 from one array. Attribute 7 takes the second four values, so its w
    // is 8, replacing what the byte call stored.
    nv.VertexAttribs4fvNV(6, 2, several);
    nv.GetVertexAttribfvNV(6, GL_CURRENT_ATTRIB_NV, attribute);
    EXPECT_FLOAT_EQ(attribute[0], 1);
    nv.GetVertexAttribfvNV(7, GL_CURRENT_ATTRIB_NV, attribute);
    EXPECT_FLOAT_EQ(attribute[3], 8);

    // Attribute 6 as a program reads it.
    GLuint id = LoadProgram("!!VP1.0\nMOV o[HPOS], v[OPOS];\nMOV o[TEX0], v[6];\nEND");
    nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, id);
    glEnable(GL_VERTEX_PROGRAM_NV);
    std::vector<FeedbackVertex> vertices = FeedbackPoint();
    ASSERT_EQ(vertices.size(), 1u);
    // The program copies v[6] to the texture coordinate, and z of (1, 2, 3, 4) is 3.
    EXPECT_FLOAT_EQ(vertices[0].texcoord[2], 3);
}

// Gives both kinds of array different data for the same inputs, so the output tells which kind was
// read in each combination of program mode and enabled arrays.
TEST_F(Api, AttributeArraysTakeOverFromTheConventionalOnes) {
    GLuint id = LoadProgram("!!VP1.0\nMOV o[HPOS], v[OPOS];\nMOV o[COL0], v[COL0];\n"
                            "MOV o[TEX0], v[TEX0];\nEND");
    nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, id);
    const float conventionalPositions[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
    const float attributePositions[4] = {0.25f, 0.25f, -0.25f, 0.75f};
    const float conventionalColors[6] = {1, 0, 0, 0, 1, 0};
    // Blue for the first point and yellow for the second; red and blue both differ from the
    // conventional red and green.
    const GLubyte attributeColors[8] = {0, 0, 255, 255, 255, 255, 0, 255};
    const short attributeCoords[2] = {3, -4};
    const float conventionalCoords[4] = {9, 9, 9, 9};
    glVertexPointer(2, GL_FLOAT, 0, conventionalPositions);
    glColorPointer(3, GL_FLOAT, 0, conventionalColors);
    glTexCoordPointer(2, GL_FLOAT, 0, conventionalCoords);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // Attributes 0, 3 and 8 alias position, colour and texture unit 0, the three conventional
    // arrays enabled above. Those stay enabled throughout, so the attribute arrays have to win
    // over them.
    nv.VertexAttribPointerNV(0, 2, GL_FLOAT, 0, attributePositions);
    nv.VertexAttribPointerNV(3, 4, GL_UNSIGNED_BYTE, 0, attributeColors);
    nv.VertexAttribPointerNV(8, 1, GL_SHORT, sizeof(short), attributeCoords);

    const struct {
        const char* name;
        bool program;
        bool attributeArrays;
        const float* positions;
        bool attributeColours;
    } kCases[] = {
        {"conventional arrays feed the program", true, false, conventionalPositions, false},
        {"attribute arrays win", true, true, attributePositions, true},
        {"attribute arrays are ignored without the program", false, true, conventionalPositions,
         false},
    };
    std::vector<GLfloat> buffer(64);
    for (const auto& c : kCases) {
        // Sets the arrays on or off in every case, since the state of the case before is still in
        // place.
        for (GLenum array :
             {GL_VERTEX_ATTRIB_ARRAY0_NV, GL_VERTEX_ATTRIB_ARRAY3_NV, GL_VERTEX_ATTRIB_ARRAY8_NV})
            c.attributeArrays ? glEnableClientState(array) : glDisableClientState(array);
        c.program ? glEnable(GL_VERTEX_PROGRAM_NV) : glDisable(GL_VERTEX_PROGRAM_NV);
        glFeedbackBuffer(64, GL_3D_COLOR_TEXTURE, buffer.data());
        glRenderMode(GL_FEEDBACK);
        glDrawArrays(GL_POINTS, 0, 2);
        GLint count = glRenderMode(GL_RENDER);
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.name;
        // Per point: token, x, y, z, r, g, b, a, s, t, r, q.
        ASSERT_EQ(count, 24) << c.name;
        for (int p = 0; p < 2; ++p) {
            // Steps over the token, so point 0 starts at 1 and point 1 at 13. From there 0 to 2
            // are x, y, z, 3 to 6 the colour and 7 to 10 the texture coordinate.
            const float* v = &buffer[p * 12 + 1];
            // Feedback gives window coordinates, so the input is mapped from -1..1 to 0..kSize: an
            // x of -0.5 lands at a quarter of the width and 0.5 at three quarters.
            EXPECT_NEAR(v[0], (c.positions[p * 2] + 1) * 0.5f * kSize, 1e-3) << c.name;
            EXPECT_NEAR(v[1], (c.positions[p * 2 + 1] + 1) * 0.5f * kSize, 1e-3) << c.name;
            if (c.attributeColours) {
                EXPECT_NEAR(v[3], attributeColors[p * 4] / 255.0f, 1e-3) << c.name;
                EXPECT_NEAR(v[5], attributeColors[p * 4 + 2] / 255.0f, 1e-3) << c.name;
                // Shorts are not normalised, so 3 and -4 arrive as they are.
                EXPECT_FLOAT_EQ(v[7], attributeCoords[p]) << c.name;
                EXPECT_FLOAT_EQ(v[8], 0) << c.name << ": one component leaves y at 0";
                EXPECT_FLOAT_EQ(v[10], 1) << c.name;
            } else {
                EXPECT_NEAR(v[3], conventionalColors[p * 3], 1e-3) << c.name;
                EXPECT_NEAR(v[4], conventionalColors[p * 3 + 1], 1e-3) << c.name;
            }
        }
    }
}

TEST_F(Api, AFrameSeenBeforeCompilesNothing) {
    // Programs compile once, when loaded (vertex_ was, in SetUp) or first drawn.
    unsigned long before = nvemu_stats("compilations");
    GLuint other = LoadProgram("!!VP1.0\nMOV o[HPOS], v[OPOS];\nMOV o[COL0], c[10];\nEND");
    // Switches between two programs and the fixed pipeline and changes a parameter. The rotation
    // adds up from frame to frame, so the tracked matrix differs each time. None of this may cost
    // a compilation.
    auto frame = [&] {
        glEnable(GL_VERTEX_PROGRAM_NV);
        nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, vertex_);
        glBegin(GL_TRIANGLES);
        glVertex2f(-1, -1);
        glVertex2f(1, -1);
        glVertex2f(0, 1);
        glEnd();
        nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, other);
        nv.ProgramParameter4fNV(GL_VERTEX_PROGRAM_NV, 10, 0.5f, 0.5f, 0.5f, 1);
        glRotatef(10, 0, 0, 1);
        glDrawArrays(GL_POINTS, 0, 0);
        glDisable(GL_VERTEX_PROGRAM_NV);
        glBegin(GL_POINTS);
        glVertex2f(0, 0);
        glEnd();
    };
    frame();
    // Two programs are used but only one compilation is counted, since vertex_ was compiled before
    // the first reading.
    EXPECT_EQ(nvemu_stats("compilations") - before, 1u) << "the program loaded here";
    for (int i = 0; i < 3; ++i) {
        before = nvemu_stats("compilations");
        frame();
        // The frame above was the first, so i = 0 is frame 2.
        EXPECT_EQ(nvemu_stats("compilations"), before) << "frame " << i + 2;
    }
    // A program read from its own attribute array is another text, compiled once.
    const float colors[12] = {};
    nv.VertexAttribPointerNV(3, 4, GL_FLOAT, 0, colors);
    glEnableClientState(GL_VERTEX_ATTRIB_ARRAY3_NV);
    // Read again so that the two frames below are counted together: one compilation in total means
    // the second frame reuses the first one's result.
    before = nvemu_stats("compilations");
    frame();
    frame();
    EXPECT_EQ(nvemu_stats("compilations") - before, 1u);
    // Reloading a program compiles it again, once.
    nv.LoadProgramNV(GL_VERTEX_PROGRAM_NV, other, 0, nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_OPERATION)) << "empty text";
    // Differs from the earlier text only by the minus sign, yet has to be compiled as a program of
    // its own.
    const std::string changed = "!!VP1.0\nMOV o[HPOS], v[OPOS];\nMOV o[COL0], -c[10];\nEND";
    before = nvemu_stats("compilations");
    nv.LoadProgramNV(GL_VERTEX_PROGRAM_NV, other, static_cast<GLsizei>(changed.size()),
                     Text(changed));
    frame();
    frame();
    EXPECT_EQ(nvemu_stats("compilations") - before, 1u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Api, StateProgramsUpdateParametersSeenByTheNextDraw) {
    // Normalises c[30].xyz into c[31], scaled by the attribute's x.
    GLuint normalise = LoadProgram("!!VSP1.0\nDP3 R0.x, c[30], c[30];\nRSQ R0.x, R0.x;\n"
                                   "MUL R1, c[30], R0.x;\nMUL c[31].xyz, R1, v[0].x;\nEND",
                                   GL_VERTEX_STATE_PROGRAM_NV);
    // The position is printed on failure to show where in the text the load stopped.
    ASSERT_EQ(error, static_cast<GLenum>(GL_NO_ERROR)) << position;
    // Worked through: the dot product is 9 + 16 = 25, RSQ gives 0.2, the normalised vector is
    // (0.6, 0, 0.8), and the scale of 2 makes it (1.2, 0, 1.6).
    nv.ProgramParameter4fNV(GL_VERTEX_PROGRAM_NV, 30, 3, 0, 4, 0);
    // The w of 7 is a marker. The last instruction writes xyz only, so 7 must survive.
    nv.ProgramParameter4fNV(GL_VERTEX_PROGRAM_NV, 31, 0, 0, 0, 7);
    const float scale[4] = {2, 0, 0, 0};
    nv.ExecuteProgramNV(GL_VERTEX_STATE_PROGRAM_NV, normalise, scale);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_NEAR(Parameter(31, 0), 1.2f, 1e-6);
    EXPECT_NEAR(Parameter(31, 2), 1.6f, 1e-6);
    EXPECT_EQ(Parameter(31, 3), 7) << "masked out";

    // A separate vertex program reads c[31], which shows that the result reaches drawing and not
    // only the parameter query.
    GLuint reader = LoadProgram("!!VP1.0\nMOV o[HPOS], v[OPOS];\nMOV o[TEX0], c[31];\nEND");
    nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, reader);
    glEnable(GL_VERTEX_PROGRAM_NV);
    std::vector<FeedbackVertex> vertices = FeedbackPoint();
    ASSERT_EQ(vertices.size(), 1u);
    EXPECT_NEAR(vertices[0].texcoord[0], 1.2f, 1e-6);
    EXPECT_EQ(vertices[0].texcoord[3], 7);
}

// With GL_COMPILE the calls are recorded without being run, so the parameter and the enable must
// keep their old values until glCallList.
TEST_F(Api, CallsInsideADisplayListTakeEffectWhenTheListIsCalled) {
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    nv.ProgramParameter4fNV(GL_VERTEX_PROGRAM_NV, 40, 1, 2, 3, 4);
    glEnable(GL_VERTEX_PROGRAM_NV);
    glEndList();
    EXPECT_EQ(Parameter(40, 3), 0.0f);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_NV));
    glCallList(list);
    EXPECT_EQ(Parameter(40, 3), 4.0f);
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_PROGRAM_NV));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Api, ListsBuiltWhileDrawingDoNotLeaveTheHostOutOfStep) {
    GLuint first = LoadProgram("!!VP1.0\nMOV o[HPOS], v[OPOS];\nMOV o[TEX0], c[50];\nEND");
    // The same program with the sign turned round: with c[50].x at 1, the output x is 1 from the
    // first program and -1 from the second, which tells which one drew.
    GLuint second = LoadProgram("!!VP1.0\nMOV o[HPOS], v[OPOS];\nMOV o[TEX0], -c[50];\nEND");
    nv.ProgramParameter4fNV(GL_VERTEX_PROGRAM_NV, 50, 1, 2, 3, 4);
    glEnable(GL_VERTEX_PROGRAM_NV);
    nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, first);
    // The layer binds the first program on the host while the list records.
    GLuint list = glGenLists(1);
    // Compiles and executes at once, so host calls made by the layer for this draw can end up in
    // the list and be repeated when it is called.
    glNewList(list, GL_COMPILE_AND_EXECUTE);
    glBegin(GL_POINTS);
    glVertex2f(0, 0);
    glEnd();
    glEndList();
    nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, second);
    // Confirms that the second program draws before the list is called, so a wrong result further
    // down can be put down to the list. Using at() makes an empty result fail by an exception
    // instead of reading past the end.
    ASSERT_EQ(FeedbackPoint().at(0).texcoord[0], -1.0f);
    // Replaying the list may put the first program back on the host, although the application's
    // binding is still the second.
    glCallList(list);
    std::vector<FeedbackVertex> vertices = FeedbackPoint();
    ASSERT_EQ(vertices.size(), 1u);
    EXPECT_EQ(vertices[0].texcoord[0], -1.0f) << "the second program draws after the list";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Api, ImplementationLimitsAndMatrixQueries) {
    GLint matrices = 0, depth = 0, current = 0;
    glGetIntegerv(GL_MAX_TRACK_MATRICES_NV, &matrices);
    glGetIntegerv(GL_MAX_TRACK_MATRIX_STACK_DEPTH_NV, &depth);
    // The extension guarantees eight tracking matrices, numbered 0 to 7, which is why
    // GL_MATRIX7_NV can be selected below.
    EXPECT_GE(matrices, 8);
    EXPECT_GE(depth, 1);
    glMatrixMode(GL_MATRIX7_NV);
    glGetIntegerv(GL_CURRENT_MATRIX_STACK_DEPTH_NV, &current);
    // An untouched stack has a depth of 1, because the matrix in use counts as one entry.
    EXPECT_EQ(current, 1);
    // The depth query follows the current matrix mode, so the push below is seen only with the
    // modelview selected. This also leaves the default mode in place.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glGetIntegerv(GL_CURRENT_MATRIX_STACK_DEPTH_NV, &current);
    EXPECT_EQ(current, 2);
    glPopMatrix();
    GLint position = 0;
    LoadProgram("!!VP1.0\nMOV o[HPOS], v[0];\nEND");
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_NV, &position);
    // A valid program leaves the position at -1 even when loaded through the fixture's helper.
    EXPECT_EQ(position, -1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
