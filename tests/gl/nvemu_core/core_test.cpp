/*
 * Runs GLX contexts on an X display and compares what the layer answers with what the host's own
 * GL library answers, for extension strings, limits, errors, entry points and per-context state.
 * The usual path is to set a knob in the environment, call MakeCurrent() for a new context that
 * reads it, then query through the ordinary GL calls, with Host() giving a way past the layer for
 * the value to expect. Contexts gather in contexts_, which TearDown empties out after releasing
 * the current one. Knobs live in the process environment, so they are cleared around each test. A
 * second, parameterised fixture at the end drives the server and client attribute stacks through
 * overflow and underflow.
 */
#include "gl_fixture.h"
#include "../../support/test_names.h"
#include "../../support/nv_procs.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <ostream>
#include <string>

namespace {

using namespace nvemu_test;

// Contexts made on demand, each seeing the knobs set when it is first made current.
class Core : public ::testing::Test {
  public:
    // shared_ is set before the assertion because googletest runs TearDown even when SetUp fails,
    // and TearDown needs it to see that there is no display.
    void SetUp() override {
        shared_ = &GlFixture::Connection();
        ASSERT_NE(shared_->display, nullptr) << "no X display (run under scripts/with_xvfb.sh)";
        // A knob inherited from the shell that starts the tests would change what the first
        // context of a test sees.
        unsetenv("NVEMU_HIDE_EXTENSIONS");
        unsetenv("NVEMU_MAX_TEXTURE_UNITS");
    }

    // With no display the test body never ran, so contexts_ is empty and the loop makes no GLX
    // call.
    void TearDown() override {
        // Released first, since GLX puts off destroying a context for as long as it is current.
        if (shared_ != nullptr && shared_->display != nullptr)
            glXMakeCurrent(shared_->display, None, nullptr);
        for (GLXContext context : contexts_)
            glXDestroyContext(shared_->display, context);
        // The environment outlasts the test, and a knob left set would reach the contexts of
        // whatever runs next in this process.
        unsetenv("NVEMU_HIDE_EXTENSIONS");
        unsetenv("NVEMU_MAX_TEXTURE_UNITS");
    }

    // Without an argument this makes a context and notes it for TearDown; with one it just
    // switches to it. A failed switch is recorded as a test failure but does not stop the caller.
    GLXContext MakeCurrent(GLXContext context = nullptr) {
        if (context == nullptr) {
            // The null share list gives the context its own texture and list names; a test that
            // wants sharing creates its context itself.
            context = glXCreateContext(shared_->display, shared_->visual, nullptr, True);
            contexts_.push_back(context);
        }
        EXPECT_TRUE(glXMakeCurrent(shared_->display, shared_->window, context));
        return context;
    }

    // A null string, as glGetString gives on an error, becomes an empty list in which Count()
    // finds nothing.
    static std::string Extensions() {
        const GLubyte* s = glGetString(GL_EXTENSIONS);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
    }

    // Counts whole names. The spaces put round the list and the token keep "GL_NV_texture_shader"
    // from matching inside "GL_NV_texture_shader2", and let the first and last names match like
    // the rest.
    static int Count(const std::string& list, const std::string& token) {
        int count = 0;
        std::string padded = " " + list + " ";
        // The search goes on one character after the match, not after the whole token, because
        // neighbours share a space: in " A A " the matches for "A" start at 0 and 2, which gives
        // 2.
        for (std::size_t at = 0; (at = padded.find(" " + token + " ", at)) != std::string::npos;
             ++at)
            ++count;
        return count;
    }

    // The host's own glGetIntegerv and glGetString, bypassing the layer.
    template <typename F> static F Host(const char* name) {
        // RTLD_NOLOAD gives a handle only if the library is already in the process, so this finds
        // the copy in use and never brings in another. Looking the name up through that handle
        // avoids the global search order, where the layer's function of the same name could be
        // found.
        void* library = dlopen("libOpenGL.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (library == nullptr)
            library = dlopen("libGL.so.1", RTLD_NOW | RTLD_NOLOAD);
        // A null result covers both a library that is not loaded and a name it lacks, so callers
        // assert on it before use.
        return library ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
    }

    // Not owned: it points at the connection GlFixture hands out, and nothing here frees it.
    GlFixture::Shared* shared_ = nullptr;
    // What TearDown will destroy. A test that destroys a context itself must take it out of here,
    // or it would be destroyed twice.
    std::vector<GLXContext> contexts_;
};

// Both the names and their number matter: the tests expect the layer's extension count to exceed
// the host's by exactly the size of this array.
const char* const kEmulated[] = {"GL_NV_vertex_program",      "GL_NV_register_combiners",
                                 "GL_NV_texture_shader",      "GL_NV_vertex_program1_1",
                                 "GL_NV_register_combiners2", "GL_NV_texture_shader2",
                                 "GL_NV_texture_shader3"};

TEST_F(Core, ExtensionStringAddsTheEmulatedExtensionsToTheHosts) {
    MakeCurrent();
    auto hostGetString = Host<const GLubyte* (*)(GLenum)>("glGetString");
    ASSERT_NE(hostGetString, nullptr);
    std::string host = reinterpret_cast<const char*>(hostGetString(GL_EXTENSIONS));
    std::string layer = Extensions();
    // compare() over the first host.size() characters gives 0 only if the layer's string begins
    // with the whole host string, in the same order.
    EXPECT_EQ(layer.compare(0, host.size(), host), 0) << "the host's string comes first";
    for (const char* extension : kEmulated) {
        // If the host offered the name itself, finding it once in the layer's string would not
        // show that the layer added it.
        EXPECT_EQ(Count(host, extension), 0) << extension << " is the host's own here";
        EXPECT_EQ(Count(layer, extension), 1) << extension;
    }
    // This compares the two pointers, not the text: repeated calls must return the same storage,
    // as applications keep the pointer.
    EXPECT_EQ(glGetString(GL_EXTENSIONS), glGetString(GL_EXTENSIONS)) << "composed once";
    // Strings other than the extension list pass through with the host's text.
    EXPECT_STREQ(reinterpret_cast<const char*>(glGetString(GL_VENDOR)),
                 reinterpret_cast<const char*>(hostGetString(GL_VENDOR)));
}

TEST_F(Core, IndexedExtensionListEndsWithTheEmulatedOnes) {
    MakeCurrent();
    auto hostGetIntegerv = Host<void (*)(GLenum, GLint*)>("glGetIntegerv");
    auto getStringi = GlProc<PFNGLGETSTRINGIPROC>("glGetStringi");
    ASSERT_NE(hostGetIntegerv, nullptr);
    GLint host = 0, layer = 0;
    hostGetIntegerv(GL_NUM_EXTENSIONS, &host);
    glGetIntegerv(GL_NUM_EXTENSIONS, &layer);
    // A fatal check, because the loop below trusts this count as its bound. With 200 host
    // extensions the layer must report 207.
    ASSERT_EQ(layer, host + static_cast<GLint>(std::size(kEmulated)));
    std::string joined;
    for (GLint i = 0; i < layer; ++i) {
        const GLubyte* name = getStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
        ASSERT_NE(name, nullptr) << i;
        // The separator goes before each name but the first, which gives the same form as the
        // GL_EXTENSIONS string and lets Count() search it.
        joined += (i ? " " : "") + std::string(reinterpret_cast<const char*>(name));
    }
    for (const char* extension : kEmulated)
        EXPECT_EQ(Count(joined, extension), 1) << extension;
    // The queue is shown to be empty before the bad index is tried, so the error read after it can
    // come from nothing else.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Valid indices run from 0 to layer - 1, so this is the first one past the end.
    EXPECT_EQ(getStringi(GL_EXTENSIONS, static_cast<GLuint>(layer)), nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_VALUE));
}

TEST_F(Core, HideKnobRemovesChosenExtensionsAndTheirEntryPoints) {
    MakeCurrent();
    // Both addresses are taken while nothing is hidden, as the baseline for the comparisons at the
    // end of the test.
    auto visible = glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glBindProgramNV"));
    auto combiners =
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glCombinerParameteriNV"));
    // Without this, finding the name absent later would prove nothing on a host that never had it.
    ASSERT_EQ(Count(Extensions(), "GL_EXT_texture3D"), 1) << "the host offers it";
    // The current context has already read its knobs, so this takes effect with the new context
    // made next.
    setenv("NVEMU_HIDE_EXTENSIONS", "GL_NV_vertex_program,GL_EXT_texture3D,GL_NV_texture_shader",
           1);
    MakeCurrent();
    std::string layer = Extensions();
    // Three names are hidden, two emulated and one of the host's; the other names looked up below
    // show that the rest of the list survives.
    EXPECT_EQ(Count(layer, "GL_NV_vertex_program"), 0);
    EXPECT_EQ(Count(layer, "GL_NV_texture_shader"), 0);
    EXPECT_EQ(Count(layer, "GL_NV_register_combiners"), 1);
    EXPECT_EQ(Count(layer, "GL_EXT_texture3D"), 0) << "a host extension hides too";
    EXPECT_EQ(Count(layer, "GL_ARB_multitexture"), 1) << "the others stay";
    GLint listed = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &listed);
    auto getStringi = reinterpret_cast<const GLubyte* (*)(GLenum, GLuint)>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glGetStringi")));
    ASSERT_NE(getStringi, nullptr);
    std::string joined;
    for (GLint i = 0; i < listed; ++i)
        joined += (i ? " " : "") +
                  std::string(reinterpret_cast<const char*>(getStringi(GL_EXTENSIONS, i)));
    // Equality of the joined text checks order and count as well as the names themselves.
    EXPECT_EQ(joined, layer) << "the indexed list is the same list";
    // The address must differ from the emulated one but need not be null, since the host may hand
    // out a function or stub of its own for the name.
    EXPECT_NE(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glBindProgramNV")), visible);
    EXPECT_EQ(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glCombinerParameteriNV")),
              combiners);
    // Without the emulation the enable is the host's own business.
    GLboolean before = glIsEnabled(GL_VERTEX_PROGRAM_NV);
    // Takes away whatever error the query left, without judging it: GL_VERTEX_PROGRAM_NV has the
    // same value as GL_VERTEX_PROGRAM_ARB, so some hosts accept it and others raise
    // GL_INVALID_ENUM.
    glGetError();
    EXPECT_EQ(before, GL_FALSE);
}

// One fragment stage serves both fragment extensions: with either alone it draws the layer's
// program, and GL_FRAGMENT_PROGRAM_ARB as the application sees it stays the application's.
TEST_F(Core, TheFragmentStageServesEitherFragmentExtensionAlone) {
    // Each case hides one of the two extensions and switches on the mode of the other.
    struct Case {
        const char* hidden;
        GLenum mode;
    };
    const Case cases[] = {{"GL_NV_texture_shader", GL_REGISTER_COMBINERS_NV},
                          {"GL_NV_register_combiners", GL_TEXTURE_SHADER_NV}};
    auto hostIsEnabled = Host<GLboolean (*)(GLenum)>("glIsEnabled");
    ASSERT_NE(hostIsEnabled, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hidden);
        setenv("NVEMU_HIDE_EXTENSIONS", c.hidden, 1);
        // A new context for each case, so that it reads the knob just set and starts with both
        // modes off.
        MakeCurrent();
        glEnable(c.mode);
        // The host's enable is judged as a draw leaves it, so a draw comes before each question
        // put to the host.
        glRectf(-1, -1, 1, 1);
        EXPECT_TRUE(hostIsEnabled(GL_FRAGMENT_PROGRAM_ARB)) << "the layer's program drew";
        // The same enum is now asked of the layer, which must answer with the application's own
        // setting, although the host has just said it is on.
        EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
        // Starts at 1 so that a query that writes nothing fails the check.
        GLint enabled = 1;
        glGetIntegerv(GL_FRAGMENT_PROGRAM_ARB, &enabled);
        EXPECT_EQ(enabled, 0);
        glDisable(c.mode);
        glRectf(-1, -1, 1, 1);
        EXPECT_FALSE(hostIsEnabled(GL_FRAGMENT_PROGRAM_ARB)) << "off again with the mode";
        // The application's setting, off at this point, is saved here; the enable and the pop then
        // show that it is kept apart from the layer's own use of the stage.
        glPushAttrib(GL_ENABLE_BIT);
        glEnable(GL_FRAGMENT_PROGRAM_ARB);
        EXPECT_TRUE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
        glPopAttrib();
        EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB)) << "the pop gives the enable back";
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// The knob takes names as a user writes them: without GL_, in any case, or "all" for every
// emulated extension (the host's own stay).
TEST_F(Core, HideKnobTakesNamesWithoutThePrefixInAnyCaseAndAll) {
    // Each flag tells whether that name must still be listed. The rows cover a missing prefix,
    // mixed case, and both comma and space as separators. Names match whole, so hiding
    // "NV_vertex_program" keeps GL_NV_vertex_program1_1, and "all" leaves GL_EXT_texture3D listed
    // until it is named as well.
    const struct {
        const char* hidden;
        bool vertex, combiners, shader, vertex11, texture3D;
    } kCases[] = {
        {"NV_vertex_program", false, true, true, false, true},
        {"gl_nv_register_combiners", true, false, true, true, true},
        {"Nv_Texture_Shader,ext_texture3d", true, true, false, true, false},
        {"all", false, false, false, false, true},
        {"ALL GL_EXT_texture3D", false, false, false, false, false},
    };
    MakeCurrent();
    // Taken with nothing hidden, so it is the address of the emulated entry point that the cases
    // compare with.
    auto emulated = glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glBindProgramNV"));
    for (const auto& c : kCases) {
        setenv("NVEMU_HIDE_EXTENSIONS", c.hidden, 1);
        MakeCurrent();
        const std::string list = Extensions();
        EXPECT_EQ(Count(list, "GL_NV_vertex_program"), c.vertex ? 1 : 0) << c.hidden;
        EXPECT_EQ(Count(list, "GL_NV_register_combiners"), c.combiners ? 1 : 0) << c.hidden;
        EXPECT_EQ(Count(list, "GL_NV_texture_shader"), c.shader ? 1 : 0) << c.hidden;
        EXPECT_EQ(Count(list, "GL_NV_vertex_program1_1"), c.vertex11 ? 1 : 0) << c.hidden;
        EXPECT_EQ(Count(list, "GL_EXT_texture3D"), c.texture3D ? 1 : 0) << c.hidden;
        // A host extension that no row names, there to show that hiding does not spill over.
        EXPECT_EQ(Count(list, "GL_ARB_multitexture"), 1) << c.hidden;
        // A hidden extension's entry points are the host's (its stub, or none).
        auto bind = glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glBindProgramNV"));
        // The addresses must match exactly when the extension is visible, so a hidden one that
        // still gave the emulated function would fail here.
        EXPECT_EQ(bind == emulated, c.vertex) << c.hidden;
    }
}

TEST_F(Core, TextureUnitsAreTheHostsUnlessCapped) {
    MakeCurrent();
    auto hostGetIntegerv = Host<void (*)(GLenum, GLint*)>("glGetIntegerv");
    ASSERT_NE(hostGetIntegerv, nullptr);
    GLint host = 0;
    hostGetIntegerv(GL_MAX_TEXTURE_UNITS, &host);
    // The caps of 3 and 2 below must lie under the host's own limit to have an effect.
    ASSERT_GE(host, 4);
    // A null knob means unset. A cap lowers the limit and never raises it: with a host limit of 8,
    // "3" gives 3 and "999" gives 8. Text that is not a number counts as no cap.
    const struct {
        const char* knob;
        GLint expected;
    } kCases[] = {{nullptr, host}, {"3", 3}, {"2", 2}, {"999", host}, {"junk", host}};
    for (const auto& c : kCases) {
        if (c.knob)
            setenv("NVEMU_MAX_TEXTURE_UNITS", c.knob, 1);
        else
            unsetenv("NVEMU_MAX_TEXTURE_UNITS");
        MakeCurrent();
        GLint units = 0;
        GLfloat unitsFloat = 0;
        GLdouble unitsDouble = 0;
        GLboolean unitsBoolean = GL_FALSE;
        glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
        // The _ARB name has the same value as the core one, so this asks for the same limit
        // through the float query. Each typed query must report the cap, not the integer one
        // alone.
        glGetFloatv(GL_MAX_TEXTURE_UNITS_ARB, &unitsFloat);
        glGetDoublev(GL_MAX_TEXTURE_UNITS, &unitsDouble);
        glGetBooleanv(GL_MAX_TEXTURE_UNITS, &unitsBoolean);
        EXPECT_EQ(units, c.expected) << (c.knob ? c.knob : "no knob");
        EXPECT_EQ(unitsFloat, static_cast<GLfloat>(c.expected));
        EXPECT_EQ(unitsDouble, static_cast<GLdouble>(c.expected));
        // A nonzero number converts to GL_TRUE, and all the expected limits are at least 2.
        EXPECT_EQ(unitsBoolean, GL_TRUE);
    }
}

TEST_F(Core, LayerErrorsComeFirstAndOnlyTheFirstIsKept) {
    MakeCurrent();
    auto load = nv::glLoadProgramNV();
    auto bind = nv::glBindProgramNV();
    glMatrixMode(GL_TEXTURE_2D);               // the host's INVALID_ENUM
    load(GL_VERTEX_PROGRAM_NV, 0, 0, nullptr); // the layer's INVALID_VALUE
    bind(GL_TEXTURE_2D, 1);                    // the layer's INVALID_ENUM, dropped
    // The layer's error is reported first although the host's was raised before it. The host's
    // follows, and the third read finds nothing, which shows that the layer's second error was
    // dropped and not queued.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_VALUE));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_ENUM));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Core, ProcAddressesAreTheLayersWhereItHasThem) {
    MakeCurrent();
    auto proc = [](const char* name) {
        return glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name));
    };
    // A lookup by name must give the function the program reaches by a direct call; otherwise
    // calls through the pointer would go round the layer.
    EXPECT_EQ(proc("glBegin"), reinterpret_cast<__GLXextFuncPtr>(&glBegin));
    EXPECT_EQ(proc("glGetError"), reinterpret_cast<__GLXextFuncPtr>(&glGetError));
    EXPECT_EQ(proc("glXMakeCurrent"), reinterpret_cast<__GLXextFuncPtr>(&glXMakeCurrent));
    // Both lookup functions must agree on an emulated name.
    EXPECT_EQ(glXGetProcAddress(reinterpret_cast<const GLubyte*>("glBindProgramNV")),
              proc("glBindProgramNV"));
    EXPECT_NE(proc("glBindProgramNV"), nullptr);
    EXPECT_NE(proc("glGenFramebuffers"), nullptr) << "the host's";
    // These are checked for presence alone; none of them is called.
    const char* const kDemoProcs[] = {"glGenProgramsNV",         "glBindProgramNV",
                                      "glLoadProgramNV",         "glTrackMatrixNV",
                                      "glVertexAttribs4ubvNV",   "glGetVertexAttribPointervNV",
                                      "glProgramParameters4dvNV"};
    for (const char* name : kDemoProcs)
        EXPECT_NE(proc(name), nullptr) << name;
}

TEST_F(Core, EachContextHasItsOwnState) {
    GLXContext a = MakeCurrent();
    // Two kinds of state are set in this context, an enable and a loaded program, and both are
    // looked for in the others.
    glEnable(GL_VERTEX_PROGRAM_NV);
    auto gen = nv::glGenProgramsNV();
    auto load = nv::glLoadProgramNV();
    auto isProgram = nv::glIsProgramNV();
    GLuint id = 0;
    gen(1, &id);
    const std::string text = "!!VP1.0\nMOV o[HPOS], v[0];\nEND";
    load(GL_VERTEX_PROGRAM_NV, id, static_cast<GLsizei>(text.size()),
         reinterpret_cast<const GLubyte*>(text.data()));
    EXPECT_TRUE(isProgram(id));

    GLXContext b = MakeCurrent();
    // The new context shares nothing with the first, so neither the enable nor the program name
    // may show here.
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_NV));
    EXPECT_FALSE(isProgram(id));
    // Going back shows that the first context's state was kept while another was current.
    MakeCurrent(a);
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_PROGRAM_NV));
    EXPECT_TRUE(isProgram(id));
    // A destroyed context's state goes with it, even if the next context reuses its address.
    glXMakeCurrent(shared_->display, None, nullptr);
    // It was released just before, so the destruction takes effect at once.
    glXDestroyContext(shared_->display, a);
    // The destroyed context was the first one made, so it is at the front; TearDown must not see
    // it again.
    contexts_.erase(contexts_.begin());
    // This context may get the handle just freed, so state still filed under that handle would
    // show up here.
    MakeCurrent();
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_NV));
    EXPECT_FALSE(isProgram(id));
    MakeCurrent(b);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Texture objects belong to the share group, and so does what the layer notes of their NV
// images: a context sharing with the one that defined the image sees its NV format; one that
// does not share sees a texture of its own under the name.
TEST_F(Core, NvImagesAreKnownThroughoutTheShareGroup) {
    GLXContext a = MakeCurrent();
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // One ds and dt pair, both signed. Stored in 8 bits, 0.5 becomes 63 or 64 out of 127 and -0.25
    // becomes -32, so the values read back can be off by less than 1/127.
    const float dsdt[2] = {0.5f, -0.25f};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DSDT8_NV, 1, 1, 0, GL_DSDT_NV, GL_FLOAT, dsdt);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Created here because MakeCurrent() makes contexts that share nothing; it is added to
    // contexts_ so that TearDown destroys it.
    GLXContext sharing = glXCreateContext(shared_->display, shared_->visual, a, True);
    ASSERT_NE(sharing, nullptr);
    contexts_.push_back(sharing);
    MakeCurrent(sharing);
    // Texture bindings belong to the context, so the shared name has to be bound again here.
    glBindTexture(GL_TEXTURE_2D, name);
    GLint internal = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    EXPECT_EQ(internal, GL_DSDT8_NV);
    // Starts with values outside the signed range, so that a call that writes nothing is noticed.
    float back[2] = {9, 9};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DSDT_NV, GL_FLOAT, back);
    EXPECT_NEAR(back[0], 0.5f, 1 / 127.0f);
    EXPECT_NEAR(back[1], -0.25f, 1 / 127.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Deleted in the sharing context, the record goes for the whole group.
    glDeleteTextures(1, &name);
    MakeCurrent(a);
    // Binding the deleted name starts a new texture under it, and the ordinary image given to it
    // must not be reported with the old NV format.
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_FLOAT, nullptr);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    EXPECT_EQ(internal, GL_RGBA8);
    // Puts an NV image back under this name, so that the context outside the group meets the same
    // number with a record in another group.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DSDT8_NV, 1, 1, 0, GL_DSDT_NV, GL_FLOAT, dsdt);
    MakeCurrent();
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_FLOAT, nullptr);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    EXPECT_EQ(internal, GL_RGBA8) << "a context outside the group";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Core, ADestroyedContextLivesWhileItIsCurrent) {
    GLXContext a = MakeCurrent();
    // It held just this context, which the test destroys itself.
    contexts_.clear();
    glEnable(GL_VERTEX_PROGRAM_NV);
    glXDestroyContext(shared_->display, a);
    // GLX destroys a current context only once it is released.
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_PROGRAM_NV));
    // The state must still accept changes, not just answer queries, until the context is released.
    glDisable(GL_VERTEX_PROGRAM_NV);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_NV));
    // This release lets the pending destruction happen, and the next context must start with the
    // mode off.
    glXMakeCurrent(shared_->display, None, nullptr);
    MakeCurrent();
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_NV));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// One of the attribute stacks the layer mirrors, and a piece of emulated state it saves.
struct AttributeStack {
    const char* name;
    // The enum that asks for the stack's depth, not the depth itself.
    GLenum maxDepth;
    // Plain function pointers are enough because the lambdas in the table capture nothing.
    void (*push)();
    void (*pop)();
    void (*change)();
    GLenum changed; // glIsEnabled's name for what `change` enables
};

// Each push mask covers the state that its row changes. The client row enables an array with
// glEnableClientState, but glIsEnabled answers for it just as for the server's enable.
const AttributeStack kAttributeStacks[] = {
    {"Server", GL_MAX_ATTRIB_STACK_DEPTH, [] { glPushAttrib(GL_ENABLE_BIT); },
     [] { glPopAttrib(); }, [] { glEnable(GL_VERTEX_PROGRAM_NV); }, GL_VERTEX_PROGRAM_NV},
    {"Client", GL_MAX_CLIENT_ATTRIB_STACK_DEPTH,
     [] { glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT); }, [] { glPopClientAttrib(); },
     [] { glEnableClientState(GL_VERTEX_ATTRIB_ARRAY6_NV); }, GL_VERTEX_ATTRIB_ARRAY6_NV},
};

// googletest finds this by argument lookup and prints the stack's name in place of the struct's
// raw bytes.
void PrintTo(const AttributeStack& stack, std::ostream* out) {
    *out << stack.name;
}

class CoreAttributeStack : public Core, public ::testing::WithParamInterface<AttributeStack> {};

// With a depth of 16, the 16 pushes fill the stack while the state is off, then the state goes on
// and the 17th push is refused. The first pop must bring back what the 16th push saved, which is
// off. Had the layer saved state for the refused push, its copy would be one level deeper than the
// host's and the pop would give back on.
TEST_P(CoreAttributeStack, OverflowLeavesTheEmulatedStateInStep) {
    const AttributeStack& stack = GetParam();
    MakeCurrent();
    GLint depth = 0;
    glGetIntegerv(stack.maxDepth, &depth);
    for (GLint i = 0; i < depth; ++i)
        stack.push();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    stack.change();
    stack.push();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_STACK_OVERFLOW));
    stack.pop();
    EXPECT_FALSE(glIsEnabled(stack.changed)) << "restored from the last real push";
    // Starts at 1 because one pop has been made already, so the stack is exactly empty afterwards
    // and the next pop must underflow.
    for (GLint i = 1; i < depth; ++i)
        stack.pop();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    stack.pop();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_STACK_UNDERFLOW));
}

INSTANTIATE_TEST_SUITE_P(Stacks, CoreAttributeStack, ::testing::ValuesIn(kAttributeStacks),
                         NamedAsPrinted());

TEST_F(Core, BitmapTextListsDrawThroughTheLayer) {
    MakeCurrent();
    BindColourFramebuffer(16, 16);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // Three one-pixel "glyphs", each advancing the raster position by 2.
    GLuint base = glGenLists(3);
    // The highest bit of a bitmap byte is its leftmost pixel.
    const GLubyte bit = 0x80;
    for (int i = 0; i < 3; ++i) {
        glNewList(base + i, GL_COMPILE);
        // The offset is zero and the advance is (2, 0), so each list moves the raster position on
        // for the next.
        glBitmap(1, 1, 0, 0, 2, 0, &bit);
        glEndList();
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The projection spans 16 units each way to match the 16 by 16 framebuffer, so a unit is a
    // pixel.
    glOrtho(0, 16, 0, 16, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 1, 1);
    // The raster position takes the current colour along with it, so the colour has to be set
    // before this call.
    glRasterPos2i(4, 4);
    // The base is added to each byte of the text, so 0, 1 and 2 name the three lists just made.
    glListBase(base);
    const GLubyte text[3] = {0, 1, 2};
    glCallLists(3, GL_UNSIGNED_BYTE, text);
    unsigned char row[16 * 4];
    glReadPixels(0, 4, 16, 1, GL_RGBA, GL_UNSIGNED_BYTE, row);
    // The glyphs start at x = 4 and each advances by 2, so red is set at 4, 6 and 8 and clear in
    // the gaps between them.
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(row[x * 4] > 128, x == 4 || x == 6 || x == 8) << "x " << x;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
