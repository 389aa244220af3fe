// The layer exports exactly the GL/GLX entry points it defines and its statistics function:
// nothing of libstdc++ (which a driver's own C++ would then bind to), none missing. And it needs
// no GL library: it finds the host's at run time, so that a program which loads GL into a scope
// of its own does not get it in the global scope as well.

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

// The DT_NEEDED names of an ELF file of one word size.
template <typename Ehdr, typename Shdr, typename Dyn>
std::vector<std::string> NeededLibraries(const std::vector<char>& file) {
    std::vector<std::string> names;
    if (file.size() < sizeof(Ehdr))
        return names;
    const auto* header = reinterpret_cast<const Ehdr*>(file.data());
    const auto* sections = reinterpret_cast<const Shdr*>(file.data() + header->e_shoff);
    for (int i = 0; i < header->e_shnum; ++i) {
        if (sections[i].sh_type != SHT_DYNAMIC)
            continue;
        const char* strings = file.data() + sections[sections[i].sh_link].sh_offset;
        const auto* entries = reinterpret_cast<const Dyn*>(file.data() + sections[i].sh_offset);
        for (std::size_t e = 0; e < sections[i].sh_size / sizeof(Dyn); ++e)
            if (entries[e].d_tag == DT_NEEDED)
                names.push_back(strings + entries[e].d_un.d_val);
    }
    return names;
}

std::vector<char> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
}

bool Is32Bit(const std::vector<char>& file) {
    return file.size() > EI_CLASS && file[EI_CLASS] == ELFCLASS32;
}

std::set<std::string> ExportedSymbols(const std::string& path) {
    std::vector<char> file = FileBytes(path);
    if (Is32Bit(file))
        return ExportedSymbols<Elf32_Ehdr, Elf32_Shdr, Elf32_Sym>(file);
    return ExportedSymbols<Elf64_Ehdr, Elf64_Shdr, Elf64_Sym>(file);
}

std::vector<std::string> NeededLibraries(const std::string& path) {
    std::vector<char> file = FileBytes(path);
    if (Is32Bit(file))
        return NeededLibraries<Elf32_Ehdr, Elf32_Shdr, Elf32_Dyn>(file);
    return NeededLibraries<Elf64_Ehdr, Elf64_Shdr, Elf64_Dyn>(file);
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

TEST_P(LayerExports, NeedNoGlLibrary) {
    std::vector<std::string> needed = NeededLibraries(GetParam());
    ASSERT_FALSE(needed.empty()) << "no dynamic section read from " << GetParam();
    for (const std::string& name : needed)
        for (const char* gl : {"libGL.", "libGLX.", "libOpenGL.", "libGLdispatch."})
            EXPECT_NE(name.rfind(gl, 0), 0u) << GetParam() << " needs " << name;
}

INSTANTIATE_TEST_SUITE_P(EachWordSize, LayerExports,
                         ::testing::ValuesIn(std::vector<std::string>{NVEMU_LIBRARIES}),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.index == 0 ? std::string("native")
                                                    : std::string("thirty_two_bit");
                         });

} // namespace
