/*
 * Tests the set-up functions of six OpenGL extensions with no GL context, by supplying the two
 * driver calls they depend on: glGetString answers with a string the test picks, and
 * wglGetProcAddress records each name and hands out a numbered fake address. One macro list of
 * entry points yields the compile-time prototype checks and the table of expected fetches. The
 * fixture puts the shared globals back to a known state and gives each test its own working
 * directory. Tests then set the string, call set-ups, and compare return values, flags, stored
 * pointers, fetched names and the lines of the log file.
 */
#include "extensions.h"

#include <gtest/gtest.h>

#include "../../support/scratch_directory.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Not owned: tests point it at string literals, and it may be null to imitate a driver that
// returns no string at all.
const char* extensionString = "";
// Counts only the GL_EXTENSIONS queries, so a test can tell whether a set-up asked the driver or
// relied on an earlier answer.
int extensionQueries = 0;
// Queries for any other string; TokenMatching expects none.
int otherQueries = 0;
// Copies of the requested names in order of request. Its length also numbers the fetches, so
// clearing it restarts the numbering at 1.
std::vector<std::string> fetched;
// The one entry point whose fetch is to yield null; when cleared it matches no entry point name.
std::string nullAddressFor;
// Only the addresses of these bytes matter, since nothing calls through them. Fetch n gets the
// address of element n, so a test may make at most 255 fetches; the full list makes 112, and a
// much longer one needs a larger array.
char fakeEntryPoints[256];

} // namespace

// The driver seam: the extension string a case sets, and an address per fetch that tells which
// fetch produced it.
extern "C" const GLubyte* glGetString(GLenum name) {
    // An unexpected query is counted rather than failed here, so that the test body can report it.
    if (name != GL_EXTENSIONS) {
        ++otherQueries;
        return nullptr;
    }
    ++extensionQueries;
    // A null string passes through as null, which is what the "Null" token case relies on.
    return reinterpret_cast<const GLubyte*>(extensionString);
}

// Stands in for the driver's lookup at link time. The name is recorded before the address is
// worked out, so the first fetch has number 1 and gets &fakeEntryPoints[1]; element 0 is never
// handed out.
PROC WINAPI wglGetProcAddress(LPCSTR name) {
    fetched.push_back(name);
    // The fetch has already been recorded, so a null answer still uses up a number and the fetches
    // after it keep their own addresses.
    if (name == nullAddressFor)
        return nullptr;
    // Each fetch in a test gets a distinct non-null address, so a pointer stored in the wrong
    // variable shows up as a wrong number and not merely as "something was stored".
    return reinterpret_cast<PROC>(
        reinterpret_cast<std::uintptr_t>(&fakeEntryPoints[fetched.size()]));
}

namespace {

// Every entry point in the order it must be fetched, with the prototype its pointer must have.
#define EXPECTED_ENTRY_POINTS(X)                                                                   \
    X("ARB_multitexture", PFNGLACTIVETEXTUREARBPROC, glActiveTextureARB)                           \
    X("ARB_multitexture", PFNGLCLIENTACTIVETEXTUREARBPROC, glClientActiveTextureARB)               \
    X("ARB_multitexture", PFNGLMULTITEXCOORD1DARBPROC, glMultiTexCoord1dARB)                       \
    X("ARB_multitexture", PFNGLMULTITEXCOORD1DVARBPROC, glMultiTexCoord1dvARB)                     \
    X("ARB_multitexture", PFNGLMULTITEXCOORD1FARBPROC, glMultiTexCoord1fARB)                       \
    X("ARB_multitexture", PFNGLMULTITEXCOORD1FVARBPROC, glMultiTexCoord1fvARB)                     \
    X("ARB_multitexture", PFNGLMULTITEXCOORD1IARBPROC, glMultiTexCoord1iARB)                       \
    X("ARB_multitexture", PFNGLMULTITEXCOORD1IVARBPROC, glMultiTexCoord1ivARB)                     \
    X("ARB_multitexture", PFNGLMULTITEXCOORD1SARBPROC, glMultiTexCoord1sARB)                       \
    X("ARB_multitexture", PFNGLMULTITEXCOORD1SVARBPROC, glMultiTexCoord1svARB)                     \
    X("ARB_multitexture", PFNGLMULTITEXCOORD2DARBPROC, glMultiTexCoord2dARB)                       \
    X("ARB_multitexture", PFNGLMULTITEXCOORD2DVARBPROC, glMultiTexCoord2dvARB)                     \
    X("ARB_multitexture", PFNGLMULTITEXCOORD2FARBPROC, glMultiTexCoord2fARB)                       \
    X("ARB_multitexture", PFNGLMULTITEXCOORD2FVARBPROC, glMultiTexCoord2fvARB)                     \
    X("ARB_multitexture", PFNGLMULTITEXCOORD2IARBPROC, glMultiTexCoord2iARB)                       \
    X("ARB_multitexture", PFNGLMULTITEXCOORD2IVARBPROC, glMultiTexCoord2ivARB)                     \
    X("ARB_multitexture", PFNGLMULTITEXCOORD2SARBPROC, glMultiTexCoord2sARB)                       \
    X("ARB_multitexture", PFNGLMULTITEXCOORD2SVARBPROC, glMultiTexCoord2svARB)                     \
    X("ARB_multitexture", PFNGLMULTITEXCOORD3DARBPROC, glMultiTexCoord3dARB)                       \
    X("ARB_multitexture", PFNGLMULTITEXCOORD3DVARBPROC, glMultiTexCoord3dvARB)                     \
    X("ARB_multitexture", PFNGLMULTITEXCOORD3FARBPROC, glMultiTexCoord3fARB)                       \
    X("ARB_multitexture", PFNGLMULTITEXCOORD3FVARBPROC, glMultiTexCoord3fvARB)                     \
    X("ARB_multitexture", PFNGLMULTITEXCOORD3IARBPROC, glMultiTexCoord3iARB)                       \
    X("ARB_multitexture", PFNGLMULTITEXCOORD3IVARBPROC, glMultiTexCoord3ivARB)                     \
    X("ARB_multitexture", PFNGLMULTITEXCOORD3SARBPROC, glMultiTexCoord3sARB)                       \
    X("ARB_multitexture", PFNGLMULTITEXCOORD3SVARBPROC, glMultiTexCoord3svARB)                     \
    X("ARB_multitexture", PFNGLMULTITEXCOORD4DARBPROC, glMultiTexCoord4dARB)                       \
    X("ARB_multitexture", PFNGLMULTITEXCOORD4DVARBPROC, glMultiTexCoord4dvARB)                     \
    X("ARB_multitexture", PFNGLMULTITEXCOORD4FARBPROC, glMultiTexCoord4fARB)                       \
    X("ARB_multitexture", PFNGLMULTITEXCOORD4FVARBPROC, glMultiTexCoord4fvARB)                     \
    X("ARB_multitexture", PFNGLMULTITEXCOORD4IARBPROC, glMultiTexCoord4iARB)                       \
    X("ARB_multitexture", PFNGLMULTITEXCOORD4IVARBPROC, glMultiTexCoord4ivARB)                     \
    X("ARB_multitexture", PFNGLMULTITEXCOORD4SARBPROC, glMultiTexCoord4sARB)                       \
    X("ARB_multitexture", PFNGLMULTITEXCOORD4SVARBPROC, glMultiTexCoord4svARB)                     \
    X("EXT_texture3D", PFNGLTEXIMAGE3DEXTPROC, glTexImage3DEXT)                                    \
    X("NV_register_combiners", PFNGLCOMBINERPARAMETERFVNVPROC, glCombinerParameterfvNV)            \
    X("NV_register_combiners", PFNGLCOMBINERPARAMETERIVNVPROC, glCombinerParameterivNV)            \
    X("NV_register_combiners", PFNGLCOMBINERPARAMETERFNVPROC, glCombinerParameterfNV)              \
    X("NV_register_combiners", PFNGLCOMBINERPARAMETERINVPROC, glCombinerParameteriNV)              \
    X("NV_register_combiners", PFNGLCOMBINERINPUTNVPROC, glCombinerInputNV)                        \
    X("NV_register_combiners", PFNGLCOMBINEROUTPUTNVPROC, glCombinerOutputNV)                      \
    X("NV_register_combiners", PFNGLFINALCOMBINERINPUTNVPROC, glFinalCombinerInputNV)              \
    X("NV_register_combiners", PFNGLGETCOMBINERINPUTPARAMETERFVNVPROC,                             \
      glGetCombinerInputParameterfvNV)                                                             \
    X("NV_register_combiners", PFNGLGETCOMBINERINPUTPARAMETERIVNVPROC,                             \
      glGetCombinerInputParameterivNV)                                                             \
    X("NV_register_combiners", PFNGLGETCOMBINEROUTPUTPARAMETERFVNVPROC,                            \
      glGetCombinerOutputParameterfvNV)                                                            \
    X("NV_register_combiners", PFNGLGETCOMBINEROUTPUTPARAMETERIVNVPROC,                            \
      glGetCombinerOutputParameterivNV)                                                            \
    X("NV_register_combiners", PFNGLGETFINALCOMBINERINPUTPARAMETERFVNVPROC,                        \
      glGetFinalCombinerInputParameterfvNV)                                                        \
    X("NV_register_combiners", PFNGLGETFINALCOMBINERINPUTPARAMETERIVNVPROC,                        \
      glGetFinalCombinerInputParameterivNV)                                                        \
    X("NV_vertex_program", PFNGLBINDPROGRAMNVPROC, glBindProgramNV)                                \
    X("NV_vertex_program", PFNGLDELETEPROGRAMSNVPROC, glDeleteProgramsNV)                          \
    X("NV_vertex_program", PFNGLEXECUTEPROGRAMNVPROC, glExecuteProgramNV)                          \
    X("NV_vertex_program", PFNGLGENPROGRAMSNVPROC, glGenProgramsNV)                                \
    X("NV_vertex_program", PFNGLAREPROGRAMSRESIDENTNVPROC, glAreProgramsResidentNV)                \
    X("NV_vertex_program", PFNGLREQUESTRESIDENTPROGRAMSNVPROC, glRequestResidentProgramsNV)        \
    X("NV_vertex_program", PFNGLGETPROGRAMPARAMETERFVNVPROC, glGetProgramParameterfvNV)            \
    X("NV_vertex_program", PFNGLGETPROGRAMPARAMETERDVNVPROC, glGetProgramParameterdvNV)            \
    X("NV_vertex_program", PFNGLGETPROGRAMIVNVPROC, glGetProgramivNV)                              \
    X("NV_vertex_program", PFNGLGETPROGRAMSTRINGNVPROC, glGetProgramStringNV)                      \
    X("NV_vertex_program", PFNGLGETTRACKMATRIXIVNVPROC, glGetTrackMatrixivNV)                      \
    X("NV_vertex_program", PFNGLGETVERTEXATTRIBDVNVPROC, glGetVertexAttribdvNV)                    \
    X("NV_vertex_program", PFNGLGETVERTEXATTRIBFVNVPROC, glGetVertexAttribfvNV)                    \
    X("NV_vertex_program", PFNGLGETVERTEXATTRIBIVNVPROC, glGetVertexAttribivNV)                    \
    X("NV_vertex_program", PFNGLGETVERTEXATTRIBPOINTERVNVPROC, glGetVertexAttribPointervNV)        \
    X("NV_vertex_program", PFNGLISPROGRAMNVPROC, glIsProgramNV)                                    \
    X("NV_vertex_program", PFNGLLOADPROGRAMNVPROC, glLoadProgramNV)                                \
    X("NV_vertex_program", PFNGLPROGRAMPARAMETER4FNVPROC, glProgramParameter4fNV)                  \
    X("NV_vertex_program", PFNGLPROGRAMPARAMETER4DNVPROC, glProgramParameter4dNV)                  \
    X("NV_vertex_program", PFNGLPROGRAMPARAMETER4FVNVPROC, glProgramParameter4fvNV)                \
    X("NV_vertex_program", PFNGLPROGRAMPARAMETER4DVNVPROC, glProgramParameter4dvNV)                \
    X("NV_vertex_program", PFNGLPROGRAMPARAMETERS4FVNVPROC, glProgramParameters4fvNV)              \
    X("NV_vertex_program", PFNGLPROGRAMPARAMETERS4DVNVPROC, glProgramParameters4dvNV)              \
    X("NV_vertex_program", PFNGLTRACKMATRIXNVPROC, glTrackMatrixNV)                                \
    X("NV_vertex_program", PFNGLVERTEXATTRIBPOINTERNVPROC, glVertexAttribPointerNV)                \
    X("NV_vertex_program", PFNGLVERTEXATTRIB1SNVPROC, glVertexAttrib1sNV)                          \
    X("NV_vertex_program", PFNGLVERTEXATTRIB1FNVPROC, glVertexAttrib1fNV)                          \
    X("NV_vertex_program", PFNGLVERTEXATTRIB1DNVPROC, glVertexAttrib1dNV)                          \
    X("NV_vertex_program", PFNGLVERTEXATTRIB2SNVPROC, glVertexAttrib2sNV)                          \
    X("NV_vertex_program", PFNGLVERTEXATTRIB2FNVPROC, glVertexAttrib2fNV)                          \
    X("NV_vertex_program", PFNGLVERTEXATTRIB2DNVPROC, glVertexAttrib2dNV)                          \
    X("NV_vertex_program", PFNGLVERTEXATTRIB3SNVPROC, glVertexAttrib3sNV)                          \
    X("NV_vertex_program", PFNGLVERTEXATTRIB3FNVPROC, glVertexAttrib3fNV)                          \
    X("NV_vertex_program", PFNGLVERTEXATTRIB3DNVPROC, glVertexAttrib3dNV)                          \
    X("NV_vertex_program", PFNGLVERTEXATTRIB4SNVPROC, glVertexAttrib4sNV)                          \
    X("NV_vertex_program", PFNGLVERTEXATTRIB4FNVPROC, glVertexAttrib4fNV)                          \
    X("NV_vertex_program", PFNGLVERTEXATTRIB4DNVPROC, glVertexAttrib4dNV)                          \
    X("NV_vertex_program", PFNGLVERTEXATTRIB4UBNVPROC, glVertexAttrib4ubNV)                        \
    X("NV_vertex_program", PFNGLVERTEXATTRIB1SVNVPROC, glVertexAttrib1svNV)                        \
    X("NV_vertex_program", PFNGLVERTEXATTRIB1FVNVPROC, glVertexAttrib1fvNV)                        \
    X("NV_vertex_program", PFNGLVERTEXATTRIB1DVNVPROC, glVertexAttrib1dvNV)                        \
    X("NV_vertex_program", PFNGLVERTEXATTRIB2SVNVPROC, glVertexAttrib2svNV)                        \
    X("NV_vertex_program", PFNGLVERTEXATTRIB2FVNVPROC, glVertexAttrib2fvNV)                        \
    X("NV_vertex_program", PFNGLVERTEXATTRIB2DVNVPROC, glVertexAttrib2dvNV)                        \
    X("NV_vertex_program", PFNGLVERTEXATTRIB3SVNVPROC, glVertexAttrib3svNV)                        \
    X("NV_vertex_program", PFNGLVERTEXATTRIB3FVNVPROC, glVertexAttrib3fvNV)                        \
    X("NV_vertex_program", PFNGLVERTEXATTRIB3DVNVPROC, glVertexAttrib3dvNV)                        \
    X("NV_vertex_program", PFNGLVERTEXATTRIB4SVNVPROC, glVertexAttrib4svNV)                        \
    X("NV_vertex_program", PFNGLVERTEXATTRIB4FVNVPROC, glVertexAttrib4fvNV)                        \
    X("NV_vertex_program", PFNGLVERTEXATTRIB4DVNVPROC, glVertexAttrib4dvNV)                        \
    X("NV_vertex_program", PFNGLVERTEXATTRIB4UBVNVPROC, glVertexAttrib4ubvNV)                      \
    X("NV_vertex_program", PFNGLVERTEXATTRIBS1SVNVPROC, glVertexAttribs1svNV)                      \
    X("NV_vertex_program", PFNGLVERTEXATTRIBS1FVNVPROC, glVertexAttribs1fvNV)                      \
    X("NV_vertex_program", PFNGLVERTEXATTRIBS1DVNVPROC, glVertexAttribs1dvNV)                      \
    X("NV_vertex_program", PFNGLVERTEXATTRIBS2SVNVPROC, glVertexAttribs2svNV)                      \
    X("NV_vertex_program", PFNGLVERTEXATTRIBS2FVNVPROC, glVertexAttribs2fvNV)                      \
    X("NV_vertex_program", PFNGLVERTEXATTRIBS2DVNVPROC, glVertexAttribs2dvNV)                      \
    X("NV_vertex_program", PFNGLVERTEXATTRIBS3SVNVPROC, glVertexAttribs3svNV)                      \
    X("NV_vertex_program", PFNGLVERTEXATTRIBS3FVNVPROC, glVertexAttribs3fvNV)                      \
    X("NV_vertex_program", PFNGLVERTEXATTRIBS3DVNVPROC, glVertexAttribs3dvNV)                      \
    X("NV_vertex_program", PFNGLVERTEXATTRIBS4SVNVPROC, glVertexAttribs4svNV)                      \
    X("NV_vertex_program", PFNGLVERTEXATTRIBS4FVNVPROC, glVertexAttribs4fvNV)                      \
    X("NV_vertex_program", PFNGLVERTEXATTRIBS4DVNVPROC, glVertexAttribs4dvNV)                      \
    X("NV_vertex_program", PFNGLVERTEXATTRIBS4UBVNVPROC, glVertexAttribs4ubvNV)

// decltype of the bare name gives the exact declared type of the global pointer, so a wrong
// prototype stops the build instead of corrupting arguments when it is called.
#define CHECK_PROTOTYPE(extension, type, name)                                                     \
    static_assert(std::is_same<decltype(name), type>::value, #name " has its prototype");
// Expands to one assertion per entry point; the extension argument goes unused in this expansion.
EXPECTED_ENTRY_POINTS(CHECK_PROTOTYPE)
#undef CHECK_PROTOTYPE

struct EntryPoint {
    // Written without the "GL_" prefix, as in `names`; NamesOf and the EntryPointFetch test select
    // rows by comparing this text.
    const char* extension;
    // The spelling of the global variable, which must also be the string passed to
    // wglGetProcAddress.
    const char* name;
    // The address of the global pointer variable, not the function address it holds. Reading
    // through it at test time shows what a set-up has stored since; void* lets variables of many
    // function pointer types share one table.
    void* pointer;
};

// Builds the string and the address from the same token, so the expected name and the variable
// checked for it cannot drift apart.
#define ENTRY_POINT_ROW(extension, type, name) {extension, #name, reinterpret_cast<void*>(&name)},
// Rows keep the order of the macro list, which makes the row number the expected fetch order:
// indices 0 to 33 are multitexture, 34 is glTexImage3DEXT, 35 to 47 the register combiners and 48
// to 111 the vertex programs.
const EntryPoint entryPoints[] = {EXPECTED_ENTRY_POINTS(ENTRY_POINT_ROW)};
#undef ENTRY_POINT_ROW

// Reads the stored function pointer as a plain number. The bytes are copied because the variable's
// real type differs from row to row, and reading it through a pointer to some other type would
// break the aliasing rules. A pointer that was never set reads as 0.
std::uintptr_t ValueOf(const EntryPoint& entry) {
    std::uintptr_t value;
    std::memcpy(&value, entry.pointer, sizeof value);
    return value;
}

// The counterpart of the fake wglGetProcAddress: what it returned for the fetch of that number,
// counting from 1. The two must use the same indexing.
std::uintptr_t AddressOfFetch(std::size_t fetchNumber) {
    return reinterpret_cast<std::uintptr_t>(&fakeEntryPoints[fetchNumber]);
}

// The six extensions in the order of the start-up sequence.
const char* const names[6] = {"ARB_multitexture",       "EXT_texture3D",
                              "EXT_texture_edge_clamp", "NV_register_combiners",
                              "NV_texture_shader",      "NV_vertex_program"};
// Runs parallel to `names` and `setUps`: one index means the same extension in all three, and in
// every Six. A change of order has to be made in all of them, as well as in the expected values of
// the cases.
bool* const flags[6] = {&ARB_multitexture_supported,       &EXT_texture3D_supported,
                        &EXT_texture_edge_clamp_supported, &NV_register_combiners_supported,
                        &NV_texture_shader_supported,      &NV_vertex_program_supported};
// Called through this table so that a case can pick its set-up by index; FetchCase::setUp is such
// an index.
bool (*const setUps[6])() = {SetUpARB_multitexture,       SetUpEXT_texture3D,
                             SetUpEXT_texture_edge_clamp, SetUpNV_register_combiners,
                             SetUpNV_texture_shader,      SetUpNV_vertex_program};

using Six = std::array<bool, 6>;

// The log that running all six set-ups must leave, one line for each in `names` order. With only
// index 1 true, the second line is "<-> EXT_texture3D supported!" and the other five have the form
// "<!> ... unsupported!".
std::vector<std::string> ExpectedLines(const Six& supported) {
    std::vector<std::string> lines;
    for (int i = 0; i < 6; ++i)
        lines.push_back(supported[i] ? std::string("<-> ") + names[i] + " supported!"
                                     : std::string("<!> ") + names[i] + " unsupported!");
    return lines;
}

// Base of every suite here. The flags, entry points and driver state are globals that outlive a
// test, so each test starts by resetting them; the log needs no reset because gtest builds a new
// fixture, and with it a new scratch directory, for each test.
class ExtensionSetUp : public testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so without a scratch
        // directory no set-up gets to write its log into the directory the tests were started
        // from.
        ASSERT_FALSE(scratch.path.empty());
        // Needed because a flag set by one test would otherwise still be true in the next;
        // AFoundExtensionStaysFound shows that a later set-up does not take it back.
        for (bool* flag : flags)
            *flag = false;
        // Clears the variables bytewise, again because their types differ. EntryPointFetch relies
        // on this when it expects 0 for every pointer that its set-up must leave alone.
        for (const EntryPoint& entry : entryPoints)
            std::memset(entry.pointer, 0, sizeof(void*));
        extensionString = "";
        extensionQueries = 0;
        otherQueries = 0;
        // Restarts the fetch numbering as well, so AddressOfFetch(1) is the first fetch of this
        // test.
        fetched.clear();
        nullAddressFor.clear();
    }

    // Runs the set-ups in table order, which fixes both the order of the log lines and the order
    // of the fetches. Every element of the result is assigned in the loop, so it needs no initial
    // value.
    static Six RunAll() {
        Six results;
        for (int i = 0; i < 6; ++i)
            results[i] = setUps[i]();
        return results;
    }

    // Reads the log from the current directory, which is the scratch one while the fixture lives.
    // A log that was never written gives an empty list, not an error. Binary mode leaves any
    // carriage return in the line, where the comparison would catch it.
    static std::vector<std::string> LogLines() {
        std::vector<std::string> lines;
        std::ifstream log("Error Log.txt", std::ios::binary);
        for (std::string line; std::getline(log, line);)
            lines.push_back(line);
        return lines;
    }

    // The names one extension must fetch, in fetch order. An extension with no rows in the table,
    // such as NV_texture_shader, gives an empty list.
    static std::vector<std::string> NamesOf(const char* extension) {
        std::vector<std::string> result;
        for (const EntryPoint& entry : entryPoints)
            if (std::strcmp(entry.extension, extension) == 0)
                result.push_back(entry.name);
        return result;
    }

    // Made with the fixture object, before SetUp runs, and destroyed after the test, when the
    // earlier working directory comes back and the log is removed.
    ScratchDirectory scratch{"extensions_test"};
};

// One extension string and what each of the six set-ups must make of it.
struct TokenCase {
    // Also serves as the test's name, so it must be unique within the suite and hold only
    // characters gtest accepts there.
    const char* description;
    // May be null.
    const char* extensions;
    // In the order of `names`; it is the expected return value and the expected flag at once.
    Six supported;
};

// gtest finds this by argument-dependent lookup, so it has to sit in the same namespace as the
// type. Without it a failure would show the raw bytes of the struct, pointers included.
void PrintTo(const TokenCase& c, std::ostream* os) {
    *os << c.description;
}

// Adds the parameter through WithParamInterface because ExtensionSetUp already derives from
// testing::Test; TestWithParam would bring in a second Test base.
class TokenMatching : public ExtensionSetUp, public testing::WithParamInterface<TokenCase> {};

// Runs all six set-ups on one string and checks the four visible results together: return value,
// flag, log line and number of queries. A name counts only when it fills a whole space-separated
// token.
TEST_P(TokenMatching, FindsOnlyWholeTokens) {
    extensionString = GetParam().extensions;
    const Six results = RunAll();
    const Six& expected = GetParam().supported;
    for (int i = 0; i < 6; ++i) {
        // Puts the extension's name into any failure message from this turn of the loop, which
        // otherwise would show only two booleans.
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(results[i], expected[i]);
        EXPECT_EQ(*flags[i], expected[i]);
    }
    // Compares the whole log, so a missing, extra or misplaced line fails too.
    EXPECT_EQ(LogLines(), ExpectedLines(expected));
    // One query per set-up, whatever the string holds, a null one included.
    EXPECT_EQ(extensionQueries, 6);
    EXPECT_EQ(otherQueries, 0);
}

const Six none = {false, false, false, false, false, false};
const Six all = {true, true, true, true, true, true};

// The cases aim at the ways a plain substring search goes wrong. In "LongerNameBeforeExactOne" the
// first hit for GL_NV_texture_shader is followed by '2' and must be passed over, yet the search
// has to go on to the exact token after it. In "NameInsideAnotherToken" one name has an X in front
// and two others run together without a space, so none of them counts.
INSTANTIATE_TEST_SUITE_P(
    Extensions, TokenMatching,
    testing::Values(
        TokenCase{"Empty", "", none}, TokenCase{"Null", nullptr, none},
        TokenCase{"AllSix",
                  "GL_NV_vertex_program GL_ARB_multitexture GL_NV_texture_shader "
                  "GL_EXT_texture3D GL_NV_register_combiners GL_EXT_texture_edge_clamp",
                  all},
        TokenCase{"OnlyToken", "GL_ARB_multitexture", {true, false, false, false, false, false}},
        TokenCase{"LastTokenWithoutSpace",
                  "GL_EXT_bgra GL_EXT_texture3D",
                  {false, true, false, false, false, false}},
        TokenCase{"FirstToken",
                  "GL_EXT_texture_edge_clamp GL_EXT_bgra",
                  {false, false, true, false, false, false}},
        TokenCase{"LongerNamesOnly",
                  "GL_NV_texture_shader2 GL_NV_texture_shader3 GL_NV_vertex_program1_1 "
                  "GL_NV_register_combiners2 GL_ARB_multitextures GL_EXT_texture3DX",
                  none},
        TokenCase{"LongerNameBeforeExactOne",
                  "GL_NV_texture_shader2 GL_NV_texture_shader",
                  {false, false, false, false, true, false}},
        TokenCase{"ShorterPrefixesOnly",
                  "GL_NV_vertex_progra GL_ARB_multi GL_EXT_texture GL_NV_ GL_", none},
        TokenCase{"NameInsideAnotherToken",
                  "XGL_ARB_multitexture GL_EXT_texture3DGL_NV_vertex_program", none},
        TokenCase{"LetterCase",
                  "gl_arb_multitexture GL_EXT_TEXTURE3D GL_nv_vertex_program "
                  "GL_NV_Register_Combiners",
                  none},
        TokenCase{"LeadingTrailingAndDoubledSpaces",
                  "  GL_EXT_texture3D   GL_NV_vertex_program  ",
                  {false, true, false, false, false, true}},
        TokenCase{"OnlySpaces", "     ", none},
        // Only a space separates; a tab is part of the token.
        TokenCase{"TabIsNotASeparator",
                  "GL_EXT_texture3D\tGL_ARB_multitexture GL_NV_texture_shader",
                  {false, false, false, false, true, false}}),
    [](const testing::TestParamInfo<TokenCase>& info) {
        // Used as it stands, without TestNameFrom, so nothing replaces a character that gtest
        // would refuse.
        return std::string(info.param.description);
    });

// The string lists the extensions in a different order from the set-ups, so the fetch order can
// only come out right if it follows the calls and not the string.
TEST_F(ExtensionSetUp, FetchesEveryEntryPointInOrder) {
    extensionString = "GL_NV_vertex_program GL_ARB_multitexture GL_NV_texture_shader "
                      "GL_EXT_texture3D GL_NV_register_combiners GL_EXT_texture_edge_clamp";
    EXPECT_EQ(RunAll(), all);

    std::vector<std::string> expected;
    for (const EntryPoint& entry : entryPoints)
        expected.push_back(entry.name);
    // Comparing whole lists also rules out a name fetched twice or one outside the table.
    EXPECT_EQ(fetched, expected);

    for (std::size_t i = 0; i < std::size(entryPoints); ++i) {
        SCOPED_TRACE(entryPoints[i].name);
        // Row i is fetch i + 1, since numbering starts at 1: row 0, glActiveTextureARB, must hold
        // &fakeEntryPoints[1], and row 34, glTexImage3DEXT, &fakeEntryPoints[35]. This catches a
        // right name stored in the wrong variable.
        EXPECT_EQ(ValueOf(entryPoints[i]), AddressOfFetch(i + 1));
    }
}

// One set-up run by itself, and the extension whose entry points it must fetch.
struct FetchCase {
    const char* description;
    const char* extensions;
    // Index into `setUps` and `names`: 3, for example, is SetUpNV_register_combiners.
    int setUp;
    const char* fetches; // whose entry points, or null for none
};

void PrintTo(const FetchCase& c, std::ostream* os) {
    *os << c.description;
}

class EntryPointFetch : public ExtensionSetUp, public testing::WithParamInterface<FetchCase> {};

// Checks both sides of a single set-up: the pointers of its own extension are filled in, and all
// the others in the table stay null.
TEST_P(EntryPointFetch, FetchesOnlyTheFoundExtensionsEntryPointsOnce) {
    const FetchCase& c = GetParam();
    extensionString = c.extensions;
    // A null `fetches` doubles as the expectation that the extension is not found, so a case for
    // an extension that is found but fetches nothing does not fit this test;
    // EdgeClampAndTextureShaderFetchNothing covers those.
    EXPECT_EQ(setUps[c.setUp](), c.fetches != nullptr);

    const std::vector<std::string> expected =
        c.fetches ? NamesOf(c.fetches) : std::vector<std::string>();
    // For "ListedTwice" this means 13 names and not 26: a second mention in the string must not
    // repeat the fetches.
    EXPECT_EQ(fetched, expected);
    // Counts only the matching rows, because a set-up run by itself starts at fetch 1 wherever its
    // rows stand. In the "VertexProgram" case glBindProgramNV is row 48 of the table but must hold
    // the address of fetch 1.
    std::size_t fetchNumber = 0;
    for (const EntryPoint& entry : entryPoints) {
        SCOPED_TRACE(entry.name);
        // The increment inside the macro is sound because EXPECT_EQ evaluates each argument
        // exactly once.
        if (c.fetches && std::strcmp(entry.extension, c.fetches) == 0)
            EXPECT_EQ(ValueOf(entry), AddressOfFetch(++fetchNumber));
        else
            EXPECT_EQ(ValueOf(entry), 0u);
    }
    const std::string line = c.fetches ? std::string("<-> ") + names[c.setUp] + " supported!"
                                       : std::string("<!> ") + names[c.setUp] + " unsupported!";
    // Exactly one line: a set-up logs its own extension and says nothing of the other five.
    EXPECT_EQ(LogLines(), std::vector<std::string>{line});
}

// The cases cover the four extensions that have entry points. "MissingFetchesNothing" lists a
// longer name, GL_NV_vertex_program1_1, beside an extension that is present, so neither may set
// off the vertex program fetches.
INSTANTIATE_TEST_SUITE_P(
    Extensions, EntryPointFetch,
    testing::Values(
        FetchCase{"Multitexture", "GL_ARB_multitexture", 0, "ARB_multitexture"},
        FetchCase{"Texture3D", "GL_EXT_texture3D", 1, "EXT_texture3D"},
        FetchCase{"RegisterCombiners", "GL_NV_register_combiners", 3, "NV_register_combiners"},
        FetchCase{"VertexProgram", "GL_NV_vertex_program", 5, "NV_vertex_program"},
        FetchCase{"ListedTwice", "GL_NV_register_combiners GL_EXT_bgra GL_NV_register_combiners", 3,
                  "NV_register_combiners"},
        FetchCase{"MissingFetchesNothing", "GL_ARB_multitexture GL_NV_vertex_program1_1", 5,
                  nullptr}),
    [](const testing::TestParamInfo<FetchCase>& info) {
        return std::string(info.param.description);
    });

// These two have no rows in the entry point table; finding them must set up support without a
// single address lookup.
TEST_F(ExtensionSetUp, EdgeClampAndTextureShaderFetchNothing) {
    extensionString = "GL_EXT_texture_edge_clamp GL_NV_texture_shader";
    EXPECT_TRUE(SetUpEXT_texture_edge_clamp());
    EXPECT_TRUE(SetUpNV_texture_shader());
    EXPECT_TRUE(fetched.empty());
}

TEST_F(ExtensionSetUp, AddressesAreStoredAsReturned) {
    // The string alone decides: a null address still counts as supported.
    extensionString = "GL_NV_register_combiners";
    // The fifth of the 13 combiner fetches, so there are fetches on both sides of the null one.
    nullAddressFor = "glCombinerInputNV";
    EXPECT_TRUE(SetUpNV_register_combiners());
    EXPECT_TRUE(NV_register_combiners_supported);
    EXPECT_EQ(glCombinerInputNV, nullptr);
    // Fetched after the null address, so this shows that a null does not end the set-up early;
    // glCombinerParameteriNV was fetched just before it. Both were null after SetUp, so non-null
    // means stored by this call.
    EXPECT_NE(glCombinerOutputNV, nullptr);
    EXPECT_NE(glCombinerParameteriNV, nullptr);
}

// The same set-up is run twice on different strings, and its answer must follow the second one: an
// earlier "unsupported" is not remembered.
TEST_F(ExtensionSetUp, EachSetUpReadsTheStringAnew) {
    extensionString = "GL_EXT_texture3D";
    EXPECT_FALSE(SetUpARB_multitexture());
    extensionString = "GL_ARB_multitexture";
    EXPECT_TRUE(SetUpARB_multitexture());
    EXPECT_EQ(extensionQueries, 2);
    // Both lines in order, so the second call adds to the log and does not start it afresh.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"<!> ARB_multitexture unsupported!",
                                                    "<-> ARB_multitexture supported!"}));
}

// The opposite direction to EachSetUpReadsTheStringAnew: once an extension has been found, a later
// call on a changed string must still return true and leave the flag set.
TEST_F(ExtensionSetUp, AFoundExtensionStaysFound) {
    extensionString = "GL_EXT_texture3D";
    EXPECT_TRUE(SetUpEXT_texture3D());
    extensionString = "";
    EXPECT_TRUE(SetUpEXT_texture3D());
    EXPECT_TRUE(EXT_texture3D_supported);
}

} // namespace
