// The layer's settings as a user writes them: names with or without GL_ in any case, "all",
// whole numbers, on/off words; anything else is ignored and said.

#include "core/settings.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

using nvemu::Settings;

// The environment of one case, for ReadSettings.
std::map<std::string, std::string> gEnvironment;

// Returns null for a variable that is not in the map, as getenv does, which keeps "unset" apart
// from "set to an empty string". The pointer leads into gEnvironment and holds only until the next
// Read replaces the map.
const char* Lookup(const char* name) {
    auto found = gEnvironment.find(name);
    return found != gEnvironment.end() ? found->second.c_str() : nullptr;
}

// Replaces the whole map before reading, so no variable of an earlier case leaks into this one.
// The map is global because Lookup receives nothing but a name.
Settings Read(std::map<std::string, std::string> environment) {
    gEnvironment = std::move(environment);
    return nvemu::ReadSettings(&Lookup);
}

// The other tests in this file lean on these values: a variable that is unset, empty or ignored
// must leave its setting as it is here.
TEST(Settings, NothingSetIsTheDefaults) {
    Settings settings = Read({});
    EXPECT_TRUE(settings.hidden.empty());
    EXPECT_FALSE(settings.hideEmulated);
    EXPECT_EQ(settings.maxTextureUnits, 0);
    EXPECT_TRUE(settings.listRebase);
    EXPECT_FALSE(settings.verbose);
    EXPECT_EQ(settings.programCache.programs, 256u);
    // 160 MB, that is 160 * 1048576 = 167772160 bytes.
    EXPECT_EQ(settings.programCache.bytes, std::size_t{160} << 20);
    EXPECT_TRUE(settings.problems.empty());
}

// `setting` is the user's text and `extension` the full name asked about. `emulated` is handed to
// Hides by the caller, and it decides whether "all" covers the extension.
struct NameCase {
    const char* setting;
    const char* extension;
    bool emulated;
    bool hidden;
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << "'" << c.setting << "' and " << c.extension;
}

class HideNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(HideNames, HideTheExtensionsAUserMeans) {
    const NameCase& c = GetParam();
    Settings settings = Read({{"NVEMU_HIDE_EXTENSIONS", c.setting}});
    EXPECT_EQ(nvemu::Hides(settings, c.extension, c.emulated), c.hidden)
        << "'" << c.setting << "' and " << c.extension;
    // Holds even for GLXNV_vertex_program, which matches nothing: reading the list does not
    // complain about names. Finding the unknown ones is left to UnknownNames, which is given the
    // extensions to compare with.
    EXPECT_TRUE(settings.problems.empty());
}

// Commas, spaces and tabs all separate names, and the empty item between two commas is skipped.
// Names match whole, so NV_vertex_program does not hide GL_NV_vertex_program1_1, nor the reverse.
// A host extension is hidden only when it is named itself, as in "all,GL_EXT_texture3D".
INSTANTIATE_TEST_SUITE_P(
    Spellings, HideNames,
    ::testing::Values(
        NameCase{"GL_NV_vertex_program", "GL_NV_vertex_program", true, true},
        NameCase{"NV_vertex_program", "GL_NV_vertex_program", true, true},
        NameCase{"gl_nv_vertex_program", "GL_NV_vertex_program", true, true},
        NameCase{"nv_VERTEX_program", "GL_NV_vertex_program", true, true},
        // A revision is an extension of its own name.
        NameCase{"NV_vertex_program", "GL_NV_vertex_program1_1", true, false},
        NameCase{"GL_NV_vertex_program1_1", "GL_NV_vertex_program", true, false},
        // The prefix is GL_ only, not any three letters.
        NameCase{"GLXNV_vertex_program", "GL_NV_vertex_program", true, false},
        NameCase{" GL_EXT_texture3D,,NV_texture_shader ", "GL_NV_texture_shader", true, true},
        NameCase{"GL_EXT_texture3D NV_texture_shader", "GL_EXT_texture3D", false, true},
        NameCase{"GL_EXT_texture3D\tNV_texture_shader", "GL_NV_texture_shader", true, true},
        // "all" is every emulated extension and no host one.
        NameCase{"all", "GL_NV_register_combiners2", true, true},
        NameCase{"ALL", "GL_NV_texture_shader", true, true},
        NameCase{"all", "GL_ARB_multitexture", false, false},
        NameCase{"all,GL_EXT_texture3D", "GL_EXT_texture3D", false, true},
        NameCase{"", "GL_NV_vertex_program", true, false}),
    [](const ::testing::TestParamInfo<NameCase>& info) {
        // The spellings hold spaces, commas and tabs, which GoogleTest does not allow in a test
        // name, so the index names the case.
        return "Case" + std::to_string(info.index);
    });

// A row sets one variable but states all three settings, so a value that spills into a setting of
// another variable fails too.
struct ValueCase {
    const char* variable;
    const char* value;
    int units;       // maxTextureUnits read
    bool listRebase; // listRebase read
    bool verbose;    // verbose read
    bool problem;    // one line saying the value is ignored
};

void PrintTo(const ValueCase& c, std::ostream* out) {
    *out << c.variable << "='" << c.value << "'";
}

class SettingValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(SettingValues, AreReadOrIgnoredWithALine) {
    const ValueCase& c = GetParam();
    Settings settings = Read({{c.variable, c.value}});
    EXPECT_EQ(settings.maxTextureUnits, c.units);
    EXPECT_EQ(settings.listRebase, c.listRebase);
    EXPECT_EQ(settings.verbose, c.verbose);
    // An assertion rather than an expectation: it ends the test on a wrong count, so problems[0]
    // below is not read from an empty vector.
    ASSERT_EQ(settings.problems.size(), c.problem ? 1u : 0u);
    if (c.problem) {
        const std::string& line = settings.problems[0];
        // The line must open with the variable and the raw value in quotes, for example
        // NVEMU_MAX_TEXTURE_UNITS='3x', so that users can find what they wrote.
        EXPECT_EQ(line.rfind(std::string(c.variable) + "='" + c.value + "'", 0), 0u) << line;
        EXPECT_NE(line.find("ignored"), std::string::npos) << line;
    }
}

// Blanks around a number are dropped, so " 2 " reads as 2, but signs, trailing letters and a
// second number make the whole value ignored. An explicit "0" is a problem although 0 is the
// default, while an empty value counts as unset and gives no line. 99999999999 does not fit a
// 32-bit int. The NO_ variable is inverted: "1" turns listRebase off. On/off words match in any
// case, and "2" is not one of them.
INSTANTIATE_TEST_SUITE_P(
    Values, SettingValues,
    ::testing::Values(ValueCase{"NVEMU_MAX_TEXTURE_UNITS", "3", 3, true, false, false},
                      ValueCase{"NVEMU_MAX_TEXTURE_UNITS", " 2 ", 2, true, false, false},
                      ValueCase{"NVEMU_MAX_TEXTURE_UNITS", "", 0, true, false, false},
                      ValueCase{"NVEMU_MAX_TEXTURE_UNITS", "abc", 0, true, false, true},
                      ValueCase{"NVEMU_MAX_TEXTURE_UNITS", "0", 0, true, false, true},
                      ValueCase{"NVEMU_MAX_TEXTURE_UNITS", "-1", 0, true, false, true},
                      ValueCase{"NVEMU_MAX_TEXTURE_UNITS", "+4", 0, true, false, true},
                      ValueCase{"NVEMU_MAX_TEXTURE_UNITS", "3x", 0, true, false, true},
                      ValueCase{"NVEMU_MAX_TEXTURE_UNITS", "4 5", 0, true, false, true},
                      ValueCase{"NVEMU_MAX_TEXTURE_UNITS", "99999999999", 0, true, false, true},
                      ValueCase{"NVEMU_NO_LIST_REBASE", "1", 0, false, false, false},
                      ValueCase{"NVEMU_NO_LIST_REBASE", "Yes", 0, false, false, false},
                      ValueCase{"NVEMU_NO_LIST_REBASE", "on", 0, false, false, false},
                      ValueCase{"NVEMU_NO_LIST_REBASE", "0", 0, true, false, false},
                      ValueCase{"NVEMU_NO_LIST_REBASE", "false", 0, true, false, false},
                      ValueCase{"NVEMU_NO_LIST_REBASE", "", 0, true, false, false},
                      ValueCase{"NVEMU_NO_LIST_REBASE", "please", 0, true, false, true},
                      ValueCase{"NVEMU_VERBOSE", "1", 0, true, true, false},
                      ValueCase{"NVEMU_VERBOSE", "TRUE", 0, true, true, false},
                      ValueCase{"NVEMU_VERBOSE", "off", 0, true, false, false},
                      ValueCase{"NVEMU_VERBOSE", "2", 0, true, false, true}),
    [](const ::testing::TestParamInfo<ValueCase>& info) {
        return "Case" + std::to_string(info.index);
    });

// A row sets one bound and states both, so the bound that was not set must keep its default of 256
// programs or 160 MB.
struct CacheBoundCase {
    const char* variable;
    const char* value;
    std::size_t programs;  // programCache.programs read
    std::size_t megabytes; // programCache.bytes read, in MB
    bool problem;
};

class CacheBounds : public ::testing::TestWithParam<CacheBoundCase> {};

TEST_P(CacheBounds, AreWholeNumbersOrIgnoredWithALine) {
    const CacheBoundCase& c = GetParam();
    Settings settings = Read({{c.variable, c.value}});
    EXPECT_EQ(settings.programCache.programs, c.programs);
    // The setting is held in bytes while the variable is in megabytes: "3" must give 3 << 20 =
    // 3145728.
    EXPECT_EQ(settings.programCache.bytes, c.megabytes << 20);
    ASSERT_EQ(settings.problems.size(), c.problem ? 1u : 0u);
    if (c.problem) {
        EXPECT_EQ(settings.problems[0].rfind(std::string(c.variable) + "='" + c.value + "'", 0), 0u)
            << settings.problems[0];
    }
}

// Unlike the texture unit limit, 0 is a valid bound here and is kept without a line. 99999999999
// programs is refused even though a 64-bit size_t could hold it. 18446744073709551615 is the
// largest 64-bit number: it can be parsed, but its megabytes turned into bytes would overflow, so
// the default must stay rather than a wrapped value.
INSTANTIATE_TEST_SUITE_P(
    Values, CacheBounds,
    ::testing::Values(CacheBoundCase{"NVEMU_PROGRAM_CACHE_PROGRAMS", "12", 12, 160, false},
                      CacheBoundCase{"NVEMU_PROGRAM_CACHE_PROGRAMS", "0", 0, 160, false},
                      CacheBoundCase{"NVEMU_PROGRAM_CACHE_PROGRAMS", " 7 ", 7, 160, false},
                      CacheBoundCase{"NVEMU_PROGRAM_CACHE_PROGRAMS", "", 256, 160, false},
                      CacheBoundCase{"NVEMU_PROGRAM_CACHE_PROGRAMS", "-1", 256, 160, true},
                      CacheBoundCase{"NVEMU_PROGRAM_CACHE_PROGRAMS", "many", 256, 160, true},
                      CacheBoundCase{"NVEMU_PROGRAM_CACHE_PROGRAMS", "5x", 256, 160, true},
                      CacheBoundCase{"NVEMU_PROGRAM_CACHE_PROGRAMS", "99999999999", 256, 160, true},
                      CacheBoundCase{"NVEMU_PROGRAM_CACHE_MB", "3", 256, 3, false},
                      CacheBoundCase{"NVEMU_PROGRAM_CACHE_MB", "0", 256, 0, false},
                      CacheBoundCase{"NVEMU_PROGRAM_CACHE_MB", "1.5", 256, 160, true},
                      CacheBoundCase{"NVEMU_PROGRAM_CACHE_MB", "18446744073709551615", 256, 160,
                                     true}),
    [](const ::testing::TestParamInfo<CacheBoundCase>& info) {
        return "Case" + std::to_string(info.index);
    });

// The variable is inverted like NVEMU_NO_LIST_REBASE: "1" turns textBatch off, and a word not
// understood leaves it on and adds a line.
TEST(Settings, TheTextBatchHasAKnobOfItsOwn) {
    const struct {
        const char* value;
        bool textBatch, problem;
    } cases[] = {{"1", false, false},
                 {"on", false, false},
                 {"0", true, false},
                 {"", true, false},
                 {"maybe", true, true}};
    for (const auto& c : cases) {
        Settings settings = Read({{"NVEMU_NO_TEXT_BATCH", c.value}});
        EXPECT_EQ(settings.textBatch, c.textBatch) << c.value;
        // Checked in every round because the two NO_ variables are alike: switching off the text
        // batch must not switch off the list rebase.
        EXPECT_TRUE(settings.listRebase) << c.value;
        EXPECT_EQ(settings.problems.size(), c.problem ? 1u : 0u) << c.value;
    }
}

// A bad value must not stop the reading of the variables after it, nor may its line replace
// another: three bad values give three lines.
TEST(Settings, EveryValueNotUnderstoodHasItsOwnLine) {
    Settings settings = Read({{"NVEMU_MAX_TEXTURE_UNITS", "many"},
                              {"NVEMU_NO_LIST_REBASE", "maybe"},
                              {"NVEMU_VERBOSE", "loud"}});
    EXPECT_EQ(settings.problems.size(), 3u);
}

// nv_texture_shader is found among the emulated names and ext_TEXTURE3D among the host's, both
// regardless of case and prefix. GL_NV_vertex_progam lacks an "r". ARB_multi and GL_NV_fog are
// only beginnings of host names, so a substring search in the host's string would wrongly accept
// them.
TEST(Settings, UnknownNamesAreThoseOfNoExtensionHereInAnySpelling) {
    Settings settings =
        Read({{"NVEMU_HIDE_EXTENSIONS",
               "nv_texture_shader,ext_TEXTURE3D,GL_NV_vertex_progam,ARB_multi,all,GL_NV_fog"}});
    const std::vector<const char*> emulated = {"GL_NV_vertex_program", "GL_NV_texture_shader"};
    std::vector<std::string> unknown = nvemu::UnknownNames(
        settings, "GL_ARB_multitexture GL_EXT_texture3D GL_NV_fog_distance", emulated);
    // Unknown names come back in the order and spelling of the setting: ARB_multi gets no GL_
    // prefix.
    EXPECT_EQ(unknown, (std::vector<std::string>{"GL_NV_vertex_progam", "ARB_multi", "GL_NV_fog"}));
    // With no extension known at all, the six items of the setting leave five unknown names, since
    // "all" is skipped.
    EXPECT_TRUE(nvemu::UnknownNames(settings, "", {}).size() == 5u) << "all is no name";
}

} // namespace
