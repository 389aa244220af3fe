// Every row of the NV entry-point tables reaches the layer: glXGetProcAddressARB hands out the
// layer's exported symbol of that name in a context where its extension is emulated. A table
// wired into no module, or a symbol that picks another row's function, shows here.

#include "gl_fixture.h"

#include "nv_entry_points.h"

#include <dlfcn.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace nvemu_test;

// Makes one test case from each pair of extension and function name expanded from the three NV
// tables. Each case gets its own GLX context on the shared display and window. The test first
// requires the row's extension in the context's extension string, then looks the same name up
// twice, through the dynamic linker and through GLX, and compares the two addresses.
struct TableRow {
    const char* extension;
    const char* name;
};

void PrintTo(const TableRow& row, std::ostream* out) {
    *out << row.name;
}

std::vector<TableRow> AllRows() {
    std::vector<TableRow> rows;
// Gives each row's name as a string with a trailing comma, so that a whole table expands into a
// braced list.
#define NAME_OF_ROW(list, ret, name, type, params, args) #name,
    for (const char* name : {NV_REGISTER_COMBINERS_TABLE(NV_WHOLE_ROW, NAME_OF_ROW)})
        rows.push_back({"GL_NV_register_combiners", name});
    for (const char* name : {NV_REGISTER_COMBINERS2_TABLE(NV_WHOLE_ROW, NAME_OF_ROW)})
        rows.push_back({"GL_NV_register_combiners2", name});
    for (const char* name : {NV_VERTEX_PROGRAM_TABLE(NV_WHOLE_ROW, NAME_OF_ROW)})
        rows.push_back({"GL_NV_vertex_program", name});
#undef NAME_OF_ROW
    return rows;
}

class EntryPointTable : public ::testing::TestWithParam<TableRow> {
  public:
    void SetUp() override {
        shared_ = &GlFixture::Connection();
        ASSERT_NE(shared_->display, nullptr) << "no X display (run under scripts/with_xvfb.sh)";
        context_ = glXCreateContext(shared_->display, shared_->visual, nullptr, True);
        ASSERT_NE(context_, nullptr);
        ASSERT_TRUE(glXMakeCurrent(shared_->display, shared_->window, context_));
    }

    void TearDown() override {
        // gtest runs TearDown even when an assertion ended SetUp early, so there may be no context
        // to destroy.
        if (context_ == nullptr)
            return;
        glXMakeCurrent(shared_->display, None, nullptr);
        glXDestroyContext(shared_->display, context_);
    }

  private:
    GlFixture::Shared* shared_ = nullptr;
    GLXContext context_ = nullptr;
};

TEST_P(EntryPointTable, RowResolvesToTheLayersExportedSymbol) {
    const TableRow& row = GetParam();
    std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // The added spaces make this a whole-name match: GL_NV_register_combiners must not be found
    // inside GL_NV_register_combiners2.
    ASSERT_NE((" " + extensions + " ").find(std::string(" ") + row.extension + " "),
              std::string::npos)
        << row.extension << " is emulated here";
    // RTLD_NOLOAD gives a handle only if the library is already in the process; the dlclose below
    // drops just that extra reference.
    void* layer = dlopen("libnvemu.so.1", RTLD_LAZY | RTLD_NOLOAD);
    ASSERT_NE(layer, nullptr) << "the layer is loaded";
    void* exported = dlsym(layer, row.name);
    dlclose(layer);
    ASSERT_NE(exported, nullptr) << row.name << " is exported";
    EXPECT_EQ(
        reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(row.name))),
        exported);
}

INSTANTIATE_TEST_SUITE_P(EveryRow, EntryPointTable, ::testing::ValuesIn(AllRows()),
                         [](const ::testing::TestParamInfo<TableRow>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
