// The program cache's bounds on a real context: thousands of distinct set-ups keep the host
// programs and the resident memory flat, set-ups dropped from the cache draw as before when they
// come back, a working set within the bound compiles nothing once seen, and vertex programs
// beyond the bound still run. And the layer's programs stay its own when the application deletes
// names of the same name space, and go with their context when the share group lives on.

#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "../../support/full_screen_quad.h"
#include "../../support/pbuffer_fixture.h"
#include "../../support/resident_memory.h"

#undef None
#undef Bool
#undef Status

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

extern "C" unsigned long nvemu_stats(const char* counter);

namespace {

using Pixel = std::array<unsigned char, 4>;

long CachedPrograms() {
    return static_cast<long>(nvemu_stats("cached programs"));
}

const GLenum kMappings[8] = {
    GL_UNSIGNED_IDENTITY_NV, GL_UNSIGNED_INVERT_NV,  GL_EXPAND_NORMAL_NV,   GL_EXPAND_NEGATE_NV,
    GL_HALF_BIAS_NORMAL_NV,  GL_HALF_BIAS_NEGATE_NV, GL_SIGNED_IDENTITY_NV, GL_SIGNED_NEGATE_NV};

// Each test makes its context after setting the bounds it wants (read when a context is first
// made current).
class ProgramCacheOnDriver : public FreshPbufferContext<8> {
  protected:
    void SetUp() override {
        for (const auto& [name, value] : Bounds())
            setenv(name, value, 1);
        FreshPbufferContext<8>::SetUp();
        for (const auto& [name, value] : Bounds())
            unsetenv(name);
    }

    virtual std::vector<std::pair<const char*, const char*>> Bounds() const { return {}; }

    void Prepare() override {
        combinerParameteri_ = GlProc<PFNGLCOMBINERPARAMETERINVPROC>("glCombinerParameteriNV");
        combinerParameterfv_ = GlProc<PFNGLCOMBINERPARAMETERFVNVPROC>("glCombinerParameterfvNV");
        combinerInput_ = GlProc<PFNGLCOMBINERINPUTNVPROC>("glCombinerInputNV");
        finalInput_ = GlProc<PFNGLFINALCOMBINERINPUTNVPROC>("glFinalCombinerInputNV");
        ASSERT_NE(combinerInput_, nullptr);
        const float colour0[4] = {0.9f, 0.6f, 0.3f, 1};
        const float colour1[4] = {0.2f, 0.8f, 0.5f, 1};
        combinerParameterfv_(GL_CONSTANT_COLOR0_NV, colour0);
        combinerParameterfv_(GL_CONSTANT_COLOR1_NV, colour1);
        glColor4f(0.7f, 0.35f, 0.15f, 1);
        glEnable(GL_REGISTER_COMBINERS_NV);
    }

    // Set-up `index` (below 8192): four stages, each spare0 = A * B with A the previous spare0
    // (the primary colour in stage 0) through a mapping chosen by three bits of the index and B a
    // constant colour chosen by its top bit; the final combiner shows spare0.
    void SetUpCombiners(int index) {
        combinerParameteri_(GL_NUM_GENERAL_COMBINERS_NV, 4);
        for (int stage = 0; stage < 4; ++stage) {
            const GLenum combiner = GL_COMBINER0_NV + stage;
            combinerInput_(combiner, GL_RGB, GL_VARIABLE_A_NV,
                           stage == 0 ? GL_PRIMARY_COLOR_NV : GL_SPARE0_NV,
                           kMappings[(index >> (3 * stage)) & 7], GL_RGB);
            combinerInput_(combiner, GL_RGB, GL_VARIABLE_B_NV,
                           (index >> 12) & 1 ? GL_CONSTANT_COLOR1_NV : GL_CONSTANT_COLOR0_NV,
                           GL_UNSIGNED_IDENTITY_NV, GL_RGB);
        }
        finalInput_(GL_VARIABLE_A_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
        finalInput_(GL_VARIABLE_D_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    }

    Pixel Draw(int index) {
        SetUpCombiners(index);
        DrawFullScreenQuad();
        Pixel pixel{};
        glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        return pixel;
    }

    PFNGLCOMBINERPARAMETERINVPROC combinerParameteri_ = nullptr;
    PFNGLCOMBINERPARAMETERFVNVPROC combinerParameterfv_ = nullptr;
    PFNGLCOMBINERINPUTNVPROC combinerInput_ = nullptr;
    PFNGLFINALCOMBINERINPUTNVPROC finalInput_ = nullptr;
};

TEST_F(ProgramCacheOnDriver, ThousandsOfSetUpsKeepHostProgramsAndMemoryFlat) {
    constexpr int kSetUps = 1200, kRevisited = 24;
    const long before = CachedPrograms();
    std::vector<Pixel> first;
    long most = 0, residentEarly = 0;
    for (int i = 0; i < kSetUps; ++i) {
        const Pixel pixel = Draw(i);
        if (i < kRevisited)
            first.push_back(pixel);
        most = std::max(most, CachedPrograms() - before);
        if (i == 400)
            residentEarly = ResidentMegabytes();
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_GT(most, 100) << "the programs are kept up to the bound";
    EXPECT_LE(most, 256) << "the default bound";
    // Kept for ever, 800 more programs would hold 230 MB or more on this host.
    EXPECT_LT(ResidentMegabytes() - residentEarly, 80)
        << "resident " << residentEarly << " MB after 400 set-ups";

    std::set<Pixel> distinct(first.begin(), first.end());
    ASSERT_GE(distinct.size(), 6u) << "the revisited set-ups draw different pictures";
    const unsigned long compiled = nvemu_stats("compilations");
    for (int i = 0; i < kRevisited; ++i) {
        const Pixel again = Draw(i);
        EXPECT_EQ(again, first[i]) << "set-up " << i;
    }
    EXPECT_EQ(nvemu_stats("compilations") - compiled, static_cast<unsigned long>(kRevisited))
        << "each was dropped and compiled again";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ProgramCacheOnDriver, DeletingNamesNeverGivenLeavesTheLayersPrograms) {
    auto remove = GlProc<PFNGLDELETEPROGRAMSARBPROC>("glDeleteProgramsARB");
    auto removeNv = GlProc<PFNGLDELETEPROGRAMSNVPROC>("glDeleteProgramsNV");
    const Pixel first = Draw(5);
    // A program that deletes every name it guesses at: the layer's programs are names of the
    // same name space, never given to it.
    GLuint names[64];
    for (GLuint i = 0; i < 64; ++i)
        names[i] = i + 1;
    remove(32, names);
    removeNv(32, names + 32);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(Draw(5), first);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The program names alive among the first `count` of the share group's name space.
int ProgramsAlive(GLuint count) {
    auto isProgram = GlProc<PFNGLISPROGRAMARBPROC>("glIsProgramARB");
    int alive = 0;
    for (GLuint name = 1; name <= count; ++name)
        alive += isProgram(name) == GL_TRUE;
    return alive;
}

TEST_F(ProgramCacheOnDriver, AContextsProgramsGoWithItWhileItsShareGroupLives) {
    const int before = ProgramsAlive(64);
    GLXContext sharing = MakeSharingContextCurrent();
    ASSERT_NE(sharing, nullptr);
    glEnable(GL_REGISTER_COMBINERS_NV);
    for (int i = 0; i < 3; ++i)
        Draw(100 + i);
    EXPECT_EQ(ProgramsAlive(64), before + 3);
    ASSERT_TRUE(glXMakeContextCurrent(display_, pbuffer_, pbuffer_, context_));
    glXDestroyContext(display_, sharing);
    // The group's next compilation deletes them; its own program is the one left.
    Draw(200);
    EXPECT_EQ(ProgramsAlive(64), before + 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

class SmallProgramCacheOnDriver : public ProgramCacheOnDriver {
    std::vector<std::pair<const char*, const char*>> Bounds() const override {
        return {{"NVEMU_PROGRAM_CACHE_PROGRAMS", "8"}};
    }
};

TEST_F(SmallProgramCacheOnDriver, AWorkingSetWithinTheBoundCompilesNothingOnceSeen) {
    for (int i = 0; i < 100; ++i)
        Draw(1000 + i);
    const unsigned long compiled = nvemu_stats("compilations");
    const long before = CachedPrograms();
    for (int frame = 0; frame < 10; ++frame)
        for (int i = 0; i < 8; ++i)
            Draw(i);
    EXPECT_EQ(nvemu_stats("compilations") - compiled, 8u) << "the eight, once each";
    EXPECT_EQ(CachedPrograms(), before) << "eight dropped for eight";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(SmallProgramCacheOnDriver, VertexProgramsDroppedFromTheCacheStillRun) {
    auto load = GlProc<PFNGLLOADPROGRAMNVPROC>("glLoadProgramNV");
    auto bind = GlProc<PFNGLBINDPROGRAMNVPROC>("glBindProgramNV");
    auto parameter = GlProc<PFNGLPROGRAMPARAMETER4FNVPROC>("glProgramParameter4fNV");
    ASSERT_NE(load, nullptr);
    glDisable(GL_REGISTER_COMBINERS_NV);
    const float colours[8][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0},
                                 {0, 1, 1}, {1, 0, 1}, {1, 1, 1}, {0.5f, 0.5f, 0}};
    for (int k = 0; k < 8; ++k)
        parameter(GL_VERTEX_PROGRAM_NV, k, colours[k][0], colours[k][1], colours[k][2], 1);
    const long before = CachedPrograms();
    // Each load compiles the program for the present arrays.
    for (GLuint id = 1; id <= 40; ++id) {
        const std::string text = "!!VP1.0\nMOV o[HPOS], v[OPOS];\nMOV o[COL0], c[" +
                                 std::to_string(id % 8) + "];\nEND\n";
        load(GL_VERTEX_PROGRAM_NV, id, static_cast<GLsizei>(text.size()),
             reinterpret_cast<const GLubyte*>(text.data()));
    }
    EXPECT_LE(CachedPrograms() - before, 8);
    glEnable(GL_VERTEX_PROGRAM_NV);
    for (GLuint id : {1u, 2u, 40u, 3u}) {
        bind(GL_VERTEX_PROGRAM_NV, id);
        DrawFullScreenQuad();
        Pixel pixel{};
        glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        const float* want = colours[id % 8];
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(pixel[c], want[c] * 255, 1) << "program " << id << " channel " << c;
    }
    glDisable(GL_VERTEX_PROGRAM_NV);
    EXPECT_LE(CachedPrograms() - before, 8);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
