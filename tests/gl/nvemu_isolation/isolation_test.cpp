// A program that never uses an emulated extension sees the host as it is: its attribute arrays
// and enables untouched, no error of the layer's, the host's strings in core and ES contexts;
// and contexts keep their own state or share program objects as GLX says.

#include "arb_fixture.h"

#include "../../support/glx_setup.h"
#include "../../support/test_names.h"
#include "../../support/nv_procs.h"

#include <GL/glxext.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace nvemu_test;

// Compares what an application draws and queries before and after events that could disturb its
// state, and asks the host directly where the layer's answer alone would not settle it. Isolation
// adds a GLSL program and an array draw to the ARB fixture; UseGlslProgram leaves the program
// current and arrays 0 and 1 enabled, which DrawArrays then relies on. HostChanges puts one change
// from a table between two such draws. Contexts stands apart: it creates GLX contexts of several
// kinds on one pbuffer and destroys those it has recorded at the end.
class Isolation : public ArbFixture {
  public:
    // A GLSL program colouring each vertex with its attribute 1, placed by attribute 0.
    void UseGlslProgram() {
        auto createShader = GlProc<PFNGLCREATESHADERPROC>("glCreateShader");
        auto shaderSource = GlProc<PFNGLSHADERSOURCEPROC>("glShaderSource");
        auto compileShader = GlProc<PFNGLCOMPILESHADERPROC>("glCompileShader");
        auto createProgram = GlProc<PFNGLCREATEPROGRAMPROC>("glCreateProgram");
        auto attachShader = GlProc<PFNGLATTACHSHADERPROC>("glAttachShader");
        auto bindAttribLocation = GlProc<PFNGLBINDATTRIBLOCATIONPROC>("glBindAttribLocation");
        auto linkProgram = GlProc<PFNGLLINKPROGRAMPROC>("glLinkProgram");
        auto useProgram = GlProc<PFNGLUSEPROGRAMPROC>("glUseProgram");
        const char* vertex = "#version 110\nattribute vec4 position;\nattribute vec4 colour;\n"
                             "varying vec4 c;\nvoid main() { gl_Position = position; c = colour; }";
        const char* fragment = "#version 110\nvarying vec4 c;\nvoid main() { gl_FragColor = c; }";
        GLuint program = createProgram();
        // The first element spells out the pair type, which lets the second be written as plain
        // braces.
        for (auto [type, text] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vertex},
                                  {GL_FRAGMENT_SHADER, fragment}}) {
            GLuint shader = createShader(type);
            shaderSource(shader, 1, &text, nullptr);
            compileShader(shader);
            attachShader(program, shader);
        }
        // Attribute locations take effect at link time, so both are bound before glLinkProgram;
        // otherwise the linker would choose them and the arrays below might feed the wrong inputs.
        bindAttribLocation(program, 0, "position");
        bindAttribLocation(program, 1, "colour");
        linkProgram(program);
        useProgram(program);
        // These are client memory pointers read at each draw, so they point at static arrays that
        // outlive this method. Stride 0 means tightly packed.
        arb.VertexAttribPointerARB(0, 2, GL_FLOAT, GL_FALSE, 0, kCorners);
        arb.VertexAttribPointerARB(1, 4, GL_FLOAT, GL_FALSE, 0, kColours);
        arb.EnableVertexAttribArrayARB(0);
        arb.EnableVertexAttribArrayARB(1);
    }

    // Draws the four vertices of the enabled arrays as a fan and returns the centre pixel. With
    // kCorners and kColours that is green, and black means nothing was drawn there.
    std::array<int, 4> DrawArrays() {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        unsigned char rgba[4];
        ReadPixel(kSize / 2, kSize / 2, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    // The corners go round the square in order, as a triangle fan needs to cover all of it.
    static constexpr float kCorners[8] = {-1, -1, 1, -1, 1, 1, -1, 1};
    // The same green at each corner, so interpolation cannot alter the colour at the centre.
    static constexpr float kColours[16] = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
};

// An action to run between two draws, with the words that name it in the test's name and in
// failure output.
struct HostChange {
    const char* name;
    std::function<void(Isolation&)> change;
};

// Each of these once made the layer switch the generic arrays off behind a GLSL program.
const HostChange kHostChanges[] = {
    {"nothing", [](Isolation&) {}},
    {"a context switch",
     [](Isolation& t) {
         GLXContext other =
             glXCreateContext(t.display_, GlFixture::Connection().visual, nullptr, True);
         // Away to an unshared context and back; the test's own context must be current again
         // before the other is destroyed and the drawing goes on.
         glXMakeCurrent(t.display_, t.window_, other);
         glXMakeCurrent(t.display_, t.window_, t.context_);
         glXDestroyContext(t.display_, other);
     }},
    {"glPopAttrib",
     [](Isolation&) {
         // Nothing changes between push and pop, so the enables restored are the ones already set.
         glPushAttrib(GL_ENABLE_BIT);
         glPopAttrib();
     }},
    {"glPopClientAttrib",
     [](Isolation&) {
         // This group holds the vertex array state, so the pop writes back the very arrays that
         // the test draws from.
         glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
         glPopClientAttrib();
     }},
    {"a list call",
     [](Isolation&) {
         // The list is empty, so calling it must leave the arrays as they were.
         GLuint list = glGenLists(1);
         glNewList(list, GL_COMPILE);
         glEndList();
         glCallList(list);
     }},
    {"an NV program drawn and switched off",
     [](Isolation& t) {
         auto useProgram = GlProc<PFNGLUSEPROGRAMPROC>("glUseProgram");
         GLint glsl = 0;
         glGetIntegerv(GL_CURRENT_PROGRAM, &glsl);
         // A GLSL program takes precedence over vertex program mode, so it is set aside for the NV
         // program to run and made current again at the end.
         useProgram(0);
         GLuint id = t.LoadProgram("!!VP1.0\nMOV o[HPOS], v[OPOS];\nEND");
         t.nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, id);
         glEnable(GL_VERTEX_PROGRAM_NV);
         t.DrawQuad();
         glDisable(GL_VERTEX_PROGRAM_NV);
         useProgram(static_cast<GLuint>(glsl));
     }},
};

// gtest finds this by argument type and prints the name in place of the object's bytes.
void PrintTo(const HostChange& change, std::ostream* out) {
    *out << change.name;
}

// Isolation already derives from the gtest Test class, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class HostChanges : public Isolation, public ::testing::WithParamInterface<HostChange> {};

TEST_P(HostChanges, GlslArraysStillDraw) {
    UseGlslProgram();
    // Fatal, so that a failure after the change can be put down to the change and not to the
    // setup.
    ASSERT_EQ(DrawArrays(), Rgba(0, 255, 0, 255)) << "the first draw";
    GetParam().change(*this);
    EXPECT_EQ(DrawArrays(), Rgba(0, 255, 0, 255));
    for (GLuint i : {0u, 1u}) {
        GLint enabled = 0;
        arb.GetVertexAttribivARB(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED_ARB, &enabled);
        EXPECT_EQ(enabled, GL_TRUE) << "array " << i;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// gtest allows no spaces in test names, so a text such as "After a list call" has to be converted
// first.
std::string ChangeName(const ::testing::TestParamInfo<HostChange>& info) {
    return TestNameFrom(std::string("After ") + info.param.name);
}

INSTANTIATE_TEST_SUITE_P(Isolation, HostChanges, ::testing::ValuesIn(kHostChanges), ChangeName);

TEST_F(Isolation, NvArraysGiveTheApplicationsEnablesBackWhenTheModeIsOff) {
    // Array 5 is enabled during the draws, so its data has to cover four vertices of four floats,
    // 16 in all; 64 is ample.
    const float data[64] = {};
    arb.VertexAttribPointerARB(5, 4, GL_FLOAT, GL_FALSE, 0, data);
    arb.EnableVertexAttribArrayARB(5);
    GLuint id = LoadProgram("!!VP1.0\nMOV o[HPOS], v[OPOS];\nMOV o[COL0], v[1];\nEND");
    nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, id);
    // The program copies v[1] to the colour, so green in the draw below can only come from this NV
    // array.
    nv.VertexAttribPointerNV(1, 4, GL_FLOAT, 0, kColours);
    glEnableClientState(GL_VERTEX_ATTRIB_ARRAY1_NV);
    glEnable(GL_VERTEX_PROGRAM_NV);
    // Position comes from the conventional vertex array, which the NV program reads as v[OPOS].
    glVertexPointer(2, GL_FLOAT, 0, kCorners);
    glEnableClientState(GL_VERTEX_ARRAY);
    EXPECT_EQ(DrawArrays(), Rgba(0, 255, 0, 255)) << "the NV array feeds the NV program";
    // Changed while the NV enables are on the host: kept for the application.
    arb.DisableVertexAttribArrayARB(5);
    // At this point the application has 5 off and 7 on by its ARB calls and has never touched 1,
    // which is the result expected after the mode goes off.
    arb.EnableVertexAttribArrayARB(7);
    glDisable(GL_VERTEX_PROGRAM_NV);
    DrawArrays();
    GLint enabled[3] = {};
    arb.GetVertexAttribivARB(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED_ARB, &enabled[0]);
    arb.GetVertexAttribivARB(5, GL_VERTEX_ATTRIB_ARRAY_ENABLED_ARB, &enabled[1]);
    arb.GetVertexAttribivARB(7, GL_VERTEX_ATTRIB_ARRAY_ENABLED_ARB, &enabled[2]);
    EXPECT_EQ(enabled[0], GL_FALSE) << "the NV enable was never the application's ARB one";
    EXPECT_EQ(enabled[1], GL_FALSE);
    EXPECT_EQ(enabled[2], GL_TRUE);
    // The NV client state is a flag of its own: it stays on with the mode off, although the ARB
    // query for array 1 says false.
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ATTRIB_ARRAY1_NV));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Isolation, EnablesSetThroughAListAreTheHostsToAnswer) {
    glEnable(GL_COLOR_SUM);
    GLuint list = glGenLists(1);
    // GL_COMPILE records the two calls without running them, so both enables keep their old values
    // until glCallList.
    glNewList(list, GL_COMPILE);
    glDisable(GL_COLOR_SUM);
    glEnable(GL_CLIP_PLANE2);
    glEndList();
    EXPECT_TRUE(glIsEnabled(GL_COLOR_SUM)) << "compiled, not done yet";
    EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE2));
    glCallList(list);
    // Both values are now the reverse of what they were before the call, so an answer remembered
    // from the glEnable above would be wrong.
    EXPECT_FALSE(glIsEnabled(GL_COLOR_SUM));
    EXPECT_TRUE(glIsEnabled(GL_CLIP_PLANE2));
    // Kept for the application while an NV program runs, and given back after.
    GLuint id = LoadProgram("!!VP1.0\nMOV o[HPOS], v[OPOS];\nEND");
    nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, id);
    glEnable(GL_VERTEX_PROGRAM_NV);
    DrawQuad();
    EXPECT_TRUE(glIsEnabled(GL_CLIP_PLANE2)) << "the application's, not the host's for now";
    auto hostIsEnabled = HostGl<GLboolean (*)(GLenum)>("glIsEnabled");
    // The same question gets two answers while the mode is on: true from the layer, for the
    // application, and false from the host that draws.
    EXPECT_FALSE(hostIsEnabled(GL_CLIP_PLANE2)) << "NV programs ignore client clip planes";
    EXPECT_FALSE(glIsEnabled(GL_COLOR_SUM));
    glDisable(GL_VERTEX_PROGRAM_NV);
    // Asked straight after glDisable with no draw between, so the host must have the clip plane
    // back by then.
    EXPECT_TRUE(hostIsEnabled(GL_CLIP_PLANE2));
    // Colour sum was on before the list ran; restoring that older value would switch it on again
    // here.
    EXPECT_FALSE(hostIsEnabled(GL_COLOR_SUM));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Isolation, GlslProgramDrawsWithTheVertexProgramModeOn) {
    UseGlslProgram();
    // No ARB program has been loaded, and drawing with this mode on would normally be an error;
    // the GLSL program takes precedence, so the draw is valid.
    glEnable(GL_VERTEX_PROGRAM_ARB);
    EXPECT_EQ(DrawArrays(), Rgba(0, 255, 0, 255));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Isolation, ArbVertexProgramAloneDrawsAndLeavesNoError) {
    glEnable(GL_VERTEX_PROGRAM_ARB);
    LoadArbProgram("!!ARBvp1.0\nMOV result.position, vertex.position;\n"
                   "MOV result.color, {1, 0.5, 0, 1};\nEND");
    ASSERT_EQ(error, static_cast<GLenum>(GL_NO_ERROR));
    // The constant 0.5 is 127.5 of 255 and comes out as 128.
    EXPECT_EQ(DrawQuad(), Rgba(255, 128, 0, 255));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Contexts of every kind the host makes, on a pbuffer of an RGBA config.
class Contexts : public ::testing::Test {
  public:
    void SetUp() override {
        display_ = GlFixture::Connection().display;
        ASSERT_NE(display_, nullptr) << "no X display (run under scripts/with_xvfb.sh)";
        config_ = ChoosePbufferConfig(display_, 0);
        ASSERT_NE(config_, nullptr);
        const int size[] = {GLX_PBUFFER_WIDTH, 8, GLX_PBUFFER_HEIGHT, 8, None};
        pbuffer_ = glXCreatePbuffer(display_, config_, size);
        // An extension function, so it is looked up by name; the lookup needs no current context.
        createAttribs_ = reinterpret_cast<PFNGLXCREATECONTEXTATTRIBSARBPROC>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
        ASSERT_NE(createAttribs_, nullptr);
    }

    void TearDown() override {
        // Released first, because GLX puts off destroying a context for as long as it is current.
        glXMakeContextCurrent(display_, None, None, nullptr);
        for (GLXContext context : contexts_)
            glXDestroyContext(display_, context);
        // Still 0 when SetUp stopped before making the pbuffer.
        if (pbuffer_)
            glXDestroyPbuffer(display_, pbuffer_);
    }

    // Creates a direct context from attribute and value pairs, adding the None that ends the list.
    // A context that was made is recorded for TearDown; on failure the result is null and the
    // caller must check it.
    GLXContext Create(const std::vector<int>& attributes, GLXContext share = nullptr) {
        std::vector<int> list = attributes;
        list.push_back(None);
        GLXContext context = createAttribs_(display_, config_, share, True, list.data());
        if (context != nullptr)
            contexts_.push_back(context);
        return context;
    }

    bool MakeCurrent(GLXContext context) {
        return glXMakeContextCurrent(display_, pbuffer_, pbuffer_, context);
    }

    // The indexed extension list; each query checked for a pending error.
    static std::vector<std::string> IndexedExtensions() {
        auto getStringi = GlProc<PFNGLGETSTRINGIPROC>("glGetStringi");
        GLint count = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        // EXPECT and not ASSERT, since gtest's fatal assertions can only be used in functions
        // returning void.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "GL_NUM_EXTENSIONS";
        std::vector<std::string> names;
        for (GLint i = 0; i < count; ++i) {
            const GLubyte* name = getStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
            // A null entry becomes an empty string, as a std::string cannot be built from a null
            // pointer.
            names.emplace_back(name ? reinterpret_cast<const char*>(name) : "");
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "glGetStringi";
        return names;
    }

    // True as soon as one of the three names is present, so a false result rules out all of them
    // but a true one does not promise all.
    static bool HasNv(const std::vector<std::string>& names) {
        for (const std::string& name : names)
            if (name == "GL_NV_vertex_program" || name == "GL_NV_register_combiners" ||
                name == "GL_NV_texture_shader")
                return true;
        return false;
    }

    Display* display_ = nullptr;
    GLXFBConfig config_ = nullptr;
    GLXPbuffer pbuffer_ = 0;
    PFNGLXCREATECONTEXTATTRIBSARBPROC createAttribs_ = nullptr;
    // The contexts TearDown destroys. One made without Create has to be added by hand, and one the
    // test destroys itself must stay out.
    std::vector<GLXContext> contexts_;
};

TEST_F(Contexts, CoreProfileSeesTheHostAndNoError) {
    GLXContext core = Create({GLX_CONTEXT_MAJOR_VERSION_ARB, 3, GLX_CONTEXT_MINOR_VERSION_ARB, 2,
                              GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_CORE_PROFILE_BIT_ARB});
    ASSERT_NE(core, nullptr);
    ASSERT_TRUE(MakeCurrent(core));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "nothing pending at the start";
    std::vector<std::string> names = IndexedExtensions();
    EXPECT_FALSE(names.empty());
    EXPECT_FALSE(HasNv(names));
    // What the host answers, errors included.
    glGetString(GL_EXTENSIONS);
    // A core profile dropped the single extension string, so the host's error for it has to come
    // through; reading it also clears it for the comparison below.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_ENUM));
    auto hostGetIntegerv = HostGl<void (*)(GLenum, GLint*)>("glGetIntegerv");
    ASSERT_NE(hostGetIntegerv, nullptr);
    // Different starting values, so that two calls which write nothing cannot pass as equal.
    GLint host = -1, layer = -2;
    hostGetIntegerv(GL_MAX_TEXTURE_UNITS, &host);
    // Taken before the second query, because the error flag belongs to the context and would
    // otherwise mix the two calls.
    GLenum hostError = glGetError();
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &layer);
    EXPECT_EQ(layer, host);
    EXPECT_EQ(glGetError(), hostError);
}

TEST_F(Contexts, Es2SeesTheHostAndNoError) {
    GLXContext es = Create({GLX_CONTEXT_MAJOR_VERSION_ARB, 2, GLX_CONTEXT_MINOR_VERSION_ARB, 0,
                            GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_ES2_PROFILE_BIT_EXT});
    // ES contexts are optional for a host, so their absence skips the test and does not fail it.
    if (es == nullptr)
        GTEST_SKIP() << "the host makes no ES 2.0 context";
    ASSERT_TRUE(MakeCurrent(es));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // ES 2.0 has no indexed extension list, so the single string is searched here.
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    ASSERT_NE(extensions, nullptr);
    EXPECT_EQ(std::strstr(extensions, "GL_NV_vertex_program"), nullptr);
    EXPECT_EQ(std::strstr(extensions, "GL_NV_register_combiners"), nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Contexts, CompatibilityContextsOfEveryCreationCallOfferTheExtensions) {
    GLXContext compatibility =
        Create({GLX_CONTEXT_MAJOR_VERSION_ARB, 3, GLX_CONTEXT_MINOR_VERSION_ARB, 2,
                GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB});
    ASSERT_NE(compatibility, nullptr);
    ASSERT_TRUE(MakeCurrent(compatibility));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(HasNv(IndexedExtensions()));
    // The older creation call names no version or profile, and its context must offer the
    // extensions as well.
    GLXContext legacy = glXCreateNewContext(display_, config_, GLX_RGBA_TYPE, nullptr, True);
    ASSERT_NE(legacy, nullptr);
    contexts_.push_back(legacy);
    ASSERT_TRUE(MakeCurrent(legacy));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(HasNv(IndexedExtensions()));
    EXPECT_NE(std::strstr(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)),
                          "GL_NV_texture_shader"),
              nullptr);
}

TEST_F(Contexts, ExtensionStringsOutliveTheirContext) {
    // Not added to contexts_, since the test destroys it below and TearDown would do so a second
    // time.
    GLXContext context = glXCreateNewContext(display_, config_, GLX_RGBA_TYPE, nullptr, True);
    ASSERT_TRUE(MakeCurrent(context));
    auto getStringi = GlProc<PFNGLGETSTRINGIPROC>("glGetStringi");
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    ASSERT_GT(count, 0);
    // The raw pointers are kept beside copies of their text, so the old memory can be compared
    // after its context is gone.
    std::vector<const char*> pointers;
    std::vector<std::string> copies;
    for (GLint i = 0; i < count; ++i) {
        pointers.push_back(
            reinterpret_cast<const char*>(getStringi(GL_EXTENSIONS, static_cast<GLuint>(i))));
        copies.emplace_back(pointers.back());
    }
    const char* whole = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    std::string wholeCopy = whole;
    // With the context no longer current, the destroy below takes effect at once.
    glXMakeContextCurrent(display_, None, None, nullptr);
    glXDestroyContext(display_, context);
    // A new context's layer state where the old one was: the old strings must not change.
    GLXContext next = glXCreateNewContext(display_, config_, GLX_RGBA_TYPE, nullptr, True);
    contexts_.push_back(next);
    ASSERT_TRUE(MakeCurrent(next));
    // Makes the new context produce its own extension string before the old pointers are read.
    glGetString(GL_EXTENSIONS);
    for (GLint i = 0; i < count; ++i)
        EXPECT_EQ(std::string(pointers[i]), copies[i]) << i;
    EXPECT_EQ(std::string(whole), wholeCopy);
}

TEST_F(Contexts, ShareGroupsShareProgramObjectsAndNotFragmentState) {
    GLXContext first = glXCreateNewContext(display_, config_, GLX_RGBA_TYPE, nullptr, True);
    contexts_.push_back(first);
    // An empty attribute list asks for the defaults; what matters is the share argument, which
    // puts this context in the first one's group.
    GLXContext sharing = Create({}, first);
    GLXContext alone = glXCreateNewContext(display_, config_, GLX_RGBA_TYPE, nullptr, True);
    contexts_.push_back(alone);
    ASSERT_TRUE(sharing != nullptr && alone != nullptr);
    ASSERT_TRUE(MakeCurrent(first));
    auto load = nv::glLoadProgramNV();
    auto isProgram = nv::glIsProgramNV();
    auto combinerParameter = nv::glCombinerParameterfvNV();
    const std::string text = "!!VP1.0\nMOV o[HPOS], v[0];\nEND";
    // Loads name 7 in the first context without generating it; the later queries in the other
    // contexts all ask for this name.
    load(GL_VERTEX_PROGRAM_NV, 7, static_cast<GLsizei>(text.size()),
         reinterpret_cast<const GLubyte*>(text.data()));
    const float red[4] = {1, 0, 0, 1};
    combinerParameter(GL_CONSTANT_COLOR0_NV, red);
    glEnable(GL_REGISTER_COMBINERS_NV);
    glEnable(GL_TEXTURE_SHADER_NV);

    ASSERT_TRUE(MakeCurrent(sharing));
    EXPECT_TRUE(isProgram(7)) << "shared with the context it shares lists with";
    EXPECT_FALSE(glIsEnabled(GL_REGISTER_COMBINERS_NV)) << "combiner state is per context";
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_SHADER_NV)) << "texture shader state is per context";
    // Starts at -1, so the 0 expected below must have been written by the query.
    float colour[4] = {-1, -1, -1, -1};
    glGetFloatv(GL_CONSTANT_COLOR0_NV, colour);
    EXPECT_EQ(colour[0], 0.0f);
    // Deleted through one, gone for both.
    auto remove = nv::glDeleteProgramsNV();
    const GLuint id = 7;
    ASSERT_TRUE(MakeCurrent(alone));
    // Asked while the program still exists in the first context, so false means it is not shared
    // and not that it is gone.
    EXPECT_FALSE(isProgram(7)) << "not shared";
    ASSERT_TRUE(MakeCurrent(sharing));
    remove(1, &id);
    ASSERT_TRUE(MakeCurrent(first));
    // The delete was made in the sharing context and is checked here in the one that loaded the
    // program.
    EXPECT_FALSE(isProgram(7));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
