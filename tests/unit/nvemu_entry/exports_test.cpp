// The layer exports exactly the GL/GLX entry points it defines and its statistics function:
// nothing of libstdc++ (which a driver's own C++ would then bind to), none missing.

#include <elf.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// The names of the defined global and weak symbols in the dynamic symbol table of an ELF file
// of one word size (Ehdr, Shdr and Sym of ELF64 or ELF32).
template <typename Ehdr, typename Shdr, typename Sym>
std::set<std::string> ExportedSymbols(const std::vector<char>& file) {
    std::set<std::string> names;
    if (file.size() < sizeof(Ehdr))
        return names;
    const auto* header = reinterpret_cast<const Ehdr*>(file.data());
    const auto* sections = reinterpret_cast<const Shdr*>(file.data() + header->e_shoff);
    for (int i = 0; i < header->e_shnum; ++i) {
        if (sections[i].sh_type != SHT_DYNSYM)
            continue;
        const char* strings = file.data() + sections[sections[i].sh_link].sh_offset;
        const auto* symbols = reinterpret_cast<const Sym*>(file.data() + sections[i].sh_offset);
        for (std::size_t s = 0; s < sections[i].sh_size / sizeof(Sym); ++s) {
            // ELF32_ST_BIND and ELF64_ST_BIND are the same.
            int binding = ELF64_ST_BIND(symbols[s].st_info);
            if (symbols[s].st_shndx != SHN_UNDEF && (binding == STB_GLOBAL || binding == STB_WEAK))
                names.insert(strings + symbols[s].st_name);
        }
    }
    return names;
}

std::set<std::string> ExportedSymbols(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() > EI_CLASS && file[EI_CLASS] == ELFCLASS32)
        return ExportedSymbols<Elf32_Ehdr, Elf32_Shdr, Elf32_Sym>(file);
    return ExportedSymbols<Elf64_Ehdr, Elf64_Shdr, Elf64_Sym>(file);
}

std::set<std::string> DefinedEntryPoints() {
    std::set<std::string> names = {
#define NVEMU_HOOK(ret, name, params, args) #name,
#define NVEMU_DRAW(name, params, args) #name,
#define NVEMU_MATRIX(name, params, args) #name,
#define NVEMU_RASTER(name, params, args) #name,
#include "tables/entry_points.def"
#define NVEMU_NV(ret, name, params, args) #name,
#include "tables/nv_entry_points.def"
        "nvemu_stats"};
    return names;
}

// Each build of the layer: the build's own word size and, where it was built, the 32-bit one.
class LayerExports : public ::testing::TestWithParam<std::string> {};

TEST_P(LayerExports, AreExactlyTheEntryPointsItDefines) {
    std::set<std::string> exported = ExportedSymbols(GetParam());
    ASSERT_FALSE(exported.empty()) << "no dynamic symbols read from " << GetParam();
    std::set<std::string> defined = DefinedEntryPoints();
    for (const std::string& name : exported)
        EXPECT_TRUE(defined.count(name)) << name << " is exported but not a layer entry point";
    for (const std::string& name : defined)
        EXPECT_TRUE(exported.count(name)) << name << " is a layer entry point but not exported";
}

TEST_P(LayerExports, IncludeEveryEmulatedExtensionsEntryPoint) {
    std::set<std::string> exported = ExportedSymbols(GetParam());
    for (const char* name :
         {"glGenProgramsNV", "glLoadProgramNV", "glVertexAttribs4ubvNV", "glCombinerParameteriNV",
          "glGetFinalCombinerInputParameterivNV", "glCombinerStageParameterfvNV"})
        EXPECT_TRUE(exported.count(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(EachWordSize, LayerExports,
                         ::testing::ValuesIn(std::vector<std::string>{NVEMU_LIBRARIES}),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.index == 0 ? std::string("native")
                                                    : std::string("thirty_two_bit");
                         });

} // namespace
