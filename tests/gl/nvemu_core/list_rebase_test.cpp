// glCallLists re-expressed onto the host's bitmap-text fast path must draw exactly what the
// same calls draw with the re-expression switched off (NVEMU_NO_LIST_REBASE=1), and must be
// made only where the lists and the call allow it.

#include "gl_fixture.h"
#include "switched_scenes.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace nvemu_test;

const int kWidth = 1024;
const int kHeight = 48;

// Glyph i of a font: a few columns and rows of a pattern of its own, origins and moves that
// differ from glyph to glyph (some move up or down, some are empty like a space).
void DefineGlyph(GLuint list, int i) {
    const int width = i % 7 == 0 ? 0 : 1 + i % 3;
    const int height = width == 0 ? 0 : 1 + i % 11;
    std::vector<GLubyte> rows(static_cast<size_t>(height) + 1);
    for (int y = 0; y < height; ++y)
        rows[y] = static_cast<GLubyte>(0xE0 ^ ((i * 37 + y * 11) & 0x60));
    glNewList(list, GL_COMPILE);
    glBitmap(
        width, height, static_cast<GLfloat>(i % 2), static_cast<GLfloat>(i % 3) - 1.0f,
        static_cast<GLfloat>(width + 1), i % 5 == 0 ? 1.0f : 0.0f,
        rows.data()); // never null: this host raises GL_OUT_OF_MEMORY for an empty one in a list
    glEndList();
}

// Every list of a context: a text font of 96 glyphs for codes 32 to 127 between unrelated
// lists, a font of 256 glyphs, a range of 16 (too short for the host's fast path), a list that
// sets the list base, and a font one of whose lists calls another list.
struct Lists {
    GLuint below = 0, font = 0, above = 0, wide = 0, shortRange = 0, setsBase = 0, nests = 0;
};

Lists BuildLists() {
    Lists lists;
    lists.below = glGenLists(32);
    lists.font = glGenLists(96);
    lists.above = glGenLists(8);
    lists.wide = glGenLists(256);
    lists.shortRange = glGenLists(16);
    lists.setsBase = glGenLists(1);
    lists.nests = glGenLists(32);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int i = 0; i < 32; ++i)
        DefineGlyph(lists.below + i, 200 + i);
    for (int i = 0; i < 96; ++i)
        DefineGlyph(lists.font + i, i);
    for (int i = 0; i < 8; ++i)
        DefineGlyph(lists.above + i, 150 + i);
    for (int i = 0; i < 256; ++i)
        DefineGlyph(lists.wide + i, i + 3);
    for (int i = 0; i < 16; ++i)
        DefineGlyph(lists.shortRange + i, i + 5);
    for (int i = 0; i < 32; ++i)
        DefineGlyph(lists.nests + i, i + 7);
    glNewList(lists.nests + 10, GL_COMPILE);
    glCallList(lists.font + 40);
    glEndList();
    glNewList(lists.setsBase, GL_COMPILE);
    glListBase(lists.font - 32);
    glEndList();
    return lists;
}

enum class Base { FontCodes, SetByList, Wide, WideOffset, ShortRange, Nests };

struct Case {
    const char* name;
    Base base;
    GLenum type;
    std::vector<unsigned> ids;
    bool rebased;
};

std::vector<unsigned> Codes(const std::string& text) {
    return std::vector<unsigned>(text.begin(), text.end());
}

std::vector<unsigned> Span(unsigned first, unsigned last) {
    std::vector<unsigned> ids;
    for (unsigned id = first; id <= last; ++id)
        ids.push_back(id);
    return ids;
}

std::vector<unsigned> WithAt(std::vector<unsigned> ids, size_t at, unsigned id) {
    ids[at] = id;
    return ids;
}

const char* const kLine = "Using Pass Through Attenuation";

const Case kCases[] = {
    {"EmptyString", Base::FontCodes, GL_UNSIGNED_BYTE, {}, false},
    {"OneGlyph", Base::FontCodes, GL_UNSIGNED_BYTE, {'A'}, true},
    {"TextLine", Base::FontCodes, GL_UNSIGNED_BYTE, Codes(kLine), true},
    {"BaseSetByAList", Base::SetByList, GL_UNSIGNED_BYTE, Codes("FPS: 123.45"), true},
    {"BothEndsOfTheFont", Base::FontCodes, GL_UNSIGNED_BYTE, {32, 127, 32, 127}, true},
    {"TwoHundredFiftyFiveGlyphs", Base::Wide, GL_UNSIGNED_BYTE, Span(1, 255), true},
    {"BothEndsOfAWideFont", Base::Wide, GL_UNSIGNED_BYTE, {0, 255, 0}, true},
    {"ShortIds", Base::FontCodes, GL_UNSIGNED_SHORT, Codes(kLine), true},
    {"IntIdsBelowTheBase", Base::WideOffset, GL_INT, {0, 5, 100}, true},
    {"FloatIdsAreLeftAlone", Base::FontCodes, GL_FLOAT, Codes("AB"), false},
    {"ACodeOutsideTheFont", Base::FontCodes, GL_UNSIGNED_BYTE,
     Codes("AB\x1f"
           "C"),
     false},
    {"ACodeAboveTheFont", Base::FontCodes, GL_UNSIGNED_BYTE, Codes("AB\x80"), false},
    {"AListThatCallsAList", Base::Nests, GL_UNSIGNED_BYTE, WithAt(Span(0, 31), 3, 10), false},
    {"ItsNeighbours", Base::Nests, GL_UNSIGNED_BYTE, WithAt(Span(11, 31), 3, 9), true},
    {"ARangeOfSixteen", Base::ShortRange, GL_UNSIGNED_BYTE, Span(0, 15), false},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// A context with the knob as given, its own off-screen colour buffer and the lists.
struct Scene {
    GLXContext context = nullptr;
    Lists lists;

    void Create(GlFixture::Shared& shared, bool rebase) {
        if (rebase)
            unsetenv("NVEMU_NO_LIST_REBASE");
        else
            setenv("NVEMU_NO_LIST_REBASE", "1", 1);
        // The layer's own batch of glyph lists would take these strings before the
        // re-expression is tried (text_batch_test.cpp).
        setenv("NVEMU_NO_TEXT_BATCH", "1", 1);
        context = glXCreateContext(shared.display, shared.visual, nullptr, True);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(glXMakeCurrent(shared.display, shared.window, context));
        unsetenv("NVEMU_NO_LIST_REBASE");
        unsetenv("NVEMU_NO_TEXT_BATCH");
        BindColourFramebuffer(kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glOrtho(0, kWidth, 0, kHeight, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        lists = BuildLists();
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    void SetBase(Base base) const {
        switch (base) {
        case Base::FontCodes:
            glListBase(lists.font - 32);
            break;
        case Base::SetByList:
            glListBase(0);
            glCallList(lists.setsBase);
            break;
        case Base::Wide:
            glListBase(lists.wide);
            break;
        case Base::WideOffset:
            glListBase(lists.wide + 20);
            break;
        case Base::ShortRange:
            glListBase(lists.shortRange);
            break;
        case Base::Nests:
            glListBase(lists.nests);
            break;
        }
    }

    // Clears, draws the ids from a raster position and reads the picture back.
    std::vector<GLubyte> Draw(const Case& c) const {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        SetBase(c.base);
        glColor3f(1.0f, 0.5f, 0.25f);
        glRasterPos2i(2, 20);
        std::vector<GLubyte> ubytes(c.ids.begin(), c.ids.end());
        std::vector<GLushort> ushorts(c.ids.begin(), c.ids.end());
        std::vector<GLint> ints;
        for (unsigned id : c.ids)
            ints.push_back(static_cast<GLint>(id) - 20);
        std::vector<GLfloat> floats(c.ids.begin(), c.ids.end());
        const GLsizei n = static_cast<GLsizei>(c.ids.size());
        const GLvoid* data = c.type == GL_UNSIGNED_BYTE ? static_cast<const GLvoid*>(ubytes.data())
                             : c.type == GL_UNSIGNED_SHORT
                                 ? static_cast<const GLvoid*>(ushorts.data())
                             : c.type == GL_INT ? static_cast<const GLvoid*>(ints.data())
                                                : static_cast<const GLvoid*>(floats.data());
        glCallLists(n, c.type, n > 0 ? data : ubytes.data());
        // A second line from where the first ended: the raster position must have moved alike.
        glCallLists(n, c.type, n > 0 ? data : ubytes.data());
        std::vector<GLubyte> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
};

class ListRebase : public ::testing::TestWithParam<Case> {
  public:
    static void SetUpTestSuite() { scenes_.Create(); }
    static void TearDownTestSuite() { scenes_.Destroy(); }
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(scenes_.AssertMade()); }

    static std::vector<GLubyte> DrawIn(const Scene& scene, const Case& c) {
        GlFixture::Shared& shared = GlFixture::Connection();
        EXPECT_TRUE(glXMakeCurrent(shared.display, shared.window, scene.context));
        std::vector<GLubyte> pixels = scene.Draw(c);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return pixels;
    }

    static size_t Differing(const std::vector<GLubyte>& a, const std::vector<GLubyte>& b) {
        size_t count = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            count += a[i] != b[i];
        return count;
    }

    static size_t Lit(const std::vector<GLubyte>& pixels) {
        size_t count = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            count += pixels[i] != 0;
        return count;
    }

    static SwitchedScenes<Scene> scenes_;
    static Scene& on_;
    static Scene& off_;
};

SwitchedScenes<Scene> ListRebase::scenes_;
Scene& ListRebase::on_ = ListRebase::scenes_.on;
Scene& ListRebase::off_ = ListRebase::scenes_.off;

TEST_P(ListRebase, DrawsWhatTheUnchangedCallDraws) {
    const Case& c = GetParam();
    const unsigned long before = nvemu_stats("rebased calls");
    const std::vector<GLubyte> fast = DrawIn(on_, c);
    const unsigned long rebased = nvemu_stats("rebased calls") - before;
    const std::vector<GLubyte> plain = DrawIn(off_, c);
    EXPECT_EQ(nvemu_stats("rebased calls") - before, rebased) << "the knob switches it off";
    EXPECT_EQ(rebased, c.rebased ? 2u : 0u);
    EXPECT_EQ(Differing(fast, plain), 0u);
    if (!c.ids.empty() && c.type != GL_FLOAT) {
        EXPECT_GT(Lit(plain), 0u) << "the case draws something";
    }
}

INSTANTIATE_TEST_SUITE_P(Strings, ListRebase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// While a list is compiled the layer passes the call on unchanged: the calls it would add would
// be recorded.
TEST_F(ListRebase, CallsWhileAListIsCompiledAreLeftAlone) {
    const Case& line = kCases[2];
    for (Scene* scene : {&on_, &off_}) {
        GlFixture::Shared& shared = GlFixture::Connection();
        ASSERT_TRUE(glXMakeCurrent(shared.display, shared.window, scene->context));
        GLuint list = glGenLists(1);
        glListBase(scene->lists.font - 32);
        const unsigned long before = nvemu_stats("rebased calls");
        glNewList(list, GL_COMPILE_AND_EXECUTE);
        std::vector<GLubyte> ids(line.ids.begin(), line.ids.end());
        glCallLists(static_cast<GLsizei>(ids.size()), GL_UNSIGNED_BYTE, ids.data());
        glEndList();
        EXPECT_EQ(nvemu_stats("rebased calls"), before);
        // The recorded call still uses the base of the moment it is called.
        glListBase(scene->lists.font - 32);
        GLint base = 0;
        glCallList(list);
        glGetIntegerv(GL_LIST_BASE, &base);
        EXPECT_EQ(static_cast<GLuint>(base), scene->lists.font - 32) << "the base is restored";
        glDeleteLists(list, 1);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

// A glyph redefined after the host may have cached the font, and a font partly deleted: both
// must draw what they now hold.
TEST_F(ListRebase, RedefinedAndDeletedGlyphsDrawWhatTheyNowHold) {
    const Case& line = kCases[2];
    std::vector<GLubyte> pictures[2];
    for (int s = 0; s < 2; ++s) {
        Scene& scene = s == 0 ? on_ : off_;
        GlFixture::Shared& shared = GlFixture::Connection();
        ASSERT_TRUE(glXMakeCurrent(shared.display, shared.window, scene.context));
        Lists font;
        font.font = glGenLists(96);
        for (int i = 0; i < 96; ++i)
            DefineGlyph(font.font + i, i);
        Scene copy = scene;
        copy.lists.font = font.font;
        copy.Draw(line);
        DefineGlyph(font.font + 'a' - 32, 'W' - 32);
        std::vector<GLubyte> redefined = copy.Draw(line);
        glDeleteLists(font.font + 'P' - 32, 1);
        std::vector<GLubyte> deleted = copy.Draw(line);
        EXPECT_NE(Differing(redefined, deleted), 0u) << "the deleted glyph is gone";
        pictures[s] = redefined;
        pictures[s].insert(pictures[s].end(), deleted.begin(), deleted.end());
        glDeleteLists(font.font, 96);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    EXPECT_EQ(Differing(pictures[0], pictures[1]), 0u);
}

} // namespace
