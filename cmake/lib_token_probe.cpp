// Run with LD_LIBRARY_PATH=/nvemu-probe/$LIB: prints the folder the dynamic loader makes of it
// for this word size, then the loader's own folders, one a line. The launcher names its files
// through $LIB, and the build needs to know what it becomes.
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main() {
    void* self = dlopen(nullptr, RTLD_NOW);
    Dl_serinfo size;
    if (self == nullptr || dlinfo(self, RTLD_DI_SERINFOSIZE, &size) != 0)
        return 1;
    auto* info = static_cast<Dl_serinfo*>(std::malloc(size.dls_size));
    if (info == nullptr)
        return 1;
    std::memcpy(info, &size, sizeof size);
    if (dlinfo(self, RTLD_DI_SERINFO, info) != 0)
        return 1;
    const char kProbe[] = "/nvemu-probe/";
    for (unsigned i = 0; i < info->dls_cnt; ++i) {
        const char* name = info->dls_serpath[i].dls_name;
        if (std::strncmp(name, kProbe, sizeof kProbe - 1) == 0)
            std::printf("token %s\n", name + sizeof kProbe - 1);
        else
            std::printf("folder %s\n", name);
    }
    return 0;
}
